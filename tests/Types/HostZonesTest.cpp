// Zones of the host database's files and of TZ values: each TZ form the C
// library accepts gives the local times and daylight flag it gives (glibc's
// localtime_r is the reference), the rest a message naming the value; zone
// files cut short or with bad counts, indexes or times are refused without a
// read past their bytes.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unicode/basictz.h>
#include <unicode/timezone.h>

#include "Support/SqlErrorExpect.h"
#include "Types/DateUtils.h"
#include "Types/HostZones.h"
#include "Types/KelCalendar.h"

namespace {

// Sets TZ for the C library while it lives.
class ScopedTZ {
public:
    explicit ScopedTZ(const char* value) {
        if (const char* old = std::getenv("TZ"))
            saved = old;
        setenv("TZ", value, 1);
        tzset();
    }
    ~ScopedTZ() {
        if (saved)
            setenv("TZ", saved->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> saved;
};

std::string fields(const tm& t) {
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d dst %d", t.tm_year + 1900,
                  t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, t.tm_isdst > 0);
    return text;
}

std::vector<int64_t> instants() {
    std::vector<int64_t> out;
    uint64_t state = 11;
    for (int i = 0; i < 3000; ++i) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        out.push_back(static_cast<int64_t>((state >> 11) % 4102444800ULL));  // 1970-2100
    }
    // Hour by hour through 2025 and 2040, where the rules change the clocks.
    for (int64_t base : {int64_t{1735689600}, int64_t{2208988800}})
        for (int64_t h = 0; h < 366 * 24; ++h)
            out.push_back(base + h * 3600 + (h % 7) * 60);
    return out;
}

TEST(HostZonesTest, TZFormsGiveTheCLibrarysZone) {
    struct Case {
        const char* value;
        const char* id;  // the zone's ID
    };
    const Case cases[] = {
        {"Europe/Berlin", "Europe/Berlin"},
        {":Europe/Berlin", "Europe/Berlin"},
        {"/usr/share/zoneinfo/America/Nuuk", "America/Nuuk"},
        {":/usr/share/zoneinfo/Africa/Cairo", "Africa/Cairo"},
        {"America/Ciudad_Juarez", "America/Ciudad_Juarez"},
        {"", "UTC"},
        {"UTC0", "UTC0"},
        {"EST5EDT", "EST5EDT"},
        {"CET-1CEST,M3.5.0,M10.5.0/3", "CET-1CEST,M3.5.0,M10.5.0/3"},
        {"<+0330>-3:30", "<+0330>-3:30"},
        {"<-02>2<-01>,M3.5.0/-1,M10.5.0/0", "<-02>2<-01>,M3.5.0/-1,M10.5.0/0"},
        {"IST-2IDT,M3.4.4/26,M10.5.0", "IST-2IDT,M3.4.4/26,M10.5.0"},
        {"AEST-10AEDT,M10.1.0,M4.1.0/3", "AEST-10AEDT,M10.1.0,M4.1.0/3"},
        {"NZST-12:00:00NZDT-13:00:00,M9.5.0,M4.1.0/3", "NZST-12:00:00NZDT-13:00:00,M9.5.0,M4.1.0/3"},
        {"XXX3YYY,J60/2,J300/1:30", "XXX3YYY,J60/2,J300/1:30"},
        {"<+05>-5", "<+05>-5"},
    };
    std::vector<int64_t> times = instants();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("TZ='") + c.value + "'");
        std::unique_ptr<icu::TimeZone> zone(HostZones::zoneForTZ(c.value));
        ASSERT_NE(zone, nullptr);
        String id;
        EXPECT_STREQ(DateUtils::getTimeZoneId(id, zone.get()).getString(), c.id);
        std::unique_ptr<KelCalendar> calendar(DateUtils::createCalendar(*zone));
        ScopedTZ tz(c.value);
        int differ = 0;
        for (int64_t t : times) {
            time_t at = static_cast<time_t>(t);
            tm glibc{}, ours{};
            localtime_r(&at, &glibc);
            DateUtils::toTm(calendar.get(), t, ours);
            if (fields(ours) != fields(glibc) && ++differ <= 5)
                ADD_FAILURE() << "at " << t << ": C library " << fields(glibc) << ", here "
                              << fields(ours);
        }
    }
}

TEST(HostZonesTest, TZValuesGivingNoZoneAreRefusedByName) {
    const char* const values[] = {
        "Foo/Bar",           // no file, no rule: the C library would show UTC silently
        "nonsense",          //
        ":No/Such_Zone",     //
        "/etc/passwd",       // outside the database
        "../../etc/passwd",  // climbing out of it
        "CET-1CEST",         // daylight time without its rule
        "CET-1CEST,M3.5.0",  // a rule without its end
        "CET-1CEST,59,300",  // zero-based days of the year
        "AB-1",              // a name of two letters
        "CET-25",            // an offset past a day
    };
    for (const char* value : values) {
        SCOPED_TRACE(value);
        auto error = catchSqlError([&] { delete HostZones::zoneForTZ(value); });
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->code, -10);
        EXPECT_EQ(error->message.find(std::string("Timezone ") + value + " is not recognized: TZ "),
                  0u)
            << error->message;
        EXPECT_NE(error->message.find("set TZ to"), std::string::npos) << error->message;
    }
}

std::vector<unsigned char> fileBytes(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

void putU32(std::vector<unsigned char>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<unsigned char>(value >> (24 - 8 * i));
}

uint32_t getU32(const std::vector<unsigned char>& bytes, size_t at) {
    return (uint32_t{bytes[at]} << 24) | (uint32_t{bytes[at + 1]} << 16) |
           (uint32_t{bytes[at + 2]} << 8) | bytes[at + 3];
}

TEST(HostZonesTest, ZoneFilesCutOrCorruptAreRefused) {
    std::vector<unsigned char> good = fileBytes("/usr/share/zoneinfo/America/Nuuk");
    ASSERT_GT(good.size(), 100u);
    HostZones::ZoneData data;
    ASSERT_TRUE(HostZones::readZoneFile(good.data(), good.size(), data));
    EXPECT_EQ(data.footer, "<-02>2<-01>,M3.5.0/-1,M10.5.0/0");
    // Every cut: the closing newline is missing at least.
    for (size_t size = 0; size < good.size(); ++size) {
        std::vector<unsigned char> cut(good.begin(), good.begin() + static_cast<long>(size));
        EXPECT_FALSE(HostZones::readZoneFile(cut.data(), cut.size(), data)) << size;
    }
    // The second header: after the first one and its 32-bit block.
    auto count = [&](int field) { return getU32(good, 20 + 4 * static_cast<size_t>(field)); };
    size_t second = 44 + count(3) * 5 + count(4) * 6 + count(5) + count(2) * 8 + count(1) +
                    count(0);
    ASSERT_EQ(std::memcmp(&good[second], "TZif", 4), 0);
    uint32_t timecnt = getU32(good, second + 32);
    uint32_t typecnt = getU32(good, second + 36);
    size_t times = second + 44, types = times + timecnt * 8;
    struct Mutation {
        const char* what;
        size_t at;
        uint32_t value;
        bool word;  // four bytes, else one
    };
    const Mutation mutations[] = {
        {"first header's time count huge", 32, 0xFFFFFFFF, true},
        {"second header's time count huge", second + 32, 0xFFFFFFFF, true},
        {"second header's time count one more", second + 32, timecnt + 1, true},
        {"no local types", second + 36, 0, true},
        {"257 local types", second + 36, 257, true},
        {"leap seconds", second + 28, 1, true},
        {"isstd count not the type count", second + 24, typecnt + 1, true},
        {"type index past the types", types + 3, typecnt, false},
        {"times out of order", times + 8 * 5, 0x7F, false},
        {"magic", second, 'X', false},
    };
    for (const Mutation& m : mutations) {
        std::vector<unsigned char> bad = good;
        if (m.word)
            putU32(bad, m.at, m.value);
        else
            bad[m.at] = static_cast<unsigned char>(m.value);
        EXPECT_FALSE(HostZones::readZoneFile(bad.data(), bad.size(), data)) << m.what;
    }
    // Bytes flipped anywhere: refused or read, never a read past the bytes
    // (the sanitizer builds watch for that) nor a zone ICU cannot complete.
    uint64_t state = 5;
    for (int i = 0; i < 3000; ++i) {
        std::vector<unsigned char> bad = good;
        for (int k = 0; k < 3; ++k) {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            bad[(state >> 17) % bad.size()] ^= static_cast<unsigned char>(1u << ((state >> 9) % 8));
        }
        if (HostZones::readZoneFile(bad.data(), bad.size(), data))
            delete HostZones::buildZone(data, "Flipped");
    }
}

}  // namespace
