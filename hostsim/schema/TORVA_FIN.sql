-- Financial schema: payable titles and the remittance problem log.
CREATE TABLE IF NOT EXISTS TORVA_FIN.TITULO_PAGAR (
    SEQUENCIAL_TITULO_PAGAR NUMBER(10) PRIMARY KEY,
    CODIGO_FORNECEDOR       NUMBER(10),
    NUMERO_TITULO           VARCHAR2(20),
    DATA_BAIXA              DATE
);

-- One row per problem of the current remittance run; no key of its own.
CREATE TABLE IF NOT EXISTS TORVA_FIN.LOG_REMESSA_PAGFOR (
    SEQUENCIAL_TITULO_PAGAR NUMBER(10),
    CODIGO_FORNECEDOR       NUMBER(10),
    OBSERVACAO              VARCHAR2(400)
);
