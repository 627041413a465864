// Every source kind read through every getter: each cell is the value the
// getter gives or the exact error (code and text) it raises.
#include <gtest/gtest.h>

#include <string>

#include "Support/SqlErrorExpect.h"
#include "Types/SQLContext.h"
#include "ValueTestValues.h"

namespace {

// Dates, times and timestamps read through a session east of UTC.
SQLContext* session() {
    // One context is shared by every call. The static initialiser sets the zone only on the first
    // call, and later calls reuse the stored result.
    static SQLContext context;
    static const bool zoneSet = context.setTimeZone("Asia/Kolkata");
    EXPECT_TRUE(zoneSet);
    return &context;
}

using ValueTestValues::doubleText;
using ValueTestValues::hex;
using ValueTestValues::make;
using ValueTestValues::outcome;

// Runs one named getter on v and renders the result as text. The integer getter uses scale 0,
// BigInt and no saturation, and the decimal getter uses scale -1. Scaled results print as
// value@scale, and binary prints as "x" plus hex so that empty output stays visible. Any other
// name falls through to toBuffer, which is how "buffer" is served.
std::string get(const Value& v, const std::string& getter) {
    return outcome([&]() -> std::string {
        if (getter == "integer")
            return std::to_string(v.convertToInteger(0, Type::BigInt, false));
        if (getter == "double")
            return doubleText(v.getDouble());
        if (getter == "decimal") {
            ArbitraryDecimal d;
            v.getDecimal(d, -1);
            return d.toString().getString();
        }
        if (getter == "scaled") {
            TimeValue t = v.getScaledNumeric();
            return std::to_string(t.value) + "@" + std::to_string(t.scale);
        }
        if (getter == "boolean")
            return v.getBoolean() ? "true" : "false";
        if (getter == "binary") {
            const char* bytes;
            uint64_t length = v.getBinary(&bytes);
            return "x" + hex(bytes, length);
        }
        if (getter == "string") {
            String s;
            return v.getString(&s, session(), false);
        }
        // toBuffer fills at most 128 bytes and returns the length used, which bounds the text
        // taken.
        char buffer[128];
        uint64_t length = v.toBuffer(sizeof buffer, buffer, session());
        return std::string(buffer, length);
    });
}

// The order must match the columns of every Row in rows.
const char* const getters[] = {"integer", "double", "decimal", "scaled",
                               "boolean", "binary", "string",  "buffer"};

struct Row {
    const char* source;
    // A nullptr cell is left unchecked.
    const char* cells[8];  // in the order of getters
};

// Builds a "not implemented" message by string-literal concatenation, so it can stand as a cell.
// For example, NI("clob", "bigint") names both types in quotes.
#define NI(from, to) "!-8 conversion from type \"" from "\" to \"" to "\" is not implemented"

// The integer column rounds half away from zero: 12.5 gives 13, -0.5 gives -1, 2.5 gives 3 and
// -2.5 gives -3. -1234500 at scale 2 reads as -12345@0 through the scaled getter, while the string
// getter keeps "-12345.00". The decimal getter drops the leading zero in "-.5". Booleans accept 1,
// 0 and the clob text "true", and other numbers raise errors. Large numeric values overflow bigint
// but still read as text and double.
const Row rows[] = {
    {"null", {"0", "0", "0", "0@0", "false", "x", "", ""}},
    {"string:12.5",
     {"13", "12.5", "12.5", "125@1", "!-8 error converting to boolean from '12.5' of type string",
      "x31322E35", "12.5", "12.5"}},
    {"varchar:-0.5",
     {"-1", "-0.5", "-.5", "-5@1", "!-8 error converting to boolean from '-0.5' of type varchar",
      "x2D302E35", "-0.5", "-0.5"}},
    {"string:abc",
     {"!-8 unable to convert string \"abc\" into type \"bigint\"",
      "!-8 unable to convert string \"abc\" into type \"double\"",
      "!-8 unable to convert string \"abc\" into type \"numeric\"",
      "!-8 unable to convert string \"abc\" into type \"numeric\"",
      "!-8 error converting to boolean from 'abc' of type string", "x616263", "abc", "abc"}},
    {"smallint:15@1",
     {"2", "1.5", "1.5", "15@1", "!-8 error converting to boolean from '2'", "x0F", "1.5", "1.5"}},
    {"integer:1@0", {"1", "1", "1", "1@0", "true", "x01", "1", "1"}},
    {"bigint:-1234500@2",
     {"-12345", "-12345", "-12345", "-12345@0", "!-8 error converting to boolean from '-12345'",
      "xBC29ED", "-12345.00", "-12345.00"}},
    {"double:2.5",
     {"3", "2.5", "2.5", "25@1", "!-8 error converting to boolean from '2.5' of type double",
      "x0000000000000440", "2.5", "2.5"}},
    {"double:-2.5",
     {"-3", "-2.5", "-2.5", "-25@1", "!-8 error converting to boolean from '-2.5' of type double",
      "x00000000000004C0", "-2.5", "-2.5"}},
    {"double:1e19",
     {"!-8 Numeric overflow converting double 1e+19 to bigint", "1e+19", "10000000000000000000",
      "!-8 Numeric overflow converting double 1e+19 to Decimal",
      "!-8 error converting to boolean from '1e+19' of type double", "x003D9160E458E143", "1e+19",
      "1e+19"}},
    {"double:nan",
     {"!-8 Numeric overflow converting double nan to bigint", "nan",
      "!-5 Non-finite value nan cannot be converted to type NUMBER.",
      "!-8 Numeric overflow converting double nan to Decimal",
      "!-8 error converting to boolean from 'nan' of type double", "x000000000000F87F", "nan",
      "nan"}},
    {"double:1", {"1", "1", "1", "1@0", "true", "x000000000000F03F", "1", "1"}},
    // getBoolean is given no session calendar to write the text it judges.
    {"date:86400@0",
     {"86400", "86400", NI("date", "numeric"), NI("date", "numeric"),
      "!-17 Can't be called on client", NI("date", "blob"), "1970-01-02", "1970-01-02"}},
    {"timestamp:1710054000123@3",
     {"1710054000", "1710054000.123", NI("timestamp", "numeric"), NI("timestamp", "numeric"),
      "!-17 Can't be called on client", NI("timestamp", "blob"), "2024-03-10 12:30:00.123",
      "2024-03-10 12:30:00.123"}},
    {"time:-19800@0",
     {"-19800", "-19800", NI("time", "numeric"), NI("time", "numeric"),
      "!-17 Can't be called on client", NI("time", "blob"), "00:00:00", "00:00:00"}},
    {"clob:7",
     {NI("clob", "bigint"), NI("clob", "double"), NI("clob", "numeric"), NI("clob", "numeric"),
      NI("clob", "string"), NI("clob", "blob"), NI("clob", "string"), NI("clob", "string")}},
    {"blob:7",
     {NI("blob", "bigint"), NI("blob", "double"), NI("blob", "numeric"), NI("blob", "numeric"),
      NI("blob", "string"), NI("blob", "blob"), NI("blob", "string"), NI("blob", "string")}},
    {"blobobject:ab",
     {NI("blob", "bigint"), NI("blob", "double"), NI("blob", "numeric"), NI("blob", "numeric"),
      "!-8 error converting to boolean from 'ab' of type blob", NI("blob", "blob"), "6162", "ab"}},
    {"clobobject:true",
     {NI("clob", "bigint"), NI("clob", "double"), NI("clob", "numeric"), NI("clob", "numeric"),
      "true", NI("clob", "blob"), "true", "true"}},
    {"array:2",
     {NI("array", "bigint"), NI("array", "double"), NI("array", "numeric"), NI("array", "numeric"),
      NI("array", "string"), NI("array", "blob"), NI("array", "string"), NI("array", "string")}},
    {"numeric:123.456",
     {"123", "123.456", "123.456", "123456@3",
      "!-8 error converting to boolean from '123.456' of type numeric", "x40E2010000000000",
      "123.456", "123.456"}},
    {"numeric:-123456789012345678901234567.5",
     {"!-8 Numeric overflow converting -123456789012345678901234567.5 to bigint",
      "-1.234567890123457e+26", "-123456789012345678901234567.5",
      "!-8 Numeric overflow converting -123456789012345678901234567.5 to numeric",
      "!-8 error converting to boolean from '-123456789012345678901234567.5' of type numeric",
      "!-5 Unable to get binary representation of numeric values greater than 8 bytes in size",
      "-123456789012345678901234567.5", "-123456789012345678901234567.5"}},
    {"numeric:0", {"0", "0", "0", "0@0", "false", "x0000000000000000", "0", "0"}},
    {"bytes:3031",
     {"12337", "12337", "12337", NI("bytes", "numeric"),
      "!-8 error converting to boolean from '01' of type bytes", "x3031", "3031", "01"}},
    {"bytes:313233343536373839",
     {"!-8 unable to convert string \"123456789\" into type \"bigint\"", nullptr,
      "907507751940624169017", NI("bytes", "numeric"),
      "!-8 error converting to boolean from '123456789' of type bytes", "x313233343536373839",
      "313233343536373839", "123456789"}},
    {"bytes:010000000000000000",
     {nullptr, "1.844674407370955e+19", "18446744073709551616", nullptr, nullptr,
      "x010000000000000000", "010000000000000000", nullptr}},
    {"binary:3031",
     {"12337", NI("binary", "double"), NI("binary", "numeric"), NI("binary", "numeric"),
      NI("binary", "string"), "x3031", "3031", NI("binary", "string")}},
    {"boolean:1", {"1", "1", "1", "1@0", "true", "x01", "TRUE", "TRUE"}},
    {"boolean:0", {"0", "0", "0", "0@0", "false", "x00", "FALSE", "FALSE"}},
    {"scaled:12345@2",
     {"123", "123.45", "123.45", "12345@2", NI("numeric", "string"), NI("numeric", "blob"),
      "123.45", NI("numeric", "string")}},
};

TEST(ValueConversionMatrix, EveryCell) {
    for (const Row& row : rows) {
        Value v;
        make(v, row.source);
        for (int g = 0; g < 8; ++g) {
            // Skips the null cells, where no single expectation is pinned.
            if (!row.cells[g])
                continue;
            EXPECT_EQ(get(v, getters[g]), row.cells[g]) << row.source << " via " << getters[g];
        }
    }
}

// The temporal getters, in the session's zone (+05:30).
std::string getTemporal(const Value& v, const std::string& getter) {
    // Renders TimeValue results as value@scale. The milliseconds and seconds getters take no
    // session, and any unmatched name falls through to seconds.
    return outcome([&]() -> std::string {
        auto text = [](TimeValue t) {
            return std::to_string(t.value) + "@" + std::to_string(t.scale);
        };
        if (getter == "date")
            return text(v.getDate(session()));
        if (getter == "time")
            return text(v.getTime(session()));
        if (getter == "timestamp")
            return text(v.getTimestamp(session()));
        if (getter == "milliseconds")
            return std::to_string(v.getMilliseconds());
        return std::to_string(v.getSeconds());
    });
}

// The order must match the columns of every TemporalRow.
const char* const temporalGetters[] = {"date", "time", "timestamp", "milliseconds", "seconds"};

struct TemporalRow {
    const char* source;
    const char* cells[5];  // in the order of temporalGetters
};

// Expands to two cells, the milliseconds and seconds columns, both "not implemented". Each row
// therefore lists three cells plus this macro.
#define NI_MS(from) NI(from, "milliseconds"), NI(from, "seconds")
// Differs from NI only in ending with "not supported". Rows use it where a conversion between
// temporal kinds is refused.
#define NS(from, to) "!-8 conversion from type \"" from "\" to \"" to "\" is not supported"

// A date text lands at local midnight. 1710009000 is 66600 seconds past a UTC day boundary, which
// is 18:30 UTC, or midnight at +05:30. Times are stored in UTC: "12:30:00.5" becomes 252005@1,
// which is 25200.5 seconds, 07:00:00.5 UTC. Milliseconds of -5@1 is -500, but seconds is 0. A time
// text cannot be read as a timestamp, and numbers with 31 digits overflow the time and timestamp
// getters.
const TemporalRow temporalRows[] = {
    {"null", {"0@0", "0@0", "0@0", NI_MS("<null>")}},
    {"string:2024-03-10",
     {"1710009000@0", "!-8 error converting to time from 2024-03-10", "1710009000@0",
      NI_MS("string")}},
    {"varchar:12:30:00.5",
     {"!-8 error converting to date from 12:30:00.5", "252005@1",
      "!-8 Invalid time 0000/00/00 12:30:00", NI_MS("varchar")}},
    {"string:2024-03-10 12:30:00.123",
     {"1710009000@0", "25200123@3", "1710054000123@3", NI_MS("string")}},
    {"bytes:323032342D30332D3130",
     {"1710009000@0", "!-8 error converting to time from 2024-03-10", "1710009000@0",
      NI_MS("bytes")}},
    // Integers count seconds at their own scale, dates included.
    {"smallint:15@1", {"15@1", "15@1", "15@1", NI_MS("smallint")}},
    {"bigint:8640000@2", {"8640000@2", "8640000@2", "8640000@2", NI_MS("bigint")}},
    {"integer:-1@0", {"-1@0", "-1@0", "-1@0", NI_MS("integer")}},
    {"bigint:-62200000000@0",
     {"!-8 Year out of bounds", "!-8 Year out of bounds", "!-8 Year out of bounds",
      NI_MS("bigint")}},
    {"double:1.5",
     {NI("double", "date"), NI("double", "time"), NI("double", "timestamp"), NI_MS("double")}},
    {"numeric:123.456", {NI("numeric", "date"), "123456@3", "123456@3", NI_MS("numeric")}},
    {"numeric:1000000000000000000000000000000",
     {NI("numeric", "date"),
      "!-8 Numeric overflow converting 1000000000000000000000000000000 to time",
      "!-8 Numeric overflow converting 1000000000000000000000000000000 to timestamp",
      NI_MS("numeric")}},
    {"date:1710009000@0",
     {"1710009000@0", NS("date", "time"), "1710009000@0", "1710009000000", "1710009000"}},
    {"timestamp:1710054000123@3",
     {"1710009000@0", "25200123@3", "1710054000123@3", "1710054000123", "1710054000"}},
    // The timestamp of a time is on today's date (tested apart).
    {"time:252005@1", {NS("time", "date"), "252005@1", nullptr, "25200500", "25200"}},
    {"time:-5@1", {NS("time", "date"), "-5@1", nullptr, "-500", "0"}},
    {"boolean:1",
     {NI("boolean", "date"), NI("boolean", "time"), NI("boolean", "timestamp"), NI_MS("boolean")}},
    {"clob:7", {NI("clob", "date"), NI("clob", "time"), NI("clob", "timestamp"), NI_MS("clob")}},
    {"blobobject:ab",
     {NI("blob", "date"), NI("blob", "time"), NI("blob", "timestamp"), NI_MS("blob")}},
    {"scaled:12345@2",
     {NI("numeric", "date"), NI("numeric", "time"), NI("numeric", "timestamp"), NI_MS("numeric")}},
    {"array:2",
     {NI("array", "date"), NI("array", "time"), NI("array", "timestamp"), NI_MS("array")}},
};

TEST(ValueConversionMatrix, EveryTemporalCell) {
    for (const TemporalRow& row : temporalRows) {
        Value v;
        make(v, row.source);
        for (int g = 0; g < 5; ++g) {
            if (!row.cells[g])
                continue;
            EXPECT_EQ(getTemporal(v, temporalGetters[g]), row.cells[g])
                << row.source << " via " << temporalGetters[g];
        }
    }
}

// catchSqlError yields an error only if the call throws. The "not implemented" error from reading
// a clob as a double must carry SQLSTATE "22000", and no error at all fails the test.
TEST(ValueConversionMatrix, ErrorCodesMapToStates) {
    Value v;
    make(v, "clob:1");
    if (auto caught = catchSqlError([&] { v.getDouble(); })) {
        EXPECT_STREQ(caught->sqlState.c_str(), "22000");
    } else {
        FAIL();
    }
}

}  // namespace
