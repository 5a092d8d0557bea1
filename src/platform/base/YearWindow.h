#pragma once

// Two-digit years: the century that puts the year within 50 years of the
// reference year (up to 50 ahead, else the century before), so the window
// moves with the calendar instead of breaking at a fixed turn.

#include <QDate>

inline int WindowedYear(int twoDigits, int referenceYear)
{
    int year = referenceYear - referenceYear % 100 + twoDigits % 100;
    if (year > referenceYear + 50)
        year -= 100;
    else if (year <= referenceYear - 50)
        year += 100;
    return year;
}

inline int WindowedYear(int twoDigits)
{
    return WindowedYear(twoDigits, QDate::currentDate().year());
}
