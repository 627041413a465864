// Connection properties: names without regard to case, first spelling kept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../Foundation/TempDirectory.h"
#include "Foundation/SQLError.h"
#include "Remote/PropertiesImpl.h"
#include "Support/SqlErrorExpect.h"
#include "Support/TurkishLocale.h"

namespace {

// A second put under another spelling replaces the value, but the entry keeps the name as it was
// first written, so one entry remains.
TEST(Properties, NamesCompareWithoutCaseAndKeepTheirFirstSpelling) {
    PropertiesImpl replacing;
    replacing.putValue("User", "a");
    replacing.putValue("USER", "b");
    EXPECT_EQ(1, replacing.getCount());
    EXPECT_STREQ("User", replacing.getName(0));
    EXPECT_STREQ("b", replacing.getValue(0));

    PropertiesImpl keeping;
    // With the length-counted overload, a name already present keeps its first value: find still
    // answers "a", not the one-byte "b" of the second put.
    keeping.putValue("User", 4, "a", 1);
    keeping.putValue("USER", 4, "bb", 1);
    EXPECT_STREQ("a", keeping.find("user"));

    PropertiesImpl zone;
    zone.putValue("TimeZone", "UTC");
    EXPECT_STREQ("UTC", zone.find("timezone"));
    // "zone" is only the tail of "TimeZone" and matches nothing, so the given default comes back.
    EXPECT_STREQ("none", zone.find("zone", "none"));
    // Any index outside 0 to count-1, negative ones included, gives nullptr for both name and
    // value.
    EXPECT_EQ(nullptr, zone.getName(-1));
    EXPECT_EQ(nullptr, zone.getName(1));
    EXPECT_EQ(nullptr, zone.getValue(1));

    PropertiesImpl counted;
    // The lengths cut both strings: the stored name is the 3 bytes "key" and the value the 2 bytes
    // "va", found again under another case.
    counted.putValue("keyAndMore", 3, "value", 2);
    EXPECT_STREQ("va", counted.find("KEY"));
}

TEST(Properties, OrderIsByUpperCasedCharactersWithPrefixesFirst) {
    PropertiesImpl properties;
    for (const char* name : {"abc", "AA", "ab", "AB", "b_", "B", "a"})
        properties.putValue(name, "");
    std::vector<std::string> names;
    // Names compare upper-cased, and a prefix sorts first: A < AA < AB < ABC < B < B_. "AB" merged
    // into "ab", which was put first.
    for (int i = 0; i < properties.getCount(); ++i)
        names.emplace_back(properties.getName(i));
    // '_' (0x5F) sorts after the upper-case letters; "AB" is the same as "ab".
    EXPECT_EQ((std::vector<std::string>{"a", "AA", "ab", "abc", "B", "b_"}), names);
}

// Only ASCII letters fold, whatever the C locale: under a Turkish one
// toupper('i') is not 'I'.
TEST(Properties, NamesMatchUnderATurkishLocale) {
    TempDirectory folder;
    TurkishLocale turkish(folder.path);
    // Skipped when the Turkish locale could not be made active under the temporary folder.
    if (!turkish.active)
        GTEST_SKIP() << TurkishLocale::missing;
    PropertiesImpl properties;
    properties.putValue("ciphers", "a");
    properties.putValue("CIPHERS", "b");
    properties.putValue("Isolation", "c");
    // With ASCII-only folding, "ciphers" and "CIPHERS" fold into one entry and "Isolation" stays
    // apart: two entries.
    EXPECT_EQ(2, properties.getCount());
    EXPECT_STREQ("b", properties.find("Ciphers"));
    EXPECT_STREQ("c", properties.find("ISOLATION"));
    // The first spelling stays, and upper-cased "CIPHERS" sorts before "ISOLATION".
    EXPECT_STREQ("ciphers", properties.getName(0));
}

TEST(Properties, NullOrEmptyArgumentsAreRefused) {
    struct Case {
        const char* name;
        const char* value;
        const char* text;
    } cases[] = {
        {nullptr, "v", "Invalid value passed to putValue - name is NULL"},
        {"", "v", "Invalid value passed to putValue - name is empty"},
        {"n", nullptr, "Invalid value passed to putValue - value is NULL"},
    };
    // Each bad argument must throw an SQLError with code -5 and the text naming it, from both the
    // plain and the length-counted overloads.
    PropertiesImpl properties;
    for (const auto& c : cases)
        for (bool counted : {false, true}) {
            if (auto caught = catchSqlError([&] {
                    if (counted)
                        properties.putValue(c.name, 1, c.value, 1);
                    else
                        properties.putValue(c.name, c.value);
                })) {
                EXPECT_EQ(-5, caught->code);
                EXPECT_STREQ(c.text, caught->text());
            } else {
                ADD_FAILURE() << c.text;
            }
        }
    // Unlike an empty name, an empty value is accepted and found as "".
    properties.putValue("empty", "");
    EXPECT_STREQ("", properties.find("EMPTY"));
}

}  // namespace
