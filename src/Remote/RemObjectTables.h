#pragma once
// The statements and result sets a connection has handed out, keyed by the
// engine's handles, and the date context their values are read in. When the
// connection goes, what is still listed is detached, so that later calls on
// it fail cleanly instead of reaching a connection that no longer exists.

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

class RemResultSet;
class RemStatement;
class SQLContext;

struct RemObjectTables {
    struct StatementEntry {
        RemStatement* statement;      // shares the application's initial reference
        RemResultSet* currentResult;  // generated keys of its last keyed execution, or null
    };

    RemObjectTables();
    ~RemObjectTables();
    RemObjectTables(const RemObjectTables&) = delete;
    RemObjectTables& operator=(const RemObjectTables&) = delete;

    std::mutex mutex;                                        // guards the two maps and the counter
    std::unordered_map<int32_t, StatementEntry> statements;  // by statement handle
    std::unordered_map<int32_t, RemResultSet*> resultSets;   // by result-set handle
    int32_t lastEmptyHandle = 0;                             // counts down for empty result sets
    std::unique_ptr<SQLContext> context;                     // made on first use
};
