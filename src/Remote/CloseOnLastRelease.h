#pragma once
// Release for objects whose last reference closes them before they go. The
// close hands the object back to the connection's tables, which may release
// it again: that inner release must not delete a second time.
#include <cstdint>

template <typename Object>
int32_t closeOnLastRelease(Object* object, int32_t& referenceCount, bool& destroying) {
    if (--referenceCount > 0 || destroying)
        return referenceCount > 0 ? referenceCount : 0;
    destroying = true;
    object->close();
    delete object;
    return 0;
}
