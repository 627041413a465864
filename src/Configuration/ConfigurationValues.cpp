// Usage and version texts, size texts, value lists and writing values back.
#include "Configuration/Configuration.h"

#include <cstring>
#include <string>

#include "Configuration/ConfigurationErrors.h"
#include "Foundation/Error.h"
#include "Foundation/Exception.h"
#include "Foundation/Log.h"
#include "Foundation/Util.h"

namespace {

bool listed(const OptionEntry* row, bool all) {
    return !(row->flags & OptionHidden) && (all || !(row->flags & OptionAdvanced));
}

}  // namespace

// Prints in two passes. The first finds the longest name among listed rows that have help text, so
// that every line pads its name to that column. Rows without help do not widen the column, so a
// longer name in such a row runs past it.
void Configuration::printUsage(FILE* out, const char* text, bool all) {
    int width = 0;
    // The table ends at the first row whose name is null; every walk over mTable in this file
    // stops there.
    for (const OptionEntry* row = mTable; row->name; ++row)
        if (row->help && listed(row, all))
            width = std::max(width, static_cast<int>(strlen(row->name)));

    if (text)
        fputs(text, out);
    fputs("Options are:\n", out);
    for (const OptionEntry* row = mTable; row->name; ++row) {
        if (!listed(row, all))
            continue;
        // A row with a value list prints its value names after its help. An enumerated row joins
        // them with " | " and any other row joins them with ",". For values a, b and c that gives
        // ": a | b | c" or ": a,b,c". The separator changes only after the first name, which is
        // why the list opens with ": ".
        if (row->values) {
            fprintf(out, "  %-*s   %s", width, row->name, row->help ? row->help : "Options are");
            const char* separator = ": ";
            for (const OptionValue* value = row->values; value->name; ++value) {
                fprintf(out, "%s%s", separator, value->name);
                separator = row->type == OptionEnumerated ? " | " : ",";
            }
            fputc('\n', out);
        } else if (row->flags & OptionLogNames) {
            fprintf(out, "  %-*s   %s %s\n", width, row->name, row->help ? row->help : "",
                   Log::optionNames().getString());
        } else if (row->help) {
            fprintf(out, "  %-*s   %s\n", width, row->name, row->help);
        }
    }
}

void Configuration::printVersion(FILE* out, const char* kind) {
    fprintf(out, "Kelvo %s build %s\n", kind, buildString().getString());
}

// Advanced rows are left out here. Clearing runnable tells the program to stop once the text is
// shown; showVersion below does the same.
void Configuration::showUsage(FILE* out) {
    printUsage(out, nullptr, false);
    runnable = false;
}

void Configuration::showVersion(FILE* out, const char* kind) {
    printVersion(out, kind);
    runnable = false;
}

String Configuration::buildString() {
    return String(VersionText) + "-" + BuildIdentifier;
}

// A last character of K, M or G in either case multiplies by 2^10, 2^20 or 2^30, and it is cut off
// before the digits are converted. For example, "4k" gives 4 × 1024 = 4096, and "12" gives 12. A
// null or empty text throws.
uint64_t Configuration::parseSize(const char* text) {
    if (!text || !*text)
        throw PlatformException(ConfigurationErrorKind, SizeEmptyText);
    size_t length = strlen(text);
    uint64_t multiplier = 1;
    switch (text[length - 1]) {
    case 'K':
    case 'k':
        multiplier = 1ULL << 10;
        break;
    case 'M':
    case 'm':
        multiplier = 1ULL << 20;
        break;
    case 'G':
    case 'g':
        multiplier = 1ULL << 30;
        break;
    default:
        break;
    }
    // Only a recognised suffix shortens the text; any other last character stays for Util::toInt64
    // to judge.
    if (multiplier != 1)
        --length;
    const String number(length, text);
    const int64_t value = Util::toInt64(number.getString());
    if (value < 0)
        throw PlatformException(ConfigurationErrorKind, SizeNegativeText,
                                excerpt(text).getString());
    // This is checked before multiplying, so the product cannot wrap. With G, the largest value
    // allowed is UINT64_MAX / 2^30, which is 2^34 − 1. With no suffix the test cannot fail, since
    // value is a non-negative int64_t.
    if (static_cast<uint64_t>(value) > UINT64_MAX / multiplier)
        throw PlatformException(ConfigurationErrorKind, SizeTooLargeText,
                                excerpt(text).getString());
    return static_cast<uint64_t>(value) * multiplier;
}

// The PlatformException is turned into formatError, reporting the text excerpt, the row's name and
// the exception's message. The 0 below is what the caller gets if formatError returns.
uint64_t Configuration::sizeValue(int id, const char* text) {
    // parseSize throws a platform error; a bad size is the user's mistake and
    // is reported as one.
    try {
        return parseSize(text);
    } catch (const PlatformException& error) {
        formatError(ConfigurationMessage::InvalidSize, excerpt(text).getString(), mTable[id].name,
                    error.getMessage());
    }
    return 0;
}

// The name must match a value name exactly, case included. A null name gives 0, and so does an
// unknown name or a row without a value list after the error is reported. A result of 0 therefore
// does not by itself mean a match.
int64_t Configuration::lookupEnumValue(int id, const char* name) {
    if (!name)
        return 0;
    const OptionEntry* row = &mTable[id];
    if (!row->values) {
        formatError(ConfigurationMessage::MissingValueList);
        return 0;
    }
    for (const OptionValue* value = row->values; value->name; ++value)
        if (strcmp(value->name, name) == 0)
            return value->value;
    formatError(ConfigurationMessage::UnknownValueName, excerpt(name).getString(), row->name);
    return 0;
}

// Splits the text at commas and ORs together the value of each item. For example, "a,b" with a = 1
// and b = 4 gives 5. A null text gives an empty mask.
int64_t Configuration::parseFlagList(int id, const char* text) {
    if (!text)
        return 0;
    // Items longer than a value name can be are cut; they match nothing.
    constexpr size_t MaxItem = 31;
    int64_t mask = 0;
    for (const char* item = text;;) {
        const char* comma = strchr(item, ',');
        const size_t length = comma ? static_cast<size_t>(comma - item) : strlen(item);
        const String name(std::min(length, MaxItem), item);
        mask |= lookupEnumValue(id, name.getString());
        if (!comma)
            return mask;
        // Resume just past the comma. The loop ends only through the return when no comma is left.
        item = comma + 1;
    }
}

// Appends the name of each value that shares any bit with mask, separated by commas, after
// whatever out already holds. A value list that is null adds nothing.
void Configuration::flagNames(int64_t mask, const OptionEntry* row, String& out) {
    for (const OptionValue* value = row->values; value && value->name; ++value) {
        if (!(value->value & mask))
            continue;
        if (!out.isEmpty())
            out += ",";
        out += value->name;
    }
}

// Only an exact value matches; none found, or no value list, gives "".
const char* Configuration::valueName(int64_t value, const OptionEntry* row) {
    for (const OptionValue* entry = row->values; entry && entry->name; ++entry)
        if (entry->value == value)
            return entry->name;
    return "";
}

// Turns the current settings back into argument strings. Rows that are not listed, are secret or
// are no-export are skipped. Valued rows are written only when they differ from their default, as
// the name followed by the value.
void Configuration::exportArgs(bool all, std::vector<String>& out) {
    for (const OptionEntry* row = mTable; row->name; ++row) {
        if (!listed(row, all) || (row->flags & (OptionSecret | OptionNoExport)))
            continue;
        const ConfigValue value = getValue(row->id);
        switch (row->type) {
        case OptionSwitch:
            // A switch counts as given when its value is non-zero or when its value is of string
            // type.
            if (value.type == ConfigValue::Numeric ? value.number != 0
                                                   : value.type == ConfigValue::String)
                out.emplace_back(row->name);
            break;
        case OptionValueText:
            // A null current value and a null default both read as "", so an unset option with no
            // default writes nothing.
            if (value.type == ConfigValue::String) {
                const char* current = value.string ? value.string : "";
                const char* standard = row->defaultValue ? row->defaultValue : "";
                if (strcmp(current, standard) == 0)
                    break;
                out.emplace_back(row->name);
                out.emplace_back(current);
            } else if (value.type == ConfigValue::Numeric) {
                const uint64_t standard = row->defaultValue ? parseSize(row->defaultValue) : 0;
                if (static_cast<uint64_t>(value.number) == standard)
                    break;
                out.emplace_back(row->name);
                out.emplace_back(std::to_string(static_cast<uint64_t>(value.number)).c_str());
            }
            break;
        case OptionPositional:
            ASSERT_MSG(value.type == ConfigValue::String, "value.type == ConfigValue::String");
            // A positional row writes only its value, with no name, and only when the value is
            // non-empty.
            if (value.string && *value.string)
                out.emplace_back(value.string);
            break;
        case OptionEnumerated:
            ASSERT_MSG(value.type == ConfigValue::Numeric, "value.type == ConfigValue::Numeric");
            // The default is compared through its value-list number. The name written back is ""
            // when the value is not in the list.
            if (value.number == lookupEnumValue(row->id, row->defaultValue))
                break;
            out.emplace_back(row->name);
            out.emplace_back(valueName(value.number, row));
            break;
        case OptionFlagList: {
            ASSERT_MSG(value.type == ConfigValue::Numeric, "value.type == ConfigValue::Numeric");
            // The default is compared as a parsed flag mask, and the value is written as its
            // comma-joined names.
            if (value.number == parseFlagList(row->id, row->defaultValue))
                break;
            String names;
            flagNames(value.number, row, names);
            out.emplace_back(row->name);
            out.push_back(names);
            break;
        }
        default:
            break;
        }
    }
}

// A name beginning with "--" is compared with whole row names. Any other name is compared with
// each row name after that name's first two characters, so "user" and "--user" both find "--user".
// A name matching no row gives ConfigValue::none().
ConfigValue Configuration::getValueByName(const char* name) {
    const bool dashed = strncmp(name, "--", 2) == 0;
    for (const OptionEntry* row = mTable; row->name; ++row) {
        const char* rowName = row->name;
        if (!dashed) {
            // A row named "--x" is asked for as "x"; shorter names never match.
            if (strlen(rowName) < 2)
                continue;
            rowName += 2;
        }
        if (strcmp(rowName, name) == 0)
            return getValue(row->id);
    }
    return ConfigValue::none();
}
