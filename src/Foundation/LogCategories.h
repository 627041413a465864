#pragma once
// The log categories, one list: each category's index (its mask bit is
// Log::categoryBit(index)) and the name log options give it. The list
// generates the LogCategory constants and Log's name table, so a name and its
// number cannot drift apart. Most categories are the engine's; they stay so
// that every option list the engine takes is taken here too.

// X(constant, index, "option name"), in index order.
// clang-format off
#define KELVO_LOG_CATEGORIES(X) \
    X(NoCategory, 0, "nocategory")  /* sets no category bit */ \
    X(Dump, 1, "dump")              /* lock and statistics dumps */ \
    X(Stats, 2, "stats")            /* process and I/O statistics */ \
    X(Tx, 3, "tx")                  /* transactions; "transactions" names it too */ \
    X(Net, 4, "net")                /* transports, TLS, server look-ups */ \
    X(Records, 5, "records") \
    X(Atoms, 6, "atoms")            /* file renames that retry */ \
    X(Archive, 7, "archive") \
    X(Threads, 8, "threads")        /* thread pool and lock traces */ \
    X(Gc, 9, "gc") \
    X(AtomGc, 10, "atom-gc") \
    X(Msgs, 11, "msgs") \
    X(Security, 12, "security")     /* cipher and digest set-up */ \
    X(Registry, 13, "registry") \
    X(Sql, 14, "sql")               /* statements and session time zones */ \
    X(Services, 15, "services")     /* broker connections */ \
    X(Journal, 16, "journal") \
    X(Validate, 17, "validate") \
    X(Ping, 18, "ping") \
    X(I81n, 19, "i81n")             /* text conversions and encodings */ \
    X(Failure, 20, "failure") \
    X(OptJoins, 21, "opt-joins") \
    X(OptIndexSelection, 22, "opt-index-selection") \
    X(SqlStatements, 23, "sql-statements") \
    X(SqlParams, 24, "sql-params") \
    X(SqlStatementMetrics, 25, "sql-statement-metrics") \
    X(SqlStatementExplainPlans, 26, "sql-statement-explain-plans") \
    X(SqlResults, 27, "sql-results") \
    X(Histograms, 28, "histograms") \
    X(ClientMsgs, 29, "client-msgs") \
    X(Bootstrap, 30, "bootstrap") \
    X(TableEvents, 31, "table-events") \
    X(Index, 32, "index") \
    X(SqlIndexConditionFiltering, 33, "sql-index-condition-filtering") \
    X(Xa, 34, "xa") \
    X(TransactionManager, 35, "transaction-manager") \
    X(Checkpoint, 36, "checkpoint") \
    X(Hotcopy, 37, "hotcopy") \
    X(RecordReuse, 38, "record-reuse") \
    X(DdlAudit, 39, "ddl-audit") \
    X(LoginAudit, 40, "login-audit")
// clang-format on

namespace LogCategory {
#define KELVO_LOG_CATEGORY_CONSTANT(name, index, text) inline constexpr int name = index;
KELVO_LOG_CATEGORIES(KELVO_LOG_CATEGORY_CONSTANT)
#undef KELVO_LOG_CATEGORY_CONSTANT
}  // namespace LogCategory
