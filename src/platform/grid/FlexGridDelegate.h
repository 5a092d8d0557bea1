#pragma once

#include "platform/grid/CellText.h"

#include <QStyledItemDelegate>

class FlexGrid;

// Paints the data cells (colours, fonts, borders, pictures, merges, outline
// buttons, owner draw) and makes the cell editors (text, combo list, cell button).
class FlexGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit FlexGridDelegate(FlexGrid* grid);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

    // Paints one cell's background, text, picture and borders (fixed or data).
    static void paintCell(const FlexGrid* grid, QPainter* p, const QRect& rect, int row, int col,
                          bool selected, bool fixed, const QString& text);

    // The check-box picture of a check-box column, centred in the cell.
    static void paintCheckBox(QPainter* p, const QRect& rect, bool ticked);

    // The layouts of the texts the grids drew, for drawing them again: one
    // store for all grids, so that a window opened again, or another grid
    // with the same texts, does not shape them again. GUI thread only.
    static CellText& texts();

private:
    FlexGrid* m_grid;
};
