// One-line rendering of a syntax tree for table-driven parser tests:
// `kind` or `kind 'text'`, children in parentheses, an empty slot as `-`.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Foundation/SQLError.h"
#include "SQL/SQLParse.h"
#include "SQL/Syntax.h"
#include "Support/SqlErrorExpect.h"

// A one-line statement's syntax error as the parser reports it: caret under
// the offset, then the message.
inline std::string syntaxErrorAt(const std::string& sql, size_t offset,
                                 const std::string& message) {
    return "error -1: syntax error on line 1\n" + sql + "\n" + std::string(offset, ' ') + "^ " +
           message;
}

inline std::string compactTree(Syntax* node) {
    if (!node)
        return "-";
    std::string out = node->getTypeName();
    if (const char* value = node->getString(); value && *value)
        out += std::string(" '") + value + "'";
    if (node->getCount() > 0) {
        out += "(";
        for (int i = 0; i < node->getCount(); ++i) {
            if (i)
                out += ", ";
            out += compactTree(node->getChild(i));
        }
        out += ")";
    }
    return out;
}

// The statement's tree, or "error <code>: <text>" when it is rejected.
inline std::string statementTree(SQLParse& parse, const std::string& sql) {
    std::string tree;
    if (auto caught =
            catchSqlError([&] { tree = compactTree(parse.parseStatement(String(sql.c_str()))); }))
        return errorReport(*caught);
    return tree;
}

// A statement and what it should give: its compactTree, or the error report.
struct TreeCase {
    std::string sql;
    std::string tree;
};

inline void expectTrees(const std::vector<TreeCase>& cases) {
    for (const TreeCase& c : cases) {
        SQLParse parse;
        EXPECT_EQ(statementTree(parse, c.sql), c.tree) << c.sql;
    }
}

// The statement text a node's range covers.
inline std::string covered(const std::string& sql, Syntax* node) {
    if (!node)
        return "(null)";
    const SourceRange& range = node->getRange();
    return sql.substr(range.begin, range.end - range.begin);
}
