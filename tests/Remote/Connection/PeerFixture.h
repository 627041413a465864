#pragma once
// Starts the loopback test peer (tests/peer/peer.py) for one test, with a
// fresh SQLite file and transcript in a temporary directory, reads its ready
// line, and stops it with SIGTERM. Reusable by every test that talks to an
// engine.
//
//   PeerProcess peer({"--protocol-version", "20"});
//   std::string db = peer.connectString();        // "test@127.0.0.1:<broker>"
//   ... the client works ...
//   EXPECT_EQ(1u, peer.requestCount("CloseResultSet"));
//   auto lines = peer.transcript({"\"dir\": \"reply\"", "\"name\": \"Ping\""});
//
// Every read of what the peer received (transcript, requests, requestCount,
// transcriptText) first waits until the peer has read and logged every byte
// its clients have sent so far: requests that get no reply, the closing of a
// connection and the requests of a program that has exited included. No ping
// or polling is needed before them, and a test reads the transcript only
// through them.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

// The interpreter itself (CMake resolves wrapper scripts that cost seconds a start).
#ifndef KELVO_PYTHON
#define KELVO_PYTHON "python3"
#endif
// The peer's compiled modules, shared by every peer of the tree.
#ifdef KELVO_BINARY_DIR
#define KELVO_PEER_PYCACHE KELVO_BINARY_DIR "/kelpeer-pycache"
#else
#define KELVO_PEER_PYCACHE "/tmp/kelpeer-pycache"
#endif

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
        // -S: the peer needs the standard library only, not the site packages'
        // start-up hooks; compiling its modules at each start would cost more
        // than its start-up otherwise does.
        std::vector<std::string> command{KELVO_PYTHON,
                                         "-S",
                                         "-X",
                                         "pycache_prefix=" KELVO_PEER_PYCACHE,
                                         std::string(KELVO_SOURCE_DIR) + "/tests/peer/peer.py",
                                         "--database",
                                         options.database,
                                         "--db-path",
                                         directory + "/db.sqlite"};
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

    // Returns once the peer has read and logged everything its clients have
    // sent so far; throws when it stays busy.
    void settle() const {
        int control = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (control < 0)
            throw std::runtime_error("socket failed");
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(controlPort));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        std::string answer;
        if (::connect(control, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::send(control, "settle\n", 7, MSG_NOSIGNAL) == 7) {
            char c;
            while (::recv(control, &c, 1, 0) == 1 && c != '\n')
                answer += c;
        }
        ::close(control);
        if (answer != "settled")
            throw std::runtime_error("the test peer did not settle: " + answer);
    }

    // Transcript lines (JSON text) that contain every one of the fragments.
    std::vector<std::string> transcript(std::initializer_list<std::string> fragments = {}) const {
        std::vector<std::string> out;
        std::istringstream in(transcriptText());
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

    // The lines of the requests received with that name (every request when empty).
    std::vector<std::string> requests(const std::string& name = "") const {
        if (name.empty())
            return transcript({"\"dir\": \"request\""});
        return transcript({"\"dir\": \"request\"", "\"name\": \"" + name + "\""});
    }

    size_t requestCount(const std::string& name = "") const { return requests(name).size(); }

    // The "TimeZone" the last open request told the peer; empty when none did.
    std::string toldTimeZone() const {
        std::vector<std::string> opens = requests("OpenDatabase");
        const std::string key = "\"TimeZone\"}, {\"type\": \"Utf8\", \"value\": \"";
        size_t at = opens.empty() ? std::string::npos : opens.back().find(key);
        if (at == std::string::npos)
            return "";
        at += key.size();
        return opens.back().substr(at, opens.back().find('"', at) - at);
    }

    // The whole transcript as written.
    std::string transcriptText() const {
        settle();
        std::ifstream in(transcriptPath);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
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
    std::string readyLine;         // the peer's ready line as printed
    std::vector<int> brokerPorts;  // one per broker
    int enginePort = 0;
    int controlPort = 0;  // answers "settle" (see settle())
    std::string caFile;   // certificate of --tls-selfsigned, or empty

private:
    std::string transcriptPath;  // JSON lines of every request and reply, read through settle()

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
            unsetenv("PYTHONDONTWRITEBYTECODE");  // the cache is outside the source tree
            std::vector<char*> argv;
            for (const auto& part : command)
                argv.push_back(const_cast<char*>(part.c_str()));
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        ::close(pipeEnds[1]);
        output = pipeEnds[0];
        readyLine = readLine(60000);
        if (readyLine.find("\"ready\"") == std::string::npos) {
            stop();
            throw std::runtime_error("the test peer did not start: " + readyLine);
        }
        enginePort = intField("engine_port");
        controlPort = intField("control_port");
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
