#pragma once
// The option rows kelsql and kelloader both have, written once. Each row is
// a macro of its own, so a program's list places it in that program's order:
//     #define MY_OPTIONS(X) KELVO_SHARED_OPTION(X, Database) X(Own, "--own", ...) ...
// A row is X(identifier, name, help, default, type, flags, member); member
// is the field of the program's configuration that the row fills
// (OptionSlot.h), so both configurations give these fields the same names.

#include "Configuration/Configuration.h"

#define KELVO_SHARED_OPTION(X, id) KELVO_SHARED_OPTION_##id(X)

// clang-format off
#define KELVO_SHARED_OPTION_Database(X) \
    X(Database, "<arg>", "Database name", nullptr, OptionPositional, 0, databaseName)
#define KELVO_SHARED_OPTION_User(X) \
    X(User, "--user", "User name", nullptr, OptionValueText, 0, user)
#define KELVO_SHARED_OPTION_Password(X) \
    X(Password, "--password", "Password", nullptr, OptionValueText, OptionSecret, password)
#define KELVO_SHARED_OPTION_Schema(X) \
    X(Schema, "--schema", "Default schema", "user", OptionValueText, 0, schema)
#define KELVO_SHARED_OPTION_Log(X) \
    X(Log, "--log", "Log file name", nullptr, OptionValueText, 0, logFile)
#define KELVO_SHARED_OPTION_Help(X) \
    X(Help, "--help", "Print this text", nullptr, OptionSwitch, OptionSecret | OptionNoExport, \
      helpGiven)
#define KELVO_SHARED_OPTION_Version(X) \
    X(Version, "--version", "Show the client version", nullptr, OptionSwitch, \
      OptionSecret | OptionNoExport, versionGiven)
#define KELVO_SHARED_OPTION_ConnectionProperty(X) \
    X(ConnectionProperty, "--connection-property", "Define server connection property", nullptr, \
      OptionValueText, 0, connectionProperties)
// clang-format on
