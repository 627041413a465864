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

private:
    // Leaves a scanner that cannot go on.
    void abandon();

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
};
