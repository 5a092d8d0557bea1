// The document viewer and the output of the viewed document, on the stored
// demo documents (DocumentOutputFixture.h).

#include "DocumentOutputFixture.h"
#include "MailTestSupport.h"
#include "ModalWindow.h"
#include "PdfTestSupport.h"
#include "QtPrinters.h"
#include "Screenshot.h"
#include "SigningFixture.h"
#include "StoredDocumentSource.h"

#include "controls/widgets/ZqFormHeader.h"
#include "controls/widgets/ZqNumber.h"
#include "core/IAccountingClient.h"
#include "core/modAppPublic.h"
#include "core/modGetRS.h"
#include "core/modSession.h"
#include "documents/frmPrint.h"
#include "documents/frmReports.h"
#include "documents/modLDXEInvoice.h"
#include "documents/modLDXReports.h"
#include "platform/ado/Recordset.h"
#include "platform/base/LdxError.h"
#include "platform/registry/Registry.h"
#include "platform/report/ReportDocument.h"
#include "platform/report/ReportViewer.h"
#include "reportlib/LDXFunctions.h"
#include "services/mail/clsEmail.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonObject>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace doctest;
using Window = DocumentWindow;

// Fixture for the viewer tests, holding one viewer at a time. A test gets a source window from the
// base fixture, adjusts its fields, passes it to open() and then reads the viewer's members
// directly. Settings and report factories have to be in place before open(), because the first tab
// loads inside it.
class ViewerTest : public DocumentOutputTest {
protected:
    void SetUp() override
    {
        // Assigned ahead of the base set-up, so that the base starts with this prefix.
        queuePrefix = QStringLiteral("ldx_view");
        DocumentOutputTest::SetUp();
    }
    void TearDown() override
    {
        // A null pointer here is fine: tests that delete the viewer themselves leave the QPointer
        // cleared, and deleting null does nothing. The source window is a local of the test body
        // and is already gone by now, so destroying the viewer must not read from it.
        delete viewer.data();
        DocumentOutputTest::TearDown();
    }
    // Creates the viewer and runs FormOpen, comparing its result with the expected one. The
    // reference is returned even when opening fails, so failure tests can inspect the viewer. A
    // second call overwrites the pointer without deleting the earlier viewer, which is why loops
    // delete it at the end of each pass. The source has to stay alive while the viewer is used.
    frmReports& open(IDocumentSource& source, bool expected = true)
    {
        viewer = new frmReports;
        EXPECT_EQ(viewer->FormOpen(source), expected);
        // Delivers the pending show, resize and paint events, so that checks on visibility,
        // geometry and rendering see the settled window.
        QApplication::processEvents();
        return *viewer;
    }
    // Collects the text of each page item, in page order. A contains() on the result compares
    // whole items, so a heading has to match completely and not just in part.
    static QStringList pageTexts(ReportDocument& report)
    {
        QStringList texts;
        for (const ReportPage& page : report.Pages())
            for (const PageItem& item : page.items)
                texts << item.text;
        return texts;
    }
    // Chooses the entry in the print dialog PrintData opens, with a page range and Original.
    void printTo(frmReports& v, const QString& entry, int first = 0, int last = 0, bool original = false)
    {
        // The handler has to exist before the click, because the modal dialog blocks inside
        // cmdReport_Click and can only be operated from its own event loop. An entry missing from
        // the list gives findText -1, which leaves nothing selected.
        ldxtest::WhenModal<frmPrint> choose([&](frmPrint* f) {
            f->cboPrinter->setCurrentIndex(f->cboPrinter->findText(entry));
            // A first page of 0 means no range: the dialog keeps its own choice and the page
            // fields are not touched.
            if (first) {
                f->zqnoPages[0]->setValue(first);
                f->zqnoPages[1]->setValue(last);
                f->optPrintRange[1]->setChecked(true);
            }
            if (original)
                f->cboStyle->setCurrentIndex(1);
            f->cmdOK_Click();
        });
        v.cmdReport_Click();
        // Without this check a route that never opened the dialog would look like one that printed
        // nothing.
        EXPECT_TRUE(choose.seen());
    }

    // Becomes null by itself when the viewer is destroyed, whether by a test, by its frame or by
    // TearDown.
    QPointer<frmReports> viewer;
};

// ---- titles and names ---------------------------------------------------------------------------

// A source window of no stored document: only its name and statuses.
Window statusWindow(const char* name, int original, int current, const QString& returnNumber, int poStatus)
{
    // Built on a null base document, so a test may only rely on what is set here and on fields it
    // assigns afterwards.
    Window w(nullptr, QLatin1String(name));
    w.original = original;
    w.current = current;
    w.returnNumber = returnNumber;
    w.poStatus = poStatus;
    return w;
}

// The suffix depends on the tab, the statuses and the request for an original. An invoice goes by
// its stored status: 20 stored with 100 on screen is still a draft. A pick list is a reprint from
// 20 on in these cases, a return once it has a number other than 000000, and a purchase order at
// 10 and 100 but not at 0 or -10.
TEST_P(ViewerTest, TitleSuffixByTabAndStatus)
{
    struct Case {
        const char* what;
        const char* window;
        int tab, original, current;
        QString returnNumber;
        int poStatus;
        bool printOriginal;
        QString suffix;
    };
    // The suffix of an original is a single space, not an empty string, and the comparison below
    // keeps the two apart.
    const QString draft = QStringLiteral("- DRAFT"), reprint = QStringLiteral("- REPRINT"), blank = QStringLiteral(" ");
    const Case cases[] = {
        {"invoice completed and saved", "frmSalesOrders", 0, 100, 100, {}, 0, false, reprint},
        {"invoice completed on screen only", "frmSalesOrders", 0, 20, 100, {}, 0, false, draft},
        {"delivery note completed", "frmSalesOrders", 1, 100, 100, {}, 0, false, reprint},
        {"original of a completed invoice", "frmSalesOrders", 0, 100, 100, {}, 0, true, blank},
        {"pick list on hold", "frmSalesOrders", 2, 10, 10, {}, 0, false, draft},
        {"pick list in picking", "frmSalesOrders", 2, 20, 20, {}, 0, false, reprint},
        {"pick list completed", "frmSalesOrders", 2, 100, 100, {}, 0, false, reprint},
        {"unsaved return", "frmSalesReturns", 3, 0, 0, QString(), 0, false, draft},
        {"return 000000", "frmSalesReturns", 3, 0, 0, QStringLiteral("000000"), 0, false, draft},
        {"saved return", "frmSalesReturns", 3, 0, 0, QStringLiteral("000045"), 0, false, reprint},
        {"draft purchase order", "frmPurchOrders", 4, 0, 0, {}, 0, false, draft},
        {"aborted purchase order", "frmPurchOrders", 4, 0, 0, {}, -10, false, draft},
        {"authorised purchase order", "frmPurchOrders", 4, 0, 0, {}, 10, false, reprint},
        {"completed purchase order", "frmPurchOrders", 4, 0, 0, {}, 100, true, blank},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Window w = statusWindow(c.window, c.original, c.current, c.returnNumber, c.poStatus);
        frmReports v;
        // The parent is assigned directly instead of through FormOpen, so no report is loaded and
        // the result rests on the window's fields and the two arguments.
        v.mfrmParent = &w;
        EXPECT_EQ(v.TitleSuffix(c.tab, c.printOriginal), c.suffix);
    }
}

// A document that counts as issued carries its number in the file name, and one that does not
// carries "Draft". The name and the flag are checked together, because callers get both from the
// same call.
TEST_P(ViewerTest, DocumentNameAndIssuedByTab)
{
    struct Case {
        const char* what;
        const char* window;
        int tab;
        QString invoiceCaption;
        int original, current;
        QString returnNumber;
        int poStatus;
        QString name;
        bool issued;
    };
    const Case cases[] = {
        {"draft invoice", "frmSalesOrders", 0, QString(), 20, 20, {}, 0, QStringLiteral("Invoice - Draft.pdf"), false},
        {"invoiced", "frmSalesOrders", 0, QStringLiteral("Invoice Number 004711"), 100, 100, {}, 0,
         QStringLiteral("Invoice 004711.pdf"), true},
        {"delivery note completed", "frmSalesOrders", 1, QString(), 100, 100, {}, 0,
         QStringLiteral("Delivery Note 06-000123-01.pdf"), true},
        {"delivery note being completed", "frmSalesOrders", 1, QString(), 20, 100, {}, 0,
         QStringLiteral("Delivery Note - Draft.pdf"), false},
        {"pick list in picking", "frmSalesOrders", 2, QString(), 20, 20, {}, 0, QStringLiteral("Pick List 06-000123-01.pdf"), true},
        {"pick list on hold", "frmSalesOrders", 2, QString(), 10, 10, {}, 0, QStringLiteral("Pick List - Draft.pdf"), false},
        {"unsaved order's delivery note", "frmSalesOrders", 1, QString(), 100, 100, {}, 0,
         QStringLiteral("Delivery Note - Draft.pdf"), false},
        {"unsaved order's pick list", "frmSalesOrders", 2, QString(), 20, 20, {}, 0, QStringLiteral("Pick List - Draft.pdf"), false},
        {"unsaved credit note", "frmSalesReturns", 3, QString(), 0, 0, QString(), 0, QStringLiteral("Credit Note - Draft.pdf"), false},
        {"credit note", "frmSalesReturns", 3, QString(), 0, 0, QStringLiteral("000045"), 0, QStringLiteral("Credit Note 000045.pdf"), true},
        {"aborted purchase order", "frmPurchOrders", 4, QString(), 0, 0, {}, -10, QStringLiteral("Purchase Order - Draft.pdf"), false},
        {"authorised purchase order", "frmPurchOrders", 4, QString(), 0, 0, {}, 10, QStringLiteral("Purchase Order 26000077.pdf"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Window w = statusWindow(c.window, c.original, c.current, c.returnNumber, c.poStatus);
        w.poNumber = QStringLiteral("26000077");
        w.orderFormatted = QStringLiteral("06-000123-01");
        // The label of the case also steers its data: one starting with "unsaved" gets no order
        // number. Rewording such a label changes what is tested. The formatted number stays
        // filled, so the draft name has to follow from the missing order number.
        w.orderNumber = QString(c.what).startsWith(QLatin1String("unsaved")) ? QString() : QStringLiteral("06000123");
        frmReports v;
        v.mfrmParent = &w;
        // The invoice number is taken from the header caption: "Invoice Number 004711" leads to
        // "Invoice 004711.pdf", while an empty caption leads to the draft name.
        v.LDXFormHeader->setCaptionRight(c.invoiceCaption);
        // Starts as the opposite of the expected value, so a call that leaves the flag unwritten
        // fails the check.
        bool issued = !c.issued;
        EXPECT_EQ(v.DocumentName(c.tab, issued), c.name);
        EXPECT_EQ(issued, c.issued);
    }
}

// ---- opening and tabs ---------------------------------------------------------------------------

TEST_P(ViewerTest, SalesOrderOpensTheInvoiceAndLoadsTheOtherTabsWhenShown)
{
    auto w = invoice();
    frmReports& v = open(*w);
    EXPECT_TRUE(v.isVisible());
    EXPECT_EQ(v.tabReports->currentIndex(), frmReports::TabInvoice);
    EXPECT_TRUE(v.mblnTabLoaded[0]);
    EXPECT_FALSE(v.mblnTabLoaded[1]);
    // Tabs load on demand: opening fills the first tab only, and the others stay null until
    // SelectTab shows them.
    EXPECT_EQ(v.mrptDocuments[1], nullptr) << "nothing is fetched for a tab not shown";
    EXPECT_EQ(v.crViewer[0]->ZoomLevel(), 110);
    EXPECT_EQ(v.crViewer[0]->CurrentPageNumber(), 1);
    EXPECT_FALSE(v.crViewer[0]->PageImage().isNull());
    // A second rendering would mean the page was drawn once at another zoom before the 110 was
    // applied.
    EXPECT_EQ(v.crViewer[0]->RenderCount(), 1) << "page 1 rendered once, at the viewer's zoom";
    EXPECT_EQ(v.TabCaptions(), QStringLiteral("Invoice|Delivery Note|Pick List"));
    // The graphics recordset takes the last place in the table list, so its index equals the table
    // count. The print route relies on that index to exchange the letterheads.
    EXPECT_EQ(v.mirptGraphicsRSIndex, v.mintRptTableCount());
    EXPECT_EQ(v.mRptTables.Item(v.mirptGraphicsRSIndex).Name, QStringLiteral("DOCUMENT_GRAPHICS"));
    EXPECT_EQ(v.mRptTables.Item(5).Name, QStringLiteral("Control"));
    EXPECT_EQ(v.windowTitle(), QStringLiteral("View Documents - Sales Orders - ") + w->ControlText(IDocumentSource::Control::zqddCustomer)
                                   + QStringLiteral(", ") + w->OrderFormatted());
    EXPECT_EQ(v.LDXFormHeader->CaptionRight(), QStringLiteral("Invoice Number ") + w->InvoiceNumber());
    EXPECT_EQ(v.mrptDocuments[0]->ParameterValue(QStringLiteral("TitleSuffix")).toString(), QStringLiteral("- REPRINT"));
    EXPECT_EQ(v.mrptDocuments[0]->ParameterValue(QStringLiteral("Company")).toString(), QStringLiteral("001"));
    EXPECT_EQ(traced(QStringLiteral("Reports/AEORTR 01:  rsGraphics.Filter - COMPANY = '001'")), 1);
    EXPECT_EQ(traced(QStringLiteral("Reports/FL 04:  RecCount = ")), 1);
    // Kept from before the second load, to show that loading another document adds no tables.
    const int tables = v.mintRptTableCount();

    EXPECT_TRUE(v.SelectTab(1));
    EXPECT_TRUE(v.mblnTabLoaded[1]);
    ASSERT_NE(v.mrptDocuments[1], nullptr);
    EXPECT_EQ(v.mrptDocuments[1]->ParameterValue(QStringLiteral("TitleSuffix")).toString(), QStringLiteral("- REPRINT"));
    EXPECT_EQ(v.mintRptTableCount(), tables) << "the same copies bind every document";
    // The raw pointer serves for an identity check only. The trace count below backs it up, since
    // a newly created report could happen to get the same address.
    ReportDocument* note = v.mrptDocuments[1].get();
    EXPECT_TRUE(v.SelectTab(0));
    EXPECT_TRUE(v.SelectTab(1));
    EXPECT_EQ(v.mrptDocuments[1].get(), note) << "a loaded tab is not loaded again";
    // Two loads for three tab changes: the invoice when opening and the delivery note when first
    // shown.
    EXPECT_EQ(traced(QStringLiteral("Reports/LR 01:  Report = ")), 2);
    EXPECT_TRUE(m_answers.asked.empty()) << prompts().join(u'|').toStdString();
}

// An order not saved yet: its documents are drafts by name, header and title.
TEST_P(ViewerTest, AnUnsavedOrderIsNamedAsADraft)
{
    auto w = invoice();
    w->orderNumber = QString();
    w->invoiceNumber = QString();
    // The formatted number still has digits although the order number is missing. Header, title
    // and file names must therefore test the order number and not this text.
    w->orderFormatted = QStringLiteral("00-000000-01");
    // Completed on screen, to show that this status alone does not turn an unsaved order's
    // documents into issued ones.
    w->current = 100;
    frmReports& v = open(*w);
    EXPECT_EQ(v.LDXFormHeader->CaptionRight(), QString());
    EXPECT_EQ(v.LDXFormHeader->CaptionLeft(), QStringLiteral("Order Number Draft"));
    EXPECT_TRUE(v.windowTitle().endsWith(QStringLiteral(", Draft"))) << v.windowTitle().toStdString();
    for (int tab : {int(frmReports::TabInvoice), int(frmReports::TabDelNote), int(frmReports::TabPickList)}) {
        // Preset to true, so that only a call which really writes false can pass.
        bool issued = true;
        const QString name = v.DocumentName(tab, issued);
        EXPECT_FALSE(issued) << name.toStdString();
        EXPECT_TRUE(name.endsWith(QStringLiteral(" - Draft.pdf"))) << name.toStdString();
    }
}

// The delivery note is off for system type 1, and when merging is on and both addresses are equal.
// The pick list is off when picking is disabled or the stored status is 0, while a stored 5 keeps
// it. The invoice tab stays enabled throughout.
TEST_P(ViewerTest, TabsSwitchedOffBySystemTypeMergeAndPicking)
{
    struct Case {
        const char* what;
        int systemType, merge, picking, status;
        bool sameAddress;
        bool deliveryNote, pickList;
    };
    const Case cases[] = {
        {"all tabs", 2, 0, 1, 100, true, true, true},
        {"system type 1", 1, 0, 1, 100, false, false, true},
        {"merged with equal addresses", 2, 1, 1, 100, true, false, true},
        {"merged with other addresses", 2, 1, 1, 100, false, true, true},
        {"picking off", 2, 0, 0, 100, true, true, false},
        {"stored as draft", 2, 0, 1, 0, true, true, false},
        {"stored quotation", 2, 0, 1, 5, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All three settings are written on each pass and before opening, so no case inherits a
        // value from the one before it.
        setApplication(QStringLiteral("System Type"), c.systemType);
        setApplication(QStringLiteral("Picking Enabled"), c.picking);
        setControl("MERGE_INV_DEL_NOTE", c.merge);
        auto w = invoice();
        w->original = c.status;
        // The two addresses share their first line and may differ in the second, so a comparison
        // of the first line alone would not be enough.
        w->invoiceAddress = QStringLiteral("Kunde\r\nWeg 1");
        w->deliveryAddress = c.sameAddress ? QStringLiteral("Kunde\r\nWeg 1") : QStringLiteral("Kunde\r\nLager 2");
        frmReports& v = open(*w);
        EXPECT_EQ(v.tabReports->isTabEnabled(1), c.deliveryNote);
        EXPECT_EQ(v.tabReports->isTabEnabled(2), c.pickList);
        EXPECT_TRUE(v.tabReports->isTabEnabled(0));
        // The tabs for returns and purchase orders are hidden, whereas an unavailable sales order
        // tab stays visible but disabled.
        for (int t : {3, 4})
            EXPECT_FALSE(v.tabReports->isTabVisible(t));
        // The viewer has to go before the next pass, as open() overwrites the pointer and the
        // source window of this pass ends with the loop body.
        v.Unload();
        delete viewer.data();
    }
}

// A failed load must leave the tab marked as not loaded, because that flag decides whether showing
// it again makes another attempt. The failure is provoked by a suffix that has no template and
// removed by clearing the suffix, with the same viewer open all the time.
TEST_P(ViewerTest, PurchaseOrderWithUnknownSuffixFailsThenLoadsOnRetry)
{
    setApplication(QStringLiteral("Document Suffix"), 0, QStringLiteral("BXR"));
    auto w = purchaseOrder();
    frmReports& v = open(*w);
    EXPECT_TRUE(v.isVisible()) << "the viewer is shown with an empty page";
    ASSERT_EQ(m_answers.asked.size(), 1u);
    EXPECT_TRUE(m_answers.asked[0].prompt.startsWith(QStringLiteral("Unable to create report.\r\n\r\n")))
        << m_answers.asked[0].prompt.toStdString();
    // The mask 0x30 equals 48, so both of these style bits must be set. Other bits of the style
    // are left open.
    EXPECT_EQ(m_answers.asked[0].style & 0x30, 48);
    EXPECT_FALSE(v.mblnTabLoaded[4]);
    // For tabs of another document kind the flag means "nothing left to load", not that a report
    // exists.
    EXPECT_TRUE(v.mblnTabLoaded[0]) << "the invoice never loads in a purchase order viewer";
    EXPECT_TRUE(v.cmdReport->isEnabled());
    EXPECT_TRUE(v.cmdClose->isEnabled());
    EXPECT_EQ(traced(QStringLiteral("Reports/LR 02:  strReport = Purchase Order BXR")), 1);
    for (int t = 0; t < frmReports::TabCount; ++t)
        EXPECT_EQ(v.tabReports->isTabVisible(t), t == 4);

    // The suffix is read again at each load, so changing the setting is enough and the viewer need
    // not be reopened.
    setApplication(QStringLiteral("Document Suffix"), 0, QString());
    EXPECT_TRUE(v.SelectTab(4)) << "a tab whose load failed loads when shown again";
    EXPECT_TRUE(v.mblnTabLoaded[4]);
    ASSERT_NE(v.mrptDocuments[4], nullptr);
    EXPECT_EQ(v.mrptDocuments[4]->ParameterValue(QStringLiteral("PO_Number")).toString(), w->PurchOrderNumber());
    EXPECT_EQ(v.mrptDocuments[4]->ParameterValue(QStringLiteral("HideLinePrices")), QVariant(false));
    // Still the one message from opening: the successful retry adds none.
    EXPECT_EQ(m_answers.asked.size(), 1u);
}

TEST_P(ViewerTest, SingleTabOfAReturnLoadsNothingWhenClicked)
{
    auto w = creditNote();
    // Set on purpose on a return, where it must have no effect: the parameter checked below stays
    // false.
    w->hide = true;
    frmReports& v = open(*w);
    ASSERT_TRUE(v.mblnTabLoaded[3]);
    EXPECT_EQ(v.tabReports->currentIndex(), 3);
    EXPECT_EQ(v.TabCaptions(), QStringLiteral("Credit Note"));
    EXPECT_EQ(v.LDXFormHeader->CaptionLeft(), QStringLiteral("Credit No. ") + w->ReturnNumber());
    // The table is looked up by name because its position depends on the tables ahead of it. Only
    // its place right after Control is fixed.
    const int t90 = v.mRptTables.FindTable(QStringLiteral("T90_VIEW"));
    EXPECT_EQ(t90, v.mRptTables.FindTable(QStringLiteral("Control")) + 1) << "the viewer adds T90_VIEW after Control";
    EXPECT_GT(v.mRptTables.Item(t90).rs->RecordCount(), 0);
    ReportDocument* shown = v.mrptDocuments[3].get();
    EXPECT_EQ(shown->ParameterValue(QStringLiteral("HideLinePrices")), QVariant(false)) << "only sales orders hide prices";
    EXPECT_EQ(shown->ParameterValue(QStringLiteral("Return_Number")).toString(), w->ReturnNumber());
    // A parameter of another document kind gets no value at all, rather than an empty one.
    EXPECT_FALSE(shown->ParameterValue(QStringLiteral("Order_Number")).isValid());
    // Count taken before the clicks, so that a later equal count proves that no load took place.
    const int loads = traced(QStringLiteral("Reports/LR 01"));
    // The result is false because the tab is already current. Going back to a loaded tab from
    // another one returns true, as the sales order test shows.
    EXPECT_FALSE(v.SelectTab(3));
    // A click on the tab itself.
    QTabBar* bar = v.tabReports->tabBar();
    // Goes through the tab bar's own mouse handling, which SelectTab does not exercise.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(3).center());
    EXPECT_EQ(v.mrptDocuments[3].get(), shown);
    EXPECT_EQ(traced(QStringLiteral("Reports/LR 01")), loads);
    EXPECT_EQ(v.tabReports->currentIndex(), 3);
    EXPECT_TRUE(m_answers.asked.empty()) << prompts().join(u'|').toStdString();
}

// A template declaring parameters by its own spelling.
const char* ParameterTemplate = R"xml(
<report name="PARAMS" title="Params" margins="36 36 36 36">
  <parameter name="company"/><parameter name="Lang" type="number"/><parameter name="HIDELINEPRICES" type="boolean"/>
  <parameter name="TitleSuffix"/><parameter name="Unknown"/>
  <section kind="ReportHeader" height="40"><field x="0" y="0" w="300" h="20" source="{?TitleSuffix}"/></section>
</report>)xml";

// Values reach a report only under exactly the names it declares. The pick list is replaced by a
// template that spells some names differently, while the invoice and the delivery note keep their
// real templates. The language also differs by document: 1 for the two external ones, 0 for the
// pick list.
TEST_P(ViewerTest, ParametersByExactNameLanguageAndLinePrices)
{
    auto w = invoice();
    w->hide = true;
    w->external = true;
    w->language = 1;
    std::vector<QString> titles;
    // The factory sees each request for a template and records its title. It holds a reference to
    // the local list, so it must not be called once this test has returned.
    frmReports::SetReportFactory([&titles](const QString& title) {
        titles.push_back(title);
        if (title == u"Pick List")
            return ReportDocument::fromXml(ParameterTemplate);
        return LDXFunctions::Instance().GetCrystalReport(title);
    });
    frmReports& v = open(*w);
    ASSERT_TRUE(v.mblnTabLoaded[0]);
    ReportDocument& inv = *v.mrptDocuments[0];
    EXPECT_EQ(inv.ParameterValue(QStringLiteral("Lang")).toLongLong(), 1) << "an external order's invoice in its language";
    EXPECT_EQ(inv.ParameterValue(QStringLiteral("HideLinePrices")), QVariant(true));
    // Checks the finished page, not just the parameters: the translated title and the suffix must
    // have been joined in one text item.
    EXPECT_TRUE(pageTexts(inv).contains(QStringLiteral("Rechnung - REPRINT"))) << pageTexts(inv).join(u'|').toStdString();
    ASSERT_TRUE(v.SelectTab(1));
    EXPECT_EQ(v.mrptDocuments[1]->ParameterValue(QStringLiteral("Lang")).toLongLong(), 1);
    ASSERT_TRUE(v.SelectTab(2));
    ReportDocument& pick = *v.mrptDocuments[2];
    EXPECT_FALSE(pick.ParameterValue(QStringLiteral("company")).isValid()) << "names differing in case get no value";
    EXPECT_FALSE(pick.ParameterValue(QStringLiteral("HIDELINEPRICES")).isValid());
    EXPECT_FALSE(pick.ParameterValue(QStringLiteral("Unknown")).isValid());
    EXPECT_EQ(pick.ParameterValue(QStringLiteral("Lang")).toLongLong(), 0) << "the pick list in the session's language";
    EXPECT_EQ(pick.ParameterValue(QStringLiteral("TitleSuffix")).toString(), QStringLiteral("- REPRINT"));
    // One request per tab, in the order in which the tabs were shown.
    EXPECT_EQ(titles, (std::vector<QString>{QStringLiteral("Invoice"), QStringLiteral("Delivery Note"), QStringLiteral("Pick List")}));
}

TEST_P(ViewerTest, ResizeKeepsThreeQuartersOfTheMainWindow)
{
    auto w = invoice();
    frmReports& v = open(*w);
    QWidget* frame = v.parentWidget();
    ASSERT_NE(qobject_cast<QMdiSubWindow*>(frame), nullptr);
    // The visible inside of the MDI area, which the viewer's frame fills when it opens.
    const QSize inner = area->viewport()->size();
    // Sizes are kept in units of 15 to a pixel. Adding 0.5 before the cast rounds to the nearest
    // unit: a height of 802 pixels gives 802 * 15 * 0.75 = 9022.5, which becomes 9023.
    EXPECT_EQ(v.mlngMinHeight, int(inner.height() * 15 * 0.75 + 0.5));
    EXPECT_EQ(v.mlngMinWidth, int(inner.width() * 15 * 0.75 + 0.5));
    EXPECT_EQ(frame->pos(), QPoint(0, 0));
    EXPECT_EQ(frame->size(), inner);
    // Half the height lies below the three-quarter minimum, so the viewer has to enlarge itself
    // again. The events must run before the size is read.
    frame->resize(inner.width(), inner.height() / 2);
    QApplication::processEvents();
    // The allowance of 15 units is one pixel, because the minimum need not fall on a whole pixel.
    EXPECT_GE(v.height() * 15, v.mlngMinHeight - 15) << "the height snaps back";
    frame->resize(inner.width() / 2, inner.height());
    QApplication::processEvents();
    EXPECT_GE(v.width() * 15, v.mlngMinWidth - 15) << "the width snaps back";
    // Laid out: buttons right in the strip, the tab control between header and strip.
    EXPECT_EQ(v.fraCmdButtons->geometry().bottom(), v.height() - 1);
    // QRect::right() is the last column inside the rectangle, hence the extra 1 beside the margin
    // of 8. In a strip 800 wide the button ends at column 791.
    EXPECT_EQ(v.cmdClose->geometry().right(), v.fraCmdButtons->width() - 8 - 1);
    EXPECT_LT(v.cmdReport->x(), v.cmdClose->x());
    EXPECT_EQ(v.tabReports->y(), 57);
    EXPECT_EQ(v.crViewer[0]->size(), v.fraInvoice->size());
}

// ViewDocuments is a blocking call: it shows the viewer, keeps the source window disabled, waits
// until the viewer is ready to close and then unloads it. The test therefore has to act from a
// timer that runs within the call.
TEST_P(ViewerTest, CloseBoxAndViewDocumentsProtocol)
{
    auto w = invoice();
    QWidget sourceWindow;
    // Adds a real widget to the stored document, so that its enabled state can be observed. The
    // base is moved out of w, which must not be used as a source afterwards.
    struct Source : Window {
        using Window::Window;
        QWidget* widget = nullptr;
        QWidget* Widget() const override { return widget; }
    } source(std::move(w->base));
    source.widget = &sourceWindow;
    bool sawDisabled = false;
    QPointer<frmReports> seen;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Looks for the viewer among the MDI windows, since ViewDocuments creates it itself and
        // hands out no pointer. The test on seen limits the action to one pass of the timer.
        for (QMdiSubWindow* sub : area->subWindowList())
            if (auto* r = qobject_cast<frmReports*>(sub->widget()); r && r->isVisible() && !seen) {
                seen = r;
                // Only recorded here and checked after the call, because the window is enabled
                // again by then.
                sawDisabled = !sourceWindow.isEnabled();
                sub->close(); // the close box: refused, the viewer is ready to close
                EXPECT_TRUE(r->ReadyToClose());
            }
    });
    poll.start();
    frmReports::ViewDocuments(source);
    poll.stop();
    EXPECT_TRUE(sawDisabled);
    EXPECT_TRUE(sourceWindow.isEnabled());
    // Objects released with deleteLater are destroyed only when this event is delivered, and no
    // event loop is running here to do it.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(seen.isNull()) << "the caller unloads the viewer";
    EXPECT_TRUE(area->subWindowList().isEmpty());
}

// When the first document of a sales order cannot be created, FormOpen returns false and leaves no
// window behind. A purchase order viewer in the same position is shown with an empty page instead.
TEST_P(ViewerTest, SalesOrderWhoseInvoiceFailsIsNeverShown)
{
    frmReports::SetReportFactory([](const QString&) -> std::unique_ptr<ReportDocument> {
        // The description of this error has to appear after the fixed first sentence of the
        // message.
        throw LdxError(326, QStringLiteral("GetCrystalReport"), QStringLiteral("No template"));
    });
    auto w = invoice();
    frmReports& v = open(*w, false);
    EXPECT_FALSE(v.isVisible());
    EXPECT_TRUE(area->subWindowList().isEmpty());
    ASSERT_EQ(m_answers.asked.size(), 1u);
    EXPECT_EQ(m_answers.asked[0].prompt, QStringLiteral("Unable to create report.\r\n\r\nNo template"));
}

// ---- output ------------------------------------------------------------------------------------

TEST_P(ViewerTest, CancelOutputsNothing)
{
    auto w = invoice();
    frmReports& v = open(*w);
    ReportDocument* shown = v.mrptDocuments[0].get();
    ldxtest::WhenModal<frmPrint> cancel([](frmPrint* f) { f->cmdCancel_Click(); });
    v.PrintData();
    EXPECT_TRUE(cancel.seen());
    // Cancelling leaves the route through its normal end: both closing trace steps are reached
    // once. After a failure the last of them is missing.
    EXPECT_EQ(traced(QStringLiteral("Reports/PD 16")), 1);
    EXPECT_EQ(traced(QStringLiteral("Reports/PD 17")), 1);
    EXPECT_EQ(v.mrptDocuments[0].get(), shown) << "nothing reloaded";
    EXPECT_TRUE(m_answers.asked.empty());
    // Not opened for a source window: no dialog.
    frmReports empty;
    // A viewer that never went through FormOpen has no source window, and PrintData has to leave
    // before it opens the dialog. No handler is waiting here to close one.
    empty.PrintData();
    EXPECT_EQ(traced(QStringLiteral("Reports/PD 05")), 1);
}

TEST_P(ViewerTest, PrinterRouteLeavesLetterheadsOffThePaperAndShowsThemAfter)
{
    REQUIRE_CUPS();
    // With this switch at 0 the letterheads are left off the paper, so the report has to be
    // reloaded with other graphics for printing and once more for the screen.
    setControl("PRINT_HEADERS_AND_FOOTERS", 0);
    const QString name = queue(QStringLiteral("lh"));
    auto w = invoice();
    frmReports& v = open(*w);
    const int graphicsRows = v.mRptTables.Item(v.mirptGraphicsRSIndex).rs->RecordCount();
    // Without stored graphics, the later checks for missing and restored images would prove
    // nothing.
    ASSERT_GT(graphicsRows, 0);
    // Asking for the original changes the title suffix as well, so two properties of the report
    // must be put back afterwards.
    printTo(v, name, 0, 0, true);
    const QList<int> jobs = lastQueue().Jobs();
    ASSERT_EQ(jobs.size(), 1) << prompts().join(u'|').toStdString();
    // The job is processed outside the test, so its output may be read only once it has finished.
    ASSERT_TRUE(lastQueue().WaitForJob(jobs[0]));
    EXPECT_EQ(imageCount(lastQueue().OutputPath()), 0) << "no letterheads on pre-printed paper";
    const QString text = lastQueue().OutputText();
    EXPECT_TRUE(text.contains(w->InvoiceNumber())) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("REPRINT"))) << "the original carries no reprint mark";
    // The viewer shows letterheads and the reprint mark again.
    EXPECT_TRUE(v.mblnShowLetterheads);
    // The graphics table is exchanged during printing. Afterwards it must be back at the last
    // index with its former rows, or documents loaded later would lack their letterheads.
    EXPECT_EQ(v.mirptGraphicsRSIndex, v.mintRptTableCount());
    EXPECT_EQ(v.mRptTables.Item(v.mirptGraphicsRSIndex).rs->RecordCount(), graphicsRows);
    ReportDocument& shown = *v.mrptDocuments[0];
    EXPECT_EQ(shown.ParameterValue(QStringLiteral("ShowLetterheads")), QVariant(true));
    EXPECT_EQ(shown.ParameterValue(QStringLiteral("TitleSuffix")).toString(), QStringLiteral("- REPRINT"));
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("shown.pdf"));
    // The shown report is exported so that its images can be counted in the same way as those of
    // the printed output.
    shown.ExportToPdf(pdf);
    EXPECT_GE(imageCount(pdf), 2) << "the viewer shows the letterheads";
    EXPECT_EQ(traced(QStringLiteral("Reports/PD 12:  mirptGraphicsRSIndex = ")), 1);
    EXPECT_TRUE(m_answers.asked.empty()) << prompts().join(u'|').toStdString();
}

// One page per line of the order, page n showing "Page n".
const char* PagesTemplate = R"xml(
<report name="PAGES" title="Invoice" details="Order_Sub_Lines" margins="36 36 36 36">
  <table name="Order_Sub_Lines"><field name="Order_Line_Id" type="7"/></table>
  <parameter name="TitleSuffix"/>
  <section kind="Details" height="700"><field x="0" y="0" w="200" h="20" source="&quot;Page &quot; &amp; ToText({Order_Sub_Lines.Order_Line_Id}, 0)"/></section>
</report>)xml";

TEST_P(ViewerTest, PrinterRoutePagesTwoToThreeWithLetterheadsPrinted)
{
    REQUIRE_CUPS();
    setControl("PRINT_HEADERS_AND_FOOTERS", 1);
    frmReports::SetReportFactory([](const QString& title) {
        // Only the invoice is replaced, as the page range needs a document with a known number of
        // pages.
        return title == u"Invoice" ? ReportDocument::fromXml(PagesTemplate) : LDXFunctions::Instance().GetCrystalReport(title);
    });
    const QString name = queue(QStringLiteral("pg"));
    auto w = invoice();
    frmReports& v = open(*w);
    // The stored order has twelve lines and the template places one on each page.
    ASSERT_EQ(v.mrptDocuments[0]->PageCount(), 12);
    ReportDocument* shown = v.mrptDocuments[0].get();
    printTo(v, name, 2, 3);
    const QList<int> jobs = lastQueue().Jobs();
    ASSERT_EQ(jobs.size(), 1) << prompts().join(u'|').toStdString();
    ASSERT_TRUE(lastQueue().WaitForJob(jobs[0]));
    // The range includes both ends: pages 2 to 3 make two pages out of twelve.
    EXPECT_EQ(lastQueue().OutputPages(), 2);
    EXPECT_EQ(v.mrptDocuments[0].get(), shown) << "with letterheads printed and a reprint nothing is reloaded";
}

// The three document kinds take the same route through two dialogs. Invoices and credit notes must
// carry a valid signature and the permissions of signed files, while a purchase order stays
// unsigned with the permissions of ordinary documents.
TEST_P(ViewerTest, SaveAsPdfSignsInvoicesAndCreditNotesOnly)
{
    useCertificate();
    struct Case {
        const char* what;
        int kind; // 0 invoice, 1 credit note, 2 purchase order
        bool signedPdf;
    };
    const Case cases[] = {{"invoice", 0, true}, {"credit note", 1, true}, {"purchase order", 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<Window> w = c.kind == 0 ? invoice() : c.kind == 1 ? creditNote() : purchaseOrder();
        frmReports& v = open(*w);
        const QString target = path(QStringLiteral("%1.pdf").arg(c.kind));
        QString proposed;
        // Both handlers are prepared before PrintData, because the file dialog follows the print
        // dialog within that one call. The first entry of the printer list is the one that saves a
        // PDF.
        ldxtest::WhenModal<frmPrint> choose([](frmPrint* f) {
            f->cboPrinter->setCurrentIndex(0);
            f->cmdOK_Click();
        });
        ldxtest::WhenModal<QFileDialog> save([&](QFileDialog* d) {
            // The proposed name has to be read before the selection is replaced by the test's own
            // target.
            proposed = d->selectedFiles().value(0);
            d->selectFile(target);
            // accept() is protected in QFileDialog but public in QDialog. The cast makes it
            // callable, and as it is virtual the file dialog's own version still runs.
            static_cast<QDialog*>(d)->accept();
        });
        v.PrintData();
        EXPECT_TRUE(save.seen());
        bool issued = false;
        // The dialog returns a full path, so only its end is compared with the document name.
        EXPECT_TRUE(proposed.endsWith(v.DocumentName(v.tabReports->currentIndex(), issued))) << proposed.toStdString();
        ASSERT_TRUE(QFile::exists(target));
        EXPECT_EQ(pdftest::signatureValid(target), c.signedPdf) << pdftest::pdfsig(target).toStdString();
        const QString encryption = pdftest::showEncryption(target);
        for (const QString& line : c.signedPdf ? pdftest::signedPermissions() : pdftest::documentPermissions())
            EXPECT_TRUE(encryption.contains(line)) << line.toStdString() << "\n" << encryption.toStdString();
        v.Unload();
        delete viewer.data();
    }
    EXPECT_TRUE(m_answers.asked.empty()) << prompts().join(u'|').toStdString();
}

TEST_P(ViewerTest, EmailRouteLeavesAMailWithoutRecipient)
{
    useCertificate();
    useMailDrafts();
    auto w = creditNote();
    frmReports& v = open(*w);
    // The mail route is an ordinary entry of the printer list, so the same helper serves for it.
    printTo(v, QStringLiteral("Send as Email"));
    const QStringList files = drafts();
    ASSERT_EQ(files.size(), 1) << prompts().join(u'|').toStdString();
    const QJsonObject mail = mailtest::parseOne(files[0]);
    const QJsonObject headers = mail[QStringLiteral("headers")].toObject();
    EXPECT_EQ(headers[QStringLiteral("Subject")].toString(), QStringLiteral("Credit Note ") + w->ReturnNumber());
    // The viewer leaves the recipient to the user, so the draft must exist with this header empty.
    EXPECT_TRUE(headers[QStringLiteral("To")].toString().isEmpty());
    QString attached;
    // The attachment is recognised by having a file name, which the text parts lack.
    for (const auto& p : mail[QStringLiteral("parts")].toArray())
        if (p.toObject().contains(QStringLiteral("filename")))
            attached = p.toObject()[QStringLiteral("filename")].toString();
    EXPECT_EQ(attached, QStringLiteral("Credit Note ") + w->ReturnNumber() + QStringLiteral(".pdf"));
    EXPECT_TRUE(m_answers.asked.empty()) << prompts().join(u'|').toStdString();
    // TMPDIR is empty again (checked after the test).
}

// The messages depend on the route and on the client's answer. Saving a PDF reports either "not
// attached" or "upgrade". Mail reports "not attached" first and adds "upgrade" when the client
// raises or is missing. Automatic mail shows one message, chosen by the sign of the error number.
// Invoices and credit notes differ only in the wording of "not attached".
TEST_P(ViewerTest, EInvoiceMessagesPerRouteAndClient)
{
    setControl("ZUGFERD_INVOICES", 1);
    const QString& notInvoice = NotAttachedInvoice;
    const QString& notCredit = NotAttachedCredit;
    const QString& upgrade = UpgradeClient;
    struct Case {
        const char* what;
        modLDXEInvoice::Route route;
        bool credit;
        int client; // 0 none, 1 true, 2 false, 3 raises +, 4 raises -
        QStringList messages;
    };
    using R = modLDXEInvoice::Route;
    const Case cases[] = {
        {"pdf, embedded", R::SaveAsPdf, false, 1, {}},
        {"pdf, false", R::SaveAsPdf, false, 2, {notInvoice}},
        {"pdf credit, false", R::SaveAsPdf, true, 2, {notCredit}},
        {"pdf, raises", R::SaveAsPdf, true, 3, {upgrade}},
        {"pdf, no client", R::SaveAsPdf, false, 0, {upgrade}},
        {"mail, false", R::Email, true, 2, {notCredit}},
        {"mail, raises", R::Email, false, 3, {notInvoice, upgrade}},
        {"mail, raises negative", R::Email, true, 4, {notCredit, upgrade}},
        {"mail, no client", R::Email, false, 0, {notInvoice, upgrade}},
        {"auto, raises positive", R::AutoEmail, false, 3, {upgrade}},
        {"auto, raises negative", R::AutoEmail, true, 4, {notCredit}},
        {"auto, false", R::AutoEmail, false, 2, {notInvoice}},
    };
    auto inv = invoice();
    auto cr = creditNote();
    const QString pdf = path(QStringLiteral("e.pdf"));
    pdftest::writeFile(pdf, pdftest::qtPdf(1));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto client = std::make_shared<FakeClient>();
        client->answer = c.client == 1;
        // Only the sign matters to the expected messages: a negative number on the automatic route
        // gives the "not attached" text, a positive one the upgrade text.
        client->raise = c.client == 3 ? 438 : c.client == 4 ? -2147221504 : 0;
        // Case 0 has to set null explicitly, or the client of the previous case would still be
        // registered.
        modAccountingClient::SetQLACApp(c.client ? client : nullptr);
        m_answers.asked.clear();
        // A copy for each pass, so that a change made to the path cannot reach the next case.
        QString p = pdf;
        const bool embedded = modLDXEInvoice::ApplyEInvoice(c.route, c.credit ? *cr : *inv, c.credit, p);
        EXPECT_EQ(embedded, c.client == 1);
        EXPECT_EQ(prompts(), c.messages);
        // The key is the company followed by the return number, or by the order number and the
        // sub-number padded to two digits. Order 06000123 with sub-number 1 gives 0010600012301.
        // Without a client there is nothing to compare.
        if (c.client)
            EXPECT_EQ(client->keys, QStringList{c.credit ? QStringLiteral("001") + cr->ReturnNumber()
                                                          : QStringLiteral("001") + inv->OrderNumber()
                                                                + QStringLiteral("%1").arg(inv->OrderSubId(), 2, 10, QChar(u'0'))});
    }
    // No step for an invoice without number, or with the switch off.
    auto client = std::make_shared<FakeClient>();
    modAccountingClient::SetQLACApp(client);
    m_answers.asked.clear();
    inv->invoiceNumber = QString();
    QString p = pdf;
    EXPECT_FALSE(modLDXEInvoice::ApplyEInvoice(R::SaveAsPdf, *inv, false, p));
    // The credit note still has its number, so here the switch alone must prevent the step.
    setControl("ZUGFERD_INVOICES", 0);
    EXPECT_FALSE(modLDXEInvoice::ApplyEInvoice(R::SaveAsPdf, *cr, true, p));
    EXPECT_TRUE(client->keys.isEmpty());
    EXPECT_TRUE(m_answers.asked.empty());
}

// Complements the direct calls above by starting at the viewer's button, to show that saving a PDF
// really includes this step.
TEST_P(ViewerTest, EInvoiceStepOnTheViewersPdfRoute)
{
    useCertificate();
    setControl("ZUGFERD_INVOICES", 1);
    auto client = std::make_shared<FakeClient>();
    // The client refuses the data, which must lead to one message but not cost the user the saved
    // file.
    client->answer = false;
    modAccountingClient::SetQLACApp(client);
    auto w = invoice();
    frmReports& v = open(*w);
    const QString target = path(QStringLiteral("inv.pdf"));
    ldxtest::WhenModal<frmPrint> choose([](frmPrint* f) {
        f->cboPrinter->setCurrentIndex(0);
        f->cmdOK_Click();
    });
    ldxtest::WhenModal<QFileDialog> save([&](QFileDialog* d) {
        d->selectFile(target);
        static_cast<QDialog*>(d)->accept();
    });
    v.cmdReport_Click();
    // Exactly one request: the step runs once for each saved document.
    ASSERT_EQ(client->keys.size(), 1);
    EXPECT_EQ(prompts(), QStringList{NotAttachedInvoice});
    EXPECT_TRUE(QFile::exists(target)) << "the PDF stays without the data";
}

// The failure strikes while the report is loaded for paper, without letterheads and marked as an
// original. The viewer must still return to its screen state, report the failure once and stay
// usable.
TEST_P(ViewerTest, FailingPrintIsCaughtAndTheStateRestored)
{
    REQUIRE_CUPS();
    setControl("PRINT_HEADERS_AND_FOOTERS", 0);
    const QString name = queue(QStringLiteral("refuse"));
    // The queue exists and can be chosen in the dialog, so the failure comes from the job itself
    // and not from a missing printer.
    lastQueue().Reject(QStringLiteral("Paper jam"));
    auto w = invoice();
    frmReports& v = open(*w);
    const int graphicsRows = v.mRptTables.Item(v.mirptGraphicsRSIndex).rs->RecordCount();
    printTo(v, name, 0, 0, true);
    ASSERT_EQ(m_answers.asked.size(), 1u);
    const MessageRoutine::Request& r = m_answers.asked[0];
    // The message names the document, gives the reason and tells where the output was kept. Its
    // parts are checked separately, so the wording between them may vary.
    EXPECT_TRUE(r.prompt.startsWith(QStringLiteral("Unable to print Invoice ") + w->InvoiceNumber() + u'.')) << r.prompt.toStdString();
    EXPECT_TRUE(r.prompt.contains(QStringLiteral("refused the job"))) << r.prompt.toStdString();
    EXPECT_TRUE(r.prompt.contains(QStringLiteral("has been kept as"))) << r.prompt.toStdString();
    EXPECT_TRUE(v.isVisible()) << "the viewer stays open";
    EXPECT_TRUE(v.mblnShowLetterheads);
    EXPECT_EQ(v.mRptTables.Item(v.mirptGraphicsRSIndex).rs->RecordCount(), graphicsRows);
    // The reprint mark and the letterheads are back, which proves that the report was reloaded
    // after the failure too.
    EXPECT_EQ(v.mrptDocuments[0]->ParameterValue(QStringLiteral("TitleSuffix")).toString(), QStringLiteral("- REPRINT"));
    EXPECT_EQ(v.mrptDocuments[0]->ParameterValue(QStringLiteral("ShowLetterheads")), QVariant(true));
    EXPECT_EQ(traced(QStringLiteral("Reports/PD 17")), 0) << "the route ended at the failure";
    const QString kept = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                         + QStringLiteral("/QLA-LDX/Unprinted documents");
    EXPECT_FALSE(QDir(kept).entryList(QDir::Files).isEmpty()) << "the refused document is kept";
}

TEST_P(ViewerTest, DemoInvoiceScreenshot)
{
    auto w = invoice();
    frmReports& v = open(*w);
    QWidget* frame = v.parentWidget();
    // A fixed frame size keeps the picture independent of the main window. The events run before
    // zooming so that the layout is complete, and again afterwards so that the page is redrawn at
    // 100 before it is captured.
    frame->resize(1100, 800);
    QApplication::processEvents();
    v.crViewer[0]->Zoom(100);
    QApplication::processEvents();
    ASSERT_EQ(ldxtest::SaveScreenshot(*frame, QStringLiteral("documents/document-viewer.png")), QString());
}

// The tests above are parameterised and run only through an instantiation, so each of them is
// repeated for the backends this macro supplies.
LDX_INSTANTIATE_ON_BACKENDS(ViewerTest);

} // namespace
