#pragma once
// The date and time context of one session: the zone's name, the ICU zone,
// the session calendar with its civil clock, a calendar on UTC and one date
// format, each made when first asked for and kept until the context dies or
// the zone changes. A context belongs to one connection, which serialises
// its use.

#include <cstddef>
#include <memory>

#include "Foundation/StringClass.h"

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class TimeZone;
class SimpleDateFormat;
U_NAMESPACE_END

class CivilClock;
class KelCalendar;

class SQLContext {
public:
    SQLContext();
    virtual ~SQLContext();
    SQLContext(const SQLContext&) = delete;
    SQLContext& operator=(const SQLContext&) = delete;

    // The name as given, empty when none is set.
    const char* getTimeZoneName() const { return timeZoneName.getString(); }
    // False when the name names no zone; the name is stored either way.
    bool setTimeZone(const char* name);
    bool setTimeZone(size_t length, const char* name);

    icu::TimeZone* getTimeZone();
    KelCalendar* getCalendar();
    // Local fields as the session calendar gives them, faster (see CivilClock).
    CivilClock* getClock();
    KelCalendar* getUTCCalendar();
    icu::SimpleDateFormat* getDateFormat();

    void init();
    bool initTimeZone();
    void initCalendar();

    // The thread's context for code that was handed none. A client thread has
    // none: SqlCode::InternalError "Can't be called on client".
    static SQLContext* requireOnServer();
    static void setCurrent(SQLContext* context);

private:
    String timeZoneName;                       // the zone name as given; empty = not set
    std::unique_ptr<icu::TimeZone> timeZone;   // the session zone, made on demand
    std::unique_ptr<KelCalendar> calendar;     // the session calendar on timeZone, made on demand
    std::unique_ptr<CivilClock> clock;         // over calendar, made on demand, dropped with it
    std::unique_ptr<KelCalendar> utcCalendar;  // a calendar on UTC, made on demand
    std::unique_ptr<icu::SimpleDateFormat>
        dateFormat;  // pattern formats and parses, made on demand
};
