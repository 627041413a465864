// The hidden-input readers, the terminal test and the libedit line editor,
// without a terminal (the tmux tests cover a real one).
#include "KelSQL/Console.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "KelSQL/LibeditReadline.h"
#include "ScriptedConsole.h"

namespace {

// A FILE over a fixed text, and one that collects what is written.
struct Streams {
    // fmemopen reads from the member copy text, so the input stays valid as long as the object
    // does. open_memstream allocates written itself and updates written and size on each flush and
    // on close.
    explicit Streams(const std::string& input) : text(input) {
        in = fmemopen(text.data(), text.size(), "r");
        out = open_memstream(&written, &size);
    }
    // Closing out before free(written) lets the memory stream finish with its buffer before the
    // buffer is released.
    ~Streams() {
        fclose(in);
        fclose(out);
        free(written);
    }
    std::string output() {
        // The flush updates written and size, so the returned text holds everything written so
        // far.
        fflush(out);
        return std::string(written, size);
    }
    std::string text;
    FILE* in;
    FILE* out;
    char* written = nullptr;
    size_t size = 0;
};

TEST(ConsoleTest, PasswordIsAskedAgainUntilBothLinesMatch) {
    // The first pair of lines differs and the second matches; "next" is left over. One "off on "
    // pair shows echo was turned off once for both rounds.
    Streams streams("one\ntwo\nsame\nsame\nnext\n");
    ScriptedEcho echo;
    String password;
    EXPECT_STREQ(readPassword(echo, password, "Password: ", streams.in, streams.out).getString(),
                 "same");
    EXPECT_EQ(streams.output(),
              "Password: \nConfirm password: \nPasswords do not match.  Please re-enter.\n"
              "Password: \nConfirm password: \n");
    EXPECT_EQ(echo.events, "off on ");
    // The rest of the input stays for the next read.
    char rest[16];
    // readPassword used only its four lines, so the next read starts at "next".
    ASSERT_NE(fgets(rest, sizeof rest, streams.in), nullptr);
    EXPECT_STREQ(rest, "next\n");
}

TEST(ConsoleTest, EndOfInputGivesEmptyTexts) {
    Streams streams("");
    ScriptedEcho echo;
    // Both readers overwrite the old value with an empty text at end of input. With a null prompt,
    // readPassword still writes the line feed and the confirmation prompt, and readHiddenLine
    // writes one line feed.
    String password("old");
    EXPECT_STREQ(readPassword(echo, password, nullptr, streams.in, streams.out).getString(), "");
    String line("old");
    EXPECT_STREQ(readHiddenLine(echo, line, nullptr, streams.in, streams.out).getString(), "");
    EXPECT_EQ(streams.output(), "\nConfirm password: \n\n");
    EXPECT_EQ(echo.events, "off on off on ");
}

TEST(ConsoleTest, HiddenLineIsCutAt1023Characters) {
    // 1500 characters: the first read keeps 1023, and the second gets the remaining 1500 - 1023 =
    // 477, which leaves "after" unread. Each read writes one line feed.
    const std::string longLine(1500, 'x');
    Streams streams(longLine + "\nafter\n");
    ScriptedEcho echo;
    String line;
    readHiddenLine(echo, line, "Secret: ", streams.in, streams.out);
    EXPECT_EQ(line.length(), 1023u);
    readHiddenLine(echo, line, nullptr, streams.in, streams.out);
    EXPECT_EQ(line.length(), 477u);
    EXPECT_EQ(streams.output(), "Secret: \n\n");
}

TEST(ConsoleTest, RedirectedInputIsNoTerminal) {
    // A temporary file, the read end of a pipe and /dev/null all count as no terminal, through
    // both the free function and SystemConsole.
    FILE* file = tmpfile();
    EXPECT_FALSE(isTerminal(file));
    fclose(file);
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    FILE* piped = fdopen(ends[0], "r");
    EXPECT_FALSE(isTerminal(piped));
    fclose(piped);
    close(ends[1]);
    SystemConsole console;
    FILE* devNull = fopen("/dev/null", "r");
    EXPECT_FALSE(console.isTerminal(devNull));
    fclose(devNull);
}

TEST(ConsoleTest, EchoOnAFileChangesNothing) {
    // Standard input of a test run is no terminal: disable and restore leave
    // the signal dispositions as they were (no handler is put in while there
    // is no terminal mode to restore).
    if (isatty(0))
        GTEST_SKIP() << "standard input is a terminal";
    // Passing a null new action only reads the current handler and changes nothing.
    const auto handlerOf = [](int signal) {
        struct sigaction action {};
        sigaction(signal, nullptr, &action);
        return action.sa_handler;
    };
    const auto before = handlerOf(SIGINT);
    const auto beforeStop = handlerOf(SIGTSTP);
    ConsoleEcho echo;
    echo.disable();
    EXPECT_EQ(handlerOf(SIGINT), before);
    EXPECT_EQ(handlerOf(SIGTSTP), beforeStop);
    // Calling restore a second time must leave the dispositions unchanged as well.
    echo.restore();
    echo.restore();
    EXPECT_EQ(handlerOf(SIGINT), before);
}

TEST(ConsoleTest, LibeditHistoryIsNumberedFromOne) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    // The empty middle line is kept. Closing the write end makes readLine return null after the
    // third line.
    const std::string input = "select 1;\n\nshow tables\n";
    ASSERT_EQ(write(ends[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
    close(ends[1]);
    FILE* in = fdopen(ends[0], "r");
    FILE* out = tmpfile();
    {
        LibeditReadline editor(in, out, out);
        EXPECT_EQ(editor.lastEventNumber(), 0);
        // Before anything is added, the last event number is 0 and event 1 does not exist.
        EXPECT_EQ(editor.getEvent(1), nullptr);
        std::vector<std::string> lines;
        while (char* line = editor.readLine("SQL> ")) {
            lines.emplace_back(line);
            // Every line read is added, the empty one too, so it becomes event 2. Each line from
            // readLine is released with free.
            editor.addHistory(line);
            free(line);
        }
        EXPECT_EQ(lines, (std::vector<std::string>{"select 1;", "", "show tables"}));
        EXPECT_EQ(editor.lastEventNumber(), 3);
        EXPECT_STREQ(editor.getEvent(1), "select 1;");
        EXPECT_STREQ(editor.getEvent(3), "show tables");
        // Events run from 1 to lastEventNumber, so 0 and 4 both give null.
        EXPECT_EQ(editor.getEvent(4), nullptr);
        EXPECT_EQ(editor.getEvent(0), nullptr);

        FILE* listing = tmpfile();
        editor.printHistory(listing);
        rewind(listing);
        // The buffer starts zeroed and fread reads at most 255 bytes, so the text stays terminated
        // for the string compare.
        char text[256] = {};
        EXPECT_GT(fread(text, 1, sizeof text - 1, listing), 0u);
        // Each event is listed as its number right-aligned in five columns, two spaces, then the
        // text.
        EXPECT_STREQ(text, "    1  select 1;\n    2  \n    3  show tables\n");
        fclose(listing);
    }
    fclose(in);
    fclose(out);
}

}  // namespace
