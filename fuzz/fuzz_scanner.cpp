// Random bytes through the SQL scanner, in plain and client mode, and read as
// Shift_JIS (a character's second byte can be an ASCII byte): every input
// ends in tokens or an SQL error, never in a crash or an out-of-bounds read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Foundation/SQLError.h"
#include "SQL/IconvCodePage.h"
#include "SQL/Scanner.h"

namespace {

void scan(const std::string& text, bool clientMode, const CodePageBytes* codePage = nullptr) {
    kelsql::parser::Scanner scanner(text.c_str(), clientMode, !clientMode);
    if (codePage)
        scanner.readCodePage(*codePage);
    const int length = static_cast<int>(std::strlen(text.c_str()));
    try {
        for (int i = 0; i <= length + 1; ++i) {
            TokenValue value{};
            int code = scanner.lex(&value);
            int offset = scanner.getCurrentTokenOffset();
            if (offset < 0 || offset > length ||
                offset + scanner.getCurrentTokenSourceLength() > length)
                std::abort();
            // A token's text inside the statement must end inside it too.
            const char* begin = text.c_str();
            if (value.text >= begin && value.text <= begin + length &&
                value.text + value.length > begin + length)
                std::abort();
            if (code == 0)
                return;
        }
        std::abort();  // more tokens than bytes: the scanner is not advancing
    } catch (const SQLEngine::SQLError& error) {
        if (!std::strstr(error.getText(), " on line ") || !std::strchr(error.getText(), '^'))
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    static const CodePageBytes shiftJis = iconvCodePage("SHIFT_JIS");
    scan(text, false);
    scan(text, true);
    scan(text, true, &shiftJis);
    return 0;
}
