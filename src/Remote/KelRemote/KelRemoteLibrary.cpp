// The shared library's own object: its content comes whole from the
// connection layer's archive, whose exported symbols are the factories and
// the interfaces of the client library.
#include "Kelvo/Connection.h"
