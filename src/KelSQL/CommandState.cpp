// CommandState: kelsql's statement reader, joining input lines into statements.
#include "KelSQL/CommandState.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "Foundation/Log.h"
#include "Foundation/SQLError.h"
#include "KelSQL/Readline.h"
#include "KelSQL/SyntaxAccess.h"
#include "SQL/SQLParse.h"
#include "SQL/Syntax.h"

namespace {

// A parameter value of this many characters or more is refused.
constexpr size_t ParameterValueLimit = 199;
constexpr int MaxWordLength = 99;

const char* const noTerminatorWords[] = {"HELP", "SHOW",    "SET",       "USE",  "EXIT",
                                         "QUIT", "HISTORY", "DELIMITER", "UNSET"};

// A blank: what the scanner skips as white space. A carriage return ends a
// line there, alone or before a line feed, so that the empty lines of CR and
// CR CR LF scripts are blank too.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\f' || c == '\n' || c == '\r';
}

// The spaces and tabs a file line starts with.
size_t leadingSpaces(const char* line, size_t length) {
    size_t i = 0;
    while (i < length && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    return i;
}

// Text that starts with a comment line's mark: '#' or "--".
bool startsWithCommentMark(const char* text, size_t length) {
    return (length > 0 && text[0] == '#') || (length > 1 && text[0] == '-' && text[1] == '-');
}

// A file line that holds nothing but spaces and tabs, or starts (after them)
// with '#' or "--".
bool isCommentLine(const char* line, size_t length) {
    const size_t i = leadingSpaces(line, length);
    return i == length || startsWithCommentMark(line + i, length - i);
}

// Reads one line up to and including its end (or the end of the file) into
// line, keeping every byte. A line ends, as the scanner reads line ends, at
// a line feed, a carriage return and a line feed, or a carriage return
// alone. The byte read after a lone CR goes back to the file, or, given
// next, is kept there for the next call, which starts with it (lines read
// one after another then push back nothing). False when nothing was read.
inline bool readWholeLine(FILE* file, CharBuffer& line, int* next = nullptr) {
    line.setLength(0);
    for (int c = next && *next != EOF ? std::exchange(*next, EOF) : getc(file); c != EOF;
         c = getc(file)) {
        line.append(static_cast<char>(c));
        if (c > '\r')  // most bytes: one test
            continue;
        if (c == '\n')
            break;
        if (c == '\r') {
            const int after = getc(file);
            if (after == '\n')
                line.append('\n');
            else if (next)
                *next = after;
            else if (after != EOF)
                ungetc(after, file);
            break;
        }
    }
    return line.length() > 0;
}

// Whether a line read by readWholeLine holds its line end.
bool hasLineEnd(const CharBuffer& line) {
    const char last = line.data()[line.length() - 1];
    return last == '\n' || last == '\r';
}

}  // namespace

CommandState::CommandState(Output output, Readline* editor, bool semicolonRequired,
                           bool verticalOutput, const char* /*pager*/, const char* prompt,
                           const char* continuationPrompt)
    : semicolonRequired(semicolonRequired),
      delimiter(";"),
      verticalOutput(verticalOutput),
      parser(std::make_unique<SQLParse>()),
      statementText(512),
      typedText(512),
      lineText(std::make_unique<CharBuffer>(512)),
      output(output),
      lineEditor(editor),
      prompt(prompt ? prompt : ""),
      continuationPrompt(continuationPrompt ? continuationPrompt : ""),
      parameterValues(512) {}

CommandState::~CommandState() = default;

void CommandState::reset() {
    parseTree = nullptr;
    statementText.setLength(0);
    typedText.setLength(0);
    parameterValues.setLength(0);
    inQuote = false;
    lexicalEnd.reset();
    staleScan = false;
    includeLine = false;
    firstNonBlankAt = NoNonBlank;
    refusedLine = 0;
    lineCount = 0;
    parameterCount = 0;
}

const char* CommandState::statement() {
    statementText.data()[statementText.length()] = 0;
    return statementText.data();
}

const char* CommandState::firstNonBlank() {
    const char* p = statement();
    while (isBlank(*p))
        ++p;
    return p;
}

bool CommandState::hasNonBlank() const {
    return firstNonBlankAt != NoNonBlank;
}

const char* CommandState::textFromFirstNonBlank() {
    return hasNonBlank() ? statement() + firstNonBlankAt : "";
}

void CommandState::appendText(const char* bytes, size_t length) {
    if (!hasNonBlank())
        for (size_t i = 0; i < length; ++i)
            if (!isBlank(bytes[i])) {
                firstNonBlankAt = statementText.length() + i;
                break;
            }
    statementText.append(bytes, length);
}

void CommandState::keepTyped(const char* bytes, size_t length) {
    // The typed lines go to the editor's history only: without an editor a
    // long statement is not kept a second time.
    if (lineEditor)
        typedText.append(bytes, length);
}

String CommandState::typed() const {
    return String(typedText.length(), typedText.data());
}

const char* CommandState::parameterValue(int index) const {
    const char* p = parameterValues.data();
    for (int i = 0; i < index; ++i)
        p += std::strlen(p) + 1;
    return p;
}

String CommandState::nextWord(const char*& cursor) {
    while (isBlank(*cursor))
        ++cursor;
    char word[MaxWordLength + 1];
    int n = 0;
    while (*cursor && !isBlank(*cursor) && n < MaxWordLength) {
        char c = *cursor++;
        word[n++] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return String(static_cast<size_t>(n), word);
}

bool CommandState::isNoTerminatorWord(const String& word) {
    for (const char* w : noTerminatorWords)
        if (word.equals(w))
            return true;
    return false;
}

bool CommandState::needsTerminator(const char* text) const {
    if (!semicolonRequired)
        return false;
    while (isBlank(*text))
        ++text;
    if (*text == '!')
        return false;
    String word = nextWord(text);
    if (isNoTerminatorWord(word) || word.getString()[0] == '@')
        return false;
    return true;
}

bool CommandState::isDelimiterCommand(const char* line) const {
    if (inQuote)
        return false;
    String word = nextWord(line);
    if (word.equals("SET"))
        word = nextWord(line);
    return word.equals("DELIMITER");
}

bool CommandState::isProcedureDefinition(const char* text) {
    String first = nextWord(text);
    if (!first.equals("CREATE") && !first.equals("ALTER"))
        return false;
    String second = nextWord(text);
    return second.equals("PROCEDURE") || second.equals("TRIGGER");
}

void CommandState::scanAdded() {
    lexicalEnd.scan(statement(), statementText.length());
    inQuote = lexicalEnd.ending() == StatementEnd::Ending::InsideQuotes;
}

bool CommandState::delimiterOpensComment() {
    if (!commentCheckedFor.equals(delimiter)) {
        commentCheckedFor = delimiter;
        openingDelimiter = StatementEnd::opensComment(delimiter.getString());
    }
    return openingDelimiter;
}

CommandState::DelimiterSearch CommandState::currentSearch() {
    return {delimiter.getString(), delimiter.length(), delimiterOpensComment()};
}

bool CommandState::canEndStatements(const char* candidate) {
    const size_t length = std::strlen(candidate);
    if (length == 0)
        return false;
    // Typed after a statement's last token, where it would end the statement.
    const std::string typed = std::string("x ") + candidate;
    const DelimiterSearch search{candidate, length, StatementEnd::opensComment(candidate)};
    return lastCountingMatchAlone(typed, 2, search) == 2;
}

bool CommandState::delimiterStartsLine(const char* line, size_t length) const {
    const size_t delimiterLength = delimiter.length();
    if (!startsWithCommentMark(delimiter.getString(), delimiterLength))
        return false;
    const size_t i = leadingSpaces(line, length);
    return length - i >= delimiterLength &&
           std::memcmp(line + i, delimiter.getString(), delimiterLength) == 0;
}

size_t CommandState::lastCountingMatchAlone(const std::string& text, size_t from,
                                            const DelimiterSearch& search) {
    StatementEnd probe;
    probe.keepPieces(true);
    probe.scan(text.c_str(), text.size());
    bool opens = false;
    return lastCountingMatch(text.c_str(), from, text.size(), probe.pieces(), 0, search, opens);
}

bool CommandState::findDelimiter(size_t lineStart) {
    const size_t delimiterLength = delimiter.length();
    if (delimiter.equals(";") || delimiterLength == 0) {
        scanAdded();
        return delimiterLength > 0 && !lexicalEnd.semicolons().empty();
    }
    // A delimiter of its own counts where the line, as typed, has it outside
    // quoted text and comments; the line's last such one ends the statement.
    // One scan of the line tells the tokens apart from the rest.
    const StatementEnd::Ending before = lexicalEnd.ending();
    const size_t openBefore = lexicalEnd.openSince();
    const bool hintBefore = lexicalEnd.insideHint();
    lexicalEnd.keepPieces(true);
    scanAdded();
    lexicalEnd.keepPieces(false);
    const std::vector<StatementEnd::Piece>& pieces = lexicalEnd.pieces();
    // Where bytes in no piece before the line's first piece can be read from
    // outside quoted text: the line's start, or the comment open there (read
    // again only when it closes on this line).
    size_t firstGapFrom = NoOffset;
    if (before == StatementEnd::Ending::Plain && !hintBefore)
        firstGapFrom = lineStart;
    else if (before == StatementEnd::Ending::InsideComment &&
             !(pieces.empty() && lexicalEnd.ending() == StatementEnd::Ending::InsideComment &&
               lexicalEnd.openSince() == openBefore))
        firstGapFrom = openBefore;
    bool chosenOpens = false;
    const size_t chosen = lastCountingMatch(statement(), lineStart, statementText.length(), pieces,
                                            firstGapFrom, currentSearch(), chosenOpens);
    if (chosen == NoOffset)
        return false;
    statementText.data()[chosen] = ';';
    std::memset(statementText.data() + chosen + 1, ' ', delimiterLength - 1);
    // After comment marks that became ';' the text reads otherwise: it is
    // read again should the statement have to be read on.
    if (chosenOpens)
        staleScan = true;
    return true;
}

size_t CommandState::lastCountingMatch(const char* text, size_t lineStart, size_t end,
                                       const std::vector<StatementEnd::Piece>& pieces,
                                       size_t firstGapFrom, const DelimiterSearch& search,
                                       bool& opens) {
    // It may stand inside a word (CATEGORY with GO) or be spelt like an
    // operator (8/2 with /), but not be part of a comment's marks (/* with
    // /). A delimiter that opens a comment (//) is read as the delimiter
    // where the comment would open: outside quoted text and comments.
    using Reading = StatementEnd::Reading;
    const size_t delimiterLength = search.length;
    size_t chosen = NoOffset;          // the last match that counts
    std::vector<GapMatch> gapMatches;  // matches in blanks and comments
    size_t k = 0;  // pieces[k] is the last piece starting at or before the match
    bool anyPiece = false;
    for (size_t at = lineStart; at + delimiterLength <= end;) {
        const void* found = memmem(text + at, end - at, search.text, delimiterLength);
        if (!found)
            break;
        const size_t p = static_cast<size_t>(static_cast<const char*>(found) - text);
        at = p + delimiterLength;
        while (k < pieces.size() && pieces[k].start <= p) {
            ++k;
            anyPiece = true;
        }
        // pieces[k - 1] is the last piece at or before p; pieces[k] the next.
        const size_t stretchEnd = k < pieces.size() ? pieces[k].start : end;
        if (!anyPiece) {
            if (search.opensComment && firstGapFrom != NoOffset)
                gapMatches.push_back({p, firstGapFrom, stretchEnd});
            continue;
        }
        const StatementEnd::Piece& piece = pieces[k - 1];
        const size_t pieceEnd = piece.start + piece.length;
        if (piece.reading == Reading::Plain && p < pieceEnd) {
            // Inside a token or refused bytes: all of it must be.
            size_t reach = pieceEnd;
            for (size_t i = k; reach < p + delimiterLength; ++i) {
                if (i == pieces.size() || pieces[i].reading != Reading::Plain ||
                    pieces[i].start != reach)
                    break;
                reach = pieces[i].start + pieces[i].length;
            }
            if (reach >= p + delimiterLength)
                chosen = p;
            continue;
        }
        if (!search.opensComment)
            continue;
        if (piece.reading == Reading::Quoted)
            gapMatches.push_back({p, piece.start, stretchEnd});
        else if ((piece.reading == Reading::Plain || piece.reading == Reading::HintEnd) &&
                 p >= pieceEnd)
            gapMatches.push_back({p, pieceEnd, stretchEnd});
    }
    opens = false;
    const size_t opened = lastOpeningMatch(text, gapMatches, search);
    if (opened != NoOffset && (chosen == NoOffset || opened > chosen)) {
        chosen = opened;
        opens = true;
    }
    return chosen;
}

size_t CommandState::lastOpeningMatch(const char* text, const std::vector<GapMatch>& matches,
                                      const DelimiterSearch& search) {
    const size_t delimiterLength = search.length;
    size_t last = NoOffset;
    for (size_t first = 0; first < matches.size();) {
        // The matches of one stretch of blanks and comments, read from a
        // place outside quoted text and comments, each put as ';' and blanks:
        // the first read as ';' stands where a comment would open. As typed it
        // opens one, which is read from there for the next.
        const size_t from = matches[first].from;
        const size_t stretchEnd = matches[first].stretchEnd;
        size_t stop = first;
        while (stop < matches.size() && matches[stop].from == from)
            ++stop;
        std::string probe(text + from, stretchEnd - from);
        for (size_t i = first; i < stop; ++i) {
            const size_t at = matches[i].at - from;
            // The '/' of a closing "*/" belongs to its comment.
            if (matches[i].at + delimiterLength > stretchEnd || (at > 0 && probe[at - 1] == '*'))
                continue;
            probe[at] = ';';
            std::memset(probe.data() + at + 1, ' ', delimiterLength - 1);
        }
        size_t readFrom = 0;
        for (size_t next = first; next < stop; ++next) {
            const size_t found = StatementEnd::firstSemicolon(probe.c_str() + readFrom);
            if (found == NoOffset)
                break;
            const size_t at = from + readFrom + found;
            while (next < stop && matches[next].at < at)
                ++next;
            if (next == stop || matches[next].at != at)
                break;
            last = at;
            std::memcpy(probe.data() + (at - from), search.text, delimiterLength);
            readFrom = at - from;
        }
        first = stop;
    }
    return last;
}

bool CommandState::readFileLine(FILE* file, bool skipComments) {
    for (;;) {
        const bool firstLine = atFileStart;
        atFileStart = false;
        if (!readWholeLine(file, *lineText)) {
            endOfInput = true;
            return false;
        }
        ++inputLineNumber;
        // A Windows editor starts a UTF-8 file with a byte order mark.
        if (firstLine && lineText->length() >= 3 &&
            std::memcmp(lineText->data(), "\xEF\xBB\xBF", 3) == 0) {
            lineText->set(lineText->data() + 3, lineText->length() - 3);
            if (lineText->length() == 0) {
                endOfInput = true;
                return false;
            }
        }
        char* line = lineText->data();
        const size_t n = lineText->length();
        const bool ended = hasLineEnd(*lineText);
        if (!ended)
            endOfInput = true;
        endedByCarriageReturn = line[n - 1] == '\r';
        // The statement is C text from here on: a NUL byte would cut it. The
        // statement is read to its end and refused whole.
        const bool holdsNul = std::memchr(line, 0, n) != nullptr;
        if (holdsNul)
            std::replace(line, line + n, '\0', ' ');
        // A comment line is dropped unread, whatever it holds (a URL, a path,
        // the delimiter in a note), except where it starts with the user's
        // delimiter in place of the comment mark (DELIMITER -- or #): that
        // ends the statement, as at the terminal.
        if (skipComments && lexicalEnd.ending() == StatementEnd::Ending::Plain &&
            isCommentLine(line, n) && !delimiterStartsLine(line, n)) {
            if (!ended)
                return false;
            continue;
        }
        if (holdsNul && refusedLine == 0)
            refusedLine = inputLineNumber;
        return true;
    }
}

bool CommandState::readLine(FILE* file) {
    const char* shown = lineCount < 1 ? prompt.getString() : continuationPrompt.getString();
    if (lineCount > 0 && lineCount % 3 == 0 && !isProcedureDefinition(textFromFirstNonBlank()))
        shown = "missing semicolon?\n   >";

    bool editorLine = false;
    if (file) {
        if (!readFileLine(file, true))
            return false;
    } else if (lineEditor) {
        // The editor draws a one-line prompt; earlier lines of it go first.
        if (const char* lastFeed = std::strrchr(shown, '\n')) {
            std::fwrite(shown, 1, static_cast<size_t>(lastFeed - shown + 1), output.out);
            std::fflush(output.out);
            shown = lastFeed + 1;
        }
        // The editor writes to the terminal itself: what we wrote goes first.
        std::fflush(output.out);
        char* text = lineEditor->readLine(shown);
        if (!text) {
            endOfInput = true;
            return false;
        }
        lineText->set(text, std::strlen(text));
        std::free(text);
        editorLine = true;
    } else {
        std::fputs(shown, output.out);
        std::fflush(output.out);
        if (!readFileLine(terminalInput, false))
            return false;
    }
    lineText->data()[lineText->length()] = 0;
    const bool complete = appendLine(lineText->data(), lineText->length(), editorLine);
    // The statement holds the line now: a long one is not kept twice.
    if (lineText->capacity() > LongLine)
        lineText = std::make_unique<CharBuffer>(512);
    return complete;
}

bool CommandState::appendLine(const char* line, size_t length, bool editorLine) {
    // An editor line comes without its line feed: it is put back, inside
    // quoted text too, so that the text reaches the server as typed.
    if (lineCount > 0 && (editorLine || !inQuote)) {
        const char separator = editorLine ? '\n' : ' ';
        appendText(&separator, 1);
        keepTyped(&separator, 1);
    }
    keepTyped(line, length);
    const size_t lineStart = statementText.length();
    // Only a statement's first line can be a DELIMITER command: further on,
    // delimiter is a name (ORDER BY delimiter ;).
    const bool startsStatement = !hasNonBlank();
    appendText(line, length);
    if (startsStatement && isDelimiterCommand(line)) {
        if (editorLine) {
            appendText("\n", 1);
            keepTyped("\n", 1);
        }
        // Read anyway: a parse that finds the text unfinished reads on.
        scanAdded();
        return true;
    }
    // An include names a file: no delimiter is looked for in it (a path
    // holds '/'), and its name is no SQL to be parsed.
    if (startsStatement && *textFromFirstNonBlank() == '@') {
        includeLine = true;
        if (editorLine) {
            appendText("\n", 1);
            keepTyped("\n", 1);
        }
        return true;
    }
    const bool found = findDelimiter(lineStart);
    const bool complete = found || !needsTerminator(textFromFirstNonBlank());
    if (complete && editorLine) {
        appendText("\n", 1);
        keepTyped("\n", 1);
    }
    return complete;
}

bool CommandState::readStatement(FILE* file) {
    for (;;) {
        if (endOfInput)
            return false;
        const bool complete = readLine(file);
        Log::debug(LogCategory::Sql, "** Command candidate is \"%s\" (%s)\n", statement(),
                   complete ? "complete" : "incomplete");
        if (hasNonBlank())
            ++lineCount;
        if (complete)
            break;
    }
    if (endOfInput && statementText.length() > 0 &&
        statementText.data()[statementText.length() - 1] != '\n')
        appendText("\n", 1);
    return true;
}

bool CommandState::nextStatement(FILE* file) {
    interactive = file == nullptr;
    for (;;) {
        const bool complete = readStatement(file);
        if (endOfInput) {
            if (!interactive)
                return complete;
            if (!complete) {
                // The end of terminal input ends the session. An unfinished
                // statement is never run: the session warns and drops it.
                if (hasNonBlank())
                    return false;
                statementText.setLength(0);
                firstNonBlankAt = NoNonBlank;
                appendText("quit\n", 5);
                return true;
            }
        }
        ++lineCount;
        if (includeLine)
            return true;
        try {
            parse(statement());
            return true;
        } catch (const SQLEngine::SQLError& error) {
            if (error.getSqlcode() != SqlCode::UnterminatedConstruct)
                return true;
            // The reader's own scan knows already where the text ends
            // (quoted text or a comment); it reads on from there.
            if (staleScan) {
                lexicalEnd.reset();
                scanAdded();
                staleScan = false;
            }
            Log::debug(LogCategory::Sql,
                       "** SQLParse was incomplete and exception code is IN_QUOTED_STRING");
        }
    }
}

Syntax* CommandState::parse(const char* text) {
    if (parseTree)
        return parseTree;
    Log::debug(LogCategory::Sql, "** Sending cmd=\"%s\" to SQLParse\n", text);
    parseTree = parser->parseStatement(text);
    return parseTree;
}

void CommandState::collectParameters(FILE* file) {
    if (parseTree)
        bindParameters(parseTree, file);
}

void CommandState::bindParameters(Syntax* node, FILE* file) {
    ValueLines values;
    bindParameterNodes(node, file, values);
    // The byte after the last value's line end starts what follows.
    if (values.next != EOF)
        ungetc(values.next, file ? file : terminalInput);
    // A C string ends at a NUL: the value would go out cut short.
    if (values.nulLine > 0)
        throw SQLEngine::SQLError(SqlCode::SyntaxError,
                                  "Error: line %lld holds a NUL byte; the statement is not run",
                                  static_cast<long long>(values.nulLine));
    if (values.overflowed)
        throw SQLEngine::SQLError(SqlCode::SyntaxError, "Error: Overflowed the parameter buffer");
}

bool CommandState::readValueLine(FILE* file, ValueLines& values) {
    ValueLineEnd& end = values.end;
    lineText->setLength(0);
    if (end == ValueLineEnd::Undecided) {
        end = ValueLineEnd::LineFeed;
        // After a statement line ended by a CR alone, a CR and an LF finish
        // the line end of a file converted twice (CR CR LF); anything else
        // starts the next line of a CR file.
        if (endedByCarriageReturn) {
            end = ValueLineEnd::CarriageReturn;
            const int c = getc(file);
            if (c == '\r') {
                const int next = getc(file);
                if (next == '\n') {
                    end = ValueLineEnd::DoubleCarriageReturn;
                    ++inputLineNumber;
                } else {
                    // An empty line of a CR file.
                    if (next != EOF)
                        ungetc(next, file);
                    lineText->append('\r');
                    return true;
                }
            } else if (c != EOF) {
                ungetc(c, file);
            }
        }
    }
    if (end == ValueLineEnd::CarriageReturn)
        return readWholeLine(file, *lineText, &values.next);
    int c;
    while ((c = getc(file)) != EOF) {
        lineText->append(static_cast<char>(c));
        if (c == '\n')
            break;
    }
    return lineText->length() > 0;
}

void CommandState::bindParameterNodes(Syntax* node, FILE* file, ValueLines& values) {
    if (node->getType() != SyntaxType::Parameter169) {
        for (int i = 0; i < node->getCount(); ++i)
            if (Syntax* child = childAt(node, i))
                bindParameterNodes(child, file, values);
        return;
    }
    Syntax* nameNode = childAt(node, 0);
    String name = nameNode ? String(nameNode->getString()) : String("value");
    String shown = String::fromFormat("Enter %s: ", name.getString());
    if (file || !lineEditor) {
        std::fprintf(output.out, "%s\n", shown.getString());
        std::fflush(output.out);
        // The whole line is the value's: an over-long one is read to its end
        // and refused, so none of it can become a statement. The values of
        // the further parameters are still read.
        if (!readValueLine(file ? file : terminalInput, values))
            throw SQLEngine::SQLError(SqlCode::SyntaxError,
                                      "Error: input ended before a value for %s", name.getString());
        ++inputLineNumber;
        char* value = lineText->data();
        size_t length = lineText->length();
        // The line end: a line feed and the carriage returns the file puts
        // before it, or a carriage return alone.
        if (value[length - 1] == '\n')
            --length;
        for (int returns = values.end == ValueLineEnd::DoubleCarriageReturn ? 2 : 1;
             returns > 0 && length > 0 && value[length - 1] == '\r'; --returns)
            --length;
        if (values.nulLine == 0 && std::memchr(value, 0, length))
            values.nulLine = inputLineNumber;
        if (length >= ParameterValueLimit)
            values.overflowed = true;
        value[length] = 0;
        parameterValues.append(value);
    } else {
        std::fflush(output.out);
        char* text = lineEditor->readLine(shown.getString());
        // The end of input (Ctrl-D) at the prompt cancels the statement: an
        // empty value would run it.
        if (!text)
            throw SQLEngine::SQLError(SqlCode::SyntaxError,
                                      "Error: input ended before a value for %s", name.getString());
        parameterValues.append(text);
        std::free(text);
    }
    parameterValues.append('\0');
    ++parameterCount;
}

bool CommandState::isExplain() {
    return parseTree && parseTree->getType() == SyntaxType::Explain;
}

Syntax* CommandState::getShowQuery() {
    if (!parseTree || parseTree->getType() != SyntaxType::Select)
        return nullptr;
    Syntax* query = childAt(parseTree, 0);
    Syntax* selectClause = query ? childAt(query, 0) : nullptr;
    Syntax* list = selectClause ? childAt(selectClause, 1) : nullptr;
    if (!list || list->getCount() < 1)
        return nullptr;
    return childAt(list, 0);
}

bool CommandState::isShowQuery(Syntax* node) {
    if (!node)
        return false;
    const int kind = static_cast<int>(node->getType());
    return (kind >= static_cast<int>(SyntaxType::ShowName) &&
            kind <= static_cast<int>(SyntaxType::ShowTables)) ||
           node->getType() == SyntaxType::ShowDatabase ||
           node->getType() == SyntaxType::ShowCurrentEnvironment;
}

bool CommandState::wantsFullLayout() {
    if (isExplain())
        return false;
    return !isShowQuery(getShowQuery());
}
