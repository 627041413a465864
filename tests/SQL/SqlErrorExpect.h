// Runs a callable that must throw SQLEngine::SQLError and returns the error.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Foundation/SQLError.h"

struct CaughtSqlError {
    int code = 0;
    std::string message;
};

// Runs the callable and returns the code and text of a thrown SQLError; a normal return gives
// nullopt, and any other exception passes through.
template <typename Callable>
std::optional<CaughtSqlError> catchSqlError(Callable&& callable)
{
    try {
        callable();
    } catch (const SQLEngine::SQLError& error) {
        return CaughtSqlError{error.getSqlcode(), error.getText()};
    }
    return std::nullopt;
}

// If no error was thrown, the ASSERT returns from the enclosing test function, so the code and
// message are checked only when an error was caught; do-while(0) makes the macro a single
// statement.
#define EXPECT_SQL_ERROR(statement, expectedCode, expectedMessage)                                                     \
    do {                                                                                                               \
        auto caught = catchSqlError([&] { statement; });                                                               \
        ASSERT_TRUE(caught.has_value()) << "no SQL error from " #statement;                                            \
        EXPECT_EQ(caught->code, (expectedCode));                                                                       \
        EXPECT_EQ(caught->message, std::string(expectedMessage));                                                      \
    } while (0)
