// The time-zone names of a connection's session.
#include "Remote/SessionTimeZone.h"

#include <unicode/timezone.h>

#include <cstring>
#include <memory>

#include "Foundation/SQLError.h"
#include "Types/DateUtils.h"
#include "Types/HostZones.h"

namespace SessionTimeZone {

String defaultId() {
    String id;
    return DateUtils::getDefaultTimeZoneId(id);
}

bool isKnown(const char* name) {
    if (!name || !*name)
        return false;
    std::unique_ptr<icu::TimeZone> zone(DateUtils::getTimeZone(name));
    return zone && *zone != icu::TimeZone::getUnknown();
}

String serverName(const char* name) {
    if (!name || !*name)
        return String("");
    // Only the host's zone, read from TZ, can be a rule or a file elsewhere;
    // a name the caller gave goes as given.
    String host;
    try {
        DateUtils::getDefaultTimeZoneId(host);
    } catch (const SQLEngine::SQLError&) {
        return String(name);
    }
    if (std::strcmp(host.getString(), name) != 0)
        return String(name);
    return String(HostZones::serverName(name).c_str());
}

}  // namespace SessionTimeZone
