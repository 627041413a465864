// Time of kelsql's input and display paths as their input grows: each case
// runs at 1, 2, 4 and 8 times a base size, so a path that stays linear shows
// a time that doubles with the size (and a constant bytes or items per
// second).
//
//   build/bench/KelSQL/kelvo_kelsql_bench --benchmark_counters_tabular=true

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "KelSQL/CommandState.h"
#include "KelSQL/DisplayResultSet.h"
#include "KelSQL/FakeConnection.h"
#include "KelSQL/Interact.h"
#include "SQL/Syntax.h"

namespace {

constexpr int64_t MB = 1 << 20;

// A file in memory, read as the reader reads a script.
struct MemoryFile {
    explicit MemoryFile(std::string text)
        : bytes(std::move(text)), file(fmemopen(bytes.data(), bytes.size(), "r")) {}
    ~MemoryFile() { std::fclose(file); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;
    std::string bytes;
    FILE* file;
};

// One cell of the given size made of 63-character lines, shown as a table
// (the lines split into rows of the cell).
void multiLineValue(benchmark::State& state) {
    std::string value;
    value.reserve(static_cast<size_t>(state.range(0)));
    while (static_cast<int64_t>(value.size()) < state.range(0))
        value += std::string(63, 'v') + "\n";
    FILE* sink = std::fopen("/dev/null", "w");
    for (auto _ : state) {
        auto* resultSet = new FakeResultSet({{"V"}}, {{value}});
        DisplayResultSet display(
            resultSet, 1000, DisplayResultSet::ShowNull | DisplayResultSet::SplitLines, nullptr);
        benchmark::DoNotOptimize(display.printHorizontal(sink, true));
        resultSet->release();
    }
    std::fclose(sink);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(value.size()));
}
BENCHMARK(multiLineValue)->RangeMultiplier(2)->Range(MB, 8 * MB)->Unit(benchmark::kMillisecond);

// Two statements with the given number of blank lines between them.
void blankLines(benchmark::State& state) {
    const std::string script = "select 1 from dual;\n" +
                               std::string(static_cast<size_t>(state.range(0)), '\n') +
                               "select 2 from dual;\n";
    for (auto _ : state) {
        MemoryFile input(script);
        CommandState reader(Output{stdout, stderr}, nullptr, true, false, nullptr, "", "");
        for (int i = 0; i < 2; ++i) {
            reader.reset();
            benchmark::DoNotOptimize(reader.nextStatement(input.file));
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(blankLines)
    ->Arg(50'000)
    ->Arg(100'000)
    ->Arg(200'000)
    ->Arg(400'000)
    ->Unit(benchmark::kMillisecond);

// Two statements under DELIMITER // with the given number of comment lines
// between them: plain ones ("-- note ab"), or ones of the same length holding
// the delimiter ("-- note //"). A comment line is dropped unread, so the two
// cost alike.
void commentLines(benchmark::State& state) {
    const std::string line = state.range(1) != 0 ? "-- note //\n" : "-- note ab\n";
    std::string script = "select 1 from dual//\n";
    for (int64_t i = 0; i < state.range(0); ++i)
        script += line;
    script += "select 2 from dual//\n";
    for (auto _ : state) {
        MemoryFile input(script);
        CommandState reader(Output{stdout, stderr}, nullptr, true, false, nullptr, "", "");
        reader.delimiter = "//";
        for (int i = 0; i < 2; ++i) {
            reader.reset();
            benchmark::DoNotOptimize(reader.nextStatement(input.file));
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(commentLines)
    ->ArgsProduct({{50'000, 100'000, 200'000, 400'000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The given number of value lines, read for statements of 1,000 parameters
// each with a comment line before each statement, in a file whose lines end
// in LF, CR LF or CR.
void valueLines(benchmark::State& state) {
    constexpr int64_t PerStatement = 1000;
    const char* const ends[] = {"\n", "\r\n", "\r"};
    const std::string end = ends[state.range(1)];
    std::string statement = "select ?";
    for (int64_t i = 1; i < PerStatement; ++i)
        statement += ", ?";
    statement += " from dual;";
    std::string script;
    for (int64_t n = 0; n < state.range(0); n += PerStatement) {
        script += "-- the next thousand" + end + statement + end;
        for (int64_t i = 0; i < PerStatement; ++i)
            script += "a value of some thirty bytes" + end;
    }
    FILE* sink = std::fopen("/dev/null", "w");
    for (auto _ : state) {
        MemoryFile input(script);
        CommandState reader(Output{sink, sink}, nullptr, true, false, nullptr, "", "");
        for (int64_t n = 0; n < state.range(0); n += PerStatement) {
            reader.reset();
            benchmark::DoNotOptimize(reader.nextStatement(input.file));
            reader.collectParameters(input.file);
        }
    }
    std::fclose(sink);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(valueLines)
    ->ArgsProduct({{50'000, 100'000, 200'000, 400'000}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);

// One statement of the given number of lines: a select list, or a string
// literal that goes on over the lines (with a ';' and a quote in each).
// Where the statement ends is read once, not once per line.
void statementLines(benchmark::State& state) {
    const bool quoted = state.range(1) != 0;
    std::string script = quoted ? "insert into t values ('" : "select 1";
    for (int64_t i = 0; i < state.range(0); ++i)
        script += quoted ? "a line; it''s text\n" : ",\n 2";
    script += quoted ? "');\n" : " from dual;\n";
    for (auto _ : state) {
        MemoryFile input(script);
        CommandState reader(Output{stdout, stderr}, nullptr, true, false, nullptr, "", "");
        reader.reset();
        benchmark::DoNotOptimize(reader.nextStatement(input.file));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(statementLines)
    ->ArgsProduct({{50'000, 100'000, 200'000, 400'000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// SET TRACE ON PROCEDURES with the given number of names, parsed once; the
// time is the session recording the names.
void traceProcedures(benchmark::State& state) {
    std::string text = "set trace on procedures (";
    for (int64_t i = 0; i < state.range(0); ++i)
        text += (i ? ", s.p" : "s.p") + std::to_string(i);
    text += ")";
    CommandState reader(Output{stdout, stderr}, nullptr, true, false, nullptr, "", "");
    Syntax* tree = reader.parse(text.c_str());
    Interact session(Output{stdout, stderr}, nullptr, nullptr, true, false, "", "db", false, "", "",
                     "");
    for (auto _ : state) {
        TraceSettings settings;
        session.setTrace(settings, tree);
        benchmark::DoNotOptimize(settings.procedures.length());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(traceProcedures)
    ->RangeMultiplier(2)
    ->Range(10'000, 80'000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
