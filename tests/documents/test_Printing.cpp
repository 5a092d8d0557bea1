/*
 * Drives report printing, the print dialog, window image printing and the error report from end to
 * end, against real CUPS queues and a private settings folder. Each fixture points the
 * environment, temporary folder and registry at a folder of its own before the code under test
 * runs and puts the old values back afterwards. The dialog tests set the remembered and current
 * printer first, since opening the dialog reads them, then work its controls directly. The
 * printing tests follow a job from the call to the queue's output. Process-wide state such as
 * trace path, main window, message answerer and CUPS server has to be reset by the test or fixture
 * that changed it.
 */
#include "CupsQueue.h"
#include "MailTestSupport.h"
#include "PdfTestSupport.h"
#include "ModalWindow.h"
#include "ScriptedAnswerer.h"
#include "Screenshot.h"

#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/ZqLabel.h"
#include "controls/widgets/ZqNumber.h"
#include "core/modAppPublic.h"
#include "core/modSession.h"
#include "core/modTrace.h"
#include "documents/frmPrint.h"
#include "documents/modAppPublicOutput.h"
#include "documents/modLDXPrint.h"
#include "platform/base/LdxError.h"
#include "platform/base/Money.h"
#include "platform/printing/Printers.h"
#include "platform/registry/Registry.h"
#include "platform/report/ReportDocument.h"
#include "services/clsLanguage.h"
#include "services/mail/clsEmail.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QMainWindow>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cups/cups.h>
#include <gtest/gtest.h>
#include <zip.h>

#include <unistd.h>

namespace {

using ldxtest::CupsQueue;

// Read below the LocalMachine root, while the mail key is written below CurrentUser; both land in
// the registry folder that SetUp redirects.
const QString ProgramKey = QStringLiteral("SOFTWARE\\Zq Zezaziv\\QLA-LDX");
const QString MailKey = QStringLiteral("Software\\Zq Zezaziv\\Email");

// Hidden entries count too, so a leftover file with a leading dot also makes an "is empty" check
// fail.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// An empty box gives -1, which keeps it apart from a box that shows 0; fractions are cut off by
// the int conversion.
int intValue(const ZqNumber* box)
{
    return box->Value().isNull() ? -1 : int(Money::fromVariant(box->Value()).toDouble());
}

// Settings, documents folder, mail folder and TMPDIR of the test's own.
class PrintingTest : public ::testing::Test {
protected:
    // The old values have to be read before the first qputenv, otherwise TearDown would restore
    // the test's own paths.
    void SetUp() override
    {
        saved = {{"LDX_REGISTRY_DIR", qgetenv("LDX_REGISTRY_DIR")}, {"TMPDIR", qgetenv("TMPDIR")},
                 {"HOME", qgetenv("HOME")}, {"XDG_CONFIG_HOME", qgetenv("XDG_CONFIG_HOME")}};
        // The registry folder is redirected before any test saves a printer or mail setting, so
        // such values last only as long as the temporary folder.
        qputenv("LDX_REGISTRY_DIR", QFile::encodeName(dir.filePath(QStringLiteral("registry"))));
        tmp = dir.filePath(QStringLiteral("tmp"));
        QDir().mkpath(tmp);
        qputenv("TMPDIR", QFile::encodeName(tmp));
        qputenv("HOME", QFile::encodeName(dir.filePath(QStringLiteral("home"))));
        // Qt looks up the documents location through the XDG configuration and the home folder, so
        // both must be moved for unprinted() to stay inside the test's folder.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("home/.config"))));
        // The current printer is process-wide; clearing it keeps a choice made by an earlier test
        // from deciding a preselection here.
        Printers::SetCurrentPrinter(QString());
        // The program's language file: captions and messages.
        const QString file = dir.filePath(QStringLiteral("Language.csv"));
        // QFile::copy does not overwrite, which is no obstacle here because the temporary folder
        // is new for each test. The language object then works on the copy instead of the file in
        // the source tree.
        QFile::copy(QStringLiteral(LDX_SOURCE_DIR "/resources/Language.csv"), file);
        language.LanguageInitialise(0, file);
    }
    // Runs after a failed ASSERT as well, so the environment is restored however the test body
    // ended.
    void TearDown() override
    {
        Printers::SetCurrentPrinter(QString());
        for (const auto& [name, value] : saved) {
            // qgetenv returns a null array for a variable that was not set. Such a variable is
            // removed again, because setting it to an empty text would be a different state.
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
    }
    // Worked out at each call from the current environment, so it gives the test's folder only
    // between SetUp and TearDown.
    QString unprinted() const
    {
        return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/QLA-LDX/Unprinted documents");
    }

    // Declared first and therefore destroyed last: the folder is still there while the other
    // members are torn down.
    QTemporaryDir dir;
    QString tmp;
    // Variable name and former value; a null value means the variable did not exist.
    std::vector<std::pair<const char*, QByteArray>> saved;
    clsLanguage language;
    ldxtest::ScriptedAnswerer answers;
};

// --- PrintReport ------------------------------------------------------------------------------

// One page per line, page n showing "Page n".
const char* PagesTemplate = R"xml(
<report name="PAGES" title="Invoice 000123" details="Lines" margins="36 36 36 36">
  <table name="Lines"><field name="N" type="7"/></table>
  <section kind="Details" height="700"><field x="0" y="0" w="200" h="20" source="&quot;Page &quot; &amp; ToText({Lines.N}, 0)"/></section>
</report>)xml";

// Three rows with N from 1 to 3 give three pages reading "Page 1" to "Page 3", so the text of the
// output tells which pages were printed and in what order.
std::unique_ptr<ReportDocument> threePages()
{
    auto doc = ReportDocument::fromXml(PagesTemplate);
    auto t = std::make_shared<TableDataSource>(QStringList{QStringLiteral("N")});
    for (int i = 1; i <= 3; ++i)
        t->addRow({QVariant(qlonglong(i))});
    doc->TableByName(QStringLiteral("Lines"))->SetDataSource(t);
    // The title comes back as the CUPS job name and as the file name of a document that could not
    // be printed.
    doc->Title = QStringLiteral("Invoice 000123");
    return doc;
}

// Page order, job name and tray are read back from the finished job, not from the call, so the
// whole way through CUPS is covered.
TEST_F(PrintingTest, PrintReportSubmitsPagesCopiesAndTray)
{
    SKIP_WITHOUT_CUPS();
    struct Case {
        const char* queue;
        int copies;
        bool collate;
        int first, last, tray;
        QList<int> pages;
        QString slot;
    };
    // First and last 0 print the whole document. Two collated copies repeat the set, 1 2 3 1 2 3,
    // while two uncollated copies of pages 2 to 3 repeat each page, 2 2 3 3. Tray 0 sends no
    // InputSlot; tray 2 gives Tray1 and tray 3 gives Tray2, because number 1 is the "Auto" entry.
    const Case cases[] = {
        {"ldx_doc_range", 1, true, 2, 3, 0, {2, 3}, QString()},
        {"ldx_doc_collated", 2, true, 0, 0, 3, {1, 2, 3, 1, 2, 3}, QStringLiteral("Tray2")},
        {"ldx_doc_uncollated", 2, false, 2, 3, 2, {2, 2, 3, 3}, QStringLiteral("Tray1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.queue);
        // A queue for each case keeps one job's output and attributes apart from the next one's.
        CupsQueue q(QString::fromLatin1(c.queue));
        auto doc = threePages();
        const int job = modLDX::PrintReport(*doc, q.Name(), c.copies, c.collate, c.first, c.last, c.tray);
        // Output and attributes are complete only once the job has finished, so nothing below
        // makes sense if the wait fails.
        ASSERT_TRUE(q.WaitForJob(job));
        EXPECT_EQ(ldxtest::PageNumbers(q.OutputText()), c.pages);
        const QMap<QString, QString> attributes = q.JobAttributes(job);
        EXPECT_EQ(attributes.value(QStringLiteral("job-name")), QStringLiteral("Invoice 000123"));
        EXPECT_EQ(attributes.value(QStringLiteral("InputSlot")), c.slot);
        // The files made for the job must be gone from the temporary folder; what is left is
        // listed in the failure text.
        EXPECT_TRUE(entries(tmp).isEmpty()) << entries(tmp).join(u' ').toStdString();
    }
}

// A tray the printer lacks prints from its default tray and is traced.
TEST_F(PrintingTest, AMissingTrayIsTraced)
{
    SKIP_WITHOUT_CUPS();
    const QString previous = modTrace::GetTraceFilePath();
    const QString trace = dir.filePath(QStringLiteral("tray.trace"));
    modTrace::SetTraceFilePath(trace);
    CupsQueue q(QStringLiteral("ldx_doc_tray"));
    auto doc = threePages();
    const int job = modLDX::PrintReport(*doc, q.Name(), 1, true, 0, 0, 9);
    // Restored before the first ASSERT, because a failing one leaves the test at once and the
    // trace would go on pointing into a deleted folder.
    modTrace::SetTraceFilePath(previous);
    ASSERT_TRUE(q.WaitForJob(job));
    // An attribute the job does not have reads as an empty text, so this holds when no InputSlot
    // was sent.
    EXPECT_EQ(q.JobAttributes(job).value(QStringLiteral("InputSlot")), QString());
    EXPECT_TRUE(QString::fromUtf8(pdftest::readFile(trace)).contains(q.Name() + QStringLiteral(" has no tray 9; printed from its default tray")))
        << pdftest::readFile(trace).toStdString();
}

TEST_F(PrintingTest, RefusedPrintKeepsTheDocumentAndSaysWhere)
{
    SKIP_WITHOUT_CUPS();
    CupsQueue q(QStringLiteral("ldx_doc_refuse"));
    // Makes the queue refuse the job, so PrintReport has to take its failure path.
    q.Reject(QStringLiteral("tray jammed"));
    auto doc = threePages();
    try {
        modLDX::PrintReport(*doc, q.Name(), 1, true, 0, 0, 0);
        // Reached only when no error was raised; without it a silently lost document would pass.
        FAIL() << "a refused job must raise";
    } catch (const LdxError& e) {
        // The constant is above the int32_t range, so the cast turns it into the negative number
        // -2147221504 that the error carries.
        EXPECT_EQ(e.number(), static_cast<int32_t>(0x80040000u));
        EXPECT_EQ(e.source(), QStringLiteral("PrintReport"));
        // The kept file takes the document's title as its name, with .pdf added.
        const QString kept = unprinted() + QStringLiteral("/Invoice 000123.pdf");
        EXPECT_TRUE(e.description().contains(QStringLiteral("ldx_doc_refuse"))) << e.description().toStdString();
        EXPECT_TRUE(e.description().contains(kept)) << e.description().toStdString();
        ASSERT_TRUE(QFile::exists(kept));
        // All three pages must be in the kept file, not just those sent before the refusal.
        EXPECT_EQ(ldxtest::RunTool(QStringLiteral("pdfinfo"), {kept}).contains(QRegularExpression(QStringLiteral("Pages:\\s+3"))), true);
    }
    // The document is kept in the documents folder only; the temporary folder is emptied after a
    // refusal too.
    EXPECT_TRUE(entries(tmp).isEmpty()) << entries(tmp).join(u' ').toStdString();
}

// --- frmPrint ---------------------------------------------------------------------------------

struct DialogTest : PrintingTest {
    // The entries' texts and item data.
    static QList<std::pair<QString, int>> list(const frmPrint& f)
    {
        QList<std::pair<QString, int>> out;
        for (int i = 0; i < f.cboPrinter->count(); ++i)
            out.append({f.cboPrinter->itemText(i), f.cboPrinter->itemData(i).toInt()});
        return out;
    }
    // Gives -1 when there is no entry with exactly this text, which the tests also use to show
    // that an entry is absent.
    static int indexOf(const frmPrint& f, const QString& text) { return f.cboPrinter->findText(text); }
};

// The item data links an entry to its printer: 0 is the PDF entry, 1 the e-mail entry, and n from
// 2 up means ShownPrinters()[n - 2].
TEST_F(DialogTest, EntriesAndItemDataNameTheShownPrinters)
{
    SKIP_WITHOUT_CUPS();
    // The second queue uses a printer description without trays, to show the tray list emptying
    // when the choice moves from a to b.
    CupsQueue a(QStringLiteral("ldx_dlg_a")), b(QStringLiteral("ldx_dlg_b"), QStringLiteral("ldx-test-notrays.ppd"));
    frmPrint f;
    // The arguments are the highest page, the copies, whether the PDF and e-mail entries are
    // offered, whether e-mail is the default, and whether it is a reprint.
    f.FormOpen(3, 1, true, true, false, false);
    // A lower bound, as the machine may have other queues: two fixed entries plus the two made
    // here.
    ASSERT_GE(f.cboPrinter->count(), 4);
    EXPECT_EQ(f.cboPrinter->itemText(0), QStringLiteral("Save as PDF"));
    EXPECT_EQ(f.cboPrinter->itemData(0).toInt(), 0);
    EXPECT_EQ(f.cboPrinter->itemText(1), QStringLiteral("Send as Email"));
    EXPECT_EQ(f.cboPrinter->itemData(1).toInt(), 1);
    for (const CupsQueue* q : {&a, &b}) {
        const int i = indexOf(f, q->Name());
        ASSERT_GE(i, 2) << q->Name().toStdString();
        // An entry with data 2 belongs to the first shown printer, index 0. The bounds are
        // asserted before the index is used.
        const int index = f.cboPrinter->itemData(i).toInt() - 2;
        ASSERT_GE(index, 0);
        ASSERT_LT(index, f.ShownPrinters().size());
        EXPECT_EQ(f.ShownPrinters()[index].DeviceName, q->Name());
        f.cboPrinter->setCurrentIndex(i);
        ASSERT_NE(f.ChosenPrinter(), nullptr);
        EXPECT_EQ(f.ChosenPrinter()->DeviceName, q->Name());
    }
    // Trays follow the chosen entry: four on a, none on b, none for the pseudo entries.
    f.cboPrinter->setCurrentIndex(indexOf(f, a.Name()));
    EXPECT_EQ(f.zqddTray->ListCount(), 4);
    EXPECT_TRUE(f.zqddTray->isEnabledFlag());
    EXPECT_EQ(f.zqddTray->Text(), QStringLiteral("Auto"));
    EXPECT_EQ(f.PaperSource(), 1);
    // The value is the tray number and not the list row: 3 is "Tray 2 (Letterhead)", since "Auto"
    // takes number 1.
    f.zqddTray->setBoundValue(3);
    EXPECT_EQ(f.zqddTray->Text(), QStringLiteral("Tray 2 (Letterhead)"));
    EXPECT_EQ(f.PaperSource(), 3);
    for (int entry : {indexOf(f, b.Name()), 0, 1}) {
        f.cboPrinter->setCurrentIndex(entry);
        EXPECT_EQ(f.zqddTray->ListCount(), 0) << entry;
        EXPECT_FALSE(f.zqddTray->isEnabledFlag()) << entry;
        // Without a tray list the source is 0, the value with which PrintReport asks for no
        // particular tray.
        EXPECT_EQ(f.PaperSource(), 0) << entry;
    }
}

// The rows pin the order of precedence: a remembered entry that is offered, then the e-mail entry
// if it is the default, then the current printer.
TEST_F(DialogTest, PreselectionTable)
{
    SKIP_WITHOUT_CUPS();
    CupsQueue a(QStringLiteral("ldx_pre_a")), b(QStringLiteral("ldx_pre_b"));
    struct Case {
        const char* what;
        QString remembered;
        QString current;
        bool pdf, email, emailDefault;
        QString expected; // text of the preselected entry, empty for none
    };
    // "gone" names no queue, so the remembered value drops out and the next rule decides. In the
    // last row the remembered text is the e-mail entry, but that entry is not offered, so the
    // current printer a is chosen.
    const Case cases[] = {
        {"remembered printer over the e-mail default", a.Name(), b.Name(), true, true, true, a.Name()},
        {"remembered e-mail text", QStringLiteral("Send as Email"), b.Name(), true, true, false,
         QStringLiteral("Send as Email")},
        {"e-mail as default", QStringLiteral("gone"), b.Name(), true, true, true, QStringLiteral("Send as Email")},
        {"current printer", QStringLiteral("gone"), b.Name(), true, true, false, b.Name()},
        {"remembered over current", b.Name(), a.Name(), false, false, false, b.Name()},
        {"remembered e-mail entry not offered", QStringLiteral("Send as Email"), a.Name(), false, false, false,
         a.Name()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both values are set in every round and before FormOpen, so no row depends on what the
        // previous one left behind.
        modAppPublic::SaveLastPrinter(c.remembered);
        Printers::SetCurrentPrinter(c.current);
        frmPrint f;
        f.FormOpen(1, 1, c.pdf, c.email, c.emailDefault, false);
        EXPECT_EQ(f.cboPrinter->currentText(), c.expected);
    }
}

TEST_F(DialogTest, PdfPrinterHiddenOnlyWithThePdfEntry)
{
    SKIP_WITHOUT_CUPS();
    CupsQueue pdfPrinter(QStringLiteral("ldx_pdf_driver")), plain(QStringLiteral("ldx_pdf_plain"));
    // Only the queue's description becomes the PDF printer's name; the queue name stays as it was
    // and is what the list shows. If lpadmin fails, the test stops here, because nothing would be
    // left to hide.
    ASSERT_EQ(QProcess::execute(QStringLiteral("lpadmin"), {QStringLiteral("-p"), pdfPrinter.Name(), QStringLiteral("-D"),
                                                           frmPrint::PdfPrinterName()}),
              0);
    for (bool pdf : {true, false}) {
        SCOPED_TRACE(pdf ? "with the PDF entry" : "without");
        frmPrint f;
        f.FormOpen(1, 1, pdf, false, false, false);
        // The PDF printer is listed exactly when the PDF entry is not, so there is one way to a
        // PDF either way.
        EXPECT_EQ(f.cboPrinter->findText(pdfPrinter.Name()) >= 0, !pdf);
        // The ordinary queue stays in both rounds, which shows that the filter drops the PDF
        // printer alone.
        EXPECT_GE(f.cboPrinter->findText(plain.Name()), 0);
    }
}

TEST_F(DialogTest, NoEntryLeavesOnlyCancel)
{
    SKIP_WITHOUT_CUPS();
    // A server without queues: a socket nobody listens on.
    const QByteArray server = QFile::encodeName(dir.filePath(QStringLiteral("none.sock")));
    // A server name that is a path is taken as a local socket; since the file does not exist, the
    // connection fails and no printers are found.
    cupsSetServer(server.constData());
    frmPrint f;
    // Neither the PDF nor the e-mail entry is asked for, otherwise the list would not be empty
    // even without printers.
    f.FormOpen(3, 1, false, false, false, false);
    // Goes back to the default server before the checks, so that later tests find their queues
    // again.
    cupsSetServer(nullptr);
    EXPECT_EQ(f.cboPrinter->count(), 0);
    EXPECT_FALSE(f.cboPrinter->isEnabled());
    EXPECT_FALSE(f.cmdOK->isEnabled());
    EXPECT_TRUE(f.cmdCancel->isEnabled());
}

TEST_F(DialogTest, PageMaxRules)
{
    struct Case {
        int pageMax, copies;
        bool copiesOn, rangeOn;
        int from, to, shownCopies;
    };
    // With 0 pages the copies are locked at 1 although 4 were passed, and the page fields are
    // empty, read as -1. With 1 page the copies can be changed but there is no range to choose.
    // With 3 pages everything is open and the range starts as 1 to 3.
    const Case cases[] = {{0, 4, false, false, -1, -1, 1}, {1, 4, true, false, 1, 1, 4}, {3, 2, true, true, 1, 3, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pageMax);
        frmPrint f;
        f.FormOpen(c.pageMax, c.copies, true, false, false, false);
        // A box can be edited only if it is enabled and not read-only, so both are tested
        // together.
        EXPECT_EQ(f.zqnoCopies->Enabled() && !f.zqnoCopies->ReadOnly(), c.copiesOn);
        EXPECT_EQ(intValue(f.zqnoCopies), c.shownCopies);
        // Index 0 is the first page and the "All" option, index 1 the last page and the "Pages"
        // option.
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(f.zqnoPages[i]->Enabled() && !f.zqnoPages[i]->ReadOnly(), c.rangeOn);
            EXPECT_EQ(f.optPrintRange[i]->isEnabled(), c.rangeOn);
        }
        EXPECT_EQ(f.chkCollate->isEnabled(), c.rangeOn);
        // Collate stays ticked even where it is disabled, and "All" is the starting choice in
        // every row.
        EXPECT_TRUE(f.chkCollate->isChecked());
        EXPECT_TRUE(f.optPrintRange[0]->isChecked());
        EXPECT_EQ(intValue(f.zqnoPages[0]), c.from);
        EXPECT_EQ(intValue(f.zqnoPages[1]), c.to);
    }
}

// The style row takes 32 pixels: the window grows by that much and the controls below move down by
// the same amount, so nothing is covered.
TEST_F(DialogTest, RePrintIsTallerAndOffersTheStyle)
{
    frmPrint plain, re;
    plain.FormOpen(2, 1, true, true, false, false);
    re.FormOpen(2, 1, true, true, false, true);
    EXPECT_EQ(re.height(), plain.height() + 32);
    EXPECT_EQ(re.cboPrinter->y(), plain.cboPrinter->y() + 32);
    EXPECT_EQ(re.fraCopies->y(), plain.fraCopies->y() + 32);
    // isHidden is asked because the dialogs are not shown; isVisible would be false for every
    // control then and prove nothing.
    EXPECT_TRUE(plain.cboStyle->isHidden());
    EXPECT_EQ(plain.cboStyle->count(), 0);
    EXPECT_FALSE(re.cboStyle->isHidden());
    EXPECT_FALSE(re.lblInfo[5]->isHidden());
    ASSERT_EQ(re.cboStyle->count(), 2);
    EXPECT_EQ(re.cboStyle->itemText(0), QStringLiteral("Reprint"));
    EXPECT_EQ(re.cboStyle->itemText(1), QStringLiteral("Original"));
    EXPECT_EQ(re.cboStyle->currentIndex(), 0);
}

TEST_F(DialogTest, PageFieldsSelectPagesAndInvalidRangeStaysOpen)
{
    frmPrint f;
    f.FormOpen(5, 1, true, false, false, false);
    // The PDF entry needs no printer, so the test also runs on a machine without CUPS.
    f.cboPrinter->setCurrentIndex(0);
    f.zqnoPages[1]->setValue(5);
    EXPECT_TRUE(f.optPrintRange[0]->isChecked()) << "the maximum leaves All";
    // The range is now 3 to 5, no longer the whole document, and that moves the choice from "All"
    // to "Pages".
    f.zqnoPages[0]->setValue(3);
    EXPECT_TRUE(f.optPrintRange[1]->isChecked());
    // First page 3 lies after last page 2, so OK must complain and leave the window open.
    f.zqnoPages[1]->setValue(2);
    // Shown first, because the later visibility checks tell a closed dialog from an open one.
    f.show();
    f.cmdOK_Click();
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_EQ(answers.asked[0].prompt, QStringLiteral("Invalid page range."));
    EXPECT_TRUE(f.isVisible());
    f.zqnoPages[1]->setValue(4);
    f.cmdOK_Click();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), QDialog::Accepted);
    // Still the one message from the first attempt: pages 3 to 4 are accepted without asking.
    EXPECT_EQ(answers.asked.size(), 1u);
}

TEST_F(DialogTest, StoredValuesAfterOkAndCancel)
{
    SKIP_WITHOUT_CUPS();
    CupsQueue a(QStringLiteral("ldx_store_a"));
    // Start values that differ from what the first row expects, so a dialog that stores nothing
    // cannot pass.
    modAppPublic::SaveLastPrinter(QStringLiteral("before"));
    modAppPublic::SaveLastPrintTray(2);
    struct Case {
        const char* what;
        QString entry;
        int tray; // 0: leave the tray list
        bool ok;
        QString printer;
        int trayId;
    };
    // The rows build on each other, so their order matters. The PDF row expects printer a from the
    // row before it, with the tray now 0, and the cancel row expects the e-mail entry to survive
    // although printer a and tray 2 were chosen.
    const Case cases[] = {
        {"printer and tray", a.Name(), 4, true, a.Name(), 4},
        {"PDF entry keeps the printer", QStringLiteral("Save as PDF"), 0, true, a.Name(), 0},
        {"e-mail entry is remembered", QStringLiteral("Send as Email"), 0, true, QStringLiteral("Send as Email"), 0},
        {"cancel stores nothing", a.Name(), 2, false, QStringLiteral("Send as Email"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frmPrint f;
        f.FormOpen(1, 1, true, true, false, false);
        f.cboPrinter->setCurrentIndex(f.cboPrinter->findText(c.entry));
        if (c.tray)
            f.zqddTray->setBoundValue(c.tray);
        f.show();
        if (c.ok) {
            f.cmdOK_Click();
            // After OK the window is hidden but the chosen entry can still be read, which the
            // caller relies on.
            EXPECT_EQ(f.cboPrinter->currentText(), c.entry);
        } else {
            f.close(); // the close box: a cancel, and the window only hides
            // A cancelled dialog has no entry selected, so it cannot be mistaken for a choice.
            EXPECT_EQ(f.cboPrinter->currentIndex(), -1);
        }
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(modAppPublic::GetLastPrinter(), c.printer);
        EXPECT_EQ(modAppPublic::GetLastPrintTray(), c.trayId);
    }
    // The remembered tray is preselected the next time.
    modAppPublic::SaveLastPrinter(a.Name());
    modAppPublic::SaveLastPrintTray(3);
    frmPrint f;
    f.FormOpen(1, 1, false, false, false, false);
    EXPECT_EQ(f.cboPrinter->currentText(), a.Name());
    EXPECT_EQ(f.PaperSource(), 3);
    // A remembered tray the printer does not offer leaves its first tray.
    for (int tray : {0, 5, -1}) {
        // The queue offers trays 1 to 4, so 0 and -1 lie below the list and 5 above it; each falls
        // back to tray 1.
        modAppPublic::SaveLastPrintTray(tray);
        frmPrint other;
        other.FormOpen(1, 1, false, false, false, false);
        EXPECT_EQ(other.PaperSource(), 1) << tray;
    }
}

TEST_F(DialogTest, RePrintDialogScreenshot)
{
    SKIP_WITHOUT_CUPS();
    CupsQueue office(QStringLiteral("Office_Laser")), warehouse(QStringLiteral("Warehouse_Labels"));
    modAppPublic::SaveLastPrinter(office.Name());
    modAppPublic::SaveLastPrintTray(3);
    frmPrint f;
    f.FormOpen(3, 2, true, true, false, true);
    f.show();
    // Lets the pending show and paint events run, so that the picture holds a fully drawn dialog.
    QApplication::processEvents();
    EXPECT_EQ(ldxtest::SaveScreenshot(f, QStringLiteral("documents/print-dialog.png")), "");
    EXPECT_EQ(f.cboPrinter->currentText(), office.Name());
}

// --- PrintFormImage ---------------------------------------------------------------------------

TEST(FormImageRule, LandscapeAndScale)
{
    struct Case {
        QSize window;
        QSizeF printable;
        bool landscape;
        double factor;
    };
    // The factor is printable width over window width less 0.1, and at most 1: 11000 / 12000 - 0.1
    // is about 0.817, and 6000 / 7500 - 0.1 is 0.7. A window of 12000 by 11500 is too wide but
    // only 1.04 times as wide as high, so it stays upright and is scaled down instead.
    const Case cases[] = {
        {{9000, 6000}, {11000, 16000}, false, 1},       // not wider than the printable width
        {{12000, 6000}, {11000, 16000}, true, 1},       // wider: landscape, then it fits
        {{12000, 11500}, {11000, 16000}, false, 11000.0 / 12000 - 0.1}, // not 1.1 times as wide as high
        {{5000, 5000}, {6000, 6000}, false, 1},          // ratio 1.2
        {{6000, 6000}, {6000, 6000}, false, 0.9},        // ratio 1
        {{7500, 7500}, {6000, 6000}, false, 0.7},        // ratio 0.8
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.window.width() << "x" << c.window.height());
        const modAppPublic::FormImageLayout l = modAppPublic::FormImageRule(c.window, c.printable);
        EXPECT_EQ(l.Landscape, c.landscape);
        // Compared with a tolerance, since the divisions and the subtraction of 0.1 are not exact
        // in binary.
        EXPECT_NEAR(l.Factor, c.factor, 1e-9);
    }
}

TEST_F(PrintingTest, PrintFormImageOnePageOnTheChosenPrinter)
{
    SKIP_WITHOUT_CUPS();
    CupsQueue q(QStringLiteral("ldx_image"));
    QMainWindow main;
    main.resize(800, 500);
    modSession::SetMainWindow(&main);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Stock Enquiry"));
    window.resize(900, 400);
    auto* label = new QLabel(QStringLiteral("Window image"), &window);
    label->move(20, 20);
    window.show();

    // Cancel prints nothing.
    ldxtest::WhenModal<frmPrint> cancel([](frmPrint* f) { f->cmdCancel_Click(); });
    EXPECT_FALSE(modAppPublic::PrintFormImage(&window, true));
    // Shows that the dialog really came up; a false result alone could also mean that it was never
    // opened.
    EXPECT_TRUE(cancel.seen());
    EXPECT_FALSE(QFile::exists(q.OutputPath()));

    EXPECT_TRUE(q.Jobs().isEmpty());

    // Makes the dialog preselect the test's queue, so pressing OK prints there.
    modAppPublic::SaveLastPrinter(q.Name());
    // The handler is installed before the call because PrintFormImage does not return until its
    // dialog is closed.
    ldxtest::WhenModal<frmPrint> choose([&](frmPrint* f) {
        EXPECT_EQ(f->cboPrinter->currentText(), q.Name());
        EXPECT_EQ(f->cboPrinter->findText(QStringLiteral("Save as PDF")), -1);
        EXPECT_EQ(f->cboPrinter->findText(QStringLiteral("Send as Email")), -1);
        f->cmdOK_Click();
    });
    EXPECT_TRUE(modAppPublic::PrintFormImage(&window, true));
    EXPECT_TRUE(choose.seen());
    // OK also makes the chosen printer the current one, which the call without a dialog further
    // down depends on.
    EXPECT_EQ(Printers::CurrentPrinter(), q.Name());
    const QList<int> jobs = q.Jobs();
    // Asserted because jobs[0] is read next, and to show that the cancelled attempt added no job.
    ASSERT_EQ(jobs.size(), 1);
    ASSERT_TRUE(q.WaitForJob(jobs[0]));
    EXPECT_EQ(q.OutputPages(), 1);
    // The page and the window's image (landscape or not is the rule table's; the queue fits
    // the page onto its own paper).
    const QStringList images = ldxtest::RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), q.OutputPath()})
                                   .split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(images.size(), 3) << "two header lines and one image";
    EXPECT_TRUE(entries(tmp).isEmpty()) << entries(tmp).join(u' ').toStdString();

    // Without asking: the current printer, no dialog.
    EXPECT_TRUE(modAppPublic::PrintFormImage(&window, false));
    const QList<int> again = q.Jobs();
    // The first job is still listed after it finished, so the new one is the second entry.
    ASSERT_EQ(again.size(), 2);
    EXPECT_TRUE(q.WaitForJob(again[1]));
    // The main window is a local variable here, so the session must let go of it before it is
    // destroyed.
    modSession::SetMainWindow(nullptr);
}

// --- CreateErrorReport ------------------------------------------------------------------------

// The archive's files and their bytes.
QMap<QString, QByteArray> zipEntries(const QString& path)
{
    // An archive that cannot be opened gives an empty map, which the callers notice by the number
    // of files. The map is sorted by name, not by position in the archive.
    QMap<QString, QByteArray> out;
    int error = 0;
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!zip)
        return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(zip, zip_uint64_t(i), 0, &st);
        QByteArray bytes(qsizetype(st.size), '\0');
        if (zip_file_t* f = zip_fopen_index(zip, zip_uint64_t(i), 0)) {
            zip_fread(f, bytes.data(), st.size);
            zip_fclose(f);
        }
        out.insert(QString::fromUtf8(st.name), bytes);
    }
    // Closes the archive without writing anything back; it was only read.
    zip_discard(zip);
    return out;
}

// Adds a mail folder, a visible main window and a recorder for messages to the printing fixture,
// so that a report can run to its end without anyone answering.
class ErrorReportTest : public PrintingTest {
protected:
    void SetUp() override
    {
        // Has to come first: the registry folder and tmp, used by the lines below, are set there.
        PrintingTest::SetUp();
        mail = dir.filePath(QStringLiteral("mail"));
        Registry::setValue(Registry::Root::CurrentUser, MailKey, QStringLiteral("Mail Folder"), mail);
        // A program that does nothing and reports success, so the mail is written to the mail
        // folder but no mail client opens.
        Registry::setValue(Registry::Root::CurrentUser, MailKey, QStringLiteral("Mail Program"), QStringLiteral("/bin/true"));
        // The send method belongs to the shared mail object, so TearDown sets it back to
        // automatic.
        clsEmail::Default().Email_SetSendMethod(ESM_Outlook);
        main.setWindowTitle(QStringLiteral("QLA-LDX - 001 Demo"));
        main.resize(640, 400);
        main.show();
        modSession::SetMainWindow(&main);
        previousTrace = modTrace::GetTraceFilePath();
        folderName = QStringLiteral("QLA-LDX Error Reports ") + QString::number(::getuid());
        // The path a kept archive is expected to have; the user id in the folder name keeps users
        // sharing one temporary folder apart.
        archive = QDir(tmp).filePath(folderName + QStringLiteral("/QLA-LDX Error Report.zq"));
        // At the message, the screenshot is already there (so the box is not in it).
        MessageRoutine::setAnswerer([this](const MessageRoutine::Request& r) {
            asked.push_back(r);
            // Looks for the screenshot while the message is being answered and loads it as PNG, so
            // a file that exists but is still empty or partly written does not count.
            for (const QString& name : QDir(tmp).entryList({QStringLiteral("ff*")}, QDir::Files))
                shotAtMessage = !QImage(QDir(tmp).filePath(name), "PNG").isNull();
            return int(MessageRoutine::OK);
        });
    }
    void TearDown() override
    {
        // The answerer holds a pointer to this fixture and must be removed before the fixture is
        // destroyed.
        MessageRoutine::setAnswerer({});
        modTrace::SetTraceFilePath(previousTrace);
        modSession::SetMainWindow(nullptr);
        clsEmail::Default().Email_SetSendMethod(ESM_Auto);
        // The base comes last, because it gives the environment back that the steps above still
        // run in.
        PrintingTest::TearDown();
    }
    // Writing a line makes sure that the trace file exists, so a report made afterwards has
    // something to pack.
    QString useTrace(const QString& line)
    {
        const QString trace = dir.filePath(QStringLiteral("QLA-LDX.trace"));
        modTrace::SetTraceFilePath(trace);
        modTrace::Trace(line);
        return trace;
    }
    // Takes the first part that has a file name and decodes its base64 data. Without such a part
    // the result is empty and name is left as it was.
    static QByteArray attachmentBytes(const QJsonObject& m, QString* name)
    {
        for (const auto& p : m[QStringLiteral("parts")].toArray())
            if (p.toObject().contains(QStringLiteral("filename"))) {
                *name = p.toObject()[QStringLiteral("filename")].toString();
                return QByteArray::fromBase64(p.toObject()[QStringLiteral("data")].toString().toLatin1());
            }
        return {};
    }

    QMainWindow main;
    QString mail, archive, folderName, previousTrace;
    std::vector<MessageRoutine::Request> asked;
    bool shotAtMessage = false;
};

TEST_F(ErrorReportTest, ArchiveOfMainWindowImageAndTraceMailedToTheRecipient)
{
    // The recipient is read from the program's machine-wide settings and must come back in the
    // draft's To header.
    Registry::setValue(Registry::Root::LocalMachine, ProgramKey, QStringLiteral("ErrorReportRecipient"),
                       QStringLiteral("support@ldx.test"));
    const QString trace = useTrace(QStringLiteral("Order 000123 does not reconcile"));
    modAppPublic::CreateErrorReport(QStringLiteral("Order 000123: the totals differ."));

    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].prompt, QStringLiteral("Order 000123: the totals differ.\r\n\r\n"
                                              "An error report to Zq Zezaziv will be created automatically."));
    // Only the bits under the mask are compared, so other parts of the style may change without
    // failing the test.
    EXPECT_EQ(asked[0].style & 0x70, int(MessageRoutine::Critical));
    EXPECT_TRUE(shotAtMessage) << "the screenshot is taken before the message";
    // Once the mail has been made, neither the screenshot nor the archive folder remains.
    EXPECT_TRUE(entries(tmp).isEmpty()) << entries(tmp).join(u' ').toStdString();

    const QStringList drafts = QDir(mail + QStringLiteral("/Drafts")).entryList({QStringLiteral("*.eml")}, QDir::Files);
    ASSERT_EQ(drafts.size(), 1);
    const QJsonObject m = mailtest::parseOne(mail + QStringLiteral("/Drafts/") + drafts[0]);
    const QJsonObject headers = m[QStringLiteral("headers")].toObject();
    EXPECT_EQ(headers[QStringLiteral("Subject")], QStringLiteral("Automated QLA-LDX Error Report"));
    EXPECT_EQ(headers[QStringLiteral("To")], QStringLiteral("support@ldx.test"));
    QString name;
    const QByteArray bytes = attachmentBytes(m, &name);
    EXPECT_EQ(name, QStringLiteral("QLA-LDX Error Report.zq"));
    const QString copy = dir.filePath(QStringLiteral("copy.zip"));
    // zipEntries opens an archive by its path, so the attachment is first written to a file.
    pdftest::writeFile(copy, bytes);
    const QMap<QString, QByteArray> files = zipEntries(copy);
    ASSERT_EQ(files.size(), 2) << QStringList(files.keys()).join(u' ').toStdString();
    // The names come sorted and the screenshot's varies after "ff", so it is picked by its prefix
    // from the two entries.
    const QString shot = files.firstKey().startsWith(QLatin1String("ff")) ? files.firstKey() : files.lastKey();
    EXPECT_TRUE(shot.startsWith(QLatin1String("ff")));
    const QImage image = QImage::fromData(files.value(shot), "PNG");
    // The same size as a fresh grab of the main window shows that the whole window was captured.
    EXPECT_EQ(image.size(), main.grab().size());
    EXPECT_EQ(files.value(QStringLiteral("QLA-LDX.trace")), pdftest::readFile(trace));
}

TEST_F(ErrorReportTest, MailNotMadeKeepsTheArchiveAndTheNextReplacesIt)
{
    // A plain file stands where the mail folder should be, so no Drafts folder can be created
    // below it and the mail fails.
    pdftest::writeFile(mail, "not a folder"); // the message file cannot be written
    // The first report with a trace file, the second without one: the second archive holds the
    // screenshot alone, so nothing of the first is left in it.
    struct Case {
        bool trace;
        int files;
    };
    for (const Case c : {Case{true, 2}, Case{false, 1}}) {
        SCOPED_TRACE(c.trace ? "with trace file" : "without");
        if (c.trace)
            useTrace(QStringLiteral("first"));
        else
            modTrace::SetTraceFilePath(QString());
        // Each round counts its own three messages, so those of the round before must go.
        asked.clear();
        modAppPublic::CreateErrorReport(QStringLiteral("Failure"));
        ASSERT_EQ(asked.size(), 3u) << "the report, the mail service's failure, where the archive is";
        EXPECT_TRUE(asked.back().prompt.contains(archive)) << asked.back().prompt.toStdString();
        // The archive's folder is the one thing that may remain; a second round that added another
        // folder would fail here.
        EXPECT_EQ(entries(tmp), QStringList{folderName}) << "no screenshot left";
        // Kept in the user's own folder, for the owner alone.
        EXPECT_EQ(QFileInfo(QDir(tmp).filePath(folderName)).permissions() & QFile::Permissions(0x7077), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EXPECT_EQ(QFileInfo(archive).permissions() & QFile::Permissions(0x7077), QFile::ReadOwner | QFile::WriteOwner);
        const QMap<QString, QByteArray> files = zipEntries(archive);
        ASSERT_EQ(files.size(), c.files);
        EXPECT_EQ(files.contains(QStringLiteral("QLA-LDX.trace")), c.trace);
        int shots = 0;
        // Counts files that have the screenshot's prefix and also decode as PNG: one in both
        // rounds, so the second archive did not collect the first one's picture.
        for (auto it = files.begin(); it != files.end(); ++it)
            if (it.key().startsWith(QLatin1String("ff")) && !QImage::fromData(it.value(), "PNG").isNull())
                ++shots;
        EXPECT_EQ(shots, 1);
    }
}

} // namespace
