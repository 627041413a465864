#pragma once
// The time zone of a connection's session.

#include "Foundation/StringClass.h"

namespace SessionTimeZone {

// The zone a session uses, on the client and on the server alike, for the
// "TimeZone" a connection is given: the host's zone when the name is null
// or empty, and a name given as it is. The host's zone goes by a name of the
// host's zone database, which the server reads too: when TZ makes it a POSIX
// rule or a zone file elsewhere, the database zone closest to it in history
// (HostZones::sessionName), never the rule or the path. Raises the host
// zone's refusal of TZ.
String sessionName(const char* name);
// Whether the name is a zone this host knows.
bool isKnown(const char* name);

}  // namespace SessionTimeZone
