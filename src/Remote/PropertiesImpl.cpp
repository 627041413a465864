// PropertiesImpl: connection properties, names compared without letter case.
#include "Remote/PropertiesImpl.h"

#include <iterator>

#include "Foundation/AsciiCase.h"
#include "Foundation/SQLError.h"

using SQLEngine::SQLError;

Kelvo::Properties::~Properties() = default;

bool CaseInsensitiveLess::operator()(const String& a, const String& b) const noexcept {
    // Names are compared only through AsciiCase, so names differing in letter case are equal keys
    // and the map holds one of them.
    return AsciiCase::compare(a.getString(), b.getString()) < 0;
}

PropertiesImpl::~PropertiesImpl() {
    map.clear();
}

int PropertiesImpl::addRef() {
    // Relaxed order is enough for an increment, since the caller already holds a reference. The
    // decrement uses acq_rel, so every thread's writes are visible before the last release
    // deletes.
    return referenceCount.fetch_add(1, std::memory_order_relaxed) + 1;
}

int PropertiesImpl::release() {
    int count = referenceCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (count == 0)
        delete this;
    return count;
}

void PropertiesImpl::checkPropertyArgument(const char* name, const char* value) {
    // The checks run in order, so a null name is reported before a null value, and an empty name
    // is detected by its first byte.
    if (!name)
        throw SQLError(SqlCode::InvalidValue, "Invalid value passed to putValue - %s is %s", "name",
                       "NULL");
    if (!*name)
        throw SQLError(SqlCode::InvalidValue, "Invalid value passed to putValue - %s is %s", "name",
                       "empty");
    if (!value)
        throw SQLError(SqlCode::InvalidValue, "Invalid value passed to putValue - %s is %s",
                       "value", "NULL");
}

const char* PropertiesImpl::find(const char* name, const char* defaultValue) const {
    if (!name)
        return defaultValue;
    auto found = map.find(String(name));
    // The returned text belongs to the map entry and lasts only while that value is not replaced
    // and the map is not cleared.
    return found == map.end() ? defaultValue : found->second.getString();
}

void PropertiesImpl::putValue(const char* name, int nameLength, const char* value,
                              int valueLength) {
    checkPropertyArgument(name, value);
    // Lengths are checked after the pointers; a zero length is accepted and gives an empty text.
    if (nameLength < 0 || valueLength < 0)
        throw SQLError(SqlCode::InvalidValue, "Invalid value passed to putValue - %s is %s",
                       nameLength < 0 ? "name" : "value", "negative length");
    // emplace leaves an existing name untouched, so this overload keeps the earlier value, while
    // the two-argument putValue overwrites it.
    map.emplace(String(static_cast<size_t>(nameLength), name),
                String(static_cast<size_t>(valueLength), value));
}

void PropertiesImpl::putValue(const char* name, const char* value) {
    checkPropertyArgument(name, value);
    auto [position, inserted] = map.emplace(String(name), String(value));
    // The key keeps its first spelling; only the value is replaced.
    if (!inserted)
        position->second = String(value);
}

int PropertiesImpl::getCount() const {
    return static_cast<int>(map.size());
}

const PropertiesMap::value_type* PropertiesImpl::at(int index) const {
    if (index < 0 || index >= getCount())
        return nullptr;
    // std::next walks the map from its start, so index i costs i steps, and indexes follow name
    // order.
    return &*std::next(map.begin(), index);
}

const char* PropertiesImpl::getName(int index) const {
    const auto* entry = at(index);
    return entry ? entry->first.getString() : nullptr;
}

const char* PropertiesImpl::getValue(int index) const {
    const auto* entry = at(index);
    return entry ? entry->second.getString() : nullptr;
}
