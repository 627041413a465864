#pragma once
// Hooks that a test harness attaches to lock sites: when a Sync guard is
// constructed on a site that an action's condition accepts, the action runs
// with that guard as its argument, before the guard takes any lock. Firing is
// gated by a process-wide flag that only a harness sets.

#include <atomic>
#include <memory>
#include <vector>

#include "Foundation/SyncObject.h"
#include "Foundation/SyncTraceType.h"

class Sync;

// What a condition is tested against.
class CondData {
public:
    virtual ~CondData() = default;
};

// The event happens at this value (a lock site).
template <typename Enum>
class EnumCondData : public CondData {
public:
    explicit EnumCondData(Enum enumValue) : value(enumValue) {}
    Enum value;  // the site
};

// What an action receives.
class ActData {
public:
    virtual ~ActData() = default;
};

template <typename T>
class PtrActData : public ActData {
public:
    explicit PtrActData(T* pointer) : ptr(pointer) {}
    T* ptr;  // the argument
};

// The guard being constructed.
class SyncActData : public PtrActData<Sync> {
public:
    explicit SyncActData(Sync* sync) : PtrActData<Sync>(sync) {}
};

// The action object of a TestAction.
class TestActionBody {
public:
    virtual void perform(ActData* argument) = 0;
    virtual ~TestActionBody() = default;
};

class TestAction {
public:
    explicit TestAction(std::unique_ptr<TestActionBody> body) : action(std::move(body)) {}
    virtual bool matches(const CondData* condition) = 0;
    virtual ~TestAction() = default;

    std::unique_ptr<TestActionBody> action;  // what runs when the condition matches
};

class TestActions {
public:
    // The registry, made on first use and destroyed at process exit.
    static TestActions& instance();

    void add(std::unique_ptr<TestAction> action);
    void remove(TestAction* action);
    void clear();
    static void fire(TestActions& registry, const CondData* condition, ActData* argument);

    // The enabled flag: false at start; only a harness sets it.
    static bool enabled() { return enabledFlag.load(std::memory_order_relaxed); }
    static void setEnabled(bool value) { enabledFlag.store(value, std::memory_order_relaxed); }
    // True once the registry has been made.
    static bool created();
    // Called by a guard under construction at the site.
    static void fireForSite(SyncTrace::TraceType site, Sync* sync);

private:
    TestActions();

    SyncObject lock;                                   // guards actions
    std::vector<std::shared_ptr<TestAction>> actions;  // in order of addition
    std::atomic<size_t> actionCount{0};                // size of actions, read without the lock

    static std::atomic<bool> enabledFlag;
};
