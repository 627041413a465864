#pragma once
// The exception classes below the SQL level. Thrown by value, caught by
// reference; SQLEngine::SQLError (SQLError.h) is what applications see.

#include <cstdint>
#include <exception>

#include "Foundation/Backtrace.h"
#include "Foundation/ErrorCodes.h"
#include "Foundation/StringClass.h"

class Exception : public std::exception {
public:
    Exception() noexcept = default;
    Exception(const Exception&) noexcept : std::exception() {}
    ~Exception() override = default;

    const char* what() const noexcept override { return getMessage(); }
    virtual const char* getMessage() const noexcept = 0;
    virtual const Backtrace* getBacktrace() const noexcept { return nullptr; }
};

// A place for a breakpoint: every exception constructor calls it with its
// class name. It does nothing.
void exceptionHook(const void* exception, const char* className) noexcept;

class PlatformException : public Exception {
public:
    explicit PlatformException(int kind);
    // The most used form: the message from a printf-style format.
    PlatformException(int kind, const char* format, ...);
    // Needs no heap for the message: the block is placed in storage of at
    // most 1024 bytes owned by the caller, which outlives every copy.
    PlatformException(void* storage, int storageSize, int kind, const char* format, ...);
    PlatformException(const PlatformException& other);
    ~PlatformException() override;
    PlatformException& operator=(const PlatformException&) = delete;

    const char* getMessage() const noexcept override { return mMessage.getString(); }
    const Backtrace* getBacktrace() const noexcept override { return &mBacktrace; }
    int getKind() const noexcept { return mKind; }

    // Logs "%s\n" with the text at debug priority.
    static void logMessage(const PlatformException& exception, const char* text);

protected:
    // Construction of subclasses that format their own message.
    struct Unformatted {};
    PlatformException(Unformatted, int kind);
    void setMessage(const String& message) { mMessage = message; }
    void formatMessage(const char* format, va_list args) { mMessage.vformat(format, args); }

private:
    // The message text; null when none was given.
    String mMessage;
    // Error kind; mapped to an SQL error code at the client interface.
    int32_t mKind;
    // The message block lies in caller storage and is never released.
    bool mPlaced = false;
    // Stack at construction (a copy captures its own).
    Backtrace mBacktrace;
};

class FileErrorException : public PlatformException {
public:
    // Kinds of file, as words in messages.
    enum FileKind {
        KindFile = 0,
        KindDirectory,
        KindAtom,
        KindFrozenAtom,
        KindJournal,
        KindFingerprint,
        KindArchiveState,
        KindArchiveIdentity
    };
    // Operations that failed, as words in messages.
    enum Operation {
        OpUnknown = 0,
        OpOpen,
        OpRead,
        OpWrite,
        OpCopy,
        OpDecode,
        OpRename,
        OpRemove,
        OpClose,
        OpAccess,
        OpCreateDir,
        OpRemoveDir
    };

    // From a name and an error number: "name: " (when non-empty), "Kind op
    // failed", ": " and the error text (number not 0), ": " and the formatted
    // text (when non-empty).
    FileErrorException(const char* name, int errorNumber, int operation, int fileKind,
                       const char* format = nullptr, ...);
    // For an open file, given its name, error text and last error number:
    // "%s: %s %s failed: %s", then ": " and the formatted text when non-empty.
    FileErrorException(const String& fileName, const String& errorText, int errorNumber,
                       int operation, int fileKind, const char* format = nullptr, ...);
    FileErrorException(const FileErrorException& other) = default;
    ~FileErrorException() override;

    const String& getFileName() const noexcept { return mFileName; }
    const String& getErrorText() const noexcept { return mErrorText; }
    int getErrorNumber() const noexcept { return mErrorNumber; }
    int getFileKind() const noexcept { return mFileKind; }
    int getOperation() const noexcept { return mOperation; }

    static const char* fileKindWord(int fileKind) noexcept;
    static const char* operationWord(int operation) noexcept;
    // The platform's text for an error number.
    static String systemErrorText(int errorNumber);

private:
    // Name of the file concerned.
    String mFileName;
    // The platform's text for mErrorNumber.
    String mErrorText;
    // The platform error number (errno).
    int32_t mErrorNumber;
    // FileKind of the file.
    int32_t mFileKind;
    // Operation that failed.
    int32_t mOperation;
};

class TimeoutException : public PlatformException {
public:
    TimeoutException(uint32_t milliseconds, const char* format, ...);
    TimeoutException(const TimeoutException& other) = default;
    ~TimeoutException() override;

    // The timeout that expired.
    uint32_t milliseconds;
};

class ShutdownException : public PlatformException {
public:
    explicit ShutdownException(const char* format, ...);
    ShutdownException(const ShutdownException& other) = default;
    ~ShutdownException() override;
};

class XmlException : public Exception {
public:
    explicit XmlException(const char* format, ...);
    XmlException(const XmlException& other) = default;
    ~XmlException() override;

    const char* getMessage() const noexcept override { return mMessage.getString(); }
    void setLocation(const char* inputName, int line);
    const String& getInputName() const noexcept { return mInputName; }
    int getLine() const noexcept { return mLine; }

private:
    // The message text.
    String mMessage;
    // Name of the input being parsed; null until setLocation.
    String mInputName;
    // Line of the input where parsing failed; 0 until setLocation.
    int32_t mLine = 0;
};
