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
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <time.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "Kelvo/Connection.h"
#include "Kelvo/ResultSet.h"
#include "Kelvo/SQLException.h"
#include "Kelvo/Statement.h"
#include "Remote/Connection/PeerFixture.h"
#include "SkipOnError.h"
#include "ThreadClock.h"

namespace {

constexpr int TableRows = 100000;
constexpr int Columns = 5;
constexpr int SqliteRepeats = 3;
const char* const Query = "select id, qty, name, amount, ratio from fetch_rows";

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
