#include "ShowQuery.h"

#include "Foundation/SQLError.h"

ShowQuery::ShowQuery(Kelvo::Connection*, const char*, std::initializer_list<const char*>) {
    throw SQLEngine::SQLError(-2, "Connection::prepareStatement is not implemented");
}

ShowQuery::~ShowQuery() = default;
bool ShowQuery::next() { return false; }
const char* ShowQuery::text(int) { return ""; }
bool ShowQuery::isNull(int) { return true; }
int32_t ShowQuery::getInt(int) { return 0; }
int64_t ShowQuery::getLong(int) { return 0; }
