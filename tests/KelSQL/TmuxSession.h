#pragma once
// A command running at a real terminal: a tmux server of its own (private
// socket in a temporary directory) with one pane, driven by keys and read
// back from the screen.
//
//   TmuxSession tmux("console_probe hidden");
//   ASSERT_TRUE(tmux.waitFor("Secret:"));   // the screen has no trailing blanks
//   tmux.sendKeys({"hunter2", "Enter"});
//   EXPECT_EQ(tmux.screen().find("hunter2"), std::string::npos);

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "../Foundation/TempDirectory.h"
#include "ProgramRunner.h"

class TmuxSession {
public:
    explicit TmuxSession(const std::string& command) : socket(directory / "tmux.sock") {
        const ProgramRun run =
            tmux({"-f", "/dev/null", "new-session", "-d", "-x", "100", "-y", "20", command});
        started = run.exitCode == 0;
        if (!started)
            ADD_FAILURE() << "tmux did not start: " << run.err;
    }
    ~TmuxSession() { tmux({"kill-server"}); }
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    // Keys as tmux names them: text, "Enter", "Left", "C-c", ...
    void sendKeys(const std::vector<std::string>& keys) {
        std::vector<std::string> arguments{"send-keys", "-t", "0"};
        arguments.insert(arguments.end(), keys.begin(), keys.end());
        tmux(arguments);
    }

    // What the pane shows now.
    std::string screen() { return tmux({"capture-pane", "-p", "-t", "0"}).out; }

    // Waits (bounded) until the pane shows the text.
    bool waitFor(const std::string& text, int milliseconds = 10000) {
        for (int waited = 0; waited < milliseconds; waited += 50) {
            if (screen().find(text) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // The process id of the pane's command.
    int panePid() {
        return std::atoi(tmux({"display-message", "-p", "-t", "0", "#{pane_pid}"}).out.c_str());
    }

    TempDirectory directory;  // holds the socket and whatever the test writes
    bool started = false;     // the server and its pane are up

private:
    ProgramRun tmux(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"-S", socket});
        return runProgram("tmux", arguments, "", {{"TMUX", nullptr}}, 20);
    }

    std::string socket;
};
