#pragma once
// StatementEnd: where a statement read line by line may end, as the SQL
// scanner reads it. A statement reader hands it the text each time a line
// has been added; it answers with the ';' tokens among the new bytes and
// whether the text so far ends inside quoted text or a comment. The scanner
// is the client parser's own (client mode), so the reader and the parser
// agree on every comment and quoting form. The scan goes on from line to
// line: a long statement is read once, not once per line.

#include <cstddef>
#include <memory>
#include <vector>

struct CodePageBytes;

namespace kelsql::parser {
class Scanner;
}

class StatementEnd {
public:
    // Where the text read so far ends.
    enum class Ending {
        Plain,          // outside quoted text and comments
        InsideQuotes,   // inside a string, a quoted name or an escape's text
        InsideComment,  // inside a /* comment
    };

    StatementEnd();
    ~StatementEnd();
    StatementEnd(const StatementEnd&) = delete;
    StatementEnd& operator=(const StatementEnd&) = delete;

    // Forgets the text: the next scan starts a statement.
    void reset();
    // The text's code page, when not the environment's (Scanner::readCodePage);
    // the table must outlive the reader.
    void readCodePage(const CodePageBytes& bytes) noexcept { codePage = &bytes; }
    // The text now holds `length` bytes at `text`, followed by a NUL; its
    // first bytes are those of the last call (the text may have moved).
    // Scans the bytes added since.
    void scan(const char* text, size_t length);
    // Offsets in the text of the ';' tokens the last scan met, in order.
    const std::vector<size_t>& semicolons() const noexcept { return found; }
    Ending ending() const noexcept { return end; }

    // What the last scan read, for a reader that asks about single bytes
    // (a delimiter of the user's own): its tokens and the bytes the scanner
    // refused, in order. Bytes in no piece are blanks and comments. Kept
    // only after keepPieces(true).
    enum class Reading {
        Plain,    // a token, or bytes the scanner refused, outside hints
        Quoted,   // quoted text, a quoted name or an escape (length 0: its end is not told)
        Hint,     // a hint's opening, or a token or refused bytes inside it
        HintEnd,  // a hint's closing "*/"
    };
    struct Piece {
        size_t start;     // offset in the text
        size_t length;    // bytes; 0 for a quoted construct
        Reading reading;  // how the scanner read it
    };
    void keepPieces(bool keep) noexcept { keeping = keep; }
    const std::vector<Piece>& pieces() const noexcept { return kept; }
    // Where the quoted construct or comment that the text ends inside began.
    size_t openSince() const noexcept { return openedAt; }
    // The text so far ends inside a hint (/*+ ... */).
    bool insideHint() const noexcept { return hintOpen; }

    // The offset of the first ';' token of a NUL-terminated text that starts
    // inside a statement, outside quoted text and comments; npos without one.
    static size_t firstSemicolon(const char* text);
    // Whether a NUL-terminated text without blanks, read from outside quoted
    // text and comments, starts with a comment.
    static bool opensComment(const char* text);

private:
    // Leaves a scanner that cannot go on.
    void abandon();
    void keep(size_t start, size_t length, Reading reading);

    std::unique_ptr<kelsql::parser::Scanner> scanner;
    const CodePageBytes* codePage = nullptr;  // null: the environment's
    size_t base = 0;             // offset in the text of the scanner's first byte
    size_t scanned = 0;          // bytes of the text read so far
    size_t firstPiece = 0;       // bytes the scanner was made with (its buffer fits them)
    bool topLevel = true;        // the scan stands in its starting state
    Ending end = Ending::Plain;  // where the text read so far ends
    std::vector<size_t> found;   // ';' tokens of the last scan
    // A token other than ';' was read since the last ';': a new scanner
    // starts inside a statement.
    bool insideStatement = false;
    bool keeping = false;     // pieces are kept
    std::vector<Piece> kept;  // pieces of the last scan
    size_t openedAt = 0;      // start of the construct the text ends inside
    bool hintOpen = false;    // inside a hint
};
