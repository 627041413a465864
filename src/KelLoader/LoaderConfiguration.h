#pragma once
// LoaderConfiguration: kelloader's options. The option table, the values of
// the command line, the queue of import and export operations that --import,
// --export and --to build, and the map from an import's INSERT parameters to
// the columns of its file. Every problem it is told of ends the run: it
// throws SQL error -38 with the text.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "Configuration/Configuration.h"
#include "Configuration/Output.h"
#include "Configuration/PropertyNames.h"
#include "Configuration/SharedOptions.h"
#include "Foundation/StringClass.h"
#include "SQL/SQLParse.h"

class Syntax;

// X(identifier, name, help, default, type, flags, member): the rows in table
// order, each with the member it fills (Configuration/OptionSlot.h); a row's
// id is its position. The rows kelsql shares come from SharedOptions.h.
// clang-format off
#define KELLOADER_OPTIONS(X) \
    KELVO_SHARED_OPTION(X, Database) \
    KELVO_SHARED_OPTION(X, User) \
    KELVO_SHARED_OPTION(X, Password) \
    KELVO_SHARED_OPTION(X, Schema) \
    X(Import, "--import", "Source CSV file", nullptr, OptionValueText, 0, importText) \
    X(Export, "--export", "SQL select expression", nullptr, OptionValueText, 0, exportText) \
    X(To, "--to", "Destination", nullptr, OptionValueText, 0, toText) \
    X(BatchSize, "--batch-size", "Batch size (bytes)", "1000000", OptionValueText, 0, batchSize) \
    X(BatchCount, "--batch-count", "Batch count (rows)", "1000", OptionValueText, 0, batchCount) \
    X(NoBatchCommit, "--no-batch-commit", "Override default automatic batch commit", nullptr, \
      OptionSwitch, 0, noBatchCommit) \
    X(Strict, "--strict", "Halt on failure", nullptr, OptionSwitch, 0, strict) \
    KELVO_SHARED_OPTION(X, Log) \
    X(Verbose, "--verbose", "Report progress", nullptr, OptionSwitch, \
      OptionSecret | OptionNoExport, verbose) \
    KELVO_SHARED_OPTION(X, Help) \
    KELVO_SHARED_OPTION(X, Version) \
    KELVO_SHARED_OPTION(X, ConnectionProperty)
// clang-format on

enum LoaderOption : int32_t {
#define KELLOADER_OPTION_ENUMERATOR(id, name, help, standard, type, flags, member) LoaderOption##id,
    KELLOADER_OPTIONS(KELLOADER_OPTION_ENUMERATOR)
#undef KELLOADER_OPTION_ENUMERATOR
        LoaderOptionCount
};

// The option table, ended by a row with a null name.
extern const OptionEntry LoaderOptions[LoaderOptionCount + 1];

// One --import or --export.
struct LoaderOperation {
    // Statement parameters mapped to file columns at most.
    static constexpr int32_t MaxParameters = 32000;

    // Import: the file name (empty = standard input). Export: the query text.
    String source;
    // Import: the INSERT text. Export: the file name (empty = standard output).
    String destination;
    bool isImport = true;
    // Field separator of the file.
    char separator = ',';
    // CSVFile::Flag bits: trimLeading, trimTrailing, escape, enclose.
    int32_t flags = 0;
    // Import: leading records of the file to skip.
    int32_t skip = 0;
    // Export: write a title row.
    bool titles = false;
    // Per statement parameter, in order, the 0-based file column bound to it.
    std::vector<int32_t> parameterMap;

    // Import: the statement takes the file's first column and no other.
    bool readsOneColumn() const {
        return !parameterMap.empty() && std::all_of(parameterMap.begin(), parameterMap.end(),
                                                    [](int32_t column) { return column == 0; });
    }
};

class LoaderConfiguration : public Configuration {
public:
    // The word kelloader passes to printVersion.
    static constexpr const char* VersionWord = "Loader";
    // Items of an --import or --to list.
    static constexpr int MaxListItems = 8;

    // One item of an --import or --to list: a name and, after '=', a value.
    struct ListItem {
        const char* name;
        // Null when the item has no '='.
        const char* value;
    };

    // The usage and version texts go to output.out.
    explicit LoaderConfiguration(Output output);
    ~LoaderConfiguration() override;

    ConfigValue getValue(int id) override;
    [[noreturn]] void reportError(const char* text) override;
    void setValue(int id, const char* text) override;

    // Cuts text in place into at most max items at ',' and their values at
    // '='; the last item keeps the rest of the text unsplit. Returns the count.
    static int splitOptionList(char* text, ListItem* items, int max);
    // Appends to map, in tree order, the file column of every parameter under
    // node; a parameter named ?.":n" takes column n, the others their position.
    void mapImportParameters(Syntax* node, std::vector<int32_t>& map);

    // Parses INSERT texts.
    SQLParse parse;
    // The operations in command-line order.
    std::vector<std::unique_ptr<LoaderOperation>> operations;

    // The positional argument: the database, optionally with "@" and brokers.
    String databaseName;
    // --user.
    String user;
    // --password; never written back or shown.
    String password;
    // --schema; "user" by default.
    String schema;
    // The last --import, --export and --to texts.
    String importText;
    String exportText;
    String toText;
    // Import batch limits (--batch-size bytes, --batch-count rows); 0 turns a limit off.
    uint64_t batchSize = 0;
    uint64_t batchCount = 0;
    // --no-batch-commit given.
    bool noBatchCommit = false;
    // --strict given: the first rejected row ends the run.
    bool strict = false;
    // --log: the log file.
    String logFile;
    // --verbose given: a report per batch.
    bool verbose = false;
    // --help given.
    bool helpGiven = false;
    // --version given.
    bool versionGiven = false;
    // --connection-property values by name, each under the name as last given.
    PropertyMap connectionProperties;

private:
    void addImport(const char* text);
    void applyTo(const char* text);
    void applyExportList(LoaderOperation& operation, const char* text);
    // The value of an import's skip item: a record count from 0 to INT32_MAX.
    int32_t parseSkip(const char* text);
    // The value of a "separator" item applied to separator.
    static void applySeparator(const char* value, char& separator);
    // A first item that names a file but carries a value.
    void checkFileItem(const char* option, const ListItem& item);

    String buildText;
    // Where --help and --version print.
    Output mOutput;
};
