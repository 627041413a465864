#pragma once
// Output: kelsql's stream pair, which kelloader shares.
#include "Configuration/Output.h"
