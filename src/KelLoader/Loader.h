#pragma once
// Loader: kelloader's application object. Reads the options, opens one
// connection with auto-commit off, runs every import and export in
// command-line order through one DataTransfer over CSVFiles, reports each
// operation, each batch under --verbose and each rejected row, commits and
// rolls back, and turns the outcome into the process exit code. It is the
// transfer's listener too. It writes only through the stream pair it is
// given: main hands it {stdout, stderr}, tests memory streams.

#include <cstdint>
#include <cstdio>
#include <functional>

#include "Configuration/Output.h"
#include "KelLoader/LoaderConfiguration.h"
#include "Remote/DataTransfer/DataTransfer.h"

namespace Kelvo {
class Connection;
}

class Loader : public DataTransfer::Listener {
public:
    // The name under which the main thread is adopted.
    static constexpr const char* ThreadName = "Loader::main";

    explicit Loader(Output output);
    ~Loader();
    Loader(const Loader&) = delete;
    Loader& operator=(const Loader&) = delete;

    // The program entry: runs the arguments after the program name.
    static int main(int argc, char** argv);
    // The whole run; returns the exit code.
    int run(int argc, char** argv);

    void batchFinished(uint32_t batch, uint32_t rows, uint64_t bytes, uint32_t totalRows,
                       uint64_t totalBytes) override;
    void rowFailed(uint32_t batch, uint32_t row, const char* message) override;

    // The program's standard output and standard error: exports without a
    // file write to output.out.
    Output output;
    // Options and the queue of operations.
    LoaderConfiguration configuration;
    // Operation summaries and batch reports: output.out, or the --log file.
    FILE* reportStream;
    // Error messages and rejected-row reports: output.err, or the --log file.
    FILE* errorStream;
    // The operation being run.
    LoaderOperation* operation = nullptr;
    // The run's result.
    int32_t exitCode = 0;
    // Wall clock (microseconds) at the start of the operations and at the
    // last batch report.
    int64_t startTime = 0;
    int64_t batchTime = 0;
    // The one database connection.
    Kelvo::Connection* connection = nullptr;
    // Moves the rows of every operation.
    DataTransfer transfer;

private:
    // Each returns false when the run must stop (--strict, failed rollback).
    // runOnFile opens the named file (or takes the standard stream), runs
    // body over it and reports a failure with the failure format.
    bool runOnFile(const String& name, const char* mode, FILE* standard, const char* failure,
                   const std::function<void(FILE*)>& body);
    bool runImport(LoaderOperation& import);
    bool runExport(LoaderOperation& exportOperation);
    // Reports a failed operation, rolls back; false when the run must stop.
    bool operationFailed(const char* format, const char* text);
    bool connect();
    // Reports a failure to connect and drops the connection; returns false.
    bool connectionFailed(const char* text);
    void closeConnection();
    // The file name of the operation, or the name of the standard stream.
    const char* fileName() const;
    uint64_t secondsSinceStart() const;
};
