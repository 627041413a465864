// kelsql's SHOW forms: catalogue descriptions, the environment report and HELP.
#include "KelSQL/ShowCommands.h"

#include <cstdio>
#include <cstring>

#include "Foundation/StringClass.h"
#include "KelSQL/HelpTopics.h"
#include "KelSQL/ShowQuery.h"
#include "KelSQL/SyntaxAccess.h"
#include "Kelvo/Connection.h"
#include "Kelvo/DatabaseMetaData.h"
#include "Kelvo/ResultSet.h"
#include "SQL/Syntax.h"

namespace {

// The catalogue queries; the runs of blanks are part of the texts.
const char* const queryTables =
    "select tableName,viewDefinition,extends,type,schema     from system.Tables where schema=?     "
    "order by tableName";
const char* const queryTablesAndTemporary =
    "select tableName,viewDefinition,extends,type,schema     from system.Tables where schema=? "
    "union "
    "all     (select tableName,viewDefinition,extends,type,schema     from system.temptables     "
    "order by tableName)";
const char* const queryFunctions =
    "select distinct functionName     from system.Functions where schema=?     order by "
    "functionName";
const char* const queryProcedures =
    "select procedureName     from system.Procedures where schema=?     order by procedureName";
const char* const querySchemasWithTables =
    "select distinct(schema) from system.tables     order by schema";
const char* const querySchemasWithDomains =
    "select distinct(d.schema) from system.domains d     where not exists (select t.schema from "
    "system.tables t     where t.schema = d.schema)     order by d.schema";
const char* const querySchemasWithSequences =
    "select distinct(s.schema) from system.sequences s     where not exists (select t.schema from "
    "system.tables t     where t.schema = s.schema) and     not exists (select d.schema from "
    "system.domains d     where d.schema = s.schema)     order by s.schema";
const char* const queryTableSchemas =
    "select t.schema from system.tables t     where t.tableName = ? order by t.schema";
const char* const queryTable =
    "select t.tableName, t.viewDefinition from system.tables t     where t.schema = ? and "
    "t.tableName = ?";
const char* const queryTemporaryTable =
    "select t.tableName, t.viewDefinition from system.temptables t     where t.tableName = ?";
const char* const queryTablesLikeInSchema =
    "select t.tableName, t.viewDefinition from system.tables t     where t.schema=? and "
    "t.tableName like "
    "?     order by t.tableName";
const char* const queryTablesLike =
    "select t.schema, t.tableName, t.viewDefinition from system.tables t     where t.tableName "
    "like ?     "
    "order by t.schema, t.tableName";
const char* const queryFields =
    "select f.field, f.domainName, f.domainSchema,     f.datatype, d.name, f.length, f.scale, "
    "f.precision,     f.flags, f.defaultValue, f.generator_sequence,     f.display_size from "
    "system.fields f     join system.datatypes d on (d.id = f.datatype)     where f.schema = ? and "
    "f.tableName = ?     order by f.fieldPosition";
const char* const queryTemporaryFields =
    "select f.field, f.domainName, f.domainSchema,     f.datatype, d.name, f.length, f.scale, "
    "f.precision,     f.flags, f.defaultValue, f.generator_sequence,     f.display_size from "
    "system.tempfields f     join system.datatypes d on (d.id = f.datatype)     where tableName = "
    "?";
const char* const queryIndexes =
    "select indexName from system.indexes     where schema = ? and tableName =?";
const char* const queryTemporaryIndexes =
    "select indexName from system.tempindexes     where tableName =?";
const char* const queryIndexFields =
    "select field from system.indexFields     where schema = ? and tableName = ? and indexName = ? "
    "    "
    "order by position";
const char* const queryTemporaryIndexFields =
    "select field from system.tempIndexFields     where tableName = ? and indexName = ?     order "
    "by "
    "position";
const char* const queryDomainsInSchema =
    "select dom.domainName, dat.name from system.domains dom     join system.datatypes dat on "
    "(dat.id "
    "= dom.datatype)     where dom.schema = ? order by dom.domainName";
const char* const queryAllDomains =
    "select schema, domainName from system.domains     order by schema, domainName";
const char* const queryDomainInSchema =
    "select dom.domainName, dat.name from system.domains dom     join system.datatypes dat on "
    "(dat.id "
    "= dom.datatype)     where dom.schema = ? and dom.domainName = ? order by dom.domainName";
const char* const queryDomainAnywhere =
    "select dom.schema, dom.domainName, dat.name     from system.domains dom     join "
    "system.datatypes dat on (dat.id = dom.datatype)     where dom.domainName = ? order by "
    "dom.domainName";
const char* const querySequenceInSchema =
    "select s.sequenceName, s.schema     from system.sequences s     where s.sequenceName = ? and "
    "s.schema = ?";
const char* const querySequencesInSchema =
    "select s.sequenceName, s.schema     from system.sequences s     where s.schema = ?     order "
    "by "
    "s.sequenceName";
const char* const querySequenceAnywhere =
    "select s.sequenceName, s.schema     from system.sequences s     where s.sequenceName = ?     "
    "order by s.schema";
const char* const queryAllSequences =
    "select s.sequenceName, s.schema     from system.sequences s     order by s.schema, "
    "s.sequenceName";
const char* const querySystemProperties = "select property,value from system.properties";
const char* const queryQueryTimeout = "select querytimeout from system.localquerytimeouts";
const char* const queryIsolationLevel = "select gettransactionisolationlevel() from dual";
const char* const queryColumnConstraint =
    "select constrainttext from system.tableconstraints     where tablename = ? and schema = ? and "
    "constraintname = ?";
const char* const queryReleaseVersion = "select getreleaseversion() from dual";
const char* const probeTemporaryTables = "select 1 from system.temptables;";

const char* const notConnected = "database is not connected\n";

bool connected(Kelvo::Connection* connection) {
    if (connection)
        return true;
    std::fprintf(stderr, "%s", notConnected);
    return false;
}

String currentSchema(Kelvo::Connection* connection) {
    const char* schema = connection->getSchema();
    return String(schema ? schema : "");
}

// A name of one part or schema.name; parts 0 for anything else.
struct NameParts {
    int parts = 0;
    String schema;
    String name;
};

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

void expected(const char* message) {
    std::fprintf(stderr, "%s", message);
    std::fflush(stderr);
}

}  // namespace

// Domains.

bool showDomainInSchema(Kelvo::Connection* connection, const char* schema, const char* name) {
    if (!connected(connection))
        return false;
    ShowQuery query(connection, queryDomainInSchema, {schema, name});
    bool found = false;
    while (query.next()) {
        if (!found)
            std::printf("\n\tFound domain %s in schema %s\n\n", name, schema);
        found = true;
        std::printf("\t\tdomain %s is %s\n", query.text(1), query.text(2));
    }
    if (!found)
        std::printf("\n\tDomain %s not found anywhere!\n", name);
    return found;
}

bool showDomain(Kelvo::Connection* connection, const char* name) {
    if (!connected(connection))
        return false;
    if (showDomainInSchema(connection, currentSchema(connection), name))
        return true;
    ShowQuery query(connection, queryDomainAnywhere, {name});
    bool found = false;
    while (query.next()) {
        if (!found)
            std::printf("\n\tFound domain %s\n\n", name);
        found = true;
        std::printf("\t\tin schema %s domain %s is %s\n", query.text(1), query.text(2),
                    query.text(3));
    }
    if (!found)
        std::printf("\n\tDomain %s not found anywhere!\n", name);
    return found;
}

bool showDomainsInSchema(Kelvo::Connection* connection, const char* schema) {
    if (!connected(connection))
        return false;
    ShowQuery query(connection, queryDomainsInSchema, {schema});
    bool found = false;
    while (query.next()) {
        if (!found)
            std::printf("\n\tDomains in schema %s\n\n", schema);
        found = true;
        std::printf("\t\t%s %s\n", query.text(1), query.text(2));
    }
    if (!found)
        std::printf("\n\tNo domains found in schema %s\n", schema);
    return found;
}

bool showAllDomains(Kelvo::Connection* connection, bool all) {
    if (!connected(connection))
        return false;
    if (showDomainsInSchema(connection, currentSchema(connection)))
        return true;
    if (!all)
        return false;
    ShowQuery query(connection, queryAllDomains);
    bool found = false;
    while (query.next()) {
        if (!found)
            std::printf("\n\tDomains in all schemas\n\n");
        found = true;
        std::printf("\t\t%s.%s\n", query.text(1), query.text(2));
    }
    if (!found)
        std::printf("\n\tAbsolutely no domains found anywhere\n");
    return found;
}

// Functions and procedures, through the connection's metadata.

namespace {

struct RoutineKind {
    const char* header;            // "\nFunctions found in schema %s\n\n"
    const char* nameColumn;        // "FUNCTION_NAME"
    const char* schemaColumn;      // "FUNCTION_SCHEM"
    const char* title;             // "\n\tFunction %s\n\n"
    const char* columnFormats[6];  // by COLUMN_TYPE 0-5; null skips
    bool functions;
};

const RoutineKind functionKind = {
    "\nFunctions found in schema %s\n\n",
    "FUNCTION_NAME",
    "FUNCTION_SCHEM",
    "\n\tFunction %s\n\n",
    {nullptr, "\t\t[IN]     %s %s\n", "\t\t[IN/OUT] %s %s\n", "\t\t[OUT]    %s %s\n",
     "\t\t[RETURN] %s%s\n", "\t\t[TABLE]  %s %s\n"},
    true};
const RoutineKind procedureKind = {"\nProcedures found in schema %s\n\n",
                                   "PROCEDURE_NAME",
                                   "PROCEDURE_SCHEM",
                                   "\n\tProcedure %s\n\n",
                                   {nullptr, "\t\t[IN]     %s %s\n", "\t\t[IN/OUT] %s %s\n",
                                    "\t\t[TABLE]  %s %s\n", "\t\t[OUT]    %s %s\n", nullptr},
                                   false};

// Releases (and so closes) a metadata result set when it goes.
struct OwnedResult {
    Kelvo::ResultSet* resultSet;
    ~OwnedResult() {
        if (resultSet)
            resultSet->release();
    }
};

const char* orEmpty(const char* text) {
    return text ? text : "";
}

bool showRoutineInSchema(Kelvo::Connection* connection, const RoutineKind& kind, const char* schema,
                         const char* name) {
    if (!connected(connection))
        return false;
    std::printf(kind.header, schema);
    Kelvo::DatabaseMetaData* metaData = connection->getMetaData();
    OwnedResult routines{kind.functions ? metaData->getFunctions("", schema, name)
                                        : metaData->getProcedures("", schema, name)};
    bool found = false;
    while (routines.resultSet->next()) {
        found = true;
        const String routine(orEmpty(routines.resultSet->getString(kind.nameColumn)));
        const String routineSchema(orEmpty(routines.resultSet->getString(kind.schemaColumn)));
        std::printf(kind.title, routine.getString());
        OwnedResult columns{kind.functions
                                ? metaData->getFunctionColumns("", routineSchema, routine, "")
                                : metaData->getProcedureColumns("", routineSchema, routine, "")};
        bool any = false;
        while (columns.resultSet->next()) {
            any = true;
            const int type = columns.resultSet->getInt("COLUMN_TYPE");
            const char* format = type >= 0 && type <= 5 ? kind.columnFormats[type] : nullptr;
            if (format) {
                const String column(orEmpty(columns.resultSet->getString("COLUMN_NAME")));
                std::printf(format, column.getString(),
                            orEmpty(columns.resultSet->getString("TYPE_NAME")));
            }
        }
        if (!any)
            std::printf("\t\tNo parameters\n");
    }
    return found;
}

bool showRoutinesInSchema(Kelvo::Connection* connection, const char* sql, const char* header,
                          const char* none, const char* schema) {
    if (!connected(connection))
        return false;
    ShowQuery query(connection, sql, {schema});
    bool found = false;
    while (query.next()) {
        if (!found)
            std::printf(header, schema);
        found = true;
        std::printf("\t\t%s", query.text(1));
        std::printf("\n");
    }
    if (!found)
        std::printf(none, schema);
    return found;
}

}  // namespace

bool showFunctionInSchema(Kelvo::Connection* connection, const char* schema, const char* name) {
    return showRoutineInSchema(connection, functionKind, schema, name);
}

bool showFunction(Kelvo::Connection* connection, const char* name) {
    return connected(connection) &&
           showFunctionInSchema(connection, currentSchema(connection), name);
}

bool showFunctionsInSchema(Kelvo::Connection* connection, const char* schema) {
    return showRoutinesInSchema(connection, queryFunctions, "\n\tFunctions in schema %s\n\n",
                                "\n\tNo functions found in schema %s\n", schema);
}

bool showCurrentSchemaFunctions(Kelvo::Connection* connection) {
    return connected(connection) && showFunctionsInSchema(connection, currentSchema(connection));
}

bool showProcedureInSchema(Kelvo::Connection* connection, const char* schema, const char* name) {
    return showRoutineInSchema(connection, procedureKind, schema, name);
}

bool showProcedure(Kelvo::Connection* connection, const char* name) {
    return connected(connection) &&
           showProcedureInSchema(connection, currentSchema(connection), name);
}

bool showProceduresInSchema(Kelvo::Connection* connection, const char* schema) {
    return showRoutinesInSchema(connection, queryProcedures, "\n\tProcedures in schema %s\n\n",
                                "\n\tNo procedures found in schema %s\n", schema);
}

bool showCurrentSchemaProcedures(Kelvo::Connection* connection) {
    return connected(connection) && showProceduresInSchema(connection, currentSchema(connection));
}

// Schemas.

bool showSchemas(Kelvo::Connection* connection) {
    if (!connected(connection))
        return false;
    std::printf("\n\tSchemas containing tables\n\n");
    {
        ShowQuery query(connection, querySchemasWithTables);
        while (query.next())
            std::printf("\t\t%s\n", query.text(1));
    }
    const char* const headed[][2] = {
        {querySchemasWithDomains, "\n\tSchemas containing domains but no tables\n"},
        {querySchemasWithSequences, "\n\tSchemas containing sequences but no tables or domains\n"}};
    for (const auto& [sql, header] : headed) {
        ShowQuery query(connection, sql);
        bool first = true;
        while (query.next()) {
            if (first)
                std::printf("%s", header);
            first = false;
            std::printf("\t\t%s\n", query.text(1));
        }
    }
    return true;
}

// Sequences.

bool showSequenceInSchema(Kelvo::Connection* connection, const char* schema, const char* name) {
    if (!connected(connection))
        return false;
    ShowQuery query(connection, querySequenceInSchema, {name, schema});
    bool found = false;
    while (query.next()) {
        found = true;
        std::printf("\n\tFound sequence %s in schema %s\n\n", query.text(1), query.text(2));
    }
    if (!found)
        std::printf("\n\tSequence %s not found anywhere!\n", name);
    return found;
}

bool showSequence(Kelvo::Connection* connection, const char* name) {
    if (!connected(connection))
        return false;
    if (showSequenceInSchema(connection, currentSchema(connection), name))
        return true;
    ShowQuery query(connection, querySequenceAnywhere, {name});
    bool found = false;
    while (query.next()) {
        found = true;
        std::printf("\n\tFound sequence %s in %s\n\n", query.text(1), query.text(2));
    }
    if (!found)
        std::printf("\n\tSequence %s not found anywhere!\n", name);
    return found;
}

bool showSequencesInSchema(Kelvo::Connection* connection, const char* schema) {
    if (!connected(connection))
        return false;
    ShowQuery query(connection, querySequencesInSchema, {schema});
    bool found = false;
    while (query.next()) {
        if (!found)
            std::printf("\n\tSequences in schema %s\n\n", schema);
        found = true;
        std::printf("\t\t%s\n", query.text(1));
    }
    if (!found)
        std::printf("\n\tNo sequences found in schema %s\n", schema);
    return found;
}

bool showAllSequences(Kelvo::Connection* connection, bool all) {
    if (!connected(connection))
        return false;
    if (showSequencesInSchema(connection, currentSchema(connection)))
        return true;
    if (!all)
        return false;
    ShowQuery query(connection, queryAllSequences);
    bool found = false;
    while (query.next()) {
        if (!found)
            std::printf("\n\tSequences in all schemas\n\n");
        found = true;
        std::printf("\t\t%s.%s\n", query.text(2), query.text(1));
    }
    if (!found)
        std::printf("\n\tAbsolutely no sequences found anywhere\n");
    return found;
}

// Tables.

String formatColumnType(const char* field, int datatype, const char* /*typeName*/, int precision,
                        int scale, int displaySize) {
    const char* type = "numeric";
    if (datatype == 4 && precision == 4 && displaySize == 5)
        type = "smallint";
    else if (datatype == 5 && precision == 9 && displaySize == 11)
        type = "integer";
    else if (datatype == 6 && precision == 19 && displaySize == 21)
        type = "bigint";
    String suffix;
    if (std::strcmp(type, "numeric") == 0)
        suffix = scale > 0 ? String::fromFormat("(%d,%d)", precision, scale)
                           : String::fromFormat("(%d)", precision);
    return String::fromFormat("%s %s%s", field, type, suffix.getString());
}

void printTableFields(Kelvo::Connection* connection, const char* schema, const char* table,
                      bool temporary) {
    ShowQuery query(connection, temporary ? queryTemporaryFields : queryFields,
                    temporary ? std::initializer_list<const char*>{table}
                              : std::initializer_list<const char*>{schema, table});
    std::printf("\tFields:\n");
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
        switch (datatype) {
        case 2:
        case 3:
        case 20:
        case 21:
            std::printf("\t\t%s %s", field.getString(), typeName.getString());
            std::printf("(%d)", precision);
            break;
        case 4:
        case 5:
        case 6:
        case 17:
        case 24:
            std::printf("\t\t%s",
                        formatColumnType(field, datatype, typeName, precision, scale, displaySize)
                            .getString());
            break;
        default:
            std::printf("\t\t%s %s", field.getString(), typeName.getString());
            break;
        }
        if (flags & 1)
            std::printf("\n\t\t\tNullable: No");
        if (!defaultValue.isEmpty())
            std::printf("\n\t\t\tDefault: %s", defaultValue.getString());
        if (!generator.isEmpty()) {
            std::printf("\n\t\t\tGenerator: %s", generator.getString());
            std::printf("%s", flags & 8 ? "\tGenerated Always" : "\tGenerated By Default");
        }
        if (!domainName.isEmpty())
            std::printf("\n\t\t\tDomain: %s.%s", domainSchema.getString(), domainName.getString());
        {
            ShowQuery constraint(connection, queryColumnConstraint,
                                 {table, temporary ? nullptr : schema, field.getString()});
            if (constraint.next())
                std::printf("\n\t\t\tConstraint: %s", constraint.text(1));
        }
        std::printf("\n");
    }
    std::printf("\n");
}

void printTableIndexes(Kelvo::Connection* connection, const char* schema, const char* table,
                       bool temporary) {
    ShowQuery indexes(connection, temporary ? queryTemporaryIndexes : queryIndexes,
                      temporary ? std::initializer_list<const char*>{table}
                                : std::initializer_list<const char*>{schema, table});
    while (indexes.next()) {
        const String index(indexes.text(1));
        std::printf("\tIndex: %s\n", index.getString());
        ShowQuery fields(
            connection, temporary ? queryTemporaryIndexFields : queryIndexFields,
            temporary ? std::initializer_list<const char*>{table, index.getString()}
                      : std::initializer_list<const char*>{schema, table, index.getString()});
        while (fields.next())
            std::printf("\t\t%s\n", fields.text(1));
    }
}

void describeTable(Kelvo::Connection* connection, const char* schema, const char* name,
                   bool isView) {
    std::printf("\n\tFound %s%s %s %s%s\n\n", schema ? "" : "temporary ", isView ? "view" : "table",
                name, schema ? "in schema " : "", schema ? schema : "");
    printTableFields(connection, schema, name, schema == nullptr);
    printTableIndexes(connection, schema, name, schema == nullptr);
}

int showTableInSchema(Kelvo::Connection* connection, const char* schema, const char* name) {
    if (!connected(connection))
        return 0;
    int count = 0;
    bool view = false;
    {
        ShowQuery query(connection, queryTable, {schema, name});
        while (query.next()) {
            if (count++ == 0)
                view = !query.isNull(2);
        }
    }
    if (count == 1)
        describeTable(connection, schema, name, view);
    return count;
}

int showTemporaryTable(Kelvo::Connection* connection, const char* name) {
    if (!connected(connection))
        return 0;
    int count = 0;
    bool view = false;
    {
        ShowQuery query(connection, queryTemporaryTable, {name});
        while (query.next()) {
            if (count++ == 0)
                view = !query.isNull(2);
        }
    }
    if (count == 1)
        describeTable(connection, nullptr, name, view);
    return count;
}

int showTablesLike(Kelvo::Connection* connection, const char* schema, const char* pattern,
                   const char* description) {
    if (!connected(connection))
        return 0;
    int count = 0;
    String firstName;
    bool firstView = false;
    {
        ShowQuery query(connection, queryTablesLikeInSchema, {schema, pattern});
        while (query.next()) {
            ++count;
            const char* mark = query.isNull(2) ? "" : "(a view)";
            if (count == 1) {
                firstName = query.text(1);
                firstView = !query.isNull(2);
            } else if (count == 2) {
                std::printf("\n\tschema %s includes these tables that %s:\n\n", schema,
                            description);
                std::printf("\t\t%s\n\t\t%s %s\n", firstName.getString(), query.text(1), mark);
            } else {
                std::printf("\t\t%s %s\n", query.text(1), mark);
            }
        }
    }
    if (count == 1)
        describeTable(connection, schema, firstName, firstView);
    if (count > 0)
        return count;
    ShowQuery query(connection, queryTablesLike, {pattern});
    while (query.next()) {
        if (count++ == 0)
            std::printf("\n\tThese tables %s\n", description);
        std::printf("\t\tschema: %s table: %s%s\n", query.text(1), query.text(2),
                    query.isNull(3) ? "" : "(a view)");
    }
    return count;
}

int showTable(Kelvo::Connection* connection, const char* name) {
    if (!connected(connection))
        return 0;
    const String schema = currentSchema(connection);
    int n = showTableInSchema(connection, schema, name) + showTemporaryTable(connection, name);
    if (n == 0) {
        const String pattern = String(name) + "%";
        const String description = String("start with ") + name;
        n = showTablesLike(connection, schema, pattern, description);
    }
    if (n == 0) {
        std::printf("\n\tTable %s not found in schema %s\n", name, schema.getString());
        ShowQuery query(connection, queryTableSchemas, {name});
        while (query.next()) {
            if (n++ == 0)
                std::printf("\n\tTable %s exists in these schemas:\n\n", name);
            std::printf("\t\t%s\n", query.text(1));
        }
        if (n == 0)
            std::printf("\n\tTable %s not found in any schema\n\n", name);
    }
    return n;
}

bool showTablesInSchema(Kelvo::Connection* connection, const char* schema) {
    if (!connected(connection))
        return false;
    bool temporaryTables = false;
    try {
        ShowQuery probe(connection, probeTemporaryTables);
        temporaryTables = probe.next();
    } catch (const Kelvo::SQLException&) {
        // A server without temporary tables.
    }
    ShowQuery query(connection, temporaryTables ? queryTablesAndTemporary : queryTables, {schema});
    bool found = false;
    while (query.next()) {
        if (!found)
            std::printf("\n\tTables in schema %s\n\n", schema);
        found = true;
        std::printf("\t\t%s", query.text(1));
        if (!query.isNull(2))
            std::printf(" is a view");
        if (!query.isNull(3))
            std::printf(" extends %s", query.text(3));
        if (std::strcmp(query.text(4), "LOCAL TEMP TABLE") == 0)
            std::printf(" (temporary)");
        std::printf("\n");
    }
    if (!found)
        std::printf("\n\tNo tables found in schema %s\n", schema);
    return found;
}

bool showCurrentSchemaTables(Kelvo::Connection* connection) {
    return connected(connection) && showTablesInSchema(connection, currentSchema(connection));
}

// Any object.

bool showObjectInSchema(Kelvo::Connection* connection, const char* schema, const char* name) {
    if (!connected(connection))
        return false;
    const bool table = showTableInSchema(connection, schema, name) > 0;
    const bool domain = showDomainInSchema(connection, schema, name);
    const bool sequence = showSequenceInSchema(connection, schema, name);
    if (table || domain || sequence)
        return true;
    std::fprintf(stderr, "\n\t\"%s\" does not exist in schema %s\n", name, schema);
    return false;
}

bool showObject(Kelvo::Connection* connection, const char* name) {
    return connected(connection) && showObjectInSchema(connection, currentSchema(connection), name);
}

// The environment report.

void showDatabaseVersion(Kelvo::Connection* connection) {
    if (!connected(connection))
        return;
    ShowQuery query(connection, queryReleaseVersion);
    // An answer without a row is reported instead of ending the process.
    std::printf("\tdatabase version is %s\n", query.next() ? query.text(1) : "unknown");
}

void showQueryTimeout(Kelvo::Connection* connection) {
    if (!connected(connection))
        return;
    ShowQuery query(connection, queryQueryTimeout);
    if (query.next())
        std::printf("\tquery timeout set to %lld microseconds\n",
                    static_cast<long long>(query.getLong(1)));
    else
        std::printf("\tquery timeout is not set\n");
}

void showIsolationLevel(Kelvo::Connection* connection) {
    if (!connected(connection))
        return;
    ShowQuery query(connection, queryIsolationLevel);
    if (!query.next()) {
        std::printf("\ttransaction isolation level is not set\n");
        return;
    }
    const char* level = "unknown";
    switch (query.getInt(1)) {
    case 2:
        level = "READ COMMITTED";
        break;
    case 5:
        level = "WRITE COMMITTED";
        break;
    case 7:
        level = "CONSISTENT READ";
        break;
    case 8:
        level = "SERIALIZABLE or REPEATABLE READ";
        break;
    default:
        break;
    }
    std::printf("\ttransaction isolation level set to %s\n", level);
}

void showSystemProperties(Kelvo::Connection* connection) {
    std::printf("\tSystem Properties:\n");
    std::fflush(stdout);
    if (!connected(connection))
        return;
    ShowQuery query(connection, querySystemProperties);
    while (query.next()) {
        std::printf("%30s:", query.text(1));
        std::printf("%20s", query.text(2));
        std::printf("\n");
    }
}

// Dispatch.

bool showCommand(Syntax* node, Kelvo::Connection* connection, bool autoCommit) {
    const SyntaxType kind = node->getType();
    const int k = static_cast<int>(kind);
    if (((k >= static_cast<int>(SyntaxType::ShowDomain) &&
          k <= static_cast<int>(SyntaxType::ShowTables)) ||
         kind == SyntaxType::ShowCurrentEnvironment) &&
        !autoCommit) {
        std::printf(
            "Warning: Autocommit is OFF and SHOW commands are relative to the current "
            "transaction.\n");
        std::fflush(stdout);
    }
    Syntax* child = childAt(node, 0);
    const bool isAll = child && child->getType() == SyntaxType::All;
    switch (kind) {
    case SyntaxType::ShowDomain: {
        NameParts n = nameParts(child, true);
        if (n.parts == 1)
            showDomain(connection, n.name);
        else if (n.parts == 2)
            showDomainInSchema(connection, n.schema, n.name);
        break;
    }
    case SyntaxType::ShowDomains:
        if (child)
            showDomainsInSchema(connection, textOf(child));
        else
            showAllDomains(connection, true);
        break;
    case SyntaxType::ShowFunction: {
        if (!child) {
            expected("expected function name or qualified function name\n");
            break;
        }
        NameParts n = nameParts(child, false);
        if (isAll)
            showCurrentSchemaFunctions(connection);
        else if (n.parts == 1)
            showFunction(connection, n.name);
        else if (n.parts == 2)
            showFunctionInSchema(connection, n.schema, n.name);
        break;
    }
    case SyntaxType::ShowFunctions:
        if (child)
            showFunctionsInSchema(connection, textOf(child));
        else
            showCurrentSchemaFunctions(connection);
        break;
    case SyntaxType::ShowProcedure: {
        if (!child) {
            expected("expected procedure name or qualified procedure name\n");
            break;
        }
        NameParts n = nameParts(child, false);
        if (isAll)
            showCurrentSchemaProcedures(connection);
        else if (n.parts == 1)
            showProcedure(connection, n.name);
        else if (n.parts == 2)
            showProcedureInSchema(connection, n.schema, n.name);
        break;
    }
    case SyntaxType::ShowProcedures:
        if (child)
            showProceduresInSchema(connection, textOf(child));
        else
            showCurrentSchemaProcedures(connection);
        break;
    case SyntaxType::ShowSchema:
        if (child) {
            showTablesInSchema(connection, textOf(child));
            showDomainsInSchema(connection, textOf(child));
            showSequencesInSchema(connection, textOf(child));
        } else {
            showCurrentSchemaTables(connection);
            showAllDomains(connection, false);
            showAllSequences(connection, false);
        }
        break;
    case SyntaxType::ShowSchemas:
        showSchemas(connection);
        break;
    case SyntaxType::ShowSequence: {
        if (!child) {
            expected("expected sequence name or qualified sequence name\n");
            break;
        }
        NameParts n = nameParts(child, true);
        if (n.parts == 1)
            showSequence(connection, n.name);
        else if (n.parts == 2)
            showSequenceInSchema(connection, n.schema, n.name);
        break;
    }
    case SyntaxType::ShowSequences:
        if (child)
            showSequencesInSchema(connection, textOf(child));
        else
            showAllSequences(connection, true);
        break;
    case SyntaxType::ShowTable: {
        if (!child) {
            expected("expected table name or qualified table name\n");
            break;
        }
        NameParts n = nameParts(child, false);
        if (isAll)
            showCurrentSchemaTables(connection);
        else if (n.parts == 1)
            showTable(connection, n.name);
        else if (n.parts == 2)
            showTableInSchema(connection, n.schema, n.name);
        break;
    }
    case SyntaxType::ShowTables:
        if (child)
            showTablesInSchema(connection, textOf(child));
        else
            showCurrentSchemaTables(connection);
        break;
    case SyntaxType::ShowWhatever: {
        if (!child)
            break;
        if (child->getType() == SyntaxType::AllColumns)
            showCurrentSchemaTables(connection);
        if (child->getType() != SyntaxType::Identifier) {
            std::printf("\n\texpected name of database object\n");
            break;
        }
        NameParts n = nameParts(child, false);
        if (n.parts == 1)
            showObject(connection, n.name);
        else if (n.parts == 2)
            showObjectInSchema(connection, n.schema, n.name);
        break;
    }
    case SyntaxType::Help:
        printHelp(node);
        break;
    default:
        return false;
    }
    std::fflush(stdout);
    return true;
}
