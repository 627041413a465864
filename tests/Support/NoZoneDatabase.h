#pragma once
// What a TZ refusal advises on a host without a zone database (TZDIR, or
// /usr/share/zoneinfo, holding no zone file): the text after its reason.
//
//   EXPECT_EQ(message, "Timezone PST is not recognized: TZ is no zone name nor a POSIX rule" +
//                          noZoneDatabaseAdvice(directory));

#include <string>

inline std::string noZoneDatabaseAdvice(const std::string& directory) {
    return "; the host has no zone database in " + directory +
           ": install it (Debian's package tzdata), set TZ to a POSIX rule (such as "
           "CET-1CEST,M3.5.0,M10.5.0/3), or name the session's zone in the connection's "
           "TimeZone property";
}
