// Dates written by a connection's request writer travel as the UTC midnight
// of their local calendar day, whatever the session zone and the scale.
#include <gtest/gtest.h>

#include "../WireBytes.h"
#include "Encoding/EncodedInputStream.h"
#include "Foundation/SQLError.h"
#include "Remote/RemEncodedStream.h"
#include "Support/SqlErrorExpect.h"
#include "Types/SQLContext.h"

namespace {

struct Written {
    int64_t count;
    int32_t scale;
};

Written writeDate(SQLContext* context, int64_t value, int32_t scale) {
    StackStream stream;
    RemEncodedStream out(&stream);
    out.protocolVersion = 20;
    out.encodeScaledDate(value, scale, context);
    Bytes bytes(stream.getLength());
    stream.getBytes(0, bytes.size(), bytes.data());
    EncodedInputStream in(bytes.data(), bytes.size());
    EXPECT_EQ(in.decode(), EsType::ScaledDate);
    return {in.int64Value, in.scale};
}

TEST(RemEncodedDate, LocalDayAsUtcMidnight) {
    // Local midnights from Python's zoneinfo; the UTC midnight of 2024-03-10 is 1710028800.
    struct Case {
        const char* zone;
        int64_t value;
        int32_t scale;
        int64_t sent;
    } cases[] = {
        {"America/New_York", 1710046800, 0, 1710028800},  // 2024-03-10 00:00 EST
        {"America/New_York", 1710129600, 0,
         1710115200},  // 2024-03-11 00:00 EDT, after spring forward
        {"America/New_York", 1710046800500, 3, 1710028800},  // the same day at scale 3
        {"Pacific/Kiritimati", 1709978400, 0,
         1710028800},                                 // 2024-03-10 00:00 +14, still the 9th in UTC
        {"Asia/Kolkata", 1710009000, 0, 1710028800},  // 2024-03-10 00:00 +05:30
        {"UTC", 1710028800, 0, 1710028800},
        {"America/New_York", 18000, 0, 0},  // 1970-01-01 00:00 EST
    };
    for (const Case& c : cases) {
        SQLContext context;
        ASSERT_TRUE(context.setTimeZone(c.zone));
        Written w = writeDate(&context, c.value, c.scale);
        EXPECT_EQ(w.count, c.sent) << c.zone << " " << c.value;
        EXPECT_EQ(w.scale, 0) << c.zone << " " << c.value;
    }
}

TEST(RemEncodedDate, NeedsTheSessionCalendar) {
    StackStream stream;
    RemEncodedStream out(&stream);
    out.protocolVersion = 20;
    if (auto caught = catchSqlError([&] { out.encodeScaledDate(0, 0, nullptr); })) {
        EXPECT_EQ(caught->code, -17);
    } else {
        FAIL() << "a date was written without a session";
    }
}

}  // namespace
