// Kelvo_Options: a list of names and values, newest first, names compared
// without regard to case.
#include "CDriver/KelvoOptions.h"


#include <cstring>

#include "CDriver/CDriver.h"
#include "Foundation/AsciiCase.h"
#include "Foundation/ScopeGuard.h"

using CDriver::Blame;

namespace {

// Hangs off the handle's state pointer as a singly linked list whose head is the newest entry;
// count grows only when set links a new entry and drops to 0 in clear, so it always equals the
// number of linked entries.
struct OptionsState {
    Kelvo_OptionsEntry* head = nullptr;  // newest entry first
    int32_t count = 0;
};

OptionsState* stateOf(Kelvo_Options* self) {
    return self ? static_cast<OptionsState*>(self->state) : nullptr;
}

// A linear walk from the newest entry, comparing names without regard to ASCII case; set never
// links a second entry for a name already present, so at most one entry can match.
Kelvo_OptionsEntry* find(OptionsState* state, const char* name) {
    for (Kelvo_OptionsEntry* entry = state->head; entry; entry = entry->next)
        if (AsciiCase::equal(entry->name, name))
            return entry;
    return nullptr;
}

// Returns the entry now holding the name, or null for a null handle or name, or when the guard
// catches a failure.
Kelvo_OptionsEntry* set(Kelvo_Options* self, const char* name, const char* value) {
    OptionsState* state = stateOf(self);
    if (!state || !name)
        return nullptr;
    return CDriver::guardValue<Kelvo_OptionsEntry*>(nullptr, Blame{}, [&] {
        if (Kelvo_OptionsEntry* entry = find(state, name)) {
            // A null value leaves an existing value as it was, and an equal value is not copied
            // again; the new copy is made before the old value is freed, so a failed copy keeps
            // the old value.
            if (value && (!entry->value || std::strcmp(entry->value, value) != 0)) {
                char* copy = CDriver::copyText(value);
                Kelvo_free(entry->value);
                entry->value = copy;
            }
            return entry;
        }
        auto* entry =
            static_cast<Kelvo_OptionsEntry*>(CDriver::allocate(sizeof(Kelvo_OptionsEntry)));
        entry->name = nullptr;
        entry->value = nullptr;
        {
            // If copying the name or the value throws, the half-built entry is freed before it is
            // linked, and the list and count are untouched.
            OnUnwind drop([entry] {
                Kelvo_free(entry->name);
                Kelvo_free(entry);
            });
            entry->name = CDriver::copyText(name);
            entry->value = CDriver::copyText(value);
        }
        // Linked only after both copies succeed, at the front, so get sees it first.
        entry->next = state->head;
        state->head = entry;
        ++state->count;
        return entry;
    });
}

const char* get(Kelvo_Options* self, const char* name) {
    OptionsState* state = stateOf(self);
    if (!state || !name)
        return nullptr;
    Kelvo_OptionsEntry* entry = find(state, name);
    return entry ? entry->value : nullptr;
}

// Frees every entry with its name and value texts; the handle and its state stay usable for new
// entries.
void clear(Kelvo_Options* self) {
    OptionsState* state = stateOf(self);
    if (!state)
        return;
    while (Kelvo_OptionsEntry* entry = state->head) {
        state->head = entry->next;
        Kelvo_free(entry->name);
        Kelvo_free(entry->value);
        Kelvo_free(entry);
    }
    state->count = 0;
}

// Each entry of other goes through set, which puts new names at the front, so their order ends up
// reversed: from other's [c, b, a] into an empty list, c is linked, then b before it, then a,
// giving [a, b, c]. Names already present in self are updated in place.
void copyFrom(Kelvo_Options* self, Kelvo_Options* other) {
    OptionsState* from = stateOf(other);
    if (!stateOf(self) || !from)
        return;
    for (Kelvo_OptionsEntry* entry = from->head; entry; entry = entry->next)
        set(self, entry->name, entry->value);
}

int32_t getCount(Kelvo_Options* self) {
    OptionsState* state = stateOf(self);
    return state ? state->count : 0;
}

}  // namespace

extern "C" {

Kelvo_Options* Kelvo_Options_create(void) {
    return CDriver::guardValue<Kelvo_Options*>(nullptr, Blame{}, [] {
        CDriver::OwnedBlock<Kelvo_Options> handle(CDriver::allocateHandle<Kelvo_Options>());
        *handle = Kelvo_Options{
            CDriver::createState<OptionsState>(), set, get, clear, copyFrom, getCount};
        return handle.release();
    });
}

// The entries are allocated separately from the state, so they are freed through clear before the
// state and the handle.
void Kelvo_Options_free(Kelvo_Options* options) {
    if (!options)
        return;
    clear(options);
    CDriver::destroyState(stateOf(options));
    Kelvo_free(options);
}

}  // extern "C"

// Callers walk the list from here through each entry's next, newest first.
Kelvo_OptionsEntry* _Kelvo_Options_first(Kelvo_Options* options) noexcept {
    OptionsState* state = stateOf(options);
    return state ? state->head : nullptr;
}
