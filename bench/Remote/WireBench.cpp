// A mixed 10-column row on the wire: encode and decode speed (ns per value,
// bytes per second) and heap blocks taken per message and per row.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "Encoding/EncodedInputStream.h"
#include "Encoding/EncodedOutputStream.h"
#include "Foundation/StackStream.h"
#include "Types/Value.h"

namespace {

// fillRow writes indices 0 through 9 by hand, so a change here needs fillRow changed with it.
constexpr int Columns = 10;

// integer, bigint, double, short text, 60-byte text, date, timestamp,
// boolean, null, and (optionally) a decimal of 30 digits in the last column.
void fillRow(Value (&row)[Columns], bool withDecimal) {
    static const std::string longText(60, 'L');
    // Parsed once, on the first call, so the 30-digit text is never parsed inside a timed loop.
    static ArbitraryDecimal decimal = [] {
        ArbitraryDecimal d;
        d.setFromText("123456789012345678901234567890");
        return d;
    }();
    row[0].setInteger(123456, 0);
    row[1].setBigInt(-9876543210123LL, 0);
    row[2].setDouble(3.14159);
    row[3].setString(5, "hello");
    row[4].setString(longText.size(), longText.data());
    row[5].setScaledDate({1702512000, 0});
    row[6].setScaledTimestamp({1702512000123456LL, 6});
    row[7].setBoolean(true);
    row[8].setNull();
    if (withDecimal)
        row[9].setNumeric(&decimal);
    else
        row[9].setBigInt(12345, 2);
}

void encodeRow(benchmark::State& state, bool withDecimal) {
    Value row[Columns];
    fillRow(row, withDecimal);
    uint64_t bytes = 0;
    // The counter sees every block the whole process takes, so anything the benchmark library
    // allocates during the loop is counted too.
    const uint64_t before = AllocationCounter::now();
    uint64_t messages = 0;
    for (auto _ : state) {
        // Built fresh in each iteration, so any block its growth takes is charged to that message.
        StackStream message;  // one message of one row, as a request is built
        EncodedOutputStream out(&message);
        for (const Value& value : row)
            value.encode(&out, true, nullptr);
        bytes += message.getLength();
        benchmark::DoNotOptimize(message.getLength());
        ++messages;
    }
    // Blocks taken over the loop divided by messages built: 2,000 blocks over 1,000 messages gives
    // 2.
    state.counters["allocs/message"] =
        static_cast<double>(AllocationCounter::now() - before) / static_cast<double>(messages);
    // kIsRate divides the value count by elapsed time, giving values per second, and kInvert turns
    // that into seconds per value, which the library prints with a nano prefix.
    state.counters["ns/value"] =
        benchmark::Counter(static_cast<double>(messages * Columns),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

void decodeRows(benchmark::State& state, bool withDecimal, bool copy) {
    Value row[Columns];
    fillRow(row, withDecimal);
    // The 100 rows are encoded once, outside the timing, and copied into one contiguous vector
    // that each iteration decodes.
    constexpr int RowsPerMessage = 100;
    StackStream message;
    EncodedOutputStream out(&message);
    for (int r = 0; r < RowsPerMessage; ++r)
        for (const Value& value : row)
            value.encode(&out, true, nullptr);
    std::vector<uint8_t> payload(message.getLength());
    message.getBytes(0, payload.size(), payload.data());

    Value columns[Columns];
    EncodedInputStream in;
    uint64_t rows = 0;
    const uint64_t before = AllocationCounter::now();
    for (auto _ : state) {
        // Rewinds the stream to the start of the payload, so every iteration decodes the same 100
        // rows.
        in.setBuffer(payload.data(), payload.size());
        for (int r = 0; r < RowsPerMessage; ++r)
            for (Value& column : columns)
                copy ? column.readCopyFromStream(&in) : column.readFromStream(&in);
        rows += RowsPerMessage;
        benchmark::DoNotOptimize(columns[0].getType());
    }
    state.counters["allocs/row"] =
        static_cast<double>(AllocationCounter::now() - before) / static_cast<double>(rows);
    state.counters["ns/value"] =
        benchmark::Counter(static_cast<double>(rows * Columns),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // rows only grows in steps of 100, so rows / RowsPerMessage is the exact number of messages
    // decoded.
    state.SetBytesProcessed(static_cast<int64_t>(payload.size() * (rows / RowsPerMessage)));
}

void BM_EncodeRow(benchmark::State& state) {
    encodeRow(state, false);
}
void BM_EncodeRowWithDecimal(benchmark::State& state) {
    encodeRow(state, true);
}
void BM_DecodeRows(benchmark::State& state) {
    decodeRows(state, false, false);
}
void BM_DecodeRowsWithDecimal(benchmark::State& state) {
    decodeRows(state, true, false);
}
void BM_DecodeRowsCopying(benchmark::State& state) {
    decodeRows(state, false, true);
}

BENCHMARK(BM_EncodeRow);
BENCHMARK(BM_EncodeRowWithDecimal);
BENCHMARK(BM_DecodeRows);
BENCHMARK(BM_DecodeRowsWithDecimal);
BENCHMARK(BM_DecodeRowsCopying);

}  // namespace

BENCHMARK_MAIN();
