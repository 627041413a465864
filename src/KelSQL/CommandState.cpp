// CommandState: kelsql's statement reader, joining input lines into statements.
#include "KelSQL/CommandState.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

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

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}

// A file line that holds nothing but spaces and tabs, or starts (after them)
// with '#' or "--".
bool isCommentLine(const char* line, size_t length) {
    size_t i = 0;
    while (i < length && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    return i == length || line[i] == '#' ||
           (i + 1 < length && line[i] == '-' && line[i + 1] == '-');
}

// Reads one line up to and including its line feed (or the end of the file)
// into line, keeping every byte. False when nothing was read.
bool readWholeLine(FILE* file, CharBuffer& line) {
    line.setLength(0);
    int c;
    while ((c = getc(file)) != EOF) {
        line.append(static_cast<char>(c));
        if (c == '\n')
            break;
    }
    return line.length() > 0;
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
      lineText(512),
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
    commentDepth = 0;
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

bool CommandState::findDelimiter(char* line, size_t length) {
    const size_t delimiterLength = delimiter.length();
    const char* delim = delimiter.getString();
    ptrdiff_t match = -1;
    // A double-quoted or backquoted name hides comment marks (not the
    // delimiter); it does not span lines here.
    char nameQuote = 0;
    for (size_t i = 0; i < length; ++i) {
        const char c = line[i];
        const char next = i + 1 < length ? line[i + 1] : 0;
        // Comments as the scanner reads them: "--" to the end of the line,
        // "/* */" nested, both outside quoted text.
        if (commentDepth > 0) {
            if (c == '/' && next == '*') {
                ++commentDepth;
                ++i;
            } else if (c == '*' && next == '/') {
                --commentDepth;
                ++i;
            }
            continue;
        }
        if (nameQuote) {
            if (c == nameQuote)
                nameQuote = 0;
        } else if (!inQuote) {
            if (c == '-' && next == '-')
                break;
            if (c == '/' && next == '*') {
                commentDepth = 1;
                ++i;
                continue;
            }
            if (c == '"' || c == '`')
                nameQuote = c;
        }
        if (c == '\'' && !nameQuote) {
            inQuote = !inQuote;
            continue;
        }
        if (!inQuote && delimiterLength > 0 && i + delimiterLength <= length &&
            std::memcmp(line + i, delim, delimiterLength) == 0)
            match = static_cast<ptrdiff_t>(i);
    }
    if (match < 0)
        return false;
    if (delimiter.equals(";"))
        return true;
    line[match] = ';';
    for (size_t k = 1; k < delimiterLength; ++k)
        line[static_cast<size_t>(match) + k] = ' ';
    return true;
}

bool CommandState::readFileLine(FILE* file, bool skipComments) {
    for (;;) {
        if (!readWholeLine(file, lineText)) {
            endOfInput = true;
            return false;
        }
        ++inputLineNumber;
        const size_t n = lineText.length();
        const bool ended = lineText.data()[n - 1] == '\n';
        if (!ended)
            endOfInput = true;
        if (skipComments && !inQuote && commentDepth == 0 && isCommentLine(lineText.data(), n)) {
            if (!ended)
                return false;
            continue;
        }
        // The statement is C text from here on: a NUL byte would cut it. The
        // statement is read to its end and refused whole.
        if (std::memchr(lineText.data(), 0, n)) {
            if (refusedLine == 0)
                refusedLine = inputLineNumber;
            std::replace(lineText.data(), lineText.data() + n, '\0', ' ');
        }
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
        lineText.set(text, std::strlen(text));
        std::free(text);
        editorLine = true;
    } else {
        std::fputs(shown, output.out);
        std::fflush(output.out);
        if (!readFileLine(terminalInput, false))
            return false;
    }
    lineText.data()[lineText.length()] = 0;
    return appendLine(lineText.data(), lineText.length(), editorLine);
}

bool CommandState::appendLine(char* line, size_t length, bool editorLine) {
    if (lineCount > 0 && !inQuote) {
        const char separator = editorLine ? '\n' : ' ';
        appendText(&separator, 1);
        typedText.append(separator);
    }
    typedText.append(line, length);
    if (isDelimiterCommand(line)) {
        appendText(line, length);
        if (editorLine) {
            appendText("\n", 1);
            typedText.append('\n');
        }
        return true;
    }
    const bool found = findDelimiter(line, length);
    appendText(line, length);
    const bool complete = found || !needsTerminator(textFromFirstNonBlank());
    if (complete && editorLine) {
        appendText("\n", 1);
        typedText.append('\n');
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
        try {
            parse(statement());
            return true;
        } catch (const SQLEngine::SQLError& error) {
            if (error.getSqlcode() != SqlCode::UnterminatedConstruct)
                return true;
            Log::debug(LogCategory::Sql,
                       "** SQLParse was incomplete and exception code is IN_QUOTED_STRING");
            inQuote = true;
        }
    }
}

Syntax* CommandState::parse(const char* text) {
    if (parseTree)
        return parseTree;
    Log::debug(LogCategory::Sql, "** Sending cmd=\"%s\" to SQLParse\n", text);
    parseTree = parser->parseStatement(String(text));
    return parseTree;
}

void CommandState::collectParameters(FILE* file) {
    if (parseTree)
        bindParameters(parseTree, file);
}

void CommandState::bindParameters(Syntax* node, FILE* file) {
    bool overflowed = false;
    bindParameterNodes(node, file, overflowed);
    if (overflowed)
        throw SQLEngine::SQLError(SqlCode::SyntaxError, "Error: Overflowed the parameter buffer");
}

void CommandState::bindParameterNodes(Syntax* node, FILE* file, bool& overflowed) {
    if (node->getType() != SyntaxType::Parameter169) {
        for (int i = 0; i < node->getCount(); ++i)
            if (Syntax* child = childAt(node, i))
                bindParameterNodes(child, file, overflowed);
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
        if (!readWholeLine(file ? file : terminalInput, lineText))
            throw SQLEngine::SQLError(SqlCode::SyntaxError,
                                      "Error: input ended before a value for %s", name.getString());
        size_t length = lineText.length();
        if (lineText.data()[length - 1] == '\n')
            --length;
        if (length >= ParameterValueLimit)
            overflowed = true;
        lineText.data()[length] = 0;
        parameterValues.append(lineText.data());
    } else {
        std::fflush(output.out);
        char* text = lineEditor->readLine(shown.getString());
        if (text) {
            parameterValues.append(text);
            std::free(text);
        }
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
