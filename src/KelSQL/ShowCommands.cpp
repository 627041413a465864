// kelsql's SHOW forms: catalogue descriptions, the environment report and HELP.
#include "KelSQL/ShowCommands.h"

#include <cstdio>
#include <cstring>

#include "Foundation/RefPtr.h"
#include "Foundation/StringClass.h"
#include "KelSQL/HelpTopics.h"
#include "KelSQL/ShowQuery.h"
#include "KelSQL/SyntaxAccess.h"
#include "Kelvo/Connection.h"
#include "Kelvo/DatabaseMetaData.h"
#include "Kelvo/ResultSet.h"
#include "SQL/Syntax.h"
#include "Types/Type.h"

namespace {

// What every SHOW printer works with: the connection to query and the
// session's two streams.
struct Show {
    Kelvo::Connection* connection;  // null when the session has none
    // Normal output of every printer, not-found texts included. err gets the not-connected line,
    // the expected-name messages and showObjectInSchema's does-not-exist line.
    FILE* out;
    FILE* err;
};

// The catalogue queries; the runs of blanks are part of the texts.
const char* const queryTables =
    "select tableName,viewDefinition,extends,type,schema"
    "     from system.Tables where schema=?"
    "     order by tableName";
// showTablesInSchema uses this only when the temporary-table probe returns a row. The second
// branch takes temporary tables with no schema filter, so they are listed under whichever schema
// was asked for. Both branches give the same five columns, and the listing marks a row temporary
// when column 4 reads LOCAL TEMP TABLE.
const char* const queryTablesAndTemporary =
    "select tableName,viewDefinition,extends,type,schema"
    "     from system.Tables where schema=? union all"
    "     (select tableName,viewDefinition,extends,type,schema"
    "     from system.temptables"
    "     order by tableName)";
// distinct collapses functions that share a name, so each name is listed once.
const char* const queryFunctions =
    "select distinct functionName"
    "     from system.Functions where schema=?"
    "     order by functionName";
const char* const queryProcedures =
    "select procedureName"
    "     from system.Procedures where schema=?"
    "     order by procedureName";
// The three schema queries split schemas into groups that do not overlap: those with tables, those
// with domains but no tables, and those with sequences but neither. showSchemas therefore prints a
// schema under one header at most.
const char* const querySchemasWithTables =
    "select distinct(schema) from system.tables"
    "     order by schema";
const char* const querySchemasWithDomains =
    "select distinct(d.schema) from system.domains d"
    "     where not exists (select t.schema from system.tables t"
    "     where t.schema = d.schema)"
    "     order by d.schema";
const char* const querySchemasWithSequences =
    "select distinct(s.schema) from system.sequences s"
    "     where not exists (select t.schema from system.tables t"
    "     where t.schema = s.schema) and"
    "     not exists (select d.schema from system.domains d"
    "     where d.schema = s.schema)"
    "     order by s.schema";
// showTable runs this only after every other search has failed, to name the schemas that hold a
// table of exactly that name.
const char* const queryTableSchemas =
    "select t.schema from system.tables t"
    "     where t.tableName = ? order by t.schema";
// Parameters are schema then name. A non-null viewDefinition in column 2 is what marks the row as
// a view.
const char* const queryTable =
    "select t.tableName, t.viewDefinition from system.tables t"
    "     where t.schema = ? and t.tableName = ?";
// Temporary tables are looked up by name alone, with no schema parameter.
const char* const queryTemporaryTable =
    "select t.tableName, t.viewDefinition from system.temptables t"
    "     where t.tableName = ?";
// The second parameter is a LIKE pattern, so % and _ in it match as wildcards. showTable builds it
// as the name followed by %.
const char* const queryTablesLikeInSchema =
    "select t.tableName, t.viewDefinition from system.tables t"
    "     where t.schema=? and t.tableName like ?"
    "     order by t.tableName";
// showTablesLike falls back to this when the schema had no match. It searches every schema, so the
// schema is column 1 and the view definition moves to column 3.
const char* const queryTablesLike =
    "select t.schema, t.tableName, t.viewDefinition from system.tables t"
    "     where t.tableName like ?"
    "     order by t.schema, t.tableName";
// printTableFields reads these twelve columns by position: 1 field, 2 and 3 the domain, 4 the
// datatype id, 5 the type name, 7 scale, 8 precision, 9 flags, 10 default, 11 generator, 12
// display size. Ordering by fieldPosition keeps the table's own column order.
const char* const queryFields =
    "select f.field, f.domainName, f.domainSchema,"
    "     f.datatype, d.name, f.length, f.scale, f.precision,"
    "     f.flags, f.defaultValue, f.generator_sequence,"
    "     f.display_size from system.fields f"
    "     join system.datatypes d on (d.id = f.datatype)"
    "     where f.schema = ? and f.tableName = ?"
    "     order by f.fieldPosition";
// The columns sit in the same positions as in queryFields, so printTableFields reads both the same
// way. Only the table name is bound.
const char* const queryTemporaryFields =
    "select f.field, f.domainName, f.domainSchema,"
    "     f.datatype, d.name, f.length, f.scale, f.precision,"
    "     f.flags, f.defaultValue, f.generator_sequence,"
    "     f.display_size from system.tempfields f"
    "     join system.datatypes d on (d.id = f.datatype)"
    "     where tableName = ?";
// Parameters are schema then table. Each index name found drives one run of queryIndexFields.
const char* const queryIndexes =
    "select indexName from system.indexes"
    "     where schema = ? and tableName =?";
const char* const queryTemporaryIndexes =
    "select indexName from system.tempindexes"
    "     where tableName =?";
// Ordered by position, so an index's fields print in their order within the index.
const char* const queryIndexFields =
    "select field from system.indexFields"
    "     where schema = ? and tableName = ? and indexName = ?"
    "     order by position";
const char* const queryTemporaryIndexFields =
    "select field from system.tempIndexFields"
    "     where tableName = ? and indexName = ?"
    "     order by position";
// Column 2 is the domain's base type name, taken from system.datatypes.
const char* const queryDomainsInSchema =
    "select dom.domainName, dat.name from system.domains dom"
    "     join system.datatypes dat on (dat.id = dom.datatype)"
    "     where dom.schema = ? order by dom.domainName";
// Gives schema and name pairs, printed as schema.name, for the all-schemas fallback of
// showAllDomains.
const char* const queryAllDomains =
    "select schema, domainName from system.domains"
    "     order by schema, domainName";
// Parameters are schema then name, the order in which showDomainInSchema binds them.
const char* const queryDomainInSchema =
    "select dom.domainName, dat.name from system.domains dom"
    "     join system.datatypes dat on (dat.id = dom.datatype)"
    "     where dom.schema = ? and dom.domainName = ? order by dom.domainName";
// Searches any schema. Column 1 is the schema, so a row reads schema, name, type.
const char* const queryDomainAnywhere =
    "select dom.schema, dom.domainName, dat.name"
    "     from system.domains dom"
    "     join system.datatypes dat on (dat.id = dom.datatype)"
    "     where dom.domainName = ? order by dom.domainName";
// Unlike the domain query, the name is bound before the schema. showSequenceInSchema passes {name,
// schema} to match.
const char* const querySequenceInSchema =
    "select s.sequenceName, s.schema"
    "     from system.sequences s"
    "     where s.sequenceName = ? and s.schema = ?";
const char* const querySequencesInSchema =
    "select s.sequenceName, s.schema"
    "     from system.sequences s"
    "     where s.schema = ?"
    "     order by s.sequenceName";
// Columns stay name then schema, so each row found prints as the sequence name followed by its
// schema.
const char* const querySequenceAnywhere =
    "select s.sequenceName, s.schema"
    "     from system.sequences s"
    "     where s.sequenceName = ?"
    "     order by s.schema";
// Rows come as name, schema. showAllSequences prints column 2 before column 1 to give schema.name.
const char* const queryAllSequences =
    "select s.sequenceName, s.schema"
    "     from system.sequences s"
    "     order by s.schema, s.sequenceName";
const char* const querySystemProperties = "select property,value from system.properties";
// showQueryTimeout prints the value as microseconds. No row means no timeout is set.
const char* const queryQueryTimeout = "select querytimeout from system.localquerytimeouts";
// The answer is looked up in KELVO_ISOLATION_LEVELS. Any other number prints as unknown.
const char* const queryIsolationLevel = "select gettransactionisolationlevel() from dual";
// Parameters are table, schema and constraint name. printTableFields binds the column's own name
// as the constraint name, and a null schema for temporary tables.
const char* const queryColumnConstraint =
    "select constrainttext from system.tableconstraints"
    "     where tablename = ? and schema = ? and constraintname = ?";
const char* const queryReleaseVersion = "select getreleaseversion() from dual";
// showTablesInSchema reads only whether this returns a row. A failure and an empty answer both
// leave temporary tables out of the listing.
const char* const probeTemporaryTables = "select 1 from system.temptables;";

// connected writes this to the error stream whenever a printer runs without a connection.
const char* const notConnected = "database is not connected\n";

// The bits of a column's flags in system.fields.
enum FieldFlag : int {
    // When this bit is set, printTableFields adds a Nullable: No line. When it is clear, nothing
    // is printed about nullability.
    NotNull = 1,
    GeneratedAlways = 8,  // else a generator's values are generated by default
};

// The server's transaction isolation levels, as gettransactionisolationlevel()
// answers them, with the text the environment report gives each.
#define KELVO_ISOLATION_LEVELS(X) \
    X(ReadCommitted, 2, "READ COMMITTED") \
    X(WriteCommitted, 5, "WRITE COMMITTED") \
    X(ConsistentRead, 7, "CONSISTENT READ") \
    X(Serializable, 8, "SERIALIZABLE or REPEATABLE READ")

// The enumerators carry the server's own numbers, so a raw answer can be cast straight to this
// type.
enum class IsolationLevel : int {
#define X(name, level, text) name = level,
    KELVO_ISOLATION_LEVELS(X)
#undef X
};

// Casts any int to the enum. A value with no case, for example 3, falls out of the switch and
// reads unknown.
const char* isolationLevelText(int level) {
    switch (static_cast<IsolationLevel>(level)) {
#define X(name, level, text) \
    case IsolationLevel::name: \
        return text;
        KELVO_ISOLATION_LEVELS(X)
#undef X
    }
    return "unknown";
}

// Every printer calls this first, and the && in the short wrappers runs it before currentSchema. A
// null connection is therefore reported and never dereferenced.
bool connected(const Show& show) {
    if (show.connection)
        return true;
    std::fprintf(show.err, "%s", notConnected);
    return false;
}

// Needs a non-null connection. A null schema from the connection becomes an empty string, and that
// empty string then goes to the queries as the schema.
String currentSchema(const Show& show) {
    const char* schema = show.connection->getSchema();
    return String(schema ? schema : "");
}

// A name of one part or schema.name; parts 0 for anything else.
struct NameParts {
    // Holds the identifier's component count. A three-part name keeps parts 3 with empty strings,
    // which showNamed and showWhatever skip because they act only on 1 and 2.
    int parts = 0;
    String schema;
    String name;
};

// A bare Name counts as one part only when nameAllowed is true. An Identifier gives one part as
// the name, or two parts as schema and name, so s.t yields parts 2, schema s, name t. A null node,
// or any other node type, leaves parts 0.
NameParts nameParts(Syntax* node, bool nameAllowed) {
    NameParts result;
    if (!node)
        return result;
    if (node->getType() == SyntaxType::Name && nameAllowed) {
        result.parts = 1;
        result.name = textOf(node);
    } else if (node->getType() == SyntaxType::Identifier) {
        result.parts = node->getCount();
        if (result.parts == 1) {
            result.name = textOf(childAt(node, 0));
        } else if (result.parts == 2) {
            result.schema = textOf(childAt(node, 0));
            result.name = textOf(childAt(node, 1));
        }
    }
    return result;
}

// The shape of most SHOW printers: the header before the first row of the
// query, each row through printRow, the not-found text when there is none.
// True when there was a row.
template <typename PrintRow>
bool listRows(const Show& show, ShowQuery& query, const String& header, const String& none,
              PrintRow printRow) {
    // found doubles as the first-row test, so the header is written once, just before the first
    // row is printed.
    bool found = false;
    while (query.next()) {
        // An empty header, which the sequence printers pass, writes nothing here; their rows print
        // their own heading line.
        if (!found)
            std::fputs(header.getString(), show.out);
        found = true;
        printRow();
    }
    // With no rows, the not-found text alone is printed and the function returns false.
    if (!found)
        std::fputs(none.getString(), show.out);
    return found;
}

// Flushes the error stream so the message appears at once rather than waiting in its buffer.
void expected(const Show& show, const char* message) {
    std::fprintf(show.err, "%s", message);
    std::fflush(show.err);
}

// Domains.

bool showDomainInSchema(const Show& show, const char* schema, const char* name) {
    if (!connected(show))
        return false;
    // Binds schema then name to match queryDomainInSchema. The header uses the caller's name and
    // schema; each row shows the stored name and type.
    ShowQuery query(show.connection, queryDomainInSchema, {schema, name});
    return listRows(
        show, query, String::fromFormat("\n\tFound domain %s in schema %s\n\n", name, schema),
        String::fromFormat("\n\tDomain %s not found anywhere!\n", name),
        [&] { std::fprintf(show.out, "\t\tdomain %s is %s\n", query.text(1), query.text(2)); });
}

// Tries the current schema first and stops there on a hit. Otherwise it searches every schema and
// prints each match with its schema.
bool showDomain(const Show& show, const char* name) {
    if (!connected(show))
        return false;
    if (showDomainInSchema(show, currentSchema(show), name))
        return true;
    ShowQuery query(show.connection, queryDomainAnywhere, {name});
    return listRows(show, query, String::fromFormat("\n\tFound domain %s\n\n", name),
                    String::fromFormat("\n\tDomain %s not found anywhere!\n", name), [&] {
                        std::fprintf(show.out, "\t\tin schema %s domain %s is %s\n", query.text(1),
                                     query.text(2), query.text(3));
                    });
}

bool showDomainsInSchema(const Show& show, const char* schema) {
    if (!connected(show))
        return false;
    ShowQuery query(show.connection, queryDomainsInSchema, {schema});
    return listRows(show, query, String::fromFormat("\n\tDomains in schema %s\n\n", schema),
                    String::fromFormat("\n\tNo domains found in schema %s\n", schema),
                    [&] { std::fprintf(show.out, "\t\t%s %s\n", query.text(1), query.text(2)); });
}

// Lists the current schema's domains first. Only when that schema has none and all is true does it
// go on to every schema. SHOW DOMAINS without a schema passes true through showEveryDomain; SHOW
// SCHEMA without one passes false.
bool showAllDomains(const Show& show, bool all) {
    if (!connected(show))
        return false;
    if (showDomainsInSchema(show, currentSchema(show)))
        return true;
    if (!all)
        return false;
    ShowQuery query(show.connection, queryAllDomains);
    return listRows(show, query, "\n\tDomains in all schemas\n\n",
                    "\n\tAbsolutely no domains found anywhere\n",
                    [&] { std::fprintf(show.out, "\t\t%s.%s\n", query.text(1), query.text(2)); });
}

// Functions and procedures, through the connection's metadata.

struct RoutineKind {
    const char* header;            // "\nFunctions found in schema %s\n\n"
    const char* nameColumn;        // "FUNCTION_NAME"
    const char* schemaColumn;      // "FUNCTION_SCHEM"
    const char* title;             // "\n\tFunction %s\n\n"
    const char* columnFormats[6];  // by COLUMN_TYPE 0-5; null skips
    // Selects the metadata calls: getFunctions and getFunctionColumns when true, the procedure
    // pair when false.
    bool functions;
};

// Index 0 is null, so columns of COLUMN_TYPE 0 are skipped. The [RETURN] format joins its two
// texts with no space between them.
const RoutineKind functionKind = {
    "\nFunctions found in schema %s\n\n",
    "FUNCTION_NAME",
    "FUNCTION_SCHEM",
    "\n\tFunction %s\n\n",
    {nullptr, "\t\t[IN]     %s %s\n", "\t\t[IN/OUT] %s %s\n", "\t\t[OUT]    %s %s\n",
     "\t\t[RETURN] %s%s\n", "\t\t[TABLE]  %s %s\n"},
    true};
// The index meanings differ from functionKind: here 3 prints [TABLE] and 4 prints [OUT]. Both 0
// and 5 are skipped.
const RoutineKind procedureKind = {"\nProcedures found in schema %s\n\n",
                                   "PROCEDURE_NAME",
                                   "PROCEDURE_SCHEM",
                                   "\n\tProcedure %s\n\n",
                                   {nullptr, "\t\t[IN]     %s %s\n", "\t\t[IN/OUT] %s %s\n",
                                    "\t\t[TABLE]  %s %s\n", "\t\t[OUT]    %s %s\n", nullptr},
                                   false};

// Turns a null metadata text into an empty string, so String and %s always get a valid pointer.
const char* orEmpty(const char* text) {
    return text ? text : "";
}

// Prints the header first, whether or not anything is found. Then, for each matching routine, it
// prints the title and one line per parameter. The columns are fetched with the schema read back
// from the routine's own row, not the schema asked for. Returns whether any routine matched.
bool showRoutineInSchema(const Show& show, const RoutineKind& kind, const char* schema,
                         const char* name) {
    if (!connected(show))
        return false;
    std::fprintf(show.out, kind.header, schema);
    Kelvo::DatabaseMetaData* metaData = show.connection->getMetaData();
    // Released (and so closed) when they go.
    auto routines =
        RefPtr<Kelvo::ResultSet>::adopt(kind.functions ? metaData->getFunctions("", schema, name)
                                                       : metaData->getProcedures("", schema, name));
    bool found = false;
    while (routines->next()) {
        found = true;
        const String routine(orEmpty(routines->getString(kind.nameColumn)));
        const String routineSchema(orEmpty(routines->getString(kind.schemaColumn)));
        std::fprintf(show.out, kind.title, routine.getString());
        // Each routine gets a fresh column result set. It is adopted, so it is released at the end
        // of that pass of the loop.
        auto columns = RefPtr<Kelvo::ResultSet>::adopt(
            kind.functions ? metaData->getFunctionColumns("", routineSchema, routine, "")
                           : metaData->getProcedureColumns("", routineSchema, routine, ""));
        bool any = false;
        while (columns->next()) {
            any = true;
            const int type = columns->getInt("COLUMN_TYPE");
            // A COLUMN_TYPE outside 0 to 5 gets no format and the column is skipped. For a
            // function, type 4 picks [RETURN]; for a procedure it picks [OUT].
            const char* format = type >= 0 && type <= 5 ? kind.columnFormats[type] : nullptr;
            if (format) {
                const String column(orEmpty(columns->getString("COLUMN_NAME")));
                std::fprintf(show.out, format, column.getString(),
                             orEmpty(columns->getString("TYPE_NAME")));
            }
        }
        // any counts every column row, printed or skipped. No parameters therefore appears only
        // when the metadata returned no column rows at all.
        if (!any)
            std::fprintf(show.out, "\t\tNo parameters\n");
    }
    return found;
}

// header and none are printf formats with one %s, filled with the schema. Each row prints the name
// from column 1.
bool showRoutinesInSchema(const Show& show, const char* sql, const char* header, const char* none,
                          const char* schema) {
    if (!connected(show))
        return false;
    ShowQuery query(show.connection, sql, {schema});
    return listRows(show, query, String::fromFormat(header, schema),
                    String::fromFormat(none, schema),
                    [&] { std::fprintf(show.out, "\t\t%s\n", query.text(1)); });
}

bool showFunctionInSchema(const Show& show, const char* schema, const char* name) {
    return showRoutineInSchema(show, functionKind, schema, name);
}

// connected must come first, because currentSchema dereferences the connection.
bool showFunction(const Show& show, const char* name) {
    return connected(show) && showFunctionInSchema(show, currentSchema(show), name);
}

bool showFunctionsInSchema(const Show& show, const char* schema) {
    return showRoutinesInSchema(show, queryFunctions, "\n\tFunctions in schema %s\n\n",
                                "\n\tNo functions found in schema %s\n", schema);
}

bool showCurrentSchemaFunctions(const Show& show) {
    return connected(show) && showFunctionsInSchema(show, currentSchema(show));
}

bool showProcedureInSchema(const Show& show, const char* schema, const char* name) {
    return showRoutineInSchema(show, procedureKind, schema, name);
}

bool showProcedure(const Show& show, const char* name) {
    return connected(show) && showProcedureInSchema(show, currentSchema(show), name);
}

bool showProceduresInSchema(const Show& show, const char* schema) {
    return showRoutinesInSchema(show, queryProcedures, "\n\tProcedures in schema %s\n\n",
                                "\n\tNo procedures found in schema %s\n", schema);
}

bool showCurrentSchemaProcedures(const Show& show) {
    return connected(show) && showProceduresInSchema(show, currentSchema(show));
}

// Schemas.

bool showSchemas(const Show& show) {
    // The first header always prints, even when no schema has tables. The two later groups print
    // their header only before their first row. Returns true whenever a connection exists.
    if (!connected(show))
        return false;
    std::fprintf(show.out, "\n\tSchemas containing tables\n\n");
    {
        ShowQuery query(show.connection, querySchemasWithTables);
        while (query.next())
            std::fprintf(show.out, "\t\t%s\n", query.text(1));
    }
    // Each pair holds a query and the header printed before its first row.
    const char* const headed[][2] = {
        {querySchemasWithDomains, "\n\tSchemas containing domains but no tables\n"},
        {querySchemasWithSequences, "\n\tSchemas containing sequences but no tables or domains\n"}};
    for (const auto& [sql, header] : headed) {
        ShowQuery query(show.connection, sql);
        bool first = true;
        while (query.next()) {
            if (first)
                std::fprintf(show.out, "%s", header);
            first = false;
            std::fprintf(show.out, "\t\t%s\n", query.text(1));
        }
    }
    return true;
}

// Sequences.

bool showSequenceInSchema(const Show& show, const char* schema, const char* name) {
    if (!connected(show))
        return false;
    // The header is empty because each row prints its own Found line from the stored name and
    // schema.
    ShowQuery query(show.connection, querySequenceInSchema, {name, schema});
    return listRows(show, query, "",
                    String::fromFormat("\n\tSequence %s not found anywhere!\n", name), [&] {
                        std::fprintf(show.out, "\n\tFound sequence %s in schema %s\n\n",
                                     query.text(1), query.text(2));
                    });
}

bool showSequence(const Show& show, const char* name) {
    if (!connected(show))
        return false;
    // Falls back to all schemas only when the current one has no such sequence. A sequence that
    // exists in both is shown only from the current schema.
    if (showSequenceInSchema(show, currentSchema(show), name))
        return true;
    ShowQuery query(show.connection, querySequenceAnywhere, {name});
    return listRows(
        show, query, "", String::fromFormat("\n\tSequence %s not found anywhere!\n", name), [&] {
            std::fprintf(show.out, "\n\tFound sequence %s in %s\n\n", query.text(1), query.text(2));
        });
}

bool showSequencesInSchema(const Show& show, const char* schema) {
    if (!connected(show))
        return false;
    ShowQuery query(show.connection, querySequencesInSchema, {schema});
    return listRows(show, query, String::fromFormat("\n\tSequences in schema %s\n\n", schema),
                    String::fromFormat("\n\tNo sequences found in schema %s\n", schema),
                    [&] { std::fprintf(show.out, "\t\t%s\n", query.text(1)); });
}

bool showAllSequences(const Show& show, bool all) {
    if (!connected(show))
        return false;
    // Same fallback rule as showAllDomains: every schema is listed only when all is true and the
    // current schema has no sequences.
    if (showSequencesInSchema(show, currentSchema(show)))
        return true;
    if (!all)
        return false;
    ShowQuery query(show.connection, queryAllSequences);
    return listRows(show, query, "\n\tSequences in all schemas\n\n",
                    "\n\tAbsolutely no sequences found anywhere\n",
                    [&] { std::fprintf(show.out, "\t\t%s.%s\n", query.text(2), query.text(1)); });
}

// Tables.

void printTableFields(const Show& show, const char* schema, const char* table, bool temporary) {
    // Prints one entry per column: its name and type, then indented lines for nullability,
    // default, generator, domain and any constraint named after the column. Temporary tables read
    // system.tempfields by table name alone.
    ShowQuery query(show.connection, temporary ? queryTemporaryFields : queryFields,
                    temporary ? std::initializer_list<const char*>{table}
                              : std::initializer_list<const char*>{schema, table});
    std::fprintf(show.out, "\tFields:\n");
    while (query.next()) {
        const String field(query.text(1));
        const String domainName(query.text(2));
        const String domainSchema(query.text(3));
        const int datatype = query.getInt(4);
        const String typeName(query.text(5));
        const int scale = query.getInt(7);
        const int precision = query.getInt(8);
        const int flags = query.getInt(9);
        const String defaultValue(query.text(10));
        const String generator(query.text(11));
        const int displaySize = query.getInt(12);
        // The datatype id read from column 4 chooses how the type is spelled.
        switch (static_cast<Type>(datatype)) {
        // Character and binary string types print the precision in parentheses. For example, a
        // typeName of varchar with precision 30 prints as name varchar(30).
        case Type::Char:
        case Type::VarChar:
        case Type::BinaryString:
        case Type::BinaryVaryingString:
            std::fprintf(show.out, "\t\t%s %s", field.getString(), typeName.getString());
            std::fprintf(show.out, "(%d)", precision);
            break;
        // Integer and numeric types go through formatColumnType, which prints the field name
        // itself, so only the indent is written here.
        case Type::SmallInt:
        case Type::Integer:
        case Type::BigInt:
        case Type::Numeric:
        case Type::ScaledNumeric:
            std::fprintf(show.out, "\t\t%s",
                         formatColumnType(field, datatype, typeName, precision, scale, displaySize)
                             .getString());
            break;
        // Other types print the name and type name only; precision and scale are not shown.
        default:
            std::fprintf(show.out, "\t\t%s %s", field.getString(), typeName.getString());
            break;
        }
        if (flags & FieldFlag::NotNull)
            std::fprintf(show.out, "\n\t\t\tNullable: No");
        if (!defaultValue.isEmpty())
            std::fprintf(show.out, "\n\t\t\tDefault: %s", defaultValue.getString());
        // A generator line is followed, on the same line, by how it generates, chosen by the
        // GeneratedAlways flag.
        if (!generator.isEmpty()) {
            std::fprintf(show.out, "\n\t\t\tGenerator: %s", generator.getString());
            std::fprintf(show.out, "%s",
                         flags & FieldFlag::GeneratedAlways ? "\tGenerated Always"
                                                            : "\tGenerated By Default");
        }
        if (!domainName.isEmpty())
            std::fprintf(show.out, "\n\t\t\tDomain: %s.%s", domainSchema.getString(),
                         domainName.getString());
        {
            // One extra query runs per column, and the block closes it before the next field row
            // is handled.
            ShowQuery constraint(show.connection, queryColumnConstraint,
                                 {table, temporary ? nullptr : schema, field.getString()});
            if (constraint.next())
                std::fprintf(show.out, "\n\t\t\tConstraint: %s", constraint.text(1));
        }
        // Ends this column's entry. The newline after the loop leaves a blank line before the
        // indexes.
        std::fprintf(show.out, "\n");
    }
    std::fprintf(show.out, "\n");
}

// For each index of the table, prints its name and then its fields. One field query runs per index
// while the index query stays open.
void printTableIndexes(const Show& show, const char* schema, const char* table, bool temporary) {
    ShowQuery indexes(show.connection, temporary ? queryTemporaryIndexes : queryIndexes,
                      temporary ? std::initializer_list<const char*>{table}
                                : std::initializer_list<const char*>{schema, table});
    while (indexes.next()) {
        // Kept as a String so the name can be printed and also bound into the nested query below.
        const String index(indexes.text(1));
        std::fprintf(show.out, "\tIndex: %s\n", index.getString());
        ShowQuery fields(
            show.connection, temporary ? queryTemporaryIndexFields : queryIndexFields,
            temporary ? std::initializer_list<const char*>{table, index.getString()}
                      : std::initializer_list<const char*>{schema, table, index.getString()});
        while (fields.next())
            std::fprintf(show.out, "\t\t%s\n", fields.text(1));
    }
}

void describeTable(const Show& show, const char* schema, const char* name, bool isView) {
    // A null schema means a temporary table. The header then reads, for example, Found temporary
    // table t with no schema part, and the field and index printers use the temporary queries.
    std::fprintf(show.out, "\n\tFound %s%s %s %s%s\n\n", schema ? "" : "temporary ",
                 isView ? "view" : "table", name, schema ? "in schema " : "", schema ? schema : "");
    printTableFields(show, schema, name, schema == nullptr);
    printTableIndexes(show, schema, name, schema == nullptr);
}

// Counts the matching rows and describes the table only when there is exactly one; the view flag
// comes from the first row. Returns the count, or 0 without a connection.
int showTableInSchema(const Show& show, const char* schema, const char* name) {
    if (!connected(show))
        return 0;
    int count = 0;
    bool view = false;
    {
        ShowQuery query(show.connection, queryTable, {schema, name});
        while (query.next()) {
            if (count++ == 0)
                view = !query.isNull(2);
        }
    }
    if (count == 1)
        describeTable(show, schema, name, view);
    return count;
}

// Works like showTableInSchema for temporary tables. describeTable gets a null schema, which marks
// the table temporary.
int showTemporaryTable(const Show& show, const char* name) {
    if (!connected(show))
        return 0;
    int count = 0;
    bool view = false;
    {
        ShowQuery query(show.connection, queryTemporaryTable, {name});
        while (query.next()) {
            if (count++ == 0)
                view = !query.isNull(2);
        }
    }
    if (count == 1)
        describeTable(show, nullptr, name, view);
    return count;
}

// Searches the schema by pattern first. A single match is described in full. From the second match
// on, the first is printed late, together with the second, under a header. With no match in the
// schema it searches every schema and only lists the results. Returns the number of matches.
int showTablesLike(const Show& show, const char* schema, const char* pattern,
                   const char* description) {
    if (!connected(show))
        return 0;
    int count = 0;
    String firstName;
    bool firstView = false;
    {
        ShowQuery query(show.connection, queryTablesLikeInSchema, {schema, pattern});
        while (query.next()) {
            ++count;
            const char* mark = query.isNull(2) ? "" : "(a view)";
            // The first row is only remembered here; whether it is printed in a list or described
            // depends on whether a second row arrives.
            if (count == 1) {
                firstName = query.text(1);
                firstView = !query.isNull(2);
            } else if (count == 2) {
                std::fprintf(show.out, "\n\tschema %s includes these tables that %s:\n\n", schema,
                             description);
                std::fprintf(show.out, "\t\t%s\n\t\t%s %s\n", firstName.getString(), query.text(1),
                             mark);
            } else {
                std::fprintf(show.out, "\t\t%s %s\n", query.text(1), mark);
            }
        }
    }
    // Runs after the block has closed the pattern query, and describeTable then opens its own
    // queries.
    if (count == 1)
        describeTable(show, schema, firstName, firstView);
    // Matches in the schema end the search; the all-schemas search below runs only when count is
    // 0.
    if (count > 0)
        return count;
    ShowQuery query(show.connection, queryTablesLike, {pattern});
    while (query.next()) {
        if (count++ == 0)
            std::fprintf(show.out, "\n\tThese tables %s\n", description);
        std::fprintf(show.out, "\t\tschema: %s table: %s%s\n", query.text(1), query.text(2),
                     query.isNull(3) ? "" : "(a view)");
    }
    return count;
}

// Searches in this order. First, the exact name in the current schema plus any temporary table of
// that name; both are described if both exist. Next, names starting with the name: emp gives the
// pattern emp% and the text start with emp. Last, the schemas holding a table of exactly that
// name. Returns the count from the last search that ran.
int showTable(const Show& show, const char* name) {
    if (!connected(show))
        return 0;
    const String schema = currentSchema(show);
    int n = showTableInSchema(show, schema, name) + showTemporaryTable(show, name);
    if (n == 0) {
        const String pattern = String(name) + "%";
        const String description = String("start with ") + name;
        n = showTablesLike(show, schema, pattern, description);
    }
    // Reached only when nothing matched in the current schema or, by prefix, in any schema. It
    // lists the other schemas that hold the exact name.
    if (n == 0) {
        std::fprintf(show.out, "\n\tTable %s not found in schema %s\n", name, schema.getString());
        ShowQuery query(show.connection, queryTableSchemas, {name});
        while (query.next()) {
            if (n++ == 0)
                std::fprintf(show.out, "\n\tTable %s exists in these schemas:\n\n", name);
            std::fprintf(show.out, "\t\t%s\n", query.text(1));
        }
        if (n == 0)
            std::fprintf(show.out, "\n\tTable %s not found in any schema\n\n", name);
    }
    return n;
}

// Probes for temporary tables first and picks the query that also lists them only when the probe
// returns a row. Each row prints the name with any view, extends or temporary note.
bool showTablesInSchema(const Show& show, const char* schema) {
    if (!connected(show))
        return false;
    bool temporaryTables = false;
    try {
        ShowQuery probe(show.connection, probeTemporaryTables);
        // A row is needed, so an empty system.temptables also leaves temporary tables out.
        temporaryTables = probe.next();
    } catch (const Kelvo::SQLException&) {
        // A server without temporary tables.
    }
    ShowQuery query(show.connection, temporaryTables ? queryTablesAndTemporary : queryTables,
                    {schema});
    return listRows(show, query, String::fromFormat("\n\tTables in schema %s\n\n", schema),
                    String::fromFormat("\n\tNo tables found in schema %s\n", schema), [&] {
                        std::fprintf(show.out, "\t\t%s", query.text(1));
                        if (!query.isNull(2))
                            std::fprintf(show.out, " is a view");
                        if (!query.isNull(3))
                            std::fprintf(show.out, " extends %s", query.text(3));
                        if (std::strcmp(query.text(4), "LOCAL TEMP TABLE") == 0)
                            std::fprintf(show.out, " (temporary)");
                        std::fprintf(show.out, "\n");
                    });
}

bool showCurrentSchemaTables(const Show& show) {
    return connected(show) && showTablesInSchema(show, currentSchema(show));
}

// Any object.

bool showObjectInSchema(const Show& show, const char* schema, const char* name) {
    // All three lookups run, with no short-circuit, so a name used by a table, a domain and a
    // sequence prints all three. The error line goes out only when none of them matched.
    if (!connected(show))
        return false;
    const bool table = showTableInSchema(show, schema, name) > 0;
    const bool domain = showDomainInSchema(show, schema, name);
    const bool sequence = showSequenceInSchema(show, schema, name);
    if (table || domain || sequence)
        return true;
    std::fprintf(show.err, "\n\t\"%s\" does not exist in schema %s\n", name, schema);
    return false;
}

bool showObject(const Show& show, const char* name) {
    return connected(show) && showObjectInSchema(show, currentSchema(show), name);
}

// Dispatch.

// What a SHOW command's handler is given.
struct ShowCall {
    Syntax* node;   // the SHOW node
    Syntax* child;  // its first child, or null
    // Refers to showCommand's local Show, so a call lives only for one dispatch.
    const Show& show;
};

// SHOW <kind> name: a name of one or two parts, or ALL where listing is
// allowed. Without a name the missing text is printed (when there is one).
void showNamed(const ShowCall& call, const char* missing, bool nameAllowed,
               bool (*all)(const Show&), bool (*one)(const Show&, const char*),
               bool (*two)(const Show&, const char*, const char*)) {
    // With no child and a missing text, prints the text and stops. When missing is null, a null
    // child passes on to nameParts, which gives parts 0, so nothing runs.
    if (!call.child && missing) {
        expected(call.show, missing);
        return;
    }
    NameParts n = nameParts(call.child, nameAllowed);
    // ALL is honoured only where an all handler is given. SHOW FUNCTION ALL lists the current
    // schema's functions, while SHOW DOMAIN passes no handler.
    if (all && call.child && call.child->getType() == SyntaxType::All)
        all(call.show);
    else if (n.parts == 1)
        one(call.show, n.name);
    else if (n.parts == 2)
        two(call.show, n.schema, n.name);
}

// SHOW <kinds> [schema]: the schema's objects, or those of the default.
void showListed(const ShowCall& call, bool (*inSchema)(const Show&, const char*),
                bool (*byDefault)(const Show&)) {
    // The child's text is taken as the schema name. Without a child the kind's default runs, such
    // as every domain or the current schema's tables.
    if (call.child)
        inSchema(call.show, textOf(call.child));
    else
        byDefault(call.show);
}

// These adapters give the calls the bool(const Show&) and bool(const Show&, ...) shapes that
// showNamed and showListed take.
bool showEveryDomain(const Show& show) {
    return showAllDomains(show, true);
}
bool showEverySequence(const Show& show) {
    return showAllSequences(show, true);
}
// showTable returns a count; any match becomes true.
bool showTableNamed(const Show& show, const char* name) {
    return showTable(show, name) != 0;
}
bool showTableNamedInSchema(const Show& show, const char* schema, const char* name) {
    return showTableInSchema(show, schema, name) != 0;
}

// With a schema, prints that schema's tables, domains and sequences. Without one, prints the
// current schema's, passing all as false so domains and sequences never fall back to other
// schemas.
void showSchemaContents(const ShowCall& call) {
    if (call.child) {
        showTablesInSchema(call.show, textOf(call.child));
        showDomainsInSchema(call.show, textOf(call.child));
        showSequencesInSchema(call.show, textOf(call.child));
    } else {
        showCurrentSchemaTables(call.show);
        showAllDomains(call.show, false);
        showAllSequences(call.show, false);
    }
}

// A missing child prints nothing. An AllColumns child lists the current schema's tables. A child
// that is not an Identifier prints the expected-name text. One- and two-part identifiers go to
// showObject or showObjectInSchema.
void showWhatever(const ShowCall& call) {
    if (!call.child)
        return;
    if (call.child->getType() == SyntaxType::AllColumns)
        showCurrentSchemaTables(call.show);
    if (call.child->getType() != SyntaxType::Identifier) {
        std::fprintf(call.show.out, "\n\texpected name of database object\n");
        return;
    }
    // Only an Identifier reaches this point, so the nameAllowed flag has no case to change here.
    NameParts n = nameParts(call.child, false);
    if (n.parts == 1)
        showObject(call.show, n.name);
    else if (n.parts == 2)
        showObjectInSchema(call.show, n.schema, n.name);
}

// The client's SHOW commands (and HELP), one row each.
struct ShowRow {
    SyntaxType kind;
    // Each handler gets the SHOW node, its first child and the session's Show.
    void (*run)(const ShowCall& call);
};

// clang-format off
const ShowRow showRows[] = {
    {SyntaxType::ShowDomain, [](const ShowCall& c) {
        // SHOW DOMAIN accepts a bare name too, and has no missing text and no ALL form.
        showNamed(c, nullptr, true, nullptr, showDomain, showDomainInSchema); }},
    {SyntaxType::ShowDomains, [](const ShowCall& c) {
        showListed(c, showDomainsInSchema, showEveryDomain); }},
    {SyntaxType::ShowFunction, [](const ShowCall& c) {
        // Functions, procedures and tables accept ALL, which lists the current schema's objects of
        // that kind.
        showNamed(c, "expected function name or qualified function name\n", false,
                  showCurrentSchemaFunctions, showFunction, showFunctionInSchema); }},
    {SyntaxType::ShowFunctions, [](const ShowCall& c) {
        showListed(c, showFunctionsInSchema, showCurrentSchemaFunctions); }},
    {SyntaxType::ShowProcedure, [](const ShowCall& c) {
        showNamed(c, "expected procedure name or qualified procedure name\n", false,
                  showCurrentSchemaProcedures, showProcedure, showProcedureInSchema); }},
    {SyntaxType::ShowProcedures, [](const ShowCall& c) {
        showListed(c, showProceduresInSchema, showCurrentSchemaProcedures); }},
    {SyntaxType::ShowSchema, showSchemaContents},
    {SyntaxType::ShowSchemas, [](const ShowCall& c) { showSchemas(c.show); }},
    {SyntaxType::ShowSequence, [](const ShowCall& c) {
        // Sequences accept a bare name but have no ALL form.
        showNamed(c, "expected sequence name or qualified sequence name\n", true, nullptr,
                  showSequence, showSequenceInSchema); }},
    {SyntaxType::ShowSequences, [](const ShowCall& c) {
        showListed(c, showSequencesInSchema, showEverySequence); }},
    {SyntaxType::ShowTable, [](const ShowCall& c) {
        showNamed(c, "expected table name or qualified table name\n", false,
                  showCurrentSchemaTables, showTableNamed, showTableNamedInSchema); }},
    {SyntaxType::ShowTables, [](const ShowCall& c) {
        showListed(c, showTablesInSchema, showCurrentSchemaTables); }},
    {SyntaxType::ShowWhatever, showWhatever},
    {SyntaxType::Help, [](const ShowCall& c) { printHelp(c.node, {c.show.out, c.show.err}); }},
};
// clang-format on

}  // namespace

// typeName is not used. The spelling comes from datatype, precision and display size: SmallInt
// 4/5, Integer 9/11 and BigInt 19/21 print as smallint, integer and bigint. Anything else prints
// as numeric with its precision, plus the scale when it is above 0. So Integer with precision 9
// and display 11 gives id integer, Integer with precision 5 gives id numeric(5), and ScaledNumeric
// with precision 10 and scale 2 gives amt numeric(10,2).
String formatColumnType(const char* field, int datatype, const char* /*typeName*/, int precision,
                        int scale, int displaySize) {
    const Type given = static_cast<Type>(datatype);
    const char* type = "numeric";
    if (given == Type::SmallInt && precision == 4 && displaySize == 5)
        type = "smallint";
    else if (given == Type::Integer && precision == 9 && displaySize == 11)
        type = "integer";
    else if (given == Type::BigInt && precision == 19 && displaySize == 21)
        type = "bigint";
    String suffix;
    // Only the numeric spelling takes a suffix; the exact integer kinds stand alone.
    if (std::strcmp(type, "numeric") == 0)
        suffix = scale > 0 ? String::fromFormat("(%d,%d)", precision, scale)
                           : String::fromFormat("(%d)", precision);
    return String::fromFormat("%s %s%s", field, type, suffix.getString());
}

// The environment report.

void showDatabaseVersion(Kelvo::Connection* connection, const Output& output) {
    // Each report function builds its own Show from the output streams, since it is called without
    // one.
    const Show show{connection, output.out, output.err};
    if (!connected(show))
        return;
    ShowQuery query(show.connection, queryReleaseVersion);
    // An answer without a row is reported instead of ending the process.
    std::fprintf(show.out, "\tdatabase version is %s\n", query.next() ? query.text(1) : "unknown");
}

// A row prints its value as microseconds; no row prints not set.
void showQueryTimeout(Kelvo::Connection* connection, const Output& output) {
    const Show show{connection, output.out, output.err};
    if (!connected(show))
        return;
    ShowQuery query(show.connection, queryQueryTimeout);
    if (query.next())
        std::fprintf(show.out, "\tquery timeout set to %lld microseconds\n",
                     static_cast<long long>(query.getLong(1)));
    else
        std::fprintf(show.out, "\tquery timeout is not set\n");
}

// Both outcomes print a line. The number is turned into text through isolationLevelText.
void showIsolationLevel(Kelvo::Connection* connection, const Output& output) {
    const Show show{connection, output.out, output.err};
    if (!connected(show))
        return;
    ShowQuery query(show.connection, queryIsolationLevel);
    if (!query.next()) {
        std::fprintf(show.out, "\ttransaction isolation level is not set\n");
        return;
    }
    std::fprintf(show.out, "\ttransaction isolation level set to %s\n",
                 isolationLevelText(query.getInt(1)));
}

// The header is printed and flushed before the connection check, so it appears even without a
// connection. Each property is then printed right-aligned to widths of 30 and 20.
void showSystemProperties(Kelvo::Connection* connection, const Output& output) {
    const Show show{connection, output.out, output.err};
    std::fprintf(show.out, "\tSystem Properties:\n");
    std::fflush(show.out);
    if (!connected(show))
        return;
    ShowQuery query(show.connection, querySystemProperties);
    while (query.next()) {
        std::fprintf(show.out, "%30s:", query.text(1));
        std::fprintf(show.out, "%20s", query.text(2));
        std::fprintf(show.out, "\n");
    }
}

// When autocommit is off, warns for SHOW kinds from ShowDomain through ShowTables and for
// ShowCurrentEnvironment. The range test needs those SyntaxType values to be contiguous in that
// order. It then runs the first row matching the kind, flushes out and returns true. A kind with
// no row, ShowCurrentEnvironment included, returns false.
bool showCommand(Syntax* node, Kelvo::Connection* connection, bool autoCommit,
                 const Output& output) {
    const Show show{connection, output.out, output.err};
    const SyntaxType kind = node->getType();
    const int k = static_cast<int>(kind);
    if (((k >= static_cast<int>(SyntaxType::ShowDomain) &&
          k <= static_cast<int>(SyntaxType::ShowTables)) ||
         kind == SyntaxType::ShowCurrentEnvironment) &&
        !autoCommit) {
        std::fprintf(
            show.out,
            "Warning: Autocommit is OFF and SHOW commands are relative to the current transaction.\n");
        std::fflush(show.out);
    }
    for (const ShowRow& row : showRows) {
        if (row.kind != kind)
            continue;
        // The first child may be null; each handler treats a null child as no argument.
        row.run(ShowCall{node, childAt(node, 0), show});
        std::fflush(show.out);
        return true;
    }
    return false;
}
