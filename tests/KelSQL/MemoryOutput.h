#pragma once
// Memory streams in place of a program's standard output and standard error.
#include "Support/MemoryOutput.h"
