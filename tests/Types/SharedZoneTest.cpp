// Zones built once and shared: every lookup, copy, calendar, clock and date
// format of a zone answers from the one zone built from its file, exactly as
// that zone answers, from any number of threads at once.

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <unicode/basictz.h>
#include <unicode/smpdtfmt.h>
#include <unicode/tzrule.h>
#include <unicode/tztrans.h>

#include "Foundation/SQLError.h"
#include "Types/CivilClock.h"
#include "Types/DateUtils.h"
#include "Types/HostZones.h"
#include "Types/KelCalendar.h"
#include "Types/SQLContext.h"
#include "Types/SharedZone.h"

namespace {

// The zones used throughout, UTC among them. UTC is the only one expected to have no transitions,
// as checked after the transition loop.
const char* const Names[] = {"America/New_York", "Europe/Berlin", "Australia/Lord_Howe",
                             "Europe/Dublin", "Pacific/Apia", "Asia/Kolkata", "UTC"};

// The rule objects a zone answers from, by address: a zone rebuilt from its
// rules holds new ones, a shared one the same.
std::vector<const void*> ruleAddresses(const icu::TimeZone& zone) {
    // A zone that is not a BasicTimeZone exposes no rules, so an empty list is returned for it.
    const auto* basic = dynamic_cast<const icu::BasicTimeZone*>(&zone);
    if (!basic)
        return {};
    UErrorCode status = U_ZERO_ERROR;
    // getTimeZoneRules treats count as the array's capacity on the way in and as the number of
    // rules filled on the way out. One extra slot keeps the buffer non-empty when there are no
    // transition rules.
    int32_t count = basic->countTransitionRules(status);
    std::vector<const icu::TimeZoneRule*> rules(static_cast<size_t>(count) + 1);
    const icu::InitialTimeZoneRule* initial = nullptr;
    basic->getTimeZoneRules(initial, rules.data(), count, status);
    EXPECT_TRUE(U_SUCCESS(status));
    // The initial rule comes first, then the transition rules in order. Vector equality then
    // requires the same objects in the same order.
    std::vector<const void*> addresses{initial};
    addresses.insert(addresses.end(), rules.begin(), rules.begin() + count);
    return addresses;
}

// Every route to a zone must reach the rule objects of one build: a second lookup, a clone, a
// calendar and its clone, a session context, and that context's calendar and date format. Matching
// addresses, not just equal rules, show that nothing was rebuilt.
TEST(SharedZoneTest, EachZoneIsBuiltOnceForEveryUse) {
    for (const char* name : Names) {
        SCOPED_TRACE(name);
        std::unique_ptr<icu::TimeZone> zone(DateUtils::getTimeZone(name));
        ASSERT_TRUE(zone);
        std::vector<const void*> built = ruleAddresses(*zone);
        // An empty list would make every later equality pass trivially, so at least one rule is
        // required.
        ASSERT_FALSE(built.empty());
        std::unique_ptr<icu::TimeZone> again(DateUtils::getTimeZone(name));
        EXPECT_EQ(ruleAddresses(*again), built);
        std::unique_ptr<icu::TimeZone> copy(zone->clone());
        EXPECT_EQ(ruleAddresses(*copy), built);
        std::unique_ptr<KelCalendar> calendar(DateUtils::createCalendar(*zone));
        EXPECT_EQ(ruleAddresses(calendar->getTimeZone()), built);
        std::unique_ptr<KelCalendar> calendarCopy(calendar->clone());
        EXPECT_EQ(ruleAddresses(calendarCopy->getTimeZone()), built);
        SQLContext context;
        ASSERT_TRUE(context.setTimeZone(name));
        EXPECT_EQ(ruleAddresses(*context.getTimeZone()), built);
        SQLContext::Use use(&context);
        EXPECT_EQ(ruleAddresses(use.getCalendar()->getTimeZone()), built);
        EXPECT_EQ(ruleAddresses(use.getDateFormat()->getTimeZone()), built);
        EXPECT_EQ(ruleAddresses(use.getDateFormat()->getCalendar()->getTimeZone()), built);
    }
    // The host zone, and a session named after it.
    String id;
    DateUtils::getDefaultTimeZoneId(id);
    std::vector<const void*> host = ruleAddresses(*DateUtils::getDefaultTimeZone());
    std::unique_ptr<icu::TimeZone> named(DateUtils::getTimeZone(id.getString()));
    ASSERT_TRUE(named);
    EXPECT_EQ(ruleAddresses(*named), host);
}

// Wall-clock seconds through a calendar: the instant, or the error's text.
std::string mktimeText(icu::Calendar* calendar, int64_t localSeconds) {
    // gmtime_r spreads the seconds into fields with no zone applied, so the fields hold the
    // wall-clock reading that mktime then resolves in the calendar's zone.
    tm fields{};
    time_t seconds = static_cast<time_t>(localSeconds);
    gmtime_r(&seconds, &fields);
    try {
        // Errors are returned as their message text, so a result from one calendar and an error
        // from the other compare as different strings.
        return std::to_string(DateUtils::mktime(calendar, fields));
    } catch (const SQLEngine::SQLError& error) {
        return error.getMessage();
    }
}

// A shared zone answers every question as the zone built from the same
// file, alone, answers it; calendars on either agree, in gaps and overlaps
// too (ICU's calendar treats zones of its own classes apart).
TEST(SharedZoneTest, AnswersAsTheZoneItShares) {
    for (const char* name : Names) {
        SCOPED_TRACE(name);
        std::unique_ptr<icu::TimeZone> shared(DateUtils::getTimeZone(name));
        std::unique_ptr<icu::BasicTimeZone> alone(HostZones::loadZone(name));
        ASSERT_TRUE(shared && alone);
        ASSERT_NE(dynamic_cast<SharedZone*>(shared.get()), nullptr);
        EXPECT_EQ(shared->useDaylightTime(), alone->useDaylightTime());
        EXPECT_EQ(shared->getRawOffset(), alone->getRawOffset());
        EXPECT_EQ(shared->getDSTSavings(), alone->getDSTSavings());
        EXPECT_TRUE(shared->hasSameRules(*alone));
        std::unique_ptr<KelCalendar> sharedCalendar(DateUtils::createCalendar(*shared));
        std::unique_ptr<KelCalendar> aloneCalendar(DateUtils::createCalendar(*alone));
        auto* basic = dynamic_cast<icu::BasicTimeZone*>(shared.get());
        // Every change from 1900 to 2040, a second either side, and local
        // times every 20 minutes from 3 hours before to 3 hours after it.
        icu::TimeZoneTransition transition;
        // The bounds are milliseconds since the epoch.
        UDate at = -2208988800000.0;
        int changes = 0;
        while (basic->getNextTransition(at, false, transition) &&
               transition.getTime() < 2208988800000.0) {
            icu::TimeZoneTransition other;
            // Both zones must find a next transition, and at the same instant.
            ASSERT_TRUE(alone->getNextTransition(at, false, other));
            ASSERT_EQ(transition.getTime(), other.getTime());
            // The start point for the next search is copied out here, because transition is reused
            // below for the previous-transition check.
            at = transition.getTime();
            ++changes;
            for (UDate instant : {at - 1000, at, at + 1000}) {
                // With local false, the instant is read as UTC; with true, it is read as wall time
                // in the zone.
                for (UBool local : {false, true}) {
                    int32_t raw = 0, dst = 0, aloneRaw = 0, aloneDst = 0;
                    UErrorCode status = U_ZERO_ERROR;
                    shared->getOffset(instant, local, raw, dst, status);
                    // Both calls share one status, so a failure in either one fails the check.
                    alone->getOffset(instant, local, aloneRaw, aloneDst, status);
                    ASSERT_TRUE(U_SUCCESS(status));
                    ASSERT_EQ(raw, aloneRaw) << instant;
                    ASSERT_EQ(dst, aloneDst) << instant;
                }
                UErrorCode status = U_ZERO_ERROR;
                ASSERT_EQ(shared->inDaylightTime(instant, status),
                          alone->inDaylightTime(instant, status));
                // The inclusive search means an instant exactly on a change reports that change
                // itself.
                bool before = basic->getPreviousTransition(instant, true, transition);
                ASSERT_EQ(before, static_cast<bool>(alone->getPreviousTransition(instant, true, other)));
                if (before) {
                    ASSERT_EQ(transition.getTime(), other.getTime());
                }
                // All four gap-and-overlap choices are tried. Only the total offset is compared,
                // so the two zones may split it differently between raw and daylight parts.
                for (auto nonExisting : {UCAL_TZ_LOCAL_FORMER, UCAL_TZ_LOCAL_LATTER})
                    for (auto repeated : {UCAL_TZ_LOCAL_FORMER, UCAL_TZ_LOCAL_LATTER}) {
                        int32_t raw = 0, dst = 0, aloneRaw = 0, aloneDst = 0;
                        basic->getOffsetFromLocal(instant, nonExisting, repeated, raw, dst,
                                                  status);
                        alone->getOffsetFromLocal(instant, nonExisting, repeated, aloneRaw,
                                                  aloneDst, status);
                        ASSERT_TRUE(U_SUCCESS(status));
                        ASSERT_EQ(raw + dst, aloneRaw + aloneDst) << instant;
                    }
            }
            int64_t seconds = static_cast<int64_t>(at / 1000);
            // There are 19 local times per transition, from 10800 seconds before it to 10800
            // after, in 1200-second steps.
            for (int64_t local = seconds - 10800; local <= seconds + 10800; local += 1200)
                ASSERT_EQ(mktimeText(sharedCalendar.get(), local),
                          mktimeText(aloneCalendar.get(), local))
                    << local;
        }
        // A zone that is not UTC and reports no transitions in the range fails here. UTC, in turn,
        // must report none.
        EXPECT_EQ(changes > 0, std::string(name) != "UTC");
    }
}

TEST(SharedZoneTest, EqualityIdentityAndImmutability) {
    // Two lookups of one name, another zone, and the platform's own zone for the same ID.
    std::unique_ptr<icu::TimeZone> york(DateUtils::getTimeZone("America/New_York"));
    std::unique_ptr<icu::TimeZone> again(DateUtils::getTimeZone("America/New_York"));
    std::unique_ptr<icu::TimeZone> berlin(DateUtils::getTimeZone("Europe/Berlin"));
    std::unique_ptr<icu::TimeZone> icuYork(icu::TimeZone::createTimeZone("America/New_York"));
    EXPECT_TRUE(*york == *again);
    EXPECT_TRUE(SharedZone::sameBuilt(*york, *again));
    EXPECT_FALSE(*york == *berlin);
    EXPECT_FALSE(york->hasSameRules(*berlin));
    // The platform's own zone for the same ID is not equal to the shared one, even though its
    // rules are the same.
    EXPECT_FALSE(*york == *icuYork);
    EXPECT_TRUE(*york != icu::TimeZone::getUnknown());
    icu::UnicodeString id;
    EXPECT_EQ(york->getID(id), icu::UnicodeString("America/New_York"));
    // The runtime class ID identifies a shared zone, so code that checks the class treats it apart
    // from the platform's zone classes.
    EXPECT_EQ(york->getDynamicClassID(), SharedZone::getStaticClassID());
    // A shared zone's rules never change: a copy's raw offset is not set.
    std::unique_ptr<icu::TimeZone> copy(york->clone());
    copy->setRawOffset(0);
    // -5 hours in milliseconds is New York's standard offset. The clone ignores setRawOffset, and
    // the zone it was cloned from keeps its offset as well.
    EXPECT_EQ(copy->getRawOffset(), -5 * 3600 * 1000);
    EXPECT_EQ(again->getRawOffset(), -5 * 3600 * 1000);
}

// Threads make calendars and clocks on one shared zone and read fields at
// once (run under ThreadSanitizer as well): every thread reads what one
// thread alone reads.
TEST(SharedZoneTest, ThreadsReadOneZoneAtOnce) {
    // Instants 7777777 seconds apart, from the start of 1900 to before 4102444800. That makes 812
    // instants.
    std::vector<int64_t> instants;
    for (int64_t s = -2208988800; s < 4102444800; s += 7777777)
        instants.push_back(s);
    std::vector<tm> expected(instants.size());
    {
        std::unique_ptr<icu::TimeZone> zone(DateUtils::getTimeZone("Australia/Lord_Howe"));
        std::unique_ptr<KelCalendar> calendar(DateUtils::createCalendar(*zone));
        for (size_t i = 0; i < instants.size(); ++i)
            DateUtils::toTm(calendar.get(), instants[i], expected[i]);
    }
    std::vector<std::thread> threads;
    // One counter per thread, so each thread writes only its own slot and no counter is shared
    // between threads.
    std::vector<int> wrong(8, 0);
    // Eight threads each run four rounds. Each round looks the zone up afresh, then reads every
    // instant both through a calendar and through a clock on that calendar.
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 4; ++round) {
                std::unique_ptr<icu::TimeZone> zone(DateUtils::getTimeZone("Australia/Lord_Howe"));
                std::unique_ptr<KelCalendar> calendar(DateUtils::createCalendar(*zone));
                CivilClock clock(calendar.get());
                for (size_t i = 0; i < instants.size(); ++i) {
                    tm byCalendar{}, byClock{};
                    DateUtils::toTm(calendar.get(), instants[i], byCalendar);
                    clock.toTm(instants[i], byClock);
                    // Only the hour, minute, day of month and daylight flag are compared, each
                    // against the single-thread reading.
                    for (const tm* fields : {&byCalendar, &byClock})
                        if (fields->tm_hour != expected[i].tm_hour ||
                            fields->tm_min != expected[i].tm_min ||
                            fields->tm_mday != expected[i].tm_mday ||
                            fields->tm_isdst != expected[i].tm_isdst)
                            ++wrong[t];
                }
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    // A non-zero count names the thread that read different fields.
    for (int t = 0; t < 8; ++t)
        EXPECT_EQ(wrong[t], 0) << "thread " << t;
}

}  // namespace
