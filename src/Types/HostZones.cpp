// HostZones: zone files and POSIX TZ rules made into ICU rule-based zones.
#include "Types/HostZones.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <tuple>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <unicode/dtrule.h>
#include <unicode/rbtz.h>
#include <unicode/timezone.h>
#include <unicode/tzrule.h>
#include <unicode/tztrans.h>
#include <unicode/ures.h>

#include "Foundation/SQLError.h"
#include "Foundation/ScopeGuard.h"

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
// The years through which the changes of a rule that ICU's yearly rules
// cannot say (a change in the neighbouring year, an order that flips) are
// listed one by one; after them its last state holds.
constexpr int64_t FirstListedYear = 1900;
constexpr int64_t LastListedYear = 2299;

// The session zone of a file or rule. ICU's calendars report a daylight flag
// only for zones whose useDaylightTime() holds, which a rule-based zone
// answers from today's rules; the file's zones report each instant's own
// flag, so this one holds for a zone that ever kept daylight time.
//
// ICU reads a local time by the last change whose new offset puts it at or
// before that time. Where a span between changes is shorter than the step
// back at its start (a rule's two changes closer together than the hour they
// move), a local time shown before that step can lie past the span, and ICU
// takes it for a time that never occurs. Such zones read local times by
// looking at every span that could show them.
class HostTimeZone : public icu::RuleBasedTimeZone {
public:
    HostTimeZone(const icu::UnicodeString& id, icu::InitialTimeZoneRule* initial, bool usesDaylight,
                 bool closeChanges)
        : icu::RuleBasedTimeZone(id, initial),
          everDaylight(usesDaylight),
          closeChanges(closeChanges) {}
    HostTimeZone(const HostTimeZone& other) = default;
    HostTimeZone* clone() const override { return new HostTimeZone(*this); }
    UBool useDaylightTime() const override { return everDaylight; }
    UClassID getDynamicClassID() const override { return getStaticClassID(); }
    static UClassID getStaticClassID() {
        static char classId = 0;
        return &classId;
    }

    using icu::RuleBasedTimeZone::getOffset;
    // A local time in a repeated span is read as its later instant, as ICU does.
    void getOffset(UDate date, UBool local, int32_t& raw, int32_t& dst,
                   UErrorCode& status) const override {
        if (!(local && closeChanges && U_SUCCESS(status) &&
              offsetsOfLocal(date, true, 0, raw, dst)))
            icu::RuleBasedTimeZone::getOffset(date, local, raw, dst, status);
    }
    void getOffsetFromLocal(UDate date, UTimeZoneLocalOption nonExistingTimeOpt,
                            UTimeZoneLocalOption duplicatedTimeOpt, int32_t& raw, int32_t& dst,
                            UErrorCode& status) const override {
        if (!(closeChanges && U_SUCCESS(status) &&
              offsetsOfLocal(date, (duplicatedTimeOpt & FormerOrLatter) != UCAL_TZ_LOCAL_FORMER,
                             duplicatedTimeOpt & StandardOrDaylight, raw, dst)))
            icu::RuleBasedTimeZone::getOffsetFromLocal(date, nonExistingTimeOpt, duplicatedTimeOpt,
                                                       raw, dst, status);
    }

private:
    // ICU's bits of a local option (BasicTimeZone's kFormerLatterMask and
    // kStdDstMask); the standard-or-daylight bits are 1 or 3 when set.
    static constexpr int FormerOrLatter = 0x0C;
    static constexpr int StandardOrDaylight = 0x03;

    // The offsets of an instant that shows the local time `wall`: the latest
    // or the earliest such instant, of daylight time (`kind` 3) or standard
    // time (1) where both show it; false where none does (a skipped time).
    bool offsetsOfLocal(UDate wall, bool latest, int kind, int32_t& raw, int32_t& dst) const {
        constexpr auto Reach = static_cast<UDate>(OffsetReachMs);
        bool found = false, foundOfKind = false;
        UDate from = wall - Reach;
        for (int spans = 0; from <= wall + Reach && spans < 64; ++spans) {
            UErrorCode status = U_ZERO_ERROR;
            int32_t spanRaw = 0, spanDst = 0;
            icu::RuleBasedTimeZone::getOffset(from, false, spanRaw, spanDst, status);
            if (U_FAILURE(status))
                return false;
            icu::TimeZoneTransition next;
            UDate until = getNextTransition(from, false, next) ? next.getTime() : wall + 2 * Reach;
            UDate instant = wall - (spanRaw + spanDst);
            // Instants of the kind asked for first, then the latest or earliest.
            bool ofKind = kind == 0 || (kind == 3) == (spanDst != 0);
            bool better = ofKind ? !foundOfKind || latest : !foundOfKind && (!found || latest);
            if (instant >= from && instant < until && better) {
                raw = spanRaw;
                dst = spanDst;
                found = true;
                foundOfKind = foundOfKind || ofKind;
            }
            from = until;
        }
        return found;
    }

    bool everDaylight;  // whether any of the zone's rules has a daylight saving
    bool closeChanges;  // whether a span is shorter than the step back at its start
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
//
// Read as the C library reads TZ: an offset's hours past 24 count as 24 and
// its minutes or seconds past 59 as 59; a change's time is any number of
// hours either way; a rule without its end ends daylight time as the US does
// (M11.1.0). Its numbers are read as its sscanf("%hu") reads them, so blanks
// and a plus sign may come before each ("EST5EDT,M3.2.0/ 2,M11.1.0" is
// "EST5EDT,M3.2.0/2,M11.1.0"). Where the C library would pass over text it
// cannot read, borrow the rules of another file, or wrap a number after a
// minus sign to one near 65,536, the rule is refused instead.

struct RuleDate {
    char kind = 'M';            // 'M' month.week.day, 'J' day 1-365 without February 29,
                                // 'n' day 0-365 counting February 29
    int month = 0;              // 1-12 ('M')
    int week = 0;               // 1-5, 5 the last ('M')
    int weekday = 0;            // 0 = Sunday ('M')
    int day = 0;                // 'J' 1-365, 'n' 0-365
    int32_t second = 2 * 3600;  // local wall time of the change, either sign, past a day too
    bool operator==(const RuleDate&) const = default;
};

struct Rule {
    std::string standardName, daylightName;
    int32_t standardOffset = 0;  // seconds east of UTC
    int32_t daylightOffset = 0;
    bool daylight = false;  // whether the rule names daylight time and its changes
    RuleDate start, end;
};

class RuleParser {
public:
    explicit RuleParser(const char* text) : start(text), p(text) {}

    bool parse(Rule& rule, std::string& problem) {
        bool read = parseAll(rule, problem);
        if (wrapped) {
            problem =
                "has a minus sign inside a number, which the C library reads as a number "
                "near 65,536";
            return false;
        }
        return read;
    }

private:
    static bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }
    // The blanks sscanf passes over before a number (isspace in the C locale).
    static bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
    // Whether the text stops at a blank right after a number: the C library
    // reads no further there.
    bool stopsAtBlank() const { return isBlank(*p) && p != start && isDigit(p[-1]); }

    bool parseAll(Rule& rule, std::string& problem) {
        // The standard offset starts right after the name, with its sign or digits.
        if (!name(rule.standardName) || !(*p == '+' || *p == '-' || isDigit(*p)) ||
            !offset(rule.standardOffset)) {
            problem = "is no zone name nor a POSIX rule";
            return false;
        }
        if (*p == '\0')
            return true;
        if (!name(rule.daylightName)) {
            problem = "has text after its offset that is no name of daylight time";
            return false;
        }
        rule.daylight = true;
        rule.daylightOffset = rule.standardOffset + SecondsPerHour;
        offset(rule.daylightOffset);  // no digits (after a sign or not) leave the hour ahead
        if (*p == '\0' || (p[0] == ',' && p[1] == '\0')) {
            // The C library would borrow the changes of its posixrules file.
            problem = "names daylight time but not when it starts and ends";
            return false;
        }
        if (stopsAtBlank()) {
            problem = "has a blank after the offset of daylight time, where the C library stops "
                      "reading the rule";
            return false;
        }
        p += *p == ',' ? 1 : 0;
        if (!date(rule.start, 3, 2)) {
            problem = stopsAtBlank() ? "has a blank after a number in the rule of when daylight "
                                       "time starts, where the C library stops reading the rule"
                                     : "has a malformed rule of when daylight time starts";
            return false;
        }
        p += *p == ',' ? 1 : 0;
        if (!date(rule.end, 11, 1)) {
            problem = stopsAtBlank() ? "has a blank after a number in the rule of when daylight "
                                       "time ends, where the C library stops reading the rule"
                                     : "has a malformed rule of when daylight time ends";
            return false;
        }
        if (*p != '\0') {
            problem = "has text after the rule of when daylight time ends";
            return false;
        }
        return true;
    }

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

    // A number as sscanf("%hu") reads it: blanks, a sign, digits, kept in an
    // unsigned short. False, the text left as it was, where no digits come.
    bool number(uint32_t& out) {
        const char* at = p;
        while (isBlank(*at))
            ++at;
        bool minus = *at == '-';
        at += *at == '+' || *at == '-' ? 1 : 0;
        if (!isDigit(*at))
            return false;
        uint64_t value = 0;
        bool over = false;
        for (; isDigit(*at); ++at) {
            uint64_t digit = static_cast<uint64_t>(*at - '0');
            over = over || value > (UINT64_MAX - digit) / 10;
            value = over ? value : value * 10 + digit;
        }
        p = at;
        out = over ? 0xFFFF : static_cast<uint32_t>(value & 0xFFFF);
        // The C library negates the number, and the unsigned short keeps
        // 65,536 less it: another value than the digits say, unless zero.
        wrapped = wrapped || (minus && out != 0);
        return true;
    }

    // hh[:mm[:ss]] as sscanf("%hu%n:%hu%n:%hu%n") reads it: each colon right
    // after the number before it, and taken only where a number follows.
    // False without the hours.
    bool clock(uint32_t& hours, uint32_t& minutes, uint32_t& seconds) {
        if (!number(hours))
            return false;
        uint32_t* parts[] = {&minutes, &seconds};
        for (uint32_t* part : parts) {
            if (*p != ':')
                break;
            ++p;
            if (!number(*part)) {
                --p;
                break;
            }
        }
        return true;
    }

    // [+-]hh[:mm[:ss]] counting west of UTC, as seconds east; false without
    // digits, the sign read.
    bool offset(int32_t& east) {
        bool westward = true;
        if (*p == '+' || *p == '-')
            westward = *p++ == '+';
        uint32_t hours = 0, minutes = 0, seconds = 0;
        if (!clock(hours, minutes, seconds))
            return false;
        int32_t value = static_cast<int32_t>(std::min(hours, 24u) * 3600 +
                                             std::min(minutes, 59u) * 60 + std::min(seconds, 59u));
        east = westward ? -value : value;
        return true;
    }

    // A change's date and time; at the end of the text, the default date given.
    bool date(RuleDate& out, int defaultMonth, int defaultWeek) {
        if (*p == 'J' || isDigit(*p)) {
            out.kind = *p == 'J' ? 'J' : 'n';
            if (*p == 'J' && !isDigit(*++p))
                return false;
            uint32_t day = 0;
            for (; isDigit(*p); ++p)
                day = std::min(day * 10 + static_cast<uint32_t>(*p - '0'), 1000u);
            if (day > 365 || (out.kind == 'J' && day == 0))
                return false;
            out.day = static_cast<int>(day);
        } else if (*p == 'M') {
            ++p;
            out.kind = 'M';
            uint32_t parts[3] = {};
            for (int i = 0; i < 3; ++i) {
                if (i > 0 && *p != '.')
                    return false;
                p += i > 0 ? 1 : 0;
                if (!number(parts[i]))
                    return false;
            }
            if (parts[0] < 1 || parts[0] > 12 || parts[1] < 1 || parts[1] > 5 || parts[2] > 6)
                return false;
            out.month = static_cast<int>(parts[0]);
            out.week = static_cast<int>(parts[1]);
            out.weekday = static_cast<int>(parts[2]);
        } else if (*p == '\0') {
            out.kind = 'M';
            out.month = defaultMonth;
            out.week = defaultWeek;
            out.weekday = 0;
        } else {
            return false;
        }
        out.second = 2 * 3600;
        if (*p != '\0' && *p != '/' && *p != ',')
            return false;
        if (*p == '/') {
            ++p;
            if (*p == '\0')
                return false;
            int32_t sign = *p == '-' ? -1 : 1;
            p += *p == '-' ? 1 : 0;
            uint32_t hours = 2, minutes = 0, seconds = 0;  // no digits: 2:00
            clock(hours, minutes, seconds);
            out.second = sign * static_cast<int32_t>(hours * 3600 + minutes * 60 + seconds);
        }
        return !stopsAtBlank();
    }

    const char* const start;
    const char* p;
    bool wrapped = false;  // a number read after a minus sign, which the C library wraps
};

bool parseRuleText(const char* value, Rule& rule, std::string& problem) {
    RuleParser parser(value);
    return parser.parse(rule, problem);
}

icu::UnicodeString text(const std::string& value) {
    return icu::UnicodeString::fromUTF8(value);
}

// Days from 1970-01-01 of a proleptic Gregorian date (month 1-12).
int64_t daysFromCivil(int64_t year, int month, int day) {
    year -= month <= 2 ? 1 : 0;
    int64_t era = (year >= 0 ? year : year - 399) / 400;
    int64_t yearOfEra = year - era * 400;
    int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

bool isLeap(int64_t year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int64_t yearStart(int64_t year) {
    return daysFromCivil(year, 1, 1) * 86400;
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

// The instant of a change in a year: its date's midnight in the offset in
// force before it, plus its time. The C library computes the years before
// 1970 from 1970; they are computed as zoneinfo does, each from its own date.
int64_t changeIn(const RuleDate& date, int32_t offsetBefore, int64_t year) {
    int64_t day = daysFromCivil(year, 1, 1);
    if (date.kind == 'J') {
        day += date.day - 1 + (date.day >= 60 && isLeap(year) ? 1 : 0);
    } else if (date.kind == 'n') {
        day += date.day;
    } else {
        static const int monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        int length = monthDays[date.month - 1] + (date.month == 2 && isLeap(year) ? 1 : 0);
        int64_t first = daysFromCivil(year, date.month, 1);
        int64_t weekdayOfFirst = ((first + 4) % 7 + 7) % 7;  // 1970-01-01 was a Thursday
        int64_t offset = (date.weekday - weekdayOfFirst + 7) % 7;
        for (int i = 1; i < date.week && offset + 7 < length; ++i)
            offset += 7;
        day = first + offset;
    }
    return day * 86400 - offsetBefore + date.second;
}

// A year's two changes; the C library takes them from the UTC year of the
// instant it is asked about.
struct YearChanges {
    int64_t toDaylight, toStandard;
};

YearChanges changesIn(const Rule& rule, int64_t year) {
    return {changeIn(rule.start, rule.standardOffset, year),
            changeIn(rule.end, rule.daylightOffset, year)};
}

// Whether daylight time holds at an instant of the year of the changes; when
// the end comes before the start, daylight time holds at the year's both ends.
bool daylightAt(const YearChanges& c, int64_t at) {
    return c.toDaylight > c.toStandard ? (at < c.toStandard || at >= c.toDaylight)
                                       : (at >= c.toDaylight && at < c.toStandard);
}

bool daylightAt(const Rule& rule, int64_t at) {
    return daylightAt(changesIn(rule, utcYear(at)), at);
}

// The rule's changes after the instant `after` through the end of `lastYear`,
// from the state `daylight` that holds at `after`: each year's two changes
// and, where the new year's changes say another state than the old year's
// end, its first second.
void appendChanges(const Rule& rule, int64_t after, int64_t lastYear, bool& daylight,
                   std::vector<std::pair<int64_t, bool>>& out) {
    for (int64_t year = utcYear(after); year <= lastYear; ++year) {
        YearChanges changes = changesIn(rule, year);
        int64_t from = yearStart(year), to = yearStart(year + 1);
        int64_t points[] = {from, changes.toDaylight, changes.toStandard};
        std::sort(std::begin(points), std::end(points));
        for (int64_t at : points) {
            if (at <= after || at < from || at >= to)
                continue;
            bool now = daylightAt(changes, at);
            if (now != daylight)
                out.emplace_back(at, now);
            daylight = now;
        }
    }
}

// ICU's rule of a change date; false where its yearly rules cannot say it
// (a zero-based day past February 28, whose date moves in leap years).
bool dateRule(const RuleDate& date, icu::DateTimeRule*& out) {
    constexpr int32_t Ms = 1000;
    constexpr int32_t MostSeconds = 167 * 3600;
    if (date.second > MostSeconds || date.second < -MostSeconds)
        return false;
    if (date.kind == 'M') {
        out = new icu::DateTimeRule(date.month - 1, date.week == 5 ? -1 : date.week,
                                    date.weekday + 1, date.second * Ms,
                                    icu::DateTimeRule::WALL_TIME);
        return true;
    }
    int day = date.kind == 'J' ? date.day : date.day + 1;
    if (day > 59 && date.kind == 'n')
        return false;
    static const int monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int month = 0;
    while (day > monthDays[month])
        day -= monthDays[month++];
    out = new icu::DateTimeRule(month, day, date.second * Ms, icu::DateTimeRule::WALL_TIME);
    return true;
}

// A state of a zone: ICU passes over a change to the state it is in.
struct State {
    std::string name;
    int32_t raw;
    int32_t saving;
    bool operator<(const State& o) const {
        return std::tie(name, raw, saving) < std::tie(o.name, o.raw, o.saving);
    }
    bool operator==(const State& o) const {
        return std::tie(name, raw, saving) == std::tie(o.name, o.raw, o.saving);
    }
};

State standardState(const Rule& rule) {
    return State{rule.standardName, rule.standardOffset, 0};
}

// Daylight time as ICU's zones say it: a saving, and the daylight flag only
// where the saving is not zero. Where both offsets of the rule are equal the
// C library still flags daylight time, so it is an hour's saving on a raw
// offset an hour less: the same local time, flagged.
State daylightState(const Rule& rule) {
    int32_t saving = rule.daylightOffset - rule.standardOffset;
    if (saving == 0)
        saving = SecondsPerHour;
    return State{rule.daylightName, rule.daylightOffset - saving, saving};
}

State stateAt(const Rule& rule, bool daylight) {
    return daylight ? daylightState(rule) : standardState(rule);
}

// ICU's pair of yearly rules from `fromYear` on, when it says each year's
// changes exactly as the C library computes them: both in their own UTC year,
// the same one first every year. The calendar repeats every 400 years, so
// 400 years tell (and a 401st the span from the last into the next 400);
// `close` tells whether a span between two changes is shorter than the step
// back at its start (as hasCloseChanges). Null otherwise.
std::optional<std::pair<std::unique_ptr<icu::AnnualTimeZoneRule>,
                        std::unique_ptr<icu::AnnualTimeZoneRule>>>
annualRules(const Rule& rule, int32_t fromYear, bool& close) {
    constexpr int32_t Ms = 1000;
    icu::DateTimeRule* startDate = nullptr;
    icu::DateTimeRule* endDate = nullptr;
    if (!dateRule(rule.start, startDate))
        return std::nullopt;
    std::unique_ptr<icu::DateTimeRule> ownStart(startDate);
    if (!dateRule(rule.end, endDate))
        return std::nullopt;
    std::unique_ptr<icu::DateTimeRule> ownEnd(endDate);
    State daylight = daylightState(rule), standard = standardState(rule);
    auto toDaylight = std::make_unique<icu::AnnualTimeZoneRule>(
        text(daylight.name), daylight.raw * Ms, daylight.saving * Ms, *startDate, fromYear,
        icu::AnnualTimeZoneRule::MAX_YEAR);
    auto toStandard = std::make_unique<icu::AnnualTimeZoneRule>(
        text(standard.name), standard.raw * Ms, 0, *endDate, fromYear,
        icu::AnnualTimeZoneRule::MAX_YEAR);
    bool startsFirst = false;
    close = false;
    int64_t lastSecond = 0;  // the second change of the year before
    for (int32_t year = fromYear; year <= fromYear + 400; ++year) {
        YearChanges changes = changesIn(rule, year);
        int64_t from = yearStart(year), to = yearStart(year + 1);
        if (changes.toDaylight == changes.toStandard || changes.toDaylight < from ||
            changes.toDaylight >= to || changes.toStandard < from || changes.toStandard >= to)
            return std::nullopt;
        if (year != fromYear && startsFirst != (changes.toDaylight < changes.toStandard))
            return std::nullopt;
        startsFirst = changes.toDaylight < changes.toStandard;
        // Each year's changes come a year after the last year's: only the
        // span after each change, to the next one, can be short.
        int64_t first = std::min(changes.toDaylight, changes.toStandard);
        int64_t second = std::max(changes.toDaylight, changes.toStandard);
        int32_t stepAtSecond = startsFirst ? daylight.raw + daylight.saving - standard.raw
                                           : standard.raw - daylight.raw - daylight.saving;
        close = close || second - first < -stepAtSecond ||
                (year != fromYear && first - lastSecond < stepAtSecond);
        lastSecond = second;
        UDate a = 0, b = 0;
        if (!toDaylight->getStartInYear(year, standard.raw * Ms, 0, a) ||
            a != static_cast<UDate>(changes.toDaylight) * Ms ||
            !toStandard->getStartInYear(year, daylight.raw * Ms, daylight.saving * Ms, b) ||
            b != static_cast<UDate>(changes.toStandard) * Ms)
            return std::nullopt;
    }
    return std::make_pair(std::move(toDaylight), std::move(toStandard));
}

// Whether a span between two changes (`changes`: times ascending, each with
// the offset it brings) is shorter than a step back before it, so that local
// times shown before the step come again after the span.
bool hasCloseChanges(int32_t initialOffset,
                     const std::vector<std::pair<int64_t, int32_t>>& changes) {
    int32_t low = initialOffset, high = initialOffset;
    for (const auto& change : changes) {
        low = std::min(low, change.second);
        high = std::max(high, change.second);
    }
    // Changes a and b (a first): the spans between them are shorter than
    // the offset before a is above the one before b.
    for (size_t a = 0; a < changes.size(); ++a) {
        int32_t beforeA = a == 0 ? initialOffset : changes[a - 1].second;
        for (size_t b = a + 1;
             b < changes.size() && changes[b].first - changes[a].first < high - low; ++b)
            if (changes[b].first - changes[a].first < beforeA - changes[b - 1].second)
                return true;
    }
    return false;
}

icu::BasicTimeZone* makeZone(const ZoneData& data, const char* id, std::string& problem) {
    constexpr int32_t Ms = 1000;
    if (data.types.empty() || data.times.size() != data.typeOf.size()) {
        problem = "is no zone file";
        return nullptr;
    }
    std::vector<int32_t> savings = daylightSavings(data);
    // Before the first transition: the first standard type, as zoneinfo does.
    size_t before = data.typeOf.empty() ? 0 : data.typeOf[0];
    for (size_t i = 0; i < data.types.size(); ++i)
        if (!data.types[i].daylight) {
            before = i;
            break;
        }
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

    // From the last transition on, the closing rule decides, as it does for
    // the C library and zoneinfo, whatever the table's last type says.
    Rule closing;
    std::optional<std::pair<std::unique_ptr<icu::AnnualTimeZoneRule>,
                            std::unique_ptr<icu::AnnualTimeZoneRule>>>
        annual;
    int32_t annualFrom = 0;    // the first year of the yearly rules
    bool annualClose = false;  // whether the yearly rules' changes have a short span
    if (!data.footer.empty()) {
        std::string why;
        if (!parseRuleText(data.footer.c_str(), closing, why)) {
            problem = "is a zone file whose closing rule \"" + data.footer + "\" " + why;
            return nullptr;
        }
        everDaylight = everDaylight || closing.daylight;
        if (!closing.daylight && changes.empty()) {
            initial = standardState(closing);
        } else if (!closing.daylight) {
            changes.back().second = standardState(closing);
        } else {
            std::vector<std::pair<int64_t, bool>> listed;
            bool daylight = false;
            if (changes.empty()) {
                annualFrom = 1;
                annual = annualRules(closing, annualFrom, annualClose);
                int64_t after = annual ? yearStart(1) : yearStart(FirstListedYear) - 1;
                daylight = daylightAt(closing, after);
                initial = stateAt(closing, daylight);
                if (!annual)
                    appendChanges(closing, after, LastListedYear, daylight, listed);
            } else {
                int64_t last = changes.back().first;
                daylight = daylightAt(closing, last);
                changes.back().second = stateAt(closing, daylight);
                int32_t year = utcYear(last);
                annualFrom = year + 1;
                annual = annualRules(closing, annualFrom, annualClose);
                appendChanges(closing, last, annual ? year : std::max<int64_t>(year, LastListedYear),
                              daylight, listed);
            }
            changes.reserve(changes.size() + listed.size());
            for (const auto& [at, isDaylight] : listed)
                changes.emplace_back(at, stateAt(closing, isDaylight));
        }
    }

    // The changes listed with their new offsets, and the first year's of the
    // yearly rules, whose spans from the listed ones are told here.
    std::vector<std::pair<int64_t, int32_t>> offsets;
    offsets.reserve(changes.size() + 2);
    for (const auto& [seconds, state] : changes)
        offsets.emplace_back(seconds, state.raw + state.saving);
    if (annual) {
        YearChanges first = changesIn(closing, annualFrom);
        offsets.emplace_back(first.toDaylight, closing.daylightOffset);
        offsets.emplace_back(first.toStandard, closing.standardOffset);
        if (first.toStandard < first.toDaylight)
            std::swap(offsets[offsets.size() - 2], offsets.back());
    }
    bool closeChanges = annualClose || hasCloseChanges(initial.raw + initial.saving, offsets);
    UErrorCode status = U_ZERO_ERROR;
    auto zone = std::make_unique<HostTimeZone>(
        icu::UnicodeString::fromUTF8(id),
        new icu::InitialTimeZoneRule(text(initial.name), initial.raw * Ms, initial.saving * Ms),
        everDaylight, closeChanges);
    std::map<State, std::vector<UDate>> starts;
    for (const auto& [seconds, state] : changes)
        starts[state].push_back(static_cast<UDate>(seconds) * Ms);
    for (const auto& [state, times] : starts)
        zone->addTransitionRule(
            new icu::TimeArrayTimeZoneRule(text(state.name), state.raw * Ms, state.saving * Ms,
                                           times.data(), static_cast<int32_t>(times.size()),
                                           icu::DateTimeRule::UTC_TIME),
            status);
    if (annual) {
        zone->addTransitionRule(annual->first.release(), status);
        zone->addTransitionRule(annual->second.release(), status);
    }
    zone->complete(status);
    if (U_FAILURE(status)) {
        problem = "has rules the calendar cannot use";
        return nullptr;
    }
    return zone.release();
}

// Reads a zone file through one descriptor, so what is checked is what is
// read: false when the path names no regular file. A FIFO or a device is
// opened without waiting and never read. A file past the largest zone file,
// or one that fails to read, gives no bytes.
bool readFile(const std::string& path, std::string& bytes) {
    bytes.clear();
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    ScopeExit closing([fd] { close(fd); });
    struct stat about{};
    if (fstat(fd, &about) != 0 || !S_ISREG(about.st_mode))
        return false;
    if (about.st_size < 0 || static_cast<uint64_t>(about.st_size) > LargestFile)
        return true;
    char buffer[8192];
    while (true) {
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 || bytes.size() + static_cast<size_t>(got) > LargestFile) {
            bytes.clear();
            return true;
        }
        if (got == 0)
            return true;
        bytes.append(buffer, static_cast<size_t>(got));
    }
}

std::string readFile(const std::string& path) {
    std::string bytes;
    readFile(path, bytes);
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

// Why a file gave no zone.
enum class FileProblem {
    None,
    Missing,  // no such file: the C library reads the text as a rule
    NotZone,  // no zone file: so does the C library
    Refused,  // a zone file the calendar cannot follow: the reason says why
};

bool hasLeapSeconds(const std::string& bytes) {
    Bytes in(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    Header header;
    return readHeader(in, header) && header.leapcnt != 0;
}

// The zone of a file's bytes, with the ID given; null with the reason.
icu::BasicTimeZone* zoneOfBytes(const std::string& bytes, const char* id, std::string& problem,
                                FileProblem& kind) {
    ZoneData data;
    kind = FileProblem::NotZone;
    problem = "is no zone file";
    if (hasLeapSeconds(bytes)) {
        kind = FileProblem::Refused;
        problem = "names a zone file that counts leap seconds (as the right/ zones do), which "
                  "the calendar does not count";
        return nullptr;
    }
    if (!readZoneFile(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), data))
        return nullptr;
    icu::BasicTimeZone* zone = makeZone(data, id, problem);
    kind = zone ? FileProblem::None : FileProblem::Refused;
    return zone;
}

// The bytes of the zone file at a path; false, with the reason, where there is none.
bool zoneFileBytes(const std::string& path, std::string& bytes, std::string& problem,
                   FileProblem& kind) {
    if (readFile(path, bytes))
        return true;
    kind = FileProblem::Missing;
    problem = "names no zone file";
    return false;
}

icu::BasicTimeZone* loadPath(const std::string& path, const char* id, std::string& problem,
                             FileProblem& kind) {
    std::string bytes;
    if (!zoneFileBytes(path, bytes, problem, kind))
        return nullptr;
    return zoneOfBytes(bytes, id, problem, kind);
}

icu::BasicTimeZone* loadPath(const std::string& path, const char* id) {
    std::string problem;
    FileProblem kind = FileProblem::None;
    return loadPath(path, id, problem, kind);
}

// The names of the database's zone files that are no links (a link's zone
// is its target's), by name.
using DatabaseList = std::shared_ptr<const std::vector<std::string>>;
DatabaseList databaseFiles();

[[noreturn]] void refuseTZ(const char* value, const std::string& why) {
    const std::string directory = databaseDirectory();
    // Without a zone database there is no folder of names to point to: say
    // so, and what works there.
    const std::string advice =
        databaseFiles()->empty()
            ? "the host has no zone database in " + directory +
                  ": install it (Debian's package tzdata), set TZ to a POSIX rule (such as "
                  "CET-1CEST,M3.5.0,M10.5.0/3), or name the session's zone in the connection's "
                  "TimeZone property"
            : "set TZ to a zone name of " + directory +
                  " (such as Europe/Berlin), a POSIX rule (such as CET-1CEST,M3.5.0,M10.5.0/3), "
                  "or unset it";
    throw SQLEngine::SQLError(SqlCode::DatabaseOpenFailed,
                              "Timezone %s is not recognized: TZ %s; %s", value, why.c_str(),
                              advice.c_str());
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

// ---- The database's own zones for zones read elsewhere ---------------------

// The directories whose lists are kept; $TZDIR rarely changes in a process.
constexpr size_t MostDirectories = 4;

// The files of the database directory that are no links, but the leap-second
// and POSIX copies; listed once per directory, the first time a zone read
// elsewhere is named, from the directory entries alone. Kept for the process
// and never destroyed: a session may open from an exit handler.
DatabaseList databaseFiles() {
    static std::mutex* guard = new std::mutex;
    static auto* byDirectory = new std::map<std::string, DatabaseList>;
    std::string directory = databaseDirectory();
    {
        std::lock_guard<std::mutex> hold(*guard);
        auto found = byDirectory->find(directory);
        if (found != byDirectory->end())
            return found->second;
    }
    auto files = std::make_shared<std::vector<std::string>>();
    namespace fs = std::filesystem;
    std::error_code error;
    fs::recursive_directory_iterator walk(directory, error), end;
    for (; !error && walk != end; walk.increment(error)) {
        std::string name = walk->path().lexically_relative(directory).string();
        if (walk.depth() == 0 && (name == "posix" || name == "right" || name == "posixrules" ||
                                  name == "localtime")) {
            if (walk->is_directory(error))
                walk.disable_recursion_pending();
            continue;
        }
        if (!walk->is_symlink(error) && walk->is_regular_file(error))
            files->push_back(std::move(name));
    }
    std::sort(files->begin(), files->end());
    std::lock_guard<std::mutex> hold(*guard);
    if (byDirectory->size() < MostDirectories)
        return byDirectory->emplace(directory, std::move(files)).first->second;
    return files;
}

// The database zone whose file holds the same bytes (as ICU names a copied
// /etc/localtime), no link, first by name. Empty when none does.
std::string twinOf(const std::string& bytes) {
    const std::string directory = databaseDirectory() + "/";
    const DatabaseList files = databaseFiles();  // held: the list may be no one else's
    for (const std::string& name : *files) {
        struct stat about{};
        if (stat((directory + name).c_str(), &about) == 0 &&
            static_cast<uintmax_t>(about.st_size) == bytes.size() &&
            readFile(directory + name) == bytes)
            return name;
    }
    return {};
}

// The span over which a zone read elsewhere is compared with the database's.
int64_t comparedFrom() {
    return yearStart(1900);
}
int64_t comparedTo() {
    return yearStart(2100);
}

// How far one zone's history lies from another's over the compared span;
// less is closer, member by member.
struct Distance {
    int64_t agreesFrom = 0;  // the end of the last span where their offsets differ
    int64_t differing = 0;   // seconds where their offsets differ
    int64_t error = 0;       // those seconds, each times the difference in seconds
    std::tuple<int64_t, int64_t, int64_t> key() const {
        return {agreesFrom, differing, error};
    }
};

Distance distance(const OffsetHistory& a, const OffsetHistory& b, int64_t from, int64_t to) {
    Distance d;
    d.agreesFrom = from;
    size_t i = 0, j = 0;
    for (int64_t at = from; at < to;) {
        while (i + 1 < a.size() && a[i + 1].first <= at)
            ++i;
        while (j + 1 < b.size() && b[j + 1].first <= at)
            ++j;
        int64_t next = to;
        if (i + 1 < a.size())
            next = std::min(next, a[i + 1].first);
        if (j + 1 < b.size())
            next = std::min(next, b[j + 1].first);
        if (a[i].second != b[j].second) {
            d.differing += next - at;
            d.error += (next - at) * std::abs(int64_t{a[i].second} - b[j].second);
            d.agreesFrom = next;
        }
        at = next;
    }
    return d;
}

// The UTC offset of one of ICU's own zones over [from, to), as offsetHistory
// gives a file's.
OffsetHistory icuHistory(const icu::BasicTimeZone& zone, int64_t from, int64_t to) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t raw = 0, saving = 0;
    zone.getOffset(static_cast<UDate>(from) * 1000.0, false, raw, saving, status);
    if (U_FAILURE(status))
        return {};
    OffsetHistory out{{from, (raw + saving) / 1000}};
    icu::TimeZoneTransition transition;
    for (UDate at = static_cast<UDate>(from) * 1000.0;
         zone.getNextTransition(at, false, transition) &&
         transition.getTime() < static_cast<UDate>(to) * 1000.0;) {
        at = transition.getTime();
        const icu::TimeZoneRule* rule = transition.getTo();
        int32_t offset = (rule->getRawOffset() + rule->getDSTSavings()) / 1000;
        if (offset != out.back().second)
            out.emplace_back(static_cast<int64_t>(std::floor(at / 1000.0)), offset);
    }
    return out;
}

// Whether a zone shows the offsets of a history at a few instants from now
// on: each of its changes over the next years, and the second before. A zone
// that fails this cannot agree with the history from now on; one that
// passes is compared in full.
bool mayAgreeFromNow(const icu::TimeZone& zone, const OffsetHistory& wanted, int64_t now) {
    constexpr int64_t Ahead = 5 * 366 * 86400;
    auto offsetAt = [&](int64_t at) {
        UErrorCode status = U_ZERO_ERROR;
        int32_t raw = 0, saving = 0;
        zone.getOffset(static_cast<UDate>(at) * 1000.0, false, raw, saving, status);
        return U_SUCCESS(status) ? (raw + saving) / 1000 : INT32_MIN;
    };
    auto current = std::upper_bound(wanted.begin(), wanted.end(), now,
                                    [](int64_t at, const auto& step) { return at < step.first; });
    if (current == wanted.begin() || offsetAt(now) != std::prev(current)->second)
        return false;
    for (auto change = current; change != wanted.end() && change->first <= now + Ahead; ++change)
        if (offsetAt(change->first) != change->second ||
            offsetAt(change->first - 1) != std::prev(change)->second)
            return false;
    return true;
}

// ICU's own zone data, which stands in for a missing zone database: every
// name ICU knows, each with the name its zone's rules are kept under (a link
// names its zone: Europe/Guernsey and GB name Europe/London). A session goes
// by that zone, which the server's database keeps with the same history,
// where a link may have a past of its own there. Read once from ICU's
// zoneinfo64 resource, whose Names list every ID by name and whose Zones
// hold, at the same index, a zone's rules or a link's zone index; kept for
// the process (a session may open from an exit handler).
class IcuZones {
public:
    static const IcuZones& get() {
        static const IcuZones* zones = new IcuZones;
        return *zones;
    }
    // The name ICU keeps the zone of a name under; empty for a name it lacks.
    std::string zoneOf(const std::string& name) const {
        auto found = std::lower_bound(
            byName.begin(), byName.end(), name,
            [](const auto& entry, const std::string& n) { return entry.first < n; });
        return found != byName.end() && found->first == name ? found->second : std::string();
    }
    // Whether a zone database holds the name too: ICU holds it, and it is
    // none of ICU's own names.
    bool inZoneDatabase(const std::string& name) const {
        return !zoneOf(name).empty() && !ownName(name);
    }
    // The zones, by name, that a zone database holds too.
    const std::vector<std::string>& zones() const { return databaseZones; }

private:
    IcuZones() {
        using Resource = std::unique_ptr<UResourceBundle, decltype(&ures_close)>;
        UErrorCode status = U_ZERO_ERROR;
        Resource top(ures_openDirect(nullptr, "zoneinfo64", &status), ures_close);
        Resource names(ures_getByKey(top.get(), "Names", nullptr, &status), ures_close);
        Resource rules(ures_getByKey(top.get(), "Zones", nullptr, &status), ures_close);
        Resource entry(nullptr, ures_close);
        const int32_t count = U_SUCCESS(status) ? ures_getSize(names.get()) : 0;
        std::vector<std::string> listed;
        std::vector<int32_t> zoneAt;
        for (int32_t i = 0; i < count && U_SUCCESS(status); ++i) {
            int32_t length = 0;
            const UChar* name = ures_getStringByIndex(names.get(), i, &length, &status);
            entry.reset(ures_getByIndex(rules.get(), i, entry.release(), &status));
            if (U_FAILURE(status))
                return;
            listed.emplace_back();
            icu::UnicodeString(name, length).toUTF8String(listed.back());
            // A link holds its zone's index; a zone holds its rules.
            const bool link = ures_getType(entry.get()) == URES_INT;
            zoneAt.push_back(link ? ures_getInt(entry.get(), &status) : i);
        }
        if (U_FAILURE(status))
            return;
        for (size_t i = 0; i < listed.size(); ++i) {
            if (zoneAt[i] < 0 || static_cast<size_t>(zoneAt[i]) >= listed.size()) {
                byName.clear();
                return;
            }
            byName.emplace_back(listed[i], listed[static_cast<size_t>(zoneAt[i])]);
        }
        std::sort(byName.begin(), byName.end());
        for (const auto& [name, zone] : byName)
            if (name == zone && !ownName(name))
                databaseZones.push_back(name);
    }

    // ICU's names that no zone database holds: the three-letter names it
    // keeps for Java (PST, IST), its SystemV/ zones, its unknown zone, and
    // two names the database has dropped since (in 2017 and 2020).
    static bool ownName(const std::string& name) {
        static constexpr const char* Java[] = {"ACT", "AET", "AGT", "ART", "AST", "BET", "BST",
                                               "CAT", "CNT", "CST", "CTT", "EAT", "ECT", "IET",
                                               "IST", "JST", "MIT", "NET", "NST", "PLT", "PNT",
                                               "PRT", "PST", "SST", "VST"};
        if (name.size() == 3)
            return std::find(std::begin(Java), std::end(Java), name) != std::end(Java);
        return name.compare(0, 8, "SystemV/") == 0 || name == "Etc/Unknown" ||
               name == "Canada/East-Saskatchewan" || name == "US/Pacific-New";
    }

    std::vector<std::pair<std::string, std::string>> byName;  // each name and its zone, by name
    std::vector<std::string> databaseZones;
};

// The zones a session can go by: the files of the host's zone database, or,
// where the host has none (no tzdata in a container), ICU's own zones of the
// database's names, which the server's database holds too.
class SessionZones {
public:
    SessionZones() : files(databaseFiles()) {}

    bool fromIcu() const { return files->empty(); }
    const std::vector<std::string>& names() const {
        return fromIcu() ? IcuZones::get().zones() : *files;
    }
    // Whether a name given by a rule can be the session's zone: any name in
    // the database (links too), only ICU's zones (a link's history is its
    // zone's in ICU, maybe not in the server's database).
    bool mayUse(const std::string& name) const {
        if (!fromIcu())
            return safeName(name.c_str());
        return std::binary_search(names().begin(), names().end(), name);
    }
    // The zone's offsets over [from, to) where they agree with the wanted
    // ones from now on (no other zone can be the session's); else empty.
    OffsetHistory historyAgreeingFromNow(const std::string& name, const OffsetHistory& wanted,
                                         int64_t from, int64_t now, int64_t to) const {
        OffsetHistory history;
        if (fromIcu()) {
            std::unique_ptr<icu::TimeZone> made(
                icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(name)));
            const auto* zone = dynamic_cast<const icu::BasicTimeZone*>(made.get());
            if (!zone || *zone == icu::TimeZone::getUnknown() ||
                !mayAgreeFromNow(*zone, wanted, now))
                return {};
            history = icuHistory(*zone, from, to);
        } else {
            std::string bytes = readFile(directory + name);
            ZoneData data;
            if (bytes.empty() || !readZoneFile(reinterpret_cast<const unsigned char*>(bytes.data()),
                                               bytes.size(), data))
                return {};
            history = offsetHistory(data, from, to);
        }
        if (history.empty() || distance(wanted, history, now, to).differing != 0)
            return {};
        return history;
    }

private:
    const DatabaseList files;  // held: the list may be no one else's
    const std::string directory = databaseDirectory() + "/";
};

// The zone a session goes by, or why there is none.
struct SessionChoice {
    std::string name;
    std::string problem;  // set when refused
};

// The database zone closest in history to the zone of the data, among those
// that give its local times from now on (any other would show a session
// another zone's times than the host's; with none, refused): the one whose
// UTC offset agrees with it from the earliest instant on; among those, the
// one whose offset differs for the least time from 1900 on, then by the
// least difference over that time; then one named as its closing rule
// (EST5EDT), as the rule's standard time (CET), then an Etc/ zone, else a
// file that is no link (a link's zone is its target's), first by name.
// Compared through 2099, or for a file without a closing rule to its last
// listed change where that lies ahead: past it the file keeps its last
// state for good, which the file does not say the zone does.
SessionChoice closestZone(const ZoneData& target) {
    const int64_t from = comparedFrom(), now = static_cast<int64_t>(std::time(nullptr));
    int64_t to = comparedTo();
    if (target.footer.empty() && !target.times.empty() && target.times.back() > now)
        to = std::min(to, target.times.back());
    OffsetHistory wanted = offsetHistory(target, from, to);
    const SessionZones zones;
    std::string named, standard;
    Rule closing;
    std::string problem;
    if (!target.footer.empty() && parseRuleText(target.footer.c_str(), closing, problem)) {
        named = target.footer.substr(0, target.footer.find(','));
        standard = closing.standardName;
    }
    std::string best;
    std::tuple<int64_t, int64_t, int64_t, int> bestKey;
    auto consider = [&](const std::string& name, int rank) {
        OffsetHistory history = zones.historyAgreeingFromNow(name, wanted, from, now, to);
        if (history.empty())
            return;
        auto key = std::tuple_cat(distance(wanted, history, from, to).key(), std::make_tuple(rank));
        if (best.empty() || key < bestKey) {  // the first of equals stays
            best = name;
            bestKey = key;
        }
    };
    auto rankOf = [&](const std::string& name) {
        return name == named ? 0 : name == standard ? 1 : name.compare(0, 4, "Etc/") == 0 ? 2 : 3;
    };
    if (!wanted.empty()) {
        const std::vector<std::string>& names = zones.names();
        // The rule's own names (which may be links, left out of the list) and
        // the Etc/ zones first: one of them that agrees all the time ranks
        // above any other zone, so the rest need not be read (a fixed offset
        // of whole hours).
        for (const std::string& name : {named, standard})
            if (zones.mayUse(name))
                consider(name, rankOf(name));
        auto etc = std::lower_bound(names.begin(), names.end(), std::string("Etc/"));
        for (; etc != names.end() && etc->compare(0, 4, "Etc/") == 0; ++etc)
            consider(*etc, 2);
        // ICU's data is of its release: a zone whose rules changed since
        // then (Antarctica/Vostok, America/Ojinaga) would show the server
        // other times than ICU's. An offset that agrees from now on is taken
        // as it is, whatever history a place has with it.
        const bool agreesThroughout = std::get<0>(bestKey) == from && std::get<1>(bestKey) == 0;
        if (best.empty() || (!agreesThroughout && !zones.fromIcu()))
            for (const std::string& name : names)
                consider(name, rankOf(name));
    }
    if (!best.empty())
        return {best, {}};
    if (zones.fromIcu())
        return {{},
                "gives local times that none of ICU's zones gives from now on, and a session goes "
                "by a zone of the database, which the server reads too"};
    return {{},
            "gives local times that no zone of " + databaseDirectory() +
                " gives from now on, and a session goes by a zone of the database, which the "
                "server reads too"};
}

// The zone a session uses for the host zone's ID; see sessionName.
SessionChoice computeSessionName(const std::string& id) {
    if (safeName(id.c_str())) {
        struct stat about{};
        if (stat((databaseDirectory() + "/" + id).c_str(), &about) == 0 && S_ISREG(about.st_mode))
            return {id, {}};
    }
    ZoneData data;
    if (!id.empty() && id[0] == '/') {
        std::string bytes = readFile(id);
        std::string twin = twinOf(bytes);
        if (!twin.empty())
            return {twin, {}};
        if (bytes.empty() ||
            !readZoneFile(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), data))
            return {{}, "names a zone file that can no longer be read"};  // never the path
    } else {
        Rule rule;
        std::string problem;
        if (!parseRuleText(id.c_str(), rule, problem)) {
            // A name the host lacks whose ICU zone gives the host's times; on
            // a host without a zone database, ICU's zone of a name goes by
            // the name its rules are kept under, as a server's database has it.
            std::string zone = databaseFiles()->empty() ? IcuZones::get().zoneOf(id) : id;
            return {zone.empty() ? id : zone, {}};
        }
        // The rule's zone as parseRule makes it.
        LocalType standard;
        standard.offset = rule.standardOffset;
        standard.abbreviation = rule.standardName;
        data.types.push_back(standard);
        data.footer = id;
    }
    return closestZone(data);
}

// The zone of a file outside the database, named as the database zone of the
// same bytes where there is one, else by its path.
icu::BasicTimeZone* loadOutside(const std::string& path, std::string& problem, FileProblem& kind) {
    std::string bytes;
    if (!zoneFileBytes(path, bytes, problem, kind))
        return nullptr;
    std::string twin = twinOf(bytes);
    return zoneOfBytes(bytes, twin.empty() ? path.c_str() : twin.c_str(), problem, kind);
}

// The zone of a file the C library opens by its path: the database zone
// where the path leads into the database ("/usr/share/zoneinfo/Asia/Tokyo",
// its "Europe/../Asia/Tokyo"), else a file elsewhere.
icu::BasicTimeZone* loadFile(const std::string& path, std::string& problem, FileProblem& kind) {
    std::string under = nameUnder(path);
    if (under.empty())
        return loadOutside(path, problem, kind);
    return loadPath(databaseDirectory() + "/" + under, under.c_str(), problem, kind);
}

// UTC: the database's zone, or ICU's on a host without a zone database.
icu::TimeZone* utcZone() {
    if (icu::TimeZone* zone = loadZone("UTC"))
        return zone;
    return icu::TimeZone::createTimeZone(icu::UnicodeString("UTC", -1, US_INV));
}

// Whether one of ICU's zones gives, from now on, the local times the C
// library gives for a TZ value that names no zone file and that the rule
// reader refuses: UTC, or for a rule naming daylight time without its
// changes, where the database has no posixrules file to borrow them from,
// the US changes the C library falls back to.
bool givesTheCLibrarysTimes(const icu::TimeZone& zone, const std::string& value) {
    const int64_t now = static_cast<int64_t>(std::time(nullptr)), to = comparedTo();
    ZoneData reading;
    reading.types.emplace_back();
    std::string withChanges = value.substr(0, value.find_last_not_of(',') + 1) + ",M3.2.0,M11.1.0";
    Rule rule;
    std::string problem;
    struct stat about{};
    if (stat((databaseDirectory() + "/posixrules").c_str(), &about) != 0 &&
        parseRuleText(withChanges.c_str(), rule, problem) && rule.daylight) {
        reading.types[0].offset = rule.standardOffset;
        reading.footer = withChanges;
    }
    const OffsetHistory wanted = offsetHistory(reading, now, to);
    const auto* basic = dynamic_cast<const icu::BasicTimeZone*>(&zone);
    return basic && !wanted.empty() && mayAgreeFromNow(zone, wanted, now) &&
           distance(wanted, icuHistory(*basic, now, to), now, to).differing == 0;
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
    // The C library reads the closing rule only past a transition: a file
    // without any keeps its first standard type for good.
    if (out.times.empty())
        out.footer.clear();
    return true;
}

icu::BasicTimeZone* buildZone(const ZoneData& data, const char* id) {
    std::string problem;
    return makeZone(data, id, problem);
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
    std::string problem;
    FileProblem kind = FileProblem::None;
    if (!value) {
        // The system's zone: /etc/localtime, named by the database file it
        // links to or holds the same bytes as; UTC where there is none, as
        // the C library has it.
        std::string name = nameUnder("/etc/localtime");
        if (!name.empty())
            if (icu::TimeZone* zone = loadZone(name.c_str()))
                return zone;
        if (icu::TimeZone* zone = loadOutside("/etc/localtime", problem, kind))
            return zone;
        if (kind == FileProblem::Refused)
            refuseTZ("/etc/localtime", problem);
        return utcZone();
    }
    const char* name = *value == ':' ? value + 1 : value;
    if (*name == '\0')
        return utcZone();  // the C library's zone for an empty TZ and for ":"
    if (*name == '/') {
        if (icu::TimeZone* zone = loadFile(name, problem, kind))
            return zone;
        refuseTZ(value, problem);
    }
    // As the C library: a file of the database first, then a POSIX rule. TZ
    // is the user's own, so a name is opened below the database directory
    // wherever its path leads, as the C library opens it.
    std::string path = databaseDirectory() + "/" + name;
    if (icu::TimeZone* zone =
            safeName(name) ? loadPath(path, name, problem, kind) : loadFile(path, problem, kind))
        return zone;
    if (kind == FileProblem::Refused)
        refuseTZ(value, problem);
    if (icu::TimeZone* zone = parseRule(name, problem))
        return zone;
    // ICU's zone of a name the host has no file of is taken where it gives
    // the local times the C library gives for the name from now on (UTC,
    // Africa/Abidjan), and, on a host without a zone database (a container
    // without tzdata), for any name of the database: the server knows it, and
    // the C library's UTC there is its own fallback, not what was asked.
    // ICU's own names (PST, IST, CTT) would show times no other program on
    // the host shows.
    std::unique_ptr<icu::TimeZone> known(
        icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(name)));
    if (known && *known != icu::TimeZone::getUnknown() &&
        (givesTheCLibrarysTimes(*known, name) ||
         (databaseFiles()->empty() && IcuZones::get().inZoneDatabase(name))))
        return known.release();
    refuseTZ(value, problem);
}

OffsetHistory offsetHistory(const ZoneData& data, int64_t from, int64_t to) {
    OffsetHistory out;
    if (data.types.empty() || data.times.size() != data.typeOf.size() || from >= to)
        return out;
    // As makeZone reads the data: before the first transition the first
    // standard type; from the last transition on the closing rule.
    size_t before = data.typeOf.empty() ? 0 : data.typeOf[0];
    for (size_t i = 0; i < data.types.size(); ++i)
        if (!data.types[i].daylight) {
            before = i;
            break;
        }
    int32_t initial = data.types[before].offset;
    OffsetHistory changes;
    for (size_t i = 0; i < data.times.size(); ++i) {
        if (data.times[i] < -EarliestKept && data.times[i] >= EarliestKept)
            changes.emplace_back(data.times[i], data.types[data.typeOf[i]].offset);
        else if (data.times[i] < EarliestKept)
            initial = data.types[data.typeOf[i]].offset;
    }
    if (!data.footer.empty()) {
        Rule closing;
        std::string why;
        if (!parseRuleText(data.footer.c_str(), closing, why))
            return out;
        auto offsetOf = [&](bool daylight) {
            return daylight ? closing.daylightOffset : closing.standardOffset;
        };
        if (!closing.daylight) {
            (changes.empty() ? initial : changes.back().second) = closing.standardOffset;
        } else {
            int64_t after = changes.empty() ? from - 1 : changes.back().first;
            bool daylight = daylightAt(closing, after);
            (changes.empty() ? initial : changes.back().second) = offsetOf(daylight);
            std::vector<std::pair<int64_t, bool>> listed;
            appendChanges(closing, after, utcYear(to), daylight, listed);
            for (const auto& [at, isDaylight] : listed)
                changes.emplace_back(at, offsetOf(isDaylight));
        }
    }
    size_t i = 0;
    for (; i < changes.size() && changes[i].first <= from; ++i)
        initial = changes[i].second;
    out.emplace_back(from, initial);
    for (; i < changes.size() && changes[i].first < to; ++i)
        if (changes[i].second != out.back().second)
            out.push_back(changes[i]);
    return out;
}

std::string sessionName(const char* id) {
    // Kept for the process and never destroyed: a session may open from an
    // exit handler. A process has one host zone; a few entries cover TZDIR
    // changes, and past them each call computes its name again.
    struct Names {
        std::mutex guard;
        std::map<std::pair<std::string, std::string>, SessionChoice> byId;  // (directory, ID)
    };
    static Names* names = new Names;
    constexpr size_t MostNames = 16;
    std::pair<std::string, std::string> key(databaseDirectory(), id ? id : "");
    SessionChoice choice;
    bool found = false;
    {
        std::lock_guard<std::mutex> hold(names->guard);
        auto kept = names->byId.find(key);
        if ((found = kept != names->byId.end()))
            choice = kept->second;
    }
    if (!found) {
        choice = computeSessionName(key.second);
        std::lock_guard<std::mutex> hold(names->guard);
        if (names->byId.size() < MostNames)
            names->byId.emplace(key, choice);
    }
    if (!choice.problem.empty())
        refuseTZ(key.second.c_str(), choice.problem);
    return choice.name;
}

}  // namespace HostZones
