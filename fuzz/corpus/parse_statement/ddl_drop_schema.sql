-- From PostgreSQL's SQL reference pages; Copyright (c) 1996-2022, PostgreSQL Global Development Group; PostgreSQL License.
DROP SCHEMA mystuff CASCADE