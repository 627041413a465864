// The unbounded text of a Value, as Value::toBuffer writes it.
#include "Types/ValueBufferText.h"

#include <cstring>

#include "Types/Enum.h"
#include "Types/TypeUtil.h"
#include "Types/Value.h"

uint64_t bufferText(const Value& value, const char** text, String& holder) {
    if (value.enumeration) {
        *text = value.enumeration->getName(value.getInteger(0));
        return std::strlen(*text);
    }
    const Type type = value.type;
    if (TypeUtil::isCharacterType(type) || type == Type::Bytes) {
        *text = value.store.buffer.data ? value.store.buffer.data : "";
        return value.store.buffer.length;
    }
    switch (type) {
    case Type::Null:
        *text = "";
        return 0;
    case Type::SmallInt:
    case Type::Integer:
    case Type::BigInt:
    case Type::Float:
    case Type::Double:
    case Type::Numeric:
    case Type::Boolean:
        // The same text as toBuffer's, which only adds a width check.
        value.getString(&holder, nullptr, false);
        break;
    default: {
        // Dates and times have short texts; everything else raises here.
        char buffer[128];
        uint64_t length = value.toBuffer(sizeof buffer, buffer, nullptr);
        holder.assign(static_cast<size_t>(length), buffer);
        break;
    }
    }
    *text = holder.getString();
    return holder.length();
}
