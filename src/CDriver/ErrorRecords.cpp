// The per-thread last-error records, the process-wide error callback, the
// library's allocator pair and the mapping of exceptions to statuses.
#include <pthread.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "CDriver/CDriver.h"
#include "Foundation/Exception.h"
#include "Foundation/SQLError.h"
#include "Foundation/ScopeGuard.h"

namespace {

// The thread-local slot of the error handles. A thread's handle and record
// are freed by the key's destructor when the thread ends.
pthread_key_t errorKey;
// Guards createErrorKey, so the key is made once however many threads record at the same time.
pthread_once_t errorKeyOnce = PTHREAD_ONCE_INIT;
// False until the key exists and again after deleteErrorKey; while false, threadErrorHandle
// returns null and failures are returned but not recorded.
bool errorKeyReady = false;

// Process-wide and shared by all threads; read once per recording.
std::atomic<Kelvo_ErrorCallback> errorCallback{nullptr};
// Allocations left before the injected failure; 0 or less means no fault.
std::atomic<int> allocationsUntilFailure{0};

// Runs at thread exit with the thread's non-null value, freeing the record before the handle that
// points to it.
void freeErrorHandle(void* value) {
    auto* handle = static_cast<Kelvo_Error*>(value);
    Kelvo_free(handle->record);
    Kelvo_free(handle);
}

void createErrorKey() {
    errorKeyReady = pthread_key_create(&errorKey, freeErrorHandle) == 0;
}

// The process is unloading the library: later thread ends must not call into it.
__attribute__((destructor)) void deleteErrorKey() {
    // Clearing the flag first also stops any later threadErrorHandle from using the deleted key.
    if (errorKeyReady) {
        errorKeyReady = false;
        pthread_key_delete(errorKey);
    }
}

// Emptying the first byte of each text is enough, since the getters report an empty field as null.
void clearRecord(Kelvo_ErrorRecord* record) {
    record->code = 0;
    record->connection = nullptr;
    record->statement = nullptr;
    record->message[0] = 0;
    record->detail[0] = 0;
    record->sqlState[0] = 0;
}

// An empty field reads as null, so a caller never sees "" for an absent message, detail or
// SQLSTATE.
const char* nonEmpty(const char* text) {
    return *text ? text : nullptr;
}

// These getters are stored as function pointers in each handle; a null handle gives 0 or null.
int32_t getCode(Kelvo_Error* self) {
    return self ? self->record->code : 0;
}
Kelvo_Connection* getConnection(Kelvo_Error* self) {
    return self ? self->record->connection : nullptr;
}
Kelvo_Statement* getStatement(Kelvo_Error* self) {
    return self ? self->record->statement : nullptr;
}
const char* getMessage(Kelvo_Error* self) {
    return self ? nonEmpty(self->record->message) : nullptr;
}
const char* getDetail(Kelvo_Error* self) {
    return self ? nonEmpty(self->record->detail) : nullptr;
}
const char* getSqlState(Kelvo_Error* self) {
    return self ? nonEmpty(self->record->sqlState) : nullptr;
}

// The calling thread's handle, made on first use; null when there is no
// memory for it (the failure is then returned but not recorded).
Kelvo_Error* threadErrorHandle() noexcept {
    pthread_once(&errorKeyOnce, createErrorKey);
    if (!errorKeyReady)
        return nullptr;
    if (auto* handle = static_cast<Kelvo_Error*>(pthread_getspecific(errorKey)))
        return handle;
    auto* handle = static_cast<Kelvo_Error*>(Kelvo_alloc(sizeof(Kelvo_Error)));
    auto* record = static_cast<Kelvo_ErrorRecord*>(Kelvo_alloc(sizeof(Kelvo_ErrorRecord)));
    // Either allocation may have failed; both are freed, since std::free accepts null.
    if (!handle || !record) {
        Kelvo_free(handle);
        Kelvo_free(record);
        return nullptr;
    }
    clearRecord(record);
    *handle = Kelvo_Error{record,     getCode,   getConnection, getStatement,
                          getMessage, getDetail, getSqlState};
    // If the slot cannot be set the handle is freed at once, because the key's destructor would
    // never see it.
    if (pthread_setspecific(errorKey, handle) != 0) {
        freeErrorHandle(handle);
        return nullptr;
    }
    return handle;
}

void copyCut(char* target, size_t capacity, const char* text) {
    // Reads at most capacity - 1 bytes, so text need not end inside the buffer; with capacity 4
    // and "abcdef" the target holds "abc". Capacity must be at least 1.
    size_t length = strnlen(text, capacity - 1);
    std::memcpy(target, text, length);
    target[length] = 0;
}

int32_t recordv(int32_t code, CDriver::Blame blame, const char* detail, const char* sqlState,
                const char* format, va_list arguments) {
    Kelvo_Error* handle = threadErrorHandle();
    if (!handle)
        return code;
    Kelvo_ErrorRecord* record = handle->record;
    // Cleared first so no detail or SQLSTATE from an earlier failure survives a call that passes
    // null for it.
    clearRecord(record);
    record->code = code;
    record->connection = blame.connection;
    record->statement = blame.statement;
    if (format)
        std::vsnprintf(record->message, sizeof(record->message) - 1, format, arguments);
    if (detail)
        copyCut(record->detail, sizeof(record->detail), detail);
    // Goes through the public setter, which finds the same handle; a null sqlState leaves the
    // field as just cleared.
    Kelvo_Error_setSqlState(sqlState);
    // When a callback is registered, its result, not code, is what every recording function
    // returns.
    if (Kelvo_ErrorCallback callback = errorCallback.load())
        return callback(handle);
    return code;
}

}  // namespace

extern "C" {

void* Kelvo_alloc(size_t size) {
    int countdown = allocationsUntilFailure.load(std::memory_order_relaxed);
    // The relaxed load skips the decrement while the fault is off. After failAllocation(3) the
    // decrements return 3 and 2 (both allocate), then 1 (null); the counter is then 0 and later
    // calls allocate.
    if (countdown > 0 && allocationsUntilFailure.fetch_sub(1) == 1)
        return nullptr;
    return std::malloc(size);
}

void Kelvo_free(void* block) {
    std::free(block);
}

// Returns the handle even when nothing has been recorded (code 0); null only when the handle
// cannot be made.
Kelvo_Error* Kelvo_Error_getLastErrorInfo(void) {
    return threadErrorHandle();
}

// The handle stays; only its fields are emptied.
void Kelvo_Error_clearLastErrorInfo(void) {
    if (Kelvo_Error* handle = threadErrorHandle())
        clearRecord(handle->record);
}

// Applies to all threads; null removes the callback.
void Kelvo_Error_registerCallback(Kelvo_ErrorCallback callback) {
    errorCallback.store(callback);
}

// A null state leaves the current field untouched.
void Kelvo_Error_setSqlState(const char* sqlState) {
    if (!sqlState)
        return;
    if (Kelvo_Error* handle = threadErrorHandle())
        copyCut(handle->record->sqlState, sizeof(handle->record->sqlState), sqlState);
}

int32_t Kelvo_setLastErrorInfo(int32_t code, Kelvo_Connection* connection,
                               Kelvo_Statement* statement, const char* detail, const char* sqlState,
                               const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    int32_t result =
        recordv(code, CDriver::Blame{connection, statement}, detail, sqlState, format, arguments);
    va_end(arguments);
    return result;
}

}  // extern "C"

namespace CDriverErrors {

const Entry& entry(Id id) noexcept {
    static const Entry entries[] = {
#define KELVO_C_ERROR_ENTRY(name, code, state, text) {code, state, text},
        KELVO_C_ERRORS(KELVO_C_ERROR_ENTRY)
#undef KELVO_C_ERROR_ENTRY
    };
    return entries[static_cast<int>(id)];
}

}  // namespace CDriverErrors

namespace CDriver {

// The variadic arguments must match the row's format, such as one C string for NullOutputPointer.
int32_t record(CDriverErrors::Id id, Blame blame, ...) noexcept {
    const CDriverErrors::Entry& fixed = CDriverErrors::entry(id);
    va_list arguments;
    va_start(arguments, blame);
    int32_t result = recordv(fixed.code, blame, nullptr, fixed.sqlState, fixed.format, arguments);
    va_end(arguments);
    return result;
}

int32_t recordFormat(int32_t code, Blame blame, const char* sqlState, const char* format,
                     ...) noexcept {
    va_list arguments;
    va_start(arguments, format);
    ScopeExit end([&] { va_end(arguments); });
    return recordv(code, blame, nullptr, sqlState, format, arguments);
}

// The caller owns arguments and must call va_end after this returns.
int32_t recordFormatV(int32_t code, Blame blame, const char* sqlState, const char* format,
                      va_list arguments) noexcept {
    return recordv(code, blame, nullptr, sqlState, format, arguments);
}

// Passing the text through "%s" copies any percent signs literally; null text leaves the message
// empty, which reads back as null.
void recordText(int32_t code, Blame blame, const char* sqlState, const char* text) noexcept {
    Kelvo_setLastErrorInfo(code, blame.connection, blame.statement, nullptr, sqlState, "%s",
                           text ? text : "");
}

int32_t recordCurrentException(Blame blame, int32_t otherCode) noexcept {
    try {
        // Rethrows the exception in flight to dispatch on its type, so this must run inside a
        // catch block. Handlers are tried in order: bad_alloc comes before std::exception because
        // it derives from it.
        throw;
    } catch (const SQLEngine::SQLError& error) {
        recordText(error.getSqlcode(), blame, error.getSQLState(), error.getText());
        return error.getSqlcode();
    } catch (const PlatformException& exception) {
        // A reply that does not decode is the engine's data at fault, not
        // the platform: a positive kind would read as success to a caller
        // testing for a negative status.
        int kind = exception.getKind();
        if (kind == PlatformKind::MalformedData || kind == PlatformKind::BufferOverrun)
            return recordAsSqlError(exception, blame);
        recordText(kind, blame, nullptr, exception.getMessage());
        return kind;
    } catch (const Exception& exception) {
        recordText(otherCode, blame, nullptr, exception.getMessage());
        return otherCode;
    } catch (const std::bad_alloc&) {
        // The table's code is returned rather than record's result, so a callback's result does
        // not change this status.
        record(CDriverErrors::Id::OutOfMemory, blame);
        return codeOf(CDriverErrors::Id::OutOfMemory);
    } catch (const std::exception& exception) {
        recordText(otherCode, blame, nullptr, exception.what());
        return otherCode;
    } catch (...) {
        record(CDriverErrors::Id::UnknownException, blame);
        return codeOf(CDriverErrors::Id::UnknownException);
    }
}

// The status is always code; bad_alloc and unknown exceptions take only the table's text here, not
// its code.
int32_t recordCurrentExceptionAs(int32_t code, Blame blame) noexcept {
    try {
        throw;
    } catch (const Exception& exception) {
        recordText(code, blame, nullptr, exception.getMessage());
    } catch (const std::bad_alloc&) {
        // The OutOfMemory format has no conversions, so it serves as plain text.
        recordText(code, blame, nullptr, CDriverErrors::entry(CDriverErrors::Id::OutOfMemory).format);
    } catch (const std::exception& exception) {
        recordText(code, blame, nullptr, exception.what());
    } catch (...) {
        recordText(code, blame, nullptr,
                   CDriverErrors::entry(CDriverErrors::Id::UnknownException).format);
    }
    return code;
}

int32_t recordAsSqlError(const PlatformException& exception, Blame blame) noexcept {
    int32_t code = SQLEngine::mapPlatformErrorCode(exception);
    recordText(code, blame, SQLEngine::sqlStateForCode(code), exception.getMessage());
    return code;
}

// Any null from Kelvo_alloc, injected ones included, becomes bad_alloc, which the guards record as
// OutOfMemory.
void* allocate(size_t size) {
    void* block = Kelvo_alloc(size);
    if (!block)
        throw std::bad_alloc();
    return block;
}

// Reads exactly length bytes and adds the terminator, so ("abcdef", 3) gives "abc".
char* copyText(const char* text, size_t length) {
    char* copy = static_cast<char*>(allocate(length + 1));
    std::memcpy(copy, text, length);
    copy[length] = 0;
    return copy;
}

// Null returns null without allocating; "" gives a one-byte block.
char* copyText(const char* text) {
    return text ? copyText(text, std::strlen(text)) : nullptr;
}

}  // namespace CDriver

namespace CDriverTesting {

// Zero or a negative nth never fails, since Kelvo_alloc only counts down from a positive value.
void failAllocation(int nth) noexcept {
    allocationsUntilFailure.store(nth);
}

}  // namespace CDriverTesting
