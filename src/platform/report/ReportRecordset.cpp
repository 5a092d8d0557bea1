#include "platform/report/ReportRecordset.h"

#include "platform/ado/Recordset.h"
#include "platform/ado/RecordsetInternals.h"
#include "platform/ado/RowStore.h"

#include <QStringList>

#include <vector>

std::shared_ptr<ReportDataSource> makeReportSource(const ado::Recordset& recordset)
{
    ado::RecordsetPtr view = recordset.Clone();
    view->setFilter(recordset.Filter());
    view->setSort(recordset.Sort());
    QStringList names;
    std::vector<int> columns;
    auto& fields = view->Fields();
    for (int i = 0; i < fields.Count(); ++i) {
        if (fields.Item(i).Type() == ado::adChapter)
            continue;
        names << fields.Item(i).Name();
        columns.push_back(i);
    }
    auto table = std::make_shared<TableDataSource>(names);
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
    explicit RecordsetView(const ado::Recordset& recordset) : m_rs(recordset.Clone())
    {
        m_rs->setFilter(recordset.Filter());
        m_rs->setSort(recordset.Sort());
        auto& fields = m_rs->Fields();
        for (int i = 0; i < fields.Count(); ++i) {
            if (fields.Item(i).Type() == ado::adChapter)
                continue;
            m_names << fields.Item(i).Name();
            m_columns.push_back(i);
        }
        if (m_rs->RecordCount() > 0) {
            m_rows.reserve(size_t(m_rs->RecordCount()));
            for (m_rs->MoveFirst(); !m_rs->Eof(); m_rs->MoveNext())
                m_rows.push_back(ado::RecordsetInternals::currentRow(*m_rs));
        }
    }

    int rowCount() const override { return int(m_rows.size()); }
    int fieldCount() const override { return int(m_columns.size()); }
    QString fieldName(int field) const override { return m_names.value(field); }
    QVariant value(int row, int field) const override
    {
        return ado::RecordsetInternals::store(*m_rs).value(m_rows[size_t(row)], m_columns[size_t(field)]);
    }

private:
    ado::RecordsetPtr m_rs;
    QStringList m_names;
    std::vector<int> m_columns;
    std::vector<uint32_t> m_rows;
};

} // namespace

std::shared_ptr<ReportDataSource> makeReportView(const ado::Recordset& recordset)
{
    return std::make_shared<RecordsetView>(recordset);
}
