help select;
  exit
!!
! ls
DELIMITER //
CREATE PROCEDURE p() AS VAR x INT; END_PROCEDURE //