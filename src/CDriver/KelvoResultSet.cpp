// Kelvo_ResultSet and Kelvo_ResultSetMetaData: a forward-only cursor over
// rows the engine sends in batches, and the descriptions of its columns.
#include "CDriver/KelvoResultSet.h"

#include <climits>
#include <cstdarg>
#include <cstring>
#include <memory>
#include <vector>

#include "CDriver/CDriver.h"
#include "CDriver/KelvoConnection.h"
#include "CDriver/KelvoLob.h"
#include "CDriver/KelvoRemI18n.h"
#include "CDriver/KelvoRemMessage.h"
#include "CDriver/KelvoStatement.h"
#include "Foundation/AsciiCase.h"
#include "Foundation/Exception.h"
#include "Foundation/SQLError.h"
#include "Foundation/ScopeGuard.h"
#include "Foundation/StringClass.h"
#include "Foundation/Sync.h"
#include "Foundation/SyncObject.h"
#include "Foundation/Thread.h"
#include "Remote/Protocol.h"
#include "Remote/RemMessage.h"
#include "Remote/RemResultSetMetaData.h"
#include "Types/DateTimeBase.h"
#include "Types/SQLContext.h"
#include "Types/TypeUtil.h"
#include "Types/Value.h"

using CDriver::Blame;

namespace {

using MessageHolder = Kelvo_RemMessageHolder;

// A large object handed out for one column of the current row, keyed by column and kind. getLob
// returns the same Kelvo_Lob again for a repeated pair. forgetRow drops the entries but never
// frees the objects, because the caller holds them.
struct LobEntry {
    int32_t column;
    int32_t kind;
    Kelvo_Lob* lob;  // the caller's; remembered for the current row only
};

// One column's text for the current row, made on the first string read and returned unchanged by
// later reads of that column. The pointer stays valid until forgetRow frees it: on the next call
// to next, or when the result set is destroyed.
struct CachedText {
    char* text = nullptr;  // Kelvo_alloc'ed, or null when not made for this row
    int64_t length = 0;    // bytes, without the NUL
};

// The state behind one Kelvo_ResultSet handle. When the result set is made from a reply,
// columnName, values and cachedStrings each hold numberColumns entries. Without a reply all three
// are empty and numberColumns is 0.
struct ResultSetState {
    int32_t numberColumns = 0;
    std::vector<String> columnName;  // as received (UTF-8)
    Kelvo_Connection* connection;
    // next returns 1 at once while this is 0, and closeOnEngine sets it to 0 before it sends the
    // close request.
    int32_t handle;  // 0 once closed, or for an empty result set
    int32_t useCount = 1;
    // The first _Kelvo_ResultSet_handOut reuses the creation use. Only later hand-outs add to
    // useCount.
    bool handedOut = false;               // the use it was made with went to a caller
    Kelvo_Statement* statement = nullptr;  // keeps it as its last result; told when it goes
    // Set by each successful locate, so wasNull reports the last value a getter reached.
    bool valueWasNull = false;
    bool eof = false;
    bool onRow = false;                          // the last next returned 0: values is a row
    std::unique_ptr<Value[]> values;             // the current row; point into pendingRecords
    std::vector<CachedText> cachedStrings;       // texts made for the current row
    Kelvo_RemMessage* pendingRecords = nullptr;  // the reply whose rows are being read
    Kelvo_ResultSetMetaData* metaData = nullptr;
    std::vector<LobEntry> lobs;
    SyncObject lock;

    ResultSetState(Kelvo_Connection* c, int32_t h) : connection(c), handle(h) {}
    // forgetRow runs first to free the row's texts. releaseRows then clears the values before the
    // reply they point into is released. The metadata, which this result set owns, is freed last.
    ~ResultSetState() {
        forgetRow();
        releaseRows();
        _Kelvo_ResultSetMetaData_free(metaData);
    }
    // No row is current any more: its texts go, its large objects stay the caller's.
    void forgetRow() noexcept {
        // Getters fail with NoCurrentRow until next reads another row.
        onRow = false;
        for (CachedText& cached : cachedStrings) {
            Kelvo_free(cached.text);
            cached = CachedText{};
        }
        lobs.clear();
    }
    // The values point into the reply: they are cleared before it goes.
    void releaseRows() noexcept {
        // With no columns, values is null and the loop never runs.
        for (int32_t i = 0; i < numberColumns; ++i)
            values[i].clear();
        // Releasing a null message does nothing, so this is called whether or not a reply is held.
        _Kelvo_RemMessage_release(pendingRecords);
        pendingRecords = nullptr;
    }
};

// A null handle yields null state. Callers then return SqlCode::InternalError without recording
// anything, since no connection is known to blame.
ResultSetState* stateOf(Kelvo_ResultSet* self) {
    return self ? static_cast<ResultSetState*>(self->state) : nullptr;
}

// Records SqlCode::InvalidValue with a formatted text against the connection, if one is known, and
// returns that code so a caller can write return invalid(...). The ScopeExit calls va_end even if
// recording throws.
__attribute__((format(printf, 2, 3))) int32_t invalid(ResultSetState* state, const char* format,
                                                       ...) {
    va_list arguments;
    va_start(arguments, format);
    ScopeExit end([&] { va_end(arguments); });
    CDriver::recordFormatV(SqlCode::InvalidValue,
                           Blame{state ? state->connection : nullptr, nullptr}, nullptr, format,
                           arguments);
    return SqlCode::InvalidValue;
}

// The value of a column of the current row, or null after recording SqlCode::InvalidValue.
Value* locate(ResultSetState* state, int32_t column) {
    // Columns are numbered from 1. With 3 columns, 0 and 4 are rejected and 1 to 3 are accepted.
    if (column < 1 || column > state->numberColumns) {
        invalid(state, "invalid column index number '%d'", column);
        return nullptr;
    }
    // There is no row before the first next, after next returns 1, and after a failed next.
    if (!state->onRow) {
        CDriver::record(CDriverErrors::Id::NoCurrentRow, Blame{state->connection, nullptr});
        return nullptr;
    }
    Value* value = &state->values[column - 1];
    // valueWasNull changes only on success. A failed lookup leaves the previous answer.
    state->valueWasNull = value->getType() == Type::Null;
    return value;
}

// Compares names with ASCII case ignored and returns the first match. With duplicate names the
// lowest column number wins. A null name is looked up as the empty text. Returns 0 after recording
// when nothing matches.
int32_t columnByName(ResultSetState* state, const char* name) {
    for (int32_t i = 0; i < state->numberColumns; ++i)
        if (AsciiCase::equal(state->columnName[i].getString(), name ? name : ""))
            return i + 1;
    invalid(state, "invalid ResultSet column name \"%s\"", name ? name : "");
    return 0;
}

// A getter: the out-pointer check, the column, then the conversion under the guard.
template <typename Out, typename Convert>
int32_t getter(Kelvo_ResultSet* self, int32_t column, Out* out, const char* pointerText,
               Convert&& convert) {
    // The order of checks fixes which error a caller sees. A null handle comes first, then a null
    // out-pointer, then the column. *out is written only when the conversion returns.
    ResultSetState* state = stateOf(self);
    if (!state)
        return SqlCode::InternalError;
    if (!out)
        return invalid(state, "%s", pointerText);
    return CDriver::guardStatus(Blame{state->connection, nullptr}, [&] {
        Value* value = locate(state, column);
        if (!value)
            return SqlCode::InvalidValue;
        *out = convert(*value);
        return 0;
    });
}

// A by-name form: the out-pointer check, the name's column, then the by-number form.
template <typename Out, typename ByNumber>
int32_t forName(Kelvo_ResultSet* self, const char* name, Out* out, const char* pointerText,
                ByNumber&& byNumber) {
    // The out-pointer is checked before the name is looked up, so a null pointer is reported even
    // when the name is also wrong.
    ResultSetState* state = stateOf(self);
    if (!state)
        return SqlCode::InternalError;
    if (!out)
        return invalid(state, "%s", pointerText);
    int32_t column = columnByName(state, name);
    // A column of 0 means the name was not found and the error is already recorded.
    return column ? byNumber(column) : SqlCode::InvalidValue;
}

template <typename Out, typename Convert>
int32_t byName(Kelvo_ResultSet* self, const char* name, Out* out, const char* pointerText,
               Convert&& convert) {
    // getter checks the out-pointer again, which changes nothing here because forName has already
    // rejected a null one.
    return forName(self, name, out, pointerText,
                   [&](int32_t column) { return getter(self, column, out, pointerText, convert); });
}

SQLContext* contextOf(ResultSetState* state) {
    return _Kelvo_Connection_getSQLContext(state->connection);
}

// The conversions the typed getters pass to getter. asChar keeps only the value's byte, cast to
// char.
auto asBoolean = [](const Value& v) -> kelvo_bool_t { return v.getBoolean(); };
auto asShort = [](const Value& v) { return v.getSmallInt(0); };
auto asChar = [](const Value& v) { return static_cast<char>(v.getByte()); };
auto asDouble = [](const Value& v) { return v.getDouble(); };
auto asLong = [](const Value& v) { return v.getBigInt(0); };
auto asInt = [](const Value& v) { return v.getInteger(0); };

// These wrappers fill the function table that _Kelvo_ResultSet_create builds. The texts are the
// messages recorded for a null out-pointer.
int32_t getBoolean(Kelvo_ResultSet* s, int32_t c, kelvo_bool_t* o) {
    return getter(s, c, o, "invalid kelvo_bool_t pointer", asBoolean);
}
int32_t getShort(Kelvo_ResultSet* s, int32_t c, int16_t* o) {
    return getter(s, c, o, "invalid shortPtr", asShort);
}
int32_t getChar(Kelvo_ResultSet* s, int32_t c, char* o) {
    return getter(s, c, o, "invalid charPtr", asChar);
}
int32_t getDouble(Kelvo_ResultSet* s, int32_t c, double* o) {
    return getter(s, c, o, "invalid doublePtr", asDouble);
}
int32_t getLong(Kelvo_ResultSet* s, int32_t c, int64_t* o) {
    return getter(s, c, o, "invalid longPtr", asLong);
}
int32_t getInt(Kelvo_ResultSet* s, int32_t c, int32_t* o) {
    return getter(s, c, o, "invalid intPtr", asInt);
}
int32_t getBooleanByName(Kelvo_ResultSet* s, const char* c, kelvo_bool_t* o) {
    return byName(s, c, o, "invalid kelvo_bool_t pointer", asBoolean);
}
int32_t getShortByName(Kelvo_ResultSet* s, const char* c, int16_t* o) {
    return byName(s, c, o, "invalid shortPtr", asShort);
}
int32_t getCharByName(Kelvo_ResultSet* s, const char* c, char* o) {
    return byName(s, c, o, "invalid charPtr", asChar);
}
int32_t getDoubleByName(Kelvo_ResultSet* s, const char* c, double* o) {
    return byName(s, c, o, "invalid doublePtr", asDouble);
}
int32_t getLongByName(Kelvo_ResultSet* s, const char* c, int64_t* o) {
    return byName(s, c, o, "invalid longPtr", asLong);
}
int32_t getIntByName(Kelvo_ResultSet* s, const char* c, int32_t* o) {
    return byName(s, c, o, "invalid intPtr", asInt);
}

Kelvo_ResultSetMetaData* getMetaData(Kelvo_ResultSet* self);

// Only values of these types go through a non-UTF-8 converter; other types are formatted as text
// directly.
bool isCharacter(Type type) {
    return type == Type::String || type == Type::Char || type == Type::VarChar;
}

// The text of a column; its length is always its byte count, also when the
// text was made by an earlier call for the same row.
int32_t getStringWithLength(Kelvo_ResultSet* self, int32_t column, int64_t* length,
                            const char** text) {
    // *text and *length are cleared before any lookup, so every failure leaves null and 0. The
    // text is made once per column and row and then served from cachedStrings. A non-UTF-8
    // converter turns character values into the client encoding. Any other value is formatted,
    // padded to the declared scale where its own scale is smaller.
    ResultSetState* state = stateOf(self);
    if (!state)
        return SqlCode::InternalError;
    if (!text)
        return invalid(state, "invalid strPtr");
    *text = nullptr;
    if (length)
        *length = 0;
    Value* value = locate(state, column);
    if (!value)
        return SqlCode::InvalidValue;
    // Safe to index because locate has already checked the column against numberColumns.
    CachedText& cached = state->cachedStrings[column - 1];
    if (!cached.text) {
        int32_t status = CDriver::guardStatus(Blame{state->connection, nullptr}, [&] {
            Kelvo_RemI18n* converter = _Kelvo_Connection_getConverter(state->connection);
            // The raw bytes are taken with getText because the converter works on the database
            // encoding, not on the formatted text.
            if (converter && !converter->isUtf8(converter) && isCharacter(value->getType())) {
                String utf8;
                const char* bytes = nullptr;
                uint64_t size = value->getText(&bytes, &utf8, contextOf(state), false);
                // The converter takes an int32 length, so a larger size is thrown as a conversion
                // error before the cast.
                if (size > INT32_MAX)
                    throw PlatformException(PlatformKind::Conversion,
                                            "Overflow while converting size_t to int32");
                int32_t converted = 0;
                char* local = converter->fromDatabase(converter, bytes, static_cast<int32_t>(size),
                                                      &converted, nullptr);
                // The cache stays empty, so a later call tries the conversion again.
                if (!local)
                    return SqlCode::CharacterConversionFailed;  // recorded by the converter
                cached = CachedText{local, converted};
                return 0;
            }
            String out;
            const char* made = nullptr;
            // A null value needs no scale. Only a non-null one may trigger the metadata request
            // that getMetaData sends the first time it is asked.
            Kelvo_ResultSetMetaData* meta =
                value->getType() == Type::Null ? nullptr : getMetaData(self);
            int32_t declared = meta ? meta->getScale(meta, column) : 0;
            // Worked case: declared scale 2 and value scale 0 ask getDecimalString for 2 more
            // digits. When the value's scale is at least the declared one, or no metadata is
            // available, getString formats the value as it is.
            if (meta && value->getScale() < declared)
                made = value->getDecimalString(&out, declared - value->getScale(), contextOf(state),
                                               false);
            else
                made = value->getString(&out, contextOf(state), false);
            // The text's own length: a NUL inside a value is part of it.
            size_t size = !made ? 0 : made == out.getString() ? out.length() : std::strlen(made);
            if (size > INT32_MAX)
                throw PlatformException(PlatformKind::Conversion,
                                        "Overflow while converting size_t to int32");
            // The copy has exactly size bytes plus the terminator that length leaves out.
            cached =
                CachedText{CDriver::copyText(made ? made : "", size), static_cast<int64_t>(size)};
            return 0;
        });
        // On failure nothing is cached, and the recorded error stands.
        if (status != 0)
            return status;
    }
    *text = cached.text;
    if (length)
        *length = cached.length;
    return 0;
}

// The same as getStringWithLength when the caller needs no length.
int32_t getString(Kelvo_ResultSet* self, int32_t column, const char** text) {
    return getStringWithLength(self, column, nullptr, text);
}

int32_t getStringByName(Kelvo_ResultSet* self, const char* name, const char** text) {
    return forName(self, name, text, "invalid strPtr", [&](int32_t column) {
        return getStringWithLength(self, column, nullptr, text);
    });
}

int32_t getStringWithLengthByName(Kelvo_ResultSet* self, const char* name, int64_t* length,
                                  const char** text) {
    return forName(self, name, text, "invalid strPtr",
                   [&](int32_t column) { return getStringWithLength(self, column, length, text); });
}

// The cached handles are searched before locate. A repeat for the same column and kind returns the
// earlier object without creating a new one and without updating wasNull. The entries exist only
// for the current row.
int32_t getLob(Kelvo_ResultSet* self, int32_t column, int32_t kind, Kelvo_Lob** out) {
    ResultSetState* state = stateOf(self);
    if (!state)
        return SqlCode::InternalError;
    if (!out)
        return invalid(state, "invalid Kelvo_Lob pointer");
    *out = nullptr;
    for (const LobEntry& entry : state->lobs)
        if (entry.column == column && entry.kind == kind) {
            *out = entry.lob;
            return 0;
        }
    Value* value = locate(state, column);
    if (!value)
        return SqlCode::InvalidValue;
    Kelvo_Lob* lob = Kelvo_Lob_create(state->connection, kind);
    // Returns the code of the last recorded error when there is one, otherwise
    // SqlCode::InvalidValue.
    if (!lob)
        return Kelvo_Error_getLastErrorInfo()
                   ? Kelvo_Error_getLastErrorInfo()->getCode(Kelvo_Error_getLastErrorInfo())
                   : SqlCode::InvalidValue;
    int32_t status = _Kelvo_Lob_fillFromValue(lob, *value, contextOf(state));
    // A lob that could not be filled is freed here, so the caller never sees it.
    if (status != 0) {
        Kelvo_Lob_free(lob);
        return status;
    }
    return CDriver::guardStatus(Blame{state->connection, nullptr}, [&] {
        {
            // If remembering the entry throws, the lob is freed while unwinding. guardStatus then
            // returns the failure and *out stays null.
            OnUnwind freeLob([lob] { Kelvo_Lob_free(lob); });
            state->lobs.push_back(LobEntry{column, kind, lob});
        }
        *out = lob;
        return 0;
    });
}

// The kind selects the reading: KELVO_TEMPORAL_DATE uses getDate, KELVO_TEMPORAL_TIME uses
// getTime, and any other kind uses getTimestamp. Nothing is cached, so each call makes a new
// Kelvo_Temporal, with nanos always 0. On failure it is freed and *out stays null.
int32_t getTemporal(Kelvo_ResultSet* self, int32_t column, int32_t kind, Kelvo_Temporal** out) {
    ResultSetState* state = stateOf(self);
    if (!state)
        return SqlCode::InternalError;
    if (!out)
        return invalid(state, "invalid Kelvo_Temporal pointer");
    *out = nullptr;
    Value* value = locate(state, column);
    if (!value)
        return SqlCode::InvalidValue;
    Kelvo_Temporal* temporal = Kelvo_Temporal_create(kind);
    if (!temporal)
        return SqlCode::InvalidValue;
    int32_t status = CDriver::guardStatus(Blame{state->connection, nullptr}, [&] {
        SQLContext* context = contextOf(state);
        TimeValue time = kind == KELVO_TEMPORAL_DATE   ? value->getDate(context)
                         : kind == KELVO_TEMPORAL_TIME ? value->getTime(context)
                                                       : value->getTimestamp(context);
        temporal->milliseconds = DateTimeBase(time).toMilliseconds();
        temporal->nanos = 0;
        return 0;
    });
    if (status != 0) {
        Kelvo_Temporal_free(temporal);
        return status;
    }
    *out = temporal;
    return 0;
}

int32_t getLobByName(Kelvo_ResultSet* self, const char* name, int32_t kind, Kelvo_Lob** out) {
    return forName(self, name, out, "invalid Kelvo_Lob pointer",
                   [&](int32_t column) { return getLob(self, column, kind, out); });
}

int32_t getTemporalByName(Kelvo_ResultSet* self, const char* name, int32_t kind,
                          Kelvo_Temporal** out) {
    return forName(self, name, out, "invalid Kelvo_Temporal pointer",
                   [&](int32_t column) { return getTemporal(self, column, kind, out); });
}

// A failure of the socket layer is a small positive kind; 1 would read as
// "no further row", so every failure is returned as a negative SQL code.
int32_t asFailure(int32_t status) {
    // Zero and negative codes pass through unchanged.
    return status > 0 ? SQLEngine::mapPlatformErrorCode(status) : status;
}

// Returns 0 with a row, 1 when no rows remain, or a negative code. Rows are taken first from the
// reply given at creation. Then, whenever the held reply is missing or used up, a Next request
// with the engine's handle is sent. The request message also carries the reply and becomes
// pendingRecords.
int32_t next(Kelvo_ResultSet* self) {
    ResultSetState* state = stateOf(self);
    if (!state)
        return SqlCode::InternalError;
    if (state->handle == 0)
        return 1;
    // The previous row's texts are freed here, so pointers from earlier string getters are no
    // longer valid.
    state->forgetRow();
    Blame blame{state->connection, nullptr};
    int32_t status = CDriver::guardStatus(blame, [&] {
        Thread::getThread("_Kelvo_ResultSet_next");
        // Loops because a reply may arrive with no data left to read. In that case it is released
        // and the engine is asked again.
        while (!state->pendingRecords || state->pendingRecords->atEnd(state->pendingRecords)) {
            state->releaseRows();
            Kelvo_RemMessage* request = _Kelvo_RemMessage_create(state->connection, Protocol::Next);
            state->pendingRecords = request;
            request->putInt(request, state->handle);
            int32_t exchanged =
                _Kelvo_Connection_sendAndReceive(state->connection, nullptr, request, false);
            if (exchanged != 0)
                return exchanged;
        }
        Kelvo_RemMessage* rows = state->pendingRecords;
        // Each row in the reply is preceded by an int: 0 means the engine has no more rows.
        if (rows->getInt(rows) == 0) {
            state->eof = true;
            return 1;
        }
        RemMessage& reply = _Kelvo_RemMessage_remMessage(rows);
        // Reads exactly numberColumns values in column order, which is the order the engine writes
        // them.
        for (int32_t i = 0; i < state->numberColumns; ++i)
            state->values[i].readFromStream(&reply);
        state->onRow = true;
        return 0;
    });
    // On failure the values are cleared and the reply released. The row is already forgotten, so
    // getters report NoCurrentRow until a later next succeeds.
    if (status == 0 || status == 1)
        return status;
    // The reply cannot be trusted any further: the next call asks again.
    state->releaseRows();
    return asFailure(status);
}

// Reports the value last reached by a getter, or false for a null handle.
kelvo_bool_t wasNull(Kelvo_ResultSet* self) {
    ResultSetState* state = stateOf(self);
    return state && state->valueWasNull;
}

int32_t getColumnCount(Kelvo_ResultSet* self) {
    ResultSetState* state = stateOf(self);
    return state ? state->numberColumns : 0;
}

// False after closeOnEngine and for a result set created without a handle.
kelvo_bool_t isOpen(Kelvo_ResultSet* self) {
    ResultSetState* state = stateOf(self);
    return state && state->handle != 0;
}

// Made once and kept in state->metaData. The result set frees it, so callers only borrow the
// pointer. Without an engine handle the descriptions are built without a reply. Otherwise a
// GetResultSetMetaData request carries the handle.
Kelvo_ResultSetMetaData* getMetaData(Kelvo_ResultSet* self) {
    ResultSetState* state = stateOf(self);
    if (!state)
        return nullptr;
    if (state->metaData)
        return state->metaData;
    return CDriver::guardValue<Kelvo_ResultSetMetaData*>(
        nullptr, Blame{state->connection, nullptr}, [&] {
            if (state->handle == 0) {
                state->metaData = _Kelvo_ResultSetMetaData_read(state->connection, self, nullptr);
                return state->metaData;
            }
            MessageHolder reply = _Kelvo_RemMessage_hold(nullptr);
            if (_Kelvo_Connection_request(
                    state->connection, nullptr,
                    _Kelvo_RemMessage_create(state->connection, Protocol::GetResultSetMetaData),
                    reply, [&](Kelvo_RemMessage* request) {
                        request->putInt(request, state->handle);
                    }) != 0)
                return static_cast<Kelvo_ResultSetMetaData*>(nullptr);
            state->metaData = _Kelvo_ResultSetMetaData_read(state->connection, self, reply.get());
            return state->metaData;
        });
}

// A negative size is rejected before the handle is checked. An older protocol records
// NotImplementedDot. A closed or handle-less result set accepts any size without a request.
// Otherwise the handle and the size are sent and the exchange's status is returned.
int32_t setFetchSize(Kelvo_ResultSet* self, int32_t size) {
    ResultSetState* state = stateOf(self);
    if (size < 0)
        return SqlCode::InvalidFetchSize;
    if (!state || !state->connection)
        return SqlCode::InternalError;
    Blame blame{state->connection, nullptr};
    if (state->connection->getProtocolVersion(state->connection) < Protocol::Since::FetchSize) {
        CDriver::record(CDriverErrors::Id::NotImplementedDot, blame,
                        "Kelvo_ResultSet.setFetchSize");
        return CDriver::codeOf(CDriverErrors::Id::NotImplementedDot);
    }
    if (state->handle == 0)
        return 0;
    return CDriver::guardStatus(blame, [&] {
        MessageHolder request = _Kelvo_RemMessage_hold(
            _Kelvo_RemMessage_create(state->connection, Protocol::SetFetchSize));
        request->putInt(request.get(), state->handle);
        request->putInt(request.get(), size);
        return _Kelvo_Connection_sendAndReceive(state->connection, nullptr, request.get(), false);
    });
}

// Request 28 when the result set still holds rows on the engine.
void closeOnEngine(ResultSetState* state) noexcept {
    // The handle is taken and set to 0 under the exclusive lock. When two callers race, only the
    // one that saw a nonzero handle sends the close. The request goes out asynchronously and only
    // while the connection is connected. Anything thrown is recorded, not propagated.
    try {
        Thread::getThread("_Kelvo_ResultSet_close");
        int32_t handle = 0;
        {
            Sync sync(&state->lock, SyncTrace::RemResultSetClose);
            sync.lock(Exclusive);
            handle = state->handle;
            state->handle = 0;
        }
        if (handle != 0 && state->connection && state->connection->isConnected(state->connection)) {
            MessageHolder request = _Kelvo_RemMessage_hold(
                _Kelvo_RemMessage_create(state->connection, Protocol::CloseResultSet));
            request->putInt(request.get(), handle);
            _Kelvo_Connection_sendAsync(state->connection, request.get());
        }
    } catch (...) {
        CDriver::recordCurrentException(Blame{state->connection, nullptr});
    }
}

// The statement is told first so it stops pointing at this result set. Then the state, with its
// rows, texts and metadata, is destroyed, and the handle block is freed last.
void destroy(Kelvo_ResultSet* self) noexcept {
    if (ResultSetState* state = stateOf(self); state && state->statement)
        _Kelvo_Statement_forgetResultSet(state->statement, self);
    CDriver::destroyState(stateOf(self));
    Kelvo_free(self);
}

// ------------------------------------------------------------ metadata

struct MetaState {
    // Counts the uses of the metadata handle. _Kelvo_ResultSetMetaData_free destroys it when the
    // count reaches 0.
    int32_t useCount = 1;
    Kelvo_Connection* connection;
    Kelvo_ResultSet* resultSet;                     // whose values widen display sizes, or null
    std::unique_ptr<RemResultSetMetaData> columns;  // the descriptions as read

    MetaState(Kelvo_Connection* c, Kelvo_ResultSet* r, std::unique_ptr<RemResultSetMetaData> d)
        : connection(c), resultSet(r), columns(std::move(d)) {}
};

MetaState* metaOf(Kelvo_ResultSetMetaData* self) {
    return self ? static_cast<MetaState*>(self->state) : nullptr;
}

// The column's descriptions, or null after recording SqlCode::InvalidValue.
MetaState* metaColumn(Kelvo_ResultSetMetaData* self, int32_t column) {
    // A null handle returns null without recording, since there is no connection to blame.
    MetaState* meta = metaOf(self);
    if (!meta)
        return nullptr;
    // Checked against the described column count, which may differ from the result set's
    // numberColumns.
    if (column < 1 || column > meta->columns->getColumnCount()) {
        CDriver::recordFormat(SqlCode::InvalidValue, Blame{meta->connection, nullptr}, nullptr,
                              "invalid column index '%d'", column);
        return nullptr;
    }
    return meta;
}

// The failure value is what callers see for a null handle or a bad column: null for texts, -1 for
// numbers, 0 for flags.
template <typename T, typename Read>
T metaRead(Kelvo_ResultSetMetaData* self, int32_t column, T failure, Read&& read) {
    MetaState* meta = metaColumn(self, column);
    return meta ? read(*meta->columns) : failure;
}

const char* getSchemaName(Kelvo_ResultSetMetaData* s, int32_t c) {
    return metaRead<const char*>(s, c, nullptr,
                                 [&](RemResultSetMetaData& m) { return m.getSchemaName(c); });
}
const char* getTableName(Kelvo_ResultSetMetaData* s, int32_t c) {
    return metaRead<const char*>(s, c, nullptr,
                                 [&](RemResultSetMetaData& m) { return m.getTableName(c); });
}
const char* getColumnName(Kelvo_ResultSetMetaData* s, int32_t c) {
    return metaRead<const char*>(s, c, nullptr,
                                 [&](RemResultSetMetaData& m) { return m.getColumnName(c); });
}
const char* getColumnLabel(Kelvo_ResultSetMetaData* s, int32_t c) {
    return metaRead<const char*>(s, c, nullptr,
                                 [&](RemResultSetMetaData& m) { return m.getColumnLabel(c); });
}
const char* getColumnTypeName(Kelvo_ResultSetMetaData* s, int32_t c) {
    return metaRead<const char*>(s, c, nullptr,
                                 [&](RemResultSetMetaData& m) { return m.getColumnTypeName(c); });
}
int32_t getScale(Kelvo_ResultSetMetaData* s, int32_t c) {
    return metaRead<int32_t>(s, c, -1, [&](RemResultSetMetaData& m) { return m.getScale(c); });
}
int32_t getPrecision(Kelvo_ResultSetMetaData* s, int32_t c) {
    return metaRead<int32_t>(s, c, -1, [&](RemResultSetMetaData& m) { return m.getPrecision(c); });
}
int32_t getColumnDisplaySize(Kelvo_ResultSetMetaData* s, int32_t c) {
    return metaRead<int32_t>(s, c, -1,
                             [&](RemResultSetMetaData& m) { return m.getColumnDisplaySize(c); });
}
kelvo_bool_t isAutoIncrement(Kelvo_ResultSetMetaData* s, int32_t c) {
    return metaRead<kelvo_bool_t>(s, c, 0,
                                  [&](RemResultSetMetaData& m) { return m.isAutoIncrement(c); });
}
kelvo_bool_t isWritable(Kelvo_ResultSetMetaData* s, int32_t c) {
    return metaRead<kelvo_bool_t>(s, c, 0,
                                  [&](RemResultSetMetaData& m) { return m.isWritable(c); });
}
kelvo_bool_t isReadOnly(Kelvo_ResultSetMetaData* s, int32_t c) {
    return metaRead<kelvo_bool_t>(s, c, 0,
                                  [&](RemResultSetMetaData& m) { return m.isReadOnly(c); });
}
kelvo_bool_t isNullable(Kelvo_ResultSetMetaData* s, int32_t c) {
    return metaRead<kelvo_bool_t>(s, c, 0,
                                  [&](RemResultSetMetaData& m) { return m.isNullable(c); });
}

// Unlike the other metadata reads, this returns a status. It gives 1 for a bad column or a null
// out-pointer, and 0 after writing *type.
int32_t getColumnType(Kelvo_ResultSetMetaData* self, int32_t column, int32_t* type) {
    MetaState* meta = metaColumn(self, column);
    if (!meta || !type)
        return 1;
    *type = meta->columns->getColumnType(column);
    return 0;
}

int32_t getMetaColumnCount(Kelvo_ResultSetMetaData* self) {
    MetaState* meta = metaOf(self);
    return meta ? meta->columns->getColumnCount() : 0;
}

// The declared display size, widened to the current value's length for variable-length types.
// Worked case: declared 10 and a current value of length 25 give 25, while a length of 4 keeps 10.
// Lengths above INT32_MAX are capped.
int32_t getDisplaySize(Kelvo_ResultSetMetaData* self, int32_t column) {
    MetaState* meta = metaColumn(self, column);
    if (!meta)
        return -1;
    int32_t size = meta->columns->getColumnDisplaySize(column);
    // Without a current row only the declared size is known.
    ResultSetState* owner = stateOf(meta->resultSet);
    // The owning result set must be open and on a row. The column must also exist among its
    // values, because the metadata may describe more columns.
    if (!owner || owner->handle == 0 || !owner->onRow || column > owner->numberColumns)
        return size;
    const Value& value = owner->values[column - 1];
    if (TypeUtil::isVariableLength(value.getType())) {
        uint64_t length = value.getStringLength();
        if (length >= static_cast<uint64_t>(size))
            size = static_cast<int32_t>(length > INT32_MAX ? INT32_MAX : length);
    }
    return size;
}

}  // namespace

// Decodes the column descriptions from the reply when one is given and builds a handle with one
// use.
Kelvo_ResultSetMetaData* _Kelvo_ResultSetMetaData_read(Kelvo_Connection* connection,
                                                       Kelvo_ResultSet* owner,
                                                       Kelvo_RemMessage* reply) {
    auto columns =
        reply ? std::make_unique<RemResultSetMetaData>(nullptr, _Kelvo_RemMessage_remMessage(reply))
              : std::make_unique<RemResultSetMetaData>(nullptr);
    // The block is held here until the table is filled, then released to the caller.
    CDriver::OwnedBlock<Kelvo_ResultSetMetaData> handle(
        CDriver::allocateHandle<Kelvo_ResultSetMetaData>());
    *handle = Kelvo_ResultSetMetaData{
        CDriver::createState<MetaState>(connection, owner, std::move(columns)),
        getSchemaName,
        getTableName,
        getColumnName,
        getColumnLabel,
        getScale,
        getPrecision,
        getColumnDisplaySize,
        getColumnType,
        getColumnTypeName,
        getMetaColumnCount,
        isAutoIncrement,
        isWritable,
        isReadOnly,
        isNullable,
        getDisplaySize};
    return handle.release();
}

void _Kelvo_ResultSetMetaData_free(Kelvo_ResultSetMetaData* metaData) noexcept {
    // Null does nothing. Each call drops one use, and the last one destroys the descriptions and
    // frees the handle.
    MetaState* meta = metaOf(metaData);
    if (!meta || --meta->useCount > 0)
        return;
    CDriver::destroyState(meta);
    Kelvo_free(metaData);
}

// Reads the column names from the reply and keeps the reply itself so that next reads the first
// rows from it. A null reply gives a result set with no columns.
Kelvo_ResultSet* _Kelvo_ResultSet_create(Kelvo_Connection* connection, int32_t handle,
                                         Kelvo_RemMessage* reply) {
    CDriver::OwnedBlock<Kelvo_ResultSet> resultSet(CDriver::allocateHandle<Kelvo_ResultSet>());
    ResultSetState* state = CDriver::createState<ResultSetState>(connection, handle);
    {
        // If reading the names throws, the partly built state is destroyed while unwinding.
        OnUnwind destroy([state] { CDriver::destroyState(state); });
        if (reply) {
            // Every column has at least a one-byte name.
            int32_t count = _Kelvo_RemMessage_remMessage(reply).getCount(1, "columns");
            for (int32_t i = 0; i < count; ++i) {
                const char* name = nullptr;
                // getString gives a pointer into the reply and a byte length, so a name is copied
                // with exactly that length. A null value becomes an empty name.
                int32_t length = reply->getString(reply, &name);
                state->columnName.emplace_back(static_cast<size_t>(length), name ? name : "");
            }
            state->numberColumns = count;
            state->values = std::make_unique<Value[]>(static_cast<size_t>(count));
            state->cachedStrings.resize(static_cast<size_t>(count));
            // The result set takes its own use of the reply, so the caller still releases its own
            // use.
            reply->addRef(reply);
            state->pendingRecords = reply;
        }
    }
    *resultSet = Kelvo_ResultSet{state,
                                 getLob,
                                 getTemporal,
                                 getBoolean,
                                 getString,
                                 getStringWithLength,
                                 getShort,
                                 getChar,
                                 getDouble,
                                 getLong,
                                 getInt,
                                 getLobByName,
                                 getTemporalByName,
                                 getBooleanByName,
                                 getStringByName,
                                 getStringWithLengthByName,
                                 getShortByName,
                                 getCharByName,
                                 getDoubleByName,
                                 getLongByName,
                                 getIntByName,
                                 next,
                                 wasNull,
                                 getColumnCount,
                                 isOpen,
                                 getMetaData,
                                 setFetchSize};
    return resultSet.release();
}

// Takes no use of the statement. destroy calls _Kelvo_Statement_forgetResultSet on whatever is set
// here.
void _Kelvo_ResultSet_setStatement(Kelvo_ResultSet* resultSet,
                                   Kelvo_Statement* statement) noexcept {
    if (ResultSetState* state = stateOf(resultSet))
        state->statement = statement;
}

// Worked case: handing the same result set out twice leaves useCount at 2, so Kelvo_ResultSet_free
// must be called twice.
Kelvo_ResultSet* _Kelvo_ResultSet_handOut(Kelvo_ResultSet* resultSet) noexcept {
    if (ResultSetState* state = stateOf(resultSet)) {
        if (state->handedOut)
            ++state->useCount;
        state->handedOut = true;
    }
    return resultSet;
}

// Closes and destroys regardless of useCount. Unlike Kelvo_ResultSet_free, it does not call
// _Kelvo_Connection_forgetResultSet.
void _Kelvo_ResultSet_closeAndDestroy(Kelvo_ResultSet* resultSet) noexcept {
    if (ResultSetState* state = stateOf(resultSet))
        closeOnEngine(state);
    destroy(resultSet);
}

// Each call drops one use. The last use closes the result set on the engine, removes it from the
// connection and destroys it. A null handle does nothing.
extern "C" void Kelvo_ResultSet_free(Kelvo_ResultSet* resultSet) {
    ResultSetState* state = stateOf(resultSet);
    if (!state || --state->useCount > 0)
        return;
    closeOnEngine(state);
    _Kelvo_Connection_forgetResultSet(state->connection, resultSet);
    destroy(resultSet);
}
