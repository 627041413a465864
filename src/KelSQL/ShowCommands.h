#pragma once
// The client's SHOW forms: catalogue descriptions printed from fixed queries
// over the system tables, the environment report's pieces, and HELP.

#include "Foundation/StringClass.h"

namespace Kelvo {
class Connection;
}  // namespace Kelvo

class Syntax;

// Runs the SHOW or HELP form the node is; false for any other kind.
bool showCommand(Syntax* node, Kelvo::Connection* connection, bool autoCommit);

// Pieces of the environment report.
void showDatabaseVersion(Kelvo::Connection* connection);
void showQueryTimeout(Kelvo::Connection* connection);
void showIsolationLevel(Kelvo::Connection* connection);
void showSystemProperties(Kelvo::Connection* connection);

// "field type(precision[,scale])" for the numeric data types 4, 5, 6, 17, 24.
String formatColumnType(const char* field, int datatype, const char* typeName, int precision,
                        int scale, int displaySize);
