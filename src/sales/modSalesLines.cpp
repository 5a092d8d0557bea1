/*
 * Holds the rules for editing order lines as plain functions without shared state. A typed key
 * goes through a filter, the finished text through a check that may also rewrite it, and a cursor
 * move onto a locked cell is turned to an editable one. The column key selects the rule, so the
 * key texts must match those the grid uses. Line numbering is separate and works from the product
 * codes alone.
 */
#include "sales/modSalesLines.h"

#include "core/modAppPublicHelpers.h"
#include "core/modGraphics.h"
#include "platform/base/Money.h"

#include <algorithm>
#include <numeric>

namespace modSalesLines {

namespace {

const QString Qty = QStringLiteral("Ordered_Qty");
const QString Price = QStringLiteral("Unit_Price_Net");
const QString Disc = QStringLiteral("Discount");
const QString Comments = QStringLiteral("Comments");

// Builds a failed check: result 3 gives the range message, any other the invalid one. The caption
// is meant for the %1 of the message.
LineCheck refused(int result, const char* captionKey, const char* captionText)
{
    LineCheck c;
    c.ok = false;
    if (result == 3) {
        c.messageKey = QStringLiteral("MsgFieldRange");
        c.messageText = QStringLiteral("%1 beyond acceptable range.");
    } else {
        c.messageKey = QStringLiteral("MsgFieldInvalid");
        c.messageText = QStringLiteral("%1 is invalid.");
    }
    c.captionKey = QString::fromLatin1(captionKey);
    c.captionText = QString::fromLatin1(captionText);
    return c;
}

} // namespace

uint32_t CurrentRowTint()
{
    constexpr int COLOR_WINDOW = 5, COLOR_HIGHLIGHT = 13;
    return modGraphics::BlendColours(modGraphics::SystemColour(COLOR_HIGHLIGHT), 35, modGraphics::SystemColour(COLOR_WINDOW));
}

QStringList CatalogueSortKeys(const QString& sortBy)
{
    return {QStringLiteral("Pick_Group_Name"), QStringLiteral("Product_Group_Name"),
            sortBy == QLatin1String("Product_Name") ? QStringLiteral("Product_Name") : QStringLiteral("Product_Code")};
}

// A quantity may be empty or all digits and is never rewritten. Columns other than quantity, price
// and discount always pass.
LineCheck CheckLineText(const QString& key, QString& text, QChar sep)
{
    if (key == Qty) {
        if (!text.isEmpty() && !modAppPublic::IsAllDigits(text))
            return refused(2, "LitQuantity", "Quantity");
        return {};
    }
    const bool price = key == Price;
    if (!price && key != Disc)
        return {};
    text = text.trimmed();
    const Money maximum = price ? Money::fromRaw(9999999900) : Money::fromInt(100);
    const int result = modAppPublic::ValidateNumber(text, true, Money(), maximum);
    if (result == 0 || result == 3) {
        // The text is rewritten even when the value is out of range, before it is refused. For
        // example, 12.345 becomes 12.34 and 12.355 becomes 12.36.
        if (const auto value = Money::tryFromString(text, sep, modAppPublic::RegionalThousandSeparator()))
            text = value->roundBankers(2).toPlainString(sep);
    }
    if (result == 0 || result == 1)
        return {};
    return price ? refused(result, "LitPrice", "Price") : refused(result, "Order0089", "Disc %");
}

int LineEditMaxLength(const QString& key)
{
    if (key == Qty)
        return 7;
    if (key == Disc)
        return 5;
    if (key == Price)
        return 9;
    if (key == Comments)
        return 100;
    return 0;
}

int FilterLineKey(const QString& key, int keyAscii)
{
    if (key == Qty)
        return modAppPublic::FilterNumericKey(keyAscii, true, false, false, false);
    if (key == Price || key == Disc)
        return modAppPublic::FilterNumericKey(keyAscii, true, false, true, false);
    return keyAscii;
}

// Moving right looks only to the right. Any other move looks left first and, if the row changed as
// well, then right. With columns 2 and 4 editable, going from 2 to 3 leads to 4, and from 4 to 3
// leads to 2. Going from 2 to 1 gives -1 in the same row but 2 in another row.
int RedirectColumn(int oldRow, int oldCol, int newRow, int newCol, int cols,
                   const std::function<bool(int col)>& editable)
{
    auto right = [&]() {
        for (int c = newCol + 1; c < cols; ++c)
            if (editable(c))
                return c;
        return -1;
    };
    if (newCol > oldCol)
        return right();
    for (int c = newCol - 1; c >= 0; --c)
        if (editable(c))
            return c;
    if (newRow == oldRow)
        return -1;
    return right();
}

} // namespace modSalesLines

// Sorts positions instead of the codes and then turns the result round into one number per given
// line. For B, 10, a, 9 the sorted positions are 3, 1, 2, 0, so the numbers returned are 4, 2, 3,
// 1.
std::vector<int> modSalesLines::LineNumbers(const QStringList& codes)
{
    struct Key {
        double num = 0;
        bool isNum = false;
        // The code as compared: case-folded, or as it is when folding is
        // plain ASCII lower case (done while comparing, without a copy).
        QString text;
        bool ascii = true;
        char16_t at(qsizetype i) const
        {
            const char16_t c = text[i].unicode();
            return ascii && c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
        }
    };
    std::vector<Key> keys(size_t(codes.size()));
    for (qsizetype i = 0; i < codes.size(); ++i) {
        Key& k = keys[size_t(i)];
        // Only a text that starts like a number can be one; the conversion
        // itself is dear.
        const QString t = codes[i].trimmed();
        const QChar first = t.isEmpty() ? QChar() : t.front();
        if (first.isDigit() || QStringView(u"+-.iInN").contains(first))
            k.num = codes[i].toDouble(&k.isNum);
        // A number needs no text key, as the comparison below decides before it reads the text.
        if (k.isNum)
            continue;
        k.text = codes[i];
        for (QChar c : k.text)
            if (c.unicode() >= 0x80) {
                k.ascii = false;
                break;
            }
        if (!k.ascii)
            k.text = k.text.toCaseFolded();
    }
    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    // Numbers are equal by value, so 7 and 007 count as the same code and the stable sort keeps
    // their given order.
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
        const Key& a = keys[size_t(x)];
        const Key& b = keys[size_t(y)];
        if (a.isNum && b.isNum)
            return a.num < b.num;
        if (a.isNum != b.isNum)
            return a.isNum;
        const qsizetype n = std::min(a.text.size(), b.text.size());
        for (qsizetype i = 0; i < n; ++i)
            if (const char16_t ca = a.at(i), cb = b.at(i); ca != cb)
                return ca < cb;
        // When one text begins with the other the shorter comes first: AB before AB1.
        return a.text.size() < b.text.size();
    });
    std::vector<int> ids(keys.size());
    // order[n] is the line that comes n-th, so that line gets number n + 1.
    for (size_t n = 0; n < order.size(); ++n)
        ids[size_t(order[n])] = int(n) + 1;
    return ids;
}
