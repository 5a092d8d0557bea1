// Report formulas on any text: parsed, or refused with the engine's error
// naming the text; a parsed formula evaluates against fixed values or fails
// with one of the value errors (type mismatch, overflow, division by zero,
// Null), and its text is kept.

#include "FuzzSupport.h"

#include "platform/base/Money.h"
#include "platform/report/ReportExpression.h"

#include <QDate>

namespace {

class FixedContext : public ExpressionContext {
public:
    QVariant field(const QString& table, const QString& field) const override
    {
        if (field.startsWith(QLatin1Char('N')))
            return QVariant::fromValue(Money::fromString(u"1234.5678"));
        if (field.startsWith(QLatin1Char('D')))
            return QDate(2026, 12, 17);
        if (field.startsWith(QLatin1Char('X')))
            return QVariant();
        return table + QLatin1Char('.') + field;
    }
    QVariant parameter(const QString& name) const override { return name.size() % 2 ? QVariant(name) : QVariant(); }
    QVariant formula(const QString&) const override { return QVariant::fromValue(Money::fromInt(7)); }
    int pageNumber() const override { return 2; }
    int totalPageCount() const override { return 3; }
    QVariant aggregate(const QString&, const QString&, const QString&) const override
    {
        return QVariant::fromValue(Money::fromInt(99));
    }
    QVariant userFunction(const QString& name, const QVariantList& args) const override
    {
        return name + QString::number(args.size());
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = fuzz::text(data, size);
    ReportExpression e;
    try {
        e = ReportExpression::parse(text);
    } catch (const LdxError& err) {
        fuzz::check(err.number() == LdxError::GeneralError, "a parse error of another number", err.description());
        fuzz::check(err.description().contains(text), "a parse error does not name the text", err.description());
        return 0;
    }
    fuzz::check(e.text() == text, "the formula's text was not kept", e.text());
    const FixedContext context;
    fuzz::refusedOnlyWith({LdxError::TypeMismatch, LdxError::Overflow, LdxError::GeneralError, 11, 94, 5},
                          [&] { (void)e.evaluate(context); });
    return 0;
}
