#pragma once
// A logged-in connection to a fresh test peer, and the transcript's view of
// the requests sent.
#include <string>

#include "../Connection/PeerFixture.h"
#include "Kelvo/Connection.h"
#include "Remote/RemConnection.h"

inline RemConnection* login(const PeerProcess& peer)
{
    return static_cast<RemConnection*>(
        Kelvo::Connection::create(peer.connectString().c_str(), "scott", "tiger", 1, "schema", "APP"));
}

// Requests of one name recorded so far (waits for the first when asked).
inline size_t requestCount(const PeerProcess& peer, const char* name)
{
    return peer.transcript({"\"dir\": \"request\"", std::string("\"name\": \"") + name + "\""}).size();
}
