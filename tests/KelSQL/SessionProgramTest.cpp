// kelsql run as a user runs it, against the test peer: piped scripts, a
// command file, prompts for parameters, client commands and exit codes.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "../Remote/Connection/PeerFixture.h"
#include "ProgramRunner.h"
#include "Support/NoZoneDatabase.h"
#include "Support/OwnZoneFile.h"
#include "Support/TypedTimes.h"

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The first instant from now through 2099 (every 13 hours) where the C
// library's local time under the TZ value and in the database zone differ;
// 0 where they never do.
int64_t firstDifferenceFromNow(const std::string& tz, const std::string& zone) {
    auto offsets = [](const std::string& value) {
        setenv("TZ", value.c_str(), 1);
        tzset();
        std::vector<long> out;
        for (int64_t t = time(nullptr); t < 4102444800; t += 13 * 3600) {
            time_t at = static_cast<time_t>(t);
            tm local{};
            localtime_r(&at, &local);
            out.push_back(local.tm_gmtoff);
        }
        return out;
    };
    const std::vector<long> expected = offsets(tz), shown = offsets(zone);
    unsetenv("TZ");
    tzset();
    for (size_t i = 0; i < expected.size() && i < shown.size(); ++i)
        if (expected[i] != shown[i])
            return time(nullptr) + static_cast<int64_t>(i) * 13 * 3600;
    return 0;
}

class SessionProgramTest : public testing::Test {
protected:
    // kelsql on the peer with piped input and no settings files.
    ProgramRun kelsql(PeerProcess& peer, const std::string& input,
                      std::vector<std::string> extra = {}) {
        std::vector<std::string> arguments{peer.connectString(), "--user", "scott", "--password",
                                           "tiger"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return runProgram(
            KELSQL_PROGRAM, arguments, input,
            {{"HOME", peer.directory.c_str()}, {"LANG", "C.UTF-8"}, {"LC_ALL", nullptr}}, 120);
    }

    // kelsql on the peer with piped input under the TZ given, and the zone
    // database TZDIR names (the host's own when null).
    ProgramRun kelsqlIn(PeerProcess& peer, const char* tz, const std::string& input,
                        const char* tzdir = nullptr) {
        return runProgram(KELSQL_PROGRAM,
                          {peer.connectString(), "--user", "scott", "--password", "tiger"}, input,
                          {{"HOME", peer.directory.c_str()}, {"TZ", tz}, {"TZDIR", tzdir}}, 120);
    }
};

TEST_F(SessionProgramTest, MixedScriptGivesWhatSQLiteGives) {
    PeerProcess peer;
    const std::string script = std::string(KELVO_SOURCE_DIR) + "/tests/KelSQL/make_mixed_script.py";
    ProgramRun reference = runProgram(KELVO_PYTHON, {script, peer.directory});
    ASSERT_EQ(reference.exitCode, 0) << reference.err;
    ProgramRun run = kelsql(peer, readFile(fs::path(peer.directory) / "mixed.sql"));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(run.out == readFile(fs::path(peer.directory) / "expected.txt"))
        << "kelsql output differs from SQLite's; first 2000 bytes:\n"
        << run.out.substr(0, 2000);
}

TEST_F(SessionProgramTest, SyntaxErrorIsReportedAndNeverSent) {
    PeerProcess peer;
    ProgramRun run = kelsql(peer, "selec name from nowhere;\nselect 1 from dual;\n");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(
        run.out.find("Error 42000: syntax error on line 1\nselec name from nowhere;\n^ expected "
                     "statement got selec\n"),
        std::string::npos)
        << run.out;
    EXPECT_TRUE(peer.transcript({"\"request\"", "nowhere"}).empty());
    EXPECT_FALSE(peer.transcript({"\"request\"", "select 1 from dual"}).empty());
}

TEST_F(SessionProgramTest, LongRefusedNameIsQuotedByItsFirstBytes) {
    // A quoted name of a megabyte, refused as longer than 128 characters: the
    // message shows its line and caret and quotes the name's first 256 bytes.
    PeerProcess peer;
    const std::string name = "n" + std::string(size_t{1} << 20, 'x');
    const std::string line = "select count(*) as n from dual as \"" + name + "\";";
    ProgramRun run = kelsql(peer, line + "\nselect 1 as a from dual;\n");
    EXPECT_EQ(run.exitCode, 0);
    const std::string message = "Error 42000: syntax error on line 1\n" + line + "\n" +
                                std::string(34, ' ') +
                                "^ expected name to be <= 128 characters got " +
                                name.substr(0, 256) + "...\n";
    EXPECT_NE(run.out.find(message), std::string::npos) << run.out.substr(run.out.size() - 300);
    EXPECT_TRUE(peer.transcript({"\"request\"", "from dual as"}).empty());
    EXPECT_FALSE(peer.transcript({"\"request\"", "select 1 as a from dual"}).empty());
}

TEST_F(SessionProgramTest, ExitCodesOfPipedInput) {
    PeerProcess peer;
    ProgramRun reconnect = kelsql(peer, "select 1 from dual;\nreconnect;\nselect 2 from dual;\n");
    EXPECT_EQ(reconnect.exitCode, 7);
    EXPECT_EQ(reconnect.out.find("select 2"), std::string::npos);

    ProgramRun incomplete = kelsql(peer, "select 1 from dual;\ndelete from t\n");
    EXPECT_EQ(incomplete.exitCode, 6);
    EXPECT_NE(
        incomplete.out.find("Warning: incomplete command at end of input: \"delete from t\n\"\n"),
        std::string::npos);
    EXPECT_TRUE(peer.transcript({"\"request\"", "delete from t"}).empty());

    ProgramRun quit = kelsql(peer, "quit\nselect 2 from dual;\n");
    EXPECT_EQ(quit.exitCode, 0);
    EXPECT_EQ(quit.out, "quit\n");
}

// An input that ends above 0 ends the process there, with the session as it
// stands: nothing is closed on the wire, the socket just goes. Only a normal
// end closes the statement and the connection.
TEST_F(SessionProgramTest, EndingAboveZeroClosesNothingOnTheWire) {
    PeerProcess peer;
    const std::string missing = peer.directory + "/missing.sql";
    struct Case {
        const char* name;
        std::string input;
        std::vector<std::string> extra;
        int exitCode;
        std::vector<std::string> closes;  // the close requests the run sends
    };
    const Case cases[] = {
        {"normal end",
         "create table t (v integer);\n",
         {},
         0,
         {"CloseStatement", "CloseConnection"}},
        {"input ending inside a command", "insert into t values (1);\ndelete from t\n", {}, 6, {}},
        {"RECONNECT", "insert into t values (2);\nreconnect;\n", {}, 7, {}},
        {"missing command file", "", {"--file", missing}, 5, {}},
        {"missing init file", "select 1 from dual;\n", {"--init", missing}, 5, {}},
    };
    size_t before = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun run = kelsql(peer, c.input, c.extra);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        std::vector<std::string> closes;
        for (const std::string& line : peer.requests())
            for (const char* name : {"CloseResultSet", "CloseStatement", "CloseConnection"})
                if (line.find(std::string("\"name\": \"") + name + "\"") != std::string::npos)
                    closes.push_back(name);
        EXPECT_EQ(std::vector<std::string>(closes.begin() + before, closes.end()), c.closes);
        before = closes.size();
    }
}

// A session that cannot be built (here: the statement's creation gets a
// broken reply) ends the process with 1, printing nothing and closing nothing.
TEST_F(SessionProgramTest, SessionThatCannotBeBuiltEndsWithOneSilently) {
    PeerProcess peer({"--fault", "malformed:2"});
    const ProgramRun run = kelsql(peer, "create table t (v integer);\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(peer.requestCount("CreateStatement"), 1u);
    EXPECT_EQ(peer.transcript({"\"dir\": \"request\"", "\"name\": \"Close"}).size(), 0u);
}

TEST_F(SessionProgramTest, DroppedConnectionExitsTwo) {
    PeerProcess peer({"--fault", "drop:6"});
    ProgramRun run = kelsql(peer,
                            "select 1 from dual;\nselect 2 from dual;\nselect 3 from dual;\n"
                            "select 4 from dual;\n");
    EXPECT_EQ(run.exitCode, 2) << run.out << run.err;
    EXPECT_NE(run.out.find("Connection lost.\n"), std::string::npos);
}

// The session's time zone is the host's (TZ) when none is configured: a zone
// this host knows logs in (its name logged under --verbose debug,sql), a TZ
// that gives no zone is refused before the login, naming what to set.
TEST_F(SessionProgramTest, HostTimeZoneIsLookedUp) {
    PeerProcess peer;
    const std::string log = peer.directory + "/zone.log";
    const std::vector<std::string> arguments{
        peer.connectString(), "--user", "scott", "--password", "tiger", "--verbose", "debug,sql",
        "--log",              log};
    struct Case {
        const char* tz;
        int exitCode;
        const char* err;
        const char* logged;  // the zone ID the log names
    };
    for (const Case& c :
         {Case{"Europe/Berlin", 0, "", "Europe/Berlin"},
          Case{":America/Ciudad_Juarez", 0, "", "America/Ciudad_Juarez"},
          Case{"/usr/share/zoneinfo/Asia/Almaty", 0, "", "Asia/Almaty"},
          Case{"", 0, "", "UTC"},
          Case{"Nowhere/Atlantis", 1,
               "Connection failed: Timezone Nowhere/Atlantis is not recognized: TZ is no zone "
               "name nor a POSIX rule; set TZ to a zone name of /usr/share/zoneinfo (such as "
               "Europe/Berlin), a POSIX rule (such as CET-1CEST,M3.5.0,M10.5.0/3), or unset it\n",
               nullptr},
          Case{"CET-1CEST", 1,
               "Connection failed: Timezone CET-1CEST is not recognized: TZ names daylight time "
               "but not when it starts and ends; set TZ to a zone name of /usr/share/zoneinfo "
               "(such as Europe/Berlin), a POSIX rule (such as CET-1CEST,M3.5.0,M10.5.0/3), or "
               "unset it\n",
               nullptr},
          // ICU's name of Los Angeles, which the C library reads as UTC.
          Case{"PST", 1,
               "Connection failed: Timezone PST is not recognized: TZ is no zone name nor a "
               "POSIX rule; set TZ to a zone name of /usr/share/zoneinfo (such as "
               "Europe/Berlin), a POSIX rule (such as CET-1CEST,M3.5.0,M10.5.0/3), or unset it\n",
               nullptr},
          // No database zone is 15 hours east of UTC.
          Case{"XXX-15", 1,
               "Connection failed: Timezone XXX-15 is not recognized: TZ gives local times that "
               "no zone of /usr/share/zoneinfo gives from now on, and a session goes by a zone of "
               "the database, which the server reads too; set TZ to a zone name of "
               "/usr/share/zoneinfo (such as Europe/Berlin), a POSIX rule (such as "
               "CET-1CEST,M3.5.0,M10.5.0/3), or unset it\n",
               nullptr}}) {
        SCOPED_TRACE(c.tz);
        std::filesystem::remove(log);
        ProgramRun run = runProgram(KELSQL_PROGRAM, arguments, "select 1 as a from dual;\n",
                                    {{"HOME", peer.directory.c_str()}, {"TZ", c.tz}}, 120);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.out << run.err;
        EXPECT_EQ(run.err, c.err);
        if (c.logged) {
            EXPECT_NE(readFile(log).find(std::string("Initializing default session timezone: ") +
                                         c.logged + "\n"),
                      std::string::npos)
                << readFile(log);
        }
    }
    // Without a zone database, a refusal says so and what works there; the
    // server is never reached.
    const size_t opens = peer.requests("OpenDatabase").size();
    const std::string noDatabase = peer.directory + "/no-zones";
    std::filesystem::create_directory(noDatabase);
    const std::string advice = noZoneDatabaseAdvice(noDatabase) + "\n";
    for (const auto& [tz, reason] :
         {std::pair<const char*, std::string>{"PST", "is no zone name nor a POSIX rule"},
          {"XXX-15",
           "gives local times that none of ICU's zones gives from now on, and a session goes by "
           "a zone of the database, which the server reads too"}}) {
        SCOPED_TRACE(tz);
        ProgramRun run = runProgram(
            KELSQL_PROGRAM, arguments, "select 1 as a from dual;\n",
            {{"HOME", peer.directory.c_str()}, {"TZ", tz}, {"TZDIR", noDatabase.c_str()}}, 120);
        EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
        EXPECT_EQ(run.err, std::string("Connection failed: Timezone ") + tz +
                               " is not recognized: TZ " + reason + advice);
    }
    EXPECT_EQ(peer.requests("OpenDatabase").size(), opens);
}

// Values stored in zones whose rules changed after 2022 show as stored: the
// peer reads local times with the host's zone database, and so does kelsql.
TEST_F(SessionProgramTest, TimesShowAsStoredInZonesChangedSince2022) {
    PeerProcess peer;
    ProgramRun made = kelsqlIn(peer, "UTC",
                               "create table t (ts timestamp, d date);\n"
                               "insert into t values ('2025-07-01 12:00:00', '2025-07-01');\n");
    ASSERT_EQ(made.exitCode, 0) << made.out << made.err;
    for (const char* zone : {"America/Mexico_City", "Asia/Almaty", "America/Nuuk", "Africa/Cairo",
                             "Egypt", "America/Ciudad_Juarez"}) {
        SCOPED_TRACE(zone);
        ProgramRun run = kelsqlIn(peer, zone, "select ts from t;\nselect d from t;\n");
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        EXPECT_NE(run.out.find("2025-07-01 12:00:00"), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("2025-06-30"), std::string::npos) << run.out;
    }
}

// Each TZ form the C library reads gives a session zone the peer reads too:
// a stored local time shows as stored, whatever the form (a rule goes by the
// database zone closest to it, which the peer is told).
TEST_F(SessionProgramTest, TZFormsShowStoredTimesAsStored) {
    PeerProcess peer;
    ProgramRun made = kelsqlIn(peer, "UTC",
                               "create table t (ts timestamp);\n"
                               "insert into t values ('2025-07-01 12:00:00');\n");
    ASSERT_EQ(made.exitCode, 0) << made.out << made.err;
    for (const char* tz :
         {"CET-1CEST,M3.5.0,M10.5.0/3", "<+0330>-3:30", "UTC0", "", ":Europe/Berlin",
          "/usr/share/zoneinfo/Asia/Almaty", "<-0330>3:30<-0230>,M3.2.0,M11.1.0"}) {
        SCOPED_TRACE(tz);
        ProgramRun run = kelsqlIn(peer, tz, "select ts from t;\n");
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        EXPECT_NE(run.out.find(" 2025-07-01 12:00:00 "), std::string::npos) << run.out;
        EXPECT_TRUE(fs::is_regular_file("/usr/share/zoneinfo/" + peer.toldTimeZone()))
            << peer.toldTimeZone();
    }
}

// A session under a rule or a zone file elsewhere reads back what it types at
// instants from 1900 through 2099: kelsql and the server both read its local
// times in the database zone the server is told, never the rule or the path.
// So does a session on a host without a zone database, where ICU's zones
// stand in for the database's: under a zone name, which the server is told,
// and under a rule or a zone file, each told as the zone ICU keeps its
// history under (London, not Guernsey, which ICU has as a link to London
// and the server's database with a past of its own).
TEST_F(SessionProgramTest, RuleSessionsReadBackWhatTheyType) {
    PeerProcess peer;
    ProgramRun made = kelsqlIn(peer, "UTC", "create table t (id integer, ts timestamp, d date);\n");
    ASSERT_EQ(made.exitCode, 0) << made.out << made.err;
    const std::string own = writeOwnZoneFile(peer.directory);
    ASSERT_FALSE(own.empty());
    const std::string noDatabase = peer.directory + "/no-zones";
    fs::create_directory(noDatabase);
    const fs::path london = fs::path(peer.directory) / "london",
                   auckland = fs::path(peer.directory) / "auckland";
    fs::copy_file("/usr/share/zoneinfo/Europe/London", london);
    fs::copy_file("/usr/share/zoneinfo/Pacific/Auckland", auckland);
    const char* none = noDatabase.c_str();
    struct Case {
        std::string tz;
        const char* tzdir;
        const char* told = nullptr;  // the zone the server is told, where it is known
    };
    for (const Case& c : {Case{"CET-1CEST,M3.5.0,M10.5.0/3", nullptr},
                          Case{"JST-9", nullptr},
                          Case{"<+0330>-3:30", nullptr},
                          Case{"EST5EDT,M3.2.0,M11.1.0", nullptr},
                          Case{"IST-5:30", nullptr},
                          Case{"<-02>2<-01>,M3.5.0/-1,M10.5.0/0", nullptr},
                          Case{"AEST-10AEDT,M10.1.0,M4.1.0/3", nullptr},
                          Case{own, nullptr},
                          Case{"JST-9", none},
                          Case{"CET-1CEST,M3.5.0,M10.5.0/3", none},
                          Case{"EST5EDT,M3.2.0,M11.1.0", none},
                          Case{"IST-5:30", none},
                          Case{"Europe/Berlin", none, "Europe/Berlin"},
                          Case{"America/New_York", none, "America/New_York"},
                          Case{":Asia/Kolkata", none, "Asia/Kolkata"},
                          Case{"GMT0BST,M3.5.0/1,M10.5.0", none, "Europe/London"},
                          Case{":" + london.string(), none, "Europe/London"},
                          Case{"NZST-12NZDT,M9.5.0,M4.1.0/3", none, "Pacific/Auckland"},
                          Case{auckland.string(), none, "Pacific/Auckland"},
                          Case{"Atlantic/Reykjavik", none, "Africa/Abidjan"},
                          Case{"Africa/Accra", none, "Africa/Abidjan"}}) {
        const std::string& tz = c.tz;
        SCOPED_TRACE(tz + (c.tzdir ? " without a zone database" : ""));
        ProgramRun emptied = kelsqlIn(peer, tz.c_str(), "delete from t;\n", c.tzdir);
        ASSERT_EQ(emptied.exitCode, 0) << emptied.out << emptied.err;
        const std::string zone = peer.toldTimeZone();
        if (c.told) {
            EXPECT_EQ(zone, c.told);
        }
        EXPECT_TRUE(fs::is_regular_file("/usr/share/zoneinfo/" + zone)) << zone;
        EXPECT_EQ(firstDifferenceFromNow(tz, zone), 0) << zone;
        const std::vector<TypedTime> times = typedTimes(zone, 1500);
        ProgramRun run = kelsqlIn(peer, tz.c_str(),
                                  insertTyped("t", times) +
                                      ";\nselect id, ts, d from t order by id;\n",
                                  c.tzdir);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(peer.toldTimeZone(), zone);
        if (zone != tz) {
            EXPECT_EQ(peer.transcriptText().find(tz), std::string::npos);
        }
        std::istringstream lines(run.out);
        std::string line;
        size_t rows = 0;
        int differ = 0;
        while (std::getline(lines, line)) {
            std::istringstream fields(line);
            size_t id = 0;
            std::string day, time, date;
            if (!(fields >> id >> day >> time >> date) || id >= times.size())
                continue;
            ++rows;
            if ((day + " " + time != times[id].timestamp || date != times[id].date) &&
                ++differ <= 5)
                ADD_FAILURE() << "typed " << times[id].timestamp << " and " << times[id].date
                              << ", read back " << line;
        }
        EXPECT_EQ(rows, times.size());
    }
}

// A zone file at another path (a copied /etc/localtime, as containers have
// it) opens the session and shows a stored time as stored: a copy goes by the
// database zone of the same bytes, a file of its own by the database zone
// closest to it; the peer reads local times in it too, never told the path.
TEST_F(SessionProgramTest, ZoneFilesAtOtherPathsShowStoredTimesAsStored) {
    PeerProcess peer;
    ProgramRun made = kelsqlIn(peer, "UTC",
                               "create table t (ts timestamp);\n"
                               "insert into t values ('2025-07-01 12:00:00');\n");
    ASSERT_EQ(made.exitCode, 0) << made.out << made.err;
    const fs::path copy = fs::path(peer.directory) / "localtime";
    fs::copy_file("/usr/share/zoneinfo/America/Nuuk", copy);
    const std::string ownFile = writeOwnZoneFile(peer.directory);
    ASSERT_FALSE(ownFile.empty());
    struct Case {
        std::string tz;
        const char* serverZone;  // the zone the session and the peer read local times in
    };
    for (const Case& c : {Case{":" + copy.string(), "America/Nuuk"},
                          Case{copy.string(), "America/Nuuk"}, Case{ownFile, "Europe/Berlin"}}) {
        SCOPED_TRACE(c.tz);
        ProgramRun run = kelsqlIn(peer, c.tz.c_str(), "select ts from t;\n");
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        EXPECT_NE(run.out.find(" 2025-07-01 12:00:00 "), std::string::npos) << run.out;
        EXPECT_EQ(peer.toldTimeZone(), c.serverZone);
    }
    EXPECT_EQ(peer.transcriptText().find(peer.directory), std::string::npos);
}

TEST_F(SessionProgramTest, CommandFileEchoesItsStatements) {
    PeerProcess peer;
    const fs::path file = fs::path(peer.directory) / "commands.sql";
    std::ofstream(file) << "create table k (v varchar(10));\n"
                           "-- a comment line\n"
                           "insert into k values ('a');\n"
                           "select v\n  from k;\n";
    ProgramRun run = kelsql(peer, "", {"--file", file.string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out,
              "create table k (v varchar(10));\n"
              "insert into k values ('a');\n"
              "select v\n   from k;\n"
              "\n v  \n -- \n\n a  \n\n"
              "\n");

    std::ofstream(file) << "insert into k values ('b');\nselect v from k\n";
    ProgramRun open = kelsql(peer, "", {"--file", file.string()});
    EXPECT_EQ(open.exitCode, 6);

    ProgramRun missing =
        kelsql(peer, "", {"--file", (fs::path(peer.directory) / "none.sql").string()});
    EXPECT_EQ(missing.exitCode, 5);
    EXPECT_NE(missing.err.find("none.sql: No such file or directory"), std::string::npos);
}

TEST_F(SessionProgramTest, ParametersArePromptedAndBound) {
    PeerProcess peer;
    ProgramRun run = kelsql(peer,
                            "create table p (id integer, name varchar(10));\n"
                            "insert into p values (?, ?);\n7\nseven\n"
                            "select name from p where id = ?;\n7\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("insert into p values (?, ?);\nEnter value: \nEnter value: \n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(
        run.out.find("select name from p where id = ?;\nEnter value: \n\n name  \n ----- \n\n "
                     "seven \n"),
        std::string::npos)
        << run.out;
}

TEST_F(SessionProgramTest, HelpAndSettings) {
    PeerProcess peer;
    ProgramRun run =
        kelsql(peer, "help use\nhelp nothing here\nset timing on\nselect 1 from dual;\n");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("\nNAME\n      USE\n\nSYNOPSIS\n      USE name_of_schema\n"),
              std::string::npos);
    EXPECT_NE(run.err.find("No help available for NOTHING HERE\n"), std::string::npos);
    EXPECT_NE(run.out.find("Elapsed time "), std::string::npos);
}

TEST_F(SessionProgramTest, ShowQueriesGoToTheServerAsText) {
    PeerProcess peer;
    ProgramRun run = kelsql(peer, "create table fruit (id integer);\nshow tables\nshow\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Lines of text: no header, no centring of labels.
    EXPECT_NE(run.out.find("show tables\n Tables in schema USER \n     fruit             \n\n"),
              std::string::npos)
        << run.out;
    // A bare SHOW is followed by the client's settings.
    EXPECT_NE(run.out.find("show\n database test, schema USER \n\n    KelSQL Settings:\n"
                           "        semicolon completion is required\n"),
              std::string::npos)
        << run.out;
    EXPECT_FALSE(peer.transcript({"\"request\"", "show tables"}).empty());
}

TEST_F(SessionProgramTest, ValueLinesNeverBecomeStatements) {
    PeerProcess peer;
    const std::string longValue = std::string(199, 'N') + " delete from victim;\n";
    ProgramRun run =
        kelsql(peer,
               "create table victim (v integer);\ninsert into victim values (1);\n"
               "select ? as p, ? as q from dual;\n" +
                   longValue + "delete from victim;\nselect count(*) as n from victim;\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("Error 42000: Error: Overflowed the parameter buffer\n"),
              std::string::npos)
        << run.out;
    EXPECT_TRUE(peer.transcript({"\"request\"", "delete from victim"}).empty());
    EXPECT_NE(run.out.find("\n n  \n -- \n\n 1  \n"), std::string::npos) << run.out;
}

TEST_F(SessionProgramTest, NulByteRefusesItsStatementNamingTheLine) {
    PeerProcess peer;
    using namespace std::string_literals;
    ProgramRun run = kelsql(peer, "select 1 as a from dual;\0garbage\nselect 2 as b from dual;\n"s);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("Error: line 1 holds a NUL byte; the statement is not run\n"),
              std::string::npos)
        << run.out;
    EXPECT_TRUE(peer.transcript({"\"request\"", "select 1 as a"}).empty());
    EXPECT_FALSE(peer.transcript({"\"request\"", "select 2 as b from dual"}).empty());
}

TEST_F(SessionProgramTest, CommentsNeverSwallowTheScript) {
    PeerProcess peer;
    ProgramRun run = kelsql(peer,
                            "select 1 as a from dual; -- it's here\n"
                            "/* first; \n  second */\n"
                            "select 3 as c from dual;\nselect 4 as d from dual;\n");
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    // The text is sent as typed, its comments included.
    EXPECT_FALSE(peer.transcript({"\"request\"", "select 1 as a from dual; -- it's here"}).empty());
    EXPECT_FALSE(peer.transcript({"\"request\"", "/* first; ", "select 3 as c"}).empty());
    EXPECT_FALSE(peer.transcript({"\"request\"", "select 4 as d"}).empty());
}

// Statements end where the scanner reads their ';': an apostrophe in a //
// comment or in a bracketed name opens nothing, and a comment ends at its
// first closer.
TEST_F(SessionProgramTest, ScriptsRunPastCommentsAndQuotedNames) {
    PeerProcess peer;
    ProgramRun run = kelsql(peer,
                            "SELECT 1 AS A FROM dual // it's a note\n;\n"
                            "SELECT 2 AS [it's] FROM dual;\n"
                            "SELECT 3 AS C /* a /* b */ FROM dual;\n"
                            "SELECT 4 AS D FROM dual;\n");
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(run.out.find("incomplete command"), std::string::npos) << run.out;
    EXPECT_FALSE(
        peer.transcript({"\"request\"", "SELECT 1 AS A FROM dual // it's a note\\n ;"}).empty());
    EXPECT_FALSE(peer.transcript({"\"request\"", "SELECT 2 AS [it's] FROM dual;"}).empty());
    EXPECT_FALSE(peer.transcript({"\"request\"", "SELECT 3 AS C /* a /* b */ FROM dual;"}).empty());
    EXPECT_FALSE(peer.transcript({"\"request\"", "SELECT 4 AS D FROM dual;"}).empty());
}

// A value line ends at a line feed or a carriage return and a line feed; a
// value that holds a NUL byte is refused with its statement.
TEST_F(SessionProgramTest, ValueLinesEndAtTheirLineEndAndHoldNoNul) {
    PeerProcess peer;
    using namespace std::string_literals;
    ProgramRun run = kelsql(peer,
                            "select length(?) as n from dual;\nabc\r\n"
                            "select ? as v from dual;\nab\0cd\n"
                            "select 2 as b from dual;\n"s);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("\n n  \n -- \n\n 3  \n"), std::string::npos) << run.out;
    EXPECT_NE(
        run.out.find("Error 42000: Error: line 4 holds a NUL byte; the statement is not run\n"),
        std::string::npos)
        << run.out;
    EXPECT_TRUE(peer.transcript({"\"request\"", "select ? as v"}).empty());
    EXPECT_FALSE(peer.transcript({"\"request\"", "select 2 as b from dual"}).empty());
}

// A value is its line up to the first line feed, or the line end the file
// uses: a carriage return inside it is the value's in LF, CR LF and CR CR LF
// files, and after a statement line ended by a carriage return alone one
// ends it, alone or before a line feed; nothing after a value's line end is
// lost. Piped and from a command file; the stored values read back in
// hexadecimal.
TEST_F(SessionProgramTest, ValueLinesEndWhereTheFilesLinesEnd) {
    PeerProcess peer;
    ASSERT_EQ(kelsql(peer, "create table pv (id integer, v varchar(40));\n").exitCode, 0);
    struct Case {
        const char* name;
        const char* statementEnd;         // ends each line holding a `?`
        const char* end;                  // ends every other line
        size_t perStatement;              // values of each INSERT, joined by '|'
        std::vector<std::string> values;  // the text after each `?` line, before its line end
        std::vector<std::string> stored;  // each INSERT's value as stored, in hexadecimal
        int tail = 0;                     // INSERTs of 'tail' after each one's values
    };
    const Case cases[] = {
        {"LF", "\n", "\n", 1, {"hel\rlo", "hello"}, {"68656C0D6C6F", "68656C6C6F"}},
        {"CR LF", "\r\n", "\r\n", 1, {"hel\rlo", "hello"}, {"68656C0D6C6F", "68656C6C6F"}},
        {"CR CR LF", "\r\r\n", "\r\r\n", 1, {"hel\rlo", "hello"}, {"68656C0D6C6F", "68656C6C6F"}},
        {"CR", "\r", "\r", 1, {"hello", "hi"}, {"68656C6C6F", "6869"}},
        {"CR, a line feed ends a value too",
         "\r",
         "\r",
         1,
         {"first\nSELECT 666 AS n6 FROM dual;", "hi"},
         {"6669727374", "6869"}},
        {"LF, statement lines ended by a stray CR", "\r", "\n", 1, {"5", "6"}, {"35", "36"}},
        {"LF, a stray CR, then over 199 bytes of statements", "\r", "\n", 1, {"5"}, {"35"}, 10},
        {"CR LF values after a stray CR", "\r", "\r\n", 2, {"1", "2"}, {"317C32"}},
    };
    const std::string file = peer.directory + "/values.sql";
    int id = 0;
    std::vector<std::string> expected;  // "id value" of every row
    for (const Case& c : cases) {
        for (const bool piped : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (piped ? ", piped" : ", --file"));
            std::string script;
            for (size_t i = 0; i < c.values.size(); i += c.perStatement) {
                ++id;
                std::string parameters = "?";
                for (size_t k = 1; k < c.perStatement; ++k)
                    parameters += " || '|' || ?";
                script += "insert into pv values (" + std::to_string(id) + ", " + parameters +
                          ");" + c.statementEnd;
                for (size_t k = 0; k < c.perStatement; ++k)
                    script += c.values[i + k] + c.end;
                expected.push_back(std::to_string(id) + " " + c.stored[i / c.perStatement]);
                for (int t = 0; t < c.tail; ++t) {
                    ++id;
                    script += "insert into pv values (" + std::to_string(id) + ", 'tail');" + c.end;
                    expected.push_back(std::to_string(id) + " 7461696C");
                }
            }
            script += "select " + std::to_string(id) + " as done from dual;" + c.end;
            std::ofstream(file, std::ios::binary) << script;
            ProgramRun run = piped ? kelsql(peer, script) : kelsql(peer, "", {"--file", file});
            EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
            EXPECT_EQ(run.out.find("Error"), std::string::npos) << run.out;
            EXPECT_EQ(peer.transcript({"\"request\"", "select " + std::to_string(id) + " as done"})
                          .size(),
                      1u);
        }
    }
    // The text after a CR script's line feed is the next line, once a run.
    EXPECT_EQ(peer.transcript({"\"request\"", "\"SELECT 666 AS n6 FROM dual;"}).size(), 2u);
    ProgramRun stored = kelsql(peer, "select id, hex(v) as h from pv order by id;\n");
    std::istringstream lines(stored.out);
    std::vector<std::string> rows;
    int rowId = 0;
    for (std::string line, value; std::getline(lines, line);)
        if (std::istringstream fields(line); fields >> rowId >> value)
            rows.push_back(std::to_string(rowId) + " " + value);
    EXPECT_EQ(rows, expected) << stored.out;
}

// A delimiter of the user's own ends a statement at the line's last match
// outside quoted text and comments: inside a word, spelt like an operator
// earlier on the line or in a comment after it, it stays as typed. A column
// named delimiter before the ';' is a name, and its statement ends there.
TEST_F(SessionProgramTest, StatementsEndWhereTheirDelimiterStands) {
    PeerProcess peer;
    ProgramRun run = kelsql(peer,
                            "create table g (category varchar(5), delimiter integer);\n"
                            "insert into g values ('cat', 4);\n"
                            "SELECT category FROM g ORDER BY delimiter ;\n"
                            "SELECT 5 AS n FROM dual;\n"
                            "DELIMITER GO\n"
                            "SELECT CATEGORY FROM g GO\n"
                            "DELIMITER /\n"
                            "SELECT 8/2 AS q FROM dual/\n"
                            "DELIMITER $$\n"
                            "SELECT 9 AS r FROM dual$$ -- it's $$\n");
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(run.out.find("Error"), std::string::npos) << run.out;
    EXPECT_FALSE(
        peer.transcript({"\"request\"", "create table g (category varchar(5), delimiter integer);"})
            .empty());
    EXPECT_FALSE(
        peer.transcript({"\"request\"", "\"SELECT category FROM g ORDER BY delimiter ;"}).empty());
    EXPECT_TRUE(peer.transcript({"\"request\"", "delimiter ;\\n SELECT 5"}).empty());
    EXPECT_FALSE(peer.transcript({"\"request\"", "\"SELECT 5 AS n FROM dual;"}).empty());
    EXPECT_FALSE(peer.transcript({"\"request\"", "\"SELECT CATEGORY FROM g ; "}).empty());
    EXPECT_FALSE(peer.transcript({"\"request\"", "\"SELECT 8/2 AS q FROM dual;"}).empty());
    EXPECT_FALSE(
        peer.transcript({"\"request\"", "\"SELECT 9 AS r FROM dual;  -- it's $$"}).empty());
}

// An include runs its file after blank lines and when indented, piped and
// from a command file.
TEST_F(SessionProgramTest, IncludesAfterBlankLinesRun) {
    PeerProcess peer;
    const auto file = [&](const std::string& name, const std::string& text) {
        const std::string path = (fs::path(peer.directory) / name).string();
        std::ofstream(path) << text;
        return path;
    };
    const std::string one = file("one.sql", "select 71 as one from dual;\n");
    const std::string two = file("two.sql", "select 72 as two from dual;\n");
    const std::string three = file("three.sql", "select 73 as three from dual;\n");
    const std::string commands = file("commands.sql", "\n\n@" + two + "\n   @" + three + "\n");
    ProgramRun piped = kelsql(peer, "select 1 as a from dual;\n\n@" + one + "\n");
    EXPECT_EQ(piped.exitCode, 0) << piped.out << piped.err;
    ProgramRun fromFile = kelsql(peer, "", {"--file", commands});
    EXPECT_EQ(fromFile.exitCode, 0) << fromFile.out << fromFile.err;
    EXPECT_EQ(piped.out.find("unrecognized"), std::string::npos) << piped.out;
    EXPECT_EQ(fromFile.out.find("unrecognized"), std::string::npos) << fromFile.out;
    for (const char* request : {"select 71 as one", "select 72 as two", "select 73 as three"})
        EXPECT_FALSE(peer.transcript({"\"request\"", request}).empty()) << request;
}

// An include on the last line runs without a line end after it, in LF and
// CR LF scripts (a Windows editor saves the last line so), and so does one
// on an included file's last line. Piped and from a command file.
TEST_F(SessionProgramTest, IncludesOnAnUnendedLastLineRun) {
    PeerProcess peer;
    const auto file = [&](const std::string& name, const std::string& text) {
        const std::string path = (fs::path(peer.directory) / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    };
    const std::string first = file("a.sql", "select 61 as a from dual;\n");
    const std::string inner = file("c.sql", "select 63 as c from dual;\n");
    const std::string last = file("b.sql", "select 62 as b from dual;\n@" + inner);
    size_t runs = 0;
    for (const char* end : {"\n", "\r\n"}) {
        const std::string script = "@" + first + end + "@" + last;
        const std::string master = file("master.sql", script);
        for (const bool piped : {true, false}) {
            SCOPED_TRACE(std::string(end[0] == '\r' ? "CR LF" : "LF") +
                         (piped ? ", piped" : ", --file"));
            ProgramRun run = piped ? kelsql(peer, script) : kelsql(peer, "", {"--file", master});
            ++runs;
            EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
            EXPECT_EQ(run.err, "");
            for (const char* request : {"select 61 as a", "select 62 as b", "select 63 as c"})
                EXPECT_EQ(peer.transcript({"\"request\"", request}).size(), runs) << request;
        }
    }
}

// A delimiter of the user's own counts only where the text as typed has it
// outside comments: the slashes of /* */ and of a // or -- comment are the
// comment's, and the statement ends at the delimiter on a line of its own,
// with its comments sent as typed. Piped and from a command file.
TEST_F(SessionProgramTest, DelimitersInsideCommentMarksAreTheComments) {
    PeerProcess peer;
    const std::string script =
        "DELIMITER /\n"
        "SELECT 1 AS a /* one */ FROM dual\n/\n"
        "SELECT 2 AS b\n/* note */\nFROM dual\n/\n"
        "SELECT 3 AS c FROM dual -- it's / a note /\n/\n"
        "DELIMITER //\n"
        "SELECT 4 AS d /* // */ FROM dual// -- it's //\n";
    const std::string file = peer.directory + "/comments.sql";
    std::ofstream(file) << script;
    for (const bool piped : {true, false}) {
        SCOPED_TRACE(piped ? "piped" : "--file");
        const size_t before = peer.requestCount();
        ProgramRun run = piped ? kelsql(peer, script) : kelsql(peer, "", {"--file", file});
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        EXPECT_EQ(run.out.find("Error"), std::string::npos) << run.out;
        EXPECT_GT(peer.requestCount(), before);
        for (const char* sent : {"\"SELECT 1 AS a /* one */ FROM dual\\n ;",
                                 "\"SELECT 2 AS b\\n /* note */\\n FROM dual\\n ;",
                                 "\"SELECT 3 AS c FROM dual -- it's / a note /\\n ;",
                                 "\"SELECT 4 AS d /* // */ FROM dual;  -- it's //"})
            EXPECT_EQ(peer.transcript({"\"request\"", sent}).size(), piped ? 1u : 2u) << sent;
    }
}

// A file that includes itself, under its own name or another, is run once:
// each include of it while it runs is refused with one message (it used to
// run 2^16 times for two such lines).
TEST_F(SessionProgramTest, FilesIncludingThemselvesRunOnce) {
    PeerProcess peer;
    const std::string self = peer.directory + "/self.sql";
    const std::string other = peer.directory + "/other.sql";
    std::ofstream(self) << "select 71 as s from dual;\n@" << self << "\n@" << other
                        << "\nselect 72 as t from dual;\n";
    std::filesystem::create_symlink(self, other);
    const std::string refused = "is already being run: not run again\n";
    ProgramRun piped = runProgram(
        KELSQL_PROGRAM, {peer.connectString(), "--user", "scott", "--password", "tiger"},
        "@" + self + "\nselect 73 as u from dual;\n", {{"HOME", peer.directory.c_str()}}, 30);
    EXPECT_EQ(piped.exitCode, 0) << piped.out.substr(0, 2000) << piped.err;
    EXPECT_NE(piped.out.find("Error: include file \"" + self + "\" " + refused), std::string::npos)
        << piped.out.substr(0, 2000);
    EXPECT_NE(piped.out.find("Error: include file \"" + other + "\" " + refused),
              std::string::npos);
    ProgramRun fromFile =
        runProgram(KELSQL_PROGRAM,
                   {peer.connectString(), "--user", "scott", "--password", "tiger", "--file", self},
                   "", {{"HOME", peer.directory.c_str()}}, 30);
    EXPECT_EQ(fromFile.exitCode, 0) << fromFile.out.substr(0, 2000) << fromFile.err;
    EXPECT_NE(fromFile.out.find("Error: include file \"" + self + "\" " + refused),
              std::string::npos);
    EXPECT_EQ(peer.transcript({"\"request\"", "select 71 as s"}).size(), 2u);
    EXPECT_EQ(peer.transcript({"\"request\"", "select 72 as t"}).size(), 2u);
    EXPECT_EQ(peer.transcript({"\"request\"", "select 73 as u"}).size(), 1u);
}

// In a CRLF script the empty lines are blank: an include after one runs, a
// one-word command ends at its line end, and an empty last line is the end of
// the input, not an unfinished command. Piped and from a command file.
TEST_F(SessionProgramTest, CRLFScriptsRunWhole) {
    PeerProcess peer;
    const std::string included = peer.directory + "/included.sql";
    std::ofstream(included) << "select 81 as i from dual;\r\n";
    const std::string script =
        "select 1 as a from dual;\r\n\r\n@" + included + "\r\nselect 2 as b from dual;\r\n\r\n";
    const std::string file = peer.directory + "/crlf.sql";
    std::ofstream(file, std::ios::binary) << script;
    for (const bool piped : {true, false}) {
        SCOPED_TRACE(piped ? "piped" : "--file");
        ProgramRun run = piped ? kelsql(peer, script) : kelsql(peer, "", {"--file", file});
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        EXPECT_EQ(run.out.find("Error"), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("Warning"), std::string::npos) << run.out;
    }
    EXPECT_EQ(peer.transcript({"\"request\"", "select 81 as i from dual;"}).size(), 2u);
    EXPECT_EQ(peer.transcript({"\"request\"", "\"select 2 as b from dual;\\r\\n"}).size(), 2u);
    ProgramRun quit = kelsql(peer, "quit\r\nselect 3 as c from dual;\r\n");
    EXPECT_EQ(quit.exitCode, 0) << quit.out;
    EXPECT_TRUE(peer.transcript({"\"request\"", "select 3 as c"}).empty());
}

// A delimiter that would open quoted text or a hint wherever it is typed
// could never end a statement: it is refused, naming it, and the statements
// after it run with the delimiter as it was.
TEST_F(SessionProgramTest, DelimitersThatOpenQuotedTextAreRefused) {
    PeerProcess peer;
    const char* const refused[] = {"'", "\"", "`", "[", "''", "\"\"", "``", "[[", "/*+"};
    for (size_t i = 0; i < std::size(refused); ++i) {
        SCOPED_TRACE(refused[i]);
        const std::string n = std::to_string(i);
        ProgramRun run = kelsql(peer, std::string("DELIMITER ") + refused[i] + "\nSELECT " + n +
                                          " AS a FROM dual;\nSELECT " + n + " AS b FROM dual;\n");
        EXPECT_EQ(run.exitCode, 0) << run.out;
        EXPECT_NE(run.out.find(std::string("Error: [") + refused[i] +
                               "] cannot end a statement: typed after one, it opens quoted text, a "
                               "comment or a hint; the delimiter stays [;]\n"),
                  std::string::npos)
            << run.out;
        for (const char* alias : {" AS a FROM dual;", " AS b FROM dual;"})
            EXPECT_EQ(peer.transcript({"\"request\"", "\"SELECT " + n + alias}).size(), 1u)
                << alias;
    }
}

// Lines end where the scanner ends them: at a carriage return alone too, so
// a comment line ends there; the empty lines of a file converted twice (CR
// CR LF) are blank. A delimiter spelt like a comment line's start, typed on
// a line of its own, ends its statement; a comment line holding the
// delimiter further on is a comment. Piped and from a command file.
TEST_F(SessionProgramTest, CommentLinesAndLineEndsLoseNoStatement) {
    PeerProcess peer;
    const std::string included = peer.directory + "/included.sql";
    std::ofstream(included) << "SELECT 90 AS i FROM dual;\r\r\n";
    struct Case {
        const char* name;
        std::string script;
        std::vector<std::string> sent;  // each statement the server gets
    };
    const Case cases[] = {
        {"carriage returns alone",
         "-- header\rSELECT 1 AS a FROM dual;\rSELECT 2 AS b FROM dual;\r",
         {"SELECT 1 AS a FROM dual;", "SELECT 2 AS b FROM dual;"}},
        {"a comment line ended by a carriage return",
         "-- note\rSELECT 3 AS c FROM dual;\nSELECT 4 AS d FROM dual;\n",
         {"SELECT 3 AS c FROM dual;", "SELECT 4 AS d FROM dual;"}},
        {"converted twice",
         "SELECT 5 AS e FROM dual;\r\r\n\r\r\n@" + included +
             "\r\r\nSELECT 6 AS f FROM dual;\r\r\n\r\r\n",
         {"SELECT 5 AS e FROM dual;", "SELECT 90 AS i FROM dual;", "SELECT 6 AS f FROM dual;"}},
        {"delimiters spelt like comment marks",
         "DELIMITER --\nSELECT 7 AS g FROM dual\n--\nDELIMITER #\nSELECT 8 AS h FROM dual\n#\n"
         "DELIMITER --end\nSELECT 9 AS j FROM dual\n--end\nDELIMITER #GO\n"
         "SELECT 10 AS k FROM dual\n  #GO\nDELIMITER ;\nSELECT 11 AS l FROM dual;\n",
         {"SELECT 7 AS g FROM dual\\n ;", "SELECT 8 AS h FROM dual\\n ;",
          "SELECT 9 AS j FROM dual\\n ;", "SELECT 10 AS k FROM dual\\n   ;",
          "SELECT 11 AS l FROM dual;"}},
        {"comment lines holding the delimiter",
         "DELIMITER //\nSELECT 12 AS m\n# see http://example.com/p\nFROM dual //\n"
         "# docs: http://example.com/a//b\nDELIMITER GO\n# CATEGORY lookups\n"
         "SELECT 13 AS n FROM dual GO\nDELIMITER |\n# modes: fast|safe\nSELECT 14 AS o FROM dual|\n"
         "DELIMITER $$\n  # each block ends with $$\nSELECT 15 AS p FROM dual$$\n",
         {"SELECT 12 AS m\\n FROM dual ;", "SELECT 13 AS n FROM dual ;",
          "SELECT 14 AS o FROM dual;", "SELECT 15 AS p FROM dual;"}},
    };
    const std::string file = peer.directory + "/script.sql";
    for (const Case& c : cases) {
        std::ofstream(file, std::ios::binary) << c.script;
        for (const bool piped : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (piped ? ", piped" : ", --file"));
            const size_t before = peer.requestCount();
            ProgramRun run = piped ? kelsql(peer, c.script) : kelsql(peer, "", {"--file", file});
            EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
            EXPECT_EQ(run.out.find("Error"), std::string::npos) << run.out;
            EXPECT_EQ(run.out.find("Warning"), std::string::npos) << run.out;
            EXPECT_GT(peer.requestCount(), before);
            for (const std::string& sent : c.sent)
                EXPECT_EQ(peer.transcript({"\"request\"", sent}).size(), piped ? 1u : 2u) << sent;
        }
    }
}

// A script saved by a Windows editor (a UTF-8 byte order mark, CR LF line
// ends) runs whole piped, with --file and included: the mark is no text.
TEST_F(SessionProgramTest, ByteOrderMarkStartsNoStatement) {
    PeerProcess peer;
    const std::string mark = "\xEF\xBB\xBF";
    const std::string included = peer.directory + "/rows.sql";
    std::ofstream(included, std::ios::binary) << mark << "insert into w values (3, 'three');\r\n";
    struct Case {
        const char* name;
        std::string script;
        std::vector<std::string> extra;
    };
    const std::string file = peer.directory + "/schema.sql";
    std::ofstream(file, std::ios::binary)
        << mark << "-- schema dump\r\ncreate table w (id integer, name varchar(10));\r\n"
        << "insert into w values (1, 'one');\r\n";
    const Case cases[] = {
        {"--file", "", {"--file", file}},
        {"piped", mark + "insert into w values (2, 'two');\r\n@" + included + "\r\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRun run = kelsql(peer, c.script, c.extra);
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        EXPECT_EQ(run.out.find("Error"), std::string::npos) << run.out;
    }
    EXPECT_EQ(peer.transcript({"\"request\"", "\"create table w"}).size(), 1u);
    ProgramRun rows = kelsql(peer, "select id, name from w order by id;\n");
    EXPECT_NE(rows.out.find("\n  1  one   \n  2  two   \n  3  three \n"), std::string::npos)
        << rows.out;
}

// An init file saved by a Windows editor (a UTF-8 byte order mark, CR LF
// line ends) runs whole, named by --init and as the default one in the
// user's folder: the mark is no text.
TEST_F(SessionProgramTest, ByteOrderMarkStartsNoInitStatement) {
    PeerProcess peer;
    const std::string text =
        "\xEF\xBB\xBF-- session setup\r\nselect 51 as i from dual;\r\nselect 52 as j from dual;\r\n";
    const std::string named = peer.directory + "/init.sql";
    std::ofstream(named, std::ios::binary) << text;
    ProgramRun run = kelsql(peer, "select 53 as k from dual;\n", {"--init", named});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(run.out.find("Error"), std::string::npos) << run.out;
    std::ofstream(peer.directory + "/.kelsql.init", std::ios::binary) << text;
    ProgramRun byDefault = kelsql(peer, "select 53 as k from dual;\n");
    EXPECT_EQ(byDefault.exitCode, 0) << byDefault.out << byDefault.err;
    EXPECT_EQ(byDefault.out.find("Error"), std::string::npos) << byDefault.out;
    for (const char* request : {"\"select 51 as i from dual;", "\"select 52 as j from dual;",
                                "\"select 53 as k from dual;"})
        EXPECT_EQ(peer.transcript({"\"request\"", request}).size(), 2u) << request;
}

TEST_F(SessionProgramTest, FoldersAreNotInputFiles) {
    PeerProcess peer;
    const std::string folder = peer.directory;
    ProgramRun file = kelsql(peer, "", {"--file", folder});
    EXPECT_EQ(file.exitCode, 5);
    EXPECT_NE(file.err.find(folder + ": Is a directory\n"), std::string::npos) << file.err;
    ProgramRun init = kelsql(peer, "select 1 from dual;\n", {"--init", folder});
    EXPECT_EQ(init.exitCode, 5);
    EXPECT_NE(init.err.find(folder + ": Is a directory\n"), std::string::npos) << init.err;
    ProgramRun include = kelsql(peer, "@" + folder + "\nselect 2 as b from dual;\n");
    EXPECT_EQ(include.exitCode, 0);
    EXPECT_NE(include.err.find(folder + ": Is a directory\n"), std::string::npos) << include.err;
    EXPECT_FALSE(peer.transcript({"\"request\"", "select 2 as b"}).empty());
}

TEST_F(SessionProgramTest, ClosedStandardStreamsStayOutOfTheSession) {
    PeerProcess peer;
    const std::string command = std::string("exec ") + KELSQL_PROGRAM + " " + peer.connectString() +
                                " --user scott --password tiger ";
    const std::vector<EnvironmentChange> environment{{"HOME", peer.directory.c_str()}};
    // The echo and the rows go nowhere instead of into the session.
    ProgramRun closedOut =
        runProgram("sh", {"-c", command + ">&-"}, "select 1 from dual;\nselect 2 as b from dual;\n",
                   environment, 60);
    EXPECT_EQ(closedOut.exitCode, 0) << closedOut.err;
    EXPECT_FALSE(peer.transcript({"\"request\"", "select 2 as b"}).empty());
    // A closed standard input is empty input, not the socket.
    ProgramRun closedIn = runProgram("sh", {"-c", command + "<&-"}, "", environment, 60);
    EXPECT_EQ(closedIn.exitCode, 0) << closedIn.err;
}

}  // namespace
