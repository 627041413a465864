// Kelvo_Lob: the bytes of a large object: a block of its own, or the bytes
// a caller gave it, which stay the caller's.
#include "CDriver/KelvoLob.h"

#include <climits>
#include <cstring>

#include "CDriver/CDriver.h"
#include "Foundation/Exception.h"
#include "Foundation/SQLError.h"
#include "Foundation/StringClass.h"
#include "Foundation/SyncObject.h"
#include "Types/Value.h"

using CDriver::Blame;

namespace {

struct LobState {
    int32_t kind;  // KELVO_LOB_CHARACTER, else bytes
    // The large object's own block, from the last fill; kept until the next
    // fill or the end, also while data is a caller's (which may lie in it).
    CDriver::OwnedBlock<char> block;
    const char* data = nullptr;    // the contents: the block, or the bytes a caller gave
    int64_t length = 0;            // bytes in data, without a closing NUL
    Kelvo_Connection* connection;  // named in the large object's error records
    SyncObject lock;               // made with the large object, for its users

    LobState(Kelvo_Connection* c, int32_t k) : kind(k), connection(c) {}
};

LobState* stateOf(Kelvo_Lob* self) {
    return self ? static_cast<LobState*>(self->state) : nullptr;
}

int64_t getLength(Kelvo_Lob* self) {
    LobState* state = stateOf(self);
    return state ? state->length : 0;
}

const char* getData(Kelvo_Lob* self) {
    LobState* state = stateOf(self);
    return state ? state->data : nullptr;
}

// Replaces the contents by a new block of its own: a copy of length bytes,
// NUL-terminated; the earlier block is freed.
void replaceData(LobState* state, const char* data, uint64_t length) {
    if (length > INT32_MAX)
        throw PlatformException(PlatformKind::Conversion,
                                "Overflow while converting size_t to int32");
    CDriver::OwnedBlock<char> copy(
        static_cast<char*>(CDriver::allocate(static_cast<size_t>(length) + 1)));
    if (length > 0)
        std::memcpy(copy.get(), data, static_cast<size_t>(length));
    copy.get()[length] = 0;
    state->block = std::move(copy);
    state->data = state->block.get();
    state->length = static_cast<int64_t>(length);
}

// The caller's bytes become the contents as they are, not copied: the caller
// keeps them while the large object is used and frees them itself. The own
// block stays until the next fill or the end, so bytes in it may be given.
int32_t setData(Kelvo_Lob* self, const void* data, int64_t length) {
    LobState* state = stateOf(self);
    if (!state) {
        CDriver::record(CDriverErrors::Id::NullHandle, Blame{}, "Kelvo_Lob::setData");
        return CDriver::codeOf(CDriverErrors::Id::NullHandle);
    }
    Blame blame{state->connection, nullptr};
    if (length < 0 || (!data && length > 0)) {
        CDriver::record(CDriverErrors::Id::NullOutputPointer, blame, "Kelvo_Lob::setData");
        return CDriver::codeOf(CDriverErrors::Id::NullOutputPointer);
    }
    state->data = static_cast<const char*>(data);
    state->length = length;
    return 0;
}

int32_t getKind(Kelvo_Lob* self) {
    LobState* state = stateOf(self);
    return state ? state->kind : 0;
}

}  // namespace

int32_t _Kelvo_Lob_fillFromValue(Kelvo_Lob* lob, const Value& value, SQLContext* context) noexcept {
    LobState* state = stateOf(lob);
    if (!state)
        return CDriver::codeOf(CDriverErrors::Id::NullHandle);
    try {
        const char* bytes = nullptr;
        uint64_t length = 0;
        String holder;
        if (state->kind == KELVO_LOB_CHARACTER)
            length = value.getText(&bytes, &holder, context, false);
        else
            length = value.getBinary(&bytes);
        replaceData(state, bytes, length);
        return 0;
    } catch (const SQLEngine::SQLError&) {
        return CDriver::recordCurrentException(Blame{state->connection, nullptr});
    } catch (...) {
        // Whatever else went wrong (the platform, memory) is SqlCode::InternalError with its text.
        return CDriver::recordCurrentExceptionAs(SqlCode::InternalError,
                                                 Blame{state->connection, nullptr});
    }
}

extern "C" {

Kelvo_Lob* Kelvo_Lob_create(Kelvo_Connection* connection, int32_t kind) {
    return CDriver::guardValue<Kelvo_Lob*>(nullptr, Blame{connection, nullptr}, [&] {
        CDriver::OwnedBlock<Kelvo_Lob> handle(CDriver::allocateHandle<Kelvo_Lob>());
        *handle = Kelvo_Lob{CDriver::createState<LobState>(connection, kind), getLength, getData,
                            setData, getKind};
        return handle.release();
    });
}

void Kelvo_Lob_free(Kelvo_Lob* lob) {
    if (!lob)
        return;
    CDriver::destroyState(stateOf(lob));
    Kelvo_free(lob);
}

}  // extern "C"
