// The names of the lock modes, for lock traces.
#include "Foundation/LockType.h"

const char* lockTypeName(LockType type) {
    switch (type) {
    case None:
        return "None";
    case Exclusive:
        return "Exclusive";
    case Shared:
        return "Shared";
    case Invalid:
        return "Invalid";
    }
    return "";
}
