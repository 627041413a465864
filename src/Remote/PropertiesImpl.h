#pragma once
// Connection properties: text pairs ordered by name, where names that differ
// only in letter case are one property (the first spelling is kept).

#include <atomic>
#include <map>

#include "Foundation/StringClass.h"
#include "Kelvo/Properties.h"

// Orders names by their characters upper-cased one at a time; a prefix sorts first.
struct CaseInsensitiveLess {
    bool operator()(const String& a, const String& b) const noexcept;
};

using PropertiesMap = std::map<String, String, CaseInsensitiveLess>;

class PropertiesImpl final : public Kelvo::Properties {
public:
    PropertiesImpl() = default;
    ~PropertiesImpl() override;
    PropertiesImpl(const PropertiesImpl&) = delete;
    PropertiesImpl& operator=(const PropertiesImpl&) = delete;

    int addRef() override;
    int release() override;
    const char* find(const char* name, const char* defaultValue = nullptr) const override;
    void putValue(const char* name, int nameLength, const char* value, int valueLength) override;
    void putValue(const char* name, const char* value) override;
    int getCount() const override;
    const char* getName(int index) const override;
    const char* getValue(int index) const override;

    void clear() { map.clear(); }
    const PropertiesMap& entries() const noexcept { return map; }

    // A null or empty name, or a null value: SqlCode::InvalidValue.
    static void checkPropertyArgument(const char* name, const char* value);

private:
    const PropertiesMap::value_type* at(int index) const;

    PropertiesMap map;                       // the properties, in name order
    std::atomic<int32_t> referenceCount{1};  // starts at 1; deleted at 0
};
