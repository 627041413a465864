-- From PostgreSQL's SQL reference pages; Copyright (c) 1996-2022, PostgreSQL Global Development Group; PostgreSQL License.
CREATE INDEX coord_idx ON measured (x, y, (z + t))