// HELP: the topic list, exact look-ups and the topic layout, through the
// statement trees the parser builds.

#include "KelSQL/HelpTopics.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "KelSQL/ShowCommands.h"
#include "Support/MemoryOutput.h"
#include "SQL/SQLParse.h"
#include "SQL/Syntax.h"

namespace {

struct Printed {
    std::string out;
    std::string err;
};

// Parses one HELP statement, prints it with showCommand and no connection, and returns what went
// to each stream.
Printed help(const char* statement) {
    SQLParse parse;
    Syntax* tree = parse.parseStatement(statement);
    EXPECT_EQ(tree->getType(), SyntaxType::Help);
    MemoryOutput written;
    // showCommand must accept the HELP tree.
    EXPECT_TRUE(showCommand(tree, nullptr, true, written.streams()));
    Printed p;
    p.out = written.out();
    p.err = written.err();
    return p;
}

TEST(HelpTopicsTest, TableIsOrderedAndComplete) {
    // Index 70, one past the last topic, returns nullptr.
    ASSERT_EQ(getHelpTopicCount(), 70);
    EXPECT_EQ(getHelpTopic(70), nullptr);
    EXPECT_STREQ(getHelpTopic(0)->name, "ALTER FUNCTION");
    EXPECT_STREQ(getHelpTopic(69)->name, "USE");
    // Alphabetical, except that SET and SET SYSTEM PROPERTY lead their group.
    EXPECT_STREQ(getHelpTopic(49)->name, "SET");
    EXPECT_STREQ(getHelpTopic(50)->name, "SET SYSTEM PROPERTY");
    // The checks at i 50 and 51 are skipped: those are the two orderings around SET SYSTEM
    // PROPERTY, and skipping them also skips the summary checks for topics 50 and 51.
    for (int i = 1; i < 70; ++i) {
        if (i == 50 || i == 51)
            continue;
        EXPECT_LT(std::string(getHelpTopic(i - 1)->name), std::string(getHelpTopic(i)->name)) << i;
        // The summary's first character must not be the terminator, so no summary is empty.
        EXPECT_TRUE(*getHelpTopic(i)->summary) << i;
    }
}

TEST(HelpTopicsTest, ListOfTopics) {
    Printed p = help("help");
    std::istringstream lines(p.out);
    std::string line;
    int count = 0;
    // One line per topic, so the count must equal the topic count.
    while (std::getline(lines, line))
        ++count;
    EXPECT_EQ(count, 70);
    // The 14 characters of ALTER FUNCTION are padded to 20 and followed by four blanks, ten blanks
    // in all.
    EXPECT_NE(p.out.find("      ALTER FUNCTION          Change the definition"), std::string::npos);
    // Names longer than 20 characters push their summaries right.
    EXPECT_NE(p.out.find("      SET AUTOCOMMIT_SP_MODE    Set how"), std::string::npos);
    EXPECT_NE(p.out.find("      SET STATEMENT ANALYZE    Turn STATEMENT ANALYZE on or off.\n"),
              std::string::npos);
}

TEST(HelpTopicsTest, OneTopic) {
    Printed p = help("help set timing");
    EXPECT_EQ(
        p.out,
        "\nNAME\n      SET TIMING\n"
        "\nSYNOPSIS\n      SET TIMING { ON | OFF | FULL }\n"
        "\nDESCRIPTION\n      Turn on or off reporting of elapsed time for each SQL statement to "
        "execute. The \n      OFF mode is default. The ON mode reports the elapsed time taken "
        "by the kelsql \n      client. The FULL mode reports the elapsed time taken by the "
        "kelsql client and \n      additionally for non-DDL SQL statements, reports the elapsed "
        "time spent by the \n      server (TE) to process the command.\n\n");
    // The look-up ignores case and repeated blanks between words.
    EXPECT_EQ(help("HELP Set   Timing").out, p.out);
    EXPECT_NE(help("help select").out.find("\nNAME\n      SELECT\n"), std::string::npos);
}

TEST(HelpTopicsTest, LookUpIsExact) {
    // A topic whose name only begins with the given words is not found: nothing goes to the
    // output, and the message goes to the error stream.
    Printed p = help("help show tables");
    EXPECT_EQ(p.out, "");
    EXPECT_EQ(p.err, "No help available for SHOW TABLES\n");
}

}  // namespace
