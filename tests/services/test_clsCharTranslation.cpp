/*
 * Checks the translation of text between ANSI and Roman-9, the modes that change it and the
 * registration of the newest instance as the shared one. Saved text stays a QString whose
 * characters are the ANSI reading of the Roman-9 bytes, so expected values are built from byte
 * numbers. A shared connection can suspend the translation, so a test that sets one has to clear
 * it again.
 */
#include "ConnectionFixture.h"

#include "platform/base/LdxError.h"
#include "services/clsCharTranslation.h"
#include "services/modCodePage.h"
#include "services/modDatabase.h"
#include "services/modSharedInstances.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

// Each byte becomes the character the ANSI code page gives it, so 207 stands for the saved form of
// ü although it does not look like ü.
QString ansi(std::initializer_list<int> bytes)
{
    QByteArray b;
    for (int x : bytes)
        b.append(char(x));
    return modCodePage::FromAnsi(b);
}

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

struct Case {
    QString text;
    bool saving;
    QString expected;
};

TEST(CharTranslation, BothDirections)
{
    clsCharTranslation t;
    EXPECT_EQ(t.Mode(), ctmANSItoRoman9);
    // Saving and reading do not mirror each other for every character: Ý is saved as 221, but 221
    // is read back as ï. The ß literal is split because the hex escape would otherwise take the
    // following e as a digit.
    const std::vector<Case> cases = {
        {u("M\xC3\xBCller"), true, ansi({'M', 207, 'l', 'l', 'e', 'r'})},
        {ansi({'M', 207, 'l', 'l', 'e', 'r'}), false, u("M\xC3\xBCller")},
        {ansi({186}), false, u("\xE2\x82\xAC")},                 // Roman-9 euro
        {u("\xE2\x82\xAC"), true, ansi({186})},
        {u("\xC3\x9D"), true, u("\xC3\x9D")},                     // Ý has no pair: stays 221
        {ansi({221}), false, u("\xC3\xAF")},                      // 221 is ï in Roman-9
        {ansi({140}), false, ansi({140})},                        // below 161 unchanged when reading
        {u("Stra\xC3\x9F" "e 5"), true, ansi({'S', 't', 'r', 'a', 222, 'e', ' ', '5'})},
        {"plain ASCII", true, "plain ASCII"},
        {"", true, ""},
        {"", false, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(t.CharTranslateStr(c.text, c.saving), c.expected) << c.text.toStdString();
}

TEST(CharTranslation, EveryPairRoundTrips)
{
    // Every ANSI character of the 59 pairs comes back after save and read;
    // the saved bytes are 59 distinct Roman-9 codes.
    clsCharTranslation t;
    QSet<QChar> saved;
    int changed = 0;
    for (int b = 128; b < 256; ++b) {
        const QString c = ansi({b});
        const QString s = t.CharTranslateStr(c, true);
        // Only changed characters are read back, because an unpaired one such as Ý would return as
        // another character.
        if (s != c) {
            ++changed;
            saved.insert(s.at(0));
            EXPECT_EQ(t.CharTranslateStr(s, false), c) << b;
        }
    }
    EXPECT_EQ(changed, 59);
    EXPECT_EQ(saved.size(), 59);
}

TEST(CharTranslation, ModesAndValues)
{
    clsCharTranslation t;
    t.CharTranslateSetMode(ctmNoTranslation);
    EXPECT_EQ(t.CharTranslateStr(u("M\xC3\xBCller"), true), u("M\xC3\xBCller"));
    EXPECT_EQ(t.CharTranslateStr(ansi({186}), false), ansi({186}));
    // An unknown mode yields an empty string, not the untranslated text.
    t.CharTranslateSetMode(7);
    EXPECT_EQ(t.CharTranslateStr("abc", true), "");
    t.CharTranslateSetMode(ctmANSItoRoman9);

    // Null and Empty must stay distinct, and a number must keep its type; only strings are
    // translated, and a list is refused with an error.
    EXPECT_TRUE(modDatabase::IsNull(t.CharTranslateVar(modDatabase::Null())));
    EXPECT_TRUE(modDatabase::IsEmpty(t.CharTranslateVar(QVariant())));
    const QVariant twelve = t.CharTranslateVar(QVariant(12), true);
    EXPECT_EQ(twelve.typeId(), QMetaType::Int);
    EXPECT_EQ(twelve.toInt(), 12);
    EXPECT_EQ(t.CharTranslateVar(QVariant(QStringLiteral("   ")), true).toString(), "   ");
    const QVariant saved = t.CharTranslateVar(QVariant(u("\xC3\xBC")), true);
    EXPECT_EQ(saved.typeId(), QMetaType::QString);
    EXPECT_EQ(saved.toString(), ansi({207}));
    EXPECT_THROW(t.CharTranslateVar(QVariant(QVariantList{1, 2})), LdxError);
}

class CharTranslationOnUtf8 : public ::testing::TestWithParam<ldxtest::Backend> {};

TEST_P(CharTranslationOnUtf8, NothingIsTranslated)
{
    auto database = ldxtest::makeDatabase(GetParam());
    ASSERT_TRUE(database);
    auto cn = adotest::openConnection(*database);
    clsCharTranslation t;
    const QString name = u("M\xC3\xBCller");
    modDatabase::SetSharedConnection(cn.get());
    EXPECT_EQ(t.CharTranslateStr(name, true), name);
    EXPECT_EQ(t.CharTranslateStr(ansi({207}), false), ansi({207}));
    // The same instance translates again as soon as the shared connection is gone, so the
    // connection is looked at on each call.
    modDatabase::SetSharedConnection(nullptr);
    EXPECT_EQ(t.CharTranslateStr(name, true), ansi({'M', 207, 'l', 'l', 'e', 'r'}));
}

LDX_INSTANTIATE_ON_BACKENDS(CharTranslationOnUtf8);

TEST(CharTranslation, RegistersAsShared)
{
    clsCharTranslation a;
    EXPECT_EQ(GetSharedCharTranslation(), &a);
    {
        clsCharTranslation b;
        EXPECT_EQ(GetSharedCharTranslation(), &b);
    }
    // The registry does not fall back to a, although a is still alive.
    EXPECT_EQ(GetSharedCharTranslation(), nullptr);
}

} // namespace
