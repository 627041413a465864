#pragma once
// Starts the loopback test peer (tests/peer/peer.py) for one test, with a
// fresh SQLite file and transcript in a temporary directory, reads its ready
// line, and stops it with SIGTERM. Reusable by every test that talks to an
// engine.
//
//   PeerProcess peer({"--protocol-version", "20"});
//   std::string db = peer.connectString();        // "test@127.0.0.1:<broker>"
//   auto lines = peer.transcript("\"dir\": \"request\"");

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

class PeerProcess {
public:
    struct Options {
        std::vector<std::string> arguments;             // further peer options
        std::vector<std::string> users{"scott:tiger"};  // accounts
        std::string database = "test";
        std::string directory;   // shared SQLite file and transcript; empty: a new temp dir
        bool transcript = true;  // off where the peer's own speed matters (benchmarks)
    };

    explicit PeerProcess(std::vector<std::string> arguments = {})
        : PeerProcess(withArguments(std::move(arguments))) {}

    static Options withArguments(std::vector<std::string> arguments) {
        Options options;
        options.arguments = std::move(arguments);
        return options;
    }

    explicit PeerProcess(Options options) : database(options.database) {
        if (options.directory.empty()) {
            char pattern[] = "/tmp/kelvo-peer-XXXXXX";
            if (!mkdtemp(pattern))
                throw std::runtime_error("mkdtemp failed");
            directory = pattern;
            ownDirectory = true;
        } else {
            directory = options.directory;
        }
        transcriptPath =
            directory + "/transcript-" + std::to_string(++instanceCounter()) + ".jsonl";
        std::vector<std::string> command{
            "python3",    std::string(KELVO_SOURCE_DIR) + "/tests/peer/peer.py",
            "--database", options.database,
            "--db-path",  directory + "/db.sqlite"};
        if (options.transcript) {
            command.push_back("--transcript");
            command.push_back(transcriptPath);
        }
        for (const auto& user : options.users) {
            command.push_back("--user");
            command.push_back(user);
        }
        command.insert(command.end(), options.arguments.begin(), options.arguments.end());
        start(command);
    }

    ~PeerProcess() {
        stop();
        if (ownDirectory)
            std::filesystem::remove_all(directory);
    }
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    // "test@127.0.0.1:<port>" of the first broker (or of broker `index`).
    std::string connectString(size_t index = 0) const {
        return database + "@127.0.0.1:" + std::to_string(brokerPorts.at(index));
    }

    // Transcript lines (JSON text) that contain every one of the fragments.
    std::vector<std::string> transcript(std::initializer_list<std::string> fragments = {}) const {
        std::vector<std::string> out;
        std::ifstream in(transcriptPath);
        std::string line;
        while (std::getline(in, line)) {
            bool all = true;
            for (const auto& fragment : fragments)
                all = all && line.find(fragment) != std::string::npos;
            if (all)
                out.push_back(line);
        }
        return out;
    }

    // Waits (bounded) until a line with the fragments is written.
    std::vector<std::string> waitFor(std::initializer_list<std::string> fragments,
                                     int milliseconds = 5000) const {
        for (int waited = 0;; waited += 20) {
            auto found = transcript(fragments);
            if (!found.empty() || waited >= milliseconds)
                return found;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    void stop() {
        if (pid <= 0)
            return;
        kill(pid, SIGTERM);
        int status = 0;
        for (int i = 0; i < 500 && waitpid(pid, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (waitpid(pid, &status, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        pid = -1;
        if (output >= 0)
            ::close(output);
        output = -1;
    }

    std::string database;          // the database the peer serves
    std::string directory;         // holds db.sqlite and the transcript
    std::string transcriptPath;    // JSON lines of every request and reply
    std::string readyLine;         // the peer's ready line as printed
    std::vector<int> brokerPorts;  // one per broker
    int enginePort = 0;
    std::string caFile;  // certificate of --tls-selfsigned, or empty

private:
    static int& instanceCounter() {
        static int counter = 0;
        return counter;
    }

    void start(const std::vector<std::string>& command) {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0)
            throw std::runtime_error("pipe failed");
        pid = fork();
        if (pid == 0) {
            dup2(pipeEnds[1], 1);
            ::close(pipeEnds[0]);
            ::close(pipeEnds[1]);
            setenv("PYTHONDONTWRITEBYTECODE", "1", 1);
            std::vector<char*> argv;
            for (const auto& part : command)
                argv.push_back(const_cast<char*>(part.c_str()));
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        ::close(pipeEnds[1]);
        output = pipeEnds[0];
        readyLine = readLine(20000);
        if (readyLine.find("\"ready\"") == std::string::npos) {
            stop();
            throw std::runtime_error("the test peer did not start: " + readyLine);
        }
        enginePort = intField("engine_port");
        caFile = stringField("ca_file");
        size_t list = readyLine.find("\"broker_ports\": [");
        if (list != std::string::npos) {
            const char* p = readyLine.c_str() + list + 17;
            while (*p && *p != ']') {
                char* end = nullptr;
                brokerPorts.push_back(static_cast<int>(std::strtol(p, &end, 10)));
                p = end;
                while (*p == ',' || *p == ' ')
                    ++p;
            }
        }
        if (brokerPorts.empty())
            brokerPorts.push_back(intField("broker_port"));
    }

    std::string readLine(int milliseconds) {
        std::string line;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd descriptor{output, POLLIN, 0};
            if (poll(&descriptor, 1, 100) <= 0)
                continue;
            char c;
            ssize_t n = ::read(output, &c, 1);
            if (n <= 0)
                break;
            if (c == '\n')
                return line;
            line += c;
        }
        return line;
    }

    int intField(const char* name) const {
        std::string key = std::string("\"") + name + "\": ";
        size_t at = readyLine.find(key);
        return at == std::string::npos ? 0 : std::atoi(readyLine.c_str() + at + key.size());
    }

    std::string stringField(const char* name) const {
        std::string key = std::string("\"") + name + "\": \"";
        size_t at = readyLine.find(key);
        if (at == std::string::npos)
            return "";
        size_t begin = at + key.size();
        return readyLine.substr(begin, readyLine.find('"', begin) - begin);
    }

    pid_t pid = -1;
    int output = -1;  // the peer's standard output
    bool ownDirectory = false;
};
