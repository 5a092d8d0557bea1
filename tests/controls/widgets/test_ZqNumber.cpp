/*
 * Exercises a number box and its inner editor: how range, decimals and style flags become format
 * patterns, how keys, focus changes and spin steps act on the value, and what is saved and loaded.
 * Tables that drive a control build a new one for each row, so no state carries over. The default
 * locale is shared by the whole process, so tests that depend on separators set it through a guard
 * before they create the control. Tests that move focus first show a window and wait until it is
 * active, since a widget has keyboard focus only in an active window.
 */
#include "controls/widgets/NumberEdit.h"
#include "controls/widgets/ZqNumber.h"

#include "ScriptedAnswerer.h"
#include "platform/base/LdxError.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>

namespace {

// Building amounts from decimal text keeps expected values such as 9999999.99 free of binary
// floating-point rounding.
Money M(const char* s) { return Money::fromString(QString::fromLatin1(s)); }

// Sets the default locale for a scope. The destructor puts back UK English, not the locale that
// was in force before, so an inner guard would not restore the locale of an outer one.
class LocaleGuard {
public:
    explicit LocaleGuard(const QLocale& l) { QLocale::setDefault(l); }
    ~LocaleGuard() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); }
};

// One row of settings with the two patterns they must produce. Semicolons separate the sections of
// a pattern: positive, negative, zero and Null.
struct PatternCase {
    const char* min;
    const char* max;
    bool grouping, suppress, blank;
    int decimals, negative;
    const char* edit;
    const char* display;
};

// The bound with the larger magnitude sets the number of integer digits: 9999999.99 has seven,
// giving #,###,##0, and 20 has two, giving #0. Keeping leading zeroes turns every place into 0, so
// 999999 gives 000000. A negative section appears only if the minimum is below zero and the style
// is a known one. Blank when zero extends the display pattern alone, so the edit pattern can still
// show a zero.
TEST(ZqNumber, BuildNumberFormatTable)
{
    LocaleGuard english(QLocale(QLocale::English, QLocale::UnitedKingdom));
    const PatternCase cases[] = {
        {"-9999999.99", "9999999.99", true, true, false, 2, 1, "#,###,##0.00;(#,###,##0.00)",
         "#,###,##0.00;(#,###,##0.00)"},
        {"-9999999.99", "9999999.99", true, true, false, 2, 0, "#,###,##0.00;-#,###,##0.00",
         "#,###,##0.00;-#,###,##0.00"},
        {"-9999999.99", "9999999.99", true, true, true, 2, 1, "#,###,##0.00;(#,###,##0.00)",
         "#,###,##0.00;(#,###,##0.00);;{}"},
        {"0", "999999999.99", true, true, false, 2, 1, "###,###,##0.00", "###,###,##0.00"},
        {"0", "999999", false, false, false, 0, 1, "000000", "000000"},
        {"0", "99999999", false, false, false, 0, 1, "00000000", "00000000"},
        {"4", "20", false, true, false, 0, 1, "#0", "#0"},
        {"0", "999999", false, false, true, 0, 1, "000000", "000000;;;{}"},
        {"-0.5", "0.25", true, true, false, 1, 7, "0.0", "0.0"},     // below 1: one place; unknown style: no section
        {"-20000", "10", true, true, false, 0, 0, "##,##0;-##,##0", "##,##0;-##,##0"}, // larger magnitude is the minimum
    };
    for (const PatternCase& c : cases) {
        ZqNumber n;
        n.setThousandsSeparators(c.grouping);
        n.setSuppressLeadingZeroes(c.suppress);
        n.setBlankWhenZero(c.blank);
        n.setDecimalPlaces(c.decimals);
        n.setNegativeStyle(c.negative);
        n.setMinValue(QVariant::fromValue(M(c.min)));
        n.setMaxValue(QVariant::fromValue(M(c.max)));
        // Patterns are read only after the last setter, because both bounds and all the flags feed
        // into them.
        EXPECT_EQ(n.c1Number()->editPattern(), QLatin1String(c.edit)) << c.min << ".." << c.max;
        EXPECT_EQ(n.c1Number()->displayPattern(), QLatin1String(c.display)) << c.min << ".." << c.max;
    }
}

TEST(ZqNumber, NewInstanceShowsBracketsAndGrouping)
{
    LocaleGuard english(QLocale(QLocale::English, QLocale::UnitedKingdom));
    ZqNumber n;
    // A new box holds Null, not zero, and so shows nothing instead of 0.00.
    EXPECT_TRUE(n.ValueIsNull());
    EXPECT_EQ(n.DisplayText(), QString());
    n.setValue(-1234.5);
    EXPECT_EQ(n.DisplayText(), QStringLiteral("(1,234.50)"));
    n.setValue(0);
    EXPECT_EQ(n.DisplayText(), QStringLiteral("0.00"));
    n.setBlankWhenZero(true); // keeps the value, rebuilds both patterns
    // The empty display must not be mistaken for Null: the value is still zero and only its zero
    // section is blank.
    EXPECT_EQ(n.Value().value<Money>(), Money());
    EXPECT_EQ(n.DisplayText(), QString());

    // A maximum of 999999 asks for six places, and with leading zeroes kept 123 is padded to
    // 000123.
    ZqNumber code;
    code.setThousandsSeparators(false);
    code.setSuppressLeadingZeroes(false);
    code.setDecimalPlaces(0);
    code.setMinValue(0);
    code.setMaxValue(999999);
    code.setValue(123);
    EXPECT_EQ(code.DisplayText(), QStringLiteral("000123"));
}

TEST(ZqNumber, LocaleGroupingWithDotKeepsCommaPlaceholders)
{
    LocaleGuard german(QLocale(QLocale::German, QLocale::Germany));
    ZqNumber n;
    // The comma and the dot in a pattern are placeholders with fixed meaning in any locale. The
    // locale's own characters replace them when a value is formatted, so -1234567.5 comes out as
    // (1.234.567,50).
    EXPECT_EQ(n.c1Number()->editPattern(), QStringLiteral("#,###,##0.00;(#,###,##0.00)"));
    EXPECT_EQ(n.c1Number()->groupChar(), u'.');
    EXPECT_EQ(n.c1Number()->decimalChar(), u',');
    n.setValue(-1234567.5);
    EXPECT_EQ(n.DisplayText(), QStringLiteral("(1.234.567,50)"));
    // The decimal character is passed first and the group character second; swapped, the same text
    // would be read differently.
    EXPECT_EQ(NumberEdit::parse(QStringLiteral("1.234,50"), u',', u'.'), M("1234.5"));
}

TEST(ZqNumber, RangeThatIsNotANumberFailsBeforeAnythingChanges)
{
    ZqNumber n;
    // The value must be converted before anything is stored, so after the exception both the old
    // maximum and the pattern built from it are still in place.
    EXPECT_THROW(n.setMaxValue(QStringLiteral("abc")), LdxError);
    EXPECT_EQ(n.MaxValue().value<Money>(), M("9999999.99"));
    EXPECT_EQ(n.c1Number()->editPattern(), QStringLiteral("#,###,##0.00;(#,###,##0.00)"));
}

// Delivers a press and a release straight to the widget and returns once both are handled, so no
// shown window or focus is needed. For printable keys the text has to be passed as well, since a
// line edit inserts the event's text and not its key code.
void sendKey(QWidget* w, Qt::Key key, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent rel(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &rel);
}

struct ClearCase {
    bool allowNull;
    const char* min;
    const char* max;
    Qt::Key key;
    std::optional<const char*> expected; // nullopt: Null
};

// Clearing gives Null where Null is allowed. Otherwise it gives zero if the range includes zero,
// and the minimum if not: 1 to 10 gives 1, and -10 to -1 gives -10.
TEST(ZqNumber, ClearingAFullySelectedValue)
{
    const ClearCase cases[] = {
        {true, "-100", "100", Qt::Key_Delete, std::nullopt},
        {false, "-100", "100", Qt::Key_Delete, "0"},
        {false, "0", "100", Qt::Key_Backspace, "0"},
        {false, "1", "10", Qt::Key_Delete, "1"},
        {false, "-10", "-1", Qt::Key_Backspace, "-10"},
    };
    for (const ClearCase& c : cases) {
        ZqNumber n;
        n.setAllowNullSelection(c.allowNull);
        n.setMinValue(QVariant::fromValue(M(c.min)));
        n.setMaxValue(QVariant::fromValue(M(c.max)));
        n.setValue(5);
        // The rule applies only when the whole text is selected, and the selection has to come
        // after setValue, which rewrites the text.
        n.c1Number()->edit()->selectAll();
        int seen = -1;
        QObject::connect(&n, &ZqNumber::KeyDown, [&](int& code, int&) { seen = code; });
        sendKey(n.c1Number(), c.key);
        EXPECT_EQ(seen, c.key == Qt::Key_Delete ? 46 : 8); // raised with the key unchanged
        if (c.expected)
            EXPECT_EQ(n.Value().value<Money>(), M(*c.expected)) << c.min << ".." << c.max;
        else
            EXPECT_TRUE(n.ValueIsNull());
    }

    // A partial selection is the box's own editing; read-only suppresses the rule.
    ZqNumber partial;
    partial.setValue(5);
    partial.c1Number()->edit()->setSelection(0, 1);
    sendKey(partial.c1Number(), Qt::Key_Delete);
    EXPECT_EQ(partial.Value().value<Money>(), Money::fromDouble(0.0)); // "5.00" less "5"
    ZqNumber locked;
    // Null is allowed here so that only the read-only flag can keep the 5 from being cleared.
    locked.setAllowNullSelection(true);
    locked.setValue(5);
    locked.setReadOnly(true);
    locked.c1Number()->edit()->selectAll();
    sendKey(locked.c1Number(), Qt::Key_Delete);
    EXPECT_EQ(locked.Value().value<Money>(), M("5"));
}

TEST(ZqNumber, MinusKeyOnlyWhenNegativesAllowed)
{
    for (const char* min : {"0", "-1"}) {
        ZqNumber n;
        n.setMinValue(QVariant::fromValue(M(min)));
        int presses = 0;
        QObject::connect(&n, &ZqNumber::KeyPress, [&](int&) { ++presses; });
        n.c1Number()->edit()->clear();
        sendKey(n.c1Number(), Qt::Key_Minus, QStringLiteral("-"));
        // With a minimum of 0 the minus key is dropped before the host hears of it, so neither
        // KeyPress nor the text shows it. With -1 it gets through to both.
        EXPECT_EQ(presses, M(min).sign() < 0 ? 1 : 0) << min;
        EXPECT_EQ(n.c1Number()->edit()->text().contains(u'-'), M(min).sign() < 0) << min;
    }
}

TEST(ZqNumber, HostHandlerCanSwallowAKey)
{
    ZqNumber n;
    n.c1Number()->edit()->clear();
    // The character code is passed by reference, and a handler that sets it to 0 cancels the key.
    // Of 7 and 8 typed in turn, only the 8 reaches the text.
    QObject::connect(&n, &ZqNumber::KeyPress, [](int& ascii) {
        if (ascii == '7')
            ascii = 0;
    });
    sendKey(n.c1Number(), Qt::Key_7, QStringLiteral("7"));
    sendKey(n.c1Number(), Qt::Key_8, QStringLiteral("8"));
    EXPECT_EQ(n.c1Number()->edit()->text(), QStringLiteral("8"));
}

struct RangeCase {
    const char* value; // nullptr: Null
    bool readOnly;
    bool message;
};

// The range is checked when focus leaves the box. A value outside 0 to 100 raises one message and
// focus returns to the box; a read-only box and a Null value are not checked.
TEST(ZqNumber, RangeCheckOnLeaving)
{
    const RangeCase cases[] = {
        {"150", false, true}, {"-1", false, true}, {"50", false, false}, {"150", true, false}, {nullptr, false, false},
    };
    for (const RangeCase& c : cases) {
        // Records each message in its asked list, whose length shows whether the box raised one.
        ldxtest::ScriptedAnswerer answers;
        QWidget window;
        auto* n = new ZqNumber(&window);
        // Gives focus another place to go, since the check runs only when the box loses it.
        auto* other = new QLineEdit(&window);
        n->setGeometry(0, 0, 120, 24);
        other->setGeometry(0, 30, 120, 24);
        n->setMinValue(0);
        n->setMaxValue(100);
        // Setting a value from code does not enforce the range, which is how 150 gets into a box
        // whose maximum is 100.
        if (c.value)
            n->setValue(QVariant::fromValue(M(c.value)));
        n->setReadOnly(c.readOnly);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        n->c1Number()->setFocus();
        QCoreApplication::processEvents();
        other->setFocus();
        // Lets any work queued by the focus change run before the messages and the focus are
        // examined.
        QCoreApplication::processEvents();
        // An assert rather than an expectation, because asked[0] is read below and must exist. The
        // read-only row checks nothing beyond this count.
        ASSERT_EQ(answers.asked.size(), c.message ? 1u : 0u) << (c.value ? c.value : "Null");
        if (c.message) {
            EXPECT_EQ(answers.asked[0].prompt, QStringLiteral("Value beyond acceptable range."));
            EXPECT_EQ(answers.asked[0].style, 48);
            EXPECT_TRUE(n->c1Number()->hasFocus());
        } else if (!c.readOnly) {
            EXPECT_TRUE(other->hasFocus());
        }
    }
}

TEST(ZqNumber, TypingEditsTheValue)
{
    LocaleGuard english(QLocale(QLocale::English, QLocale::UnitedKingdom));
    QWidget window;
    auto* n = new ZqNumber(&window);
    auto* other = new QLineEdit(&window);
    other->move(0, 40);
    n->resize(120, 24);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    n->setValue(7);
    n->c1Number()->setFocus();
    QCoreApplication::processEvents();
    // The spy is created after setValue(7), so it counts only changes that come from typing.
    QSignalSpy changes(n, &ZqNumber::Change);
    QTest::keyClicks(n->c1Number(), QStringLiteral("1234.5"));
    // The typed digits replace the 7 instead of joining it, and the value is already up to date
    // while the box still has focus.
    EXPECT_EQ(n->Value().value<Money>(), M("1234.5"));
    // Only a lower bound, as the number of signals for each keystroke is not part of what is
    // tested.
    EXPECT_GE(changes.count(), 1);
    other->setFocus();
    QCoreApplication::processEvents();
    // Grouping and the second decimal are expected once focus has moved on and the display pattern
    // applies.
    EXPECT_EQ(n->DisplayText(), QStringLiteral("1,234.50"));
}

// A box showing a value, the cursor put somewhere by the user, then "7.5"
// (or "7,5" with a comma locale): the separator moves to the decimals.
TEST(ZqNumber, TheDecimalSeparatorMovesToTheDecimals)
{
    struct Case {
        const char* what;
        QLocale locale;
        int start;
        std::vector<Qt::Key> place; // keys that put the cursor (none: the whole value selected)
        const char* typed;
        const char* shown;
    };
    const QLocale uk(QLocale::English, QLocale::UnitedKingdom), de(QLocale::German, QLocale::Germany);
    // Typing the separator steps to the decimals instead of inserting a second one. Digits between
    // the cursor and the old separator are dropped: with the cursor before 12, typing 3.25 gives
    // 3.25 and not 312.25. With the cursor right after 12, typing .5 keeps the 12 and gives 12.50.
    const Case cases[] = {
        {"selected", uk, 0, {}, "7.5", "7.50"},
        {"before the zero", uk, 0, {Qt::Key_Home}, "7.5", "7.50"},
        {"after the zero", uk, 0, {Qt::Key_Home, Qt::Key_Right}, "7.5", "7.50"},
        {"in the decimals", uk, 0, {Qt::Key_End, Qt::Key_Left}, "7.5", "7.50"},
        {"before the separator of 12", uk, 12, {Qt::Key_Home, Qt::Key_Right, Qt::Key_Right}, ".5", "12.50"},
        {"before 12", uk, 12, {Qt::Key_Home}, "3.25", "3.25"},
        {"a comma locale", de, 0, {Qt::Key_Home}, "7,5", "7,50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LocaleGuard locale(c.locale);
        QWidget window;
        auto* n = new ZqNumber(&window);
        auto* other = new QLineEdit(&window);
        other->move(0, 40);
        n->resize(120, 24);
        n->setDecimalPlaces(2);
        n->setValue(c.start);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // A click gives the box focus the way a user would. Rows with no placing keys type into
        // whatever selection this click leaves.
        QTest::mouseClick(n->c1Number(), Qt::LeftButton, {}, QPoint(4, n->c1Number()->height() / 2));
        QCoreApplication::processEvents();
        ASSERT_TRUE(n->c1Number()->hasFocus());
        // Keys go to the widget that has focus at that moment, which may be the box or a child
        // inside it.
        for (Qt::Key k : c.place)
            QTest::keyClick(QApplication::focusWidget(), k);
        for (const QChar ch : QString::fromLatin1(c.typed))
            QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
        other->setFocus();
        QCoreApplication::processEvents();
        EXPECT_EQ(n->DisplayText(), QString::fromLatin1(c.shown));
    }
}

TEST(ZqNumber, ReadOnlyLookAndEnabled)
{
    ZqNumber n;
    // Disabling comes first to show that read-only then enables the inner box again, while the
    // control's own Enabled stays false.
    n.setEnabled(false);
    EXPECT_FALSE(n.c1Number()->isEnabled());
    n.setReadOnly(true);
    EXPECT_TRUE(n.c1Number()->isEnabled()); // the enable routine enables the box
    EXPECT_FALSE(n.Enabled());
    EXPECT_EQ(n.BackColor(), SysColor::ButtonFace);
    EXPECT_EQ(n.ForeColor(), SysColor::ButtonText);
    // A read-only box takes no focus by Tab or click. Turning read-only off restores both the
    // window colour and the strong focus policy.
    EXPECT_EQ(n.focusPolicy(), Qt::NoFocus);
    n.setReadOnly(false);
    EXPECT_EQ(n.BackColor(), SysColor::Window);
    EXPECT_EQ(n.focusPolicy(), Qt::StrongFocus);

    // Loading applies the stored Enabled after ReadOnly: it wins.
    ZqNumber loaded;
    loaded.ReadProperties({{"ReadOnly", true}, {"Enabled", false}});
    EXPECT_FALSE(loaded.c1Number()->isEnabled());
    EXPECT_EQ(loaded.BackColor(), SysColor::ButtonFace);
}

TEST(ZqNumber, SavedPropertiesAndSpinCodes)
{
    ZqNumber n;
    EXPECT_TRUE(n.WriteProperties().isEmpty());
    QSignalSpy changed(&n, &ZqControlBase::PropertyChanged);
    n.setDataField(QStringLiteral("Price"));
    // Changing the data field must not be announced as a property change.
    EXPECT_EQ(changed.count(), 0);

    ZqNumber loaded;
    loaded.ReadProperties({{"SpinButtonVisible", 3}, {"DecimalPlaces", 0}, {"MinValue", 0.0}, {"MaxValue", 500.0},
                           {"Value", 42.0}, {"DataField", "Qty"}});
    // The stored code 3 counts as not visible, yet it is passed on to the inner box and saved
    // again as 3. Reducing it to a bool on loading would lose it.
    EXPECT_FALSE(loaded.SpinButtonVisible());
    EXPECT_EQ(loaded.c1Number()->spinVisibility(), 3);
    // A maximum of 500 gives three places, no decimals leaves out the fraction, and a minimum of 0
    // leaves out the negative section.
    EXPECT_EQ(loaded.c1Number()->editPattern(), QStringLiteral("##0"));
    EXPECT_EQ(loaded.Value().value<Money>(), M("42"));
    const QVariantMap saved = loaded.WriteProperties();
    EXPECT_EQ(saved.value("SpinButtonVisible").toInt(), 3);
    EXPECT_EQ(saved.value("MaxValue").toDouble(), 500.0);
    EXPECT_EQ(saved.value("Value").toDouble(), 42.0);
    // ThousandsSeparators was never changed from its default, so it is not saved.
    EXPECT_FALSE(saved.contains("ThousandsSeparators"));

    loaded.setSpinButtonVisible(true);
    EXPECT_TRUE(loaded.SpinButtonVisible());
    QSignalSpy up(&loaded, &ZqNumber::SpinUp);
    // One step up takes 42 to 43 and raises SpinUp once.
    loaded.c1Number()->stepBy(1);
    EXPECT_EQ(up.count(), 1);
    EXPECT_EQ(loaded.Value().value<Money>(), M("43"));
}

// The value picks the section. Without a negative section the first one is used with a minus sign
// in front, so -1234.5 gives -1,234.50, and an empty zero section shows nothing. Null gives an
// empty text even if the pattern has no section for it.
TEST(NumberEdit, FormatSections)
{
    struct Case {
        std::optional<const char*> value;
        const char* pattern;
        const char* expected;
    };
    // Digits beyond the placeholders are kept, so 1234567 in 000 is not cut. A half rounds up
    // here: 0.5 in #0 gives 1, where rounding to even would give 0.
    const Case cases[] = {
        {"1234.5", "#,##0.00", "1,234.50"},   {"-1234.5", "#,##0.00", "-1,234.50"},
        {"-3", "0;(0)", "(3)"},               {"0", "#,##0.00;(#,##0.00);;{}", ""},
        {std::nullopt, "0.00;;;{}", ""},       {std::nullopt, "0.00", ""},
        {"0.4", "#0", "0"},                   {"0.5", "#0", "1"},
        {"1234567", "000", "1234567"},        {"12.3456", "0.000000", "12.345600"},
    };
    for (const Case& c : cases) {
        const std::optional<Money> v = c.value ? std::optional<Money>(M(*c.value)) : std::nullopt;
        // The separators are passed in, so the result does not depend on the default locale and no
        // guard is needed.
        EXPECT_EQ(NumberEdit::format(v, QLatin1String(c.pattern), u'.', u','), QLatin1String(c.expected))
            << c.pattern;
    }
}

} // namespace
