/*
 * Keeps records in memory and reports changes through the notify calls of its base class. change
 * and setValue store the new value before they notify, so a listener that reads back from inside
 * the notification sees it. Rows and fields count from 0 and are used as indexes without a check.
 */
#pragma once

#include "platform/grid/FlexDataSource.h"

#include <QStringList>
#include <QVariant>

#include <vector>

// A fabricated record source for binding tests: rows of values, a current record.
class MemorySource : public FlexDataSource {
public:
    MemorySource(QStringList names, std::vector<int> types) : m_names(std::move(names)), m_types(std::move(types)) {}

    void addRecord(std::vector<QVariant> values) { m_rows.push_back(std::move(values)); }
    void reset() { notifyReset(); }
    void change(int record, int field, const QVariant& v)
    {
        m_rows[size_t(record)][size_t(field)] = v;
        notifyRecordChanged(record);
    }
    void moveFromOutside(int record)
    {
        m_current = record;
        notifyCurrentChanged(record);
    }
    void removeRecord(int record)
    {
        m_rows.erase(m_rows.begin() + record);
        notifyReset();
    }

    int recordCount() const override { return int(m_rows.size()); }
    int fieldCount() const override { return int(m_names.size()); }
    QString fieldName(int f) const override { return m_names[f]; }
    int fieldType(int f) const override { return m_types[size_t(f)]; }
    // Counts the read although it is const, which is why reads is mutable.
    QVariant value(int r, int f) const override
    {
        ++reads;
        return m_rows[size_t(r)][size_t(f)];
    }
    bool setValue(int r, int f, const QVariant& v) override
    {
        m_rows[size_t(r)][size_t(f)] = v;
        notifyRecordChanged(r);
        return true;
    }
    int currentRecord() const override { return m_current; }
    void moveTo(int r) override
    {
        // Raises no notification, unlike moveFromOutside, so a listener that moves the record in
        // answer to one is not called back.
        m_current = r;
        ++moves;
    }

    mutable int reads = 0;
    int moves = 0;

private:
    QStringList m_names;
    std::vector<int> m_types;
    std::vector<std::vector<QVariant>> m_rows;
    // -1 until the first move.
    int m_current = -1;
};
