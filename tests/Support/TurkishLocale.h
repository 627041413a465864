#pragma once
// The C library's character classes switched to Turkish (tr_TR.UTF-8) for
// the life of the object, where toupper('i') is not 'I' and strcasecmp keeps
// "ciphers" apart from "CIPHERS". The locale is compiled from the machine's
// locale sources into a private folder, so no generated locale is needed:
//
//   TurkishLocale turkish(folder);  // an empty test directory
//   if (!turkish.active)
//       GTEST_SKIP() << TurkishLocale::missing;

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

struct TurkishLocale {
    static constexpr const char* missing =
        "no Turkish locale: localedef could not compile tr_TR.UTF-8 (install the Debian package "
        "locales)";

    explicit TurkishLocale(const std::string& folder) {
        const std::string command =
            "localedef -i tr_TR -f UTF-8 '" + folder + "/tr_TR.UTF-8' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0)
            return;
        if (const char* path = std::getenv("LOCPATH"))
            savedPath = path;
        savedLocale = std::setlocale(LC_CTYPE, nullptr);
        setenv("LOCPATH", folder.c_str(), 1);
        active = std::setlocale(LC_CTYPE, "tr_TR.UTF-8") != nullptr && std::toupper('i') != 'I';
    }
    ~TurkishLocale() {
        if (savedLocale.empty())
            return;
        std::setlocale(LC_CTYPE, savedLocale.c_str());
        if (savedPath)
            setenv("LOCPATH", savedPath->c_str(), 1);
        else
            unsetenv("LOCPATH");
    }
    TurkishLocale(const TurkishLocale&) = delete;
    TurkishLocale& operator=(const TurkishLocale&) = delete;

    bool active = false;  // the locale is in force and upper-cases 'i' as Turkish does

private:
    std::string savedLocale;
    std::optional<std::string> savedPath;
};
