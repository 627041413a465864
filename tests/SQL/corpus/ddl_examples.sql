-- Statements taken from the examples of PostgreSQL's SQL reference pages
-- (the manual pages of CREATE, ALTER, DROP, GRANT, REVOKE, COMMENT, TRUNCATE
-- and the transaction statements, as installed by Debian's postgresql-15
-- package), roff markup removed; produced by extract_ddl_statements.py.
-- Portions Copyright (c) 1996-2022, PostgreSQL Global Development Group
-- Portions Copyright (c) 1994, The Regents of the University of California
-- Used under the PostgreSQL License.
@@
ALTER AGGREGATE myavg(integer) RENAME TO my_average
@@
ALTER AGGREGATE myavg(integer) OWNER TO joe
@@
ALTER AGGREGATE mypercentile(float8 ORDER BY integer) SET SCHEMA myschema
@@
ALTER AGGREGATE mypercentile(float8, integer) SET SCHEMA myschema
@@
ALTER COLLATION "de_DE" RENAME TO german
@@
ALTER COLLATION "en_US" OWNER TO joe
@@
ALTER CONVERSION iso_8859_1_to_utf8 RENAME TO latin1_to_unicode
@@
ALTER CONVERSION iso_8859_1_to_utf8 OWNER TO joe
@@
ALTER DATABASE test SET enable_indexscan TO off
@@
ALTER DEFAULT PRIVILEGES IN SCHEMA myschema GRANT SELECT ON TABLES TO PUBLIC
@@
ALTER DEFAULT PRIVILEGES IN SCHEMA myschema GRANT INSERT ON TABLES TO webuser
@@
ALTER DEFAULT PRIVILEGES IN SCHEMA myschema REVOKE SELECT ON TABLES FROM PUBLIC
@@
ALTER DEFAULT PRIVILEGES IN SCHEMA myschema REVOKE INSERT ON TABLES FROM webuser
@@
ALTER DEFAULT PRIVILEGES FOR ROLE admin REVOKE EXECUTE ON FUNCTIONS FROM PUBLIC
@@
ALTER DEFAULT PRIVILEGES IN SCHEMA public REVOKE EXECUTE ON FUNCTIONS FROM PUBLIC
@@
ALTER DOMAIN zipcode SET NOT NULL
@@
ALTER DOMAIN zipcode DROP NOT NULL
@@
ALTER DOMAIN zipcode ADD CONSTRAINT zipchk CHECK (char_length(VALUE) = 5)
@@
ALTER DOMAIN zipcode DROP CONSTRAINT zipchk
@@
ALTER DOMAIN zipcode RENAME CONSTRAINT zipchk TO zip_check
@@
ALTER DOMAIN zipcode SET SCHEMA customers
@@
ALTER EXTENSION hstore UPDATE TO '2.0'
@@
ALTER EXTENSION hstore SET SCHEMA utils
@@
ALTER EXTENSION hstore ADD FUNCTION populate_record(anyelement, hstore)
@@
ALTER FOREIGN DATA WRAPPER dbi OPTIONS (ADD foo '1', DROP bar)
@@
ALTER FOREIGN DATA WRAPPER dbi VALIDATOR bob.myvalidator
@@
ALTER FOREIGN TABLE distributors ALTER COLUMN street SET NOT NULL
@@
ALTER FOREIGN TABLE myschema.distributors OPTIONS (ADD opt1 'value', SET opt2 'value2', DROP opt3)
@@
ALTER FUNCTION sqrt(integer) RENAME TO square_root
@@
ALTER FUNCTION sqrt(integer) OWNER TO joe
@@
ALTER FUNCTION sqrt(integer) SET SCHEMA maths
@@
ALTER FUNCTION sqrt(integer) DEPENDS ON EXTENSION mathlib
@@
ALTER FUNCTION check_password(text) SET search_path = admin, pg_temp
@@
ALTER FUNCTION check_password(text) RESET search_path
@@
ALTER GROUP staff ADD USER karl, john
@@
ALTER GROUP workers DROP USER beth
@@
ALTER INDEX distributors RENAME TO suppliers
@@
ALTER INDEX distributors SET TABLESPACE fasttablespace
@@
ALTER INDEX distributors SET (fillfactor = 75)
@@
CREATE INDEX coord_idx ON measured (x, y, (z + t))
@@
ALTER INDEX coord_idx ALTER COLUMN 3 SET STATISTICS 1000
@@
ALTER MATERIALIZED VIEW foo RENAME TO bar
@@
ALTER OPERATOR @@ (text, text) OWNER TO joe
@@
ALTER OPERATOR && (_int4, _int4) SET (RESTRICT = _int_contsel, JOIN = _int_contjoinsel)
@@
ALTER OPERATOR FAMILY integer_ops USING btree ADD
  OPERATOR 1 < (int4, int2) ,
  OPERATOR 2 <= (int4, int2) ,
  OPERATOR 3 = (int4, int2) ,
  OPERATOR 4 >= (int4, int2) ,
  OPERATOR 5 > (int4, int2) ,
  FUNCTION 1 btint42cmp(int4, int2) ,
  OPERATOR 1 < (int2, int4) ,
  OPERATOR 2 <= (int2, int4) ,
  OPERATOR 3 = (int2, int4) ,
  OPERATOR 4 >= (int2, int4) ,
  OPERATOR 5 > (int2, int4) ,
  FUNCTION 1 btint24cmp(int2, int4)
@@
ALTER OPERATOR FAMILY integer_ops USING btree DROP
  OPERATOR 1 (int4, int2) ,
  OPERATOR 2 (int4, int2) ,
  OPERATOR 3 (int4, int2) ,
  OPERATOR 4 (int4, int2) ,
  OPERATOR 5 (int4, int2) ,
  FUNCTION 1 (int4, int2) ,
  OPERATOR 1 (int2, int4) ,
  OPERATOR 2 (int2, int4) ,
  OPERATOR 3 (int2, int4) ,
  OPERATOR 4 (int2, int4) ,
  OPERATOR 5 (int2, int4) ,
  FUNCTION 1 (int2, int4)
@@
ALTER PROCEDURE insert_data(integer, integer) RENAME TO insert_record
@@
ALTER PROCEDURE insert_data(integer, integer) OWNER TO joe
@@
ALTER PROCEDURE insert_data(integer, integer) SET SCHEMA accounting
@@
ALTER PROCEDURE insert_data(integer, integer) DEPENDS ON EXTENSION myext
@@
ALTER PROCEDURE check_password(text) SET search_path = admin, pg_temp
@@
ALTER PROCEDURE check_password(text) RESET search_path
@@
ALTER PUBLICATION noinsert SET (publish = 'update, delete')
@@
ALTER PUBLICATION mypublication ADD TABLE users (user_id, firstname), departments
@@
ALTER PUBLICATION mypublication SET TABLE users (user_id, firstname, lastname), TABLE departments
@@
ALTER PUBLICATION sales_publication ADD TABLES IN SCHEMA marketing, sales
@@
ALTER PUBLICATION production_publication ADD TABLE users, departments, TABLES IN SCHEMA production
@@
ALTER ROLE davide WITH PASSWORD 'hu8jmn3'
@@
ALTER ROLE davide WITH PASSWORD NULL
@@
ALTER ROLE chris VALID UNTIL 'May 4 12:00:00 2015 +1'
@@
ALTER ROLE fred VALID UNTIL 'infinity'
@@
ALTER ROLE miriam CREATEROLE CREATEDB
@@
ALTER ROLE worker_bee SET maintenance_work_mem = 100000
@@
ALTER ROLE fred IN DATABASE devel SET client_min_messages = DEBUG
@@
ALTER ROUTINE foo(integer) RENAME TO foobar
@@
ALTER RULE notify_all ON emp RENAME TO notify_me
@@
ALTER SEQUENCE serial RESTART WITH 105
@@
ALTER SERVER foo OPTIONS (host 'foo', dbname 'foodb')
@@
ALTER SERVER foo VERSION '8.4' OPTIONS (SET host 'baz')
@@
ALTER SUBSCRIPTION mysub SET PUBLICATION insert_only
@@
ALTER SUBSCRIPTION mysub DISABLE
@@
ALTER SYSTEM SET wal_level = replica
@@
ALTER SYSTEM RESET wal_level
@@
ALTER TABLE distributors ADD COLUMN address varchar(30)
@@
ALTER TABLE measurements
  ADD COLUMN mtime timestamp with time zone DEFAULT now()
@@
ALTER TABLE transactions
  ADD COLUMN status varchar(30) DEFAULT 'old',
  ALTER COLUMN status SET default 'current'
@@
ALTER TABLE distributors
    ALTER COLUMN address TYPE varchar(80),
    ALTER COLUMN name TYPE varchar(100)
@@
ALTER TABLE foo
    ALTER COLUMN foo_timestamp SET DATA TYPE timestamp with time zone
    USING
        timestamp with time zone 'epoch' + foo_timestamp * interval '1 second'
@@
ALTER TABLE foo
    ALTER COLUMN foo_timestamp DROP DEFAULT,
    ALTER COLUMN foo_timestamp TYPE timestamp with time zone
    USING
        timestamp with time zone 'epoch' + foo_timestamp * interval '1 second',
    ALTER COLUMN foo_timestamp SET DEFAULT now()
@@
ALTER TABLE distributors RENAME COLUMN address TO city
@@
ALTER TABLE distributors RENAME TO suppliers
@@
ALTER TABLE distributors RENAME CONSTRAINT zipchk TO zip_check
@@
ALTER TABLE distributors ALTER COLUMN street SET NOT NULL
@@
ALTER TABLE distributors ALTER COLUMN street DROP NOT NULL
@@
ALTER TABLE distributors ADD CONSTRAINT zipchk CHECK (char_length(zipcode) = 5)
@@
ALTER TABLE distributors ADD CONSTRAINT zipchk CHECK (char_length(zipcode) = 5) NO INHERIT
@@
ALTER TABLE ONLY distributors DROP CONSTRAINT zipchk
@@
ALTER TABLE distributors ADD CONSTRAINT distfk FOREIGN KEY (address) REFERENCES addresses (address)
@@
ALTER TABLE distributors ADD CONSTRAINT distfk FOREIGN KEY (address) REFERENCES addresses (address) NOT VALID
@@
ALTER TABLE distributors VALIDATE CONSTRAINT distfk
@@
ALTER TABLE distributors ADD PRIMARY KEY (dist_id)
@@
ALTER TABLE distributors SET TABLESPACE fasttablespace
@@
ALTER TABLE myschema.distributors SET SCHEMA yourschema
@@
CREATE UNIQUE INDEX CONCURRENTLY dist_id_temp_idx ON distributors (dist_id)
@@
ALTER TABLE measurement
    ATTACH PARTITION measurement_y2016m07 FOR VALUES FROM ('2016-07-01') TO ('2016-08-01')
@@
ALTER TABLE orders
    ATTACH PARTITION orders_p4 FOR VALUES WITH (MODULUS 4, REMAINDER 3)
@@
ALTER TABLE cities
    ATTACH PARTITION cities_partdef DEFAULT
@@
ALTER TABLE measurement
    DETACH PARTITION measurement_y2015m12
@@
ALTER TABLESPACE index_space RENAME TO fast_raid
@@
ALTER TABLESPACE index_space OWNER TO mary
@@
ALTER TEXT SEARCH CONFIGURATION my_config
  ALTER MAPPING REPLACE english WITH swedish
@@
ALTER TEXT SEARCH DICTIONARY my_dict ( StopWords = newrussian )
@@
ALTER TEXT SEARCH DICTIONARY my_dict ( language = dutch, StopWords )
@@
ALTER TEXT SEARCH DICTIONARY my_dict ( dummy )
@@
ALTER TRIGGER emp_stamp ON emp RENAME TO emp_track_chgs
@@
ALTER TRIGGER emp_stamp ON emp DEPENDS ON EXTENSION emplib
@@
ALTER TYPE electronic_mail RENAME TO email
@@
ALTER TYPE email OWNER TO joe
@@
ALTER TYPE email SET SCHEMA customers
@@
ALTER TYPE compfoo ADD ATTRIBUTE f3 int
@@
ALTER TYPE colors ADD VALUE 'orange' AFTER 'red'
@@
ALTER TYPE colors RENAME VALUE 'purple' TO 'mauve'
@@
CREATE FUNCTION mytypesend(mytype) RETURNS bytea ...
@@
CREATE FUNCTION mytyperecv(internal, oid, integer) RETURNS mytype ...
@@
ALTER TYPE mytype SET (
    SEND = mytypesend,
    RECEIVE = mytyperecv
)
@@
ALTER USER MAPPING FOR bob SERVER foo OPTIONS (SET password 'public')
@@
ALTER VIEW foo RENAME TO bar
@@
CREATE TABLE base_table (id int, ts timestamptz)
@@
CREATE VIEW a_view AS SELECT * FROM base_table
@@
ALTER VIEW a_view ALTER COLUMN ts SET DEFAULT now()
@@
BEGIN
@@
COMMENT ON TABLE mytable IS 'This is my table.'
@@
COMMENT ON TABLE mytable IS NULL
@@
COMMENT ON ACCESS METHOD gin IS 'GIN index access method'
@@
COMMENT ON AGGREGATE my_aggregate (double precision) IS 'Computes sample variance'
@@
COMMENT ON CAST (text AS int4) IS 'Allow casts from text to int4'
@@
COMMENT ON COLLATION "fr_CA" IS 'Canadian French'
@@
COMMENT ON COLUMN my_table.my_column IS 'Employee ID number'
@@
COMMENT ON CONVERSION my_conv IS 'Conversion to UTF8'
@@
COMMENT ON CONSTRAINT bar_col_cons ON bar IS 'Constrains column col'
@@
COMMENT ON CONSTRAINT dom_col_constr ON DOMAIN dom IS 'Constrains col of domain'
@@
COMMENT ON DATABASE my_database IS 'Development Database'
@@
COMMENT ON DOMAIN my_domain IS 'Email Address Domain'
@@
COMMENT ON EVENT TRIGGER abort_ddl IS 'Aborts all DDL commands'
@@
COMMENT ON EXTENSION hstore IS 'implements the hstore data type'
@@
COMMENT ON FOREIGN DATA WRAPPER mywrapper IS 'my foreign data wrapper'
@@
COMMENT ON FOREIGN TABLE my_foreign_table IS 'Employee Information in other database'
@@
COMMENT ON FUNCTION my_function (timestamp) IS 'Returns Roman Numeral'
@@
COMMENT ON INDEX my_index IS 'Enforces uniqueness on employee ID'
@@
COMMENT ON LANGUAGE plpython IS 'Python support for stored procedures'
@@
COMMENT ON LARGE OBJECT 346344 IS 'Planning document'
@@
COMMENT ON MATERIALIZED VIEW my_matview IS 'Summary of order history'
@@
COMMENT ON OPERATOR ^ (text, text) IS 'Performs intersection of two texts'
@@
COMMENT ON OPERATOR - (NONE, integer) IS 'Unary minus'
@@
COMMENT ON OPERATOR CLASS int4ops USING btree IS '4 byte integer operators for btrees'
@@
COMMENT ON OPERATOR FAMILY integer_ops USING btree IS 'all integer operators for btrees'
@@
COMMENT ON POLICY my_policy ON mytable IS 'Filter rows by users'
@@
COMMENT ON PROCEDURE my_proc (integer, integer) IS 'Runs a report'
@@
COMMENT ON PUBLICATION alltables IS 'Publishes all operations on all tables'
@@
COMMENT ON ROLE my_role IS 'Administration group for finance tables'
@@
COMMENT ON ROUTINE my_routine (integer, integer) IS 'Runs a routine (which is a function or procedure)'
@@
COMMENT ON RULE my_rule ON my_table IS 'Logs updates of employee records'
@@
COMMENT ON SCHEMA my_schema IS 'Departmental data'
@@
COMMENT ON SEQUENCE my_sequence IS 'Used to generate primary keys'
@@
COMMENT ON SERVER myserver IS 'my foreign server'
@@
COMMENT ON STATISTICS my_statistics IS 'Improves planner row estimations'
@@
COMMENT ON SUBSCRIPTION alltables IS 'Subscription for all operations on all tables'
@@
COMMENT ON TABLE my_schema.my_table IS 'Employee Information'
@@
COMMENT ON TABLESPACE my_tablespace IS 'Tablespace for indexes'
@@
COMMENT ON TEXT SEARCH CONFIGURATION my_config IS 'Special word filtering'
@@
COMMENT ON TEXT SEARCH DICTIONARY swedish IS 'Snowball stemmer for Swedish language'
@@
COMMENT ON TEXT SEARCH PARSER my_parser IS 'Splits text into words'
@@
COMMENT ON TEXT SEARCH TEMPLATE snowball IS 'Snowball stemmer'
@@
COMMENT ON TRANSFORM FOR hstore LANGUAGE plpython3u IS 'Transform between hstore and Python dict'
@@
COMMENT ON TRIGGER my_trigger ON my_table IS 'Used for RI'
@@
COMMENT ON TYPE complex IS 'Complex number data type'
@@
COMMENT ON VIEW my_view IS 'View of departmental costs'
@@
COMMENT ON VIEW my_view IS NULL
@@
COMMIT
@@
CREATE ACCESS METHOD heptree TYPE INDEX HANDLER heptree_handler
@@
CREATE CAST (bigint AS int4) WITH FUNCTION int4(bigint) AS ASSIGNMENT
@@
CREATE COLLATION french (locale = 'fr_FR.utf8')
@@
CREATE COLLATION german_phonebook (provider = icu, locale = 'de-u-co-phonebk')
@@
CREATE COLLATION german FROM "de_DE"
@@
CREATE CONVERSION myconv FOR 'UTF8' TO 'LATIN1' FROM myfunc
@@
CREATE DATABASE lusiadas
@@
CREATE DATABASE sales OWNER salesapp TABLESPACE salesspace
@@
CREATE DATABASE music
    LOCALE 'sv_SE.utf8'
    TEMPLATE template0
@@
CREATE DATABASE music2
    LOCALE 'sv_SE.iso885915'
    ENCODING LATIN9
    TEMPLATE template0
@@
CREATE DOMAIN us_postal_code AS TEXT
CHECK(
   VALUE ~ '^\d{5}$'
OR VALUE ~ '^\d{5}-\d{4}$'
)
@@
CREATE OR REPLACE FUNCTION abort_any_command()
  RETURNS event_trigger
 LANGUAGE plpgsql
  AS $$
BEGIN
  RAISE EXCEPTION 'command % is disabled', tg_tag;
END;
$$
@@
CREATE EVENT TRIGGER abort_ddl ON ddl_command_start
   EXECUTE FUNCTION abort_any_command()
@@
CREATE EXTENSION hstore SCHEMA addons
@@
CREATE EXTENSION hstore
@@
CREATE FOREIGN DATA WRAPPER dummy
@@
CREATE FOREIGN DATA WRAPPER file HANDLER file_fdw_handler
@@
CREATE FOREIGN DATA WRAPPER mywrapper
    OPTIONS (debug 'true')
@@
CREATE FOREIGN TABLE films (
    code        char(5) NOT NULL,
    title       varchar(40) NOT NULL,
    did         integer NOT NULL,
    date_prod   date,
    kind        varchar(10),
    len         interval hour to minute
)
SERVER film_server
@@
CREATE FOREIGN TABLE measurement_y2016m07
    PARTITION OF measurement FOR VALUES FROM ('2016-07-01') TO ('2016-08-01')
    SERVER server_07
@@
CREATE FUNCTION add(integer, integer) RETURNS integer
    AS 'select $1 + $2;'
    LANGUAGE SQL
    IMMUTABLE
    RETURNS NULL ON NULL INPUT
@@
CREATE FUNCTION add(a integer, b integer) RETURNS integer
    LANGUAGE SQL
    IMMUTABLE
    RETURNS NULL ON NULL INPUT
    RETURN a + b
@@
CREATE OR REPLACE FUNCTION increment(i integer) RETURNS integer AS $$
        BEGIN
                RETURN i + 1;
        END;
$$ LANGUAGE plpgsql
@@
CREATE FUNCTION dup(in int, out f1 int, out f2 text)
    AS $$ SELECT $1, CAST($1 AS text) || ' is text' $$
    LANGUAGE SQL
@@
CREATE TYPE dup_result AS (f1 int, f2 text)
@@
CREATE FUNCTION dup(int) RETURNS dup_result
    AS $$ SELECT $1, CAST($1 AS text) || ' is text' $$
    LANGUAGE SQL
@@
CREATE FUNCTION dup(int) RETURNS TABLE(f1 int, f2 text)
    AS $$ SELECT $1, CAST($1 AS text) || ' is text' $$
    LANGUAGE SQL
@@
CREATE UNIQUE INDEX title_idx ON films (title)
@@
CREATE UNIQUE INDEX title_idx ON films (title) INCLUDE (director, rating)
@@
CREATE INDEX title_idx ON films (title) WITH (deduplicate_items = off)
@@
CREATE INDEX ON films ((lower(title)))
@@
CREATE INDEX title_idx_german ON films (title COLLATE "de_DE")
@@
CREATE INDEX title_idx_nulls_low ON films (title NULLS FIRST)
@@
CREATE UNIQUE INDEX title_idx ON films (title) WITH (fillfactor = 70)
@@
CREATE INDEX gin_idx ON documents_table USING GIN (locations) WITH (fastupdate = off)
@@
CREATE INDEX code_idx ON films (code) TABLESPACE indexspace
@@
CREATE INDEX pointloc
    ON points USING gist (box(location,location))
@@
CREATE INDEX CONCURRENTLY sales_quantity_index ON sales_table (quantity)
@@
CREATE FUNCTION plsample_call_handler() RETURNS language_handler
    AS '$libdir/plsample'
    LANGUAGE C
@@
CREATE LANGUAGE plsample
    HANDLER plsample_call_handler
@@
CREATE EXTENSION plsample
@@
CREATE OPERATOR === (
    LEFTARG = box,
    RIGHTARG = box,
    FUNCTION = area_equal_function,
    COMMUTATOR = ===,
    NEGATOR = !==,
    RESTRICT = area_restriction_function,
    JOIN = area_join_function,
    HASHES, MERGES
)
@@
CREATE OPERATOR CLASS gist__int_ops
    DEFAULT FOR TYPE _int4 USING gist AS
        OPERATOR        3       &&,
        OPERATOR        6       = (anyarray, anyarray),
        OPERATOR        7       @>,
        OPERATOR        8       <@,
        OPERATOR        20      @@ (_int4, query_int),
        FUNCTION        1       g_int_consistent (internal, _int4, smallint, oid, internal),
        FUNCTION        2       g_int_union (internal, internal),
        FUNCTION        3       g_int_compress (internal),
        FUNCTION        4       g_int_decompress (internal),
        FUNCTION        5       g_int_penalty (internal, internal, internal),
        FUNCTION        6       g_int_picksplit (internal, internal),
        FUNCTION        7       g_int_same (_int4, _int4, internal)
@@
CREATE PROCEDURE insert_data(a integer, b integer)
LANGUAGE SQL
AS $$
INSERT INTO tbl VALUES (a);
INSERT INTO tbl VALUES (b);
$$
@@
CREATE PROCEDURE insert_data(a integer, b integer)
LANGUAGE SQL
BEGIN ATOMIC
  INSERT INTO tbl VALUES (a);
  INSERT INTO tbl VALUES (b);
END
@@
CREATE PUBLICATION mypublication FOR TABLE users, departments
@@
CREATE PUBLICATION active_departments FOR TABLE departments WHERE (active IS TRUE)
@@
CREATE PUBLICATION alltables FOR ALL TABLES
@@
CREATE PUBLICATION insert_only FOR TABLE mydata
    WITH (publish = 'insert')
@@
CREATE PUBLICATION production_publication FOR TABLE users, departments, TABLES IN SCHEMA production
@@
CREATE PUBLICATION sales_publication FOR TABLES IN SCHEMA marketing, sales
@@
CREATE PUBLICATION users_filtered FOR TABLE users (user_id, firstname)
@@
CREATE ROLE jonathan LOGIN
@@
CREATE USER davide WITH PASSWORD 'jw8s0F4'
@@
CREATE ROLE miriam WITH LOGIN PASSWORD 'jw8s0F4' VALID UNTIL '2005-01-01'
@@
CREATE ROLE admin WITH CREATEDB CREATEROLE
@@
CREATE SCHEMA myschema
@@
CREATE SCHEMA AUTHORIZATION joe
@@
CREATE SCHEMA IF NOT EXISTS test AUTHORIZATION joe
@@
CREATE SCHEMA hollywood
    CREATE TABLE films (title text, release date, awards text[])
    CREATE VIEW winners AS
        SELECT title, release FROM films WHERE awards IS NOT NULL
@@
CREATE SCHEMA hollywood
@@
CREATE VIEW hollywood.winners AS
    SELECT title, release FROM hollywood.films WHERE awards IS NOT NULL
@@
CREATE SEQUENCE serial START 101
@@
CREATE SERVER myserver FOREIGN DATA WRAPPER postgres_fdw OPTIONS (host 'foo', dbname 'foodb', port '5432')
@@
CREATE STATISTICS s1 (dependencies) ON a, b FROM t1
@@
CREATE TABLE t2 (
    a   int,
    b   int
)
@@
CREATE STATISTICS s2 (mcv) ON a, b FROM t2
@@
CREATE STATISTICS s3 (ndistinct) ON date_trunc('month', a), date_trunc('day', a) FROM t3
@@
CREATE SUBSCRIPTION mysub
         CONNECTION 'host=192.168.1.50 port=5432 user=foo dbname=foodb'
        PUBLICATION mypublication, insert_only
@@
CREATE SUBSCRIPTION mysub
         CONNECTION 'host=192.168.1.50 port=5432 user=foo dbname=foodb'
        PUBLICATION insert_only
               WITH (enabled = false)
@@
CREATE TABLE distributors (
     did    integer PRIMARY KEY GENERATED BY DEFAULT AS IDENTITY,
     name   varchar(40) NOT NULL CHECK (name <> '')
)
@@
CREATE TABLE array_int (
    vector  int[][]
)
@@
CREATE TABLE films (
    code        char(5),
    title       varchar(40),
    did         integer,
    date_prod   date,
    kind        varchar(10),
    len         interval hour to minute,
    CONSTRAINT production UNIQUE(date_prod)
)
@@
CREATE TABLE distributors (
    did     integer CHECK (did > 100),
    name    varchar(40)
)
@@
CREATE TABLE distributors (
    did     integer,
    name    varchar(40),
    CONSTRAINT con1 CHECK (did > 100 AND name <> '')
)
@@
CREATE TABLE distributors (
    did     integer,
    name    varchar(40),
    PRIMARY KEY(did)
)
@@
CREATE TABLE distributors (
    did     integer PRIMARY KEY,
    name    varchar(40)
)
@@
CREATE TABLE distributors (
    did     integer CONSTRAINT no_null NOT NULL,
    name    varchar(40) NOT NULL
)
@@
CREATE TABLE distributors (
    did     integer,
    name    varchar(40) UNIQUE
)
@@
CREATE TABLE distributors (
    did     integer,
    name    varchar(40),
    UNIQUE(name)
)
@@
CREATE TABLE distributors (
    did     integer,
    name    varchar(40),
    UNIQUE(name) WITH (fillfactor=70)
)
WITH (fillfactor=70)
@@
CREATE TYPE employee_type AS (name text, salary numeric)
@@
CREATE TABLE employees OF employee_type (
    PRIMARY KEY (name),
    salary WITH OPTIONS DEFAULT 1000
)
@@
CREATE TABLE measurement_year_month (
    logdate         date not null,
    peaktemp        int,
    unitsales       int
) PARTITION BY RANGE (EXTRACT(YEAR FROM logdate), EXTRACT(MONTH FROM logdate))
@@
CREATE TABLE orders (
    order_id     bigint not null,
    cust_id      bigint not null,
    status       text
) PARTITION BY HASH (order_id)
@@
CREATE TABLE measurement_ym_older
    PARTITION OF measurement_year_month
    FOR VALUES FROM (MINVALUE, MINVALUE) TO (2016, 11)
@@
CREATE TABLE measurement_ym_y2017m01
    PARTITION OF measurement_year_month
    FOR VALUES FROM (2017, 01) TO (2017, 02)
@@
CREATE TABLE orders_p3 PARTITION OF orders
    FOR VALUES WITH (MODULUS 4, REMAINDER 2)
@@
CREATE TABLE cities_partdef
    PARTITION OF cities DEFAULT
@@
CREATE TABLESPACE dbspace LOCATION '/data/dbs'
@@
CREATE TABLESPACE indexspace OWNER genevieve LOCATION '/data/indexes'
@@
CREATE TABLE films_recent AS
  SELECT * FROM films WHERE date_prod >= '2002-01-01'
@@
CREATE TABLE films2 AS
  TABLE films
@@
CREATE TEMP TABLE films_recent ON COMMIT DROP AS
  EXECUTE recentfilms('2002-01-01')
@@
CREATE TEXT SEARCH DICTIONARY my_russian (
    template = snowball,
    language = russian,
    stopwords = myrussian
)
@@
CREATE TYPE hstore ...
@@
CREATE EXTENSION plpython3u
@@
CREATE FUNCTION hstore_to_plpython(val internal) RETURNS internal
LANGUAGE C STRICT IMMUTABLE
AS ...
@@
CREATE FUNCTION plpython_to_hstore(val internal) RETURNS hstore
LANGUAGE C STRICT IMMUTABLE
AS ...
@@
CREATE TRANSFORM FOR hstore LANGUAGE plpython3u (
    FROM SQL WITH FUNCTION hstore_to_plpython(internal),
    TO SQL WITH FUNCTION plpython_to_hstore(internal)
)
@@
CREATE TRIGGER check_update
    BEFORE UPDATE ON accounts
    FOR EACH ROW
    EXECUTE FUNCTION check_account_update()
@@
CREATE OR REPLACE TRIGGER check_update
    BEFORE UPDATE OF balance ON accounts
    FOR EACH ROW
    EXECUTE FUNCTION check_account_update()
@@
CREATE TRIGGER check_update
    BEFORE UPDATE ON accounts
    FOR EACH ROW
    WHEN (OLD.balance IS DISTINCT FROM NEW.balance)
    EXECUTE FUNCTION check_account_update()
@@
CREATE TRIGGER log_update
    AFTER UPDATE ON accounts
    FOR EACH ROW
    WHEN (OLD.* IS DISTINCT FROM NEW.*)
    EXECUTE FUNCTION log_account_update()
@@
CREATE TRIGGER view_insert
    INSTEAD OF INSERT ON my_view
    FOR EACH ROW
    EXECUTE FUNCTION view_insert_row()
@@
CREATE TRIGGER transfer_insert
    AFTER INSERT ON transfer
    REFERENCING NEW TABLE AS inserted
    FOR EACH STATEMENT
    EXECUTE FUNCTION check_transfer_balances_to_zero()
@@
CREATE TRIGGER paired_items_update
    AFTER UPDATE ON paired_items
    REFERENCING NEW TABLE AS newtab OLD TABLE AS oldtab
    FOR EACH ROW
    EXECUTE FUNCTION check_matching_pairs()
@@
CREATE TYPE compfoo AS (f1 int, f2 text)
@@
CREATE FUNCTION getfoo() RETURNS SETOF compfoo AS $$
    SELECT fooid, fooname FROM foo
$$ LANGUAGE SQL
@@
CREATE TYPE bug_status AS ENUM ('new', 'open', 'closed')
@@
CREATE TYPE float8_range AS RANGE (subtype = float8, subtype_diff = float8mi)
@@
CREATE TYPE box
@@
CREATE FUNCTION my_box_in_function(cstring) RETURNS box AS ...
@@
CREATE FUNCTION my_box_out_function(box) RETURNS cstring AS ...
@@
CREATE TYPE box (
    INTERNALLENGTH = 16,
    INPUT = my_box_in_function,
    OUTPUT = my_box_out_function
)
@@
CREATE TYPE box (
    INTERNALLENGTH = 16,
    INPUT = my_box_in_function,
    OUTPUT = my_box_out_function,
    ELEMENT = float4
)
@@
CREATE TYPE bigobj (
    INPUT = lo_filein, OUTPUT = lo_fileout,
    INTERNALLENGTH = VARIABLE
)
@@
CREATE TABLE big_objs (
    id integer,
    obj bigobj
)
@@
CREATE USER MAPPING FOR bob SERVER foo OPTIONS (user 'bob', password 'secret')
@@
CREATE VIEW comedies AS
    SELECT *
    FROM films
    WHERE kind = 'Comedy'
@@
CREATE VIEW universal_comedies AS
    SELECT *
    FROM comedies
    WHERE classification = 'U'
    WITH LOCAL CHECK OPTION
@@
CREATE VIEW pg_comedies AS
    SELECT *
    FROM comedies
    WHERE classification = 'PG'
    WITH CASCADED CHECK OPTION
@@
CREATE VIEW comedies AS
    SELECT f.*,
           country_code_to_name(f.country_code) AS country,
           (SELECT avg(r.rating)
            FROM user_ratings r
            WHERE r.film_id = f.id) AS avg_rating
    FROM films f
    WHERE f.kind = 'Comedy'
@@
CREATE RECURSIVE VIEW public.nums_1_100 (n) AS
    VALUES (1)
UNION ALL
    SELECT n+1 FROM nums_1_100 WHERE n < 100
@@
DROP ACCESS METHOD heptree
@@
DROP AGGREGATE myavg(integer)
@@
DROP AGGREGATE myrank(VARIADIC "any" ORDER BY VARIADIC "any")
@@
DROP AGGREGATE myavg(integer), myavg(bigint)
@@
DROP CAST (text AS int)
@@
DROP COLLATION german
@@
DROP CONVERSION myname
@@
DROP DOMAIN box
@@
DROP EVENT TRIGGER snitch
@@
DROP EXTENSION hstore
@@
DROP FOREIGN DATA WRAPPER dbi
@@
DROP FOREIGN TABLE films, distributors
@@
DROP FUNCTION sqrt(integer)
@@
DROP FUNCTION sqrt(integer), sqrt(bigint)
@@
DROP FUNCTION update_employee_salaries
@@
DROP FUNCTION update_employee_salaries()
@@
DROP INDEX title_idx
@@
DROP LANGUAGE plsample
@@
DROP MATERIALIZED VIEW order_summary
@@
DROP OPERATOR ^ (integer, integer)
@@
DROP OPERATOR ~ (none, bit)
@@
DROP OPERATOR ~ (none, bit), ^ (integer, integer)
@@
DROP OPERATOR CLASS widget_ops USING btree
@@
DROP OPERATOR FAMILY float_ops USING btree
@@
DROP POLICY p1 ON my_table
@@
DROP PROCEDURE do_db_maintenance
@@
DROP PROCEDURE do_db_maintenance(IN target_schema text, OUT results text)
@@
DROP PROCEDURE do_db_maintenance(IN text, OUT text)
@@
DROP PROCEDURE do_db_maintenance(IN text)
@@
DROP PROCEDURE do_db_maintenance(text)
@@
DROP PUBLICATION mypublication
@@
DROP ROLE jonathan
@@
DROP ROUTINE foo(integer)
@@
DROP RULE newrule ON mytable
@@
DROP SCHEMA mystuff CASCADE
@@
DROP SEQUENCE serial
@@
DROP SERVER IF EXISTS foo
@@
DROP STATISTICS IF EXISTS
    accounting.users_uid_creation,
    public.grants_user_role
@@
DROP SUBSCRIPTION mysub
@@
DROP TABLE films, distributors
@@
DROP TABLESPACE mystuff
@@
DROP TEXT SEARCH CONFIGURATION my_english
@@
DROP TEXT SEARCH DICTIONARY english
@@
DROP TEXT SEARCH PARSER my_parser
@@
DROP TEXT SEARCH TEMPLATE thesaurus
@@
DROP TRANSFORM FOR hstore LANGUAGE plpython3u
@@
DROP TRIGGER if_dist_exists ON films
@@
DROP TYPE box
@@
DROP USER MAPPING IF EXISTS FOR bob SERVER foo
@@
DROP VIEW kinds
@@
GRANT INSERT ON films TO PUBLIC
@@
GRANT ALL PRIVILEGES ON kinds TO manuel
@@
GRANT admins TO joe
@@
SAVEPOINT my_savepoint
@@
RELEASE SAVEPOINT my_savepoint
@@
REVOKE INSERT ON films FROM PUBLIC
@@
REVOKE ALL PRIVILEGES ON kinds FROM manuel
@@
REVOKE admins FROM joe
@@
ROLLBACK
@@
ROLLBACK TO SAVEPOINT my_savepoint
@@
TRUNCATE bigtable, fattable
@@
TRUNCATE bigtable, fattable RESTART IDENTITY
@@
TRUNCATE othertable CASCADE
