#pragma once
// A small table-driven tokenizer over stacked InputStream sources: names,
// numbers, quoted strings and punctuation, with optional comment syntax and
// text collection between a text-start and a text-end character.

#include <cstdint>
#include <string>

#include "Foundation/StackStream.h"
#include "Foundation/StringClass.h"

class InputStream;

class XmlLex {
public:
    // Token types.
    static constexpr int32_t EndOfInput = 0;
    static constexpr int32_t Punctuation = 1;
    static constexpr int32_t Name = 2;
    static constexpr int32_t Number = 4;
    static constexpr int32_t DoubleQuoted = 6;
    static constexpr int32_t SingleQuoted = 7;
    static constexpr int32_t NoToken = 10;

    // Character class bits.
    static constexpr uint8_t ClassWhitespace = 1;
    static constexpr uint8_t ClassPunctuation = 2;
    static constexpr uint8_t ClassMultiPunctuation = 4;
    static constexpr uint8_t ClassDigit = 8;

    XmlLex(const char* punctuation, const char* const* multiPunctuation);
    XmlLex(const XmlLex&) = delete;
    XmlLex& operator=(const XmlLex&) = delete;

    // Throw XmlException: "expected %s, got \"token\"" with the token's line,
    // or the text alone.
    [[noreturn]] virtual void expected(const char* what);
    [[noreturn]] virtual void error(const char* text);
    virtual ~XmlLex();

    void nextToken();
    bool match(const char* text);
    String takeName();
    String takeText();
    bool isToken(const char* text) const;
    void setLineComment(const char* prefix) { lineComment = prefix; }
    void setBlockComment(const char* start, const char* end) {
        blockCommentStart = start;
        blockCommentEnd = end;
    }
    void setContinuation(char c) { continuation = c; }
    void setText(const char* text);
    void pushSource(InputStream* newSource);

    int32_t getTokenType() const noexcept { return tokenType; }
    const char* getTokenText() const noexcept { return tokenText.c_str(); }
    int32_t getLine() const noexcept { return line; }
    const String getCollectedText() const { return textStream.toString(); }

protected:
    bool startsWith(const char* position, const char* text) const;
    void setCharacterClass(const char* characters, uint8_t bit);
    void skipWhitespace();
    bool refill();
    void popSource();
    void collectText();
    void countLine();
    // Decodes one of the five entities at p; returns the bytes consumed (0
    // when p does not start one) and the character in *out.
    static size_t decodeEntity(const char* p, const char* end, char* out);

    InputStream* source = nullptr;       // current source, or null
    InputStream* tokenSource = nullptr;  // source of the current token
    StackStream textStream;              // text collected after textStart
    bool atLineStart = true;             // a newline was skipped or input ran out
    char textStart = 0;                  // starts text collection when matched
    char textEnd = 0;                    // ends text collection
    int32_t tokenType = NoToken;         // type of the current token
    int32_t line = 0;                    // line of the current token
    const char* textBegin = nullptr;     // characters being read
    const char* current = nullptr;
    const char* end = nullptr;
    const char* lineComment = nullptr;        // line comment prefix, or null
    const char* blockCommentStart = nullptr;  // block comment delimiters, or null
    const char* blockCommentEnd = nullptr;
    char continuation = 0;                // line continuation character, or 0
    const char* const* multiPunctuation;  // multi-character punctuation, or null
    uint8_t classes[256] = {};            // class bits per byte value
    std::string tokenText;                // text of the current token
};
