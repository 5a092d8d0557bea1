/*
 * Holds the registered factory for the main window, finds the live window again through the MDI
 * area, and paints the program icon at run time.
 */
#include "core/MainWindowHost.h"

#include "core/modAppPublic.h"

#include <QMdiArea>
#include <QPainter>
#include <QPixmap>

namespace MainWindowHost {
namespace {
Factory& factory()
{
    static Factory f;
    return f;
}
} // namespace

void SetFactory(Factory f) { factory() = std::move(f); }

IMainWindow* Create() { return factory() ? factory()() : nullptr; }

IMainWindow* Current()
{
    QMdiArea* area = modAppPublic::MdiArea();
    // An area whose top-level window does not implement IMainWindow gives null as well.
    return area ? dynamic_cast<IMainWindow*>(area->window()) : nullptr;
}

QIcon ProgramIcon()
{
    // The splash window's greens: a dark tile with the short name.
    QPixmap tile(64, 64);
    tile.fill(Qt::transparent);
    QPainter p(&tile);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(92, 118, 93));
    p.setPen(QPen(QColor(0, 73, 0), 2));
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 10, 10);
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(22);
    p.setFont(font);
    p.setPen(QColor(213, 244, 212));
    p.drawText(tile.rect(), Qt::AlignCenter, QStringLiteral("LDX"));
    // The painter has to let go of the pixmap before the icon takes it.
    p.end();
    return QIcon(tile);
}

} // namespace MainWindowHost
