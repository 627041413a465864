// kelsql in the local code pages a person runs it in, piped and at a
// terminal (tmux), against the test peer: values shown whole, characters
// shown, not escaped, columns aligned in both layouts, and typed text
// reaching the server exact. Shift_JIS, GBK and Big5 put trail bytes in the
// ASCII range ('\', '{', '|') and lead bytes in 0x80-0x9F.

#include <gtest/gtest.h>
#include <iconv.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../Remote/Connection/PeerFixture.h"
#include "FileText.h"
#include "ProgramRunner.h"
#include "TmuxSession.h"

namespace {

// Text converted between code pages by the C library (glibc's iconv); a
// byte that does not convert becomes U+FFFD, so a fault shows in the text.
std::string convert(const std::string& text, const char* from, const char* to) {
    iconv_t converter = iconv_open(to, from);
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        ADD_FAILURE() << "iconv cannot convert " << from << " to " << to;
        return text;
    }
    std::string out;
    char* in = const_cast<char*>(text.data());
    size_t left = text.size();
    while (left > 0) {
        char buffer[256];
        char* at = buffer;
        size_t room = sizeof buffer;
        const size_t done = iconv(converter, &in, &left, &at, &room);
        out.append(buffer, static_cast<size_t>(at - buffer));
        if (done == static_cast<size_t>(-1) && errno != E2BIG) {
            out += "\xEF\xBF\xBD";
            ++in;
            --left;
        }
    }
    iconv_close(converter);
    return out;
}

struct CodePage {
    const char* locale;   // LC_ALL
    const char* source;   // localedef -i; null: the system's own locale
    const char* charmap;  // localedef -f, and the name iconv knows
    bool cjk;             // the East Asian rows, else the Latin ones
    bool kana = true;     // false: Han characters of the same widths stand in for the kana
};

void PrintTo(const CodePage& page, std::ostream* out) {
    *out << page.locale;
}

// Rows the piped script stores, and the row typed at the terminal (its
// Shift_JIS and Big5 bytes hold 0x5C trail bytes).
const char* const CjkRows[] = {"日本語 表示 中文 許功蓋", "們 x", "ポイント"};
const char* const CjkTyped = "ソ能 許功蓋";
const char* const LatinRows[] = {"café crème", "Ærø x", "naïve"};
const char* const LatinTyped = "déjà vu";

// What a person sees, in UTF-8: the script's select in both layouts, and
// the select typed at the terminal (rows above 300). Widths: 日本語 表示 中文
// 許功蓋 23 columns, 們 x 4, ポイント 8, ソ能 許功蓋 11; the Latin texts one
// column a letter. The peer names the columns as the query writes them.
const char* const CjkTable =
    "\n"
    "            v             n  \n"
    " ----------------------- --- \n"
    "\n"
    " 日本語 表示 中文 許功蓋   1 \n"
    " 們 x                     22 \n"
    " ポイント                333 \n"
    "\n";
const char* const LatinTable =
    "\n"
    "     v       n  \n"
    " ---------- --- \n"
    "\n"
    " café crème   1 \n"
    " Ærø x       22 \n"
    " naïve      333 \n"
    "\n";
const char* const CjkVertical =
    "==================================== Row #1 ====================================\n"
    "v: 日本語 表示 中文 許功蓋\n"
    "n: 1\n"
    "==================================== Row #2 ====================================\n"
    "v: 們 x\n"
    "n: 22\n"
    "==================================== Row #3 ====================================\n"
    "v: ポイント\n"
    "n: 333\n";
const char* const LatinVertical =
    "==================================== Row #1 ====================================\n"
    "v: café crème\n"
    "n: 1\n"
    "==================================== Row #2 ====================================\n"
    "v: Ærø x\n"
    "n: 22\n"
    "==================================== Row #3 ====================================\n"
    "v: naïve\n"
    "n: 333\n";
const char* const CjkTerminal =
    "\n"
    "      v       n   \n"
    " ----------- ---- \n"
    "\n"
    " ポイント     333 \n"
    " ソ能 許功蓋 4444 \n"
    "\n";
const char* const LatinTerminal =
    "\n"
    "    v     n   \n"
    " ------- ---- \n"
    "\n"
    " naïve    333 \n"
    " déjà vu 4444 \n"
    "\n";

// Waits (bounded) until the file shows that many prompts.
bool waitForPrompts(const std::string& path, size_t count) {
    for (int waited = 0; waited < 10000; waited += 50) {
        const std::string text = fileText(path);
        size_t seen = 0;
        for (size_t at = text.find("SQL>"); at != std::string::npos; at = text.find("SQL>", at + 1))
            ++seen;
        if (seen >= count)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

class LocalCodePageProgramTest : public testing::TestWithParam<CodePage> {
protected:
    void SetUp() override {
        const CodePage& page = GetParam();
        if (!page.source)
            return;
        // Built for this test alone: each case runs in a process of its own.
        folder = peer.directory + "/locales";
        const std::string command = "mkdir -p '" + folder + "' && localedef -c -i " + page.source +
                                    " -f " + page.charmap + " '" + folder + "/" + page.locale +
                                    "' >/dev/null 2>&1";
        std::system(command.c_str());  // warns (exit 1) of a charmap that is not ASCII's
        if (!std::ifstream(folder + "/" + page.locale + "/LC_CTYPE"))
            GTEST_SKIP() << "localedef could not compile " << page.locale
                         << " (install the Debian package locales)";
        // glibc keeps its copy of LOCPATH for good.
        std::ofstream(peer.directory + "/leaks.supp") << "leak:__argz_add_sep\n";
    }

    // The environment kelsql runs in, as variable assignments.
    std::vector<std::pair<std::string, std::string>> environment() const {
        std::vector<std::pair<std::string, std::string>> variables{{"HOME", peer.directory},
                                                                   {"LC_ALL", GetParam().locale}};
        if (!folder.empty()) {
            variables.emplace_back("LOCPATH", folder);
            variables.emplace_back("LSAN_OPTIONS",
                                   "suppressions=" + peer.directory + "/leaks.supp");
        }
        return variables;
    }

    // The text with the code page's stand-ins for kana. ICU's Big5 (the
    // connection's converter) lacks the kana that glibc's Big5 has.
    std::string ofPage(std::string text) const {
        if (GetParam().kana)
            return text;
        for (const auto& [kana, han] :
             {std::pair{"ポイント", "點數說明"}, std::pair{"ソ能", "功能"}})
            for (size_t at = text.find(kana); at != std::string::npos; at = text.find(kana))
                text.replace(at, std::string(kana).size(), han);
        return text;
    }

    std::string local(const std::string& utf8) const {
        return convert(utf8, "UTF-8", GetParam().charmap);
    }
    std::string utf8(const std::string& text) const {
        return convert(text, GetParam().charmap, "UTF-8");
    }

    PeerProcess peer;
    std::string folder;  // LOCPATH; empty for the system's own locale
};

TEST_P(LocalCodePageProgramTest, ValuesShownWholeAlignedAndTypedExact) {
    const CodePage& page = GetParam();
    std::vector<std::string> rows;
    for (const char* row : page.cjk ? CjkRows : LatinRows)
        rows.push_back(ofPage(row));
    const std::string typed = ofPage(page.cjk ? CjkTyped : LatinTyped);

    // Piped: a script in the local code page, its output in it too.
    std::string script = "create table t (v varchar(40), n integer);\n";
    const char* const numbers[] = {"1", "22", "333"};
    for (int i = 0; i < 3; ++i)
        script += "insert into t values ('" + rows[i] + "', " + numbers[i] + ");\n";
    script +=
        "select v, n from t order by n;\nset output vertical;\n"
        "select v, n from t order by n;\n";
    std::vector<EnvironmentChange> changes{{"LANG", nullptr}, {"LC_CTYPE", nullptr}};
    const auto variables = environment();
    for (const auto& [name, value] : variables)
        changes.emplace_back(name, value.c_str());
    const ProgramRun piped =
        runProgram(KELSQL_PROGRAM, {peer.connectString(), "--user", "scott", "--password", "tiger"},
                   local(script), changes, 120);
    EXPECT_EQ(piped.exitCode, 0) << piped.err;
    const std::string shown = utf8(piped.out);
    EXPECT_NE(shown.find(ofPage(page.cjk ? CjkTable : LatinTable)), std::string::npos) << shown;
    EXPECT_NE(shown.find(ofPage(page.cjk ? CjkVertical : LatinVertical)), std::string::npos)
        << shown;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(peer.transcript({"\"request\"", rows[i]}).size(), 1u) << rows[i];

    // At a terminal: typed through the line editor, shown through the filter.
    std::string command = "env -u LANG -u LC_CTYPE";
    for (const auto& [name, value] : variables)
        command += " '" + name + "=" + value + "'";
    command += std::string(" ") + KELSQL_PROGRAM + " " + peer.connectString() +
               " --user scott --password tiger; echo EXIT=$?; sleep 60";
    TmuxSession tmux(command);
    ASSERT_TRUE(tmux.waitFor("SQL>")) << tmux.screen();
    // The pane's bytes as the program wrote them (the screen is tmux's UTF-8).
    const std::string raw = tmux.directory / "raw.txt";
    runProgram(
        "tmux",
        {"-S", tmux.directory / "tmux.sock", "pipe-pane", "-t", "0", "-o", "cat > '" + raw + "'"},
        "", {{"TMUX", nullptr}});
    // Each line is typed as the bytes the locale's keyboard sends, after the
    // prompt: the editor drops what comes before it reads.
    const std::vector<std::string> lines{
        "insert into t values ('" + typed + "', 4444);", "select v, n from t where n > 300;",
        "set output vertical;", "select v from t where n = 4444;", "quit"};
    for (size_t i = 0; i < lines.size(); ++i) {
        std::vector<std::string> keys{"-H"};
        for (const unsigned char byte : local(lines[i])) {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02x", byte);
            keys.emplace_back(hex);
        }
        tmux.sendKeys(keys);
        tmux.sendKeys({"Enter"});
        if (i + 1 < lines.size()) {
            EXPECT_TRUE(waitForPrompts(raw, i + 1)) << fileText(raw);
        }
    }
    ASSERT_TRUE(tmux.waitFor("EXIT=0")) << tmux.screen();
    for (int waited = 0; waited < 10000 && fileText(raw).find("EXIT=0") == std::string::npos;
         waited += 50)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::string atTerminal;
    for (const char c : utf8(fileText(raw))) {
        if (c != '\r')
            atTerminal += c;
    }
    EXPECT_NE(atTerminal.find(ofPage(page.cjk ? CjkTerminal : LatinTerminal)), std::string::npos)
        << atTerminal;
    EXPECT_NE(atTerminal.find("\nv: " + typed + "\n"), std::string::npos) << atTerminal;
    EXPECT_EQ(atTerminal.find("\\x"), std::string::npos) << atTerminal;
    EXPECT_EQ(
        peer.transcript({"\"request\"", "insert into t values ('" + typed + "', 4444)"}).size(),
        1u);
}

// Characters of the code pages whose second byte is '\', ']', '`' and '['.
struct SecondBytes {
    const char* charmap;
    const char* backslash;
    const char* bracket;
    const char* backtick;
    const char* opener;
};
const SecondBytes secondBytes[] = {
    {"SHIFT_JIS", "表", "余", "伝", "充"},
    {"GBK", "乗", "乚", "乣", "乕"},
    {"BIG5", "許", "也", "亡", "久"},
};

TEST_P(LocalCodePageProgramTest, SecondBytesAreTextInEveryQuotingForm) {
    const SecondBytes* page = nullptr;
    for (const SecondBytes& candidate : secondBytes)
        if (std::string(candidate.charmap) == GetParam().charmap)
            page = &candidate;
    if (!page)
        GTEST_SKIP() << "no character of this code page has an ASCII second byte";
    const std::string b = page->backslash, r = page->bracket, t = page->backtick,
                      o = page->opener;
    // Each statement as the server must receive it, and what its result shows.
    const std::vector<std::pair<std::string, std::string>> statements{
        {"select '" + b + "''s' as v from dual", b + "'s"},
        {"select 1 as [" + r + "], 2 as `" + t + "` from dual", r},
        {"select '" + o + b + "' /* " + r + t + " */ as v from dual", o + b},
        {"select '" + b + "' || '''" + t + "' as v from dual", b + "'" + t},
    };
    auto check = [&](const std::string& output, const char* how) {
        SCOPED_TRACE(how);
        EXPECT_EQ(output.find("syntax error"), std::string::npos) << output;
        for (const auto& [statement, shown] : statements) {
            EXPECT_EQ(peer.transcript({"\"request\"", statement}).size(), 1u) << statement;
            EXPECT_NE(output.find(shown), std::string::npos) << shown << "\n" << output;
        }
    };

    // Piped, and a literal spanning two lines.
    std::string script;
    for (const auto& [statement, shown] : statements)
        script += statement + ";\n";
    script += "select '" + b + "\n''" + b + "' as w from dual;\n";
    std::vector<EnvironmentChange> changes{{"LANG", nullptr}, {"LC_CTYPE", nullptr}};
    const auto variables = environment();
    for (const auto& [name, value] : variables)
        changes.emplace_back(name, value.c_str());
    const ProgramRun piped =
        runProgram(KELSQL_PROGRAM, {peer.connectString(), "--user", "scott", "--password", "tiger"},
                   local(script), changes, 120);
    EXPECT_EQ(piped.exitCode, 0) << utf8(piped.err);
    check(utf8(piped.out + piped.err), "piped");
    EXPECT_EQ(peer.transcript({"\"request\"", "select '" + b + "\\n''" + b + "' as w"}).size(), 1u);

    // Typed at a terminal, each line as the keyboard sends its bytes.
    std::string command = "env -u LANG -u LC_CTYPE";
    for (const auto& [name, value] : variables)
        command += " '" + name + "=" + value + "'";
    command += std::string(" ") + KELSQL_PROGRAM + " " + peer.connectString() +
               " --user scott --password tiger; echo EXIT=$?; sleep 60";
    TmuxSession tmux(command);
    ASSERT_TRUE(tmux.waitFor("SQL>")) << tmux.screen();
    const std::string raw = tmux.directory / "raw.txt";
    runProgram(
        "tmux",
        {"-S", tmux.directory / "tmux.sock", "pipe-pane", "-t", "0", "-o", "cat > '" + raw + "'"},
        "", {{"TMUX", nullptr}});
    std::vector<std::string> lines;
    for (const auto& [statement, shown] : statements)
        lines.push_back(statement + ";");
    lines.push_back("quit");
    for (size_t i = 0; i < lines.size(); ++i) {
        std::vector<std::string> keys{"-H"};
        for (const unsigned char byte : local(lines[i])) {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02x", byte);
            keys.emplace_back(hex);
        }
        tmux.sendKeys(keys);
        tmux.sendKeys({"Enter"});
        if (i + 1 < lines.size()) {
            EXPECT_TRUE(waitForPrompts(raw, i + 1)) << utf8(fileText(raw));
        }
    }
    ASSERT_TRUE(tmux.waitFor("EXIT=0")) << tmux.screen();
    for (int waited = 0; waited < 10000 && fileText(raw).find("EXIT=0") == std::string::npos;
         waited += 50)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Each statement reached the server a second time, as typed.
    std::string atTerminal;
    for (const char c : utf8(fileText(raw)))
        if (c != '\r')
            atTerminal += c;
    EXPECT_EQ(atTerminal.find("syntax error"), std::string::npos) << atTerminal;
    for (const auto& [statement, shown] : statements) {
        EXPECT_EQ(peer.transcript({"\"request\"", statement}).size(), 2u) << statement;
        EXPECT_NE(atTerminal.find(shown), std::string::npos) << shown << "\n" << atTerminal;
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, LocalCodePageProgramTest,
                         testing::Values(CodePage{"C.UTF-8", nullptr, "UTF-8", true},
                                         CodePage{"en_US.ISO-8859-1", "en_US", "ISO-8859-1", false},
                                         CodePage{"ja_JP.SJIS", "ja_JP", "SHIFT_JIS", true},
                                         CodePage{"zh_CN.GBK", "zh_CN", "GBK", true},
                                         CodePage{"zh_TW.BIG5", "zh_TW", "BIG5", true, false},
                                         CodePage{"ja_JP.EUC-JP", "ja_JP", "EUC-JP", true}),
                         [](const testing::TestParamInfo<CodePage>& info) {
                             std::string name;
                             for (const char c : std::string(info.param.locale))
                                 if (std::isalnum(static_cast<unsigned char>(c)))
                                     name += c;
                             return name;
                         });

}  // namespace
