/*
 * Checks the helper object that serves a form, the form's header and a flat push button. ZqForm
 * attaches to a host window: it titles and words message boxes, traces the window's life, applies
 * a font to the child controls and sets the help context when the window loads. Its messages reach
 * a scripted answerer, so no box waits for a user and the tests read back what was asked. Most
 * tests set up a language table before the helper, whose texts may come from it. The header and
 * button tests use a plain window and check pixel positions and mouse events.
 */
#include "WidgetTestSupport.h"

#include "ScriptedAnswerer.h"

#include "controls/widgets/Twips.h"
#include "controls/widgets/ZqForm.h"
#include "controls/widgets/ZqFormHeader.h"
#include "controls/widgets/ZqLabel.h"
#include "controls/widgets/ZqLine.h"
#include "controls/widgets/ZqSimpleButton.h"

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QLabel>
#include <QSignalSpy>

using namespace widgettest;

namespace {

struct FormFixture : ::testing::Test {
    FormFixture()
    {
        // The object name begins each trace line, and the blanks around the window title show that
        // message titles trim it.
        host.setObjectName(QStringLiteral("frmFreight"));
        host.setWindowTitle(QStringLiteral("  Freight Charges  "));
    }
    TraceRecorder traces; // before the form helper: it traces on creation
    QWidget host;
    // Keeps each message in `asked` with its title, prompt, style and owner, and replies from
    // `answers`.
    ldxtest::ScriptedAnswerer answers;
};

struct TitleCase {
    const char* appName; // nullptr: no row
    const char* title;
    const char* expected;
};

// A blank title is built from the application name and the window title, or from the window title
// alone when the table has no name. A title with any text is used as it stands, blanks included.
TEST_F(FormFixture, MessageTitles)
{
    const TitleCase cases[] = {
        {"QLA-LDX", "   ", "QLA-LDX - [Freight Charges]"},
        {nullptr, "", "Freight Charges"},
        {"QLA-LDX", " Own title ", " Own title "},
    };
    for (const TitleCase& c : cases) {
        std::vector<std::pair<QString, QString>> rows;
        if (c.appName)
            rows.push_back({QStringLiteral("LitAppNameLong"), QLatin1String(c.appName)});
        LanguageTable table(rows);
        ZqForm form(&host);
        // MsgBoxZq takes the prompt by reference and may add to it, so a variable is needed here.
        QString prompt = QStringLiteral("Hello");
        form.MsgBoxZq(prompt, 0, QLatin1String(c.title));
        ASSERT_FALSE(answers.asked.empty());
        EXPECT_EQ(answers.asked.back().title, QLatin1String(c.expected));
        EXPECT_EQ(answers.asked.back().owner, &host);
    }
}

struct SuffixCase {
    int errNo;
    const char* desc;
    const char* suffix;
};

TEST_F(FormFixture, ErrorSuffixes)
{
    // Error 0 shows the description alone, and any other number is shown with or without one. A
    // description of blanks counts as none, but the blanks around a word are kept. 0x80040000 is
    // negative as a 32-bit int, hence -2147221504.
    const SuffixCase cases[] = {
        {0, "Locked", "\r\n\r\nLocked"},
        {5, "", "\r\n\r\nError '5'"},
        {5, " word ", "\r\n\r\nError '5' :  word "},
        {0, "   ", ""},
        {0, "", ""},
        // The system's own errors are negative: they are shown, not hidden.
        {int(0x80040000u), "Bad", "\r\n\r\nError '-2147221504' : Bad"},
        {-1, "", "\r\n\r\nError '-1'"},
    };
    LanguageTable table({});
    ZqForm form(&host);
    for (const SuffixCase& c : cases) {
        // The suffix is added to the caller's string, so a fresh prompt is needed in each round or
        // the suffixes would pile up.
        QString prompt = QStringLiteral("Unable to save.");
        form.MsgBoxZq(prompt, 48, QString(), c.errNo, QLatin1String(c.desc));
        EXPECT_EQ(prompt, QStringLiteral("Unable to save.") + QLatin1String(c.suffix)) << c.errNo;
        EXPECT_EQ(answers.asked.back().prompt, prompt);
    }
}

TEST_F(FormFixture, TraceLines)
{
    LanguageTable table({});
    {
        // The block ends the helper before the lines are compared, so anything traced as it goes
        // away would show up as an extra line.
        ZqForm form(&host);
        host.show();
        // The line break is traced as ::, which keeps one message on one line of the trace.
        QString prompt = QStringLiteral("Line one\r\nLine two");
        form.MsgBoxZq(prompt, 0, QStringLiteral("T"));
        host.close();
    }
    const std::vector<QString> expected = {
        QStringLiteral("frmFreight\tControls Initialising"),
        QStringLiteral("frmFreight\tForm_Load"),
        QStringLiteral("frmFreight\tMsgBox\t\"T\"\t\"Line one::Line two\""),
        QStringLiteral("frmFreight\tForm_QueryUnload\t(C=0 UM=1)"),
        QStringLiteral("frmFreight\tForm_Unload     \t(C=0)"),
    };
    // The whole list is compared, so the order counts as well: creation, load, message, the
    // question before closing, and the unload.
    EXPECT_EQ(traces.lines, expected);
}

TEST_F(FormFixture, StandardMessages)
{
    LanguageTable table({});
    ZqForm form(&host);
    // The answers are used up in order, and Yes, No and Cancel come back as 6, 7 and 2.
    answers.answers = {MessageRoutine::Yes, MessageRoutine::No, MessageRoutine::Cancel};
    EXPECT_EQ(form.MsgBoxZqStd(ZqMsg_SaveChanges), 6);
    EXPECT_EQ(form.MsgBoxZqStd(ZqMsg_SaveChanges), 7);
    EXPECT_EQ(form.MsgBoxZqStd(ZqMsg_SaveChanges), 2);
    EXPECT_EQ(answers.asked[0].style, 51);
    EXPECT_EQ(answers.asked[0].prompt, QStringLiteral("Do you want to save these changes?"));

    form.MsgBoxZqStd(ZqMsg_Fail_List, QStringLiteral("customer"));
    EXPECT_EQ(answers.asked.back().prompt, QStringLiteral("Unable to display customer list."));
    EXPECT_EQ(answers.asked.back().style, 48);
    form.MsgBoxZqStd(ZqMsg_Fail_Update);
    // The name given by the caller replaces %1 in the standard text; without a name the
    // placeholder stays visible.
    EXPECT_EQ(answers.asked.back().prompt, QStringLiteral("Unable to update %1."));
    form.MsgBoxZqStd(ZqMsg_CancelConfirm, QStringLiteral("ignored"));
    EXPECT_EQ(answers.asked.back().style, 52);
    form.MsgBoxZqStd(ZqMsg_ChangedItemDeletedElsewhere);
    EXPECT_EQ(answers.asked.back().prompt, QStringLiteral("Another user has deleted this item whilst you were editing "
                                                          "it!\r\n\r\nYour changes have been discarded."));
    form.MsgBoxZqStd(ZqMsg_NoDataEntered, {}, {}, 7, QStringLiteral("x"));
    // This message adds no text of its own, so the prompt consists of the error suffix alone.
    EXPECT_EQ(answers.asked.back().prompt, QStringLiteral("\r\n\r\nError '7' : x"));
    EXPECT_EQ(answers.asked.back().style, 0);
}

TEST_F(FormFixture, ApplyFontTouchesOnlyDefaultFaces)
{
    LanguageTable table({});
    auto* arial = new QLabel(&host);
    arial->setFont(QFont(QStringLiteral("Arial"), 8));
    auto* sans = new QLabel(&host);
    // The upper case spelling checks that default faces are recognised whatever their case. Arial
    // above is not among them and has to stay.
    sans->setFont(QFont(QStringLiteral("MS SANS SERIF"), 8));
    auto* bold = new QLabel(&host);
    QFont b(QStringLiteral("Tahoma"), 8);
    b.setBold(true);
    bold->setFont(b);
    auto* skipped = new QLabel(&host);
    skipped->setFont(QFont(QStringLiteral("Tahoma"), 8));

    ZqForm form(&host);
    QFont target(QStringLiteral("DejaVu Sans"), 10);
    form.setFontToApply(target);
    QObject::connect(&form, &ZqForm::ApplyFontToObject, [&](QObject*& obj, bool& apply, bool&, bool&) {
        // The handler is asked about a control before it is changed, and clearing `apply` leaves
        // that control out.
        if (obj == skipped)
            apply = false;
    });
    form.ApplyFont();
    EXPECT_EQ(arial->font().family(), QStringLiteral("Arial"));
    EXPECT_EQ(sans->font().family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(sans->font().pointSizeF(), 8.0); // the size only with AutoApplyFontSize
    EXPECT_EQ(bold->font().family(), QStringLiteral("DejaVu Sans"));
    // Only the family is replaced, so bold type stays bold.
    EXPECT_TRUE(bold->font().bold());
    EXPECT_EQ(skipped->font().family(), QStringLiteral("Tahoma"));

    // A face set once is no default face any more; fresh controls get the size too.
    auto* sized = new QLabel(&host);
    sized->setFont(QFont(QStringLiteral("Segoe UI"), 8));
    form.setAutoApplyFontSize(true);
    form.ApplyFont();
    EXPECT_EQ(sized->font().family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(sized->font().pointSizeF(), 10.0);
    // The first call gave this label the new face, so the second passes it by and its size stays
    // at 8.
    EXPECT_EQ(sans->font().pointSizeF(), 8.0);
}

TEST_F(FormFixture, HelpContextFollowsAtLoad)
{
    LanguageTable table({});
    ZqForm form(&host, {{"FunctionId", 1}, {"AutoApplyFont", true}});
    form.setFunctionId(hftLogin);
    // Setting the function does not touch the host yet; the property appears when the window is
    // shown.
    EXPECT_FALSE(host.property("HelpContextID").isValid());
    host.show();
    EXPECT_EQ(host.property("HelpContextID").toInt(), 1);
    EXPECT_EQ(form.WriteProperties().value("AutoApplyFont").toBool(), true);
}

TEST(ZqFormHeader, CaptionsAndLayout)
{
    QWidget window;
    auto* h = new ZqFormHeader(&window);
    window.show();
    h->setCaptionLeft(QStringLiteral("  Fish & Chips  "));
    EXPECT_EQ(h->CaptionLeft(), QStringLiteral("  Fish & Chips  "));
    // The label gets the trimmed text with the ampersand doubled, so that it is drawn and not
    // taken as a shortcut mark. CaptionLeft() still returns the text as it was set.
    EXPECT_EQ(h->lblHeader(0)->Caption(), QStringLiteral("Fish && Chips"));
    EXPECT_EQ(h->height(), 57);
    EXPECT_EQ(h->lblHeader(0)->x(), 8);
    const int S = h->zqlnSpacer()->height();
    EXPECT_EQ(S, 8);
    // The separator is one pixel high and sits right above the spacer at the bottom: 57 - 1 - 8 =
    // 48.
    EXPECT_EQ(h->zqlnSep(0)->y(), 57 - 1 - S);
    // Without buttons the right caption ends 8 pixels before the edge.
    EXPECT_EQ(h->lblHeader(1)->x() + h->lblHeader(1)->width(), h->width() - 8);
    h->setCloseButton(true);
    h->resize(h->width(), h->height());
    // A resize to the current size changes nothing, so the header is also made one pixel wider to
    // have it laid out with the button in place.
    h->resize(h->width() + 1, h->height());
    EXPECT_EQ(h->zqsbClose()->x(), h->width() - h->zqsbClose()->width() - 1);
    // The right caption now ends 12 pixels before the close button instead of 8 before the edge.
    EXPECT_EQ(h->lblHeader(1)->x() + h->lblHeader(1)->width(), h->zqsbClose()->x() - 4 - 8);

    h->setIncludesSpacer(false);
    // Without the spacer the header shrinks from 57 to 49 pixels, and the separator moves to its
    // last row, 48.
    EXPECT_EQ(h->height(), 57 - S);
    EXPECT_EQ(h->zqlnSep(0)->y(), h->height() - 1);
    EXPECT_EQ(h->lblHeader(0)->y(), (h->height() - 1 - h->lblHeader(0)->height()) / 2);
    h->setIncludesSpacer(true);
    EXPECT_EQ(h->height(), 57);

    h->zqlnSep(0)->setLineStyle(LS_Horizontal);
    h->resize(h->width(), h->height() + 1);
    // In this style the line has a height of its own, which takes the place of the single pixel in
    // the sum.
    EXPECT_EQ(h->zqlnSep(0)->y(), h->height() - h->zqlnSep(0)->height() - S);

    const QVariantMap saved = h->WriteProperties();
    EXPECT_TRUE(saved.contains("Font"));
    EXPECT_EQ(saved.value("CloseButton").toBool(), true);
    EXPECT_FALSE(saved.contains("CaptionRight"));
}

TEST(ZqSimpleButton, PressDragAndRelease)
{
    QWidget window;
    auto* b = new ZqSimpleButton(&window);
    b->resize(96, 30);
    window.show();
    QSignalSpy clicks(b, &ZqSimpleButton::Click);
    QSignalSpy ups(b, &ZqSimpleButton::MouseUp);
    QSignalSpy downs(b, &ZqSimpleButton::MouseDown);

    press(b, {10, 10});
    EXPECT_TRUE(b->isPressedLook());
    move(b, {200, 10}, Qt::LeftButton);
    // While the left button is held the pushed look follows the pointer, going when it leaves and
    // returning when it comes back.
    EXPECT_FALSE(b->isPressedLook());
    move(b, {10, 10}, Qt::LeftButton);
    EXPECT_TRUE(b->isPressedLook());
    move(b, {200, 10}, Qt::LeftButton);
    release(b, {200, 10});
    // Letting go outside raises MouseUp but no Click, which is how a user backs out of a press.
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_EQ(ups.count(), 1);

    press(b, {10, 10});
    // The last pixel of a 96 by 30 button is (95, 29), so this point is one step beyond it and
    // still counts.
    release(b, {96, 30}); // the right and bottom edges count as over
    EXPECT_EQ(clicks.count(), 1);

    press(b, {10, 10}, Qt::RightButton);
    EXPECT_FALSE(b->isPressedLook());
    release(b, {10, 10}, Qt::RightButton);
    EXPECT_EQ(downs.count(), 3);
    // The right button raises MouseDown and nothing more: three presses so far, but two releases
    // reported.
    EXPECT_EQ(ups.count(), 2);
    EXPECT_EQ(clicks.count(), 1);

    mouse(b, QEvent::MouseButtonDblClick, {10, 10}); // the second click of a double click
    // The double click event counts as a click by itself, with no release after it, so two quick
    // clicks give two Click signals.
    EXPECT_EQ(clicks.count(), 2);
    EXPECT_FALSE(b->isPressedLook());

    // A container ends the press: nothing follows it, the pushed look stays.
    press(b, {10, 10});
    b->ReleaseMouseCapture();
    release(b, {10, 10});
    EXPECT_EQ(clicks.count(), 2);
    EXPECT_EQ(ups.count(), 2);
    EXPECT_TRUE(b->isPressedLook());

    // The corner caption has a 13 pixel square at the bottom right, starting at (83, 17) here.
    EXPECT_EQ(b->cornerCaptionRect(), QRect(96 - 13, 30 - 13, 13, 13));
    b->setCaption(QStringLiteral("Kept"));
    ZqSimpleButton loaded;
    loaded.ReadProperties(b->WriteProperties());
    EXPECT_EQ(loaded.Caption(), QStringLiteral("Kept"));
}

} // namespace
