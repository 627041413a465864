#pragma once
// The boundary of the C++ library: only a Kelvo::SQLException leaves a public
// call. The layers below fail with PlatformException (a reply cut short or
// miscounted, a lost link, a size that does not convert) or a standard
// exception (memory); an application of the interfaces catches only
// SQLException. Every public operation that can meet such a failure is a
// function-try-block whose one handler hands the failure to the dispatcher:
//
//   bool RemResultSet::next() try {
//       ...
//   } catch (...) {
//       rethrowAsSqlException();
//   }

// Called inside a catch block: rethrows an SQLException unchanged, a
// PlatformException as the SQLError of its kind's code (ErrorCodes.h), and
// any standard exception as an internal error with its text.
[[noreturn]] void rethrowAsSqlException();
