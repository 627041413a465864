// Character conversion between a local code page and UTF-8, through ICU.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Foundation/Exception.h"
#include "Foundation/Log.h"
#include "Foundation/LogMessage.h"
#include "Foundation/SQLError.h"
#include "Remote/RemI18n.h"
#include "Support/SqlErrorExpect.h"

namespace {

using Buffer = std::unique_ptr<char, decltype(&std::free)>;

Buffer owned(char* p)
{
    return Buffer(p, &std::free);
}

struct Case {
    const char* converter;
    std::string local;
    std::string utf8;
};

// Reference bytes as Python's codecs give them, e.g. "é".encode("cp1252").
const Case cases[] = {
    {"windows-1252", "\xE9", "\xC3\xA9"},
    {"windows-1252", "caf\xE9 \x80", "caf\xC3\xA9 \xE2\x82\xAC"},
    {"ISO-8859-1", "\xFC\xDF", "\xC3\xBC\xC3\x9F"},
    {"Shift_JIS", "\x93\xFA\x96\x7B", "\xE6\x97\xA5\xE6\x9C\xAC"},
    {"windows-1252", "", ""},
};

TEST(RemI18n, ConvertsBothWaysThroughNamedConverters)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.converter);
        RemI18n i18n(false);
        EXPECT_FALSE(i18n.setDefaultConverter(c.converter));
        EXPECT_FALSE(i18n.isUtf8());
        auto utf8 = owned(i18n.convertLocalToUtf8(c.local.data(), static_cast<int64_t>(c.local.size())));
        EXPECT_EQ(c.utf8, utf8.get());
        int32_t bytes = -1, units = -1;
        auto local = owned(i18n.convertUtf8ToLocal(c.utf8.data(), static_cast<int64_t>(c.utf8.size()), &bytes, &units));
        EXPECT_EQ(c.local, std::string(local.get(), static_cast<size_t>(bytes)));
    }
}

TEST(RemI18n, FailuresAreSqlErrorsNamingTheConverter)
{
    RemI18n i18n(false);
    ASSERT_FALSE(i18n.setDefaultConverter("windows-1252"));
    // U+4E2D has no windows-1252 form
    if (auto caught = catchSqlError([&] { owned(i18n.convertUtf8ToLocal("\xE4\xB8\xAD")); })) {
        EXPECT_EQ(-47, caught->code);
        EXPECT_STREQ("Failure translating database character encoding (UTF-8) to local character encoding "
                     "(ibm-5348_P100-1997).",
                     caught->text());
    } else {
        FAIL() << "no error";
    }
    // cut inside a sequence
    if (auto caught = catchSqlError([&] { owned(i18n.convertUtf8ToLocal("a\xC3")); })) {
        EXPECT_EQ(-47, caught->code);
        EXPECT_STREQ("Failure translating database character encoding (UTF-8) to Unicode encoding.", caught->text());
    } else {
        FAIL() << "no error";
    }
    try {
        owned(i18n.convertLocalToUtf8("x", int64_t(1) << 32));
        FAIL() << "no error";
    } catch (const PlatformException& error) {
        EXPECT_EQ(26, error.getKind());
    }
}

TEST(RemI18n, ModesAndNames)
{
    RemI18n utf8(true);
    EXPECT_TRUE(utf8.isUtf8());
    EXPECT_STREQ("UTF-8", utf8.getActiveName());
    EXPECT_STREQ("UTF-8", utf8.getDefaultName());
    // Nothing to convert with in UTF-8 mode: an SQL error, not a process exit.
    EXPECT_THROW(owned(utf8.convertUtf8ToLocal("x")), SQLEngine::SQLError);

    RemI18n local(false);
    ASSERT_FALSE(local.setDefaultConverter("ISO-8859-1"));
    std::string before = local.getActiveName();
    EXPECT_FALSE(local.setDefaultConverter("no-such-code-page"));
    EXPECT_EQ(before, local.getActiveName());
    EXPECT_TRUE(local.setDefaultConverter("UTF-8"));
    EXPECT_TRUE(local.isUtf8());
    EXPECT_FALSE(local.setConverter("windows-1252"));
    EXPECT_STREQ("ibm-5348_P100-1997", local.getActiveName());
    EXPECT_STREQ("UTF-8", local.getDefaultName());
    EXPECT_FALSE(local.setConverter("no-such-code-page"));
    EXPECT_THROW(owned(local.convertLocalToUtf8("x")), SQLEngine::SQLError);
}

struct Captured {
    std::vector<std::string> lines;
    static void listen(LogMessage* message, void* context)
    {
        static_cast<Captured*>(context)->lines.emplace_back(message->text.getString());
    }
};

TEST(RemI18n, TextsAreLoggedOnlyWhenTheConversionCategoryIsAsked)
{
    RemI18n i18n(false);
    ASSERT_FALSE(i18n.setDefaultConverter("windows-1252"));
    const char* secret = "password 'hunter2'";
    for (bool category : {false, true}) {
        Captured captured;
        uint64_t mask = ~uint64_t(0);
        if (!category)
            mask &= ~Log::categoryBit(19);
        Log::addListener(mask, &Captured::listen, &captured);
        owned(i18n.convertLocalToUtf8(secret));
        Log::removeListener(&Captured::listen, &captured);
        bool shown = false;
        for (const auto& line : captured.lines)
            shown = shown || line.find("hunter2") != std::string::npos;
        EXPECT_EQ(category, shown);
        if (category) {
            bool traced = false;
            for (const auto& line : captured.lines)
                traced = traced || line.find("RemI18n::convertLocalToUtf8: UTF-8 is \"70 61 ") == 0;
            EXPECT_TRUE(traced);
        }
    }
}

}  // namespace
