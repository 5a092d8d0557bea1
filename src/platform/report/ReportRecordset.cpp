/*
 * Turns an ADO recordset into a report data source in two ways: makeReportSource walks a clone and
 * copies its values into a table, while makeReportView wraps the recordset's rows with a list of
 * row numbers. Both leave out chapter fields, so a report field number is not a recordset field
 * number.
 */
#include "platform/report/ReportRecordset.h"

#include "platform/ado/Recordset.h"
#include "platform/ado/RecordsetRows.h"

#include <QStringList>

#include <vector>

std::shared_ptr<ReportDataSource> makeReportSource(const ado::Recordset& recordset)
{
    // The loop below moves the current record, so it runs on a clone given the caller's filter and
    // sort.
    ado::RecordsetPtr view = recordset.Clone();
    view->setFilter(recordset.Filter());
    view->setSort(recordset.Sort());
    QStringList names;
    std::vector<int> columns;
    auto& fields = view->Fields();
    // With fields A, a chapter and B, names become A and B and columns 0 and 2.
    for (int i = 0; i < fields.Count(); ++i) {
        if (fields.Item(i).Type() == ado::adChapter)
            continue;
        names << fields.Item(i).Name();
        columns.push_back(i);
    }
    auto table = std::make_shared<TableDataSource>(names);
    // An empty view yields a table with field names and no rows.
    if (view->RecordCount() > 0) {
        for (view->MoveFirst(); !view->Eof(); view->MoveNext()) {
            QVariantList row;
            row.reserve(qsizetype(columns.size()));
            for (int c : columns)
                row << fields.Item(c).Value();
            table->addRow(std::move(row));
        }
    }
    return table;
}

namespace {

class RecordsetView : public ReportDataSource {
public:
    // The recordset's view rows are taken as they stand (no clone, no second
    // filter or sort); the rows are kept for the report.
    explicit RecordsetView(const ado::Recordset& recordset)
        : m_read(ado::RecordsetRows::holding(recordset)), m_rows(ado::RecordsetRows(recordset).viewRows())
    {
        for (int i = 0; i < m_read.fieldCount(); ++i) {
            const ado::FieldInfo& f = m_read.field(i);
            if (f.type == ado::adChapter)
                continue;
            m_names << f.name;
            m_columns.push_back(i);
        }
    }

    int rowCount() const override { return int(m_rows.size()); }
    int fieldCount() const override { return int(m_columns.size()); }
    QString fieldName(int field) const override { return m_names.value(field); }
    // Maps both numbers to the recordset's own; unlike fieldName, it needs them in range.
    QVariant value(int row, int field) const override { return m_read.value(m_rows[size_t(row)], m_columns[size_t(field)]); }

private:
    ado::RecordsetRows m_read;
    QStringList m_names;
    std::vector<int> m_columns;
    std::vector<uint32_t> m_rows;
};

} // namespace

std::shared_ptr<ReportDataSource> makeReportView(const ado::Recordset& recordset)
{
    return std::make_shared<RecordsetView>(recordset);
}
