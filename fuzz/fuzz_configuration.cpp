// Random bytes as a configuration file, as a command line (one argument a
// line) and as a size text: every input ends in applied values or reported
// problems, never in a crash, and file values obey the file format.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Configuration/Configuration.h"
#include "Foundation/Exception.h"

namespace {

constexpr OptionValue Modes[] = {{"fast", 1}, {"safe", 2}, {nullptr, 0}};
constexpr OptionValue Traces[] = {{"io", 1}, {"sql", 2}, {"net", 4}, {nullptr, 0}};
constexpr OptionEntry Table[] = {
    {"<arg>", "Database name", nullptr, OptionPositional, 0, 0, nullptr},
    {"--user", "User name", nullptr, OptionValueText, 0, 1, nullptr},
    {"--password", "Password", nullptr, OptionValueText, OptionSecret, 2, nullptr},
    {"--quiet", "Say less", nullptr, OptionSwitch, 0, 3, nullptr},
    {"-q", "Say less", nullptr, OptionSwitch, 0, 4, nullptr},
    {"--mode", "Run mode", "safe", OptionEnumerated, 0, 5, Modes},
    {"--trace", nullptr, "io", OptionFlagList, OptionAdvanced, 6, Traces},
    {"--size", "Buffer size", "1K", OptionValueText, 0, 7, nullptr},
    {nullptr, nullptr, nullptr, 0, 0, 0, nullptr},
};

class FuzzConfiguration : public Configuration {
public:
    FuzzConfiguration() : Configuration(Table) { setDefaults(); }

    ConfigValue getValue(int id) override {
        switch (id) {
        case 3:
        case 4:
            return ConfigValue::numeric(values[id] == "true");
        case 5:
            return ConfigValue::numeric(lookupEnumValue(id, values[id].c_str()));
        case 6:
            return ConfigValue::numeric(parseFlagList(id, values[id].c_str()));
        default:
            return ConfigValue::text(values[id].c_str());
        }
    }
    void reportError(const char* text) override {
        if (!text || !*text)
            std::abort();
        ++problems;
    }
    void setValue(int id, const char* text) override {
        if (id < 0 || id > 7)
            std::abort();
        if (fromFile && text) {
            // A file value is one line without its trailing blanks.
            const size_t length = std::strlen(text);
            if (length == 0 || std::strpbrk(text, "\r\n") || text[length - 1] == ' ' ||
                text[length - 1] == '\t')
                std::abort();
        }
        if ((id == 3 || id == 4) && text && std::strcmp(text, "true") != 0)
            std::abort();
        values[id] = text ? text : "";
    }

    std::string values[8];
    int problems = 0;
    bool fromFile = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);

    FuzzConfiguration file;
    file.fromFile = true;
    if (FILE* stream = fmemopen(text.data(), text.size() ? text.size() : 1, "r")) {
        file.parseFile(stream, "fuzz.config");
        fclose(stream);
    }
    file.fromFile = false;
    std::vector<String> exported;
    file.exportArgs(true, exported);

    std::vector<std::string> words;
    for (size_t begin = 0; begin <= text.size();) {
        size_t end = text.find('\n', begin);
        if (end == std::string::npos)
            end = text.size();
        words.push_back(text.substr(begin, end - begin).c_str());
        begin = end + 1;
    }
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    FuzzConfiguration line;
    line.parseArgs(static_cast<int>(words.size()), argv.data());
    line.exportArgs(false, exported);

    try {
        Configuration::parseSize(words[0].c_str());
    } catch (const PlatformException& e) {
        if (e.getKind() != 1 && e.getKind() != 13)
            std::abort();
    }
    return 0;
}
