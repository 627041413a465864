// A reply that is cut short, miscounted or never comes reaches the
// application as a Kelvo::SQLException from the public call that read it:
// the code of the platform failure's kind for a malformed reply, -7 for a
// lost link. Nothing else leaves the library.
#include <gtest/gtest.h>

#include <string>

#include "Foundation/RefPtr.h"
#include "Kelvo/ResultSet.h"
#include "Kelvo/ResultSetMetaData.h"
#include "Kelvo/SQLException.h"
#include "Kelvo/Statement.h"
#include "Support/StatementPeer.h"

namespace {

// Three rows, two per reply: after login the requests are the statement's
// creation, the query, its column descriptions and one fetch.
constexpr const char* threeRows =
    "select 1 as a from dual union all select 2 from dual union all select 3 from dual";

// What the first SQLException of the whole walk carried; code 0 when none.
struct Outcome {
    int code = 0;
    std::string text;
    bool connected = false;
};

Outcome walkRows(const char* fault) {
    PeerProcess peer({"--rows-per-reply", "2", "--fault", fault});
    // Closed (and released) at the end, which lets the peer stop at once.
    ClosePtr<RemConnection> connection(login(peer));
    Outcome outcome;
    try {
        ClosePtr<Kelvo::Statement> statement(connection->createStatement());
        ClosePtr<Kelvo::ResultSet> rows(statement->executeQuery(threeRows));
        const int columns = rows->getMetaData()->getColumnCount();
        while (rows->next())
            for (int i = 1; i <= columns; ++i)
                rows->getString(i);
    } catch (const Kelvo::SQLException& error) {
        outcome.code = error.getSqlcode();
        outcome.text = error.getText();
    }
    outcome.connected = connection->isConnected();
    return outcome;
}

TEST(ReplyFault, BrokenRepliesAreSqlErrors) {
    struct Case {
        const char* fault;
        int code;
        const char* text;  // a prefix of the message
        bool connected;    // the link survives a malformed reply
    };
    const Case cases[] = {
        // The query's reply without its last byte: the second row is cut.
        {"truncated:2", -36, "Buffer overrun", true},
        // The column descriptions cut short.
        {"truncated:3", -36, "Buffer overrun", true},
        // The query's reply claims a million columns.
        {"bad-count:2:1000000", -36, "Invalid data stream: 1000000 columns", true},
        // An invalid code byte in the fetch's reply.
        {"malformed:4", -36, "", true},
        // The link goes during the fetch.
        {"close-mid-frame:4", -7, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        Outcome outcome = walkRows(c.fault);
        EXPECT_EQ(c.code, outcome.code) << outcome.text;
        EXPECT_EQ(0u, outcome.text.rfind(c.text, 0)) << outcome.text;
        EXPECT_EQ(c.connected, outcome.connected);
    }
}

}  // namespace
