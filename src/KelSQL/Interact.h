#pragma once
// Interact: kelsql's session, the read-evaluate-print loop between the
// statement reader and the connection. It runs init files, command files,
// piped input and the terminal; runs '@' includes and history references;
// executes client commands locally and sends everything else to the server.
// How a command and an input ended are two results of their own; the
// application turns the session's into the process exit code.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "Foundation/RefPtr.h"
#include "Foundation/StringClass.h"
#include "KelSQL/CommandState.h"
#include "Configuration/Output.h"
#include "Kelvo/Statement.h"

namespace Kelvo {
class Connection;
class SQLException;
}  // namespace Kelvo

class Readline;
class Syntax;

// How one command ended (execute, clientCommand and the commands they run).
enum class CommandResult {
    Ok,
    Failed,        // the failure was printed; the input goes on
    NotConnected,  // there is no connection to send it on
    Reconnect,     // RECONNECT: the caller replaces the connection
};

// How an input ended (processInput, runInitFile, runCommandFile), and with
// ConnectionFailed the whole session; KelSQL maps it to the exit code.
enum class SessionResult {
    Ok,
    ConnectionFailed,  // opening the database failed (at start-up or a reconnect)
    ConnectionLost,    // the connection went away outside a terminal session
    FileMissing,       // an init or command file cannot be opened
    Incomplete,        // the input ended inside a command
    Reconnect,         // RECONNECT outside a terminal session
};

// The connection-trace settings SET TRACE records on the client.
struct TraceSettings {
    bool on = false;
    String schema;            // schema of the trace table; empty when not given
    String table;             // the trace table; empty when not given
    String pattern;           // statement pattern; empty when not given
    double minTraceTime = 0;  // seconds; 0 when not given
    String procedures;        // "schema.name" items joined by ", "
};

class Interact {
public:
    // Include files may include others up to this depth.
    static constexpr int MaxIncludeDepth = 16;
    // One run includes at most this many files.
    static constexpr int MaxIncludedFiles = 10000;

    // Everything the session writes goes to output.
    Interact(Output output, Kelvo::Connection* connection, Readline* lineEditor,
             bool semicolonRequired, bool verticalOutput, const char* pager,
             const char* databaseName, bool showPrompt, const char* prompt,
             const char* continuationPrompt, const char* timer);
    virtual ~Interact();

    Interact(const Interact&) = delete;
    Interact& operator=(const Interact&) = delete;

    // The session loop: file null reads the terminal through the reader.
    SessionResult processInput(FILE* file, bool isInitFile);
    SessionResult runInitFile(const char* path, bool optional);
    SessionResult runCommandFile(const char* path);
    // Runs the file an '@' line names; the including input goes on after it.
    // A file being run already (the same device and inode), one nested too
    // deep and one past the run's bound are refused, each with a message.
    void includeFile(char* line);
    // A replay (!n, !!) puts its event in command and sets *replaced; false
    // when the event is missing.
    bool expandHistory(String& command, bool* replaced = nullptr);
    void saveCommand(const String& line);
    bool expandHistoryInPlace(char* buffer, int size);

    void setConnection(Kelvo::Connection* connection);
    void disconnect();
    bool isConnected();

    // One complete statement: a client command or a statement for the server.
    CommandResult execute(const char* command, FILE* file);
    CommandResult clientCommand(const char* command, bool& handled);
    void printError(const Kelvo::SQLException& exception);
    void setAutoCommit(bool on);
    void setAnalyze(bool on) { statementAnalyze = on; }
    void setTiming(const char* name);
    void printSettings();
    void queryPlatformVersion(Syntax* statement);
    CommandResult uploadJavaClass(const char* className, const char* path, bool ifNotExists);
    void setTrace(TraceSettings& settings, Syntax* statement);
    void printTrace(const TraceSettings& settings, const char* defaultSchema);

    // printf-style on the output stream, flushed.
    void print(const char* format, ...) __attribute__((format(printf, 2, 3)));

    CommandState& reader() noexcept { return *statementReader; }
    Kelvo::Connection* getConnection() noexcept { return connection; }

    bool echoCommand = true;          // echo commands read from a command file
    bool writeToHistory = true;       // add commands to the editor's history
    bool quitEntered = false;         // QUIT or EXIT ran; ends every loop
    bool autoCommit = true;           // the autocommit state last set
    bool statementAnalyze = false;    // SET STATEMENT ANALYZE ON is in force
    bool printSettingsAfter = false;  // print the settings after this statement
    bool includePromptOnFile;         // --show-prompt: prompt after file commands
    uint16_t platformMajor = 0;       // the server's effective platform version
    uint16_t platformMinor = 0;
    int timer = 0;  // 0 OFF, 1 ON, 2 FULL

private:
    void printEnvironment();
    // Runs an open input file to its end and closes it.
    SessionResult runFile(FILE* file, bool isInitFile);

    Output output;                            // where the session writes
    Kelvo::Connection* connection = nullptr;  // not owned
    std::unique_ptr<CommandState> statementReader;
    Readline* lineEditor;  // not owned; may be null
    String databaseName;
    String prompt;
    RefPtr<Kelvo::Statement> statement;  // the session's plain statement
    TraceSettings traceSettings;         // what SET TRACE last recorded
    int includeDepth = 0;                // '@' files being run now
    int includedFiles = 0;               // '@' files run so far
    bool stopIncludes = false;           // the bound was passed: included files stop
    struct FileIdentity {
        uint64_t device;
        uint64_t inode;
    };
    std::vector<FileIdentity> running;  // the input files being run, outermost first
};

// The timer's name: "OFF", "ON" or "FULL".
const char* timerName(int timer);
