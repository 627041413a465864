#pragma once
// CommandState: kelsql's statement reader. It joins input lines (a file,
// piped input, the terminal or a line editor) into one statement, decides
// where the statement ends (the delimiter outside quoted text and comments, or a client
// command that needs no terminator), parses the complete text once and
// prompts for the values of its '?' parameters. Where a statement ends is
// read by the SQL scanner itself (StatementEnd), so that the reader and the
// parser agree on every comment and quoting form.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Configuration/Output.h"
#include "Foundation/CharBuffer.h"
#include "Foundation/StringClass.h"
#include "SQL/StatementEnd.h"

class SQLParse;
class Syntax;
class Readline;

class CommandState {
public:
    // Prompts go to output.out. The line editor is not owned and may be
    // null; the pager is not kept (there is no pager on this platform).
    CommandState(Output output, Readline* lineEditor, bool semicolonRequired, bool verticalOutput,
                 const char* pager, const char* prompt, const char* continuationPrompt);
    virtual ~CommandState();

    CommandState(const CommandState&) = delete;
    CommandState& operator=(const CommandState&) = delete;

    // Before each statement: no tree, empty texts and values.
    void reset();
    // Reads one statement from the file, or from the terminal when null.
    // True when a complete statement was read.
    bool nextStatement(FILE* file);
    // Terminates the statement text; its first character that is not blank.
    const char* firstNonBlank();
    // The held tree, or a fresh parse of the text; a failure throws.
    Syntax* parse(const char* text);
    Syntax* getParseTree() const noexcept { return parseTree; }
    // Prompts for the statement's parameters, reading from the file
    // (standard input when null).
    void collectParameters(FILE* file);

    bool isExplain();
    // The SHOW node of a SHOW query's SELECT rewrite, or null.
    Syntax* getShowQuery();
    static bool isShowQuery(Syntax* node);
    // False for EXPLAIN and SHOW queries, whose rows are lines of text.
    bool wantsFullLayout();

    // The statement as the parser sees it (NUL-terminated).
    const char* statement();
    // The lines as typed, for the history.
    String typed() const;
    // The i-th parameter value (from 0); parameterCount of them.
    const char* parameterValue(int index) const;

    // Words that complete a statement without a terminator.
    static bool isNoTerminatorWord(const String& word);
    // The next word upper-cased (at most 99 characters); moves the cursor.
    static String nextWord(const char*& cursor);
    bool needsTerminator(const char* text) const;
    bool isDelimiterCommand(const char* line) const;
    static bool isProcedureDefinition(const char* text);
    // Whether the text, as the delimiter, could end a statement: typed after
    // one, it stands outside quoted text, comments and hints, or opens a
    // comment where one could open. One holding a quote (' " ` [), a hint's
    // opening or comment marks after its first byte never does.
    static bool canEndStatements(const char* candidate);

    // Settings the session reads and changes.
    bool semicolonRequired;       // a statement needs the delimiter
    String delimiter;             // the statement terminator, ";" at first
    bool verticalOutput;          // results print one block per row
    String pagerText;             // shown in the settings; always empty here
    FILE* pagerOutput = nullptr;  // handed to the result display; none here
    bool endOfInput = false;      // the current input is exhausted
    bool interactive = false;     // the statement came from the terminal
    bool inQuote = false;         // the text so far ends inside quoted text
    int parameterCount = 0;       // parameter values read for the statement
    // Lines read from the current file (the session keeps one count per file).
    int64_t inputLineNumber = 0;
    // The next line read is its file's first: a UTF-8 byte order mark there
    // is no text (the session sets it where the local code page is UTF-8).
    bool atFileStart = false;
    // The first line of the statement that held a NUL byte, or 0; such a
    // statement is read to its end but never run.
    int64_t refusedLine = 0;
    // Where terminal lines come from (standard input; tests replace it).
    FILE* terminalInput = stdin;

private:
    bool readStatement(FILE* file);
    bool readLine(FILE* file);
    // Reads one line of a file or the terminal into lineText, in place of
    // the comment lines before it when skipComments; false at the end.
    bool readFileLine(FILE* file, bool skipComments);
    bool appendLine(const char* line, size_t length, bool editorLine);
    // Whether the line added at lineStart ends the statement: a ';' token,
    // or the line's last delimiter of its own that stands, as typed, outside
    // quoted text and comments, which becomes ';' and blanks. Keeps inQuote.
    bool findDelimiter(size_t lineStart);
    // A delimiter as it is looked for.
    struct DelimiterSearch {
        const char* text;
        size_t length;
        bool opensComment;  // typed where a statement may end, it opens a comment (//)
    };
    DelimiterSearch currentSearch();
    // Of the delimiter's matches in text[lineStart, end), the last that
    // counts, read with the pieces a scan of the text kept; bytes in no piece
    // before the first piece are read from outside quoted text and comments
    // from firstGapFrom (NoOffset: they are not). opens: the match opens a
    // comment as typed. NoOffset without one.
    static size_t lastCountingMatch(const char* text, size_t lineStart, size_t end,
                                    const std::vector<StatementEnd::Piece>& pieces,
                                    size_t firstGapFrom, const DelimiterSearch& search,
                                    bool& opens);
    // The same for a text read alone, from outside quoted text and comments.
    static size_t lastCountingMatchAlone(const std::string& text, size_t from,
                                         const DelimiterSearch& search);
    // A match of the delimiter in blanks and comments, and the stretch they
    // fill: from a place outside quoted text and comments to the next token.
    struct GapMatch {
        size_t at;          // the match
        size_t from;        // the stretch is read from here
        size_t stretchEnd;  // and ends here
    };
    // Of matches in blanks and comments, the last that opens a comment as
    // typed (the delimiter does: //) where none was open; NoOffset if none.
    static size_t lastOpeningMatch(const char* text, const std::vector<GapMatch>& matches,
                                   const DelimiterSearch& search);
    // Whether the delimiter, typed where a statement may end, opens a comment.
    bool delimiterOpensComment();
    // Whether a file line that reads as a comment line starts (after spaces
    // and tabs) with a delimiter of the user's own spelt like a comment
    // line's start (--, #, --end, #GO): then it is no comment line.
    bool delimiterStartsLine(const char* line, size_t length) const;
    // Reads the text added since the last scan; sets inQuote.
    void scanAdded();
    void bindParameters(Syntax* node, FILE* file);
    // Where the value lines after a statement end: where the file's lines
    // end, told by the statement's last line and the bytes after it.
    enum class ValueLineEnd {
        Undecided,             // no value line read yet
        LineFeed,              // LF and CR LF files: a lone CR is the value's
        CarriageReturn,        // CR files: at a CR, an LF or both
        DoubleCarriageReturn,  // CR CR LF files: at the LF, after the two CRs
    };
    // The value lines of one statement: where they end, and their faults,
    // reported once every value has been read.
    struct ValueLines {
        ValueLineEnd end = ValueLineEnd::Undecided;
        int next = EOF;           // CR files: the byte read after a value's lone CR
        bool overflowed = false;  // a value filled the buffer
        int64_t nulLine = 0;      // the first value line that held a NUL byte, or 0
    };
    void bindParameterNodes(Syntax* node, FILE* file, ValueLines& values);
    // Reads one value line, its end included, into lineText; the first one
    // decides where they end. False when the input had nothing left.
    bool readValueLine(FILE* file, ValueLines& values);
    bool hasNonBlank() const;
    // The statement from its first non-blank character (empty without one).
    const char* textFromFirstNonBlank();
    // Appends to statementText, keeping firstNonBlankAt.
    void appendText(const char* bytes, size_t length);
    // Appends to typedText where the editor's history wants it.
    void keepTyped(const char* bytes, size_t length);

    // Bytes of line buffer kept from one line to the next.
    static constexpr size_t LongLine = 64 * 1024;

    static constexpr size_t NoNonBlank = static_cast<size_t>(-1);
    static constexpr size_t NoOffset = static_cast<size_t>(-1);

    std::unique_ptr<SQLParse> parser;  // owns every node of the last parse
    CharBuffer statementText;          // lines joined, the delimiter replaced
    CharBuffer typedText;              // the same lines as typed (with a line editor only)
    // The line being read, reused from line to line unless it grew long.
    std::unique_ptr<CharBuffer> lineText;
    StatementEnd lexicalEnd;           // where the statement text may end, as the scanner reads it
    // A delimiter that opened a comment became ';': lexicalEnd read the text
    // as typed, and reads it again should the statement be read on.
    bool staleScan = false;
    bool includeLine = false;             // the statement is an '@' line
    bool endedByCarriageReturn = false;   // the last line read ended at a CR alone
    String commentCheckedFor;             // the delimiter openingDelimiter is about
    bool openingDelimiter = false;        // it opens a comment (delimiterOpensComment)
    size_t firstNonBlankAt = NoNonBlank;  // in statementText; NoNonBlank while all blank
    Syntax* parseTree = nullptr;
    int lineCount = 0;           // lines read while the text held a non-blank
    Output output;               // where prompts go
    Readline* lineEditor;        // not owned; may be null
    String prompt;               // primary prompt
    String continuationPrompt;   // prompt for further lines
    CharBuffer parameterValues;  // values, each followed by a NUL byte
};
