// TestActions: hooks a test harness attaches to lock sites.
#include "Foundation/TestActions.h"

#include <algorithm>

#include "Foundation/LockFailure.h"
#include "Foundation/Sync.h"

std::atomic<bool> TestActions::enabledFlag{false};

namespace {
// Set by every instance() call, so created() can report whether the registry exists without making
// it.
std::atomic<bool> registryMade{false};
}

TestActions::TestActions() : lock(SyncTrace::PlatformTransactionManagerCountArchiveNodes) {}

TestActions& TestActions::instance() {
    static TestActions registry;
    registryMade.store(true, std::memory_order_relaxed);
    return registry;
}

bool TestActions::created() {
    return registryMade.load(std::memory_order_relaxed);
}

void TestActions::add(std::unique_ptr<TestAction> action) {
    // A null action fails the assertion before the registry lock is taken.
    KELVO_LOCK_ASSERT("Foundation/TestActions", action);
    Sync sync(&lock, SyncTrace::NoTrace);
    sync.lock(Exclusive);
    // Held as shared_ptr so a snapshot taken in fire keeps an action alive while it runs, even if
    // remove or clear drops it from the registry meanwhile.
    actions.push_back(std::shared_ptr<TestAction>(std::move(action)));
    // Mirrors the vector's size, written under the exclusive lock, so fireForSite can return
    // without locking when nothing is registered.
    actionCount.store(actions.size(), std::memory_order_relaxed);
}

void TestActions::remove(TestAction* action) {
    Sync sync(&lock, SyncTrace::NoTrace);
    sync.lock(Exclusive);
    // Matched by pointer identity; only the first match is erased, and an unknown pointer leaves
    // the list as it was.
    const auto found = std::find_if(actions.begin(), actions.end(),
                                    [action](const auto& entry) { return entry.get() == action; });
    if (found != actions.end())
        actions.erase(found);
    actionCount.store(actions.size(), std::memory_order_relaxed);
}

void TestActions::clear() {
    Sync sync(&lock, SyncTrace::NoTrace);
    sync.lock(Exclusive);
    actions.clear();
    actionCount.store(0, std::memory_order_relaxed);
}

void TestActions::fire(TestActions& registry, const CondData* condition, ActData* argument) {
    std::vector<std::shared_ptr<TestAction>> snapshot;
    {
        Sync sync(&registry.lock, SyncTrace::ActionInjector);
        sync.lock(Shared);
        // Copying under a shared hold lets several guards fire at once, while add, remove and
        // clear wait only for the copy.
        snapshot = registry.actions;
    }
    // No registry lock is held while actions run: they may lock, add or remove.
    for (const auto& action : snapshot)
        if (action->matches(condition))
            action->action->perform(argument);
}

void TestActions::fireForSite(SyncTrace::TraceType site, Sync* sync) {
    TestActions& registry = instance();
    // With a zero count no condition or argument is built and no lock is taken, which keeps the
    // cost at every guard construction low when no action is registered.
    if (registry.actionCount.load(std::memory_order_relaxed) == 0)
        return;
    // Condition and argument live on this frame and are passed by address, so they are valid only
    // for the duration of fire.
    EnumCondData<SyncTrace::TraceType> condition(site);
    SyncActData argument(sync);
    fire(registry, &condition, &argument);
}
