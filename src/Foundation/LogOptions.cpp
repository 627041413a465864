// Names of the log mask bits and the parsing of option lists.


#include <vector>

#include "Foundation/AsciiCase.h"
#include "Foundation/Exception.h"
#include "Foundation/Log.h"

namespace {

// Index 0 names no priority: priorityBit(0) is 0, so the option "nopriority" parses but sets
// nothing.
const char* const priorityNames[Log::PriorityCount] = {
    "nopriority", "debug", "info", "warn", "error",
};

#define KELVO_LOG_CATEGORY_NAME(name, index, text) text,
const char* const categoryNames[] = {KELVO_LOG_CATEGORIES(KELVO_LOG_CATEGORY_NAME)};
#undef KELVO_LOG_CATEGORY_NAME
static_assert(std::size(categoryNames) == Log::CategoryCount);

// The names are looked up by index: the rows must run 0, 1, 2, ...
constexpr bool categoriesInIndexOrder() {
    // Each row's index must equal its position, checked at compile time, or the name at
    // categoryNames[i] would not belong to categoryBit(i).
    int position = 0;
#define KELVO_LOG_CATEGORY_AT(name, index, text) \
    if (index != position++) \
        return false;
    KELVO_LOG_CATEGORIES(KELVO_LOG_CATEGORY_AT)
#undef KELVO_LOG_CATEGORY_AT
    return true;
}
static_assert(categoriesInIndexOrder());

const char* const controlNames[Log::ControlCount] = {
    "nocontrol",
    "flush",
    "filter",
};

// Compares case-insensitively on ASCII, and the first match wins. Returns count when nothing
// matches, which callers test with < count.
int lookup(const char* const* names, int count, const char* name) {
    for (int i = 0; i < count; ++i)
        if (AsciiCase::equal(names[i], name))
            return i;
    return count;
}

}  // namespace

const char* Log::priorityName(int index) {
    return index >= 0 && index < PriorityCount ? priorityNames[index] : "";
}

const char* Log::categoryName(unsigned index) {
    // The parameter is unsigned, so a negative index wraps above the count and gets the empty
    // string.
    return index < static_cast<unsigned>(CategoryCount) ? categoryNames[index] : "";
}

const char* Log::controlName(int index) {
    return index >= 0 && index < ControlCount ? controlNames[index] : "";
}

int Log::parsePriority(const char* name) {
    return lookup(priorityNames, PriorityCount, name);
}

int Log::parseCategory(const char* name) {
    if (AsciiCase::equal(name, "transactions"))  // another name for "tx"
        return LogCategory::Tx;
    return lookup(categoryNames, CategoryCount, name);
}

int Log::parseControl(const char* name) {
    return lookup(controlNames, ControlCount, name);
}

String Log::optionNames() {
    std::vector<String> names;
    // Index 0 of each table names no bit and is left out: the result starts
    // "debug,info,warn,error,dump,stats," and ends "flush,filter".
    for (int i = 1; i < PriorityCount; ++i)
        names.emplace_back(priorityNames[i]);
    for (int i = 1; i < CategoryCount; ++i)
        names.emplace_back(categoryNames[i]);
    for (int i = 1; i < ControlCount; ++i)
        names.emplace_back(controlNames[i]);
    return String::join(names, ",");
}

// Example: 0x104 is InfoBit (4) with categoryBit(4) = 1 << 8, which gives "info,net". Bit 0 and
// bits above 46 have no name and are ignored.
String Log::maskNames(const uint64_t& mask) {
    std::vector<String> names;
    for (int i = 1; i < PriorityCount; ++i)
        if (mask & priorityBit(i))
            names.emplace_back(priorityNames[i]);
    for (int i = 1; i < CategoryCount; ++i)
        if (mask & categoryBit(i))
            names.emplace_back(categoryNames[i]);
    for (int i = 1; i < ControlCount; ++i)
        if (mask & controlBit(i))
            names.emplace_back(controlNames[i]);
    return String::join(names, ",");
}

void Log::parseOptions(uint64_t& mask, const String& options) {
    // Bits are only ORed into mask, never cleared. An empty string leaves mask as it was. Empty
    // pieces are skipped, so ",," alone yields no pieces and throws.
    const char* text = options.getString();
    if (*text == '\0')
        return;
    std::vector<String> pieces;
    for (const char* start = text;;) {
        const char* comma = std::strchr(start, ',');
        const size_t length = comma ? static_cast<size_t>(comma - start) : std::strlen(start);
        if (length > 0)
            pieces.emplace_back(length, start);
        if (comma == nullptr)
            break;
        start = comma + 1;
    }
    if (pieces.empty()) {
        error(LogCategory::NoCategory, "Invalid log options parameter: \"%s\"\n", text);
        throw PlatformException(PlatformKind::Configuration,
                                "Invalid log options parameter: \"%s\"", text);
    }
    // Read once, before the loop: the debug trace of each option goes out only if some listener
    // already took debug messages.
    const bool report = (aggregateMask() & DebugBit) != 0;
    for (const String& piece : pieces) {
        const char* name = piece.getString();
        // Priority names are tried first, then categories, then controls, and a name found in more
        // than one table takes the first. Example: "info,net,flush" adds 4, 0x100 and 1 << 45.
        if (const int priority = parsePriority(name); priority < PriorityCount) {
            mask |= priorityBit(priority);
            if (report)
                log(DebugBit, "LogParsing. Option: \"%s\", Priority: %d, Mask: 0x%I64x\n", name,
                    priority, priorityBit(priority));
        } else if (const int category = parseCategory(name); category < CategoryCount) {
            mask |= categoryBit(category);
            if (report)
                log(DebugBit, "LogParsing. Option: \"%s\", Category: %d, Mask: 0x%I64x\n", name,
                    category, categoryBit(category));
        } else if (const int control = parseControl(name); control < ControlCount) {
            mask |= controlBit(control);
            if (report)
                log(DebugBit, "LogParsing. Option: \"%s\", Category: %d, Mask: 0x%I64x\n", name,
                    control, controlBit(control));
        } else {
            // Options before the unknown one are already in mask when this throws.
            error(LogCategory::NoCategory,
                  "Error parsing log option: Unknown option: \"%s\" in \"%s\"\n", name, text);
            throw PlatformException(PlatformKind::Configuration,
                                    "Unknown log option \"%s\" in \"%s\"", name, text);
        }
    }
}
