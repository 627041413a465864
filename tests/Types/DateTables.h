/*
 * Loads reference tables as lists of non-empty lines from the folder named by KELVO_DATE_TABLES,
 * and splits tab-separated lines into fields with their escapes undone.
 */
#pragma once
// Reads the reference tables that make_date_tables.py computes with Python.

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

inline std::vector<std::string> readDateTable(const char* name) {
    std::string path = std::string(KELVO_DATE_TABLES) + "/" + name;
    // A file that cannot be opened fails the EXPECT and yields an empty vector.
    std::ifstream in(path);
    EXPECT_TRUE(in.good()) << path;
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

// Tab-separated fields with \t and \\ escapes undone.
inline std::vector<std::string> splitTabs(const std::string& line) {
    // Starts with one empty field, so an empty line gives one field and "a\tb" gives two. A
    // backslash before t yields a tab, before any other character yields that character, and a
    // trailing lone backslash is kept.
    std::vector<std::string> fields(1);
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c == '\t') {
            fields.emplace_back();
        } else if (c == '\\' && i + 1 < line.size()) {
            char next = line[++i];
            fields.back() += next == 't' ? '\t' : next;
        } else {
            fields.back() += c;
        }
    }
    return fields;
}
