#pragma once
// Units of date arithmetic and differences, and the fields a date yields.

enum class DateUnit {
    Days,
    Weeks,
    Hours,
    Minutes,
    Seconds,
    Milliseconds,
    Months,
    Quarters,
    Years,
    Eras
};

enum class DateField {
    DayOfMonth,
    DayOfWeek,
    DayOfYear,
    Era,
    HourOfDay,
    Millisecond,
    Minute,
    Month,
    Quarter,
    Second,
    WeekOfMonth,
    WeekOfYear,
    Year
};
