#pragma once
// A logged-in connection to a fresh test peer, the transcript's text of
// request values, and the check of an expected SQL error.
#include <gtest/gtest.h>

#include <string>

#include "../Remote/Connection/PeerFixture.h"
#include "Foundation/SQLError.h"
#include "Kelvo/Connection.h"
#include "Remote/RemConnection.h"
#include "Support/SqlErrorExpect.h"

inline RemConnection* login(const PeerProcess& peer) {
    return static_cast<RemConnection*>(Kelvo::Connection::create(
        peer.connectString().c_str(), "scott", "tiger", 1, "schema", "APP"));
}

// The transcript's text of consecutive integer items, and of a text item.
inline std::string int32Items(std::initializer_list<int> values) {
    std::string text;
    for (int value : values)
        text += (text.empty() ? "" : ", ") + std::string("{\"type\": \"Int32\", \"value\": ") +
                std::to_string(value) + "}";
    return text;
}

inline std::string utf8Item(const std::string& value) {
    return "{\"type\": \"Utf8\", \"value\": \"" + value + "\"}";
}

// The call throws SQLError with this code and text.
template <typename Call>
void expectSqlError(int code, const std::string& text, Call call) {
    if (auto caught = catchSqlError([&] { call(); })) {
        EXPECT_EQ(code, caught->code);
        EXPECT_EQ(text, caught->text());
    } else {
        ADD_FAILURE() << "no error, expected " << code << " " << text;
    }
}
