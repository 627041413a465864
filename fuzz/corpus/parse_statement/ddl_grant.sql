-- From PostgreSQL's SQL reference pages; Copyright (c) 1996-2022, PostgreSQL Global Development Group; PostgreSQL License.
GRANT ALL PRIVILEGES ON kinds TO manuel