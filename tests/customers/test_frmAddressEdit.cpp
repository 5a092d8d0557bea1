// The address text editor: what is handed back to the opener through
// FullAddress and PopupHidden for each way of closing it.

#include "FakeWindow.h"
#include "ScriptedAnswerer.h"
#include "Screenshot.h"

#include "core/modAppPublicHelpers.h"
#include "customers/frmAddressEdit.h"
#include "services/clsLanguage.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <optional>

namespace {

using Answer = MessageRoutine::Answer;

// Reads the text back as the suppliers window does, while the pop-up still exists.
class AddressOpener : public ldxtest::FakeWindow {
public:
    AddressOpener()
    {
        // readBack is filled at the moment the pop-up reports itself hidden. The QPointer turns
        // null when the editor is deleted, so an editor destroyed before it reports gives
        // "(gone)", which matches no expected address.
        onHidden = [this](const QVariant&) { readBack = editor ? editor->FullAddress() : QStringLiteral("(gone)"); };
    }
    QPointer<frmAddressEdit> editor;
    QString readBack;
};

// The lines are joined with CR LF, the form FullAddress and Text() hand back. The edit box itself
// holds plain \n, so the tests convert or count accordingly.
const QString Address = QStringLiteral("Schreibgeräte Müller GmbH\r\nFürther Straße 212\r\n90429 Nürnberg");

// Holds one editor at a time: open() overwrites w and the editor the opener reads from, so a test
// that opens several in a loop deletes the old one at the end of the pass.
class AddressEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Counts beeps instead of sounding them. The handler captures this fixture, so TearDown
        // has to replace it before the fixture is destroyed.
        modAppPublic::SetBeepHandler([this] { ++beeps; });
        // The program's language file: the captions and standard messages.
        const QString path = folder.filePath(QStringLiteral("Language.csv"));
        QFile::copy(QStringLiteral(LDX_SOURCE_DIR "/resources/Language.csv"), path);
        language.LanguageInitialise(0, path);
    }
    void TearDown() override
    {
        // The editor refers to opener as its parent form and has to go while opener still exists.
        // If it has already deleted itself, w is null and the delete does nothing.
        delete w.data();
        modAppPublic::SetBeepHandler({});
    }
    frmAddressEdit& open(const QString& address)
    {
        w = new frmAddressEdit;
        // The parent form and the address are handed over before Load, as an opening window would
        // do, because the tests expect the loaded editor to show that address unchanged.
        w->setParentForm(&opener);
        opener.editor = w;
        w->setFullAddress(address);
        w->Load();
        w->show();
        QApplication::processEvents();
        return *w;
    }
    void type(const QString& text)
    {
        w->txtAddress->setFocus();
        // setPlainText replaces the whole text without key events, so it acts like a paste and
        // passes by the line limit that applies to the Enter key.
        w->txtAddress->setPlainText(text);
    }
    QTemporaryDir folder;
    clsLanguage language;
    AddressOpener opener;
    ldxtest::ScriptedAnswerer answers;
    QPointer<frmAddressEdit> w;
    int beeps = 0;
};

TEST_F(AddressEditTest, LoadShowsTheAddressAndOKFollowsTheText)
{
    frmAddressEdit& f = open(Address);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Edit Address"));
    // Three address lines hold two breaks: CR LF has become a single \n in the box, and Text() on
    // the next line must turn it back into CR LF to equal Address.
    EXPECT_EQ(f.txtAddress->toPlainText().count(u'\n'), 2);
    EXPECT_EQ(f.Text(), Address);
    EXPECT_FALSE(f.IsChanged());
    EXPECT_TRUE(f.cmdOK->isEnabled());
    EXPECT_FALSE(f.cmdOK->isDefault()) << "Enter belongs to the text";
    struct Case {
        const char* text;
        bool ok;
    } cases[] = {{"", false}, {"   ", false}, {"\n\n  \n", false}, {" x ", true}, {"\nStreet 1\n", true}};
    // OK depends on whether anything but blanks and line breaks remains. "\n\n  \n" therefore
    // leaves it disabled, while " x " enables it in spite of its outer blanks.
    for (const Case& c : cases) {
        type(QString::fromUtf8(c.text));
        EXPECT_EQ(f.cmdOK->isEnabled(), c.ok) << c.text;
    }
}

TEST_F(AddressEditTest, ChangesOfLetterCaseOrOuterBlanksAreNoChange)
{
    struct Case {
        const char* name;
        QString typed;
    } cases[] = {
        {"letter case", QStringLiteral("SCHREIBGERÄTE MÜLLER GMBH\r\nfürther straße 212\r\n90429 NÜRNBERG")},
        {"outer blanks", QStringLiteral("  ") + Address + QStringLiteral("   ")},
        {"same", Address},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        opener.hidden.clear();
        answers.asked.clear();
        frmAddressEdit& f = open(Address);
        type(QString(c.typed).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        EXPECT_FALSE(f.IsChanged());
        f.cmdOK_Click();
        QApplication::processEvents();
        EXPECT_TRUE(answers.asked.empty()) << "no question";
        EXPECT_TRUE(w.isNull() || !w->isVisible());
        // An OK without a real change hands back an empty text and id 0, so the opener cannot
        // mistake it for a new address. The id check below also proves that readBack was written
        // in this pass.
        EXPECT_EQ(opener.readBack, QString());
        EXPECT_EQ(opener.ids(), std::vector<int>{0});
        delete w.data();
    }
}

TEST_F(AddressEditTest, OKAcceptsTheTrimmedText)
{
    frmAddressEdit& f = open(Address);
    // The outer blanks are dropped, the added line stays and every \n comes back as CR LF. Id 1
    // tells the opener that there is a text to take over.
    type(QStringLiteral("  Schreibgeräte Müller GmbH\nVertrieb\nFürther Straße 212\n90429 Nürnberg "));
    f.cmdOK_Click();
    QApplication::processEvents();
    EXPECT_TRUE(answers.asked.empty());
    EXPECT_EQ(opener.readBack, QStringLiteral("Schreibgeräte Müller GmbH\r\nVertrieb\r\nFürther Straße 212\r\n90429 Nürnberg"));
    EXPECT_EQ(opener.ids(), std::vector<int>{1});
    EXPECT_TRUE(w.isNull() || !w->isVisible());
}

TEST_F(AddressEditTest, EnterStopsAtSevenLinesAndPastedTextIsNotLimited)
{
    frmAddressEdit& f = open(QString());
    f.txtAddress->setFocus();
    // The first six Returns make six breaks, that is seven lines. Those after L7, L8 and L9 are
    // refused with a beep, 9 - 6 = 3, so these three texts run together on the last line.
    for (int line = 1; line <= 9; ++line) {
        QTest::keyClicks(f.txtAddress, QStringLiteral("L%1").arg(line));
        QTest::keyClick(f.txtAddress, Qt::Key_Return);
    }
    EXPECT_EQ(f.txtAddress->toPlainText().count(u'\n'), 6) << "seven lines";
    EXPECT_EQ(beeps, 3) << "Enter on the seventh, eighth and ninth line";
    EXPECT_TRUE(f.txtAddress->toPlainText().endsWith(QStringLiteral("L7L8L9")));
    type(QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9"));
    EXPECT_EQ(f.txtAddress->toPlainText().count(u'\n'), 8);
}

TEST_F(AddressEditTest, CancelAndTheCloseBoxAskWhenThereIsAChange)
{
    struct Case {
        const char* name;
        QString start;           // FullAddress handed in
        const char* typed;       // nullptr: nothing typed
        bool closeBox;           // else Cancel
        std::optional<int> answer;
        const char* question;    // nullptr: none asked
        bool closed;
        QString fullAddress;
        // Id expected through PopupHidden: 1 for accepted, 0 for nothing to take over, -1 for no
        // call because the editor stays open. The last two rows show that the close box asks
        // nothing when either the address handed in or the typed text is blank.
        int hidden;
    } cases[] = {
        {"cancel, no change", Address, nullptr, false, {}, nullptr, true, QString(), 0},
        {"cancel, changed, Yes", Address, "New 1", false, Answer::Yes, "Are you sure you want to cancel", true, QString(), 0},
        {"cancel, changed, No", Address, "New 1", false, Answer::No, "Are you sure you want to cancel", false, Address, -1},
        {"close box, changed, Yes", Address, "New 1", true, Answer::Yes, "Do you want to save these changes?", true,
         QStringLiteral("New 1"), 1},
        {"close box, changed, No", Address, "New 1", true, Answer::No, "Do you want to save these changes?", true, QString(), 0},
        {"close box, changed, Cancel", Address, "New 1", true, Answer::Cancel, "Do you want to save these changes?", false,
         Address, -1},
        {"close box, empty address typed", QString(), "Typed 2", true, {}, nullptr, true, QString(), 0},
        {"close box, blanks only", Address, "\n  \n", true, {}, nullptr, true, Address, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        opener.hidden.clear();
        answers.asked.clear();
        answers.answers.clear();
        if (c.answer)
            answers.answers.push_back(*c.answer);
        frmAddressEdit& f = open(c.start);
        if (c.typed)
            type(QString::fromUtf8(c.typed));
        if (c.closeBox)
            f.close();
        else
            f.cmdCancel_Click();
        QApplication::processEvents();
        if (c.question) {
            ASSERT_EQ(answers.asked.size(), 1u);
            EXPECT_TRUE(answers.asked[0].prompt.startsWith(QLatin1String(c.question))) << answers.asked[0].prompt.toStdString();
        } else {
            EXPECT_TRUE(answers.asked.empty()) << answers.asked[0].prompt.toStdString();
        }
        EXPECT_EQ(w.isNull() || !w->isVisible(), c.closed);
        // A closed editor may already be deleted, so its result is taken from what the opener
        // read. One that stays open is asked directly and must still return the address it was
        // given.
        EXPECT_EQ(c.closed ? opener.readBack : w->FullAddress(), c.fullAddress);
        EXPECT_EQ(opener.ids(), c.hidden < 0 ? std::vector<int>{} : std::vector<int>{c.hidden});
        // The rows answered with No to Cancel, or with Cancel to the close box, leave the editor
        // open. It is removed here before the next pass points w at a new one.
        delete w.data();
    }
}

TEST_F(AddressEditTest, AddressEditScreenshot)
{
    frmAddressEdit& f = open(Address);
    QApplication::processEvents();
    EXPECT_EQ(ldxtest::SaveScreenshot(f, QStringLiteral("customers/address-edit.png")), QString());
}

} // namespace

