#pragma once
// What every C entry point of the library stands on: the failure recording
// of the calling thread, the one guard that keeps exceptions inside the
// library, and allocation of handles and private state through Kelvo_alloc.

#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "CDriver/CDriverErrors.h"
#include "kelclient.h"

class PlatformException;

namespace CDriver {

// Whom a failure belongs to, as the thread's record names it.
struct Blame {
    Kelvo_Connection* connection = nullptr;
    Kelvo_Statement* statement = nullptr;
};

// Records a fixed failure of the table; returns what Kelvo_setLastErrorInfo
// returns (the callback's result when one is registered, else the code).
int32_t record(CDriverErrors::Id id, Blame blame, ...) noexcept;
// The code of a fixed failure.
inline int32_t codeOf(CDriverErrors::Id id) noexcept {
    return CDriverErrors::entry(id).code;
}
// Records a failure with its own code, SQLSTATE (or null) and text.
void recordText(int32_t code, Blame blame, const char* sqlState, const char* text) noexcept;
// Records a failure whose message is formatted straight into the record
// (cut only at the record's own size); returns what recordText's recording
// returns.
int32_t recordFormat(int32_t code, Blame blame, const char* sqlState, const char* format, ...) noexcept
    __attribute__((format(printf, 4, 5)));
int32_t recordFormatV(int32_t code, Blame blame, const char* sqlState, const char* format,
                      va_list arguments) noexcept;

// Called inside a catch block: records the exception in flight and returns
// its status: an SQLError its code, a PlatformException its kind (wire data
// that does not decode: its SQL error, as recordAsSqlError), anything else
// `otherCode`.
int32_t recordCurrentException(Blame blame, int32_t otherCode = SqlCode::InvalidValue) noexcept;
// Called inside a catch block: records the exception in flight with `code`
// and the exception's text; returns code.
int32_t recordCurrentExceptionAs(int32_t code, Blame blame) noexcept;
// Records a PlatformException as the SQL error its kind maps to, with that
// code's SQLSTATE, and returns the (negative) code.
int32_t recordAsSqlError(const PlatformException& exception, Blame blame) noexcept;

// The one guard of every C entry point that returns a status.
template <typename Body>
int32_t guardStatus(Blame blame, Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        return recordCurrentException(blame);
    }
}

// The guard of entry points that return a value: `failure` when anything is thrown.
template <typename T, typename Body>
T guardValue(T failure, Blame blame, Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        recordCurrentException(blame);
        return failure;
    }
}

// The guard of entry points that return nothing.
template <typename Body>
void guardVoid(Blame blame, Body&& body) noexcept {
    try {
        body();
    } catch (...) {
        recordCurrentException(blame);
    }
}

// Kelvo_alloc that throws std::bad_alloc instead of returning null, so a
// create function under a guard records the failure and returns null.
void* allocate(size_t size);

// Deleter for a std::unique_ptr over a block from Kelvo_alloc that is not
// handed out yet: a create function that fails half-way gives it back.
struct KelvoFree {
    void operator()(void* block) const noexcept { Kelvo_free(block); }
};
template <typename Block>
using OwnedBlock = std::unique_ptr<Block, KelvoFree>;

// A zeroed handle record.
template <typename Handle>
Handle* allocateHandle() {
    static_assert(std::is_trivially_copyable_v<Handle>);
    return static_cast<Handle*>(std::memset(allocate(sizeof(Handle)), 0, sizeof(Handle)));
}

// Private state: a C++ object in a block from Kelvo_alloc.
template <typename State, typename... Arguments>
State* createState(Arguments&&... arguments) {
    OwnedBlock<void> block(allocate(sizeof(State)));
    State* state = new (block.get()) State(std::forward<Arguments>(arguments)...);
    block.release();  // the state owns it now
    return state;
}

template <typename State>
void destroyState(State* state) noexcept {
    if (state) {
        state->~State();
        Kelvo_free(state);
    }
}

// A NUL-terminated copy in a block from Kelvo_alloc; null stays null.
char* copyText(const char* text);
char* copyText(const char* text, size_t length);

}  // namespace CDriver

// Test seam: the n-th Kelvo_alloc from now (1 = the next) returns null; 0
// turns the fault off.
namespace CDriverTesting {
void failAllocation(int nth) noexcept;
}
