// XmlLex: the table-driven tokenizer over stacked InputStream sources.
#include "Foundation/XmlLex.h"

#include <cstring>

#include "Foundation/Exception.h"
#include "Foundation/InputStream.h"

// Builds the byte class table. Each multi-character punctuation string marks its first byte, so
// nextToken searches the list only after such a byte.
XmlLex::XmlLex(const char* punctuation, const char* const* multi) : multiPunctuation(multi) {
    setCharacterClass(punctuation, ClassPunctuation);
    setCharacterClass(" \t\n\r", ClassWhitespace);
    setCharacterClass("0123456789", ClassDigit);
    if (multi)
        for (const char* const* entry = multi; *entry; ++entry)
            classes[static_cast<unsigned char>(**entry)] |= ClassMultiPunctuation;
    tokenText.reserve(4096);
}

// Pops every stacked source, which closes each one and releases the lexer's reference to it.
XmlLex::~XmlLex() {
    while (source)
        popSource();
}

void XmlLex::setCharacterClass(const char* characters, uint8_t bit) {
    for (const char* p = characters; *p; ++p)
        classes[static_cast<unsigned char>(*p)] |= bit;
}

// The location comes from the source that delivered the current token. After that source has been
// popped, tokenSource is null and the exception has no location.
void XmlLex::expected(const char* what) {
    XmlException exception("expected %s, got \"%s\"", what, tokenText.c_str());
    if (tokenSource) {
        const char* name = tokenSource->getName();
        exception.setLocation(name ? name : "", line);
    }
    throw exception;
}

void XmlLex::error(const char* text) {
    throw XmlException("%s", text);
}

// Reads straight from a NUL-terminated string with no source. When it runs out, refill finds no
// source and reports end of input.
void XmlLex::setText(const char* text) {
    while (source)
        popSource();
    textBegin = current = text;
    end = text + strlen(text);
    tokenType = NoToken;
}

// The lexer keeps its own reference. The enclosing source remembers where reading stopped, so
// refill can go back to that point when the new source is done. Setting current and end to null
// forces a refill on the next read.
void XmlLex::pushSource(InputStream* newSource) {
    newSource->addRef();
    if (source) {
        source->savedPosition = current;
        newSource->enclosing = source;
    }
    source = newSource;
    current = end = nullptr;
    tokenType = NoToken;
}

// tokenSource is cleared when it is the source being popped, so expected never reads a stream that
// has been released.
void XmlLex::popSource() {
    InputStream* finished = source;
    source = finished->enclosing;
    if (tokenSource == finished)
        tokenSource = nullptr;
    finished->close();
    finished->release();
}

// Tries to make current < end. It skips any empty buffers. When a source has no more data, it is
// popped and reading goes back to the enclosing source at its saved position. Returns false only
// when no source is left. Only the first branch sets EndOfInput.
bool XmlLex::refill() {
    if (!source) {
        atLineStart = true;
        tokenType = EndOfInput;
        return false;
    }
    for (;;) {
        if (const char* data = source->getData()) {
            textBegin = current = data;
            end = source->getEnd();
            if (current < end)
                return true;
            continue;
        }
        popSource();
        if (!source)
            return false;
        if (source->savedPosition) {
            current = source->savedPosition;
            end = source->getEnd();
            source->savedPosition = nullptr;
            if (current < end)
                return true;
        }
    }
}

void XmlLex::countLine() {
    if (source)
        ++source->line;
}

// Compares only inside the current buffer, from position to end.
bool XmlLex::startsWith(const char* position, const char* text) const {
    const size_t length = strlen(text);
    return static_cast<size_t>(end - position) >= length && memcmp(position, text, length) == 0;
}

// Consumes line comments, block comments, continuation pairs and whitespace in any order until
// some other byte is current. Every newline consumed here adds to the source's line count.
void XmlLex::skipWhitespace() {
    for (;;) {
        if (current >= end && !refill())
            return;
        if (lineComment && startsWith(current, lineComment)) {
            while (current < end || refill()) {
                if (*current++ == '\n') {
                    countLine();
                    break;
                }
            }
            continue;
        }
        if (blockCommentStart && startsWith(current, blockCommentStart)) {
            current += strlen(blockCommentStart);
            while (current < end || refill()) {
                if (startsWith(current, blockCommentEnd)) {
                    current += strlen(blockCommentEnd);
                    break;
                }
                if (*current++ == '\n')
                    countLine();
            }
            continue;
        }
        const char c = *current;
        // A continuation character followed directly by a newline is skipped as whitespace and
        // counted as a line.
        if (continuation && c == continuation && current + 1 < end && current[1] == '\n') {
            current += 2;
            countLine();
            continue;
        }
        if (classes[static_cast<unsigned char>(c)] & ClassWhitespace) {
            ++current;
            if (c == '\n') {
                atLineStart = true;
                countLine();
            }
            continue;
        }
        return;
    }
}

// Reading past the end-of-input token throws. This is what stops a loop that keeps calling
// nextToken on unfinished input.
void XmlLex::nextToken() {
    if (tokenType == EndOfInput)
        error("expected token, got end-of-file");
    atLineStart = false;
    skipWhitespace();
    // Records which source and line the token came from, so that expected can report its position.
    tokenSource = source;
    line = source ? source->line : 0;
    if (current >= end) {
        tokenType = EndOfInput;
        tokenText = "-end-of-file-";
        return;
    }
    const char c = *current++;
    tokenText.assign(1, c);
    const uint8_t kind = classes[static_cast<unsigned char>(c)];
    if (kind & ClassPunctuation) {
        tokenType = Punctuation;
        // For example, with the list {"<=", "<<="} and the input "<<=", the longest match wins:
        // best is 3 and the token is "<<=". A listed string of length 1 changes nothing, because
        // best must be more than 1.
        if ((kind & ClassMultiPunctuation) && current < end &&
            (classes[static_cast<unsigned char>(*current)] & ClassPunctuation)) {
            // The longest listed string that starts here.
            size_t best = 0;
            for (const char* const* entry = multiPunctuation; *entry; ++entry) {
                const size_t length = strlen(*entry);
                if (length > best && startsWith(current - 1, *entry))
                    best = length;
            }
            if (best > 1) {
                tokenText.assign(current - 1, best);
                current += best - 1;
            }
        }
        return;
    }
    // Only decimal digits are read, so "12ab" gives the Number "12" and then the Name "ab".
    if (kind & ClassDigit) {
        tokenType = Number;
        while (current < end && (classes[static_cast<unsigned char>(*current)] & ClassDigit))
            tokenText.push_back(*current++);
        return;
    }
    // A quoted string may run over several buffers. Its text is taken raw: it has no escapes, and
    // a newline inside it is kept but not counted.
    if (c == '"' || c == '\'') {
        tokenText.clear();
        for (;;) {
            if (current >= end && !refill())
                error("end of file in quoted string");
            const char q = *current++;
            if (q == c)
                break;
            tokenText.push_back(q);
        }
        tokenType = c == '"' ? DoubleQuoted : SingleQuoted;
        return;
    }
    // A name runs up to the next whitespace or punctuation byte, so any other byte, '!' or '-' for
    // instance, is part of the name.
    tokenType = Name;
    const char* start = current;
    while (current < end &&
           !(classes[static_cast<unsigned char>(*current)] & (ClassWhitespace | ClassPunctuation)))
        ++current;
    tokenText.append(start, current - start);
}

bool XmlLex::isToken(const char* text) const {
    return tokenText == text;
}

// When the matched text begins with textStart, the text after it, up to textEnd, is collected
// before the next token is read. For XmlParse, every ">" matched fills textStream this way.
bool XmlLex::match(const char* text) {
    if (!isToken(text))
        return false;
    if (textStart && text[0] == textStart)
        collectText();
    nextToken();
    return true;
}

// The names are matched literally, including the semicolon. Any other '&' sequence gives 0, and
// the caller keeps its bytes unchanged.
size_t XmlLex::decodeEntity(const char* p, const char* limit, char* out) {
    static constexpr struct {
        const char* name;
        char character;
    } entities[] = {
        {"&amp;", '&'}, {"&apos;", '\''}, {"&quot;", '"'}, {"&lt;", '<'}, {"&gt;", '>'}};
    for (const auto& entity : entities) {
        const size_t length = strlen(entity.name);
        if (static_cast<size_t>(limit - p) >= length && memcmp(p, entity.name, length) == 0) {
            *out = entity.character;
            return length;
        }
    }
    return 0;
}

// Stops in front of textEnd, leaving that byte for nextToken to read. Collection may cross
// buffers, decodes the five entities and keeps newlines without counting them. Each call starts
// with an empty stream.
void XmlLex::collectText() {
    textStream.clear();
    for (;;) {
        if (current >= end && !refill())
            return;
        const char c = *current;
        if (c == textEnd)
            return;
        char decoded;
        const size_t length = c == '&' ? decodeEntity(current, end, &decoded) : 0;
        if (length) {
            textStream.putCharacter(decoded);
            current += length;
        } else {
            textStream.putCharacter(c);
            ++current;
        }
    }
}

// Throws unless the current token is a Name. A number or a quoted string is rejected, so for
// example "<1a>" fails here.
String XmlLex::takeName() {
    if (tokenType != Name)
        expected("name");
    String name(tokenText.size(), tokenText.data());
    nextToken();
    return name;
}

String XmlLex::takeText() {
    String text(tokenText.size(), tokenText.data());
    nextToken();
    return text;
}
