#include "platform/report/ReportRecordset.h"

#include "platform/ado/Recordset.h"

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
