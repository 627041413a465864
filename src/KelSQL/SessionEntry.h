#pragma once
// The seam between start-up and the session: once the database is open,
// start-up calls runSession, which builds the session, runs the init file,
// then the command file, piped input or the interactive loop (reconnecting
// when asked), and returns the exit code.

class KelSQL;

int runSession(KelSQL& app);
