// Real SQL written elsewhere: every statement either parses or fails with an
// SQL error whose caret points into the quoted source line and leaves no node
// behind, and the share that parses does not fall.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Foundation/SQLError.h"
#include "SQL/SQLParse.h"
#include "Support/SqlErrorExpect.h"

namespace {

// Records of a corpus file: a header, then statements, each record ended by
// a line "@@".
std::vector<std::string> corpusStatements(const std::string& name) {
    std::ifstream in(std::string(KELVO_SQL_CORPUS_DIR) + "/" + name);
    std::vector<std::string> statements;
    std::string line, current;
    bool header = true;
    while (std::getline(in, line)) {
        if (line == "@@") {
            if (!header && !current.empty())
                statements.push_back(current);
            header = false;
            current.clear();
        } else if (!header) {
            current += line + "\n";
        }
    }
    if (!current.empty())
        statements.push_back(current);
    return statements;
}

// The report is "<kind> on line N\n<source line>\n<blanks>^ <message>".
void expectCaretInsideLine(const std::string& report) {
    const size_t sourceStart = report.find('\n');
    ASSERT_NE(sourceStart, std::string::npos) << report;
    const size_t caretStart = report.find('\n', sourceStart + 1);
    ASSERT_NE(caretStart, std::string::npos) << report;
    const std::string source = report.substr(sourceStart + 1, caretStart - sourceStart - 1);
    const size_t caret = report.find('^', caretStart + 1);
    ASSERT_NE(caret, std::string::npos) << report;
    EXPECT_LE(caret - caretStart - 1, source.size()) << report;
}

// Every rejection leaves no node behind and, unless the grammar throws it
// itself without a position, reports a caret inside the quoted line.
void expectCleanRejection(const SQLParse& parse, const CaughtSqlError& error) {
    const std::string report = error.message;
    EXPECT_EQ(parse.nodeCount(), 0u) << report;
    if (report != "CASE needs at least one test expression" &&
        report != "Aggregate functions not allowed in WHERE clause" &&
        report != "Window functions not allowed in WHERE clause")
        expectCaretInsideLine(report);
}

// "CREATE TABLE", "GRANT", "COMMENT ON FUNCTION": the verb and the object
// word that name what a statement does, for the per-kind tally.
std::string statementKind(const std::string& statement) {
    std::vector<std::string> words;
    std::string word;
    for (const char c : statement + " ") {
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            word += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
            if (words.size() == 6)
                break;
        }
    }
    if (words.empty())
        return "?";
    const std::string verb = words[0];
    if (verb != "CREATE" && verb != "ALTER" && verb != "DROP" && verb != "COMMENT")
        return verb;
    std::string kind = verb;
    for (size_t i = 1; i < words.size(); ++i) {
        const std::string& w = words[i];
        if (w == "OR" || w == "REPLACE" || w == "UNIQUE" || w == "TRUSTED" || w == "TEMP" ||
            w == "TEMPORARY" || w == "DEFAULT" || w == "IF" || w == "EXISTS" || w == "ON") {
            if (w == "ON")
                kind += " ON";
            continue;
        }
        return kind + " " + w;
    }
    return kind;
}

struct CorpusRun {
    size_t statements = 0;
    size_t parsed = 0;
    std::map<std::string, std::pair<size_t, size_t>> byKind;  // kind -> (parsed, total)
    std::vector<std::string> accepted;                        // the statements that parse
};

CorpusRun parseCorpus(const std::string& name) {
    CorpusRun run;
    for (const std::string& statement : corpusStatements(name)) {
        ++run.statements;
        auto& tally = run.byKind[statementKind(statement)];
        ++tally.second;
        SQLParse parse;
        if (auto caught = catchSqlError([&] { parse.parseStatement(String(statement.c_str())); })) {
            SCOPED_TRACE(statement);
            expectCaretInsideLine(caught->text());
            EXPECT_EQ(parse.nodeCount(), 0u);
            continue;
        }
        ++run.parsed;
        ++tally.first;
        run.accepted.push_back(statement);
    }
    std::ostringstream report;
    for (const auto& [kind, tally] : run.byKind)
        report << "  " << kind << ": " << tally.first << " of " << tally.second << "\n";
    std::cout << name << ": " << run.parsed << " of " << run.statements << " parse\n"
              << report.str();
    return run;
}

// A floor of `percent` per cent of the statements that must parse.
void expectShareParses(const CorpusRun& run, size_t percent) {
    EXPECT_GE(run.parsed * 100, run.statements * percent) << run.parsed << " of " << run.statements;
}

// Cut short before each blank, parenthesis or comma (and just after it), a
// statement that parses stops its actions half-way: each prefix must parse
// or be rejected cleanly.
void expectPrefixesParseOrFailCleanly(const std::vector<std::string>& statements) {
    size_t prefixes = 0;
    for (const std::string& statement : statements) {
        for (size_t cut = 0; cut < statement.size(); ++cut) {
            const char c = statement[cut];
            if (c != ' ' && c != '\n' && c != '\t' && c != '(' && c != ')' && c != ',')
                continue;
            for (const size_t length : {cut, cut + 1}) {
                const std::string prefix = statement.substr(0, length);
                SQLParse parse;
                ++prefixes;
                if (auto caught =
                        catchSqlError([&] { parse.parseStatement(String(prefix.c_str())); })) {
                    SCOPED_TRACE(prefix);
                    expectCleanRejection(parse, *caught);
                }
            }
        }
    }
    EXPECT_GT(prefixes, statements.size());
}

}  // namespace

TEST(ParserCorpus, CatalogViewsParseOrFailWithCaret) {
    const CorpusRun run = parseCorpus("catalog_views.sql");
    ASSERT_GT(run.statements, 200u);
    // 170 of 262 when this floor was set (113 views, 53 of them parse); the
    // rest use another dialect's casts (::type), types, operators, routine
    // signatures and SELECT without FROM.
    expectShareParses(run, 64);
    RecordProperty("parsed", static_cast<int>(run.parsed));
    expectPrefixesParseOrFailCleanly(run.accepted);
}

TEST(ParserCorpus, DdlScriptsParseOrFailWithCaret) {
    const CorpusRun run = parseCorpus("ddl_scripts.sql");
    ASSERT_GT(run.statements, 200u);
    // 6 of 258 when this floor was set: views, GRANT SELECT on a table and
    // DROP VIEW parse. The rest is another dialect's DDL: operators, operator
    // classes, casts, types, text search, COMMENT ON, DO blocks, routines
    // with unnamed or non-built-in parameter types and bodies in dollar
    // quotes, GRANT/REVOKE/DROP FUNCTION with an argument-type list, ALTER
    // TABLE ... ADD PRIMARY KEY USING INDEX.
    expectShareParses(run, 2);
    RecordProperty("parsed", static_cast<int>(run.parsed));
    expectPrefixesParseOrFailCleanly(run.accepted);
}

TEST(ParserCorpus, DdlExamplesParseOrFailWithCaret) {
    const CorpusRun run = parseCorpus("ddl_examples.sql");
    ASSERT_GT(run.statements, 200u);
    // 45 of 356 when this floor was set: 10 of 24 CREATE TABLE, 8 of 24
    // ALTER TABLE, views, plain CREATE INDEX, GRANT/REVOKE on tables and
    // roles, DROP of one named object, COMMIT, ROLLBACK and savepoints. The
    // rest is another dialect's: object kinds this one lacks (COMMENT ON,
    // aggregates, collations, publications, tablespaces, ...), types such
    // as "timestamp with time zone", "interval" and int[], named column
    // constraints, index methods and storage options, partitions attached
    // by FOR VALUES, triggers without a body, routine bodies in dollar
    // quotes, role options and DROP lists and argument-type lists.
    expectShareParses(run, 12);
    RecordProperty("parsed", static_cast<int>(run.parsed));
    expectPrefixesParseOrFailCleanly(run.accepted);
}
