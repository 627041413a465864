// Interact: kelsql's session loop between the statement reader and the connection.
#include "KelSQL/Interact.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <string>

#include "Foundation/LocalCodeset.h"
#include "Foundation/Log.h"
#include "Foundation/SQLError.h"
#include "Foundation/ScopeGuard.h"
#include "Foundation/Util.h"
#include "KelSQL/CommandState.h"
#include "KelSQL/Readline.h"
#include "KelSQL/SessionErrors.h"
#include "Kelvo/Connection.h"
#include "Kelvo/Statement.h"
#include "SQL/Syntax.h"

namespace {

const char* trueFalse(bool value) {
    return value ? "true" : "false";
}

}  // namespace

const char* timerName(int timer) {
    static const char* const names[] = {"OFF", "ON", "FULL"};
    return timer >= 0 && timer <= 2 ? names[timer] : "OFF";
}

Interact::Interact(Output output, Kelvo::Connection* connection, Readline* lineEditor,
                   bool semicolonRequired, bool verticalOutput, const char* pager,
                   const char* databaseName, bool showPrompt, const char* prompt,
                   const char* continuationPrompt, const char* timerText)
    : includePromptOnFile(showPrompt),
      output(output),
      lineEditor(lineEditor),
      databaseName(databaseName ? databaseName : ""),
      prompt(prompt ? prompt : "") {
    setConnection(connection);
    setTiming(timerText);
    if (connection) {
        const auto version = static_cast<uint32_t>(connection->getEffectiveVersion());
        platformMajor = static_cast<uint16_t>(version >> 16);
        platformMinor = static_cast<uint16_t>(version & 0xffff);
    }
    statementReader = std::make_unique<CommandState>(
        output, lineEditor, semicolonRequired, verticalOutput, pager, prompt, continuationPrompt);
    Log::debug(LogCategory::Sql,
               "** autoCommit=%s echoCommand=%s writeToHistory=%s includePromptOnFile=%s "
               "usingReadline=%s\n",
               trueFalse(autoCommit), trueFalse(echoCommand), writeToHistory ? " true" : "false",
               trueFalse(includePromptOnFile), trueFalse(lineEditor != nullptr));
}

Interact::~Interact() = default;

void Interact::print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(output.out, format, args);
    va_end(args);
    std::fflush(output.out);
}

void Interact::setConnection(Kelvo::Connection* newConnection) {
    connection = newConnection;
    if (!connection)
        return;
    connection->setAutoCommit(autoCommit);
    statement = RefPtr<Kelvo::Statement>::adopt(connection->createStatement());
}

void Interact::disconnect() {
    statement.reset();
}

bool Interact::isConnected() {
    return connection && connection->isConnected();
}

void Interact::saveCommand(const String& line) {
    if (!lineEditor)
        return;
    Log::debugText("** Interact::saveCommand: adding to history line=\"%s\"", line.getString());
    // History events are lines as the editor returns them: no final line feed.
    size_t length = line.length();
    while (length > 0 && line.getString()[length - 1] == '\n')
        --length;
    lineEditor->addHistory(String(length, line.getString()));
}

bool Interact::expandHistory(String& command, bool* replaced) {
    Syntax* tree = statementReader->getParseTree();
    if (!lineEditor || !tree)
        return true;
    const char* text = nullptr;
    String message;
    if (tree->getType() == SyntaxType::Replay) {
        const int64_t n = tree->getChild(0)->getLong();
        // Event numbers are ints: a larger number names no event, and must
        // not wrap round to one.
        if (n >= 0 && n <= INT32_MAX)
            text = lineEditor->getEvent(static_cast<int>(n));
        message.format("Event !%lld not found\n", static_cast<long long>(n));
    } else if (tree->getType() == SyntaxType::ReplayLast) {
        text = lineEditor->getEvent(lineEditor->lastEventNumber());
        message = "Event !! not found\n";
    } else {
        return true;
    }
    if (!text) {
        print("%s", message.getString());
        return false;
    }
    command = text;
    if (replaced)
        *replaced = true;
    // Events are kept without their line feed; the echo ends its line.
    print(command.length() && command.getString()[command.length() - 1] == '\n' ? "%s" : "%s\n",
          command.getString());
    return true;
}

bool Interact::expandHistoryInPlace(char* buffer, int size) {
    String command(buffer);
    const bool result = expandHistory(command);
    if (size > 0)
        Util::copyString(buffer, command.getString(), static_cast<uint64_t>(size));
    return result;
}

SessionResult Interact::processInput(FILE* file, bool isInitFile) {
    echoCommand = file != nullptr && !isInitFile;
    writeToHistory = file == nullptr || file == stdin;
    CommandState& reader = *statementReader;
    // A script saved by a Windows editor starts with a byte order mark.
    reader.atFileStart = file != nullptr && localCodesetIsUtf8();
    // While it runs, an include of the same file (by device and inode,
    // whatever its name) is refused: it would run itself without end.
    struct stat status {};
    const bool known = file && fstat(fileno(file), &status) == 0;
    if (known)
        running.push_back(
            {static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino)});
    ScopeExit leave([&] {
        if (known)
            running.pop_back();
    });
    // Included files stop once the run has included too many.
    while (!quitEntered && !stopIncludes) {
        reader.reset();
        const bool complete = reader.nextStatement(file);
        const char* cmd = reader.statement();
        Log::debug(LogCategory::Sql, "** cmd=\"%s\"\n", cmd);

        if (reader.refusedLine > 0) {
            print(SessionMessage::NulByteInLine, static_cast<long long>(reader.refusedLine));
            continue;
        }

        // Blank lines may come before an include.
        if (const char* first = reader.firstNonBlank(); *first == '@') {
            saveCommand(reader.typed());
            // The line is rewritten in place; keep the reader's text intact.
            std::string line(first);
            includeFile(line.data());
            continue;
        }
        if (echoCommand && complete) {
            Log::debug(LogCategory::Sql, "** echoing cmd=\"%s\" to stdout\n", cmd);
            print("%s", cmd);
        } else {
            Log::debug(LogCategory::Sql,
                       "** not echoing cmd=\"%s\" to stdout, file == NULL: %d isInitFile: %d\n",
                       cmd, file == nullptr ? 1 : 0, isInitFile ? 1 : 0);
        }
        if (reader.endOfInput && !complete) {
            if (*reader.firstNonBlank() != 0) {
                print(SessionMessage::IncompleteCommand, cmd);
                return SessionResult::Incomplete;
            }
            if (!isInitFile)
                print("\n");
            return SessionResult::Ok;
        }
        try {
            // The reader's text is run as it stands, not copied (a statement
            // may be long); a replayed event stands in for it.
            String replayed;
            bool replay = false;
            if (expandHistory(replayed, &replay)) {
                if (writeToHistory)
                    saveCommand(replay && !replayed.equals(cmd) ? replayed : reader.typed());
                if (execute(replay ? replayed.getString() : cmd, file) == CommandResult::Reconnect)
                    return SessionResult::Reconnect;
            }
        } catch (const Kelvo::SQLException& error) {
            printError(error);
        }
        Log::debugText("** includePromptOnFile: %d, quitEntered: %d, isInitFile: %d\n",
                       includePromptOnFile ? 1 : 0, quitEntered ? 1 : 0, isInitFile ? 1 : 0);
        if (includePromptOnFile && !quitEntered && !isInitFile)
            print("%s\n", prompt.getString());
        if (isConnected())
            continue;
        if (quitEntered)
            return SessionResult::Ok;
        if (reader.interactive) {
            print("Connection lost.  Use RECONNECT command to continue.\n");
            continue;
        }
        print("Connection lost.\n");
        return SessionResult::ConnectionLost;
    }
    return SessionResult::Ok;
}

namespace {

// Opens an input file for reading; a folder is refused as fopen would refuse
// a missing file (errno EISDIR). Null on failure.
FILE* openInputFile(const char* path) {
    FILE* file = path && *path ? std::fopen(path, "r") : nullptr;
    struct stat status {};
    if (file && fstat(fileno(file), &status) == 0 && S_ISDIR(status.st_mode)) {
        std::fclose(file);
        errno = EISDIR;
        return nullptr;
    }
    return file;
}

// The reason a file did not open (errno), as perror words it: after the
// path and ": ", or alone without a path.
void printFileError(FILE* err, const char* path) {
    const char* reason = std::strerror(errno);
    if (path && *path)
        std::fprintf(err, "%s: %s\n", path, reason);
    else
        std::fprintf(err, "%s\n", reason);
}

}  // namespace

SessionResult Interact::runFile(FILE* file, bool isInitFile) {
    // Line numbers in messages count from the start of this file.
    const int64_t outerLine = statementReader->inputLineNumber;
    statementReader->inputLineNumber = 0;
    const SessionResult result = processInput(file, isInitFile);
    std::fclose(file);
    statementReader->inputLineNumber = outerLine;
    statementReader->endOfInput = false;
    return result;
}

SessionResult Interact::runInitFile(const char* path, bool optional) {
    FILE* file = openInputFile(path);
    if (!file) {
        if (optional)
            return SessionResult::Ok;
        printFileError(output.err, path);
        return SessionResult::FileMissing;
    }
    const SessionResult result = runFile(file, true);
    return result == SessionResult::Incomplete ? SessionResult::Ok : result;
}

SessionResult Interact::runCommandFile(const char* path) {
    FILE* file = openInputFile(path);
    if (!file) {
        printFileError(output.err, path);
        return SessionResult::FileMissing;
    }
    return runFile(file, false);
}

void Interact::includeFile(char* line) {
    char* name = line + 1;
    name[std::strcspn(name, " \r\n")] = 0;
    FILE* file = openInputFile(name);
    if (!file) {
        printFileError(output.err, name);
        return;
    }
    struct stat status {};
    if (fstat(fileno(file), &status) == 0)
        for (const FileIdentity& open : running)
            if (open.device == static_cast<uint64_t>(status.st_dev) &&
                open.inode == static_cast<uint64_t>(status.st_ino)) {
                std::fclose(file);
                print(SessionMessage::IncludeAlreadyRunning, name);
                return;
            }
    // Files that include each other through many names would otherwise
    // recurse until the stack runs out.
    if (includeDepth >= MaxIncludeDepth) {
        std::fclose(file);
        print(SessionMessage::IncludeNestedTooDeep, MaxIncludeDepth, name);
        return;
    }
    // Files that include others several times each multiply their runs
    // level by level: past the bound every included file being run stops,
    // so that the user is told once.
    if (includedFiles >= MaxIncludedFiles) {
        std::fclose(file);
        print(SessionMessage::TooManyIncludes, MaxIncludedFiles, name);
        stopIncludes = includeDepth > 0;
        return;
    }
    ++includedFiles;
    // The included file reads its own statements; the including input goes
    // on afterwards where it stopped.
    const bool savedEnd = statementReader->endOfInput;
    // An include on the last line, without a line end, comes with its input
    // ended already: the included file is read all the same.
    statementReader->endOfInput = false;
    ++includeDepth;
    runFile(file, false);
    --includeDepth;
    if (includeDepth == 0)
        stopIncludes = false;
    statementReader->endOfInput = savedEnd;
}
