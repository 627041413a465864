// libFuzzer target: any text given to the statement parser is either accepted
// or rejected with an SQL error whose caret stands inside its source line;
// nothing crashes and no node outlives its parse.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "Foundation/SQLError.h"
#include "SQL/SQLParse.h"

namespace {

// "<kind> on line <n>\n<source line>\n<blanks>^ <message>"
bool caretInsideLine(std::string_view report) {
    if (report.rfind("syntax error on line ", 0) != 0 && report.rfind("error on line ", 0) != 0)
        return false;
    const size_t lineStart = report.find('\n');
    if (lineStart == std::string_view::npos)
        return false;
    const size_t lineEnd = report.find('\n', lineStart + 1);
    if (lineEnd == std::string_view::npos)
        return false;
    const size_t lineLength = lineEnd - lineStart - 1;
    const size_t caret = report.find('^', lineEnd + 1);
    if (caret == std::string_view::npos)
        return false;
    const size_t blanks = caret - lineEnd - 1;
    return report.find_first_not_of(' ', lineEnd + 1) == caret && blanks <= lineLength;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The client hands over C texts: the input ends at its first NUL.
    const std::string text(reinterpret_cast<const char*>(data),
                           strnlen(reinterpret_cast<const char*>(data), size));
    SQLParse parse;
    try {
        parse.parseStatement(String(text.c_str()));
    } catch (const SQLEngine::SQLError& error) {
        const int code = error.getSqlcode();
        if (code != -1 && code != -2 && code != -51)
            __builtin_trap();
        if (parse.nodeCount() != 0)
            __builtin_trap();
        const std::string_view report = error.getText();
        // These three are thrown by the grammar itself, without a line or caret.
        const bool unpositioned = report == "Aggregate functions not allowed in WHERE clause" ||
                                  report == "Window functions not allowed in WHERE clause" ||
                                  report == "CASE needs at least one test expression";
        if (!unpositioned && !caretInsideLine(report))
            __builtin_trap();
    }
    return 0;
}
