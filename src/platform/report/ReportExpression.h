#pragma once

#include "platform/base/Money.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

// What an expression can read while it is evaluated.
class ExpressionContext {
public:
    virtual ~ExpressionContext() = default;
    // {Table.Field}: the current value of a table's field.
    virtual QVariant field(const QString& table, const QString& field) const = 0;
    // {?Name}: a parameter's current value (null when it has none).
    virtual QVariant parameter(const QString& name) const = 0;
    // {@Name}: another formula's value.
    virtual QVariant formula(const QString& name) const = 0;
    virtual int pageNumber() const = 0;
    virtual int totalPageCount() const = 0;
    // Sum/Count/Maximum/Minimum over all rows of a table.
    virtual QVariant aggregate(const QString& function, const QString& table, const QString& field) const = 0;
    // A function the expression language does not know itself (user functions).
    virtual QVariant userFunction(const QString& name, const QVariantList& args) const = 0;
};

// A compiled formula in the report expression language:
//   literals 12.5 "text" 'text' True False; references {Table.Field} {?Param} {@Formula};
//   operators + - * / & = <> < > <= >= And Or Not and parentheses;
//   functions IIf, IsNull, ToText, Trim, UpperCase, LowerCase, Left, Right, Mid, Replace, Len, Round,
//   Sum, Count, Maximum, Minimum, PageNumber, TotalPageCount, and user functions.
// Numbers are Money values (four decimals, exact). Parse errors raise LdxError.
class ReportExpression {
public:
    ReportExpression();
    ~ReportExpression();
    ReportExpression(ReportExpression&&) noexcept;
    ReportExpression& operator=(ReportExpression&&) noexcept;

    static ReportExpression parse(const QString& text);

    QVariant evaluate(const ExpressionContext& context) const;
    bool isEmpty() const { return !m_root; }
    const QString& text() const { return m_text; }
    // True when the value depends on the total page count (layout evaluates those late).
    bool usesTotalPageCount() const { return m_usesTotalPages; }

    struct Node;

private:
    QString m_text;
    std::unique_ptr<Node> m_root;
    bool m_usesTotalPages = false;
};

// Value helpers shared by the engine.
namespace ReportValue {
bool isNull(const QVariant& v);
bool isNumber(const QVariant& v);
// Raises a type mismatch for values that are not numbers.
Money toMoney(const QVariant& v);
QVariant fromMoney(const Money& m);
bool toBool(const QVariant& v);
// Plain text of a value (numbers without grouping, dates as yyyy-mm-dd).
QString toText(const QVariant& v);
} // namespace ReportValue
