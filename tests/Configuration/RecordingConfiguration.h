/*
 * A Configuration over a table with each row type and flag, which keeps every setValue text per id
 * in values and every report in errors, and answers getValue from the last recorded text. Command
 * lines go through parseWords, which copies the words into owned storage and hands parseArgs a
 * null-terminated argv. File texts go through parseText, which reads them through an in-memory
 * FILE. A Config value reads the named file from within setValue, so nested files apply where they
 * are named. The constructor runs setDefaults, so values starts with one entry per row; tests
 * clear it to see only what they set.
 */
#pragma once
// A configuration over a small table with every kind of row, which records
// each setValue and each reported problem. Use:
//     RecordingConfiguration config;            // defaults applied
//     config.parseLine({"--user", "bob"});
//     EXPECT_EQ(config.text(RecordingConfiguration::User), "bob");

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "Configuration/Configuration.h"

class RecordingConfiguration : public Configuration {
public:
    // Ids follow the table order, so Table[id] is the row for id; tests rely on this when they
    // take &Table[R::Trace].
    enum Id {
        Arg,
        User,
        Password,
        Schema,
        Quiet,
        Q,
        Mode,
        Trace,
        Size,
        Expert,
        Hidden,
        Verbose,
        Config
    };

    // A null-named entry ends each list. Trace values are separate bits, so a list combines them:
    // io,net gives 1|4 = 5.
    static constexpr OptionValue Modes[] = {{"fast", 1}, {"safe", 2}, {nullptr, 0}};
    static constexpr OptionValue Traces[] = {{"io", 1}, {"sql", 2}, {"net", 4}, {nullptr, 0}};
    // Ends with a row whose name is null, which loops over the table use as their stop.
    static constexpr OptionEntry Table[] = {
        {"<arg>", "Database name", nullptr, OptionPositional, 0, Arg, nullptr},
        {"--user", "User name", nullptr, OptionValueText, 0, User, nullptr},
        {"--password", "Password", nullptr, OptionValueText, OptionSecret, Password, nullptr},
        {"--schema", "Default schema", "user", OptionValueText, 0, Schema, nullptr},
        {"--quiet", "Say less", nullptr, OptionSwitch, 0, Quiet, nullptr},
        {"-q", "Say less", nullptr, OptionSwitch, 0, Q, nullptr},
        {"--mode", "Run mode", "safe", OptionEnumerated, 0, Mode, Modes},
        {"--trace", nullptr, "io", OptionFlagList, 0, Trace, Traces},
        {"--size", "Buffer size", "1K", OptionValueText, 0, Size, nullptr},
        {"--expert-setting", "Only for experts", nullptr, OptionValueText, OptionAdvanced, Expert,
         nullptr},
        {"--hidden", "Never shown", nullptr, OptionValueText, OptionHidden, Hidden, nullptr},
        {"--verbose", "Report logging", nullptr, OptionValueText,
         OptionSecret | OptionNoExport | OptionLogNames, Verbose, nullptr},
        {"--config", "Configuration file", nullptr, OptionValueText, 0, Config, nullptr},
        {nullptr, nullptr, nullptr, 0, 0, 0, nullptr},
    };

    RecordingConfiguration() : Configuration(Table) { setDefaults(); }

    // Applies a command line given as words.
    void parseLine(std::initializer_list<const char*> words) {
        parseWords(std::vector<const char*>(words));
    }
    void parseWords(const std::vector<const char*>& words) {
        // storage is a member, so the char* pointers handed to parseArgs stay valid after this
        // call.
        storage.assign(words.begin(), words.end());
        std::vector<char*> argv;
        for (std::string& word : storage)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        // argc leaves out the trailing null entry.
        parseArgs(static_cast<int>(argv.size() - 1), argv.data());
    }

    // Applies a configuration file given as its text.
    void parseText(const std::string& text, const char* path = "test.config") {
        // fmemopen needs a writable buffer, so the const text is copied. Its size counts every
        // byte, so embedded NULs reach parseFile.
        std::string copy = text;
        FILE* file = fmemopen(copy.data(), copy.size(), "r");
        ASSERT_NE(file, nullptr);
        parseFile(file, path);
        fclose(file);
    }

    // The last text set for an id; "<null>" for a null text, "" when never set.
    std::string text(int id) const {
        auto found = values.find(id);
        return found == values.end() || found->second.empty() ? "" : found->second.back();
    }

    ConfigValue getValue(int id) override {
        const std::string current = text(id);
        switch (id) {
        case Quiet:
        case Q:
            return ConfigValue::numeric(current == "true");
        case Mode:
            // Enumerated, flag-list and size rows turn the stored text back into a number through
            // the table lookups or parseSize, which throws on bad text.
            return ConfigValue::numeric(lookupEnumValue(id, current.c_str()));
        case Trace:
            return ConfigValue::numeric(parseFlagList(id, current.c_str()));
        case Size:
            return ConfigValue::numeric(static_cast<int64_t>(parseSize(current.c_str())));
        default:
            // held keeps the string alive after return, so the returned pointer stays valid until
            // the next getValue for the same id. A null text is answered as empty text.
            held[id] = current == "<null>" ? "" : current;
            return ConfigValue::text(held[id].c_str());
        }
    }

    void reportError(const char* text) override { errors.emplace_back(text); }

    void setValue(int id, const char* text) override {
        // A null text is stored as "<null>" so it can be told apart from a row that was never set.
        values[id].push_back(text ? text : "<null>");
        if (id == Config && text)
            readFile(text);
    }

    // Every text set, per id, in order (setDefaults included).
    std::map<int, std::vector<std::string>> values;
    // Every problem reported, in order.
    std::vector<std::string> errors;

private:
    std::vector<std::string> storage;
    std::map<int, std::string> held;
};
