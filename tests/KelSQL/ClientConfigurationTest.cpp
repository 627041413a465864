// kelsql's option table and the values it stores.
#include "KelSQL/ClientConfiguration.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "../Foundation/TempDirectory.h"
#include "Support/MemoryOutput.h"

namespace {

// words is taken by value so its buffers outlive parseArgs; the trailing null is not counted.
void parse(ClientConfiguration& config, std::vector<std::string> words) {
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    config.parseArgs(static_cast<int>(words.size()), argv.data());
}

// Copies the map in its iteration order so that a whole map can be compared in one EXPECT_EQ.
std::vector<std::pair<std::string, std::string>> properties(const ClientConfiguration& config) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& [name, value] : config.connectionProperties)
        out.emplace_back(name.getString(), value.getString());
    return out;
}

TEST(ClientConfigurationTest, TableRowsAreNumberedByPosition) {
    int rows = 0;
    // The table ends at a row with a null name, and each row's id must equal its index, so
    // ClientOptions[OptionX] picks the row for OptionX.
    for (const OptionEntry* row = ClientOptions; row->name; ++row, ++rows)
        EXPECT_EQ(row->id, rows) << row->name;
    EXPECT_EQ(rows, 20);
    // The flags are checked as raw masks.
    EXPECT_EQ(ClientOptions[OptionPassword].flags, 0x02);
    EXPECT_EQ(ClientOptions[OptionVerbose].flags, 0x0e);
}

TEST(ClientConfigurationTest, DefaultsAndStoredValues) {
    MemoryOutput written;
    ClientConfiguration config(written.streams());
    EXPECT_STREQ(config.schema.getString(), "user");
    EXPECT_TRUE(config.runnable);
    EXPECT_FALSE(config.failed);
    parse(config, {"db@host:1", "--user",    "bob",     "--password",    "pw",
                   "--schema",  "",          "--init",  "i.sql",         "--file",
                   "f.sql",     "--history", "h",       "--log",         "l",
                   "--pager",   "more",      "--timer", "full",          "--prompt",
                   "db",        "--verbose", "warn",    "--nosemicolon", "--vertical-output"});
    EXPECT_STREQ(config.databaseName.getString(), "db@host:1");
    // An explicit empty --schema replaces the default "user" and is exported as "--schema"
    // followed by an empty word.
    EXPECT_STREQ(config.schema.getString(), "");
    EXPECT_STREQ(config.getValue(OptionUser).string, "bob");
    EXPECT_STREQ(config.getValue(OptionInit).string, "i.sql");
    EXPECT_STREQ(config.getValue(OptionFile).string, "f.sql");
    EXPECT_STREQ(config.getValue(OptionHistory).string, "h");
    EXPECT_STREQ(config.getValue(OptionTimer).string, "full");
    EXPECT_STREQ(config.getValue(OptionPrompt).string, "db");
    EXPECT_EQ(config.getValue(OptionNoSemicolon).number, 1);
    // show-prompt was not given, so it reads 0.
    EXPECT_EQ(config.getValue(OptionShowPrompt).number, 0);
    EXPECT_FALSE(config.semicolonRequired);
    EXPECT_TRUE(config.verticalOutput);
    EXPECT_STREQ(config.getValue(OptionVersion).string, "4.0-1-b947d0fa06");
    EXPECT_EQ(config.getValue(OptionConnectionProperty).type, ConfigValue::None);
    EXPECT_EQ(config.getValue(ClientOptionCount).type, ConfigValue::None);
    EXPECT_TRUE(config.runnable);

    // The password and the switches that act at once are never written back.
    std::vector<String> exported;
    config.exportArgs(false, exported);
    std::string joined;
    for (const String& word : exported)
        joined += std::string(word.getString()) + "|";
    // Exported words follow the table's order: --nosemicolon and --vertical-output come before
    // --log though they were given after it, and --verbose is left out.
    EXPECT_EQ(joined,
              "db@host:1|--user|bob|--schema||--init|i.sql|--file|f.sql|--history|h|"
              "--nosemicolon|--vertical-output|--log|l|--pager|more|--timer|full|--prompt|db|");
}

TEST(ClientConfigurationTest, ConnectionProperties) {
    MemoryOutput written;
    ClientConfiguration config(written.streams());
    parse(config, {"--connection-property", "a=b=c", "--connection-property", "flag",
                   "--connection-property", "TimeZone=UTC", "--connection-property", "timezone=CET",
                   "--connection-property", "=x", "--connection-property", "Beta="});
    // Names match without regard to case and keep their first spelling, so TimeZone followed by
    // timezone=CET leaves TimeZone with CET; a value splits at the first '=', a bare flag takes
    // its own name as its value, and an empty name or an empty value is kept.
    EXPECT_EQ(properties(config),
              (std::vector<std::pair<std::string, std::string>>{
                  {"", "x"}, {"a", "b=c"}, {"Beta", ""}, {"flag", "flag"}, {"TimeZone", "CET"}}));
    // hasProperty also matches names without regard to case.
    EXPECT_TRUE(config.hasProperty("TIMEZONE"));
    EXPECT_FALSE(config.hasProperty("clientInfo"));
    // setDefaults empties the map again.
    config.setValue(OptionConnectionProperty, nullptr);
    EXPECT_TRUE(config.connectionProperties.empty());
}

TEST(ClientConfigurationTest, ShowPromptNeedsExactlyTrue) {
    TempDirectory dir;
    std::ofstream(dir / "c.config") << "show-prompt\n";
    MemoryOutput written;
    ClientConfiguration fromFile(written.streams());
    fromFile.readIfExists((dir / "c.config").c_str());
    // A bare show-prompt line in a file sets it.
    EXPECT_TRUE(fromFile.showPrompt);
    EXPECT_STREQ(fromFile.configFile.getString(), (dir / "c.config").c_str());

    ClientConfiguration fromLine(written.streams());
    parse(fromLine, {"--show-prompt"});
    EXPECT_TRUE(fromLine.showPrompt);
    // Setting "yes" turns showPrompt off, while showPromptGiven records that a value was set.
    fromLine.setValue(OptionShowPrompt, "yes");
    EXPECT_FALSE(fromLine.showPrompt);
    EXPECT_TRUE(fromLine.showPromptGiven);

    ClientConfiguration missing(written.streams());
    missing.readIfExists((dir / "missing.config").c_str());
    // readIfExists on a missing file records no configFile and does not mark the run failed,
    // unlike readFile below.
    EXPECT_TRUE(missing.configFile.isEmpty());
    EXPECT_FALSE(missing.failed);
}

TEST(ClientConfigurationTest, HelpAndVersionPrintInOrderAndStopTheRun) {
    MemoryOutput written;
    ClientConfiguration config(written.streams());
    parse(config, {"--version", "-h", "db"});
    const std::string out = written.out();
    // --version and -h print in the order given; rfind at 0 checks the start of the output.
    EXPECT_EQ(out.rfind("Kelvo Client build 4.0-1-b947d0fa06\nOptions are:\n  <arg>   ", 0), 0u)
        << out;
    EXPECT_FALSE(config.runnable);
    EXPECT_FALSE(config.failed);
    EXPECT_TRUE(config.versionGiven);
    // -h sets shortHelpGiven, not helpGiven; both stop the run without failing it.
    EXPECT_TRUE(config.shortHelpGiven);
    EXPECT_FALSE(config.helpGiven);
}

TEST(ClientConfigurationTest, ProblemsGoToStandardErrorAndParsingGoesOn) {
    MemoryOutput written;
    ClientConfiguration config(written.streams());
    config.readFile("/nonexistent/kelsql.config");
    parse(config, {"--user", "bob", "--bogus", "--user", "carol"});
    // Each problem is reported on the error stream as a line of its own, and together they clear
    // runnable and set failed.
    EXPECT_EQ(written.err(),
              "can't open configuration file \"/nonexistent/kelsql.config\"\n"
              "don't recognize switch \"--bogus\"\n");
    // The later --user carol does not replace bob.
    EXPECT_STREQ(config.user.getString(), "bob");
    EXPECT_FALSE(config.runnable);
    EXPECT_TRUE(config.failed);
}

}  // namespace
