// Statement parsing throughput of the client: statements and megabytes per
// second through SQLParse::parseStatement, by kind of statement, with
// SQLite's sqlite3_prepare_v2 over the statements both accept as the anchor
// of the same run. SQLite's prepare also resolves names against its schema
// and compiles to bytecode, so the anchor does more than a parse: a ratio
// well below 1 is expected of a parser that only builds a tree.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Foundation/SQLError.h"
#include "SQL/SQLParse.h"
#include "ThreadClock.h"

namespace {

// Statements as applications and scripts send them.
const char* const queries[] = {
    "SELECT * FROM customers WHERE id = ?",
    ("SELECT c.name, COUNT(*) AS orders, SUM(o.total) FROM customers c INNER JOIN orders o ON "
     "o.customer_id = c.id "
     "WHERE o.placed >= '2024-01-01' GROUP BY c.name HAVING COUNT(*) > 3 ORDER BY 3 DESC LIMIT 20"),
    "SELECT id, name FROM products WHERE price BETWEEN 10 AND 20 AND name LIKE 'A%' ORDER BY name",
    "SELECT DISTINCT region FROM stores WHERE region IS NOT NULL",
    "SELECT o.id, (SELECT MAX(l.quantity) FROM lines l WHERE l.order_id = o.id) FROM orders o",
    "SELECT a.x, b.y FROM a LEFT OUTER JOIN b ON a.id = b.a_id WHERE b.y IS NULL OR b.y <> "
    "'closed'",
    "SELECT CASE WHEN score >= 90 THEN 'A' WHEN score >= 80 THEN 'B' ELSE 'C' END FROM results",
    "SELECT name FROM employees WHERE dept_id IN (SELECT id FROM departments WHERE budget > "
    "1000000)",
    "SELECT EXTRACT(YEAR FROM hired), COUNT(*) FROM employees GROUP BY EXTRACT(YEAR FROM hired)",
    ("SELECT t.a + t.b * 2 - t.c / 4, UPPER(t.s) || '-' || LOWER(t.u) FROM t WHERE NOT EXISTS "
     "(SELECT 1 FROM u WHERE u.a = t.a)"),
    "SELECT id FROM events ORDER BY created DESC OFFSET 100 ROWS FETCH NEXT 50 ROWS ONLY",
    "SELECT x FROM a UNION ALL SELECT y FROM b UNION SELECT z FROM c",
};

const char* const dml[] = {
    "INSERT INTO customers (id, name, email) VALUES (?, ?, ?)",
    "INSERT INTO audit (at, who, what) VALUES (NOW(), 'system', 'restart'), (NOW(), 'admin', "
    "'login')",
    "INSERT INTO archive SELECT * FROM orders WHERE placed < '2020-01-01'",
    "UPDATE accounts SET balance = balance - 100, updated = NOW() WHERE id = 42",
    "UPDATE products SET price = price * 1.05 WHERE category IN ('tools', 'garden')",
    "DELETE FROM sessions WHERE expires < NOW()",
    "DELETE FROM carts WHERE customer_id NOT IN (SELECT id FROM customers)",
    "REPLACE INTO settings (name, value) VALUES ('theme', 'dark')",
    ("MERGE INTO stock s USING deliveries d ON (s.item = d.item) WHEN MATCHED THEN UPDATE SET "
     "s.count = s.count + "
     "d.count WHEN NOT MATCHED THEN INSERT (item, count) VALUES (d.item, d.count)"),
    "EXECUTE refresh_totals(2024, 'EU')",
};

const char* const ddl[] = {
    ("CREATE TABLE customers (id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY, name "
     "VARCHAR(200) NOT NULL, "
     "email VARCHAR(320), created TIMESTAMP DEFAULT NOW(), active BOOLEAN DEFAULT TRUE)"),
    ("CREATE TABLE lines (order_id BIGINT NOT NULL, line INTEGER NOT NULL, quantity DECIMAL(12, "
     "3), "
     "price NUMERIC(10, 2), PRIMARY KEY (order_id, line), FOREIGN KEY (order_id) REFERENCES orders "
     "(id))"),
    "CREATE UNIQUE INDEX customers_email ON customers (email)",
    "CREATE INDEX orders_placed ON orders (placed DESC, customer_id)",
    "ALTER TABLE customers ADD COLUMN phone VARCHAR(40)",
    "ALTER TABLE orders DROP COLUMN legacy_flag",
    "CREATE VIEW big_orders AS SELECT * FROM orders WHERE total > 10000",
    "CREATE SEQUENCE invoice_numbers START WITH 1000",
    "DROP TABLE IF EXISTS staging CASCADE",
    "GRANT SELECT, INSERT ON TABLE orders TO ROLE clerks",
    "CREATE SCHEMA reporting",
    ("CREATE PROCEDURE add_points (IN who BIGINT, IN points INTEGER) AS UPDATE customers SET "
     "points = points + "
     "points WHERE id = who; END_PROCEDURE"),
};

// The tables and columns the statements above name, so that SQLite's
// prepare, which resolves every name, accepts them; and NOW(), which SQLite
// lacks. The DDL statements get the same schema less the table they create.
const char* const anchorSchema =
    "CREATE TABLE customers (id, name, email, created, active, points);"
    "CREATE TABLE orders (id, customer_id, placed, total, legacy_flag);"
    "CREATE TABLE archive (id, customer_id, placed, total, legacy_flag);"
    "CREATE TABLE lines (order_id, line, quantity, price);"
    "CREATE TABLE products (id, name, price, category);"
    "CREATE TABLE stores (region);"
    "CREATE TABLE a (id, x); CREATE TABLE b (a_id, y); CREATE TABLE c (z);"
    "CREATE TABLE results (score);"
    "CREATE TABLE employees (name, dept_id, hired);"
    "CREATE TABLE departments (id, budget);"
    "CREATE TABLE t (a, b, c, s, u); CREATE TABLE u (a);"
    "CREATE TABLE events (id, created);"
    "CREATE TABLE audit (at, who, what);"
    "CREATE TABLE accounts (id, balance, updated);"
    "CREATE TABLE sessions (expires); CREATE TABLE carts (customer_id);"
    "CREATE TABLE settings (name PRIMARY KEY, value);"
    "CREATE TABLE stock (item, count); CREATE TABLE deliveries (item, count);";

void now(sqlite3_context* context, int, sqlite3_value**) {
    sqlite3_result_int64(context, 0);
}

using Database = std::unique_ptr<sqlite3, decltype(&sqlite3_close)>;

Database anchorDatabase(bool forDdl) {
    sqlite3* db = nullptr;
    Database held(sqlite3_open(":memory:", &db) == SQLITE_OK ? db : nullptr, &sqlite3_close);
    if (!held)
        throw std::runtime_error("sqlite3_open failed");
    const std::string schema = std::string(anchorSchema) + (forDdl ? "DROP TABLE lines;" : "");
    if (sqlite3_exec(db, schema.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_create_function(db, "NOW", 0, SQLITE_UTF8, nullptr, now, nullptr, nullptr) !=
            SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    return held;
}

// SQLite accepts the statement: it prepares without error.
bool anchorAccepts(sqlite3* db, const String& text) {
    sqlite3_stmt* statement = nullptr;
    const int status = sqlite3_prepare_v2(db, text.getString(), static_cast<int>(text.length()),
                                          &statement, nullptr);
    sqlite3_finalize(statement);
    return status == SQLITE_OK;
}

template <size_t N>
void parseAll(benchmark::State& state, const char* const (&statements)[N], bool forDdl = false) {
    SQLParse parse;
    Database anchor(nullptr, &sqlite3_close);
    try {
        anchor = anchorDatabase(forDdl);
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    // Every statement must parse here; the timed set is those SQLite accepts too.
    std::vector<String> texts;
    size_t bytes = 0;
    for (const char* text : statements) {
        String statement(text);
        try {
            parse.parseStatement(statement);
        } catch (const SQLEngine::SQLError& error) {
            state.SkipWithError(error.getText());
            return;
        }
        if (anchorAccepts(anchor.get(), statement)) {
            bytes += statement.length();
            texts.push_back(statement);
        }
    }
    // Each pass of the parser is followed by one of sqlite3_prepare_v2 over
    // the same statements, both timed on this thread's CPU clock, so that the
    // ratio sees the same load.
    double parseCpu = 0;
    double anchorCpu = 0;
    for (auto _ : state) {
        const double start = threadCpuSeconds();
        for (const String& text : texts)
            benchmark::DoNotOptimize(parse.parseStatement(text));
        const double middle = threadCpuSeconds();
        state.PauseTiming();
        const double anchorStart = threadCpuSeconds();
        for (const String& text : texts) {
            sqlite3_stmt* statement = nullptr;
            sqlite3_prepare_v2(anchor.get(), text.getString(), static_cast<int>(text.length()),
                               &statement, nullptr);
            sqlite3_finalize(statement);
        }
        anchorCpu += threadCpuSeconds() - anchorStart;
        state.ResumeTiming();
        parseCpu += middle - start;
    }
    const auto count = static_cast<int64_t>(texts.size());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * count);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    // Statements timed (of those listed); time of the parser over time of
    // sqlite3_prepare_v2 (below 1: faster).
    state.counters["statements"] = static_cast<double>(count);
    state.counters["listed"] = static_cast<double>(N);
    state.counters["x_sqlite3_prepare"] = parseCpu / anchorCpu;
    state.counters["sqlite3_prepare/s"] =
        static_cast<double>(state.iterations()) * static_cast<double>(count) / anchorCpu;
}

void BM_ParseQueries(benchmark::State& state) {
    parseAll(state, queries);
}

void BM_ParseDml(benchmark::State& state) {
    parseAll(state, dml);
}

void BM_ParseDdl(benchmark::State& state) {
    parseAll(state, ddl, true);
}

}  // namespace

BENCHMARK(BM_ParseQueries);
BENCHMARK(BM_ParseDml);
BENCHMARK(BM_ParseDdl);

BENCHMARK_MAIN();
