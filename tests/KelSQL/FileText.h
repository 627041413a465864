#pragma once
// The whole text of a file ("" when it cannot be read), and of a golden file
// of tests/KelSQL/golden.

#include <fstream>
#include <sstream>
#include <string>

inline std::string fileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::string goldenText(const char* name) {
    return fileText(std::string(KELVO_SOURCE_DIR) + "/tests/KelSQL/golden/" + name);
}
