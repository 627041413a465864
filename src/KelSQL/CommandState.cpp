// CommandState: kelsql's statement reader, joining input lines into statements.
#include "KelSQL/CommandState.h"

#include <cstdlib>
#include <cstring>

#include "Foundation/Log.h"
#include "Foundation/SQLError.h"
#include "KelSQL/LineEditorCalls.h"
#include "KelSQL/SyntaxAccess.h"
#include "SQL/SQLParse.h"
#include "SQL/Syntax.h"

namespace {

constexpr int LinePieceSize = 10240;
constexpr int ParameterBufferSize = 200;
constexpr int MaxWordLength = 99;

const char* const noTerminatorWords[] = {"HELP", "SHOW",    "SET",       "USE",  "EXIT",
                                         "QUIT", "HISTORY", "DELIMITER", "UNSET"};

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}

// A file line that holds nothing but spaces and tabs, or starts (after them)
// with '#' or "--".
bool isCommentPiece(const char* piece) {
    while (*piece == ' ' || *piece == '\t')
        ++piece;
    return *piece == 0 || *piece == '#' || (piece[0] == '-' && piece[1] == '-');
}

}  // namespace

CommandState::CommandState(Readline* editor, bool semicolonRequired, bool verticalOutput,
                           const char* /*pager*/, const char* prompt,
                           const char* continuationPrompt)
    : semicolonRequired(semicolonRequired),
      delimiter(";"),
      verticalOutput(verticalOutput),
      parser(new SQLParse),
      statementText(512),
      typedText(512),
      lineEditor(editor),
      prompt(prompt ? prompt : ""),
      continuationPrompt(continuationPrompt ? continuationPrompt : ""),
      parameterValues(512) {}

CommandState::~CommandState() {
    delete parser;
}

void CommandState::reset() {
    parseTree = nullptr;
    statementText.setLength(0);
    typedText.setLength(0);
    parameterValues.setLength(0);
    inQuote = false;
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
    for (size_t i = 0; i < statementText.length(); ++i)
        if (!isBlank(statementText.data()[i]))
            return true;
    return false;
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

bool CommandState::findDelimiter(char* line, size_t length, bool& quoted) const {
    const size_t delimiterLength = delimiter.length();
    const char* delim = delimiter.getString();
    ptrdiff_t match = -1;
    for (size_t i = 0; i < length; ++i) {
        if (line[i] == '\'') {
            quoted = !quoted;
            continue;
        }
        if (!quoted && delimiterLength > 0 && i + delimiterLength <= length &&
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

bool CommandState::readFileLine(FILE* file, CharBuffer& line, bool skipComments) {
    char piece[LinePieceSize];
    for (;;) {
        if (!std::fgets(piece, sizeof piece, file)) {
            endOfInput = true;
            return line.length() > 0;
        }
        const size_t n = std::strlen(piece);
        if (line.length() == 0 && skipComments && !inQuote && isCommentPiece(piece)) {
            // Drop the whole comment line, however long, and read the next.
            bool ended = n > 0 && piece[n - 1] == '\n';
            while (!ended && std::fgets(piece, sizeof piece, file)) {
                const size_t m = std::strlen(piece);
                ended = m > 0 && piece[m - 1] == '\n';
            }
            if (!ended) {
                endOfInput = true;
                return false;
            }
            continue;
        }
        line.append(piece, n);
        if (n > 0 && piece[n - 1] == '\n')
            return true;
        if (std::feof(file)) {
            endOfInput = true;
            return true;
        }
    }
}

bool CommandState::readLine(FILE* file) {
    const char* shown = lineCount < 1 ? prompt.getString() : continuationPrompt.getString();
    if (lineCount > 0 && lineCount % 3 == 0 && !isProcedureDefinition(statement()))
        shown = "missing semicolon?\n   >";

    CharBuffer line(LinePieceSize);
    bool editorLine = false;
    if (file) {
        if (!readFileLine(file, line, true))
            return false;
    } else if (lineEditor) {
        // The editor draws a one-line prompt; earlier lines of it go first.
        if (const char* lastFeed = std::strrchr(shown, '\n')) {
            std::fwrite(shown, 1, static_cast<size_t>(lastFeed - shown + 1), stdout);
            std::fflush(stdout);
            shown = lastFeed + 1;
        }
        char* text = editorReadLine(lineEditor, shown);
        if (!text) {
            endOfInput = true;
            return false;
        }
        line.append(text);
        std::free(text);
        editorLine = true;
    } else {
        std::printf("%s", shown);
        std::fflush(stdout);
        if (!readFileLine(terminalInput, line, false))
            return false;
    }
    line.data()[line.length()] = 0;
    return appendLine(line.data(), line.length(), editorLine);
}

bool CommandState::appendLine(char* line, size_t length, bool editorLine) {
    if (lineCount > 0 && !inQuote) {
        const char separator = editorLine ? '\n' : ' ';
        statementText.append(separator);
        typedText.append(separator);
    }
    typedText.append(line, length);
    if (isDelimiterCommand(line)) {
        statementText.append(line, length);
        if (editorLine) {
            statementText.append('\n');
            typedText.append('\n');
        }
        return true;
    }
    const bool found = findDelimiter(line, length, inQuote);
    statementText.append(line, length);
    const bool complete = found || !needsTerminator(statement());
    if (complete && editorLine) {
        statementText.append('\n');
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
        statementText.append('\n');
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
                statementText.append("quit\n");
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
    if (node->getType() != SyntaxType::Parameter169) {
        for (int i = 0; i < node->getCount(); ++i)
            if (Syntax* child = childAt(node, i))
                bindParameters(child, file);
        return;
    }
    Syntax* nameNode = childAt(node, 0);
    String name = nameNode ? String(nameNode->getString()) : String("value");
    String shown = String::fromFormat("Enter %s: ", name.getString());
    if (file || !lineEditor) {
        std::printf("%s\n", shown.getString());
        std::fflush(stdout);
        char value[ParameterBufferSize];
        if (!std::fgets(value, sizeof value, file ? file : terminalInput))
            throw SQLEngine::SQLError(SqlCode::SyntaxError,
                                      "Error: input ended before a value for %s", name.getString());
        char* end = std::strchr(value, '\n');
        if (end)
            *end = 0;
        else if (std::strlen(value) >= ParameterBufferSize - 1)
            throw SQLEngine::SQLError(SqlCode::SyntaxError,
                                      "Error: Overflowed the parameter buffer");
        parameterValues.append(value, std::strlen(value));
    } else {
        char* text = editorReadLine(lineEditor, shown.getString());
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
