// SQLContext: a session's zone, calendars and date format.
#include "Types/SQLContext.h"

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
}  // namespace

SQLContext::SQLContext() = default;

SQLContext::~SQLContext() = default;

bool SQLContext::setTimeZone(const char* name) {
    return setTimeZone(name ? std::strlen(name) : 0, name);
}

bool SQLContext::setTimeZone(size_t length, const char* name) {
    if (timeZoneName.length() == length &&
        (length == 0 || std::memcmp(timeZoneName.getString(), name, length) == 0))
        return true;
    timeZoneName = String(length, name);
    clock.reset();
    calendar.reset();
    timeZone.reset();
    return initTimeZone();
}

icu::TimeZone* SQLContext::getTimeZone() {
    if (!timeZone)
        init();
    return timeZone.get();
}

KelCalendar* SQLContext::getCalendar() {
    if (!calendar)
        init();
    return calendar.get();
}

CivilClock* SQLContext::getClock() {
    if (!clock) {
        KelCalendar* made = getCalendar();
        clock = std::make_unique<CivilClock>(made);
    }
    return clock.get();
}

KelCalendar* SQLContext::getUTCCalendar() {
    if (!utcCalendar)
        utcCalendar.reset(DateUtils::createCalendar(*DateUtils::getUTC()));
    return utcCalendar.get();
}

icu::SimpleDateFormat* SQLContext::getDateFormat() {
    if (!dateFormat) {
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
        dateFormat = std::move(made);
    }
    return dateFormat.get();
}

void SQLContext::init() {
    if (!timeZone)
        initTimeZone();
    if (!calendar)
        initCalendar();
}

bool SQLContext::initTimeZone() {
    ASSERT(!timeZone);
    ASSERT(!calendar);
    timeZone.reset(timeZoneName.isEmpty() ? DateUtils::getDefaultTimeZone()->clone()
                                          : DateUtils::getTimeZone(timeZoneName.getString()));
    return timeZone != nullptr;
}

void SQLContext::initCalendar() {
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
    clock.reset();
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
