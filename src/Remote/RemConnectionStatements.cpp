// Prepared-statement and metadata members of the connection. They are built
// on top of this connection layer; until they are, these members refuse with
// the not-implemented error.
#include "Remote/RemConnection.h"

Kelvo::PreparedStatement* RemConnection::prepareStatement(const char*, const char* const*, int) { notImplemented("prepareStatement"); }
Kelvo::PreparedStatement* RemConnection::prepareStatement(const char*, const int*, int) { notImplemented("prepareStatement"); }
Kelvo::PreparedStatement* RemConnection::prepareStatement(const char*, int) { notImplemented("prepareStatement"); }
Kelvo::PreparedStatement* RemConnection::prepareStatement(const char*) { notImplemented("prepareStatement"); }
Kelvo::CallableStatement* RemConnection::prepareCall(const char*) { notImplemented("prepareCall"); }
