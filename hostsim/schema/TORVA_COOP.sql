-- Cooperative schema: the members' rural properties.
CREATE TABLE IF NOT EXISTS TORVA_COOP.PROPRIEDADE_RURAL (
    ID_PROPRIEDADE_RURAL NUMBER(10) PRIMARY KEY,
    INSCRICAO_PRODUTOR   VARCHAR2(20),
    ENDERECO             VARCHAR2(40),
    CIDADE               VARCHAR2(30),
    CEP                  VARCHAR2(9),
    UF                   VARCHAR2(2)
);
