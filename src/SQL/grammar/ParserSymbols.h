// Symbol names as syntax-error messages print them.
#pragma once

#include <string>

namespace kelsql::parser {

// The name of grammar symbol `symbol` in messages: "$undefined" for the
// undefined token, aliases without quotes unless they hold ' , or \.
std::string messageSymbolName(int symbol);

}  // namespace kelsql::parser
