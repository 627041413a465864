#pragma once
// The date and time context of one session: the zone's name, the ICU zone,
// the session calendar with its civil clock, a calendar on UTC and one date
// format, each made when first asked for and kept until the context dies or
// the zone changes. A context belongs to one connection; threads that share
// the connection format and parse at once, so every ICU object that keeps
// state between calls (calendars, the civil clock, the date format) is made
// per thread, and the zone, read only, is shared. A thread's objects go when
// the thread ends or the context dies, whichever comes first.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

#include "Foundation/StringClass.h"

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class TimeZone;
class SimpleDateFormat;
U_NAMESPACE_END

class CivilClock;
class KelCalendar;

class SQLContext {
    // What one thread formats and parses with, each made on its first use.
    struct PerThread {
        std::unique_ptr<KelCalendar> calendar;     // on timeZone; dropped when the zone changes
        std::unique_ptr<CivilClock> clock;         // over calendar, dropped with it
        std::unique_ptr<KelCalendar> utcCalendar;  // a calendar on UTC
        std::unique_ptr<icu::SimpleDateFormat>
            dateFormat;  // pattern formats and parses; keeps the zone it was made with
    };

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

    // What one call formats and parses with: the calling thread's own
    // objects, kept for its next calls, or once the thread's end released
    // them (code run by a late key destructor, or by the exit handlers of a
    // thread that ends the process), objects made for this call alone. Made
    // on the caller's stack for the call; what it hands out lives as long.
    class Use {
    public:
        explicit Use(SQLContext* context);
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;
        ~Use();

        // The session calendar (the thread's own copy).
        KelCalendar* getCalendar() {
            return objects->calendar ? objects->calendar.get() : makeCalendar();
        }
        // Local fields as the session calendar gives them, faster (see CivilClock).
        CivilClock* getClock() { return objects->clock ? objects->clock.get() : makeClock(); }
        KelCalendar* getUTCCalendar() {
            return objects->utcCalendar ? objects->utcCalendar.get() : makeUtcCalendar();
        }
        icu::SimpleDateFormat* getDateFormat() {
            return objects->dateFormat ? objects->dateFormat.get() : makeDateFormat();
        }

    private:
        KelCalendar* makeCalendar();
        CivilClock* makeClock();
        KelCalendar* makeUtcCalendar();
        icu::SimpleDateFormat* makeDateFormat();

        SQLContext& context;
        std::unique_ptr<PerThread> own;  // made when the thread keeps none for the context
        PerThread* objects;              // the thread's or own
    };

    void init();
    bool initTimeZone();
    void initCalendar();

    // The thread's context for code that was handed none. A client thread has
    // none: SqlCode::InternalError "Can't be called on client".
    static SQLContext* requireOnServer();
    static void setCurrent(SQLContext* context);

private:
    // Every thread's objects, shared by the context and the threads that
    // made them: the first of the two to end releases them.
    struct Threads;
    // What one thread made in the contexts it used; released as it ends.
    struct ThreadOwner;

    // The calling thread's objects, found without a lock once the thread has
    // used this context; null once the thread's end released them.
    PerThread* mine();

    const uint64_t serial;  // unique to this context for the process, never reused
    std::recursive_mutex lock;  // guards everything below; getters that make things take it
    String timeZoneName;                      // the zone name as given; empty = not set
    std::unique_ptr<icu::TimeZone> timeZone;  // the session zone, made on demand, read only
    std::unique_ptr<KelCalendar> calendar;    // made on timeZone by init: proves it and names it
    const std::shared_ptr<Threads> threads;   // each live thread's objects
};
