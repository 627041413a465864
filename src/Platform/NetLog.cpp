#include "Platform/NetLog.h"

namespace NetLog {

// Until the log facility is linked in, nothing listens.
bool infoEnabled()
{
    return false;
}

bool debugEnabled()
{
    return false;
}

void debug(const char*, ...)
{
}

void info(const char*, ...)
{
}

void warn(const char*, ...)
{
}

void error(const char*, ...)
{
}

}  // namespace NetLog
