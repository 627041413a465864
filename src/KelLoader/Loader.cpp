// Loader: kelloader's application object; connects and runs each import and export.
#include "KelLoader/Loader.h"

#include <cerrno>
#include <clocale>
#include <cstring>
#include <exception>
#include <functional>
#include <utility>

#include "Foundation/LocalCodeset.h"
#include "Foundation/RefPtr.h"
#include "Foundation/SQLError.h"
#include "Foundation/Thread.h"
#include "Foundation/Util.h"
#include "KelLoader/LoaderMessages.h"
#include "Kelvo/Connection.h"
#include "Kelvo/PreparedStatement.h"
#include "Kelvo/Properties.h"
#include "Remote/DataTransfer/CSVFile.h"
#include "Remote/DataTransfer/DataTransferErrors.h"

namespace {

// Closes an operation's file at scope exit unless it is a standard stream.
class OperationFile {
public:
    OperationFile(FILE* stream, FILE* standard) : stream(stream), standard(standard) {}
    ~OperationFile() { close(); }
    OperationFile(const OperationFile&) = delete;
    OperationFile& operator=(const OperationFile&) = delete;

    // The result of fclose, 0 for a standard stream or one closed before.
    int close() {
        // Taking the pointer out first means a later call, including the destructor's after an
        // explicit close, finds null and returns 0 instead of closing the stream twice.
        FILE* open = std::exchange(stream, nullptr);
        // The stream given as standard is left open; any other stream is closed, and fclose's
        // result is returned.
        return open && open != standard ? std::fclose(open) : 0;
    }

    FILE* stream;
    FILE* standard;
};

}  // namespace

// Reports and errors start on the given pair; run may move both to the --log file.
Loader::Loader(Output output)
    : output(output), configuration(output), reportStream(output.out), errorStream(output.err) {}

// When the --log file was opened, reportStream and errorStream are the same FILE, so it is closed
// once here; the streams in output are not closed here.
Loader::~Loader() {
    if (reportStream != output.out)
        std::fclose(reportStream);
}

int Loader::main(int argc, char** argv) {
    // Files are read and written in the user's character set, which the
    // connection converts from: the environment's locale says which it is.
    std::setlocale(LC_CTYPE, "");
    // Adopts the calling thread under ThreadName before any other work.
    Thread::getThread(ThreadName);
    Loader loader({stdout, stderr});
    // Drops the program name, so run sees only the options and arguments.
    return loader.run(argc - 1, argv + 1);
}

int Loader::run(int argc, char** argv) {
    // Every problem with the options ends the run before anything connects;
    // a size or number that does not convert is one of them.
    try {
        // Parsing stores each option through LoaderConfiguration::setValue, which also queues the
        // operations; a problem there throws into the catches below.
        configuration.parseArgs(argc, argv);
        // When parsing leaves the configuration not runnable, the run ends with success without
        // connecting.
        if (!configuration.runnable)
            return ExitSuccess;
        // reportError always throws, so an empty queue ends in the catches below with
        // ExitConfigurationError.
        if (configuration.operations.empty())
            configuration.reportError(LoaderMessage::NoOperations);
    } catch (const Kelvo::SQLException& error) {
        std::fprintf(errorStream, LoaderMessage::ConfigurationError, error.getText());
        return ExitConfigurationError;
    } catch (const std::exception& error) {
        std::fprintf(errorStream, LoaderMessage::ConfigurationError, error.what());
        return ExitConfigurationError;
    }

    // If the log file does not open, reports and errors stay on the given streams; when it opens,
    // both go to it.
    if (!configuration.logFile.isEmpty()) {
        if (FILE* log = std::fopen(configuration.logFile, "w"))
            reportStream = errorStream = log;
    }

    // Giving only one of the two limits makes it the only one.
    const uint64_t defaultBytes =
        Configuration::parseSize(LoaderOptions[LoaderOptionBatchSize].defaultValue);
    const uint64_t defaultRows =
        Configuration::parseSize(LoaderOptions[LoaderOptionBatchCount].defaultValue);
    uint64_t byteLimit = configuration.batchSize;
    uint64_t rowLimit = configuration.batchCount;
    // With defaults of 1000000 bytes and 1000 rows, --batch-count 500 alone gives byteLimit 0 and
    // rowLimit 500, so batches end by rows only; giving both or neither keeps both limits.
    if (byteLimit == defaultBytes && rowLimit != defaultRows)
        byteLimit = 0;
    else if (byteLimit != defaultBytes && rowLimit == defaultRows)
        rowLimit = 0;

    // A failed connect has already printed its message and dropped the connection, so nothing is
    // closed.
    if (!connect())
        return ExitConfigurationError;

    // The transfer calls back batchFinished and rowFailed on this object.
    transfer.listener = this;
    transfer.byteLimit = byteLimit;
    transfer.rowLimit = rowLimit;
    // The clock starts once for the whole run, so the seconds reported for later operations
    // include the time of earlier ones.
    startTime = batchTime = Util::getMicroseconds();

    for (const auto& queued : configuration.operations) {
        // fileName, batchFinished and rowFailed read this during the transfer.
        operation = queued.get();
        const bool goOn = operation->isImport ? runImport(*operation) : runExport(*operation);
        // false comes only from operationFailed, under --strict or after a failed rollback; the
        // remaining operations are then skipped.
        if (!goOn)
            break;
    }
    closeConnection();
    // Unchanged unless a row was rejected (ExitRowsRejected, only while nothing worse happened) or
    // an open or operation failed (ExitOperationFailed).
    return exitCode;
}

bool Loader::connect() {
    // Created before the checks so connectionFailed always has a connection to release, even when
    // a required option is missing.
    connection = Kelvo::Connection::create();
    try {
        // Database name, user and password are checked in that order; the first missing one is
        // reported and nothing is opened.
        if (configuration.databaseName.isEmpty())
            throw SQLEngine::SQLError(LoaderConfigurationCode, "%s", LoaderMessage::NoDatabaseName);
        if (configuration.user.isEmpty())
            throw SQLEngine::SQLError(LoaderConfigurationCode, "%s", LoaderMessage::NoDatabaseUser);
        if (configuration.password.isEmpty())
            throw SQLEngine::SQLError(LoaderConfigurationCode, "%s",
                                      LoaderMessage::NoDatabasePassword);
        auto properties = RefPtr<Kelvo::Properties>::adopt(connection->allocProperties());
        properties->putValue("user", configuration.user);
        properties->putValue("password", configuration.password);
        if (!configuration.schema.isEmpty())
            properties->putValue("schema", configuration.schema);
        // These come after user, password and schema, so a --connection-property of one of those
        // names is put last.
        for (const auto& [name, value] : configuration.connectionProperties)
            properties->putValue(name, value);
        connection->openDatabase(configuration.databaseName, properties.get());
        // With auto-commit off, work is committed only by the explicit commits after each batch
        // and operation, and a failure can be rolled back.
        connection->setAutoCommit(false);
    } catch (const Kelvo::SQLException& error) {
        return connectionFailed(error.getText());
    } catch (const std::exception& error) {
        return connectionFailed(error.what());
    }
    return true;
}

bool Loader::connectionFailed(const char* text) {
    std::fprintf(errorStream, LoaderMessage::ConnectionFailed, text);
    connection->release();
    connection = nullptr;
    return false;
}

void Loader::closeConnection() {
    try {
        // Close errors are ignored: exitCode already holds the run's result.
        connection->close();
    } catch (const Kelvo::SQLException&) {
        // The run's outcome is already decided.
    } catch (const std::exception&) {
    }
    connection = nullptr;
}

const char* Loader::fileName() const {
    if (operation->isImport)
        return operation->source.isEmpty() ? LoaderMessage::StandardInput
                                           : operation->source.getString();
    return operation->destination.isEmpty() ? LoaderMessage::StandardOutput
                                            : operation->destination.getString();
}

uint64_t Loader::secondsSinceStart() const {
    // Whole seconds, truncated: 1999999 microseconds since the start gives 1.
    return static_cast<uint64_t>(Util::getMicroseconds() - startTime) / 1000000;
}

// The failure is printed and exitCode set even if the rollback then fails; a failed rollback stops
// the run whatever --strict says, otherwise only --strict stops it.
bool Loader::operationFailed(const char* format, const char* text) {
    std::fprintf(errorStream, format, text);
    exitCode = ExitOperationFailed;
    try {
        connection->rollback();
    } catch (const Kelvo::SQLException& error) {
        std::fprintf(errorStream, LoaderMessage::CriticalError, error.getText());
        return false;
    } catch (const std::exception& error) {
        std::fprintf(errorStream, LoaderMessage::CriticalError, error.what());
        return false;
    }
    return !configuration.strict;
}

bool Loader::runOnFile(const String& name, const char* mode, FILE* standard, const char* failure,
                       const std::function<void(FILE*)>& body) {
    // An empty name means the standard stream, which OperationFile then leaves open.
    FILE* stream = name.isEmpty() ? standard : std::fopen(name, mode);
    // A file that does not open fails the operation but not the run: the next operation still
    // runs, even under --strict.
    if (!stream) {
        std::fprintf(errorStream, LoaderMessage::FailedToOpen, name.getString());
        exitCode = ExitOperationFailed;
        return true;
    }
    OperationFile file(stream, standard);
    try {
        body(stream);
        // Data still buffered is written by the close: a failure there is a
        // failed operation, not a finished one.
        if (file.close() != 0)
            throw SQLEngine::SQLError(TransferFileError, LoaderMessage::FailedToClose,
                                      std::strerror(errno));
    } catch (const Kelvo::SQLException& error) {
        // Closed before the rollback and report; the destructor's later close then does nothing.
        file.close();
        return operationFailed(failure, error.getText());
    } catch (const std::exception& error) {
        file.close();
        return operationFailed(failure, error.what());
    }
    return true;
}

bool Loader::runImport(LoaderOperation& import) {
    return runOnFile(import.source, "r", stdin, LoaderMessage::ImportFailed, [&](FILE* stream) {
        ClosePtr<Kelvo::PreparedStatement> statement(
            connection->prepareStatement(import.destination));
        CSVFile file(stream, import.separator, import.flags);
        // skipCount drops that many leading records; rowFailed adds the count back to the row
        // numbers it reports.
        file.skipCount = import.skip;
        // An export writes a row of one NULL as an empty line: a file of only
        // such lines is one column of NULLs when the statement takes one.
        file.onlyEmptyLinesAreNulls = import.readsOneColumn();
        // A spreadsheet's "CSV UTF-8" starts with a byte order mark; in
        // another code page those bytes are characters.
        file.skipByteOrderMark = localCodesetIsUtf8();
        transfer.setParameterMap(import.parameterMap.data(),
                                 static_cast<int32_t>(import.parameterMap.size()));
        transfer.importData(statement.get(), &file);
        // The summary is printed before the commit; if the commit throws, the operation is still
        // reported as failed and rolled back.
        std::fprintf(reportStream, LoaderMessage::Imported, transfer.acceptedRows,
                     transfer.rejectedRows, transfer.totalBytes, secondsSinceStart(), fileName());
        // Commits what the last batch left; earlier batches may already have been committed by
        // batchFinished.
        connection->commit();
    });
}

bool Loader::runExport(LoaderOperation& exportOperation) {
    FILE* out = output.out;
    return runOnFile(
        exportOperation.destination, "w", out, LoaderMessage::ExportFailed, [&](FILE* stream) {
            CSVFile file(stream, exportOperation.separator, exportOperation.flags);
            ClosePtr<Kelvo::PreparedStatement> statement(
                connection->prepareStatement(exportOperation.source));
            transfer.exportData(statement.get(), &file, exportOperation.titles);
            // When the export writes to the report stream itself (no file and no --log), the
            // summary is left out so it does not mix with the data.
            if (stream != reportStream)
                std::fprintf(reportStream, LoaderMessage::Exported, transfer.acceptedRows,
                             transfer.totalBytes, secondsSinceStart(), fileName());
            connection->commit();
        });
}

void Loader::batchFinished(uint32_t batch, uint32_t rows, uint64_t bytes, uint32_t totalRows,
                           uint64_t totalBytes) {
    const int64_t now = Util::getMicroseconds();
    // Example: a batchTime of 2000000 and a now of 2350000 give 350 ms for this batch.
    const int64_t batchMilliseconds = (now - batchTime) / 1000;
    const int64_t totalSeconds = (now - startTime) / 1000000;
    // Moved to now so the next batch is timed from here.
    batchTime = now;
    if (operation->isImport) {
        if (configuration.verbose)
            std::fprintf(reportStream, LoaderMessage::BatchImported, batch, rows, bytes, totalRows,
                         totalBytes, fileName(), batchMilliseconds, totalSeconds);
        // Each finished import batch is committed unless --no-batch-commit is given, so rows
        // already committed stay when a later failure rolls back.
        if (!configuration.noBatchCommit)
            connection->commit();
    } else if (configuration.verbose) {
        std::fprintf(reportStream, LoaderMessage::BatchExported, batch, rows, bytes, totalRows,
                     totalBytes, fileName(), batchMilliseconds, totalSeconds);
    }
}

void Loader::rowFailed(uint32_t batch, uint32_t row, const char* message) {
    // Adds the skipped records to the row number: with skip=1, row 3 is reported as 4.
    std::fprintf(errorStream, LoaderMessage::RowFailed, batch,
                 row + static_cast<uint32_t>(operation->skip), fileName(), message);
    // A rejected row only lowers the result from success; it never replaces ExitOperationFailed.
    if (exitCode == ExitSuccess)
        exitCode = ExitRowsRejected;
    // Under --strict the first rejected row throws out of this callback with LoaderHaltCode; if it
    // reaches runOnFile, operationFailed returns false and the run stops.
    if (configuration.strict)
        throw SQLEngine::SQLError(LoaderHaltCode, "%s", LoaderMessage::HaltOnFailure);
}
