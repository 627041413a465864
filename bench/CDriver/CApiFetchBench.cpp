// 100 000 rows of 6 columns read from the test peer through the C API and
// through the C++ API in the same run, every column read as the row comes:
// the client's own CPU time per row for each, and their ratio.
//
// Counters: c_cpu_ns/row, cpp_cpu_ns/row (client thread only) and c_x, how
// many times the C API's CPU per row is the C++ API's.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <time.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "Kelvo/Connection.h"
#include "Kelvo/ResultSet.h"
#include "Kelvo/SQLException.h"
#include "Kelvo/Statement.h"
#include "Remote/Connection/PeerFixture.h"
#include "ThreadClock.h"
#include "kelclient.h"

namespace {

// Both the row count passed to the preparing script and the count every pass must read back; any
// other count stops the run with "rows lost".
constexpr int TableRows = 100000;
const char* const Query = "select id, qty, name, amount, ratio, day from fetch_rows";

// One peer over the fetch benchmark's table, made on first use.
class Setting {
public:
    // mkdtemp fills in the XXXXXX of pattern in place, so directory gets the real name. The Python
    // script then builds db.sqlite there, and the peer serves it 1000 rows per reply. Any failure
    // throws, and cAndCppApis turns that into a skipped run.
    Setting() {
        char pattern[] = "/tmp/kelvo-cdriver-bench-XXXXXX";
        if (!mkdtemp(pattern))
            throw std::runtime_error("mkdtemp failed");
        directory = pattern;
        std::string command = "python3 '" + std::string(KELVO_SOURCE_DIR) +
                              "/bench/ResultSet/sqlite_reference.py' " + "prepare '" + directory +
                              "/db.sqlite' " + std::to_string(TableRows);
        if (std::system(command.c_str()) != 0)
            throw std::runtime_error("cannot prepare the table");
        PeerProcess::Options options;
        options.arguments = {"--rows-per-reply", "1000"};
        options.database = "bench";
        options.directory = directory;
        options.transcript = false;
        peer = std::make_unique<PeerProcess>(options);
    }
    // The peer is destroyed first, and only then is the directory holding its database removed.
    ~Setting() {
        peer.reset();
        std::filesystem::remove_all(directory);
    }

    std::string directory;
    std::unique_ptr<PeerProcess> peer;
};

// Runs Query and counts the rows for which next returns 0. Each text pointer goes through
// DoNotOptimize as it is read, and the numbers are summed at the end, so no getter's work can be
// dropped. A failed execute throws. The getters' return codes are not checked.
int64_t readThroughC(Kelvo_Connection* c) {
    Kelvo_Statement* s = Kelvo_Statement_create(c);
    if (s->execute(s, Query, KELVO_EXECUTEQUERY) != 0)
        throw std::runtime_error("C query failed");
    Kelvo_ResultSet* r = s->getResultSet(s);
    int64_t rows = 0;
    int32_t id = 0;
    int64_t qty = 0;
    const char* text = nullptr;
    double ratio = 0;
    while (r->next(r) == 0) {
        ++rows;
        r->getInt(r, 1, &id);
        r->getLong(r, 2, &qty);
        r->getString(r, 3, &text);
        benchmark::DoNotOptimize(text);
        r->getString(r, 4, &text);
        benchmark::DoNotOptimize(text);
        r->getDouble(r, 5, &ratio);
        r->getString(r, 6, &text);
        benchmark::DoNotOptimize(text);
    }
    benchmark::DoNotOptimize(id + qty + ratio);
    Kelvo_ResultSet_free(r);
    Kelvo_Statement_free(s);
    return rows;
}

// Reads the same six columns as readThroughC, through the C++ objects, passing each value to
// DoNotOptimize.
int64_t readThroughCpp(Kelvo::Connection* connection) {
    Kelvo::Statement* statement = connection->createStatement();
    Kelvo::ResultSet* result = statement->executeQuery(Query);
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

void cAndCppApis(benchmark::State& state) {
    try {
        // Setting is local, so the table and the peer are made, and removed, within this one
        // benchmark call.
        Setting setting;
        std::string where = setting.peer->connectString();
        Kelvo_Connection* c = Kelvo_Connection_createUtf8();
        if (c->openDatabase(c, where.c_str(), "scott", "tiger", nullptr) != 0)
            throw std::runtime_error("C open failed");
        Kelvo::Connection* cpp =
            Kelvo::Connection::create(where.c_str(), "scott", "tiger", 1, "schema", "APP");
        double cCpu = 0;
        double cppCpu = 0;
        int64_t rows = 0;
        for (auto _ : state) {
            // The C read is timed from start to middle and the C++ read from middle on. Both use
            // this thread's CPU only.
            double start = threadCpuSeconds();
            int64_t cRows = readThroughC(c);
            double middle = threadCpuSeconds();
            int64_t cppRows = readThroughCpp(cpp);
            cppCpu += threadCpuSeconds() - middle;
            cCpu += middle - start;
            // With 3 full passes, rows ends at 300000, and each per-row counter divides the summed
            // CPU by it.
            if (cRows != TableRows || cppRows != TableRows) {
                state.SkipWithError("rows lost");
                break;
            }
            rows += TableRows;
        }
        Kelvo_Connection_free(c);
        cpp->close();
        // A first pass that lost rows leaves rows at 0, and returning here keeps the counters from
        // dividing by zero.
        if (rows == 0)
            return;
        state.counters["c_cpu_ns/row"] = cCpu * 1e9 / static_cast<double>(rows);
        state.counters["cpp_cpu_ns/row"] = cppCpu * 1e9 / static_cast<double>(rows);
        // For example, 0.6 s of C CPU over 0.4 s of C++ CPU gives c_x 1.5.
        state.counters["c_x"] = cCpu / cppCpu;
    } catch (const Kelvo::SQLException& error) {
        state.SkipWithError(error.getText());
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}

// Three passes of 100000 rows each.
BENCHMARK(cAndCppApis)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
