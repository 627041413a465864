// The SQL scanner: turns one SQL text into the parser's tokens. The rules live
// in Scanner.l; flex generates Scanner::yylex from them.
#pragma once

#if !defined(yyFlexLexerOnce)
#include <FlexLexer.h>
#endif

#include <cstdint>
#include <deque>
#include <string>

#include "Foundation/CodePageBytes.h"
#include "Foundation/ErrorCodes.h"
#include "SQL/SyntaxType.h"
#include "SQL/TokenValue.h"

namespace kelsql::parser {

class Scanner : public yyFlexLexer {
public:
    // Plain SQL: no client commands, no view-definition token.
    explicit Scanner(const char* text);
    // A single construct: the construct's header tokens come before the text.
    // SqlCode::InternalError "Unexpected initial token %d in Scanner" for other kinds.
    Scanner(const char* text, SyntaxType construct);
    Scanner(const char* text, bool clientMode, bool viewDefinition);
    ~Scanner() override;

    Scanner(const Scanner&) = delete;
    Scanner& operator=(const Scanner&) = delete;

    // The parser's token source: the next injected token, else the next token
    // of the text with its value written to *value. 0 is the end.
    int lex(TokenValue* value);

    // The rules (generated).
    int yylex() override;

    // Throws SQLError with the code and "<kind> on line <n>\n<line>\n<caret> <message>".
    [[noreturn]] void reportError(int code, int offset, const std::string& message) const;
    // reportError with SqlCode::SyntaxError at the current token.
    [[noreturn]] void errorAtToken(const std::string& message) const;

    // Number for the next ? parameter: 0, 1, 2, ...
    int nextParameterNumber() noexcept { return parameterCounter++; }

    const char* getSourceText() const noexcept { return sourceText; }
    int getCurrentTokenOffset() const noexcept { return currentTokenOffset; }
    int getCurrentTokenSourceLength() const noexcept { return currentTokenSourceLength; }

    // A text read while it grows at its end (StatementEnd.cpp holds these).
    // In parts, errors carry no message (it would cost the lines before
    // them) and quoted tokens no content (it would copy a long literal). The
    // end of the text inside a quoted construct or comment is no error but
    // lex's answer openAtEnd (later parts may close it; a statement read line
    // by line meets it on every line of a long literal); any other error
    // throws Fault, after which lex goes on. Once the scan has met the end of
    // the text (lex gave 0 or openAtEnd), the text may be given again longer,
    // and moved: its first bytes are the ones already read. The scan goes on
    // with the new bytes from the state it had reached.
    static constexpr int openAtEnd = -1;
    struct Fault {};
    void readInParts() noexcept { inParts = true; }
    void continueInput(const char* text, int32_t length);
    // After lex gave 0: the scan stands in the plain state it starts in
    // (not inside a hint or a HELP topic).
    bool atTopLevel() const noexcept { return lexStates.size() == 1; }
    // Offset of the last quoted construct, comment or escape opened.
    int getConstructStart() const noexcept { return constructStart; }
    // The text starts inside a statement, after its first token: DELIMITER
    // there is a word, not the client command.
    void continueStatement() noexcept { statementPosition = InsideStatement; }

    // The code page of the text: the environment's unless set here, before
    // the first token. Where a character's second byte can be an ASCII byte
    // (Shift_JIS, GBK, GB18030, Big5), that byte is part of its character:
    // never a quote, an escape, a bracket or the end of a name. The table
    // must outlive the scanner.
    void readCodePage(const CodePageBytes& bytes) noexcept {
        codePage = bytes.asciiTrails ? &bytes : nullptr;
    }

protected:
    // flex reads the text straight from the caller's characters.
    int LexerInput(char* buffer, int maxSize) override;
    // flex's fatal conditions become the scan error instead of ending the process.
    void LexerError(const char* message) override;

private:
    void reset(bool client, int injection, bool view);

    // Rule helpers (used by the generated actions).
    // The three below run on every match; they are inline for the rules.
    void beginMatch(int length) noexcept {
        currentTokenOffset = position;
        position += length;
    }
    int textToken(int token) noexcept {
        // The caller's text, not flex's buffer: flex moves text within its buffer
        // when it refills, which would change tokens the parser still holds.
        value->text = sourceText + currentTokenOffset;
        value->length = yyleng;
        value->offset = currentTokenOffset;
        currentTokenSourceLength = yyleng;
        return token;
    }
    int offsetToken(int token) noexcept {
        value->offset = currentTokenOffset;
        // Not the previous token's length: text read from this offset with it
        // could run past the end of the statement.
        currentTokenSourceLength = yyleng;
        return token;
    }
    // A word: its keyword or client token, else an identifier.
    int wordToken() noexcept;
    void skipped() noexcept { currentTokenSourceLength = 0; }
    int shortenToken(int oldLength, int newLength) noexcept;
    void openQuoted() noexcept;
    // Adds the current match's first `length` bytes to the content.
    void collect(int length) { collectAt(currentTokenOffset, length); }
    // Adds the source's bytes [offset, offset + length) to the content.
    void collectAt(int offset, int length);
    // A long run of a quoted body, up to the first stop byte, taken from the
    // source and skipped in flex's input; a short one is left to the rules.
    void takeRun(char stop, char otherStop);
    void takeRun(char stop) { takeRun(stop, stop); }
    // The same after an escape pair, which may have stopped inside a character.
    void takeRunAfterEscape();
    // A long run of a comment, up to its next '*', skipped in flex's input.
    void skipCommentRun() { skipRun('*', '*'); }
    // Moves flex's input past a long run; its length, or 0 for a short one.
    int skipRun(char stop, char otherStop);
    // Copies text to flex's buffer; a character's second byte goes as a byte
    // above 127 (see readCodePage).
    void copyCharacters(char* to, const char* from, int count) noexcept;
    void collectFolded(char quote);
    // Copies the content found in place into `collected`, to go on there.
    void moveContentOut();
    // The quoted construct's token: its collected text, at the construct's start.
    // The length counts folded doubled quotes unless countFolded is false.
    int closeQuoted(int token, bool countFolded = true) noexcept;
    int endOfInput() noexcept;
    void beginJdbcEscape(int token);
    int endJdbcEscape();
    void pushLexState(int state) { lexStates.push_back(state); }
    void popLexState();
    int topLexState() const;
    // In parts: openAtEnd. Else throws SqlCode::UnterminatedConstruct at the construct.
    int unterminated(const char* message) const;

    const char* sourceText;            // the caller's text; not copied, must outlive the scanner
    int32_t sourceLength = 0;          // bytes of the text
    int32_t inputPosition = 0;         // next byte flex has not read yet
    // Where second bytes can be ASCII, the code page; else null (the bytes
    // go to flex as they are).
    const CodePageBytes* codePage = nullptr;
    // The last byte given to flex begins a character: the next is its second.
    bool afterLead = false;
    // flex has asked for more input after the end of the text: the match
    // being made ran to the end (a number needs no delimiter there).
    bool inputExhausted = false;
    // Content of the quoted construct being scanned: while it is a run of the
    // source (no doubled quote, no continuation), only its offset and length;
    // after that, a copy in `collected`. A long literal is never copied whole.
    bool contentInPlace = true;        // the content is sourceText[contentStart, +contentLength)
    int contentStart = -1;             // offset of the content in place; -1 while empty
    int contentLength = 0;             // its length
    std::string collected;             // the content once it is not in place
    std::deque<int> lexStates;         // start states to return to; bottom entry INITIAL
    int commentDepth = 0;              // nesting depth inside a bracketed comment
    int position = 0;                  // offset of the next unmatched byte
    int foldedQuotes = 0;              // doubled quotes folded in the current quoted construct
    int currentTokenOffset = 0;        // offset of the token last matched
    int currentTokenSourceLength = 0;  // its length in the source (quoted: with both quotes)
    int constructStart = 0;            // offset of the open quoted construct, comment or escape
    bool clientMode = false;           // deliver the client-command tokens
    bool viewDefinition = false;       // deliver VIEWDEF as its own token
    int currentJdbcEscape = -1;        // token of the open JDBC escape; -1 when none
    int parameterCounter = 0;          // number for the next ? parameter
    int injectionState = 0;     // 0: none pending; else 1 + index into the injected-token table
    TokenValue scratchValue{};  // value target until the parser supplies one
    TokenValue* value = &scratchValue;  // where the current token's value goes
    bool inParts = false;               // the text arrives in parts (readInParts)
    // Where the next token stands in its statement: only a statement's first
    // token, or the one after its leading SET, may be the DELIMITER command.
    enum StatementPosition { StatementStart, AfterLeadingSet, InsideStatement };
    StatementPosition statementPosition = StatementStart;
};

}  // namespace kelsql::parser
