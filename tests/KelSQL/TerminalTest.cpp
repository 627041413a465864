// Hidden input and line editing at a real terminal, under tmux.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <string>

#include "FileText.h"
#include "TmuxSession.h"

namespace {

// The probe at the terminal; afterwards the shell saves the terminal's mode.
// The shell survives an interrupt (its children do not).
std::string probeThenStty(const TempDirectory& files, const char* mode) {
    // The shell traps INT, so a C-c ends only the probe and the shell still runs stty. stty -a
    // then saves the modes to stty.txt. The sleep keeps the pane alive so the screen can still be
    // read.
    return std::string("sh -c \"trap true INT; ") + KELSQL_CONSOLE_PROBE + " " + mode +
           "; stty -a > " + (files / "stty.txt") + "; sleep 60\"";
}

// Whether the saved `stty -a` shows echo on.
bool echoesAfterwards(const TempDirectory& files) {
    const std::string path = files / "stty.txt";
    // Polls every 50 ms for up to 10 s until the saved text mentions "echo", which shows that stty
    // has written its output.
    for (int waited = 0; waited < 10000 && fileText(path).find("echo") == std::string::npos;
         waited += 50)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // A leading space lets a flag at the very start match " echo ". That pattern matches only the
    // bare echo flag, not echoe or echok. Echo counts as on when " echo " is present and "-echo "
    // is absent.
    const std::string modes = " " + fileText(path);
    EXPECT_NE(modes.find(" echo "), std::string::npos) << modes;
    return modes.find(" echo ") != std::string::npos && modes.find("-echo ") == std::string::npos;
}

// The seven typed characters of the hidden line are counted as "length 7" but never shown. The
// following fgets line is echoed normally and counted as 5. After the probe exits, echo must be
// on.
TEST(TerminalTest, HiddenLineIsNotEchoedAndEchoReturns) {
    TempDirectory files;
    TmuxSession session(probeThenStty(files, "hidden"));
    ASSERT_TRUE(session.started);
    ASSERT_TRUE(session.waitFor("Secret:")) << session.screen();
    session.sendKeys({"hunter2", "Enter"});
    ASSERT_TRUE(session.waitFor("Visible:")) << session.screen();
    EXPECT_NE(session.screen().find("length 7"), std::string::npos) << session.screen();
    EXPECT_EQ(session.screen().find("hunter2"), std::string::npos) << session.screen();

    session.sendKeys({"shown", "Enter"});
    ASSERT_TRUE(session.waitFor("visible 5")) << session.screen();
    EXPECT_NE(session.screen().find("Visible: shown"), std::string::npos) << session.screen();
    EXPECT_TRUE(echoesAfterwards(files));
}

// The differing entries "one" and "two" make readPassword ask again. The matching "pw" pair then
// gives "password 2". None of the typed text may appear on screen, and echo must come back.
TEST(TerminalTest, PasswordTypedTwiceIsNotEchoed) {
    TempDirectory files;
    TmuxSession session(probeThenStty(files, "password"));
    ASSERT_TRUE(session.waitFor("Password:")) << session.screen();
    session.sendKeys({"one", "Enter"});
    ASSERT_TRUE(session.waitFor("Confirm password:")) << session.screen();
    session.sendKeys({"two", "Enter"});
    ASSERT_TRUE(session.waitFor("Please re-enter.")) << session.screen();
    session.sendKeys({"pw", "Enter", "pw", "Enter"});
    ASSERT_TRUE(session.waitFor("password 2")) << session.screen();
    const std::string screen = session.screen();
    for (const char* typed : {"one", "two", "pw\n"})
        EXPECT_EQ(screen.find(typed), std::string::npos) << typed << " in " << screen;
    EXPECT_TRUE(echoesAfterwards(files));
}

// Both an interrupt key and SIGTERM arrive while "half" sits unfinished in a hidden read. In each
// case echo must be restored and the partial text must never show.
TEST(TerminalTest, SignalDuringHiddenReadRestoresEcho) {
    for (const bool interrupt : {true, false}) {
        SCOPED_TRACE(interrupt ? "interrupt key" : "SIGTERM");
        TempDirectory files;
        TmuxSession session(probeThenStty(files, "hidden"));
        ASSERT_TRUE(session.waitFor("Secret:")) << session.screen();
        session.sendKeys({"half"});
        if (interrupt) {
            session.sendKeys({"C-c"});
        } else {
            // The probe is the only child of the pane's shell.
            const int shell = session.panePid();
            // The children file of the shell's main task lists its child pids. atoi takes the
            // first one, which is the probe; 0 means none was found.
            const int probe = std::atoi(fileText("/proc/" + std::to_string(shell) + "/task/" +
                                                 std::to_string(shell) + "/children")
                                            .c_str());
            ASSERT_GT(probe, 0);
            ASSERT_EQ(kill(probe, SIGTERM), 0);
        }
        EXPECT_TRUE(echoesAfterwards(files));
        EXPECT_EQ(session.screen().find("half"), std::string::npos) << session.screen();
    }
}

// Left moves the cursor back one place, so X lands before c, giving "abXc". Up then recalls that
// line from history, and Enter submits it again.
TEST(TerminalTest, LineEditorEditsAndRecallsHistory) {
    TmuxSession session(std::string(KELSQL_CONSOLE_PROBE) + " editor; sleep 60");
    ASSERT_TRUE(session.waitFor("edit>")) << session.screen();
    session.sendKeys({"abc", "Left", "X", "Enter"});
    ASSERT_TRUE(session.waitFor("line abXc")) << session.screen();
    // The previous line comes back from the history.
    session.sendKeys({"Up", "Enter"});
    // Waits up to 10 s until "line abXc" appears twice, which shows as its first and last
    // positions differing.
    for (int waited = 0; waited < 10000; waited += 50) {
        const std::string screen = session.screen();
        if (screen.find("line abXc") != screen.rfind("line abXc"))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const std::string screen = session.screen();
    EXPECT_NE(screen.find("line abXc"), screen.rfind("line abXc")) << screen;
    // C-d on an empty line ends input, so readLine returns null and the probe prints its final
    // message.
    session.sendKeys({"C-d"});
    EXPECT_TRUE(session.waitFor("end of input")) << session.screen();
}

}  // namespace
