#pragma once

#include "platform/grid/FlexDataSource.h"

#include "platform/ado/Recordset.h"
#include "platform/ado/RecordsetRows.h"

#include <QObject>

#include <optional>
#include <vector>

// A recordset as the records of a grid: the rows of the recordset's own view
// (its filter and sort), read from its shared row store without copying
// values. Every MoveComplete of the recordset tells the grid whether the
// view changed (filter, sort, rows added or removed) or only the position.
class RecordsetSource : public QObject, public FlexDataSource {
    Q_OBJECT
public:
    explicit RecordsetSource(ado::RecordsetPtr recordset);

    const ado::RecordsetPtr& recordset() const { return m_rs; }
    // Tells the grid of rows added or removed through another view of the
    // same store since (which moves nothing here and so tells nothing).
    void resync();

    int recordCount() const override { return m_count; }
    int fieldCount() const override;
    QString fieldName(int field) const override;
    int fieldType(int field) const override;
    QVariant value(int record, int field) const override;
    bool setValue(int record, int field, const QVariant& value) override;
    int currentRecord() const override;
    void moveTo(int record) override;
    int findWholeNumber(int field, qlonglong n, int from) const override;
    bool scanField(int field, const std::function<void(int record, const ScanCell& cell)>& f) const override;
    bool sameStored(int recordA, int recordB, int field) const override;

private:
    struct Signature {
        QVariant filter;
        QString sort;
        uint64_t rows = 0, generation = 0; // which rows, and rows added or removed
        int count = -1;
        bool operator==(const Signature&) const = default;
    };
    Signature signature() const;
    void rebuild();
    void moved(int reason);
    // The records whose rows the store logged as changed from the log
    // position given on; false when the log no longer tells (a new epoch)
    // or is too long to read.
    bool loggedRecords(const ado::RecordsetRows::LogPlace& from, std::vector<int>& records) const;
    // The store row of a record: the row at its position of the view.
    std::optional<uint32_t> rowOf(int record) const { return m_read.heldViewRow(record); }

    ado::RecordsetPtr m_rs;
    ado::RecordsetRows m_read;
    // The rows of the view by position as the grid was last told of them,
    // to tell it what a change of the view did; none while they were every
    // row in store order.
    std::vector<uint32_t> m_told;
    bool m_toldEveryRow = false;
    int m_count = 0;
    Signature m_signature;
    // The rows' change log when the records were last laid out: the rows
    // logged after it are the ones that may show other values since.
    ado::RecordsetRows::LogPlace m_logPlace;
    bool m_moving = false;
};
