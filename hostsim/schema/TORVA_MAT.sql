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
    FONE              VARCHAR2(20)
);
