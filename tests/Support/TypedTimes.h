#pragma once
// Local times a session types, for checking that they read back as typed:
// instants from 1900 through 2099, as the C library shows them in a zone of
// the host's database (TZ set to its name for the while), so that each is a
// local time that exists there; and the statement that inserts them.
//
//   std::vector<TypedTime> times = typedTimes("Asia/Kolkata", 2000);
//   execute(insertTyped("t", times));  // t (id INTEGER, ts TIMESTAMP, d DATE)
//   ... "SELECT id, ts, d FROM t ORDER BY id" gives times[id].timestamp, .date

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

struct TypedTime {
    std::string timestamp;  // "1996-06-01 12:00:00"
    std::string date;       // its date, "1996-06-01"
};

inline std::vector<TypedTime> typedTimes(const std::string& zone, int count) {
    // The zone as the host's database has it, whatever TZDIR names.
    std::optional<std::string> saved, savedDirectory;
    if (const char* old = std::getenv("TZ"))
        saved = old;
    if (const char* old = std::getenv("TZDIR"))
        savedDirectory = old;
    setenv("TZ", zone.c_str(), 1);
    unsetenv("TZDIR");
    tzset();
    const int64_t from = -2208988800, to = 4102444800;  // 1900-01-01, 2100-01-01 UTC
    const int64_t step = (to - from) / count;
    std::vector<TypedTime> out;
    for (int i = 0; i < count; ++i) {
        // Every time of day in turn, the repeated hours of changes included.
        time_t at = static_cast<time_t>(from + i * step + (int64_t{i} * 7919) % step);
        tm local{};
        localtime_r(&at, &local);
        char timestamp[32], date[16];
        strftime(timestamp, sizeof timestamp, "%Y-%m-%d %H:%M:%S", &local);
        strftime(date, sizeof date, "%Y-%m-%d", &local);
        out.push_back(TypedTime{timestamp, date});
    }
    if (saved)
        setenv("TZ", saved->c_str(), 1);
    else
        unsetenv("TZ");
    if (savedDirectory)
        setenv("TZDIR", savedDirectory->c_str(), 1);
    tzset();
    return out;
}

// One INSERT of every time as literals, a row a line, with its index as the id.
inline std::string insertTyped(const std::string& table, const std::vector<TypedTime>& times) {
    std::string sql = "INSERT INTO " + table + " (id, ts, d) VALUES ";
    for (size_t i = 0; i < times.size(); ++i)
        sql += (i ? ",\n(" : "(") + std::to_string(i) + ", '" + times[i].timestamp + "', '" +
               times[i].date + "')";
    return sql;
}
