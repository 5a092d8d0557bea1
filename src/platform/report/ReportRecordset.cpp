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
    // The recordset's view rows are taken as they stand when it can tell
    // them (no clone, no second filter or sort); else a clone lays them out.
    explicit RecordsetView(const ado::Recordset& recordset) : m_store(ado::RecordsetInternals::sharedStore(recordset))
    {
        if (const std::vector<uint32_t>* rows = ado::RecordsetInternals::orderedViewRows(recordset)) {
            m_rows = *rows;
        } else {
            ado::RecordsetPtr rs = recordset.Clone();
            rs->setFilter(recordset.Filter());
            rs->setSort(recordset.Sort());
            if (rs->RecordCount() > 0) {
                m_rows.reserve(size_t(rs->RecordCount()));
                for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
                    m_rows.push_back(ado::RecordsetInternals::currentRow(*rs));
            }
        }
        for (int i = 0; i < m_store->fieldCount(); ++i) {
            const ado::FieldInfo& f = m_store->fields[size_t(i)];
            if (f.type == ado::adChapter)
                continue;
            m_names << f.name;
            m_columns.push_back(i);
        }
    }

    int rowCount() const override { return int(m_rows.size()); }
    int fieldCount() const override { return int(m_columns.size()); }
    QString fieldName(int field) const override { return m_names.value(field); }
    QVariant value(int row, int field) const override
    {
        return m_store->value(m_rows[size_t(row)], m_columns[size_t(field)]);
    }

private:
    std::shared_ptr<const ado::RowStore> m_store;
    QStringList m_names;
    std::vector<int> m_columns;
    std::vector<uint32_t> m_rows;
};

} // namespace

std::shared_ptr<ReportDataSource> makeReportView(const ado::Recordset& recordset)
{
    return std::make_shared<RecordsetView>(recordset);
}
