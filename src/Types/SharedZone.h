#pragma once
// A time zone whose rules are built once and shared read-only by every copy.
// ICU calendars, clocks and date formats each keep a copy of their zone, and a
// rule-based zone rebuilds its whole transition list on every copy (about a
// millisecond for a zone file); a SharedZone's copy takes a counted pointer
// to the one built zone and answers every query from it.

#include <memory>

#include <unicode/basictz.h>

class SharedZone : public icu::BasicTimeZone {
public:
    // The zone must be complete (every lazy step done) and never change
    // again: threads query it at once through their copies.
    explicit SharedZone(std::shared_ptr<const icu::BasicTimeZone> zone);
    SharedZone(const SharedZone& other);
    ~SharedZone() override;

    // The zone the rules come from, shared by every copy.
    const icu::BasicTimeZone& built() const { return *zone; }
    // The built zone a zone answers from: a SharedZone's, else the zone itself.
    static const icu::TimeZone& builtOf(const icu::TimeZone& zone);
    // Whether two zones answer from the same built zone.
    static bool sameBuilt(const icu::TimeZone& a, const icu::TimeZone& b);

    SharedZone* clone() const override;
    // Equal when both are SharedZones over equal built zones.
    bool operator==(const icu::TimeZone& other) const override;
    UBool hasSameRules(const icu::TimeZone& other) const override;
    UClassID getDynamicClassID() const override;
    static UClassID getStaticClassID();

    int32_t getOffset(uint8_t era, int32_t year, int32_t month, int32_t day, uint8_t dayOfWeek,
                      int32_t millis, UErrorCode& status) const override;
    int32_t getOffset(uint8_t era, int32_t year, int32_t month, int32_t day, uint8_t dayOfWeek,
                      int32_t millis, int32_t monthLength, UErrorCode& status) const override;
    void getOffset(UDate date, UBool local, int32_t& rawOffset, int32_t& dstOffset,
                   UErrorCode& status) const override;
    void getOffsetFromLocal(UDate date, UTimeZoneLocalOption nonExistingTimeOpt,
                            UTimeZoneLocalOption duplicatedTimeOpt, int32_t& rawOffset,
                            int32_t& dstOffset, UErrorCode& status) const override;
    // Ignored: the rules are shared and never change.
    void setRawOffset(int32_t offsetMillis) override;
    int32_t getRawOffset() const override;
    UBool useDaylightTime() const override;
    UBool inDaylightTime(UDate date, UErrorCode& status) const override;
    int32_t getDSTSavings() const override;

    UBool getNextTransition(UDate base, UBool inclusive,
                            icu::TimeZoneTransition& result) const override;
    UBool getPreviousTransition(UDate base, UBool inclusive,
                                icu::TimeZoneTransition& result) const override;
    int32_t countTransitionRules(UErrorCode& status) const override;
    void getTimeZoneRules(const icu::InitialTimeZoneRule*& initial,
                          const icu::TimeZoneRule* trsrules[], int32_t& trscount,
                          UErrorCode& status) const override;

private:
    std::shared_ptr<const icu::BasicTimeZone> zone;  // never null
};
