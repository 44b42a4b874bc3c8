-- What the library's statements need of the server beside orafce, in the
-- schema host, ahead of orafce's and PostgreSQL's in every session's search
-- path: every host's database on the server has it, before its packages.

CREATE SCHEMA host;

-- Oracle's date arithmetic on the server's timestamps: a date less a date
-- is their distance in days, a date and a number of days a date.
CREATE FUNCTION host.dias_entre(a timestamp, b timestamp) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$
    SELECT EXTRACT(EPOCH FROM a OPERATOR(pg_catalog.-) b) / 86400
$$;
CREATE OPERATOR host.- (LEFTARG = timestamp, RIGHTARG = timestamp, FUNCTION = host.dias_entre);
-- one a type of number, so that none is a worse match than orafce's for oracle.date
DO $$
DECLARE
    tipo text;
BEGIN
    FOREACH tipo IN ARRAY ARRAY['smallint', 'integer', 'bigint', 'numeric', 'double precision'] LOOP
        EXECUTE format('CREATE FUNCTION host.mais_dias(a timestamp, dias %s) RETURNS timestamp LANGUAGE sql IMMUTABLE
                        AS $f$ SELECT a OPERATOR(pg_catalog.+) dias * interval ''1 day'' $f$', tipo);
        EXECUTE format('CREATE FUNCTION host.menos_dias(a timestamp, dias %s) RETURNS timestamp LANGUAGE sql IMMUTABLE
                        AS $f$ SELECT a OPERATOR(pg_catalog.-) dias * interval ''1 day'' $f$', tipo);
        EXECUTE format('CREATE OPERATOR host.+ (LEFTARG = timestamp, RIGHTARG = %s, FUNCTION = host.mais_dias)', tipo);
        EXECUTE format('CREATE OPERATOR host.- (LEFTARG = timestamp, RIGHTARG = %s, FUNCTION = host.menos_dias)', tipo);
    END LOOP;
END $$;
-- orafce's own oracle.date less oracle.date subtracts timestamps in the
-- session's search path, meeting the operator above: the days for it too.
CREATE FUNCTION host.dias_entre(a oracle.date, b oracle.date) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$
    SELECT host.dias_entre(a::timestamp, b::timestamp)
$$;
CREATE OPERATOR host.- (LEFTARG = oracle.date, RIGHTARG = oracle.date, FUNCTION = host.dias_entre);

-- A text in || as it is, as orafce's TO_CHAR gives a number without the
-- zeros of its scale: the dialect takes every operand of || through
-- TO_CHAR. A CHAR keeps its blanks, as Oracle's does; a fraction has no
-- zero before its point, as Oracle writes it.
CREATE FUNCTION host.to_char(numero numeric) RETURNS text LANGUAGE sql IMMUTABLE AS $$
    SELECT regexp_replace(oracle.to_char(numero), '^(-?)0\.', '\1.')
$$;
CREATE FUNCTION host.to_char(texto text) RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT texto $$;
CREATE FUNCTION host.to_char(texto bpchar) RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT pg_catalog.concat(texto) $$;
