// Rows fetched and columns read per second from the test peer with large
// fetch batches, in wall time and in the client's own CPU time, beside
// Python's sqlite3 reading the same rows straight from the peer's database
// file in the same run: the ratio shows what the protocol path costs.
//
// Counters: wall_rows/s, cpu_rows/s (client thread only), the same for
// columns when they are read, sqlite3_rows/s (wall) and wall/sqlite3_wall:
// the wall time per row through the Python peer over that of Python's
// sqlite3 reading the file itself. That ratio is mostly the peer's cost
// (Python making and enciphering replies), not the client's; the client's
// own share is cpu_rows/s.
//
// everyColumnBesideLibpq/N is the client's CPU per row with every column
// read of the first N rows (1k, 10k, 100k), through the C++ API, through the
// C API and through libpq's single-row mode over the same rows in a local
// PostgreSQL: one untimed round of the three, then the three in each round,
// in turn forwards and backwards. bench/ResultSet/fetch_bench.py starts the
// PostgreSQL and passes it in KELVO_FETCH_PG; without it the case is skipped.
// Counters: cpp_ns/row, c_ns/row, libpq_ns/row (medians over the rounds);
// cpp/libpq and c/libpq, the median of the rounds' ratios, with their lowest
// and highest as _low and _high; rounds.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Kelvo/Connection.h"
#include "Kelvo/ResultSet.h"
#include "Kelvo/SQLException.h"
#include "Kelvo/Statement.h"
#include "Remote/Connection/PeerFixture.h"
#include "SkipOnError.h"
#include "ThreadClock.h"
#include "kelclient.h"

namespace {

constexpr int TableRows = 100000;
constexpr int Columns = 6;
constexpr int SqliteRepeats = 3;
const char* const Query = "select id, qty, name, amount, ratio, day from fetch_rows";

std::string script() {
    return std::string(KELVO_SOURCE_DIR) + "/bench/ResultSet/sqlite_reference.py";
}

// The number after "name": in a JSON line.
double field(const std::string& line, const char* name) {
    std::string key = std::string("\"") + name + "\": ";
    size_t at = line.find(key);
    if (at == std::string::npos)
        throw std::runtime_error("no " + std::string(name) + " in " + line);
    return std::strtod(line.c_str() + at + key.size(), nullptr);
}

// What the runs share: the database file, one peer and one connection per
// batch size, and the sqlite3 figures, made on first use.
class Setting {
public:
    static Setting& get() {
        static Setting setting;
        return setting;
    }

    Kelvo::Connection* connection(int rowsPerReply) {
        auto found = connections.find(rowsPerReply);
        if (found != connections.end())
            return found->second;
        PeerProcess::Options options;
        options.arguments = {"--rows-per-reply", std::to_string(rowsPerReply)};
        options.database = "bench";
        options.directory = directory;
        options.transcript = false;
        auto peer = std::make_unique<PeerProcess>(options);
        Kelvo::Connection* opened = Kelvo::Connection::create(peer->connectString().c_str(),
                                                              "scott", "tiger", 1, "schema", "APP");
        peers[rowsPerReply] = std::move(peer);
        connections[rowsPerReply] = opened;
        return opened;
    }

    // Where the peer of that batch size listens.
    std::string connectString(int rowsPerReply) {
        connection(rowsPerReply);
        return peers[rowsPerReply]->connectString();
    }

    // Rows per wall second of sqlite3 alone, over the same SELECT.
    double sqliteRowsPerSecond() {
        if (sqliteRate > 0)
            return sqliteRate;
        std::string command = "python3 '" + script() + "' read '" + databaseFile + "' '" + Query +
                              "' " + std::to_string(SqliteRepeats);
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe)
            throw std::runtime_error("cannot run " + command);
        char line[512] = {};
        bool read = std::fgets(line, sizeof line, pipe) != nullptr;
        pclose(pipe);
        if (!read)
            throw std::runtime_error("no figures from " + command);
        sqliteRate = field(line, "rows") / field(line, "wall");
        return sqliteRate;
    }

    void shutdown() {
        for (auto& [rows, connection] : connections)
            connection->close();  // gives back the reference of create
        connections.clear();
        peers.clear();
        std::filesystem::remove_all(directory);
    }

private:
    Setting() {
        char pattern[] = "/tmp/kelvo-fetch-bench-XXXXXX";
        if (!mkdtemp(pattern))
            throw std::runtime_error("mkdtemp failed");
        directory = pattern;
        databaseFile = directory + "/db.sqlite";
        std::string command = "python3 '" + script() + "' prepare '" + databaseFile + "' " +
                              std::to_string(TableRows);
        if (std::system(command.c_str()) != 0)
            throw std::runtime_error("cannot prepare " + databaseFile);
    }

    std::string directory;                              // temporary; holds the database file
    std::string databaseFile;                           // served by every peer
    std::map<int, std::unique_ptr<PeerProcess>> peers;  // by rows per reply
    std::map<int, Kelvo::Connection*> connections;      // by rows per reply, logged in
    double sqliteRate = 0;                              // 0 until measured
};

void fetch(benchmark::State& state, bool readColumns) {
    Setting& setting = Setting::get();
    Kelvo::Statement* statement =
        setting.connection(static_cast<int>(state.range(0)))->createStatement();
    int64_t rows = 0;
    double wall = 0;
    double cpu = 0;
    for (auto _ : state) {
        double wallStart = wallSeconds();
        double cpuStart = threadCpuSeconds();
        Kelvo::ResultSet* result = statement->executeQuery(Query);
        int64_t seen = 0;
        while (result->next()) {
            ++seen;
            if (readColumns) {
                benchmark::DoNotOptimize(result->getInt(1));
                benchmark::DoNotOptimize(result->getLong(2));
                benchmark::DoNotOptimize(result->getString(3));
                benchmark::DoNotOptimize(result->getString(4));
                benchmark::DoNotOptimize(result->getDouble(5));
                benchmark::DoNotOptimize(result->getString(6));
            }
        }
        result->close();
        cpu += threadCpuSeconds() - cpuStart;
        wall += wallSeconds() - wallStart;
        if (seen != TableRows) {
            state.SkipWithError("the result set lost rows");
            break;
        }
        rows += seen;
    }
    statement->close();
    if (rows == 0)
        return;
    double rowsPerWall = static_cast<double>(rows) / wall;
    state.counters["wall_rows/s"] = rowsPerWall;
    state.counters["cpu_rows/s"] = static_cast<double>(rows) / cpu;
    if (readColumns) {
        state.counters["wall_cols/s"] = static_cast<double>(rows * Columns) / wall;
        state.counters["cpu_cols/s"] = static_cast<double>(rows * Columns) / cpu;
    }
    double sqliteRate = setting.sqliteRowsPerSecond();
    state.counters["sqlite3_rows/s"] = sqliteRate;
    state.counters["wall/sqlite3_wall"] = sqliteRate / rowsPerWall;
}

void fetchRows(benchmark::State& state) {
    skipOnError(state, [&] { fetch(state, false); });
}
void fetchAndReadColumns(benchmark::State& state) {
    skipOnError(state, [&] { fetch(state, true); });
}

// The first rows of the table, every column.
std::string firstRows(int64_t rows) {
    return std::string(Query) + " where id <= " + std::to_string(rows);
}

// Every column of every row through the C++ API: rows read.
int64_t readThroughCpp(Kelvo::Connection* connection, const std::string& query) {
    Kelvo::Statement* statement = connection->createStatement();
    Kelvo::ResultSet* result = statement->executeQuery(query.c_str());
    int64_t rows = 0;
    while (result->next()) {
        ++rows;
        benchmark::DoNotOptimize(result->getInt(1));
        benchmark::DoNotOptimize(result->getLong(2));
        benchmark::DoNotOptimize(result->getString(3));
        benchmark::DoNotOptimize(result->getString(4));
        benchmark::DoNotOptimize(result->getDouble(5));
        benchmark::DoNotOptimize(result->getString(6));
    }
    result->close();
    statement->close();
    return rows;
}

// The same through the C API.
int64_t readThroughC(Kelvo_Connection* connection, const std::string& query) {
    Kelvo_Statement* statement = Kelvo_Statement_create(connection);
    if (statement->execute(statement, query.c_str(), KELVO_EXECUTEQUERY) != 0)
        throw std::runtime_error("C query failed");
    Kelvo_ResultSet* result = statement->getResultSet(statement);
    int64_t rows = 0;
    int32_t id = 0;
    int64_t qty = 0;
    const char* text = nullptr;
    double ratio = 0;
    while (result->next(result) == 0) {
        ++rows;
        result->getInt(result, 1, &id);
        result->getLong(result, 2, &qty);
        result->getString(result, 3, &text);
        benchmark::DoNotOptimize(text);
        result->getString(result, 4, &text);
        benchmark::DoNotOptimize(text);
        result->getDouble(result, 5, &ratio);
        result->getString(result, 6, &text);
        benchmark::DoNotOptimize(text);
    }
    benchmark::DoNotOptimize(id + qty + ratio);
    Kelvo_ResultSet_free(result);
    Kelvo_Statement_free(statement);
    return rows;
}

// The same through libpq in single-row mode: the numbers parsed from their
// text as a libpq program does to have them typed, the texts taken as they are.
int64_t readThroughLibpq(PGconn* connection, const std::string& query) {
    if (!PQsendQuery(connection, query.c_str()) || !PQsetSingleRowMode(connection))
        throw std::runtime_error(PQerrorMessage(connection));
    int64_t rows = 0;
    bool failed = false;
    while (PGresult* result = PQgetResult(connection)) {
        if (PQresultStatus(result) == PGRES_SINGLE_TUPLE) {
            ++rows;
            benchmark::DoNotOptimize(std::strtol(PQgetvalue(result, 0, 0), nullptr, 10));
            benchmark::DoNotOptimize(std::strtoll(PQgetvalue(result, 0, 1), nullptr, 10));
            benchmark::DoNotOptimize(PQgetvalue(result, 0, 2));
            benchmark::DoNotOptimize(PQgetvalue(result, 0, 3));
            benchmark::DoNotOptimize(std::strtod(PQgetvalue(result, 0, 4), nullptr));
            benchmark::DoNotOptimize(PQgetvalue(result, 0, 5));
        } else if (PQresultStatus(result) != PGRES_TUPLES_OK) {
            failed = true;
        }
        PQclear(result);
    }
    if (failed)
        throw std::runtime_error(PQerrorMessage(connection));
    return rows;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void everyColumnBesideLibpq(benchmark::State& state) {
    const char* where = std::getenv("KELVO_FETCH_PG");
    if (!where || !*where) {
        state.SkipWithError("no PostgreSQL: run bench/ResultSet/fetch_bench.py");
        return;
    }
    skipOnError(state, [&] {
        Setting& setting = Setting::get();
        Kelvo::Connection* cpp = setting.connection(1000);
        Kelvo_Connection* c = Kelvo_Connection_createUtf8();
        std::unique_ptr<Kelvo_Connection, decltype(&Kelvo_Connection_free)> cHolder(
            c, &Kelvo_Connection_free);
        if (c->openDatabase(c, setting.connectString(1000).c_str(), "scott", "tiger", nullptr) != 0)
            throw std::runtime_error("C open failed");
        std::unique_ptr<PGconn, decltype(&PQfinish)> pg(PQconnectdb(where), &PQfinish);
        if (PQstatus(pg.get()) != CONNECTION_OK)
            throw std::runtime_error(PQerrorMessage(pg.get()));
        const int64_t expected = state.range(0);
        const std::string query = firstRows(expected);
        std::vector<double> cppRow, cRow, pgRow;
        auto timed = [&](auto&& read, std::vector<double>* perRow) {
            double start = threadCpuSeconds();
            int64_t rows = read();
            if (perRow)
                perRow->push_back((threadCpuSeconds() - start) * 1e9 /
                                  static_cast<double>(rows));
            if (rows != expected)
                throw std::runtime_error("rows lost");
        };
        // One untimed round first: connections, caches and the server's plan.
        timed([&] { return readThroughCpp(cpp, query); }, nullptr);
        timed([&] { return readThroughC(c, query); }, nullptr);
        timed([&] { return readThroughLibpq(pg.get(), query); }, nullptr);
        bool forwards = true;
        for (auto _ : state) {
            auto ours = [&] {
                timed([&] { return readThroughCpp(cpp, query); }, &cppRow);
                timed([&] { return readThroughC(c, query); }, &cRow);
            };
            if (forwards)
                ours();
            timed([&] { return readThroughLibpq(pg.get(), query); }, &pgRow);
            if (!forwards)
                ours();
            forwards = !forwards;
        }
        std::vector<double> cppRatio, cRatio;
        for (size_t round = 0; round < pgRow.size(); ++round) {
            cppRatio.push_back(cppRow[round] / pgRow[round]);
            cRatio.push_back(cRow[round] / pgRow[round]);
        }
        state.counters["cpp_ns/row"] = median(cppRow);
        state.counters["c_ns/row"] = median(cRow);
        state.counters["libpq_ns/row"] = median(pgRow);
        state.counters["rounds"] = static_cast<double>(pgRow.size());
        auto spread = [&](const std::string& name, const std::vector<double>& ratios) {
            state.counters[name] = median(ratios);
            state.counters[name + "_low"] = *std::min_element(ratios.begin(), ratios.end());
            state.counters[name + "_high"] = *std::max_element(ratios.begin(), ratios.end());
        };
        spread("cpp/libpq", cppRatio);
        spread("c/libpq", cRatio);
    });
}

// Arguments: rows per reply that the peer sends.
// Each iteration reads the whole table, seconds of the peer's time.
BENCHMARK(fetchRows)->Arg(1000)->Arg(10000)->Iterations(3)->UseRealTime()->Unit(
    benchmark::kMillisecond);
BENCHMARK(fetchAndReadColumns)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
// Rounds of the three readers, alternated; argument: rows read. More rounds
// of the shorter reads, whose CPU times are the noisier.
BENCHMARK(everyColumnBesideLibpq)->Arg(1000)->Iterations(31)->UseRealTime()->Unit(
    benchmark::kMillisecond);
BENCHMARK(everyColumnBesideLibpq)->Arg(10000)->Iterations(21)->UseRealTime()->Unit(
    benchmark::kMillisecond);
BENCHMARK(everyColumnBesideLibpq)->Arg(100000)->Iterations(11)->UseRealTime()->Unit(
    benchmark::kMillisecond);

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
