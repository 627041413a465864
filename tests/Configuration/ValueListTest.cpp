// Enumerated and flag-list values, writing values back, lookup by name and
// the listener list.
#include <gtest/gtest.h>

#include "RecordingConfiguration.h"

namespace {

using R = RecordingConfiguration;

// Enum lookup is case-sensitive; an unknown name gives 0 and a report, while a null text gives 0
// with no report. A row without a value list reports a missing table.
TEST(ValueListTest, NamesAndValues) {
    RecordingConfiguration config;
    EXPECT_EQ(config.lookupEnumValue(R::Mode, "fast"), 1);
    EXPECT_EQ(config.lookupEnumValue(R::Mode, nullptr), 0);
    EXPECT_EQ(config.parseFlagList(R::Trace, "io,net"), 5);
    EXPECT_EQ(config.parseFlagList(R::Trace, "sql"), 2);
    EXPECT_EQ(config.parseFlagList(R::Trace, nullptr), 0);
    EXPECT_TRUE(config.errors.empty());

    EXPECT_EQ(config.lookupEnumValue(R::Mode, "Fast"), 0);
    EXPECT_EQ(config.lookupEnumValue(R::User, "x"), 0);
    // Items are cut at 31 characters before the lookup.
    EXPECT_EQ(config.parseFlagList(R::Trace, "io,abcdefghijklmnopqrstuvwxyz0123456789"), 1);
    EXPECT_EQ(
        config.errors,
        (std::vector<std::string>{
            "Unknown option \"Fast\" for \"--mode\"\n", "internal error: missing option table\n",
            "Unknown option \"abcdefghijklmnopqrstuvwxyz01234\" for \"--trace\"\n"}));

    String names;
    // 6 is 2|4, so sql and net are named, in table order.
    config.flagNames(6, &R::Table[R::Trace], names);
    EXPECT_STREQ(names.getString(), "sql,net");
    String more("x");
    // flagNames appends to what the string already holds, joining with a comma.
    config.flagNames(1, &R::Table[R::Trace], more);
    EXPECT_STREQ(more.getString(), "x,io");
    EXPECT_STREQ(config.valueName(2, &R::Table[R::Mode]), "safe");
    // A number with no entry in the list gives an empty name.
    EXPECT_STREQ(config.valueName(3, &R::Table[R::Mode]), "");
}

std::vector<std::string> exported(RecordingConfiguration& config, bool all) {
    std::vector<String> out;
    config.exportArgs(all, out);
    std::vector<std::string> texts;
    for (const String& s : out)
        texts.emplace_back(s.getString());
    return texts;
}

// Export writes the positional value bare, then each row whose value differs from its default, in
// table order. Secret, no-export and hidden rows are left out, and --schema user matches its
// default. Switches give only their name, and sizes are written as numbers (2K as 2048). Advanced
// rows appear only with all.
TEST(ValueListTest, ExportWritesWhatDiffersFromDefaults) {
    RecordingConfiguration config;
    EXPECT_EQ(exported(config, true), std::vector<std::string>{});

    config.parseLine({"db",       "--user",   "bob",    "--password", "secret",
                      "--schema", "user",     "-q",     "--mode",     "fast",
                      "--trace",  "sql,net",  "--size", "2K",         "--expert-setting",
                      "e",        "--hidden", "h",      "--verbose",  "debug"});
    EXPECT_EQ(exported(config, false),
              (std::vector<std::string>{"db", "--user", "bob", "-q", "--mode", "fast", "--trace",
                                        "sql,net", "--size", "2048"}));
    EXPECT_EQ(exported(config, true),
              (std::vector<std::string>{"db", "--user", "bob", "-q", "--mode", "fast", "--trace",
                                        "sql,net", "--size", "2048", "--expert-setting", "e"}));
}

// A name is found with or without its leading --, yet neither -q nor q finds the single-dash row.
TEST(ValueListTest, ValueByName) {
    RecordingConfiguration config;
    config.parseLine({"--user", "bob", "-q"});
    EXPECT_STREQ(config.getValueByName("--user").string, "bob");
    EXPECT_STREQ(config.getValueByName("user").string, "bob");
    EXPECT_EQ(config.getValueByName("q").type, ConfigValue::None);
    EXPECT_EQ(config.getValueByName("-q").type, ConfigValue::None);
    EXPECT_EQ(config.getValueByName("--nothing").type, ConfigValue::None);
}

// Records each argument and, when removeFrom is set, removes itself during its own call, only
// once.
struct CountingListener : Configuration::ChangeListener {
    void changed(Configuration* source, int64_t argument) override {
        calls.push_back(argument);
        if (removeFrom) {
            removeFrom->removeListener(this);
            removeFrom = nullptr;
        }
        (void)source;
    }
    std::vector<int64_t> calls;
    Configuration* removeFrom = nullptr;
};

// Removing a listener during notification does not skip the one after it: second still sees 7. new
// leaves a count of 1, addListener adds one and removeListener drops one, so first ends at 1 and
// second at 2.
TEST(ValueListTest, ListenersAreCalledInOrderAndMayRemoveThemselves) {
    RecordingConfiguration config;
    auto* first = new CountingListener;
    auto* second = new CountingListener;
    config.addListener(first);
    config.addListener(second);
    first->removeFrom = &config;
    config.notifyListeners(7);
    config.notifyListeners(8);
    EXPECT_EQ(first->calls, std::vector<int64_t>{7});
    EXPECT_EQ(second->calls, (std::vector<int64_t>{7, 8}));
    EXPECT_EQ(first->referenceCount(), 1);
    EXPECT_EQ(second->referenceCount(), 2);
    first->release();
    second->release();
}

}  // namespace
