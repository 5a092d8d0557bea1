#pragma once

// Texts that break hand-built SQL, unescaped LIKE patterns and byte-wise
// cutting: each window's text fields must store and show them unchanged.
// The cases are shared by the windows' tests, crossed with the back ends.

#include "QtPrinters.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <ostream>
#include <string>
#include <vector>

namespace ldxtest {

struct HostileText {
    const char* name; // a test name part (letters only)
    QString text;     // empty for the length cases: built from the field's limit
    enum Kind { Plain, Longest, OverLong } kind = Plain;

    // The text for a field of `limit` characters (0: no limit); Longest
    // fills it exactly, OverLong exceeds it by five.
    QString For(int limit) const
    {
        if (kind == Plain)
            return limit > 0 ? text.left(limit) : text;
        const int n = limit > 0 ? limit + (kind == OverLong ? 5 : 0) : 250;
        // Quote, wildcards, backslash and non-ASCII letters, each one UTF-16 unit.
        static const QString unit = QString::fromUtf8("ä'%_\\\"ß€x");
        QString out;
        while (out.size() < n)
            out += unit;
        return out.left(n);
    }
    // What the field holds after typing For(limit): the text cut to the limit.
    QString Stored(int limit) const { return limit > 0 ? For(limit).left(limit) : For(limit); }
};

inline void PrintTo(const HostileText& c, std::ostream* os) { *os << c.name; }

inline const std::vector<HostileText>& HostileTexts()
{
    static const std::vector<HostileText> cases = {
        {"Apostrophe", QString::fromUtf8("O'Brien's")},
        {"DoubleQuotes", QString::fromUtf8("The \"Best\"")},
        {"Percent", QString::fromUtf8("50% off")},
        {"Underscore", QString::fromUtf8("A_B")},
        {"Backslash", QString::fromUtf8("C:\\new\\")},
        {"Umlauts", QString::fromUtf8("Bär Straße €")},
        {"Emoji", QString::fromUtf8("Box \U0001F4E6 ok")},
        {"SqlBreaker", QString::fromUtf8("x'); DROP TABLE t; --")},
        {"Longest", QString(), HostileText::Longest},
        {"OverLong", QString(), HostileText::OverLong},
    };
    return cases;
}

// Texts a search must not find for `text`: its wildcards and escape taken
// as such ("%" and "_" as any characters, "\" swallowed), and a character
// outside the BMP as its high half only (the one before it shares that half).
inline QStringList HostileDecoys(const QString& text)
{
    QStringList out;
    QString wild = text, swallowed = text;
    wild.replace(u'%', QStringLiteral("Zq")).replace(u'_', u'Q');
    swallowed.remove(u'\\');
    QList<uint> points = text.toUcs4();
    for (uint& p : points)
        if (p > 0xFFFF)
            --p;
    const QString neighbour = QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), points.size());
    for (const QString& d : {wild, swallowed, neighbour})
        if (d != text && !out.contains(d))
            out << d;
    return out;
}

// Focuses the box, selects what it holds (unless `append`) and types the text one character
// (a code point) a key, each to the widget that has the focus then. Qt's
// keyClicks cannot: it sends Latin-1 only.
inline void TypeHostile(QWidget* box, const QString& text, bool append = false)
{
    if (box->window()->isVisible())
        QApplication::setActiveWindow(box->window());
    box->setFocus();
    if (auto* line = qobject_cast<QLineEdit*>(box); line && !append)
        line->selectAll();
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(box); memo && !append)
        memo->selectAll();
    QApplication::processEvents();
    for (const char32_t ch : text.toUcs4()) {
        QWidget* target = QApplication::focusWidget();
        if (!target)
            target = box->window()->focusWidget() ? box->window()->focusWidget() : box;
        const Qt::Key key = ch < 0x80    ? QTest::asciiToKey(char(ch))
                            : ch <= 0xFF ? Qt::Key(QChar(ch).toUpper().unicode())
                                         : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, target, key, QString::fromUcs4(&ch, 1), Qt::NoModifier);
    }
}

} // namespace ldxtest

// A suite of TestWithParam<std::tuple<Backend, HostileText>> on both back ends.
#define LDX_INSTANTIATE_HOSTILE(suite)                                                                   \
    INSTANTIATE_TEST_SUITE_P(Db, suite,                                                                  \
                             ::testing::Combine(::testing::ValuesIn(::ldxtest::backends()),              \
                                                ::testing::ValuesIn(::ldxtest::HostileTexts())),         \
                             [](const auto& info) {                                                      \
                                 return ::ldxtest::backendName(std::get<0>(info.param)) + "_"            \
                                        + std::get<1>(info.param).name;                                  \
                             })
