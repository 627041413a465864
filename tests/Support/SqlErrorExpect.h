// The one way tests catch an SQL error: run a callable, get back what the
// SQLEngine::SQLError it threw carried (or nothing when it threw none).
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Foundation/SQLError.h"

struct CaughtSqlError {
    int code = 0;          // getSqlcode()
    std::string message;   // getText()
    std::string sqlState;  // getSQLState()

    const char* text() const { return message.c_str(); }
};

template <typename Callable>
std::optional<CaughtSqlError> catchSqlError(Callable&& callable) {
    try {
        callable();
    } catch (const SQLEngine::SQLError& error) {
        return CaughtSqlError{error.getSqlcode(), error.getText(), error.getSQLState()};
    }
    return std::nullopt;
}

// "error <code>: <text>", the form the parser tree tables write a rejection in.
inline std::string errorReport(const CaughtSqlError& error) {
    return "error " + std::to_string(error.code) + ": " + error.message;
}

#define EXPECT_SQL_ERROR(statement, expectedCode, expectedMessage) \
    do { \
        auto caught = catchSqlError([&] { statement; }); \
        ASSERT_TRUE(caught.has_value()) << "no SQL error from " #statement; \
        EXPECT_EQ(caught->code, (expectedCode)); \
        EXPECT_EQ(caught->message, std::string(expectedMessage)); \
    } while (0)
