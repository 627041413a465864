// Names of the trace events, indexed by event code, for TraceLog::dump.

#include "Foundation/TraceLog.h"

// Each name sits at the index equal to its event code, as the trailing numbers show. The array is
// sized traceMax + 1, so more initializers than that fail to compile, and fewer leave the
// remaining slots null. Some names repeat under different codes, such as "Apply add" at 7 and 19,
// "Commit" at 148 and 158, and "Insert" at 50 and 224. A dumped name alone therefore does not
// identify its code. A few names end in a space, which is part of the string.
const char* const TraceLog::eventNames[traceMax + 1] = {
    "Serialize",                                                                 // 0
    "Deserialize",                                                               // 1
    "Serialize last commit",                                                     // 2
    "Deserialize last commit type A",                                            // 3
    "Deserialize last commit type B",                                            // 4
    "Add",                                                                       // 5
    "Delete",                                                                    // 6
    "Apply add",                                                                 // 7
    "Apply delete",                                                              // 8
    "Object complete",                                                           // 9
    "Relay",                                                                     // 10
    "Secondary Relay",                                                           // 11
    "Purge",                                                                     // 12
    "Fetched abridged object",                                                   // 13
    "Reload",                                                                    // 14
    "Ack received",                                                              // 15
    "Ack cancel relay",                                                          // 16
    "Available",                                                                 // 17
    "Add version",                                                               // 18
    "Apply add",                                                                 // 19
    "Apply add tombstone found",                                                 // 20
    "Backout",                                                                   // 21
    "Backout invoked",                                                           // 22
    "Backout broadcast",                                                         // 23
    "Backout broadcast unlock",                                                  // 24
    "Backout broadcast avoided",                                                 // 25
    "Backout in update",                                                         // 26
    "Backout stale lock",                                                        // 27
    "Update not granted",                                                        // 28
    "Apply backout",                                                             // 29
    "Apply backout not found version",                                           // 30
    "Apply backout ignored",                                                     // 31
    "Apply update request",                                                      // 32
    "Apply update response",                                                     // 33
    "Apply update response ignored, no transaction found",                       // 34
    "Apply update response ignored, no pending update found",                    // 35
    "Apply update response ignored, update no longer pending",                   // 36
    "Apply update response pending update was cancelled",                        // 37
    "Apply update reject",                                                       // 38
    "Apply update overwritten",                                                  // 39
    "Apply update switcheroo",                                                   // 40
    "Apply update backout switcheroo",                                           // 41
    "New version",                                                               // 42
    "Apply process back records",                                                // 43
    "Apply pending update wake",                                                 // 44
    "Lock",                                                                      // 45
    "Apply lock",                                                                // 46
    "Versioned Records",                                                         // 47
    "Reject update",                                                             // 48
    "Unlock",                                                                    // 49
    "Insert",                                                                    // 50
    "Insert tombstone",                                                          // 51
    "Delete tombstone",                                                          // 52
    "Abort pending insert",                                                      // 53
    "Insert broadcast",                                                          // 54
    "Insert rejected for dup violation",                                         // 55
    "Insert for Constraint Check",                                               // 56
    "Insert for Constraint Check forwarded due to root split",                   // 57
    "Insert for Constraint Check forwarded to right sibling",                    // 58
    "Insert for Constraint Check failed due to phantom collision",               // 59
    "Insert for Constraint Check failed due to unexpected records",              // 60
    "Insert for Constraint Check failed due to chairman error",                  // 61
    "Perform constraint check",                                                  // 62
    "RemoveGC",                                                                  // 63
    "Remove record requested",                                                   // 64
    "Removal failed",                                                            // 65
    "Removal invoked",                                                           // 66
    "RemoveBackout",                                                             // 67
    "gc record selection",                                                       // 68
    "Remove Prevented by PendingInsert",                                         // 69
    "Remove pending insert",                                                     // 70
    "applying constraint check backout",                                         // 71
    "Remove broadcasted",                                                        // 72
    "Constraint check backout sent",                                             // 73
    "Constraint check backout rejected",                                         // 74
    "index node sequence change",                                                // 75
    "pending insert cleanup",                                                    // 76
    "Apply insert",                                                              // 77
    "Apply remove rebroadcasted ",                                               // 78
    "Apply insert rebroadcasted ",                                               // 79
    "Chairman local insert rebroadcasted ",                                      // 80
    "Chairman local remove rebroadcasted ",                                      // 81
    "Apply rebroadcasted insert",                                                // 82
    "Apply insert rebroadcast rejected",                                         // 83
    "Apply insert message marked",                                               // 84
    "Apply insert forward right dropped",                                        // 85
    "Apply insert required forwarding before broadcast",                         // 86
    "Apply insert forwarded right",                                              // 87
    "Apply insert required duplicate checking",                                  // 88
    "Apply insert failed due to phantom collision",                              // 89
    "Apply insert failed (NO PHANTOM)",                                          // 90
    "Apply remove",                                                              // 91
    "Apply rebroadcasted remove",                                                // 92
    "Apply remove rebroadcast rejected",                                         // 93
    "Apply remove rebroadcast downgraded to prune only",                         // 94
    "Apply remove message marked",                                               // 95
    "Apply remove rebroadcast forwarded",                                        // 96
    "Apply remove forwarded dropped",                                            // 97
    "Apply remove for backout",                                                  // 98
    "Apply remove for backout of pending failed, did NOT add phantom",           // 99
    "ApplyIndexNodeAddOrRemove_TWO_STAGE_SPLIT",                                 // 100
    "Apply remove failed, added phantom",                                        // 101
    "Apply remove for backout FAILED (no phantom added)",                        // 102
    "Apply remove FAILED (no phantom added)",                                    // 103
    "Apply remove hit local-only node",                                          // 104
    "Apply remove deferred",                                                     // 105
    "Split",                                                                     // 106
    "Split root",                                                                // 107
    "Apply split",                                                               // 108
    "Apply split start",                                                         // 109
    "Apply split await",                                                         // 110
    "Apply split done",                                                          // 111
    "Split Message Received",                                                    // 112
    "Split finished on atom",                                                    // 113
    "Split request",                                                             // 114
    "Apply split request",                                                       // 115
    "Apply split request on a leaf object not in local chairman memory",         // 116
    "Apply split request denied by root chairman during request processing",     // 117
    "Apply split request denied by root chairman during split thread creation",  // 118
    "Apply split request denied by root chairman in index split thread",         // 119
    "Apply split request denied. Failed split thread CAS",                       // 120
    "Apply index constraint check",                                              // 121
    "Constraint check request sent",                                             // 122
    "Index constraint check message received",                                   // 123
    "Apply index constraint check rejected, no transaction",                     // 124
    "Apply index constraint check rejected, chairman error",                     // 125
    "Apply index constraint check, found pruned node",                           // 126
    "Apply index constraint check, pending insert FAILED",                       // 127
    "Apply index constraint check, succeded doing local broadcast",              // 128
    "Pending insert sequence change",                                            // 129
    "Prune",                                                                     // 130
    "pruning right",                                                             // 131
    "Prune complete",                                                            // 132
    "PruneOnArchive complete",                                                   // 133
    "Inserted by prune",                                                         // 134
    "Prune insert failed",                                                       // 135
    "Apply prune",                                                               // 136
    "Apply prune not found version",                                             // 137
    "Apply prune ignored",                                                       // 138
    "Apply update",                                                              // 139
    "Apply update tombstone found",                                              // 140
    "Apply update tombstone cleared",                                            // 141
    "Update",                                                                    // 142
    "Update Exception",                                                          // 143
    "Transaction not found",                                                     // 144
    "Send object complete",                                                      // 145
    "Start transaction",                                                         // 146
    "Apply start transaction",                                                   // 147
    "Commit",                                                                    // 148
    "StateChange",                                                               // 149
    "Announce",                                                                  // 150
    "Respond",                                                                   // 151
    "MsgTransactionState",                                                       // 152
    "CommitAckOutOfOrder",                                                       // 153
    "ApplyCommitReturnFalse",                                                    // 154
    "ApplyCommitExtraAcks",                                                      // 155
    "ApplyCommitBitmask",                                                        // 156
    "DeserializeInitialState",                                                   // 157
    "Commit",                                                                    // 158
    "Apply commit",                                                              // 159
    "Apply commit but queue for dependency",                                     // 160
    "SetCommitProtocol",                                                         // 161
    "PreCommit",                                                                 // 162
    "Apply pre-commit",                                                          // 163
    "Apply PrepareFinished",                                                     // 164
    "CommitAck",                                                                 // 165
    "Apply commit-ack",                                                          // 166
    "Partial Rollback",                                                          // 167
    "Rollback",                                                                  // 168
    "Apply Rollback",                                                            // 169
    "Rollback but queue for dependency",                                         // 170
    "Deserialized last commit sequence",                                         // 171
    "Local blockage",                                                            // 172
    "Remote blockage",                                                           // 173
    "Clear blockage",                                                            // 174
    "Deadlock victim",                                                           // 175
    "Superceded",                                                                // 176
    "Notified",                                                                  // 177
    "Auto start transaction",                                                    // 178
    "Node",                                                                      // 179
    "Node added",                                                                // 180
    "Node removed",                                                              // 181
    "Apply node state",                                                          // 182
    "Send node obituary",                                                        // 183
    "NodeList change",                                                           // 184
    "Dropped",                                                                   // 185
    "Unavailable",                                                               // 186
    "Unavailable: retry",                                                        // 187
    "Unavailable: added node",                                                   // 188
    "Send",                                                                      // 189
    "Receive",                                                                   // 190
    "SendEncrypted",                                                             // 191
    "ReceiveEncrypted",                                                          // 192
    "PutLength",                                                                 // 193
    "EncryptIncoming",                                                           // 194
    "EncryptOutgoing",                                                           // 195
    "Delete",                                                                    // 196
    "CompletePendingUpdate",                                                     // 197
    "FetchForUpdate",                                                            // 198
    "NodeSendMessageQueue",                                                      // 199
    "NodeSendMessage",                                                           // 200
    "NodeReceiveMessage",                                                        // 201
    "Object bounce",                                                             // 202
    "Drop object announce",                                                      // 203
    "Object request",                                                            // 204
    "Object request no best",                                                    // 205
    "Object request redirect",                                                   // 206
    "Object request redirect MC",                                                // 207
    "Object request reconciliation",                                             // 208
    "Object requested",                                                          // 209
    "Object arrived",                                                            // 210
    "Object create",                                                             // 211
    "Object get",                                                                // 212
    "Object set",                                                                // 213
    "Object clear",                                                              // 214
    "Mark populated",                                                            // 215
    "Mark open",                                                                 // 216
    "Mark ordered",                                                              // 217
    "Mark complete",                                                             // 218
    "Mark acknowledged",                                                         // 219
    "Mark acknowledged with checks",                                             // 220
    "Catalog object available",                                                  // 221
    "Catalog object unavailable",                                                // 222
    "Object fetched",                                                            // 223
    "Insert",                                                                    // 224
    "Insert backout",                                                            // 225
    "Update",                                                                    // 226
    "Update backout",                                                            // 227
    "Apply record",                                                              // 228
    "Apply expunge",                                                             // 229
    "Backout record",                                                            // 230
    "Remote index build",                                                        // 231
    "Build index on SM",                                                         // 232
    "Build index start",                                                         // 233
    "Remove Pending Operation",                                                  // 234
    "Freeing slot of deleted record below backed out record",                    // 235
    "Unavailable: added phantom",                                                // 236
    "ObjectAckWrapper setType",                                                  // 237
    "ObjectAckWrapper Unicast",                                                  // 238
    "Incarnation mismatch: message rejected",                                    // 239
    "Send available to",                                                         // 240
    "Send incarnation update for",                                               // 241
    "Available: message older than matched node",                                // 242
    "Available: message newer than matched node",                                // 243
    "Available: clear phantom",                                                  // 244
    "Available: duplication incarnation for with non-phantom",                   // 245
    "Available: create instance",                                                // 246
    "Available: merging",                                                        // 247
    "Available: merge kept node (A)",                                            // 248
    "Available: merge kept node (B)",                                            // 249
    "Available: merge added node",                                               // 250
    "Available: fixup added node (A)",                                           // 251
    "Available: fixup added node (B)",                                           // 252
    "Available: fixup kept node",                                                // 253
    "ObjectRequestSender: clear provisional",                                    // 254
    "ObjectRequestSender: message older than matched node",                      // 255
    "ObjectRequestSender: message newer than matched node",                      // 256
    "ObjectRequestSender: matched phantom",                                      // 257
    "ObjectRequestSender: create instance",                                      // 258
    "diff",                                                                      // 259
    "aggregate",                                                                 // 260
    "force",                                                                     // 261
    "reset",                                                                     // 262
    "finalize",                                                                  // 263
    "combine",                                                                   // 264
    "compute",                                                                   // 265
    "deserialize conditionally",                                                 // 266
    "Incarnation",                                                               // 267
    "Change",                                                                    // 268
    "Posted",                                                                    // 269
    "Truncate",                                                                  // 270
    "Initialized",                                                               // 271
    "Copy",                                                                      // 272
    "Deserialize deferred",                                                      // 273
    "Aggregate deferred",                                                        // 274
    "Split brain creation",                                                      // 275
    "Apply DataObjects to Records",                                              // 276
    "Record version is not visible",                                             // 277
    "Written",                                                                   // 278
    "Clear dangling ack",                                                        // 279
    "Setup dangling reciever",                                                   // 280
    "Request and wait",                                                          // 281
    "Id from chair",                                                             // 282
    "Id from chair (non-blocking)",                                              // 283
    "Ceiling bump broadcast",                                                    // 284
    "Ceiling ack",                                                               // 285
    "Ceiling ack send",                                                          // 286
    "Ceiling increased",                                                         // 287
    "Id from local inventory",                                                   // 288
    "Id from delegation",                                                        // 289
    "Id returned to inventory",                                                  // 290
    "Bulk Ids returned from inventory",                                          // 291
    "Get Bulk Ids",                                                              // 292
    "Apply MsgHeal",                                                             // 293
    "delegate",                                                                  // 294
    "Sent msgDelegate",                                                          // 295
    "failover",                                                                  // 296
    "Node finished failover",                                                    // 297
    "Failover complete",                                                         // 298
    "get id",                                                                    // 299
    "apply id floor",                                                            // 300
    "apply id quantum",                                                          // 301
    "apply id consumed",                                                         // 302
    "apply id generator state",                                                  // 303
    "apply id generator state request",                                          // 304
    "set floor",                                                                 // 305
    "set generator state",                                                       // 306
    "initialize ids",                                                            // 307
    "Index root complete",                                                       // 308
    "Rescore instance",                                                          // 309
    "Rescore ack",                                                               // 310
    "Rescore complete (received all acks)",                                      // 311
    "Apply XA Prepare",                                                          // 312
    "Apply XA prepare-ack",                                                      // 313
    "Send XLock Request",                                                        // 314
    "Apply XLock Request",                                                       // 315
    "Apply XLock Response",                                                      // 316
    "Apply XLock Blocking Transactions",                                         // 317
    "Apply transaction failed",                                                  // 318
    "Apply transaction finish request",                                          // 319
    "Apply transaction finish response",                                         // 320
    "Apply transaction visibility advanced",                                     // 321
    "Reset Object",                                                              // 322
    "becomeChairman",                                                            // 323
    "chairmanChange",                                                            // 324
    "Peer for new chairman",                                                     // 325
    "Apply chairman ack",                                                        // 326
    "Drop chairman ack",                                                         // 327
    "MR: started",                                                               // 328
    "MR: agent selected",                                                        // 329
    "MR: agent rebroadcast done",                                                // 330
    "MR: candidate",                                                             // 331
    "MR: reconciling done",                                                      // 332
    "MR: messaging resending done",                                              // 333
    "MR: complete",                                                              // 334
    "MR: get",                                                                   // 335
    "Missing record data",                                                       // 336
    "Confirm txn",                                                               // 337
    "Atom Reset Exception",                                                      // 338
    "Update approval ignored",                                                   // 339
    "Wait to ack leader candidate",                                              // 340
    "Ack leader candidate",                                                      // 341
    "Start nomination",                                                          // 342
    "Send add leader candidate",                                                 // 343
    "Receive add leader candidate",                                              // 344
    "Send add leader candidate ack",                                             // 345
    "Receive add leader candidate ack",                                          // 346
    "Nomination complete",                                                       // 347
    "Set leader candidate epoch",                                                // 348
    "Receive leader candidate epoch",                                            // 349
    "Advance leader candidate epoch",                                            // 350
    "Send set leader candidate epoch ack",                                       // 351
    "Receive set leader candidate epoch ack",                                    // 352
    "Send remove leader candidate",                                              // 353
    "Remove leader candidate",                                                   // 354
    "Rejection complete",                                                        // 355
    "Transaction dredged",                                                       // 356
    "Send Transaction dredged",                                                  // 357
    "Apply transaction dredged",                                                 // 358
    "Transaction dredging complete",                                             // 359
    "Apply transaction dredging complete",                                       // 360
    "Stranded Transaction",                                                      // 361
    "Resolve Stranded Transactions",                                             // 362
    "Fail Stranded Transaction",                                                 // 363
    "Promote",                                                                   // 364
    "Shard Busy",                                                                // 365
    "Shard Busy Ack",                                                            // 366
    "Recover prepared",                                                          // 367
    "Borrow Shard",                                                              // 368
    "Insert Index Tree level",                                                   // 369
    "Split index",                                                               // 370
    "Split Applied",                                                             // 371
    "Split Applied ALL",                                                         // 372
    "Split Applied All Ack",                                                     // 373
    "Split Complete",                                                            // 374
    "Split Complete Ack",                                                        // 375
    "Split Index on key",                                                        // 376
    "Postponed Split Index on key",                                              // 377
    "Failed to inser into right half due to fantom",                             // 378
    "Inserted into right half",                                                  // 379
    "Index SpM chairman changed",                                                // 380
    "Node Added",                                                                // 381
    "Insert leaf",                                                               // 382
    "Set state APPLIED",                                                         // 383
    "Set state WAIT_FOR_COMPLETE",                                               // 384
    "Set state WAIT_FOR_COMPLETE delayed",                                       // 385
    "Set state NONE",                                                            // 386
    "Set state NONE from Target",                                                // 387
    "Populate and set state NONE on target",                                     // 388
    "Deserialize split manager",                                                 // 389
    "Index splitManager: beforeMarkPopulated()",                                 // 390
    "archive q length, objectFootprint, journal age -> writeLoadLevel",          // 391
    "maxSMWriteLoadLevel -> currentThrottle",                                    // 392
    "deserialize change number",                                                 // 393
    "NodeAdder set change number",                                               // 394
    "cancel relay between archives, origin -> target",                           // 395
    "reset change number",                                                       // 396
    "restore cached change number",                                              // 397
    "set originator change number",                                              // 398
    "Start a new hot copy stage",                                                // 399
    "Record hot copy response",                                                  // 400
    "Add a failed node to hot copy responses",                                   // 401
    "Send hot copy status",                                                      // 402
    "Acquire Transactional Lock",                                                // 403
    "Grant Transactional Lock",                                                  // 404
    "Transactional Lock granted",                                                // 405
    "Transactional Lock failed with error code",                                 // 406
    "failover clear shardBusy",                                                  // 407
    "failover advance retired transaction id",                                   // 408
    "Created imaginary txn for exclusive lock",                                  // 409
    "Transactional visibility has advanced",                                     // 410
    "Allocate Index Format",                                                     // 411
    "Apply Index added",                                                         // 412
    "Apply Index deleted",                                                       // 413
    "Apply Index Format added",                                                  // 414
    "Apply Index Format deleted",                                                // 415
    "Index Format garbage collected",                                            // 416
    "Index Format backed out",                                                   // 417
    "Set max change number",                                                     // 418
    "Requesting object due to ",                                                 // 419
    "Request after dependency complete",                                         // 420
    "Retry request due to failover",                                             // 421
    "Re-sending request due to SM availability",                                 // 422
    "Hollow atom reset request",                                                 // 423
    "UNSET TRACE EVENT",                                                         // 424
};
