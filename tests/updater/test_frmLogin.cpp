/*
 * Checks the updater's progress window: where its texts come from, its fixed size and its curved
 * outline. Each test but the last writes a language file into the update folder and then builds a
 * frmLogin from a language number, that folder and the program name. The file has to exist before
 * the window is built, because the constructor loads it and throws without it.
 */
#include "Screenshot.h"
#include "UpdaterFixture.h"

#include "updater/frmLogin.h"

#include "platform/base/LdxError.h"

#include <QImage>
#include <QLabel>

namespace {

class ProgressWindow : public ldxtest::UpdaterFixture {
protected:
    void lang(const QByteArray& csv) { write(QStringLiteral("update/Zq_Lang.csv"), csv); }
};

TEST_F(ProgressWindow, TextsComeFromTheLanguageFile)
{
    // Language numbers count the columns after the key from 0, so number 1 below picks "Deutsch".
    // The dots after "Aktualisierung" and "Vorbereitung" are added by the window, not by the file.
    lang("Key,English,Deutsch\n"
         "1,Updating,Aktualisierung\n"
         "2,Preparing to update,Vorbereitung\n"
         "5,LDX,LDX\n"
         "6,Inventory and Orders,Lager und Auftrag\n"
         "7,Update,Aktualisierung\n");
    frmLogin w(1, path(QStringLiteral("update")), QStringLiteral("QLA_LDX"));
    EXPECT_EQ(w.lblLoading->text(), QStringLiteral("Aktualisierung..."));
    EXPECT_EQ(w.lblStatus->text(), QStringLiteral("Vorbereitung..."));
    EXPECT_EQ(w.lblProductShortName->text(), QStringLiteral("LDX"));
    EXPECT_EQ(w.lblProductLongName->text(), QStringLiteral("Lager und Auftrag"));
    EXPECT_EQ(w.lblWindowTitle->text(), QStringLiteral("Aktualisierung"));
    // The window's own title stays English, while the title label follows the language.
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Updating"));
    // SetStatus shows its text as given and adds no dots, so callers bring their own.
    w.SetStatus(QStringLiteral("Updating a.so..."));
    EXPECT_EQ(w.lblStatus->text(), QStringLiteral("Updating a.so..."));
}

TEST_F(ProgressWindow, DefaultsWithoutTextsAndTheWindowShape)
{
    // A file with only its header loads without error but supplies no texts, so the defaults
    // apply: the program name stands in for the short name, and the long name and title label stay
    // empty.
    lang("Key,English\n");
    frmLogin w(0, path(QStringLiteral("update/")), QStringLiteral("QLA_LDX"));
    EXPECT_EQ(w.lblLoading->text(), QStringLiteral("Updating..."));
    EXPECT_EQ(w.lblStatus->text(), QStringLiteral("Preparing to update..."));
    EXPECT_EQ(w.lblProductShortName->text(), QStringLiteral("QLA_LDX"));
    EXPECT_TRUE(w.lblProductLongName->text().isEmpty());
    EXPECT_TRUE(w.lblWindowTitle->text().isEmpty());
    EXPECT_EQ(w.size(), QSize(432, 332));
    EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(w.lblStatus->geometry().topLeft(), QPoint(16, 304));
    EXPECT_EQ(w.lblStatus->width(), 401);

    w.show();
    const QImage shot = w.grab().toImage();
    // The grabbed image is in device pixels, hence the scaling by the pixel ratio; the mask checks
    // below use logical coordinates, where (216, 166) is the centre of 432 x 332.
    EXPECT_EQ(shot.size(), QSize(432, 332) * shot.devicePixelRatio());
    // Outside the curved corners nothing is drawn; inside the picture is.
    EXPECT_EQ(qAlpha(shot.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(shot.pixel(shot.width() - 1, shot.height() - 1)), 0);
    EXPECT_EQ(qAlpha(shot.pixel(shot.width() / 2, shot.height() / 2)), 255);
    EXPECT_FALSE(w.mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(w.mask().contains(QPoint(216, 166)));
}

// The window during an update, saved as the screenshot updater-progress-window.png.
TEST_F(ProgressWindow, UpdatingScreenshot)
{
    lang("Key,English\n");
    frmLogin w(0, path(QStringLiteral("update/")), QStringLiteral("QLA_LDX"));
    w.show();
    // Set by hand, since the header-only language file leaves these two labels empty.
    w.lblWindowTitle->setText(QStringLiteral("Software update"));
    w.lblProductLongName->setText(QStringLiteral("Inventory and order processing"));
    w.SetStatus(QStringLiteral("Updating QLA_LDX..."));
    EXPECT_EQ(w.lblStatus->text(), QStringLiteral("Updating QLA_LDX..."));
    const QImage shot = w.grab().toImage();
    EXPECT_EQ(qAlpha(shot.pixel(0, 0)), 0);
    EXPECT_EQ(ldxtest::SaveScreenshot(shot, QStringLiteral("updater/updater-progress-window.png")).toStdString(), "");
}

TEST_F(ProgressWindow, AMissingLanguageFileFailsTheLoad)
{
    // SetUp creates the update folder but no language file. A missing file is an error, unlike a
    // file without texts.
    EXPECT_THROW(frmLogin(0, path(QStringLiteral("update")), QStringLiteral("QLA_LDX")), LdxError);
}

} // namespace
