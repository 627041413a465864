#include "Foundation/SQLError.h"

#include <cstdarg>

Kelvo::SQLException::~SQLException() = default;

namespace SQLEngine {

const char* sqlStateForCode(int code) noexcept {
    switch (code) {
    case -1: case -4: case -11: case -25:
        return "42000";
    case -2: case -43:
        return "0A000";
    case -6: case -7: case -10:
        return "08000";
    case -8: case -9: case -19: case -20: case -21:
        return "22000";
    case -24: return "40002";
    case -27: return "23000";
    case -29: return "40001";
    case -33: case -34: case -35:
        return "HY000";
    case -42: return "01000";
    case -45: return "23001";
    case -48: return "HY008";
    case -59: return "HYT00";
    case -60: return "42S12";
    case -61: return "HY101";
    case -62: return "HY102";
    case -63: return "HYZZZ";
    case -64: return "40003";
    case -65: return "08007";
    default:
        return code >= -65 && code <= -1 ? "58000" : "HY000";
    }
}

int mapPlatformErrorCode(int kind) noexcept {
    switch (kind) {
    case 1: return -5;
    case 2: return -30;
    case 3: return -3;
    case 4: return -29;
    case 5: return -32;
    case 6: return -7;
    case 12: return -24;
    case 13: return -38;
    case 14: return -27;
    case 17: return -25;
    case 20: return -13;
    case 21: return -50;
    case 23: return -2;
    case 26: return -8;
    case 30: return -55;
    case 32: return -54;
    case 35: return -48;
    case 44: return -60;
    case 45: return -61;
    case 52: return -65;
    default: return -36;
    }
}

int mapPlatformErrorCode(const PlatformException& exception) noexcept {
    return mapPlatformErrorCode(exception.getKind());
}

SQLError::SQLError() : mBacktrace(std::make_shared<const Backtrace>()) {
    exceptionHook(this, "SQLError");
}

SQLError::SQLError(int code, const char* format, ...) : SQLError() {
    va_list args;
    va_start(args, format);
    try {
        mMessage.vformat(format, args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
    setCode(code);
}

SQLError::SQLError(int code, const String& message) : SQLError() {
    mMessage = message;
    setCode(code);
}

SQLError::SQLError(const PlatformException& exception) : SQLError() {
    mMessage = exception.getMessage();
    setCode(mapPlatformErrorCode(exception));
}

SQLError::SQLError(const SQLErrorRecord& record) : SQLError() {
    mMessage = record.text ? record.text : "";
    setCode(record.code);
}

SQLError::SQLError(const SQLError& other) noexcept
    : Kelvo::SQLException(other),
      Exception(other),
      mBacktrace(other.mBacktrace),
      mCode(other.mCode),
      mSqlState(other.mSqlState),
      mMessage(other.mMessage),
      mContext(other.mContext),
      mExtraText1(other.mExtraText1),
      mExtraText2(other.mExtraText2) {}

SQLError::~SQLError() = default;

void SQLError::setCode(int code) {
    mCode = code;
    mSqlState = sqlStateForCode(code);
}

const char* SQLError::getTrace(char* buffer, size_t size) const {
    return mBacktrace->print(buffer, size, 0);
}

const char* SQLError::getContext() const noexcept {
    return mContext.isEmpty() ? nullptr : mContext.getString();
}

void SQLError::setExtraTexts(const char* text1, const char* text2) {
    mExtraText1 = text1;
    mExtraText2 = text2;
}

void SQLError::setContext(const String& context) { mContext = context; }

}  // namespace SQLEngine
