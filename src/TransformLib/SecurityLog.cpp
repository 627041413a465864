#include "TransformLib/SecurityLog.h"

namespace SecurityLog {

// Until the log facility is linked in, nothing listens.
bool debugEnabled()
{
    return false;
}

void debug(const char*, ...)
{
}

void warn(const char*, ...)
{
}

void error(const char*, ...)
{
}

}  // namespace SecurityLog
