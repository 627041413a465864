// Prints what the scanner makes of each text of a file, in plain, client and
// view-definition mode: every token with its value and source position, then
// the end or the error. Built over the scanner and over the reference rules,
// so that the differential test can compare the two outputs line by line.
//
// Input: records of "<byte count>\n<bytes>".
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "Foundation/SQLError.h"
#include "SQL/Scanner.h"
#include "../IconvCodePage.h"

namespace {

std::string escaped(const char* text, size_t length) {
    std::string out;
    for (size_t i = 0; i < length; ++i) {
        auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte >= 0x7f || byte == '\\') {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", byte);
            out += hex;
        } else {
            out += static_cast<char>(byte);
        }
    }
    return out;
}

// The code page the texts are in (second argument); null: the environment's.
const CodePageBytes* codePage = nullptr;

void dump(const std::string& text, const char* mode, std::string& out) {
    const bool client = std::strcmp(mode, "client") == 0;
    const bool view = std::strcmp(mode, "view") == 0;
    out += "-- ";
    out += mode;
    out += '\n';
    try {
        kelsql::parser::Scanner scanner(text.c_str(), client, view);
        if (codePage)
            scanner.readCodePage(*codePage);
        for (size_t i = 0; i <= text.size() + 1; ++i) {
            TokenValue value{};
            value.text = nullptr;
            value.length = -1;
            value.offset = -1;
            const int code = scanner.lex(&value);
            out += std::to_string(code) + " " + std::to_string(value.offset) + " " +
                   std::to_string(value.length) + " " +
                   std::to_string(scanner.getCurrentTokenOffset()) + " " +
                   std::to_string(scanner.getCurrentTokenSourceLength());
            if (value.text && value.length > 0)
                out += " " + escaped(value.text,
                                     strnlen(value.text, static_cast<size_t>(value.length)));
            out += '\n';
            if (code == 0)
                return;
        }
        out += "no end\n";
    } catch (const SQLEngine::SQLError& error) {
        out += "error " + std::to_string(error.getSqlcode()) + " " +
               escaped(error.getText(), std::strlen(error.getText())) + "\n";
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::cerr << "usage: " << argv[0] << " RECORDS [CHARSET]\n";
        return 2;
    }
    CodePageBytes bytes;
    if (argc == 3) {
        bytes = iconvCodePage(argv[2]);
        codePage = &bytes;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t at = 0;
    std::string out;
    for (int record = 0; at < data.size(); ++record) {
        const size_t newline = data.find('\n', at);
        if (newline == std::string::npos)
            return 2;
        const size_t length = std::stoul(data.substr(at, newline - at));
        const std::string text = data.substr(newline + 1, length);
        at = newline + 1 + length;
        out += "== " + std::to_string(record) + "\n";
        for (const char* mode : {"plain", "client", "view"})
            dump(text, mode, out);
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}
