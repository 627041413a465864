#pragma once
// Owns one reference to a large object for the length of a scope: the
// reference is given back through the public LOB interface when the holder
// goes, also when an exception leaves the scope.
#include "Kelvo/Blob.h"

template <typename Lob = Kelvo::Blob>
class LobHolder {
public:
    explicit LobHolder(Lob* lob = nullptr) noexcept : lob(lob) {}
    LobHolder(const LobHolder&) = delete;
    LobHolder& operator=(const LobHolder&) = delete;
    LobHolder(LobHolder&& other) noexcept : lob(other.lob) { other.lob = nullptr; }
    ~LobHolder() {
        if (lob)
            static_cast<Kelvo::Blob*>(lob)->release();
    }

    Lob* get() const noexcept { return lob; }
    Lob* operator->() const noexcept { return lob; }

private:
    Lob* lob;  // the held object, one reference owned; or null
};
