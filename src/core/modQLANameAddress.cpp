/*
 * Builds an address block by editing one separated text and splitting it at the end. The order
 * matters: trailing colons go first, then the PO box is inserted after the name and the postcode
 * appended, and only then is the text cut into lines. The country name is added to the returned
 * block alone, not to lines.
 */
#include "core/modQLANameAddress.h"

#include "core/modLDXAddresses.h"

#include "platform/base/vbFormat.h"
#include "services/modDatabase.h"

namespace modQLANameAddress {

namespace {

bool absent(const QVariant& value)
{
    return modDatabase::IsNull(value) || modDatabase::IsEmpty(value);
}

} // namespace

QString SplitNameAddress(const QString& nameAddress, const QVariant& poBox, const QVariant& postcode,
                         std::array<QString, 7>& lines, const QString& separator, const QVariant& country)
{
    constexpr auto ci = Qt::CaseInsensitive;
    QString text = nameAddress;
    QString code = absent(postcode) ? QString() : postcode.toString();
    // A postcode found anywhere in the original text is dropped here, so it does not appear twice.
    if (code.isEmpty() || text.contains(code, ci))
        code.clear();
    while (text.endsWith(u':'))
        text.chop(1);

    const QString box = absent(poBox) ? QString() : poBox.toString();
    // A box of six zeros counts as none.
    if (!box.trimmed().isEmpty() && box != u"000000") {
        // The format drops leading zeros: "Smith:High St" with box 001234 becomes "Smith:P.O. BOX
        // 1234:High St".
        const QString boxLine = QStringLiteral("P.O. BOX ") + vbFormat(box, QStringLiteral("######"));
        const qsizetype at = separator.isEmpty() ? -1 : text.indexOf(separator, 0, ci);
        // After the name, also when the text is the name alone.
        if (at < 0)
            text += separator + boxLine;
        else
            text = text.left(at + separator.size()) + boxLine + separator + text.mid(at + separator.size());
    }
    if (!code.trimmed().isEmpty())
        text += separator + code;

    const QStringList pieces = separator.isEmpty() ? QStringList{text} : text.split(separator, Qt::KeepEmptyParts, ci);
    QString result;
    // Pieces after the seventh are left out of both lines and the result, including an appended
    // postcode that falls there.
    for (qsizetype i = 0; i < pieces.size() && i < qsizetype(lines.size()); ++i) {
        lines[size_t(i)] = pieces[i];
        result += (i == 0 ? QString() : QStringLiteral("\r\n")) + pieces[i];
    }

    const QString countryCode = absent(country) ? QString() : country.toString();
    // The home country, or a code without a known name, adds no line. A foreign name can be the
    // eighth line of the block.
    if (!countryCode.isEmpty() && countryCode.compare(modLDX::GetHomeCountryCode(), ci) != 0) {
        const QString name = modLDX::GetCountryName(countryCode);
        if (!name.isEmpty())
            result += QStringLiteral("\r\n") + name;
    }
    return result;
}

} // namespace modQLANameAddress
