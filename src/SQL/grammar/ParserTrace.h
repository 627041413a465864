// The parser's debug trace in this system's own form. The generated parser
// writes its trace to the stream it is given (Parser::set_debug_stream); this
// stream's buffer reads that text line by line and writes the trace in our
// form to standard error:
//   Reading a token: Next token is token "end of statement" ()
//   Reducing stack by rule 1 (line 568):   (the rule's line in SQLGrammar.yy)
//      $1 = nterm topLevelOnlySingleStatement ()
//   -> $$ = nterm startRule ()
//   Stack now 0
// A token read and the token are one line; symbols print under their table
// names, a token's alias in its double quotes; the state stack is printed
// after each reduction only, top first, before the state entered.
#pragma once

#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

namespace kelsql::parser {

class ParserTrace : private std::streambuf {
public:
    explicit ParserTrace(std::ostream& out);
    ParserTrace(const ParserTrace&) = delete;
    ParserTrace& operator=(const ParserTrace&) = delete;

    // The stream to hand to the parser.
    std::ostream& parserStream() noexcept { return input; }

    // The token source's code of the token just read: the parser's own text
    // names some tokens alike (a keyword and its alias), the code does not.
    void tokenRead(int code);

    // The table name of a grammar symbol as the trace prints it: the alias
    // of a token in its quotes, "$undefined" for the undefined token.
    static std::string tableName(int symbol);

private:
    int overflow(int character) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;

    void translate(const std::string& line);
    // The operand lines of the reduction being printed, with the symbols on
    // the stack; `pop` also takes them off.
    void flushOperands(bool pop);

    std::ostream& out;               // where the trace goes
    std::ostream input{this};        // what the parser writes to
    std::string partial;             // text of the line not ended yet
    std::vector<std::string> stack;  // printed symbols above the bottom entry, bottom first
    std::string lookahead;           // printed lookahead; empty when none
    std::string nextToken;           // printed token the source just returned; empty when none
    std::vector<std::string>
        operands;                 // "   $i =" lines held until the reduction's length is known
    std::string entering;         // "Entering state" line held for the stack printed before it
    bool afterReduction = false;  // the last line was "-> $$ ="
};

}  // namespace kelsql::parser
