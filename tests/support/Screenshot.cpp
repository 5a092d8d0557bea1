/*
 * Turns test pictures into checked files and runs the event loop until named timers rest. The
 * widget overload grabs the widget and hands the image to the other one, which checks it before a
 * folder or file is made, so a blank picture leaves nothing on disk.
 */
#include "Screenshot.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>
#include <QWidget>

namespace ldxtest {

QString ScreenshotPath(const QString& relative)
{
    const QByteArray dir = qgetenv("LDX_SHOTS_DIR");
    const QString root = dir.isEmpty() ? QStringLiteral(LDX_TEST_SHOTS_DIR) : QString::fromLocal8Bit(dir);
    return QDir(root).filePath(relative);
}

QString SaveScreenshot(const QImage& image, const QString& relative)
{
    if (image.isNull() || image.width() < 8 || image.height() < 8)
        return QStringLiteral("picture is empty");
    const QRgb first = image.pixel(0, 0);
    bool varied = false;
    // Looks at every third pixel each way and stops at the first that differs from the corner; an
    // 8x8 picture is judged by 9 points (0, 3 and 6 each way).
    for (int y = 0; y < image.height() && !varied; y += 3)
        for (int x = 0; x < image.width(); x += 3)
            if (image.pixel(x, y) != first) {
                varied = true;
                break;
            }
    if (!varied)
        return QStringLiteral("picture is one colour");
    const QString path = ScreenshotPath(relative);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return QStringLiteral("cannot make the folder of ") + path;
    if (!image.save(path))
        return QStringLiteral("cannot save ") + path;
    return {};
}

QString SaveScreenshot(QWidget& widget, const QString& relative)
{
    return SaveScreenshot(widget.grab().toImage(), relative);
}

bool WaitForTimers(QObject& root, const QStringList& names, int limitMs)
{
    const QDeadlineTimer deadline(limitMs);
    const auto busy = [&] {
        for (const QTimer* timer : root.findChildren<QTimer*>())
            if (timer->isActive() && names.contains(timer->objectName()))
                return true;
        return false;
    };
    while (busy()) {
        if (deadline.hasExpired())
            return false;
        // The nested loop lets the awaited timers fire; the 5 ms shot ends it even when nothing
        // else happens.
        QEventLoop pass; // a pass of the event loop, looking again every few milliseconds
        QTimer::singleShot(5, &pass, &QEventLoop::quit);
        pass.exec();
    }
    return true;
}

} // namespace ldxtest
