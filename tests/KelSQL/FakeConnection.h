#pragma once
// A scripted connection for kelsql tests without a server:
//
//     FakeConnection connection;
//     connection.answer = [](const std::string& sql) { return FakeAnswer::rows(...); };
//     Interact session(&connection, ...);
//     ... connection.sent lists every SQL text the session sent.
//
// Result sets hand out their cells as texts; columns carry JDBC type codes.

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KelvoStubs.h"

// The JDBC type codes fake columns report.
constexpr int Decimal = 3, Integer = 4, Double = 8, Varchar = 12;

// One column of a scripted result: label is returned both as the column label and as the column
// name.
struct FakeColumn {
    std::string label;
    int jdbcType = Varchar;
};
using FakeCell = std::optional<std::string>;
using FakeRow = std::vector<FakeCell>;

// What the server answers to one statement.
struct FakeAnswer {
    std::vector<FakeColumn> columns;  // empty: no result set
    std::vector<FakeRow> rows;
    // Copied into the statement by execute when there are no columns; -1, the default, is what
    // getUpdateCount then returns.
    int updateCount = -1;
    int errorCode = 0;  // non-zero: the statement fails
    std::string errorText;
    // run clears connected before it checks errorCode, so the drop takes effect even when the same
    // answer also fails, and every later run throws code -7.
    bool dropConnection = false;  // the connection is gone afterwards

    // The update count stays -1; a non-empty column list is what makes execute report a result
    // set.
    static FakeAnswer table(std::vector<FakeColumn> columns, std::vector<FakeRow> rows) {
        FakeAnswer a;
        a.columns = std::move(columns);
        a.rows = std::move(rows);
        return a;
    }
    // Leaves columns empty, so execute returns false and getUpdateCount returns count.
    static FakeAnswer update(int count) {
        FakeAnswer a;
        a.updateCount = count;
        return a;
    }
    // Only a non-zero code makes run throw; error(0, ...) is returned as an ordinary answer.
    static FakeAnswer error(int code, std::string text) {
        FakeAnswer a;
        a.errorCode = code;
        a.errorText = std::move(text);
        return a;
    }
};

// Reports the columns of its FakeResultSet, which it holds by reference, so it is valid only while
// that result set lives.
class FakeMetaData : public StubResultSetMetaData {
public:
    explicit FakeMetaData(const std::vector<FakeColumn>& columns) : columns(columns) {}
    int getColumnCount() override { return static_cast<int>(columns.size()); }
    // Indexes are 1-based; at() throws std::out_of_range for 0 or for an index past the column
    // count.
    const char* getColumnLabel(int index) override { return columns.at(index - 1).label.c_str(); }
    const char* getColumnName(int index) override { return getColumnLabel(index); }
    int getColumnType(int index) override { return columns.at(index - 1).jdbcType; }

private:
    // Bound to FakeResultSet::columns, which is declared before metaData and therefore built
    // first.
    const std::vector<FakeColumn>& columns;
};

class FakeResultSet : public StubResultSet {
public:
    // this->columns names the member; the parameter of the same name has already been moved from
    // when metaData is initialised.
    FakeResultSet(std::vector<FakeColumn> columns, std::vector<FakeRow> rows)
        : columns(std::move(columns)), rows(std::move(rows)), metaData(this->columns) {}
    void addRef() override { ++references; }
    // The count starts at 1, so one release with no addRef deletes the object; nothing may touch
    // it once the returned count is 0.
    int32_t release() override {
        const int32_t left = --references;
        if (left == 0)
            delete this;
        return left;
    }
    void close() override {}
    // position starts at -1, so with two rows the calls give true, true, false; each call keeps
    // incrementing, so later calls stay false.
    bool next() override { return ++position < static_cast<long>(rows.size()); }
    bool wasNull() override { return lastNull; }
    // Reads from the current row; before the first next() position is -1, which converts to the
    // largest size_t, so at() throws.
    const char* getString(int index, int32_t* length) override {
        const FakeCell& cell = rows.at(static_cast<size_t>(position)).at(index - 1);
        // Each read sets what wasNull reports, so wasNull describes only the last cell read.
        lastNull = !cell.has_value();
        if (length)
            *length = cell ? static_cast<int32_t>(cell->size()) : 0;
        return cell ? cell->c_str() : nullptr;
    }
    const char* getString(int index) override { return getString(index, nullptr); }
    // A null cell gives 0 and leaves wasNull true; the text is converted with atoi.
    int32_t getInt(int index) override {
        const char* text = getString(index);
        return text ? std::atoi(text) : 0;
    }
    int64_t getLong(int index) override {
        const char* text = getString(index);
        return text ? std::atoll(text) : 0;
    }
    Kelvo::ResultSetMetaData* getMetaData() override { return &metaData; }
    // Named access resolves the label with columnOf, so it matches labels exactly, case included.
    const char* getString(const char* name) override { return getString(columnOf(name)); }
    int32_t getInt(const char* name) override { return getInt(columnOf(name)); }
    // Returns the 1-based index of the first column whose label equals name; throws SQLError -1
    // when none does.
    int columnOf(const char* name) const {
        for (size_t i = 0; i < columns.size(); ++i)
            if (columns[i].label == name)
                return static_cast<int>(i) + 1;
        throw SQLEngine::SQLError(-1, "no column %s", name);
    }

    // Shared by all result sets; raised by counted() and lowered by the destructor of a counted
    // one, so it returns to 0 once every counted result set is released.
    static inline int live = 0;  // result sets not yet released (leak check)
    // Returns this so it can follow new directly; marks the object so its destructor lowers live.
    FakeResultSet* counted() {
        ++live;
        countedHere = true;
        return this;
    }
    ~FakeResultSet() override {
        if (countedHere)
            --live;
    }

private:
    std::vector<FakeColumn> columns;
    std::vector<FakeRow> rows;
    FakeMetaData metaData;
    // -1 until the first next(), then the index of the current row.
    long position = -1;
    bool lastNull = false;
    int references = 1;
    bool countedHere = false;
};

class FakeConnection;

// Executes through its owning connection's run; the connection must outlive it or delete it first.
class FakeStatement : public StubStatement {
public:
    explicit FakeStatement(FakeConnection& owner) : owner(owner) {}
    void addRef() override { ++references; }
    // Defined after FakeConnection, because it needs forget.
    int release() override;
    void close() override {}
    bool execute(const char* sql) override;
    Kelvo::ResultSet* executeQuery(const char* sql) override;
    // Hands over the pending result set once, with its single reference; a second call returns
    // nullptr.
    Kelvo::ResultSet* getResultSet() override {
        Kelvo::ResultSet* r = current;
        current = nullptr;
        return r;
    }
    // Each execution yields at most one result, so there is never a further one.
    bool getMoreResults(int) override { return false; }
    // Reads and resets: after execute of update(3) the first call gives 3 and the next gives -1.
    int getUpdateCount() override {
        const int count = updateCount;
        updateCount = -1;
        return count;
    }
    // A fixed server time; the timing test expects it printed as "Server execution time 2ms".
    int64_t getLastExecutionTime() override { return 2500; }

private:
    FakeConnection& owner;
    // Set by execute when the answer has columns, cleared by getResultSet.
    Kelvo::ResultSet* current = nullptr;
    int updateCount = -1;
    int references = 1;
};

class FakeConnection : public StubConnection {
public:
    // Every SQL text the session sent, in order.
    std::vector<std::string> sent;
    // The answer to one SQL text; by default an empty update.
    std::function<FakeAnswer(const std::string&)> answer = [](const std::string&) {
        // An answer with no columns and count 0, so execute reports no result set.
        return FakeAnswer::update(0);
    };
    // Cleared by an answer with dropConnection; while false, run throws code -7 and records
    // nothing.
    bool connected = true;
    bool autoCommit = true;
    // Tests lower it, to 18 and 19, to check that server timing needs protocol 19.
    int protocolVersion = 24;
    int statementsOpen = 0;  // statements created and not yet released
    // Like a real connection, this one owns its statements: those still open
    // when it goes are deleted with it.
    std::vector<Kelvo::Statement*> openStatements;
    ~FakeConnection() override;
    // Called by a statement on its final release, before it deletes itself, so the count and the
    // list match the live statements.
    void forget(Kelvo::Statement* statement) {
        --statementsOpen;
        std::erase(openStatements, statement);
    }

    // Prepared texts with their parameters, as "sql [p1, p2]" (null: "null").
    std::vector<std::string> prepared;
    // Answers of the metadata calls, by operation name ("getFunctions").
    std::function<FakeAnswer(const std::string&, const std::vector<std::string>&)> metaAnswer =
        [](const std::string&, const std::vector<std::string>&) { return FakeAnswer(); };

    void close() override {}
    // The connection's own count is fixed: release never deletes it, and its lifetime belongs to
    // its owner in the test.
    int addRef() override { return 1; }
    int release() override { return 0; }
    Kelvo::PreparedStatement* prepareStatement(const char* sql) override;
    Kelvo::Blob* createBlob() override;
    Kelvo::DatabaseMetaData* getMetaData() override;
    // Each getMetaData call replaces it, which destroys the earlier object, so a returned pointer
    // is valid only until the next call or until the connection goes.
    std::shared_ptr<Kelvo::DatabaseMetaData> metaCalls;  // the last getMetaData answer
    // Registered so that the destructor can delete it if it is never released.
    Kelvo::Statement* createStatement() override {
        ++statementsOpen;
        openStatements.push_back(new FakeStatement(*this));
        return openStatements.back();
    }
    void setAutoCommit(bool on) override { autoCommit = on; }
    bool getAutoCommit() override { return autoCommit; }
    bool isConnected() override { return connected; }
    const char* getSchema() override { return "USER"; }
    // Returns a strdup copy with no conversion; the caller frees it with free.
    char* convertString(const char* utf8) override { return strdup(utf8); }
    // A test sets it to 0 and scripts the answer to the server's version query instead.
    int effectiveVersion = 0x00010002;
    int getEffectiveVersion() override { return effectiveVersion; }
    int getProtocolVersion() override { return protocolVersion; }

    // Runs one text: records it and returns the scripted answer, throwing
    // its error.
    FakeAnswer run(const char* sql) {
        // Checked before recording, so texts run after a drop do not appear in sent.
        if (!connected)
            throw SQLEngine::SQLError(-7, "Connection is closed");
        // Recorded before the answer is asked for, so failing statements are listed too.
        sent.emplace_back(sql);
        FakeAnswer a = answer(sql);
        if (a.dropConnection)
            connected = false;
        if (a.errorCode)
            throw SQLEngine::SQLError(a.errorCode, "%s", a.errorText.c_str());
        return a;
    }
};

inline int FakeStatement::release() {
    const int left = --references;
    if (left == 0) {
        // Unregistered before deletion, so the connection's destructor cannot delete it a second
        // time.
        owner.forget(this);
        delete this;
    }
    return left;
}

// An answer without columns is an update: its count waits for getUpdateCount. One with columns
// leaves a result set waiting for getResultSet.
inline bool FakeStatement::execute(const char* sql) {
    FakeAnswer a = owner.run(sql);
    if (a.columns.empty()) {
        updateCount = a.updateCount;
        return false;
    }
    current = (new FakeResultSet(a.columns, a.rows))->counted();
    return true;
}

// Always builds a result set, even for an answer with no columns, whose result then has zero
// columns; any update count is ignored.
inline Kelvo::ResultSet* FakeStatement::executeQuery(const char* sql) {
    FakeAnswer a = owner.run(sql);
    return (new FakeResultSet(a.columns, a.rows))->counted();
}

// Records each execution in the connection's prepared list with its parameters, then runs the bare
// SQL text, which is what lands in sent.
class FakePreparedStatement : public StubPreparedStatement {
public:
    FakePreparedStatement(FakeConnection& owner, std::string sql)
        : owner(owner), sql(std::move(sql)) {}
    void addRef() override { ++references; }
    int release() override {
        const int left = --references;
        if (left == 0) {
            owner.forget(this);
            delete this;
        }
        return left;
    }
    void close() override {}
    // A blob is recorded as "blob:" plus its length: 10 bytes show as "blob:10".
    void setBlob(int index, Kelvo::Blob* blob) override {
        setString(index, ("blob:" + std::to_string(blob->length())).c_str());
    }
    // Grows the list up to index, so setString(3, "x") on an empty list gives [null, null, "x"];
    // gaps stay null.
    void setString(int index, const char* text) override {
        if (parameters.size() < static_cast<size_t>(index))
            parameters.resize(static_cast<size_t>(index));
        // A null text is stored as a null cell and shown as "null".
        parameters[static_cast<size_t>(index) - 1] = text ? FakeCell(text) : std::nullopt;
    }
    Kelvo::ResultSet* executeQuery() override {
        FakeAnswer a = run();
        return (new FakeResultSet(a.columns, a.rows))->counted();
    }
    // Never sets an update count; getUpdateCount always returns -1.
    bool execute() override {
        FakeAnswer a = run();
        if (a.columns.empty())
            return false;
        current = (new FakeResultSet(a.columns, a.rows))->counted();
        return true;
    }
    Kelvo::ResultSet* getResultSet() override {
        Kelvo::ResultSet* r = current;
        current = nullptr;
        return r;
    }
    bool getMoreResults(int) override { return false; }
    int getUpdateCount() override { return -1; }
    const char* analyze(int) override { return "plan: scripted"; }
    int64_t getLastExecutionTime() override { return 1000; }

private:
    // Builds "sql [p1, p2]", e.g. "insert into t values (?, ?) [1, null]", and records it before
    // owner.run, so the prepared text is listed even when the run then throws.
    FakeAnswer run() {
        std::string shown = sql + " [";
        for (size_t i = 0; i < parameters.size(); ++i)
            shown += (i ? ", " : "") + (parameters[i] ? *parameters[i] : std::string("null"));
        owner.prepared.push_back(shown + "]");
        return owner.run(sql.c_str());
    }

    FakeConnection& owner;
    std::string sql;
    std::vector<FakeCell> parameters;
    Kelvo::ResultSet* current = nullptr;
    int references = 1;
};

// Keeps the bytes given to it; only their length can be read back.
class FakeBlob : public StubBlob {
public:
    int32_t addRef() override { return ++references; }
    int32_t release() override {
        const int32_t left = --references;
        if (left == 0)
            delete this;
        return left;
    }
    int32_t length() override { return static_cast<int32_t>(bytes.size()); }
    // Replaces any earlier contents with length bytes from data.
    void setBytes(int32_t length, const void* data) override {
        bytes.assign(static_cast<const char*>(data), static_cast<size_t>(length));
    }

private:
    std::string bytes;
    int32_t references = 1;
};

// Answers four metadata calls through the connection's metaAnswer, passing the operation name with
// the schema, name and column arguments; the catalog argument is ignored.
class FakeMetaDataCalls : public StubDatabaseMetaData {
public:
    explicit FakeMetaDataCalls(FakeConnection& owner) : owner(owner) {}
    Kelvo::ResultSet* getFunctions(const char*, const char* schema, const char* name) override {
        return answer("getFunctions", {schema, name});
    }
    Kelvo::ResultSet* getFunctionColumns(const char*, const char* schema, const char* name,
                                         const char* column) override {
        return answer("getFunctionColumns", {schema, name, column});
    }
    Kelvo::ResultSet* getProcedures(const char*, const char* schema, const char* name) override {
        return answer("getProcedures", {schema, name});
    }
    Kelvo::ResultSet* getProcedureColumns(const char*, const char* schema, const char* name,
                                          const char* column) override {
        return answer("getProcedureColumns", {schema, name, column});
    }

private:
    // Always returns a counted result set; the default metaAnswer gives one with no columns and no
    // rows.
    Kelvo::ResultSet* answer(const std::string& call, std::vector<std::string> arguments) {
        FakeAnswer a = owner.metaAnswer(call, arguments);
        return (new FakeResultSet(a.columns, a.rows))->counted();
    }
    FakeConnection& owner;
};

// Counted and registered like createStatement, so forget and the destructor handle both kinds of
// statement.
inline Kelvo::PreparedStatement* FakeConnection::prepareStatement(const char* sql) {
    ++statementsOpen;
    auto* statement = new FakePreparedStatement(*this, sql);
    openStatements.push_back(statement);
    return statement;
}

// Not registered with the connection: the caller's reference owns it.
inline Kelvo::Blob* FakeConnection::createBlob() {
    return new FakeBlob;
}

// Walks a copy of the list so the loop stays valid even if deleting a statement changes
// openStatements; statementsOpen is left as it is.
inline FakeConnection::~FakeConnection() {
    for (Kelvo::Statement* statement : std::vector<Kelvo::Statement*>(openStatements))
        delete statement;
}

// The returned pointer is kept alive by metaCalls.
inline Kelvo::DatabaseMetaData* FakeConnection::getMetaData() {
    metaCalls = std::make_shared<FakeMetaDataCalls>(*this);
    return metaCalls.get();
}
