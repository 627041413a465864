#pragma once
// The client's SHOW forms: catalogue descriptions printed from fixed queries
// over the system tables, the environment report's pieces, and HELP.

#include "Configuration/Output.h"
#include "Foundation/StringClass.h"

namespace Kelvo {
class Connection;
}  // namespace Kelvo

class Syntax;

// Runs the SHOW or HELP form the node is; false for any other kind. What it
// prints goes to output.out, a missing name or connection to output.err.
bool showCommand(Syntax* node, Kelvo::Connection* connection, bool autoCommit,
                 const Output& output);

// Pieces of the environment report.
void showDatabaseVersion(Kelvo::Connection* connection, const Output& output);
void showQueryTimeout(Kelvo::Connection* connection, const Output& output);
void showIsolationLevel(Kelvo::Connection* connection, const Output& output);
void showSystemProperties(Kelvo::Connection* connection, const Output& output);

// "field type(precision[,scale])" for a column of an exact numeric data type
// (Type::SmallInt, Integer, BigInt, Numeric, ScaledNumeric). The spelling
// comes from the datatype, precision and display size; the server's type
// name is taken but not used.
String formatColumnType(const char* field, int datatype, const char* typeName, int precision,
                        int scale, int displaySize);
