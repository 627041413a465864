// The process-wide table of last commits of one database.
#include <gtest/gtest.h>

#include <vector>

#include "Encoding/EncodedInputStream.h"
#include "Encoding/EncodedOutputStream.h"
#include "Foundation/SQLError.h"
#include "Foundation/Stream.h"
#include "Remote/ProcessConnection.h"
#include "Support/SqlErrorExpect.h"

namespace {

// Tests the process-wide table of last commits kept per database. `newDatabase` gives each test an
// identifier of its own, so `attach` starts from an empty table. `encoded` reads the table back
// through `encodeNodes` as a flat list of integers. The tests cover slot placement and
// replacement, one shared table per database, and the refusal of sizes below one.
Uuid newDatabase() {
    Uuid id;
    id.generate();
    return id;
}

std::vector<int64_t> encoded(ProcessConnection& table) {
    Stream stream;
    EncodedOutputStream out(&stream);
    table.encodeNodes(out);
    unsigned char* flat = stream.flatten();
    EncodedInputStream in(flat, stream.getLength());
    std::vector<int64_t> values;
    // Values are decoded until nothing remains, each taken as an int64, so an empty table yields
    // just its count, {0}.
    while (in.remaining() > 0) {
        in.decode();
        values.push_back(in.int64Value);
    }
    std::free(flat);
    return values;
}

TEST(LastCommitTable, SlotsAreNodeModuloSizeAndANewNodeReplacesAnOlderOne) {
    ProcessConnection* table = ProcessConnection::attach(newDatabase(), 128);
    EXPECT_EQ((std::vector<int64_t>{0}), encoded(*table));

    table->setLastCommit(10, 5, 100);
    table->setLastCommit(8, 133, 90);  // same slot, other node: replaces
    table->setLastCommit(9, 133, 80);  // same node, older sequence: ignored
    table->setLastCommit(3, 2, 7);
    table->setLastCommit(4, -1, 5);  // slot of 0xFFFFFFFF % 128 = 127
    // After the count 3, entries come out in slot order 2, 5, 127, each as node, first argument,
    // third argument. Node 5 is gone, and node 133 keeps 90 over 80.
    EXPECT_EQ((std::vector<int64_t>{3, 2, 3, 7, 133, 8, 90, -1, 4, 5}), encoded(*table));
}

TEST(LastCommitTable, OneTablePerDatabaseWhoseSizeIsFixedByTheFirst) {
    Uuid database = newDatabase();
    ProcessConnection* first = ProcessConnection::attach(database, 16);
    EXPECT_EQ(first, ProcessConnection::attach(database, 512));
    EXPECT_EQ(16, first->getEntryCount());
    EXPECT_NE(first, ProcessConnection::attach(newDatabase(), 16));
}

TEST(LastCommitTable, SizesBelowOneAreRefused) {
    for (int size : {0, -1}) {
        if (auto caught = catchSqlError([&] { ProcessConnection::attach(newDatabase(), size); })) {
            // Both sizes must throw code -7; a size that does not throw fails the test under its
            // value.
            EXPECT_EQ(-7, caught->code);
        } else {
            ADD_FAILURE() << size;
        }
    }
}

}  // namespace
