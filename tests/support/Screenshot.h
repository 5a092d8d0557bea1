#pragma once
// Screenshots made by tests. With LDX_SHOTS_DIR set (./run shots sets it to
// the checkout's docs/ folder) a picture is saved there under its relative
// path; otherwise under the build folder, so a test run never writes into
// the checkout. Either way the picture is checked: not empty, not one colour.
//
// A test that saves a screenshot has a name ending in "Screenshot"
// (TEST(ControlsGallery, EveryControlScreenshot)): ./run shots runs the tests
// whose names contain it, and only those.

#include <QImage>
#include <QString>
#include <QStringList>

class QObject;
class QWidget;

namespace ldxtest {

// Where a picture named `relative` (e.g. "sales/sales-order-new.png") goes.
QString ScreenshotPath(const QString& relative);

// Saves the picture; returns an empty string on success, else what is wrong
// (use as ASSERT_EQ(SaveScreenshot(...), "")).
QString SaveScreenshot(const QImage& image, const QString& relative);
QString SaveScreenshot(QWidget& widget, const QString& relative);

// Runs the event loop until no timer under `root` whose object name is one
// of `names` is active (deferred display passes, redraws), for at most
// limitMs; false when one still is. Waits for the work, not for a time.
bool WaitForTimers(QObject& root, const QStringList& names, int limitMs = 60000);

} // namespace ldxtest
