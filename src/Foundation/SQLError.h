#pragma once
// SQLEngine::SQLError: a negative SQL error code, its SQLSTATE, the message,
// a context text, two extra texts and the stack where it was raised.

#include <cstdint>
#include <memory>

#include "Foundation/ErrorCodes.h"
#include "Foundation/Exception.h"
#include "Kelvo/SQLException.h"

namespace SQLEngine {

// An error as a plain record (code and text), as C callers hold it.
struct SQLErrorRecord {
    int32_t code;
    const char* text;
};

class SQLError : public Kelvo::SQLException, public Exception {
public:
    SQLError();
    SQLError(int code, const char* format, ...);
    SQLError(int code, const String& message);
    explicit SQLError(const PlatformException& exception);
    explicit SQLError(const SQLErrorRecord& record);
    SQLError(const SQLError& other) noexcept;
    ~SQLError() override;
    SQLError& operator=(const SQLError&) = delete;

    const char* what() const noexcept override { return getText(); }

    int getSqlcode() const noexcept override { return mCode; }
    const char* getText() const noexcept override { return mMessage.getString(); }
    const char* getTrace(char* buffer, size_t size) const override;
    const char* getSQLState() const noexcept override { return mSqlState.getString(); }
    const char* getContext() const noexcept override;

    virtual const char* getExtraText2() const noexcept { return mExtraText2.getString(); }
    virtual const char* getExtraText1() const noexcept { return mExtraText1.getString(); }
    virtual void setExtraTexts(const char* text1, const char* text2);
    virtual void setContext(const String& context);

    const char* getMessage() const noexcept override { return mMessage.getString(); }
    const Backtrace* getBacktrace() const noexcept override { return nullptr; }

    // Stores the code and derives the SQLSTATE from it.
    void setCode(int code);

private:
    // Stack at construction, shared by every copy.
    std::shared_ptr<const Backtrace> mBacktrace;
    // Negative SQL error code.
    int32_t mCode = 0;
    // Five-character SQLSTATE of mCode.
    String mSqlState;
    // The message text.
    String mMessage;
    // What the failing operation was working on; may be null.
    String mContext;
    // Free texts a server or caller attaches.
    String mExtraText1;
    String mExtraText2;
};

// The SQLSTATE of an SQL error code.
const char* sqlStateForCode(int code) noexcept;
// The SQL error code for a PlatformException kind.
int mapPlatformErrorCode(int kind) noexcept;
int mapPlatformErrorCode(const PlatformException& exception) noexcept;

}  // namespace SQLEngine
