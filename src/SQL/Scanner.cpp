// Scanner: the SQL scanner's input, errors and token hand-off around the flex rules.
#include "SQL/Scanner.h"

#include <algorithm>
#include <cstring>

#include "Foundation/Error.h"
#include "Foundation/Exception.h"
#include "Foundation/SQLError.h"
#include "SQL/grammar/SQLGrammar.h"

namespace kelsql::parser {

namespace {

using Token = Parser::token;

// Header tokens delivered ahead of the text of a single construct; each
// sequence ends with 0. The injection state is 1 + the index of the next one.
constexpr int injectedTokens[] = {
    Token::TOK_CREATE,
    Token::TOK_PROCEDURE,
    Token::TOK_IDENT_SYNTHETIC,
    0,  // 1
    Token::TOK_CREATE,
    Token::TOK_TRIGGER,
    Token::TOK_IDENT_SYNTHETIC,
    Token::TOK_IDENT_SYNTHETIC,
    Token::TOK_AS,
    0,  // 5
    Token::TOK_CREATE,
    Token::TOK_FUNCTION,
    Token::TOK_IDENT_SYNTHETIC,
    0,  // 11
    Token::TOK_BOOLEAN_EXPRESSION,
    0,  // 15
    Token::TOK_GENERAL_EXPRESSION,
    0,  // 17
};
// Bytes of the scanner's buffer: a block the allocator keeps for reuse.
constexpr int readBufferSize = 64 * 1024;

constexpr int injectedTokenCount =
    static_cast<int>(sizeof(injectedTokens) / sizeof(injectedTokens[0]));

int injectionFor(SyntaxType construct) {
    switch (construct) {
    case SyntaxType::CreateProcedure:
        return 1;
    case SyntaxType::CreateTrigger:
        return 5;
    case SyntaxType::CreateFunction:
        return 11;
    case SyntaxType::Boolean:
        return 15;
    case SyntaxType::Expression:
        return 17;
    default:
        throw SQLEngine::SQLError(SqlCode::InternalError, "Unexpected initial token %d in Scanner",
                                  toUnderlying(construct));
    }
}

// What flex reads in place of a character's second byte that is an ASCII
// byte: a byte above 127, which every rule takes as part of text or a word.
constexpr char secondByteMark = '\x80';

const CodePageBytes* localCodePage() {
    const CodePageBytes& bytes = CodePageBytes::local();
    return bytes.asciiTrails ? &bytes : nullptr;
}

int32_t checkedLength(const char* text) {
    size_t length = std::strlen(text);
    // The scanner's buffer holds the text and two end marks in an int size.
    if (length > static_cast<size_t>(INT32_MAX - 4))
        throw PlatformException(PlatformKind::Conversion,
                                "Overflow while converting size_t to int32");
    return static_cast<int32_t>(length);
}

}  // namespace

Scanner::Scanner(const char* text) : Scanner(text, false, false) {}

Scanner::Scanner(const char* text, SyntaxType construct)
    : yyFlexLexer(nullptr, nullptr),
      sourceText(text ? text : ""),
      sourceLength(checkedLength(sourceText)),
      codePage(localCodePage()) {
    reset(false, injectionFor(construct), false);
}

Scanner::Scanner(const char* text, bool clientMode, bool viewDefinition)
    : yyFlexLexer(nullptr, nullptr),
      sourceText(text ? text : ""),
      sourceLength(checkedLength(sourceText)),
      codePage(localCodePage()) {
    reset(clientMode, 0, viewDefinition);
}

Scanner::~Scanner() = default;

void Scanner::reset(bool client, int injection, bool view) {
    clientMode = client;
    injectionState = injection;
    viewDefinition = view;
    commentDepth = 0;
    position = 0;
    parameterCounter = 0;
    currentJdbcEscape = -1;
    lexStates.push_back(0);  // INITIAL
    // The text comes in reads of a fixed buffer, not in one copy of its whole
    // length: a fresh block of many megabytes costs a page fault per page on
    // every scan. Long quoted contents are taken from the text itself
    // (takeRun); flex grows the buffer only for a single match longer than it.
    yy_switch_to_buffer(yy_create_buffer(yyin, std::min(sourceLength + 2, readBufferSize)));
}

int Scanner::lex(TokenValue* tokenValue) {
    if (injectionState == 0) {
        value = tokenValue;
        const int token = yylex();
        statementPosition = token == Token::TOK_SEMI ? StatementStart
                            : statementPosition == StatementStart && token == Token::TOK_SET
                                ? AfterLeadingSet
                                : InsideStatement;
        return token;
    }
    if (injectionState < 1 || injectionState > injectedTokenCount ||
        injectedTokens[injectionState - 1] == 0)
        throw SQLEngine::SQLError(SqlCode::InternalError,
                                  "Unexpected prepended token state %d in yylex", injectionState);
    int token = injectedTokens[injectionState - 1];
    statementPosition = InsideStatement;
    ++injectionState;
    if (injectedTokens[injectionState - 1] == 0)
        injectionState = 0;
    return token;
}

int Scanner::LexerInput(char* buffer, int maxSize) {
    int count = std::min(maxSize, sourceLength - inputPosition);
    if (count <= 0) {
        inputExhausted = true;
        return 0;
    }
    if (codePage) [[unlikely]]
        copyCharacters(buffer, sourceText + inputPosition, count);
    else
        std::memcpy(buffer, sourceText + inputPosition, static_cast<size_t>(count));
    inputPosition += count;
    return count;
}

void Scanner::copyCharacters(char* to, const char* from, int count) noexcept {
    // flex sees only the byte above 127: inside quoted text it is text, and
    // outside it belongs to the word its first byte begins. Tokens, contents
    // and messages are read from the caller's bytes, so the text stays as typed.
    const CodePageBytes& bytes = *codePage;
    bool second = afterLead;
    for (int i = 0; i < count; ++i) {
        const auto byte = static_cast<unsigned char>(from[i]);
        if (second && bytes.trail[byte]) {
            to[i] = byte < 0x80 ? secondByteMark : from[i];
            second = false;
        } else {
            to[i] = from[i];
            second = bytes.lead[byte];
        }
    }
    afterLead = second;
}

void Scanner::LexerError(const char* message) {
    reportError(SqlCode::SyntaxError, std::clamp(currentTokenOffset, 0, sourceLength),
                message ? message : "scanner failure");
}

void Scanner::reportError(int code, int offset, const std::string& message) const {
    if (inParts)
        throw Fault{};
    const char* kind = code == SqlCode::SyntaxError || code == SqlCode::UnterminatedConstruct
                           ? "syntax error"
                           : "error";
    const int end = std::clamp(offset, 0, sourceLength);
    int line = 1;
    int lineStart = 0;
    for (const char* feed = sourceText;
         (feed = static_cast<const char*>(
              std::memchr(feed, '\n', static_cast<size_t>(sourceText + end - feed)))) != nullptr;
         ++feed) {
        ++line;
        lineStart = static_cast<int>(feed - sourceText) + 1;
    }
    const char* lineEnd = static_cast<const char*>(
        std::memchr(sourceText + lineStart, '\n', static_cast<size_t>(sourceLength - lineStart)));
    const size_t lineLength = static_cast<size_t>(
        lineEnd ? static_cast<int>(lineEnd - sourceText) - lineStart : sourceLength - lineStart);
    const size_t column = static_cast<size_t>(end - lineStart);
    const std::string head = std::string(kind) + " on line " + std::to_string(line) + '\n';
    // Written once into the message's own block: a line of many megabytes
    // is copied once.
    String text;
    char* out = text.getBuffer(head.size() + lineLength + 1 + column + 2 + message.size());
    out = std::copy(head.begin(), head.end(), out);
    out = std::copy_n(sourceText + lineStart, lineLength, out);
    *out++ = '\n';
    out = std::fill_n(out, column, ' ');
    *out++ = '^';
    *out++ = ' ';
    std::copy(message.begin(), message.end(), out);
    throw SQLEngine::SQLError(code, text);
}

void Scanner::errorAtToken(const std::string& message) const {
    reportError(SqlCode::SyntaxError, currentTokenOffset, message);
}

int Scanner::unterminated(const char* message) const {
    if (inParts)
        return openAtEnd;
    reportError(SqlCode::UnterminatedConstruct, constructStart, message);
}

int Scanner::shortenToken(int oldLength, int newLength) noexcept {
    currentTokenSourceLength = newLength;
    position += newLength - oldLength;
    return newLength - oldLength;
}

void Scanner::openQuoted() noexcept {
    collected.clear();
    contentInPlace = true;
    contentStart = -1;
    contentLength = 0;
    foldedQuotes = 0;
    constructStart = currentTokenOffset;
}

void Scanner::collectAt(int offset, int length) {
    // Read in parts, the content is not wanted: only the tokens' places are.
    if (inParts)
        return;
    if (contentInPlace) {
        if (contentStart < 0) {
            contentStart = offset;
            contentLength = length;
            return;
        }
        if (contentStart + contentLength == offset) {
            contentLength += length;
            return;
        }
        moveContentOut();
    }
    collected.append(sourceText + offset, static_cast<size_t>(length));
}

void Scanner::moveContentOut() {
    if (contentStart >= 0)
        collected.assign(sourceText + contentStart, static_cast<size_t>(contentLength));
    contentInPlace = false;
}

void Scanner::collectFolded(char quote) {
    if (inParts)
        return;
    if (contentInPlace)
        moveContentOut();
    collected.push_back(quote);
    ++foldedQuotes;
}

int Scanner::closeQuoted(int token, bool countFolded) noexcept {
    const bool inPlace = contentInPlace && contentStart >= 0;
    const int size = inPlace ? contentLength : static_cast<int>(collected.size());
    int length = size + (countFolded ? foldedQuotes : 0);
    value->text = inPlace ? sourceText + contentStart : collected.c_str();
    value->length = length;
    value->offset = constructStart;
    currentTokenOffset = constructStart;
    currentTokenSourceLength = length + 2;
    return token;
}

int Scanner::endOfInput() noexcept {
    currentTokenOffset = position;
    currentTokenSourceLength = 0;
    value->offset = position;
    return 0;
}

void Scanner::beginJdbcEscape(int token) {
    ASSERT(currentJdbcEscape == -1);
    openQuoted();
    currentJdbcEscape = token;
}

int Scanner::endJdbcEscape() {
    ASSERT(currentJdbcEscape != -1);
    int token = currentJdbcEscape;
    currentJdbcEscape = -1;
    return token;
}

void Scanner::popLexState() {
    ASSERT(!lexStates.empty());
    lexStates.pop_back();
}

int Scanner::topLexState() const {
    ASSERT(!lexStates.empty());
    return lexStates.back();
}

}  // namespace kelsql::parser
