// Syntax-tree node kinds and their categories. The numbers are an interface
// between the parser, the parse driver and the command-line client: never
// renumber, only append before Invalid would break every consumer.
#pragma once

#include <cstdint>
#include <type_traits>

// Broad classification of a node; a node starts with its kind's default.
enum class SyntaxCategory : int32_t {
    // Default of the schema and administration kinds at the head of the table, from AddField (0)
    // on. The run is broken by SetRoleActive and SetRoleInactive (60, 61), which are session
    // settings. Ddl also covers the conflict-resolution words LastWriteWins through DeleteLoses
    // (80 to 88), Truncate (112) amid the session settings, and CreateFunction through
    // DropFunction (289 to 292) among Other kinds. The grammar helpers compare a node's
    // getCategory() with toUnderlying of these values, so the explicit numbers must stay fixed,
    // just like the kind numbers.
    Ddl = 0,             // schema change or administration
    // Default of SetRoleActive and SetRoleInactive (60, 61), and of the run from
    // DefaultExplainOptions (89) to SetScratchDirMaxSize117 (117), except Truncate (112), which is
    // Ddl. The isolation words appear twice in that run, at 94 to 96 and again at 106 to 108, both
    // times as session settings. The trace kinds differ: GlobalTrace and SetGlobalTraceOn and Off
    // (72 to 74) are Ddl, while ConnectionTrace and SetCollectionTraceOn and Off (109 to 111) are
    // session settings.
    SessionSetting = 1,  // session setting
    // Default of the contiguous run from Integer (470) through Decimal (513), which holds every
    // spelling of the character, national, large-object and varying types. Number (514), just
    // after the run, is Other. Date483 inside the run is DataType while Date390 is Other, so two
    // kinds that both display as date fall in different categories. A category is therefore chosen
    // by position in the table, never by display name.
    DataType = 2,        // data type
    // Default of the six kinds Avg, Count, ListAgg, Min181, Max182 and Sum (178 to 183). Max83 and
    // Min84 are conflict-resolution words with Ddl, and Min405, among Year, Hour and Second, is
    // Other, so the name max or min alone does not give the category. A node of another kind can
    // still carry this value: checkWhereClause in the grammar helpers looks for a Function220 node
    // whose category is Aggregate.
    Aggregate = 3,       // aggregate function
    // Default of the six kinds StartTransaction, Commit, Rollback, Savepoint, ReleaseSavepoint and
    // RollbackSavepoint (453 to 458). SetRollbackMode (459) next to them and the kind named
    // Transaction (461) are Other, so a kind's name does not tell its category. The third column
    // of the table below is the only place a default is set, and defaultSyntaxCategory reads it
    // back by the kind's value.
    Transaction = 4,     // transaction control
    // Default of every kind outside the runs named above, which covers most kinds from Select
    // (118) on, and of Invalid (581) at the end. A category is only where a node starts: a node
    // can hold another value, as the Aggregate test on Function220 nodes shows. Code that needs a
    // node's actual category must therefore read it from the node, not from defaultSyntaxCategory.
    Other = 5,           // anything else
};

// X(enumerator, display name, default category) for every kind, in value
// order: a kind's value is its position. Enumerators are the display names
// run together; kinds that share a display name carry their number.
#define KELVO_SYNTAX_TYPES(X) \
    X(AddField, "Add field", Ddl) \
    X(DropField, "Drop field", Ddl) \
    X(AlterTable, "Alter table", Ddl) \
    X(RenameTable3, "Rename Table", Ddl) \
    X(RenameIndex, "Rename Index", Ddl) \
    X(AlterField, "Alter field", Ddl) \
    X(AlterFieldUpdateSequence, "Alter field update sequence", Ddl) \
    X(AlterUser, "Alter user", Ddl) \
    X(CreateIndex, "Create Index", Ddl) \
    X(UpgradeDatabase, "Upgrade Database", Ddl) \
    X(Upgrade, "Upgrade", Ddl) \
    X(CreateTable, "Create Table", Ddl) \
    X(UpgradeTable, "Upgrade Table", Ddl) \
    X(RenameTable13, "Rename Table", Ddl) \
    X(CreateView, "Create View", Ddl) \
    X(UpgradeView, "Upgrade View", Ddl) \
    X(AlterView, "Alter View", Ddl) \
    X(DropView, "Drop View", Ddl) \
    X(CreateSchema, "Create Schema", Ddl) \
    X(DropSchema, "Drop Schema", Ddl) \
    X(DropIndex, "Drop Index", Ddl) \
    X(DropPrimaryKey, "Drop primary key", Ddl) \
    X(DropForeignKey, "Drop foreign key", Ddl) \
    X(DropTable, "Drop Table", Ddl) \
    X(Grant, "Grant", Ddl) \
    X(GrantRole, "Grant role", Ddl) \
    X(Alter, "Alter", Ddl) \
    X(CreateUser, "create user", Ddl) \
    X(DropUser, "drop user", Ddl) \
    X(CreateRole, "create role", Ddl) \
    X(UpgradeRole, "upgrade role", Ddl) \
    X(DropRole, "drop role", Ddl) \
    X(Revoke, "revoke", Ddl) \
    X(RevokeRole, "revoke role", Ddl) \
    X(CreateSequence, "create sequence", Ddl) \
    X(DropSequence, "drop sequence", Ddl) \
    X(CreateTrigger, "create trigger", Ddl) \
    X(UpgradeTrigger, "upgrade trigger", Ddl) \
    X(AlterTrigger, "alter trigger", Ddl) \
    X(DropTrigger, "drop trigger", Ddl) \
    X(CreateProcedure, "create procedure", Ddl) \
    X(UpgradeProcedure, "upgrade procedure", Ddl) \
    X(AlterProcedure, "alter procedure", Ddl) \
    X(DropProcedure, "drop procedure", Ddl) \
    X(CreateDomain, "create domain", Ddl) \
    X(AlterDomain, "alter domain", Ddl) \
    X(AlterSequence, "alter sequence", Ddl) \
    X(DeleteCascade, "delete cascade", Ddl) \
    X(CreateEvent, "create event", Ddl) \
    X(DropConstraint, "drop constraint", Ddl) \
    X(DropUniqueConstraint, "drop unique constraint", Ddl) \
    X(DropDomain, "drop domain", Ddl) \
    X(ForceStats, "force stats", Ddl) \
    X(AnalyzeIndex, "analyze index", Ddl) \
    X(AnalyzeTable, "analyze table", Ddl) \
    X(AnalyzeSchema, "analyze schema", Ddl) \
    X(AlterDatabaseRunGc, "alter database run gc", Ddl) \
    X(AlterDatabaseChangeContext, "alter database change context", Ddl) \
    X(SystemProperty, "system property", Ddl) \
    X(DropJavaclass, "drop javaclass", Ddl) \
    X(SetRoleActive, "set role active", SessionSetting) \
    X(SetRoleInactive, "set role inactive", SessionSetting) \
    X(RebuildIndex, "rebuild index", Ddl) \
    X(RebuildIndexes, "rebuild indexes", Ddl) \
    X(EnableIndex, "enable index", Ddl) \
    X(DisableIndex, "disable index", Ddl) \
    X(CreatePartition, "create partition", Ddl) \
    X(DropPartition67, "drop partition", Ddl) \
    X(DropPartition68, "drop partition", Ddl) \
    X(AddPartition, "add partition", Ddl) \
    X(MovePartitionToStorageGroup, "move partition to storage group", Ddl) \
    X(MoveTableToStorageGroup, "move table to storage group", Ddl) \
    X(GlobalTrace, "global trace", Ddl) \
    X(SetGlobalTraceOn, "set global trace on", Ddl) \
    X(SetGlobalTraceOff, "set global trace off", Ddl) \
    X(ResolveHandle, "resolve & handle ...", Ddl) \
    X(ResolveFieldnameUsingStrategy, "resolve fieldname using strategy", Ddl) \
    X(HandleUniqueConstraintnameUsingStrategy, "handle unique constraintname using strategy", Ddl) \
    X(HandleDeleteUsingStrategy, "handle delete using strategy", Ddl) \
    X(ResolveLanguageJavaUsingProcedurename, "resolve language java using procedurename", Ddl) \
    X(LastWriteWins, "last write wins", Ddl) \
    X(FirstWriteWins, "first write wins", Ddl) \
    X(Delta, "delta", Ddl) \
    X(Max83, "max", Ddl) \
    X(Min84, "min", Ddl) \
    X(Merge85, "merge", Ddl) \
    X(Reincrement, "reincrement", Ddl) \
    X(DeleteWins, "delete wins", Ddl) \
    X(DeleteLoses, "delete loses", Ddl) \
    X(DefaultExplainOptions, "default explain options", SessionSetting) \
    X(LockTable, "lock table", SessionSetting) \
    X(PushNamespace, "pushNamespace", SessionSetting) \
    X(SetNamespace, "setNamespace", SessionSetting) \
    X(PopNamespace, "popNamespace", SessionSetting) \
    X(ConsistentRead94, "consistent read", SessionSetting) \
    X(WriteCommitted95, "write committed", SessionSetting) \
    X(ReadCommitted96, "read committed", SessionSetting) \
    X(SetIsolationLevel, "set isolation level", SessionSetting) \
    X(SetQuerytimeout, "set querytimeout", SessionSetting) \
    X(AutocommitOn, "autocommit on", SessionSetting) \
    X(AutocommitOff, "autocommit off", SessionSetting) \
    X(AutocommitSpModeOn, "autocommitSpMode on", SessionSetting) \
    X(AutocommitSpModeOff, "autocommitSpMode off", SessionSetting) \
    X(ReadOnly, "read only", SessionSetting) \
    X(ReadWrite, "read write", SessionSetting) \
    X(Serializable, "serializable", SessionSetting) \
    X(WriteCommitted106, "write committed", SessionSetting) \
    X(ReadCommitted107, "read committed", SessionSetting) \
    X(ConsistentRead108, "consistent read", SessionSetting) \
    X(ConnectionTrace, "connection trace", SessionSetting) \
    X(SetCollectionTraceOn, "set collection trace on", SessionSetting) \
    X(SetCollectionTraceOff, "set collection trace off", SessionSetting) \
    X(Truncate, "truncate", Ddl) \
    X(SetQueryGraphForce, "set queryGraph force", SessionSetting) \
    X(SetQueryGraphDebug, "set queryGraph debug", SessionSetting) \
    X(SetDebugSync, "set debug_sync", SessionSetting) \
    X(SetScratchDirMaxSize116, "set scratch_dir_max_size", SessionSetting) \
    X(SetScratchDirMaxSize117, "set scratch_dir_max_size", SessionSetting) \
    X(Select, "select", Other) \
    X(NextValue, "next value", Other) \
    X(And, "And", Other) \
    X(Or, "Or", Other) \
    X(Not, "Not", Other) \
    X(Unique, "Unique", Other) \
    X(TableKey, "Table key", Other) \
    X(TableUniqueKey, "Table unique key", Other) \
    X(PrimaryKey, "Primary Key", Other) \
    X(Delete, "Delete", Other) \
    X(Field, "Field", Other) \
    X(NotDistinct, "Not Distinct", Other) \
    X(NotNull, "Not Null", Other) \
    X(DefaultValue, "Default Value", Other) \
    X(NoDefaultValue, "No Default Value", Other) \
    X(Collation, "collation", Other) \
    X(ForeignKey, "Foreign Key", Other) \
    X(Identifier, "Identifier", Other) \
    X(RecordNumber, "record number", Other) \
    X(Insert137, "Insert", Other) \
    X(Insert138, "Insert", Other) \
    X(Replace139, "Replace", Other) \
    X(Replace140, "Replace", Other) \
    X(Merge141, "Merge", Other) \
    X(Name, "Name", Other) \
    X(Order, "Order", Other) \
    X(Descending, "Descending", Other) \
    X(Limit145, "limit", Other) \
    X(Limit146, "limit", Other) \
    X(QuotedString, "Quoted String", Other) \
    X(SelectClause, "Select Clause", Other) \
    X(Distinct, "Distinct", Other) \
    X(Gtr, "Gtr", Other) \
    X(Geq, "Geq", Other) \
    X(Eql, "Eql", Other) \
    X(Leq, "Leq", Other) \
    X(Lss, "Lss", Other) \
    X(Neq, "Neq", Other) \
    X(InList, "in list", Other) \
    X(InSelect, "in select", Other) \
    X(Exists, "exists", Other) \
    X(Between, "Between", Other) \
    X(Like, "Like", Other) \
    X(StartsWith, "starts with", Other) \
    X(Containing, "Containing", Other) \
    X(RegularExpression, "Regular expression", Other) \
    X(Null, "Null", Other) \
    X(True, "True", Other) \
    X(False, "False", Other) \
    X(Execute, "Execute", Other) \
    X(ExecuteImmediate, "Execute Immediate", Other) \
    X(Parameter169, "Parameter", Other) \
    X(Parameter170, "Parameter", Other) \
    X(InputParameter, "Input Parameter", Other) \
    X(InputOutputParameter, "Input/Output Parameter", Other) \
    X(OutputParameter, "Output Parameter", Other) \
    X(SecurityDefiner, "Security Definer", Other) \
    X(SecurityInvoker, "Security Invoker", Other) \
    X(SQLLanguage, "SQL Language", Other) \
    X(JavaLanguage, "Java Language", Other) \
    X(Avg, "avg", Aggregate) \
    X(Count, "Count", Aggregate) \
    X(ListAgg, "ListAgg", Aggregate) \
    X(Min181, "min", Aggregate) \
    X(Max182, "max", Aggregate) \
    X(Sum, "sum", Aggregate) \
    X(IfExists, "If Exists", Other) \
    X(IfNotExists, "If Not Exists", Other) \
    X(NotDeterministic, "Not Deterministic", Other) \
    X(Deterministic, "Deterministic", Other) \
    X(Statement, "Statement", Other) \
    X(ForSelect, "forSelect", Other) \
    X(ForInsert, "forInsert", Other) \
    X(ForExecute, "forExecute", Other) \
    X(While, "while", Other) \
    X(IfThenElse, "if then else", Other) \
    X(TryCatch, "try/catch", Other) \
    X(Catch, "catch", Other) \
    X(Variable, "variable", Other) \
    X(Declaration, "declaration", Other) \
    X(Throw, "throw", Other) \
    X(Return, "return", Other) \
    X(Break, "break", Other) \
    X(Continue, "continue", Other) \
    X(Assignment, "assignment", Other) \
    X(Top, "top", Other) \
    X(TopPercent, "top percent", Other) \
    X(WhenMatchedUpdate, "When Matched Update", Other) \
    X(WhenMatchedDelete, "When Matched Delete", Other) \
    X(WhenNotMatchedInsert, "When Not Matched Insert", Other) \
    X(Online, "Online", Other) \
    X(Table209, "table", Other) \
    X(Pattern, "pattern", Other) \
    X(MinTraceTime, "minTraceTime", Other) \
    X(Procedures, "procedures", Other) \
    X(Table213, "Table", Other) \
    X(TableFunction, "Table Function", Other) \
    X(DerivedTable, "Derived Table", Other) \
    X(Assign, "Assign", Other) \
    X(Update, "Update", Other) \
    X(List218, "list", Other) \
    X(Constant, "Constant", Other) \
    X(Function220, "Function", Other) \
    X(Read, "Read", Other) \
    X(Identity, "Identity", Other) \
    X(Check, "Check", Other) \
    X(Constraint, "Constraint", Other) \
    X(ValueConstraint, "value constraint", Other) \
    X(Generated, "generated", Other) \
    X(Always, "always", Other) \
    X(Domain, "Domain", Other) \
    X(IsNull, "is null", Other) \
    X(StartWith, "start with", Other) \
    X(QuantumSize, "quantum size", Other) \
    X(Cursor, "cursor", Other) \
    X(DeclareCursor, "declare cursor", Other) \
    X(OpenCursor, "open cursor", Other) \
    X(CloseCursor, "close cursor", Other) \
    X(FetchCursor, "fetch cursor", Other) \
    X(Asensitive, "asensitive", Other) \
    X(Insensitive, "insensitive", Other) \
    X(WithHold, "with hold", Other) \
    X(WithoutHold, "without hold", Other) \
    X(Alias, "alias", Other) \
    X(Case, "case", Other) \
    X(CaseSearch, "caseSearch", Other) \
    X(Add, "add", Other) \
    X(Subtract, "subtract", Other) \
    X(Multiply, "multiply", Other) \
    X(Divide, "divide", Other) \
    X(Modulus, "modulus", Other) \
    X(Negate, "negate", Other) \
    X(Plus, "plus", Other) \
    X(Cast, "cast", Other) \
    X(BitwiseOr, "bitwise or", Other) \
    X(BitwiseAnd, "bitwise and", Other) \
    X(BitwiseXor, "bitwise xor", Other) \
    X(BitwiseNot, "bitwise not", Other) \
    X(Concatenation, "concatenation", Other) \
    X(PrivCreate, "priv create", Other) \
    X(PrivAlter, "priv alter", Other) \
    X(PrivInsert, "priv insert", Other) \
    X(PrivDelete, "priv delete", Other) \
    X(PrivExecute, "priv execute", Other) \
    X(PrivSelect, "priv select", Other) \
    X(PrivUpdate, "priv update", Other) \
    X(PrivTrigger, "priv trigger", Other) \
    X(PrivProcedure, "priv procedure", Other) \
    X(PrivFunction, "priv function", Other) \
    X(PrivGrant, "priv grant", Other) \
    X(PrivAll, "priv all", Other) \
    X(Characters269, "characters", Other) \
    X(Octets270, "octets", Other) \
    X(Bits, "bits", Other) \
    X(Role272, "role", Other) \
    X(View273, "view", Other) \
    X(View274, "view", Other) \
    X(Table275, "table", Other) \
    X(AllTables, "all tables", Other) \
    X(AllSequences, "all sequences", Other) \
    X(Procedure278, "procedure", Other) \
    X(Function279, "function", Other) \
    X(Sequence, "sequence", Other) \
    X(User281, "user", Other) \
    X(Role282, "role", Other) \
    X(Schema, "schema", Other) \
    X(Sequences, "sequences", Other) \
    X(User285, "user", Other) \
    X(Admin, "admin", Other) \
    X(DefaultRole, "default role", Other) \
    X(NotDefaultRole, "not default role", Other) \
    X(CreateFunction, "create function", Ddl) \
    X(UpgradeFunction, "upgrade function", Ddl) \
    X(AlterFunction, "alter function", Ddl) \
    X(DropFunction, "drop function", Ddl) \
    X(PreInsert, "pre-insert", Other) \
    X(PostInsert, "post-insert", Other) \
    X(PreUpdate, "pre-update", Other) \
    X(PostUpdate, "post-update", Other) \
    X(PreDelete, "pre-delete", Other) \
    X(PostDelete, "post-delete", Other) \
    X(PreCommit, "pre-commit", Other) \
    X(PostCommit, "post-commit", Other) \
    X(BeforeCreateTable, "before-create-table", Other) \
    X(BeforeCreateTemporaryTable, "before-create-temporary-table", Other) \
    X(AfterCreateTable, "after-create-table", Other) \
    X(AfterCreateTemporaryTable, "after-create-temporary-table", Other) \
    X(BeforeDropTable, "before-drop-table", Other) \
    X(BeforeDropTemporaryTable, "before-drop-temporary-table", Other) \
    X(AfterDropTable, "after-drop-table", Other) \
    X(AfterDropTemporaryTable, "after-drop-temporary-table", Other) \
    X(BeforeCreateIndex, "before-create-index", Other) \
    X(BeforeCreateTemporaryIndex, "before-create-temporary-index", Other) \
    X(AfterCreateIndex, "after-create-index", Other) \
    X(AfterCreateTemporaryIndex, "after-create-temporary-index", Other) \
    X(BeforeDropIndex, "before-drop-index", Other) \
    X(BeforeDropTemporaryIndex, "before-drop-temporary-index", Other) \
    X(AfterDropIndex, "after-drop-index", Other) \
    X(AfterDropTemporaryIndex, "after-drop-temporary-index", Other) \
    X(Active, "active", Other) \
    X(Inactive, "inactive", Other) \
    X(Position319, "position", Other) \
    X(RowLevelTrigger, "row-level trigger", Other) \
    X(StatementLevelTrigger, "statement-level trigger", Other) \
    X(SelectExpr, "select-expr", Other) \
    X(LeftOuter, "left outer", Other) \
    X(RightOuter, "right outer", Other) \
    X(FullOuter, "full outer", Other) \
    X(Inner, "inner", Other) \
    X(Join, "join", Other) \
    X(QueryExpression, "query expression", Other) \
    X(TriggerClass, "trigger class", Other) \
    X(Range330, "range", Other) \
    X(NodeName, "nodeName", Other) \
    X(Wildcard, "wildcard", Other) \
    X(IndexSegment, "index segment", Other) \
    X(ForUpdate, "for update", Other) \
    X(ForUpdateNowait, "for update nowait", Other) \
    X(ForReadOnly, "for read only", Other) \
    X(Restrict, "restrict", Other) \
    X(Cascade, "cascade", Other) \
    X(Characters339, "characters", Other) \
    X(Octets340, "octets", Other) \
    X(Collate, "collate", Other) \
    X(Restart, "restart", Other) \
    X(NamelessConstraint, "nameless constraint", Other) \
    X(WithCheckOption, "with check option", Other) \
    X(NotReal, "not real", Other) \
    X(Lower, "lower", Other) \
    X(Upper, "upper", Other) \
    X(Locate, "locate", Other) \
    X(Position349, "position", Other) \
    X(Trim, "trim", Other) \
    X(Ltrim, "ltrim", Other) \
    X(Rtrim, "rtrim", Other) \
    X(ConvertTz, "convertTz", Other) \
    X(CurrentUser, "currentUser", Other) \
    X(Greatest, "greatest", Other) \
    X(Least, "least", Other) \
    X(Greatestleast, "greatestleast", Other) \
    X(ReplaceFn, "replaceFn", Other) \
    X(Reverse, "reverse", Other) \
    X(Substr, "substr", Other) \
    X(SubstringIndex, "substring index", Other) \
    X(Charlength, "charlength", Other) \
    X(DefaultKeyword, "default keyword", Other) \
    X(Sqrt, "sqrt", Other) \
    X(Abs, "abs", Other) \
    X(Ceil, "ceil", Other) \
    X(Mathfns, "mathfns", Other) \
    X(Floor, "floor", Other) \
    X(Pi, "pi", Other) \
    X(Degrees, "degrees", Other) \
    X(Radians, "radians", Other) \
    X(Trig, "trig", Other) \
    X(Sin, "sin", Other) \
    X(Asin, "asin", Other) \
    X(Cos, "cos", Other) \
    X(Acos, "acos", Other) \
    X(Tan, "tan", Other) \
    X(Atan, "atan", Other) \
    X(Atan2, "atan2", Other) \
    X(Cot, "cot", Other) \
    X(Rand, "rand", Other) \
    X(Round, "round", Other) \
    X(Power, "power", Other) \
    X(Rownum, "rownum", Other) \
    X(ScientificNotationNumber, "Scientific Notation Number", Other) \
    X(Explain, "Explain", Other) \
    X(Msleep, "msleep", Other) \
    X(KillStatementType, "KillStatementType", Other) \
    X(KillConnectionType, "KillConnectionType", Other) \
    X(Date390, "date", Other) \
    X(Now, "now", Other) \
    X(UnionAll, "union all", Other) \
    X(UnionDistinct, "union distinct", Other) \
    X(Both, "both", Other) \
    X(Leading, "leading", Other) \
    X(Trailing, "trailing", Other) \
    X(Blank397, " ", Other) \
    X(Era, "era", Other) \
    X(Year, "year", Other) \
    X(Quarter, "quarter", Other) \
    X(Month, "month", Other) \
    X(Week, "week", Other) \
    X(Day, "day", Other) \
    X(Hour, "hour", Other) \
    X(Min405, "min", Other) \
    X(Second, "second", Other) \
    X(Millisecond, "millisecond", Other) \
    X(Microsecond, "microsecond", Other) \
    X(Dayofweek, "dayofweek", Other) \
    X(Dayofmonth, "dayofmonth", Other) \
    X(Dayofyear, "dayofyear", Other) \
    X(Weekofmonth, "weekofmonth", Other) \
    X(Weekofyear, "weekofyear", Other) \
    X(CurrentDate, "currentDate", Other) \
    X(CurrentTime, "currentTime", Other) \
    X(CurrentTimestamp, "currentTimestamp", Other) \
    X(DateAdd, "dateAdd", Other) \
    X(DateSub, "dateSub", Other) \
    X(DateToStr, "dateToStr", Other) \
    X(DateFromStr, "dateFromStr", Other) \
    X(LastInsertId, "lastInsertId", Other) \
    X(OptionalField, "optional field", Other) \
    X(LocalTemporaryTable, "local temporary table", Other) \
    X(GlobalTemporaryTable, "global temporary table", Other) \
    X(CommitAction, "commit action", Other) \
    X(PreserveRows, "preserve rows", Other) \
    X(DeleteRows, "delete rows", Other) \
    X(DropTempTable, "drop temp table", Other) \
    X(CurrentSchema, "currentSchema", Other) \
    X(ObjectSize, "object size", Other) \
    X(ShowName, "show name", Other) \
    X(ShowDomain, "show domain", Other) \
    X(ShowDomains, "show domains", Other) \
    X(ShowFunction, "show function", Other) \
    X(ShowFunctions, "show functions", Other) \
    X(ShowProcedure, "show procedure", Other) \
    X(ShowProcedures, "show procedures", Other) \
    X(ShowSchema, "show schema", Other) \
    X(ShowSchemas, "show schemas", Other) \
    X(ShowSequence, "show sequence", Other) \
    X(ShowSequences, "show sequences", Other) \
    X(ShowTable, "show table", Other) \
    X(ShowTables, "show tables", Other) \
    X(ShowIndexes, "show indexes", Other) \
    X(ShowDatabase, "show database", Other) \
    X(ShowCurrentEnvironment, "show current environment", Other) \
    X(PrecisionAndScale, "precision and scale", Other) \
    X(Tables, "tables", Other) \
    X(Using, "using", Other) \
    X(On, "on", Other) \
    X(CreateJavaclass, "create javaclass", Other) \
    X(DecimalNumber, "Decimal Number", Other) \
    X(StartTransaction, "Start transaction", Transaction) \
    X(Commit, "Commit", Transaction) \
    X(Rollback, "Rollback", Transaction) \
    X(Savepoint, "Savepoint", Transaction) \
    X(ReleaseSavepoint, "Release Savepoint", Transaction) \
    X(RollbackSavepoint, "Rollback Savepoint", Transaction) \
    X(SetRollbackMode, "set rollback mode", Other) \
    X(Procedure460, "procedure", Other) \
    X(Transaction, "transaction", Other) \
    X(Off, "off", Other) \
    X(ViewExpansion, "ViewExpansion", Other) \
    X(OrderedHint, "ordered hint", Other) \
    X(UseIndexHint, "useIndex hint", Other) \
    X(SkipIndexHint, "skipIndex hint", Other) \
    X(IndexSpec, "index spec", Other) \
    X(BitmapIndex, "bitmap index", Other) \
    X(StreamedIndex, "streamed index", Other) \
    X(Integer, "integer", DataType) \
    X(Smallint, "smallint", DataType) \
    X(Bigint, "bigint", DataType) \
    X(Float, "float", DataType) \
    X(Double, "double", DataType) \
    X(Blob, "blob", DataType) \
    X(Bytes, "bytes", DataType) \
    X(Boolean, "boolean", DataType) \
    X(Binary, "binary", DataType) \
    X(Varbinary479, "varbinary", DataType) \
    X(String, "string", DataType) \
    X(Char, "char", DataType) \
    X(Text, "text", DataType) \
    X(Date483, "date", DataType) \
    X(Timestamp, "timestamp", DataType) \
    X(Time, "time", DataType) \
    X(Varchar, "varchar", DataType) \
    X(Numeric, "numeric", DataType) \
    X(Enum, "enum", DataType) \
    X(Real, "real", DataType) \
    X(DoublePrecision, "double precision", DataType) \
    X(Datetime, "datetime", DataType) \
    X(NationalChar, "national char", DataType) \
    X(Character, "character", DataType) \
    X(NationalCharacter, "national character", DataType) \
    X(Nchar, "nchar", DataType) \
    X(CharLargeObject, "char large object", DataType) \
    X(NationalCharLargeObject, "national char large object", DataType) \
    X(CharacterLargeObject, "character large object", DataType) \
    X(NationalCharacterLargeObject, "national character large object", DataType) \
    X(NcharLargeObject, "nchar large object", DataType) \
    X(Clob, "clob", DataType) \
    X(Nclob, "nclob", DataType) \
    X(BinaryLargeObject, "binary large object", DataType) \
    X(Image, "image", DataType) \
    X(Nvarchar, "nvarchar", DataType) \
    X(CharVarying, "char varying", DataType) \
    X(NationalCharVarying, "national char varying", DataType) \
    X(CharacterVarying, "character varying", DataType) \
    X(NationalCharacterVarying, "national character varying", DataType) \
    X(NcharVarying, "nchar varying", DataType) \
    X(BinaryVarying, "binary varying", DataType) \
    X(Varbinary512, "varbinary", DataType) \
    X(Decimal, "decimal", DataType) \
    X(Number, "number", Other) \
    X(ResultSet, "result set", Other) \
    X(Quit, "quit", Other) \
    X(All, "all", Other) \
    X(AllColumns, "allColumns", Other) \
    X(Help, "help", Other) \
    X(Helpall, "helpall", Other) \
    X(History, "history", Other) \
    X(Replay, "replay", Other) \
    X(ReplayLast, "replay last", Other) \
    X(SemicolonOn, "semicolon on", Other) \
    X(SemicolonOff, "semicolon off", Other) \
    X(Delimiter, "delimiter", Other) \
    X(ShowAutocommitState, "show autocommit state", Other) \
    X(ShowWhatever, "show whatever", Other) \
    X(RecordBatching, "record batching", Other) \
    X(RowValueTuple, "row value tuple", Other) \
    X(HorizontalOutput, "horizontal output", Other) \
    X(VerticalOutput, "vertical output", Other) \
    X(Pager, "pager", Other) \
    X(UnsetPager, "unset pager", Other) \
    X(Expression, "expression", Other) \
    X(Reconnect, "reconnect", Other) \
    X(AnalyzeOn, "analyze on", Other) \
    X(AnalyzeOff, "analyze off", Other) \
    X(Format, "format", Other) \
    X(ExpressionFormat, "expressionFormat", Other) \
    X(ContextIds, "contextIds", Other) \
    X(SchemaPrefix, "schemaPrefix", Other) \
    X(AnalyzeTimers, "analyzeTimers", Other) \
    X(ObjectTypes, "objectTypes", Other) \
    X(IndexColumns, "indexColumns", Other) \
    X(OptEstimates, "optEstimates", Other) \
    X(OptLog, "optLog", Other) \
    X(OptPrintIr, "optPrintIr", Other) \
    X(OptPrintPlan, "optPrintPlan", Other) \
    X(OptPrintStaticOpt, "optPrintStaticOpt", Other) \
    X(Analyze, "analyze", Other) \
    X(AlternativeJoins, "alternativeJoins", Other) \
    X(AlternativeIndexes, "alternativeIndexes", Other) \
    X(Cached, "cached", Other) \
    X(PartitionIds, "partitionIds", Other) \
    X(SaveStats, "saveStats", Other) \
    X(SaveFullStats, "saveFullStats", Other) \
    X(LoadStats, "loadStats", Other) \
    X(OptFullCost, "optFullCost", Other) \
    X(Location, "location", Other) \
    X(Resolution, "resolution", Other) \
    X(MaxKeySize, "max key size", Other) \
    X(NullsDistinct, "nulls distinct", Other) \
    X(NullsNotDistinct, "nulls not distinct", Other) \
    X(List565, "list", Other) \
    X(Range566, "range", Other) \
    X(Value, "value", Other) \
    X(LessThan, "lessThan", Other) \
    X(StoreIn569, "store in", Other) \
    X(StoreIn570, "store in", Other) \
    X(TimingOff, "timing off", Other) \
    X(TimingOn, "timing on", Other) \
    X(TimingFull, "timing full", Other) \
    X(GroupBy, "group by", Other) \
    X(SelectionList, "selection list", Other) \
    X(WindowFunction, "Window Function", Other) \
    X(WindowClause, "window clause", Other) \
    X(OnDatabase, "on database", Other) \
    X(Shared, "shared", Other) \
    X(Exclusive, "exclusive", Other) \
    X(Invalid, "<invalid>", Other)

// Every kind of node the grammar can build.
enum class SyntaxType : int32_t {
// Each table entry expands to its enumerator and a comma, with no initialiser, so a kind's value
// is its position: AddField is 0, RenameTable3 is 3, and Invalid, last, is 581. The comma after
// Invalid is a trailing comma, which an enumerator list allows. Because no value is written out,
// placing an entry anywhere but just before Invalid shifts every later kind by one. The name and
// category arrays in SyntaxType.cpp expand the same table, so the enumerators and those arrays
// always move together.
#define KELVO_SYNTAX_ENUMERATOR(name, text, category) name,
    // The expansion runs over the table in the same order as the two arrays in SyntaxType.cpp,
    // which is what lets getSyntaxTypeName and defaultSyntaxCategory index them by a kind's value.
    // Kinds that share a display name, such as RenameTable3 and RenameTable13, or Insert137 and
    // Insert138, get distinct enumerators only through their numeric suffix. The suffix matches
    // the position when written but is plain text, so it does not change if the entry moves.
    KELVO_SYNTAX_TYPES(KELVO_SYNTAX_ENUMERATOR)
#undef KELVO_SYNTAX_ENUMERATOR
};

// Each entry expands to +1, so the table becomes a sum of ones: a table of three entries gives 0
// +1 +1 +1, which is 3. The leading 0 on the next line starts the sum and keeps the expression
// valid even for an empty table. Undefining the macro right after use keeps its name free for the
// next expansion.
#define KELVO_SYNTAX_COUNT(name, text, category) +1
// Being inline constexpr, the count is one constant shared by every unit that includes the header,
// and it can size arrays. SyntaxType.cpp uses it as the bound of both tables, so an initialiser
// with more entries than kinds fails to compile. One with fewer would leave the tail
// value-initialised: a null name, or category 0, which is Ddl. Here the initialisers come from the
// same table, so both arrays hold exactly SyntaxTypeCount entries.
inline constexpr int32_t SyntaxTypeCount = 0 KELVO_SYNTAX_TYPES(KELVO_SYNTAX_COUNT);
#undef KELVO_SYNTAX_COUNT
// With 582 entries, the count equals Invalid's value plus one only while Invalid is last, so the
// two conditions together pin both the size and Invalid's place. Adding a kind before Invalid
// moves Invalid to 582 and the count to 583, and stops the build until both numbers here, and the
// 0..581 ranges in the comments below, are raised together. Adding one after Invalid changes the
// count alone and fails the same way. Reordering entries within the list is not caught, since both
// numbers stay the same.
static_assert(SyntaxTypeCount == 582 && static_cast<int32_t>(SyntaxType::Invalid) == 581,
              "kinds are appended before Invalid, never inserted");

// The integer behind an enumeration value.
template <typename E>
constexpr std::underlying_type_t<E> toUnderlying(E value) noexcept {
    // This static_cast goes to the enumeration's own underlying type, int32_t for both SyntaxType
    // and SyntaxCategory, so no value changes: SyntaxCategory::Transaction gives 4 and
    // SyntaxType::Invalid gives 581. Being constexpr, it can stand in constant expressions. It is
    // how the SyntaxType overload of getSyntaxTypeName reaches the integer overload, how
    // defaultSyntaxCategory turns a kind into an index, and how the grammar helpers compare a
    // node's integer category with SyntaxCategory::Aggregate.
    return static_cast<std::underlying_type_t<E>>(value);
}

// Display name of a kind 0..581 (no bounds check: callers pass valid kinds).
const char* getSyntaxTypeName(SyntaxType type) noexcept;
// The integer form indexes the name array directly, with the value converted to uint32_t; the
// SyntaxType form forwards to it through toUnderlying. It returns the table's second column as a
// static string, so kinds that share a display name give the same text: 3 and 13 both give Rename
// Table, and Blank397 gives a single space. The text is for display and cannot tell kinds apart;
// only the number identifies a kind.
const char* getSyntaxTypeName(int32_t type) noexcept;

// Default category of a kind 0..581 (no bounds check).
SyntaxCategory defaultSyntaxCategory(SyntaxType type) noexcept;
