// Test actions fired from guard construction at chosen lock sites.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Foundation/Sync.h"
#include "Foundation/SyncObject.h"
#include "Foundation/TestActions.h"

namespace {

// Shared by every action body in this file. Each test clears it first, and the tests assert on the
// exact order of its entries.
std::vector<std::string> fired;

// Records its label and the site of the guard it was handed.
class RecordBody : public TestActionBody {
public:
    explicit RecordBody(std::string text) : label(std::move(text)) {}
    // The cast is unchecked: the argument must be a SyncActData, so this body only fits actions
    // fired from a guard. Example: label "first" on a guard whose where is 297 records
    // "first@297".
    void perform(ActData* argument) override {
        Sync* sync = static_cast<SyncActData*>(argument)->ptr;
        fired.push_back(label + "@" + std::to_string(sync->where));
    }
    std::string label;
};

// The condition test compares the condition's enum value with one chosen site, so only guards
// built at that site run the body.
class AtSite : public TestAction {
public:
    AtSite(SyncTrace::TraceType wanted, std::unique_ptr<TestActionBody> body)
        : TestAction(std::move(body)), site(wanted) {}
    bool matches(const CondData* condition) override {
        // Unchecked cast: the condition must carry a SyncTrace::TraceType.
        return static_cast<const EnumCondData<SyncTrace::TraceType>*>(condition)->value == site;
    }
    SyncTrace::TraceType site;
};

std::unique_ptr<TestAction> recordAt(SyncTrace::TraceType site, const char* label) {
    return std::make_unique<AtSite>(site, std::make_unique<RecordBody>(label));
}

// Removes another action while a firing is under way.
class RemoveBody : public TestActionBody {
public:
    // Holds a pointer to the pointer, so the target can be filled in after this body exists.
    explicit RemoveBody(TestAction** victim) : target(victim) {}
    void perform(ActData*) override {
        fired.push_back("remove");
        // This runs in the middle of a firing, so the registry's list changes while it is being
        // walked.
        TestActions::instance().remove(*target);
    }
    TestAction** target;
};

// Turns actions on for each test. TearDown clears the registered actions before turning actions
// off, so none leak into another test.
struct EnabledActions : ::testing::Test {
    void SetUp() override {
        fired.clear();
        TestActions::setEnabled(true);
    }
    void TearDown() override {
        TestActions::instance().clear();
        TestActions::setEnabled(false);
    }
};

}  // namespace

TEST(TestActions, DisabledGuardsNeitherMakeTheRegistryNorFire) {
    // Another test may already have made the registry, so the not-created check below only applies
    // when it did not exist yet.
    const bool madeBefore = TestActions::created();  // true only when tests share a process
    SyncObject lock;
    for (auto site : {SyncTrace::NoTrace, SyncTrace::LogLog, SyncTrace::ActionInjector}) {
        Sync sync(&lock, site);
        sync.lock(Shared);
    }
    if (!madeBefore) {
        EXPECT_FALSE(TestActions::created());
    }

    // Even with an action registered, a disabled flag fires nothing.
    fired.clear();
    // The action is cleared before the check, so it cannot outlive this test.
    TestActions::instance().add(recordAt(SyncTrace::LogLog, "disabled"));
    { Sync sync(&lock, SyncTrace::LogLog); }
    TestActions::instance().clear();
    EXPECT_TRUE(fired.empty());
}

TEST_F(EnabledActions, MatchingActionsRunInOrderOfAddition) {
    TestActions& registry = TestActions::instance();
    registry.add(recordAt(SyncTrace::LogLog, "first"));
    registry.add(recordAt(SyncTrace::LogAddListener, "other"));
    registry.add(recordAt(SyncTrace::LogLog, "second"));
    SyncObject lock;
    {
        Sync sync(&lock, SyncTrace::LogLog);
        // A TransportAdd guard matches no action, and no guard is built at LogAddListener, so only
        // the two LogLog actions record, in the order they were added.
        Sync unrelated(&lock, SyncTrace::TransportAdd);
    }
    EXPECT_EQ(fired, (std::vector<std::string>{"first@297", "second@297"}));
}

TEST_F(EnabledActions, TheRegistrySiteNeverFires) {
    TestActions::instance().add(recordAt(SyncTrace::ActionInjector, "injector"));
    SyncObject lock;
    { Sync sync(&lock, SyncTrace::ActionInjector); }
    { Sync sync(&lock, SyncTrace::NoTrace); }  // fires the registry's own guard at site 7
    EXPECT_TRUE(fired.empty());
}

TEST_F(EnabledActions, ActionRemovedDuringAFiringStillCompletesIt) {
    TestActions& registry = TestActions::instance();
    // Set only after the recording action exists; RemoveBody reads it when the action fires.
    TestAction* victim = nullptr;
    registry.add(
        std::make_unique<AtSite>(SyncTrace::LogLog, std::make_unique<RemoveBody>(&victim)));
    auto recorded = recordAt(SyncTrace::LogLog, "victim");
    victim = recorded.get();
    registry.add(std::move(recorded));
    SyncObject lock;
    { Sync sync(&lock, SyncTrace::LogLog); }
    { Sync sync(&lock, SyncTrace::LogLog); }
    // On the first guard the remover runs, and then the victim it just removed still records. On
    // the second guard only the remover is left.
    EXPECT_EQ(fired, (std::vector<std::string>{"remove", "victim@297", "remove"}));
}
