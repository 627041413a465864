// Command lines applied against an option table.
#include <gtest/gtest.h>

#include "RecordingConfiguration.h"

namespace {

using R = RecordingConfiguration;

// One command line and what it should leave behind: the words become argv in order, id picks the
// row whose last recorded text is compared, and errors lists every report in the order made.
struct LineCase {
    std::vector<const char*> words;
    int id;                // the option to look at
    std::string expected;  // the last text the line set ("" when it set none)
    std::vector<std::string> errors;
};

// Each case starts from an empty record, so text(id) shows only what the line itself set. Quotes
// of one matching kind are stripped ('bob' and "bob" both give bob), while a lone or mismatched
// quote is kept. A later switch overrides an earlier one, and a second bare word replaces the
// first positional value. A switch with no value, or written in the --user=bob form, is refused.
TEST(CommandLineTest, AppliesArgumentsInOrder) {
    const LineCase cases[] = {
        {{"--user", "bob"}, R::User, "bob", {}},
        {{"--user", "'bob'"}, R::User, "bob", {}},
        {{"--user", "\"bob\""}, R::User, "bob", {}},
        // Quoting is the only way to give a value that begins with a dash.
        {{"--user", "'-x'"}, R::User, "-x", {}},
        {{"--user", "'"}, R::User, "'", {}},
        {{"--user", "'bob\""}, R::User, "'bob\"", {}},
        {{"--schema", ""}, R::Schema, "", {}},
        {{"--user", "a", "--user", "b"}, R::User, "b", {}},
        {{"sales", "other"}, R::Arg, "other", {}},
        {{"-q"}, R::Q, "true", {}},
        {{"--mode", "fast"}, R::Mode, "fast", {}},
        {{"--user"}, R::User, "", {"missing value for switch \"--user\"\n"}},
        {{"--user", "--schema", "s"}, R::Schema, "", {"missing value for switch \"--user\"\n"}},
        {{"--user=bob"}, R::User, "", {"don't recognize switch \"--user=bob\"\n"}},
        // The first unknown switch stops the line; what came before stays.
        {{"--user", "a", "--bogus", "--user", "b"},
         R::User,
         "a",
         {"don't recognize switch \"--bogus\"\n"}},
        {{"--Quiet"}, R::Quiet, "", {"don't recognize switch \"--Quiet\"\n"}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.words));
        RecordingConfiguration config;
        // Clears the defaults the constructor recorded, so a row this line never set reads as "".
        config.values.clear();
        config.parseWords(c.words);
        EXPECT_EQ(config.text(c.id), c.expected);
        EXPECT_EQ(config.errors, c.errors);
    }
}

// setDefaults, run by the constructor, calls setValue exactly once per table row with its default,
// or with null (recorded as "<null>"), and records the positional row.
TEST(CommandLineTest, DefaultsReachEveryRowOnce) {
    RecordingConfiguration config;
    for (const OptionEntry* row = R::Table; row->name; ++row) {
        SCOPED_TRACE(row->name);
        ASSERT_EQ(config.values[row->id].size(), 1u);
        EXPECT_EQ(config.values[row->id][0], row->defaultValue ? row->defaultValue : "<null>");
    }
    // The <arg> entry sits at index Arg, so it is the row the configuration keeps as positional.
    EXPECT_EQ(config.positional, &R::Table[R::Arg]);
}

// With no positional row, a bare word is reported and the words after it are not applied. seen
// holds only the null default from setDefaults, not bob.
TEST(CommandLineTest, WordWithoutPositionalRowIsReported) {
    static constexpr OptionEntry bareTable[] = {
        {"--user", "User name", nullptr, OptionValueText, 0, 0, nullptr},
        {nullptr, nullptr, nullptr, 0, 0, 0, nullptr},
    };
    struct Bare : Configuration {
        Bare() : Configuration(bareTable) { setDefaults(); }
        ConfigValue getValue(int) override { return ConfigValue::none(); }
        void reportError(const char* text) override { errors.emplace_back(text); }
        void setValue(int, const char* text) override { seen.emplace_back(text ? text : "<null>"); }
        std::vector<std::string> errors, seen;
    } config;
    char word[] = "stray", user[] = "--user", bob[] = "bob";
    char* argv[] = {word, user, bob, nullptr};
    // argc is 3, but argv still ends in a null entry, as a C argv does.
    config.parseArgs(3, argv);
    EXPECT_EQ(config.errors, std::vector<std::string>{"unknown argument \"stray\"\n"});
    EXPECT_EQ(config.seen, std::vector<std::string>{"<null>"});
    // Zero words with a null argv: the call only has to return.
    config.parseArgs(0, nullptr);
}

}  // namespace
