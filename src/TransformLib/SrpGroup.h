#pragma once

#include "TransformLib/BigNumber.h"

// The 1024-bit SRP group (safe prime N, generator g = 2) with SHA-1, and its
// multiplier k = SHA-1(N | PAD(g)).
class SrpGroup {
public:
    SrpGroup();

    BigNumber N;  // the 1024-bit safe prime
    BigNumber g;  // the generator, 2
    BigNumber k;  // the multiplier
};
