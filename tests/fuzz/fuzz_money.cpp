// Amount text on any input (the first byte chooses the separators): read or
// refused with a type mismatch; an amount read writes back to a text that
// reads as the same amount, in its plain and its four-decimal form.

#include "FuzzSupport.h"

#include "platform/base/Money.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const bool comma = data[0] & 1;
    const QChar dec = comma ? u',' : u'.';
    const QChar group = (data[0] & 2) ? (comma ? u'.' : u',') : QChar();
    const QString text = fuzz::text(data + 1, size - 1);

    const auto m = Money::tryFromString(text, dec, group);
    bool raised = false;
    fuzz::refusedOnlyWith({LdxError::TypeMismatch, LdxError::Overflow}, [&] {
        const Money strict = Money::fromString(text, dec, group);
        fuzz::check(m && *m == strict, "fromString and tryFromString disagree", text);
    });
    try {
        (void)Money::fromString(text, dec, group);
    } catch (const LdxError&) {
        raised = true;
    }
    fuzz::check(raised == !m.has_value(), "fromString and tryFromString disagree on refusing", text);
    if (!m)
        return 0;
    const QString plain = m->toPlainString(dec);
    const auto back = Money::tryFromString(plain, dec);
    fuzz::check(back && *back == *m, "the plain text does not read back", text + QStringLiteral(" -> ") + plain);
    const QString full = m->toString(4, dec);
    const auto again = Money::tryFromString(full, dec);
    fuzz::check(again && *again == *m, "the four-decimal text does not read back", text + QStringLiteral(" -> ") + full);
    return 0;
}
