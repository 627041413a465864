// The usage listing and the version line.
#include <gtest/gtest.h>

#include "Foundation/Log.h"
#include "RecordingConfiguration.h"

namespace {

// Captures what printUsage writes to stdout for a fresh config. text, when given, is printed
// before the listing.
std::string usage(bool all, const char* text) {
    RecordingConfiguration config;
    testing::internal::CaptureStdout();
    config.printUsage(stdout, text, all);
    return testing::internal::GetCapturedStdout();
}

// Without all, the longest shown name is --password (10), and every help text starts at column 13.
// Hidden and advanced rows are left out. Enumerated rows list their names after ':', a flag-list
// row without help lists its names, and a LogNames row appends Log::optionNames.
TEST(UsageTest, ListsRowsPaddedToTheLongestName) {
    const std::string logNames = Log::optionNames().getString();
    EXPECT_EQ(usage(false, nullptr),
              "Options are:\n"
              "  <arg>        Database name\n"
              "  --user       User name\n"
              "  --password   Password\n"
              "  --schema     Default schema\n"
              "  --quiet      Say less\n"
              "  -q           Say less\n"
              "  --mode       Run mode: fast | safe\n"
              "  --trace      Options are: io,sql,net\n"
              "  --size       Buffer size\n"
              "  --verbose    Report logging " +
                  logNames +
                  "\n"
                  "  --config     Configuration file\n");
    const std::string all = usage(true, "kelvo tool\n");
    EXPECT_EQ(all.substr(0, 24), "kelvo tool\nOptions are:\n");
    EXPECT_NE(all.find("\n  --expert-setting   Only for experts\n"), std::string::npos);
    // With all, --expert-setting (16) sets the width, so help starts at column 19: --user (6) is
    // followed by 13 blanks.
    EXPECT_NE(all.find("\n  --user" + std::string(13, ' ') + "User name\n"), std::string::npos);
    EXPECT_EQ(all.find("--hidden"), std::string::npos);
}

// printVersion prints a fixed prefix, the given program name, and the text buildString returns.
TEST(UsageTest, VersionLine) {
    testing::internal::CaptureStdout();
    Configuration::printVersion(stdout, "Loader");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Kelvo Loader build 4.0-1-b947d0fa06\n");
    EXPECT_STREQ(Configuration::buildString().getString(), "4.0-1-b947d0fa06");
}

}  // namespace
