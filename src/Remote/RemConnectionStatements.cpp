// Prepared-statement and metadata members of the connection. They are built
// on top of this connection layer; until they are, these members refuse with
// the not-implemented error.
#include "RemConnection.h"

