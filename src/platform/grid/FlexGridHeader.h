#pragma once

#include <QHeaderView>

class FlexGrid;

// The grid's fixed rows over the columns of one view (the grid or its frozen
// part): several rows, merged captions, owner draw, mouse position, header sort.
class FlexGridHeader : public QHeaderView {
    Q_OBJECT
public:
    FlexGridHeader(FlexGrid* grid, QWidget* parent);

    QSize sizeHint() const override;
    // The fixed row at y (viewport coordinates), -1 below them.
    int fixedRowAt(int y) const;
    int fixedRowTop(int row) const;
    // The grid is going: the header stops reading it.
    void detach() { m_grid = nullptr; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void track(const QPoint& pos, QMouseEvent* event);
    FlexGrid* m_grid;
    int m_pressCol = -1;
    bool m_resized = false;
};
