CREATE TRIGGER check_update FOR accounts BEFORE UPDATE POSITION 1 AS
  IF (new.balance < 0)
    THROW 'negative balance';
  END_IF;
END_TRIGGER