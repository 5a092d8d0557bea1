/*
 * Checks the century chosen for a two-digit year: for 2026, 76 is 50 years ahead and stays 2076,
 * while 77 would be 51 ahead and becomes 1977.
 */
#include "platform/base/YearWindow.h"

#include <gtest/gtest.h>

// The window moves with the reference year: 50 years ahead at most.
TEST(YearWindow, TwoDigitYearsFallWithinFiftyYearsOfTheReference)
{
    struct Case { int yy, reference, year; } cases[] = {
        {26, 2026, 2026}, {30, 2026, 2030}, {76, 2026, 2076}, {77, 2026, 1977}, {99, 2026, 1999},
        {0, 2026, 2000}, {29, 2029, 2029}, {30, 2029, 2030}, {31, 2081, 2131}, {32, 2081, 2032},
        {50, 2000, 2050}, {51, 2000, 1951},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WindowedYear(c.yy, c.reference), c.year) << c.yy << " in " << c.reference;
}
