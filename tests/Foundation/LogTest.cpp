// The log: option lists to masks, bit names, delivery to listeners,
// throwing listeners, the fallback to the standard error stream, and the
// timestamp with its zone text.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "Foundation/Exception.h"
#include "Foundation/Log.h"
#include "Foundation/Thread.h"
#include "Support/TurkishLocale.h"
#include "TempDirectory.h"

namespace {

// One entry per delivered message in each vector, so index i across the three describes the same
// message.
struct Received {
    std::vector<std::string> texts;
    std::vector<uint64_t> masks;
    std::vector<Thread*> threads;
};

void collect(LogMessage* message, void* context) {
    auto* received = static_cast<Received*>(context);
    received->texts.emplace_back(message->text.getString());
    received->masks.push_back(message->mask);
    received->threads.push_back(message->thread);
}

void throwing(LogMessage*, void*) {
    throw std::runtime_error("listener broke");
}

void throwingUnknown(LogMessage*, void*) {
    throw 42;
}

// Starting from 0 makes the result show only the bits the options set.
uint64_t parse(const char* options) {
    uint64_t mask = 0;
    Log::parseOptions(mask, options);
    return mask;
}

// The mask of a listener registered with the options, as Log keeps it.
uint64_t listenerMask(const char* options) {
    // ORing in ErrorBit matches the delivery test below, where a listener registered with mask 0
    // still receives every error.
    return parse(options) | Log::ErrorBit;
}

}  // namespace

TEST(Log, OptionListsBecomeMasks) {
    struct Case {
        const char* options;
        uint64_t mask;
    };
    // Names are case-insensitive and empty pieces between commas are skipped, so ",debug,,warn,"
    // gives debug 0x2 | warn 0x8 = 0xa; the "no" names set nothing.
    const Case cases[] = {
        {"debug", 0x2},
        {"DEBUG,Transactions", 0x82},
        {"info,warn,error", 0x1c},
        {"tx", 0x80},
        {"threads", 0x1000},
        {"dump", 0x20},
        {"login-audit", 1ULL << 44},
        {"flush", 1ULL << 45},
        {"FILTER", 1ULL << 46},
        {",debug,,warn,", 0xa},
        {"nopriority,nocategory,nocontrol", 0},
        {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse(c.options), c.mask) << c.options;
    // parseOptions ORs into the mask it is given: 0x4 kept plus net 0x100 gives 0x104.
    uint64_t kept = 0x4;
    Log::parseOptions(kept, "net");
    EXPECT_EQ(kept, 0x104u);
}

TEST(Log, BadOptionListsAreRejected) {
    struct Case {
        const char* options;
        const char* message;
        uint64_t maskAfter;
    };
    // Spaces are not trimmed, so " info" is unknown; pieces before the unknown one stay set, so
    // "warn,verbose,error" leaves only warn's 0x8, while a list of commas alone is rejected as a
    // whole.
    const Case cases[] = {
        {",,,", "Invalid log options parameter: \",,,\"", 0},
        {"debug, info", "Unknown log option \" info\" in \"debug, info\"", 0x2},
        {"warn,verbose,error", "Unknown log option \"verbose\" in \"warn,verbose,error\"", 0x8},
        {"transaction", "Unknown log option \"transaction\" in \"transaction\"", 0},
    };
    for (const Case& c : cases) {
        uint64_t mask = 0;
        // Stderr is captured because the rejection is also written there, containing the option
        // text, as the check below requires.
        testing::internal::CaptureStderr();
        try {
            Log::parseOptions(mask, c.options);
            ADD_FAILURE() << "accepted " << c.options;
        } catch (const PlatformException& e) {
            EXPECT_STREQ(e.getMessage(), c.message);
            EXPECT_EQ(e.getKind(), 13);
        }
        const std::string logged = testing::internal::GetCapturedStderr();
        EXPECT_NE(logged.find(c.options), std::string::npos) << logged;
        EXPECT_EQ(mask, c.maskAfter) << c.options;
    }
}

TEST(Log, NamesOfIndexesAndMasks) {
    EXPECT_STREQ(Log::priorityName(4), "error");
    // An index past the last name gives an empty string, and each parse function returns one past
    // the last index for an unknown name: 5 priorities, 41 categories, 3 controls.
    EXPECT_STREQ(Log::priorityName(5), "");
    EXPECT_STREQ(Log::categoryName(19), "i81n");
    EXPECT_STREQ(Log::categoryName(40), "login-audit");
    EXPECT_STREQ(Log::categoryName(41), "");
    EXPECT_STREQ(Log::controlName(2), "filter");
    EXPECT_STREQ(Log::controlName(-1), "");
    EXPECT_EQ(Log::parseCategory("TRANSACTIONS"), 3);
    EXPECT_EQ(Log::parseCategory("nosuch"), 41);
    EXPECT_EQ(Log::parsePriority("nosuch"), 5);
    EXPECT_EQ(Log::parseControl("nosuch"), 3);

    struct Case {
        uint64_t mask;
        const char* names;
    };
    // Bits without a name are dropped, so 1 << 48 and bit 0 vanish and a mask of 1 names nothing.
    const Case cases[] = {
        {0x2 | 0x10 | (1ULL << 48), "debug,error"},
        {(1ULL << 5) | (1ULL << 46), "dump,filter"},
        {1, ""},
        {0, ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(Log::maskNames(c.mask).getString(), c.names);

    // Every named bit parses back to itself through the full option list.
    const std::string all = Log::optionNames().getString();
    EXPECT_EQ(all.rfind("debug,info,warn,error,dump,stats,tx,", 0), 0u);
    EXPECT_TRUE(all.ends_with(",login-audit,flush,filter"));
    // The full list sets priorities 0x2 through 0x10 and every category and control bit, but not
    // bit 0.
    EXPECT_EQ(parse(all.c_str()), 0x1eULL | Log::CategoryMask | Log::ControlMask);
    EXPECT_EQ(Log::maskNames(parse(all.c_str())).getString(), all);
}

// Names fold ASCII letters alone: a Turkish C locale upper-cases 'i' to a
// dotted capital, which must not split "filter" from "FILTER".
TEST(Log, NamesMatchUnderATurkishLocale) {
    TempDirectory folder;
    // The locale needs files in a temporary folder; where it cannot be activated the test is
    // skipped rather than failed.
    TurkishLocale turkish(folder.path);
    if (!turkish.active)
        GTEST_SKIP() << TurkishLocale::missing;
    EXPECT_EQ(Log::parseCategory("TRANSACTIONS"), 3);
    EXPECT_EQ(Log::parseCategory("LOGIN-AUDIT"), 40);
    EXPECT_EQ(Log::parseControl("FILTER"), 2);
}

TEST(Log, DeliveryFollowsListenerMasks) {
    struct Case {
        const char* listener;
        uint64_t message;
        bool delivered;
    };
    // Category 4 is net, whose bit is 0x100.
    const uint64_t net = Log::categoryBit(4);
    // Without filter a listed priority or a listed category is enough (debug in net reaches
    // "warn,net"); with "warn,net,filter" a warning or error in net passes, while debug in net and
    // an uncategorised error do not, yet net with no priority bit still passes.
    const Case cases[] = {
        {"warn,net,filter", Log::WarnBit | net, true},
        {"warn,net,filter", Log::ErrorBit | net, true},
        {"warn,net,filter", Log::ErrorBit, false},
        {"warn,net,filter", Log::DebugBit | net, false},
        {"warn,net,filter", net, true},
        {"warn,net", Log::ErrorBit, true},
        {"warn,net", Log::DebugBit | net, true},
        {"warn,filter", Log::WarnBit | net, true},
        {"warn,filter", Log::InfoBit | net, false},
        {"", Log::ErrorBit, true},
        {"", Log::WarnBit, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Log::delivers(listenerMask(c.listener), c.message), c.delivered)
            << c.listener << " / 0x" << std::hex << c.message;
}

TEST(Log, SendReachesListenersTrimmedAndWithTheSender) {
    Received received;
    Log::addListener(parse("warn,net,filter"), collect, &received);
    // Trailing spaces and newlines are trimmed; the whitespace-only warning below is not
    // delivered, while a whitespace-only error further down arrives as an empty text.
    Log::warn(4, "network warning %d  \n\n", 7);
    Log::error(4, "network error");
    Log::debug(4, "not for this listener");
    Log::log(Log::WarnBit, " \t\n");
    Log::removeListener(collect, &received);
    ASSERT_EQ(received.texts, (std::vector<std::string>{"network warning 7", "network error"}));
    EXPECT_EQ(received.masks[0], Log::WarnBit | Log::categoryBit(4));
    // The message carries the Thread of the sender, here the test's own thread.
    EXPECT_EQ(received.threads[0], Thread::findThread());

    Received all;
    Log::addListener(0, collect, &all);  // mask 0 still takes every error
    Log::log(Log::ErrorBit, " \t\n");
    // A warning does not reach a listener registered with mask 0.
    Log::warn(0, "dropped");
    Log::removeListener(collect, &all);
    EXPECT_EQ(all.texts, (std::vector<std::string>{""}));
}

TEST(Log, RegistrationReplacesAndRemovalRecomputes) {
    Received received;
    EXPECT_EQ(Log::aggregateMask(), 0u);
    EXPECT_FALSE(Log::hasListeners());
    const uint64_t debug = parse("debug");
    const uint64_t warn = parse("warn");
    Log::addListener(debug, collect, &received);
    Log::addListener(warn, collect, &received);
    // Registering the same callback and context again replaces the mask, yet the aggregate keeps
    // debug 0x2 | warn 0x8 | error 0x10 = 0x1a.
    EXPECT_EQ(Log::aggregateMask(), 0x1au);  // the first bits stay until a removal
    Log::debugText("debug text");
    Log::warn(0, "warn text");
    // The replaced mask no longer takes debug, so only the warning arrives.
    EXPECT_EQ(received.texts, (std::vector<std::string>{"warn text"}));

    Received other;
    Log::addListener(Log::InfoBit, collect, &other);
    Log::removeListener(collect, &received);
    // After the removal the aggregate is recomputed from the remaining listener: info 0x4 | error
    // 0x10 = 0x14.
    EXPECT_EQ(Log::aggregateMask(), 0x14u);
    Log::removeListener(collect, &other);
    Log::removeListener(collect, &other);  // not registered: nothing changes
    EXPECT_EQ(Log::aggregateMask(), 0u);
    EXPECT_FALSE(Log::hasListeners());
}

TEST(Log, ThrowingListenerIsReportedAndRemoved) {
    struct Case {
        Log::Callback callback;
        const char* report;
    };
    const Case cases[] = {
        {throwing, "Log::send failed: listener broke\n"},
        {throwingUnknown, "Log::send failed for unknown reason\n"},
    };
    for (const Case& c : cases) {
        Received received;
        // Both listeners hold warn masks but still receive errors; the throwing one gets a null
        // context because it never reads it.
        Log::addListener(parse("warn"), c.callback, nullptr);
        Log::addListener(parse("warn"), collect, &received);
        testing::internal::CaptureStderr();
        Log::errorText("disk is full");
        std::string output = testing::internal::GetCapturedStderr();
        // Only the report reaches stderr because the other listener took the error.
        EXPECT_EQ(output, c.report);  // the other listener took the error
        EXPECT_EQ(received.texts, (std::vector<std::string>{"disk is full"}));
        Log::removeListener(collect, &received);

        // Gone: an error reaches nobody and goes to the standard error stream.
        testing::internal::CaptureStderr();
        Log::errorText("second error\n");
        output = testing::internal::GetCapturedStderr();
        // The fallback output ends in one newline whether or not the text had one, as the "lost?"
        // case below shows.
        EXPECT_EQ(output, "second error\n");
        EXPECT_FALSE(Log::hasListeners());
    }

    // The only listener throws on an error: the report, then the message itself.
    Log::addListener(parse("error"), throwing, nullptr);
    testing::internal::CaptureStderr();
    Log::errorText("lost?");
    // When the throwing listener was the only taker, the message still reaches stderr after the
    // report, and that listener is removed.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Log::send failed: listener broke\nlost?\n");
    EXPECT_FALSE(Log::hasListeners());
}

TEST(Log, ContextAppendsTheExceptionMessage) {
    Received received;
    Log::addListener(parse("info"), collect, &received);
    String text("while reading\n\n");
    PlatformException error(9, "file missing");
    // Trailing newlines are trimmed before ": " and the exception message are appended; with the
    // stack flag and an exception, a stack trace follows, and with a null exception the text
    // stands alone.
    Log::logWithContext(Log::InfoBit, false, &error, text);
    String plain("no exception\n");
    Log::logWithContext(Log::InfoBit, true, nullptr, plain);
    Log::logWithContext(Log::InfoBit, true, &error, "with stack %d", 1);
    Log::removeListener(collect, &received);
    ASSERT_EQ(received.texts.size(), 3u);
    EXPECT_EQ(received.texts[0], "while reading: file missing");
    EXPECT_EQ(received.texts[1], "no exception");
    EXPECT_EQ(received.texts[2].rfind("with stack 1: file missing\n*** Stacktrace:\n", 0), 0u)
        << received.texts[2];
}

namespace {

// Reads the command's output in 128-byte pieces and strips trailing line ends; an empty string
// means popen failed, which the caller asserts against.
std::string commandOutput(const std::string& command) {
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return output;
    char buffer[128];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        output += buffer;
    ::pclose(pipe);
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r'))
        output.pop_back();
    return output;
}

}  // namespace

// The zone text must agree with the system's own date tool.
TEST(Log, ZoneTextMatchesTheDateTool) {
    // TZ is saved so it can be restored after the loop, keeping later tests in the original zone.
    const char* saved = std::getenv("TZ");
    const std::string previous = saved ? saved : "";
    // The zones include the half-hour offsets of India and Newfoundland as well as UTC and a
    // daylight-saving zone.
    for (const char* zone : {"Asia/Kolkata", "America/St_Johns", "UTC", "Europe/Berlin"}) {
        ::setenv("TZ", zone, 1);
        // initTimeZone rereads TZ, so it must follow setenv or zoneText would keep the previous
        // zone.
        ASSERT_TRUE(Log::initTimeZone());
        const std::string expected = commandOutput(std::string("TZ=") + zone + " date +%z");
        ASSERT_FALSE(expected.empty());
        EXPECT_STREQ(Log::zoneText(), expected.c_str()) << zone;

        char buffer[Log::TimestampSize];
        Log::timestamp(buffer);
        // 28 characters: "YYYY-MM-DDTHH:MM:SS.mmm" is 23 and the zone "+hhmm" adds 5.
        EXPECT_EQ(std::strlen(buffer), 28u) << buffer;
        const std::regex shape(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d{4})");
        EXPECT_TRUE(std::regex_match(buffer, shape)) << buffer;
        EXPECT_TRUE(std::string(buffer).ends_with(expected)) << buffer;
        // The local date and hour agree with the date tool too (unless the
        // hour turned between the two readings).
        const std::string hour = commandOutput(std::string("TZ=") + zone + " date +%Y-%m-%dT%H");
        char again[Log::TimestampSize];
        Log::timestamp(again);
        // The two readings bracket the date command, so at least one falls in the same hour as its
        // output.
        EXPECT_TRUE(std::string(buffer).rfind(hour, 0) == 0 ||
                    std::string(again).rfind(hour, 0) == 0)
            << buffer << " vs " << hour;
    }
    if (saved)
        ::setenv("TZ", previous.c_str(), 1);
    else
        ::unsetenv("TZ");
    // Rereads the restored TZ.
    Log::initTimeZone();
}

namespace {

void count(LogMessage*, void* context) {
    static_cast<std::atomic<int>*>(context)->fetch_add(1);
}

}  // namespace

// Senders on several threads while listeners come and go: a listener that
// stays registered receives every message exactly once.
TEST(Log, ConcurrentSendersAndRegistrations) {
    std::atomic<int> steady{0};
    std::atomic<int> churned{0};
    // steady stays registered throughout, while churned is added and removed over and over by the
    // registrar thread.
    Log::addListener(Log::WarnBit, count, &steady);
    constexpr int Senders = 4;
    constexpr int Messages = 300;
    std::atomic<bool> sending{true};
    std::thread registrar([&] {
        while (sending) {
            Log::addListener(Log::WarnBit, count, &churned);
            Log::removeListener(count, &churned);
        }
    });
    std::vector<std::thread> senders;
    for (int s = 0; s < Senders; ++s)
        senders.emplace_back([s] {
            for (int i = 0; i < Messages; ++i)
                Log::warn(0, "sender %d message %d", s, i);
        });
    for (auto& sender : senders)
        sender.join();
    sending = false;
    registrar.join();
    Log::removeListener(count, &steady);
    // Every one of the 4 × 300 = 1200 warnings reached steady exactly once; churned gets at most
    // one per message.
    EXPECT_EQ(steady.load(), Senders * Messages);
    EXPECT_LE(churned.load(), Senders * Messages);
    EXPECT_FALSE(Log::hasListeners());
}

// With debug enabled, each recognised piece is reported with its index and bit.
TEST(Log, ParsingIsReportedAtDebug) {
    Received received;
    Log::addListener(Log::DebugBit, collect, &received);
    uint64_t mask = 0;
    // The "Mask" in each report is the piece's own bit, not the accumulated mask: NET shows 0x100
    // rather than 0x104.
    Log::parseOptions(mask, "info,NET,flush");
    Log::removeListener(collect, &received);
    EXPECT_EQ(received.texts,
              (std::vector<std::string>{
                  "LogParsing. Option: \"info\", Priority: 2, Mask: 0x4",
                  "LogParsing. Option: \"NET\", Category: 4, Mask: 0x100",
                  "LogParsing. Option: \"flush\", Category: 1, Mask: 0x200000000000"}));
}
