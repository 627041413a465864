// The session date context: zones made on demand, zone changes, the host
// zone as fallback, and a null context as an SQL error.

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include "Foundation/SQLError.h"
#include "Support/SqlErrorExpect.h"
#include "Support/ThreadEnd.h"
#include "Types/CivilClock.h"
#include "Types/DateUtils.h"
#include "Types/KelCalendar.h"
#include "Types/PowersOfTen.h"
#include "Types/SQLContext.h"
#include "Types/ScaledDate.h"
#include "Types/ScaledTimeStamp.h"
#include "Types/SharedZone.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define HEAP_FROM_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define HEAP_FROM_SANITIZER 1
#endif
#endif
#ifdef HEAP_FROM_SANITIZER
// The sanitizers' runtime count of heap bytes in use (GCC ships no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

// What the process holds: its resident bytes, or under a sanitizer, whose
// quarantine keeps freed blocks resident for a while, its heap in use.
size_t heldBytes() {
#ifdef HEAP_FROM_SANITIZER
    return __sanitizer_get_current_allocated_bytes();
#else
    std::ifstream statm("/proc/self/statm");
    size_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
#endif
}

// Runs body on `count` threads, one after another, each on a stack at an
// address no earlier one had: the C library hands a joined thread's stack,
// and with it its thread id, to the next thread, which would hide what a
// context keeps per thread id.
void onThreadsOfTheirOwn(int count, void* (*body)(void*), void* argument) {
    constexpr size_t StackSize = 2 << 20;  // ThreadSanitizer wants about 1 MiB
    size_t reserved = StackSize * static_cast<size_t>(count);
    void* stacks = mmap(nullptr, reserved, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(stacks, MAP_FAILED);
    for (int i = 0; i < count; ++i) {
        char* stack = static_cast<char*>(stacks) + StackSize * static_cast<size_t>(i);
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        pthread_attr_setstack(&attributes, stack, StackSize);
        pthread_t thread;
        ASSERT_EQ(pthread_create(&thread, &attributes, body, argument), 0);
        pthread_attr_destroy(&attributes);
        pthread_join(thread, nullptr);
        madvise(stack, StackSize, MADV_DONTNEED);  // the pages go, the addresses stay taken
    }
    munmap(stacks, reserved);
}

// A fetch's use of a context: the clock, both calendars and the date format.
void* useContext(void* argument) {
    auto* context = static_cast<SQLContext*>(argument);
    tm fields{};
    SQLContext::Use use(context);
    use.getClock()->toTm(1751371200, fields);  // 2025-07-01 12:00 UTC
    use.getUTCCalendar();
    use.getDateFormat();
    return fields.tm_hour == 8 ? argument : nullptr;
}

// 2025-07-01 12:00 UTC in the context by every object it makes for a
// thread: its text by the clock, the calendar parsing that text back, and
// patterns through the date format in the session zone and on UTC; also
// what a thread keeps for other values: a power of ten past the machine
// word (decimals) and a comparison without case (booleans from text).
std::string formatted(SQLContext* context) {
    ScaledTimeStamp stamp(1751371200, 0);
    char text[40];
    stamp.format(context, sizeof text, text);
    String local, utc;
    stamp.format(local, context, "yyyy-MM-dd HH:mm", false);
    stamp.format(utc, context, "yyyy-MM-dd HH:mm", true);
    bool back = ScaledTimeStamp::parse(context, text).getValue() == stamp.getValue();
    mpz_t scaled, expected;
    mpz_init_set_ui(scaled, 7);
    PowersOfTen::multiply(scaled, 30);
    mpz_init(expected);
    mpz_ui_pow_ui(expected, 10, 30);
    mpz_mul_ui(expected, expected, 7);
    bool power = mpz_cmp(scaled, expected) == 0;
    mpz_clear(scaled);
    mpz_clear(expected);
    bool caseless = String::equalsIgnoreCase("true", "TRUE");
    return std::string(text) + " | " + local.getString() + " | " + utc.getString() +
           (back ? "" : " | read back otherwise") + (power ? "" : " | 7e30 otherwise") +
           (caseless ? "" : " | case counted");
}
constexpr const char* FormattedInNewYork =
    "2025-07-01 08:00:00 | 2025-07-01 08:00 | 2025-07-01 12:00";

// What code run at threads' end formatted, by all threads.
struct LateTexts {
    SQLContext* context;
    std::mutex mutex;
    std::vector<std::string> texts;

    void add() {
        std::string text = formatted(context);
        std::lock_guard<std::mutex> hold(mutex);
        texts.push_back(text);
    }
};

// Made before and after the thread's first use of a context, so destroyed
// after and before what the thread keeps of it.
thread_local RunsWhenDestroyed destroyedLast, destroyedFirst;

std::string hostZoneId() {
    String id;
    return DateUtils::getDefaultTimeZoneId(id).getString();
}

TEST(SQLContextTest, FreshContextAdoptsTheHostZone) {
    SQLContext context;
    EXPECT_STREQ(context.getTimeZoneName(), "");
    ASSERT_TRUE(SQLContext::Use(&context).getCalendar());
    EXPECT_EQ(context.getTimeZoneName(), hostZoneId());
    // The host zone is ICU's reading of TZ or /etc/localtime.
    std::unique_ptr<icu::TimeZone> icuDefault(icu::TimeZone::createDefault());
    icu::UnicodeString id;
    std::string idText;
    icuDefault->getID(id).toUTF8String(idText);
    EXPECT_EQ(idText, hostZoneId());
}

TEST(SQLContextTest, ZoneChangesRemakeTheCalendar) {
    SQLContext context;
    ASSERT_TRUE(context.setTimeZone("Europe/Berlin"));
    KelCalendar* first = SQLContext::Use(&context).getCalendar();
    EXPECT_TRUE(context.setTimeZone("Europe/Berlin"));
    EXPECT_EQ(SQLContext::Use(&context).getCalendar(), first);
    EXPECT_FALSE(context.setTimeZone("Europe"));
    EXPECT_STREQ(context.getTimeZoneName(), "Europe");
    // An unknown name falls back to the host zone at the next use.
    ASSERT_TRUE(SQLContext::Use(&context).getCalendar());
    EXPECT_EQ(context.getTimeZoneName(), hostZoneId());
    ASSERT_TRUE(context.setTimeZone(12, "Asia/KolkataX"));
    EXPECT_STREQ(context.getTimeZoneName(), "Asia/Kolkata");
    String id;
    EXPECT_STREQ(
        DateUtils::getTimeZoneId(id, &SQLContext::Use(&context).getCalendar()->getTimeZone())
            .getString(),
        "Asia/Kolkata");
}

// Each thread's calendars, clock and format go when the thread ends: a
// long-lived connection used by one short-lived thread after another keeps
// what the threads alive at the moment use, not all that ever ran.
TEST(SQLContextTest, ThreadsThatEndLeaveNothingBehind) {
    SQLContext context;
    ASSERT_TRUE(context.setTimeZone("America/New_York"));
    useContext(&context);
    onThreadsOfTheirOwn(100, useContext, &context);  // allocators settle
    size_t before = heldBytes();
    onThreadsOfTheirOwn(1000, useContext, &context);
    size_t grown = heldBytes() > before ? heldBytes() - before : 0;
    EXPECT_LT(grown, size_t{16} << 20) << "1000 threads, each held about "
                                       << grown / 1000 << " bytes";
    EXPECT_EQ(useContext(&context), &context);

    // One thread that outlives many contexts keeps nothing of those that died.
    before = heldBytes();
    for (int i = 0; i < 1000; ++i) {
        SQLContext shortLived;
        ASSERT_TRUE(shortLived.setTimeZone("Europe/Berlin"));
        SQLContext::Use(&shortLived).getCalendar();
    }
    grown = heldBytes() > before ? heldBytes() - before : 0;
    EXPECT_LT(grown, size_t{16} << 20);
}

// A context that dies while threads that used it live on, and threads that
// end while their context lives on: each releases the other's share once.
TEST(SQLContextTest, ContextAndThreadsEndInEitherOrder) {
    std::mutex mutex;
    std::condition_variable changed;
    int ready = 0;
    bool contextGone = false;
    auto context = std::make_unique<SQLContext>();
    ASSERT_TRUE(context->setTimeZone("America/New_York"));
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] {
            SQLContext own;
            own.setTimeZone("America/New_York");
            EXPECT_EQ(useContext(context.get()), context.get());
            EXPECT_EQ(useContext(&own), &own);
            std::unique_lock<std::mutex> hold(mutex);
            ++ready;
            changed.notify_all();
            if (i % 2 == 0)
                return;  // ends before the shared context
            changed.wait(hold, [&] { return contextGone; });
            // A new context after the old one died finds none of its objects.
            SQLContext next;
            next.setTimeZone("America/New_York");
            EXPECT_EQ(useContext(&next), &next);
        });
    {
        std::unique_lock<std::mutex> hold(mutex);
        changed.wait(hold, [&] { return ready == 8; });
        context.reset();
        contextGone = true;
    }
    changed.notify_all();
    for (std::thread& thread : threads)
        thread.join();
}

// Values convert from the code a thread's end runs: thread_local
// destructors on either side of what the thread keeps, and a key destructor
// before and after every other.
TEST(SQLContextTest, DatesFormatWhileThreadsEnd) {
    SQLContext context;
    ASSERT_TRUE(context.setTimeZone("America/New_York"));
    LateTexts late{&context, {}, {}};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            destroyedLast.run = [&] { late.add(); };
            EXPECT_EQ(formatted(&context), FormattedInNewYork);
            destroyedFirst.run = [&] { late.add(); };
            runInKeyDestructor([&](int) { late.add(); });
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(late.texts.size(), 16u);
    for (const std::string& text : late.texts)
        EXPECT_EQ(text, FormattedInNewYork);
}

// Exit handlers format on the main thread after its thread-local objects
// are gone: one registered before the context's first use, which runs after
// the static objects made since are destroyed, and one after.
TEST(SQLContextDeathTest, DatesFormatInExitHandlers) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    static SQLContext* context = nullptr;
    static void (*check)() = [] {
        if (formatted(context) != FormattedInNewYork) {
            std::fprintf(stderr, "at exit: %s\n", formatted(context).c_str());
            std::_Exit(1);
        }
    };
    EXPECT_EXIT(
        {
            std::atexit([] {
                check();
                delete context;
            });
            context = new SQLContext;
            context->setTimeZone("America/New_York");
            check();
            std::atexit(check);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(SQLContextTest, UtcCalendarIsIndependentOfTheSessionZone) {
    SQLContext context;
    ASSERT_TRUE(context.setTimeZone("Asia/Tokyo"));
    // 2021-03-04 00:30 in Tokyo is 2021-03-03 15:30 UTC.
    ScaledTimeStamp stamp = ScaledTimeStamp::create(&context, 2021, 3, 4, 0, 30, 0, 0);
    tm local{}, utc{};
    DateUtils::toTm(SQLContext::Use(&context).getCalendar(), stamp.getValue(), local);
    DateUtils::toTm(SQLContext::Use(&context).getUTCCalendar(), stamp.getValue(), utc);
    EXPECT_EQ(local.tm_mday, 4);
    EXPECT_EQ(utc.tm_mday, 3);
    EXPECT_EQ(utc.tm_hour, 15);
}

TEST(SQLContextTest, NullContextIsAnSqlError) {
    struct Case {
        const char* name;
        void (*call)();
    } cases[] = {
        {"create", [] { ScaledDate::create(nullptr, 2021, 3, 4); }},
        {"add", [] { ScaledTimeStamp(0, 0).addDays(nullptr, 1); }},
        {"diff", [] { ScaledTimeStamp(0, 0).diffDays(nullptr, ScaledTimeStamp(1, 0)); }},
        {"toString", [] { ScaledDate(0, 0).toString(static_cast<SQLContext*>(nullptr)); }},
    };
    for (const auto& c : cases) {
        if (auto caught = catchSqlError([&] { c.call(); })) {
            EXPECT_STREQ(caught->text(), "Can't be called on client") << c.name;
        } else {
            ADD_FAILURE() << c.name;
        }
    }
}

TEST(TimeZoneLookupTest, IdsNamesAndUnknowns) {
    struct Case {
        const char* name;
        bool found;
    } cases[] = {
        {"America/New_York", true},
        {"UTC", true},
        {"EST", true},
        {"Nowhere/Else", false},
        {"", false},
        {"America/New_Yorkx", false},
        {"ESTX", false},
        {"04T12", false},
    };
    for (const auto& c : cases) {
        std::unique_ptr<icu::TimeZone> zone(DateUtils::getTimeZone(c.name));
        EXPECT_EQ(zone != nullptr, c.found) << c.name;
    }
    std::unique_ptr<icu::TimeZone> zone(DateUtils::getTimeZone("America/New_York"));
    String id;
    EXPECT_STREQ(DateUtils::getTimeZoneId(id, zone.get()).getString(), "America/New_York");
    // A display name of the default locale finds a zone carrying it.
    icu::UnicodeString longName;
    std::string name;
    zone->getDisplayName(false, icu::TimeZone::LONG, longName).toUTF8String(name);
    std::unique_ptr<icu::TimeZone> byName(DateUtils::getTimeZone(name.c_str()));
    ASSERT_TRUE(byName) << name;
    icu::UnicodeString again;
    std::string againText;
    byName->getDisplayName(false, icu::TimeZone::LONG, again).toUTF8String(againText);
    EXPECT_EQ(againText, name);
}

// Names that name no zone are not kept, whatever their length, and a zone
// first named after thousands of them is built once and then shared.
TEST(TimeZoneLookupTest, NamesOfNoZoneAreNotKept) {
    std::string name(16 << 10, 'x');
    auto lookUp = [&](int i) {
        std::string distinct = std::to_string(i) + name;
        std::unique_ptr<icu::TimeZone> zone(DateUtils::getTimeZone(distinct.c_str()));
        EXPECT_EQ(zone, nullptr);
    };
    for (int i = 0; i < 50; ++i)  // allocators settle
        lookUp(i);
    size_t before = heldBytes();
    for (int i = 50; i < 4200; ++i)
        lookUp(i);
    size_t grown = heldBytes() > before ? heldBytes() - before : 0;
    EXPECT_LT(grown, size_t{8} << 20) << "4150 names of 16 KiB";
    std::unique_ptr<icu::TimeZone> first(DateUtils::getTimeZone("America/Argentina/Ushuaia"));
    std::unique_ptr<icu::TimeZone> again(DateUtils::getTimeZone("America/Argentina/Ushuaia"));
    ASSERT_TRUE(first && again);
    EXPECT_TRUE(SharedZone::sameBuilt(*first, *again));
}

TEST(KelCalendarTest, ClonesKeepTheYearCheck) {
    std::unique_ptr<KelCalendar> calendar(DateUtils::createCalendar(*DateUtils::getUTC()));
    std::unique_ptr<icu::Calendar> copy(calendar->clone());
    ASSERT_NE(dynamic_cast<KelCalendar*>(copy.get()), nullptr);
    EXPECT_FALSE(copy->isLenient());
    tm fields{};
    fields.tm_year = 1 - 1900;
    fields.tm_mday = 1;
    int64_t firstDay = DateUtils::mktime(copy.get(), fields);
    EXPECT_THROW(DateUtils::toTm(copy.get(), firstDay - 1, fields), SQLEngine::SQLError);
}

TEST(KelCalendarTest, TheSessionDateFormatWorksOnKelCalendars) {
    SQLContext context;
    ASSERT_TRUE(context.setTimeZone("Europe/Paris"));
    const icu::Calendar* calendar = SQLContext::Use(&context).getDateFormat()->getCalendar();
    ASSERT_NE(dynamic_cast<const KelCalendar*>(calendar), nullptr);
    std::unique_ptr<icu::Calendar> copy(calendar->clone());
    EXPECT_NE(dynamic_cast<KelCalendar*>(copy.get()), nullptr);
    EXPECT_FALSE(copy->isLenient());
    icu::UnicodeString id;
    std::string idText;
    copy->getTimeZone().getID(id).toUTF8String(idText);
    EXPECT_EQ(idText, "Europe/Paris");
}

TEST(KelCalendarTest, InvalidFieldsNameTheTime) {
    std::unique_ptr<KelCalendar> calendar(DateUtils::createCalendar(*DateUtils::getUTC()));
    tm fields{};
    fields.tm_year = 121;
    fields.tm_mon = 1;
    fields.tm_mday = 30;
    if (auto caught = catchSqlError([&] { DateUtils::mktime(calendar.get(), fields); })) {
        EXPECT_STREQ(caught->text(), "Invalid time 2021/02/30 00:00:00");
    } else {
        FAIL();
    }
    // 2021-03-07 is a Sunday.
    fields.tm_mon = 2;
    fields.tm_mday = 7;
    tm out{};
    EXPECT_EQ(DateUtils::toTm(calendar.get(), DateUtils::mktime(calendar.get(), fields), out), 1);
}

}  // namespace
