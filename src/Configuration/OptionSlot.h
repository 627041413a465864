#pragma once
// OptionSlot: the member of a program's configuration that an option row
// fills, as getopt_long's flag pointer names the int a switch sets. Each row
// of a program's option list names its member; the program builds one
// OptionSlots table from the list beside its OptionEntry table, so setValue
// is "act if the row acts, then store" and getValue one lookup:
//
//     constexpr OptionSlots<MyConfiguration, MyOptionCount> Slots{{
//         &MyConfiguration::user, &MyConfiguration::verbose, ...}};
//     void MyConfiguration::setValue(int id, const char* text) {
//         ...the rows that act...
//         Slots.store(*this, id, text);
//     }
//
// What a member's type means:
//   String    the text as given; a null text empties it.
//   bool      whether the option was given (the text is not null).
//   uint64_t  a size text (Configuration::sizeValue); a null text is 0.
//   other     (a property map) filled by the row's action; getValue has no value.

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <variant>

#include "Configuration/Configuration.h"
#include "Foundation/StringClass.h"

template <class Owner>
class OptionSlot {
public:
    constexpr OptionSlot(String Owner::*text) : mMember(text) {}
    constexpr OptionSlot(bool Owner::*given) : mMember(given) {}
    constexpr OptionSlot(uint64_t Owner::*size) : mMember(size) {}
    // Filled by the row's action.
    template <class Other>
    constexpr OptionSlot(Other Owner::*) : mMember(std::monostate()) {
        static_assert(!std::is_arithmetic_v<Other>,
                      "a number an option fills is a bool or a uint64_t; any other would be "
                      "left alone without a word");
    }

    void store(Owner& owner, int id, const char* value) const {
        if (const auto* text = std::get_if<String Owner::*>(&mMember))
            owner.*(*text) = value;
        else if (const auto* given = std::get_if<bool Owner::*>(&mMember))
            owner.*(*given) = value != nullptr;
        else if (const auto* size = std::get_if<uint64_t Owner::*>(&mMember))
            owner.*(*size) = value ? owner.sizeValue(id, value) : 0;
    }

    ConfigValue load(const Owner& owner) const {
        if (const auto* text = std::get_if<String Owner::*>(&mMember))
            return ConfigValue::text(owner.*(*text));
        if (const auto* given = std::get_if<bool Owner::*>(&mMember))
            return ConfigValue::numeric(owner.*(*given));
        if (const auto* size = std::get_if<uint64_t Owner::*>(&mMember))
            return ConfigValue::numeric(static_cast<int64_t>(owner.*(*size)));
        return ConfigValue::none();
    }

private:
    std::variant<std::monostate, String Owner::*, bool Owner::*, uint64_t Owner::*> mMember;
};

// A program's slots in row order, one per row: a row left out does not compile.
template <class Owner, size_t Count>
struct OptionSlots {
    // Ids outside the table store nothing.
    void store(Owner& owner, int id, const char* text) const {
        if (id >= 0 && static_cast<size_t>(id) < Count)
            rows[static_cast<size_t>(id)].store(owner, id, text);
    }
    // Ids outside the table have no value.
    ConfigValue load(const Owner& owner, int id) const {
        if (id < 0 || static_cast<size_t>(id) >= Count)
            return ConfigValue::none();
        return rows[static_cast<size_t>(id)].load(owner);
    }

    std::array<OptionSlot<Owner>, Count> rows;
};
