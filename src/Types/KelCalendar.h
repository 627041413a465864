#pragma once
// The calendar of every session: ICU's Gregorian calendar, non-lenient, that
// refuses every instant before 0001-01-01 ("Year out of bounds"). Made only by
// DateUtils::createCalendar. Copies made by ICU (date formats clone their
// calendar) stay KelCalendars and keep the check.

#include <unicode/gregocal.h>

class KelCalendar : public icu::GregorianCalendar {
public:
    // ICU's day number of January 1 of year 1 (Julian calendar).
    static constexpr int32_t FirstJulianDay = 1721424;

    KelCalendar(const icu::TimeZone& zone, const icu::Locale& locale, UErrorCode& status);
    KelCalendar(const KelCalendar& other);
    ~KelCalendar() override;

    KelCalendar* clone() const override;
    UClassID getDynamicClassID() const override;
    static UClassID getStaticClassID();

protected:
    void handleComputeFields(int32_t julianDay, UErrorCode& status) override;
};
