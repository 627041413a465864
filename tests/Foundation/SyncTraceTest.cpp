// Lock-site names and the per-site lock statistics.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "ConcurrencyTestSupport.h"
#include "Foundation/Log.h"
#include "Foundation/Mutex.h"
#include "Foundation/StallScope.h"
#include "Foundation/Sync.h"
#include "Foundation/SyncObject.h"
#include "Foundation/SyncStats.h"
#include "Foundation/Thread.h"
#include "Foundation/XmlElement.h"

using concurrency_test::eventually;

// Runs over every value from 0 up to traceTypeCount. Each value must have a non-empty name, and
// looking that name up must give back the same value. Two values sharing one name would fail this
// for one of them.
TEST(SyncTrace, NamesRoundTripForEveryValue) {
    for (int value = 0; value < SyncTrace::traceTypeCount; ++value) {
        const auto type = static_cast<SyncTrace::TraceType>(value);
        const char* name = SyncTrace::getName(type);
        ASSERT_GT(std::strlen(name), 0u) << value;
        EXPECT_EQ(SyncTrace::getTraceType(name), type) << name;
    }
}

// Pins chosen value/name pairs, including the special values NoTrace (0), Total (1536) and Max
// (1539), and the sites numbered after Total. It also checks what both lookups return on a miss.
TEST(SyncTrace, KnownValuesAndUnknownNames) {
    struct Case {
        int value;
        const char* name;
    };
    // The special values and the sites the system's own locks use.
    const Case cases[] = {
        {0, "NoTrace"},
        {7, "ActionInjector"},
        {21, "ArchiveHotCopyRunning"},
        {147, "ErrorListener"},
        {294, "LogAddListener"},
        {297, "LogLog"},
        {999, "PlatformTableSlotsAvailable"},
        {1000, "PlatformTableSlotsUnavailable"},
        {1030, "PlatformTransactionGetChangedOps"},
        {1100, "PlatformTransactionManagerCountArchiveNodes"},
        {1179, "ProcessConnectionGet"},
        {1190, "RemConnectionOpenDatabase"},
        {1191, "RemConnectionSendAndReceive"},
        {1192, "RemConnectionSendAsync"},
        {1353, "SyntaxInitializeStaticData"},
        {1417, "TransportAdd"},
        {1498, "TLSContextLoadLocation"},
        {1536, "Total"},
        {1537, "FailureLeaderLogPostamble"},
        {1538, "MasterCatalogFetchNodeListenerPorts"},
        {1539, "Max"},
    };
    // Each case is checked both ways: value to name, and name back to value.
    for (const Case& c : cases) {
        EXPECT_STREQ(SyncTrace::getName(static_cast<SyncTrace::TraceType>(c.value)), c.name);
        EXPECT_EQ(SyncTrace::getTraceType(c.name), c.value);
    }
    EXPECT_EQ(SyncTrace::RemConnectionSendAndReceive, 1191);
    EXPECT_EQ(SyncTrace::Max, 1539);

    // Values just past Max, far past it, or negative all give an empty name.
    for (int value : {1540, 1541, 100000, -1})
        EXPECT_STREQ(SyncTrace::getName(static_cast<SyncTrace::TraceType>(value)), "") << value;
    // Name lookup is exact and case-sensitive. Wrong case, padding, a prefix, an extension and the
    // empty string all miss and return 1540, one past Max.
    for (const char* name : {"max", "MAX", "notrace", "LogLog ", " LogLog", "", "Log", "Maximum"})
        EXPECT_EQ(SyncTrace::getTraceType(name), 1540) << '"' << name << '"';
    // A null name is a miss too, with the same 1540.
    EXPECT_EQ(SyncTrace::getTraceType(nullptr), 1540);
}

// Guard a takes one lock and releases it when it leaves scope. Guard b locks twice and unlocks
// twice: once explicitly and once in its destructor. Guard c locks Shared and then changes to
// Exclusive. The expected 3 and 3 at LogAddListener mean c counts 2 locks and 2 unlocks. b locks
// the object a already holds, on the same thread, and the test relies on that not blocking.
TEST(SyncTrace, CountsLocksAndUnlocksPerGuardSite) {
    SyncTrace::resetStats();
    SyncObject lock;
    {
        Sync a(&lock, SyncTrace::LogAddListener);
        a.lock(Exclusive);
        Sync b(&lock, SyncTrace::LogDeleteListener);
        b.lock(Shared);
        b.unlock();
        b.lock(Exclusive);
    }
    {
        Sync c(&lock, SyncTrace::LogAddListener);
        c.lock(Shared);
        c.setLockType(Exclusive);
    }
    const SyncStats add = SyncTrace::getStats(SyncTrace::LogAddListener);
    EXPECT_EQ(add.id, SyncTrace::LogAddListener);
    EXPECT_EQ(add.locks, 3);
    EXPECT_EQ(add.unlocks, 3);
    const SyncStats del = SyncTrace::getStats(SyncTrace::LogDeleteListener);
    EXPECT_EQ(del.locks, 2);
    EXPECT_EQ(del.unlocks, 2);
    // Nothing waited, so no stall was counted and the minimum stays at its reset value of 0.
    EXPECT_EQ(add.stalls + del.stalls, 0);
    EXPECT_EQ(add.minStall, 0);
    // A lock without a guard counts nowhere.
    lock.lock(nullptr, Exclusive, SynchronizationObject::WaitForever);
    lock.unlock(nullptr, Exclusive);
    EXPECT_EQ(SyncTrace::getStats(SyncTrace::NoTrace).locks, 0);

    // resetStats clears the counts but keeps each entry's id equal to its site.
    SyncTrace::resetStats();
    EXPECT_EQ(SyncTrace::getStats(SyncTrace::LogAddListener).locks, 0);
    EXPECT_EQ(SyncTrace::getStats(SyncTrace::LogAddListener).id, SyncTrace::LogAddListener);
}

// A waiting reader's stall is charged to the site that holds the lock
// exclusively; a waiting writer's to its own site.
TEST(SyncTrace, StallsAreChargedToTheRightSite) {
    struct Case {
        LockType waiterMode;
        SyncTrace::TraceType charged;
        SyncTrace::TraceType notCharged;
    };
    const Case cases[] = {
        {Shared, SyncTrace::LogAddListener, SyncTrace::LogLog},
        {Exclusive, SyncTrace::LogLog, SyncTrace::LogAddListener},
    };
    for (const Case& c : cases) {
        SyncTrace::resetStats();
        SyncObject lock;
        // The main thread holds the lock exclusively under LogAddListener, so the waiter thread
        // must block.
        Sync holder(&lock, SyncTrace::LogAddListener);
        holder.lock(Exclusive);
        std::thread waiter([&] {
            Sync sync(&lock, SyncTrace::LogLog);
            sync.lock(c.waiterMode);
        });
        // The test waits until the waiter is registered on the lock before sleeping. Only then are
        // the 20 ms spent in the wait, which gives a lower bound on the stall.
        ASSERT_TRUE(eventually([&] { return lock.getWaiterCount() == 1; }));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        holder.unlock();
        waiter.join();
        const SyncStats charged = SyncTrace::getStats(c.charged);
        EXPECT_EQ(charged.stalls, 1);
        // The bounds suggest stall times are in microseconds: 20 ms of sleep against 15000 leaves
        // slack for timer granularity.
        EXPECT_GE(charged.minStall, 15000);
        // With exactly one stall, the minimum, maximum and total are all the same figure.
        EXPECT_EQ(charged.minStall, charged.maxStall);
        EXPECT_EQ(charged.totalStall, charged.maxStall);
        EXPECT_EQ(SyncTrace::getStats(c.notCharged).stalls, 0);
    }
}

// beginStall returns a clock reading without adding a stall, since the count ends at 3.
// recordStall takes a start time and returns the elapsed time. With starts 3000, 1000 and 5000
// ago, the minimum is the 1000 one plus drift (under 3000). The maximum is at least 5000 and the
// total at least 9000.
TEST(SyncTrace, RecordStallKeepsMinimumMaximumAndTotal) {
    SyncTrace::resetStats();
    const auto site = SyncTrace::ErrorListener;
    const int64_t now = SyncTrace::beginStall(site);
    // Start times in the past give known lower bounds for the durations.
    for (int64_t ago : {3000, 1000, 5000})
        EXPECT_GE(SyncTrace::recordStall(site, now - ago), ago);
    const SyncStats stats = SyncTrace::getStats(site);
    EXPECT_EQ(stats.stalls, 3);
    EXPECT_GE(stats.minStall, 1000);
    EXPECT_LT(stats.minStall, 3000);
    EXPECT_GE(stats.maxStall, 5000);
    EXPECT_GE(stats.totalStall, 9000);
    // Only this site stalled, so the summed total equals its own.
    EXPECT_EQ(SyncTrace::totalStats().totalStall, stats.totalStall);
}

namespace {

// Holds the text of the last message delivered to captureDump. It is a global because the listener
// is registered with a null context.
std::string lastDump;

void captureDump(LogMessage* message, void*) {
    lastDump = message->text.getString();
}

}  // namespace

// dumpStats writes only when a listener wants both debug and dump. The Total row comes first, then
// stalled sites in descending total stall time: ErrorListener (about 9000) before TLSContextDump
// (about 3000). Sites with only lock counts are left out.
TEST(SyncTrace, DumpListsStalledSitesByTotalTime) {
    SyncTrace::resetStats();
    lastDump.clear();
    SyncTrace::dumpStats();  // no listener for debug+dump: nothing happens
    EXPECT_TRUE(lastDump.empty());
    // The NoTrace call only fetches a clock reading to build past start times from.
    const int64_t now = SyncTrace::beginStall(SyncTrace::NoTrace);
    SyncTrace::recordStall(SyncTrace::TLSContextDump, now - 3000);
    SyncTrace::recordStall(SyncTrace::ErrorListener, now - 9000);
    SyncTrace::recordStall(SyncTrace::Total, now - 50000);  // not summed into Total
    SyncTrace::countLock(SyncTrace::TransportAdd);          // no stall: not listed

    uint64_t mask = 0;
    // parseOptions sets in mask the bits named by "debug,dump", so the listener receives the dump.
    Log::parseOptions(mask, "debug,dump");
    Log::addListener(mask, captureDump, nullptr);
    SyncTrace::dumpStats();
    const std::string first = lastDump;
    SyncTrace::dumpStats();
    Log::removeListener(captureDump, nullptr);

    // Dumping does not reset the figures, so a second dump with no new stalls gives the same text.
    EXPECT_EQ(first, lastDump);  // a second report shows the same figures
    ASSERT_EQ(first.rfind("Name\tNumLocks\tNumUnlocks\tNumStalls\tMinStallTime\tMaxStallTime\t"
                          "AvgStallTime\ttotalTime(%)\n",
                          0),
              0u)
        << first;
    const size_t total = first.find("\nTotal\t");
    // The three counts mean no locks, no unlocks and one stall.
    const size_t error = first.find("\nErrorListener\t0\t0\t1\t");
    const size_t log = first.find("\nTLSContextDump\t0\t0\t1\t");
    ASSERT_NE(total, std::string::npos) << first;
    ASSERT_NE(error, std::string::npos) << first;
    ASSERT_NE(log, std::string::npos) << first;
    EXPECT_LT(total, error);
    EXPECT_LT(error, log);
    EXPECT_EQ(first.find("TransportAdd"), std::string::npos);
    // ErrorListener holds three quarters of the summed stall time; the entry
    // of the Total site is listed but left out of the sum.
    const std::string errorLine = first.substr(error + 1, first.find('\n', error + 1) - error);
    EXPECT_TRUE(errorLine.ends_with("(74%)\n") || errorLine.ends_with("(75%)\n")) << errorLine;
}

namespace {

// Keeps every event passed to notify so the test can check them after the stall.
struct MonitorRecord : ThreadMonitor {
    void notify(const ThreadMonitorEvent& event) override { events.push_back(event); }
    std::vector<ThreadMonitorEvent> events;
};

}  // namespace

// Charges a StallScope like a real wait. A Shared request against an exclusive holder goes to the
// holder's site, not the waiter's. The monitor gets one event whose duration also adds to the
// thread's stallTime.
TEST(SyncTrace, StallScopeChargesLikeAWaitAndTellsTheMonitor) {
    SyncTrace::resetStats();
    SyncObject lock;
    Sync holder(&lock, SyncTrace::LogAddListener);
    holder.lock(Exclusive);
    Thread* thread = Thread::findThread();
    MonitorRecord monitor;
    thread->monitor = &monitor;
    const int64_t stalledBefore = thread->stallTime;
    {
        Sync reader(&lock, SyncTrace::LogLog);
        // The request mode is set by hand with no lock call, so nothing blocks. The scope only
        // times the 2 ms sleep and charges it by that mode.
        reader.request = Shared;
        StallScope scope(&reader, thread);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    { StallScope nothing(nullptr, thread); }
    thread->monitor = nullptr;
    ASSERT_EQ(monitor.events.size(), 1u);
    EXPECT_EQ(monitor.events[0].site, SyncTrace::LogAddListener);
    EXPECT_EQ(monitor.events[0].kind, 2);
    EXPECT_GE(monitor.events[0].duration, 2000u);
    EXPECT_EQ(SyncTrace::getStats(SyncTrace::LogAddListener).stalls, 1);
    EXPECT_EQ(SyncTrace::getStats(SyncTrace::LogLog).stalls, 0);
    EXPECT_EQ(thread->stallTime - stalledBefore, monitor.events[0].duration);
}

// A holder thread keeps the mutex under TransportAdd until released. The main thread then blocks
// at TransportRemove, and that waiting site bears the stall, as with an exclusive waiter on a
// SyncObject. The 5000 bound sits below the 10 ms delay for slack.
TEST(SyncTrace, MutexWaitIsAStallAtTheGuardSite) {
    SyncTrace::resetStats();
    Mutex mutex;
    std::promise<void> held, release;
    std::thread holder([&] {
        Sync sync(&mutex, SyncTrace::TransportAdd);
        sync.lock(Exclusive);
        held.set_value();
        release.get_future().wait();
    });
    // The main thread waits until the holder owns the mutex, so its own lock surely blocks.
    held.get_future().wait();
    // The release comes from a third thread, because the main thread is blocked in lock until
    // then.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        release.set_value();
    });
    {
        Sync sync(&mutex, SyncTrace::TransportRemove);
        sync.lock(Exclusive);
    }
    holder.join();
    releaser.join();
    const SyncStats remove = SyncTrace::getStats(SyncTrace::TransportRemove);
    EXPECT_EQ(remove.locks, 1);
    EXPECT_EQ(remove.unlocks, 1);
    EXPECT_EQ(remove.stalls, 1);
    EXPECT_GE(remove.totalStall, 5000);
    EXPECT_EQ(SyncTrace::getStats(SyncTrace::TransportAdd).stalls, 0);
}

// Tracing the calling thread's locks writes one line per lock, indented by
// nesting, without tracing the log's own guard.
TEST(SyncTrace, TracedThreadLogsItsLocks) {
    std::vector<std::string> lines;
    // The lambda captures nothing, so it can be passed where a plain function like captureDump
    // goes. The vector arrives through the context pointer.
    auto collect = [](LogMessage* message, void* context) {
        static_cast<std::vector<std::string>*>(context)->emplace_back(message->text.getString());
    };
    Log::addListener(Log::DebugBit, collect, &lines);
    Sync::setTracedThread(Thread::findThread());
    {
        SyncObject lock;
        Sync outer(&lock, SyncTrace::TLSContextDump);
        outer.lock(Exclusive);
        Sync inner(&lock, SyncTrace::TLSContextGetSSL);
        inner.lock(Shared);
        inner.unlock();
        inner.lock(Exclusive, 100);
    }
    Sync::setTracedThread(nullptr);
    Log::removeListener(collect, &lines);
    // The nested lock is indented three spaces, and unlocks write no line. The timed relock's line
    // shows a number and the timeout instead of the site name.
    EXPECT_EQ(lines, (std::vector<std::string>{"BaseSync::lock TLSContextDump Exclusive",
                                               "   BaseSync::lock TLSContextGetSSL Shared",
                                               "   BaseSync::lock 1497 timeout 100 Exclusive"}));
}

// Every value and name as the lock-site table first numbered them: the list is
// positional, so a moved or swapped entry shows up here.
TEST(SyncTrace, EveryValueKeepsItsFirstName) {
    struct Row {
        int value;
        const char* name;
    };
    static const Row rows[] = {
#include "SyncTraceTable.inc"
    };
    ASSERT_EQ(std::size(rows), static_cast<size_t>(SyncTrace::traceTypeCount));
    for (const Row& row : rows) {
        EXPECT_STREQ(SyncTrace::getName(static_cast<SyncTrace::TraceType>(row.value)), row.name);
        EXPECT_EQ(SyncTrace::getTraceType(row.name), static_cast<SyncTrace::TraceType>(row.value));
    }
}

namespace {

// "name=value" of every attribute of the element, in order.
std::vector<std::string> attributesOf(const XmlElement* element) {
    // Walks the attribute chain by getSibling and keeps document order.
    std::vector<std::string> out;
    for (const XmlElement* a = element->getFirstAttribute(); a; a = a->getSibling())
        out.push_back(std::string(a->getName().getString()) + "=" + a->getValue().getString());
    return out;
}

}  // namespace

// Field order is id, stalls, locks, unlocks, min, max, total. No element is written when both
// stalls and total are zero. Zero lock or unlock counts are left out as attributes. The average
// truncates, so 70/3 gives 23. Values beyond 32 bits are written in full.
TEST(SyncTrace, StatsToXmlDescribesOneEntry) {
    struct Case {
        SyncStats stats;
        std::vector<std::string> attributes;  // empty: no element at all
    };
    const Case cases[] = {
        // Never stalled: nothing, however often it locked.
        {{7, 0, 5, 5, 0, 0, 0}, {}},
        {{7, 3, 4, 2, 10, 50, 70},
         {"Name=Site", "AverageStallTime=23", "MaxStallTime=50", "MinStallTime=10",
          "TotalStallTime=70", "NumLocks=4", "NumStalls=3", "NumUnlocks=2"}},
        // Stalls outside a guard: no lock or unlock counts to show.
        {{7, 2, 0, 0, 4000000000, 5000000000, 9000000000},
         {"Name=Site", "AverageStallTime=4500000000", "MaxStallTime=5000000000",
          "MinStallTime=4000000000", "TotalStallTime=9000000000", "NumStalls=2"}},
        // A total without a counted stall averages 0 rather than dividing by it.
        {{7, 0, 1, 0, 0, 0, 9}, {"Name=Site", "AverageStallTime=0", "MaxStallTime=0",
                                 "MinStallTime=0", "TotalStallTime=9", "NumLocks=1",
                                 "NumStalls=0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stats.totalStall);
        XmlElement parent("Stats");
        // The name passed in becomes the element's Name attribute.
        c.stats.statsToXml(&parent, "Site");
        const XmlElement* trace = parent.getFirstChild();
        if (c.attributes.empty()) {
            EXPECT_EQ(trace, nullptr);
            continue;
        }
        ASSERT_NE(trace, nullptr);
        EXPECT_STREQ(trace->getName().getString(), "Trace");
        EXPECT_EQ(trace->getSibling(), nullptr);
        EXPECT_EQ(attributesOf(trace), c.attributes);
    }
}

// Checks that each stalled site gets one Trace element, ordered by descending total stall time.
// TransportRemove's two stalls are summed into one entry. A site with only a lock count gets no
// element.
TEST(SyncTrace, StatsToXmlListsStalledSitesLongestFirst) {
    SyncTrace::resetStats();
    const int64_t now = SyncTrace::beginStall(SyncTrace::NoTrace);
    // Stalls far apart, so that the clock's advance cannot reorder them.
    SyncTrace::recordStall(SyncTrace::TLSContextDump, now - 3000000);
    SyncTrace::recordStall(SyncTrace::ErrorListener, now - 9000000);
    SyncTrace::recordStall(SyncTrace::TransportRemove, now - 1000000);
    SyncTrace::recordStall(SyncTrace::TransportRemove, now - 1000000);
    SyncTrace::countLock(SyncTrace::TransportAdd);  // no stall: not listed

    XmlElement report("SyncStats");
    SyncTrace::statsToXml(&report);
    std::vector<std::string> names;
    // Starting at INT64_MAX lets the first element pass the ordering check.
    int64_t previous = INT64_MAX;
    for (const XmlElement* trace = report.getFirstChild(); trace; trace = trace->getSibling()) {
        names.push_back(trace->getAttribute("Name"));
        const int64_t total = trace->getAttributeInt64("TotalStallTime", -1);
        EXPECT_LE(total, previous) << names.back();
        previous = total;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"ErrorListener", "TLSContextDump", "TransportRemove"}));
    const XmlElement* pair = report.findChild("Trace", "Name", "TransportRemove");
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->getAttributeInt64("NumStalls", 0), 2);
    EXPECT_GE(pair->getAttributeInt64("TotalStallTime", 0), 2000000);
    EXPECT_EQ(pair->findAttribute("NumLocks"), nullptr);
}

// The fields are name, locks, unlocks, stalls, min, max, average (70/3 = 23) and total. Then comes
// the share of the Total row's stall time: 70*100/400 = 17.5, shown as 17.
TEST(SyncTrace, DumpStatLineShowsCountsTimesAndShare) {
    SyncStats total;
    total.totalStall = 400;
    const SyncStats entry{SyncTrace::ErrorListener, 3, 4, 2, 10, 50, 70};
    EXPECT_STREQ(SyncTrace::dumpStatLine(entry, total).getString(),
                 "ErrorListener\t4\t2\t3\t10\t50\t23\t70(17%)\n");
    // A Total row without stall time shows no share rather than dividing by it.
    EXPECT_STREQ(SyncTrace::dumpStatLine(entry, SyncStats{}).getString(),
                 "ErrorListener\t4\t2\t3\t10\t50\t23\t70(0%)\n");
}
