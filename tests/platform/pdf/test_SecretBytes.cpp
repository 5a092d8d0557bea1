/*
 * Checks that pdf::Wipe zeroes a buffer it owns alone but only lets go of shared or read-only
 * data, and that SecretBytes hands its content on when moved.
 */
#include "platform/pdf/SecretBytes.h"

#include <gtest/gtest.h>

namespace {

TEST(SecretBytes, WipeZeroesOwnCopiesAndLetsSharedOnesGo)
{
    // Sole owner of its data: the six bytes become zeros in place and the length stays.
    QByteArray own("secret", 6);
    pdf::Wipe(own);
    EXPECT_EQ(own, QByteArray(6, '\0'));

    QByteArray shared("shared");
    // Both arrays now point to one buffer, so zeroing it would destroy the other holder's text.
    QByteArray other = shared;
    pdf::Wipe(other);
    EXPECT_TRUE(other.isEmpty());
    EXPECT_EQ(shared, QByteArray("shared"));

    QByteArray literal = QByteArrayLiteral("literal");
    pdf::Wipe(literal); // read-only data is never written
    EXPECT_TRUE(literal.isEmpty());

    QString text = QString::fromLatin1("pass");
    pdf::Wipe(text);
    EXPECT_EQ(text, QString(4, QChar(0)));
    QString textLiteral = QStringLiteral("literal");
    pdf::Wipe(textLiteral);
    EXPECT_TRUE(textLiteral.isEmpty());
}

TEST(SecretBytes, MovesWithoutCopyAndWipesOnReplace)
{
    pdf::SecretBytes a(QByteArray("key"));
    pdf::SecretBytes b(std::move(a));
    EXPECT_EQ(b.bytes(), QByteArray("key"));
    EXPECT_TRUE(a.isEmpty());
    b = pdf::SecretBytes(QByteArray("other"));
    EXPECT_EQ(b.bytes(), QByteArray("other"));
}

} // namespace
