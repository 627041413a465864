// kelloader's options: the option table, the --import and --to lists, the
// queue of operations, parameter maps, sizes and connection properties.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../Foundation/TempDirectory.h"
#include "Foundation/SQLError.h"
#include "KelLoader/LoaderConfiguration.h"
#include "Support/MemoryOutput.h"
#include "Support/SqlErrorExpect.h"
#include "Support/TurkishLocale.h"

namespace {

// Parses the arguments (after the program name) into a new configuration.
struct Parsed {
    // The strings live in texts for the whole object, so the char pointers taken from them stay
    // valid while parseArgs reads them; texts is not resized after argv is filled.
    explicit Parsed(std::vector<std::string> arguments) : texts(std::move(arguments)) {
        for (std::string& text : texts)
            argv.push_back(text.data());
        // A null entry ends argv as in a real argument vector, but the count passed to parseArgs
        // leaves it out, so {"--help"} is a count of 1.
        argv.push_back(nullptr);
        configuration.parseArgs(static_cast<int>(texts.size()), argv.data());
    }
    // at() throws when fewer than i + 1 operations were queued, so a missing operation fails the
    // test rather than reading past the vector.
    const LoaderOperation& operation(size_t i) const { return *configuration.operations.at(i); }

    std::vector<std::string> texts;
    std::vector<char*> argv;
    // written is declared before configuration because members are built in declaration order, and
    // configuration's initializer takes written's streams.
    MemoryOutput written;
    LoaderConfiguration configuration{written.streams()};
};

TEST(LoaderConfigurationTest, DefaultsAndValues) {
    Parsed parsed({"db@host", "--user", "u", "--password", "p", "--strict", "--no-batch-commit",
                   "--verbose", "--log", "run.log", "--batch-size", "64K"});
    const LoaderConfiguration& c = parsed.configuration;
    EXPECT_STREQ(c.databaseName, "db@host");
    EXPECT_STREQ(c.user, "u");
    EXPECT_STREQ(c.password, "p");
    EXPECT_STREQ(c.schema, "user");
    // 64K is read as 64 × 1024 = 65536 bytes; schema and batchCount keep their defaults, "user"
    // and 1000, because no option sets them.
    EXPECT_EQ(c.batchSize, 65536u);
    EXPECT_EQ(c.batchCount, 1000u);
    EXPECT_TRUE(c.strict && c.noBatchCommit && c.verbose);
    EXPECT_STREQ(c.logFile, "run.log");
    // runnable stays true with no operation queued, so parsing alone does not reject an empty
    // operation list.
    EXPECT_TRUE(c.runnable);
    EXPECT_TRUE(c.operations.empty());

    MemoryOutput written;
    LoaderConfiguration defaults(written.streams());
    // Without --batch-size the size is 1000000, so the 65536 above came from the option.
    EXPECT_EQ(defaults.batchSize, 1000000u);
    EXPECT_FALSE(defaults.strict || defaults.verbose || defaults.noBatchCommit);
}

// What getValue gives for every row, as exportArgs writes it back: texts,
// switches and sizes against their defaults, without the password, the
// switches that act and the properties.
TEST(LoaderConfigurationTest, ValuesAreWrittenBack) {
    // Each word is followed by "|", so an empty word still shows as an empty field.
    const auto exported = [](LoaderConfiguration& c) {
        std::vector<String> words;
        c.exportArgs(false, words);
        std::string joined;
        for (const String& word : words)
            joined += std::string(word.getString()) + "|";
        return joined;
    };
    MemoryOutput written;
    LoaderConfiguration defaults(written.streams());
    // An untouched configuration yields no words at all.
    EXPECT_EQ(exported(defaults), "");

    // clang-format off
    Parsed parsed({"db", "--user", "u", "--password", "p", "--schema", "s",
                   "--import", "f.csv", "--to", "INSERT INTO t VALUES (?)",
                   "--export", "SELECT 1 FROM dual", "--batch-size", "1M", "--strict",
                   "--no-batch-commit", "--log", "l", "--verbose", "--connection-property", "a=b"});
    // clang-format on
    LoaderConfiguration& c = parsed.configuration;
    // Words follow the option table's order, not the command line's: --export comes before --to
    // and --no-batch-commit before --strict, though they were given the other way round; 1M is
    // written as 1024 × 1024 = 1048576.
    EXPECT_EQ(exported(c),
              "db|--user|u|--schema|s|--import|f.csv|--export|SELECT 1 FROM dual|"
              "--to|INSERT INTO t VALUES (?)|--batch-size|1048576|--no-batch-commit|--strict|"
              "--log|l|");
    // The password is left out of the export, yet getValue still returns it.
    EXPECT_STREQ(c.getValue(LoaderOptionPassword).string, "p");
    EXPECT_EQ(c.getValue(LoaderOptionBatchCount).number, 1000);
    EXPECT_EQ(c.getValue(LoaderOptionVerbose).number, 1);
    // Switches report 1 or 0 as numbers; --help was not given here.
    EXPECT_EQ(c.getValue(LoaderOptionHelp).number, 0);
    EXPECT_STREQ(c.getValue(LoaderOptionVersion).string, "4.0-1-b947d0fa06");
    // Connection properties, the end marker LoaderOptionCount and the negative id -1 all give type
    // None instead of failing.
    EXPECT_EQ(c.getValue(LoaderOptionConnectionProperty).type, ConfigValue::None);
    EXPECT_EQ(c.getValue(LoaderOptionCount).type, ConfigValue::None);
    EXPECT_EQ(c.getValue(-1).type, ConfigValue::None);
}

TEST(LoaderConfigurationTest, BatchLimitsKeepSixtyFourBits) {
    Parsed parsed({"--batch-size", "4G", "--batch-count", "5000000000"});
    // 4G is 4 × 1024³ = 4294967296, and 5000000000 is above 4294967295, so both values need more
    // than 32 bits.
    EXPECT_EQ(parsed.configuration.batchSize, 4294967296u);
    EXPECT_EQ(parsed.configuration.batchCount, 5000000000u);
}

TEST(LoaderConfigurationTest, BadSizesAreConfigurationErrors) {
    // Configuration errors carry code -38, and the message wraps the size reader's own text after
    // the option name.
    EXPECT_SQL_ERROR(
        Parsed({"--batch-size", "abc"}), -38,
        "invalid size \"abc\" for --batch-size: invalid string to integer conversion of 'a'");
    // The message quotes -1 without the single quotes given on the command line, so they are gone
    // before the sign is checked.
    EXPECT_SQL_ERROR(Parsed({"--batch-count", "'-1'"}), -38,
                     "invalid size \"-1\" for --batch-count: size -1 is negative");
}

TEST(LoaderConfigurationTest, OptionProblemsThrowTheirText) {
    EXPECT_SQL_ERROR(Parsed({"--colour"}), -38, "don't recognize switch \"--colour\"\n");
    EXPECT_SQL_ERROR(Parsed({"--user"}), -38, "missing value for switch \"--user\"\n");
    // A name=value spelling is not split: the whole word is treated as an unknown switch, and each
    // message ends in a line feed.
    EXPECT_SQL_ERROR(Parsed({"--user=bob"}), -38, "don't recognize switch \"--user=bob\"\n");
}

// flags is compared as a bit mask; in the cases below trim=LEADING gives 1, trim=trail 2, a bare
// trim 3 and escape 4.
struct ImportCase {
    const char* list;
    const char* source;
    int skip;
    char separator;
    int flags;
};

TEST(LoaderConfigurationTest, ImportLists) {
    // A bare skip or skip= means 1; separator=tab gives a tab but separator=Tab gives 'T'; an
    // empty separator keeps ','; a later trim=no clears an earlier trim; ESCAPE=off still sets
    // escape; a second file name is ignored; a list that starts with a keyword leaves the source
    // empty; past eight items the rest stays in the last item, so its skip is never applied.
    const ImportCase cases[] = {
        {"data.csv,skip,separator=tab,trim=trail,escape", "data.csv", 1, '\t', 2 | 4},
        {"SKIP=2", "", 2, ',', 0},
        {"f.csv,skip=2147483647", "f.csv", 2147483647, ',', 0},
        {"f.csv,skip=", "f.csv", 1, ',', 0},
        {"f.csv,Separator=;", "f.csv", 0, ';', 0},
        {"f.csv,separator=Tab", "f.csv", 0, 'T', 0},
        {"f.csv,separator=", "f.csv", 0, ',', 0},
        {"f.csv,trim", "f.csv", 0, ',', 3},
        {"f.csv,trim=LEADING", "f.csv", 0, ',', 1},
        {"f.csv,trim,trim=no", "f.csv", 0, ',', 0},
        {"f.csv,trim=yes", "f.csv", 0, ',', 3},
        {"f.csv,ESCAPE=off", "f.csv", 0, ',', 4},
        {"f.csv,other.csv", "f.csv", 0, ',', 0},
        {"", "", 0, ',', 0},
        {"a,b,c,d,e,f,g,h,skip", "a", 0, ',', 0},
    };
    for (const ImportCase& c : cases) {
        SCOPED_TRACE(c.list);
        Parsed parsed({"--import", c.list});
        ASSERT_EQ(parsed.configuration.operations.size(), 1u);
        const LoaderOperation& op = parsed.operation(0);
        EXPECT_TRUE(op.isImport);
        EXPECT_STREQ(op.source, c.source);
        EXPECT_EQ(op.skip, c.skip);
        EXPECT_EQ(op.separator, c.separator);
        EXPECT_EQ(op.flags, c.flags);
        // An --import without a --to leaves the destination empty.
        EXPECT_STREQ(op.destination, "");
    }
}

TEST(LoaderConfigurationTest, SkipCountsOutsideTheInt32RangeAreConfigurationErrors) {
    // 2147483648 is one past the int range, and "1x" and " 1" show that the whole text must be
    // digits, with no trailing junk or leading blank.
    for (const char* count : {"x", "-1", "4294967297", "99999999999", "2147483648", "1x", " 1"}) {
        SCOPED_TRACE(count);
        EXPECT_SQL_ERROR(Parsed({"--import", std::string("f.csv,skip=") + count}), -38,
                         std::string("invalid skip count \"") + count +
                             "\" for --import: not a number from 0 to 2147483647");
    }
}

TEST(LoaderConfigurationTest, SplitOptionList) {
    struct Case {
        const char* text;
        std::vector<std::pair<std::string, std::string>> items;  // value "-" for none
    };
    // An empty text still gives one item; "c=" gives an empty value while "b" gives a null one; in
    // "a=1=2" the name ends at the first '=' and the value starts after the last; "," gives two
    // empty items; the eighth item keeps the rest of the text unsplit.
    const Case cases[] = {
        {"", {{"", "-"}}},
        {"a", {{"a", "-"}}},
        {"a=1,b,c=", {{"a", "1"}, {"b", "-"}, {"c", ""}}},
        {"a=1=2", {{"a", "2"}}},
        {",", {{"", "-"}, {"", "-"}}},
        {"a,b,c,d,e,f,g,h,i=1,j",
         {{"a", "-"},
          {"b", "-"},
          {"c", "-"},
          {"d", "-"},
          {"e", "-"},
          {"f", "-"},
          {"g", "-"},
          {"h,i=1,j", "-"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // splitOptionList takes a writable buffer, so the literal is copied into a string first.
        std::string text = c.text;
        LoaderConfiguration::ListItem items[LoaderConfiguration::MaxListItems];
        const int count = LoaderConfiguration::splitOptionList(text.data(), items,
                                                               LoaderConfiguration::MaxListItems);
        ASSERT_EQ(count, static_cast<int>(c.items.size()));
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(items[i].name, c.items[i].first);
            // A null value marks an item without '=', printed as "-" to tell it from an empty one.
            EXPECT_EQ(items[i].value ? std::string(items[i].value) : "-", c.items[i].second);
        }
    }
}

// An item taken as a file name may not carry a value, and the --to message quotes only that item,
// not the rest of the list.
TEST(LoaderConfigurationTest, FileItemWithValueIsRejected) {
    EXPECT_SQL_ERROR(Parsed({"--import", "a=b"}), -38,
                     "--import list item \"a=b\" names a file and takes no value");
    EXPECT_SQL_ERROR(Parsed({"--export", "select 1 from dual", "--to", "out.csv=x,titles"}), -38,
                     "--to list item \"out.csv=x\" names a file and takes no value");
}

TEST(LoaderConfigurationTest, ToCompletesTheLastOperation) {
    Parsed parsed({"--to", "INSERT INTO t VALUES (?, ?)", "--import", "f.csv", "--to",
                   "INSERT INTO t VALUES (?)", "--to", "INSERT INTO u VALUES (?, ?, ?)", "--export",
                   "SELECT * FROM t", "--to", "out.csv,titles,separator=;,enclose", "--export",
                   "SELECT 1 FROM dual", "--to", "titles,escape"});
    const auto& ops = parsed.configuration.operations;
    // Five operations: the first --to opens a standard-input import, --import f.csv is completed
    // by the next --to, the following --to opens another import, and each --export is completed by
    // its own --to.
    ASSERT_EQ(ops.size(), 5u);
    // --to without an --import reads standard input.
    EXPECT_TRUE(ops[0]->isImport);
    EXPECT_STREQ(ops[0]->source, "");
    EXPECT_STREQ(ops[0]->destination, "INSERT INTO t VALUES (?, ?)");
    // There is one map entry per '?' in order, so two placeholders give {0, 1}.
    EXPECT_EQ(ops[0]->parameterMap, (std::vector<int32_t>{0, 1}));
    EXPECT_STREQ(ops[1]->source, "f.csv");
    EXPECT_EQ(ops[1]->parameterMap, (std::vector<int32_t>{0}));
    // A second --to opens a new import from standard input.
    EXPECT_TRUE(ops[2]->isImport);
    EXPECT_STREQ(ops[2]->source, "");
    EXPECT_EQ(ops[2]->parameterMap.size(), 3u);
    EXPECT_FALSE(ops[3]->isImport);
    EXPECT_STREQ(ops[3]->source, "SELECT * FROM t");
    EXPECT_STREQ(ops[3]->destination, "out.csv");
    EXPECT_TRUE(ops[3]->titles);
    EXPECT_EQ(ops[3]->separator, ';');
    // enclose sets flag 8; titles is its own field, not a flag bit.
    EXPECT_EQ(ops[3]->flags, 8);
    // No file named: standard output.
    EXPECT_STREQ(ops[4]->destination, "");
    EXPECT_TRUE(ops[4]->titles);
    // escape sets flag 4 here, as it does on --import.
    EXPECT_EQ(ops[4]->flags, 4);
}

TEST(LoaderConfigurationTest, ParameterMaps) {
    struct Case {
        const char* insert;
        std::vector<int32_t> map;
    };
    // A ?.":n" name picks column n counted from 1 and stores it as n - 1, so ":3" gives 2 and ":1"
    // gives 0; ":0" also gives 0; ?.name has no number and keeps its position, 1; ":2K" is 2 ×
    // 1024 = 2048, stored as 2047; placeholders in a SELECT are mapped the same way, and an INSERT
    // with none gives an empty map.
    const Case cases[] = {
        {"INSERT INTO t VALUES (?, ?, ?)", {0, 1, 2}},
        {"INSERT INTO t (a, b, c) VALUES (?.\":3\", ?, ?.\":1\")", {2, 1, 0}},
        {"INSERT INTO t VALUES (?.\":0\", ?.name, ?.\":2K\")", {0, 1, 2047}},
        {"INSERT INTO t SELECT ? + 1, ? FROM dual WHERE ? > 0", {0, 1, 2}},
        {"INSERT INTO t VALUES (1, 'a')", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.insert);
        Parsed parsed({"--to", c.insert});
        EXPECT_EQ(parsed.operation(0).parameterMap, c.map);
    }
    // Column numbers above 2147483647 are refused, and a non-number passes on the integer reader's
    // text.
    EXPECT_SQL_ERROR(Parsed({"--to", "INSERT INTO t VALUES (?.\":4294967298\")"}), -38,
                     "invalid column number in parameter name \":4294967298\": above 2147483647");
    EXPECT_SQL_ERROR(Parsed({"--to", "INSERT INTO t VALUES (?.\":x\")"}), -38,
                     "invalid column number in parameter name \":x\": invalid string to integer "
                     "conversion of 'x'");
}

TEST(LoaderConfigurationTest, ParameterMapStopsAtItsLimit) {
    std::string insert = "INSERT INTO t VALUES (?";
    // One '?' plus MaxParameters + 4 more makes MaxParameters + 5 placeholders.
    for (int i = 1; i < LoaderOperation::MaxParameters + 5; ++i)
        insert += ",?";
    insert += ")";
    Parsed parsed({"--to", insert});
    // The map is cut at MaxParameters entries without an error.
    EXPECT_EQ(parsed.operation(0).parameterMap.size(),
              static_cast<size_t>(LoaderOperation::MaxParameters));
}

TEST(LoaderConfigurationTest, SyntaxErrorInInsertIsTheParsersError) {
    auto caught = catchSqlError([] { Parsed({"--to", "INSERT INTO t VALUES ("}); });
    ASSERT_TRUE(caught);
    // A bad INSERT fails with the parser's code -1, not the -38 of configuration errors; rfind at
    // 0 tests that the message starts with that line.
    EXPECT_EQ(caught->code, -1);
    EXPECT_EQ(caught->message.rfind("syntax error on line 1\n", 0), 0u) << caught->message;
}

TEST(LoaderConfigurationTest, ConnectionProperties) {
    Parsed parsed({"--connection-property", "a=b", "--connection-property", "A=c",
                   "--connection-property", "x", "--connection-property", "TimeZone=UTC=1"});
    const auto& properties = parsed.configuration.connectionProperties;
    // Names match without regard to case: "a" and "A" make one entry that takes the later spelling
    // and value; "x" without '=' takes itself as its value; "TimeZone=UTC=1" splits at the first
    // '='.
    ASSERT_EQ(properties.size(), 3u);
    std::vector<std::string> seen;
    for (const auto& [name, value] : properties)
        seen.push_back(std::string(name) + "=" + std::string(value));
    EXPECT_EQ(seen, (std::vector<std::string>{"A=c", "TimeZone=UTC=1", "x=x"}));
}

// List items and property names fold ASCII letters alone: under a Turkish
// C locale toupper('i') is not 'I'.
TEST(LoaderConfigurationTest, NamesMatchUnderATurkishLocale) {
    TempDirectory folder;
    TurkishLocale turkish(folder.path);
    // The test is skipped when the Turkish locale cannot be set up.
    if (!turkish.active)
        GTEST_SKIP() << TurkishLocale::missing;
    Parsed parsed({"--import", "f.csv,SKIP=2,TRIM=LEADING", "--connection-property", "ciphers=a",
                   "--connection-property", "CIPHERS=b"});
    const LoaderOperation& op = parsed.operation(0);
    EXPECT_EQ(op.skip, 2);
    // TRIM=LEADING gives flag 1, as trim=LEADING does.
    EXPECT_EQ(op.flags, 1);
    const auto& properties = parsed.configuration.connectionProperties;
    // ciphers and CIPHERS both hold an i, yet they still fold to one entry whose value is the
    // later b.
    ASSERT_EQ(properties.size(), 1u);
    EXPECT_STREQ(properties.begin()->second, "b");
}

TEST(LoaderConfigurationTest, HelpAndVersionPrintAndStop) {
    Parsed help({"--help"});
    // --help prints the option table to the output stream and clears runnable, leaving the error
    // stream empty.
    EXPECT_FALSE(help.configuration.runnable);
    EXPECT_EQ(help.written.out(),
              "Options are:\n"
              "  <arg>                   Database name\n"
              "  --user                  User name\n"
              "  --password              Password\n"
              "  --schema                Default schema\n"
              "  --import                Source CSV file\n"
              "  --export                SQL select expression\n"
              "  --to                    Destination\n"
              "  --batch-size            Batch size (bytes)\n"
              "  --batch-count           Batch count (rows)\n"
              "  --no-batch-commit       Override default automatic batch commit\n"
              "  --strict                Halt on failure\n"
              "  --log                   Log file name\n"
              "  --verbose               Report progress\n"
              "  --help                  Print this text\n"
              "  --version               Show the client version\n"
              "  --connection-property   Define server connection property\n");
    EXPECT_EQ(help.written.err(), "");

    Parsed version({"--version"});
    EXPECT_EQ(version.written.out(), "Kelvo Loader build 4.0-1-b947d0fa06\n");
    EXPECT_FALSE(version.configuration.runnable);
    // getValue reports the same build string that --version printed.
    EXPECT_STREQ(version.configuration.getValue(LoaderOptionVersion).string, "4.0-1-b947d0fa06");
}

}  // namespace
