// SQLContext: a session's zone, calendars and date format.
#include "Types/SQLContext.h"

#include <atomic>
#include <cstring>
#include <unordered_map>
#include <vector>

#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include "Foundation/Error.h"
#include "Foundation/Log.h"
#include "Foundation/SQLError.h"
#include "Foundation/ThreadKept.h"
#include "Types/CivilClock.h"
#include "Types/DateUtils.h"
#include "Types/KelCalendar.h"

namespace {
thread_local SQLContext* currentContext = nullptr;

std::atomic<uint64_t> lastSerial{0};

// The context this thread asked last and its objects there: a context's
// serial is never reused, so an entry left by a context that died matches
// no other.
struct LastUsed {
    uint64_t serial = 0;
    void* objects = nullptr;
};
thread_local LastUsed lastUsed;
}  // namespace

struct SQLContext::Threads {
    std::mutex mutex;                // guards objects; taken after the context's lock
    std::atomic<bool> open{true};    // false once the context died
    std::unordered_map<const PerThread*, std::unique_ptr<PerThread>> objects;  // by thread

    // Takes one thread's objects out, for the caller to destroy.
    std::unique_ptr<PerThread> take(const PerThread* made) {
        std::lock_guard<std::mutex> hold(mutex);
        auto found = objects.find(made);
        if (found == objects.end())
            return nullptr;
        std::unique_ptr<PerThread> taken = std::move(found->second);
        objects.erase(found);
        return taken;
    }
};

// Kept by the thread (ThreadKept), so released after its thread_local
// destructors and never reached once released.
struct SQLContext::ThreadOwner {
    struct Entry {
        uint64_t serial;                   // the context's
        std::shared_ptr<Threads> threads;  // the context's threads, alive as long as this entry
        PerThread* objects;                // this thread's there; not to be read once closed
    };
    std::vector<Entry> entries;  // one per context this thread used that may be alive

    ~ThreadOwner() {
        lastUsed = {};
        for (Entry& entry : entries)
            entry.threads->take(entry.objects);  // nothing when the context died first
    }

    // Forgets the contexts that died: a thread that outlives many
    // connections keeps no trace of them.
    void prune() {
        std::erase_if(entries, [](const Entry& entry) {
            return !entry.threads->open.load(std::memory_order_acquire);
        });
    }
};

SQLContext::SQLContext()
    : serial(lastSerial.fetch_add(1, std::memory_order_relaxed) + 1),
      threads(std::make_shared<Threads>()) {}

SQLContext::~SQLContext() {
    std::unordered_map<const PerThread*, std::unique_ptr<PerThread>> left;
    {
        std::lock_guard<std::mutex> hold(threads->mutex);
        threads->open.store(false, std::memory_order_release);
        left.swap(threads->objects);
    }
}

bool SQLContext::setTimeZone(const char* name) {
    return setTimeZone(name ? std::strlen(name) : 0, name);
}

bool SQLContext::setTimeZone(size_t length, const char* name) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (timeZoneName.length() == length &&
        (length == 0 || std::memcmp(timeZoneName.getString(), name, length) == 0))
        return true;
    timeZoneName = String(length, name);
    // A zone is changed while no thread formats (the connection opens).
    {
        std::lock_guard<std::mutex> hold(threads->mutex);
        for (auto& [made, objects] : threads->objects) {
            objects->clock.reset();
            objects->calendar.reset();
        }
    }
    calendar.reset();
    timeZone.reset();
    return initTimeZone();
}

SQLContext::PerThread* SQLContext::mine() {
    if (lastUsed.serial == serial)
        return static_cast<PerThread*>(lastUsed.objects);
    // The thread's own list, which no other thread touches.
    ThreadOwner* owner = ThreadKept<ThreadOwner>::find();
    if (!owner)
        return nullptr;
    PerThread* objects = nullptr;
    for (const ThreadOwner::Entry& entry : owner->entries)
        if (entry.serial == serial)
            objects = entry.objects;
    if (!objects) {
        owner->prune();
        auto made = std::make_unique<PerThread>();
        objects = made.get();
        {
            std::lock_guard<std::mutex> hold(threads->mutex);
            threads->objects.emplace(objects, std::move(made));
        }
        owner->entries.push_back({serial, threads, objects});
    }
    lastUsed = {serial, objects};
    return objects;
}

icu::TimeZone* SQLContext::getTimeZone() {
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (!timeZone)
        init();
    return timeZone.get();
}

SQLContext::Use::Use(SQLContext* context) : context(*context), objects(context->mine()) {
    if (!objects) {
        own = std::make_unique<PerThread>();
        objects = own.get();
    }
}

SQLContext::Use::~Use() = default;

KelCalendar* SQLContext::Use::makeCalendar() {
    std::lock_guard<std::recursive_mutex> guard(context.lock);
    if (!context.calendar)
        context.init();
    objects->calendar.reset(DateUtils::createCalendar(*context.timeZone));
    return objects->calendar.get();
}

CivilClock* SQLContext::Use::makeClock() {
    objects->clock = std::make_unique<CivilClock>(getCalendar());
    return objects->clock.get();
}

KelCalendar* SQLContext::Use::makeUtcCalendar() {
    objects->utcCalendar.reset(DateUtils::createCalendar(*DateUtils::getUTC()));
    return objects->utcCalendar.get();
}

icu::SimpleDateFormat* SQLContext::Use::makeDateFormat() {
    std::lock_guard<std::recursive_mutex> guard(context.lock);
    context.init();
    UErrorCode status = U_ZERO_ERROR;
    auto made = std::make_unique<icu::SimpleDateFormat>(status);
    if (U_FAILURE(status))
        throw SQLEngine::SQLError(SqlCode::ConversionError, "Cannot create date format");
    // The format's own calendar is a KelCalendar too, so the copies that
    // pattern parsing works on keep its checks.
    made->adoptCalendar(DateUtils::createCalendar(*context.timeZone));
    made->setTimeZone(*context.timeZone);
    made->setLenient(false);
    objects->dateFormat = std::move(made);
    return objects->dateFormat.get();
}

void SQLContext::init() {
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (!timeZone)
        initTimeZone();
    if (!calendar)
        initCalendar();
}

bool SQLContext::initTimeZone() {
    std::lock_guard<std::recursive_mutex> guard(lock);
    ASSERT(!timeZone);
    ASSERT(!calendar);
    timeZone.reset(timeZoneName.isEmpty() ? DateUtils::getDefaultTimeZone()->clone()
                                          : DateUtils::getTimeZone(timeZoneName.getString()));
    return timeZone != nullptr;
}

void SQLContext::initCalendar() {
    std::lock_guard<std::recursive_mutex> guard(lock);
    ASSERT(!calendar);
    if (!timeZone) {
        timeZone.reset(DateUtils::getDefaultTimeZone()->clone());
        String id;
        DateUtils::getTimeZoneId(id, timeZone.get());
        setTimeZone(id.getString());
        if (!timeZone)
            timeZone.reset(DateUtils::getDefaultTimeZone()->clone());
    } else if (timeZoneName.isEmpty()) {
        // The host zone made for an unset name: its ID becomes the name.
        DateUtils::getTimeZoneId(timeZoneName, timeZone.get());
    }
    ASSERT(timeZone);
    calendar.reset(DateUtils::createCalendar(*timeZone));
    ASSERT(calendar);
    Log::debug(LogCategory::Sql, "Initializing session timezone: %s\n", timeZoneName.getString());
}

SQLContext* SQLContext::requireOnServer() {
    throw SQLEngine::SQLError(SqlCode::InternalError, "Can't be called on client");
}

void SQLContext::setCurrent(SQLContext* context) {
    currentContext = context;
}
