/*
 * Drives a ReportViewer widget through its buttons, keys, wheel and methods and checks the shown
 * page, its texts and its image. The fixture gives the viewer a report of four pages and calls
 * ViewReport, so its tests start on page 1 with one page rendered. Page changes update the page
 * text and the enabled state of the buttons, while RenderCount tells whether a page was painted or
 * taken from the cache. A last test runs a viewer that has no report.
 */
#include "platform/report/ReportDocument.h"
#include "platform/report/ReportViewer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QWheelEvent>

namespace {

// One page per line, page n showing "Page n" at the top left.
const char* PagesTemplate = R"xml(
<report name="PAGES" title="Pages" details="Lines" margins="36 36 36 36">
  <table name="Lines"><field name="N" type="7"/></table>
  <section kind="Details" height="700"><field x="0" y="0" w="200" h="40" size="24" source="&quot;Page &quot; &amp; ToText({Lines.N}, 0)"/></section>
</report>)xml";

std::unique_ptr<ReportDocument> pages(int count)
{
    // A detail row is 700pt high and the margins take 72pt, so an A4 page has room for one row but
    // not for two. The number of rows is therefore the number of pages.
    auto doc = ReportDocument::fromXml(PagesTemplate);
    auto t = std::make_shared<TableDataSource>(QStringList{QStringLiteral("N")});
    // Counting from 1 makes the printed number equal to the page number.
    for (int i = 1; i <= count; ++i)
        t->addRow({QVariant(qlonglong(i))});
    doc->TableByName(QStringLiteral("Lines"))->SetDataSource(t);
    return doc;
}

// The share of dark pixels of an image: the page's ink.
double ink(const QImage& image)
{
    // A pixel is dark when its grey value is below 128. The image must not be empty, because its
    // area is the divisor; the area is computed in 64 bits so that large images do not overflow.
    qint64 dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 128;
    return double(dark) / (qint64(image.width()) * image.height());
}

struct ViewerTest : ::testing::Test {
    // Declared before the viewer, so it is destroyed after it. The viewer is given a plain pointer
    // to this document, and the fixture keeps the ownership.
    std::unique_ptr<ReportDocument> doc = pages(4);
    ReportViewer viewer;
    void SetUp() override
    {
        viewer.resize(700, 900);
        viewer.setReportSource(doc.get());
        // The source must be set first. This call shows page 1 and accounts for the one rendering
        // that the tests count from.
        viewer.ViewReport();
    }
    void key(int k)
    {
        QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
        // sendEvent delivers the event before it returns, so the new page can be checked at once
        // and the event may live on the stack.
        QApplication::sendEvent(&viewer, &e);
    }
};

// The window gives the tool bar its language's texts; the count follows the page.
TEST_F(ViewerTest, ToolBarTextsInTheWindowsLanguage)
{
    // In the page pattern %1 is the current page and %2 the count. The four tool tips are given in
    // the order first, previous, next, last.
    viewer.SetTexts(QStringLiteral("Drucken"), QStringLiteral("%1 von %2"),
                    {QStringLiteral("Erste Seite"), QStringLiteral("Vorige Seite"), QStringLiteral("N\u00e4chste Seite"),
                     QStringLiteral("Letzte Seite")});
    EXPECT_EQ(viewer.PrintButton()->text(), QStringLiteral("Drucken"));
    // The page is already showing, so the new pattern must apply to the existing text without
    // turning a page.
    EXPECT_EQ(viewer.PageText(), QStringLiteral("1 von 4"));
    EXPECT_EQ(viewer.FirstButton()->toolTip(), QStringLiteral("Erste Seite"));
    EXPECT_EQ(viewer.LastButton()->toolTip(), QStringLiteral("Letzte Seite"));
    viewer.ShowLastPage();
    EXPECT_EQ(viewer.PageText(), QStringLiteral("4 von 4"));
    // The label is looked up by its object name, which ties this check to the name lblPage.
    EXPECT_EQ(viewer.findChild<QLabel*>(QStringLiteral("lblPage"))->text(), QStringLiteral("4 von 4"));
}

TEST_F(ViewerTest, PagesTurnByButtonsAndKeysWithinTheReport)
{
    EXPECT_EQ(viewer.PageCount(), 4);
    EXPECT_EQ(viewer.PageText(), QStringLiteral("1 of 4"));
    EXPECT_FALSE(viewer.PreviousButton()->isEnabled());
    EXPECT_TRUE(viewer.NextButton()->isEnabled());
    struct Step {
        std::function<void()> act;
        int page;
    };
    // The steps run in sequence, each from the page the previous one left. They include the ends:
    // Page Down on page 4 stays there, Previous on page 1 does nothing because the button is
    // disabled, and page 9 is cut back to 4.
    const Step steps[] = {
        {[&] { viewer.NextButton()->click(); }, 2},  {[&] { key(Qt::Key_PageDown); }, 3},
        {[&] { viewer.LastButton()->click(); }, 4},  {[&] { key(Qt::Key_PageDown); }, 4},
        {[&] { key(Qt::Key_PageUp); }, 3},           {[&] { key(Qt::Key_Home); }, 1},
        {[&] { viewer.PreviousButton()->click(); }, 1}, {[&] { key(Qt::Key_End); }, 4},
        {[&] { viewer.FirstButton()->click(); }, 1}, {[&] { viewer.ShowNthPage(3); }, 3},
        {[&] { viewer.ShowNthPage(9); }, 4},
    };
    int i = 0;
    for (const Step& s : steps) {
        // Adds the step's index to a failure message, since the steps have no names.
        SCOPED_TRACE(i++);
        s.act();
        EXPECT_EQ(viewer.CurrentPageNumber(), s.page);
        EXPECT_EQ(viewer.PageText(), QStringLiteral("%1 of 4").arg(s.page));
        // Next is disabled on the last page and First on the first, whichever way the page was
        // reached.
        EXPECT_EQ(viewer.NextButton()->isEnabled(), s.page < 4);
        EXPECT_EQ(viewer.FirstButton()->isEnabled(), s.page > 1);
    }
}

TEST_F(ViewerTest, OnlyTheShownPageIsRenderedAndKeptForLaterVisits)
{
    EXPECT_EQ(viewer.RenderCount(), 1);
    const QImage first = viewer.PageImage();
    viewer.ShowNextPage();
    EXPECT_EQ(viewer.RenderCount(), 2);
    EXPECT_NE(viewer.PageImage(), first) << "page 2 shows its own text";
    viewer.ShowFirstPage();
    EXPECT_EQ(viewer.RenderCount(), 2) << "page 1 comes from the cache";
    EXPECT_EQ(viewer.PageImage(), first);
    // The page image is the engine's page painted onto an image of the same size.
    QImage direct(first.size(), QImage::Format_RGB32);
    // The engine scales to the resolution of the device, so the image needs the same dots per
    // metre as well as the same size, or the text would land elsewhere.
    direct.setDotsPerMeterX(first.dotsPerMeterX());
    direct.setDotsPerMeterY(first.dotsPerMeterY());
    direct.fill(Qt::white);
    {
        QPainter p(&direct);
        // Smoothing changes edge pixels, so the hints matter for the exact comparison below.
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        doc->PaintPage(p, 0);
    }
    EXPECT_EQ(direct, first);
    // Two blank images would also be equal; this makes sure that something was painted.
    EXPECT_GT(ink(first), 0.0);
}

TEST_F(ViewerTest, ZoomScalesThePageAndRendersAgain)
{
    int zoomed = 0;
    QObject::connect(&viewer, &ReportViewer::ZoomLevelChanged, [&] { ++zoomed; });
    const QSize at100 = viewer.PageImage().size();
    viewer.Zoom(110);
    EXPECT_EQ(viewer.ZoomLevel(), 110);
    EXPECT_EQ(viewer.ZoomBox()->currentText(), QStringLiteral("110%"));
    // Page sizes are whole pixels, so the scaled width may be off by one from rounding.
    EXPECT_NEAR(viewer.PageImage().width(), at100.width() * 1.1, 1.0);
    EXPECT_NEAR(viewer.PageImage().height(), at100.height() * 1.1, 1.0);
    EXPECT_EQ(viewer.RenderCount(), 2);

    // Ctrl+wheel zooms by ten; a wheel without Ctrl does not.
    auto wheel = [&](int delta, Qt::KeyboardModifiers mods) {
        // The angle delta is in eighths of a degree, and 120 is one notch of a common wheel. The
        // pixel delta stays empty.
        QWheelEvent e(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, delta), Qt::NoButton, mods,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(&viewer, &e);
    };
    wheel(120, Qt::ControlModifier);
    EXPECT_EQ(viewer.ZoomLevel(), 120);
    // Two notches in one event go from 120 to 100, a step of ten for each notch.
    wheel(-240, Qt::ControlModifier);
    EXPECT_EQ(viewer.ZoomLevel(), 100);
    wheel(120, Qt::NoModifier);
    EXPECT_EQ(viewer.ZoomLevel(), 100);
    // The three changes are the call to Zoom(110) and the two wheel events with Ctrl. The double
    // notch counts once, and the wheel without Ctrl sends no signal.
    EXPECT_EQ(zoomed, 3);
    viewer.Zoom(1000);
    // Zoom limits its argument, so 1000 becomes 400 and the image is four times its size at 100.
    EXPECT_EQ(viewer.ZoomLevel(), 400);
    EXPECT_NEAR(viewer.PageImage().width(), at100.width() * 4, 2.0);
    EXPECT_NEAR(viewer.PageImage().height(), at100.height() * 4, 2.0);
}

TEST_F(ViewerTest, PrintButtonOnlyAsksItsHandler)
{
    int asked = 0;
    bool seen = false;
    // The flag is passed by reference and the handler runs directly within the click. It copies
    // the incoming value before it clears the flag, so the check below sees what the viewer sent.
    QObject::connect(&viewer, &ReportViewer::PrintButtonClicked, [&](bool& useDefault) {
        ++asked;
        seen = useDefault;
        useDefault = false;
    });
    viewer.PrintButton()->click();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(seen) << "the flag comes in set";
}

TEST(ReportViewer, WithoutReportShowsNothing)
{
    ReportViewer viewer;
    // Calling ViewReport without a source is allowed and leaves page number and count at 0.
    viewer.ViewReport();
    EXPECT_EQ(viewer.PageCount(), 0);
    EXPECT_EQ(viewer.CurrentPageNumber(), 0);
    EXPECT_EQ(viewer.PageText(), QStringLiteral("0 of 0"));
    EXPECT_FALSE(viewer.PrintButton()->isEnabled());
    EXPECT_FALSE(viewer.NextButton()->isEnabled());
    // Turning the page must also do nothing here, and no rendering may have taken place.
    viewer.ShowNextPage();
    EXPECT_EQ(viewer.RenderCount(), 0);
}

} // namespace
