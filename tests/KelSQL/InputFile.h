#pragma once
// A temporary stdio file holding a text, rewound for reading:
//
//     InputFile file("select 1;\n");
//     reader.nextStatement(file.get());

#include <cstdio>
#include <string>

class InputFile {
public:
    explicit InputFile(const std::string& text) : file(std::tmpfile()) {
        std::fwrite(text.data(), 1, text.size(), file);
        std::rewind(file);
    }
    ~InputFile() { std::fclose(file); }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    FILE* get() const { return file; }

private:
    FILE* file;
};
