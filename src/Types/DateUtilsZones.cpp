// Time zones: lookup by ID or display name (the host database first, ICU's
// data where it lacks the zone), the cached host and UTC zones,
// zone IDs as text and offsets. The host database's zones are read and built
// once per name and handed out as SharedZones of that one built zone.

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include <unicode/basictz.h>
#include <unicode/locid.h>
#include <unicode/parsepos.h>
#include <unicode/rbtz.h>
#include <unicode/strenum.h>
#include <unicode/timezone.h>
#include <unicode/tzfmt.h>
#include <unicode/tztrans.h>

#include "Foundation/Error.h"
#include "Foundation/Log.h"
#include "Foundation/SQLError.h"
#include "Types/DateUtils.h"
#include "Types/HostZones.h"
#include "Types/KelCalendar.h"
#include "Types/SharedZone.h"

namespace {

std::string toUtf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// Display names of every zone, in ICU's ID order, the first zone to carry a
// name keeping it. Built once, on the first lookup that is no zone ID, so a
// name costs one hash probe instead of a walk over every zone and name form.
class ZoneNameIndex {
public:
    // The ID of the first zone whose display name is the name; empty when none.
    std::string find(const std::string& name) {
        std::lock_guard<std::mutex> hold(mMutex);
        if (!mBuilt)
            build();
        auto found = mIds.find(name);
        return found == mIds.end() ? std::string() : found->second;
    }

    // ICU's own parse of zone abbreviations; the whole name must be read.
    icu::TimeZone* parseAbbreviation(const icu::UnicodeString& name) {
        std::lock_guard<std::mutex> hold(mMutex);
        if (!mFormat) {
            UErrorCode status = U_ZERO_ERROR;
            mFormat.reset(icu::TimeZoneFormat::createInstance(icu::Locale::getEnglish(), status));
            if (U_FAILURE(status))
                mFormat.reset();
            if (!mFormat)
                return nullptr;
        }
        icu::ParsePosition position(0);
        icu::TimeZone* zone =
            mFormat->parse(UTZFMT_STYLE_SPECIFIC_SHORT, name, position,
                           UTZFMT_PARSE_OPTION_TZ_DATABASE_ABBREVIATIONS, nullptr);
        if (zone && (position.getErrorIndex() >= 0 || position.getIndex() != name.length())) {
            delete zone;
            return nullptr;
        }
        return zone;
    }

private:
    void build() {
        static const icu::TimeZone::EDisplayType styles[] = {
            icu::TimeZone::SHORT,         icu::TimeZone::SHORT_COMMONLY_USED,
            icu::TimeZone::SHORT_GENERIC, icu::TimeZone::SHORT_GMT,
            icu::TimeZone::LONG,          icu::TimeZone::LONG_GENERIC,
            icu::TimeZone::LONG_GMT,      icu::TimeZone::GENERIC_LOCATION};
        mBuilt = true;
        std::unique_ptr<icu::StringEnumeration> ids(icu::TimeZone::createEnumeration());
        if (!ids)
            return;
        UErrorCode status = U_ZERO_ERROR;
        const icu::Locale& locale = icu::Locale::getDefault();
        for (const icu::UnicodeString* id = ids->snext(status); id && U_SUCCESS(status);
             id = ids->snext(status)) {
            std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(*id));
            std::string idText = toUtf8(*id);
            for (auto style : styles) {
                icu::UnicodeString name;
                mIds.emplace(toUtf8(zone->getDisplayName(true, style, locale, name)), idText);
                name.remove();
                mIds.emplace(toUtf8(zone->getDisplayName(false, style, locale, name)), idText);
            }
        }
    }

    // Guards the index and the format; sessions on several threads look up.
    std::mutex mMutex;
    // Whether the index was built.
    bool mBuilt = false;
    // Display name -> the first zone ID carrying it.
    std::unordered_map<std::string, std::string> mIds;
    // ICU's zone-name parser for the English locale, made on first use.
    std::unique_ptr<icu::TimeZoneFormat> mFormat;
};

ZoneNameIndex& zoneNames() {
    static ZoneNameIndex* index = new ZoneNameIndex();  // kept for the process
    return *index;
}

void checkOffsetStatus(UErrorCode status) {
    if (U_FAILURE(status))
        throw SQLEngine::SQLError(SqlCode::ConversionError, "Cannot compute timezone offset");
}

void offsets(const icu::TimeZone* zone, int64_t localSeconds, int32_t& raw, int32_t& dst) {
    UErrorCode status = U_ZERO_ERROR;
    zone->getOffset(static_cast<UDate>(localSeconds) * 1000.0, true, raw, dst, status);
    checkOffsetStatus(status);
}

std::string toUtf8Id(const icu::TimeZone* zone) {
    icu::UnicodeString id;
    zone->getID(id);
    return toUtf8(id);
}

}  // namespace

KelCalendar* DateUtils::createCalendar(const icu::TimeZone& zone) {
    UErrorCode status = U_ZERO_ERROR;
    auto* calendar = new KelCalendar(zone, icu::Locale::getDefault(), status);
    calendar->setLenient(false);
    if (U_FAILURE(status)) {
        delete calendar;
        icu::UnicodeString name;
        zone.getDisplayName(name);
        throw SQLEngine::SQLError(SqlCode::ConversionError,
                                  "Cannot create calendar for timezone offset %s",
                                  toUtf8(name).c_str());
    }
    return calendar;
}

namespace {

// A zone made for sharing, every lazy step done first: threads query it at
// once through their copies.
std::shared_ptr<const icu::BasicTimeZone> completed(icu::BasicTimeZone* zone) {
    UErrorCode status = U_ZERO_ERROR;
    if (auto* rules = dynamic_cast<icu::RuleBasedTimeZone*>(zone)) {
        rules->complete(status);
    } else {
        // ICU's own zones make their transition rules on the first question.
        icu::TimeZoneTransition transition;
        zone->getNextTransition(0, false, transition);
    }
    return std::shared_ptr<const icu::BasicTimeZone>(zone);
}

// The zone handed out for a zone made once: a SharedZone of it when it can
// tell its transitions, else the zone itself.
icu::TimeZone* shared(icu::TimeZone* made) {
    if (auto* basic = dynamic_cast<icu::BasicTimeZone*>(made))
        return new SharedZone(completed(basic));
    return made;
}

// The host database's zones by name, each read and built on its first use.
// Names come from users, so what is kept is bounded by the names that name
// zones: every such name with its built zone (past the bound, which no known
// database reaches, another name makes room), and of the names that name
// none only a few short ones (ICU's own IDs and abbreviations, asked for
// again and again), so that those read no file twice. A name that names no
// zone never makes one that does slow.
class BuiltZones {
public:
    // A zone answering from the name's built zone; null when the host has none.
    icu::TimeZone* find(const char* name) {
        {
            std::lock_guard<std::mutex> hold(mMutex);
            auto found = mZones.find(name);
            if (found != mZones.end())
                return new SharedZone(found->second);
            if (mMisses.contains(name))
                return nullptr;
        }
        // Built outside the lock: a zone file takes a millisecond or more.
        icu::BasicTimeZone* loaded = HostZones::loadZone(name);
        if (!loaded) {
            if (std::strlen(name) <= LongestMiss) {
                std::lock_guard<std::mutex> hold(mMutex);
                if (mMisses.size() >= MostMisses)
                    mMisses.erase(mMisses.begin());
                mMisses.insert(name);
            }
            return nullptr;
        }
        std::shared_ptr<const icu::BasicTimeZone> made = completed(loaded);
        std::lock_guard<std::mutex> hold(mMutex);
        if (mZones.size() >= MostZones && !mZones.contains(name))
            mZones.erase(mZones.begin());
        made = mZones.emplace(name, made).first->second;  // another thread's may be first
        return new SharedZone(made);
    }

private:
    // Far above the host database's names with their aliases (under 2,000).
    static constexpr size_t MostZones = 4096;
    // Names that name no zone kept: a few, short.
    static constexpr size_t MostMisses = 256;
    static constexpr size_t LongestMiss = 64;

    std::mutex mMutex;  // guards both tables
    std::unordered_map<std::string, std::shared_ptr<const icu::BasicTimeZone>>
        mZones;                               // name -> its built zone
    std::unordered_set<std::string> mMisses;  // short names that name no zone
};

icu::TimeZone* hostZone(const char* name) {
    static BuiltZones* zones = new BuiltZones();  // kept for the process
    return zones->find(name);
}

// The zone of an ID: the host database's when it has the zone, else ICU's.
icu::TimeZone* zoneOfId(const std::string& id) {
    if (icu::TimeZone* zone = hostZone(id.c_str()))
        return zone;
    return icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(id));
}

// The host zone, made once; guarded so that a refused TZ is refused again.
std::mutex defaultMutex;
icu::TimeZone* defaultZone = nullptr;  // kept for the process once made

icu::TimeZone* madeDefault() {
    std::lock_guard<std::mutex> hold(defaultMutex);
    return defaultZone;
}

}  // namespace

icu::TimeZone* DateUtils::getTimeZone(const char* name) {
    PRECONDITION(name);
    String id;
    // The host's own zone under its ID, which may be a POSIX rule of TZ: a
    // session named after the host zone shares the zone already built.
    if (icu::TimeZone* host = madeDefault())
        if (std::strcmp(getTimeZoneId(id, host).getString(), name) == 0)
            return host->clone();
    if (icu::TimeZone* zone = hostZone(name))
        return zone;
    icu::UnicodeString text(name, -1, US_INV);
    icu::TimeZone* zone = icu::TimeZone::createTimeZone(text);
    if (zone && std::strcmp(getTimeZoneId(id, zone).getString(), name) == 0)
        return zone;
    delete zone;
    zone = nullptr;
    std::string primary = zoneNames().find(name);
    if (!primary.empty())
        zone = zoneOfId(primary);
    else
        zone = zoneNames().parseAbbreviation(icu::UnicodeString::fromUTF8(name));
    if (zone) {
        // An abbreviation's zone as the host database has it.
        std::string found = toUtf8Id(zone);
        if (icu::TimeZone* host = hostZone(found.c_str())) {
            delete zone;
            zone = host;
        }
        Log::info(LogCategory::Sql,
                  "Requested timezone '%s' is a secondary label, returning primary '%s'\n", name,
                  getTimeZoneId(id, zone).getString());
    }
    return zone;
}

icu::TimeZone* DateUtils::getDefaultTimeZone() {
    std::lock_guard<std::mutex> hold(defaultMutex);
    if (!defaultZone) {
        // The zone the C library reads from TZ; ICU's guess only where the
        // host database cannot say.
        icu::TimeZone* made = HostZones::zoneForTZ(std::getenv("TZ"));
        if (!made)
            made = icu::TimeZone::createDefault();
        made = shared(made);
        String id;
        Log::debug(LogCategory::Sql, "Initializing default session timezone: %s\n",
                   getTimeZoneId(id, made).getString());
        defaultZone = made;
    }
    return defaultZone;
}

String& DateUtils::getDefaultTimeZoneId(String& out) {
    return getTimeZoneId(out, getDefaultTimeZone());
}

icu::TimeZone* DateUtils::getUTC() {
    static icu::TimeZone* zone = getTimeZone("UTC");
    return zone;
}

String& DateUtils::getTimeZoneId(String& out, const icu::TimeZone* zone) {
    PRECONDITION(zone);
    icu::UnicodeString id;
    zone->getID(id);
    out = String(toUtf8(id).c_str());
    return out;
}

int64_t DateUtils::getZoneOffset(const icu::TimeZone* zone, int64_t localSeconds) {
    PRECONDITION(zone);
    int32_t raw = 0, dst = 0;
    offsets(zone, localSeconds, raw, dst);
    return (static_cast<int64_t>(raw) + dst) / 1000;
}

int64_t DateUtils::getRawOffset(const icu::TimeZone* zone, int64_t localSeconds) {
    PRECONDITION(zone);
    int32_t raw = 0, dst = 0;
    offsets(zone, localSeconds, raw, dst);
    return raw / 1000;
}

int64_t DateUtils::getDstOffset(const icu::TimeZone* zone, int64_t localSeconds) {
    PRECONDITION(zone);
    int32_t raw = 0, dst = 0;
    offsets(zone, localSeconds, raw, dst);
    return dst / 1000;
}

bool DateUtils::inDaylightTime(const icu::TimeZone* zone, int64_t seconds) {
    PRECONDITION(zone);
    UErrorCode status = U_ZERO_ERROR;
    bool daylight = zone->inDaylightTime(static_cast<UDate>(seconds) * 1000.0, status);
    if (U_FAILURE(status))
        throw SQLEngine::SQLError(SqlCode::ConversionError, "Cannot compute timezone DST");
    return daylight;
}
