// The time-zone names of a connection's session.
#include "Remote/SessionTimeZone.h"

#include <unicode/timezone.h>

#include <memory>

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
    return String(HostZones::serverName(name).c_str());
}

}  // namespace SessionTimeZone
