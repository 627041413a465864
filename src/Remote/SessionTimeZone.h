#pragma once
// Time-zone names of a connection's session.

#include "Foundation/StringClass.h"

namespace SessionTimeZone {

// The host's default zone identifier.
String defaultId();
// Whether the name is a zone this host knows.
bool isKnown(const char* name);
// The name the server is told for the session zone of that name: one its
// zone database reads. The host's zone, when TZ makes it a POSIX rule or a
// zone file read elsewhere, goes by a database zone with the same offsets
// where there is one; other names go as given.
String serverName(const char* name);

}  // namespace SessionTimeZone
