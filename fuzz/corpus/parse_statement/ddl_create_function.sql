-- From PostgreSQL's SQL reference pages; Copyright (c) 1996-2022, PostgreSQL Global Development Group; PostgreSQL License.
CREATE OR REPLACE FUNCTION increment(i integer) RETURNS integer AS $$
        BEGIN
                RETURN i + 1;
        END;
$$ LANGUAGE plpgsql