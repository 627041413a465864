#pragma once
// The seam between start-up and the session: once the database is open,
// start-up calls runSession, which builds the session, runs the init file,
// then the command file, piped input or the interactive loop (reconnecting
// when asked), and returns the exit code (ExitCodes.h).
//
// What start-up leaves in `app`: the open `connection`; the options in
// `configuration` (initFile, commandFile, semicolonRequired, verticalOutput,
// pager, databaseName, showPrompt, timer); `interactive`; `primaryPrompt`
// and KelSQL::ContinuationPrompt; `lineEditor` (interactive sessions only);
// settingsFile(KelSQL::InitFileName) for the default init file (empty
// without a settings folder); closeConnection, createConnection and connect
// for a reconnect.

class KelSQL;

int runSession(KelSQL& app);
