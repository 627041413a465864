// Dates, times and timestamps as text through the session calendar, in a
// working buffer of the type's width plus its fraction digits.
#include "Types/ValueTemporalText.h"

#include <cstring>

#include "Foundation/StringClass.h"
#include "Types/InlineBuffer.h"
#include "Types/ScaledDate.h"
#include "Types/ScaledTime.h"
#include "Types/ScaledTimeStamp.h"
#include "Types/Value.h"
#include "Types/ValueErrors.h"

namespace {

// Short texts stay inside the holder; a long fraction goes to the heap.
using WorkingBuffer = InlineBuffer<>;

size_t widthOf(const Value& value) {
    int32_t scale = value.store.time.scale > 0 ? value.store.time.scale : 0;
    return static_cast<size_t>(value.getStringLength()) + static_cast<size_t>(scale) + 2;
}

int32_t formatInto(const Value& value, WorkingBuffer& buffer, SQLContext* context) {
    switch (value.type) {
    case Type::Date:
        return ScaledDate(value.store.time).format(context, buffer.size(), buffer.data());
    case Type::Time:
        return ScaledTime(value.store.time).format(context, buffer.size(), buffer.data());
    case Type::Timestamp:
        return ScaledTimeStamp(value.store.time).format(context, buffer.size(), buffer.data());
    default:
        raiseConversionNotImplemented(value.type, Type::String);
    }
}

}  // namespace

namespace ValueTemporalText {

void format(const Value& value, String* out, SQLContext* context) {
    WorkingBuffer buffer(widthOf(value));
    int32_t length = formatInto(value, buffer, context);
    out->assign(static_cast<size_t>(length), buffer.data());
}

uint64_t toBuffer(const Value& value, size_t size, char* destination, SQLContext* context) {
    WorkingBuffer buffer(widthOf(value));
    int32_t length = formatInto(value, buffer, context);
    // The caller's buffer gets the whole text and its NUL, or nothing.
    if (static_cast<size_t>(length) >= size)
        raiseConversionTruncation();
    std::memcpy(destination, buffer.data(), static_cast<size_t>(length) + 1);
    return static_cast<uint64_t>(length);
}

}  // namespace ValueTemporalText
