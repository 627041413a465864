#pragma once
// A fresh directory under the test temporary folder, removed with its
// contents at the end of the test.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

class TempDirectory {
public:
    TempDirectory() {
        std::string pattern = testing::TempDir() + "kelvo_io_XXXXXX";
        if (!mkdtemp(pattern.data()))
            ADD_FAILURE() << "mkdtemp failed";
        path = pattern;
    }
    ~TempDirectory() {
        const std::string command =
            "chmod -R u+rwx '" + path + "' 2>/dev/null; rm -rf '" + path + "'";
        if (system(command.c_str()) != 0)
            ADD_FAILURE() << "could not remove " << path;
    }
    std::string operator/(const std::string& name) const { return path + "/" + name; }

    std::string path;  // the directory
};
