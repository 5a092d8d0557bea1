#include "LDXProdCode.h"

#include "ScriptedAnswerer.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

namespace {

struct ProdCodeCase {
    const char* what;
    int type, max;
    QString text;
    bool failed;
    QString after;
};

TEST(LDXProdCode, ValidationTable)
{
    const ProdCodeCase cases[] = {
        {"numeric padded", 0, 6, "123", false, "000123"},
        {"numeric full length unchanged", 0, 6, "123456", false, "123456"},
        {"numeric empty stays empty", 0, 6, "", false, ""},
        {"numeric with a letter refused", 0, 6, "12A", true, "12A"},
        {"numeric without maximum", 0, 0, "12", false, "12"},
        {"alphanumeric upper-cased", 1, 20, "ab-12/c", false, "AB-12/C"},
        {"alphanumeric leading blank refused", 1, 20, " AB", true, " AB"},
        {"alphanumeric leading dash refused", 1, 20, "-AB", true, "-AB"},
        {"alphanumeric full stop refused", 1, 20, "A.B", true, "A.B"},
        {"alphanumeric not padded", 1, 20, "A1", false, "A1"},
    };
    for (const ProdCodeCase& c : cases) {
        LDXProdCode box;
        box.setProductCodeType(c.type);
        box.setProductCodeMax(c.max);
        box.setText(c.text);
        ldxtest::ScriptedAnswerer answers;
        EXPECT_EQ(box.ValidationFailed(), c.failed) << c.what;
        EXPECT_EQ(box.Text(), c.after) << c.what;
        ASSERT_EQ(answers.asked.size(), c.failed ? 1u : 0u) << c.what;
        if (c.failed) {
            EXPECT_EQ(answers.asked[0].prompt, QStringLiteral("Product Code is invalid")) << c.what;
            EXPECT_EQ(box.SelText(), c.text) << c.what; // whole code selected
        }
    }
}

TEST(LDXProdCode, KeyFilter)
{
    struct Case {
        int type;
        QString keys, expected;
    } cases[] = {
        {1, "-/ ab", "AB"},   // no leading blank, dash or slash; upper case
        {1, "a-b.c_d", "A-BCD"},
        {0, "1a2.3", "123"},
    };
    for (const Case& c : cases) {
        LDXProdCode box;
        box.setProductCodeType(c.type);
        box.setProductCodeMax(20);
        int keyPresses = 0;
        QObject::connect(&box, &LDXProdCode::KeyPress, [&](int&) { ++keyPresses; });
        for (QChar ch : c.keys)
            QTest::keyClick(box.box(), ch.toLatin1());
        EXPECT_EQ(box.Text(), c.expected) << c.keys.toStdString();
        EXPECT_EQ(keyPresses, c.expected.size()) << "a rejected key raises no KeyPress";
        QTest::keyClick(box.box(), Qt::Key_Backspace);
        EXPECT_EQ(box.Text(), c.expected.chopped(1)) << "backspace reaches the box";
    }
}

TEST(LDXProdCode, HandlerMayChangeOrClearTheKey)
{
    LDXProdCode box;
    box.setProductCodeType(1);
    QObject::connect(&box, &LDXProdCode::KeyPress, [](int& k) { k = k == 'X' ? 0 : 'Z'; });
    QTest::keyClicks(box.box(), QStringLiteral("axb"));
    EXPECT_EQ(box.Text(), QStringLiteral("ZZ"));
}

TEST(LDXProdCode, MinLengthAndBindingProperties)
{
    LDXProdCode box;
    box.setProductCodeMax(6);
    EXPECT_EQ(box.MinLength(), 6);
    box.setProductCodeType(1);
    EXPECT_EQ(box.MinLength(), 2);
    box.setProperty("DataField", QStringLiteral("Product_Code"));
    box.setProperty("Text", QStringLiteral("AB"));
    EXPECT_EQ(box.property("DataField").toString(), QStringLiteral("Product_Code"));
    EXPECT_EQ(box.box()->text(), QStringLiteral("AB"));
    EXPECT_EQ(box.property("MaxLength").toInt(), 6);
    box.setProperty("Locked", true);
    EXPECT_TRUE(box.box()->isReadOnly());
}

} // namespace
