-- The product's common schema: the session table the host fills for the
-- library, the configuration row and the work table of IN-clause lists.
CREATE TABLE IF NOT EXISTS TORVA.TORVA_SESSION (
    NAME    VARCHAR2(100) NOT NULL,
    N_VALUE NUMBER,
    C_VALUE VARCHAR2(4000)
);

CREATE TABLE IF NOT EXISTS TORVA.CONFIG_TORVA (
    VALIDAR_CNPJ_CPF       NUMBER(1),
    PLANO_CONTAS_UNIFICADO NUMBER(1),
    MOEDA_ESTRANGEIRA1     NUMBER(10),
    -- 'O': the duplicatas print the original due date.
    IMPRESSAO_VENCIMENTO_FAT VARCHAR2(1),
    -- A cooperative's company prints its titles' invoice numbers on the boletos.
    CODIGO_COOPERATIVA     NUMBER(5),
    OBRIGATORIO_BANCO_PAGAR NUMBER(1),  -- 1: a payable title names its bank
    -- 1: a title settled against a credit records the currency it was received in.
    CONTA_MOEDA_INTERNACIONAL NUMBER(1)
);

CREATE TABLE IF NOT EXISTS TORVA.CLAUSULA_IN (
    CHAVE    NUMBER(9) NOT NULL,
    NUMERO   NUMBER,
    DATA     DATE,
    CARACTER VARCHAR2(4000)
);

-- The companies the session's user may work on (a view by user in the product).
CREATE TABLE IF NOT EXISTS TORVA.EMPRESAS_PERMITIDAS (
    CODIGO_EMPRESA NUMBER(4) PRIMARY KEY
);
