// The shared library's own object: its content comes whole from the C
// library's archive, whose exported symbols are the Kelvo_ functions.
#include "kelclient.h"
