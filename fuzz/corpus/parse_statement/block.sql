IF (a = 1)
  UPDATE t SET a = 2;
END_IF