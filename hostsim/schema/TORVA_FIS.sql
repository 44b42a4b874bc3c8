-- Fiscal schema: the companies.
CREATE TABLE IF NOT EXISTS TORVA_FIS.EMPRESA (
    CODIGO_EMPRESA NUMBER(4) PRIMARY KEY,
    RAZAO_SOCIAL       VARCHAR2(60),
    LOGOTIPO           BLOB,
    TIPO_PESSOA        VARCHAR2(1) DEFAULT 'J',
    CGC                VARCHAR2(20),
    INSCRICAO_ESTADUAL VARCHAR2(20),
    ENDERECO           VARCHAR2(40),
    NUMERO             VARCHAR2(6),
    BAIRRO             VARCHAR2(30),
    CIDADE             VARCHAR2(30),
    UF                 VARCHAR2(2),
    CEP                VARCHAR2(9),
    EMAIL              VARCHAR2(60),
    FONE               VARCHAR2(20)
);

-- What the on-line accounting found wrong in a refused operation.
CREATE TABLE IF NOT EXISTS TORVA_FIS.INCONSISTENCIA_CONTABILIZACAO (
    CODIGO_EMPRESA NUMBER(4),
    DATA           DATE,
    CHAVE          VARCHAR2(40),
    ESPECIE        VARCHAR2(10),
    DOCUMENTO      VARCHAR2(40),
    DESCRICAO_ERRO VARCHAR2(4000)
);

-- The chart of accounts: an account whose number begins the longer
-- number of another one of its company is a group, not a posting account.
CREATE TABLE IF NOT EXISTS TORVA_FIS.CONTA_CONTABIL (
    CODIGO_CONTA_CONTABIL NUMBER(10) PRIMARY KEY,
    CONTA                 NUMBER(20),
    DESCRICAO             VARCHAR2(60),
    CODIGO_EMPRESA        NUMBER(4),
    ATIVA                 NUMBER(1) DEFAULT 1
);

CREATE TABLE IF NOT EXISTS TORVA_FIS.FILIAL (
    CODIGO_EMPRESA        NUMBER(4) NOT NULL,
    CODIGO_EMPRESA_FILIAL NUMBER(4) NOT NULL
);
