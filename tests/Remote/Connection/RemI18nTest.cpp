// Character conversion between a local code page and UTF-8, through ICU.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../../Foundation/TempDirectory.h"
#include "Foundation/Exception.h"
#include "Foundation/LocalCodeset.h"
#include "Foundation/Log.h"
#include "Foundation/LogMessage.h"
#include "Foundation/SQLError.h"
#include "Latin1Locale.h"
#include "Remote/RemI18n.h"
#include "Support/SqlErrorExpect.h"

// The Latin-1 case sets LOCPATH, whose copy glibc's newlocale keeps for good.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer calls this function by its fixed name and reads the returned text as
    // suppression rules.
    return Latin1Locale::leakSuppressions;
}

namespace {

using Buffer = std::unique_ptr<char, decltype(&std::free)>;

// The conversion results are released here with std::free when the wrapper leaves scope.
Buffer owned(char* p) {
    return Buffer(p, &std::free);
}

// One round-trip check: a converter name and the same text as local bytes and as UTF-8.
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

// Each case must convert to the UTF-8 reference and back to the original local bytes. The empty
// case checks that zero length works both ways.
TEST(RemI18n, ConvertsBothWaysThroughNamedConverters) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.converter);
        RemI18n i18n(false);
        // A false return goes with a converter that is not UTF-8; ModesAndNames shows true for
        // UTF-8.
        EXPECT_FALSE(i18n.setDefaultConverter(c.converter));
        EXPECT_FALSE(i18n.isUtf8());
        auto utf8 =
            owned(i18n.convertLocalToUtf8(c.local.data(), static_cast<int64_t>(c.local.size())));
        EXPECT_EQ(c.utf8, utf8.get());
        // Both out-parameters start at -1. Only bytes is checked, as the length of the local
        // result, so the comparison does not depend on a terminator.
        int32_t bytes = -1, units = -1;
        auto local = owned(i18n.convertUtf8ToLocal(
            c.utf8.data(), static_cast<int64_t>(c.utf8.size()), &bytes, &units));
        EXPECT_EQ(c.local, std::string(local.get(), static_cast<size_t>(bytes)));
    }
}

TEST(RemI18n, FailuresAreSqlErrorsNamingTheConverter) {
    RemI18n i18n(false);
    ASSERT_FALSE(i18n.setDefaultConverter("windows-1252"));
    // U+4E2D has no windows-1252 form
    if (auto caught = catchSqlError([&] { owned(i18n.convertUtf8ToLocal("\xE4\xB8\xAD")); })) {
        EXPECT_EQ(-47, caught->code);
        EXPECT_STREQ(
            "Failure translating database character encoding (UTF-8) to local character encoding "
            "(ibm-5348_P100-1997).",
            caught->text());
    } else {
        FAIL() << "no error";
    }
    // cut inside a sequence
    if (auto caught = catchSqlError([&] { owned(i18n.convertUtf8ToLocal("a\xC3")); })) {
        EXPECT_EQ(-47, caught->code);
        EXPECT_STREQ("Failure translating database character encoding (UTF-8) to Unicode encoding.",
                     caught->text());
    } else {
        FAIL() << "no error";
    }
    // Bytes the local code page does not define are refused, not replaced.
    for (const char* converter : {"US-ASCII", "Shift_JIS"}) {
        SCOPED_TRACE(converter);
        RemI18n strict(false);
        ASSERT_FALSE(strict.setDefaultConverter(converter));
        // The expected text is built from getActiveName, whatever name the converter resolves to.
        if (auto caught =
                catchSqlError([&] { owned(strict.convertLocalToUtf8("Zo\xC3\xAB\xFF")); })) {
            EXPECT_EQ(-47, caught->code);
            EXPECT_EQ("Failure translating local character encoding (" +
                          std::string(strict.getActiveName()) +
                          ") to database character encoding (UTF-8).",
                      caught->text());
        } else {
            FAIL() << "no error";
        }
    }
    try {
        // A length of 2^32 is refused with a PlatformException of kind 26, not with an SQLError.
        owned(i18n.convertLocalToUtf8("x", int64_t(1) << 32));
        FAIL() << "no error";
    } catch (const PlatformException& error) {
        EXPECT_EQ(26, error.getKind());
    }
}

TEST(RemI18n, ModesAndNames) {
    // Constructed with true, the object is in UTF-8 mode, and the active and default names are
    // both UTF-8.
    RemI18n utf8(true);
    EXPECT_TRUE(utf8.isUtf8());
    EXPECT_STREQ("UTF-8", utf8.getActiveName());
    EXPECT_STREQ("UTF-8", utf8.getDefaultName());
    // Nothing to convert with in UTF-8 mode: an SQL error, not a process exit.
    EXPECT_THROW(owned(utf8.convertUtf8ToLocal("x")), SQLEngine::SQLError);

    RemI18n local(false);
    ASSERT_FALSE(local.setDefaultConverter("ISO-8859-1"));
    std::string before = local.getActiveName();
    // An unknown name returns false, the same as a successful non-UTF-8 choice, and leaves the
    // active converter unchanged. Only the name comparison tells the two apart.
    EXPECT_FALSE(local.setDefaultConverter("no-such-code-page"));
    EXPECT_EQ(before, local.getActiveName());
    // Choosing UTF-8 as the default returns true and switches to UTF-8 mode.
    EXPECT_TRUE(local.setDefaultConverter("UTF-8"));
    EXPECT_TRUE(local.isUtf8());
    // setConverter changes only the active converter; the default stays UTF-8, as the next checks
    // show.
    EXPECT_FALSE(local.setConverter("windows-1252"));
    EXPECT_STREQ("ibm-5348_P100-1997", local.getActiveName());
    EXPECT_STREQ("UTF-8", local.getDefaultName());
    EXPECT_FALSE(local.setConverter("no-such-code-page"));
    // With UTF-8 as the default, converting local text is refused with an SQLError even though a
    // windows-1252 converter is active.
    EXPECT_THROW(owned(local.convertLocalToUtf8("x")), SQLEngine::SQLError);
}

// The variables that choose the local code page, set for one case and
// restored afterwards.
class LocaleEnvironment {
public:
    // Each of the four variables is saved before it is overwritten. A null value, or an empty
    // locpath, unsets the variable.
    LocaleEnvironment(const char* lcAll, const char* lcCtype, const char* lang,
                      const std::string& locpath) {
        const char* values[] = {lcAll, lcCtype, lang, locpath.empty() ? nullptr : locpath.c_str()};
        for (size_t i = 0; i < std::size(names); ++i) {
            const char* old = std::getenv(names[i]);
            // A variable that was unset is saved as a null pointer, so the destructor unsets it
            // again instead of setting it empty.
            saved[i] = old ? std::make_unique<std::string>(old) : nullptr;
            set(names[i], values[i]);
        }
    }
    // Every previous value, or its absence, is put back.
    ~LocaleEnvironment() {
        for (size_t i = 0; i < std::size(names); ++i)
            set(names[i], saved[i] ? saved[i]->c_str() : nullptr);
    }

private:
    // setenv with overwrite 1 replaces an existing value; a null value unsets the variable.
    static void set(const char* name, const char* value) {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    static constexpr const char* names[] = {"LC_ALL", "LC_CTYPE", "LANG", "LOCPATH"};
    // One saved slot per name; its size comes from names, so the two arrays stay in step.
    std::unique_ptr<std::string> saved[std::size(names)];
};

struct LocaleCase {
    const char* lcAll;
    const char* lcCtype;
    const char* lang;
    const char* codeset;  // what localCodeset answers
};

// The program's own C locale is never set here (it stays "C"): only the
// environment decides.
void expectLocalCodePage(const LocaleCase& c, const std::string& locpath) {
    SCOPED_TRACE(std::string("LC_ALL=") + (c.lcAll ? c.lcAll : "(unset)") + " LC_CTYPE=" +
                 (c.lcCtype ? c.lcCtype : "(unset)") + " LANG=" + (c.lang ? c.lang : "(unset)"));
    // The environment is changed only for this case. The destructor restores it on every way out:
    // the UTF-8 early return and a failed ASSERT alike.
    LocaleEnvironment environment(c.lcAll, c.lcCtype, c.lang, locpath);
    // Guards the premise: the process's own locale is untouched, so only the environment can
    // decide.
    ASSERT_STREQ("C", std::setlocale(LC_CTYPE, nullptr));
    EXPECT_EQ(c.codeset, localCodeset());
    RemI18n i18n(false);
    // When the environment gives UTF-8 there is no local converter, and the round trip is skipped.
    const bool utf8 = std::strcmp(c.codeset, "UTF-8") == 0;
    EXPECT_EQ(utf8, i18n.isUtf8());
    if (utf8)
        return;
    // The only non-UTF-8 code page in these cases is ISO-8859-1. There the two-byte UTF-8 sequence
    // becomes the single byte 0xEB and converts back unchanged.
    auto local = owned(i18n.convertUtf8ToLocal("Zo\xC3\xAB"));
    EXPECT_STREQ("Zo\xEB", local.get());
    auto back = owned(i18n.convertLocalToUtf8(local.get()));
    EXPECT_STREQ("Zo\xC3\xAB", back.get());
}

TEST(RemI18n, LocalCodePageIsTheOneTheEnvironmentNames) {
    // Every case here ends in UTF-8: no variables at all, C.UTF-8, C or POSIX, and a locale that
    // is named but not installed.
    const LocaleCase cases[] = {
        {nullptr, nullptr, nullptr, "UTF-8"},  // no locale in the environment at all
        {nullptr, nullptr, "C.UTF-8", "UTF-8"},
        {"C", nullptr, "C.UTF-8", "UTF-8"},  // plain ASCII counts as UTF-8
        {nullptr, "POSIX", nullptr, "UTF-8"},
        {nullptr, nullptr, "xx_NOWHERE.ISO-8859-1", "UTF-8"},  // named but not installed
    };
    for (const auto& c : cases)
        expectLocalCodePage(c, "");
}

TEST(RemI18n, Latin1LocaleConvertsThroughIso8859_1) {
    TempDirectory folder;
    Latin1Locale latin1(folder.path);
    // Skipped when Latin1Locale reports it was not made. Otherwise the folder is passed on as
    // LOCPATH to every case.
    if (!latin1.made)
        GTEST_SKIP() << Latin1Locale::missing;
    const LocaleCase cases[] = {
        {nullptr, nullptr, "en_US.ISO-8859-1", "ISO-8859-1"},
        {nullptr, "en_US.ISO-8859-1", "C.UTF-8", "ISO-8859-1"},  // LC_CTYPE before LANG
        {"C", nullptr, "en_US.ISO-8859-1", "UTF-8"},             // LC_ALL before both
    };
    for (const auto& c : cases)
        expectLocalCodePage(c, folder.path);
}

// Collects the text of each log message it is given; the context is the CapturedLines passed to
// addListener.
struct CapturedLines {
    std::vector<std::string> lines;
    static void listen(LogMessage* message, void* context) {
        static_cast<CapturedLines*>(context)->lines.emplace_back(message->text.getString());
    }
};

TEST(RemI18n, TextsAreLoggedOnlyWhenTheConversionCategoryIsAsked) {
    RemI18n i18n(false);
    ASSERT_FALSE(i18n.setDefaultConverter("windows-1252"));
    const char* secret = "password 'hunter2'";
    // Two runs: every category bit set, and every bit except category 19. The secret text may
    // appear in the log only in the first run.
    for (bool category : {false, true}) {
        CapturedLines captured;
        uint64_t mask = ~uint64_t(0);
        if (!category)
            mask &= ~Log::categoryBit(19);
        Log::addListener(mask, &CapturedLines::listen, &captured);
        owned(i18n.convertLocalToUtf8(secret));
        // The listener is removed before captured goes out of scope, so the log never calls into a
        // destroyed object.
        Log::removeListener(&CapturedLines::listen, &captured);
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
