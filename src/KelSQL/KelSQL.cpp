// KelSQL: kelsql's application object and start-up.
#include "KelSQL/KelSQL.h"

#include <cstdlib>

#include "Foundation/Exception.h"
#include "Foundation/Log.h"
#include "Foundation/ProcessIds.h"
#include "Foundation/RefPtr.h"
#include "Foundation/SQLError.h"
#include "KelSQL/ExitCodes.h"
#include "KelSQL/Interact.h"
#include "Kelvo/Connection.h"
#include "Kelvo/SQLException.h"

namespace {

// Reconnection attempts after RECONNECT before the session gives up.
constexpr int MaxReconnectAttempts = 3;

// The one place where how the session ended becomes the process exit code.
KelSQLExitCode exitCodeOf(SessionResult result) {
    // Each enumerator maps to its own exit code; the return after the switch is reached only for a
    // value outside the enumerators.
    switch (result) {
    case SessionResult::Ok:
        return ExitSuccess;
    case SessionResult::ConnectionFailed:
        return ExitConnectionFailed;
    case SessionResult::ConnectionLost:
        return ExitConnectionLost;
    case SessionResult::FileMissing:
        return ExitFileMissing;
    case SessionResult::Incomplete:
        return ExitIncompleteInput;
    case SessionResult::Reconnect:
        return ExitReconnectRequest;
    }
    return ExitSuccess;
}

}  // namespace

KelSQL::KelSQL(Console& console, const char* settingsFolder, Output output)
    : output(output),
      configuration(output),
      console(console),
      settingsFolder(settingsFolder),
      processId(getCurrentProcessId()) {}

KelSQL::~KelSQL() {
    // The session holds the line editor and the connection without owning them.
    session.reset();
    // The line editor and the connection go only after the session that points at them; closeLog
    // comes last, so log lines written while closing still reach the listener.
    lineEditor.reset();
    closeConnection();
    closeLog();
}

String KelSQL::userFolder() {
    // Without HOME the folder is empty, so settingsFile gives empty paths and neither default file
    // is read.
    const char* home = getenv("HOME");
    return String(home ? home : "");
}

String KelSQL::settingsFile(const char* name) const {
    if (settingsFolder.isEmpty())
        return String();
    String path = settingsFolder;
    // The folder is not empty here, so its last character exists: "/home/u" with ".kelsql.init"
    // gives "/home/u/.kelsql.init", and "/home/u/" gets no second slash.
    if (path.getString()[path.length() - 1] != '/')
        path += "/";
    path += name;
    return path;
}

int KelSQL::run(int argc, char** argv) {
    // The file is read before parseArgs, so options on the command line override its values.
    if (!settingsFolder.isEmpty())
        configuration.readIfExists(settingsFile(ConfigFileName));
    // Only the command line (and files it names) may change these two.
    configuration.semicolonRequired = true;
    configuration.verticalOutput = false;
    configuration.parseArgs(argc, argv);
    if (!configuration.hasProperty("clientInfo"))
        configuration.connectionProperties[String("clientInfo")] = DefaultClientInfo;
    Log::initTimeZone();
    // A command file or a standard input that is not a terminal makes the run non-interactive: no
    // line editor and no continuation prompt.
    interactive = configuration.commandFile.isEmpty() && console.isTerminal(stdin);

    // The connection object must exist before the encoding lines below read from it; the database
    // is opened only later, by connect.
    createConnection(false);
    try {
        setupLogging();
    } catch (const PlatformException& e) {
        std::fprintf(output.err, "%s\n", e.getMessage());
        return ExitOptionError;
    }
    Log::debug(LogCategory::I81n, "** Active Encoding: \"%s\"\n", connection->getActiveEncoding());
    Log::debug(LogCategory::I81n, "** Default Encoding: \"%s\"\n",
               connection->getDefaultEncoding());

    // When parsing decided nothing should run, the exit code depends only on whether parsing
    // failed.
    if (!configuration.runnable)
        return configuration.failed ? ExitOptionError : ExitSuccess;
    if (!connect(nullptr))
        return ExitConnectionFailed;

    primaryPrompt = DefaultPrompt;
    // --prompt "db" gives the primary prompt "db> ".
    if (!configuration.prompt.isEmpty())
        primaryPrompt = configuration.prompt + "> ";
    if (interactive)
        lineEditor = console.createLineEditor();
    return runSession();
}

int KelSQL::runSession() {
    const bool showPrompt = configuration.showPrompt;
    try {
        // Prompts that would not be shown are empty strings: the continuation prompt appears only
        // at a terminal, the primary one also with showPrompt.
        session = std::make_unique<Interact>(
            output, connection.get(), lineEditor.get(), configuration.semicolonRequired,
            configuration.verticalOutput, configuration.pager, configuration.databaseName,
            showPrompt, interactive || showPrompt ? primaryPrompt.getString() : "",
            interactive ? ContinuationPrompt : "", configuration.timer);
    } catch (const Kelvo::SQLException&) {
        // The session stays null here, and the open connection is left for the process end.
        return ExitConnectionFailed;
    }
    // An input that ends above 0 ends the run there: the session and the
    // connection are left as they are, for the process to end with them.
    const SessionResult init = configuration.initFile.isEmpty()
                                   ? session->runInitFile(settingsFile(InitFileName), true)
                                   : session->runInitFile(configuration.initFile, false);
    if (init != SessionResult::Ok)
        return exitCodeOf(init);
    SessionResult result = SessionResult::Ok;
    if (!configuration.commandFile.isEmpty())
        result = session->runCommandFile(configuration.commandFile);
    else if (!interactive)
        result = session->processInput(stdin, false);
    if (result != SessionResult::Ok)
        return exitCodeOf(result);
    // runInteractive reports its endings itself, so result stays Ok and the code returned below is
    // ExitSuccess.
    if (interactive && !session->quitEntered)
        runInteractive();
    session->disconnect();
    closeConnection();
    session.reset();
    return exitCodeOf(result);
}

void KelSQL::runInteractive() {
    SessionResult result = session->processInput(nullptr, false);
    // Only a RECONNECT result loops; a failed reconnect or any other result ends the terminal
    // session.
    while (result == SessionResult::Reconnect && !session->quitEntered) {
        if (!reconnect())
            break;
        result = session->processInput(nullptr, false);
    }
}

bool KelSQL::reconnect() {
    // There are at most MaxReconnectAttempts rounds. A failure to open the database ends at once,
    // and only setConnection throwing SQLException starts another round.
    for (int attempt = 0; attempt < MaxReconnectAttempts; ++attempt) {
        session->disconnect();
        closeConnection();
        createConnection(false);
        if (!connect(nullptr))
            return false;
        try {
            session->setConnection(connection.get());
            return true;
        } catch (const Kelvo::SQLException&) {
            std::fprintf(output.out, "Lost connection during reconnect\n");
        }
    }
    return false;
}

Kelvo::Connection* KelSQL::createConnection(bool utf8) {
    // reset closes the previous connection, if any, and keeps the new one.
    connection.reset(utf8 ? Kelvo::Connection::createUtf8() : Kelvo::Connection::create());
    return connection.get();
}

void KelSQL::closeConnection() {
    // close() also drops the reference the factory gave us.
    connection.reset();
}

bool KelSQL::connect(const char* schema) {
    try {
        // The required settings are checked in the order database name, user, password, and the
        // first one missing is the one reported.
        if (configuration.databaseName.isEmpty())
            throw SQLEngine::SQLError(SqlCode::ConfigurationError, "No database name specified");
        auto properties = RefPtr<Kelvo::Properties>::adopt(connection->allocProperties());
        if (configuration.user.isEmpty())
            throw SQLEngine::SQLError(SqlCode::ConfigurationError, "No database user specified");
        if (configuration.password.isEmpty())
            throw SQLEngine::SQLError(SqlCode::ConfigurationError,
                                      "No database password specified");
        properties->putValue("user", configuration.user);
        properties->putValue("password", configuration.password);
        // A schema argument wins over the configured schema; reconnect passes null, so it uses the
        // configured one.
        properties->putValue("schema", schema ? schema : configuration.schema.getString());
        // Extra connection properties, including the default clientInfo, are put after user,
        // password and schema.
        for (const auto& [name, value] : configuration.connectionProperties)
            properties->putValue(name, value);
        connection->openDatabase(configuration.databaseName, properties.get());
        return true;
    } catch (const Kelvo::SQLException& e) {
        std::fprintf(output.err, "Connection failed: %s\n", e.getText());
        return false;
    }
}

void KelSQL::setupLogging() {
    uint64_t mask = 0;
    Log::parseOptions(mask, configuration.verbose);
    Log::addListener(mask, &KelSQL::logCallback, this);
    // listening tells closeLog to remove the listener; it is set before the log file is opened.
    listening = true;
    if (!configuration.logFile.isEmpty())
        logFile = fopen(configuration.logFile, "w");
}

void KelSQL::closeLog() {
    // Both are reset, so a second call, such as the destructor after main's closeLog, does
    // nothing.
    if (listening)
        Log::removeListener(&KelSQL::logCallback, this);
    listening = false;
    if (logFile)
        fclose(logFile);
    logFile = nullptr;
}

void KelSQL::logCallback(LogMessage* message, void* context) {
    // context is the this pointer registered in setupLogging.
    static_cast<KelSQL*>(context)->logLine(message);
}

void KelSQL::logLine(LogMessage* message) {
    char stamp[32];
    Log::timestamp(stamp);
    FILE* out = logFile ? logFile : output.out;
    fprintf(out, "%s [%d] %s\n", stamp, processId, message->text.getString());
    // Each line is flushed at once, so it appears even if the process ends through exit().
    fflush(out);
}
