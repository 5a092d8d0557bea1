/*
 * Exercises the clsPublic object and the modPublic functions around it: the stacked mouse pointer,
 * regional formats, text measuring, the required-field check, message boxes, the host link and the
 * enabling of controls. Small widgets with named properties take the place of the real controls,
 * and two plain objects record what arrives at a form helper and at the host window. The shared
 * public object, the override cursor, the default locale, the application name and the stored host
 * pointers are global state. The tests therefore create their own clsPublic, use scoped locale
 * guards and detach a host before it goes out of scope. Message boxes are answered and recorded by
 * a scripted answerer, so no dialog waits for a user.
 */
#include "ScriptedAnswerer.h"

#include "services/clsLanguage.h"
#include "services/clsPublic.h"
#include "services/clsZqUser.h"
#include "services/modPublic.h"
#include "services/modSharedInstances.h"

#include "LocaleGuard.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMdiArea>

// Stand-ins for the library's controls, with the members the helpers read
// by name (class names as the controls have them).
class ZqNumber : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QVariant Value MEMBER value)
    Q_PROPERTY(bool ReadOnly MEMBER readOnly)
public:
    // Kept as a QVariant so that zero, a typed null and an invalid value stay distinct; the
    // required-field check accepts the first and reports the other two.
    QVariant value;
    bool readOnly = false;
};

class ZqDropdown : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QVariant BoundValue MEMBER boundValue)
public:
    QVariant boundValue;
};

class ZqLabel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString Caption MEMBER caption)
public:
    QString caption;
};

class TDBDate : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QVariant Value MEMBER value)
    Q_PROPERTY(QString Format MEMBER format)
    Q_PROPERTY(QString DisplayFormat MEMBER displayFormat)
    Q_PROPERTY(uint BackColor MEMBER backColor)
    Q_PROPERTY(uint ForeColor MEMBER foreColor)
    Q_PROPERTY(bool ReadOnly MEMBER readOnly)
public:
    QVariant value;
    QString format, displayFormat;
    // Unsigned, because the colours written by EnableControl have the top bit set (0x8000000F, for
    // instance) and do not fit a positive int.
    uint backColor = 0, foreColor = 0;
    bool readOnly = false;
};

// The program's product-code entry control.
class LDXProdCode : public QLineEdit {
    Q_OBJECT
};

// Acts as the form that shows the required-field message. It is handed over as a plain QObject, so
// its one method has to be reachable through the meta-object. Both lists grow together: entry n of
// each belongs to the same call.
class FormHelper : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE int MsgBoxZq(const QString& Prompt, int Buttons = 0, const QString& Title = {}, int ErrNo = 0,
                             const QString& ErrDesc = {})
    {
        Q_UNUSED(Title);
        Q_UNUSED(ErrNo);
        Q_UNUSED(ErrDesc);
        prompts << Prompt;
        buttons << Buttons;
        // The same answer whatever buttons were asked for; the tests look at the recorded prompt
        // and buttons, not at the reply.
        return 1;
    }
    QStringList prompts;
    QList<int> buttons;
};

// Plays two host roles: the screen object, whose MousePointer property follows the busy state, and
// the main window, which receives trace lines.
class HostWindow : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int MousePointer MEMBER mousePointer)
public:
    Q_INVOKABLE void TraceFromZqControls2(const QString& TraceString, float TimeTaken)
    {
        // Throws before anything is recorded, so a failed trace leaves the list at its old length,
        // which the host test counts on.
        if (fail)
            throw std::runtime_error("trace file gone");
        // The time is widened from float to double for formatting. Quarter values such as 0.25 are
        // exact in binary and print without stray digits.
        lines << QStringLiteral("%1|%2").arg(TraceString).arg(double(TimeTaken));
    }
    QStringList lines;
    bool fail = false;
    int mousePointer = 0;
};

class TestUser : public clsZqUser {
public:
    QVariant UserId() const override { return 42; }
};

namespace {

using ldxtest::LocaleGuard;

// Opens an arrow-hourglass (13) and an hourglass (11) on top of it, then closes them one by one.
// Each mpNormal uncovers the state below, so the value goes 11, 13, 0, and the Qt override cursor
// changes with it and is gone at the end.
TEST(PublicPointer, NestedBusyStates)
{
    clsPublic pub;
    // Constructing the object is enough to register it as the shared one; no other call is made
    // first.
    EXPECT_EQ(GetSharedPublic(), &pub);
    pub.SetMousePointer(mpArrowHourglass);
    pub.SetMousePointer(mpHourglass);
    EXPECT_EQ(pub.MousePointer(), 11);
    // A fatal assertion, because the next line dereferences the cursor pointer.
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    pub.SetMousePointer(mpNormal);
    EXPECT_EQ(pub.MousePointer(), 13);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
    pub.SetMousePointer(mpNormal);
    EXPECT_EQ(pub.MousePointer(), 0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    pub.SetMousePointer(mpNormal); // nothing open: stays default
    EXPECT_EQ(pub.MousePointer(), 0);
    // A surplus mpNormal must not push the depth below zero, or the next busy state would open at
    // the wrong level.
    EXPECT_EQ(pub.MousePointerDepth(), 0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(PublicPointer, SevenLevelsAndRestoreWithZero)
{
    clsPublic pub;
    // Even steps open 13 and odd steps 11, so neighbouring levels differ and seven real levels are
    // stacked.
    for (int i = 0; i < 7; ++i)
        pub.SetMousePointer(i % 2 ? mpHourglass : mpArrowHourglass);
    EXPECT_EQ(pub.MousePointerSlots(), 7);
    for (int i = 0; i < 7; ++i)
        pub.SetMousePointer(mpNormal);
    EXPECT_EQ(pub.MousePointer(), 0);
    // The slot storage grew to seven for the deep nesting and falls back to five once the levels
    // are closed, not to zero.
    EXPECT_EQ(pub.MousePointerSlots(), 5);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // Callers that restore with 0 close one level and never open one.
    pub.SetMousePointer(mpHourglass);
    pub.SetMousePointer(0);
    EXPECT_EQ(pub.MousePointerDepth(), 0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // One more 0 with nothing open; depth and pointer both stay at 0.
    pub.SetMousePointer(0);
    EXPECT_EQ(pub.MousePointerDepth(), 0);
    EXPECT_EQ(pub.MousePointer(), 0);
}

TEST(PublicPointer, HostScreenFollows)
{
    clsPublic pub;
    HostWindow screen;
    // The screen is the second argument; the empty first argument means no user is supplied.
    pub.InitZqControls({}, &screen);
    pub.SetMousePointer(mpHourglass);
    EXPECT_EQ(screen.mousePointer, 11);
    pub.SetMousePointer(mpNormal);
    EXPECT_EQ(screen.mousePointer, 0);
    // Detaches while the screen still exists. It is declared after pub and is therefore destroyed
    // before it.
    pub.UninitQLAInvControls();
}

TEST(PublicRegional, FromAFixedLocale)
{
    clsPublic pub;
    struct Case {
        const char* locale;
        QString shortDate, withCentury, number;
    };
    // The table pairs a locale with the two- and four-digit-year formats and with the local form
    // of "#,##0.00". German and Dutch swap the two separators, giving "#.##0,00", while both
    // English locales keep the pattern as it is.
    const std::vector<Case> cases = {
        {"de_DE", "dd.mm.yy", "dd.mm.yyyy", "#.##0,00"},
        {"en_US", "mm/dd/yy", "mm/dd/yyyy", "#,##0.00"},
        {"en_GB", "dd/mm/yy", "dd/mm/yyyy", "#,##0.00"},
        {"nl_NL", "dd-mm-yy", "dd-mm-yyyy", "#.##0,00"},
    };
    for (const auto& c : cases) {
        // Scoped to one pass, so each locale is undone before the next row sets its own.
        LocaleGuard guard(c.locale);
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(pub.GetShortDateFormat(), c.shortDate);
        EXPECT_EQ(pub.GetShortDateFormat(sdfWithCentury), c.withCentury);
        // The date part uses lower-case mm for the month, and the appended time uses mm for
        // minutes after HH. For de_DE the whole is "dd.mm.yy HH:mm".
        EXPECT_EQ(pub.GetShortDateTimeFormat(), c.shortDate + " HH:mm");
        EXPECT_EQ(pub.GetRegionalNumberFormat("#,##0.00"), c.number);
    }
    // Lives to the end of the test, so all the settings below are read under the German locale.
    LocaleGuard german("de_DE");
    EXPECT_EQ(pub.GetRegionalSetting(LOCALE_SDECIMAL), ",");
    EXPECT_EQ(pub.GetRegionalSetting(LOCALE_STHOUSAND), ".");
    EXPECT_EQ(pub.GetRegionalSetting(LOCALE_ILANGUAGE), "0407");
    EXPECT_EQ(pub.GetRegionalSetting(LOCALE_INEGNUMBER), "1");
    // A setting code that is not known returns the caller's default instead of an empty text.
    EXPECT_EQ(pub.GetRegionalSetting(999, "dflt"), "dflt");
}

TEST(PublicRegional, ShortDatePatternRules)
{
    // The format follows the pattern's first letter and separator.
    struct Case {
        const char* locale;
        QString expected;
    };
    // Patterns from the locale; "yyyy-MM-dd" (Swedish) starts with the year.
    const std::vector<Case> cases = {{"sv_SE", "yy-mm-dd"}, {"fr_FR", "dd/mm/yy"}};
    clsPublic pub;
    for (const auto& c : cases) {
        LocaleGuard guard(c.locale);
        EXPECT_EQ(pub.GetShortDateFormat(), c.expected) << c.locale;
    }
}

TEST(PublicHelpers, WordsCaptionsFontsVersion)
{
    clsPublic pub;
    // Both halves are signed 16-bit values: the upper half of -1 is 0xFFFF, which reads as -1 and
    // not 65535.
    EXPECT_EQ(pub.HiWord(-1), -1);
    // 98304 is 0x18000. Its lower half 0x8000 reads as -32768, and its upper half is 1.
    EXPECT_EQ(pub.LoWord(98304), -32768);
    EXPECT_EQ(pub.HiWord(98304), 1);
    EXPECT_EQ(pub.LoWord(0x12345678), 0x5678);
    EXPECT_EQ(pub.RemColon("Name:"), "Name");
    // One trailing colon is removed per call, so a doubled colon keeps its first.
    EXPECT_EQ(pub.RemColon("Name::"), "Name:");
    EXPECT_EQ(pub.RemColon("Name"), "Name");

    // Held as a reference: a second call must hand out the same object, not a copy.
    QFont& font = pub.GetDefaultFont();
    EXPECT_EQ(font.pointSize(), 9);
    EXPECT_EQ(&pub.GetDefaultFont(), &font);
    // The new font is built from the old family before the setter runs, so reading through the
    // reference is finished by the time the stored font changes.
    pub.SetDefaultFont(QFont(font.family(), 12));
    EXPECT_EQ(pub.GetDefaultFont().pointSize(), 12);
    EXPECT_EQ(pub.WindowsVersionRelative(), wvWindows7);
    // Two dots mean a version text of three parts.
    EXPECT_TRUE(pub.GetWindowsVersion().count('.') == 2);
}

TEST(PublicHelpers, TextMeasuring)
{
    clsPublic pub;
    const QFont font = pub.GetDefaultFont();
    const QFontMetrics fm(font);
    // Widths come back as pixels times 15, so a text 30 pixels wide measures 450.
    EXPECT_EQ(pub.GetTextWidth(font, "Hello"), fm.horizontalAdvance("Hello") * 15);
    int w = 0, h = 0;
    pub.CalcTextSize("Hello", w, h, false, font);
    EXPECT_EQ(w % 15, 0);
    // Allows the measured width to be one pixel (15 units) below the font's advance, since the two
    // measurements need not round alike.
    EXPECT_GE(w, fm.horizontalAdvance("Hello") * 15 - 15);
    EXPECT_EQ(h, fm.height() * 15);
    const QString longText = "one two three four five six seven eight nine ten";
    // The width goes in as the wrapping limit, in the same 15-per-pixel units, and the height
    // comes out. The limit is the width of three words, so the ten words need several lines.
    int ww = fm.horizontalAdvance("one two three") * 15, wh = 0;
    pub.CalcTextSize(longText, ww, wh, true, font);
    EXPECT_GT(wh, fm.height() * 15); // wrapped over several lines

    // Six characters one pixel too wide keep five and get "...".
    const QString six = "abcdef";
    EXPECT_EQ(modPublic::FitTextWithEllipsis(font, six, fm.horizontalAdvance(six) - 1), "abcde...");
    const QString longer = "abcdefghijklmnop";
    // This function takes its width in pixels, without the factor 15. The limit is inclusive: a
    // text with dots that is exactly as wide as the limit is accepted.
    EXPECT_EQ(modPublic::FitTextWithEllipsis(font, longer, fm.horizontalAdvance("abcdefgh...")), "abcdefgh...");
    EXPECT_EQ(modPublic::FitTextWithEllipsis(font, six, fm.horizontalAdvance(six)), six);
    // Five characters are the floor: a text that short is returned whole even when one pixel is
    // available.
    EXPECT_EQ(modPublic::FitTextWithEllipsis(font, "abcde", 1), "abcde");
    // A longer text keeps its first five characters plus the dots, so the result may be wider than
    // the limit.
    EXPECT_EQ(modPublic::FitTextWithEllipsis(font, "abcdefghij", 1), "abcde...");
}

// Common ground for the required-field tests: a loaded English language file, the public object,
// and an answerer that records each message box that the library itself shows.
class FieldMissingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before any message appears, because the title of the library's message box begins
        // with this name.
        QApplication::setApplicationDisplayName("QLA-LDX");
        // The expected prompts ("... is required") are the English texts, so the language has to
        // be loaded first.
        language.LanguageInitialise(langEnglish, DefaultLanguageFile());
    }
    clsLanguage language;
    clsPublic pub;
    ldxtest::ScriptedAnswerer answers;
};

TEST_F(FieldMissingTest, ValuesByControlType)
{
    // The window owns the controls created with new and deletes them when it goes out of scope.
    QWidget window;
    auto* text = new QLineEdit(&window);
    auto* number = new ZqNumber;
    // ZqNumber has no constructor that takes a parent, so ownership is set in a second step.
    number->setParent(&window);
    auto* dropdown = new ZqDropdown;
    dropdown->setParent(&window);
    auto* date = new TDBDate;
    date->setParent(&window);
    auto* check = new QCheckBox(&window);
    FormHelper form;

    // One row of the table: set prepares the control just before the check. The rows share their
    // controls, so a value set by one row stays until another replaces it.
    struct Case {
        const char* name;
        std::function<void()> set;
        QWidget* control;
        bool missing;
    };
    // Missing means a null or invalid value, or a text of blanks alone. A zero and " x " count as
    // filled in. A check box belongs to no supported type and is reported as missing whatever its
    // state.
    const std::vector<Case> cases = {
        {"number_zero", [&] { number->value = 0; }, number, false},
        {"number_null", [&] { number->value = QVariant(QMetaType::fromType<double>()); }, number, true},
        {"number_empty", [&] { number->value = QVariant(); }, number, true},
        {"text_blanks", [&] { text->setText("   "); }, text, true},
        {"text_value", [&] { text->setText(" x "); }, text, false},
        {"dropdown_null", [&] { dropdown->boundValue = QVariant(QMetaType::fromType<QString>()); }, dropdown, true},
        {"dropdown_value", [&] { dropdown->boundValue = "1000001"; }, dropdown, false},
        {"date_value", [&] { date->value = QDate(2026, 1, 2); }, date, false},
        {"other_type", [] {}, check, true},
    };
    for (const auto& c : cases) {
        c.set();
        EXPECT_EQ(pub.FieldMissing(c.control, QString("Field:"), &form), c.missing) << c.name;
    }
    EXPECT_TRUE(answers.asked.empty()); // all through the form helper
    // One prompt for each missing row: two number rows, the blank text, the null dropdown and the
    // check box. The four filled rows show nothing.
    ASSERT_EQ(form.prompts.size(), 5);
    // The colon of the caption "Field:" is dropped before the sentence is built.
    EXPECT_EQ(form.prompts[0], "Field is required");
    EXPECT_EQ(form.buttons[0], 48);
}

TEST_F(FieldMissingTest, CaptionsFallbackAndFocus)
{
    QWidget window;
    auto* text = new QLineEdit(&window);
    QLabel label("Customer:");
    ZqLabel zqLabel;
    // The caption is read by property name here, and from the label's text for a QLabel. Two
    // colons show that one survives into the message.
    zqLabel.caption = "Warehouse::";

    // Without a form helper the library's message box shows it.
    EXPECT_TRUE(pub.FieldMissing(text, &label));
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_EQ(answers.asked[0].prompt, "Customer is required");
    EXPECT_EQ(answers.asked[0].style, 48);
    // Compared by its beginning, because the title can also carry the caption of the active
    // window.
    EXPECT_TRUE(answers.asked[0].title.startsWith("QLA-LDX"));

    QObject notAForm; // has no MsgBoxZq: falls back too
    EXPECT_TRUE(pub.FieldMissing(text, &zqLabel, &notAForm));
    ASSERT_EQ(answers.asked.size(), 2u);
    EXPECT_EQ(answers.asked[1].prompt, "Warehouse: is required");

    // The program's product-code control counts as a text field.
    auto* code = new LDXProdCode;
    code->setParent(&window);
    code->setText("P1");
    EXPECT_FALSE(pub.FieldMissing(code, QString("Code")));
    code->setText(" ");
    EXPECT_TRUE(pub.FieldMissing(code, QString("Code")));
    // A null control is reported as missing, with a message, instead of being dereferenced.
    EXPECT_TRUE(pub.FieldMissing(nullptr, QString("x")));
    // Four in all: the two captions above, the blank product code and the null control. The code
    // "P1" added none.
    EXPECT_EQ(answers.asked.size(), 4u);
}

TEST_F(FieldMissingTest, FocusGoesToAnEnabledControl)
{
    QWidget window;
    auto* text = new QLineEdit(&window);
    auto* other = new QLineEdit(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    other->setFocus();
    // Some test platforms give no keyboard focus; the checks below would then say nothing about
    // FieldMissing.
    if (QApplication::focusWidget() != other)
        GTEST_SKIP() << "no keyboard focus on this platform";
    EXPECT_TRUE(pub.FieldMissing(text, QString("Code")));
    EXPECT_EQ(QApplication::focusWidget(), text);
    other->setFocus();
    text->setEnabled(false);
    EXPECT_TRUE(pub.FieldMissing(text, QString("Code")));
    // A disabled widget cannot take the focus, so it stays where it was, although the field is
    // still reported as missing.
    EXPECT_EQ(QApplication::focusWidget(), other);
}

TEST(PublicHost, InitTraceAndUninit)
{
    clsPublic pub;
    HostWindow host;
    auto user = std::make_shared<TestUser>();
    // The arguments are the user, the screen and the main window. Here the screen is left null.
    pub.InitZqControls(user, nullptr, &host);
    // Compares the shared pointers, so the very object passed in must be the one stored.
    EXPECT_EQ(modPublic::HostUser(), user);
    EXPECT_EQ(modPublic::HostUser()->UserId().toInt(), 42);
    modPublic::TraceToHost("Form Load", 0.25f);
    ASSERT_EQ(host.lines.size(), 1);
    EXPECT_EQ(host.lines[0], "Form Load|0.25");

    // Empty arguments keep what is stored; failures of the host are ignored.
    pub.InitZqControls();
    // A call without arguments does not clear the link; that takes UninitQLAInvControls.
    EXPECT_EQ(modPublic::HostMainWindow(), &host);
    host.fail = true;
    modPublic::TraceToHost("ignored", 0);
    // Still one line: the exception thrown by the host did not reach the caller, and nothing was
    // recorded.
    EXPECT_EQ(host.lines.size(), 1);
    QObject noTrace;
    // Replaces the host with an object that has no trace method; tracing to it has to pass
    // quietly.
    pub.InitZqControls({}, nullptr, &noTrace);
    modPublic::TraceToHost("ignored", 0);

    pub.UninitQLAInvControls();
    EXPECT_EQ(modPublic::HostUser(), nullptr);
    EXPECT_EQ(modPublic::HostMainWindow(), nullptr);
    // Tracing with no host stored is allowed and does nothing.
    modPublic::TraceToHost("nothing", 0);
}

TEST(PublicHelpers, DateControls)
{
    // Declared first, so the German format is already in force when the date controls are set up.
    LocaleGuard guard("de_DE");
    clsPublic pub;
    QWidget window;
    auto* date = new TDBDate;
    date->setParent(&window);
    auto* edit = new QDateEdit(&window);
    pub.InitDateControls(&window);
    EXPECT_EQ(date->format, "dd.mm.yy");
    EXPECT_EQ(date->displayFormat, "dd.mm.yy");
    // Qt date formats write the month as MM, because mm means minutes there. The same pattern is
    // therefore spelt differently for the two controls.
    EXPECT_EQ(edit->displayFormat(), "dd.MM.yy");
}

TEST(ModPublic, ShowMessageTitlesAndErrorPart)
{
    ldxtest::ScriptedAnswerer answers;
    QApplication::setApplicationDisplayName("QLA-LDX");
    struct Case {
        QString title;
        int errNo;
        QString errText, prompt, expectedTitle;
    };
    // A blank title falls back to the application name. A positive number adds "Error 'n'",
    // followed by " : " and the text if that is not blank. With a zero or negative number the text
    // stands alone, and a blank text adds nothing. Blanks decide whether a text is used but are
    // not trimmed from it: "  x " arrives unchanged.
    const std::vector<Case> cases = {
        {"", 0, "", "Hello", "QLA-LDX"},
        {"Mine", 0, "", "Hello", "Mine"},
        {"  ", 13, "Type mismatch", "Hello\r\n\r\nError '13' : Type mismatch", "QLA-LDX"},
        {"", 5, "", "Hello\r\n\r\nError '5'", "QLA-LDX"},
        {"", 0, "text", "Hello\r\n\r\ntext", "QLA-LDX"},
        {"", -3, "text", "Hello\r\n\r\ntext", "QLA-LDX"},
        {"", 0, "  ", "Hello", "QLA-LDX"},
        {"", 7, "  x ", "Hello\r\n\r\nError '7' :   x ", "QLA-LDX"},
    };
    for (const auto& c : cases) {
        answers.asked.clear();
        // The scripted reply is refilled for each row, and the log is cleared above, so each row
        // sees exactly its own message.
        answers.answers = {MessageRoutine::Yes};
        EXPECT_EQ(modPublic::ShowMessage("Hello", 4, c.title, c.errNo, c.errText), MessageRoutine::Yes);
        ASSERT_EQ(answers.asked.size(), 1u);
        EXPECT_EQ(answers.asked[0].prompt, c.prompt);
        EXPECT_EQ(answers.asked[0].title, c.expectedTitle);
        EXPECT_EQ(answers.asked[0].style, 4);
    }
}

TEST(ModPublic, ShowMessageActiveWindowTitle)
{
    ldxtest::ScriptedAnswerer answers;
    QApplication::setApplicationDisplayName("QLA-LDX");
    QWidget orders;
    // The object name, not the caption, decides whether the caption joins the title. The second
    // message uses the same window and caption under the name frmMDI and gets the plain
    // application name.
    orders.setObjectName("frmSalesOrders");
    orders.setWindowTitle("Sales Orders");
    orders.show();
    QApplication::setActiveWindow(&orders);
    // Without an active window there is no caption to add, so the test cannot run on such a
    // platform.
    if (QApplication::activeWindow() != &orders)
        GTEST_SKIP() << "no active window on this platform";
    modPublic::ShowMessage("x", 0);
    orders.setObjectName("frmMDI");
    modPublic::ShowMessage("x", 0);
    ASSERT_EQ(answers.asked.size(), 2u);
    EXPECT_EQ(answers.asked[0].title, "QLA-LDX - Sales Orders");
    EXPECT_EQ(answers.asked[1].title, "QLA-LDX");
}

TEST(ModPublic, EnableControlByType)
{
    QWidget window;
    auto* text = new QLineEdit(&window);
    auto* date = new TDBDate;
    date->setParent(&window);
    auto* number = new ZqNumber;
    number->setParent(&window);
    auto* check = new QCheckBox(&window);

    // Palette changes the text box receives.
    struct PaletteChanges : QObject {
        int n = 0;
        // Counts palette events and returns false, so the text box still receives them.
        bool eventFilter(QObject*, QEvent* e) override
        {
            n += e->type() == QEvent::PaletteChange;
            return false;
        }
    } changes;
    text->installEventFilter(&changes);
    const QPalette app = QApplication::palette();
    // The second argument enables, the third forces a real disable. Without force the box becomes
    // read-only, leaves the tab order and takes the button colours, but stays enabled.
    modPublic::EnableControl(text, false, false);
    EXPECT_TRUE(text->isReadOnly());
    EXPECT_TRUE(text->isEnabled());
    EXPECT_EQ(text->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(text->palette().color(QPalette::Base), app.color(QPalette::Button));
    EXPECT_EQ(text->palette().color(QPalette::Text), app.color(QPalette::ButtonText));
    EXPECT_EQ(changes.n, 1); // both colours in one change
    modPublic::EnableControl(text, false, false);
    // The count stays at 1: repeating the same state must not touch the palette, which would cause
    // needless repaints.
    EXPECT_EQ(changes.n, 1); // nothing to change
    modPublic::EnableControl(text, false, true);
    EXPECT_FALSE(text->isEnabled());
    EXPECT_EQ(text->focusPolicy(), Qt::NoFocus); // untouched with force disable
    // The disabled text colour is written into the Active group too, so it is the one used
    // whichever group the box is painted with.
    EXPECT_EQ(text->palette().color(QPalette::Active, QPalette::Text), app.color(QPalette::Disabled, QPalette::Text));
    modPublic::EnableControl(text, true, false);
    EXPECT_TRUE(text->isEnabled());
    EXPECT_FALSE(text->isReadOnly());
    EXPECT_EQ(text->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(text->palette().color(QPalette::Base), app.color(QPalette::Base));
    EXPECT_EQ(text->palette().color(QPalette::Text), app.color(QPalette::Text));
    // A colour equal to the inherited one is still set on the control itself.
    auto* plain = new QLineEdit(&window);
    modPublic::EnableControl(plain, true, false);
    // A widget follows its parent's palette for roles it has not set itself. Setting the colour
    // explicitly keeps it even if the window's palette changes later.
    EXPECT_TRUE(plain->palette().isBrushSet(QPalette::Active, QPalette::Base));
    EXPECT_TRUE(plain->palette().isBrushSet(QPalette::Disabled, QPalette::Text));

    modPublic::EnableControl(date, false, false);
    EXPECT_TRUE(date->readOnly);
    EXPECT_EQ(date->backColor, 0x8000000Fu);
    EXPECT_EQ(date->foreColor, 0x80000012u);
    modPublic::EnableControl(date, false, true);
    // Forcing changes the text colour from 0x80000012 to 0x80000011; enabling the control
    // afterwards restores both colours and clears the read-only flag.
    EXPECT_EQ(date->foreColor, 0x80000011u);
    modPublic::EnableControl(date, true, false);
    EXPECT_EQ(date->backColor, 0x80000005u);
    EXPECT_EQ(date->foreColor, 0x80000008u);
    EXPECT_FALSE(date->readOnly);

    modPublic::EnableControl(number, false, false);
    EXPECT_TRUE(number->readOnly);
    EXPECT_TRUE(number->isEnabled());

    modPublic::EnableControl(check, false, false);
    EXPECT_TRUE(check->isEnabled()); // other types only leave the tab order
    modPublic::EnableControl(check, false, true);
    EXPECT_FALSE(check->isEnabled());
}

TEST(ModPublic, SmallHelpers)
{
    // Matches may overlap: "aa" is found in "aaaa" at positions 0, 1 and 2.
    EXPECT_EQ(modPublic::CountOccurrences("aaaa", "aa", Qt::CaseSensitive), 3);
    EXPECT_EQ(modPublic::CountOccurrences("AbAB", "ab", Qt::CaseInsensitive), 2);
    EXPECT_EQ(modPublic::CountOccurrences("AbAB", "ab", Qt::CaseSensitive), 0);
    EXPECT_EQ(modPublic::CountOccurrences("", "a", Qt::CaseSensitive), 0);
    // An empty text counts as all digits, so a caller that needs at least one digit has to test
    // for that itself.
    EXPECT_TRUE(modPublic::IsAllDigits(""));
    EXPECT_TRUE(modPublic::IsAllDigits("0123"));
    EXPECT_FALSE(modPublic::IsAllDigits("12a"));
    EXPECT_FALSE(modPublic::IsAllDigits("-1"));

    // A code with no folder behind it gives an empty text, without the closing slash the others
    // have.
    EXPECT_EQ(modPublic::GetSpecialFolder(3), "");
    for (int code : {0, 1, 2, 10, 11, 100, 110, 150}) {
        const QString path = modPublic::GetSpecialFolder(code);
        // Exactly one closing slash, so a file name can be appended directly.
        EXPECT_TRUE(path.endsWith('/')) << code;
        EXPECT_FALSE(path.endsWith("//")) << code;
    }

    QWidget window;
    QFrame frame(&window);
    QObject helper(&frame); // a non-widget inside the window
    EXPECT_EQ(modPublic::GetParentForm(&helper), &window);
    EXPECT_EQ(modPublic::GetParentForm(&window), &window);
    // A window of an MDI area is its own form, not the main window's.
    QMdiArea area(&window);
    // Declared after the area and so destroyed before it. In the other order the area would delete
    // this stack object as its Qt child.
    QWidget child;
    QFrame inner(&child);
    area.addSubWindow(&child);
    // Adding the child wraps it in a sub-window of the area, so it is no longer top-level. The
    // search must stop at the child instead of climbing on to the main window.
    EXPECT_EQ(modPublic::GetParentForm(&inner), &child);
    EXPECT_EQ(modPublic::GetParentForm(&child), &child);
    EXPECT_EQ(modPublic::GetParentForm(&area), &window);
    QObject loose;
    // An object without a parent chain to a widget has no form, and the result is null, as it is
    // for a null argument.
    EXPECT_EQ(modPublic::GetParentForm(&loose), nullptr);
    EXPECT_EQ(modPublic::GetParentForm(nullptr), nullptr);

    modPublic::SetWindowBorderStyle(&frame, bsSunkLikeAPictureBox, false);
    EXPECT_EQ(frame.frameShadow(), QFrame::Sunken);
    modPublic::SetWindowBorderStyle(&frame, bsRaisedLikeAButton, false);
    EXPECT_EQ(frame.frameShadow(), QFrame::Raised);
    modPublic::SetWindowBorderStyle(&frame, bsFlat, false);
    EXPECT_EQ(frame.frameShape(), QFrame::Box);
    // With the flat style the last argument decides between a box outline (false) and no frame at
    // all (true).
    modPublic::SetWindowBorderStyle(&frame, bsFlat, true);
    EXPECT_EQ(frame.frameShape(), QFrame::NoFrame);

    // One pixel in the 15-per-pixel units that the text measuring uses too.
    EXPECT_EQ(modPublic::GetBorderWidth(), 15);
    EXPECT_EQ(modPublic::GetVScrollWidth() % 15, 0);
    EXPECT_GT(modPublic::GetVScrollWidth(), 0);
    qputenv("ZQ_TEST_VALUE", "abc");
    EXPECT_EQ(modPublic::GetEnvironmentValue("ZQ_TEST_VALUE"), "abc");
    // An unset variable reads as an empty text rather than as an error.
    EXPECT_EQ(modPublic::GetEnvironmentValue("ZQ_TEST_UNSET_VALUE"), "");
}

} // namespace

#include "test_clsPublic.moc"
