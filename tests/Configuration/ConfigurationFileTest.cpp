// Configuration files: entries, comments, switches, sizes, nesting.
#include <gtest/gtest.h>

#include <fstream>

#include "../Foundation/TempDirectory.h"
#include "RecordingConfiguration.h"

namespace {

using R = RecordingConfiguration;

// One file text and what it should leave behind: the last text recorded for row id and every
// report, in order.
struct FileCase {
    std::string text;
    int id;                // the option to look at
    std::string expected;  // the last text the file set ("" when it set none)
    std::vector<std::string> errors;
};

// The second report for an unknown name in a file, made after the command-line style one.
// test.config is the path parseText passes by default.
const std::string Undefined = "Undefined option \"colour\" in configuration file \"test.config\"";

// An entry is a name, with or without leading dashes, then '=' or blanks, then the rest of the
// line as the value, so trailing '#' text and quotes stay in it. A switch takes no value ('quiet='
// counts as none) and records "true". A NUL byte ends reading. A switch given a value, a text row
// without one, or an unknown name stops the file there; a positional row is refused by its type,
// but later lines still apply.
TEST(ConfigurationFileTest, EntriesFromTable) {
    const FileCase cases[] = {
        {"user=bob", R::User, "bob", {}},
        {"user bob", R::User, "bob", {}},
        {"--user bob", R::User, "bob", {}},
        {"  \t -user bob \t \n\n", R::User, "bob", {}},
        {"user\tbob\r\n", R::User, "bob", {}},
        // After blanks the value begins where the text does, '=' included.
        {"user = bob", R::User, "= bob", {}},
        {"schema sales # old", R::Schema, "sales # old", {}},
        {"# user alice\nuser bob\n#user carol", R::User, "bob", {}},
        {"  # indented comment\r\nuser bob", R::User, "bob", {}},
        {"user 'bob'", R::User, "'bob'", {}},
        {"user a\nuser b\n", R::User, "b", {}},
        {"quiet\n", R::Quiet, "true", {}},
        {"quiet=", R::Quiet, "true", {}},
        {"q", R::Q, "true", {}},
        {"mode fast", R::Mode, "fast", {}},
        {"trace io,net", R::Trace, "io,net", {}},
        {"", R::User, "", {}},
        {"#", R::User, "", {}},
        {std::string("user a\0user b", 13), R::User, "a", {}},
        {"quiet yes\nuser bob",
         R::User,
         "",
         {"value given for switch \"quiet\" in configuration file \"test.config\""}},
        {"user\nschema s",
         R::Schema,
         "",
         {"no value given for switch \"user\" in configuration file \"test.config\""}},
        {"user=\n",
         R::User,
         "",
         {"no value given for switch \"user\" in configuration file \"test.config\""}},
        {"<arg> db\nuser bob",
         R::User,
         "bob",
         {"Internal Configuration error: type 3 is not supported in file"}},
        {"user a\ncolour x\nuser b",
         R::User,
         "a",
         {"don't recognize switch \"colour\"\n", Undefined}},
        {"user a\ncolour=x", R::User, "a", {"don't recognize switch \"colour\"\n", Undefined}},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        RecordingConfiguration config;
        // Clears the constructor's defaults, so an unset row reads as "".
        config.values.clear();
        config.parseText(c.text);
        EXPECT_EQ(config.text(c.id), c.expected);
        EXPECT_EQ(config.errors, c.errors);
    }
}

// A text of exactly MaxFileSize bytes is read. One byte more is refused as a whole before any
// entry applies, so user stays unset.
TEST(ConfigurationFileTest, SizeLimitIsExact) {
    std::string text = "user bob\n";
    // Pads with blanks to exactly MaxFileSize bytes; the blanks after the newline make a last line
    // with no entry.
    text.resize(Configuration::MaxFileSize, ' ');
    RecordingConfiguration fits;
    fits.parseText(text);
    EXPECT_EQ(fits.text(R::User), "bob");
    EXPECT_TRUE(fits.errors.empty());

    text.push_back(' ');
    RecordingConfiguration tooLarge;
    tooLarge.values.clear();
    tooLarge.parseText(text);
    EXPECT_EQ(tooLarge.text(R::User), "");
    EXPECT_EQ(tooLarge.errors,
              std::vector<std::string>{"Failed to read config file test.config: file too large"});
}

// Both failures are reports, not exceptions, so the second call still runs. The read failure
// carries the platform's error text.
TEST(ConfigurationFileTest, ReadFileReportsOpenAndReadFailures) {
    TempDirectory dir;
    RecordingConfiguration config;
    const std::string missing = dir / "missing.config";
    config.readFile(missing.c_str());
    // A directory opens but cannot be read.
    config.readFile(dir.path.c_str());
    EXPECT_EQ(config.errors,
              (std::vector<std::string>{"can't open configuration file \"" + missing + "\"",
                                        "Read from " + dir.path + " failed: Is a directory"}));
}

// A config line sets the Config row, and RecordingConfiguration::setValue reads the named file at
// once. Its entries therefore land between the outer file's lines, and user records outer, inner,
// last.
TEST(ConfigurationFileTest, NestedFilesApplyWhereNamed) {
    TempDirectory dir;
    std::ofstream(dir / "inner.config") << "user inner\nschema s\n";
    std::ofstream(dir / "outer.config")
        << "user outer\nconfig " << (dir / "inner.config") << "\nuser last\n";
    RecordingConfiguration config;
    config.values.clear();
    config.readFile((dir / "outer.config").c_str());
    EXPECT_EQ(config.values[R::User], (std::vector<std::string>{"outer", "inner", "last"}));
    EXPECT_EQ(config.text(R::Schema), "s");
    EXPECT_TRUE(config.errors.empty());
}

TEST(ConfigurationFileTest, FilesNamingEachOtherAreReadOnce) {
    TempDirectory dir;
    const std::string a = dir / "a.config", b = dir / "b.config";
    std::ofstream(a) << "user a\nconfig " << b << "\n";
    std::ofstream(b) << "user b\nconfig " << a << "\n";
    RecordingConfiguration config;
    config.values.clear();
    config.readFile(a.c_str());
    EXPECT_EQ(config.values[R::User], (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(config.errors, std::vector<std::string>{"configuration file \"" + b + "\" names \"" + a +
                                                      "\", which is already being read\n"});

    // What is being read is per chain: the same file can be read again afterwards.
    config.errors.clear();
    // b starts a fresh chain. It names a, which is not in this chain, so a is read; a names b, and
    // that second b is refused, giving exactly one report.
    config.parseLine({"--config", b.c_str()});
    EXPECT_EQ(config.errors.size(), 1u);
}

// A message quotes at most MaxQuoted bytes of a name, value or path, cut
// between characters, and "...": a 3 MB line is not echoed back twice.
TEST(ConfigurationFileTest, LongQuotesAreCut) {
    // 3 MiB of 'x', far beyond MaxQuoted, used as a name, a path, a switch and a value.
    const std::string name(3 << 20, 'x');
    const std::string cut = name.substr(0, Configuration::MaxQuoted) + "...";
    RecordingConfiguration config;
    config.parseText("user a\n" + name + " value\n");
    // The path is cut after MaxQuoted bytes of the whole path, so the 13-byte "/nonexistent/"
    // prefix leaves MaxQuoted − 13 bytes of the name, which cut.substr(13) matches.
    config.readFile(("/nonexistent/" + name).c_str());
    // The leading "--" counts toward the cut, hence cut.substr(2).
    config.parseLine({("--" + name).c_str()});
    config.sizeValue(R::Size, name.c_str());
    config.lookupEnumValue(R::Mode, name.c_str());
    EXPECT_EQ(
        config.errors,
        (std::vector<std::string>{
            "don't recognize switch \"" + cut + "\"\n",
            "Undefined option \"" + cut + "\" in configuration file \"test.config\"",
            "can't open configuration file \"/nonexistent/" + cut.substr(13) + "\"",
            "don't recognize switch \"--" + cut.substr(2) + "\"\n",
            "invalid size \"" + cut + "\" for --size: invalid string to integer conversion of 'x'",
            "Unknown option \"" + cut + "\" for \"--mode\"\n"}));

    // Exactly MaxQuoted bytes stay whole; a character across the cut goes.
    const std::string fits(Configuration::MaxQuoted, 'y');
    EXPECT_STREQ(Configuration::excerpt(fits.c_str()), fits.c_str());
    std::string text;
    for (size_t i = 0; i < 100; ++i)
        text += "\xe2\x82\xac";  // three bytes each: the cut at 256 falls inside one
    // With the cut at 256, 85 whole characters fill 255 bytes and the 86th spans bytes 255 to 257.
    // That character is dropped, so the quote is 255 bytes plus "...".
    EXPECT_EQ(std::string(Configuration::excerpt(text.c_str())), text.substr(0, 255) + "...");
}

}  // namespace
