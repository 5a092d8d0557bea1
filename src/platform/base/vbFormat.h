#pragma once

#include <QString>
#include <QVariant>

// The classic Format function for the patterns the program writes:
//  - numbers: "0" and "#" digit places, "," grouping (",0.00", "#,##0"),
//    "." decimals, "%", literals between digit places ("00-000000"),
//    up to four ";" sections (positive;negative;zero;null), and the grid
//    convention of a trailing "(" for negatives in parentheses ("#,##0(");
//    rounding halves away from zero on the decimal digits;
//  - dates and times: yyyy yy mmmm mmm mm m dddd ddd dd d hh h nn n ss s
//    ("mm" after an hour means minutes), AM/PM;
//  - text: "@" places filled from the right ("@.@@@@@@"), "&", "!", "<", ">";
//  - the named formats "General Number", "Fixed", "Standard", "Percent".
// Text that is not a number under a number pattern comes back unchanged; Null
// gives an empty text (or the fourth section). The separators written are
// `decimalSeparator` and `groupSeparator`.
QString vbFormat(const QVariant& value, const QString& pattern, QChar decimalSeparator = u'.',
                 QChar groupSeparator = u',');
// The same for a number text under a pattern of only digit places, grouping
// commas and one point (a trailing "(" for parentheses), written into `out`
// (its room reused while no other text shares it); false, `out` undefined,
// when the text or the pattern is not that plain (vbFormat then).
bool vbFormatPlainNumber(QStringView text, const QString& pattern, QString& out, QChar decimalSeparator = u'.',
                         QChar groupSeparator = u',');
