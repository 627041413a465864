// Node builders of GRANT and REVOKE of a role.
#include "SQL/grammar/PrivilegeActions.h"

#include "SQL/SQLParse.h"
#include "SQL/Syntax.h"

namespace kelsql::parser {

Syntax* makeRoleGrant(SQLParse& parse, SyntaxType kind, const SourceRange& range, Syntax* role,
                      Syntax* grantee, Syntax* options) {
    Syntax* admin = options ? options->getChild(roleGrantAdminSlot) : nullptr;
    Syntax* byDefault = options ? options->getChild(roleGrantDefaultSlot) : nullptr;
    return parse.makeNode4(kind, range, role, grantee, admin, byDefault);
}

}  // namespace kelsql::parser
