#pragma once
// Receives every assertion, fatal and exit report before the process ends.

#include "Foundation/RefObject.h"

class ErrorListener : public RefObject {
public:
    virtual void onError(const char* report) = 0;
};
