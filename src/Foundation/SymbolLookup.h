#pragma once
// Names of code addresses for stack reports: the dynamic symbol table first
// (dladdr), then the full symbol table of the object file, so that hidden
// and static functions are named too.

#include <cstdint>
#include <memory>

#include "Foundation/StringClass.h"

class SymbolLookup {
public:
    SymbolLookup();
    ~SymbolLookup();
    SymbolLookup(const SymbolLookup&) = delete;
    SymbolLookup& operator=(const SymbolLookup&) = delete;

    // The demangled name of the function holding address and the address's
    // offset from its start; false when no symbol covers it.
    bool find(uint64_t address, String* name, uint64_t* offset);

private:
    struct ObjectSymbols;
    // The symbol table of the object file looked up last (frames of one
    // stack mostly lie in one object).
    std::unique_ptr<ObjectSymbols> mLast;
};
