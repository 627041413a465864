#pragma once
// One catalogue query of the SHOW commands: prepared on the connection, its
// parameters set as texts in order (null stays a null text), run at once.
// The result set and the statement are closed and released when it goes.

#include <cstdint>
#include <initializer_list>

#include "Foundation/RefPtr.h"
#include "Kelvo/PreparedStatement.h"
#include "Kelvo/ResultSet.h"

namespace Kelvo {
class Connection;
}  // namespace Kelvo

class ShowQuery {
public:
    ShowQuery(Kelvo::Connection* connection, const char* sql,
              std::initializer_list<const char*> parameters = {});
    ~ShowQuery();
    ShowQuery(const ShowQuery&) = delete;
    ShowQuery& operator=(const ShowQuery&) = delete;

    bool next();
    // Column texts by number from 1; "" for a null.
    const char* text(int column);
    bool isNull(int column);
    int32_t getInt(int column);
    int64_t getLong(int column);

private:
    // The last release closes each object on the server as well; the result
    // set goes first.
    RefPtr<Kelvo::PreparedStatement> statement;
    RefPtr<Kelvo::ResultSet> resultSet;
};
