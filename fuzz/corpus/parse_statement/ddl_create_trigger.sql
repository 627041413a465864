-- From PostgreSQL's SQL reference pages; Copyright (c) 1996-2022, PostgreSQL Global Development Group; PostgreSQL License.
CREATE TRIGGER check_update
    BEFORE UPDATE ON accounts
    FOR EACH ROW
    WHEN (OLD.balance IS DISTINCT FROM NEW.balance)
    EXECUTE FUNCTION check_account_update()