-- From PostgreSQL's SQL reference pages; Copyright (c) 1996-2022, PostgreSQL Global Development Group; PostgreSQL License.
CREATE TABLE distributors (
    did     integer,
    name    varchar(40),
    CONSTRAINT con1 CHECK (did > 100 AND name <> '')
)