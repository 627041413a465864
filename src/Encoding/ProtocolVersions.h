#pragma once
// The protocol versions, one list: the version this client announces, and each
// version at which a request or reply changed, named for what it brought. A
// gate reads `version >= Protocol::Since::SizedDecimals`, where the version is
// the engine's, from its open reply. Below Remote so that the wire encoding
// and the programs can name a gate too.

namespace Protocol {

// The version the client announces in its open request.
inline constexpr int ClientProtocolVersion = 24;

namespace Since {
enum : int {
    ProcedureCalls = 12,          // prepareCall and the procedure catalogue requests
    QueryTimeout = 12,            // a statement's query timeout
    FunctionCatalog = 13,         // the function catalogue requests
    EngineOpaqueValue = 15,       // the open reply carries an integer the client keeps unread
    EffectiveVersion = 16,        // the open reply carries the effective version
    LastCommits = 17,             // execution requests begin with the last-commit table; the
                                  // open reply carries an integer kept unread and its size
    FetchSize = 19,               // a fetch size on statements and result sets
    ServerTiming = 19,            // the engine reports its own execution time
    SizedDecimals = 20,           // decimals in the sized encoding
    PrepareDescribesResult = 21,  // a prepare reply may describe its result's columns
    DdlCommitAnswer = 22,         // the engine answers whether data definition commits
    EngineChoosesCipher = 23,     // the engine names the cipher and sends both IVs
};
}  // namespace Since

}  // namespace Protocol
