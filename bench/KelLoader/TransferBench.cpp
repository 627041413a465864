// kelloader's transfer against the test peer: DataTransfer importing CSV text
// into a table through a prepared INSERT in batches, and exporting the table's
// rows to CSV, over rows of 5 and 50 columns with plain or quoted fields.
//
// Counters: rows/s and MB/s of the client's own CPU (this thread only, so the
// peer's work does not count) and of wall time. The peer is Python over
// SQLite and far slower than the client: wall time here measures the peer.
#include <benchmark/benchmark.h>

#include <clocale>
#include <cstdio>
#include <memory>
#include <string>

#include "BenchRows.h"
#include "Kelvo/Connection.h"
#include "Kelvo/PreparedStatement.h"
#include "Kelvo/SQLException.h"
#include "Kelvo/Statement.h"
#include "Remote/Connection/PeerFixture.h"
#include "Remote/DataTransfer/CSVFile.h"
#include "Remote/DataTransfer/DataTransfer.h"
#include "SkipOnError.h"
#include "ThreadClock.h"

namespace {

constexpr int Rows = 5000;

std::string tableName(int columns) {
    return "t" + std::to_string(columns);
}

// One peer and one connection for the whole run, with a table per width.
class Setting {
public:
    static Setting& get() {
        static Setting setting;
        return setting;
    }
    void run(const std::string& sql) {
        Kelvo::Statement* statement = connection->createStatement();
        statement->executeUpdate(sql.c_str());
        statement->close();
    }
    void shutdown() {
        if (connection)
            connection->close();
        connection = nullptr;
        peer.reset();
    }
    Kelvo::Connection* connection = nullptr;

private:
    Setting() {
        PeerProcess::Options options;
        options.database = "bench";
        options.transcript = false;
        peer = std::make_unique<PeerProcess>(options);
        connection = Kelvo::Connection::create(peer->connectString().c_str(), "scott", "tiger", 0);
        for (int columns : {5, 50}) {
            std::string create = "create table " + tableName(columns) + " (";
            for (int c = 1; c <= columns; ++c)
                create += (c > 1 ? ", c" : "c") + std::to_string(c) + " varchar(40)";
            run(create + ")");
        }
    }
    std::unique_ptr<PeerProcess> peer;
};

struct Clocks {
    double cpu = 0;
    double wall = 0;
};

template <typename Body>
void timed(Clocks& clocks, Body body) {
    const double wall = wallSeconds();
    const double cpu = threadCpuSeconds();
    body();
    clocks.cpu += threadCpuSeconds() - cpu;
    clocks.wall += wallSeconds() - wall;
}

void report(benchmark::State& state, const Clocks& clocks, double rows, double bytes) {
    state.counters["cpu_rows/s"] = rows / clocks.cpu;
    state.counters["cpu_MB/s"] = bytes / clocks.cpu / 1e6;
    state.counters["wall_rows/s"] = rows / clocks.wall;
    state.counters["wall_MB/s"] = bytes / clocks.wall / 1e6;
}

std::string insertText(int columns) {
    std::string insert = "insert into " + tableName(columns) + " values (?";
    for (int c = 1; c < columns; ++c)
        insert += ", ?";
    return insert + ")";
}

// Arguments: columns, quoted (0 or 1), rows per batch.
void importRows(benchmark::State& state) {
    const int columns = static_cast<int>(state.range(0));
    std::string text = benchCsv(makeBenchRows(Rows, columns, state.range(1) != 0), 0);
    Setting& setting = Setting::get();
    Kelvo::PreparedStatement* insert =
        setting.connection->prepareStatement(insertText(columns).c_str());
    DataTransfer transfer;
    transfer.byteLimit = 0;
    transfer.rowLimit = static_cast<uint64_t>(state.range(2));
    Clocks clocks;
    double rows = 0;
    for (auto _ : state) {
        FILE* stream = fmemopen(text.data(), text.size(), "r");
        CSVFile file(stream, ',', 0);
        timed(clocks, [&] { transfer.importData(insert, &file); });
        std::fclose(stream);
        rows += transfer.acceptedRows;
        state.PauseTiming();
        setting.run("delete from " + tableName(columns));
        state.ResumeTiming();
    }
    insert->close();
    report(state, clocks, rows,
           static_cast<double>(text.size()) * static_cast<double>(state.iterations()));
}

// Arguments: columns, quoted (0 or 1).
void exportRows(benchmark::State& state) {
    const int columns = static_cast<int>(state.range(0));
    std::string text = benchCsv(makeBenchRows(Rows, columns, state.range(1) != 0), 0);
    Setting& setting = Setting::get();
    setting.run("delete from " + tableName(columns));
    Kelvo::PreparedStatement* insert =
        setting.connection->prepareStatement(insertText(columns).c_str());
    DataTransfer transfer;
    FILE* input = fmemopen(text.data(), text.size(), "r");
    CSVFile source(input, ',', 0);
    transfer.importData(insert, &source);
    std::fclose(input);
    insert->close();

    const std::string query = "select * from " + tableName(columns);
    Kelvo::PreparedStatement* select = setting.connection->prepareStatement(query.c_str());
    FILE* sink = std::fopen("/dev/null", "w");
    Clocks clocks;
    double rows = 0;
    for (auto _ : state) {
        CSVFile file(sink, ',', 0);
        timed(clocks, [&] { transfer.exportData(select, &file, false); });
        rows += transfer.acceptedRows;
    }
    std::fclose(sink);
    select->close();
    setting.run("delete from " + tableName(columns));
    report(state, clocks, rows,
           static_cast<double>(text.size()) * static_cast<double>(state.iterations()));
}

void importBench(benchmark::State& state) {
    skipOnError(state, [&] { importRows(state); });
}
void exportBench(benchmark::State& state) {
    skipOnError(state, [&] { exportRows(state); });
}

BENCHMARK(importBench)
    ->ArgsProduct({{5, 50}, {0, 1}, {100, 1000}})
    ->Iterations(2)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(exportBench)
    ->ArgsProduct({{5, 50}, {0, 1}})
    ->Iterations(2)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // As kelloader: texts in the locale's character set (run with a UTF-8 locale).
    std::setlocale(LC_CTYPE, "");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    Setting::get().shutdown();
    benchmark::Shutdown();
    return 0;
}
