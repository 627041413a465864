// Statement execution and the client's own commands.

#include <cerrno>
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "Encoding/ProtocolVersions.h"
#include "Foundation/Log.h"
#include "Foundation/RefPtr.h"
#include "Foundation/SQLError.h"
#include "Foundation/Util.h"
#include "KelSQL/CommandState.h"
#include "KelSQL/DisplayResultSet.h"
#include "KelSQL/Interact.h"
#include "KelSQL/InteractPrepared.h"
#include "KelSQL/Readline.h"
#include "KelSQL/SessionErrors.h"
#include "KelSQL/ShowCommands.h"
#include "KelSQL/SyntaxAccess.h"
#include "Kelvo/Connection.h"
#include "Kelvo/ResultSet.h"
#include "Kelvo/Statement.h"
#include "SQL/Syntax.h"

namespace {

// The batch size handed to every DisplayResultSet that execute builds below.
constexpr int DisplayBatchSize = 1000;
// getMoreResults' argument (the server ignores it).
constexpr int CloseCurrentResult = 1;

const char* onOff(bool on) {
    return on ? "ON" : "OFF";
}

// A name split into its parts; schema stays empty when the name had one part and an implicit
// schema was allowed.
struct QualifiedName {
    String schema;
    String name;
};

// A name of one or two parts (schema.name), as SET TRACE takes it.
QualifiedName resolveQualifiedName(Syntax* node, const char* kind, bool allowImplicitSchema) {
    // A bare Name node counts as one part, and any other node counts as many parts as it has
    // children. For example, S.T arrives as a node with two children, so parts is 2, schema "S"
    // and name "T".
    QualifiedName result;
    const int parts = node->getType() == SyntaxType::Name ? 1 : node->getCount();
    if (parts == 1) {
        Syntax* part = node->getType() == SyntaxType::Name ? node : childAt(node, 0);
        // Stored procedures pass false here, so a one-part procedure name is a syntax error. A
        // one-part table name is kept with an empty schema, and printTrace later shows the
        // connection's schema in its place.
        if (!allowImplicitSchema)
            throw SQLEngine::SQLError(SqlCode::SyntaxError,
                                      "implicit schema required for %s \"%s\"", kind, textOf(part));
        result.name = textOf(part);
        return result;
    }
    // A second part of AllColumns, as in S.*, is refused before any text is read from the node.
    if (parts == 2) {
        Syntax* last = childAt(node, 1);
        if (last && last->getType() == SyntaxType::AllColumns)
            throw SQLEngine::SQLError(SqlCode::SyntaxError, "wild card not supported");
        result.schema = textOf(childAt(node, 0));
        result.name = textOf(last);
        // Two parts can still leave an empty schema text, and that counts as having no schema at
        // all.
        if (result.schema.isEmpty())
            throw SQLEngine::SQLError(SqlCode::SyntaxError,
                                      "implicit schema required for %s \"%s\"", kind,
                                      result.name.getString());
        return result;
    }
    // Any other part count, such as three parts, ends up here.
    throw SQLEngine::SQLError(SqlCode::SyntaxError, "invalid %s reference", kind);
}

// Tables may leave out their schema, but procedures must name one.
QualifiedName resolveTableName(Syntax* node) {
    return resolveQualifiedName(node, "table", true);
}
QualifiedName resolveProcedureName(Syntax* node) {
    return resolveQualifiedName(node, "stored procedure", false);
}

}  // namespace

// The text is converted to the local encoding through the connection when one exists. The
// converted copy belongs to this method and is released with std::free once printed.
void Interact::printError(const Kelvo::SQLException& exception) {
    char* message = nullptr;
    try {
        if (connection)
            message = connection->convertString(exception.getText());
    } catch (const Kelvo::SQLException&) {
        // A message the local encoding cannot hold is printed as it came.
    }
    // An exception that carries no SQLSTATE, or an empty one, is shown with the state derived from
    // its sqlcode instead.
    const char* state = exception.getSQLState();
    if (!state || !*state)
        state = SQLEngine::sqlStateForCode(exception.getSqlcode());
    print("Error %s: %s\n", state, message ? message : exception.getText());
    std::free(message);
}

// The field changes only after the connection has taken the new mode, so autoCommit keeps matching
// what setConnection passes on to later connections.
void Interact::setAutoCommit(bool on) {
    if (!connection) {
        print("database is not connected\n");
        return;
    }
    connection->setAutoCommit(on);
    autoCommit = on;
}

// A null or empty name, no connection at all, or "off" in any case gives OFF. Any name that is not
// recognised leaves timer as it was. FULL needs a protocol that reports server timing, and throws
// before timer changes if the protocol is too old.
void Interact::setTiming(const char* name) {
    if (!name || !*name || !connection || String::equalsIgnoreCase(name, "off")) {
        timer = 0;
    } else if (String::equalsIgnoreCase(name, "on")) {
        timer = 1;
    } else if (String::equalsIgnoreCase(name, "full")) {
        if (connection->getProtocolVersion() < Protocol::Since::ServerTiming)
            throw SQLEngine::SQLError(SqlCode::NotImplemented, "Server timing is not implemented");
        timer = 2;
    }
}

// The table is spelled out once a schema, table or pattern was given, with the default schema and
// TRACETABLE filling any gap. For example, with only table T given and default schema D, it prints
// "table D.T"; with nothing given, it prints "table D.TRACETABLE (default)".
void Interact::printTrace(const TraceSettings& settings, const char* defaultSchema) {
    print("\tconnection trace is set to %s ", onOff(settings.on));
    if (settings.on) {
        if (!settings.schema.isEmpty() || !settings.table.isEmpty() ||
            !settings.pattern.isEmpty()) {
            print("table ");
            print("%s.", settings.schema.isEmpty() ? defaultSchema : settings.schema.getString());
            print("%s", settings.table.isEmpty() ? "TRACETABLE" : settings.table.getString());
        } else {
            print("table %s.TRACETABLE (default)", defaultSchema);
        }
        if (!settings.pattern.isEmpty())
            print(", pattern '%s'", settings.pattern.getString());
        // A minimum trace time is shown only when it is above zero, which is also its value when
        // it was not given.
        if (settings.minTraceTime > 0)
            print(", min_trace_time %.4f (sec)", settings.minTraceTime);
        if (!settings.procedures.isEmpty())
            print(", procedures (%s)", settings.procedures.getString());
    }
    print("\n");
}

// The new settings are built in a fresh TraceSettings and assigned only at the end. A parameter
// that throws therefore leaves the recorded settings untouched, and anything not named in this SET
// TRACE is reset to empty rather than carried over.
void Interact::setTrace(TraceSettings& settings, Syntax* node) {
    TraceSettings next;
    Syntax* list = childAt(node, 0);
    if (list && list->getType() == SyntaxType::List218) {
        for (int i = 0; i < list->getCount(); ++i) {
            Syntax* parameter = childAt(list, i);
            if (!parameter)
                continue;
            switch (parameter->getType()) {
            case SyntaxType::Table209: {
                // For a one-part table name the schema stays empty, and printTrace shows the
                // default schema in its place.
                QualifiedName table = resolveTableName(childAt(parameter, 0));
                next.schema = table.schema;
                next.table = table.name;
                break;
            }
            case SyntaxType::Pattern:
                next.pattern = textOf(childAt(parameter, 0));
                break;
            case SyntaxType::MinTraceTime: {
                Syntax* number = childAt(parameter, 0);
                next.minTraceTime = number ? number->getDouble() : 0;
                break;
            }
            case SyntaxType::Procedures: {
                Syntax* names = childAt(parameter, 0);
                // Joined in one growing buffer: a String append copies the
                // whole text each time.
                std::string joined;
                // A Procedures node with no list gives an empty procedures text. For example, A.P1
                // followed by B.P2 becomes "A.P1, B.P2".
                for (int k = 0; names && k < names->getCount(); ++k) {
                    QualifiedName procedure = resolveProcedureName(childAt(names, k));
                    if (!joined.empty())
                        joined += ", ";
                    joined.append(procedure.schema.getString(), procedure.schema.length());
                    joined += '.';
                    joined.append(procedure.name.getString(), procedure.name.length());
                }
                next.procedures = String(joined.size(), joined.data());
                break;
            }
            default:
                throw SQLEngine::SQLError(SqlCode::SyntaxError, "invalid trace parameter %s",
                                          textOf(parameter));
            }
        }
    }
    // Tracing is recorded as on even when the statement gave no parameter list.
    next.on = true;
    settings = next;
}

// The flag is cleared here, so a settings block asked for by SHOW is printed once, after the
// statement that asked for it.
void Interact::printSettings() {
    CommandState& reader = *statementReader;
    print("    KelSQL Settings:\n");
    print("        semicolon completion is %s\n",
          reader.semicolonRequired ? "required" : "optional");
    print("        current command delimiter is [%s]\n", reader.delimiter.getString());
    print("        output will display %s\n",
          reader.verticalOutput ? "vertically" : "horizontally");
    print("        pager: %s\n",
          reader.pagerText.isEmpty() ? "(not set)" : reader.pagerText.getString());
    print("        statement analyze set to %s\n", onOff(statementAnalyze));
    print("        timer is set to %s\n", timerName(timer));
    printTrace(traceSettings, connection ? connection->getSchema() : "");
    printSettingsAfter = false;
}

// Reads connection without checking it, so a connection must be set before this runs.
void Interact::printEnvironment() {
    CommandState& reader = *statementReader;
    const char* schema = connection->getSchema();
    print("\tdatabase is %s\n", databaseName.getString());
    showDatabaseVersion(connection, output);
    print("\tcurrent schema is %s\n", schema ? schema : "");
    print("\tautocommit state set to %s\n", onOff(autoCommit));
    print("\tsemicolon completion is %s\n", reader.semicolonRequired ? "required" : "optional");
    print("\tcurrent command delimiter is [%s]\n", reader.delimiter.getString());
    print("\toutput will display %s\n", reader.verticalOutput ? "vertically" : "horizontally");
    print("\tpager: %s\n", reader.pagerText.isEmpty() ? "(not set)" : reader.pagerText.getString());
    print("\tstatement analyze set to %s\n", onOff(statementAnalyze));
    print("\ttimer is set to %s\n", timerName(timer));
    printTrace(traceSettings, schema ? schema : "");
    showQueryTimeout(connection, output);
    showIsolationLevel(connection, output);
    print("\n");
    showSystemProperties(connection, output);
    std::fflush(output.out);
}

// Ignores its argument and looks at the reader's show query instead, doing nothing for any
// statement that is not a SHOW. While the version is still 0.0, the server is asked for it once.
// The version stays 0.0 when the constructor had no connection or when this query fails, and a
// success makes later SHOWs skip the query.
void Interact::queryPlatformVersion(Syntax*) {
    Syntax* show = statementReader->getShowQuery();
    if (!show || !CommandState::isShowQuery(show))
        return;
    if (platformMajor == 0 && platformMinor == 0 && connection) {
        try {
            // The old statement is released before it is replaced.
            auto fresh = RefPtr<Kelvo::Statement>::adopt(connection->createStatement());
            disconnect();
            statement = std::move(fresh);
            auto resultSet = RefPtr<Kelvo::ResultSet>::adopt(
                statement->executeQuery("select getEffectivePlatformVersion() from dual"));
            if (resultSet->next()) {
                const auto version = static_cast<uint32_t>(resultSet->getInt(1));
                platformMajor = static_cast<uint16_t>(version >> 16);
                platformMinor = static_cast<uint16_t>(version & 0xffff);
            }
        } catch (const Kelvo::SQLException&) {
            Log::warn(LogCategory::Net, "** Getting effectivePlatformVersion failed");
        }
    }
    // A bare SHOW with no name sets the flag that makes execute print the client settings after
    // the server's output.
    if (show->getType() == SyntaxType::ShowName && !childAt(show, 0))
        printSettingsAfter = true;
}

// Setting handled to false sends the text on to the server through execute. SET TRACE ON and OFF
// are both recorded here and passed on. Any SQLException is printed and reported as Failed with
// handled set to true, so nothing is sent.
CommandResult Interact::clientCommand(const char* command, bool& handled) {
    handled = true;
    try {
        Syntax* tree = statementReader->parse(command);
        // This runs before the null check, since it works from the reader's show query and not
        // from tree.
        queryPlatformVersion(tree);
        // Text that the client parser does not recognise is passed to the server as it stands.
        if (!tree) {
            handled = false;
            return CommandResult::Ok;
        }
        CommandState& reader = *statementReader;
        switch (tree->getType()) {
        case SyntaxType::SetNamespace:
            handled = false;
            break;
        case SyntaxType::AutocommitOn:
        case SyntaxType::AutocommitOff:
            setAutoCommit(tree->getType() == SyntaxType::AutocommitOn);
            break;
        case SyntaxType::SetCollectionTraceOn:
            setTrace(traceSettings, tree);
            handled = false;
            break;
        case SyntaxType::SetCollectionTraceOff:
            traceSettings.on = false;
            handled = false;
            break;
        case SyntaxType::ShowCurrentEnvironment:
            printEnvironment();
            break;
        case SyntaxType::CreateJavaclass: {
            // Only a quoted file path is uploaded from the client; any other form of CREATE
            // JAVACLASS goes to the server.
            Syntax* file = childAt(tree, 1);
            if (file && file->getType() == SyntaxType::QuotedString)
                return uploadJavaClass(textOf(childAt(tree, 0)), textOf(file),
                                       childAt(tree, 2) != nullptr);
            handled = false;
            break;
        }
        case SyntaxType::Quit:
            // The flag stops processInput's loop after this statement and lets it return Ok.
            quitEntered = true;
            break;
        case SyntaxType::History:
            if (lineEditor)
                lineEditor->printHistory(output.out);
            break;
        case SyntaxType::SemicolonOn:
        case SyntaxType::SemicolonOff:
            reader.semicolonRequired = tree->getType() == SyntaxType::SemicolonOn;
            break;
        case SyntaxType::Delimiter:
            // One that no statement could end with would leave every
            // statement after it open.
            if (!CommandState::canEndStatements(textOf(tree))) {
                print(SessionMessage::DelimiterNeverEnds, textOf(tree),
                      reader.delimiter.getString());
                return CommandResult::Failed;
            }
            reader.delimiter = textOf(tree);
            print("\tDelimiter is now [%s]\n", reader.delimiter.getString());
            break;
        case SyntaxType::ShowAutocommitState:
            print("\tAutocommit is %s\n", autoCommit ? "on" : "off");
            break;
        case SyntaxType::HorizontalOutput:
        case SyntaxType::VerticalOutput:
            reader.verticalOutput = tree->getType() == SyntaxType::VerticalOutput;
            break;
        case SyntaxType::Pager:
        case SyntaxType::UnsetPager:
            print("No pager support on this platform.\n");
            break;
        case SyntaxType::Reconnect:
            // processInput turns this into SessionResult::Reconnect for its caller.
            return CommandResult::Reconnect;
        case SyntaxType::AnalyzeOn:
        case SyntaxType::AnalyzeOff:
            setAnalyze(tree->getType() == SyntaxType::AnalyzeOn);
            break;
        case SyntaxType::TimingOff:
            setTiming("OFF");
            break;
        case SyntaxType::TimingOn:
            setTiming("ON");
            break;
        case SyntaxType::TimingFull:
            setTiming("FULL");
            break;
        default:
            // Statements with no case of their own are handled locally only if showCommand says
            // so.
            handled = showCommand(tree, connection, autoCommit, output);
            break;
        }
        return CommandResult::Ok;
    } catch (const Kelvo::SQLException& error) {
        printError(error);
        handled = true;
        return CommandResult::Failed;
    }
}

// Client commands are tried first, and only text they leave unhandled reaches the server.
CommandResult Interact::execute(const char* command, FILE* file) {
    bool handled = false;
    const CommandResult result = clientCommand(command, handled);
    if (handled)
        return result;
    if (!connection) {
        print("database is not connected\n");
        return CommandResult::NotConnected;
    }
    // The result set goes before the statement it came from.
    RefPtr<Kelvo::Statement> prepared;
    RefPtr<Kelvo::ResultSet> resultSet;
    try {
        CommandState& reader = *statementReader;
        // The parameterCount this sets decides which of the two execution paths below is taken.
        reader.collectParameters(file);
        const int64_t start = Util::getMicroseconds();
        Kelvo::Statement* runOn = statement.get();
        // The session's plain statement is reused when there are no parameters and analysis is
        // off. Otherwise a prepared statement is made and kept in prepared, both for the results
        // and for analyze.
        if (!statementAnalyze && reader.parameterCount == 0) {
            statement->execute(command);
        } else {
            prepared =
                RefPtr<Kelvo::Statement>::adopt(executePrepared(connection, command, reader));
            runOn = prepared.get();
        }
        resultSet = RefPtr<Kelvo::ResultSet>::adopt(runOn->getResultSet());
        const bool full = reader.wantsFullLayout();
        // Each result set is printed in turn. When getMoreResults reports no further set, the loop
        // keeps going while the update count is 0 or more, and stops at -1.
        for (;;) {
            if (resultSet) {
                DisplayResultSet display(
                    resultSet.get(), DisplayBatchSize,
                    full ? DisplayResultSet::ShowNull | DisplayResultSet::SplitLines
                         : DisplayResultSet::ShowNull,
                    reader.pagerOutput, output.controlsShown);
                if (reader.verticalOutput)
                    display.printVertical(output.out, full);
                else
                    display.printHorizontal(output.out, full);
            }
            if (runOn->getMoreResults(CloseCurrentResult)) {
                Kelvo::ResultSet* next = runOn->getResultSet();
                // Only a different object is adopted, so the reference already held is never taken
                // over a second time.
                if (next != resultSet.get())
                    resultSet = RefPtr<Kelvo::ResultSet>::adopt(next);
                continue;
            }
            resultSet.reset();
            if (runOn->getUpdateCount() < 0)
                break;
        }
        // The server time is read only under FULL; -1 means none was reported.
        int64_t server = -1;
        if (timer == 2)
            server = runOn->getLastExecutionTime();
        // The elapsed time also covers displaying the results. For example, 2 500 000 microseconds
        // prints "Elapsed time 2500ms".
        const int64_t elapsed = Util::getMicroseconds() - start;
        if (timer >= 1)
            print("Elapsed time %" PRIu64 "ms\n", static_cast<uint64_t>(elapsed) / 1000);
        if (timer == 2 && server >= 0)
            print("Server execution time %" PRId64 "ms\n", server / 1000);
        // Analysis needs the prepared statement, so it replaces the settings block when both are
        // due.
        if (statementAnalyze && prepared)
            print("Analysis:\n%s\n", prepared->analyze(1));
        else if (printSettingsAfter)
            printSettings();
    } catch (const Kelvo::SQLException& error) {
        // Errors carrying the not-connected code are not printed here.
        if (error.getSqlcode() != SqlCode::NotConnected)
            printError(error);
        // The settings block belongs to this statement only.
        printSettingsAfter = false;
        return CommandResult::Failed;
    }
    return CommandResult::Ok;
}

// The whole file is read into memory and sent as a single blob parameter.
CommandResult Interact::uploadJavaClass(const char* className, const char* path, bool ifNotExists) {
    FILE* file = std::fopen(path, "rb");
    if (!file) {
        print("Error opening \"%s\": %s\n", path, std::strerror(errno));
        return CommandResult::Failed;
    }
    // Sizes are 64-bit; the blob carries at most a 32-bit length.
    int64_t size = -1;
    // The size is found by seeking to the end. If the seek fails, size stays -1 and errno is
    // reported as an open error.
    if (fseeko(file, 0, SEEK_END) == 0)
        size = ftello(file);
    std::rewind(file);
    if (size < 0 || size > INT32_MAX) {
        std::fclose(file);
        if (size < 0)
            print("Error opening \"%s\": %s\n", path, std::strerror(errno));
        else
            print("Error: \"%s\" is %" PRId64 " bytes, more than a class upload can carry (%d)\n",
                  path, size, INT32_MAX);
        return CommandResult::Failed;
    }
    // The extra byte keeps the allocation from being zero-sized when the file is empty.
    std::unique_ptr<char[]> bytes(new char[static_cast<size_t>(size) + 1]);
    const size_t read = std::fread(bytes.get(), 1, static_cast<size_t>(size), file);
    std::fclose(file);
    // The class name is an identifier: quoted, so it cannot change the SQL.
    String sql =
        String::fromFormat("CREATE JAVACLASS %s %s FROM ?", quoteIdentifier(className).getString(),
                           ifNotExists ? "IF NOT EXISTS" : "");
    // The count actually read is sent rather than the measured size, so a short read sends only
    // the bytes received.
    executeWithBlob(connection, sql.getString(), bytes.get(), static_cast<int32_t>(read));
    return CommandResult::Ok;
}
