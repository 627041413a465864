// The platform exception classes: PlatformException and its file, timeout, shutdown and XML kinds.
#include "Foundation/Exception.h"

#include <cstring>

#include "Foundation/LogHook.h"
#include "Foundation/PrintfFormat.h"
#include "Foundation/ScopeGuard.h"

namespace {

// Largest caller storage the allocation-free form accepts.
constexpr int MaxPlacedStorage = 1024;

// Entries are looked up by FileErrorException::FileKind value, so their order must stay that of
// the enum from KindFile (0) to KindArchiveIdentity (7); fileKindWord checks against this array's
// size, so a kind with no word here prints as "unknown".
constexpr const char* FileKindWords[] = {"File",         "Directory",      "Atom",
                                         "FrozenAtom",   "Journal",        "Fingerprint",
                                         "ArchiveState", "ArchiveIdentity"};
// Looked up by FileErrorException::Operation value; entry 0 also serves as the fallback word for
// any operation number outside the array.
constexpr const char* OperationWords[] = {"unknown", "open",   "read",      "write",
                                          "copy",    "decode", "rename",    "remove",
                                          "close",   "access", "createdir", "removedir"};

// Adds the trailing newline that LogHook lines carry, then writes at the given mask: Warn for file
// errors, Debug through logMessage.
void logAt(uint64_t mask, const char* text) {
    String line;
    line.format("%s\n", text);
    LogHook::write(mask, line.getString());
}

}  // namespace

// The empty body does the work: it is noexcept so that every constructor can call it first without
// any risk of throwing.
void exceptionHook(const void*, const char*) noexcept {}

// Formats nothing and logs nothing; the message stays as the default String.
PlatformException::PlatformException(int kind) : mKind(kind) {
    exceptionHook(this, "PlatformException");
}

// Skips both the hook and the logging, so that a subclass constructor can call the hook with its
// own class name and then set and log the message its own way.
PlatformException::PlatformException(Unformatted, int kind) : mKind(kind) {}

// The ScopeExit calls va_end even if vformat throws; the message is then logged at debug priority
// when anyone listens.
PlatformException::PlatformException(int kind, const char* format, ...) : mKind(kind) {
    exceptionHook(this, "PlatformException");
    va_list args;
    va_start(args, format);
    ScopeExit endArgs([&] { va_end(args); });
    mMessage.vformat(format, args);
    logMessage(*this, mMessage.getString());
}

// Example: storageSize 4096 is cut to 1024; a 40-character text with storageSize 16 keeps 15
// characters plus the terminator; storageSize 0 keeps none.
PlatformException::PlatformException(void* storage, int storageSize, int kind, const char* format,
                                     ...)
    : mKind(kind), mPlaced(true) {
    exceptionHook(this, "PlatformException");
    // The text is formatted on the stack first, so no heap is used before it is copied into the
    // caller's storage.
    char buffer[MaxPlacedStorage];
    if (storageSize > MaxPlacedStorage)
        storageSize = MaxPlacedStorage;
    va_list args;
    va_start(args, format);
    // A null format is formatted as the empty string.
    int n = printfFormat(buffer, sizeof buffer, format ? format : "", args);
    va_end(args);
    // A negative result, a formatting failure, is taken as an empty text.
    if (n < 0)
        n = 0;
    // A text that does not fit is cut rather than refused.
    const size_t length = static_cast<size_t>(n) < static_cast<size_t>(storageSize)
                              ? static_cast<size_t>(n)
                              : static_cast<size_t>(storageSize > 0 ? storageSize - 1 : 0);
    // The second clamp keeps the copy inside the stack buffer: even if n exceeds the 1024 bytes,
    // at most 1023 are taken from it.
    mMessage.placeIn(storage, static_cast<size_t>(storageSize), buffer,
                     length < sizeof buffer ? length : sizeof buffer - 1);
    logMessage(*this, mMessage.getString());
}

// Because mPlaced is copied with the message, the copy's destructor takes the same forget path for
// a placed message.
PlatformException::PlatformException(const PlatformException& other)
    : Exception(other), mMessage(other.mMessage), mKind(other.mKind), mPlaced(other.mPlaced) {}

PlatformException::~PlatformException() {
    // A placed block belongs to the caller, so it is dropped with forget rather than released.
    if (mPlaced)
        mMessage.forget();
}

// The exception argument is not used; when no listener exists, no log line is built at all.
void PlatformException::logMessage(const PlatformException&, const char* text) {
    if (LogHook::hasListeners())
        logAt(LogHook::Debug, text);
}

// Example: name "a.db", errorNumber ENOENT, OpOpen, KindFile and no format give "a.db: File open
// failed: No such file or directory", which is also logged at Warn.
FileErrorException::FileErrorException(const char* name, int errorNumber, int operation,
                                       int fileKind, const char* format, ...)
    : PlatformException(Unformatted{}, PlatformKind::File),
      mFileName(name),
      mErrorText(errorNumber ? systemErrorText(errorNumber) : String()),
      mErrorNumber(errorNumber),
      mFileKind(fileKind),
      mOperation(operation) {
    // The base was built Unformatted, so this is the only hook call, and it carries the subclass
    // name.
    exceptionHook(this, "FileErrorException");
    String detail;
    // The format is optional; without one, no detail is appended.
    if (format) {
        va_list args;
        va_start(args, format);
        ScopeExit endArgs([&] { va_end(args); });
        detail.vformat(format, args);
    }
    String message;
    if (name && *name)
        message.format("%s: ", name);
    // Kinds and operations outside the tables print as "unknown".
    message.appendFormat("%s %s failed", fileKindWord(fileKind), operationWord(operation));
    if (errorNumber != 0)
        message.appendFormat(": %s", mErrorText.getString());
    if (!detail.isEmpty())
        message.appendFormat(": %s", detail.getString());
    setMessage(message);
    logAt(LogHook::Warn, message.getString());
}

// Unlike the first form, the name and error text are always printed, even when empty, so an empty
// name still yields a leading ": ".
FileErrorException::FileErrorException(const String& fileName, const String& errorText,
                                       int errorNumber, int operation, int fileKind,
                                       const char* format, ...)
    : PlatformException(Unformatted{}, PlatformKind::File),
      mFileName(fileName),
      mErrorText(errorText),
      mErrorNumber(errorNumber),
      mFileKind(fileKind),
      mOperation(operation) {
    exceptionHook(this, "FileErrorException");
    // errorNumber is only stored; the text printed is the errorText passed in.
    String message =
        String::fromFormat("%s: %s %s failed: %s", fileName.getString(), fileKindWord(fileKind),
                           operationWord(operation), errorText.getString());
    if (format) {
        String detail;
        va_list args;
        va_start(args, format);
        ScopeExit endArgs([&] { va_end(args); });
        detail.vformat(format, args);
        if (!detail.isEmpty())
            message.appendFormat(": %s", detail.getString());
    }
    setMessage(message);
    logAt(LogHook::Warn, message.getString());
}

FileErrorException::~FileErrorException() = default;

const char* FileErrorException::fileKindWord(int fileKind) noexcept {
    // Any value below 0 or at or above 8 is out of range.
    if (fileKind < 0 || fileKind >= static_cast<int>(std::size(FileKindWords)))
        return "unknown";
    return FileKindWords[fileKind];
}

const char* FileErrorException::operationWord(int operation) noexcept {
    if (operation < 0 || operation >= static_cast<int>(std::size(OperationWords)))
        return OperationWords[0];
    return OperationWords[operation];
}

String FileErrorException::systemErrorText(int errorNumber) {
    // The 256-byte buffer is used only when the GNU call writes the text there rather than
    // returning a static string.
    char buffer[256];
    // GNU strerror_r: returns the text, in buffer or static.
    return String(strerror_r(errorNumber, buffer, sizeof buffer));
}

// Formats through the protected helper, then logs at debug priority just as the formatting
// PlatformException constructor does.
TimeoutException::TimeoutException(uint32_t milliseconds, const char* format, ...)
    : PlatformException(Unformatted{}, PlatformKind::Timeout), milliseconds(milliseconds) {
    exceptionHook(this, "TimeoutException");
    va_list args;
    va_start(args, format);
    ScopeExit endArgs([&] { va_end(args); });
    formatMessage(format, args);
    logMessage(*this, getMessage());
}

TimeoutException::~TimeoutException() = default;

ShutdownException::ShutdownException(const char* format, ...)
    : PlatformException(Unformatted{}, PlatformKind::Shutdown) {
    exceptionHook(this, "ShutdownException");
    va_list args;
    va_start(args, format);
    ScopeExit endArgs([&] { va_end(args); });
    formatMessage(format, args);
    logMessage(*this, getMessage());
}

ShutdownException::~ShutdownException() = default;

// Derives from Exception directly, so it has no kind, is not logged, and getBacktrace returns
// null; the location stays unset until setLocation.
XmlException::XmlException(const char* format, ...) {
    exceptionHook(this, "XmlException");
    va_list args;
    va_start(args, format);
    ScopeExit endArgs([&] { va_end(args); });
    mMessage.vformat(format, args);
}

XmlException::~XmlException() = default;

void XmlException::setLocation(const char* inputName, int line) {
    mInputName = inputName;
    mLine = line;
}
