// Zones of the host database's files and of TZ values: each TZ form the C
// library accepts gives the local times and daylight flag it gives, and its
// instants of local times (glibc's localtime_r is the reference), the rest a
// message naming the value; zone files cut short or with bad counts, indexes
// or times are refused without a read past their bytes, and a path turned
// into a FIFO is never waited on.

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <unicode/basictz.h>
#include <unicode/strenum.h>
#include <unicode/timezone.h>
#include <unicode/tzrule.h>
#include <unicode/tztrans.h>

#include "DateTables.h"
#include "Support/NoZoneDatabase.h"
#include "Support/SqlErrorExpect.h"
#include "Types/CivilClock.h"
#include "Types/DateUtils.h"
#include "Types/HostZones.h"
#include "Types/KelCalendar.h"
#include "Types/SharedZone.h"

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

// How the session calendar's and the civil clock's local time at an
// instant differ from the C library's (under the TZ set); empty where all
// three agree.
std::string fieldsDiffer(KelCalendar* calendar, CivilClock& clock, int64_t t) {
    time_t at = static_cast<time_t>(t);
    tm glibc{}, here{}, clocks{};
    localtime_r(&at, &glibc);
    DateUtils::toTm(calendar, t, here);
    clock.toTm(t, clocks);
    if (fields(here) == fields(glibc) && fields(clocks) == fields(glibc))
        return {};
    return "at " + std::to_string(t) + ": C library " + fields(glibc) + ", calendar " +
           fields(here) + ", clock " + fields(clocks);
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
        {":", "UTC"},
        // Read as the C library reads them: hours past 24 and minutes past 59
        // cut, leading zeros, a change 200 hours after its date, zero-based
        // days, the US end where the rule names none.
        {"CET-25", "CET-25"},
        {"EST5:60", "EST5:60"},
        {"EST0005", "EST0005"},
        {"EST5EDT,M3.2.0/200,M11.1.0", "EST5EDT,M3.2.0/200,M11.1.0"},
        {"CET-1CEST,59,300", "CET-1CEST,59,300"},
        {"CET-1CEST,M3.5.0", "CET-1CEST,M3.5.0"},
        // Changes in the neighbouring year, orders that flip, equal offsets,
        // all-year daylight time as zic writes it, and a rule ICU spun on.
        {"EST5EDT,J1/0,J365/25", "EST5EDT,J1/0,J365/25"},
        {"EST5EDT,0/0,J365/25", "EST5EDT,0/0,J365/25"},
        {"ABC5DEF,J1/-1,J365/24", "ABC5DEF,J1/-1,J365/24"},
        {"UoQb11:51RkJ,M10.4.2,M10.4.4", "UoQb11:51RkJ,M10.4.2,M10.4.4"},
        {"ABC5DEF,M12.5.6/167,M1.1.0/-167", "ABC5DEF,M12.5.6/167,M1.1.0/-167"},
        {"<O9o>+16LJazh16,M10.2.4/97,J365/138", "<O9o>+16LJazh16,M10.2.4/97,J365/138"},
        // Numbers as the C library's sscanf reads them: blanks and a plus sign
        // before each, a minus before zero; and a name whose path passes
        // through another directory of the database.
        {"EST5EDT,M3.2.0/ 2,M11.1.0", "EST5EDT,M3.2.0/ 2,M11.1.0"},
        {"XXX-+7YYY,M3.2.0,M11.1.0", "XXX-+7YYY,M3.2.0,M11.1.0"},
        {"EST5EDT,M3.2.0/2:+5,M11.1.0", "EST5EDT,M3.2.0/2:+5,M11.1.0"},
        {"EST+ 5:\t30", "EST+ 5:\t30"},
        {"EST5EDT +4,M 3.\v2.+0,M11.1.-0/- +1: 30", "EST5EDT +4,M 3.\v2.+0,M11.1.-0/- +1: 30"},
        {":Europe/../Asia/Tokyo", "Asia/Tokyo"},
        {"Asia//Tokyo", "Asia/Tokyo"},
    };
    std::vector<int64_t> times = instants();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("TZ='") + c.value + "'");
        std::unique_ptr<icu::TimeZone> zone(HostZones::zoneForTZ(c.value));
        ASSERT_NE(zone, nullptr);
        String id;
        EXPECT_STREQ(DateUtils::getTimeZoneId(id, zone.get()).getString(), c.id);
        std::unique_ptr<KelCalendar> calendar(DateUtils::createCalendar(*zone));
        CivilClock clock(calendar.get());
        ScopedTZ tz(c.value);
        int differ = 0;
        for (int64_t t : times) {
            std::string difference = fieldsDiffer(calendar.get(), clock, t);
            if (!difference.empty() && ++differ <= 5)
                ADD_FAILURE() << difference;
        }
    }
}

TEST(HostZonesTest, TZValuesGivingNoZoneAreRefusedByName) {
    struct Case {
        const char* value;
        const char* reason;  // what follows "TZ "
    };
    const Case cases[] = {
        // No file, no rule: the C library would show UTC silently.
        {"Foo/Bar", "is no zone name nor a POSIX rule"},
        {"nonsense", "is no zone name nor a POSIX rule"},
        {":No/Such_Zone", "is no zone name nor a POSIX rule"},
        {"AB-1", "is no zone name nor a POSIX rule"},
        {"../../etc/passwd", "is no zone name nor a POSIX rule"},
        {"/etc/passwd", "is no zone file"},
        {"/no/such/file", "names no zone file"},
        // The C library would borrow the changes of its posixrules file.
        {"CET-1CEST", "names daylight time but not when it starts and ends"},
        {"EST5EDT,", "names daylight time but not when it starts and ends"},
        // Text the C library passes over.
        {"EST5 ", "has text after its offset that is no name of daylight time"},
        {"CET-1CEST,M3.5.0,M10.5.0/3x", "has text after the rule of when daylight time ends"},
        {"CET-1CEST,M13.5.0,M10.5.0", "has a malformed rule of when daylight time starts"},
        {"CET-1CEST,M3.5.0,J0", "has a malformed rule of when daylight time ends"},
        {"CET-1CEST,,M10.5.0", "has a malformed rule of when daylight time starts"},
        {"EST 5", "is no zone name nor a POSIX rule"},
        // A blank after a number, where the C library stops reading: named
        // by the part it follows.
        {"EST5EDT,M3.2.0/2 ,M11.1.0",
         "has a blank after a number in the rule of when daylight time starts"},
        {"EST5EDT,M3.2.0 ,M11.1.0",
         "has a blank after a number in the rule of when daylight time starts"},
        {"EST5EDT,M3.2.0,M11.1.0/2 ",
         "has a blank after a number in the rule of when daylight time ends"},
        {"EST5EDT,J60\t,M11.1.0",
         "has a blank after a number in the rule of when daylight time starts"},
        {"EST5EDT4 ,M3.2.0,M11.1.0", "has a blank after the offset of daylight time"},
        // Names of ICU's own that no zone file holds: the C library shows UTC.
        {"PST", "is no zone name nor a POSIX rule"},
        {"IST", "is no zone name nor a POSIX rule"},
        {"BST", "is no zone name nor a POSIX rule"},
        {"CTT", "is no zone name nor a POSIX rule"},
        {"US/Pacific-New", "is no zone name nor a POSIX rule"},
        {"SystemV/PST8", "is no zone name nor a POSIX rule"},
        // A minus inside a number, which the C library wraps to 65,536 less it.
        {"EST5:-5", "has a minus sign inside a number"},
        {"EST5EDT -4,M3.2.0,M11.1.0", "has a minus sign inside a number"},
        {"EST5EDT,M3.2.0/ -2,M11.1.0", "has a minus sign inside a number"},
        {"EST5EDT,M3.-2.0,M11.1.0", "has a minus sign inside a number"},
        // Leap seconds, which the calendar does not count.
        {"right/Europe/Berlin", "names a zone file that counts leap seconds"},
        {"/usr/share/zoneinfo/right/UTC", "names a zone file that counts leap seconds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        auto error = catchSqlError([&] { delete HostZones::zoneForTZ(c.value); });
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->code, -10);
        EXPECT_EQ(error->message.find(std::string("Timezone ") + c.value +
                                      " is not recognized: TZ " + c.reason),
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

namespace {

// A random number generator of a fixed seed.
class Draw {
public:
    explicit Draw(uint64_t seed) : state(seed) {}
    uint64_t next() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return state >> 17;
    }
    int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
    int between(int low, int high) { return low + below(high - low + 1); }
    template <typename T>
    T pick(std::initializer_list<T> values) {
        return values.begin()[below(static_cast<int>(values.size()))];
    }

private:
    uint64_t state;
};

// What the C library's sscanf passes over before a number, now and then:
// blanks and a plus sign.
std::string beforeNumber(Draw& draw) {
    return draw.below(12) == 0 ? draw.pick<const char*>({" ", "+", "\t", "  +", " +"}) : "";
}

// [-]h[:mm[:ss]]; `decorated`: with what sscanf passes over before each
// number, before the hours without a sign only where `blankFirst`.
std::string clockText(Draw& draw, int seconds, bool decorated = false, bool blankFirst = true) {
    std::string out = seconds < 0 ? "-" : "";
    seconds = seconds < 0 ? -seconds : seconds;
    auto before = [&](bool allowed) { return decorated && allowed ? beforeNumber(draw) : ""; };
    out += before(blankFirst || !out.empty()) + std::to_string(seconds / 3600);
    if (seconds % 3600 != 0 || draw.below(4) == 0) {
        char part[16];
        std::snprintf(part, sizeof part, "%02d", seconds / 60 % 60);
        out += ":" + before(true) + part;
        if (seconds % 60 != 0) {
            std::snprintf(part, sizeof part, "%02d", seconds % 60);
            out += ":" + before(true) + part;
        }
    }
    return out;
}

// A change's date: Mm.w.d, Jn or n.
std::string dateText(Draw& draw) {
    switch (draw.below(3)) {
    case 0:
        return "M" + beforeNumber(draw) +
               std::to_string(draw.pick({1, 1, 2, 3, 10, 11, 12, 12, draw.between(1, 12)})) + "." +
               beforeNumber(draw) + std::to_string(draw.between(1, 5)) + "." + beforeNumber(draw) +
               std::to_string(draw.between(0, 6));
    case 1:
        return "J" + std::to_string(draw.pick({1, 2, 58, 59, 60, 364, 365, draw.between(1, 365)}));
    default:
        return std::to_string(draw.pick({0, 1, 58, 59, 60, 364, 365, draw.between(0, 365)}));
    }
}

std::string changeText(Draw& draw) {
    std::string out = dateText(draw);
    if (draw.below(5) != 0) {
        int hours = draw.pick({0, 1, 2, 3, 23, 24, 25, 26, 47, 48, 96, 166, 167, -1, -2, -23,
                               -24, -25, -48, -166, -167, draw.between(-167, 167)});
        int seconds = hours * 3600;
        if (draw.below(4) == 0 && hours > -167 && hours < 167)
            seconds += (hours < 0 ? -1 : 1) * draw.pick({30 * 60, 59 * 60 + 59, draw.between(1, 3599)});
        out += "/" + clockText(draw, seconds, true);
    }
    return out;
}

// A name of 3-5 letters, or of letters and digits in <>.
std::string zoneName(Draw& draw) {
    std::string out;
    int length = draw.between(3, 5);
    bool quoted = draw.below(4) == 0;
    for (int i = 0; i < length; ++i)
        out += quoted && draw.below(3) == 0 ? static_cast<char>('0' + draw.below(10))
                                            : static_cast<char>('A' + draw.below(26));
    return quoted ? "<" + out + ">" : out;
}

// A rule of random names, offsets and changes, with changes near and
// across the year's ends, equal offsets and times up to 167 hours, its
// numbers now and then written with what the C library passes over.
std::string randomRule(Draw& draw) {
    int standard = draw.pick({0, 3600, -3600, 5 * 3600, -9 * 3600, 12 * 3600, -14 * 3600,
                              -24 * 3600, 24 * 3600, draw.between(-24 * 60, 24 * 60) * 60,
                              draw.between(-86400, 86400)});
    std::string rule =
        zoneName(draw) + (standard > 0 ? "+" : "") + clockText(draw, standard, true, standard != 0);
    if (draw.below(10) == 0)
        return rule;
    rule += zoneName(draw);
    switch (draw.below(4)) {
    case 0:
        break;  // an hour ahead
    case 1:
        rule += clockText(draw, standard, true);  // the same offset
        break;
    default: {
        int daylight = standard - draw.pick({3600, -3600, 1800, 7200, draw.between(-86400, 86400)});
        daylight = std::max(-24 * 3600, std::min(24 * 3600, daylight));
        rule += clockText(draw, daylight, true);
    }
    }
    return rule + "," + changeText(draw) + "," + changeText(draw);
}

struct LocalTime {
    long offset;
    bool daylight;
    bool operator==(const LocalTime&) const = default;
};

LocalTime cLibrary(int64_t t) {
    time_t at = static_cast<time_t>(t);
    tm out{};
    localtime_r(&at, &out);
    return {out.tm_gmtoff, out.tm_isdst > 0};
}

LocalTime ours(const icu::BasicTimeZone& zone, int64_t t) {
    int32_t raw = 0, dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    zone.getOffset(static_cast<UDate>(t) * 1000.0, false, raw, dst, status);
    return {(raw + dst) / 1000, dst != 0 && zone.useDaylightTime()};
}

// The first second of a year, UTC.
int64_t yearStartSeconds(int year) {
    tm start{};
    start.tm_year = year - 1900;
    start.tm_mday = 1;
    return timegm(&start);
}

// Instants of the years given where the C library's answer changes (each
// change found to the second, with the seconds before and after it), around
// the years' ends, and between.
std::vector<int64_t> probes(const std::vector<int>& years) {
    std::vector<int64_t> out;
    for (int year : years) {
        int64_t from = yearStartSeconds(year);
        int64_t to = yearStartSeconds(year + 1);
        for (int64_t edge : {from, to})
            for (int64_t d : {-86400 * 7, -86400, -3600, -1, 0, 1, 3600, 86400, 86400 * 7})
                out.push_back(edge + d);
        // Every 61 hours through the year; each change between two looks
        // is narrowed to its second, and every fourth look is kept.
        int64_t step = 61 * 3600;
        int64_t last = from - 7 * 86400;
        LocalTime before = cLibrary(last);
        int looks = 0;
        for (int64_t t = last + step; t < to + 7 * 86400; t += step) {
            LocalTime now = cLibrary(t);
            if (!(now == before)) {
                int64_t low = t - step, high = t;
                while (high - low > 1) {
                    int64_t middle = low + (high - low) / 2;
                    (cLibrary(middle) == before ? low : high) = middle;
                }
                for (int64_t d : {-3600, -1, 0, 1, 3600})
                    out.push_back(high + d);
            }
            if (++looks % 4 == 0)
                out.push_back(t);
            before = now;
        }
    }
    return out;
}

// Sets TZDIR while it lives (unset when null).
class ScopedTZDIR {
public:
    explicit ScopedTZDIR(const char* value) {
        if (const char* old = std::getenv("TZDIR"))
            saved = old;
        put(value);
    }
    ~ScopedTZDIR() { put(saved ? saved->c_str() : nullptr); }
    ScopedTZDIR(const ScopedTZDIR&) = delete;
    ScopedTZDIR& operator=(const ScopedTZDIR&) = delete;

private:
    static void put(const char* value) {
        if (value)
            setenv("TZDIR", value, 1);
        else
            unsetenv("TZDIR");
        tzset();
    }
    std::optional<std::string> saved;
};

// Whether the session zone gives the C library's local times of the TZ
// value from the year given through 2099; the first instants where not.
void expectTheCLibrarysTimes(const std::string& value, const std::string& zone, int since) {
    std::vector<int> years;
    for (int year = since; year < 2100; year += 1 + (year * 7) % 13)
        years.push_back(year);
    std::vector<int64_t> times;
    std::vector<long> offsets[2];
    for (int i = 0; i < 2; ++i) {
        // The zone as the database has it: the server's reading.
        ScopedTZDIR database(i == 0 ? std::getenv("TZDIR") : nullptr);
        ScopedTZ tz(i == 0 ? value.c_str() : zone.c_str());
        if (i == 0)
            times = probes(years);
        for (int64_t t : times)
            offsets[i].push_back(cLibrary(t).offset);
    }
    int differ = 0;
    for (size_t k = 0; k < times.size(); ++k)
        if (offsets[0][k] != offsets[1][k] && ++differ <= 5)
            ADD_FAILURE() << "at " << times[k] << ": TZ " << offsets[0][k] << ", " << zone << " "
                          << offsets[1][k];
}


}  // namespace

// Thousands of rules of a fixed seed against the C library, every instant
// probed from 1971 to 2200; the zone's previous and next transitions are
// asked too, where ICU's yearly rules once looped. Rules the C library would
// pass over in part are refused instead; none of these are.
TEST(HostZonesTest, GeneratedRulesGiveTheCLibrarysTime) {
    Draw draw(20261215);
    int rules = 0, refused = 0, differ = 0;
    for (int i = 0; i < 2000; ++i) {
        std::string rule = randomRule(draw);
        std::string problem;
        std::unique_ptr<icu::BasicTimeZone> zone(HostZones::parseRule(rule.c_str(), problem));
        if (!zone) {
            ++refused;
            ADD_FAILURE() << rule << ": " << problem;
            continue;
        }
        ++rules;
        std::vector<int> years{1971, draw.between(1972, 2037), 2038, draw.between(2039, 2199),
                               2200};
        ScopedTZ tz(rule.c_str());
        for (int64_t t : probes(years)) {
            if (t < 31536000 || t >= 7289654400)  // 1971 to 2200
                continue;
            LocalTime expected = cLibrary(t), found = ours(*zone, t);
            if (!(found == expected) && ++differ <= 10)
                ADD_FAILURE() << "TZ='" << rule << "' at " << t << ": C library "
                              << expected.offset << (expected.daylight ? " daylight" : "")
                              << ", here " << found.offset << (found.daylight ? " daylight" : "");
        }
        icu::TimeZoneTransition transition;
        UDate at = static_cast<UDate>(draw.between(0, 2000000000)) * 3000.0;
        if (zone->getPreviousTransition(at, true, transition)) {
            EXPECT_LE(transition.getTime(), at) << rule;
        }
        if (zone->getNextTransition(at, false, transition)) {
            EXPECT_GT(transition.getTime(), at) << rule;
        }
    }
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(differ, 0);
    EXPECT_EQ(rules, 2000);
}

namespace {

// A rule of offsets past 24 hours either way (up to 24:59:59, and daylight
// time an hour past that), its changes as any rule's.
std::string farRule(Draw& draw) {
    int standard = (draw.below(2) == 0 ? -1 : 1) *
                   (24 * 3600 + draw.pick({59 * 60, 59 * 60 + 59, 1, draw.between(1, 3599)}));
    std::string rule = zoneName(draw) + (standard > 0 ? "+" : "") + clockText(draw, standard);
    if (draw.below(10) == 0)
        return rule;
    rule += zoneName(draw);
    if (draw.below(3) != 0) {
        int daylight =
            draw.pick({standard - 3600, standard + 3600, standard, draw.between(-89999, 89999)});
        rule += clockText(draw, std::max(-89999, std::min(89999, daylight)));
    }
    return rule + "," + changeText(draw) + "," + changeText(draw);
}

// A rule whose two changes lie closer together than the offsets they move:
// the same date (or the next day, written so), times that differ by the
// saving and less than it again.
std::string closeRule(Draw& draw) {
    int standard = draw.pick({0, 3600, -7200, 5 * 3600, -9 * 3600, draw.between(-86400, 86400)});
    int saving = draw.pick({3600, 3600, -3600, 1800, 7200, draw.between(-43200, 43200)});
    if (saving == 0)
        saving = 60;
    std::string rule =
        zoneName(draw) + (standard > 0 ? "+" : "") + clockText(draw, standard) + zoneName(draw);
    int daylight = standard - saving;  // POSIX offsets count west
    if (!(saving == 3600 && draw.below(2) == 0))
        rule += clockText(draw, std::max(-89999, std::min(89999, daylight)));
    else
        daylight = standard - 3600;
    saving = standard - daylight;
    // The end (in daylight time) comes `gap` seconds after the start (in
    // standard time); |gap| < |saving| puts both within the hour they move.
    int reach = std::abs(saving);
    int gap = draw.pick({0, 1, -1, reach - 1, 1 - reach, draw.between(-reach, reach)});
    int start = draw.between(-100, 100) * 3600 + draw.between(0, 3599);
    int end = start + saving + gap;
    std::string date = dateText(draw);
    std::string endDate = date;
    if (date[0] == 'J' && date != "J365" && draw.below(2) == 0) {
        endDate = "J" + std::to_string(std::stoi(date.substr(1)) + 1);
        end -= 86400;
    }
    return rule + "," + date + "/" + clockText(draw, start) + "," + endDate + "/" +
           clockText(draw, end);
}

// The latest instant the C library shows at the local time `local` (its
// fields as UTC seconds), with one of the offsets given; none in a gap.
std::optional<int64_t> cLibraryInstant(int64_t local, const std::set<long>& offsets) {
    std::optional<int64_t> latest;
    for (long offset : offsets)
        if (cLibrary(local - offset).offset == offset && (!latest || local - offset > *latest))
            latest = local - offset;
    return latest;
}

}  // namespace

// Rules of offsets past 24 hours and rules whose changes lie closer together
// than the offsets they move, against the C library both ways: the session
// calendar and the civil clock give its local time at each instant probed,
// and turn the local times around each change (in both offsets) into its
// instant, the later where two show it, an error where none does.
TEST(HostZonesTest, FarOffsetsAndCloseChangesGiveTheCLibrarysInstants) {
    Draw draw(20270101);
    // The last: 30 minutes of standard time in years whose third Sunday of
    // March is the 15th (2026), days of it in others.
    std::vector<std::string> rules{"AAA24:59BBB23:59,M3.2.0,M11.1.0",
                                   "bIVb-2jvgU,M12.4.2/25:03:03,M12.4.2/25:03:04",
                                   "ABC5DEF,M3.3.0/-22:30,J73/2"};
    for (int i = 0; i < 100; ++i) {
        rules.push_back(farRule(draw));
        rules.push_back(closeRule(draw));
    }
    int differ = 0;
    size_t compared = 0;
    for (const std::string& rule : rules) {
        SCOPED_TRACE("TZ='" + rule + "'");
        std::string problem;
        auto* parsed = HostZones::parseRule(rule.c_str(), problem);
        ASSERT_NE(parsed, nullptr) << problem;
        SharedZone zone{std::shared_ptr<const icu::BasicTimeZone>(parsed)};
        std::unique_ptr<KelCalendar> calendar(DateUtils::createCalendar(zone));
        CivilClock clock(calendar.get());
        std::vector<int> years{1971, 2026, draw.between(2027, 2199)};
        ScopedTZ tz(rule.c_str());
        std::vector<int64_t> times = probes(years);
        // The zone's own changes too, where the C library's may lie too close
        // together to be seen between two looks.
        for (int year : years) {
            icu::TimeZoneTransition next;
            UDate at = static_cast<UDate>(yearStartSeconds(year)) * 1000.0;
            while (zone.getNextTransition(at, false, next) &&
                   next.getTime() < static_cast<UDate>(yearStartSeconds(year + 1)) * 1000.0) {
                at = next.getTime();
                for (int64_t d : {-1, 0, 1})
                    times.push_back(static_cast<int64_t>(at / 1000) + d);
            }
        }
        // 1971 to 2200, and local times of their offsets inside it too.
        std::erase_if(times, [](int64_t t) {
            return t < yearStartSeconds(1971) + 2 * 86400 ||
                   t >= yearStartSeconds(2200) - 2 * 86400;
        });
        std::set<long> offsets;
        for (int64_t t : times)
            offsets.insert(cLibrary(t).offset);
        for (int64_t t : times) {
            std::string difference = fieldsDiffer(calendar.get(), clock, t);
            if (!difference.empty() && ++differ <= 10)
                ADD_FAILURE() << difference;
            for (long offset : offsets) {
                int64_t local = t + offset;
                std::optional<int64_t> expected = cLibraryInstant(local, offsets);
                time_t shown = static_cast<time_t>(local);
                tm wall{};
                gmtime_r(&shown, &wall);
                std::optional<int64_t> byCalendar, byClock;
                catchSqlError([&] { byCalendar = DateUtils::mktime(calendar.get(), wall); });
                catchSqlError([&] { byClock = clock.mktime(wall); });
                ++compared;
                if ((byCalendar != expected || byClock != expected) && ++differ <= 10)
                    ADD_FAILURE() << "local " << fields(wall) << ": C library "
                                  << (expected ? std::to_string(*expected) : "none")
                                  << ", calendar "
                                  << (byCalendar ? std::to_string(*byCalendar) : "error")
                                  << ", clock " << (byClock ? std::to_string(*byClock) : "error");
            }
        }
    }
    EXPECT_EQ(differ, 0);
    EXPECT_GT(compared, 30000u);
}

namespace {

void putBig(std::string& out, uint64_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A zone file (version 2) of the transitions, types and closing rule given.
std::string zoneFile(const std::vector<int64_t>& times, const std::vector<uint8_t>& typeOf,
                     const std::vector<HostZones::LocalType>& types, const std::string& footer) {
    std::string chars;
    std::vector<size_t> at;
    for (const auto& type : types) {
        at.push_back(chars.size());
        chars += type.abbreviation + '\0';
    }
    std::string out;
    for (int timeSize : {4, 8}) {
        out += "TZif2";
        out.append(15, '\0');
        for (size_t count : {size_t{0}, size_t{0}, size_t{0}, times.size(), types.size(), chars.size()})
            putBig(out, count, 4);
        for (int64_t t : times)
            putBig(out, static_cast<uint64_t>(t), timeSize);
        for (uint8_t type : typeOf)
            out += static_cast<char>(type);
        for (size_t i = 0; i < types.size(); ++i) {
            putBig(out, static_cast<uint32_t>(types[i].offset), 4);
            out += static_cast<char>(types[i].daylight ? 1 : 0);
            out += static_cast<char>(at[i]);
        }
        out += chars;
    }
    return out + "\n" + footer + "\n";
}

// A directory of its own under the system's temporary one, removed at the end.
class ScratchDirectory {
public:
    ScratchDirectory()
        : path(std::filesystem::temp_directory_path() /
               ("hostzones-" + std::to_string(getpid()))) {
        std::filesystem::create_directories(path);
    }
    ~ScratchDirectory() { std::filesystem::remove_all(path); }
    std::string directory() const { return path.string(); }
    std::string write(const std::string& name, const std::string& bytes) const {
        std::string file = (path / name).string();
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }

private:
    std::filesystem::path path;
};

}  // namespace

// Zone files anywhere (a copied /etc/localtime) are read as the database's
// own are: a copy takes the name of the database zone of the same bytes, any
// other file its path; from the last transition on the closing rule decides,
// as the C library has it. A session under any of them uses a database zone:
// the copy's own, else the closest in history.
TEST(HostZonesTest, ZoneFilesOutsideTheDatabaseGiveTheCLibrarysZone) {
    ScratchDirectory scratch;
    std::vector<unsigned char> berlin = fileBytes("/usr/share/zoneinfo/Europe/Berlin");
    const std::string copy =
        scratch.write("localtime", std::string(berlin.begin(), berlin.end()));
    // The table's last type is EST; the closing rule says three hours east.
    const std::string disagreeing = scratch.write(
        "disagreeing", zoneFile({946684800}, {0}, {{-18000, false, "EST"}}, "<+03>-3"));
    // zic's all-year daylight time, which the C library ends for the first
    // hours of each year: no database zone gives those.
    const std::string allYear = scratch.write(
        "all-year", zoneFile({1262304000}, {1}, {{-18000, false, "EST"}, {-14400, true, "EDT"}},
                             "EST5EDT,0/0,J365/25"));
    // No transitions: the C library keeps the one type for good and reads
    // no closing rule, whatever it says.
    const std::string unchanging =
        scratch.write("unchanging", zoneFile({}, {}, {{0, false, "-00"}}, "MSK-3"));
    const std::string crossing = scratch.write(
        "crossing", zoneFile({1262304000}, {0}, {{-18000, false, "ABC"}, {-14400, true, "DEF"}},
                             "ABC5DEF,M12.5.6/167,M1.1.0/-167"));
    // Berlin's file with daylight time ending an hour later from 2038 on:
    // no database zone gives its times then.
    std::string own(berlin.begin(), berlin.end());
    own[own.rfind("M10.5.0/3") + 8] = '4';
    const std::string edited = scratch.write("berlin-edited", own);
    // Berlin's changes through 2037 without the closing rule: its first
    // part alone (version 1), and the whole file with an empty closing rule.
    // Past the last change such a file keeps standard time for good, which
    // says nothing of the zone: Berlin gives every change it lists.
    const size_t firstPart = 44 + 5 * getU32(berlin, 32) + 6 * getU32(berlin, 36) +
                             getU32(berlin, 40) + 8 * getU32(berlin, 28) + getU32(berlin, 24) +
                             getU32(berlin, 20);
    std::string versionOne(berlin.begin(), berlin.begin() + static_cast<ptrdiff_t>(firstPart));
    versionOne[4] = '\0';
    const std::string cut = scratch.write("berlin-v1", versionOne);
    std::string noRule(berlin.begin(), berlin.end());
    noRule.erase(noRule.rfind('\n', noRule.size() - 2) + 1, std::string::npos);
    const std::string unruled = scratch.write("berlin-no-rule", noRule + "\n");
    struct Case {
        std::string value;
        std::string id;       // the zone's ID
        std::string session;  // the zone a session uses, and its server; empty: refused
    };
    const Case cases[] = {
        {copy, "Europe/Berlin", "Europe/Berlin"},
        {":" + copy, "Europe/Berlin", "Europe/Berlin"},
        {edited, edited, ""},
        {cut, cut, "Europe/Berlin"},
        {unruled, unruled, "Europe/Berlin"},
        {disagreeing, disagreeing, "Antarctica/Syowa"},
        {allYear, allYear, ""},
        {crossing, crossing, "Etc/GMT+5"},
        {unchanging, unchanging, "Etc/GMT"},
    };
    std::vector<int64_t> times = instants();
    for (const Case& c : cases) {
        SCOPED_TRACE("TZ='" + c.value + "'");
        std::unique_ptr<icu::TimeZone> zone(HostZones::zoneForTZ(c.value.c_str()));
        ASSERT_NE(zone, nullptr);
        String id;
        EXPECT_EQ(DateUtils::getTimeZoneId(id, zone.get()).getString(), c.id);
        if (c.session.empty()) {
            auto error = catchSqlError([&] { HostZones::sessionName(c.id.c_str()); });
            ASSERT_TRUE(error.has_value());
            EXPECT_NE(error->message.find("TZ gives local times that no zone of "
                                          "/usr/share/zoneinfo gives from now on"),
                      std::string::npos)
                << error->message;
        } else {
            std::string session = HostZones::sessionName(c.id.c_str());
            EXPECT_EQ(session, c.session);
            // To the file's last change where it has no closing rule.
            if (c.value != cut && c.value != unruled)
                expectTheCLibrarysTimes(c.value, session, 2026);
        }
        std::unique_ptr<KelCalendar> calendar(DateUtils::createCalendar(*zone));
        ScopedTZ tz(c.value.c_str());
        int differ = 0;
        for (int64_t t : times) {
            time_t at = static_cast<time_t>(t);
            tm glibc{}, here{};
            localtime_r(&at, &glibc);
            DateUtils::toTm(calendar.get(), t, here);
            if (fields(here) != fields(glibc) && ++differ <= 5)
                ADD_FAILURE() << "at " << t << ": C library " << fields(glibc) << ", here "
                              << fields(here);
        }
    }
}

// A zone file is read through the descriptor that was checked: a path that
// another thread keeps swapping with a FIFO gives its zone or is refused,
// and no read waits for a writer.
TEST(HostZonesTest, APathSwappedWithAFifoIsNeverWaitedOn) {
    ScratchDirectory scratch;
    // A zone quick to read, so that reads come often.
    const std::string zone =
        scratch.write("zone", zoneFile({}, {}, {{3660, false, "ABC"}}, "<+0101>-1:01"));
    const std::string fifo = zone + "-fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    delete HostZones::zoneForTZ(zone.c_str());  // the database's files, scanned once
    std::atomic<bool> stop{false}, done{false};
    std::atomic<int> reads{0}, refusals{0};
    std::thread reader([&] {
        while (!stop) {
            if (catchSqlError([&] { delete HostZones::zoneForTZ(zone.c_str()); }))
                ++refusals;
            ++reads;
        }
        done = true;
    });
    using Clock = std::chrono::steady_clock;
    auto start = Clock::now();
    while (Clock::now() < start + std::chrono::milliseconds(300) ||
           (reads < 20 && Clock::now() < start + std::chrono::seconds(5)))
        if (renameat2(AT_FDCWD, zone.c_str(), AT_FDCWD, fifo.c_str(), RENAME_EXCHANGE) != 0) {
            ADD_FAILURE() << "renameat2: " << std::strerror(errno);
            break;
        }
    stop = true;
    for (auto until = Clock::now() + std::chrono::seconds(10); !done && Clock::now() < until;)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!done) {
        ADD_FAILURE() << "a read waits for a writer of the FIFO";
        // Its writer, opened and closed: the read ends.
        for (const std::string& path : {zone, fifo}) {
            int writer = open(path.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                close(writer);
        }
    }
    reader.join();
    EXPECT_GT(reads - refusals, 0);
}

// A session under a rule uses the database zone closest to it in history,
// which a server reads too: its UTC offset agrees with the rule from the
// earliest instant on (IST-5:30 is Kolkata, whose offset has not changed
// since 1945, not Colombo, at +06:30 and +06:00 from 1996 to 2006), and from
// then on gives the C library's local time of the rule. A rule no database
// zone follows from now on is refused, never given another zone's times.
TEST(HostZonesTest, SessionsUseTheDatabaseZoneClosestInHistory) {
    struct Case {
        const char* id;
        const char* session;
        int since;  // the year from which the zone gives glibc's times of the rule
    };
    const Case cases[] = {
        {"JST-9", "Etc/GMT-9", 1900},
        {"<-03>3", "Etc/GMT+3", 1900},
        {"<-05>5", "Etc/GMT+5", 1900},  // before EST, fixed as well, first by name
        {"EST5", "EST", 1900},          // named as its standard time
        {"UTC0", "UTC", 1900},
        {"IST-5:30", "Asia/Kolkata", 1946},
        {"<+0545>-5:45", "Asia/Kathmandu", 1987},
        {"<-02>2<-01>,M3.5.0/-1,M10.5.0/0", "America/Nuuk", 2024},
        {"EST5EDT,M3.2.0,M11.1.0", "America/New_York", 2007},
        {"EST5EDT,M3.2.0/2,M11.1.0", "America/New_York", 2007},
        {"XYZ5ABC,M3.2.0,M11.1.0/2:00", "America/New_York", 2007},
        {"CET-1CEST,M3.5.0,M10.5.0/3", "Europe/Malta", 1997},
        {"AEST-10AEDT,M10.1.0,M4.1.0/3", "Australia/Hobart", 2008},
        {"Europe/Berlin", "Europe/Berlin", 1900},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::string name = HostZones::sessionName(c.id);
        EXPECT_EQ(name, c.session);
        EXPECT_TRUE(std::filesystem::is_regular_file("/usr/share/zoneinfo/" + name)) << name;
        expectTheCLibrarysTimes(c.id, name, c.since);
    }
    // Offsets no zone has (+15:00, +13:45 all year, -11:51), daylight time
    // 16 hours out, or nearly all year: the closest zone would show other
    // times, an hour a day or a year or more.
    for (const char* id : {"XXX-15", "<+1345>-13:45", "<O9o>+16LJazh16,M10.2.4/97,J365/138",
                           "UoQb11:51RkJ,M10.4.2,M10.4.4", "ABC5DEF,J1/0,J365/25"}) {
        SCOPED_TRACE(id);
        auto error = catchSqlError([&] { HostZones::sessionName(id); });
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->code, -10);
        EXPECT_EQ(error->message, std::string("Timezone ") + id +
                                      " is not recognized: TZ gives local times that no zone of "
                                      "/usr/share/zoneinfo gives from now on, and a session goes "
                                      "by a zone of the database, which the server reads too; set "
                                      "TZ to a zone name of /usr/share/zoneinfo (such as "
                                      "Europe/Berlin), a POSIX rule (such as "
                                      "CET-1CEST,M3.5.0,M10.5.0/3), or unset it");
    }
    // Past the directories and names a process keeps, each is found anew.
    for (int i = 1; i <= 6; ++i) {
        ScopedTZDIR directory(
            ("/usr/share/zoneinfo" + std::string(static_cast<size_t>(i), '/')).c_str());
        EXPECT_EQ(HostZones::sessionName("IST-5:30"), "Asia/Kolkata");
    }
}

// The offsets a zone of ICU's own data gives over [from, to), as
// HostZones::offsetHistory gives a file's.
HostZones::OffsetHistory icuOffsets(const std::string& name, int64_t from, int64_t to) {
    std::unique_ptr<icu::TimeZone> made(
        icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(name)));
    const auto* zone = dynamic_cast<const icu::BasicTimeZone*>(made.get());
    if (!zone)
        return {};
    UErrorCode status = U_ZERO_ERROR;
    int32_t raw = 0, saving = 0;
    zone->getOffset(static_cast<UDate>(from) * 1000.0, false, raw, saving, status);
    HostZones::OffsetHistory out{{from, (raw + saving) / 1000}};
    icu::TimeZoneTransition transition;
    for (UDate at = static_cast<UDate>(from) * 1000.0;
         zone->getNextTransition(at, false, transition) &&
         transition.getTime() < static_cast<UDate>(to) * 1000.0;) {
        at = transition.getTime();
        const int32_t offset =
            (transition.getTo()->getRawOffset() + transition.getTo()->getDSTSavings()) / 1000;
        if (offset != out.back().second)
            out.emplace_back(static_cast<int64_t>(at / 1000.0), offset);
    }
    return out;
}

// Whether the local times a session shows without a zone database (ICU's
// zone of its name) are the server's (the database's file of that name)
// from 1900 through 2021, before ICU's data (2022) was made.
void expectOneHistory(const std::string& zone) {
    const int64_t from = -2208988800, to = 1640995200;
    std::vector<unsigned char> bytes = fileBytes(("/usr/share/zoneinfo/" + zone).c_str());
    HostZones::ZoneData data;
    ASSERT_TRUE(HostZones::readZoneFile(bytes.data(), bytes.size(), data)) << zone;
    EXPECT_EQ(icuOffsets(zone, from, to), HostZones::offsetHistory(data, from, to)) << zone;
}

// A refusal on a host without a zone database: it says so, and what works.
std::string refusedWithoutADatabase(const std::string& value, const std::string& reason,
                                    const std::string& directory) {
    return "Timezone " + value + " is not recognized: TZ " + reason +
           noZoneDatabaseAdvice(directory);
}

// Without a zone database (a container without tzdata), ICU's zones stand
// in for its files: a rule or a zone file elsewhere gets one that gives its
// times from now on, or is refused saying why. ICU's data is of its release,
// so an offset is taken as an Etc/ zone and a rule as the zone it names
// where they agree from now on: a copy of Urumqi's file is Etc/GMT-6, not
// Antarctica/Vostok, which ICU still has at +06 and the server at +05. The
// zone is one ICU keeps a history under, never a link to it: ICU has
// Guernsey's and McMurdo's names as links to London and Auckland, whose
// pasts they have of their own in the server's database.
TEST(HostZonesTest, SessionsWithoutAZoneDatabase) {
    ScratchDirectory empty;
    auto copyOf = [&](const char* zone, const char* name) {
        std::vector<unsigned char> bytes =
            fileBytes(("/usr/share/zoneinfo/" + std::string(zone)).c_str());
        return empty.write(name, std::string(bytes.begin(), bytes.end()));
    };
    const std::string urumqi = copyOf("Asia/Urumqi", "urumqi"),
                      london = copyOf("Europe/London", "london"),
                      auckland = copyOf("Pacific/Auckland", "auckland");
    const std::string none = empty.directory() + "/none";
    std::filesystem::create_directory(none);
    ScopedTZDIR noDatabase(none.c_str());
    struct Case {
        std::string id;
        const char* session;
        int since;
    };
    const Case cases[] = {
        {"JST-9", "Etc/GMT-9", 1900},
        {"<-05>5", "Etc/GMT+5", 1900},
        {"IST-5:30", "Asia/Kolkata", 1946},
        {"EST5EDT,M3.2.0,M11.1.0", "EST5EDT", 2007},
        {"CET-1CEST,M3.5.0,M10.5.0/3", "CET", 1997},
        {"GMT0BST,M3.5.0/1,M10.5.0", "Europe/London", 1996},
        {"NZST-12NZDT,M9.5.0,M4.1.0/3", "Pacific/Auckland", 2008},
        {urumqi, "Etc/GMT-6", 1980},
        {london, "Europe/London", 1900},
        {auckland, "Pacific/Auckland", 1900},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::string name = HostZones::sessionName(c.id.c_str());
        EXPECT_EQ(name, c.session);
        expectTheCLibrarysTimes(c.id, name, c.since);
        expectOneHistory(name);
    }
    for (const char* id : {"XXX-15", "<+1345>-13:45"}) {
        SCOPED_TRACE(id);
        auto error = catchSqlError([&] { HostZones::sessionName(id); });
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->code, -10);
        EXPECT_EQ(error->message,
                  refusedWithoutADatabase(id,
                                          "gives local times that none of ICU's zones gives from "
                                          "now on, and a session goes by a zone of the database, "
                                          "which the server reads too",
                                          none));
    }
}

// Without a zone database, a name of the database is ICU's zone of it, as
// the user asked (the C library's UTC there is its own fallback); the server
// is told the zone ICU keeps its history under, which the server's database
// gives the same history: the name itself, or for a link of ICU's (Reykjavik
// and Accra are Abidjan there, Guernsey London, Oslo Berlin) its zone. ICU's
// own names, which no zone database holds, are refused.
TEST(HostZonesTest, NamesWithoutAZoneDatabase) {
    ScratchDirectory empty;
    const std::string none = empty.directory() + "/none";
    std::filesystem::create_directory(none);
    ScopedTZDIR noDatabase(none.c_str());
    struct Case {
        const char* value;
        const char* host;     // the host zone's ID
        const char* session;  // the zone the server is told
    };
    const Case cases[] = {
        {"Europe/Berlin", "Europe/Berlin", "Europe/Berlin"},
        {"America/New_York", "America/New_York", "America/New_York"},
        {":Asia/Kolkata", "Asia/Kolkata", "Asia/Kolkata"},
        {"Asia/Calcutta", "Asia/Calcutta", "Asia/Kolkata"},
        {"Atlantic/Reykjavik", "Atlantic/Reykjavik", "Africa/Abidjan"},
        {"Africa/Accra", "Africa/Accra", "Africa/Abidjan"},
        {"Europe/Guernsey", "Europe/Guernsey", "Europe/London"},
        {"Antarctica/McMurdo", "Antarctica/McMurdo", "Pacific/Auckland"},
        {"Europe/Oslo", "Europe/Oslo", "Europe/Berlin"},
        {"Africa/Abidjan", "Africa/Abidjan", "Africa/Abidjan"},
        {"EST5EDT", "EST5EDT", "EST5EDT"},
        {"UTC", "UTC", "Etc/UTC"},
        {"Zulu", "Zulu", "Etc/UTC"},
        {"GMT", "GMT", "Etc/GMT"},
        {"", "UTC", "Etc/UTC"},
        {":", "UTC", "Etc/UTC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        std::unique_ptr<icu::TimeZone> zone(HostZones::zoneForTZ(c.value));
        ASSERT_NE(zone, nullptr);
        String id;
        DateUtils::getTimeZoneId(id, zone.get());
        EXPECT_EQ(id.getString(), std::string(c.host));
        EXPECT_EQ(HostZones::sessionName(id.getString()), c.session);
        expectOneHistory(c.session);
    }
    // Names giving UTC, and EST5EDT (the C library's fallback US changes
    // without a posixrules file), also give the C library's times from now on.
    for (const char* value : {"UTC", "", "Africa/Abidjan", "EST5EDT"}) {
        SCOPED_TRACE(value);
        std::unique_ptr<icu::TimeZone> zone(HostZones::zoneForTZ(value));
        std::unique_ptr<KelCalendar> calendar(DateUtils::createCalendar(*zone));
        CivilClock clock(calendar.get());
        ScopedTZ tz(value);
        int differ = 0;
        for (int64_t t = std::time(nullptr); t < 4102444800; t += 86400 * 5 + 3607) {
            std::string difference = fieldsDiffer(calendar.get(), clock, t);
            if (!difference.empty() && ++differ <= 5)
                ADD_FAILURE() << difference;
        }
    }
    // Each of ICU's names opens where the database has a file of it, as a
    // zone whose history is the session zone's; the others are ICU's own
    // (PST, IST, SystemV/PST8, US/Pacific-New) and refused.
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::StringEnumeration> ids(
        icu::TimeZone::createTimeZoneIDEnumeration(UCAL_ZONE_TYPE_ANY, nullptr, nullptr, status));
    ASSERT_TRUE(U_SUCCESS(status));
    size_t opened = 0, refused = 0;
    int32_t length = 0;
    for (const char* name = ids->next(&length, status); name; name = ids->next(&length, status)) {
        SCOPED_TRACE(name);
        auto error = catchSqlError([&] {
            std::unique_ptr<icu::TimeZone> zone(HostZones::zoneForTZ(name));
            const std::string session = HostZones::sessionName(name);
            EXPECT_EQ(HostZones::sessionName(session.c_str()), session);
            EXPECT_EQ(icuOffsets(name, -2208988800, 4102444800),
                      icuOffsets(session, -2208988800, 4102444800))
                << session;
        });
        const bool inDatabase =
            std::filesystem::is_regular_file(std::filesystem::path("/usr/share/zoneinfo") / name);
        EXPECT_EQ(!error.has_value(), inDatabase);
        if (error) {
            EXPECT_EQ(error->message,
                      refusedWithoutADatabase(name, "is no zone name nor a POSIX rule", none));
        }
        ++(error ? refused : opened);
    }
    EXPECT_GT(opened, 550u);
    EXPECT_GT(refused, 30u);
    for (const char* value :
         {"PST", "IST", "BST", "CTT", "SystemV/PST8", "US/Pacific-New", "Foo/Bar"}) {
        SCOPED_TRACE(value);
        auto error = catchSqlError([&] { delete HostZones::zoneForTZ(value); });
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->code, -10);
        EXPECT_EQ(error->message,
                  refusedWithoutADatabase(value, "is no zone name nor a POSIX rule", none));
    }
}

// The offsets by which zones read elsewhere are compared with the database's
// are zoneinfo's for every database zone from 1900 through 2099 (around each
// of its changes, and every change here is one of its), and the C library's
// for rules from 1971 on (before 1970 it gives a rule's standard time all year).
TEST(HostZonesTest, OffsetHistoriesAreZoneinfosAndTheCLibrarys) {
    const int64_t from = -2208988800, to = 4102444800;  // 1900-2099
    auto offsetAt = [](const HostZones::OffsetHistory& history, int64_t t) {
        auto after = std::upper_bound(history.begin(), history.end(), t,
                                      [](int64_t v, const auto& step) { return v < step.first; });
        return std::prev(after)->second;
    };
    // every_zone.txt: "Z zone", then "epoch dst YYYY-MM-DD HH:MM:SS" lines.
    std::string zone;
    HostZones::OffsetHistory history;
    std::set<int64_t> listed;
    size_t zones = 0;
    int differ = 0;
    auto allListed = [&] {
        for (size_t k = 1; k < history.size(); ++k)
            if (!listed.count(history[k].first) && ++differ <= 5)
                ADD_FAILURE() << zone << " changes at " << history[k].first << ", zoneinfo not";
    };
    for (const std::string& line : readDateTable("every_zone.txt")) {
        if (line.compare(0, 2, "Z ") == 0) {
            allListed();
            zone = line.substr(2);
            std::vector<unsigned char> bytes = fileBytes(("/usr/share/zoneinfo/" + zone).c_str());
            HostZones::ZoneData data;
            ASSERT_TRUE(HostZones::readZoneFile(bytes.data(), bytes.size(), data)) << zone;
            history = HostZones::offsetHistory(data, from, to);
            ASSERT_FALSE(history.empty()) << zone;
            EXPECT_EQ(history.front().first, from);
            listed.clear();
            ++zones;
            continue;
        }
        std::istringstream in(line);
        int64_t epoch = 0;
        int dst = 0;
        tm local{};
        char dash = 0, colon = 0;
        in >> epoch >> dst >> local.tm_year >> dash >> local.tm_mon >> dash >> local.tm_mday >>
            local.tm_hour >> colon >> local.tm_min >> colon >> local.tm_sec;
        listed.insert(epoch);
        local.tm_year -= 1900;
        local.tm_mon -= 1;
        long offset = static_cast<long>(timegm(&local) - epoch);
        if (epoch >= from && epoch < to && offsetAt(history, epoch) != offset && ++differ <= 5)
            ADD_FAILURE() << zone << " at " << epoch << ": zoneinfo " << offset << ", here "
                          << offsetAt(history, epoch);
    }
    allListed();
    EXPECT_GT(zones, 500u);
    auto check = [&](const HostZones::OffsetHistory& rule, int64_t start) {
        for (size_t k = 0; k < rule.size(); ++k) {
            for (int64_t t : {rule[k].first - 1, rule[k].first})
                if (t >= start && cLibrary(t).offset != offsetAt(rule, t) && ++differ <= 5)
                    ADD_FAILURE() << "at " << t << ": C library " << cLibrary(t).offset
                                  << ", here " << offsetAt(rule, t);
        }
        for (int64_t t = start; t < to; t += 61 * 86400)
            if (cLibrary(t).offset != offsetAt(rule, t) && ++differ <= 5)
                ADD_FAILURE() << "at " << t << ": C library " << cLibrary(t).offset << ", here "
                              << offsetAt(rule, t);
    };
    for (const char* rule : {"IST-5:30", "CET-1CEST,M3.5.0,M10.5.0/3", "EST5EDT,J1/0,J365/25",
                             "AEST-10AEDT,M10.1.0,M4.1.0/3", "ABC5DEF,M12.5.6/167,M1.1.0/-167",
                             "<-02>2<-01>,M3.5.0/-1,M10.5.0/0", "CET-1CEST,59,300"}) {
        SCOPED_TRACE(rule);
        HostZones::ZoneData data;
        data.types.push_back(HostZones::LocalType{});
        data.footer = rule;
        ScopedTZ tz(rule);
        check(HostZones::offsetHistory(data, from, to), 31536000);
    }
}
