#pragma once

#include <QStringView>

#include <functional>

#include <QString>
#include <QVariant>

#include <vector>

// What a grid needs of a recordset it is bound to: records by position (in
// the recordset's own filter and sort), field names and types, the current
// record, and notifications when the records change. The recordset layer
// implements it; the grid reads values on demand and copies no cells.
class FlexDataSource {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        // The set of records or their order changed (requery, filter, sort, add, delete).
        virtual void sourceReset() = 0;
        // One record's values changed.
        virtual void sourceRecordChanged(int record) = 0;
        // Records `first` .. `first + count - 1` were added; the others kept their order.
        virtual void sourceRecordsInserted(int first, int count) = 0;
        // Records `first` .. `first + count - 1` left; the others kept their order.
        virtual void sourceRecordsRemoved(int first, int count) = 0;
        // Any record's values may have changed; the records and their order did not.
        virtual void sourceValuesChanged() = 0;
        // The values of these records changed (none: no record changed);
        // the records and their order did not.
        virtual void sourceRecordsChanged(const std::vector<int>& records)
        {
            (void)records;
            sourceValuesChanged();
        }
        // The current record moved (by the recordset itself).
        virtual void sourceCurrentChanged(int record) = 0;
    };

    virtual ~FlexDataSource() = default;

    virtual int recordCount() const = 0;
    virtual int fieldCount() const = 0;
    virtual QString fieldName(int field) const = 0;
    // The field's data type as a type code (2-6, 14, 20 numbers, 7 and 133-135 dates, 11 boolean, 8/129/130/200-203 text).
    virtual int fieldType(int field) const = 0;
    virtual QVariant value(int record, int field) const = 0;
    // Writes an edited cell back; false when the field cannot be written.
    virtual bool setValue(int record, int field, const QVariant& value) = 0;
    virtual int currentRecord() const = 0;
    virtual void moveTo(int record) = 0;
    // The first record from `from` on whose field holds the whole number n
    // (-1: none), read without a QVariant per record; -2 when the source
    // cannot tell so (the grid then compares the values itself).
    virtual int findWholeNumber(int field, qlonglong n, int from) const
    {
        (void)field;
        (void)n;
        (void)from;
        return -2;
    }

    // A cell as a scan of a whole field sees it, without a value per record.
    struct ScanCell {
        enum Kind { Null, Number, Date, Text };
        Kind kind = Null;
        bool whole = false; // a whole number or a boolean
        double number = 0;  // comparable within the field (money in its raw units)
        QStringView text;   // valid for the call only
    };
    // Calls f(record, cell) for every record of the field, in record order;
    // false when the source cannot scan (the caller then reads value()).
    virtual bool scanField(int field, const std::function<void(int record, const ScanCell& cell)>& f) const
    {
        (void)field;
        (void)f;
        return false;
    }

    // True when two records hold the same stored value in the field (so the
    // same text); false when they differ or the source cannot tell.
    virtual bool sameStored(int recordA, int recordB, int field) const
    {
        (void)recordA;
        (void)recordB;
        (void)field;
        return false;
    }

    void setListener(Listener* listener) { m_listener = listener; }
    Listener* listener() const { return m_listener; }

protected:
    void notifyReset() const
    {
        if (m_listener)
            m_listener->sourceReset();
    }
    void notifyRecordChanged(int record) const
    {
        if (m_listener)
            m_listener->sourceRecordChanged(record);
    }
    void notifyRecordsInserted(int first, int count) const
    {
        if (m_listener)
            m_listener->sourceRecordsInserted(first, count);
    }
    void notifyRecordsRemoved(int first, int count) const
    {
        if (m_listener)
            m_listener->sourceRecordsRemoved(first, count);
    }
    void notifyValuesChanged() const
    {
        if (m_listener)
            m_listener->sourceValuesChanged();
    }
    void notifyRecordsChanged(const std::vector<int>& records) const
    {
        if (m_listener)
            m_listener->sourceRecordsChanged(records);
    }
    void notifyCurrentChanged(int record) const
    {
        if (m_listener)
            m_listener->sourceCurrentChanged(record);
    }

private:
    Listener* m_listener = nullptr;
};
