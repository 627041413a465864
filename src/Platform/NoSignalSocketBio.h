#pragma once

#include <openssl/bio.h>

// A socket BIO that sends with MSG_NOSIGNAL, so that TLS writes to a reset
// peer fail with EPIPE instead of raising SIGPIPE in the host process. The
// BIO does not own the socket.
BIO* newNoSignalSocketBio(int handle);
