// The command line and the configuration files.
#include "Configuration/Configuration.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>

#include "Configuration/ConfigurationErrors.h"
#include "Foundation/Error.h"
#include "Foundation/Exception.h"
#include "Foundation/RefPtr.h"
#include "Foundation/ScopeGuard.h"
#include "Foundation/Sync.h"

namespace {

// Line ends count as blanks, so blank lines are skipped between entries.
bool isFileBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Both "user=x" and "user x" end the name at "user".
bool endsName(char c) {
    return c == '\0' || isFileBlank(c) || c == '=';
}

bool endsLine(char c) {
    return c == '\0' || c == '\r' || c == '\n';
}

// Drops the quotation marks around a command-line value ('x' or "x").
const char* unquote(char* value) {
    const size_t length = strlen(value);
    if (length >= 2 && (value[0] == '"' || value[0] == '\'') && value[length - 1] == value[0]) {
        value[length - 1] = '\0';
        return value + 1;
    }
    return value;
}

}  // namespace

Configuration::Configuration(const OptionEntry* table) : mTable(table) {}

// Drops the one reference each list entry took in addListener.
Configuration::~Configuration() {
    for (ChangeListener* listener : mListeners)
        listener->release();
}

void Configuration::setDefaults() {
    // When several rows are positional, the last one in the table wins.
    positional = nullptr;
    for (const OptionEntry* row = mTable; row && row->name; ++row) {
        setValue(row->id, row->defaultValue);
        if (row->type == OptionPositional)
            positional = row;
    }
}

// Only the first problem is reported, and parsing stops at it.
void Configuration::parseArgs(int /*argc*/, char** argv) {
    if (!argv)
        return;
    char** position = argv;
    switch (parseNextArg(position)) {
    case 1:
        formatError(ConfigurationMessage::UnknownSwitch, excerpt(*position).getString());
        break;
    case 2:
        formatError(ConfigurationMessage::MissingValue, excerpt(*position).getString());
        break;
    case 3:
        // Stops like the other two: what follows a stray word is not trusted.
        formatError(ConfigurationMessage::UnknownArgument, excerpt(*position).getString());
        break;
    default:
        break;
    }
}

int Configuration::parseNextArg(char**& position) {
    for (; *position; ++position) {
        char* argument = *position;
        // Every bare word goes to the positional row, so with several words each setValue
        // overwrites the one before.
        if (argument[0] != '-') {
            if (!positional)
                return 3;
            setValue(positional->id, argument);
            continue;
        }
        const OptionEntry* row = findOption(argument);
        if (!row)
            return 1;
        switch (row->type) {
        case OptionSwitch:
            setValue(row->id, "true");
            break;
        case OptionValueText:
        case OptionEnumerated:
        case OptionFlagList: {
            // The value is the next argument. One starting with '-' counts as missing, so "--limit
            // -5" returns 2 with position still on "--limit".
            char* value = position[1];
            if (!value || value[0] == '-')
                return 2;
            ++position;
            setValue(row->id, unquote(value));
            break;
        }
        default:
            BUGCHECK("Invalid arg type: %d", row->type);
        }
    }
    return 0;
}

// The match is exact, so "--user=x" is not found.
const OptionEntry* Configuration::findOption(const char* argument) const {
    for (const OptionEntry* row = mTable; row && row->name; ++row)
        if (strcmp(row->name, argument) == 0)
            return row;
    return nullptr;
}

// Leading dashes are stripped from the table names, so "user" finds "--user" and "u" finds "-u".
// The first match in table order wins.
const OptionEntry* Configuration::findFileOption(const char* name) {
    for (const OptionEntry* row = mTable; row && row->name; ++row) {
        const char* bare = row->name;
        while (*bare == '-')
            ++bare;
        if (strcmp(bare, name) == 0)
            return row;
    }
    formatError(ConfigurationMessage::UnknownSwitch, excerpt(name).getString());
    return nullptr;
}

void Configuration::readFile(const char* path) {
    if (mFilesAbandoned)
        return;
    // Files that name each other would otherwise be read without end.
    if (mOpenFiles.size() >= MaxFileNesting) {
        formatError(ConfigurationMessage::NestedTooDeep, excerpt(path).getString(), MaxFileNesting);
        return;
    }
    // Each file named many times: the reads would multiply level by level.
    if (mFilesRead >= MaxFilesRead) {
        formatError(ConfigurationMessage::TooManyFiles, excerpt(path).getString(), MaxFilesRead);
        // Stops the enclosing files at their next entry. A top-level read has no enclosing file to
        // stop.
        mFilesAbandoned = !mOpenFiles.empty();
        return;
    }
    FILE* file = fopen(path, "rb");
    if (!file) {
        formatError(ConfigurationMessage::CannotOpenFile, excerpt(path).getString());
        return;
    }
    // Closes the file on every return below.
    ScopeExit closeFile([&] { fclose(file); });
    struct stat status {};
    if (fstat(fileno(file), &status) != 0) {
        formatError(ConfigurationMessage::ReadFailed, excerpt(path).getString(), strerror(errno));
        return;
    }
    // A file is identified by device and inode, so two different paths to the same file are
    // caught.
    const uint64_t device = static_cast<uint64_t>(status.st_dev);
    const uint64_t inode = static_cast<uint64_t>(status.st_ino);
    for (const OpenFile& open : mOpenFiles)
        if (open.device == device && open.inode == inode) {
            // A file that names itself, directly or through others: reading
            // it again would never end. Every file being read stops here, so
            // that the user is told once.
            formatError(ConfigurationMessage::AlreadyBeingRead,
                        excerpt(mOpenFiles.back().path).getString(), excerpt(path).getString());
            mFilesAbandoned = true;
            return;
        }
    // Counted only once the file is open and has passed every check.
    ++mFilesRead;
    mOpenFiles.push_back({device, inode, String(path)});
    // Clearing the flag when the outermost file is done lets a later top-level readFile proceed.
    ScopeExit leaveFile([&] {
        mOpenFiles.pop_back();
        if (mOpenFiles.empty())
            mFilesAbandoned = false;
    });
    parseFile(file, path);
}

void Configuration::parseFile(FILE* file, const char* path) {
    std::vector<char> text;
    char piece[1024];
    for (;;) {
        const size_t got = fread(piece, 1, sizeof piece, file);
        text.insert(text.end(), piece, piece + got);
        // Checked after each piece, so a file over 5242880 bytes is refused as soon as it exceeds
        // the limit, and nothing of it is applied.
        if (text.size() > MaxFileSize) {
            formatError(ConfigurationMessage::FileTooLarge, excerpt(path).getString());
            return;
        }
        // A full piece means more may follow; a short one means end of file or an error.
        if (got == sizeof piece)
            continue;
        if (ferror(file)) {
            // An interrupted read is retried after its error flag is cleared.
            if (errno == EINTR) {
                clearerr(file);
                continue;
            }
            // After any other error, the bytes read so far are still applied below.
            formatError(ConfigurationMessage::ReadFailed, excerpt(path).getString(),
                        strerror(errno));
        }
        break;
    }
    // The scanner stops at '\0', so a null byte inside the file also ends the text there.
    text.push_back('\0');
    applyFileText(text.data(), path);
}

void Configuration::applyFileText(const char* text, const char* fullPath) {
    const String path = excerpt(fullPath);
    const char* p = text;
    for (;;) {
        // Checked before each entry, because a nested readFile reached through setValue can
        // abandon every file being read.
        if (mFilesAbandoned)
            return;
        // Dashes before a name are skipped, so "--user bob" reads like "user bob".
        while (isFileBlank(*p) || *p == '-')
            ++p;
        if (*p == '\0')
            return;
        // A line is a comment only when '#' begins an entry.
        if (*p == '#') {
            while (!endsLine(*p))
                ++p;
            continue;
        }

        const char* nameStart = p;
        while (!endsName(*p))
            ++p;
        const String name(static_cast<size_t>(p - nameStart), nameStart);
        const OptionEntry* row = findFileOption(name);
        // findFileOption has already reported UnknownSwitch, so both messages are given, and the
        // rest of the file is skipped.
        if (!row) {
            formatError(ConfigurationMessage::UndefinedFileOption, excerpt(name).getString(),
                        path.getString());
            return;
        }

        // The value stays on the name's line: a name alone on its line has
        // an empty value, so a switch never swallows the next entry.
        if (*p == '=')
            ++p;
        else
            while (*p == ' ' || *p == '\t')
                ++p;
        const char* valueStart = p;
        // The value runs to the end of the line with trailing blanks trimmed: "user=bob  \n" gives
        // "bob".
        while (!endsLine(*p))
            ++p;
        const char* valueEnd = p;
        while (valueEnd > valueStart && isFileBlank(valueEnd[-1]))
            --valueEnd;
        const String value(static_cast<size_t>(valueEnd - valueStart), valueStart);

        switch (row->type) {
        case OptionSwitch:
            if (!value.isEmpty()) {
                formatError(ConfigurationMessage::SwitchWithValue, name.getString(),
                            path.getString());
                return;
            }
            setValue(row->id, "true");
            break;
        case OptionValueText:
        case OptionEnumerated:
        case OptionFlagList:
            if (value.isEmpty()) {
                formatError(ConfigurationMessage::NoValueForSwitch, name.getString(),
                            path.getString());
                return;
            }
            setValue(row->id, value.getString());
            break;
        default:
            // Any other row type is reported and its entry skipped, but reading goes on.
            formatError(ConfigurationMessage::TypeNotInFile, row->type);
            break;
        }
    }
}

String Configuration::excerpt(const char* text) {
    const size_t length = strlen(text);
    if (length <= MaxQuoted)
        return String(text);
    // A 3 MB line quoted whole would flood the terminal; the cut falls
    // before a UTF-8 continuation byte, never inside a character.
    size_t cut = MaxQuoted;
    // If byte 256 is a continuation byte (10xxxxxx), the cut moves back to that character's lead
    // byte. The lead byte is excluded too, so the whole character is dropped.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return String(cut, text) + "...";
}

void Configuration::formatError(const char* format, ...) {
    // Formatted without a bound; what it quotes of the input is cut by excerpt.
    va_list args;
    va_start(args, format);
    String message;
    ScopeExit endArgs([&] { va_end(args); });
    // va_end runs through endArgs even if formatting throws.
    message.vformat(format, args);
    reportError(message.getString());
}

void Configuration::addListener(ChangeListener* listener) {
    // One reference is taken per entry, so adding the same listener twice makes two entries.
    listener->addRef();
    Sync sync(&mListenerLock, SyncTrace::ConfigurationAddChangeListener);
    sync.lock(LockType::Exclusive);
    mListeners.push_back(listener);
}

void Configuration::removeListener(ChangeListener* listener) {
    size_t removed = 0;
    {
        Sync sync(&mListenerLock, SyncTrace::ConfigurationRemoveChangeListener);
        sync.lock(LockType::Exclusive);
        ASSERT_MSG(!mListeners.empty(), "count > 0");
        // Removes every entry equal to listener and counts them. The references are released
        // outside the lock.
        removed = std::erase(mListeners, listener);
    }
    // Only the references the list held are dropped.
    for (; removed > 0; --removed)
        listener->release();
}

void Configuration::notifyListeners(int64_t argument) {
    // Each copy holds its own reference until the calls are over, even when
    // a listener throws.
    std::vector<RefPtr<ChangeListener>> copies;
    {
        Sync sync(&mListenerLock, SyncTrace::ConfigurationNotifyChangeListeners);
        // A shared lock is enough, since the list is only read here.
        sync.lock(LockType::Shared);
        copies.reserve(mListeners.size());
        for (ChangeListener* listener : mListeners)
            copies.emplace_back(listener);
    }
    // Called with the lock released, so a listener may add or remove listeners.
    for (const RefPtr<ChangeListener>& listener : copies)
        listener->changed(this, argument);
}
