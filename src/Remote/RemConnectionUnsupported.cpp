// Members of the connection interface that this library does not offer.
#include "Foundation/SQLError.h"
#include "Remote/RemConnection.h"

// Always throws an SQLError with the NotImplemented code; for "nativeSQL" the text reads
// "Connection::nativeSQL is not implemented". The members below depend on control never coming
// back from this call, since none of them returns a value of its own.
void RemConnection::notImplemented(const char* name) {
    throw SQLEngine::SQLError(SqlCode::NotImplemented, "Connection::%s is not implemented", name);
}

// Only the argument-free createStatement reaches the engine; these variants with extra integer
// arguments refuse.
Kelvo::Statement* RemConnection::createStatement(int, int) {
    notImplemented("createStatement");
}
Kelvo::Statement* RemConnection::createStatement(int, int, int) {
    notImplemented("createStatement");
}
// The prepareStatement and prepareCall variants in this group refuse, whatever their arguments.
Kelvo::PreparedStatement* RemConnection::prepareStatement(const char*, int, int) {
    notImplemented("prepareStatement");
}
Kelvo::PreparedStatement* RemConnection::prepareStatement(const char*, int, int, int) {
    notImplemented("prepareStatement");
}
Kelvo::CallableStatement* RemConnection::prepareCall(const char*, int, int) {
    notImplemented("prepareCall");
}
Kelvo::CallableStatement* RemConnection::prepareCall(const char*, int, int, int) {
    notImplemented("prepareCall");
}
const char* RemConnection::nativeSQL(const char*) {
    notImplemented("nativeSQL");
}
// Savepoints are refused throughout: setSavepoint, releaseSavepoint and this rollback overload all
// throw, so setSavepoint never produces a savepoint that could be passed back in.
void RemConnection::rollback(Kelvo::Savepoint*) {
    notImplemented("rollback");
}
// Throws rather than answering, so a caller checking for a closed connection gets an error either
// way.
bool RemConnection::isClosed() {
    notImplemented("isClosed");
}
void RemConnection::setCatalog(const char*) {
    notImplemented("setCatalog");
}
// Both warning members throw, so there is no warning chain to read or clear.
Kelvo::SQLWarning* RemConnection::getWarnings() {
    notImplemented("getWarnings");
}
void RemConnection::clearWarnings() {
    notImplemented("clearWarnings");
}
void RemConnection::setHoldability(int) {
    notImplemented("setHoldability");
}
int RemConnection::getHoldability() {
    notImplemented("getHoldability");
}
Kelvo::Savepoint* RemConnection::setSavepoint() {
    notImplemented("setSavepoint");
}
Kelvo::Savepoint* RemConnection::setSavepoint(const char*) {
    notImplemented("setSavepoint");
}
void RemConnection::releaseSavepoint(Kelvo::Savepoint*) {
    notImplemented("releaseSavepoint");
}
// Refuses whatever timeout is given, without contacting the engine.
bool RemConnection::isValid(int) {
    notImplemented("isValid");
}
// Both client-info setters and both getters throw, whether given one name or a Properties object.
void RemConnection::setClientInfo(const char*, const char*) {
    notImplemented("setClientInfo");
}
void RemConnection::setClientInfo(Kelvo::Properties*) {
    notImplemented("setClientInfo");
}
const char* RemConnection::getClientInfo(const char*) {
    notImplemented("getClientInfo");
}
Kelvo::Properties* RemConnection::getClientInfo() {
    notImplemented("getClientInfo");
}
void RemConnection::setSchema(const char*) {
    notImplemented("setSchema");
}
int RemConnection::getNetworkTimeout() {
    notImplemented("getNetworkTimeout");
}
void RemConnection::prepareTransaction() {
    notImplemented("prepareTransaction");
}
bool RemConnection::hasRole(const char*) {
    notImplemented("hasRole");
}
void RemConnection::validate(const char*) {
    notImplemented("validate");
}
void RemConnection::addLogListener(int, Kelvo::LogListener*) {
    notImplemented("addLogListener");
}
void RemConnection::deleteLogListener(Kelvo::LogListener*) {
    notImplemented("deleteLogListener");
}
void RemConnection::setAttribute(const char*, const char*) {
    notImplemented("setAttribute");
}
// The engine-level operations from here to debugRequest take no arguments and refuse like the
// rest.
void RemConnection::genHTML() {
    notImplemented("genHTML");
}
void RemConnection::createDatabase() {
    notImplemented("createDatabase");
}
void RemConnection::initiateService() {
    notImplemented("initiateService");
}
void RemConnection::serverOperation() {
    notImplemented("serverOperation");
}
void RemConnection::attachDebugger() {
    notImplemented("attachDebugger");
}
void RemConnection::debugRequest() {
    notImplemented("debugRequest");
}
// Limits can neither be read nor set: both members throw for any limit code.
int RemConnection::getLimit(int) {
    notImplemented("getLimit");
}
void RemConnection::setLimit(int, int) {
    notImplemented("setLimit");
}
