#include "SQL/SyntaxType.h"

namespace {

// Display names, indexed by kind.
constexpr const char* syntaxTypeNames[SyntaxTypeCount] = {
    "Add field", // 0
    "Drop field", // 1
    "Alter table", // 2
    "Rename Table", // 3
    "Rename Index", // 4
    "Alter field", // 5
    "Alter field update sequence", // 6
    "Alter user", // 7
    "Create Index", // 8
    "Upgrade Database", // 9
    "Upgrade", // 10
    "Create Table", // 11
    "Upgrade Table", // 12
    "Rename Table", // 13
    "Create View", // 14
    "Upgrade View", // 15
    "Alter View", // 16
    "Drop View", // 17
    "Create Schema", // 18
    "Drop Schema", // 19
    "Drop Index", // 20
    "Drop primary key", // 21
    "Drop foreign key", // 22
    "Drop Table", // 23
    "Grant", // 24
    "Grant role", // 25
    "Alter", // 26
    "create user", // 27
    "drop user", // 28
    "create role", // 29
    "upgrade role", // 30
    "drop role", // 31
    "revoke", // 32
    "revoke role", // 33
    "create sequence", // 34
    "drop sequence", // 35
    "create trigger", // 36
    "upgrade trigger", // 37
    "alter trigger", // 38
    "drop trigger", // 39
    "create procedure", // 40
    "upgrade procedure", // 41
    "alter procedure", // 42
    "drop procedure", // 43
    "create domain", // 44
    "alter domain", // 45
    "alter sequence", // 46
    "delete cascade", // 47
    "create event", // 48
    "drop constraint", // 49
    "drop unique constraint", // 50
    "drop domain", // 51
    "force stats", // 52
    "analyze index", // 53
    "analyze table", // 54
    "analyze schema", // 55
    "alter database run gc", // 56
    "alter database change context", // 57
    "system property", // 58
    "drop javaclass", // 59
    "set role active", // 60
    "set role inactive", // 61
    "rebuild index", // 62
    "rebuild indexes", // 63
    "enable index", // 64
    "disable index", // 65
    "create partition", // 66
    "drop partition", // 67
    "drop partition", // 68
    "add partition", // 69
    "move partition to storage group", // 70
    "move table to storage group", // 71
    "global trace", // 72
    "set global trace on", // 73
    "set global trace off", // 74
    "resolve & handle ...", // 75
    "resolve fieldname using strategy", // 76
    "handle unique constraintname using strategy", // 77
    "handle delete using strategy", // 78
    "resolve language java using procedurename", // 79
    "last write wins", // 80
    "first write wins", // 81
    "delta", // 82
    "max", // 83
    "min", // 84
    "merge", // 85
    "reincrement", // 86
    "delete wins", // 87
    "delete loses", // 88
    "default explain options", // 89
    "lock table", // 90
    "pushNamespace", // 91
    "setNamespace", // 92
    "popNamespace", // 93
    "consistent read", // 94
    "write committed", // 95
    "read committed", // 96
    "set isolation level", // 97
    "set querytimeout", // 98
    "autocommit on", // 99
    "autocommit off", // 100
    "autocommitSpMode on", // 101
    "autocommitSpMode off", // 102
    "read only", // 103
    "read write", // 104
    "serializable", // 105
    "write committed", // 106
    "read committed", // 107
    "consistent read", // 108
    "connection trace", // 109
    "set collection trace on", // 110
    "set collection trace off", // 111
    "truncate", // 112
    "set queryGraph force", // 113
    "set queryGraph debug", // 114
    "set debug_sync", // 115
    "set scratch_dir_max_size", // 116
    "set scratch_dir_max_size", // 117
    "select", // 118
    "next value", // 119
    "And", // 120
    "Or", // 121
    "Not", // 122
    "Unique", // 123
    "Table key", // 124
    "Table unique key", // 125
    "Primary Key", // 126
    "Delete", // 127
    "Field", // 128
    "Not Distinct", // 129
    "Not Null", // 130
    "Default Value", // 131
    "No Default Value", // 132
    "collation", // 133
    "Foreign Key", // 134
    "Identifier", // 135
    "record number", // 136
    "Insert", // 137
    "Insert", // 138
    "Replace", // 139
    "Replace", // 140
    "Merge", // 141
    "Name", // 142
    "Order", // 143
    "Descending", // 144
    "limit", // 145
    "limit", // 146
    "Quoted String", // 147
    "Select Clause", // 148
    "Distinct", // 149
    "Gtr", // 150
    "Geq", // 151
    "Eql", // 152
    "Leq", // 153
    "Lss", // 154
    "Neq", // 155
    "in list", // 156
    "in select", // 157
    "exists", // 158
    "Between", // 159
    "Like", // 160
    "starts with", // 161
    "Containing", // 162
    "Regular expression", // 163
    "Null", // 164
    "True", // 165
    "False", // 166
    "Execute", // 167
    "Execute Immediate", // 168
    "Parameter", // 169
    "Parameter", // 170
    "Input Parameter", // 171
    "Input/Output Parameter", // 172
    "Output Parameter", // 173
    "Security Definer", // 174
    "Security Invoker", // 175
    "SQL Language", // 176
    "Java Language", // 177
    "avg", // 178
    "Count", // 179
    "ListAgg", // 180
    "min", // 181
    "max", // 182
    "sum", // 183
    "If Exists", // 184
    "If Not Exists", // 185
    "Not Deterministic", // 186
    "Deterministic", // 187
    "Statement", // 188
    "forSelect", // 189
    "forInsert", // 190
    "forExecute", // 191
    "while", // 192
    "if then else", // 193
    "try/catch", // 194
    "catch", // 195
    "variable", // 196
    "declaration", // 197
    "throw", // 198
    "return", // 199
    "break", // 200
    "continue", // 201
    "assignment", // 202
    "top", // 203
    "top percent", // 204
    "When Matched Update", // 205
    "When Matched Delete", // 206
    "When Not Matched Insert", // 207
    "Online", // 208
    "table", // 209
    "pattern", // 210
    "minTraceTime", // 211
    "procedures", // 212
    "Table", // 213
    "Table Function", // 214
    "Derived Table", // 215
    "Assign", // 216
    "Update", // 217
    "list", // 218
    "Constant", // 219
    "Function", // 220
    "Read", // 221
    "Identity", // 222
    "Check", // 223
    "Constraint", // 224
    "value constraint", // 225
    "generated", // 226
    "always", // 227
    "Domain", // 228
    "is null", // 229
    "start with", // 230
    "quantum size", // 231
    "cursor", // 232
    "declare cursor", // 233
    "open cursor", // 234
    "close cursor", // 235
    "fetch cursor", // 236
    "asensitive", // 237
    "insensitive", // 238
    "with hold", // 239
    "without hold", // 240
    "alias", // 241
    "case", // 242
    "caseSearch", // 243
    "add", // 244
    "subtract", // 245
    "multiply", // 246
    "divide", // 247
    "modulus", // 248
    "negate", // 249
    "plus", // 250
    "cast", // 251
    "bitwise or", // 252
    "bitwise and", // 253
    "bitwise xor", // 254
    "bitwise not", // 255
    "concatenation", // 256
    "priv create", // 257
    "priv alter", // 258
    "priv insert", // 259
    "priv delete", // 260
    "priv execute", // 261
    "priv select", // 262
    "priv update", // 263
    "priv trigger", // 264
    "priv procedure", // 265
    "priv function", // 266
    "priv grant", // 267
    "priv all", // 268
    "characters", // 269
    "octets", // 270
    "bits", // 271
    "role", // 272
    "view", // 273
    "view", // 274
    "table", // 275
    "all tables", // 276
    "all sequences", // 277
    "procedure", // 278
    "function", // 279
    "sequence", // 280
    "user", // 281
    "role", // 282
    "schema", // 283
    "sequences", // 284
    "user", // 285
    "admin", // 286
    "default role", // 287
    "not default role", // 288
    "create function", // 289
    "upgrade function", // 290
    "alter function", // 291
    "drop function", // 292
    "pre-insert", // 293
    "post-insert", // 294
    "pre-update", // 295
    "post-update", // 296
    "pre-delete", // 297
    "post-delete", // 298
    "pre-commit", // 299
    "post-commit", // 300
    "before-create-table", // 301
    "before-create-temporary-table", // 302
    "after-create-table", // 303
    "after-create-temporary-table", // 304
    "before-drop-table", // 305
    "before-drop-temporary-table", // 306
    "after-drop-table", // 307
    "after-drop-temporary-table", // 308
    "before-create-index", // 309
    "before-create-temporary-index", // 310
    "after-create-index", // 311
    "after-create-temporary-index", // 312
    "before-drop-index", // 313
    "before-drop-temporary-index", // 314
    "after-drop-index", // 315
    "after-drop-temporary-index", // 316
    "active", // 317
    "inactive", // 318
    "position", // 319
    "row-level trigger", // 320
    "statement-level trigger", // 321
    "select-expr", // 322
    "left outer", // 323
    "right outer", // 324
    "full outer", // 325
    "inner", // 326
    "join", // 327
    "query expression", // 328
    "trigger class", // 329
    "range", // 330
    "nodeName", // 331
    "wildcard", // 332
    "index segment", // 333
    "for update", // 334
    "for update nowait", // 335
    "for read only", // 336
    "restrict", // 337
    "cascade", // 338
    "characters", // 339
    "octets", // 340
    "collate", // 341
    "restart", // 342
    "nameless constraint", // 343
    "with check option", // 344
    "not real", // 345
    "lower", // 346
    "upper", // 347
    "locate", // 348
    "position", // 349
    "trim", // 350
    "ltrim", // 351
    "rtrim", // 352
    "convertTz", // 353
    "currentUser", // 354
    "greatest", // 355
    "least", // 356
    "greatestleast", // 357
    "replaceFn", // 358
    "reverse", // 359
    "substr", // 360
    "substring index", // 361
    "charlength", // 362
    "default keyword", // 363
    "sqrt", // 364
    "abs", // 365
    "ceil", // 366
    "mathfns", // 367
    "floor", // 368
    "pi", // 369
    "degrees", // 370
    "radians", // 371
    "trig", // 372
    "sin", // 373
    "asin", // 374
    "cos", // 375
    "acos", // 376
    "tan", // 377
    "atan", // 378
    "atan2", // 379
    "cot", // 380
    "rand", // 381
    "round", // 382
    "power", // 383
    "rownum", // 384
    "Scientific Notation Number", // 385
    "Explain", // 386
    "msleep", // 387
    "KillStatementType", // 388
    "KillConnectionType", // 389
    "date", // 390
    "now", // 391
    "union all", // 392
    "union distinct", // 393
    "both", // 394
    "leading", // 395
    "trailing", // 396
    " ", // 397
    "era", // 398
    "year", // 399
    "quarter", // 400
    "month", // 401
    "week", // 402
    "day", // 403
    "hour", // 404
    "min", // 405
    "second", // 406
    "millisecond", // 407
    "microsecond", // 408
    "dayofweek", // 409
    "dayofmonth", // 410
    "dayofyear", // 411
    "weekofmonth", // 412
    "weekofyear", // 413
    "currentDate", // 414
    "currentTime", // 415
    "currentTimestamp", // 416
    "dateAdd", // 417
    "dateSub", // 418
    "dateToStr", // 419
    "dateFromStr", // 420
    "lastInsertId", // 421
    "optional field", // 422
    "local temporary table", // 423
    "global temporary table", // 424
    "commit action", // 425
    "preserve rows", // 426
    "delete rows", // 427
    "drop temp table", // 428
    "currentSchema", // 429
    "object size", // 430
    "show name", // 431
    "show domain", // 432
    "show domains", // 433
    "show function", // 434
    "show functions", // 435
    "show procedure", // 436
    "show procedures", // 437
    "show schema", // 438
    "show schemas", // 439
    "show sequence", // 440
    "show sequences", // 441
    "show table", // 442
    "show tables", // 443
    "show indexes", // 444
    "show database", // 445
    "show current environment", // 446
    "precision and scale", // 447
    "tables", // 448
    "using", // 449
    "on", // 450
    "create javaclass", // 451
    "Decimal Number", // 452
    "Start transaction", // 453
    "Commit", // 454
    "Rollback", // 455
    "Savepoint", // 456
    "Release Savepoint", // 457
    "Rollback Savepoint", // 458
    "set rollback mode", // 459
    "procedure", // 460
    "transaction", // 461
    "off", // 462
    "ViewExpansion", // 463
    "ordered hint", // 464
    "useIndex hint", // 465
    "skipIndex hint", // 466
    "index spec", // 467
    "bitmap index", // 468
    "streamed index", // 469
    "integer", // 470
    "smallint", // 471
    "bigint", // 472
    "float", // 473
    "double", // 474
    "blob", // 475
    "bytes", // 476
    "boolean", // 477
    "binary", // 478
    "varbinary", // 479
    "string", // 480
    "char", // 481
    "text", // 482
    "date", // 483
    "timestamp", // 484
    "time", // 485
    "varchar", // 486
    "numeric", // 487
    "enum", // 488
    "real", // 489
    "double precision", // 490
    "datetime", // 491
    "national char", // 492
    "character", // 493
    "national character", // 494
    "nchar", // 495
    "char large object", // 496
    "national char large object", // 497
    "character large object", // 498
    "national character large object", // 499
    "nchar large object", // 500
    "clob", // 501
    "nclob", // 502
    "binary large object", // 503
    "image", // 504
    "nvarchar", // 505
    "char varying", // 506
    "national char varying", // 507
    "character varying", // 508
    "national character varying", // 509
    "nchar varying", // 510
    "binary varying", // 511
    "varbinary", // 512
    "decimal", // 513
    "number", // 514
    "result set", // 515
    "quit", // 516
    "all", // 517
    "allColumns", // 518
    "help", // 519
    "helpall", // 520
    "history", // 521
    "replay", // 522
    "replay last", // 523
    "semicolon on", // 524
    "semicolon off", // 525
    "delimiter", // 526
    "show autocommit state", // 527
    "show whatever", // 528
    "record batching", // 529
    "row value tuple", // 530
    "horizontal output", // 531
    "vertical output", // 532
    "pager", // 533
    "unset pager", // 534
    "expression", // 535
    "reconnect", // 536
    "analyze on", // 537
    "analyze off", // 538
    "format", // 539
    "expressionFormat", // 540
    "contextIds", // 541
    "schemaPrefix", // 542
    "analyzeTimers", // 543
    "objectTypes", // 544
    "indexColumns", // 545
    "optEstimates", // 546
    "optLog", // 547
    "optPrintIr", // 548
    "optPrintPlan", // 549
    "optPrintStaticOpt", // 550
    "analyze", // 551
    "alternativeJoins", // 552
    "alternativeIndexes", // 553
    "cached", // 554
    "partitionIds", // 555
    "saveStats", // 556
    "saveFullStats", // 557
    "loadStats", // 558
    "optFullCost", // 559
    "location", // 560
    "resolution", // 561
    "max key size", // 562
    "nulls distinct", // 563
    "nulls not distinct", // 564
    "list", // 565
    "range", // 566
    "value", // 567
    "lessThan", // 568
    "store in", // 569
    "store in", // 570
    "timing off", // 571
    "timing on", // 572
    "timing full", // 573
    "group by", // 574
    "selection list", // 575
    "Window Function", // 576
    "window clause", // 577
    "on database", // 578
    "shared", // 579
    "exclusive", // 580
    "<invalid>", // 581
};

// Default categories, indexed by kind (values of SyntaxCategory).
constexpr int8_t syntaxTypeCategories[SyntaxTypeCount] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 0
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, // 32
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, // 64
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, // 96
    5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, // 128
    5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 3, 3, 3, 3, 3, 3, 5, 5, 5, 5, 5, 5, 5, 5, // 160
    5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, // 192
    5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, // 224
    5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, // 256
    5, 0, 0, 0, 0, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, // 288
    5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, // 320
    5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, // 352
    5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, // 384
    5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, // 416
    5, 5, 5, 5, 5, 4, 4, 4, 4, 4, 4, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, // 448
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, // 480
    2, 2, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, // 512
    5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, // 544
    5, 5, 5, 5, 5, 5, // 576
};

} // namespace

const char* getSyntaxTypeName(int32_t type) noexcept
{
    return syntaxTypeNames[static_cast<uint32_t>(type)];
}

const char* getSyntaxTypeName(SyntaxType type) noexcept
{
    return getSyntaxTypeName(toUnderlying(type));
}

SyntaxCategory defaultSyntaxCategory(SyntaxType type) noexcept
{
    return static_cast<SyntaxCategory>(syntaxTypeCategories[static_cast<uint32_t>(toUnderlying(type))]);
}
