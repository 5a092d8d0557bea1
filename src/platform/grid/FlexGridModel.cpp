/*
 * Adapts a grid to Qt's table model interface by answering from the grid's own rows and columns,
 * so the model itself keeps no cell data. Model row 0 is the first row after the fixed ones: reads
 * and writes add the fixed row count to reach the grid row, while column numbers carry over
 * unchanged.
 */
#include "platform/grid/FlexGridModel.h"

#include "platform/grid/FlexGridPrivate.h"

FlexGridModel::FlexGridModel(FlexGrid* grid) : QAbstractTableModel(grid), m_grid(grid) {}

int FlexGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_grid->dataRows();
}

int FlexGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_grid->m_cols.size());
}

QVariant FlexGridModel::data(const QModelIndex& index, int role) const
{
    const int row = index.row() + m_grid->m_fixedRows;
    switch (role) {
    case Qt::DisplayRole:
        return m_grid->textDisplay(row, index.column());
    case Qt::EditRole:
        return m_grid->textMatrix(row, index.column());
    case Qt::ToolTipRole: // the grid's own tooltip (set from its mouse-move handler)
        return m_grid->toolTip().isEmpty() ? QVariant() : QVariant(m_grid->toolTip());
    default:
        return {};
    }
}

bool FlexGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole)
        return false;
    m_grid->setTextMatrix(index.row() + m_grid->m_fixedRows, index.column(), value.toString());
    return true;
}

Qt::ItemFlags FlexGridModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Unlike fixed rows, fixed columns are part of the model, so they have to be excluded from
    // editing here.
    if (m_grid->m_editable && index.column() >= m_grid->m_fixedCols)
        f |= Qt::ItemIsEditable;
    return f;
}
