#pragma once
// A named enumeration of small integers: an ordered list of names whose
// 1-based positions are the values a column stores (0 reads as the empty
// text). Built from, and written back to, the form "^name^name^" in which
// "\" escapes "^" and "\". Immutable and shared by reference count.
#include <cstdint>

#include "Foundation/RefObject.h"
#include "Foundation/StringClass.h"

class Collation;
class Value;

class Enum : public RefObject {
public:
    // The collation is kept as given; its lifetime is the caller's.
    Enum(const char* encoded, const Collation* collation = nullptr);

    int32_t getEntryCount() const noexcept { return entryCount; }
    const Collation* getCollation() const noexcept { return collation; }
    // "" for 0, the name for 1..entryCount; SqlCode::InvalidValue otherwise.
    const char* getName(int32_t index) const;
    // The index a value names: a character value by name, a number as it
    // stands. Without raiseErrors -1 for no match; with it SqlCode::InvalidValue.
    int32_t parse(const Value& value, bool raiseErrors) const;
    // The order of the name at index against the value.
    int compareIndex(int32_t index, const Value& value) const;
    static bool equals(const Enum* a, const Enum* b);
    String encode() const;
    // Appends "('a','b')", each name quoted for SQL.
    void toSqlList(String* out) const;
    // SqlCode::InvalidValue "duplicate enum entry" when the texts are equal.
    static void checkDuplicate(const char* name, const char* entry);

protected:
    ~Enum() override;

private:
    void countEntries(const char* encoded);
    void decodeText(const char* encoded);
    int compareNames(const char* name, const char* other, const Collation* otherCollation) const;

    int32_t entryCount = 0;      // number of names
    int32_t textLength = 0;      // bytes of the decoded names, each with its NUL
    char** entries = nullptr;    // name i+1 is entries[i], inside text
    char* text = nullptr;        // the decoded names back to back, textLength + 1 bytes
    const Collation* collation;  // matches and orders names when set; not owned
};
