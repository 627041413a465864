// The connection's database metadata against the test peer: fixed answers,
// the product description asked for once, the catalogue requests with the
// arguments they send and the columns applications read, protocol-version
// gates, and replies that are malformed.
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "Kelvo/DatabaseMetaData.h"
#include "Kelvo/ResultSet.h"
#include "Kelvo/ResultSetMetaData.h"
#include "Kelvo/Statement.h"
#include "Support/SqlErrorExpect.h"
#include "Support/StatementPeer.h"

namespace {

using Call = std::function<void(Kelvo::DatabaseMetaData*)>;

// The arguments of the last request of that name, after its code, as the
// peer decoded them: texts quoted, null as null, integers as digits.
std::string lastArguments(const PeerProcess& peer, const char* name) {
    // Only the newest request of that name counts, so a test that sends the same request twice
    // checks the arguments of the second.
    auto lines = peer.requests(name);
    if (lines.empty())
        return "<not sent>";
    // Group 1 is the item's type word; group 2 is either a quoted text, escapes allowed and quotes
    // kept, or an unquoted run up to the next comma or brace.
    static const std::regex item(R"re(\{"type": "(\w+)", "value": ("(?:[^"\\]|\\.)*"|[^,}]+)\})re");
    std::string out;
    bool first = true;
    for (std::sregex_iterator at(lines.back().begin(), lines.back().end(), item), end; at != end;
         ++at) {
        // The first item of every request is its code, so a request that carries nothing else
        // yields the empty string, as GetDatabaseMetaData does.
        if (first) {  // the request code
            first = false;
            continue;
        }
        // A matched value is never empty, because quoted texts keep their quotes, so an empty out
        // only means that no argument has been added yet; for the items Null, "%" and 2 the result
        // is null, "%", 2.
        out +=
            (out.empty() ? "" : ", ") + ((*at)[1] == "Null" ? std::string("null") : (*at)[2].str());
    }
    return out;
}

// Each row as the texts of the named columns, joined by blanks; the result
// set is released.
std::vector<std::string> rowsOf(Kelvo::ResultSet* rows, const std::vector<const char*>& columns) {
    std::vector<std::string> out;
    // The rows are read in the order the base gives them; the expected vectors in the tests depend
    // on that order.
    while (rows->next()) {
        std::string line;
        for (const char* column : columns)
            line += (line.empty() ? "" : " ") + std::string(rows->getString(column));
        out.push_back(line);
    }
    // The result set is released here, so callers must not touch it after rowsOf returns.
    rows->release();
    return out;
}

// Members start in declaration order: the peer process first, then the login against it, then the
// metadata object of that connection.
struct MetaDataTest : ::testing::Test {
    PeerProcess peer;
    RemConnection* connection = login(peer);
    Kelvo::DatabaseMetaData* meta = connection->getMetaData();

    // Only the connection is closed here; the peer is torn down afterwards by the member's own
    // destruction.
    void TearDown() override { connection->close(); }
};

// Every question in this test is answered by the driver itself: the request count taken first must
// be the same at the end.
TEST_F(MetaDataTest, FixedAnswersSendNothing) {
    size_t before = peer.requestCount();
    // getMetaData hands back the same object on each call.
    EXPECT_EQ(meta, connection->getMetaData());
    EXPECT_STREQ(" ", meta->getIdentifierQuoteString());
    EXPECT_STREQ("`", meta->getSearchStringEscape());
    EXPECT_STREQ("Kelvo", meta->getDriverName());
    const char* version = meta->getDriverVersion();
    EXPECT_STREQ("1.1310720.b947d0fa06", version);
    // The version text is the same pointer on a second call, not a newly built string.
    EXPECT_EQ(version, meta->getDriverVersion());
    EXPECT_EQ(1, meta->getDriverMajorVersion());
    EXPECT_EQ(1310720, meta->getDriverMinorVersion());
    EXPECT_STREQ("schema", meta->getSchemaTerm());
    EXPECT_STREQ("procedure", meta->getProcedureTerm());
    EXPECT_STREQ("database", meta->getCatalogTerm());
    // The URL is the connect string the peer gave for the login.
    EXPECT_STREQ(peer.connectString().c_str(), meta->getURL());
    EXPECT_STREQ(connection->getUser(), meta->getUserName());
    // The user name must be non-empty as well as equal to the connection's, so two empty strings
    // cannot pass.
    EXPECT_STRNE("", meta->getUserName());

    // Identifiers are stored upper-case; quoted ones keep their case.
    EXPECT_TRUE(meta->storesUpperCaseIdentifiers());
    // None of these may be true, so the || chain fails if any one of them is.
    EXPECT_FALSE(meta->storesLowerCaseIdentifiers() || meta->storesMixedCaseIdentifiers() ||
                 meta->supportsMixedCaseIdentifiers());
    EXPECT_TRUE(
        meta->supportsMixedCaseQuotedIdentifiers() && meta->storesUpperCaseQuotedIdentifiers() &&
        meta->storesLowerCaseQuotedIdentifiers() && meta->storesMixedCaseQuotedIdentifiers());
    // Nulls sort low, and nowhere else.
    EXPECT_TRUE(meta->nullsAreSortedLow());
    EXPECT_FALSE(meta->nullsAreSortedHigh() || meta->nullsAreSortedAtStart() ||
                 meta->nullsAreSortedAtEnd());
    // All of these must be true; the && chain fails on the first that is not.
    EXPECT_TRUE(meta->allTablesAreSelectable() && meta->supportsAlterTableWithAddColumn() &&
                meta->supportsAlterTableWithDropColumn() && meta->supportsColumnAliasing() &&
                meta->nullPlusNonNullIsNull() && meta->supportsMultipleResultSets() &&
                meta->supportsNonNullableColumns() && meta->supportsOpenCursorsAcrossCommit() &&
                meta->supportsOpenCursorsAcrossRollback() &&
                meta->supportsOpenStatementsAcrossCommit() &&
                meta->supportsOpenStatementsAcrossRollback() && meta->supportsTransactions() &&
                meta->supportsGetGeneratedKeys());
    EXPECT_FALSE(meta->allProceduresAreCallable() || meta->usesLocalFiles() ||
                 meta->usesLocalFilePerTable() || meta->supportsConvert() ||
                 meta->supportsTableCorrelationNames() ||
                 meta->supportsDifferentTableCorrelationNames() ||
                 meta->supportsExpressionsInOrderBy() || meta->supportsOrderByUnrelated() ||
                 meta->supportsLikeEscapeClause());
    // The engine speaks protocol 24: data definition does not commit.
    EXPECT_FALSE(meta->dataDefinitionCausesTransactionCommit());
    // No request reached the peer during any of the calls above.
    EXPECT_EQ(before, peer.requestCount());
}

// Each entry pairs the name used in the expected message with a call that has plausible arguments;
// the argument values themselves are never sent.
TEST_F(MetaDataTest, OperationsNotOfferedRefuseAndSendNothing) {
    const std::vector<std::pair<const char*, Call>> cases = {
        {"getSQLKeywords", [](auto* m) { m->getSQLKeywords(); }},
        {"getTimeDateFunctions", [](auto* m) { m->getTimeDateFunctions(); }},
        {"getExtraNameCharacters", [](auto* m) { m->getExtraNameCharacters(); }},
        {"supportsConvert", [](auto* m) { m->supportsConvert(4, 12); }},
        {"supportsGroupBy", [](auto* m) { m->supportsGroupBy(); }},
        {"supportsMultipleTransactions", [](auto* m) { m->supportsMultipleTransactions(); }},
        {"supportsOuterJoins", [](auto* m) { m->supportsOuterJoins(); }},
        {"getCatalogSeparator", [](auto* m) { m->getCatalogSeparator(); }},
        {"supportsUnionAll", [](auto* m) { m->supportsUnionAll(); }},
        {"getMaxRowSize", [](auto* m) { m->getMaxRowSize(); }},
        {"getMaxUserNameLength", [](auto* m) { m->getMaxUserNameLength(); }},
        {"dataDefinitionIgnoredInTransactions",
         [](auto* m) { m->dataDefinitionIgnoredInTransactions(); }},
        {"getSchemas", [](auto* m) { m->getSchemas(nullptr, "%"); }},
        {"getBestRowIdentifier",
         [](auto* m) { m->getBestRowIdentifier(nullptr, nullptr, "t", 0, true); }},
        {"getExportedKeys", [](auto* m) { m->getExportedKeys(nullptr, nullptr, "t"); }},
        {"getCrossReference",
         [](auto* m) { m->getCrossReference(nullptr, nullptr, "a", nullptr, nullptr, "b"); }},
        {"supportsResultSetType", [](auto* m) { m->supportsResultSetType(1003); }},
        {"getUDTs", [](auto* m) { m->getUDTs(nullptr, nullptr, "%", 0, nullptr); }},
        {"getConnection", [](auto* m) { m->getConnection(); }},
        {"getResultSetHoldability", [](auto* m) { m->getResultSetHoldability(); }},
        {"getClientInfoProperties", [](auto* m) { m->getClientInfoProperties(); }},
        {"getPseudoColumns", [](auto* m) { m->getPseudoColumns(nullptr, nullptr, "%", "%"); }},
        {"getUsers", [](auto* m) { m->getUsers("%"); }},
        {"supportsStatementMetaData", [](auto* m) { m->supportsStatementMetaData(); }},
    };
    // The count is taken once for the whole table, so a single refused call that sent something
    // fails the final check.
    size_t before = peer.requestCount();
    for (const auto& entry : cases) {
        // Named copies: a structured binding cannot be captured by clang 14.
        const auto& name = entry.first;
        const auto& call = entry.second;
        SCOPED_TRACE(name);
        // Every refusal has code -2 and a message built from the entry's name.
        EXPECT_SQL_ERROR(call(meta), -2,
                         std::string("DatabaseMetaData::") + name + " is not implemented");
    }
    // Not one refused call reached the peer.
    EXPECT_EQ(before, peer.requestCount());
}

TEST_F(MetaDataTest, ProductDescriptionIsAskedForOnce) {
    // The first question loads the whole description with one request; the four that follow are
    // answered from it.
    EXPECT_EQ(1, meta->getDatabaseMajorVersion());
    EXPECT_STREQ("Kelvo test peer", meta->getDatabaseProductName());
    EXPECT_STREQ("1.0-peer", meta->getDatabaseProductVersion());
    EXPECT_EQ(0, meta->getDatabaseMinorVersion());
    EXPECT_EQ(8, meta->getDefaultTransactionIsolation());
    EXPECT_EQ(1u, peer.requestCount("GetDatabaseMetaData"));
    // The request carried only its code.
    EXPECT_EQ("", lastArguments(peer, "GetDatabaseMetaData"));
}

TEST_F(MetaDataTest, OneIntegerRequestsAreAskedEveryTime) {
    // The answer is not cached: after setReadOnly the same question gets a new answer, and the
    // peer has seen two requests.
    EXPECT_FALSE(meta->isReadOnly());
    connection->setReadOnly(true);
    EXPECT_TRUE(meta->isReadOnly());
    EXPECT_EQ(2u, peer.requestCount("IsReadOnly"));
    // Isolation levels are asked about one at a time, each call sending its own request.
    EXPECT_TRUE(meta->supportsTransactionIsolationLevel(8));
    EXPECT_FALSE(meta->supportsTransactionIsolationLevel(3));
    EXPECT_EQ(2u, peer.requestCount("SupportsTransactionIsolationLevel"));
    // The last request carried only the level it asked about.
    EXPECT_EQ("3", lastArguments(peer, "SupportsTransactionIsolationLevel"));
}

// Replies to the product-description request other than the usual five items.
TEST(MetaDataProduct, TaggedItemsAsTheEngineSendsThem) {
    // Each case gives the peer's item list as tag:value pairs and the five answers the driver
    // should then report.
    struct Case {
        const char* items;
        const char* name;
        const char* version;
        int major, minor, isolation;
    };
    const Case cases[] = {
        {"1:Only", "Only", "", 0, 0, 0},                        // absent items keep their defaults
        {"9:7,4:3", "", "", 3, 0, 0},                           // an unknown tag's item is skipped
        {"9:text,2:v2,3:5,5:2,1:Name", "Name", "v2", 0, 5, 2},  // in any order
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items);
        // Each case has a peer of its own that answers the description request with exactly those
        // items.
        PeerProcess peer({"--metadata-items", c.items});
        RemConnection* connection = login(peer);
        Kelvo::DatabaseMetaData* meta = connection->getMetaData();
        // In the second case the item tagged 9 is skipped and 4:3 yields major version 3, while
        // the name and version stay empty and the other numbers 0.
        EXPECT_EQ(c.major, meta->getDatabaseMajorVersion());
        EXPECT_STREQ(c.name, meta->getDatabaseProductName());
        EXPECT_STREQ(c.version, meta->getDatabaseProductVersion());
        EXPECT_EQ(c.minor, meta->getDatabaseMinorVersion());
        EXPECT_EQ(c.isolation, meta->getDefaultTransactionIsolation());
        // Even a partial or reordered reply is loaded once and reused.
        EXPECT_EQ(1u, peer.requestCount("GetDatabaseMetaData"));
        connection->close();
    }
}

// A reply that cannot be read is an SQL error and leaves the description
// unloaded: the next question asks again.
TEST(MetaDataProduct, BadRepliesAreSqlErrorsAndAskedAgain) {
    // A case holds the peer options that spoil the reply and the exact message the driver should
    // then raise.
    struct Case {
        std::vector<std::string> peerOptions;
        const char* message;
    };
    const Case cases[] = {
        {{"--metadata-items", "1:5"},
         "call to peekString when current type is 6"},                   // a name that is no text
        {{"--fault", "truncated:1"}, "Buffer overrun: Buffer overrun"},  // the reply cut short
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        PeerProcess peer(c.peerOptions);
        RemConnection* connection = login(peer);
        Kelvo::DatabaseMetaData* meta = connection->getMetaData();
        // catchSqlError gives back the caught error or nothing, so has_value tells whether the
        // call failed at all.
        auto caught = catchSqlError([&] { meta->getDatabaseProductName(); });
        ASSERT_TRUE(caught.has_value());
        EXPECT_EQ(c.message, caught->message);
        // Both spoiled replies report the same code, -36, which only the message tells apart.
        EXPECT_EQ(-36, caught->code);
        // The outcome of this second question is not checked; what matters is that it sent a
        // second request.
        catchSqlError([&] { meta->getDatabaseMajorVersion(); });
        EXPECT_EQ(2u, peer.requestCount("GetDatabaseMetaData"));
        connection->close();
    }
}

// SetUp runs after the fixture's members are built, so the login and the metadata object already
// exist when these tables are made.
struct CatalogTest : MetaDataTest {
    void SetUp() override {
        Kelvo::Statement* statement = connection->createStatement();
        // The parent and child tables with a foreign key, two indexes, a view and a trigger are
        // what the catalogue cases expect to find.
        for (const char* sql : {
                 "create table parent (id integer primary key, name varchar(20) not null)",
                 "create table child (id integer primary key, parent_id integer references "
                 "parent(id), "
                 "note varchar(10))",
                 "create index child_parent on child(parent_id)",
                 "create unique index parent_name on parent(name)",
                 "create view parent_names as select name from parent",
                 "create trigger child_added after insert on child begin select 1; end",
             })
            statement->executeUpdate(sql);
        statement->close();
    }
};

// Each catalogue request with the arguments it sends, and the columns that
// the command-line client and applications read from its rows.
TEST_F(CatalogTest, RequestsTheirArgumentsAndColumns) {
    // Two type names passed with a count of 2; the expected arguments show them sent after the
    // count.
    const char* tableAndView[] = {"TABLE", "VIEW"};
    // One catalogue call, the arguments the peer should have decoded, the columns to read and the
    // rows expected.
    struct Case {
        const char* request;
        std::function<Kelvo::ResultSet*()> call;
        const char* arguments;
        std::vector<const char*> columns;
        std::vector<std::string> rows;
        bool allRows = true;  // false: the rows listed are among those answered
    };
    // The expected argument texts show how the calls are encoded: a null pointer as null, an empty
    // string as "", booleans as 1 and 0, and getFunctions with three arguments sending a fourth,
    // empty text; getSchemas without arguments sends only its code.
    const Case cases[] = {
        {"GetTables",
         [&] { return meta->getTables(nullptr, nullptr, "%", 2, tableAndView); },
         R"(null, null, "%", 2, "TABLE", "VIEW")",
         {"TABLE_SCHEM", "TABLE_NAME", "TABLE_TYPE"},
         {"APP child TABLE", "APP parent TABLE", "APP parent_names VIEW"}},
        {"GetTables",
         [&] { return meta->getTables("", "APP", "par%", 0, nullptr); },
         R"("", "APP", "par%", 0)",
         {"TABLE_NAME", "TABLE_TYPE"},
         {"parent TABLE", "parent_names VIEW"}},
        // Without an array there are no type names to send, whatever the count.
        {"GetTables",
         [&] { return meta->getTables(nullptr, nullptr, "child", 2, nullptr); },
         R"(null, null, "child", 0)",
         {"TABLE_NAME"},
         {"child"}},
        {"GetColumns",
         [&] { return meta->getColumns(nullptr, "APP", "child", "%"); },
         R"(null, "APP", "child", "%")",
         {"TABLE_NAME", "COLUMN_NAME", "TYPE_NAME", "DATA_TYPE", "COLUMN_SIZE", "NULLABLE",
          "ORDINAL_POSITION"},
         {"child id INTEGER 4 10 0 1", "child parent_id INTEGER 4 10 1 2",
          "child note VARCHAR 12 10 1 3"}},
        {"GetPrimaryKeys",
         [&] { return meta->getPrimaryKeys(nullptr, nullptr, "parent"); },
         R"(null, null, "parent")",
         {"TABLE_NAME", "COLUMN_NAME", "KEY_SEQ", "PK_NAME"},
         {"parent id 1 PK_PARENT"}},
        {"GetImportedKeys",
         [&] { return meta->getImportedKeys(nullptr, "APP", "child"); },
         R"(null, "APP", "child")",
         {"PKTABLE_NAME", "PKCOLUMN_NAME", "FKTABLE_NAME", "FKCOLUMN_NAME", "KEY_SEQ"},
         {"parent id child parent_id 1"}},
        {"GetIndexInfo",
         [&] { return meta->getIndexInfo(nullptr, nullptr, "parent", true, false); },
         R"(null, null, "parent", 1, 0)",
         {"INDEX_NAME", "COLUMN_NAME", "NON_UNIQUE", "ORDINAL_POSITION"},
         {"parent_name name FALSE 1"}},
        {"GetIndexInfo",
         [&] { return meta->getIndexInfo(nullptr, nullptr, "child", false, true); },
         R"(null, null, "child", 0, 1)",
         {"INDEX_NAME", "COLUMN_NAME", "NON_UNIQUE"},
         {"child_parent parent_id TRUE"}},
        {"GetSchemas",
         [&] { return meta->getSchemas(); },
         "",
         {"TABLE_SCHEM", "TABLE_CATALOG"},
         {"APP test"}},
        {"GetTableTypes",
         [&] { return meta->getTableTypes(); },
         "",
         {"TABLE_TYPE"},
         {"SYSTEM TABLE", "TABLE", "VIEW"}},
        {"GetTypeInfo",
         [&] { return meta->getTypeInfo(); },
         "",
         {"TYPE_NAME", "DATA_TYPE"},
         {"INTEGER 4", "VARCHAR 12", "DECIMAL 3"},
         false},
        {"GetTriggers",
         [&] { return meta->getTriggers(nullptr, nullptr, "child", "%"); },
         R"(null, null, "child", "%")",
         {"TABLE_NAME", "TRIGGER_NAME"},
         {"child child_added"}},
        // The forms the command-line client's SHOW commands use.
        {"GetProcedures",
         [&] { return meta->getProcedures("", "APP", "%"); },
         R"("", "APP", "%")",
         {"PROCEDURE_SCHEM", "PROCEDURE_NAME"},
         {"APP ADD_INTS", "APP UPPER_INOUT"}},
        {"GetProcedureColumns",
         [&] { return meta->getProcedureColumns("", "APP", "ADD_INTS", ""); },
         R"("", "APP", "ADD_INTS", "")",
         {"COLUMN_NAME", "COLUMN_TYPE", "TYPE_NAME"},
         {"A 1 INTEGER", "B 1 INTEGER", "TOTAL 4 INTEGER"}},
        {"GetFunctions",
         [&] { return meta->getFunctions("", "APP", "TIMES_TWO"); },
         R"("", "APP", "TIMES_TWO", "")",
         {"FUNCTION_SCHEM", "FUNCTION_NAME"},
         {"APP TIMES_TWO"}},
        {"GetFunctionColumns",
         [&] { return meta->getFunctionColumns("", "APP", "TIMES_TWO", ""); },
         R"("", "APP", "TIMES_TWO", "")",
         {"COLUMN_NAME", "COLUMN_TYPE", "TYPE_NAME"},
         {"RETURN_VALUE 4 BIGINT", "X 1 BIGINT"}},
    };
    // rowsOf reads and releases the rows before the arguments are checked, so the request is
    // surely sent even when a reply is never read.
    for (const Case& c : cases) {
        // The trace shows the request with its expected arguments, so a failing case can be found
        // in the table.
        SCOPED_TRACE(std::string(c.request) + "(" + c.arguments + ")");
        std::vector<std::string> rows = rowsOf(c.call(), c.columns);
        EXPECT_EQ(c.arguments, lastArguments(peer, c.request));
        // With allRows the rows must match exactly and in order; otherwise each listed row only
        // has to appear somewhere.
        if (c.allRows) {
            EXPECT_EQ(c.rows, rows);
        } else {
            for (const auto& row : c.rows)
                EXPECT_NE(rows.end(), std::find(rows.begin(), rows.end(), row)) << row;
        }
    }
}

TEST_F(CatalogTest, CatalogsAreEmptyWithoutARequest) {
    size_t before = peer.requestCount();
    // getCatalogs is answered by the driver: each call gives an empty result set with no columns,
    // and neither sends a request.
    Kelvo::ResultSet* catalogs = meta->getCatalogs();
    Kelvo::ResultSet* again = meta->getCatalogs();
    ASSERT_NE(nullptr, catalogs);
    EXPECT_FALSE(catalogs->next());
    EXPECT_EQ(0, catalogs->getMetaData()->getColumnCount());
    // With zero columns, even column 1 is out of range.
    EXPECT_SQL_ERROR(catalogs->getString(1), -5, "invalid column number (1) for ResultSet");
    catalogs->release();
    // The second result set stays usable after the first is released.
    EXPECT_FALSE(again->next());
    again->release();
    EXPECT_EQ(before, peer.requestCount());
}

TEST_F(CatalogTest, ResultSetsOfTheCatalogueAreOrdinaryResultSets) {
    // Several open at once, described on demand, closed on release.
    Kelvo::ResultSet* tables = meta->getTables(nullptr, nullptr, "%", 0, nullptr);
    Kelvo::ResultSet* columns = meta->getColumns(nullptr, nullptr, "parent", "%");
    ASSERT_TRUE(tables->next());
    ASSERT_TRUE(columns->next());
    EXPECT_STREQ("TABLE_NAME", tables->getMetaData()->getColumnName(3));
    // The column name is looked up regardless of case: column_name finds COLUMN_NAME.
    EXPECT_STREQ("id", columns->getString("column_name"));
    tables->release();
    columns->release();
    // Each release of a catalogue result set sends its own close request, two in all.
    EXPECT_EQ(2u, peer.requestCount("CloseResultSet"));
}

// The byte 0xFF cannot begin any UTF-8 sequence, so the engine refuses the pattern with code -44.
TEST_F(CatalogTest, ErrorRepliesAndBadArgumentsMakeNoResultSet) {
    // The pattern's bytes go out unconverted; the engine refuses what is not UTF-8.
    EXPECT_SQL_ERROR(meta->getColumns(nullptr, nullptr, "\xff", "%"), -44,
                     "invalid UTF-8 code sequence");
    // The connection carries on.
    EXPECT_EQ(std::vector<std::string>{"parent"},
              rowsOf(meta->getTables(nullptr, nullptr, "parent", 0, nullptr), {"TABLE_NAME"}));
}

// Trigger texts are converted from the local code page like any text of the
// application; the other catalogue patterns go out as the caller's bytes.
TEST_F(CatalogTest, OnlyTriggerTextsAreConverted) {
    // From here on application texts are read as windows-1252, where 0xE9 is é and becomes C3 A9
    // in UTF-8.
    connection->setConverter("windows-1252");
    EXPECT_TRUE(
        rowsOf(meta->getTriggers(nullptr, nullptr, "caf\xE9", "%"), {"TRIGGER_NAME"}).empty());
    // The trigger pattern arrived converted to UTF-8.
    EXPECT_EQ("null, null, \"caf\xC3\xA9\", \"%\"", lastArguments(peer, "GetTriggers"));
    // The column pattern went out as the raw byte 0xE9, which the engine refuses.
    EXPECT_SQL_ERROR(meta->getColumns(nullptr, nullptr, "caf\xE9", "%"), -44,
                     "invalid UTF-8 code sequence");
}

// Requests newer than the engine's protocol are refused before anything is sent.
TEST(MetaDataVersions, RequestsNewerThanTheEngineAreNotSent) {
    // One call at one protocol version, with the refusal expected there or null when the call is
    // to be sent.
    struct Case {
        int version;
        const char* request;
        Call call;
        const char* refusal;  // null: sent
    };
    const Case cases[] = {
        {11, "GetProcedures", [](auto* m) { m->getProcedures(nullptr, nullptr, "%")->release(); },
         "Server protocol 11 doesn't support getProcedures"},
        {11, "GetProcedureColumns",
         [](auto* m) { m->getProcedureColumns(nullptr, nullptr, "%", "")->release(); },
         "Server protocol 11 doesn't support getProcedureColumns"},
        {12, "GetProcedures", [](auto* m) { m->getProcedures(nullptr, nullptr, "%")->release(); },
         nullptr},
        {12, "GetFunctions", [](auto* m) { m->getFunctions(nullptr, nullptr, "%")->release(); },
         "Server protocol 12 doesn't support getFunctions"},
        {12, "GetFunctionColumns",
         [](auto* m) { m->getFunctionColumns(nullptr, nullptr, "%", "")->release(); },
         "Server protocol 12 doesn't support getFunctionColumns"},
        {13, "GetFunctions", [](auto* m) { m->getFunctions(nullptr, nullptr, "%")->release(); },
         nullptr},
        {13, "GetFunctionColumns",
         [](auto* m) { m->getFunctionColumns(nullptr, nullptr, "%", "")->release(); }, nullptr},
        {21, "", [](auto* m) { m->dataDefinitionCausesTransactionCommit(); },
         "DatabaseMetaData::dataDefinitionCausesTransactionCommit is not implemented"},
        {22, "", [](auto* m) { EXPECT_FALSE(m->dataDefinitionCausesTransactionCommit()); },
         nullptr},
    };
    // Each version gets a peer of its own and runs only the cases listed for it, so a version
    // between 13 and 21 is never tried.
    for (int version : {11, 12, 13, 21, 22}) {
        PeerProcess peer({"--protocol-version", std::to_string(version)});
        RemConnection* connection = login(peer);
        Kelvo::DatabaseMetaData* meta = connection->getMetaData();
        for (const Case& c : cases) {
            if (c.version != version)
                continue;
            SCOPED_TRACE(std::to_string(version) + " " + c.request);
            // The count is taken per case, so a refusal is checked for sending nothing on its own.
            size_t before = peer.requestCount();
            if (c.refusal) {
                EXPECT_SQL_ERROR(c.call(meta), -2, c.refusal);
                EXPECT_EQ(before, peer.requestCount());
            } else {
                c.call(meta);
                // An empty request name marks a call whose request is not counted by name, so only
                // that it succeeds is checked.
                if (*c.request) {
                    EXPECT_EQ(1u, peer.requestCount(c.request));
                }
            }
        }
        connection->close();
    }
}

// A result block whose column count the reply cannot hold is an SQL error,
// found before anything is allocated for it; the connection carries on.
TEST(MetaDataWire, ColumnCountsBeyondTheReplyAreSqlErrors) {
    // One count far larger than any reply could hold and one negative count.
    for (const char* count : {"2147483647", "-3"}) {
        SCOPED_TRACE(count);
        PeerProcess peer({"--fault", std::string("bad-count:1:") + count});
        RemConnection* connection = login(peer);
        Kelvo::DatabaseMetaData* meta = connection->getMetaData();
        auto caught = catchSqlError([&] { meta->getTableTypes(); });
        ASSERT_TRUE(caught.has_value());
        EXPECT_EQ(-36, caught->code);
        // Only the start of the message is fixed; find returning 0 means it begins with this text,
        // and the reply size that follows may vary.
        EXPECT_EQ(0u, caught->message.find(std::string("Invalid data stream: ") + count +
                                           " columns in a reply of "))
            << caught->message;
        // A second request afterwards gives all three table types, which shows that the connection
        // still works.
        EXPECT_EQ(3u, rowsOf(meta->getTableTypes(), {"TABLE_TYPE"}).size());
        connection->close();
    }
}

}  // namespace
