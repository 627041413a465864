#pragma once
// The counted array of Values that an Array value holds. Owns its elements.
#include <cstdint>

class Value;

class ValueArray {
public:
    ValueArray() noexcept = default;
    // n elements, each Null.
    explicit ValueArray(uint32_t n);
    // Deep copies: every element assigned from the source's.
    ValueArray(const ValueArray& other);
    ValueArray& operator=(const ValueArray& other);
    ValueArray& operator=(ValueArray&& other) noexcept;
    ~ValueArray() { deleteArray(); }

    Value* get(uint32_t n);
    const Value* get(uint32_t n) const;
    Value* begin() noexcept { return elements; }
    Value* end() noexcept;  // defined with Value
    const Value* begin() const noexcept { return elements; }
    const Value* end() const noexcept;
    uint32_t size() const noexcept { return length; }

    // Destroys every element and frees the storage.
    void deleteArray() noexcept;
    // Releases each element's content, keeping the storage.
    void clearElements() noexcept;
    bool equals(const ValueArray& other) const;

private:
    void copyFrom(const ValueArray& other);

    uint32_t length = 0;        // number of elements
    Value* elements = nullptr;  // the elements, owned
};
