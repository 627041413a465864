// SQLEngine::SQLError, and the maps from error codes and platform kinds to SQL codes and SQLSTATEs.
#include "Foundation/SQLError.h"
#include "Foundation/ScopeGuard.h"

#include <cstdarg>

Kelvo::SQLException::~SQLException() = default;

namespace SQLEngine {

namespace {

// The two code lists together hold each code from -65 to -1 exactly once: the
// generated switch below rejects a repeated code, this count a missing one.
constexpr int listedCodesInRange = 0
#define KELVO_COUNT_NAMED(name, code, sqlState) +((code) >= -65 && (code) <= -1)
#define KELVO_COUNT_OTHER(code, sqlState) +((code) >= -65 && (code) <= -1)
    KELVO_SQL_ERROR_CODES(KELVO_COUNT_NAMED) KELVO_OTHER_SQL_ERROR_CODES(KELVO_COUNT_OTHER);
#undef KELVO_COUNT_NAMED
#undef KELVO_COUNT_OTHER
// Counts every entry, in range or not; together with the in-range count this means no listed code
// falls outside -65..-1.
constexpr int listedCodes = 0
#define KELVO_COUNT_NAMED(name, code, sqlState) +1
#define KELVO_COUNT_OTHER(code, sqlState) +1
    KELVO_SQL_ERROR_CODES(KELVO_COUNT_NAMED) KELVO_OTHER_SQL_ERROR_CODES(KELVO_COUNT_OTHER);
#undef KELVO_COUNT_NAMED
#undef KELVO_COUNT_OTHER
// If an entry for -66 were added, listedCodes would become 66 and compilation would fail. If the
// entry for -12 were dropped, both counts would be 64 and it would fail too.
static_assert(listedCodesInRange == 65 && listedCodes == 65, "codes -65..-1, each listed once");

}  // namespace

// Both lists expand into case labels, so a code listed twice is a duplicate case and does not
// compile. Any code not listed, including 0 and every positive code, takes the default.
const char* sqlStateForCode(int code) noexcept {
    switch (code) {
#define KELVO_STATE_CASE_NAMED(name, code, sqlState) \
    case code: \
        return sqlState;
#define KELVO_STATE_CASE_OTHER(code, sqlState) \
    case code: \
        return sqlState;
        KELVO_SQL_ERROR_CODES(KELVO_STATE_CASE_NAMED)
        KELVO_OTHER_SQL_ERROR_CODES(KELVO_STATE_CASE_OTHER)
#undef KELVO_STATE_CASE_NAMED
#undef KELVO_STATE_CASE_OTHER
    default:
        return "HY000";
    }
}

// Named kinds return the SqlCode constant their entry names, the others return the literal code
// from their entry. A kind in neither list becomes SqlCode::PlatformError.
int mapPlatformErrorCode(int kind) noexcept {
    switch (kind) {
#define KELVO_KIND_CASE_NAMED(name, kind, codeName) \
    case kind: \
        return SqlCode::codeName;
#define KELVO_KIND_CASE_OTHER(kind, code) \
    case kind: \
        return code;
        KELVO_PLATFORM_KINDS(KELVO_KIND_CASE_NAMED)
        KELVO_OTHER_PLATFORM_KINDS(KELVO_KIND_CASE_OTHER)
#undef KELVO_KIND_CASE_NAMED
#undef KELVO_KIND_CASE_OTHER
    default:
        return SqlCode::PlatformError;
    }
}

int mapPlatformErrorCode(const PlatformException& exception) noexcept {
    return mapPlatformErrorCode(exception.getKind());
}

// Every constructor except the copy constructor delegates here. So the stack is captured once, and
// exceptionHook runs once per newly raised error, never for a copy.
SQLError::SQLError() : mBacktrace(std::make_shared<const Backtrace>()) {
    exceptionHook(this, "SQLError");
}

// The ScopeExit ends the argument list even when vformat throws. setCode comes last so the
// SQLSTATE matches the stored code.
SQLError::SQLError(int code, const char* format, ...) : SQLError() {
    va_list args;
    va_start(args, format);
    ScopeExit endArgs([&] { va_end(args); });
    mMessage.vformat(format, args);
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

// A null text is stored as an empty message rather than dereferenced.
SQLError::SQLError(const SQLErrorRecord& record) : SQLError() {
    mMessage = record.text ? record.text : "";
    setCode(record.code);
}

// A copy shares the original's backtrace and does not call exceptionHook, so copying while an
// exception propagates neither walks the stack again nor reports the error twice.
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

// Assigning mCode alone would leave mSqlState stale. For example, setCode(1) stores 1 and "HY000",
// because the static assertion confines every listed code to -65..-1.
void SQLError::setCode(int code) {
    mCode = code;
    mSqlState = sqlStateForCode(code);
}

const char* SQLError::getTrace(char* buffer, size_t size) const {
    return mBacktrace->print(buffer, size, 0);
}

// An empty context is reported as null, so a caller tests for absence with a null check.
const char* SQLError::getContext() const noexcept {
    return mContext.isEmpty() ? nullptr : mContext.getString();
}

void SQLError::setExtraTexts(const char* text1, const char* text2) {
    mExtraText1 = text1;
    mExtraText2 = text2;
}

void SQLError::setContext(const String& context) {
    mContext = context;
}

}  // namespace SQLEngine
