#pragma once
// Zones from the host's time zone database (TZif files, RFC 8536) and from
// POSIX TZ rule strings, as ICU zones: a RuleBasedTimeZone of the file's
// transitions, with its closing rule for the years past them. These are the
// session calendar's zones wherever the host knows the name; ICU's own data
// answers only where it does not.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class BasicTimeZone;
class TimeZone;
U_NAMESPACE_END

namespace HostZones {

// How far a zone's UTC offset can lie from UTC, in milliseconds: a POSIX
// rule's 24:59:59, and an hour more for its daylight time by default. Only
// instants this close to a local time, taken as UTC, can show it.
constexpr int64_t OffsetReachMs = 26 * 3600 * int64_t{1000};

// One local time type of a zone file.
struct LocalType {
    int32_t offset = 0;        // seconds east of UTC
    bool daylight = false;     // the file's isdst
    std::string abbreviation;  // e.g. "CEST"
};

// What a zone file holds, leap seconds aside.
struct ZoneData {
    std::vector<int64_t> times;    // transitions, UTC seconds, ascending
    std::vector<uint8_t> typeOf;   // the local type from each transition on
    std::vector<LocalType> types;  // at least one
    std::string footer;            // the POSIX TZ rule for later instants; may be empty
                                   // (as the C library reads a file without transitions)
};

// Reads a zone file's bytes; false when they are no well-formed zone file
// (counts past the bytes, bad indexes, unordered times, leap seconds).
bool readZoneFile(const unsigned char* bytes, size_t size, ZoneData& out);

// The zone of the data, with the ID given; null when its rules cannot be built.
icu::BasicTimeZone* buildZone(const ZoneData& data, const char* id);

// The zone of a POSIX TZ rule such as "CET-1CEST,M3.5.0,M10.5.0/3", its ID
// the rule itself, giving the C library's local time and daylight flag at
// every instant from 1971 on; null with the reason in `problem` when the
// rule is refused.
icu::BasicTimeZone* parseRule(const char* rule, std::string& problem);

// The database directory: $TZDIR when set, else /usr/share/zoneinfo.
std::string databaseDirectory();

// The host database's zone of a name ("Europe/Berlin"), its ID the name; null
// when the database has no such zone or the name could leave the database.
icu::BasicTimeZone* loadZone(const char* name);

// The host zone as the C library reads the TZ value (null: TZ unset, then the
// system's /etc/localtime, else UTC). A zone file outside the database takes
// the name of the database zone with the same bytes, else its path. A name
// of no zone file that is no rule either is taken as ICU's zone of it where
// that gives the C library's local times for it from now on (UTC), and on a
// host without a zone database wherever the database holds the name too
// (any but ICU's own, such as PST).
// Raises SQL error -10 naming the value, why, and what to set instead when
// it gives no zone.
icu::TimeZone* zoneForTZ(const char* value);

// A zone's UTC offset over a span: the instants (UTC seconds) at which it
// changes and the offset (seconds east) from each on, the first at the span's start.
using OffsetHistory = std::vector<std::pair<int64_t, int32_t>>;

// The UTC offset of the zone buildZone makes of the data, over [from, to)
// with `from` no earlier than 1900; empty when the data gives no zone.
OffsetHistory offsetHistory(const ZoneData& data, int64_t from, int64_t to);

// The zone a session uses for the host zone's ID, so that the client and a
// server read its local times by the same rules: a name of the host's zone
// database as it is; for a POSIX rule or a zone file elsewhere, the database
// zone of the same bytes, else the database zone closest to it in history
// from 1900 through 2099 (for a file without a closing rule, to its last
// change where that lies ahead): the one that agrees with it from the
// earliest instant on; then the one that differs for the least time, then
// by the least amount; then one named as its closing rule, as the rule's
// standard time, an Etc/ zone, else a file that is no link, first by name.
// On a host without a zone database, ICU's zones stand in for its files,
// each named as ICU keeps its history (Europe/London, never its link
// Europe/Guernsey, which the server's database may give a past of its own),
// and a name goes by the zone ICU keeps it under (Etc/UTC for UTC). Never a
// rule or a path; a name that the host's zone database lacks and zoneForTZ
// takes (UTC) as it is. Raises SQL error -10, naming the ID and why, where
// no zone gives the same local times from now on. Kept for the first 16 IDs
// (and database directories) asked.
std::string sessionName(const char* id);

}  // namespace HostZones
