// Client-side blobs and clobs, and the bounds a result-set block must keep.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Foundation/Exception.h"
#include "Foundation/SQLError.h"
#include "Kelvo/Connection.h"
#include "Remote/BlobImpl.h"
#include "Remote/ClobImpl.h"
#include "Remote/RemMessage.h"
#include "Remote/RemResultSet.h"
#include "Remote/RemResultSetMetaData.h"
#include "Support/SqlErrorExpect.h"

namespace {

TEST(LargeObjects, ReadWriteAndBounds) {
    auto* blob = new BlobImpl();
    char buffer[16] = {};
    EXPECT_EQ(0, blob->length());
    blob->getBytes(0, 10, buffer);  // nothing to copy
    blob->setBytes(3, "abc");
    blob->appendBytes(2, "de");
    ASSERT_EQ(5, blob->length());

    struct Case {
        int32_t position, count;
        const char* expected;  // bytes copied
    };
    for (Case c :
         {Case{0, 5, "abcde"}, Case{3, 10, "de"}, Case{5, 1, ""}, Case{4, 0, ""}, Case{9, 3, ""}}) {
        std::memset(buffer, 0, sizeof buffer);
        blob->getBytes(c.position, c.count, buffer);
        EXPECT_STREQ(c.expected, buffer) << c.position << "," << c.count;
    }
    // Negative positions and lengths are refused, and nothing changes.
    for (auto call : {+[](Kelvo::Blob*b, char*out) { b->getBytes(-1, 2, out); },
                      +[](Kelvo::Blob*b, char*out) { b->getBytes(0, -2, out); },
                      +[](Kelvo::Blob*b, char*) { b->setBytes(-1, "x"); },
                      +[](Kelvo::Blob*b, char*) { b->appendBytes(-3, "x"); }}) {
        if (auto caught = catchSqlError([&] { call(blob, buffer); })) {
            EXPECT_EQ(-5, caught->code);
        } else {
            ADD_FAILURE() << "no error";
        }
    }
    EXPECT_EQ(5, blob->length());
    blob->addRef();
    EXPECT_EQ(1, blob->release());
    EXPECT_EQ(0, blob->release());

    auto* clob = new ClobImpl();
    EXPECT_EQ(0, clob->getCharLength());
    clob->setString(4, "\xc3\xa9\xc3\xa0");  // two 2-byte characters
    EXPECT_EQ(4, clob->length());
    EXPECT_EQ(2, clob->getCharLength());
    clob->appendString(1, "z");
    std::memset(buffer, 0, sizeof buffer);
    clob->getBytes(0, 16, buffer);
    EXPECT_STREQ("\xc3\xa9\xc3\xa0z", buffer);
    EXPECT_THROW(clob->getBytes(-1, 1, buffer), SQLEngine::SQLError);
    EXPECT_EQ(0, clob->release());
}

// The connection hands out empty objects for the application to fill; no
// engine is needed for that.
TEST(LargeObjects, ConnectionMakesEmptyOnesWithoutAnEngine) {
    Kelvo::Connection* connection = createConnection();
    Kelvo::Blob* blob = connection->createBlob();
    Kelvo::Clob* clob = connection->createClob();
    ASSERT_NE(nullptr, blob);
    ASSERT_NE(nullptr, clob);
    Kelvo::Blob* other = connection->createBlob();  // a new one each time
    EXPECT_NE(blob, other);
    EXPECT_EQ(0, other->release());
    EXPECT_EQ(0, blob->length());
    EXPECT_EQ(0, clob->length());
    EXPECT_EQ(0, clob->getCharLength());
    blob->appendBytes(2, "xy");
    clob->setString(3, "abc");
    char buffer[4] = {};
    clob->getBytes(0, 3, buffer);
    EXPECT_STREQ("abc", buffer);
    EXPECT_EQ(2, blob->length());
    EXPECT_EQ(0, blob->release());
    EXPECT_EQ(0, clob->release());
    connection->release();
}

// Column counts come from the wire: a count the reply's bytes cannot hold
// is refused before anything is allocated for it.
TEST(ReplyBounds, ColumnCountsBeyondTheReplyAreRefused) {
    struct Case {
        std::vector<uint8_t> bytes;  // the block after the handle
        bool accepted;
    };
    const Case cases[] = {
        {{54, 0x0F, 0x42, 0x40, 0x17, 0x17}, false},        // 1,000,000 columns in 6 bytes
        {{57, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, false},  // a count past int32
        {{19}, false},                                      // -1 columns
        {{20}, true},                                       // no columns
    };
    for (const Case& c : cases) {
        RemMessage reply(nullptr, 24, 27);
        reply.setBuffer(c.bytes.data(), c.bytes.size());
        if (c.accepted) {
            RemResultSet rows(nullptr, 5, 1, &reply, false);
            EXPECT_EQ(0, rows.getColumnCount());
        } else {
            EXPECT_THROW(RemResultSet(nullptr, 5, 1, &reply, true), PlatformException);
        }
        reply.setBuffer(c.bytes.data(), c.bytes.size());
        if (!c.accepted) {
            EXPECT_THROW(RemResultSetMetaData(nullptr, reply), PlatformException);
        }
    }
}

}  // namespace
