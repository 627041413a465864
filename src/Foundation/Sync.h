#pragma once
// Sync: the stack guard through which every lock is taken. It names its lock
// site, is chained to the guards its thread already holds, and releases what
// it holds when it goes out of scope.
//
// A thread that the library has not adopted yet (an application's own
// thread) is adopted by its first guard under the name "Sync", so guards work
// on any thread; the adopted Thread is released when the OS thread ends.

#include <cstdint>

#include "Foundation/LockType.h"
#include "Foundation/StackAllocated.h"
#include "Foundation/SyncTraceType.h"
#include "Foundation/SynchronizationObject.h"
#include "Foundation/WaitMonitor.h"

class Thread;

class Sync : public StackAllocatedNoCopy, public StackAllocated, public kelvo_boost::wait_monitor {
public:
    Sync(SynchronizationObject* object, SyncTrace::TraceType where);
    virtual ~Sync();

    // Wait-monitor operations, called by SyncObject while it waits.
    uint32_t adjustTimeout(uint32_t timeoutMilliseconds) override;
    int64_t stallBegin() override;
    void stallEnd(int64_t start) override;
    bool threadAlreadyHolds() override;

    virtual void unlock();
    virtual void lock(LockType type, uint32_t timeoutMilliseconds);
    virtual void lock(LockType type);
    // Returns the mode held before. Exclusive to Shared keeps the lock held;
    // any other change releases first.
    virtual LockType setLockType(LockType type);
    virtual LockType releaseLock();
    virtual void restoreLock(LockType restoreState);

    // True when one of the calling thread's live guards holds the object.
    static bool holdsSyncOn(SynchronizationObject* object);
    Sync* findOutermost();
    // Makes object (already held by the caller in mode type) this guard's lock.
    void adopt(SynchronizationObject* object, LockType type);
    Sync& operator=(Sync&& other);

    // The process-wide lock trace: the traced thread (null: none) and its depth.
    static void setTracedThread(Thread* thread);

    SynchronizationObject* syncObject;  // the lock; null only in a moved-from guard
    Thread* thread;                     // the calling thread's Thread
    LockType state;                     // mode held now
    LockType request;                   // mode being requested
    SyncTrace::TraceType where;         // the lock site
    SyncTrace::TraceType stallSite;     // site charged with the stall in progress
    Sync* outermost;                    // cache of findOutermost
    Sync* next;                         // guard constructed before this one on the thread

private:
    bool traced() const;
};
