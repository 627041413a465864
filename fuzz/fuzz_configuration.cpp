// Random bytes as a configuration file, as a command line (one argument a
// line) and as a size text: every input ends in applied values or reported
// problems, never in a crash, and file values obey the file format. Bytes
// 0xFF cut the input into parts: the first is the file and the command line,
// the others are the files c1, c2, ... that a --config value names, so files
// that name each other are read to the nesting limit and refused there.
#include <unistd.h>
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
    {"--config", "Configuration file", nullptr, OptionValueText, 0, 8, nullptr},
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
        if (id < 0 || id > 8)
            std::abort();
        if ((fromFile || depth > 0) && text) {
            // A file value is one line without its trailing blanks.
            const size_t length = std::strlen(text);
            if (length == 0 || std::strpbrk(text, "\r\n") || text[length - 1] == ' ' ||
                text[length - 1] == '\t')
                std::abort();
        }
        if ((id == 3 || id == 4) && text && std::strcmp(text, "true") != 0)
            std::abort();
        values[id] = text ? text : "";
        if (id == 8 && text)
            readNested(text);
    }

    // A named file is read from the fuzz folder, whatever the name holds.
    void readNested(const char* name) {
        std::string path = folder() + "/";
        for (const char* p = name; *p; ++p)
            path += *p == '/' ? '_' : *p;
        const int before = problems;
        ++depth;
        // The nesting limit stops files that name each other: the file read
        // at the limit is refused and reported, and none is read beyond it.
        if (depth > MaxFileNesting + 1)
            std::abort();
        readFile(path.c_str());
        if (depth == MaxFileNesting + 1 && problems == before)
            std::abort();
        --depth;
    }

    static const std::string& folder() {
        static const std::string made = [] {
            char name[] = "/tmp/fuzz_configuration.XXXXXX";
            if (!mkdtemp(name))
                std::abort();
            return std::string(name);
        }();
        // Registered after the name is made, so it runs before the name goes.
        static const bool cleanup = std::atexit([] {
                                        for (int i = 1; i < 8; ++i)
                                            unlink((folder() + "/c" + std::to_string(i)).c_str());
                                        rmdir(folder().c_str());
                                    }) == 0;
        (void)cleanup;
        return made;
    }

    std::string values[9];
    int problems = 0;
    bool fromFile = false;
    // --config files being read through this object.
    int depth = 0;
};

// Writes the parts after the first as c1, c2, ...; removes those of a
// previous input.
void writeNestedFiles(const std::vector<std::string>& parts) {
    for (size_t i = 1; i < 8; ++i) {
        const std::string path = FuzzConfiguration::folder() + "/c" + std::to_string(i);
        if (i >= parts.size()) {
            unlink(path.c_str());
            continue;
        }
        FILE* file = std::fopen(path.c_str(), "wb");
        if (!file)
            std::abort();
        std::fwrite(parts[i].data(), 1, parts[i].size(), file);
        std::fclose(file);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0xFF)
            parts.emplace_back();
        else
            parts.back() += static_cast<char>(data[i]);
    }
    writeNestedFiles(parts);
    std::string text = parts[0];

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
