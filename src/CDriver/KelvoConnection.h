#pragma once
// The private state of a C connection and the operations the other handles
// of the library call on it: request exchanges under the connection's lock,
// last commits, and its converter, session time zone and protocol version.

#include <cstdint>
#include <memory>
#include <vector>

#include "CDriver/KelvoRemI18n.h"
#include "CDriver/KelvoRemMessage.h"
#include "Foundation/StringClass.h"
#include "Foundation/SyncObject.h"
#include "Foundation/Uuid.h"
#include "Platform/Socket.h"
#include "kelclient.h"

class ConnectRequest;
class CryptoSocket;
class ProcessConnection;
class SQLContext;
class TLSContext;
struct Kelvo_RemI18n;
struct Kelvo_RemMessage;

// Frees a database-metadata handle of the connection (null: nothing).
void _Kelvo_DatabaseMetaData_free(Kelvo_DatabaseMetaData* metaData) noexcept;

struct Kelvo_ConnectionState {
    int32_t protocolVersion = 0;             // the engine's, from the open reply; 0 until then
    std::unique_ptr<TLSContext> tlsContext;  // client context; never switched on, so logins use SRP
    std::unique_ptr<CryptoSocket, SocketCloser> socket;  // the engine socket; null while unopened
    String connectString;                    // the piece of the last open attempt; null before
    SyncObject lock;                         // serialises an open attempt and every exchange
    std::unique_ptr<Kelvo_Options, decltype(&Kelvo_Options_free)> options{
        nullptr, &Kelvo_Options_free};  // the last attempt's options, without any password
    std::unique_ptr<Kelvo_DatabaseMetaData, decltype(&_Kelvo_DatabaseMetaData_free)> metaData{
        nullptr, &_Kelvo_DatabaseMetaData_free};  // made by the first getMetaData
    ProcessConnection* lastCommits =
        nullptr;                             // the process-wide table of the database, after login
    String user;                             // the "user" option of the last attempt
    int32_t engineOpaqueValue = 0;           // open reply, version 15 on; kept, not used
    int32_t effectiveVersion = 0;            // open reply, version 16 on; kept, not used
    std::unique_ptr<Kelvo_RemI18n, decltype(&_Kelvo_RemI18n_free)> converter{
        nullptr, &_Kelvo_RemI18n_free};  // UTF-8 or locale mode
    bool authenticating = false;             // set just before the login proof request
    std::unique_ptr<SQLContext> sqlContext;  // the session's time zone for dates and times
    int32_t lastCommitsOpaqueValue = -1;     // open reply, version 17 on; kept, not used
    Uuid databaseId;                         // from the open reply
    std::vector<Kelvo_Statement*> statements;  // owning an engine statement, in creation order
    std::vector<Kelvo_ResultSet*> resultSets;  // made on this connection, in creation order

    Kelvo_ConnectionState();
    ~Kelvo_ConnectionState();
    // Closes and destroys the engine socket, if any, whatever closing throws.
    void dropSocket() noexcept;
};

Kelvo_ConnectionState* _Kelvo_Connection_state(Kelvo_Connection* connection) noexcept;
Kelvo_RemI18n* _Kelvo_Connection_getConverter(Kelvo_Connection* connection) noexcept;
SQLContext* _Kelvo_Connection_getSQLContext(Kelvo_Connection* connection) noexcept;

// Sends the request and reads its reply: 0, the reply's error code (its
// message and SQLSTATE recorded), or the status of an exception. With
// releaseOnFailure the message is released on every failure.
int32_t _Kelvo_Connection_sendAndReceive(Kelvo_Connection* connection, Kelvo_Statement* statement,
                                         Kelvo_RemMessage* message, bool releaseOnFailure) noexcept;
// Fills the request (released if filling throws) and exchanges it: 0 with
// the reply held by `reply`, or the failure status with the request released.
template <typename Fill>
int32_t _Kelvo_Connection_request(Kelvo_Connection* connection, Kelvo_Statement* statement,
                                  Kelvo_RemMessage* request, Kelvo_RemMessageHolder& reply,
                                  Fill&& fill) {
    Kelvo_RemMessageHolder holder = _Kelvo_RemMessage_hold(request);
    fill(request);
    int32_t status =
        _Kelvo_Connection_sendAndReceive(connection, statement, holder.release(), true);
    if (status == 0)
        reply = _Kelvo_RemMessage_hold(request);
    return status;
}
// Sends without reading a reply; never releases the message.
int32_t _Kelvo_Connection_sendAsync(Kelvo_Connection* connection,
                                    Kelvo_RemMessage* message) noexcept;
int32_t _Kelvo_Connection_setLastCommit(Kelvo_Connection* connection, int64_t txnId, int32_t nodeId,
                                        int64_t commitSequence);
int32_t _Kelvo_Connection_encodeCommitInfo(Kelvo_Connection* connection, Kelvo_RemMessage* message);

// A result set from a reply that begins with its handle number and column
// names (null for a negative number: no result set), or an empty one; both
// are tracked until freed or until the connection closes.
Kelvo_ResultSet* _Kelvo_Connection_makeResultSet(Kelvo_Connection* connection,
                                                 Kelvo_RemMessage* reply);
Kelvo_ResultSet* _Kelvo_Connection_emptyResultSet(Kelvo_Connection* connection);
void _Kelvo_Connection_forgetResultSet(Kelvo_Connection* connection,
                                       Kelvo_ResultSet* resultSet) noexcept;
// Statements that own an engine statement, listed once.
void _Kelvo_Connection_addStatement(Kelvo_Connection* connection, Kelvo_Statement* statement);
void _Kelvo_Connection_forgetStatement(Kelvo_Connection* connection,
                                       Kelvo_Statement* statement) noexcept;

// Operation 5 of the broker request: the C library keeps no connection
// info, so it records SqlCode::NotImplemented (blaming no handle) and gives null.
void* _Kelvo_Connect_getConnectionInfo(const ConnectRequest* request) noexcept;

// The open operation (operation 12).
int32_t _Kelvo_Connection_openDatabase(Kelvo_Connection* self, const char* connectString,
                                       const char* user, const char* password,
                                       Kelvo_Options* options);
