#pragma once
// Broken-down times and instants through one calendar per thread, set to the
// zone of the moment. A zone name no zone answers to is SqlCode::DatabaseOpenFailed.

#include <cstdint>
#include <ctime>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class TimeZone;
U_NAMESPACE_END

namespace TemporalZones {

int64_t mktimeInZone(const icu::TimeZone& zone, const tm& fields);
int64_t mktimeInZoneNamed(const char* zone, const tm& fields);
int64_t mkdateInZone(const icu::TimeZone& zone, const tm& fields);
int64_t mkdateInZoneNamed(const char* zone, const tm& fields);
void toTmInZone(const icu::TimeZone& zone, int64_t seconds, tm& fields);
void toTmInZoneNamed(const char* zone, int64_t seconds, tm& fields);

}  // namespace TemporalZones
