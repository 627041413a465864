// Counts and parameter numbers in replies are the engine's word: a broken or
// hostile reply gives a clean SQL error before anything is allocated for it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Foundation/SQLError.h"
#include "Foundation/StackStream.h"
#include "Remote/RemCallableStatement.h"
#include "Remote/RemEncodedStream.h"
#include "Remote/RemMessage.h"
#include "Remote/RemParameterMetaData.h"
#include "Support/StatementPeer.h"

using SQLEngine::SQLError;

namespace {

// A received reply made of the integers given.
struct Reply {
    // Encodes each integer into a stack stream, then copies the encoded bytes into the Reply's own
    // vector and points the message at that copy, so the message stays readable only while this
    // Reply lives.
    explicit Reply(std::initializer_list<int64_t> values) {
        StackStream stream;
        RemEncodedStream out(&stream);
        for (int64_t value : values)
            out.encodeInt(value, 0);
        bytes.resize(stream.getLength());
        stream.getBytes(0, bytes.size(), bytes.data());
        // Done last, after the resize, so the buffer the message points at does not move; the
        // vector must not be changed afterwards.
        message.setBuffer(bytes.data(), bytes.size());
    }
    std::vector<unsigned char> bytes;
    RemMessage message{nullptr, 24, 0};
};

}  // namespace

TEST(PreparedWireInput, CountsAreBoundedByTheReply) {
    struct Case {
        std::initializer_list<int64_t> values;
        const char* text;
    };
    // Each reply's first integer is a description count larger than the bytes left after it can
    // hold, including a negative count and one beyond 32 bits.
    const Case cases[] = {
        {{-1}, "Invalid data stream: -1 parameter descriptions in a reply of 0 bytes"},
        {{2000000000, 1, 2, 3, 4},
         "Invalid data stream: 2000000000 parameter descriptions in a reply of 4 bytes"},
        {{INT64_C(4294967297), 1, 2, 3, 4},
         "Invalid data stream: 4294967297 parameter descriptions in a reply of 4 bytes"},
        {{2, 1, 2, 3, 4}, "Invalid data stream: 2 parameter descriptions in a reply of 4 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Reply reply(c.values);
        // Construction must fail with -36 and this exact text, reporting the count and the bytes
        // left in the reply.
        expectSqlError(-36, c.text, [&] { RemParameterMetaData(nullptr, reply.message); });
    }
    // One description follows the count; the checks below read 1, 4, 10 and 12 back as nullable,
    // scale, precision and type.
    Reply good({1, 1, 4, 10, 12});
    RemParameterMetaData description(nullptr, good.message);
    EXPECT_EQ(1, description.getParameterCount());
    EXPECT_EQ(12, description.getParameterType(1));
    EXPECT_EQ(10, description.getPrecision(1));
    EXPECT_EQ(4, description.getScale(1));
    EXPECT_TRUE(description.isNullable(1));
}

TEST(PreparedWireInput, OutputsAreBoundedByTheRegistrations) {
    auto* call = new RemCallableStatement(nullptr, 1, 2);
    call->setParameterMode(1, 4, String("TOTAL"));
    call->registerOutParameter(1, 4);
    struct Case {
        std::initializer_list<int64_t> values;
        int code;
        const char* text;
    };
    // The reply numbers parameters from zero and the message reports them plus one: 2 gives 3, -1
    // gives 0, and INT32_MAX gives 2147483648 without wrapping.
    const Case cases[] = {
        {{2, 0, 5, 0, 6}, -36, "Invalid data stream: 2 output parameters for 1 registered"},
        {{INT64_C(-4294967295)},
         -36,
         "Invalid data stream: -4294967295 output parameters for 1 registered"},
        {{1, 2, 5}, -5, "invalid parameter number (3) for PreparedStatement"},
        {{1, -1, 5}, -5, "invalid parameter number (0) for PreparedStatement"},
        {{1, INT32_MAX, 5}, -5, "invalid parameter number (2147483648) for PreparedStatement"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Reply reply(c.values);
        expectSqlError(c.code, c.text, [&] { call->readOutputs(reply.message); });
    }
    {
        // One output at reply index 0, so parameter 1, with the value 7.
        Reply reply({1, 0, 7});
        call->readOutputs(reply.message);
    }
    // The value was copied out of the reply, which is gone.
    EXPECT_EQ(7, call->getInt(1));
    EXPECT_FALSE(call->wasNull());
    // The statement's own check uses the CallableStatement wording, unlike the reply check above.
    expectSqlError(-5, "invalid parameter number (3) for CallableStatement",
                   [&] { call->setParameterMode(3, 1, String()); });
    call->release();
}
