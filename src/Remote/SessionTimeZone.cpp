// The time zone of a connection's session.
#include "Remote/SessionTimeZone.h"

#include <unicode/timezone.h>

#include <cstring>
#include <memory>

#include "Foundation/SQLError.h"
#include "Types/DateUtils.h"
#include "Types/HostZones.h"

namespace SessionTimeZone {

String sessionName(const char* name) {
    String host;
    if (name && *name) {
        // Only the host's zone, read from TZ, can be a rule or a file
        // elsewhere; any other name goes as given.
        try {
            DateUtils::getDefaultTimeZoneId(host);
        } catch (const SQLEngine::SQLError&) {
            return String(name);
        }
        if (std::strcmp(host.getString(), name) != 0)
            return String(name);
    } else {
        DateUtils::getDefaultTimeZoneId(host);
    }
    return String(HostZones::sessionName(host.getString()).c_str());
}

bool isKnown(const char* name) {
    if (!name || !*name)
        return false;
    std::unique_ptr<icu::TimeZone> zone(DateUtils::getTimeZone(name));
    return zone && *zone != icu::TimeZone::getUnknown();
}

}  // namespace SessionTimeZone
