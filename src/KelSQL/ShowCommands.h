#pragma once
// The client's SHOW forms: catalogue descriptions printed from fixed queries
// over the system tables, the environment report's pieces, and HELP.

namespace Kelvo {
class Connection;
} // namespace Kelvo

class Syntax;

// Runs the SHOW or HELP form the node is; false for any other kind.
bool showCommand(Syntax* node, Kelvo::Connection* connection, bool autoCommit);

// Pieces of the environment report.
void showDatabaseVersion(Kelvo::Connection* connection);
void showQueryTimeout(Kelvo::Connection* connection);
void showIsolationLevel(Kelvo::Connection* connection);
void showSystemProperties(Kelvo::Connection* connection);
