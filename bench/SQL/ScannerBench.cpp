// Scanner throughput over a generated 1 MB SQL script: MB/s and tokens/s,
// with sqlite3_complete over the same script as the anchor of the same run;
// over one long token of 1 to 64 MB; and a literal of many lines read line
// by line as kelsql's statement reader reads it.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstring>
#include <string>

#include "SQL/Scanner.h"
#include "SQL/StatementEnd.h"
#include "ThreadClock.h"

namespace {

// A script of the statements a client sends: queries, DML with literals,
// DDL, comments and hints, about 1 MB in all.
std::string generateScript(size_t size) {
    static const char* const statements[] = {
        "SELECT o.id, o.customer_id, SUM(l.quantity * l.price) AS total\n"
        "  FROM orders o JOIN order_lines l ON l.order_id = o.id\n"
        " WHERE o.created >= '2024-01-01' AND o.status NOT IN ('cancelled', 'void')\n"
        " GROUP BY o.id, o.customer_id HAVING SUM(l.quantity) > 10 ORDER BY total DESC LIMIT "
        "100;\n",
        "INSERT INTO customers (id, name, email, balance, rating) VALUES (%d, 'Customer ''%d''', "
        "'c%d@example.com', %d.25, 4.5e-1);\n",
        "UPDATE accounts SET balance = balance - 12.50, updated = CURRENT_TIMESTAMP WHERE id = %d; "
        "-- debit\n",
        "/* nightly clean-up */ DELETE FROM sessions WHERE expires < {ts '2024-06-01 00:00:00'};\n",
        "CREATE TABLE IF NOT EXISTS \"Audit Log\" (id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY "
        "KEY,\n"
        "  [event] VARCHAR(200) NOT NULL, `payload` CLOB, at TIMESTAMP DEFAULT "
        "CURRENT_TIMESTAMP);\n",
        "SELECT /*+ USE_INDEX(t, idx_name) */ name, CAST(price AS DECIMAL(10,2)), 0x1F FROM t "
        "WHERE name LIKE 'a%%';\n",
    };
    std::string script;
    script.reserve(size + 512);
    char line[1024];
    for (int i = 0; script.size() < size; ++i) {
        const char* statement = statements[i % (sizeof statements / sizeof statements[0])];
        int n = std::snprintf(line, sizeof line, statement, i, i, i, i);
        script.append(line, static_cast<size_t>(n));
    }
    return script;
}

void BM_ScanScript(benchmark::State& state) {
    const std::string script = generateScript(1 << 20);
    int64_t tokens = 0;
    // Each pass of the scanner is followed by one of sqlite3_complete, both
    // timed on this thread's CPU clock, so that the ratio sees the same load.
    double scanCpu = 0;
    double anchorCpu = 0;
    for (auto _ : state) {
        const double start = threadCpuSeconds();
        kelsql::parser::Scanner scanner(script.c_str());
        TokenValue value{};
        while (scanner.lex(&value) != 0)
            ++tokens;
        benchmark::DoNotOptimize(value);
        const double middle = threadCpuSeconds();
        state.PauseTiming();
        const double anchorStart = threadCpuSeconds();
        benchmark::DoNotOptimize(sqlite3_complete(script.c_str()));
        anchorCpu += threadCpuSeconds() - anchorStart;
        state.ResumeTiming();
        scanCpu += middle - start;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(script.size()));
    state.counters["tokens"] =
        benchmark::Counter(static_cast<double>(tokens), benchmark::Counter::kIsRate);
    // Time of the scanner over time of sqlite3_complete (below 1: faster).
    state.counters["x_sqlite3_complete"] = scanCpu / anchorCpu;
    state.counters["sqlite3_complete_MB/s"] =
        static_cast<double>(state.iterations()) * static_cast<double>(script.size()) /
        (1 << 20) / anchorCpu;
}
BENCHMARK(BM_ScanScript)->Unit(benchmark::kMillisecond);

// One statement around a single token of range(0) MB (1, 4, 16, 64): the cost
// per MB must not grow with the token's length.
template <char Open, char Close>
void BM_ScanLongToken(benchmark::State& state) {
    const size_t size = static_cast<size_t>(state.range(0)) << 20;
    std::string sql = "SELECT ";
    sql += Open;
    sql.append(size, 'x');
    sql += Close;
    sql += " FROM t";
    // Beside each pass, one strlen over the same text: once the text no longer
    // fits the caches every pass is bound by memory, and the ratio shows
    // whether the scanner's cost per MB grows beyond that.
    double scanCpu = 0;
    double strlenCpu = 0;
    for (auto _ : state) {
        const double start = threadCpuSeconds();
        kelsql::parser::Scanner scanner(sql.c_str());
        TokenValue value{};
        while (scanner.lex(&value) != 0)
            benchmark::DoNotOptimize(value);
        const double middle = threadCpuSeconds();
        state.PauseTiming();
        const double anchorStart = threadCpuSeconds();
        benchmark::DoNotOptimize(std::strlen(sql.c_str()));
        strlenCpu += threadCpuSeconds() - anchorStart;
        state.ResumeTiming();
        scanCpu += middle - start;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(sql.size()));
    state.counters["x_strlen"] = scanCpu / strlenCpu;
}
BENCHMARK(BM_ScanLongToken<'\'', '\''>)
    ->Name("BM_ScanLongStringLiteral")
    ->RangeMultiplier(4)
    ->Range(1, 64)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanLongToken<'"', '"'>)
    ->Name("BM_ScanLongQuotedIdentifier")
    ->RangeMultiplier(4)
    ->Range(1, 64)
    ->Unit(benchmark::kMillisecond);

// A literal spanning range(0) lines (100k to 1.6M), handed to StatementEnd
// a line at a time in a growing text: each line ends inside the literal. The
// cost per line must not grow with the lines before it; strlen over the
// whole text once per pass is the anchor.
void BM_StatementEndLines(benchmark::State& state) {
    const auto lines = static_cast<size_t>(state.range(0));
    const std::string head = "select length('";
    const std::string line = "abcdefgh\n";
    const std::string tail = "');\n";
    std::string whole = head;
    for (size_t i = 0; i < lines; ++i)
        whole += line;
    whole += tail;
    double readCpu = 0;
    double strlenCpu = 0;
    std::string grown;
    grown.reserve(whole.size());
    for (auto _ : state) {
        grown.clear();
        const double start = threadCpuSeconds();
        StatementEnd end;
        grown += head;
        grown += line;
        end.scan(grown.c_str(), grown.size());
        for (size_t i = 1; i < lines; ++i) {
            grown += line;
            end.scan(grown.c_str(), grown.size());
        }
        grown += tail;
        end.scan(grown.c_str(), grown.size());
        benchmark::DoNotOptimize(end.semicolons());
        const double middle = threadCpuSeconds();
        state.PauseTiming();
        const double anchorStart = threadCpuSeconds();
        benchmark::DoNotOptimize(std::strlen(whole.c_str()));
        strlenCpu += threadCpuSeconds() - anchorStart;
        state.ResumeTiming();
        readCpu += middle - start;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(whole.size()));
    state.counters["ns_per_line"] =
        readCpu * 1e9 / (static_cast<double>(state.iterations()) * static_cast<double>(lines));
    state.counters["x_strlen"] = readCpu / strlenCpu;
}
BENCHMARK(BM_StatementEndLines)
    ->Arg(100000)
    ->Arg(400000)
    ->Arg(1600000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
