// The printed tree of one statement, or the report of the SQL error its parse
// raised: what the parser tree tests compare.
#pragma once

#include <string>

#include "SQL/SQLParse.h"
#include "SQL/Syntax.h"
#include "Support/SqlErrorExpect.h"

inline std::string treeOf(SQLParse& parse, const std::string& sql) {
    std::string tree;
    auto caught = catchSqlError([&] {
        Syntax* root = parse.parseStatement(String(sql.c_str()));
        if (!root) {
            tree = "(no tree)";
            return;
        }
        String lines = root->printToString(0);
        tree = std::string(lines.getString(), lines.length());
    });
    return caught ? errorReport(*caught) : tree;
}
