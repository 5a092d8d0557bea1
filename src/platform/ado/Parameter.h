#pragma once

#include "platform/ado/AdoTypes.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace ado {

// One parameter of a Command: a name, a type and a value (Null = an invalid
// or null QVariant; Money and dates bind as the back end needs them).
struct Parameter {
    QString Name;
    DataTypeEnum Type = adVariant;
    ParameterDirectionEnum Direction = adParamInput;
    qint64 Size = 0;
    QVariant Value;
    int Precision = 0;
    int NumericScale = 0;
    int Attributes = 0;
};

// The parameters of a command, in the order they were appended.
class Parameters {
public:
    int Count() const { return int(m_items.size()); }
    void Append(const Parameter& parameter) { m_items.append(parameter); }
    // By position or by name (without letter case); raises adErrItemNotFound.
    Parameter& Item(int index);
    Parameter& Item(const QString& name);
    const Parameter& Item(int index) const;
    const Parameter& Item(const QString& name) const;
    Parameter& operator[](int index) { return Item(index); }
    Parameter& operator[](const QString& name) { return Item(name); }
    // -1 when no parameter has that name.
    int indexOf(const QString& name) const;
    void Delete(int index);
    void Delete(const QString& name);
    void clear() { m_items.clear(); }

private:
    QList<Parameter> m_items;
};

} // namespace ado
