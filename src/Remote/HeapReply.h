#pragma once
// Replies that may carry a result set live on the heap: the result set keeps
// reading its rows from them. The requester's reference goes with the scope.

#include "Remote/RemMessage.h"

class RemConnection;

struct HeapReply {
    HeapReply(RemConnection* connection, int code) : message(new RemMessage(connection, code)) {}
    ~HeapReply() { message->release(); }
    HeapReply(const HeapReply&) = delete;
    HeapReply& operator=(const HeapReply&) = delete;
    RemMessage* message;
};
