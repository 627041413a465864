// Statement parsing throughput of the client: statements and megabytes per
// second through SQLParse::parseStatement, by kind of statement.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <vector>

#include "Foundation/SQLError.h"
#include "SQL/SQLParse.h"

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

template <size_t N>
void parseAll(benchmark::State& state, const char* const (&statements)[N]) {
    SQLParse parse;
    std::vector<String> texts;
    size_t bytes = 0;
    for (const char* text : statements) {
        texts.emplace_back(text);
        bytes += texts.back().length();
        try {
            parse.parseStatement(texts.back());
        } catch (const SQLEngine::SQLError& error) {
            state.SkipWithError(error.getText());
            return;
        }
    }
    for (auto _ : state)
        for (const String& text : texts)
            benchmark::DoNotOptimize(parse.parseStatement(text));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * N));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void BM_ParseQueries(benchmark::State& state) {
    parseAll(state, queries);
}

void BM_ParseDml(benchmark::State& state) {
    parseAll(state, dml);
}

void BM_ParseDdl(benchmark::State& state) {
    parseAll(state, ddl);
}

}  // namespace

BENCHMARK(BM_ParseQueries);
BENCHMARK(BM_ParseDml);
BENCHMARK(BM_ParseDdl);

BENCHMARK_MAIN();
