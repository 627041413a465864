// SharedZone: every copy answers from one built zone.
#include "Types/SharedZone.h"

#include <utility>

namespace {

// getID fills id and returns a reference to it; returning by value copies the text out of the
// local.
icu::UnicodeString idOf(const icu::TimeZone& zone) {
    icu::UnicodeString id;
    return zone.getID(id);
}

}  // namespace

// The base class is constructed before the member, so idOf reads the parameter before std::move
// empties it. The wrapper then reports the built zone's ID. The pointer must not be null.
SharedZone::SharedZone(std::shared_ptr<const icu::BasicTimeZone> zone)
    : icu::BasicTimeZone(idOf(*zone)), zone(std::move(zone)) {}

// A copy only shares the counted pointer, so no rules are rebuilt and every copy answers from the
// same built zone.
SharedZone::SharedZone(const SharedZone& other) = default;

SharedZone::~SharedZone() = default;

// Unwraps one level: a SharedZone gives its built zone, and any other zone is returned unchanged.
const icu::TimeZone& SharedZone::builtOf(const icu::TimeZone& zone) {
    if (const auto* shared = dynamic_cast<const SharedZone*>(&zone))
        return shared->built();
    return zone;
}

bool SharedZone::sameBuilt(const icu::TimeZone& a, const icu::TimeZone& b) {
    // Compares addresses, so two separately built zones with identical rules are not the same
    // built zone.
    return &builtOf(a) == &builtOf(b);
}

SharedZone* SharedZone::clone() const {
    return new SharedZone(*this);
}

bool SharedZone::operator==(const icu::TimeZone& other) const {
    const auto* shared = dynamic_cast<const SharedZone*>(&other);
    // Equal pointers are equal at once; otherwise the built zones are compared. A plain zone is
    // never equal to a SharedZone, even with the same rules.
    return shared && (zone == shared->zone || *zone == *shared->zone);
}

UBool SharedZone::hasSameRules(const icu::TimeZone& other) const {
    // Unwraps the other zone first, so a SharedZone and a plain zone with the same rules compare
    // directly.
    return zone->hasSameRules(builtOf(other));
}

UClassID SharedZone::getStaticClassID() {
    // The address of this static byte is unique to the class, which is all ICU needs from a class
    // ID.
    static char classId = 0;
    return &classId;
}

UClassID SharedZone::getDynamicClassID() const {
    return getStaticClassID();
}

int32_t SharedZone::getOffset(uint8_t era, int32_t year, int32_t month, int32_t day,
                              uint8_t dayOfWeek, int32_t millis, UErrorCode& status) const {
    // Every query from here on forwards to the built zone through const calls, so copies never
    // hold rules of their own.
    return zone->getOffset(era, year, month, day, dayOfWeek, millis, status);
}

int32_t SharedZone::getOffset(uint8_t era, int32_t year, int32_t month, int32_t day,
                              uint8_t dayOfWeek, int32_t millis, int32_t monthLength,
                              UErrorCode& status) const {
    return zone->getOffset(era, year, month, day, dayOfWeek, millis, monthLength, status);
}

void SharedZone::getOffset(UDate date, UBool local, int32_t& rawOffset, int32_t& dstOffset,
                           UErrorCode& status) const {
    zone->getOffset(date, local, rawOffset, dstOffset, status);
}

void SharedZone::getOffsetFromLocal(UDate date, UTimeZoneLocalOption nonExistingTimeOpt,
                                    UTimeZoneLocalOption duplicatedTimeOpt, int32_t& rawOffset,
                                    int32_t& dstOffset, UErrorCode& status) const {
    zone->getOffsetFromLocal(date, nonExistingTimeOpt, duplicatedTimeOpt, rawOffset, dstOffset,
                             status);
}

// The offset is left unchanged, so getRawOffset keeps answering from the built zone.
void SharedZone::setRawOffset(int32_t) {}

int32_t SharedZone::getRawOffset() const {
    return zone->getRawOffset();
}

UBool SharedZone::useDaylightTime() const {
    return zone->useDaylightTime();
}

UBool SharedZone::inDaylightTime(UDate date, UErrorCode& status) const {
    return zone->inDaylightTime(date, status);
}

int32_t SharedZone::getDSTSavings() const {
    return zone->getDSTSavings();
}

UBool SharedZone::getNextTransition(UDate base, UBool inclusive,
                                    icu::TimeZoneTransition& result) const {
    return zone->getNextTransition(base, inclusive, result);
}

UBool SharedZone::getPreviousTransition(UDate base, UBool inclusive,
                                        icu::TimeZoneTransition& result) const {
    return zone->getPreviousTransition(base, inclusive, result);
}

int32_t SharedZone::countTransitionRules(UErrorCode& status) const {
    return zone->countTransitionRules(status);
}

void SharedZone::getTimeZoneRules(const icu::InitialTimeZoneRule*& initial,
                                  const icu::TimeZoneRule* trsrules[], int32_t& trscount,
                                  UErrorCode& status) const {
    zone->getTimeZoneRules(initial, trsrules, trscount, status);
}
