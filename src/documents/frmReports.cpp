/*
 * Shows the reports of a sales order, purchase order or return in tabbed viewers, and prints them,
 * saves them as PDF or e-mails them. Opening a source collects its record sets into mRptTables,
 * sets up captions and tabs, and loads the first report; other tabs load when first picked,
 * through tabReports_BeforeClick. LoadReport is the one place that builds a report, and it
 * replaces the tab's viewer content and mrptDocuments entry together. Output reads the choices
 * from frmPrint and may rebuild the report for paper, after which OutputState puts the viewer's
 * version back. The source is held by plain pointer, so it must outlive its use here, and Unload
 * must run before the window really closes.
 */
#include "documents/frmReports.h"
#include "documents/DocumentWindowHelpers.h"

#include "controls/widgets/ZqFormHeader.h"
#include "core/modAppPublic.h"
#include "core/modAppPublicHelpers.h"
#include "core/modGetRS.h"
#include "core/modLDXSettings.h"
#include "core/modSession.h"
#include "core/modTrace.h"
#include "documents/frmPrint.h"
#include "documents/modDocumentForms.h"
#include "documents/modEmail.h"
#include "documents/modLDXEInvoice.h"
#include "documents/modLDXPdf.h"
#include "documents/modLDXPrint.h"
#include "controls/widgets/ZqNumber.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/RecordsetHelpers.h"
#include "platform/base/LdxError.h"
#include "platform/base/Money.h"
#include "platform/dialogs/MessageRoutine.h"
#include "platform/report/ReportViewer.h"
#include "reportlib/LDXFunctions.h"
#include "services/clsLanguage.h"
#include "services/clsPublic.h"
#include "services/modSharedInstances.h"
#include "controls/widgets/Twips.h"
#include "platform/base/MessageText.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace docwin;

namespace {

using Twips::TwipsPerPixel, Twips::Margin, Twips::ButtonWidth, Twips::ButtonHeight, Twips::px;
constexpr int HeaderHeight = 855, StripHeight = 615; // twips

// key and caption go to lgs for the tab text, base is the stem of the report title that LoadReport
// builds, and frame is the object name of the tab's page.
struct TabInfo {
    const char* key;
    const char* caption;
    const char* base;
    const char* frame;
};
// The rows are read by tab index, so their order must match the Tab constants and the frames array
// in the constructor.
const TabInfo TabTable[frmReports::TabCount] = {
    {"LitInvoice", "Invoice", "Invoice", "fraInvoice"},
    {"LitDeliveryNote", "Delivery Note", "Delivery Note", "fraDelNote"},
    {"LitPickList", "Pick List", "Pick List", "fraPickList"},
    {"LitCredit Note", "Credit Note", "Credit Note", "fraCrNote"},
    {"LitPurchaseOrder", "Purchase Order", "Purchase Order", "fraPOrder"},
};

QString tabCaption(int tab) { return lgs(QLatin1String(TabTable[tab].key), QLatin1String(TabTable[tab].caption)); }

// The static inside the function is created on first use, so a factory can be set from other
// static initialisers. While it is empty, CreateReport falls back to LDXFunctions.
frmReports::ReportFactory& factory()
{
    static frmReports::ReportFactory f;
    return f;
}

// The main window's inner size: its MDI area's, else the main window's.
QSize mainInner()
{
    if (QMdiArea* area = modAppPublic::MdiArea())
        return area->viewport()->size();
    if (QWidget* main = modSession::MainWindow())
        return main->size();
    return {};
}

bool mainMinimised()
{
    QWidget* main = modAppPublic::MdiArea() ? modAppPublic::MdiArea()->window() : modSession::MainWindow();
    return main && main->isMinimized();
}

// Gives 0 when the Control record set is missing or has no row, so a caller cannot tell that apart
// from a stored 0.
int controlValue(const char* field, bool requery = false)
{
    ado::RecordsetPtr control = modGetRS::GetRS(QStringLiteral("Control"), requery);
    if (!control || control->Eof())
        return 0;
    return ado::NullToLong(control->Fields(QLatin1String(field)).Value());
}

// A window that does not implement IDocumentSource: its name only.
class NamedWindow : public IDocumentSource {
public:
    explicit NamedWindow(QWidget* w) : m_window(w) {}
    QString Name() const override { return m_window ? modAppPublic::FormName(m_window) : QString(); }
    QWidget* Widget() const override { return m_window; }

private:
    // A QPointer turns null when the window is destroyed; Name() then gives an empty string
    // instead of reading a dead widget.
    QPointer<QWidget> m_window;
};

// The tab control: every change of the current tab, by mouse, key or
// program, goes through the before-change hook, which may cancel it.
class HookedTabBar : public QTabBar {
public:
    // Called with the index about to be shown; setting the bool to true keeps the current tab.
    std::function<void(int, bool&)> hook;
    using QTabBar::QTabBar;

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        const int index = tabAt(e->position().toPoint());
        // The hook runs before the base class sees the press, so a tab's report is loaded before
        // its page comes to the front. It also runs when the current tab is pressed again.
        // Disabled tabs and other mouse buttons skip it.
        if (e->button() == Qt::LeftButton && index >= 0 && isTabEnabled(index) && hook) {
            bool cancel = false;
            hook(index, cancel);
            if (cancel) {
                e->accept();
                return;
            }
        }
        QTabBar::mousePressEvent(e);
    }
    // QTabBar would switch tabs on the wheel and on arrow keys without asking the hook, which
    // would show a page whose report was not loaded.
    void wheelEvent(QWheelEvent* e) override { e->ignore(); }
    void keyPressEvent(QKeyEvent* e) override { e->ignore(); }
};

class HookedTabWidget : public QTabWidget {
public:
    explicit HookedTabWidget(QWidget* parent) : QTabWidget(parent)
    {
        m_bar = new HookedTabBar(this);
        // Qt requires the tab bar to be set before any tab is added, so this is done in the
        // constructor.
        m_bar->setFocusPolicy(Qt::NoFocus);
        setTabBar(m_bar);
    }
    HookedTabBar* bar() const { return m_bar; }

protected:
    void keyPressEvent(QKeyEvent* e) override { e->ignore(); } // no Ctrl+Tab past the hook

private:
    HookedTabBar* m_bar;
};

// The letterhead and reprint state of PrintData, put back on every path.
class OutputState {
public:
    OutputState(frmReports& form, int tab) : m_form(form), m_tab(tab) {}
    // A destructor must not let an exception out, least of all while another one is unwinding
    // PrintData, so failures here are only traced.
    ~OutputState()
    {
        try {
            Restore();
        } catch (const LdxError& e) {
            trace(QStringLiteral("Reports/PD restore failed: ") + e.description());
        } catch (const std::exception& e) {
            trace(QStringLiteral("Reports/PD restore failed: ") + QString::fromLocal8Bit(e.what()));
        }
    }
    OutputState(const OutputState&) = delete;
    OutputState& operator=(const OutputState&) = delete;

    // The document without letterheads (pre-printed paper).
    bool LetterheadsOff(bool original)
    {
        // Set before the swap, so that Restore still puts the letterheads back if
        // ReplaceLetterheads throws halfway. m_reload is likewise set before LoadReport.
        m_lettersOff = true;
        // The swap returns the index of the letterhead record set, which must be stored because
        // the next swap starts from it.
        m_form.mirptGraphicsRSIndex = modLDXReports::ReplaceLetterheads(m_form.mRptTables, m_form.mirptGraphicsRSIndex,
                                                                        modLDXReports::NoLetterheadsFilter());
        m_form.mblnShowLetterheads = false;
        m_reload = true;
        return m_form.LoadReport(m_tab, original);
    }
    // The document without the reprint mark.
    bool Original()
    {
        m_reload = true;
        return m_form.LoadReport(m_tab, true);
    }
    // Letterheads and the reprint mark as the viewer shows them.
    void Restore()
    {
        // Each flag is cleared before its work is done, which makes a second call do nothing: the
        // e-mail route calls Restore itself and the destructor calls it again. The letterheads
        // come back before the reload, since LoadReport binds the report to mRptTables and reads
        // mblnShowLetterheads.
        if (m_lettersOff) {
            m_lettersOff = false;
            trace(QStringLiteral("Reports/PD 12:  mirptGraphicsRSIndex = ") + QString::number(m_form.mirptGraphicsRSIndex));
            m_form.mirptGraphicsRSIndex = modLDXReports::ReplaceLetterheads(
                m_form.mRptTables, m_form.mirptGraphicsRSIndex, modLDXReports::CompanyLetterheadsFilter());
            m_form.mblnShowLetterheads = true;
        }
        if (m_reload) {
            m_reload = false;
            m_form.LoadReport(m_tab, false);
        }
    }

private:
    frmReports& m_form;
    int m_tab;
    bool m_lettersOff = false;
    bool m_reload = false;
};

} // namespace

// Replaces the source of report objects for every later CreateReport call; an empty function
// brings back the default.
void frmReports::SetReportFactory(ReportFactory f) { factory() = std::move(f); }

std::unique_ptr<ReportDocument> frmReports::CreateReport(const QString& Title)
{
    return factory() ? factory()(Title) : LDXFunctions::Instance().GetCrystalReport(Title);
}

frmReports::frmReports(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmReports"));
    // Closing must not delete the object, because Unload still works on it and its owner decides
    // when it goes.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(QStringLiteral("Orders - Reports"));
    LDXFormHeader = new ZqFormHeader(this);
    LDXFormHeader->setObjectName(QStringLiteral("LDXFormHeader"));
    LDXFormHeader->setCaptionLeft(QStringLiteral("Order Reports"));
    QFont headerFont(QStringLiteral("Segoe UI Semibold"));
    headerFont.setPointSizeF(11.25);
    headerFont.setBold(true);
    LDXFormHeader->setFont(headerFont);

    auto* tabs = new HookedTabWidget(this);
    tabReports = tabs;
    tabReports->setObjectName(QStringLiteral("tabReports"));
    tabs->bar()->hook = [this](int index, bool& cancel) { tabReports_BeforeClick(index, cancel); };
    // Addresses of the frame members in tab order, so that the loop can fill each one next to its
    // viewer and TabTable row.
    QFrame** frames[TabCount] = {&fraInvoice, &fraDelNote, &fraPickList, &fraCrNote, &fraPOrder};
    for (int i = 0; i < TabCount; ++i) {
        auto* frame = new QFrame;
        frame->setObjectName(QLatin1String(TabTable[i].frame));
        frame->setFrameShape(QFrame::NoFrame);
        *frames[i] = frame;
        crViewer[i] = new ReportViewer(frame);
        crViewer[i]->setObjectName(QStringLiteral("crViewer_%1").arg(i));
        ConnectViewer(crViewer[i]);
        tabReports->addTab(frame, tabCaption(i));
    }

    fraCmdButtons = new QFrame(this);
    fraCmdButtons->setObjectName(QStringLiteral("fraCmdButtons"));
    fraCmdButtons->setFrameShape(QFrame::NoFrame);
    cmdReport = new QPushButton(QStringLiteral("&Print"), fraCmdButtons);
    cmdReport->setObjectName(QStringLiteral("cmdReport"));
    cmdClose = new QPushButton(QStringLiteral("Close"), fraCmdButtons);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    for (QPushButton* b : {cmdReport, cmdClose})
        b->resize(px(ButtonWidth), px(ButtonHeight));
    connect(cmdReport, &QPushButton::clicked, this, &frmReports::cmdReport_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmReports::cmdClose_Click);
    resize(px(8190), px(7665));
}

// The report objects are members and die before the QWidget base deletes the child viewers, so
// each viewer has to let go of its report first.
frmReports::~frmReports()
{
    for (ReportViewer* v : crViewer)
        v->setReportSource(nullptr);
}

void frmReports::ConnectViewer(ReportViewer* viewer)
{
    connect(viewer, &ReportViewer::PrintButtonClicked, this, [this](bool& useDefault) {
        // Turns off the viewer's own printing, so its button takes the same path as cmdReport,
        // with the print dialog and the reprint handling.
        useDefault = false;
        PrintGuarded();
    });
    connect(viewer, &ReportViewer::FirstPageButtonClicked, this, [] { trace(QStringLiteral("crViewer_FirstPageButtonClicked")); });
    connect(viewer, &ReportViewer::PrevPageButtonClicked, this, [] { trace(QStringLiteral("crViewer_PrevPageButtonClicked")); });
    connect(viewer, &ReportViewer::NextPageButtonClicked, this, [] { trace(QStringLiteral("crViewer_NextPageButtonClicked")); });
    connect(viewer, &ReportViewer::LastPageButtonClicked, this, [] { trace(QStringLiteral("crViewer_LastPageButtonClicked")); });
    connect(viewer, &ReportViewer::GoToPageNClicked, this, [] { trace(QStringLiteral("crViewer_GoToPageNClicked")); });
    connect(viewer, &ReportViewer::ZoomLevelChanged, this, [] { trace(QStringLiteral("crViewer_ZoomLevelChanged")); });
    connect(viewer, &ReportViewer::ViewChanged, this, [] { trace(QStringLiteral("crViewer_ViewChanged")); });
}

// ---- opening --------------------------------------------------------------------------------

bool frmReports::FormOpen(QWidget* ParentForm)
{
    // A parent that is not an IDocumentSource, or is null, is wrapped in a NamedWindow. The
    // wrapper is kept in a member because mfrmParent goes on pointing to it after this call.
    if (auto* source = dynamic_cast<IDocumentSource*>(ParentForm))
        return FormOpen(*source);
    m_namedWindow = std::make_unique<NamedWindow>(ParentForm);
    return FormOpen(*m_namedWindow);
}

// Returns false if the first sales order report fails to load or error 364 is raised. Other
// LdxErrors are thrown on with their number and source kept and a prefix added to the text. The
// tables are collected before FormLoad and LoadReport because the reports are bound to them.
bool frmReports::FormOpen(IDocumentSource& ParentForm)
{
    try {
        mfrmParent = &ParentForm;
        // PrintData does nothing unless this is 1.
        mlngOpenMode = 1;
        mblnShowLetterheads = true;
        const QString name = ParentForm.Name();
        const QString filter = modLDXReports::CompanyLetterheadsFilter();
        if (sameName(name, "frmSalesReturns") || sameName(name, "frmPurchOrders")) {
            const int tab = sameName(name, "frmSalesReturns") ? TabCrNote : TabPOrder;
            mintCopies = 1;
            mirptGraphicsRSIndex = modLDXReports::CollectDocumentTables(ParentForm, mRptTables, false, filter);
            FormLoad();
            // The report is loaded by the hook inside SelectTab. A failed load shows its own
            // message but does not cancel the switch, so the window still opens, unlike the sales
            // order branch below.
            SelectTab(tab);
            // The invoice tab is hidden for these sources; marked as loaded, it will not have a
            // report built for it by the hook.
            mblnTabLoaded[TabInvoice] = true;
        } else if (sameName(name, "frmSalesOrders")) {
            mintCopies = 1;
            mirptGraphicsRSIndex = modLDXReports::CollectDocumentTables(ParentForm, mRptTables, false, filter);
            try {
                ado::Recordset& graphics = *mRptTables.Item(mirptGraphicsRSIndex).rs;
                for (int i = 0; i < 3; ++i) {
                    const ado::Field& f = graphics.Fields(i);
                    const QVariant v = f.Value();
                    trace(QStringLiteral("Reports/FL 0%1:  Field(%2):").arg(i + 1).arg(i) + f.Name() + QStringLiteral(" = ")
                          + (v.isNull() ? QString() : v.toString()));
                }
                trace(QStringLiteral("Reports/FL 04:  RecCount = ") + QString::number(graphics.RecordCount()));
            } catch (...) {
                // The trace lines never fail the opening.
            }
            FormLoad();
            // Loads directly instead of through SelectTab, so that a failure can stop the opening
            // before the window is shown.
            if (!LoadReport(TabInvoice, false))
                return false;
        } else {
            // For any other parent no tables are collected and no report is loaded at this point;
            // only captions and tabs are set up.
            FormLoad();
        }
        modAppPublic::ShowForm(this);
        QWidget* frame = frameOf(this);
        // Only a window in its normal state is moved and sized to fill the main area; a minimised
        // or maximised one keeps its state.
        if (!(frame->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))) {
            frame->move(0, 0);
            const QSize inner = mainInner();
            if (inner.isValid() && !inner.isEmpty())
                frame->resize(inner);
        }
        return true;
    } catch (const LdxError& e) {
        if (e.number() == 364)
            return false;
        throw LdxError(e.number(), e.source(), QStringLiteral("Unable to open report: ") + e.description());
    }
}

// Needs mfrmParent to be set. It runs once per window, so captions, tab visibility and minimum
// size stay as the first source set them.
void frmReports::FormLoad()
{
    if (m_loaded)
        return;
    m_loaded = true;
    const IDocumentSource& p = *mfrmParent;
    const QString name = p.Name();
    QString caption = lgs(QStringLiteral("cmdViewDocs"), QStringLiteral("View Documents"));
    const QString orderLabel = lgs(QStringLiteral("LitOrderNumber"), QStringLiteral("Order Number")) + u' ';
    // No invoice number: no number on the right (never the header's placeholder).
    LDXFormHeader->setCaptionRight(QString());
    if (sameName(name, "frmSalesOrders")) {
        // An order not saved yet has no number: it is a draft.
        const QString order = p.OrderNumber().trimmed().isEmpty() ? lgs(QStringLiteral("LitDraft"), QStringLiteral("Draft"))
                                                                   : p.OrderFormatted();
        caption += QStringLiteral(" - ") + lgs(QStringLiteral("LitSalesOrders"), QStringLiteral("Sales Orders")) + QStringLiteral(" - ")
                   + p.ControlText(IDocumentSource::Control::zqddCustomer) + QStringLiteral(", ") + order;
        LDXFormHeader->setCaptionLeft(orderLabel + order);
        // The number is padded to six digits, so 42 shows as 000042. DocumentName reads it back
        // from this caption and takes an empty caption to mean that no invoice was issued.
        if (!p.InvoiceNumber().trimmed().isEmpty())
            LDXFormHeader->setCaptionRight(lgs(QStringLiteral("Order0028"), QStringLiteral("Invoice Number")) + u' '
                                           + QStringLiteral("%1").arg(p.InvoiceNumber().trimmed().toLongLong(), 6, 10, QChar(u'0')));
    } else if (sameName(name, "frmPurchOrders")) {
        caption += QStringLiteral(" - ") + lgs(QStringLiteral("LitPurchaseOrders"), QStringLiteral("Purchase Orders"))
                   + QStringLiteral(" - ") + p.ControlText(IDocumentSource::Control::zqddSupplier) + QStringLiteral(", ")
                   + p.OrderFormatted();
        LDXFormHeader->setCaptionLeft(orderLabel + p.OrderFormatted());
    } else if (sameName(name, "frmSalesReturns")) {
        caption += QStringLiteral(" - ") + lgs(QStringLiteral("LitReturns"), QStringLiteral("Returns")) + QStringLiteral(" - ")
                   + p.ControlText(IDocumentSource::Control::zqddCustomer) + QStringLiteral(", ") + p.ReturnNumber();
        LDXFormHeader->setCaptionLeft(lgs(QStringLiteral("Return0001"), QStringLiteral("Credit No.")) + u' ' + p.ReturnNumber());
    }
    setWindowTitle(caption);

    const QSize inner = mainInner();
    if (inner.isValid() && !inner.isEmpty()) {
        // The smallest size is three quarters of the main area, rounded and kept in twips: an
        // inner height of 800 pixels gives a limit worth 600 pixels. It is set before resize so
        // that resizeEvent already has the limits to compare with.
        mlngMinHeight = int(inner.height() * TwipsPerPixel * 0.75 + 0.5);
        mlngMinWidth = int(inner.width() * TwipsPerPixel * 0.75 + 0.5);
        resize(inner);
    }
    cmdReport->setText(lgs(QStringLiteral("cmdPrint"), QStringLiteral("Print")));
    cmdClose->setText(lgs(QStringLiteral("cmdClose"), QStringLiteral("Close")));
    for (ReportViewer* v : crViewer)
        v->SetTexts(lgs(QStringLiteral("cmdPrint"), QStringLiteral("Print")), lgs(QStringLiteral("LitPageOf"), QStringLiteral("%1 of %2")),
                    {lgs(QStringLiteral("LitFirstPage"), QStringLiteral("First page")),
                     lgs(QStringLiteral("LitPreviousPage"), QStringLiteral("Previous page")),
                     lgs(QStringLiteral("LitNextPage"), QStringLiteral("Next page")),
                     lgs(QStringLiteral("LitLastPage"), QStringLiteral("Last page"))});

    // One tab for a return or purchase order, three for everything else. The count of three is
    // used below to recognise the sales order layout.
    QList<int> shown;
    if (sameName(name, "frmSalesReturns"))
        shown = {TabCrNote};
    else if (sameName(name, "frmPurchOrders"))
        shown = {TabPOrder};
    else
        shown = {TabInvoice, TabDelNote, TabPickList};
    QStringList captions;
    for (int i = 0; i < TabCount; ++i) {
        tabReports->setTabText(i, tabCaption(i));
        tabReports->setTabVisible(i, shown.contains(i));
        if (shown.contains(i))
            captions << tabCaption(i);
    }
    // The separator matters more than the text: tabReports_BeforeClick looks for it to learn
    // whether more than one tab is shown.
    m_captions = captions.join(u'|');
    if (shown.size() == 3) {
        // The delivery note counts as merged into the invoice when the Control flag is 1 and both
        // address texts are equal; its tab is then disabled, as it is for system type 1. The pick
        // list needs its setting switched on and an original order status other than 0.
        const bool merged = controlValue("MERGE_INV_DEL_NOTE") == 1
                            && p.ControlText(IDocumentSource::Control::txtDeliveryAddress)
                                   == p.ControlText(IDocumentSource::Control::txtInvoiceAddress);
        tabReports->setTabEnabled(TabDelNote, !(modLDX::GetSystemType() == 1 || merged));
        tabReports->setTabEnabled(TabPickList,
                                  modLDX::GetApplicationSetting(QStringLiteral("Picking Enabled")) && p.GetOrderStatus_Original() != 0);
    }
    // Called directly because Qt holds back the resize event of a hidden widget until it is shown.
    ArrangeControls();
}

// ---- loading ---------------------------------------------------------------------------------

QString frmReports::TitleSuffix(int Tab, bool Original) const
{
    const IDocumentSource& p = *mfrmParent;
    bool draft = false;
    switch (Tab) {
    case TabCrNote:
        // This compares text, not numbers: an empty string and "000000" are drafts, while "000123"
        // sorts higher and is not.
        draft = !(p.ReturnNumber() > QStringLiteral("000000"));
        break;
    case TabPOrder:
        draft = p.PurchOrderStatus() == 0 || p.PurchOrderStatus() == -10;
        break;
    case TabPickList:
        draft = p.GetOrderStatus_Current() < 20;
        break;
    default:
        // Both statuses have to be 100, so an order for which only one of them has reached it
        // still prints as a draft.
        draft = !(p.GetOrderStatus_Original() == 100 && p.GetOrderStatus_Current() == 100);
        break;
    }
    if (draft)
        return QStringLiteral("- ") + lgs(QStringLiteral("LitDraftUpper"), QStringLiteral("DRAFT"));
    if (!Original)
        return QStringLiteral("- ") + lgs(QStringLiteral("LitReprintUpper"), QStringLiteral("REPRINT"));
    return QStringLiteral(" ");
}

// Builds the report for one tab, binds it, fills its parameters and shows it. LdxError and
// standard exceptions end in a message and a false result, so callers only need to test the
// result. If the failure comes before the viewer is given the new report, the tab keeps its old
// one.
bool frmReports::LoadReport(int Index, bool Original)
{
    trace(QStringLiteral("Reports/LR 01:  Report = ") + QString::number(Index));
    QString suffix;
    modLDX::GetApplicationSetting(QStringLiteral("Document Suffix"), suffix);
    clsPublic* pub = GetSharedPublic();
    if (pub)
        pub->SetMousePointer(mpHourglass);
    cmdReport->setEnabled(false);
    cmdClose->setEnabled(false);
    // While this is set, tabReports_BeforeClick refuses to switch tabs, so a second load cannot
    // start from there in the middle of this one.
    m_loading = true;
    // Undoes the busy state. The error handlers call it before they show their message, so the
    // pointer and buttons are back to normal while the message is open.
    const auto done = [&] {
        m_loading = false;
        cmdReport->setEnabled(true);
        cmdClose->setEnabled(true);
        if (pub)
            pub->SetMousePointer(mpNormal);
    };
    try {
        if (Index < 0 || Index >= TabCount)
            throw LdxError(9, QStringLiteral("LoadReport"), QStringLiteral("Subscript out of range"));
        if (!mfrmParent)
            throw LdxError(91, QStringLiteral("LoadReport"), QStringLiteral("Object variable not set"));
        const IDocumentSource& p = *mfrmParent;
        const QString base = QLatin1String(TabTable[Index].base);
        // The suffix picks a variant of the report: with "A4" the invoice title is "Invoice A4",
        // and with no suffix the trim leaves "Invoice". The pick list has no variants and uses its
        // base name as it is.
        const QString title = Index == TabPickList ? base : (base + u' ' + suffix).trimmed();
        trace(QStringLiteral("Reports/LR 02:  strReport = ") + title);
        std::unique_ptr<ReportDocument> report = CreateReport(title);
        modLDXReports::BindReportAndSubreports(*report, p, mRptTables);
        yield();
        const bool salesOrder = sameName(p.Name(), "frmSalesOrders");
        const bool hidePrices = salesOrder && p.Hide_Line_Prices();
        clsLanguage* language = GetSharedLanguage();
        // A missing language object or a negative language number both become 0.
        const qlonglong sessionLanguage = language ? qMax(0, language->ActiveLanguage()) : 0;
        // Only parameters that the report declares are filled, so variants may differ in what they
        // define. Order numbers are withheld from credit notes, and Return_Number goes to credit
        // notes alone. On invoices and delivery notes of external orders, Lang is the order's own
        // language; otherwise it is the session's.
        for (const ReportParameterDefinition& def : report->ParameterFieldDefinitions()) {
            const QString& n = def.name;
            QVariant value;
            if (n == u"Company")
                value = modSession::SessionCompany();
            else if (n == u"Order_Number" && Index != TabCrNote)
                value = p.OrderNumber();
            else if (n == u"Order_Sub_ID" && Index != TabCrNote)
                value = p.OrderSubId();
            else if (n == u"Return_Number" && Index == TabCrNote)
                value = p.ReturnNumber();
            else if (n == u"PO_Number" && Index == TabPOrder)
                value = p.PurchOrderNumber();
            else if (n == u"Lang")
                value = (Index == TabInvoice || Index == TabDelNote) && p.mblnExternalOrder() ? qlonglong(p.mOrderLanguage())
                                                                                           : sessionLanguage;
            else if (n == u"TitleSuffix")
                value = TitleSuffix(Index, Original);
            else if (n == u"ShowLetterheads")
                value = mblnShowLetterheads;
            else if (n == u"HideLinePrices")
                value = hidePrices;
            // An unknown name, or one that does not apply to this tab, leaves the value invalid,
            // and the report keeps whatever it has for that parameter.
            if (value.isValid())
                report->SetParameter(n, value);
        }
        // The engine never prompts for values; the pages are laid out by the viewer.
        trace(QStringLiteral("Reports/LR 03"));
        // The viewer must take the new report before the next line, because the move destroys the
        // old one that the viewer was still showing.
        crViewer[Index]->setReportSource(report.get());
        mrptDocuments[Index] = std::move(report);
        crViewer[Index]->Zoom(110); // before the view, so page 1 is rendered once
        crViewer[Index]->ViewReport();
        trace(QStringLiteral("Reports/LR 04"));
        trace(QStringLiteral("Reports/LR 05"));
        // Set only once the report is on view, so a tab whose first load failed is tried again the
        // next time it is picked.
        mblnTabLoaded[Index] = true;
        trace(QStringLiteral("Reports/LR 05A"));
        yield();
        trace(QStringLiteral("Reports/LR 05B"));
        cmdReport->setEnabled(true);
        trace(QStringLiteral("Reports/LR 05C"));
        cmdClose->setEnabled(true);
        trace(QStringLiteral("Reports/LR 05D"));
        done();
        trace(QStringLiteral("Reports/LR 05E"));
        trace(QStringLiteral("Reports/LR 06"));
        return true;
    } catch (const LdxError& e) {
        done();
        modAppPublic::ShowMessage(QStringLiteral("Unable to create report.") + CrLf2 + e.description(), MessageRoutine::Exclamation);
    } catch (const std::exception& e) {
        done();
        modAppPublic::ShowMessage(QStringLiteral("Unable to create report.") + CrLf2 + QString::fromLocal8Bit(e.what()),
                                  MessageRoutine::Exclamation);
    }
    return false;
}

// ---- tabs, layout, closing -----------------------------------------------------------------

void frmReports::tabReports_BeforeClick(int NewTab, bool& Cancel)
{
    if (m_loading) { // a load is running: the switch waits for nothing, it is refused
        Cancel = true;
        return;
    }
    if (NewTab < 0 || NewTab >= TabCount)
        return;
    if (!mblnTabLoaded[NewTab]) {
        // The result is not used: after a failed load the tab still comes to the front, without a
        // report, and PrintData then returns early because mrptDocuments has no entry for it.
        LoadReport(NewTab, false);
        return;
    }
    // With a single visible tab there is nothing to switch to, so a press on the loaded tab is
    // swallowed.
    if (!m_captions.contains(u'|'))
        Cancel = true;
}

// Asks the hook itself, because setCurrentIndex does not pass through the tab bar's mouse handler.
// Returns false when the hook refuses.
bool frmReports::SelectTab(int NewTab)
{
    bool cancel = false;
    tabReports_BeforeClick(NewTab, cancel);
    if (cancel)
        return false;
    tabReports->setCurrentIndex(NewTab);
    return true;
}

void frmReports::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    QWidget* frame = frameOf(this);
    if (frame->isMinimized() || mainMinimised())
        return;
    const bool normal = !(frame->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
    // The frame grows by what the content lacks: with a limit of 600 pixels, a content height of
    // 500 and a frame of 540, the frame becomes 640. That brings another resize event, which
    // checks the width and then arranges the controls, so this one stops here.
    if (height() * TwipsPerPixel < mlngMinHeight) {
        if (normal)
            frame->resize(frame->width(), frame->height() + px(mlngMinHeight) - height());
        return;
    }
    if (width() * TwipsPerPixel < mlngMinWidth) {
        if (normal)
            frame->resize(frame->width() + px(mlngMinWidth) - width(), frame->height());
        return;
    }
    ArrangeControls();
}

void frmReports::ArrangeControls()
{
    // The header takes the top and the button strip the bottom, with the tabs filling what is
    // left. The fixed sizes are in twips and go through px.
    LDXFormHeader->setGeometry(0, 0, width(), px(HeaderHeight));
    const int stripTop = height() - px(StripHeight);
    fraCmdButtons->setGeometry(0, stripTop, width(), px(StripHeight));
    const int buttonTop = (px(StripHeight) - cmdClose->height()) / 2;
    // The buttons are placed from the right edge, and Print is positioned from Close, so Close has
    // to be moved first.
    cmdClose->move(fraCmdButtons->width() - cmdClose->width() - px(Margin), buttonTop);
    cmdReport->move(cmdClose->x() - cmdReport->width() - px(Margin), buttonTop);
    tabReports->setGeometry(px(Margin), px(HeaderHeight), width() - 2 * px(Margin),
                            std::max(0, stripTop - px(HeaderHeight) - px(Margin)));
    for (ReportViewer* v : crViewer)
        v->setGeometry(0, 0, fraInvoice->width(), fraInvoice->height());
}

void frmReports::SetReadyToClose()
{
    // The signal is sent once; pressing Close again or using the close box afterwards has no
    // further effect.
    if (m_readyToClose)
        return;
    m_readyToClose = true;
    emit ReadyToCloseChanged();
}

void frmReports::cmdClose_Click() { SetReadyToClose(); }

void frmReports::cmdReport_Click() { PrintGuarded(); }

void frmReports::closeEvent(QCloseEvent* event)
{
    // Closing is a request until Unload has set m_unloading. The event is refused and ReadyToClose
    // is raised, which leaves the caller to unload the window.
    if (!m_unloading) { // the close box: the caller unloads
        event->ignore();
        SetReadyToClose();
        return;
    }
    event->accept();
}

void frmReports::Unload()
{
    // Must come first, or closeEvent would refuse the close that CloseForm asks for at the end.
    m_unloading = true;
    for (int i = 0; i < TabCount; ++i) {
        // Taken down in order of dependence: the viewer lets go of the report, the report is
        // destroyed, and only then are the tables released that the reports were bound to.
        crViewer[i]->setReportSource(nullptr);
        mrptDocuments[i].reset();
    }
    mRptTables.Release();
    mirptGraphicsRSIndex = 0;
    modForms::CloseForm(this);
}

bool frmReports::ViewDocuments(IDocumentSource& Source)
{
    using modDocumentForms::RunResult;
    // The viewer is opened by class name and its FormOpenSource is called by name too, so renaming
    // either breaks this at run time, not at compile time. The lambda returns whether the call
    // could be made, while opened carries what FormOpen answered.
    const RunResult result = modDocumentForms::RunDocumentWindow(
        Source, QStringLiteral("frmReports"), "ReadyToClose", [&Source](QWidget* viewer, bool& opened) {
            return QMetaObject::invokeMethod(viewer, "FormOpenSource", Qt::DirectConnection, Q_RETURN_ARG(bool, opened),
                                             Q_ARG(IDocumentSource*, &Source));
        });
    // NotShown counts as success as well: ending without a window is not treated as a failure
    // here.
    return result == RunResult::NotShown || result == RunResult::Shown;
}

// ---- output ----------------------------------------------------------------------------------

QString frmReports::DocumentName(int Tab, bool& Issued) const
{
    const IDocumentSource& p = *mfrmParent;
    const QString draft = QStringLiteral(" - ") + lgs(QStringLiteral("LitDraft"), QStringLiteral("Draft"));
    QString word, number;
    switch (Tab) {
    case TabInvoice: {
        word = lgs(QStringLiteral("LitInvoice"), QStringLiteral("Invoice"));
        // The number comes from the header caption that FormLoad wrote, not from the source; the
        // last six characters are the padded number without its label.
        const QString right = LDXFormHeader->CaptionRight().trimmed();
        Issued = !right.isEmpty();
        number = right.right(6);
        break;
    }
    case TabDelNote:
        word = tabReports->tabText(TabDelNote);
        Issued = p.GetOrderStatus_Current() == 100 && p.GetOrderStatus_Original() == 100 && !p.OrderNumber().trimmed().isEmpty();
        number = p.OrderFormatted();
        break;
    case TabPickList:
        word = lgs(QStringLiteral("LitPickList"), QStringLiteral("Pick List"));
        Issued = p.GetOrderStatus_Current() >= 20 && !p.OrderNumber().trimmed().isEmpty();
        number = p.OrderFormatted();
        break;
    case TabCrNote:
        word = lgs(QStringLiteral("LitCreditNote"), QStringLiteral("Credit Note"));
        Issued = p.ReturnNumber() > QStringLiteral("000000");
        number = p.ReturnNumber();
        break;
    default:
        word = lgs(QStringLiteral("LitPurchaseOrder"), QStringLiteral("Purchase Order"));
        Issued = p.PurchOrderStatus() != 0 && p.PurchOrderStatus() != -10;
        number = p.PurchOrderNumber();
        break;
    }
    return (Issued ? word + u' ' + number : word + draft) + QStringLiteral(".pdf");
}

// The shared entry for both print buttons. It turns errors from PrintData into a message, so they
// do not escape into Qt's event handling.
void frmReports::PrintGuarded()
{
    QString name;
    try {
        const int tab = tabReports->currentIndex();
        if (mfrmParent && tab >= 0 && tab < TabCount) {
            bool issued = false;
            // The name is worked out before printing starts, so that the message can say which
            // document failed. Without a source it stays empty.
            name = DocumentName(tab, issued);
            // Drops the ".pdf" that DocumentName appends.
            name.chop(4);
        }
        PrintData();
    } catch (const LdxError& e) {
        modAppPublic::ShowMessage(lgs(QStringLiteral("ZqMsg_Fail_Print"), QStringLiteral("Unable to print %1."), tsNone, name),
                                  MessageRoutine::OKOnly, QString(), e.number(), e.description());
    } catch (const std::exception& e) {
        modAppPublic::ShowMessage(lgs(QStringLiteral("ZqMsg_Fail_Print"), QStringLiteral("Unable to print %1."), tsNone, name),
                                  MessageRoutine::OKOnly, QString(), 0, QString::fromLocal8Bit(e.what()));
    }
}

void frmReports::PrintData()
{
    trace(QStringLiteral("Reports/PD 01"));
    const int tab = tabReports->currentIndex();
    // Returns without a message when there is nothing to output, for example when the tab's report
    // failed to load.
    if (mlngOpenMode != 1 || !mfrmParent || tab < 0 || tab >= TabCount || !tabReports->isTabVisible(tab)
        || crViewer[tab]->isHidden() || !mrptDocuments[tab])
        return;
    trace(QStringLiteral("Reports/PD 05"));
    bool issued = false;
    const QString fileName = DocumentName(tab, issued);
    const QString title = modAppPublic::RemoveExtension(fileName);
    int firstPage = 1;
    int lastPage = mrptDocuments[tab]->PageCount();
    // A copy count that was not set must not reach the dialog as 0.
    if (mintCopies == 0)
        mintCopies = 1;

    frmPrint dialog(modSession::MainWindow());
    dialog.FormOpen(lastPage, mintCopies, true, true, false, issued);
    dialog.setWindowModality(Qt::ApplicationModal);
    // The result of exec is not used; the choice is read from the dialog's controls, which stay
    // valid because the dialog lives until the end of this method.
    dialog.exec();
    // The entry value is the route: 0 saves a PDF, 1 sends an e-mail, and 2 upwards are printers,
    // so entry 3 is ShownPrinters() index 1. With nothing selected it is -1 and no output is made.
    const int entry = dialog.cboPrinter->currentIndex() < 0 ? -1 : dialog.cboPrinter->currentData().toInt();
    const int copies = dialog.zqnoCopies->Value().isNull() ? 1 : int(Money::fromVariant(dialog.zqnoCopies->Value()).toDouble());
    const bool collate = dialog.chkCollate->isChecked();
    const int tray = dialog.PaperSource();
    const bool pages = dialog.optPrintRange[1]->isChecked();
    if (pages) {
        firstPage = int(Money::fromVariant(dialog.zqnoPages[0]->Value()).toDouble());
        lastPage = int(Money::fromVariant(dialog.zqnoPages[1]->Value()).toDouble());
    }
    // Only an issued document can go out without the reprint mark, and only when the second style
    // is chosen.
    const bool original = issued && dialog.cboStyle->currentIndex() == 1;
    trace(QStringLiteral("Reports/PD 06:  CInt(GivePDFOption) = -1; CInt(GiveEmailOption) = -1"));

    {
        // The inner block sets the moment of restoring: the viewer gets its version back at the
        // closing brace, or during unwinding, before PrintGuarded shows any message.
        OutputState state(*this, tab);
        if (entry >= 2) {
            const int index = entry - 2;
            if (index >= dialog.ShownPrinters().size())
                throw LdxError(9, QStringLiteral("PrintData"), QStringLiteral("Subscript out of range"));
            const QString device = dialog.ShownPrinters().at(index).DeviceName;
            bool ready = true;
            // Only the printer route drops the letterheads; PDF and e-mail keep them.
            // LetterheadsOff already passes original on to its reload, so calling Original as well
            // would just build the report twice.
            if (controlValue("PRINT_HEADERS_AND_FOOTERS") == 0)
                ready = state.LetterheadsOff(original);
            else if (original)
                ready = state.Original();
            // False means that the rebuild failed and LoadReport has already shown why, so nothing
            // is printed.
            if (ready) {
                trace(QStringLiteral("Reports/PD 10"));
                // Fetched only now, because the rebuild above destroys the previous report object
                // and an earlier reference would dangle.
                ReportDocument& report = *mrptDocuments[tab];
                report.Title = title;
                modLDX::PrintReport(report, device, copies, collate, firstPage, lastPage, tray);
            }
        } else if (entry == 0) {
            trace(QStringLiteral("Reports/PD 14"));
            QString path = modAppPublic::GetPDFSaveAsPath(modSession::MainWindow(), fileName);
            // The path is tested first, so an empty one leaves the report as it is and avoids a
            // needless rebuild.
            if (!path.isEmpty() && (!original || state.Original())) {
                // When no page range was chosen, -1 is passed for both ends instead of the page
                // numbers.
                int first = pages ? firstPage : -1, last = pages ? lastPage : -1;
                const bool made = modLDX::CrystalReportSaveAsPDF(*mrptDocuments[tab], path, first, last,
                                                                 tab == TabInvoice || tab == TabCrNote)
                                  == 1;
                // The e-invoice step works on the finished PDF, so it is skipped when the export
                // did not report 1. Only invoices and credit notes have it.
                if (made && (tab == TabInvoice || tab == TabCrNote))
                    modLDXEInvoice::ApplyEInvoice(modLDXEInvoice::Route::SaveAsPdf, *mfrmParent, tab == TabCrNote, path);
            }
        } else if (entry == 1) {
            trace(QStringLiteral("Reports/PD 15"));
            // Each e-mail gets a folder of its own, so the attachment can carry the plain document
            // name without clashing with another file. Qt replaces the X characters to make the
            // name unique and removes the folder when this object goes out of scope, also after an
            // exception.
            QTemporaryDir folder(modAppPublic::GetTempFolder() + QStringLiteral("ffXXXXXX"));
            if (!folder.isValid())
                throw LdxError(LdxError::GeneralError, QStringLiteral("PrintData"), QStringLiteral("No temporary folder."));
            QString path = folder.filePath(fileName);
            bool made = false;
            if (!original || state.Original()) {
                int first = pages ? firstPage : -1, last = pages ? lastPage : -1;
                made = modLDX::CrystalReportSaveAsPDF(*mrptDocuments[tab], path, first, last,
                                                      tab == TabInvoice || tab == TabCrNote)
                       == 1;
            }
            // Done before the mail is handled, so the viewer is back to its usual version by then.
            // The destructor finds nothing left to do.
            state.Restore();
            if (made) {
                if (tab == TabInvoice || tab == TabCrNote)
                    modLDXEInvoice::ApplyEInvoice(modLDXEInvoice::Route::Email, *mfrmParent, tab == TabCrNote, path);
                if (!modEmail::SendEmail(title, QString(), fileName, path, QString(), QString(), false))
                    modEmail::KeepUnsentDocument(path);
            }
            QFile::remove(path);
        } else {
            trace(QStringLiteral("Reports/PD 16"));
        }
    }
    trace(QStringLiteral("Reports/PD 17"));
    yield();
}
