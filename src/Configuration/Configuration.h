#pragma once
// Configuration: the option-table parser of the command-line programs. A
// program describes its options in one static table of OptionEntry rows and
// derives a class that stores the values: every value reaches it as text
// through setValue, every problem with the user's input through reportError.
// The parser walks command lines and configuration files against the table,
// prints the usage and version texts, converts size texts, maps the names of
// enumerated and flag-list values and writes non-default values back out.
// A program writes its table as one X-macro list whose rows name the member
// each fills (OptionSlot.h), taking the rows both programs have from
// SharedOptions.h; src/KelLoader/LoaderConfiguration.h shows the whole shape.

#include <cstdint>
#include <cstdio>
#include <vector>

#include "Foundation/RefObject.h"
#include "Foundation/StringClass.h"
#include "Foundation/SyncObject.h"

// One named value of an enumerated or flag-list option; a list ends with a
// null name.
struct OptionValue {
    // The name as typed.
    const char* name;
    // Its value; a bit mask in a flag list.
    int64_t value;
};

// Kinds of option rows.
enum OptionType : int32_t {
    // The name alone; setValue with "true".
    OptionSwitch = 1,
    // The name, then the value.
    OptionValueText = 2,
    // Every bare argument; the row named "<arg>".
    OptionPositional = 3,
    // As a value; the text is one value name.
    OptionEnumerated = 4,
    // As a value; the text is a comma-separated list of value names.
    OptionFlagList = 5,
};

// Row flags.
enum OptionFlag : int32_t {
    // Listed and exported only when all options are asked for.
    OptionAdvanced = 0x01,
    // Never exported (passwords).
    OptionSecret = 0x02,
    // Never exported (help, version, verbose).
    OptionNoExport = 0x04,
    // The usage line ends with the names of all logging options.
    OptionLogNames = 0x08,
    // Never listed and never exported.
    OptionHidden = 0x10,
};

// One row of an option table. A table is a static array ended by a row whose
// name is null, and each row's id equals its position.
struct OptionEntry {
    // The option as typed ("--user", "-h"); the positional row is "<arg>".
    const char* name;
    // Text of the usage listing; null leaves the row out unless it has values.
    const char* help;
    // Text handed to setValue by setDefaults, or null.
    const char* defaultValue;
    // An OptionType.
    int32_t type;
    // OptionFlag bits.
    int32_t flags;
    // The number under which getValue and setValue know the option.
    int32_t id;
    // The named values of an enumerated or flag-list option, or null.
    const OptionValue* values;
};

// The current value of an option, as getValue gives it.
struct ConfigValue {
    enum Type : int32_t { None = 0, Numeric = 1, String = 2 };

    static ConfigValue none() { return {None, 0, nullptr}; }
    static ConfigValue numeric(int64_t value) { return {Numeric, value, nullptr}; }
    static ConfigValue text(const char* value) { return {String, 0, value ? value : ""}; }

    // What the value holds.
    Type type;
    // The number of a Numeric value.
    int64_t number;
    // The text of a String value (owned by the configuration object).
    const char* string;
};

class Configuration {
public:
    // Told when a program announces a change of its configuration.
    class ChangeListener : public RefObject {
    public:
        virtual void changed(Configuration* configuration, int64_t argument) = 0;

    protected:
        ~ChangeListener() override = default;
    };

    // How deep --config files may name further files.
    static constexpr int MaxFileNesting = 8;
    // How many configuration files one program reads at most, counting a
    // file each time it is read: files that name others many times each
    // would otherwise be read a number of times that grows with every level.
    static constexpr int MaxFilesRead = 64;
    // Configuration files larger than this are refused whole.
    static constexpr uint64_t MaxFileSize = 5242880;
    // Bytes of the user's input a message quotes at most: two quotes and the
    // text around them stay within a 1024-byte message.
    static constexpr size_t MaxQuoted = 256;
    // The version and build texts of both programs.
    static constexpr const char* VersionText = "4.0-1";
    static constexpr const char* BuildIdentifier = "b947d0fa06";

    explicit Configuration(const OptionEntry* table);
    virtual ~Configuration();
    Configuration(const Configuration&) = delete;
    Configuration& operator=(const Configuration&) = delete;

    // Hands every row's default (null without one) to setValue, in table order.
    void setDefaults();
    // Applies the arguments up to argv's terminating null pointer.
    void parseArgs(int argc, char** argv);
    // Consumes arguments from position; 0 at the end, 1 for an unknown
    // switch, 2 for a missing value, 3 for a bare word without a positional
    // row, leaving position at the offending argument.
    int parseNextArg(char**& position);
    // The row named exactly so, or null.
    const OptionEntry* findOption(const char* argument) const;
    // The row whose name without its leading dashes is name; reports an
    // unknown name and gives null.
    const OptionEntry* findFileOption(const char* name);
    // Reads and applies a configuration file.
    void readFile(const char* path);
    // Applies an open configuration file; path serves in messages only.
    void parseFile(FILE* file, const char* path);
    // Formats a message and passes it to reportError; callers quote input
    // through excerpt.
    void formatError(const char* format, ...);
    // What a message quotes of the text: the text, or its first MaxQuoted
    // bytes (whole UTF-8 characters) and "...".
    static String excerpt(const char* text);

    // The text (when given), then the options, on out.
    virtual void printUsage(FILE* out, const char* text, bool all);
    virtual ConfigValue getValue(int id) = 0;
    virtual void reportError(const char* text) = 0;
    // A null text means no value (setDefaults passes it for rows without a default).
    virtual void setValue(int id, const char* text) = 0;
    virtual int64_t lookupEnumValue(int id, const char* name);
    virtual int64_t parseFlagList(int id, const char* text);
    virtual void flagNames(int64_t mask, const OptionEntry* row, String& out);
    virtual const char* valueName(int64_t value, const OptionEntry* row);

    // "Kelvo <kind> build <build text>\n" on out.
    static void printVersion(FILE* out, const char* kind);
    // --help (and kelsql's -h) and --version, as both programs act on them:
    // the usage listing without leading text and without the advanced rows,
    // or the version line with the program's word, on out; then the run
    // stops before it connects.
    void showUsage(FILE* out);
    void showVersion(FILE* out, const char* kind);
    // "4.0-1-b947d0fa06".
    static String buildString();
    // A size text: a number (decimal, 0x hexadecimal, 0 octal) with an
    // optional K, M or G; throws PlatformException on a bad text.
    static uint64_t parseSize(const char* text);
    // The size the text of row id gives; a bad text is reported with the
    // row's name and gives 0.
    uint64_t sizeValue(int id, const char* text);

    // Appends the options that differ from their defaults as arguments.
    void exportArgs(bool all, std::vector<String>& out);
    // The value of the row called name ("--x", or "x" for a row named "--x").
    ConfigValue getValueByName(const char* name);

    void addListener(ChangeListener* listener);
    void removeListener(ChangeListener* listener);
    void notifyListeners(int64_t argument);

    const OptionEntry* table() const { return mTable; }

    // The last row of type OptionPositional; null until setDefaults runs.
    const OptionEntry* positional = nullptr;
    // Cleared by the derived class when usage or version was printed or a
    // problem was reported; the programs stop before connecting when false.
    bool runnable = true;
    // kelsql only: statements need their terminator.
    bool semicolonRequired = false;
    // kelsql only: rows are shown one value a line.
    bool verticalOutput = false;

private:
    void applyFileText(const char* text, const char* path);

    // The option table, ended by a row with a null name.
    const OptionEntry* mTable;
    // Registered listeners, each holding one reference.
    std::vector<ChangeListener*> mListeners;
    // Guards mListeners only.
    SyncObject mListenerLock;
    // A configuration file being read.
    struct OpenFile {
        uint64_t device;  // the file's identity, whatever path names it
        uint64_t inode;
        String path;  // as named, for messages
    };
    // Configuration files being read, the outermost first.
    std::vector<OpenFile> mOpenFiles;
    // Configuration files read so far, each time counted.
    int mFilesRead = 0;
    // The files being read stop at their next entry; cleared when the
    // outermost one is done.
    bool mFilesAbandoned = false;
};
