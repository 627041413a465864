// ShowQuery: one prepared catalogue query of the SHOW commands and its rows.
#include "KelSQL/ShowQuery.h"

#include "Kelvo/Connection.h"
#include "Kelvo/PreparedStatement.h"
#include "Kelvo/ResultSet.h"

// Parameters are numbered from 1 in the order given, and the query runs as soon as they are set,
// so the first next() already reads a row.
ShowQuery::ShowQuery(Kelvo::Connection* connection, const char* sql,
                     std::initializer_list<const char*> parameters) {
    statement = RefPtr<Kelvo::PreparedStatement>::adopt(connection->prepareStatement(sql));
    int index = 1;
    for (const char* parameter : parameters)
        statement->setString(index++, parameter);
    resultSet = RefPtr<Kelvo::ResultSet>::adopt(statement->executeQuery());
}

ShowQuery::~ShowQuery() = default;

bool ShowQuery::next() {
    return resultSet->next();
}

const char* ShowQuery::text(int column) {
    const char* value = resultSet->getString(column);
    // A null pointer and a value flagged null both read as "", so callers can print the text
    // without checking it.
    return value && !resultSet->wasNull() ? value : "";
}

bool ShowQuery::isNull(int column) {
    // wasNull reports on the last column read, so the column is fetched first and its text
    // dropped.
    resultSet->getString(column);
    return resultSet->wasNull();
}

int32_t ShowQuery::getInt(int column) {
    return resultSet->getInt(column);
}
int64_t ShowQuery::getLong(int column) {
    return resultSet->getLong(column);
}
