#pragma once

#include "platform/base/LdxError.h"

#include <QList>
#include <QMetaType>
#include <QString>

namespace ado {

// One provider error: the number, text and origin a caller shows.
struct Error {
    int Number = 0;          // 0 = no error
    QString Description;
    QString Source;
    QString SQLState;
    int NativeError = 0;

    bool isError() const { return Number != 0; }
    LdxError toLdxError() const { return LdxError(Number, Source, Description); }
    static Error fromLdxError(const LdxError& e) { return Error{e.number(), e.description(), e.source(), {}, 0}; }
};

// The errors of the last failed operation of a connection, in the order the
// provider reported them.
class Errors {
public:
    int Count() const { return int(m_items.size()); }
    // Raises adErrItemNotFound for an index outside 0..Count()-1.
    const Error& Item(int index) const;
    const Error& operator[](int index) const { return Item(index); }
    void Clear() { m_items.clear(); }

    void append(const Error& e) { m_items.append(e); }
    const QList<Error>& items() const { return m_items; }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    QList<Error> m_items;
};

// Whether the error is a unique index or key refusing a duplicate.
bool IsDuplicateKey(const LdxError& e);

} // namespace ado

Q_DECLARE_METATYPE(ado::Error)
