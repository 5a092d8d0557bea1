#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>

#include <vector>

class QPainter;
class ReportDocument;

// One drawing on a laid-out page, in points from the page's top left corner.
struct PageItem {
    enum Kind { Text, Line, Box, Image };
    Kind kind = Text;
    QRectF rect;
    QString text;
    // Single-line text is placed once at layout: drawn from its baseline origin.
    bool placed = false;
    QPointF origin;
    QFont font;
    int flags = 0;
    QColor color;
    QColor fill;
    qreal penWidth = 0;
    QImage image;
};

struct ReportPage {
    std::vector<PageItem> items;
};

namespace ReportLayout {
// Lays the report out on pages (two passes when a formula needs the page count).
std::vector<ReportPage> layout(const ReportDocument& document);
// Paints one page; scale is device pixels per point.
void paint(QPainter& painter, const ReportPage& page, qreal scale);
} // namespace ReportLayout
