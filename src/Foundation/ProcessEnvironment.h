#pragma once
// ProcessEnvironment: the process-wide record of where the product lives
// and keeps its files, the default port, the process id and the switch that
// makes failed pre- and postconditions fatal. Filled from the KELVO_
// variables with defaults derived from the executable's location; created
// on first use and kept until the process ends.

#include <cstdint>

#include "Foundation/StringClass.h"

class ProcessEnvironment {
public:
    static constexpr int32_t DefaultPort = 48004;

    // The instance, created on the first call.
    static ProcessEnvironment* get();
    // The instance if one was created, else null; never creates one.
    static ProcessEnvironment* existing() noexcept;
    static void setPort(int32_t port);
    static void setFatalAssertions();
    static void setProcessId(int32_t id);
    // getenv, where a variable set to the empty string counts as unset.
    static const char* getEnv(const char* name);
    static String getExecutablePath();
    // The folder two levels above an executable, or the default product
    // folder when the path has no such level.
    static String homeOf(const char* executablePath);

    ProcessEnvironment();
    ProcessEnvironment(const ProcessEnvironment&) = delete;
    ProcessEnvironment& operator=(const ProcessEnvironment&) = delete;
    ~ProcessEnvironment() = default;

    char** environment;     // the environment block at construction
    String executablePath;  // full path of the running executable
    String executableName;  // the part after the last "/"
    String home;            // product home directory
    String configurationDirectory;
    String variableDataDirectory;
    String runDirectory;
    String logDirectory;
    String crashDirectory;
    String temporaryDirectory;
    int32_t processId;             // the OS process id at construction
    int32_t reportedProcessId;     // the id the process reports
    int32_t port;                  // default port
    bool fatalAssertions = false;  // failed pre- and postconditions end the process
    bool packageInstall = false;   // the home holds "/etc/.package.ver"

    // Defaults that stand for the platform's standard folders.
    static constexpr const char* ProgramsFolder = "/opt";
    static constexpr const char* SharedDataFolder = "/var/lib";

private:
    void resolveHome();
    void resolveDirectories();
    static int32_t parsePort(const char* text);
};
