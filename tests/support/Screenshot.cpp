#include "Screenshot.h"

#include <QDir>
#include <QFileInfo>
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

} // namespace ldxtest
