// Client-held large objects: content in a stream, lengths and reads
// through the client interface, building one family from the other, and
// loading on first need.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Foundation/Exception.h"
#include "Foundation/SQLError.h"
#include "Types/SQLBlob.h"
#include "Types/Value.h"

namespace {

TEST(Lob, CharacterLobReadsItsBytes) {
    auto* clob = new StreamAsciiBlob(5, "hello", true);
    Kelvo::Blob* api = clob;
    EXPECT_EQ(api->length(), 5);
    char buffer[8] = {};
    // The zeroed eight-byte buffer supplies the terminator that EXPECT_STREQ needs after the five
    // bytes read.
    EXPECT_EQ(clob->getBytes(uint64_t{0}, uint64_t{5}, buffer), 5u);
    EXPECT_STREQ(buffer, "hello");
    // A read that starts exactly at the end returns 0 bytes instead of throwing.
    EXPECT_EQ(clob->getBytes(uint64_t{5}, uint64_t{3}, buffer), 0u);
    // Arguments beyond 32 bits are refused before the stream is asked.
    try {
        // 4294967296 is 2^32, the smallest value that does not fit in uint32, so it must raise
        // kind 26.
        clob->getPointer(uint64_t{4294967296});
        ADD_FAILURE();
    } catch (const PlatformException& e) {
        EXPECT_EQ(e.getKind(), 26);
        EXPECT_STREQ(e.getMessage(), "Overflow while converting size_t to uint32");
    }
    // The character family offers no reads through the client interface.
    EXPECT_THROW(api->getBytes(0, 5, buffer), SQLEngine::SQLError);
    // Blobs are freed through release, not delete.
    api->release();
}

TEST(Lob, FamiliesBuiltFromEachOtherShareOrCopy) {
    char source[] = "abc";
    auto* clob = new StreamAsciiBlob(3, source, false);  // refers to source
    clob->reference = 42;
    // Built with false, the new blob keeps clob's reference and its storage, as the pointer checks
    // below show; built with true, it gets a buffer of its own.
    auto* shared = new StreamBinaryBlob(clob, false);
    auto* copied = new StreamBinaryBlob(clob, true);
    EXPECT_EQ(shared->reference, 42);
    EXPECT_EQ(shared->getPointer(0), reinterpret_cast<unsigned char*>(source));
    EXPECT_NE(copied->getPointer(0), reinterpret_cast<unsigned char*>(source));
    char out[4] = {};
    copied->getBytes(0, 3, out);
    EXPECT_STREQ(out, "abc");
    try {
        // A negative offset fails with the same kind 26 as the oversized argument above.
        copied->getBytes(-1, 1, out);
        ADD_FAILURE();
    } catch (const PlatformException& e) {
        EXPECT_EQ(e.getKind(), 26);
    }
    // The append grows only the copy's own buffer, from 3 to 4 bytes, and the blob built back from
    // it carries all 4.
    copied->appendByte('d');
    EXPECT_EQ(copied->length(), 4);
    auto* back = new StreamAsciiBlob(copied, true);
    EXPECT_EQ(back->length(), 4);
    for (Kelvo::Blob* lob : std::initializer_list<Kelvo::Blob*>{back, copied, shared, clob})
        lob->release();
}

TEST(Lob, ValuesHoldOneReference) {
    auto* blob = new StreamBinaryBlob(2, "\x01\x02", true);
    {
        Value a, b;
        a.setBlobObject(blob);
        b.assign(a);
        // The count of 3 is the test's own reference plus one for each Value.
        EXPECT_EQ(blob->referenceCount(), 3);
        // Setting the object the Value already holds leaves the count at 3.
        a.setBlobObject(blob);  // the same object again keeps it alive
        EXPECT_EQ(blob->referenceCount(), 3);
    }
    // Both Values release their references at the end of the scope, which leaves only the test's.
    EXPECT_EQ(blob->referenceCount(), 1);
    blob->release();
}

class CountingLazyBlob : public LazyBinaryBlob {
public:
    CountingLazyBlob() : LazyBinaryBlob(-1, 0) {}
    int loads = 0;
    int failuresLeft = 1;

protected:
    // The first call throws kind 6; the second supplies the content "xyz".
    void load(uint64_t, uint64_t, void*) override {
        ++loads;
        if (failuresLeft-- > 0)
            throw PlatformException(6, "not yet");
        BinaryBlob::append(3, "xyz");
    }
};

TEST(Lob, LazyContentLoadsOnceAfterAFailure) {
    auto* lazy = new CountingLazyBlob();
    EXPECT_THROW(lazy->length(), PlatformException);
    EXPECT_EQ(lazy->length(), 3);
    char out[3];
    lazy->getBytes(0, 3, out);
    lazy->getContiguousLength(0);
    EXPECT_EQ(std::memcmp(out, "xyz", 3), 0);
    // The failed call and the successful one make 2 loads; getBytes and getContiguousLength add
    // none.
    EXPECT_EQ(lazy->loads, 2);
    lazy->release();
}

}  // namespace
