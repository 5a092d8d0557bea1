#pragma once

// Lookups in the rows of the named recordset cache, shared by the business
// services: a clone of a key with the keys its shape relates to loaded first,
// equality filters with quoted literals, and the readings of cached values.

#include "platform/ado/Recordset.h"
#include "platform/ado/RecordsetRows.h"
#include "platform/base/CheckMode.h"

#include <QString>
#include <QVariant>

#include <algorithm>
#include <memory>
#include <vector>

namespace modCacheLookup {

// A clone of the cached key; the keys whose chapters its shape relates to
// (Users for PO_Buyers, Product_Groups for Products, ...) are loaded first.
ado::RecordsetPtr Rows(const QString& key, bool requery = false, const QString& sharedCompany = QString());
// The kept lookup view of the key (modGetRS::LookupRS), the related keys
// loaded first as by Rows: for FindEquals and reading the row found at once.
ado::Recordset& LookupRows(const QString& key);

// "Column = literal": texts quoted with inner quotes doubled, numbers as
// they are, Null as Null.
QString Criterion(const QString& column, const QVariant& value);
// Keeps the rows whose column equals the value (texts ignoring case) and
// moves to the first; true when there is one.
bool FilterEquals(ado::Recordset& rs, const QString& column, const QVariant& value);
// Moves to the first row whose column equals the value, through an index on
// the column (built once for the cached rows and kept); true when found.
bool FindEquals(ado::Recordset& rs, const QString& column, const QVariant& value);
// The same for the column at that index, for a pass over many values.
bool FindEquals(ado::Recordset& rs, int column, const QVariant& value);
// Whether the rows (all of them, as a fresh clone shows them) hold one whose
// column equals the value and that is not a new row still to be saved: read
// from the column's index (built as FindEquals builds it), without a view.
bool HasSavedRowEqual(ado::Recordset& rs, const QString& column, const QVariant& value);

// Values made from the rows of some recordsets alone (a window's texts of
// cached rows), kept while those rows are the same (their versions), so
// that a later use takes them at once: a few at a time, each under a key
// of its own. In check mode a kept value is made again and compared.
template <class Value>
class KeptForRows {
public:
    using Versions = std::vector<ado::RecordsetRows::Version>;

    template <class Make>
    std::shared_ptr<const Value> get(const Versions& rows, const QString& key, Make make)
    {
        std::erase_if(m_kept, [&rows](const Entry& e) { return e.rows != rows; });
        for (const Entry& e : m_kept)
            if (e.key == key) {
                if constexpr (checkmode::On)
                    if (!(*e.value == make()))
                        checkmode::differs("modCacheLookup::KeptForRows", QStringLiteral("the kept value of ") + key,
                                           QStringLiteral("another value made again"));
                return e.value;
            }
        auto value = std::make_shared<const Value>(make());
        if (m_kept.size() >= MaxKept)
            m_kept.erase(m_kept.begin());
        m_kept.push_back({rows, key, value});
        return value;
    }

private:
    static constexpr size_t MaxKept = 4;
    struct Entry {
        Versions rows;
        QString key;
        std::shared_ptr<const Value> value;
    };
    std::vector<Entry> m_kept;
};

// A yes/no column: numbers other than 0 and "True" are yes; Null raises
// "Invalid use of Null" (94), other values a type mismatch, with the source.
bool ReadYesNo(const QVariant& value, const QString& source);
// The text through the shared character translation for reading.
QString ReadTranslated(const QString& text);

} // namespace modCacheLookup
