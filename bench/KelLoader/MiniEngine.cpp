// kelvo_mini_engine: a loopback broker and engine that serve exactly what a
// bulk load needs, so kelloader's wall time can be measured without a real
// database behind it. It logs in by SRP, prepares statements, counts and
// discards the rows of every batch, and answers a query on a table named
// gen_<columns>_<rows> with generated text rows, and one on typed_<rows> with
// rows of six typed columns (those of bench/KelSQL/print_bench.py), prepared
// or as plain statements (what kelsql sends). Everything else is refused with
// an error reply. For benchmarks only: no storage, no transactions; dates are
// midnights UTC.
//
//   kelvo_mini_engine --database NAME --user NAME:PASSWORD [--ciphers LIST]
//                     [--port-file FILE]
//
// When listening it prints one JSON line with the broker's port (and writes
// it to --port-file). SIGTERM or SIGINT stops it; it then prints the rows it
// counted and its own CPU time on standard error.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "Encoding/EncodedInputStream.h"
#include "Encoding/EncodedOutputStream.h"
#include "Foundation/Exception.h"
#include "Foundation/StackStream.h"
#include "Platform/CryptoSocket.h"
#include "Remote/Protocol.h"
#include "TransformLib/RemotePassword.h"

namespace {

using namespace Protocol;

// Highest version this engine answers with; login lowers it to the client's version and never goes
// below 1.
constexpr int ProtocolVersion = ClientProtocolVersion;
// Type codes sent in column descriptions; columnDescriptions also maps each one to a type name,
// and any other code becomes varchar.
constexpr int VarcharType = 12;
constexpr int IntegerType = 4;
constexpr int BigintType = -5;
constexpr int DecimalType = 3;
constexpr int DoubleType = 8;
constexpr int DateType = 91;
// The check runs before each row, so a reply can pass this limit by up to one row; it is ignored
// when a fetch size is set.
constexpr size_t ReplyBytes = 64 * 1024;  // a result reply stops after this many bytes of rows

// Command-line settings, read once in main and shared by reference with the broker and every
// connection; nothing writes them after the threads start.
struct Settings {
    std::string database = "bench";
    std::string account;  // upper-cased user name
    std::string password;
    std::string ciphers = "AES-256-CTR";
    // Text the client must send in its Authenticate request once encryption is on; login rejects
    // any other text.
    std::string proofText = "KelvoSRP";
    std::string portFile;
};

// Totals across all connection threads, hence atomic; main prints both on stop. rowsCounted grows
// per accepted batch, and rowsGenerated grows when a result has been sent to its end.
std::atomic<uint64_t> rowsCounted{0};
std::atomic<uint64_t> rowsGenerated{0};

// Thrown for a bad or unsupported request; inside serve it becomes an error reply and the
// connection stays open, while anywhere else it ends the connection.
struct Failure {
    int code;
    std::string message;
};

// Reads request arguments in order.
class Args {
public:
    Args(const uint8_t* data, uint64_t length) : in(data, length) {}
    // Accepts the Int32, Int64 and Scaled encodings and returns the decoder's 64-bit value; any
    // other encoding is a Failure with code -36.
    int64_t integer() {
        EsType type = in.decode();
        if (type != EsType::Int32 && type != EsType::Int64 && type != EsType::Scaled)
            throw Failure{-36, "expected an integer"};
        return in.int64Value;
    }
    // A Null decodes to an empty string; the bytes are copied out, so the result stays valid after
    // the frame is freed.
    std::string text() {
        EsType type = in.decode();
        if (type == EsType::Null)
            return {};
        if (type != EsType::Utf8)
            throw Failure{-36, "expected a text"};
        return std::string(reinterpret_cast<const char*>(in.data), in.length);
    }
    // Decodes and drops one value of any type, used for parameter values the engine ignores.
    void skip() { in.decode(); }
    EncodedInputStream in;
};

class Reply {
public:
    // Everything encoded lands in the stack stream buffer, and send writes that buffer out whole.
    Reply() : out(&buffer) {}
    Reply& integer(int64_t value) {
        out.encodeInt(value, 0);
        return *this;
    }
    Reply& text(const std::string& value) {
        out.encodeString(value.size(), value.data());
        return *this;
    }
    Reply& opaque(const String& value) {
        out.encodeOpaque(value.length(), value.getString());
        return *this;
    }
    // A boolean goes out as a single byte: 2 for true, 3 for false.
    Reply& boolean(bool value) {
        out.writeByte(value ? 2 : 3);
        return *this;
    }
    StackStream buffer;
    EncodedOutputStream out;
};

// The shape of a generated result: columns of text, or the typed ones.
struct Shape {
    int columns = 0;  // > 0 for a query
    int64_t rows = 0;
    bool typed = false;
};

// A statement: its parameter count, and for a generated query its shape.
// A plain statement holds the shape of the result its last execution made
// until the client asks for that result.
struct Prepared {
    int parameters = 0;
    Shape shape;
    // Fetch size set on the statement, copied into each result the statement creates.
    int fetchSize = 0;
    Shape pending;
};

// A generated result being handed out reply by reply.
struct Result {
    Shape shape;
    // Zero-based index of the next row to send; rows stops when it reaches shape.rows.
    int64_t next = 0;
    // Rows per reply when positive; zero or less falls back to the ReplyBytes limit.
    int fetchSize = 0;
};

// The typed columns: name, type, precision, scale, display size.
struct TypedColumn {
    const char* name;
    int type;
    int precision;
    int scale;
    int displaySize;
};
// Indexed by column number minus one, in the same order in which typedRow encodes the values.
constexpr TypedColumn TypedColumns[] = {
    {"ID", IntegerType, 10, 0, 11},      {"BIG", BigintType, 19, 0, 20},
    {"NAME", VarcharType, 40, 0, 40},    {"AMOUNT", DecimalType, 12, 2, 14},
    {"RATIO", DoubleType, 15, 0, 23},    {"DAY", DateType, 10, 0, 10},
};
// Must equal the number of TypedColumns entries, since typed shapes report it as their column
// count.
constexpr int TypedColumnCount = 6;

// Counts the '?' characters outside quoted spans; a span opens with ' or " and closes only at the
// same character. For INSERT INTO t VALUES (?, 'a?', ?) the result is 2.
int countMarkers(const std::string& sql) {
    int count = 0;
    char quote = 0;
    for (char c : sql) {
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '?') {
            ++count;
        }
    }
    return count;
}

// gen_<columns>_<rows> or typed_<rows> anywhere in a SELECT names the
// generated result.
bool generatedShape(const std::string& sql, Shape* shape) {
    // Matching works on a lower-cased copy, so GEN_3_10 and gen_3_10 name the same result.
    std::string lower(sql);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Leading blanks and opening parentheses are skipped before the select check, so (SELECT ...)
    // also counts as a query.
    size_t start = lower.find_first_not_of(" \t\r\n(");
    if (start == std::string::npos || lower.compare(start, 6, "select") != 0)
        return false;
    long long r = 0;
    // Only the first typed_ is tried; if no number follows it, the search moves on to gen_.
    size_t at = lower.find("typed_");
    if (at != std::string::npos && std::sscanf(lower.c_str() + at, "typed_%lld", &r) == 1 &&
        r >= 0) {
        *shape = Shape{TypedColumnCount, r, true};
        return true;
    }
    // SELECT * FROM gen_5_1000 gives 5 text columns and 1000 rows; a missing row count, zero
    // columns or a negative count rejects the name.
    at = lower.find("gen_");
    int columns = 0;
    if (at == std::string::npos ||
        std::sscanf(lower.c_str() + at, "gen_%d_%lld", &columns, &r) != 2 || columns <= 0 ||
        r < 0)
        return false;
    *shape = Shape{columns, r, false};
    return true;
}

// Columns are numbered from 1: typed ones take their names from TypedColumns, and generated ones
// are named C1, C2 and so on.
std::string columnName(const Shape& shape, int c) {
    return shape.typed ? TypedColumns[c - 1].name : "C" + std::to_string(c);
}

void columnDescriptions(Reply& reply, const Shape& shape) {
    // After the column count, each column is sent as seven texts followed by five integers.
    reply.integer(shape.columns);
    for (int c = 1; c <= shape.columns; ++c) {
        std::string name = columnName(shape, c);
        TypedColumn column =
            shape.typed ? TypedColumns[c - 1] : TypedColumn{"", VarcharType, 40, 0, 40};
        static const char* const typeNames[] = {"varchar", "integer", "bigint",
                                                "decimal", "double",  "date"};
        // Picks the typeNames entry for the type code; a code not listed maps to varchar.
        int typeIndex = column.type == IntegerType   ? 1
                        : column.type == BigintType  ? 2
                        : column.type == DecimalType ? 3
                        : column.type == DoubleType  ? 4
                        : column.type == DateType    ? 5
                                                     : 0;
        for (const std::string& text : {std::string("BENCH"), std::string("USER"),
                                        std::string(shape.typed ? "TYPED" : "GEN"), name, name,
                                        name, std::string(typeNames[typeIndex])})
            reply.text(text);
        // type, display size, precision, scale, flags (searchable, case-sensitive, nullable)
        reply.integer(column.type)
            .integer(column.displaySize)
            .integer(column.precision)
            .integer(column.scale)
            .integer((1 << 1) | (1 << 3) | (1 << 9));
    }
}

// Row i (from 1) of the typed result, as print_bench.py's row(i) makes it.
void typedRow(Reply& reply, int64_t i) {
    static const char* const words[] = {"alpha", "bravo", "charlie", "delta",
                                        "echo",  "foxtrot", "golf"};
    constexpr int64_t FirstDay = 10957;  // 2000-01-01, in days since 1970-01-01
    char name[64];
    // For i = 1 the name is bravo-alpha-31; the first word changes every row and the second every
    // seven rows.
    int length = std::snprintf(name, sizeof name, "%s-%s-%lld", words[i % 7], words[(i / 7) % 7],
                               static_cast<long long>(i * 31 % 100000));
    reply.out.encodeInt(i, 0);
    // Every value depends only on i, so each run sends the same rows.
    reply.out.encodeInt((i * 2654435761LL) % (int64_t{1} << 48) - (int64_t{1} << 40), 0);
    reply.out.encodeString(static_cast<uint64_t>(length), name);
    // Sent with scale 2; for i = 1 the integer is -19992081, which stands for -199920.81.
    reply.out.encodeInt((i * 7919) % 100000000 - 20000000, 2);
    reply.out.encodeDouble(static_cast<double>(i) / 7.0);
    // The date is sent as the seconds of a midnight, moving one day per row and wrapping back
    // after 10000 days.
    reply.out.encodeScaledDate((FirstDay + i % 10000) * 86400, 0, nullptr);
}

// Rows of a generated result: text like the bench's files, "v<row>_<column>"
// padded to 10 characters.
void rows(Reply& reply, Result& result) {
    // The row number is formatted once per row; the engine's own cost should
    // stay well below the client's.
    char cell[48] = {'v'};
    // Rows put into this reply, compared against the fetch size when one is set.
    int64_t sent = 0;
    while (result.next < result.shape.rows) {
        // The limit is checked before each row, so a reply always ends on a whole row. Returning
        // here leaves out the end marker, and the client asks for the rest with Next.
        if (result.fetchSize > 0 ? sent >= result.fetchSize
                                 : reply.buffer.getLength() >= ReplyBytes)
            return;
        // A 1 comes before each row, and the 0 after the last row marks the end of the result.
        reply.integer(1);
        if (result.shape.typed) {
            typedRow(reply, result.next + 1);
            ++result.next;
            ++sent;
            continue;
        }
        // The row number is written once per row after the fixed 'v'; only the part after the
        // underscore is rewritten for each column.
        char* afterRow = std::to_chars(cell + 1, cell + 24, result.next).ptr;
        *afterRow++ = '_';
        for (int c = 1; c <= result.shape.columns; ++c) {
            char* end = std::to_chars(afterRow, cell + 36, c).ptr;
            // Short cells are padded with 'x' to 10 characters. For example, result.next 12 and
            // column 3 give v12_3xxxxx; longer cells are sent unpadded.
            while (end < cell + 10)
                *end++ = 'x';
            reply.out.encodeString(static_cast<uint64_t>(end - cell), cell);
        }
        ++result.next;
        ++sent;
    }
    // Reached only after the last row has been written, so the full row count of the result is
    // added here.
    rowsGenerated += static_cast<uint64_t>(result.shape.rows);
    reply.integer(0);
}

class Connection {
public:
    // Takes ownership of the accepted socket; the settings must outlive the connection.
    Connection(CryptoSocket* accepted, const Settings& served)
        : socket(accepted), settings(served) {}

    // Platform errors and Failures raised outside serve's own handling end the connection without
    // a reply, and the socket is then closed.
    void run() {
        try {
            readFrame();  // the Connect element; the broker already checked it
            if (!login())
                return;
            while (serve()) {
            }
        } catch (const PlatformException&) {
        } catch (const Failure&) {
        }
        socket->close();
    }

private:
    // The frame buffer is kept because Args decodes in place from it. Reading the next frame frees
    // the previous one, so an Args must not be used after the next readFrame.
    Args readFrame() {
        uint8_t* bytes = nullptr;
        uint64_t length = 0;
        socket->readMessage(&bytes, &length);
        frame.reset(bytes);
        return Args(bytes, length);
    }
    void send(Reply& reply) {
        socket->send(reply.buffer);
        socket->flushOutput();
    }
    void sendError(int code, const std::string& message) {
        Reply reply;
        // Error replies carry code, message and state: 28000 for code -13, HY000 for any other
        // code.
        reply.integer(code).text(message).text(code == -13 ? "28000" : "HY000");
        send(reply);
    }

    // Handles the open request and the SRP exchange. It checks the database and that a client key
    // was sent, negotiates the version and cipher, answers with the server key and salt, switches
    // encryption on, and then expects an Authenticate request holding the proof text. A false
    // result means an error reply was sent and the connection ends.
    bool login() {
        Args a = readFrame();
        if (a.integer() != OpenDatabase) {
            sendError(-5, "expected the open request");
            return false;
        }
        int64_t clientVersion = a.integer();
        std::string database = a.text();
        std::string offered = settings.ciphers;
        // Properties arrive as a count followed by name/value pairs; only ciphers is used, and it
        // replaces the configured list.
        for (int64_t n = a.integer(); n > 0; --n) {
            std::string name = a.text();
            std::string value = a.text();
            if (name == "ciphers")
                offered = value;
        }
        // The integer between the properties and the client key is read and ignored.
        a.integer();
        std::string clientKey = a.text();
        // Everything from '@' on is dropped, so test@host matches the database test.
        database = database.substr(0, database.find('@'));
        if (database != settings.database || clientKey.empty()) {
            sendError(database != settings.database ? -10 : -13, database != settings.database
                                                                     ? "database is not served here"
                                                                     : "Authentication failed");
            return false;
        }
        // For example, a client at version 0 is answered as version 1, and a client above
        // ProtocolVersion is answered with ProtocolVersion.
        version = static_cast<int>(
            std::min<int64_t>(ProtocolVersion, std::max<int64_t>(clientVersion, 1)));
        // The first cipher in the list is chosen: AES-256-CTR,None gives AES-256-CTR.
        std::string cipher = offered.substr(0, offered.find(','));

        RemotePassword srp;
        // Every login makes a new salt and verifier from the configured account and password.
        String salt = srp.generateSalt();
        String verifier =
            srp.computeVerifier(settings.account.c_str(), settings.password.c_str(), salt);
        String serverKey = srp.getServerKey(verifier);
        srp.computeServerSecret(clientKey.c_str(), verifier);
        // The cipher is set before the reply is built, since from version 23 the reply carries the
        // socket's outgoing and incoming IVs.
        socket->setCipher(cipher.c_str());

        Reply reply;
        // The fields after the salt depend on the negotiated version.
        reply.integer(0).integer(version).text(serverKey.getString()).text(salt.getString());
        if (version >= 23)
            reply.text(cipher).opaque(socket->getOutgoingIV()).opaque(socket->getIncomingIV());
        reply.out.writeByte(200);  // the database's UUID
        for (int i = 0; i < 16; ++i)
            reply.out.writeByte(static_cast<uint8_t>(0xB0 + i));
        if (version >= 15)
            reply.integer(0);
        if (version >= 16)
            reply.integer(0x00010000);
        if (version >= 17)
            reply.integer(0).integer(128);
        send(reply);
        // Encryption starts only after the key-exchange reply has gone out in plain form, so the
        // proof frame that follows is read encrypted.
        socket->enableOutgoingEncryption(srp);
        socket->enableIncomingEncryption();

        Args proof = readFrame();
        bool accepted = false;
        // A proof that fails to decode counts as a rejection and gets the authentication error,
        // instead of ending the connection at once.
        try {
            accepted = proof.integer() == Authenticate && proof.text() == settings.proofText;
        } catch (const PlatformException&) {
        } catch (const Failure&) {
        }
        if (!accepted) {
            sendError(-13, "Authentication failed");
            return false;
        }
        Reply ok;
        ok.integer(0);
        send(ok);
        // Encryption is switched off once the success reply has been sent, so all later requests
        // and replies are plain.
        socket->disableEncryption();
        return true;
    }

    // The client's last commits, sent with executions from version 17 on.
    void skipCommitInfo(Args& a) {
        // Before version 17, requests carry no commit list.
        if (version < 17)
            return;
        // Each entry is three integers, all ignored.
        for (int64_t n = a.integer(); n > 0; --n)
            a.integer(), a.integer(), a.integer();
    }

    // An unknown handle raises Failure -5, which serve answers with an error reply.
    Prepared& statement(int64_t handle) {
        auto found = statements.find(handle);
        if (found == statements.end())
            throw Failure{-5, "invalid statement handle " + std::to_string(handle)};
        return found->second;
    }
    Result& result(int64_t handle) {
        auto found = results.find(handle);
        if (found == results.end())
            throw Failure{-5, "invalid result set handle " + std::to_string(handle)};
        return found->second;
    }

    // A new result: its handle, column count, names when asked for, and the
    // first reply of rows.
    void resultReply(Reply& reply, const Shape& shape, int fetchSize, bool names) {
        // Statements and results take handles from the same counter, so within a connection no
        // handle names both. The unordered_map keeps this reference valid while later entries are
        // added.
        Result& made = results[++lastHandle];
        made = Result{shape, 0, fetchSize};
        reply.integer(lastHandle).integer(shape.columns);
        // Names are sent only on request; ExecutePreparedQuery leaves them out when the client
        // says it has them cached.
        if (names)
            for (int c = 1; c <= shape.columns; ++c)
                reply.text(columnName(shape, c));
        // The first batch of rows goes into the same reply.
        rows(reply, made);
    }

    // One request; false once the client closed.
    bool serve() {
        // The request code is read outside the try, so a malformed code ends the connection
        // instead of getting an error reply.
        Args a = readFrame();
        int64_t code = a.integer();
        Reply reply;
        // Every reply starts with status 0; on a failure this reply is dropped and a fresh error
        // reply is sent instead.
        reply.integer(0);
        try {
            switch (code) {
            case CloseConnection:
                // Returns without any reply, and run then closes the socket.
                return false;
            case Commit:
                reply.integer(0).integer(0).integer(0);
                break;
            case Rollback:
            case Ping:
            case SetTransactionIsolation:
                break;
            case SetAutoCommit:
            case SetReadOnly:
            case CloseStatement:
            case CloseResultSet: {
                int64_t handle = a.integer();
                if (code == CloseStatement)
                    statements.erase(handle);
                if (code == CloseResultSet)
                    results.erase(handle);
                // These four requests get no reply at all; closing an unknown handle does nothing.
                return true;  // no reply
            }
            case GetAutoCommit:
                reply.integer(0);
                break;
            case GetTransactionIsolation:
                reply.integer(8);
                break;
            case GetDatabaseMetaData:
                reply.integer(1).text("Kelvo mini engine").integer(2).text("1.0-bench");
                reply.integer(3).integer(0).integer(4).integer(1).integer(5).integer(8).integer(0);
                break;
            case PrepareStatement: {
                std::string sql = a.text();
                Prepared prepared;
                prepared.parameters = countMarkers(sql);
                // Any SQL with at least one marker is accepted as a batch statement, whatever its
                // text; SQL without markers must name a generated result.
                bool query = generatedShape(sql, &prepared.shape);
                if (!query && prepared.parameters == 0)
                    throw Failure{
                        -1, "only INSERT with parameters and SELECT from gen_<columns>_<rows>"};
                statements[++lastHandle] = prepared;
                reply.integer(lastHandle).integer(prepared.parameters);
                // From version 21 on, the prepare reply also says whether the statement is a query
                // and, if it is, describes its columns.
                if (version >= 21) {
                    reply.boolean(query);
                    if (query)
                        columnDescriptions(reply, prepared.shape);
                }
                break;
            }
            case GetParameterMetaData: {
                Prepared& prepared = statement(a.integer());
                reply.integer(prepared.parameters);
                // Every parameter is described the same way, as a varchar of width 40.
                for (int i = 0; i < prepared.parameters; ++i)
                    reply.integer(1).integer(0).integer(40).integer(VarcharType);
                break;
            }
            case ExecuteBatch:
                executeBatch(a, reply);
                break;
            case ExecutePreparedQuery: {
                skipCommitInfo(a);
                Prepared& prepared = statement(a.integer());
                // Statements prepared for batches have no shape and cannot run as queries.
                if (prepared.shape.columns == 0)
                    throw Failure{-5, "statement is no query"};
                // Parameter values are decoded and ignored; the result depends only on the table
                // name.
                for (int64_t n = a.integer(); n > 0; --n)
                    a.skip();
                bool namesCached = a.integer() != 0;
                resultReply(reply, prepared.shape, prepared.fetchSize, !namesCached);
                break;
            }
            case CreateStatement:
                // A plain statement has no parameters and no shape; its SQL arrives with each
                // Execute.
                statements[++lastHandle] = Prepared{};
                reply.integer(lastHandle);
                break;
            case Execute:
            case ExecuteQuery: {
                skipCommitInfo(a);
                Prepared& plain = statement(a.integer());
                Shape shape;
                if (!generatedShape(a.text(), &shape))
                    throw Failure{-1, "only SELECT from gen_<columns>_<rows> or typed_<rows>"};
                // ExecuteQuery answers with the result at once; Execute only records the shape for
                // a later GetResultSet.
                if (code == ExecuteQuery) {
                    resultReply(reply, shape, plain.fetchSize, true);
                    break;
                }
                plain.pending = shape;
                // a result set, no update count, no commit
                reply.integer(1).integer(-1).integer(0).integer(0).integer(0);
                break;
            }
            case GetResultSet: {
                Prepared& plain = statement(a.integer());
                // With nothing pending, or once the pending result has been handed out, the reply
                // is -1.
                if (plain.pending.columns == 0) {
                    reply.integer(-1);
                    break;
                }
                resultReply(reply, plain.pending, plain.fetchSize, true);
                // The pending shape is consumed here, so a second GetResultSet finds nothing.
                plain.pending = Shape{};
                break;
            }
            case GetMoreResults:
                // Drops any result not yet fetched and reports that there are no more results.
                statement(a.integer()).pending = Shape{};
                reply.integer(0);
                break;
            case Next:
                // Continues the result from where the previous reply stopped.
                rows(reply, result(a.integer()));
                break;
            case GetResultSetMetaData:
                columnDescriptions(reply, result(a.integer()).shape);
                break;
            case SetFetchSize: {
                Result& target = result(a.integer());
                // The new fetch size applies from the next Next on this result.
                target.fetchSize = static_cast<int>(a.integer());
                break;
            }
            case SetStatementFetchSize: {
                Prepared& target = statement(a.integer());
                target.fetchSize = static_cast<int>(a.integer());
                break;
            }
            default:
                // An unknown request code gets error -2, and the connection stays open.
                throw Failure{-2, "request " + std::to_string(code) + " is not supported"};
            }
        } catch (const Failure& failure) {
            Reply error;
            error.integer(failure.code).text(failure.message).text("HY000");
            send(error);
            return true;
        } catch (const PlatformException& exception) {
            Reply error;
            error.integer(-36)
                .text(std::string("malformed request: ") + exception.getMessage())
                .text("HY000");
            send(error);
            return true;
        }
        send(reply);
        return true;
    }

    // Counts the rows and discards their values; every row succeeds.
    void executeBatch(Args& a, Reply& reply) {
        // Rows follow as a parameter count and that many values, until a count of -1, and then the
        // row total must match. For 3 rows of 2 parameters: 2 v v 2 v v 2 v v -1 3.
        skipCommitInfo(a);
        Prepared& prepared = statement(a.integer());
        int64_t batch = 0;
        for (;;) {
            int64_t count = a.integer();
            if (count == -1)
                break;
            // Every row must carry exactly the prepared statement's parameter count.
            if (count != prepared.parameters)
                throw Failure{-5, "statement has " + std::to_string(prepared.parameters) +
                                      " parameters, " + std::to_string(count) + " were sent"};
            for (int64_t i = 0; i < count; ++i)
                a.skip();
            ++batch;
        }
        if (a.integer() != batch)
            throw Failure{-5, "batch row count does not match the rows sent"};
        // One update count of 1 per row, followed by three zeros.
        for (int64_t i = 0; i < batch; ++i)
            reply.integer(1);
        reply.integer(0).integer(0).integer(0);
        // Rows are counted only after the whole batch has been checked, so a rejected batch adds
        // nothing.
        rowsCounted += static_cast<uint64_t>(batch);
    }

    // Owns the socket, which is deleted with the connection after run closes it.
    std::unique_ptr<CryptoSocket> socket;
    // Refers to main's settings, which live until the process exits.
    const Settings& settings;
    // Holds the last frame read; it is freed with std::free when replaced or when the connection
    // is destroyed.
    std::unique_ptr<uint8_t, decltype(&std::free)> frame{nullptr, &std::free};
    std::unordered_map<int64_t, Prepared> statements;
    std::unordered_map<int64_t, Result> results;
    // Last handle given out; the first statement or result gets handle 1.
    int64_t lastHandle = 0;
    // Replaced in login by the negotiated version; skipCommitInfo and the login and prepare
    // replies depend on it.
    int version = ProtocolVersion;
};

// The broker: reads the Connect element and points the client at the engine.
void broker(Socket& listening, int enginePort, const Settings& settings) {
    // Clients are handled one at a time on this thread, each with one message in and one answer
    // out.
    for (;;) {
        std::unique_ptr<CryptoSocket> socket;
        try {
            socket.reset(CryptoSocket::accept(listening, nullptr));
            uint8_t* bytes = nullptr;
            uint64_t length = 0;
            socket->readMessage(&bytes, &length);
            std::string request(reinterpret_cast<const char*>(bytes), length);
            std::free(bytes);
            // The check is a plain substring search: the request must contain <Connect and
            // Database="name" quoted exactly that way.
            bool served =
                request.find("<Connect") != std::string::npos &&
                request.find("Database=\"" + settings.database + "\"") != std::string::npos;
            // A served request is pointed at the engine on the loopback address, with the
            // configured cipher list; any other request gets an empty Redirect.
            std::string answer = served ? "<Redirect Address=\"127.0.0.1\" Port=\"" +
                                              std::to_string(enginePort) + "\" Ciphers=\"" +
                                              settings.ciphers + "\"/>"
                                        : "<Redirect/>";
            StackStream reply;
            reply.putSegment(answer.size(), answer.data(), true);
            socket->send(reply);
            socket->flushOutput();
            socket->close();
        } catch (const PlatformException&) {
        }
    }
}

void engine(Socket& listening, const Settings& settings) {
    for (;;) {
        try {
            // Each accepted connection runs on its own detached thread, which owns the Connection
            // and, through it, the socket.
            auto* socket = CryptoSocket::accept(listening, nullptr);
            std::thread([socket, &settings] { Connection(socket, settings).run(); }).detach();
        } catch (const PlatformException&) {
        }
    }
}

int usage(const char* message) {
    std::fprintf(
        stderr,
        "%s\nusage: kelvo_mini_engine --database NAME --user NAME:PASSWORD [--ciphers LIST] "
        "[--port-file FILE]\n",
        message);
    // Exit status 2 marks a usage error, and 1 marks a failure to listen.
    return 2;
}

// Converts a rusage time to seconds: 1 s and 250000 µs give 1.25.
double cpuSeconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
}

}  // namespace

int main(int argc, char** argv) {
    Settings settings;
    // Options come in pairs, so every option needs a value, including the last one.
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        if (i + 1 >= argc)
            return usage(("missing value of " + option).c_str());
        std::string value = argv[++i];
        if (option == "--database") {
            settings.database = value;
        } else if (option == "--user" && value.find(':') != std::string::npos) {
            // The value is split at the first ':', so dba:a:b gives account DBA and password a:b.
            settings.account = value.substr(0, value.find(':'));
            for (char& c : settings.account)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            settings.password = value.substr(value.find(':') + 1);
        } else if (option == "--ciphers") {
            settings.ciphers = value;
        } else if (option == "--port-file") {
            settings.portFile = value;
        } else {
            return usage(("unknown option " + option).c_str());
        }
    }
    // The database defaults to bench and the cipher list to AES-256-CTR; only the user is
    // required.
    if (settings.account.empty())
        return usage("--user NAME:PASSWORD is required");

    // Only the main thread takes the stop signals.
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGINT);
    // The signals are blocked before any thread starts, so every thread inherits the mask and only
    // the sigwait below receives them.
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    // Ignoring SIGPIPE turns a write to a closed client into an error instead of ending the
    // process.
    signal(SIGPIPE, SIG_IGN);

    Socket brokerListener;
    Socket engineListener;
    try {
        // Port 0 lets the system pick a free port, and both listeners use the loopback address
        // only.
        brokerListener.listen(0, "127.0.0.1");
        engineListener.listen(0, "127.0.0.1");
    } catch (const PlatformException& exception) {
        std::fprintf(stderr, "cannot listen: %s\n", exception.getMessage());
        return 1;
    }
    int enginePort = engineListener.getPeerPort();
    // The listeners and settings are passed by reference; they live on main's stack, which stays
    // in place until _Exit.
    std::thread(broker, std::ref(brokerListener), enginePort, std::cref(settings)).detach();
    std::thread(engine, std::ref(engineListener), std::cref(settings)).detach();

    std::string ready =
        "{\"event\": \"ready\", \"host\": \"127.0.0.1\", \"pid\": " + std::to_string(getpid()) +
        ", \"broker_port\": " + std::to_string(brokerListener.getPeerPort()) +
        ", \"engine_port\": " + std::to_string(enginePort) + ", \"database\": \"" +
        settings.database + "\"}";
    if (!settings.portFile.empty()) {
        // The line is written to a temporary file and renamed into place, so a reader never sees a
        // partial port file; if the file cannot be opened, the port file is skipped without an
        // error.
        std::string temporary = settings.portFile + ".tmp";
        if (FILE* file = std::fopen(temporary.c_str(), "w")) {
            std::fprintf(file, "%s\n", ready.c_str());
            std::fclose(file);
            std::rename(temporary.c_str(), settings.portFile.c_str());
        }
    }
    std::printf("%s\n", ready.c_str());
    std::fflush(stdout);

    int received = 0;
    // Blocks until SIGTERM or SIGINT arrives.
    sigwait(&stops, &received);
    rusage spent{};
    // RUSAGE_SELF covers the CPU time of all threads in the process.
    getrusage(RUSAGE_SELF, &spent);
    std::fprintf(stderr,
                 "{\"rows_counted\": %llu, \"rows_generated\": %llu, \"cpu_user\": %.3f, "
                 "\"cpu_system\": %.3f}\n",
                 static_cast<unsigned long long>(rowsCounted.load()),
                 static_cast<unsigned long long>(rowsGenerated.load()), cpuSeconds(spent.ru_utime),
                 cpuSeconds(spent.ru_stime));
    std::fflush(stderr);
    // Detached threads still block in accept: leave without unwinding them.
    std::_Exit(0);
}
