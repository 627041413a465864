// A prepared 10-column INSERT run in batches against the test peer.
//
// batchInsert: rows per second and nanoseconds per row of the client's own
// CPU (this thread only, so the peer's work does not count): for binding and
// addBatch alone, and for the whole batch with executeBatch; wall rows per
// second for the record. Its anchor, in the same iterations (after one
// untimed round of each, in turn before and after ours): libpq sending
// the same rows to the same prepared INSERT in pipeline mode (one
// PQsendQueryPrepared per row, one sync per batch) to the PostgreSQL server
// named by KELVO_BENCH_POSTGRES (a libpq connection string; batch_bench.py
// starts a throwaway one and sets it). libpq takes parameters as text, so
// its side formats each row as an application would. x_libpq_pipeline is
// the median of the rounds' ratios of client CPU, _low and _high their range.
// batchMemory: one batch request of N rows: its payload in bytes, the most
// heap the client held above its starting point while building, sending and
// answering it, and the ratio of the two.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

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

// The anchor: a libpq connection with the same table and INSERT prepared.
class Anchor {
public:
    explicit Anchor(const char* conninfo) : connection(PQconnectdb(conninfo), &PQfinish) {
        if (PQstatus(connection.get()) != CONNECTION_OK)
            throw std::runtime_error(std::string("PostgreSQL: ") +
                                     PQerrorMessage(connection.get()));
        command("SET client_min_messages TO warning");
        command("DROP TABLE IF EXISTS b10");
        command(
            "CREATE UNLOGGED TABLE b10 (c1 integer, c2 bigint, c3 double precision, "
            "c4 varchar(20), c5 varchar(80), c6 date, c7 timestamp, c8 boolean, "
            "c9 numeric(18,2), c10 varchar(10))");
        Result prepared(
            PQprepare(connection.get(), "insert",
                      "insert into b10 values ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10)", 10,
                      nullptr),
            &PQclear);
        check(prepared.get(), PGRES_COMMAND_OK);
    }

    // One batch of rows in pipeline mode; every row must insert one row.
    void insertBatch(int rows) {
        PGconn* pg = connection.get();
        if (PQenterPipelineMode(pg) != 1)
            throw std::runtime_error(PQerrorMessage(pg));
        for (int row = 0; row < rows; ++row) {
            Texts texts(row);
            if (PQsendQueryPrepared(pg, "insert", 10, texts.values, nullptr, nullptr, 0) != 1)
                throw std::runtime_error(PQerrorMessage(pg));
        }
        if (PQpipelineSync(pg) != 1)
            throw std::runtime_error(PQerrorMessage(pg));
        for (int row = 0; row < rows; ++row) {
            Result result(PQgetResult(pg), &PQclear);
            check(result.get(), PGRES_COMMAND_OK);
            if (std::strcmp(PQcmdTuples(result.get()), "1") != 0)
                throw std::runtime_error("pipeline row " + std::to_string(row) + " reported " +
                                         PQcmdTuples(result.get()) + ", not 1 inserted row");
            Result end(PQgetResult(pg), &PQclear);  // null: the end of this row's results
        }
        Result sync(PQgetResult(pg), &PQclear);
        check(sync.get(), PGRES_PIPELINE_SYNC);
        if (PQexitPipelineMode(pg) != 1)
            throw std::runtime_error(PQerrorMessage(pg));
    }

    void truncate() { command("TRUNCATE b10"); }

private:
    using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

    // bindRow's values as text, formatted as an application would.
    struct Texts {
        explicit Texts(int row) {
            const int64_t day = int64_t{1702512000} / 86400 + row;  // days since 1970
            const int64_t second = int64_t{1702512000} + row;
            char* out = buffer;
            auto put = [&](int index, auto&&... arguments) {
                values[index] = out;
                out += std::snprintf(out, static_cast<size_t>(buffer + sizeof buffer - out),
                                     arguments...) +
                       1;
            };
            put(0, "%d", row);
            put(1, "%" PRId64, int64_t{row} * 1000003);
            put(2, "%.17g", row * 0.25);
            values[3] = "customer";
            values[4] = longText();
            int year, month, dayOfMonth;
            civil(day, year, month, dayOfMonth);
            put(5, "%04d-%02d-%02d", year, month, dayOfMonth);
            civil(second / 86400, year, month, dayOfMonth);
            const int64_t inDay = second % 86400;
            put(6, "%04d-%02d-%02d %02d:%02d:%02d.123456", year, month, dayOfMonth,
                static_cast<int>(inDay / 3600), static_cast<int>(inDay / 60 % 60),
                static_cast<int>(inDay % 60));
            values[7] = (row & 1) != 0 ? "t" : "f";
            const int64_t cents = int64_t{row} * 100 + 99;
            put(8, "%" PRId64 ".%02d", cents / 100, static_cast<int>(cents % 100));
            values[9] = "EUR";
        }
        const char* values[10];
        char buffer[256];
    };

    static const char* longText() {
        static const std::string text(60, 'x');
        return text.c_str();
    }

    // Days since 1970-01-01 to a proleptic Gregorian date.
    static void civil(int64_t days, int& year, int& month, int& day) {
        days += 719468;
        const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
        const int64_t dayOfEra = days - era * 146097;
        const int64_t yearOfEra =
            (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
        const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
        const int64_t shifted = (5 * dayOfYear + 2) / 153;
        day = static_cast<int>(dayOfYear - (153 * shifted + 2) / 5 + 1);
        month = static_cast<int>(shifted < 10 ? shifted + 3 : shifted - 9);
        year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
    }

    void command(const char* text) {
        Result result(PQexec(connection.get(), text), &PQclear);
        check(result.get(), PGRES_COMMAND_OK);
    }

    void check(PGresult* result, ExecStatusType expected) {
        if (PQresultStatus(result) != expected)
            throw std::runtime_error(
                std::string("PostgreSQL: ") +
                (result ? PQresultErrorMessage(result) : PQerrorMessage(connection.get())));
    }

    std::unique_ptr<PGconn, decltype(&PQfinish)> connection;
};

// One peer and one logged-in connection for the whole run.
class Setting {
public:
    static Setting& get() {
        static Setting setting;
        return setting;
    }
    Kelvo::Connection* connection = nullptr;
    // Made at first use, so the memory benchmark runs without a server.
    Anchor& anchor() {
        if (!postgres) {
            const char* conninfo = std::getenv("KELVO_BENCH_POSTGRES");
            if (!conninfo || !*conninfo)
                throw std::runtime_error(
                    "KELVO_BENCH_POSTGRES is not set: run bench/Batch/batch_bench.py, which "
                    "starts a PostgreSQL server for the libpq anchor");
            postgres = std::make_unique<Anchor>(conninfo);
        }
        return *postgres;
    }
    void shutdown() {
        postgres.reset();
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
    std::unique_ptr<Anchor> postgres;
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
    Anchor& anchor = Setting::get().anchor();
    Kelvo::PreparedStatement* insert = connection->prepareStatement(Insert);
    double addCpu = 0;
    double totalCpu = 0;
    double anchorCpu = 0;
    double wall = 0;
    int64_t done = 0;
    std::vector<double> ratios;  // ours over libpq's, per round
    // One batch of ours: its CPU, and the part of it binding and adding.
    auto ours = [&](double& added) {
        double cpuStart = threadCpuSeconds();
        for (int row = 0; row < rows; ++row) {
            bindRow(insert, row);
            insert->addBatch();
        }
        double cpuAdded = threadCpuSeconds();
        int* counts = insert->executeBatch();
        double cpuEnd = threadCpuSeconds();
        checkCounts(counts, rows);
        added = cpuAdded - cpuStart;
        return cpuEnd - cpuStart;
    };
    // The same rows through libpq's pipeline.
    auto theirs = [&] {
        const double start = threadCpuSeconds();
        anchor.insertBatch(rows);
        const double cpu = threadCpuSeconds() - start;
        anchor.truncate();
        return cpu;
    };
    double added = 0;
    ours(added);  // one untimed round: the statement, the connection, the caches
    theirs();
    bool forwards = true;
    for (auto _ : state) {
        // In turn first and second, so that neither side always runs first.
        state.PauseTiming();
        const double anchorFirst = forwards ? 0 : theirs();
        state.ResumeTiming();
        const double wallStart = wallSeconds();
        const double cpu = ours(added);
        wall += wallSeconds() - wallStart;
        state.PauseTiming();
        const double anchorRound = forwards ? theirs() : anchorFirst;
        state.ResumeTiming();
        addCpu += added;
        totalCpu += cpu;
        anchorCpu += anchorRound;
        ratios.push_back(cpu / anchorRound);
        done += rows;
        forwards = !forwards;
    }
    insert->close();
    auto rate = [&](double time) { return static_cast<double>(done) / time; };
    state.counters["add_cpu_ns/row"] = addCpu * 1e9 / static_cast<double>(done);
    state.counters["cpu_ns/row"] = totalCpu * 1e9 / static_cast<double>(done);
    state.counters["cpu_rows/s"] = rate(totalCpu);
    state.counters["wall_rows/s"] = rate(wall);
    state.counters["libpq_cpu_ns/row"] = anchorCpu * 1e9 / static_cast<double>(done);
    // Client CPU of ours over libpq's pipeline (below 1: less CPU per row):
    // the median of the rounds' ratios, and their lowest and highest.
    std::sort(ratios.begin(), ratios.end());
    const size_t n = ratios.size();
    state.counters["x_libpq_pipeline"] =
        n % 2 ? ratios[n / 2] : (ratios[n / 2 - 1] + ratios[n / 2]) / 2;
    state.counters["x_libpq_pipeline_low"] = ratios.front();
    state.counters["x_libpq_pipeline_high"] = ratios.back();
    state.counters["rounds"] = static_cast<double>(n);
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
// More rounds of the smaller batches, whose CPU times are the noisier.
BENCHMARK(batchInsertRows)->Arg(100)->Iterations(31)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(batchInsertRows)->Arg(1000)->Iterations(21)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(batchInsertRows)->Arg(10000)->Iterations(11)->UseRealTime()->Unit(benchmark::kMillisecond);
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
