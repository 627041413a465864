/*
 * Starts the Python test peer as a child process with its standard output sent into a pipe, waits
 * up to 20 seconds for its first line, and takes the broker port from that line for connectString.
 * A failed start and the destructor both go through stop, which ends the child with SIGTERM and
 * then, if needed, SIGKILL, and closes the pipe. Copying is deleted, so exactly one object stops a
 * given child.
 */
#pragma once
// The loopback test peer for benchmarks: serves a prepared SQLite file on a
// free 127.0.0.1 port, without a transcript, until the object goes.

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

class BenchPeer {
public:
    BenchPeer(const std::string& databaseFile, int rowsPerReply)
    {
        std::vector<std::string> command{"python3", std::string(KELVO_SOURCE_DIR) + "/tests/peer/peer.py",
                                         "--database", "bench", "--db-path", databaseFile,
                                         "--user", "scott:tiger", "--host", "127.0.0.1",
                                         "--rows-per-reply", std::to_string(rowsPerReply)};
        // ends[0] stays with the parent as the read end; ends[1] becomes the child's standard
        // output.
        int ends[2];
        if (pipe(ends) != 0)
            throw std::runtime_error("pipe failed");
        pid = fork();
        if (pid == 0) {
            // After the dup2 the child closes both originals, so descriptor 1 is its only copy of
            // the write end.
            dup2(ends[1], 1);
            ::close(ends[0]);
            ::close(ends[1]);
            setenv("PYTHONDONTWRITEBYTECODE", "1", 1);
            std::vector<char*> argv;
            for (auto& part : command)
                argv.push_back(part.data());
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            // Reached only if execvp fails; the parent then sees end-of-file and throws with
            // whatever partial line arrived.
            _exit(127);
        }
        ::close(ends[1]);
        output = ends[0];
        std::string ready = readLine(20000);
        std::string key = "\"broker_port\": ";
        size_t at = ready.find(key);
        if (ready.find("\"ready\"") == std::string::npos || at == std::string::npos) {
            stop();
            throw std::runtime_error("the test peer did not start: " + ready);
        }
        // atoi stops at the first non-digit, so text such as "broker_port": 41234, yields 41234.
        brokerPort = std::atoi(ready.c_str() + at + key.size());
    }

    ~BenchPeer() { stop(); }
    BenchPeer(const BenchPeer&) = delete;
    BenchPeer& operator=(const BenchPeer&) = delete;

    std::string connectString() const { return "bench@127.0.0.1:" + std::to_string(brokerPort); }

private:
    void stop()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            int status = 0;
            // Up to 500 checks 10 ms apart, about five seconds, before falling back to SIGKILL and
            // a blocking wait.
            for (int i = 0; i < 500 && waitpid(pid, &status, WNOHANG) == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (waitpid(pid, &status, WNOHANG) == 0) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
            }
            pid = -1;
        }
        if (output >= 0)
            ::close(output);
        output = -1;
    }

    std::string readLine(int milliseconds)
    {
        std::string line;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd descriptor{output, POLLIN, 0};
            // The 100 ms poll timeout keeps the deadline checked even when the child writes
            // nothing.
            if (poll(&descriptor, 1, 100) <= 0)
                continue;
            char c;
            // One byte per read, so nothing past the newline is taken from the pipe; end-of-file
            // or an error returns the line so far.
            if (::read(output, &c, 1) <= 0)
                break;
            if (c == '\n')
                return line;
            line += c;
        }
        return line;
    }

    pid_t pid = -1;
    int output = -1;     // the peer's standard output
    int brokerPort = 0;  // from the ready line
};
