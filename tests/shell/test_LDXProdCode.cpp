/*
 * Checks a product code box under company settings that decide between numeric and alphanumeric
 * codes and their maximum length. A helper object installs those settings and a beep counter
 * through static setters, so it stands before the box in a test and removes them again when it
 * ends. Codes enter by setter, key or clipboard: keys are filtered as they are typed, while pasted
 * or set text is judged on validation. Further tests cover saved properties, enabling from the
 * core and reading through a data binding.
 */
#include "shell/LDXProdCode.h"

#include "ScriptedAnswerer.h"
#include "core/modAppPublic.h"
#include "core/modAppPublicHelpers.h"
#include "controls/binding/modBoundControls.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace {

// The company's product-code settings as a test sets them; beeps counted.
struct Company {
    // In the cases below type 0 gives numeric codes and 1 alphanumeric ones.
    int type = 0, max = 0, beeps = 0;
    Company(int t, int m) : type(t), max(m)
    {
        // The functions read the fields at each call, so a test can change type or max under a
        // living box. They hold this object's address, so it must not be copied or moved while
        // installed.
        LDXProdCode::SetSettings({[this] { return type; }, [this] { return max; }});
        modAppPublic::SetBeepHandler([this] { ++beeps; });
    }
    // The installed functions point into this object; left in place they would read a dead one in
    // a later test.
    ~Company()
    {
        LDXProdCode::SetSettings({});
        modAppPublic::SetBeepHandler({});
    }
};

struct ProdCodeCase {
    const char* what;
    int type, max;
    QString text;
    bool failed;
    QString after;
    int beeps;
};

TEST(LDXProdCode, ValidationTable)
{
    // Numeric codes are filled with zeros up to the maximum, 123 to 000123 for six, and stay as
    // they are with a maximum of 0 or no text. A forbidden character such as the full stop beeps,
    // a forbidden first character does not, and both fail with a message.
    const ProdCodeCase cases[] = {
        {"numeric padded", 0, 6, "123", false, "000123", 0},
        {"numeric full length unchanged", 0, 6, "123456", false, "123456", 0},
        {"numeric empty stays empty", 0, 6, "", false, "", 0},
        {"numeric with a letter refused", 0, 6, "12A", true, "12A", 1},
        {"numeric without maximum", 0, 0, "12", false, "12", 0},
        {"alphanumeric upper-cased", 1, 20, "ab-12/c", false, "AB-12/C", 0},
        {"alphanumeric leading blank refused", 1, 20, " AB", true, " AB", 0},
        {"alphanumeric leading dash refused", 1, 20, "-AB", true, "-AB", 0},
        {"alphanumeric full stop refused", 1, 20, "A.B", true, "A.B", 1},
        {"alphanumeric not padded", 1, 20, "A1", false, "A1", 0},
    };
    for (const ProdCodeCase& c : cases) {
        // A new Company for each row starts the beep count at zero.
        Company company(c.type, c.max);
        LDXProdCode box;
        box.ReadProperties({});
        box.setText(c.text);
        ldxtest::ScriptedAnswerer answers;
        EXPECT_EQ(box.ValidationFailed(), c.failed) << c.what;
        EXPECT_EQ(box.Text(), c.after) << c.what;
        EXPECT_EQ(company.beeps, c.beeps) << c.what;
        ASSERT_EQ(answers.asked.size(), c.failed ? 1u : 0u) << c.what;
        if (c.failed) {
            EXPECT_EQ(answers.asked[0].prompt, QStringLiteral("Product Code is invalid")) << c.what;
            EXPECT_EQ(box.SelText(), c.text) << c.what; // whole code selected
        }
    }
}

TEST(LDXProdCode, KeyFilter)
{
    // With the box empty the dash, slash and blank are dropped, so -/ ab gives AB. After a first
    // letter the dash is allowed, so a-b.c_d gives A-BCD.
    struct Case {
        int type;
        QString keys, expected;
    } cases[] = {
        {1, "-/ ab", "AB"},   // no leading blank, dash or slash; upper case
        {1, "a-b.c_d", "A-BCD"},
        {0, "1a2.3", "123"},
    };
    for (const Case& c : cases) {
        Company company(c.type, 20);
        LDXProdCode box;
        box.ReadProperties({});
        int keyPresses = 0;
        QObject::connect(&box, &LDXProdCode::KeyPress, [&](int&) { ++keyPresses; });
        for (QChar ch : c.keys)
            QTest::keyClick(box.box(), ch.toLatin1());
        EXPECT_EQ(box.Text(), c.expected) << c.keys.toStdString();
        // For a-b.c_d seven keys give five events, since the full stop and the underscore are
        // dropped before the event.
        EXPECT_EQ(keyPresses, c.expected.size()) << "a rejected key raises no KeyPress";
        EXPECT_EQ(company.beeps, 0) << "refused keys make no sound";
        QTest::keyClick(box.box(), Qt::Key_Backspace);
        EXPECT_EQ(box.Text(), c.expected.chopped(1)) << "backspace reaches the box";
        EXPECT_EQ(keyPresses, c.expected.size() + 1) << "and raises KeyPress with 8";
    }
}

TEST(LDXProdCode, ClipboardKeysReachTheBoxUnlessTheHandlerClearsThem)
{
    Company company(1, 20);
    LDXProdCode box;
    box.ReadProperties({});
    QGuiApplication::clipboard()->setText(QStringLiteral("ab-1"));
    std::vector<int> keys;
    bool clear = false;
    QObject::connect(&box, &LDXProdCode::KeyPress, [&](int& k) {
        // Ctrl+V arrives as control code 22, V being the 22nd letter, and setting it to 0 stops
        // the paste. Let through, the second paste would add the text again.
        keys.push_back(k);
        if (clear)
            k = 0;
    });
    QTest::keyClick(box.box(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box.Text(), QStringLiteral("ab-1")); // pasted as it comes; checked on validation
    EXPECT_EQ(keys, std::vector<int>{22});
    clear = true;
    QTest::keyClick(box.box(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box.Text(), QStringLiteral("ab-1"));
    ldxtest::ScriptedAnswerer answers;
    EXPECT_FALSE(box.ValidationFailed());
    EXPECT_EQ(box.Text(), QStringLiteral("AB-1"));
}

TEST(LDXProdCode, HandlerMayChangeOrClearTheKey)
{
    Company company(1, 20);
    LDXProdCode box;
    // The typed x is compared as X, so the handler sees the key after upper-casing. A 0 drops the
    // key, while a and b both become Z.
    QObject::connect(&box, &LDXProdCode::KeyPress, [](int& k) { k = k == 'X' ? 0 : 'Z'; });
    QTest::keyClicks(box.box(), QStringLiteral("axb"));
    EXPECT_EQ(box.Text(), QStringLiteral("ZZ"));
}

TEST(LDXProdCode, MinLengthFollowsTheCompanysSettings)
{
    Company company(0, 6);
    LDXProdCode box;
    box.ReadProperties({});
    // Numeric codes need the full length, 6 here; alphanumeric ones need 2 characters.
    EXPECT_EQ(box.MinLength(), 6);
    EXPECT_EQ(box.box()->maxLength(), 6);
    company.type = 1; // read anew on every call
    EXPECT_EQ(box.MinLength(), 2);
}

TEST(LDXProdCode, SavedPropertiesAndChangeNotices)
{
    Company company(0, 8);
    LDXProdCode box;
    EXPECT_TRUE(box.WriteProperties().isEmpty()) << "a new control stores nothing";

    QSignalSpy changed(&box, &ZqControlBase::PropertyChanged);
    box.setDataField(QStringLiteral("Product_Code"));
    EXPECT_EQ(changed.count(), 0) << "DataField marks nothing as changed";
    box.setBackColor(0x00FF0000u);
    box.setForeColor(0x000000FFu);
    box.setEnabled(false);
    box.setFont(QFont(QStringLiteral("Sans"), 14));
    box.setBorderStyle(0);
    box.setLocked(true);
    box.setText(QStringLiteral("4711"));
    QStringList names;
    for (const auto& args : changed)
        names << args.at(0).toString();
    EXPECT_EQ(names, (QStringList{"BackColor", "ForeColor", "Enabled", "Font", "BorderStyle", "Locked", "Text"}));

    const QVariantMap bag = box.WriteProperties();
    // The seven names noticed above plus DataField, which is saved although setting it gives no
    // notice.
    EXPECT_EQ(bag.keys().size(), 8);
    EXPECT_FALSE(bag.contains(QStringLiteral("MaxLength")));
    LDXProdCode copy;
    copy.ReadProperties(bag);
    EXPECT_EQ(copy.WriteProperties(), bag);
    EXPECT_EQ(copy.DataField(), QStringLiteral("Product_Code"));
    EXPECT_EQ(copy.BorderStyle(), 0);
    EXPECT_EQ(copy.box()->maxLength(), 8) << "the company's maximum applied after reading";

    LDXProdCode fresh;
    fresh.ReadProperties({});
    EXPECT_EQ(fresh.BackColor(), 0x80000005u);
    EXPECT_EQ(fresh.ForeColor(), 0x80000008u);
    EXPECT_TRUE(fresh.Enabled());
    EXPECT_EQ(fresh.BorderStyle(), 1);
    EXPECT_FALSE(fresh.Locked());
}

TEST(LDXProdCode, CoreEnablingTreatsItAsATextBox)
{
    Company company(0, 6);
    LDXProdCode box;
    // The second argument is the enabling; the third decides whether a control that is not enabled
    // stays reachable but locked, or is disabled with grey text.
    modAppPublic::EnableControl(&box, false, false);
    EXPECT_EQ(box.BackColor(), 0x8000000Fu); // button face
    EXPECT_EQ(box.ForeColor(), 0x80000012u);
    EXPECT_TRUE(box.Locked());
    EXPECT_TRUE(box.Enabled());
    EXPECT_FALSE(box.box()->focusPolicy() & Qt::TabFocus) << "no tab stop";
    modAppPublic::EnableControl(&box, false, true);
    EXPECT_EQ(box.ForeColor(), 0x80000011u); // grey text
    EXPECT_FALSE(box.Enabled());
    modAppPublic::EnableControl(&box, true, false);
    EXPECT_EQ(box.BackColor(), 0x80000005u);
    EXPECT_FALSE(box.Locked());
    EXPECT_TRUE(box.Enabled());
    EXPECT_TRUE(box.box()->focusPolicy() & Qt::TabFocus) << "a tab stop again";
}

} // namespace

namespace {

// A subclass with a Text property of its own.
class UpperProdCode : public LDXProdCode {
    Q_OBJECT
    Q_PROPERTY(QString Text READ upper)
public:
    // Serves the subclass's Text property, which hides the base's one in its meta-object. A
    // Q_OBJECT class in a source file is why the moc output is included at the end.
    QString upper() const { return LDXProdCode::Text().toUpper(); }
};

} // namespace

// A binding reads the text the box shows, however it got there (typed, set,
// put into the inner box with its signals blocked), and a subclass's Text
// through its own property.
TEST(LDXProdCode, BindingReadsTheTextShownOrASubclasssOwnText)
{
    Company company(1, 10);
    using modBoundControls::Kind;
    using modBoundControls::Member;
    LDXProdCode box;
    const auto read = [&box] {
        const QString text = modBoundControls::Text(&box, Kind::LDXProdCode);
        EXPECT_EQ(modBoundControls::Get(&box, Kind::LDXProdCode, Member::Text).toString(), text);
        return text;
    };
    box.setText("AB1");
    EXPECT_EQ(read(), "AB1");
    QTest::keyClicks(box.box(), "X");
    EXPECT_EQ(read(), box.box()->text());
    EXPECT_TRUE(read().contains(u'X'));
    // With the signals blocked the control hears nothing of CD2, so a binding fed from a copy kept
    // up by change signals would still give the old text.
    box.box()->blockSignals(true);
    box.box()->setText("CD2");
    box.box()->blockSignals(false);
    EXPECT_EQ(read(), "CD2");

    UpperProdCode sub;
    sub.setText("ab1");
    EXPECT_EQ(modBoundControls::Text(&sub, Kind::LDXProdCode), "AB1");
    EXPECT_EQ(modBoundControls::Get(&sub, Kind::LDXProdCode, Member::Text).toString(), "AB1");
}

#include "test_LDXProdCode.moc"
