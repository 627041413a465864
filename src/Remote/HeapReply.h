#pragma once
// Replies that may carry a result set live on the heap: the result set keeps
// reading its rows from them, with a reference of its own. The requester's
// reference is the returned RefPtr and goes with its scope.

#include "Foundation/RefPtr.h"
#include "Remote/RemMessage.h"

class RemConnection;

inline RefPtr<RemMessage> heapReply(RemConnection* connection, int code) {
    return RefPtr<RemMessage>::adopt(new RemMessage(connection, code));
}
