#pragma once
// KelSQL: the application object of kelsql. run() reads the default
// configuration file and the command line, sets up logging, creates the
// connection and opens the database, then runs the session (Interact) over
// the init file and the input, reconnecting when asked, and gives the
// process exit code. The session never reaches back into the application.

#include <cstdio>
#include <memory>

#include "Configuration/Output.h"
#include "Foundation/LogMessage.h"
#include "Foundation/RefPtr.h"
#include "Foundation/StringClass.h"
#include "KelSQL/ClientConfiguration.h"
#include "KelSQL/Console.h"
#include "KelSQL/Readline.h"

namespace Kelvo {
class Connection;
}

class Interact;
enum class SessionResult;

class KelSQL {
public:
    static constexpr const char* ThreadName = "KelSQL::main";
    static constexpr const char* ConfigFileName = ".kelsql.config";
    static constexpr const char* InitFileName = ".kelsql.init";
    // The "clientInfo" connection property when none is given.
    static constexpr const char* DefaultClientInfo = "kelsql";
    static constexpr const char* DefaultPrompt = "SQL> ";
    static constexpr const char* ContinuationPrompt = "   > ";

    // settingsFolder holds .kelsql.config and .kelsql.init; empty: neither is
    // used. Everything the program writes goes to output.
    KelSQL(Console& console, const char* settingsFolder, Output output);
    ~KelSQL();
    KelSQL(const KelSQL&) = delete;
    KelSQL& operator=(const KelSQL&) = delete;

    // The user's folder for the default files: HOME, or empty without it.
    static String userFolder();

    // The start-up sequence over the arguments after the program name;
    // returns the exit code.
    int run(int argc, char** argv);

    // A fresh connection object (UTF-8 or local code-page mode), kept as `connection`.
    Kelvo::Connection* createConnection(bool utf8);
    // Closes and drops the connection, if any.
    void closeConnection();
    // Opens the database with the configured user, password, schema (the
    // argument, when given, wins over --schema) and connection properties.
    // Prints "Connection failed: ..." to the error stream and gives false on failure.
    bool connect(const char* schema);

    // Registers the log listener with the --verbose mask and opens --log.
    // Throws PlatformException for a bad --verbose text.
    void setupLogging();
    void closeLog();
    static void logCallback(LogMessage* message, void* context);
    // "%s [%d] %s\n": timestamp, process id, text; flushed.
    void logLine(LogMessage* message);

    // The path of a file in the settings folder; empty without a folder.
    String settingsFile(const char* name) const;

    // Where the program writes: results and messages, and errors.
    Output output;
    // The open (or opening) connection; closed when dropped.
    ClosePtr<Kelvo::Connection> connection;
    // The options.
    ClientConfiguration configuration;
    // --log, once logging is set up; null means output.out.
    FILE* logFile = nullptr;
    // Terminal test and line editor.
    Console& console;
    // Holds the default configuration and init files; empty when unknown.
    String settingsFolder;
    // No --file and standard input is a terminal.
    bool interactive = false;
    // "SQL> ", or the --prompt text and "> ".
    String primaryPrompt;
    // The line editor of an interactive session; null otherwise.
    std::unique_ptr<Readline> lineEditor;
    // The session once built; still here after a run that ended above 0.
    std::unique_ptr<Interact> session;
    // Our process id, asked once for the log lines.
    int processId;
    // logCallback is registered.
    bool listening = false;

private:
    // Once the database is open: the session over the init file, then the
    // command file, piped input or the terminal; the exit code. An ending
    // above 0 leaves the session and the connection open.
    int runSession();
    // The terminal: reconnects on RECONNECT. Every end of it is a normal
    // end; its messages told the person at the terminal what happened.
    void runInteractive();
    // Replaces the session's connection with a fresh one. False when opening
    // the database failed or the new connection kept failing.
    bool reconnect();
};
