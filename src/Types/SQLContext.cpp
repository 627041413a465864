// SQLContext: a session's zone, calendars and date format.
#include "Types/SQLContext.h"

#include <atomic>
#include <cstring>

#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include "Foundation/Error.h"
#include "Foundation/Log.h"
#include "Foundation/SQLError.h"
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

SQLContext::SQLContext() : serial(lastSerial.fetch_add(1, std::memory_order_relaxed) + 1) {}

SQLContext::~SQLContext() = default;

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
    for (auto& [id, objects] : threads) {
        objects->clock.reset();
        objects->calendar.reset();
    }
    calendar.reset();
    timeZone.reset();
    return initTimeZone();
}

SQLContext::PerThread& SQLContext::mine() {
    if (lastUsed.serial == serial)
        return *static_cast<PerThread*>(lastUsed.objects);
    std::lock_guard<std::recursive_mutex> guard(lock);
    std::unique_ptr<PerThread>& objects = threads[std::this_thread::get_id()];
    if (!objects)
        objects = std::make_unique<PerThread>();
    lastUsed = {serial, objects.get()};
    return *objects;
}

icu::TimeZone* SQLContext::getTimeZone() {
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (!timeZone)
        init();
    return timeZone.get();
}

KelCalendar* SQLContext::getCalendar() {
    PerThread& objects = mine();
    if (!objects.calendar) {
        std::lock_guard<std::recursive_mutex> guard(lock);
        if (!calendar)
            init();
        objects.calendar.reset(DateUtils::createCalendar(*timeZone));
    }
    return objects.calendar.get();
}

CivilClock* SQLContext::getClock() {
    PerThread& objects = mine();
    if (!objects.clock) {
        KelCalendar* made = getCalendar();
        objects.clock = std::make_unique<CivilClock>(made);
    }
    return objects.clock.get();
}

KelCalendar* SQLContext::getUTCCalendar() {
    PerThread& objects = mine();
    if (!objects.utcCalendar)
        objects.utcCalendar.reset(DateUtils::createCalendar(*DateUtils::getUTC()));
    return objects.utcCalendar.get();
}

icu::SimpleDateFormat* SQLContext::getDateFormat() {
    PerThread& objects = mine();
    if (!objects.dateFormat) {
        std::lock_guard<std::recursive_mutex> guard(lock);
        init();
        UErrorCode status = U_ZERO_ERROR;
        auto made = std::make_unique<icu::SimpleDateFormat>(status);
        if (U_FAILURE(status))
            throw SQLEngine::SQLError(SqlCode::ConversionError, "Cannot create date format");
        // The format's own calendar is a KelCalendar too, so the copies that
        // pattern parsing works on keep its checks.
        made->adoptCalendar(DateUtils::createCalendar(*timeZone));
        made->setTimeZone(*timeZone);
        made->setLenient(false);
        objects.dateFormat = std::move(made);
    }
    return objects.dateFormat.get();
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
