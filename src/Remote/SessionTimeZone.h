#pragma once
// Time-zone names of a connection's session.

#include "Foundation/StringClass.h"

namespace SessionTimeZone {

// The host's default zone identifier.
String defaultId();
// Whether the name is a zone this host knows.
bool isKnown(const char* name);

}  // namespace SessionTimeZone
