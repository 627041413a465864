// Node builders of GRANT and REVOKE of a role: the options of a role grant
// travel in a two-slot carrier list that stays outside the tree.
#pragma once

#include "SQL/SourceRange.h"
#include "SQL/SyntaxType.h"

class SQLParse;
class Syntax;

namespace kelsql::parser {

// Slots of the role-grant option carrier.
inline constexpr int roleGrantAdminSlot = 0;    // WITH GRANT OPTION (Admin)
inline constexpr int roleGrantDefaultSlot = 1;  // DEFAULT or NOT DEFAULT

// kind(role, grantee, admin option, default option); a null carrier (REVOKE)
// leaves both option slots empty.
Syntax* makeRoleGrant(SQLParse& parse, SyntaxType kind, const SourceRange& range, Syntax* role,
                      Syntax* grantee, Syntax* options);

}  // namespace kelsql::parser
