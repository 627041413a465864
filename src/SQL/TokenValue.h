// What the scanner hands the parser with each token: the text, its length and
// its offset in the statement (the token half of the parser's stack value).
#pragma once

#include "SQL/grammar/SemanticValue.h"

using TokenValue = kelsql::parser::SemanticValue;
