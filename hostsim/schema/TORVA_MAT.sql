-- Materials schema: the suppliers. CGC holds the CNPJ or, for a person, the CPF.
CREATE TABLE IF NOT EXISTS TORVA_MAT.FORNECEDOR (
    CODIGO_FORNECEDOR NUMBER(10) PRIMARY KEY,
    RAZAO_SOCIAL      VARCHAR2(60),
    TIPO_PESSOA       VARCHAR2(1),
    CGC               VARCHAR2(20),
    ENDERECO          VARCHAR2(40),
    NUMERO            VARCHAR2(6),
    BAIRRO            VARCHAR2(30),
    CIDADE            VARCHAR2(30),
    UF                VARCHAR2(2),
    CEP               VARCHAR2(9),
    EMAIL             VARCHAR2(60),
    FONE              VARCHAR2(20),
    CODIGO_CONTA_CONTABIL NUMBER(10)
);

-- Invoices, with the load list they went out on.
CREATE TABLE IF NOT EXISTS TORVA_MAT.NOTA_SAIDA (
    SEQUENCIAL_NOTA_SAIDA NUMBER(10) PRIMARY KEY,
    NOTA_SAIDA            NUMBER(10),
    CODIGO_CLIENTE        NUMBER(10),
    DATA_EMISSAO          DATE,
    DATA_SAIDA            DATE,
    VALOR                 NUMBER(15,2),
    SEQUENCIAL_ROMANEIO   NUMBER(10)
);

-- The invoices of a load list handed to distribution.
CREATE TABLE IF NOT EXISTS TORVA_MAT.DISTRIBUICAO_ROMANEIO (
    SEQUENCIAL_ROMANEIO   NUMBER(10) NOT NULL,
    SEQUENCIAL_NOTA_SAIDA NUMBER(10) NOT NULL
);
