// ProcessEnvironment: where the product lives and keeps its files, its port and process id.
#include "Foundation/ProcessEnvironment.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Foundation/Error.h"
#include "Foundation/Exception.h"
#include "Foundation/File.h"

extern char** environ;

namespace {
std::atomic<ProcessEnvironment*> instance{nullptr};
}

// Threads racing on the first call may each build an instance; the compare-exchange keeps exactly
// one and the others are deleted. If construction throws, nothing is stored and a later call tries
// again. The stored instance is never freed.
ProcessEnvironment* ProcessEnvironment::get() {
    ProcessEnvironment* current = instance.load(std::memory_order_acquire);
    if (current)
        return current;
    auto* created = new ProcessEnvironment();
    if (instance.compare_exchange_strong(current, created, std::memory_order_acq_rel))
        return created;
    delete created;  // another thread stored one first
    return current;
}

ProcessEnvironment* ProcessEnvironment::existing() noexcept {
    return instance.load(std::memory_order_acquire);
}

// Like the other setters, creates the instance first if none exists.
void ProcessEnvironment::setPort(int32_t newPort) {
    get()->port = newPort;
}

void ProcessEnvironment::setFatalAssertions() {
    get()->fatalAssertions = true;
    Error::setFatalAssertions(true);
}

void ProcessEnvironment::setProcessId(int32_t id) {
    get()->reportedProcessId = id;
}

const char* ProcessEnvironment::getEnv(const char* name) {
    const char* value = getenv(name);
    return value && *value ? value : nullptr;
}

String ProcessEnvironment::getExecutablePath() {
    // readlink neither terminates the text nor reports truncation, so a result that fills the
    // buffer is treated as cut short and the buffer doubles (260, 520, 1040 and so on) until the
    // path fits with room to spare.
    std::vector<char> buffer(260);
    for (;;) {
        const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n <= 0)
            throw PlatformException(PlatformKind::Text, "Invalid process: %s", strerror(errno));
        if (static_cast<size_t>(n) < buffer.size())
            return String(static_cast<size_t>(n), buffer.data());
        buffer.resize(buffer.size() * 2);
    }
}

// Members initialize in declaration order, so reportedProcessId copies an already set processId.
// The body's order matters too: the home is derived from executablePath, and the directories
// depend on home and packageInstall.
ProcessEnvironment::ProcessEnvironment()
    : environment(environ),
      processId(static_cast<int32_t>(getpid())),
      reportedProcessId(processId) {
    executablePath = getExecutablePath();
    const char* slash = strrchr(executablePath.getString(), '/');
    executableName = slash ? String(slash + 1) : executablePath;
    resolveHome();
    resolveDirectories();
    const char* portText = getEnv("KELVO_PORT");
    port = portText ? parsePort(portText) : DefaultPort;
}

// A port is 1 to 65535 written in decimal digits; anything else is refused
// rather than quietly becoming port 0.
int32_t ProcessEnvironment::parsePort(const char* text) {
    // The loop stops once the value passes 65535, so it cannot overflow: "70000" ends with value
    // 70000 and is refused, "12ab" stops at "a" and is refused, and "0" fails the lower bound.
    int32_t value = 0;
    const char* p = text;
    for (; *p >= '0' && *p <= '9' && value <= 65535; ++p)
        value = value * 10 + (*p - '0');
    if (p == text || *p || value < 1 || value > 65535)
        throw PlatformException(PlatformKind::Text,
                                "Invalid KELVO_PORT \"%s\": expected a port number from 1 to 65535",
                                text);
    return value;
}

// Takes the text before the second-to-last slash: "/opt/Kelvo/bin/kelvo" gives "/opt/Kelvo". A
// path with fewer than two slashes, or one like "/bin/kelvo" whose second-to-last slash is its
// first character, falls back to "/opt/Kelvo".
String ProcessEnvironment::homeOf(const char* path) {
    const char* last = strrchr(path, '/');
    const char* second = nullptr;
    if (last)
        for (const char* p = last - 1; p >= path; --p)
            if (*p == '/') {
                second = p;
                break;
            }
    if (second && second != path)
        return String(static_cast<size_t>(second - path), path);
    return String::fromFormat("%s/Kelvo", ProgramsFolder);
}

void ProcessEnvironment::resolveHome() {
    if (const char* value = getEnv("KELVO_HOME")) {
        home = value;
    } else {
        home = homeOf(executablePath.getString());
    }
    // The package marker is looked for under whichever home was chosen, so KELVO_HOME also decides
    // the directory layout.
    const String marker = String::fromFormat("%s/etc/.package.ver", home.getString());
    packageInstall = File::exists(marker.getString(), nullptr, File::DefaultCode);
}

void ProcessEnvironment::resolveDirectories() {
    // Each directory can be set by its own variable; otherwise a package install uses folders
    // under /var/lib/kelvo and any other install uses folders under the home's var folder.
    const String base = String::fromFormat("%s/kelvo", SharedDataFolder);
    const char* h = home.getString();
    auto pick = [](const char* variable, const String& fallback) {
        const char* value = getEnv(variable);
        return value ? String(value) : fallback;
    };
    if (packageInstall) {
        configurationDirectory = pick("KELVO_CFGDIR", base + "/etc");
        variableDataDirectory = pick("KELVO_VARDIR", base + "/var");
        runDirectory = pick("KELVO_RUNDIR", base + "/run");
        logDirectory = pick("KELVO_LOGDIR", base);
        crashDirectory = pick("KELVO_CRASHDIR", base + "/crash");
    } else {
        configurationDirectory = pick("KELVO_CFGDIR", String::fromFormat("%s/var/etc", h));
        variableDataDirectory = pick("KELVO_VARDIR", String::fromFormat("%s/var/opt", h));
        runDirectory = pick("KELVO_RUNDIR", String::fromFormat("%s/var/run", h));
        logDirectory = pick("KELVO_LOGDIR", String::fromFormat("%s/var/log", h));
        // The crash folder follows the resolved log folder, so KELVO_LOGDIR also moves it unless
        // KELVO_CRASHDIR is set.
        crashDirectory = pick("KELVO_CRASHDIR", logDirectory + "/crash");
    }
    // The temporary folder tries KELVO_TEST_TEMP, then TMPDIR, then HOME with "/tmp" appended, and
    // last the variable-data folder.
    if (const char* value = getEnv("KELVO_TEST_TEMP"))
        temporaryDirectory = value;
    else if (const char* tmpdir = getEnv("TMPDIR"))
        temporaryDirectory = tmpdir;
    else if (const char* userHome = getEnv("HOME"))
        temporaryDirectory = String::fromFormat("%s/tmp", userHome);
    else
        temporaryDirectory = variableDataDirectory;
}
