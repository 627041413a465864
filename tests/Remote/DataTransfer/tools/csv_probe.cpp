// Test tool for csv_reference_test.py: moves records between CSVFile and a
// plain interchange form that Python reads and writes without a CSV parser.
//
//   csv_probe read SEPARATOR FLAGS   CSV on stdin -> records on stdout
//   csv_probe write SEPARATOR FLAGS  records on stdin -> CSV on stdout
//
// Records: "R<count>\n", then per field "N\n" (null) or "T<length>\n<bytes>\n".
// SEPARATOR is a number (the byte); errors go to stderr with exit code 1.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Foundation/SQLError.h"
#include "Remote/DataTransfer/CSVFile.h"

namespace {

int readCsv(char separator, int flags) {
    CSVFile file(stdin, separator, flags);
    char** fields = nullptr;
    while (int count = file.readRecord(&fields)) {
        std::printf("R%d\n", count);
        for (int i = 0; i < count; ++i) {
            if (!fields[i]) {
                std::fputs("N\n", stdout);
                continue;
            }
            std::printf("T%zu\n", std::strlen(fields[i]));
            std::fputs(fields[i], stdout);
            std::fputc('\n', stdout);
        }
    }
    return 0;
}

bool readLine(std::string& line) {
    line.clear();
    int c;
    while ((c = std::fgetc(stdin)) != EOF && c != '\n')
        line += static_cast<char>(c);
    return c != EOF || !line.empty();
}

int writeCsv(char separator, int flags) {
    CSVFile file(stdout, separator, flags);
    std::string line;
    while (readLine(line)) {
        const int count = std::atoi(line.c_str() + 1);
        for (int i = 0; i < count; ++i) {
            readLine(line);
            if (line[0] == 'N') {
                file.writeField(nullptr);
                continue;
            }
            std::string text(std::strtoul(line.c_str() + 1, nullptr, 10), '\0');
            if (std::fread(text.data(), 1, text.size(), stdin) != text.size())
                return 1;
            std::fgetc(stdin);
            file.writeField(text.c_str());
        }
        file.endRecord(false);
    }
    file.flush();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4)
        return 2;
    const char separator = static_cast<char>(std::atoi(argv[2]));
    const int flags = std::atoi(argv[3]);
    try {
        return std::strcmp(argv[1], "read") == 0 ? readCsv(separator, flags)
                                                 : writeCsv(separator, flags);
    } catch (const SQLEngine::SQLError& error) {
        std::fprintf(stderr, "%s\n", error.getText());
        return 1;
    }
}
