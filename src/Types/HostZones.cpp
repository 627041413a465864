// HostZones: zone files and POSIX TZ rules made into ICU rule-based zones.
#include "Types/HostZones.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <tuple>

#include <unicode/dtrule.h>
#include <unicode/rbtz.h>
#include <unicode/timezone.h>
#include <unicode/tzrule.h>

#include "Foundation/SQLError.h"

namespace HostZones {
namespace {

constexpr int64_t SecondsPerHour = 3600;
// Transitions before this (about 34,000 years back) are kept as the zone's
// first state: they only mark the start of time in the file. Those as far
// ahead are dropped.
constexpr int64_t EarliestKept = -(int64_t{1} << 40);
// The largest zone file read; the real ones are a few kilobytes.
constexpr size_t LargestFile = 1 << 20;
// The most transitions a zone may list: the real ones list a few hundred,
// and ICU's rule-based zone takes time quadratic in their count.
constexpr uint32_t MostTransitions = 4000;

// The session zone of a file or rule. ICU's calendars report a daylight flag
// only for zones whose useDaylightTime() holds, which a rule-based zone
// answers from today's rules; the file's zones report each instant's own
// flag, so this one holds for a zone that ever kept daylight time.
class HostTimeZone : public icu::RuleBasedTimeZone {
public:
    HostTimeZone(const icu::UnicodeString& id, icu::InitialTimeZoneRule* initial, bool usesDaylight)
        : icu::RuleBasedTimeZone(id, initial), everDaylight(usesDaylight) {}
    HostTimeZone(const HostTimeZone& other) = default;
    HostTimeZone* clone() const override { return new HostTimeZone(*this); }
    UBool useDaylightTime() const override { return everDaylight; }
    UClassID getDynamicClassID() const override { return getStaticClassID(); }
    static UClassID getStaticClassID() {
        static char classId = 0;
        return &classId;
    }

private:
    bool everDaylight;  // whether any of the zone's rules has a daylight saving
};

class Bytes {
public:
    Bytes(const unsigned char* data, size_t size) : data(data), size(size) {}
    bool has(uint64_t count) const { return count <= size - at; }
    uint32_t u32() {
        uint32_t v = (uint32_t{data[at]} << 24) | (uint32_t{data[at + 1]} << 16) |
                     (uint32_t{data[at + 2]} << 8) | data[at + 3];
        at += 4;
        return v;
    }
    int64_t i64() {
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i)
            v = (v << 8) | data[at + i];
        at += 8;
        return static_cast<int64_t>(v);
    }
    uint8_t u8() { return data[at++]; }
    void skip(uint64_t count) { at += static_cast<size_t>(count); }
    const unsigned char* here() const { return data + at; }
    size_t left() const { return size - at; }

private:
    const unsigned char* data;
    size_t size;
    size_t at = 0;
};

struct Header {
    char version = 0;
    uint32_t isutcnt = 0, isstdcnt = 0, leapcnt = 0, timecnt = 0, typecnt = 0, charcnt = 0;
};

bool readHeader(Bytes& in, Header& header) {
    if (!in.has(44) || std::memcmp(in.here(), "TZif", 4) != 0)
        return false;
    header.version = static_cast<char>(in.here()[4]);
    in.skip(20);
    header.isutcnt = in.u32();
    header.isstdcnt = in.u32();
    header.leapcnt = in.u32();
    header.timecnt = in.u32();
    header.typecnt = in.u32();
    header.charcnt = in.u32();
    // The counts the format allows (isut/isstd are zero or one per type).
    return header.typecnt >= 1 && header.typecnt <= 256 && header.charcnt >= 1 &&
           header.timecnt <= MostTransitions &&
           (header.isutcnt == 0 || header.isutcnt == header.typecnt) &&
           (header.isstdcnt == 0 || header.isstdcnt == header.typecnt);
}

uint64_t blockSize(const Header& h, uint64_t timeSize) {
    return uint64_t{h.timecnt} * timeSize + h.timecnt + uint64_t{h.typecnt} * 6 + h.charcnt +
           uint64_t{h.leapcnt} * (timeSize + 4) + h.isstdcnt + h.isutcnt;
}

// Reads one data block of the header's counts; times are 4 or 8 bytes.
bool readBlock(Bytes& in, const Header& h, int timeSize, ZoneData& out) {
    if (!in.has(blockSize(h, static_cast<uint64_t>(timeSize))))
        return false;
    if (h.leapcnt != 0)
        return false;  // leap-second ("right/") zones count seconds the calendar has not
    out = ZoneData{};
    out.times.reserve(h.timecnt);
    for (uint32_t i = 0; i < h.timecnt; ++i) {
        int64_t t = timeSize == 8 ? in.i64() : static_cast<int32_t>(in.u32());
        if (!out.times.empty() && t <= out.times.back())
            return false;
        out.times.push_back(t);
    }
    for (uint32_t i = 0; i < h.timecnt; ++i) {
        uint8_t type = in.u8();
        if (type >= h.typecnt)
            return false;
        out.typeOf.push_back(type);
    }
    std::vector<uint8_t> abbreviationAt;
    for (uint32_t i = 0; i < h.typecnt; ++i) {
        LocalType type;
        type.offset = static_cast<int32_t>(in.u32());
        uint8_t daylight = in.u8();
        uint8_t index = in.u8();
        // Offsets within a day either way, as the format requires.
        if (type.offset <= -86400 || type.offset >= 86400 || daylight > 1 || index >= h.charcnt)
            return false;
        type.daylight = daylight == 1;
        abbreviationAt.push_back(index);
        out.types.push_back(type);
    }
    const char* chars = reinterpret_cast<const char*>(in.here());
    for (uint32_t i = 0; i < h.typecnt; ++i) {
        const char* start = chars + abbreviationAt[i];
        out.types[i].abbreviation.assign(start, strnlen(start, h.charcnt - abbreviationAt[i]));
    }
    in.skip(h.charcnt);
    in.skip(uint64_t{h.isstdcnt} + h.isutcnt);
    return true;
}

// The daylight saving of each type, as Python's zoneinfo infers it: an isdst
// type's offset less that of the standard type next to it in the table.
std::vector<int32_t> daylightSavings(const ZoneData& data) {
    size_t count = data.types.size();
    std::vector<int32_t> savings(count, 0);
    size_t wanted = 0, found = 0;
    for (const LocalType& type : data.types)
        wanted += type.daylight ? 1 : 0;
    bool stopped = false;
    for (size_t i = 1; i < data.typeOf.size(); ++i) {
        if (wanted == found) {
            stopped = true;
            break;
        }
        size_t index = data.typeOf[i];
        if (!data.types[index].daylight || savings[index] != 0)
            continue;
        int32_t saving = 0;
        size_t before = data.typeOf[i - 1];
        if (!data.types[before].daylight)
            saving = data.types[index].offset - data.types[before].offset;
        if (saving == 0 && index + 1 < count && i + 1 < data.typeOf.size()) {
            size_t after = data.typeOf[i + 1];
            if (data.types[after].daylight)
                continue;
            saving = data.types[index].offset - data.types[after].offset;
        }
        if (saving != 0) {
            ++found;
            savings[index] = saving;
        }
    }
    if (!stopped)
        for (size_t i = 0; i < count; ++i)
            if (savings[i] == 0 && data.types[i].daylight)
                savings[i] = SecondsPerHour;
    return savings;
}

// ---- POSIX TZ rules ----------------------------------------------------

struct RuleDate {
    char kind = 'M';     // 'M' month.week.day, 'J' day of year without February 29
    int month = 0;       // 1-12 ('M')
    int week = 0;        // 1-5, 5 the last ('M')
    int weekday = 0;     // 0 = Sunday ('M')
    int day = 0;         // 1-365 ('J')
    int32_t second = 0;  // local wall time of the change, may be negative or past a day
};

struct Rule {
    std::string standardName, daylightName;
    int32_t standardOffset = 0;  // seconds east of UTC
    int32_t daylightOffset = 0;
    bool daylight = false;
    RuleDate start, end;
};

class RuleParser {
public:
    explicit RuleParser(const char* text) : p(text) {}

    bool parse(Rule& rule, std::string& problem) {
        if (!name(rule.standardName) || !offset(rule.standardOffset, 24)) {
            problem = "is no zone name nor a POSIX rule";
            return false;
        }
        if (*p == '\0')
            return true;
        rule.daylight = true;
        if (!name(rule.daylightName)) {
            problem = "has a malformed daylight time name";
            return false;
        }
        rule.daylightOffset = rule.standardOffset + SecondsPerHour;
        if (*p != ',' && *p != '\0' && !offset(rule.daylightOffset, 24)) {
            problem = "has a malformed daylight time offset";
            return false;
        }
        if (*p == '\0') {
            problem = "names daylight time but not when it starts and ends";
            return false;
        }
        if (!(*p == ',' && date(rule.start) && *p == ',' && date(rule.end) && *p == '\0')) {
            problem = zeroBasedDay ? "counts a day of the year from zero, which is not supported "
                                     "here (write Jn or Mm.w.d)"
                                   : "has malformed rules of when daylight time starts and ends";
            return false;
        }
        return true;
    }

private:
    static bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    bool name(std::string& out) {
        const char* from = p;
        if (*p == '<') {
            ++p;
            while (isAlpha(*p) || isDigit(*p) || *p == '+' || *p == '-')
                ++p;
            if (*p != '>' || p - from - 1 < 3)
                return false;
            out.assign(from + 1, p);
            ++p;
            return true;
        }
        while (isAlpha(*p))
            ++p;
        out.assign(from, p);
        return p - from >= 3;
    }

    bool number(int& out, int most) {
        if (!isDigit(*p))
            return false;
        out = 0;
        int digits = 0;
        while (isDigit(*p)) {
            if (++digits > 3)
                return false;
            out = out * 10 + (*p++ - '0');
        }
        return out <= most;
    }

    // [+-]hh[:mm[:ss]] as seconds; a sign counted as written.
    bool clock(int32_t& seconds, int mostHours) {
        int sign = 1;
        if (*p == '+' || *p == '-')
            sign = *p++ == '-' ? -1 : 1;
        int hours = 0, minutes = 0, secs = 0;
        if (!number(hours, mostHours))
            return false;
        if (*p == ':') {
            ++p;
            if (!number(minutes, 59))
                return false;
            if (*p == ':') {
                ++p;
                if (!number(secs, 59))
                    return false;
            }
        }
        seconds = sign * (hours * 3600 + minutes * 60 + secs);
        return true;
    }

    // POSIX offsets count west of UTC.
    bool offset(int32_t& east, int mostHours) {
        int32_t west = 0;
        if (!clock(west, mostHours))
            return false;
        east = -west;
        return true;
    }

    bool date(RuleDate& out) {
        ++p;  // the comma
        if (*p == 'M') {
            ++p;
            out.kind = 'M';
            if (!number(out.month, 12) || out.month < 1 || *p++ != '.' ||
                !number(out.week, 5) || out.week < 1 || *p++ != '.' || !number(out.weekday, 6))
                return false;
        } else if (*p == 'J') {
            ++p;
            out.kind = 'J';
            if (!number(out.day, 365) || out.day < 1)
                return false;
        } else {
            // The zero-based day of year counts February 29, which ICU's
            // annual rules cannot say; refused with what to write instead.
            zeroBasedDay = isDigit(*p);
            return false;
        }
        out.second = 2 * 3600;
        if (*p == '/') {
            ++p;
            if (!clock(out.second, 167))
                return false;
        }
        return true;
    }

    const char* p;
    bool zeroBasedDay = false;  // a change date was written as a zero-based day
};

icu::DateTimeRule dateRule(const RuleDate& date) {
    constexpr int32_t Ms = 1000;
    if (date.kind == 'J') {
        static const int monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        int month = 0, day = date.day;
        while (day > monthDays[month])
            day -= monthDays[month++];
        return icu::DateTimeRule(month, day, date.second * Ms, icu::DateTimeRule::WALL_TIME);
    }
    return icu::DateTimeRule(date.month - 1, date.week == 5 ? -1 : date.week, date.weekday + 1,
                             date.second * Ms, icu::DateTimeRule::WALL_TIME);
}

icu::UnicodeString text(const std::string& value) {
    return icu::UnicodeString::fromUTF8(value);
}

// The two annual rules of a daylight rule from the year given on.
std::pair<icu::AnnualTimeZoneRule*, icu::AnnualTimeZoneRule*> annualRules(const Rule& rule,
                                                                           int32_t fromYear) {
    constexpr int32_t Ms = 1000;
    auto* toDaylight = new icu::AnnualTimeZoneRule(
        text(rule.daylightName), rule.standardOffset * Ms,
        (rule.daylightOffset - rule.standardOffset) * Ms, dateRule(rule.start), fromYear,
        icu::AnnualTimeZoneRule::MAX_YEAR);
    auto* toStandard = new icu::AnnualTimeZoneRule(text(rule.standardName), rule.standardOffset * Ms,
                                                   0, dateRule(rule.end), fromYear,
                                                   icu::AnnualTimeZoneRule::MAX_YEAR);
    return {toDaylight, toStandard};
}

bool parseRuleText(const char* value, Rule& rule, std::string& problem) {
    RuleParser parser(value);
    return parser.parse(rule, problem);
}

int32_t utcYear(int64_t seconds) {
    int64_t days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
    // Civil year of a day count (proleptic Gregorian).
    days += 719468;
    int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    int64_t doe = days - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    int64_t year = yoe + era * 400 + (mp >= 10 ? 1 : 0);
    return static_cast<int32_t>(year);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    std::string bytes;
    char buffer[8192];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        bytes.append(buffer, static_cast<size_t>(in.gcount()));
        if (bytes.size() > LargestFile)
            return {};
    }
    return bytes;
}

// A name that stays inside the database: relative, no "." or ".." parts.
bool safeName(const char* name) {
    if (!name || !*name || *name == '/' || std::strlen(name) > 255)
        return false;
    const char* part = name;
    while (true) {
        const char* slash = std::strchr(part, '/');
        size_t length = slash ? static_cast<size_t>(slash - part) : std::strlen(part);
        if (length == 0 || (part[0] == '.' && (length == 1 || (length == 2 && part[1] == '.'))))
            return false;
        if (!slash)
            return true;
        part = slash + 1;
    }
}

icu::BasicTimeZone* loadPath(const std::string& path, const char* id) {
    std::string bytes = readFile(path);
    ZoneData data;
    if (bytes.empty() ||
        !readZoneFile(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), data))
        return nullptr;
    return buildZone(data, id);
}

[[noreturn]] void refuseTZ(const char* value, const std::string& why) {
    throw SQLEngine::SQLError(SqlCode::DatabaseOpenFailed,
                              "Timezone %s is not recognized: TZ %s; set TZ to a zone name of %s "
                              "(such as Europe/Berlin), a POSIX rule (such as "
                              "CET-1CEST,M3.5.0,M10.5.0/3), or unset it",
                              value, why.c_str(), databaseDirectory().c_str());
}

// The name under the database directory of a path to one of its files.
std::string nameUnder(const std::string& path) {
    char* real = realpath(path.c_str(), nullptr);
    if (!real)
        return {};
    std::string resolved(real);
    std::free(real);
    char* base = realpath(databaseDirectory().c_str(), nullptr);
    if (!base)
        return {};
    std::string directory = std::string(base) + "/";
    std::free(base);
    if (resolved.compare(0, directory.size(), directory) != 0)
        return {};
    return resolved.substr(directory.size());
}

}  // namespace

bool readZoneFile(const unsigned char* bytes, size_t size, ZoneData& out) {
    Bytes in(bytes, size);
    Header first;
    if (!readHeader(in, first))
        return false;
    if (first.version == 0) {
        out.footer.clear();
        return readBlock(in, first, 4, out);
    }
    // Version 2 and later: skip the 32-bit block, read the 64-bit one and the footer.
    uint64_t skipped = blockSize(first, 4);
    if (!in.has(skipped))
        return false;
    in.skip(skipped);
    Header second;
    if (!readHeader(in, second) || !readBlock(in, second, 8, out))
        return false;
    if (in.left() < 2 || *in.here() != '\n')
        return false;
    const char* start = reinterpret_cast<const char*>(in.here()) + 1;
    const void* newline = std::memchr(start, '\n', in.left() - 1);
    if (!newline)
        return false;
    out.footer.assign(start, static_cast<const char*>(newline));
    for (char c : out.footer)
        if (c < 0x20 || c > 0x7e)
            return false;
    return true;
}

icu::BasicTimeZone* buildZone(const ZoneData& data, const char* id) {
    constexpr int32_t Ms = 1000;
    if (data.types.empty() || data.times.size() != data.typeOf.size())
        return nullptr;
    std::vector<int32_t> savings = daylightSavings(data);
    // Before the first transition: the first standard type, as zoneinfo does.
    size_t before = data.typeOf.empty() ? 0 : data.typeOf[0];
    for (size_t i = 0; i < data.types.size(); ++i)
        if (!data.types[i].daylight) {
            before = i;
            break;
        }
    // A rule per distinct (name, raw offset, saving): ICU passes over a change
    // to the state it is in.
    struct State {
        std::string name;
        int32_t raw;
        int32_t saving;
        bool operator<(const State& o) const {
            return std::tie(name, raw, saving) < std::tie(o.name, o.raw, o.saving);
        }
    };
    auto stateOf = [&](size_t type) {
        return State{data.types[type].abbreviation, data.types[type].offset - savings[type],
                     savings[type]};
    };
    State initial = stateOf(before);
    std::vector<std::pair<int64_t, State>> changes;
    for (size_t i = 0; i < data.times.size(); ++i) {
        if (data.times[i] < -EarliestKept && data.times[i] >= EarliestKept)
            changes.emplace_back(data.times[i], stateOf(data.typeOf[i]));
        else if (data.times[i] < EarliestKept)
            initial = stateOf(data.typeOf[i]);
    }
    bool everDaylight = false;
    for (int32_t saving : savings)
        everDaylight = everDaylight || saving != 0;

    Rule closing;
    bool hasClosing = false;
    if (!data.footer.empty()) {
        std::string problem;
        if (!parseRuleText(data.footer.c_str(), closing, problem))
            return nullptr;
        hasClosing = closing.daylight;
        everDaylight = everDaylight || closing.daylightOffset != closing.standardOffset;
    }
    if (hasClosing && data.times.empty())
        initial = State{closing.standardName, closing.standardOffset, 0};
    // The closing rule's changes for the rest of the last transition's year:
    // its annual rules start with the next year.
    int32_t closingFrom = 1;
    if (hasClosing && !changes.empty()) {
        int32_t year = utcYear(changes.back().first);
        closingFrom = year + 1;
        auto [toDaylight, toStandard] = annualRules(closing, year);
        std::unique_ptr<icu::AnnualTimeZoneRule> a(toDaylight), b(toStandard);
        State current = changes.back().second;
        UDate last = static_cast<UDate>(changes.back().first) * Ms;
        // A year holds two changes of the rule; a third would be a fault of the rule.
        for (int count = 0; count < 3; ++count) {
            UDate nextA = 0, nextB = 0;
            bool hasA = a->getNextStart(last, current.raw * Ms, current.saving * Ms, false, nextA);
            bool hasB = b->getNextStart(last, current.raw * Ms, current.saving * Ms, false, nextB);
            if (!hasA && !hasB)
                break;
            bool daylightNext = hasA && (!hasB || nextA < nextB);
            UDate next = daylightNext ? nextA : nextB;
            int64_t seconds = static_cast<int64_t>(next / Ms);
            if (utcYear(seconds) > year)
                break;
            State state = daylightNext ? State{closing.daylightName, closing.standardOffset,
                                               closing.daylightOffset - closing.standardOffset}
                                       : State{closing.standardName, closing.standardOffset, 0};
            changes.emplace_back(seconds, state);
            current = state;
            last = next;
        }
    }

    UErrorCode status = U_ZERO_ERROR;
    auto zone = std::make_unique<HostTimeZone>(
        icu::UnicodeString::fromUTF8(id),
        new icu::InitialTimeZoneRule(text(initial.name), initial.raw * Ms, initial.saving * Ms),
        everDaylight);
    std::map<State, std::vector<UDate>> starts;
    for (const auto& [seconds, state] : changes)
        starts[state].push_back(static_cast<UDate>(seconds) * Ms);
    for (const auto& [state, times] : starts)
        zone->addTransitionRule(
            new icu::TimeArrayTimeZoneRule(text(state.name), state.raw * Ms, state.saving * Ms,
                                           times.data(), static_cast<int32_t>(times.size()),
                                           icu::DateTimeRule::UTC_TIME),
            status);
    if (hasClosing) {
        auto [toDaylight, toStandard] = annualRules(closing, closingFrom);
        zone->addTransitionRule(toDaylight, status);
        zone->addTransitionRule(toStandard, status);
    }
    zone->complete(status);
    if (U_FAILURE(status))
        return nullptr;
    return zone.release();
}

icu::BasicTimeZone* parseRule(const char* value, std::string& problem) {
    Rule rule;
    if (!parseRuleText(value, rule, problem))
        return nullptr;
    ZoneData data;
    LocalType standard;
    standard.offset = rule.standardOffset;
    standard.abbreviation = rule.standardName;
    data.types.push_back(standard);
    data.footer = value;
    icu::BasicTimeZone* zone = buildZone(data, value);
    if (!zone)
        problem = "has rules that cannot be used";
    return zone;
}

std::string databaseDirectory() {
    const char* directory = std::getenv("TZDIR");
    return directory && *directory ? directory : "/usr/share/zoneinfo";
}

icu::BasicTimeZone* loadZone(const char* name) {
    if (!safeName(name))
        return nullptr;
    return loadPath(databaseDirectory() + "/" + name, name);
}

icu::TimeZone* zoneForTZ(const char* value) {
    if (!value) {
        // The system's zone: /etc/localtime, named by the database file it links to.
        std::string name = nameUnder("/etc/localtime");
        if (!name.empty())
            if (icu::TimeZone* zone = loadZone(name.c_str()))
                return zone;
        return nullptr;
    }
    if (*value == '\0')
        return loadZone("UTC");  // the C library's zone for an empty TZ
    const char* name = *value == ':' ? value + 1 : value;
    if (*name == '/') {
        std::string under = nameUnder(name);
        if (under.empty())
            refuseTZ(value, "is no file of the time zone database");
        if (icu::TimeZone* zone = loadZone(under.c_str()))
            return zone;
        refuseTZ(value, "is no zone file");
    }
    if (icu::TimeZone* zone = loadZone(name))
        return zone;
    // As the C library: a file of the database first, then a POSIX rule.
    std::string problem;
    if (name == value)
        if (icu::TimeZone* zone = parseRule(value, problem))
            return zone;
    // Names the host lacks but ICU knows keep ICU's data.
    std::unique_ptr<icu::TimeZone> known(
        icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(name)));
    if (known && *known != icu::TimeZone::getUnknown())
        return known.release();
    refuseTZ(value, name == value ? problem : std::string("names no zone"));
}

}  // namespace HostZones
