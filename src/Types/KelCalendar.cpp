// KelCalendar: the sessions' non-lenient Gregorian calendar from 0001-01-01 on.
#include "Types/KelCalendar.h"

#include "Foundation/SQLError.h"

KelCalendar::KelCalendar(const icu::TimeZone& zone, const icu::Locale& locale, UErrorCode& status)
    : icu::GregorianCalendar(zone, locale, status) {}

KelCalendar::KelCalendar(const KelCalendar& other) = default;

KelCalendar::~KelCalendar() = default;

// Allocates with new and hands ownership of the copy to the caller, as ICU expects of clone().
KelCalendar* KelCalendar::clone() const {
    return new KelCalendar(*this);
}

// The address of a function-local static byte is unique in the program, so this ID differs from
// GregorianCalendar's and ICU's class-ID comparisons tell the two classes apart.
UClassID KelCalendar::getStaticClassID() {
    static char classId = 0;
    return &classId;
}

UClassID KelCalendar::getDynamicClassID() const {
    return getStaticClassID();
}

// ICU calls this whenever it derives fields from a time, so the check covers every instant. For
// example, day 1721423 is less than FirstJulianDay (1721424), so it throws before any field is
// set.
void KelCalendar::handleComputeFields(int32_t julianDay, UErrorCode& status) {
    if (julianDay < FirstJulianDay)
        throw SQLEngine::SQLError(SqlCode::ConversionError, "Year out of bounds");
    icu::GregorianCalendar::handleComputeFields(julianDay, status);
}
