// HELP: the compiled-in table of statement topics and its printer.
#include "KelSQL/HelpTopics.h"

#include <cstdio>
#include <cstring>

#include "Foundation/StringClass.h"
#include "KelSQL/SyntaxAccess.h"
#include "SQL/Syntax.h"

namespace {

// Alphabetical, but SET and SET SYSTEM PROPERTY lead the SET group.
const HelpTopic helpTopics[] = {
    {"ALTER FUNCTION",
     "Change the definition of a user-defined function",
     "ALTER FUNCTION [schema.]name ( [ parameter type [ , ... ] ] )\n"
     "      RETURNS type\n"
     "      AS body\n"
     "      END_FUNCTION",
     "ALTER FUNCTION replaces the body and the parameters of an existing user-\n"
     "      defined function. The function keeps its name and its privileges."},
    {"ALTER PROCEDURE",
     "Change the definition of a stored procedure",
     "ALTER PROCEDURE [schema.]name ( [ IN | OUT | INOUT parameter type [ , ... ] ] )\n"
     "      AS body\n"
     "      END_PROCEDURE",
     "ALTER PROCEDURE replaces the body and the parameters of an existing stored\n"
     "      procedure. The procedure keeps its name and its privileges."},
    {"ALTER SEQUENCE",
     "Change the definition of a sequence generator",
     "ALTER SEQUENCE [schema.]name [ START WITH n ] [ QUOTA n ]",
     "ALTER SEQUENCE changes the next value or the quota of an existing sequence."},
    {"ALTER TABLE",
     "Change the definition of a table",
     "ALTER TABLE [schema.]name action [ , ... ]\n"
     "      action is one of:\n"
     "        ADD [ COLUMN ] column_definition\n"
     "        DROP [ COLUMN ] column_name\n"
     "        ALTER [ COLUMN ] column_name { SET DEFAULT value | DROP DEFAULT | TYPE type }\n"
     "        ADD table_constraint\n"
     "        DROP CONSTRAINT constraint_name\n"
     "        RENAME TO new_name",
     "ALTER TABLE changes the columns, constraints, name or options of an existing\n"
     "      table."},
    {"ALTER TRIGGER",
     "Change the definition of a trigger",
     "ALTER TRIGGER name FOR [schema.]table { ACTIVE | INACTIVE | POSITION n }",
     "ALTER TRIGGER makes a trigger active or inactive or changes its position\n"
     "      among the triggers of its table."},
    {"ALTER USER",
     "Change the password or the settings of a database user",
     "ALTER USER name [ PASSWORD 'string' ] [ EXTERNAL ] [ DEFAULT ROLE role ]",
     "ALTER USER changes the password, the authentication or the default roles of\n"
     "      a database user."},
    {"ANALYZE",
     "Collect statistics about tables and indexes",
     "ANALYZE TABLE [schema.]table [ , ... ]\n"
     "            ANALYZE INDEX [schema.]index [ , ... ]\n"
     "            ANALYZE ALL TABLES IN SCHEMA schema [ LIKE 'pattern' ]",
     "ANALYZE collects the statistics that the optimizer uses to choose query\n"
     "      plans."},
    {"CALL",
     "Invoke a stored procedure",
     "CALL [schema.]procedure ( [ argument [ , ... ] ] )",
     "CALL runs a stored procedure with the arguments given. Result sets the\n"
     "      procedure returns are displayed one after the other."},
    {"COMMIT",
     "Commit the current transaction",
     "COMMIT [ WORK ]",
     "COMMIT makes the changes of the current transaction permanent and visible to\n"
     "      other transactions."},
    {"CREATE DOMAIN",
     "Define a new domain",
     "CREATE DOMAIN [schema.]name [ AS ] type [ DEFAULT value ] [ NOT NULL ]",
     "CREATE DOMAIN defines a named data type with an optional default value and\n"
     "      constraints that columns can use in place of a type."},
    {"CREATE FUNCTION",
     "Define a new user-defined function",
     "CREATE [ OR REPLACE ] FUNCTION [schema.]name ( [ parameter type [ , ... ] ] )\n"
     "      RETURNS type\n"
     "      [ DETERMINISTIC ]\n"
     "      AS body\n"
     "      END_FUNCTION",
     "CREATE FUNCTION defines a function that SQL expressions can call."},
    {"CREATE INDEX",
     "Define a new index",
     "CREATE [ UNIQUE ] INDEX name ON [schema.]table ( column [ , ... ] )",
     "CREATE INDEX builds an index over columns of a table; a UNIQUE index also\n"
     "      rejects duplicate keys."},
    {"CREATE JAVACLASS",
     "Load a class file into the database",
     "CREATE JAVACLASS [ IF NOT EXISTS ] name FROM 'file_name'\n"
     "      CREATE JAVACLASS [ IF NOT EXISTS ] name FROM ?",
     "CREATE JAVACLASS loads the classes of a local file into the database under the\n"
     "      given name. At the kelsql command line the file named in quotes is read on\n"
     "      the client and uploaded."},
    {"CREATE PROCEDURE",
     "Define a new stored procedure",
     "CREATE [ OR REPLACE ] PROCEDURE [schema.]name ( [ IN | OUT | INOUT parameter type [ , ... ] ] )\n"
     "      [ RETURNS table_definition ]\n"
     "      AS body\n"
     "      END_PROCEDURE",
     "CREATE PROCEDURE defines a procedure that CALL and EXECUTE run. Set a\n"
     "      delimiter other than the semicolon (SET DELIMITER) to type a body that\n"
     "      contains semicolons."},
    {"CREATE ROLE",
     "Define a new role",
     "CREATE ROLE [schema.]name",
     "CREATE ROLE defines a named set of privileges that can be granted to users\n"
     "      and to other roles."},
    {"CREATE SCHEMA",
     "Define a new schema",
     "CREATE SCHEMA [ IF NOT EXISTS ] name",
     "CREATE SCHEMA defines a schema, a name space for tables, views, domains,\n"
     "      sequences and other objects."},
    {"CREATE SEQUENCE",
     "Define a new sequence generator",
     "CREATE SEQUENCE [schema.]name [ START WITH n ] [ QUOTA n ]",
     "CREATE SEQUENCE defines a generator of unique numbers for keys and\n"
     "      generated columns."},
    {"CREATE TABLE",
     "Define a new table",
     "CREATE TABLE [ IF NOT EXISTS ] [schema.]name\n"
     "        ( column_definition [ , ... ] [ , table_constraint [ , ... ] ] )\n"
     "        [ table_options ]\n"
     "      CREATE TABLE [schema.]name [ AS ] select_statement",
     "CREATE TABLE defines a table with its columns, constraints and options, or\n"
     "      from the columns and rows of a query."},
    {"CREATE TRIGGER",
     "Define a new trigger",
     "CREATE TRIGGER name FOR [schema.]table\n"
     "        { BEFORE | AFTER } { INSERT | UPDATE | DELETE } [ POSITION n ] [ ACTIVE | INACTIVE ]\n"
     "      AS body\n"
     "      END_TRIGGER",
     "CREATE TRIGGER defines statements that run before or after each insert,\n"
     "      update or delete on a table."},
    {"CREATE USER",
     "Define a new database user",
     "CREATE USER name PASSWORD 'string' [ EXTERNAL ] [ DEFAULT ROLE role ]",
     "CREATE USER defines a database account with its password."},
    {"CREATE VIEW",
     "Define a new view",
     "CREATE [ OR REPLACE ] VIEW [schema.]name [ ( column [ , ... ] ) ] AS select_statement",
     "CREATE VIEW defines a named query that other statements use like a table."},
    {"DELETE",
     "Delete rows of a table",
     "DELETE FROM [schema.]table [ WHERE condition ] [ ORDER BY ... ] [ LIMIT n ]",
     "DELETE removes the rows of a table that satisfy the condition; without a\n"
     "      WHERE clause it removes every row."},
    {"DROP DOMAIN",
     "Remove a domain",
     "DROP DOMAIN [ IF EXISTS ] [schema.]name",
     "DROP DOMAIN removes a domain."},
    {"DROP FUNCTION",
     "Remove a user-defined function",
     "DROP FUNCTION [ IF EXISTS ] [schema.]name",
     "DROP FUNCTION removes a user-defined function."},
    {"DROP INDEX",
     "Remove an index",
     "DROP INDEX [ IF EXISTS ] [schema.]name",
     "DROP INDEX removes an index."},
    {"DROP JAVACLASS",
     "Remove a loaded class file",
     "DROP JAVACLASS [ IF EXISTS ] name",
     "DROP JAVACLASS removes classes loaded with CREATE JAVACLASS."},
    {"DROP PROCEDURE",
     "Remove a stored procedure",
     "DROP PROCEDURE [ IF EXISTS ] [schema.]name",
     "DROP PROCEDURE removes a stored procedure."},
    {"DROP ROLE",
     "Remove a role",
     "DROP ROLE [ IF EXISTS ] [schema.]name",
     "DROP ROLE removes a role and revokes it from every user holding it."},
    {"DROP SCHEMA",
     "Remove a schema",
     "DROP SCHEMA [ IF EXISTS ] name [ CASCADE | RESTRICT ]",
     "DROP SCHEMA removes a schema; CASCADE also removes every object in it."},
    {"DROP SEQUENCE",
     "Remove a sequence generator",
     "DROP SEQUENCE [ IF EXISTS ] [schema.]name",
     "DROP SEQUENCE removes a sequence generator."},
    {"DROP TABLE",
     "Remove a table",
     "DROP TABLE [ IF EXISTS ] [schema.]name [ CASCADE | RESTRICT ]",
     "DROP TABLE removes a table with its rows, indexes and triggers."},
    {"DROP TRIGGER",
     "Remove a trigger",
     "DROP TRIGGER [ IF EXISTS ] name",
     "DROP TRIGGER removes a trigger."},
    {"DROP USER",
     "Remove a database user",
     "DROP USER [ IF EXISTS ] name",
     "DROP USER removes a database account."},
    {"DROP VIEW",
     "Remove a view",
     "DROP VIEW [ IF EXISTS ] [schema.]name [ CASCADE | RESTRICT ]",
     "DROP VIEW removes a view."},
    {"EXECUTE",
     "Run a stored procedure or a dynamic statement",
     "EXECUTE [schema.]procedure [ ( argument [ , ... ] ) ]\n"
     "      EXECUTE string_expression",
     "EXECUTE runs a stored procedure or the SQL statement a string expression\n"
     "      holds."},
    {"EXPLAIN",
     "Show the execution plan of a statement",
     "EXPLAIN [ ( option [ , ... ] ) ] statement",
     "EXPLAIN shows how the server would run a SELECT, INSERT, UPDATE, DELETE or\n"
     "      REPLACE statement, without running it."},
    {"GRANT",
     "Give privileges or roles",
     "GRANT privilege [ , ... ] ON object TO grantee [ , ... ] [ WITH GRANT OPTION ]\n"
     "      GRANT role [ , ... ] TO grantee [ , ... ] [ WITH ADMIN OPTION ] [ DEFAULT ]",
     "GRANT gives privileges on database objects, or roles, to users and roles."},
    {"INSERT",
     "Add rows to a table",
     "INSERT INTO [schema.]table [ ( column [ , ... ] ) ]\n"
     "        { VALUES ( value [ , ... ] ) [ , ... ] | select_statement | DEFAULT VALUES }\n"
     "        [ ON DUPLICATE KEY UPDATE column = value [ , ... ] ]",
     "INSERT adds rows given as values or by a query to a table."},
    {"KILL CONNECTION",
     "End another connection",
     "KILL CONNECTION connection_id",
     "KILL CONNECTION ends a connection to the database and rolls back its open\n"
     "      transaction."},
    {"KILL STATEMENT",
     "Cancel a running statement",
     "KILL STATEMENT statement_id",
     "KILL STATEMENT cancels a statement that another connection is running."},
    {"LOCK TABLE",
     "Lock a table",
     "LOCK TABLE [schema.]table [ , ... ] IN { SHARED | EXCLUSIVE } MODE",
     "LOCK TABLE takes a lock on tables for the rest of the current transaction."},
    {"MAP PARTITION",
     "Assign a table partition to storage groups",
     "MAP PARTITION name STORE IN storage_group",
     "MAP PARTITION names the storage group that holds the rows of a partition."},
    {"RELEASE SAVEPOINT",
     "Release a savepoint",
     "RELEASE SAVEPOINT name",
     "RELEASE SAVEPOINT forgets a savepoint of the current transaction; its changes\n"
     "      stay part of the transaction."},
    {"RENAME",
     "Rename a table",
     "RENAME TABLE [schema.]old_name TO [schema.]new_name [ , ... ]",
     "RENAME gives tables new names, possibly in other schemas."},
    {"REPLACE",
     "Insert rows, replacing rows with the same key",
     "REPLACE INTO [schema.]table [ ( column [ , ... ] ) ]\n"
     "        { VALUES ( value [ , ... ] ) [ , ... ] | select_statement }",
     "REPLACE inserts rows; a row whose unique key already exists replaces it."},
    {"REVOKE",
     "Take back privileges or roles",
     "REVOKE privilege [ , ... ] ON object FROM grantee [ , ... ]\n"
     "      REVOKE role [ , ... ] FROM grantee [ , ... ]",
     "REVOKE takes back privileges or roles given with GRANT."},
    {"ROLLBACK",
     "Undo the current transaction",
     "ROLLBACK [ WORK ] [ TO [ SAVEPOINT ] name ]",
     "ROLLBACK undoes the changes of the current transaction, or those made after\n"
     "      a savepoint."},
    {"SAVEPOINT",
     "Define a savepoint in the current transaction",
     "SAVEPOINT name",
     "SAVEPOINT marks a point in the current transaction that ROLLBACK TO can\n"
     "      return to."},
    {"SELECT",
     "Retrieve rows from tables and views",
     "SELECT [ ALL | DISTINCT ] select_list\n"
     "        FROM table_reference [ , ... ]\n"
     "        [ WHERE condition ]\n"
     "        [ GROUP BY expression [ , ... ] ] [ HAVING condition ]\n"
     "        [ UNION [ ALL ] select_statement ]\n"
     "        [ ORDER BY expression [ ASC | DESC ] [ , ... ] ]\n"
     "        [ LIMIT count ] [ OFFSET start ]\n"
     "        [ FOR UPDATE ]",
     "SELECT retrieves rows from tables, views and subqueries, with joins,\n"
     "      grouping, ordering and limits."},
    {"SET",
     "Set variables that define system behavior",
     "SET SYSTEM PROPERTY name=value\n"
     "      SET AUTOCOMMIT { ON | OFF }\n"
     "      SET AUTOCOMMIT_SP_MODE { ON | OFF }\n"
     "      SET DELIMITER value\n"
     "      SET ISOLATION LEVEL transaction_isolation_level\n"
     "      SET OUTPUT { VERTICAL | HORIZONTAL }\n"
     "      SET PAGER command\n"
     "      SET QUERY TIMEOUT sec \n"
     "      SET ROLE rolename [ ACTIVE | INACTIVE ] \n"
     "      SET ROLLBACK MODE { PROCEDURE | TRANSACTION | OFF }\n"
     "      SET SEMICOLON { ON | OFF }\n"
     "      SET STATEMENT ANALYZE { ON | OFF }\n"
     "      SET TIMING { ON  | OFF | FULL }\n"
     "      SET [ trace_level ] TRACE { ON [ opt_trace_params ] | OFF }",
     "Set variables to define system behavior. Use the SET command to change \n"
     "      run-time configuration parameters.\n"
     " \n"
     "      Type any of the following for more information: \n"
     "        HELP SET SYSTEM PROPERTY\n"
     "        HELP SET AUTOCOMMIT\n"
     "        HELP SET AUTOCOMMIT_SP_MODE\n"
     "        HELP SET DELIMITER\n"
     "        HELP SET ISOLATION LEVEL\n"
     "        HELP SET OUTPUT\n"
     "        HELP SET PAGER\n"
     "        HELP SET QUERY TIMEOUT\n"
     "        HELP SET ROLE\n"
     "        HELP SET ROLLBACK MODE\n"
     "        HELP SET SEMICOLON\n"
     "        HELP SET STATEMENT ANALYZE\n"
     "        HELP SET TIMING\n"
     "        HELP SET TRACE"},
    {"SET SYSTEM PROPERTY",
     "Set a database-wide system property",
     "SET SYSTEM PROPERTY name=value",
     "SET SYSTEM PROPERTY changes a property that holds for the whole database.\n"
     "      SHOW with no arguments lists the current system properties."},
    {"SET AUTOCOMMIT",
     "Turn AUTOCOMMIT on or off.",
     "SET AUTOCOMMIT { ON | OFF }",
     "Turn AUTOCOMMIT on or off.  AUTOCOMMIT is enabled by default.  If AUTOCOMMIT is \n"
     "      specified as ON, the changes made by each statement are automatically committed \n"
     "      as soon as the statement is run. To enable grouping of multiple data manipulation \n"
     "      SQL commands into a single atomic transaction, specify AUTOCOMMIT OFF instead."},
    {"SET AUTOCOMMIT_SP_MODE",
     "Set how procedures commit under AUTOCOMMIT",
     "SET AUTOCOMMIT_SP_MODE { ON | OFF }",
     "With AUTOCOMMIT_SP_MODE ON, each statement inside a stored procedure is\n"
     "      committed on its own while AUTOCOMMIT is on; with OFF the whole call is\n"
     "      committed at its end."},
    {"SET DELIMITER",
     "Specify statement delimiter.",
     "SET DELIMITER value",
     "Specify the character(s) to be used as statement delimiter instead of the\n"
     "      standard semicolon."},
    {"SET ISOLATION LEVEL",
     "Set the isolation level of transactions",
     "SET ISOLATION LEVEL { READ COMMITTED | WRITE COMMITTED | CONSISTENT READ | SERIALIZABLE }",
     "SET ISOLATION LEVEL chooses how the transactions of this connection see the\n"
     "      changes of other transactions."},
    {"SET OUTPUT",
     "Set display of result sets to vertical or horizontal",
     "SET OUTPUT { VERTICAL | HORIZONTAL }",
     "Set the OUTUT variable to VERTICAL to tell kelsql to print table rows, one \n"
     "      column per line.  This is useful for when your query returns many columns.\n"
     "      SET OUTPUT is available only at the kelsql command line."},
    {"SET PAGER",
     "Specify a Pager command.",
     "SET PAGER command",
     "SET PAGER names a program to page long results through. This platform has\n"
     "      no pager support."},
    {"SET QUERY TIMEOUT",
     "Limit the time a statement may run",
     "SET QUERY TIMEOUT sec",
     "SET QUERY TIMEOUT cancels statements of this connection that run longer\n"
     "      than the given number of seconds; 0 removes the limit."},
    {"SET ROLE",
     "Activate or deactivate a role",
     "SET ROLE rolename [ ACTIVE | INACTIVE ]",
     "SET ROLE makes a granted role active or inactive for this connection."},
    {"SET ROLLBACK MODE",
     "Set what a failing statement rolls back",
     "SET ROLLBACK MODE { PROCEDURE | TRANSACTION | OFF }",
     "SET ROLLBACK MODE chooses whether an error inside a procedure rolls back the\n"
     "      procedure's changes, the whole transaction, or only the failing statement."},
    {"SET SEMICOLON",
     "Specify whether or not a semicolon is required to terminate a command",
     "SET SEMICOLON { ON | OFF }",
     "Set the SEMICOLON variable to OFF to tell kelsql not to require semicolons\n"
     "      at the end of commands.  SET SEMICOLON is available only at the kelsql \n"
     "      command line."},
    {"SET STATEMENT ANALYZE",
     "Turn STATEMENT ANALYZE on or off.",
     "SET STATEMENT ANALYZE { ON | OFF }",
     "With STATEMENT ANALYZE ON, kelsql prepares every statement it sends and\n"
     "      prints the server's analysis of it after its results."},
    {"SET TIMING",
     "Turn on or off reporting of elapsed time for each SQL statement to execute",
     "SET TIMING { ON | OFF | FULL }",
     "Turn on or off reporting of elapsed time for each SQL statement to execute. The \n"
     "      OFF mode is default. The ON mode reports the elapsed time taken by the kelsql \n"
     "      client. The FULL mode reports the elapsed time taken by the kelsql client and \n"
     "      additionally for non-DDL SQL statements, reports the elapsed time spent by the \n"
     "      server (TE) to process the command."},
    {"SET TRACE",
     "Turn on or off tracing of SQL statements",
     "SET [ trace_level ] TRACE { ON [ opt_trace_params ] | OFF }",
     "SET TRACE ON records the statements of this connection in a trace table;\n"
     "      the parameters choose the table, a statement pattern, a minimum run time and\n"
     "      the procedures to trace. SET TRACE OFF stops the trace."},
    {"SHOW",
     "Display information about database objects, status, and more.",
     "SHOW\n"
     "      SHOW [ TABLES | DOMAINS | SEQUENCES | PROCEDURES | FUNCTIONS ] \n"
     "            [ { FROM | IN } [ SCHEMA ] schema_name ] \n"
     "            [ LIKE 'string_literal' ]\n"
     "      SHOW [ TABLE | DOMAIN | SEQUENCE | PROCEDURE | FUNCTION ] [schema_name.]object_name \n"
     "      SHOW SCHEMA [ schema_name ] \n"
     "      SHOW SCHEMAS [ LIKE 'string_literal' ] \n"
     "      SHOW DATABASE \n"
     "      SHOW object_name\n"
     "      SHOW AUTOCOMMIT",
     "SHOW displays information about schemas, tables, domains, sequences, \n"
     "      procedures and functions.  SHOW will also return partial matches for these \n"
     "      objects.  You can also use SHOW to determine the status of the setting for \n"
     "      AUTOCOMMIT and other useful settings in kelsql.  By default SHOW uses \n"
     "      the current schema, if none is specified.  If Kelvo cannot find a table, \n"
     "      domain, sequence, procedure or function with the exact name that is specified, \n"
     "      it searches for objects beginning with the characters in the specified \n"
     "      object_name, in the current or specified schema_name.\n"
     " \n"
     "      SHOW DATABASE will show version number information about your database and\n"
     "      all the nodes running in your database.  SHOW with no arguments will show \n"
     "      information about your database and your client session including any \n"
     "      system defined properties.  SHOW commands do not require a semi-colon to \n"
     "      execute."},
    {"START TRANSACTION",
     "Start a transaction",
     "START TRANSACTION [ ISOLATION LEVEL level ] [ READ ONLY | READ WRITE ]",
     "START TRANSACTION begins a transaction that lasts until COMMIT or ROLLBACK,\n"
     "      whatever AUTOCOMMIT is set to."},
    {"TRUNCATE",
     "Remove every row of a table",
     "TRUNCATE TABLE [schema.]table",
     "TRUNCATE removes every row of a table at once."},
    {"UNMAP PARTITION",
     "Remove the storage of a table partition",
     "UNMAP PARTITION name",
     "UNMAP PARTITION removes the mapping of a partition to its storage group."},
    {"UPDATE",
     "Change rows of a table",
     "UPDATE [schema.]table SET column = value [ , ... ]\n"
     "        [ WHERE condition ] [ ORDER BY ... ] [ LIMIT n ]",
     "UPDATE changes columns of the rows of a table that satisfy the condition."},
    {"USE",
     "Specify a schema as the default for the current connection to the Kelvo SQL client",
     "USE name_of_schema",
     "USE specifies a schema as the default for the current connection to the \n"
     "      Kelvo SQL client. If the schema does not exist, USE creates it. \n"
     " \n"
     "      A Kelvo database has one or more schemas. Each table, view, domain, index,\n"
     "      and sequence is part of a particular schema. While you are using the \n"
     "      default schema specified by the USE command, you can reference these \n"
     "      objects with an unqualified name.\n"
     " \n"
     "      Use a qualified name to reference entities in schemas other than the default."},
};

// The element count comes from the array's size, so adding or removing an entry in helpTopics
// changes it without further edits; getHelpTopic uses it as its upper bound.
constexpr int HelpTopicCount = static_cast<int>(sizeof helpTopics / sizeof helpTopics[0]);

}  // namespace

// Together with getHelpTopic this lets callers walk the table by index from 0 to the count minus
// one, in the same order as the listing printHelp writes.
int getHelpTopicCount() {
    // The value is fixed at compile time, so it is the same on every call.
    return HelpTopicCount;
}

// Gives indexed access to the table without exposing the array itself; the returned pointer refers
// to static storage and stays valid for the life of the program.
const HelpTopic* getHelpTopic(int index) {
    // Any index outside 0 to HelpTopicCount - 1 yields nullptr rather than reading past the array;
    // getHelpTopic(-1) and getHelpTopic(HelpTopicCount) are both nullptr.
    return index >= 0 && index < HelpTopicCount ? &helpTopics[index] : nullptr;
}

// Looks a topic up by its whole name using an exact, case-sensitive byte comparison, so "SET
// AUTOCOMMIT" matches while "set autocommit" and the prefix "SET AUTO" do not; text must not be
// null, since strcmp requires two valid strings.
const HelpTopic* findHelpTopic(const char* text) {
    // The scan runs in table order, so if two entries ever shared a name the earlier one would
    // win; "SET" and "SET AUTOCOMMIT" never clash because the whole names are compared.
    for (const HelpTopic& topic : helpTopics)
        if (std::strcmp(topic.name, text) == 0)
            return &topic;
    // Reached when no entry's name equals text; printHelp treats this as "no help available".
    return nullptr;
}

void printHelp(Syntax* helpNode, const Output& output) {
    // Child 0 of the HELP node holds the topic words; it may be absent, which the next test
    // handles.
    Syntax* words = childAt(helpNode, 0);
    // A missing word list and an empty one are treated the same: both mean a bare HELP and produce
    // the full listing.
    if (!words || words->getCount() == 0) {
        // Each line is six spaces, the name left-justified in a 20-column field, four spaces and
        // the summary; names longer than 20 characters are not truncated, so "SET
        // AUTOCOMMIT_SP_MODE" (22 characters) pushes its summary two columns to the right.
        for (const HelpTopic& topic : helpTopics)
            std::fprintf(output.out, "      %-20s    %s\n", topic.name, topic.summary);
        // Only output.out was written on this path, so only it is flushed before returning.
        std::fflush(output.out);
        return;
    }
    // The words are rebuilt into one string because table names such as "SET SYSTEM PROPERTY" span
    // several words; extra spacing between the typed words does not matter, since each word is
    // appended on its own with exactly one space between.
    String joined;
    for (int i = 0; i < words->getCount(); ++i) {
        // A space goes in front of every word but the first, so the words SET, QUERY, TIMEOUT give
        // "SET QUERY TIMEOUT" with no leading or trailing space.
        if (i > 0)
            joined += ' ';
        // The lookup compares this text exactly, so the words must carry the same case as the
        // table's names for a match.
        joined += textOf(childAt(words, i));
    }
    // The sections below reproduce a manual-page layout: each heading follows a blank line and
    // each body is indented six spaces; the table's multi-line strings already begin their later
    // lines with six spaces, so the whole body lines up under the first line.
    if (const HelpTopic* topic = findHelpTopic(joined.getString())) {
        std::fprintf(output.out,
                     "\n"
                     "NAME\n");
        // Prints the table's own spelling of the name rather than the joined input, although the
        // two are equal whenever the lookup succeeds.
        std::fprintf(output.out, "      %s\n", topic->name);
        std::fprintf(output.out,
                     "\n"
                     "SYNOPSIS\n");
        // When the synopsis is an empty string, its first byte is zero and the name is printed in
        // its place, so the SYNOPSIS section is never blank; the synopsis pointer itself must not
        // be null, since it is dereferenced here.
        std::fprintf(output.out, "      %s\n", *topic->synopsis ? topic->synopsis : topic->name);
        std::fprintf(output.out,
                     "\n"
                     "DESCRIPTION\n");
        // The trailing blank line separates the help text from whatever is printed next.
        std::fprintf(output.out,
                     "      %s\n"
                     "\n",
                     topic->description);
    } else {
        // An unknown topic writes nothing to output.out; the message quotes the joined words, so
        // HELP FOO BAR reports "No help available for FOO BAR".
        std::fprintf(output.err, "No help available for %s\n", joined.getString());
    }
    // Both streams are flushed because either one may have been written on this path, so the help
    // text or the error line is out before printHelp returns.
    std::fflush(output.out);
    std::fflush(output.err);
}
