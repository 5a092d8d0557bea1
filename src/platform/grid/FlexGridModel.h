#pragma once

#include <QAbstractTableModel>

class FlexGrid;

// The grid's data rows as a table model: display text through the grid's
// data filter and column formats, raw text for editing. Fixed rows are drawn
// by the grid's header.
class FlexGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit FlexGridModel(FlexGrid* grid);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    friend class FlexGrid;
    FlexGrid* m_grid;
};
