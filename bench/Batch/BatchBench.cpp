// A prepared 10-column INSERT run in batches against the test peer.
//
// batchInsert: rows per second and nanoseconds per row of the client's own
// CPU (this thread only, so the peer's work does not count): for binding and
// addBatch alone, and for the whole batch with executeBatch; wall rows per
// second for the record.
// batchMemory: one batch request of N rows: its payload in bytes, the most
// heap the client held above its starting point while building, sending and
// answering it, and the ratio of the two.
#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "HeapPeak.h"
#include "Kelvo/Connection.h"
#include "Kelvo/PreparedStatement.h"
#include "Kelvo/SQLException.h"
#include "Kelvo/SqlTemporal.h"
#include "Kelvo/Statement.h"
#include "Remote/Connection/PeerFixture.h"
#include "Remote/RemPreparedStatement.h"
#include "SkipOnError.h"
#include "ThreadClock.h"

namespace {

const char* const CreateTable =
    "create table b10 (c1 integer, c2 bigint, c3 double, c4 varchar(20), c5 varchar(80), c6 date, "
    "c7 timestamp, c8 boolean, c9 decimal(18,2), c10 varchar(10))";
const char* const Insert = "insert into b10 values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

// Every row of a batch must report one inserted row: a batch the peer
// refused in part is no figure.
void checkCounts(const int* counts, int rows) {
    for (int row = 0; row < rows; ++row)
        if (!counts || counts[row] != 1)
            throw std::runtime_error("batch row " + std::to_string(row) + " reported " +
                                     (counts ? std::to_string(counts[row]) : "no count") +
                                     ", not 1 inserted row");
}

// One peer and one logged-in connection for the whole run.
class Setting {
public:
    static Setting& get() {
        static Setting setting;
        return setting;
    }
    Kelvo::Connection* connection = nullptr;
    void shutdown() {
        if (connection)
            connection->close();
        connection = nullptr;
        peer.reset();
    }

private:
    Setting() {
        PeerProcess::Options options;
        options.database = "bench";
        options.transcript = false;
        peer = std::make_unique<PeerProcess>(options);
        connection = Kelvo::Connection::create(peer->connectString().c_str(), "scott", "tiger", 1,
                                               "schema", "APP");
        Kelvo::Statement* statement = connection->createStatement();
        statement->executeUpdate(CreateTable);
        statement->close();
    }
    std::unique_ptr<PeerProcess> peer;
};

// A row as a loader binds one: numbers, short and long text, a date, a
// timestamp, a flag, a scaled number and a short code.
void bindRow(Kelvo::PreparedStatement* insert, int row) {
    static const std::string text(60, 'x');
    Kelvo::SqlDate date(int64_t{1702512000000} + int64_t{row} * 86400000);
    Kelvo::SqlTimestamp stamp(1702512000 + row, 123456000);
    insert->setInt(1, row);
    insert->setLong(2, int64_t{row} * 1000003);
    insert->setDouble(3, row * 0.25);
    insert->setString(4, "customer");
    insert->setString(5, text.c_str());
    insert->setDate(6, &date);
    insert->setTimestamp(7, &stamp);
    insert->setBoolean(8, (row & 1) != 0);
    insert->setLong(9, int64_t{row} * 100 + 99, 2);
    insert->setString(10, "EUR");
}

void batchInsert(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    Kelvo::Connection* connection = Setting::get().connection;
    Kelvo::PreparedStatement* insert = connection->prepareStatement(Insert);
    double addCpu = 0;
    double totalCpu = 0;
    double wall = 0;
    int64_t done = 0;
    for (auto _ : state) {
        double wallStart = wallSeconds();
        double cpuStart = threadCpuSeconds();
        for (int row = 0; row < rows; ++row) {
            bindRow(insert, row);
            insert->addBatch();
        }
        double cpuAdded = threadCpuSeconds();
        int* counts = insert->executeBatch();
        double cpuEnd = threadCpuSeconds();
        checkCounts(counts, rows);
        wall += wallSeconds() - wallStart;
        addCpu += cpuAdded - cpuStart;
        totalCpu += cpuEnd - cpuStart;
        done += rows;
    }
    insert->close();
    auto rate = [&](double time) { return static_cast<double>(done) / time; };
    state.counters["add_cpu_ns/row"] = addCpu * 1e9 / static_cast<double>(done);
    state.counters["cpu_ns/row"] = totalCpu * 1e9 / static_cast<double>(done);
    state.counters["cpu_rows/s"] = rate(totalCpu);
    state.counters["wall_rows/s"] = rate(wall);
}

void batchMemory(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    Kelvo::Connection* connection = Setting::get().connection;
    auto* insert = dynamic_cast<RemPreparedStatement*>(connection->prepareStatement(Insert));
    double payload = 0;
    double peak = 0;
    for (auto _ : state) {
        int64_t start = HeapPeak::live.load();
        HeapPeak::reset();
        for (int row = 0; row < rows; ++row) {
            bindRow(insert, row);
            insert->addBatch();
        }
        payload = static_cast<double>(insert->getPendingBatchLength());
        int* counts = insert->executeBatch();
        peak = static_cast<double>(HeapPeak::peak.load() - start);
        checkCounts(counts, rows);
    }
    insert->close();
    state.counters["payload_bytes"] = payload;
    state.counters["peak_heap_bytes"] = peak;
    state.counters["peak/payload"] = peak / payload;
}

void batchInsertRows(benchmark::State& state) {
    skipOnError(state, [&] { batchInsert(state); });
}
void batchMemoryRows(benchmark::State& state) {
    skipOnError(state, [&] { batchMemory(state); });
}

// Arguments: rows per batch. Each iteration waits for the peer to insert them.
BENCHMARK(batchInsertRows)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(5)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(batchMemoryRows)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    Setting::get().shutdown();
    benchmark::Shutdown();
    return 0;
}
