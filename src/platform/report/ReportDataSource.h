#pragma once

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

// Rows a report table reads. The report never writes to its sources and
// reads them from the first row to the last.
class ReportDataSource {
public:
    virtual ~ReportDataSource() = default;
    virtual int rowCount() const = 0;
    virtual int fieldCount() const = 0;
    virtual QString fieldName(int field) const = 0;
    // Null is an invalid or null QVariant.
    virtual QVariant value(int row, int field) const = 0;

    // Field index by name, without regard to case; -1 when missing.
    int fieldIndex(const QString& name) const;
};

// A source that holds its rows itself (tests, fabricated data).
class TableDataSource : public ReportDataSource {
public:
    explicit TableDataSource(QStringList fields) : m_fields(std::move(fields)) {}
    void addRow(QVariantList row) { m_rows.push_back(std::move(row)); }

    int rowCount() const override { return int(m_rows.size()); }
    int fieldCount() const override { return int(m_fields.size()); }
    QString fieldName(int field) const override { return m_fields.value(field); }
    QVariant value(int row, int field) const override { return m_rows[size_t(row)].value(field); }

private:
    QStringList m_fields;
    std::vector<QVariantList> m_rows;
};
