// LoaderConfiguration: kelloader's options and its queue of operations.
#include "KelLoader/LoaderConfiguration.h"

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "Configuration/OptionSlot.h"
#include "Foundation/AsciiCase.h"
#include "Foundation/Exception.h"
#include "Foundation/SQLError.h"
#include "KelLoader/LoaderMessages.h"
#include "Remote/DataTransfer/CSVFile.h"
#include "SQL/Syntax.h"

// One row per KELLOADER_OPTIONS entry, in the order of the LoaderOption enumerators, so a row's id
// equals its index; the all-null row ends the table.
const OptionEntry LoaderOptions[LoaderOptionCount + 1] = {
#define KELLOADER_OPTION_ROW(id, name, help, standard, type, flags, member) \
    {name, help, standard, type, flags, LoaderOption##id, nullptr},
    KELLOADER_OPTIONS(KELLOADER_OPTION_ROW)
#undef KELLOADER_OPTION_ROW
        {nullptr, nullptr, nullptr, 0, 0, 0, nullptr},
};

namespace {

// Member pointers in the same row order, so LoaderSlots.load and store reach the member for an
// option id.
constexpr OptionSlots<LoaderConfiguration, LoaderOptionCount> LoaderSlots{{
#define KELLOADER_OPTION_SLOT(id, name, help, standard, type, flags, member) \
    &LoaderConfiguration::member,
    KELLOADER_OPTIONS(KELLOADER_OPTION_SLOT)
#undef KELLOADER_OPTION_SLOT
}};

// Keywords in --import and --to lists are matched against the item's name only, whatever its
// value.
bool named(const LoaderConfiguration::ListItem& item, const char* name) {
    return AsciiCase::equal(item.name, name);
}

// Null (no '=') and empty ('separator=') both count as no value.
bool hasText(const char* value) {
    return value && *value;
}

}  // namespace

LoaderConfiguration::LoaderConfiguration(Output output)
    : Configuration(LoaderOptions), buildText(buildString()), mOutput(output) {
    // Runs before the command line is applied.
    setDefaults();
}

LoaderConfiguration::~LoaderConfiguration() = default;

ConfigValue LoaderConfiguration::getValue(int id) {
    // --version is asked for as the build it shows.
    if (id == LoaderOptionVersion)
        return ConfigValue::text(buildText);
    // All other ids read the member their slot names.
    return LoaderSlots.load(*this, id);
}

void LoaderConfiguration::reportError(const char* text) {
    // Always throws, so a reported problem never returns to the caller.
    throw SQLEngine::SQLError(LoaderConfigurationCode, "%s", text);
}

void LoaderConfiguration::setValue(int id, const char* text) {
    // What a row does at once, before its value is stored.
    switch (id) {
    // Import, Export and To queue or change operations as they are read, so the command-line order
    // becomes the order of the operations; a null text does nothing.
    case LoaderOptionImport:
        if (text)
            addImport(text);
        break;
    case LoaderOptionExport:
        if (text) {
            // An export starts with the query as source and no destination; a later --to gives its
            // file and options.
            auto operation = std::make_unique<LoaderOperation>();
            operation->isImport = false;
            operation->source = text;
            operations.push_back(std::move(operation));
        }
        break;
    case LoaderOptionTo:
        if (text)
            applyTo(text);
        break;
    case LoaderOptionHelp:
        if (text)
            showUsage(mOutput.out);
        break;
    case LoaderOptionVersion:
        if (text)
            showVersion(mOutput.out, VersionWord);
        break;
    case LoaderOptionConnectionProperty:
        // kelsql keeps a name's first spelling; here a name given again
        // replaces the whole entry.
        applyConnectionProperty(connectionProperties, text, PropertySpelling::Last);
        break;
    default:
        break;
    }
    // Stored after the action, so importText, exportText and toText keep the last text given.
    LoaderSlots.store(*this, id, text);
}

int32_t LoaderConfiguration::parseSkip(const char* text) {
    // Decimal digits only, within the int32 count the file takes: a text that
    // read as 0 or wrapped would import the header or skip the wrong records.
    int32_t count = 0;
    const char* end = text + std::strlen(text);
    // Example: "12" gives 12; "12x" stops before 'x' and "-1" is negative, so both are rejected;
    // "3000000000" is out of range and rejected too.
    const auto [stop, error] = std::from_chars(text, end, count);
    if (error != std::errc() || stop != end || count < 0)
        formatError(LoaderMessage::InvalidSkip, excerpt(text).getString());
    return count;
}

int LoaderConfiguration::splitOptionList(char* text, ListItem* items, int max) {
    int count = 1;
    // The first item always starts at text, so an empty text yields one item with an empty name.
    items[0] = {text, nullptr};
    // Once the last item is open the rest of the text is its own.
    for (char* p = text; *p && count < max; ++p) {
        if (*p == ',') {
            *p = '\0';
            items[count++] = {p + 1, nullptr};
        } else if (*p == '=') {
            *p = '\0';
            items[count - 1].value = p + 1;
        }
    }
    return count;
}

void LoaderConfiguration::applySeparator(const char* value, char& separator) {
    if (!hasText(value))
        return;
    // "tab", or any value starting with it, gives a tab character; any other value gives its first
    // character, so "separator=;" gives ';'.
    separator = std::strncmp(value, "tab", 3) == 0 ? '\t' : value[0];
}

void LoaderConfiguration::checkFileItem(const char* option, const ListItem& item) {
    // A file name with '=' is a mistyped option; taking part of it as the
    // name would read or write the wrong file.
    if (item.value)
        formatError(LoaderMessage::ListItemWithValue, option, excerpt(item.name).getString(),
                    excerpt(item.value).getString());
}

void LoaderConfiguration::addImport(const char* text) {
    // Copied with its terminator because splitOptionList writes NULs into the text it splits;
    // items beyond MaxListItems stay inside the last item.
    std::vector<char> copy(text, text + std::strlen(text) + 1);
    ListItem items[MaxListItems];
    const int count = splitOptionList(copy.data(), items, MaxListItems);
    auto operation = std::make_unique<LoaderOperation>();
    // Keywords are recognized at any position; the first item, when it is no keyword, is the file
    // name, and any other unknown item is ignored.
    for (int i = 0; i < count; ++i) {
        const ListItem& item = items[i];
        if (named(item, "skip")) {
            // A bare skip skips one record, such as a title row; "skip=3" skips three.
            operation->skip = hasText(item.value) ? parseSkip(item.value) : 1;
        } else if (named(item, "separator")) {
            applySeparator(item.value, operation->separator);
        } else if (named(item, "trim")) {
            const int32_t both = CSVFile::trimLeading | CSVFile::trimTrailing;
            // Example: "trim" and "trim=yes" set both flags, "trim=leading" only trimLeading,
            // "trim=no" clears both.
            if (!item.value)
                operation->flags |= both;
            else if (AsciiCase::compare(item.value, "lead", 4) == 0)
                operation->flags |= CSVFile::trimLeading;
            else if (AsciiCase::compare(item.value, "trail", 5) == 0)
                operation->flags |= CSVFile::trimTrailing;
            else if (AsciiCase::compare(item.value, "no", 2) == 0)
                operation->flags &= ~both;
            else
                operation->flags |= both;
        } else if (named(item, "escape")) {
            operation->flags |= CSVFile::escape;
        } else if (i == 0) {
            checkFileItem("--import", item);
            // An empty first item leaves source empty, which reads standard input.
            operation->source = item.name;
        }
    }
    operations.push_back(std::move(operation));
}

void LoaderConfiguration::applyTo(const char* text) {
    // A --to joins the last queued operation while that operation has no destination; otherwise,
    // or when nothing is queued, it starts a new operation, which defaults to an import from
    // standard input.
    if (operations.empty() || !operations.back()->destination.isEmpty())
        operations.push_back(std::make_unique<LoaderOperation>());
    LoaderOperation& target = *operations.back();
    if (!target.isImport) {
        applyExportList(target, text);
        return;
    }
    // The INSERT text is parsed only to find its parameters; destination keeps the text itself,
    // which runImport prepares.
    Syntax* root = parse.parseStatement(text);
    // Cleared so the map holds only this statement's parameters.
    target.parameterMap.clear();
    mapImportParameters(root, target.parameterMap);
    target.destination = text;
}

void LoaderConfiguration::applyExportList(LoaderOperation& operation, const char* text) {
    std::vector<char> copy(text, text + std::strlen(text) + 1);
    ListItem items[MaxListItems];
    const int count = splitOptionList(copy.data(), items, MaxListItems);
    String file;
    for (int i = 0; i < count; ++i) {
        const ListItem& item = items[i];
        if (named(item, "titles")) {
            operation.titles = true;
        } else if (named(item, "separator")) {
            applySeparator(item.value, operation.separator);
        } else if (named(item, "escape")) {
            operation.flags |= CSVFile::escape;
        } else if (named(item, "enclose")) {
            operation.flags |= CSVFile::enclose;
        } else if (i == 0) {
            checkFileItem("--to", item);
            file = item.name;
        }
    }
    // An empty file name leaves destination empty, which writes to standard output and lets a
    // later --to apply to the same export.
    operation.destination = file;
}

void LoaderConfiguration::mapImportParameters(Syntax* node, std::vector<int32_t>& map) {
    // A null node adds nothing, and nothing more is added once MaxParameters entries are mapped.
    if (!node || map.size() >= static_cast<size_t>(LoaderOperation::MaxParameters))
        return;
    // Children are visited in order, so parameters are numbered in the order the parse tree holds
    // them.
    if (node->getType() != SyntaxType::Parameter169) {
        for (int i = 0; i < node->getCount(); ++i)
            mapImportParameters(node->getChild(i), map);
        return;
    }
    const int32_t position = static_cast<int32_t>(map.size());
    int32_t entry = position;
    Syntax* name = node->getCount() > 0 ? node->getChild(0) : nullptr;
    const char* text = name ? name->getString() : nullptr;
    if (text && text[0] == ':') {
        uint64_t column = 0;
        // A column number that does not convert is the user's mistake: mapping
        // the parameter by position instead would load the wrong column.
        try {
            // The ':' is skipped; only the text after it is converted.
            column = parseSize(text + 1);
        } catch (const PlatformException& error) {
            formatError(LoaderMessage::InvalidColumnNumber, excerpt(text).getString(),
                        error.getMessage());
        }
        // A number past the int32 range would wrap to another column.
        if (column > static_cast<uint64_t>(INT32_MAX))
            formatError(LoaderMessage::InvalidColumnNumber, excerpt(text).getString(),
                        LoaderMessage::AboveInt32);
        // Example: ":3" maps to column 2 (0-based); ":0" and unnamed parameters keep their
        // position, so an unnamed second parameter maps to 1.
        if (column > 0)
            entry = static_cast<int32_t>(column) - 1;
    }
    map.push_back(entry);
}
