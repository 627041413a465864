#pragma once
// A Latin-1 locale (en_US.ISO-8859-1) compiled from the machine's locale
// sources into a private folder, so tests of the local code page run on
// machines that have generated none. It is used through the environment:
//
//   Latin1Locale latin1(folder);  // an empty test directory
//   if (!latin1.made)
//       GTEST_SKIP() << Latin1Locale::missing;
//   environment: LOCPATH=latin1.folder, LC_ALL or LANG = Latin1Locale::name
//
// glibc's newlocale keeps its copy of LOCPATH for good; a leak-checked
// program that reads the locale needs leakSuppressions (LeakSanitizer's
// suppression syntax).

#include <cstdlib>
#include <string>
#include <utility>

struct Latin1Locale {
    static constexpr const char* name = "en_US.ISO-8859-1";
    static constexpr const char* missing =
        "no Latin-1 locale: localedef could not compile en_US.ISO-8859-1 (install the Debian "
        "package locales)";
    static constexpr const char* leakSuppressions = "leak:__argz_add_sep\n";

    explicit Latin1Locale(std::string directory) : folder(std::move(directory)) {
        const std::string command =
            "localedef -i en_US -f ISO-8859-1 '" + folder + "/" + name + "' >/dev/null 2>&1";
        made = std::system(command.c_str()) == 0;
    }

    std::string folder;  // the value for LOCPATH
    bool made = false;   // false where the machine lacks localedef or the locale sources
};
