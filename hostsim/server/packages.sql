-- The host's packages on the server, as functions of their schema (the
-- package's name and the function's joined by $), what the SQLite stand-in
-- registers on its connection (hostsim/HostDatabase.cpp). A session's
-- package state lives in the session's settings (host.*).

-- The server's clock: the stand-in's own when the session set one
-- (host.relogio, 'YYYY-MM-DD HH24:MI:SS'), the machine's otherwise.
CREATE FUNCTION host.sysdate() RETURNS timestamp(0) LANGUAGE sql STABLE AS $$
    SELECT COALESCE(NULLIF(current_setting('host.relogio', true), '')::timestamp(0), localtimestamp(0))
$$;

CREATE FUNCTION host.numero(nome text, padrao numeric) RETURNS numeric LANGUAGE sql STABLE AS $$
    SELECT COALESCE(NULLIF(current_setting(nome, true), '')::numeric, padrao)
$$;

CREATE FUNCTION torva."pkg_torva$get_empresa"() RETURNS numeric LANGUAGE sql STABLE AS $$ SELECT host.numero('host.empresa', 1) $$;
CREATE FUNCTION torva."pkg_torva$set_empresa"(empresa numeric) RETURNS void LANGUAGE sql AS $$
    SELECT set_config('host.empresa', empresa::text, false)
$$;
CREATE FUNCTION torva."pkg_torva$get_no_insert"() RETURNS numeric LANGUAGE sql STABLE AS $$ SELECT host.numero('host.no_insert', 0) $$;
CREATE FUNCTION torva."pkg_torva$get_no_update"() RETURNS numeric LANGUAGE sql STABLE AS $$ SELECT host.numero('host.no_update', 0) $$;
CREATE FUNCTION torva."pkg_torva$get_no_delete"() RETURNS numeric LANGUAGE sql STABLE AS $$ SELECT host.numero('host.no_delete', 0) $$;
-- Every company is open to the demo's user.
CREATE FUNCTION torva.permissao_empresa(empresa numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$ SELECT 1::numeric $$;
CREATE FUNCTION torva.set_nls_parameters() RETURNS void LANGUAGE sql AS $$ SELECT $$;
-- The user's message of a database error: the text after its "ORA-nnnnn: " code.
CREATE FUNCTION torva."pkg_erro$mensagem_erro"(texto text) RETURNS text LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN texto LIKE 'ORA-%' AND strpos(texto, ':') > 0 THEN btrim(substr(texto, strpos(texto, ':') + 1)) ELSE texto END
$$;
CREATE FUNCTION public.set_role(papel text, senha text) RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    IF upper(papel) <> 'TORVA_USER' THEN
        RAISE EXCEPTION 'ORA-01924: role ''%'' not granted or does not exist', papel;
    END IF;
    IF COALESCE(current_setting('host.senha_papel', true), '') = '' OR senha <> current_setting('host.senha_papel', true) THEN
        RAISE EXCEPTION 'ORA-01979: missing or invalid password for role ''TORVA_USER''';
    END IF;
END $$;

CREATE FUNCTION torva_fin."pkg_titulo_pagar$valor_aberto"(titulo numeric) RETURNS numeric LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN data_baixa IS NULL THEN valor_titulo ELSE 0 END FROM torva_fin.titulo_pagar WHERE sequencial_titulo_pagar = titulo
$$;

-- Open value of a receivable title at a date: what the receipts up to that day have not paid.
CREATE FUNCTION host.titulo_aberto(titulo numeric, dia timestamp) RETURNS numeric LANGUAGE sql STABLE AS $$
    SELECT t.valor - COALESCE((SELECT SUM(r.valor_bruto) FROM torva_fin.recebimento_titulo r
                                WHERE r.sequencial_titulo_receber = t.sequencial_titulo_receber
                                  AND date_trunc('day', r.data) <= date_trunc('day', dia)), 0)
      FROM torva_fin.titulo_receber t WHERE t.sequencial_titulo_receber = titulo
$$;
CREATE FUNCTION host.dias_atraso(titulo numeric, dia timestamp) RETURNS numeric LANGUAGE sql STABLE AS $$
    SELECT GREATEST(0, date_trunc('day', dia) - date_trunc('day', COALESCE(t.data_vencimento_original, t.data_vencimento)))
      FROM torva_fin.titulo_receber t WHERE t.sequencial_titulo_receber = titulo
$$;
CREATE FUNCTION torva_fin."pkg_titulo_receber$valor_aberto"(titulo numeric, dia timestamp) RETURNS numeric LANGUAGE sql STABLE AS $$
    SELECT host.titulo_aberto(titulo, dia)
$$;
CREATE FUNCTION torva_fin."pkg_titulo_receber$valor_multa"(titulo numeric, dia timestamp) RETURNS numeric LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN host.dias_atraso(titulo, dia) > 0 THEN round(host.titulo_aberto(titulo, dia) * t.multa / 100, 2) ELSE 0 END
      FROM torva_fin.titulo_receber t WHERE t.sequencial_titulo_receber = titulo
$$;
CREATE FUNCTION torva_fin."pkg_titulo_receber$valor_mora"(titulo numeric, dia timestamp) RETURNS numeric LANGUAGE sql STABLE AS $$
    SELECT round(host.titulo_aberto(titulo, dia) * t.mora_diaria / 100 * host.dias_atraso(titulo, dia), 2)
      FROM torva_fin.titulo_receber t WHERE t.sequencial_titulo_receber = titulo
$$;
CREATE FUNCTION torva_fin."pkg_titulo_receber$valor_atualizado"(titulo numeric, dia timestamp) RETURNS numeric LANGUAGE sql STABLE AS $$
    SELECT torva_fin."pkg_titulo_receber$valor_aberto"(titulo, dia) + torva_fin."pkg_titulo_receber$valor_multa"(titulo, dia)
         + torva_fin."pkg_titulo_receber$valor_mora"(titulo, dia)
$$;
-- A cheque's open value: what its settlements against bank movements left.
CREATE FUNCTION torva_fin."pkg_cheque_pre$valor_aberto"(cheque numeric, dia timestamp) RETURNS numeric LANGUAGE sql STABLE AS $$
    SELECT c.valor - COALESCE((SELECT SUM(m.valor_bruto) FROM torva_fin.movimento_cheque_pre m
                                WHERE m.sequencial_cheque_pre = c.sequencial_cheque_pre), 0)
      FROM torva_fin.cheque_pre c WHERE c.sequencial_cheque_pre = cheque
$$;
CREATE FUNCTION torva_fin."pkg_cheque_pre$valor_atualizado"(cheque numeric, dia timestamp) RETURNS numeric LANGUAGE sql STABLE AS $$
    SELECT torva_fin."pkg_cheque_pre$valor_aberto"(cheque, dia)
$$;
-- Undoes a title's identification: the link and the receipt it made.
CREATE FUNCTION torva_fin."pkg_credito_identificado$exclui_identificacao"(recebimento numeric, identificado numeric) RETURNS void
LANGUAGE sql AS $$
    DELETE FROM torva_fin.credito_identificado WHERE id_credito_identificado = identificado;
    DELETE FROM torva_fin.recebimento_titulo WHERE id_recebimento_titulo = recebimento;
$$;
-- Instruction 2, the withdrawal, once for a title still to be sent.
CREATE FUNCTION torva_fin."pkg_instrucao_titulo$gerar_instrucao_retirada_auto"(titulo numeric) RETURNS void LANGUAGE sql AS $$
    INSERT INTO torva_fin.instrucao_titulo (sequencial_titulo_receber, codigo_instrucao_cobranca, data)
    SELECT titulo, 2, date_trunc('day', host.sysdate()) WHERE NOT EXISTS (SELECT 1 FROM torva_fin.instrucao_titulo
     WHERE sequencial_titulo_receber = titulo AND codigo_instrucao_cobranca = 2 AND sequencial_remessa IS NULL);
$$;
CREATE FUNCTION torva_fis."pkg_conta_contabil$possui_filhos"(p_conta numeric) RETURNS numeric LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN EXISTS (SELECT 1 FROM torva_fis.conta_contabil p, torva_fis.conta_contabil f
     WHERE p.codigo_conta_contabil = p_conta AND f.codigo_empresa = p.codigo_empresa
       AND length(f.conta::text) > length(p.conta::text) AND substr(f.conta::text, 1, length(p.conta::text)) = p.conta::text) THEN 1 ELSE 0 END
$$;
-- The title's customer, as the lists name a title.
CREATE FUNCTION torva_fin.descricao_titulo_receber(titulo numeric) RETURNS text LANGUAGE sql STABLE AS $$
    SELECT c.razao_social FROM torva_fin.titulo_receber t, torva_fin.cliente c
     WHERE t.sequencial_titulo_receber = titulo AND c.codigo_cliente = t.codigo_cliente
$$;
-- How the cheque lists name a payable title: its supplier, or the customer refunded.
CREATE FUNCTION torva_fin.descricao_titulo(titulo numeric) RETURNS text LANGUAGE sql STABLE AS $$
    SELECT COALESCE(f.razao_social, c.razao_social) FROM torva_fin.titulo_pagar t
      LEFT JOIN torva_mat.fornecedor f ON f.codigo_fornecedor = t.codigo_fornecedor
      LEFT JOIN torva_fin.cliente c ON c.codigo_cliente = t.codigo_cliente WHERE t.sequencial_titulo_pagar = titulo
$$;
-- The titles a cheque paid, as its receipt lists them: "NF-4522, DP-4521".
CREATE FUNCTION torva_fin.f_titulos_pagos_cheque(movimento numeric) RETURNS text LANGUAGE sql STABLE AS $$
    SELECT string_agg(btrim(e.codigo_especie) || '-' || btrim(t.numero_titulo), ', ' ORDER BY t.sequencial_titulo_pagar)
      FROM torva_fin.pagamento_titulo p JOIN torva_fin.titulo_pagar t ON t.sequencial_titulo_pagar = p.sequencial_titulo_pagar
      LEFT JOIN torva_fin.especie_titulo e ON e.sequencial_especie_titulo = t.sequencial_especie_titulo
     WHERE p.sequencial_movimento_bancario = movimento
$$;
-- What one unit of an index is worth in reais on a day; the real (1) is worth 1.
CREATE FUNCTION host.cotacao(indice numeric, dia timestamp) RETURNS numeric LANGUAGE sql STABLE AS $$
    SELECT COALESCE((SELECT q.valor FROM torva_fin.cotacao_indice q WHERE q.codigo_indice = indice AND q.data <= dia
                      ORDER BY q.data DESC LIMIT 1), CASE WHEN indice = 1 THEN 1 END)
$$;
-- The factor from one index to another on a day ('R': the rates of the day).
CREATE FUNCTION torva_fin.conversao_moedas(de numeric, para numeric, dia timestamp, tipo text) RETURNS numeric LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN de = para THEN 1 ELSE host.cotacao(de, dia) / host.cotacao(para, dia) END
$$;

-- What PKG_CREDITO_INDEFINIDO.SET_MOVIMENTO_BANCARIO was last given, for
-- the credit's trigger: account, date, history, movement kind, document, company.
CREATE FUNCTION torva_fin."pkg_credito_indefinido$clear_movimento_bancario"() RETURNS void LANGUAGE sql AS $$
    SELECT set_config('host.movimento_credito', '', false)
$$;
CREATE FUNCTION torva_fin."pkg_credito_indefinido$set_movimento_bancario"(conta numeric, dia timestamp, historico numeric,
                                                                          especie text, documento text, empresa numeric)
RETURNS void LANGUAGE sql AS $$
    SELECT set_config('host.movimento_credito', json_build_array(conta, dia, historico, especie, documento, empresa)::text, false)
$$;
CREATE FUNCTION host.movimento_credito(n integer) RETURNS text LANGUAGE sql STABLE AS $$
    SELECT (NULLIF(current_setting('host.movimento_credito', true), '')::json) ->> (n - 1)
$$;

-- Inconsistencies of a refused accounting operation: the stand-in keeps none.
CREATE FUNCTION torva_fis."pkg_inconsistencia_contabil$grava_inconsistencia"() RETURNS void LANGUAGE sql AS $$ SELECT $$;
CREATE FUNCTION torva_fis."pkg_inconsistencia_contabil$zera_inconsistencia"() RETURNS void LANGUAGE sql AS $$ SELECT $$;

-- A credit entered by hand gets its bank movement from what the session
-- handed to SET_MOVIMENTO_BANCARIO; it keeps the type it was created with.
CREATE FUNCTION host.credito_indefinido_novo() RETURNS trigger LANGUAGE plpgsql AS $$
DECLARE
    movimento numeric;
BEGIN
    IF NEW.tipo_criacao IS NULL THEN
        UPDATE torva_fin.credito_indefinido SET tipo_criacao = NEW.tipo WHERE id_credito_indefinido = NEW.id_credito_indefinido;
    END IF;
    IF NEW.sequencial_movimento_bancario IS NULL THEN
        IF host.movimento_credito(1) IS NULL THEN
            RAISE EXCEPTION 'ORA-20001: Movimento bancario do credito nao informado';
        END IF;
        movimento := nextval('torva_fin.sq_movimento_bancario');
        INSERT INTO torva_fin.movimento_bancario (sequencial_movimento_bancario, sequencial_conta_corrente, data, codigo_historico,
                                                  codigo_especie_movimento, documento, valor, origem, codigo_empresa)
        VALUES (movimento, host.movimento_credito(1)::numeric, date_trunc('day', host.movimento_credito(2)::timestamp),
                host.movimento_credito(3)::numeric, host.movimento_credito(4), host.movimento_credito(5), NEW.valor, 'M',
                host.movimento_credito(6)::numeric);
        UPDATE torva_fin.credito_indefinido SET sequencial_movimento_bancario = movimento WHERE id_credito_indefinido = NEW.id_credito_indefinido;
    END IF;
    RETURN NULL;
END $$;
CREATE TRIGGER credito_indefinido_novo AFTER INSERT ON torva_fin.credito_indefinido FOR EACH ROW EXECUTE FUNCTION host.credito_indefinido_novo();

-- The movement of a credit entered by hand follows its value.
CREATE FUNCTION host.credito_indefinido_valor() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    UPDATE torva_fin.movimento_bancario SET valor = NEW.valor WHERE sequencial_movimento_bancario = NEW.sequencial_movimento_bancario;
    RETURN NULL;
END $$;
CREATE TRIGGER credito_indefinido_valor AFTER UPDATE OF valor ON torva_fin.credito_indefinido
    FOR EACH ROW WHEN (NEW.origem = 'M') EXECUTE FUNCTION host.credito_indefinido_valor();

-- The value lists of TORVA.CLAUSULA_IN are each session's own, as in the
-- product's global temporary table: two clerks attaching credits never see
-- each other's lists. A session is its process and the moment it began,
-- which no later session shares.
CREATE FUNCTION host.sessao() RETURNS text LANGUAGE sql STABLE AS $$
    SELECT pg_backend_pid() || '@' || backend_start FROM pg_stat_activity WHERE pid = pg_backend_pid()
$$;
ALTER TABLE torva.clausula_in RENAME TO clausula_in_sessoes;
ALTER TABLE torva.clausula_in_sessoes ADD COLUMN sessao text NOT NULL DEFAULT host.sessao();
CREATE VIEW torva.clausula_in AS
    SELECT chave, numero, data, caracter FROM torva.clausula_in_sessoes WHERE sessao = host.sessao();
