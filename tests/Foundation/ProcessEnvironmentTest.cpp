// The process environment: defaults with and without each KELVO_ variable,
// package installs, the port, and one instance per process.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include "Foundation/Exception.h"
#include "Foundation/ProcessEnvironment.h"
#include "TempDirectory.h"

namespace {
using Values = std::map<std::string, std::string>;

// Every variable the tests read; Environment clears all of them, so a variable a case leaves out
// is really absent.
const char* const Variables[] = {
    "KELVO_HOME",     "KELVO_CFGDIR", "KELVO_VARDIR",    "KELVO_RUNDIR", "KELVO_LOGDIR",
    "KELVO_CRASHDIR", "KELVO_PORT",   "KELVO_TEST_TEMP", "TMPDIR",       "HOME"};

// Sets the variables for one test and restores what was there before.
class Environment {
public:
    // Saves each existing value, unsets every variable, and only then sets the case's values.
    explicit Environment(const std::map<std::string, std::string>& values) {
        for (const char* name : Variables) {
            const char* old = getenv(name);
            if (old)
                saved[name] = old;
            unsetenv(name);
        }
        for (const auto& [name, value] : values)
            setenv(name.c_str(), value.c_str(), 1);
    }
    // Unsets everything first, so a variable set only by the test is removed before the saved
    // values return.
    ~Environment() {
        for (const char* name : Variables)
            unsetenv(name);
        for (const auto& [name, value] : saved)
            setenv(name.c_str(), value.c_str(), 1);
    }

private:
    std::map<std::string, std::string> saved;
};

// The six directories as plain strings; the defaulted == lets EXPECT_EQ compare them member by
// member, and operator<< prints them on failure.
struct Directories {
    std::string configuration, variableData, run, log, crash, temporary;
    bool operator==(const Directories&) const = default;
};

Directories of(const ProcessEnvironment& e) {
    return {e.configurationDirectory.getString(), e.variableDataDirectory.getString(),
            e.runDirectory.getString(),           e.logDirectory.getString(),
            e.crashDirectory.getString(),         e.temporaryDirectory.getString()};
}

std::ostream& operator<<(std::ostream& out, const Directories& d) {
    return out << d.configuration << " | " << d.variableData << " | " << d.run << " | " << d.log
               << " | " << d.crash << " | " << d.temporary;
}

}  // namespace

TEST(ProcessEnvironmentTest, HomeIsTwoLevelsAboveTheExecutable) {
    struct Case {
        const char* executable;
        const char* home;
    };
    // homeOf drops the last two components, so "/P/bin/tool" gives "/P" and "rel/bin/tool" gives
    // "rel"; when that leaves nothing, as for "/tool", "/bin/tool" or "tool", it falls back to
    // "/opt/Kelvo".
    for (const Case& c : {Case{"/P/bin/tool", "/P"},
                          {"/opt/x/bin/kelsql", "/opt/x"},
                          {"/tool", "/opt/Kelvo"},
                          {"/bin/tool", "/opt/Kelvo"},
                          {"tool", "/opt/Kelvo"},
                          {"rel/bin/tool", "rel"}})
        EXPECT_STREQ(ProcessEnvironment::homeOf(c.executable).getString(), c.home) << c.executable;
}

TEST(ProcessEnvironmentTest, DirectoriesWithAndWithoutEachVariable) {
    TempDirectory product;
    const std::string h = product.path;

    struct Case {
        const char* what;
        Values values;
        Directories expected;
    };
    // The defaults lie under home/var: etc, opt, run, log and log/crash, with temp equal to the
    // variable data directory. Each variable moves one entry; crash follows the log directory by
    // appending "/crash" literally ("/l/" gives "/l//crash"); temp follows KELVO_VARDIR; temp
    // prefers KELVO_TEST_TEMP, then TMPDIR, then HOME plus "/tmp"; an empty value counts as unset.
    const Case cases[] = {
        {"no variables",
         {{"KELVO_HOME", h}},
         {h + "/var/etc", h + "/var/opt", h + "/var/run", h + "/var/log", h + "/var/log/crash",
          h + "/var/opt"}},
        {"KELVO_CFGDIR",
         {{"KELVO_HOME", h}, {"KELVO_CFGDIR", "/c"}},
         {"/c", h + "/var/opt", h + "/var/run", h + "/var/log", h + "/var/log/crash",
          h + "/var/opt"}},
        {"KELVO_VARDIR",
         {{"KELVO_HOME", h}, {"KELVO_VARDIR", "/v"}},
         {h + "/var/etc", "/v", h + "/var/run", h + "/var/log", h + "/var/log/crash", "/v"}},
        {"KELVO_RUNDIR",
         {{"KELVO_HOME", h}, {"KELVO_RUNDIR", "/r"}},
         {h + "/var/etc", h + "/var/opt", "/r", h + "/var/log", h + "/var/log/crash",
          h + "/var/opt"}},
        {"KELVO_LOGDIR",
         {{"KELVO_HOME", h}, {"KELVO_LOGDIR", "/l/"}},
         {h + "/var/etc", h + "/var/opt", h + "/var/run", "/l/", "/l//crash", h + "/var/opt"}},
        {"KELVO_CRASHDIR",
         {{"KELVO_HOME", h}, {"KELVO_CRASHDIR", "/k"}},
         {h + "/var/etc", h + "/var/opt", h + "/var/run", h + "/var/log", "/k", h + "/var/opt"}},
        {"KELVO_TEST_TEMP first",
         {{"KELVO_HOME", h}, {"KELVO_TEST_TEMP", "/t"}, {"TMPDIR", "/d"}},
         {h + "/var/etc", h + "/var/opt", h + "/var/run", h + "/var/log", h + "/var/log/crash",
          "/t"}},
        {"then TMPDIR",
         {{"KELVO_HOME", h}, {"TMPDIR", "/d"}, {"HOME", "/u"}},
         {h + "/var/etc", h + "/var/opt", h + "/var/run", h + "/var/log", h + "/var/log/crash",
          "/d"}},
        {"then HOME",
         {{"KELVO_HOME", h}, {"HOME", "/u"}},
         {h + "/var/etc", h + "/var/opt", h + "/var/run", h + "/var/log", h + "/var/log/crash",
          "/u/tmp"}},
        {"empty counts as unset",
         {{"KELVO_HOME", h}, {"KELVO_CFGDIR", ""}, {"TMPDIR", ""}},
         {h + "/var/etc", h + "/var/opt", h + "/var/run", h + "/var/log", h + "/var/log/crash",
          h + "/var/opt"}},
    };
    for (const Case& c : cases) {
        Environment environment(c.values);
        ProcessEnvironment e;
        EXPECT_EQ(of(e), c.expected) << c.what;
        EXPECT_STREQ(e.home.getString(), h.c_str()) << c.what;
        EXPECT_FALSE(e.packageInstall);
        // 48004 is the port when KELVO_PORT is unset.
        EXPECT_EQ(e.port, 48004);
    }

    // Without KELVO_HOME the home comes from where the test program lives.
    Environment environment(Values{{"TMPDIR", "/d"}});
    ProcessEnvironment e;
    const String exe = ProcessEnvironment::getExecutablePath();
    EXPECT_STREQ(e.executablePath.getString(), exe.getString());
    // The name is the last component of the test program's path.
    EXPECT_STREQ(e.executableName.getString(), "foundation_tests");
    EXPECT_STREQ(e.home.getString(), ProcessEnvironment::homeOf(exe.getString()).getString());
    EXPECT_EQ(std::string(e.configurationDirectory.getString()),
              std::string(e.home.getString()) + "/var/etc");
    EXPECT_EQ(e.processId, getpid());
    EXPECT_EQ(e.reportedProcessId, getpid());
    EXPECT_FALSE(e.fatalAssertions);
}

TEST(ProcessEnvironmentTest, PackageInstallUsesTheSharedDataFolder) {
    TempDirectory product;
    // The marker file etc/.package.ver under the home is what marks a package install.
    ASSERT_EQ(mkdir((product / "etc").c_str(), 0777), 0);
    std::ofstream(product / "etc/.package.ver") << "1";
    {
        Environment environment({{"KELVO_HOME", product.path}});
        ProcessEnvironment e;
        EXPECT_TRUE(e.packageInstall);
        // A package install puts every directory under /var/lib/kelvo, with temp again equal to
        // the variable data directory.
        EXPECT_EQ(of(e),
                  (Directories{"/var/lib/kelvo/etc", "/var/lib/kelvo/var", "/var/lib/kelvo/run",
                               "/var/lib/kelvo", "/var/lib/kelvo/crash", "/var/lib/kelvo/var"}));
    }
    // KELVO_LOGDIR in a package install does not move the crash directory.
    Environment environment({{"KELVO_HOME", product.path}, {"KELVO_LOGDIR", "/l"}});
    ProcessEnvironment e;
    EXPECT_STREQ(e.crashDirectory.getString(), "/var/lib/kelvo/crash");
}

TEST(ProcessEnvironmentTest, PortMustBeANumber) {
    struct Case {
        const char* text;
        int32_t port;  // 0: refused
    };
    // Only plain decimal from 1 to 65535 is accepted, and an empty value gives the default; signs,
    // spaces, hex, trailing text and overflow are refused when the ProcessEnvironment is
    // constructed.
    for (const Case& c : {Case{"12345", 12345},
                          {"1", 1},
                          {"65535", 65535},
                          {"", 48004},
                          {"abc", 0},
                          {"0", 0},
                          {"65536", 0},
                          {"99999999999", 0},
                          {"12ab", 0},
                          {"-1", 0},
                          {" 80", 0},
                          {"+80", 0},
                          {"0x50", 0}}) {
        // KELVO_HOME is fixed so only the port differs between cases.
        Environment environment({{"KELVO_PORT", c.text}, {"KELVO_HOME", "/h"}});
        if (c.port) {
            ProcessEnvironment e;
            EXPECT_EQ(e.port, c.port) << c.text;
        } else {
            try {
                ProcessEnvironment e;
                ADD_FAILURE() << "accepted " << c.text;
            } catch (const PlatformException& error) {
                EXPECT_EQ(std::string(error.getMessage()),
                          std::string("Invalid KELVO_PORT \"") + c.text +
                              "\": expected a port number from 1 to 65535");
            }
        }
    }
}

TEST(ProcessEnvironmentTest, OneInstanceForAllThreads) {
    Environment environment(Values{{"KELVO_HOME", "/h"}});
    ProcessEnvironment* seen[8] = {};
    std::thread threads[8];
    for (int i = 0; i < 8; ++i)
        threads[i] = std::thread([&seen, i] { seen[i] = ProcessEnvironment::get(); });
    for (std::thread& t : threads)
        t.join();
    for (ProcessEnvironment* e : seen)
        EXPECT_EQ(e, seen[0]);
    // existing() returns the instance already made, and get() does not make another.
    EXPECT_EQ(ProcessEnvironment::existing(), seen[0]);
    EXPECT_EQ(ProcessEnvironment::get(), seen[0]);
    // setPort and setProcessId change the shared instance in place, so the change shows through
    // the pointer a thread obtained earlier.
    ProcessEnvironment::setPort(1234);
    ProcessEnvironment::setProcessId(77);
    EXPECT_EQ(seen[0]->port, 1234);
    EXPECT_EQ(seen[0]->reportedProcessId, 77);
}
