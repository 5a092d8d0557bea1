#pragma once
// Screenshots made by tests. With LDX_SHOTS_DIR set (./run shots sets it to
// the checkout's docs/ folder) a picture is saved there under its relative
// path; otherwise under the build folder, so a test run never writes into
// the checkout. Either way the picture is checked: not empty, not one colour.

#include <QImage>
#include <QString>

class QWidget;

namespace ldxtest {

// Where a picture named `relative` (e.g. "sales/sales-order-new.png") goes.
QString ScreenshotPath(const QString& relative);

// Saves the picture; returns an empty string on success, else what is wrong
// (use as ASSERT_EQ(SaveScreenshot(...), "")).
QString SaveScreenshot(const QImage& image, const QString& relative);
QString SaveScreenshot(QWidget& widget, const QString& relative);

} // namespace ldxtest
