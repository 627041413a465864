#pragma once
// Time-zone names of a connection's session.

#include "Foundation/StringClass.h"

namespace SessionTimeZone {

// The host's default zone identifier; known, when given, tells whether the
// host's zone is one this host knows (not ICU's unknown zone), so a caller
// need not look the name up again.
String defaultId(bool* known = nullptr);
// Whether the name is a zone this host knows.
bool isKnown(const char* name);

}  // namespace SessionTimeZone
