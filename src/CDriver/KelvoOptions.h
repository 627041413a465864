#pragma once
// What the library reads of an options list beside its operations.

#include "kelclient.h"

// The front entry of the list, or null.
Kelvo_OptionsEntry* _Kelvo_Options_first(Kelvo_Options* options) noexcept;
