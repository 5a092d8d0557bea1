/*
 * Maintains the rows that say, for a company, document type and user, which printer and tray a
 * document goes to, and passes a waiting document on to printing. CanUnload() divides the two
 * uses: when true, changes are written to the database; when false, a document waits and edits of
 * the list stay in memory for this print. LoadForm fills the dropdowns and ends by choosing a
 * type, which makes RefreshData read the list. A user without rows is shown the set of user 0, and
 * that set is copied for the user before the first change.
 */
#include "documents/frmReportDest.h"
#include "documents/DocumentWindowHelpers.h"

#include "controls/binding/DataBindingSource.h"
#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/ZqForm.h"
#include "controls/widgets/ZqFormHeader.h"
#include "core/modAppPublic.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modLDXSettings.h"
#include "core/modSession.h"
#include "core/modTrace.h"
#include "masters/clsTransactionGuard.h"
#include "platform/ado/Command.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/base/LdxError.h"
#include "platform/dialogs/MessageRoutine.h"
#include "platform/grid/FlexGrid.h"
#include "platform/printing/Printers.h"
#include <algorithm>
#include "services/clsLanguage.h"
#include "services/modSharedInstances.h"
#include "shell/modSaveQuestion.h"
#include "shell/clsBusyPointer.h"
#include "shell/clsListGrid.h"
#include "controls/widgets/Twips.h"
#include "platform/base/MessageText.h"
#include "shell/modActionGuard.h"

#include <QApplication>
#include <QCloseEvent>
#include <QColor>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QShowEvent>

using namespace docwin;

namespace {

using Twips::TwipsPerPixel, Twips::Margin, Twips::ButtonWidth, Twips::ButtonHeight, Twips::LabelHeight, Twips::BoxHeight, Twips::px;
// Grid columns and entry fields: Destination, Description, Printer, Tray.
// The destination column is wide enough for "Addressee" in its box (and the
// German text), taken from the printer's.
constexpr int DestinationWidth = 1515, DescriptionWidth = 2235, PrinterWidth = 3375, TrayWidth = 1995;
// SaveDestination refuses longer names before anything is written.
constexpr int MaxPrinterName = 50;
// Separates the columns of a dropdown line. A tab is unlikely to occur in a printer, tray or user
// name, where a comma or semicolon could split the line in the wrong place.
const QString Tab = QStringLiteral("\t");
const QColor Red(255, 0, 0), Black(0, 0, 0);

QString table() { return modDatabase::OwnSchema() + QStringLiteral(".Report_Dest"); }

// An empty cell or text gives false, so callers can use it both to detect a missing tray id and to
// make sure that toInt will work.
bool isNumber(const QString& text)
{
    bool ok = false;
    text.trimmed().toLongLong(&ok);
    return ok;
}

} // namespace

frmReportDest::frmReportDest(QWidget* parent) : frmListEdit(InPlace, parent)
{
    setObjectName(QStringLiteral("frmReportDest"));
    // The window's own actions replace the pattern's.
    disconnect(ListGrid, &clsListGrid::SortRequested, this, nullptr);
    disconnect(ListGrid, &clsListGrid::EditRequested, this, nullptr);
    for (QPushButton* b : {cmdAdd, cmdEdit, cmdDelete, cmdSave, cmdCancel})
        disconnect(b, &QPushButton::clicked, this, nullptr);
    // These slots stand in for the base class's, which are disconnected above; with both
    // connected, one click would run two actions on the same row.
    connect(cmdAdd, &QPushButton::clicked, this, &frmReportDest::cmdAdd_Click);
    connect(cmdEdit, &QPushButton::clicked, this, &frmReportDest::cmdEdit_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &frmReportDest::cmdDelete_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmReportDest::cmdSave_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmReportDest::cmdCancel_Click);
    connect(ListGrid, &clsListGrid::SortRequested, this, [this] { modActionGuard::Run(*this, "Sort", [this] { RefreshData(true, false); }); });
    // A request from the grid obeys the state of the Edit button, so it cannot start an edit while
    // the button is disabled.
    connect(ListGrid, &clsListGrid::EditRequested, this, [this] {
        if (cmdEdit->isEnabled())
            cmdEdit_Click();
    });
    connect(fgData, &FlexGrid::filterData, this, &frmReportDest::OnFilterData);
    connect(dbsData, &DataBindingSource::DataReadFromSource, this, &frmReportDest::OnReadFromSource);

    auto label = [](QWidget* parent, const char* name) {
        auto* l = new QLabel(parent);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    // A null field leaves the dropdown unbound. That is meant for document type and user, which
    // choose the rows to show and are not edited as fields of a row.
    auto dropdown = [](QWidget* parent, const char* name, const char* field) {
        auto* d = new ZqDropdown(parent);
        d->setObjectName(QLatin1String(name));
        if (field)
            d->setDataField(QLatin1String(field));
        return d;
    };
    lblReportType = label(this, "lblReportType");
    zqddReportType = dropdown(this, "zqddReportType", nullptr);
    lblUser = label(this, "lblUser");
    zqddUser = dropdown(this, "zqddUser", nullptr);
    lblDestination = label(fraDataEntry, "lblDestination");
    zqddDestination = dropdown(fraDataEntry, "zqddDestination", "Destination");
    lblDescription = label(fraDataEntry, "lblDescription");
    txtDescription = new QLineEdit(fraDataEntry);
    txtDescription->setObjectName(QStringLiteral("txtDescription"));
    txtDescription->setProperty("DataField", QStringLiteral("Description"));
    txtDescription->setMaxLength(50);
    lblPrinter = label(fraDataEntry, "lblPrinter");
    zqddPrinter = dropdown(fraDataEntry, "zqddPrinter", "Device_Name");
    lblTray = label(fraDataEntry, "lblTray");
    zqddTray = dropdown(fraDataEntry, "zqddTray", "Tray_Id");
    // Entry fields under their grid columns.
    int x = 0;
    const std::pair<QLabel*, QWidget*> entries[] = {
        {lblDestination, zqddDestination}, {lblDescription, txtDescription}, {lblPrinter, zqddPrinter}, {lblTray, zqddTray}};
    const int widths[] = {DestinationWidth, DescriptionWidth, PrinterWidth, TrayWidth};
    // x adds up the column widths, so the fields start at 0, 1515, 3750 and 7125 twips, the same
    // places as the grid columns. Each is 60 twips narrower than its column to leave a gap.
    for (int i = 0; i < 4; ++i) {
        entries[i].first->setGeometry(px(x), 0, px(widths[i] - 60), px(LabelHeight));
        entries[i].second->setGeometry(px(x), px(LabelHeight), px(widths[i] - 60), px(BoxHeight));
        x += widths[i];
    }
    cmdReset = new QPushButton(this);
    cmdReset->setObjectName(QStringLiteral("cmdReset"));
    cmdReset->setAutoDefault(false);
    cmdReport = new QPushButton(this);
    cmdReport->setObjectName(QStringLiteral("cmdReport"));
    cmdReport->setAutoDefault(false);
    // LoadForm shows this button later if a document waits.
    cmdReport->setVisible(false);
    cmdExport->setVisible(false);
    connect(cmdReset, &QPushButton::clicked, this, &frmReportDest::cmdReset_Click);
    connect(cmdReport, &QPushButton::clicked, this, &frmReportDest::cmdReport_Click);

    connect(zqddReportType, &ZqDropdown::Changed, this, [this](int, const QVariant&, const QVariant&) { ReportTypeChanged(); });
    // LoadUsers sets the user while the form is still loading, before a document type is chosen.
    // Until showEvent has set the flag such a change is ignored, and the list is read once through
    // the type instead.
    connect(zqddUser, &ZqDropdown::Changed, this, [this](int, const QVariant&, const QVariant&) {
        if (!mblnActivated)
            return;
        modActionGuard::Run(*this, "User", [this] {
            if (RefreshData(false, true))
                SetEditMode(false);
        });
    });
    // The trays are refilled whoever changed the printer, but only a change by the user counts as
    // unsaved data. Otherwise moving to another row would already raise the save question.
    connect(zqddPrinter, &ZqDropdown::Changed, this, [this](int reason, const QVariant&, const QVariant&) {
        if (reason == ddcrChangedByUser)
            mblnDataChanged = true;
        FillTrayList();
    });
    for (ZqDropdown* d : {zqddDestination, zqddTray})
        connect(d, &ZqDropdown::Changed, this, [this](int reason, const QVariant&, const QVariant&) {
            if (reason == ddcrChangedByUser)
                mblnDataChanged = true;
        });
    // textEdited is emitted for typing and not for setText, so filling the field from a row does
    // not mark it as changed.
    connect(txtDescription, &QLineEdit::textEdited, this, [this] { mblnDataChanged = true; });

    setTabOrder(zqddReportType, zqddUser);
    setTabOrder(txtDescription, zqddPrinter);
    setTabOrder(zqddPrinter, zqddTray);
    setTabOrder(zqddTray, cmdSave);
    setTabOrder(cmdSave, cmdCancel);
    SetFixedSizeTwips(11295, 4995);
}

frmReportDest::~frmReportDest() { ReleaseReport(); }

frmListEdit::Caption frmReportDest::Title() const
{
    return {QStringLiteral("Report0001"), QStringLiteral("Document Destinations")};
}

// Must be called before LoadForm: the printer list, the preselected user, the document type and
// the Print button depend on whether a document waits.
void frmReportDest::SetWaitingDocument(QWidget* ParentForm, int ReportId)
{
    mrptReportId = ReportId;
    m_parent = ParentForm;
}

void frmReportDest::ReleaseDocument()
{
    // The state is read before the pointers are cleared, because afterwards it could no longer be
    // told whether a document had been waiting. The signal is sent just when there was one.
    const bool waited = !CanUnload();
    m_parent = nullptr;
    mfrmParent = nullptr;
    if (waited)
        emit CanUnloadChanged();
}

// --- layout ------------------------------------------------------------------------

void frmReportDest::ArrangeControls()
{
    frmListEdit::ArrangeControls();
    // A layout pass that comes before the constructor has made its own controls stops here, since
    // the lines below use them without further checks.
    if (!lblReportType)
        return;
    // Sizes are in pixels, so they are turned into twips to calculate with the design's measures
    // and px() turns the results back.
    const int w = width() * TwipsPerPixel, h = height() * TwipsPerPixel;
    const int top = LDXFormHeader->height() * TwipsPerPixel + Margin / 2 + 30;
    lblReportType->setGeometry(px(Margin), px(top + 30), px(1560), px(LabelHeight));
    zqddReportType->setGeometry(px(Margin + 1560), px(top), px(2535), px(BoxHeight));
    lblUser->setGeometry(px(4455), px(top + 30), px(735), px(LabelHeight));
    zqddUser->setGeometry(px(5190), px(top), px(3375), px(BoxHeight));
    const int bottomTop = h - Margin - ButtonHeight;
    cmdReset->setGeometry(px(Margin), px(bottomTop), px(ButtonWidth + 240), px(ButtonHeight));
    // Print sits left of Close, where Export would be.
    cmdReport->setGeometry(px(w - 2 * (Margin + ButtonWidth)), px(bottomTop), px(ButtonWidth), px(ButtonHeight));
}

void frmReportDest::showEvent(QShowEvent* event)
{
    frmListEdit::showEvent(event);
    // From now on a change of user reloads the list.
    mblnActivated = true;
}

// --- load ------------------------------------------------------------------------------

bool frmReportDest::LoadForm()
{
    if (mblnFormLoaded) // the print run loaded it before it is shown
        return true;
    try {
        trace(QStringLiteral("*** ReportDest/Form_Load 00 ***"));
        ListGrid->SetKey(KeyField(), clsListGrid::NumericKey);
        ListGrid->SetDefaultSort(DefaultSort());
        SetCaptions();
        // The order matters: LoadReportTypes comes last because choosing a type reads the list at
        // once, and that needs the user to be chosen and the printers known for matching rows and
        // tray names.
        LoadPrinterList();
        trace(QStringLiteral("*** ReportDest/Form_Load 02 ***"));
        LoadUsers();
        trace(QStringLiteral("*** ReportDest/Form_Load 04 ***"));
        LoadDestinations();
        trace(QStringLiteral("*** ReportDest/Form_Load 06 ***"));
        LoadReportTypes();
        // Print only while a document waits.
        cmdReport->setVisible(!CanUnload());
        trace(QStringLiteral("*** ReportDest/Form_Load 08 ***"));
        // Set after the last step, so a load that failed half way is run again in full on the next
        // call.
        mblnFormLoaded = true;
        return true;
    } catch (const LdxError& e) {
        trace(QStringLiteral("*** ReportDest/Form_Load 99; Error = ") + QString::number(e.number()) + QStringLiteral(" - ")
              + e.description() + QStringLiteral(" ***"));
        Fail(QStringLiteral("Error loading Document Destinations form"), int(e.number()), e.description());
        return false;
    }
}

void frmReportDest::SetCaptions()
{
    ApplyCaptions();
    lblReportType->setText(lgs(QStringLiteral("Report0002"), QStringLiteral("Document Type"), tsColon));
    lblUser->setText(lgs(QStringLiteral("LitUser"), QStringLiteral("User"), tsColon));
    lblDestination->setText(lgs(QStringLiteral("Report0005"), QStringLiteral("Destination"), tsColon));
    lblDescription->setText(lgs(QStringLiteral("Report0006"), QStringLiteral("Description"), tsColon));
    lblPrinter->setText(lgs(QStringLiteral("LitPrinter"), QStringLiteral("Printer"), tsColon));
    lblTray->setText(lgs(QStringLiteral("LitPrinterTray"), QStringLiteral("Tray"), tsColon));
    cmdReset->setText(lgs(QStringLiteral("cmdReset"), QStringLiteral("Reset Defaults")));
    cmdReport->setText(lgs(QStringLiteral("cmdPrint"), QStringLiteral("Print")));
}

void frmReportDest::LoadPrinterList()
{
    // One look at the server: the queue list, and the local names from it.
    mInstalled = ::Printers::List();
    const QList<::Printers::Printer> list = mInstalled;
    QString local;
    // Builds a list such as "|A|B|", with the closing bar added below. Looking for a name together
    // with its bars finds whole names and not parts of longer ones.
    for (const ::Printers::Printer& p : list)
        if (p.Local)
            local += u'|' + p.DeviceName;
    if (!local.isEmpty())
        local += u'|';
    mPrinters.clear();
    // An entry keeps the position its queue has in the list. A queue that is not offered leaves an
    // entry with an empty name, as does the extra one at the end, so loops over mPrinters have to
    // pass over empty names.
    mPrinters.resize(list.size() + 1);
    // A waiting document may go to any queue the server has.
    const bool anyQueue = !CanUnload();
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString& name = list[i].DeviceName;
        if (!anyQueue && !local.contains(u'|' + name + u'|', Qt::CaseInsensitive))
            continue;
        mPrinters[i].DeviceName = name;
    }
    zqddPrinter->Clear();
    zqddPrinter->setListSeparator(Tab);
    zqddPrinter->setColumns(1);
    zqddPrinter->setColKey(0, QStringLiteral("Device_Name"));
    zqddPrinter->setBoundColumn(QStringLiteral("Device_Name"));
    for (const PrinterEntry& p : std::as_const(mPrinters))
        if (!p.DeviceName.isEmpty())
            zqddPrinter->AddItem(p.DeviceName);
    // The printer is cleared first, and the direct call then empties the trays even if setting the
    // value raised no change.
    zqddPrinter->setBoundValue(modDatabase::Null());
    FillTrayList();
}

// Rebuilds the tray list for the printer now selected and picks its first tray, so a tray id of
// the previous printer cannot stay behind. With no printer, or one without trays, the value stays
// null and the dropdown disabled; SetEditMode relies on that null to tell whether there are trays
// to choose from.
void frmReportDest::FillTrayList()
{
    zqddTray->setBoundValue(modDatabase::Null());
    zqddTray->Clear();
    zqddTray->setListSeparator(Tab);
    zqddTray->setColumns(2);
    zqddTray->setColKey(0, QStringLiteral("Tray_Name"));
    zqddTray->setColKey(1, QStringLiteral("Tray_Id"));
    zqddTray->setBoundColumn(QStringLiteral("Tray_Id"));
    const QString printer = modDatabase::NullToString(zqddPrinter->BoundValue());
    // Remembers whose trays are in the list, so OnReadFromSource can tell when the printer field
    // has changed without this method having run.
    m_trayPrinter = printer;
    bool trays = false;
    if (!printer.isEmpty()) {
        for (const PrinterEntry& p : std::as_const(mPrinters)) {
            if (p.DeviceName.compare(printer, Qt::CaseInsensitive) != 0 || TraysOf(p).isEmpty())
                continue;
            for (const PrinterEntry::Tray& t : p.Trays)
                zqddTray->AddItem(t.Name + Tab + QString::number(t.Id));
            zqddTray->setColHidden(QStringLiteral("Tray_Id"), true);
            zqddTray->setBoundValue(p.Trays.first().Id);
            trays = true;
            break;
        }
    }
    modAppPublic::EnableControl(zqddTray, m_editing && trays, false);
}

// An empty result means that the printer is not in the list or has no tray of that id. Callers use
// it as the test for a missing tray, not just to get the text.
QString frmReportDest::GetTrayName(const QString& PrinterName, int TrayId) const
{
    for (const PrinterEntry& p : mPrinters) {
        if (p.DeviceName.isEmpty() || p.DeviceName.compare(PrinterName, Qt::CaseInsensitive) != 0)
            continue;
        for (const PrinterEntry::Tray& t : TraysOf(p))
            if (t.Id == TrayId)
                return t.Name;
    }
    return {};
}

// Trays are asked for when first needed and kept in the entry, so drawing the grid does not query
// the printer again for each cell. TraysRead is set even when the answer is empty, which spares
// repeated queries for printers without trays. The reference is valid until LoadPrinterList
// rebuilds mPrinters.
const QList<frmReportDest::PrinterEntry::Tray>& frmReportDest::TraysOf(const PrinterEntry& Printer)
{
    if (!Printer.TraysRead && !Printer.DeviceName.isEmpty()) {
        for (const ::Printers::Tray& t : ::Printers::Trays(Printer.DeviceName))
            Printer.Trays.append({t.Id, t.Name});
        Printer.TraysRead = true;
    }
    return Printer.Trays;
}

void frmReportDest::LoadUsers()
{
    ado::RecordsetPtr users = modGetRS::GetRS(QStringLiteral("Users"));
    zqddUser->Clear();
    zqddUser->setListSeparator(Tab);
    zqddUser->setColumns(3);
    zqddUser->setColKey(0, QStringLiteral("QLA_User_Id"));
    zqddUser->setColKey(1, QStringLiteral("QLA_User_Name"));
    zqddUser->setColKey(2, QStringLiteral("User_Id"));
    zqddUser->setBoundColumn(QStringLiteral("User_Id"));
    // No empty choice: the list always has a set to show.
    zqddUser->setAllowNullSelection(false);
    // User 0 owns the set that applies to users without rows of their own. The two tabs leave the
    // name column empty, so the line has its three columns like those of the users below.
    zqddUser->AddItem(lgs(QStringLiteral("LitAll"), QStringLiteral("[All]")) + Tab + Tab + u'0');
    if (users) {
        // A filter left on the recordset would hide users, so it is removed before sorting and
        // reading.
        users->setFilter(int(ado::adFilterNone));
        users->setSort(QStringLiteral("[QLA_User_Id] Asc"));
        if (users->RecordCount() > 0)
            users->MoveFirst();
        while (!users->Eof()) {
            zqddUser->AddItem(modDatabase::NullToString(users->Fields(QStringLiteral("QLA_User_Id")).Value()).trimmed() + Tab
                              + modDatabase::NullToString(users->Fields(QStringLiteral("QLA_User_Name")).Value()).trimmed()
                              + Tab + QString::number(modDatabase::NullToLong(users->Fields(QStringLiteral("User_Id")).Value())));
            users->MoveNext();
        }
        users->Close();
    }
    zqddUser->setColHidden(QStringLiteral("User_Id"), true);
    // In maintenance the list starts with the set for all users. For a waiting document it starts
    // with the signed-in user; if there is no session row it stays at 0.
    int chosen = 0;
    if (!CanUnload()) {
        if (ado::RecordsetPtr me = modSession::SessionUserRow())
            chosen = modDatabase::NullToLong(me->Fields(QStringLiteral("User_Id")).Value());
    }
    zqddUser->setBoundValue(chosen);
}

void frmReportDest::LoadDestinations()
{
    zqddDestination->Clear();
    zqddDestination->setListSeparator(Tab);
    zqddDestination->setColumns(2);
    zqddDestination->setColKey(0, QStringLiteral("Destination_Name"));
    zqddDestination->setColKey(1, QStringLiteral("Destination"));
    zqddDestination->setBoundColumn(QStringLiteral("Destination"));
    // The ids 1 and 2 must agree with the numbers stored in the Destination column, which
    // OnFilterData turns into the same two texts.
    zqddDestination->AddItem(lgs(QStringLiteral("LitAddressee"), QStringLiteral("Addressee")) + Tab + u'1');
    zqddDestination->AddItem(lgs(QStringLiteral("LitInternal"), QStringLiteral("Internal")) + Tab + u'2');
    zqddDestination->setColHidden(QStringLiteral("Destination"), true);
}

// The list order is not the order of the ids: Invoice 1, Delivery Note 2, Pick List 5, Credit Note
// 3, Purchase Order 4. System type 1 gets Invoice alone, Purchase Order is added just for type 2,
// and Pick List depends on a setting.
void frmReportDest::LoadReportTypes()
{
    const int systemType = modLDX::GetSystemType();
    zqddReportType->Clear();
    zqddReportType->setListSeparator(Tab);
    zqddReportType->setColumns(2);
    zqddReportType->setColKey(0, QStringLiteral("Report_Name"));
    zqddReportType->setColKey(1, QStringLiteral("Report_Id"));
    zqddReportType->setBoundColumn(QStringLiteral("Report_Id"));
    zqddReportType->AddItem(lgs(QStringLiteral("LitInvoice"), QStringLiteral("Invoice")) + Tab + u'1');
    if (systemType != 1) {
        zqddReportType->AddItem(lgs(QStringLiteral("LitDeliveryNote"), QStringLiteral("Delivery Note")) + Tab + u'2');
        if (modLDX::GetApplicationSetting(QStringLiteral("Picking Enabled")))
            zqddReportType->AddItem(lgs(QStringLiteral("LitPickList"), QStringLiteral("Pick List")) + Tab + u'5');
        zqddReportType->AddItem(lgs(QStringLiteral("LitCreditNote"), QStringLiteral("Credit Note")) + Tab + u'3');
    }
    if (systemType == 2)
        zqddReportType->AddItem(lgs(QStringLiteral("LitPurchaseOrder"), QStringLiteral("Purchase Order")) + Tab + u'4');
    zqddReportType->setColHidden(QStringLiteral("Report_Id"), true);
    // The type is fixed when a document waits, and with system type 1 there is only one to choose.
    mblnChooseType = CanUnload() && systemType != 1;
    // Choosing the type loads the list (also when the list already shows it).
    const int chosen = mrptReportId > 0 ? mrptReportId : int(RptInvoice);
    if (ReportId() == chosen)
        ReportTypeChanged();
    else
        zqddReportType->setBoundValue(chosen);
}

// Edit mode is left only after a successful read; after a failure RefreshData has shown its
// message and the controls keep their state.
void frmReportDest::ReportTypeChanged()
{
    modActionGuard::Run(*this, "ReportType", [this] {
        if (RefreshData(false, true))
            SetEditMode(false);
    });
}

// --- the list ----------------------------------------------------------------------------

int frmReportDest::ReportId() const { return modDatabase::NullToLong(zqddReportType->BoundValue()); }

int frmReportDest::ChosenUserId() const { return modDatabase::NullToLong(zqddUser->BoundValue()); }

// Tells whether the rows shown belong to the chosen user or are the set of user 0 standing in for
// it. For user 7 without rows mintListUserId is 0, "7" differs from "0", and the add, edit and
// delete actions copy the set first.
bool frmReportDest::IsSelectedUserSet() const
{
    return modDatabase::NullToString(zqddUser->BoundValue()) == QString::number(mintListUserId);
}

// The three markers are filled by position in ListRecordset: company, report id, user id. A change
// of their order has to be made in both places.
QString frmReportDest::ListSQL()
{
    return QStringLiteral("Select * From ") + table()
           + QStringLiteral(" Where Company = ? And Report_Id = ? And User_Id = ?");
}

ado::RecordsetPtr frmReportDest::ListRecordset(bool)
{
    const QString sql = ListSQL();
    trace(sql);
    ado::Command command(modDatabase::GetSharedConnection(), sql);
    command.Parameters().Append(
        ado::Command::CreateParameter({}, ado::adVarChar, ado::adParamInput, 3, modSession::SessionCompany()));
    command.Parameters().Append(ado::Command::CreateParameter({}, ado::adInteger, ado::adParamInput, 0, ReportId()));
    command.Parameters().Append(ado::Command::CreateParameter({}, ado::adInteger, ado::adParamInput, 0, mintListUserId));
    auto rs = std::make_shared<ado::Recordset>();
    // A static cursor with batch locking keeps edits in the recordset until UpdateBatch sends
    // them. This is what lets the user adapt the list for a single print without touching the
    // table.
    rs->Open(command, ado::adOpenStatic, ado::adLockBatchOptimistic);
    return rs;
}

// Works in three ways. NewQuery, or having no recordset yet, reads the rows for the chosen type
// and user and sets up the grid anew. SortOnly reorders the rows already held. With both false the
// list is brought up to date after a save, cancel or delete, and edit mode ends. An error is
// reported here and returned as false, so callers need not catch it.
bool frmReportDest::RefreshData(bool SortOnly, bool NewQuery)
{
    try {
        fgData->setRedraw(false);
        ado::RecordsetPtr rs = dbsData->Recordset();
        if (NewQuery || !rs) {
            mintListUserId = ChosenUserId();
            // Runs at most twice. If user 7 has no rows but user 0 has three, the empty result is
            // closed and the second pass reads user 0. If neither has rows, the empty list of user
            // 7 stays, and mintListUserId still says 7.
            for (;;) {
                rs = ListRecordset(false);
                if (rs->RecordCount() > 0 || mintListUserId < 1)
                    break;
                const int all = modDatabase::NullToLong(modDatabase::DBGetField(
                    QStringLiteral("Select Count(*) From ") + table()
                        + QStringLiteral(" Where Company = ? And Report_Id = ? And User_Id = 0"),
                    {modSession::SessionCompany(), ReportId()}));
                if (all < 1)
                    break;
                rs->Close();
                mintListUserId = 0;
            }
            rs->setSort(DefaultSort());
            // Saves reach the database only in maintenance mode.
            dbsData->setAutoSaveBatch(CanUnload());
            dbsData->setRecordset(rs);
            fgData->setDataSource(rs);
            FormatGrid();
            ListGrid->ResetSort();
            if (rs->RecordCount() > 0)
                rs->MoveFirst();
        } else if (SortOnly) {
            ListGrid->ApplySort(rs);
        } else {
            // Rows are read again only in maintenance. While a document waits, the recordset holds
            // the only copy of the user's changes and a new query would lose them.
            if (CanUnload()) {
                trace(QStringLiteral("Requery rs: frmReportDest.dbsData.Recordset"));
                // The new recordset starts without an order, so the sort the user had chosen is
                // carried over.
                const QString sort = rs->Sort();
                rs = ListRecordset(true);
                rs->setSort(sort);
                dbsData->setRecordset(rs);
                fgData->setDataSource(rs);
                FormatGrid();
                QApplication::processEvents();
            }
            SetEditMode(false);
            RestoreGridPosition();
        }
        rs = dbsData->Recordset();
        // Without a row nothing is read into the entry fields, so the values of the last row shown
        // are cleared by hand.
        if (rs->RecordCount() == 0) {
            zqddDestination->setBoundValue(modDatabase::Null());
            zqddPrinter->setBoundValue(modDatabase::Null());
            txtDescription->clear();
        }
        // Batch updates go to this table.
        rs->setProperties(QStringLiteral("Unique Schema"), modDatabase::OwnSchema());
        rs->setProperties(QStringLiteral("Unique Table"), QStringLiteral("Report_Dest"));
        // Done after the fields have been filled, so what the loading itself did does not count as
        // an unsaved change.
        mblnDataChanged = false;
        fgData->setRedraw(true);
        return true;
    } catch (const LdxError& e) {
        // Drawing was switched off at the start; without this line the grid would stay frozen
        // after an error.
        fgData->setRedraw(true);
        QString prompt = QStringLiteral("Unable to display Report Destinations list.") + CrLf2 + e.description();
        LDXForm->MsgBoxZq(prompt, MessageRoutine::Exclamation);
        return false;
    }
}

// The order and widths match the entry fields placed by the constructor. OnFilterData also relies
// on these being columns 0 to 3 when it colours a row.
std::vector<frmListEdit::ListColumn> frmReportDest::ListColumns() const
{
    return {{QStringLiteral("Destination"), lblDestination, DestinationWidth},
            {QStringLiteral("Description"), lblDescription, DescriptionWidth},
            {QStringLiteral("Device_Name"), lblPrinter, PrinterWidth},
            {QStringLiteral("Tray_Id"), lblTray, TrayWidth}};
}

void frmReportDest::FormatGrid() { LayoutGrid(); }

void frmReportDest::FormatListColumn(int col, const QString&)
{
    // Destination and tray show texts in place of their numbers.
    fgData->setColAlignment(col, FlexGrid::AlignLeftCenter);
}

// Changes what the grid displays while the recordset keeps its numbers. Header rows and columns
// beyond the fourth are left alone, as is data going in the other direction.
void frmReportDest::OnFilterData(int row, int col, QString& value, int direction, bool& changed)
{
    if (direction != FlexGrid::ToDisplay || row < fgData->fixedRows() || col > 3)
        return;
    const QString key = fgData->colKey(col);
    const int trayCol = fgData->colIndex(QStringLiteral("Tray_Id"));
    const QString tray = trayCol >= 0 ? fgData->textMatrix(row, trayCol) : QString();
    QString trayName;
    bool red = false;
    // A row with tray 3 on a printer that has no tray 3, or on a printer that is not in the list,
    // gets no tray name and turns red. A cell without a tray number is not tested and leaves the
    // row black.
    if (isNumber(tray)) {
        const int printerCol = fgData->colIndex(QStringLiteral("Device_Name"));
        trayName = GetTrayName(printerCol >= 0 ? fgData->textMatrix(row, printerCol).trimmed() : QString(), tray.toInt());
        red = trayName.isEmpty();
    }
    // The row's four cells in red while its printer or tray is missing.
    const QColor want = red ? Red : Black;
    // The colour is compared first because this runs for each cell drawn; a row that already has
    // the right colour is not written again.
    if (fgData->cell(FlexGrid::CellForeColor, row, col).value<QColor>() != want)
        fgData->setCell(FlexGrid::CellForeColor, row, 0, row, 3, want);
    if (key.compare(u"Tray_Id", Qt::CaseInsensitive) == 0 && isNumber(tray)) {
        value = red ? lgs(QStringLiteral("LitUnavailableUpper"), QStringLiteral("UNAVAILABLE")) : trayName;
        changed = true;
    } else if (key.compare(u"Destination", Qt::CaseInsensitive) == 0) {
        if (value.trimmed() == u"1")
            value = lgs(QStringLiteral("LitAddressee"), QStringLiteral("Addressee"));
        else if (value.trimmed() == u"2")
            value = lgs(QStringLiteral("LitInternal"), QStringLiteral("Internal"));
        changed = true;
    }
}

void frmReportDest::StoreGridPosition() { ListGrid->RememberPosition(); }

void frmReportDest::RestoreGridPosition() { RestorePosition(); }

// --- rows and fields -------------------------------------------------------------------------

void frmReportDest::OnReadFromSource(const QString& field, QVariant& value, int reason)
{
    // The data source asks here before a field is put into its control, and the value can be
    // replaced. New rows get their defaults in the first block; for stored rows the rest makes
    // sure that printer and tray exist in their dropdowns.
    const ado::RecordsetPtr rs = dbsData->Recordset();
    if (reason == RDR_AddNewData) {
        // The new row already counts, so a count of 1 means that the list was empty before. That
        // first row becomes the Addressee line, named Customer or Supplier, and later ones are
        // Internal. A pick list goes to nobody outside, so even its first row is Internal.
        const bool first = ReportId() != RptPickList && rs && rs->RecordCount() == 1;
        if (field.compare(u"Destination", Qt::CaseInsensitive) == 0)
            value = first ? int(DestAddressee) : int(DestInternal);
        else if (field.compare(u"Description", Qt::CaseInsensitive) == 0)
            value = !first ? QString()
                    : ReportId() == RptPurchaseOrder ? lgs(QStringLiteral("LitSupplier"), QStringLiteral("Supplier"))
                                                     : lgs(QStringLiteral("LitCustomer"), QStringLiteral("Customer"));
        else if (field.compare(u"Device_Name", Qt::CaseInsensitive) == 0 || field.compare(u"Tray_Id", Qt::CaseInsensitive) == 0)
            value = modDatabase::Null();
        return;
    }
    // A printer or tray not in its list shows as none (the printer first:
    // it refills the trays).
    if (field.compare(u"Device_Name", Qt::CaseInsensitive) == 0) {
        // Names are compared without regard to case, but the list's own spelling is returned so
        // that it matches the dropdown entry exactly.
        const QString name = modDatabase::NullToString(value).trimmed();
        QVariant found = modDatabase::Null();
        for (const PrinterEntry& p : std::as_const(mPrinters))
            if (!name.isEmpty() && p.DeviceName.compare(name, Qt::CaseInsensitive) == 0)
                found = p.DeviceName;
        value = found;
    } else if (field.compare(u"Tray_Id", Qt::CaseInsensitive) == 0) {
        const QString printer = modDatabase::NullToString(zqddPrinter->BoundValue());
        // The printer set without a change keeps the trays of another.
        if (printer != m_trayPrinter)
            FillTrayList();
        // The id is kept only if the selected printer has such a tray; otherwise the dropdown
        // would be given a value that is not in its list.
        const QString id = modDatabase::NullToString(value);
        if (!isNumber(id) || printer.isEmpty() || GetTrayName(printer, id.toInt()).isEmpty())
            value = modDatabase::Null();
    }
}

// Called for a field about to be written to the row. A new row also gets the values that have no
// entry field in this window, while an existing row takes just description, printer and tray and
// leaves the other fields untouched.
void frmReportDest::SaveToSource(const QString& field, QVariant& value, bool&)
{
    const ado::RecordsetPtr rs = dbsData->Recordset();
    auto is = [&field](const char* name) { return field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    if (rs && rs->EditMode() == ado::adEditAdd) {
        if (is("Report_Dest_Id")) {
            // Off SQL Server the key comes from a sequence. It is fetched only while
            // SaveDestination is saving, because each NextVal uses up a number even when the row
            // is then given up.
            if (m_saving && !modDatabase::IsSQLServer())
                value = modDatabase::NullToLong(
                    modDatabase::DBGetField(QStringLiteral("Select Report_Dest_Id_Seq.NextVal From Dual")));
            return;
        }
        if (is("Report_Id")) {
            value = ReportId();
            return;
        }
        if (is("Destination")) {
            value = zqddDestination->BoundValue();
            return;
        }
        if (is("User_Id")) {
            // The add action has made sure that the list shown belongs to this user, so the new
            // row joins the same set.
            value = ChosenUserId();
            return;
        }
        if (is("Copies")) {
            value = 1;
            return;
        }
    }
    if (is("Description"))
        value = txtDescription->text().trimmed();
    else if (is("Device_Name"))
        value = zqddPrinter->BoundValue();
    else if (is("Tray_Id"))
        value = modDatabase::IsNull(zqddTray->BoundValue()) ? QVariant(0) : zqddTray->BoundValue();
}

// --- modes --------------------------------------------------------------------------------------

void frmReportDest::SetEditMode(bool Editing)
{
    // Set before anything else because FillTrayList reads it when it decides whether the trays can
    // be used.
    m_editing = Editing;
    frmListEdit::SetEditMode(Editing, true);
    const ado::RecordsetPtr rs = dbsData->Recordset();
    const bool rows = rs && rs->RecordCount() > 0;
    cmdReport->setEnabled(!Editing);
    // Reset makes sense only for a user with rows of their own. When the set of user 0 is shown in
    // their place, mintListUserId is 0 and the button stays disabled.
    cmdReset->setEnabled(!Editing && mintListUserId > 0 && rows);
    modAppPublic::EnableControl(zqddReportType, !Editing && CanUnload() && mblnChooseType, false);
    modAppPublic::EnableControl(zqddUser, !Editing && CanUnload(), false);
    // The destination is decided when a row is added and cannot be changed afterwards. This keeps
    // the single Addressee line from being turned into an Internal one, which would get round the
    // rule in cmdDelete_Click.
    modAppPublic::EnableControl(zqddDestination, false, false);
    const bool internal = modDatabase::NullToLong(zqddDestination->BoundValue()) == DestInternal;
    // The Addressee line keeps its given description, so the text can be edited for Internal lines
    // alone.
    modAppPublic::EnableControl(txtDescription, Editing && internal, false);
    modAppPublic::EnableControl(zqddPrinter, Editing, false);
    modAppPublic::EnableControl(zqddTray, Editing && !modDatabase::IsNull(zqddTray->BoundValue()), false);
    if (Editing) {
        // The focus goes to the first field that can be edited, which for an Addressee line is the
        // printer.
        if (internal)
            txtDescription->setFocus();
        else
            zqddPrinter->setFocus();
    }
}

// --- saving ------------------------------------------------------------------------------------------

void frmReportDest::Fail(const QString& text, int number, const QString& description)
{
    QString prompt = text + CrLf2 + QString::number(number) + QStringLiteral(": ") + description;
    LDXForm->MsgBoxZq(prompt, MessageRoutine::Exclamation);
}

bool frmReportDest::SaveDestination()
{
    if (!ValidateControls())
        return false;
    clsLanguage* language = GetSharedLanguage();
    // The tray is not among the required fields because a printer may have none.
    const std::pair<QLabel*, QWidget*> required[] = {
        {lblDestination, zqddDestination}, {lblDescription, txtDescription}, {lblPrinter, zqddPrinter}};
    for (const auto& [label, control] : required) {
        // The description is the only line edit in the array; the cast holds as long as the other
        // controls are ZqDropdowns.
        const QString text = control == txtDescription ? txtDescription->text() : static_cast<ZqDropdown*>(control)->Text();
        if (!text.trimmed().isEmpty())
            continue;
        const QString caption = CaptionOf(label);
        ShowWarning(language ? language->LGS(QStringLiteral("MsgFieldReqd"), QStringLiteral("%1 is required."), tsNone, caption)
                             : QStringLiteral("%1 is required.").arg(caption));
        control->setFocus();
        return false;
    }
    if (zqddPrinter->Text().trimmed().size() > MaxPrinterName) {
        ShowWarning(lgs(QStringLiteral("Report0016"), QStringLiteral("Printer name is to long (max. 50 characters)")));
        zqddPrinter->setFocus();
        return false;
    }
    try {
        clsTransactionGuard transaction(*modDatabase::GetSharedConnection());
        dbsData->setAutoSaveBatch(CanUnload());
        // Keeps the state of the rows so that a refused save can be undone in memory as well.
        // Rolling back the transaction restores the database but not the recordset.
        dbsData->RSCurrentStateStore();
        // Lets SaveToSource draw a key from the sequence. It must be cleared on each way out,
        // which is why the error branch resets it too.
        m_saving = true;
        const bool saved = dbsData->Save();
        m_saving = false;
        if (!saved) {
            transaction.Rollback();
            dbsData->RSCurrentStateRestore();
            return false;
        }
        transaction.Commit();
        return true;
    } catch (const LdxError& e) {
        m_saving = false;
        Fail(QStringLiteral("Unable to update Report Destinations."), int(e.number()), e.description());
        return false;
    }
}

// Copies the rows on display to the chosen user, who has none so far, and reads the list again so
// that the following change meets the user's own rows. The inserts run directly on the connection
// and so reach the database even while a document waits. False means that nothing should be
// changed now.
bool frmReportDest::CreateUserDestinations()
{
    clsBusyPointer busy;
    const int keptRow = fgData->row();
    const int userId = ChosenUserId();
    int updatedBy = 0;
    if (ado::RecordsetPtr me = modSession::SessionUserRow())
        updatedBy = modDatabase::NullToLong(me->Fields(QStringLiteral("User_Id")).Value());
    try {
        ado::Connection* cn = modDatabase::GetSharedConnection();
        {
            clsTransactionGuard transaction(*cn);
            // The clone has its own position, so walking through the rows does not move the
            // current row of the grid and the entry fields.
            const ado::RecordsetPtr rows = dbsData->Recordset()->Clone();
            rows->setSort(DefaultSort());
            if (rows->RecordCount() > 0)
                rows->MoveFirst();
            int n = 0;
            while (!rows->Eof()) {
                QStringList columns, places;
                QVariantList values;
                // Off SQL Server the key is taken from the sequence within the statement. It has a
                // place in the column list but no marker, so it adds nothing to the values.
                if (!modDatabase::IsSQLServer()) {
                    columns << QStringLiteral("Report_Dest_Id");
                    places << QStringLiteral("Report_Dest_Id_Seq.NextVal");
                }
                // Columns, places and values grow together. A field with a marker adds one value,
                // in the same order, while one with an expression in its place adds none. The old
                // key is skipped, and null fields are left out of the statement.
                for (int i = 0; i < rows->Fields().Count(); ++i) {
                    ado::Field& f = rows->Fields(i);
                    const QString name = f.Name();
                    auto is = [&name](const char* n) { return name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0; };
                    if (is("Report_Dest_Id"))
                        continue;
                    if (is("User_Id")) {
                        columns << name;
                        places << QStringLiteral("?");
                        values << userId;
                    } else if (is("Updated_At")) {
                        columns << name;
                        places << QStringLiteral("SYSDATE");
                    } else if (is("Updated_By")) {
                        columns << name;
                        places << QStringLiteral("?");
                        values << updatedBy;
                    } else if (!f.Value().isNull()) {
                        columns << name;
                        places << QStringLiteral("?");
                        values << f.Value();
                    }
                }
                const QString sql = QStringLiteral("Insert Into ") + table() + QStringLiteral(" (") + columns.join(QStringLiteral(", "))
                                    + QStringLiteral(") Values (") + places.join(QStringLiteral(", ")) + u')';
                // Gets the running number of the row before its insert, 1 for the first. The
                // number is counted only when a hook is set.
                if (m_copyHook)
                    m_copyHook(++n);
                QElapsedTimer timer;
                timer.start();
                ado::Command command(cn, sql);
                command.Execute(values);
                modTrace::Trace(QStringLiteral("Execute SQL: ") + sql, float(timer.nsecsElapsed()) / 1e9f);
                rows->MoveNext();
            }
            QApplication::processEvents();
            // The commit follows the last row, so the set is not committed half copied.
            transaction.Commit();
        }
        // A new query is needed here: it sets mintListUserId to the chosen user, after which
        // IsSelectedUserSet is true.
        RefreshData(false, true);
        // The copy is read in the default order, the same order in which it was inserted, so the
        // row number is taken up again if the grid still has that many rows.
        if (keptRow >= fgData->fixedRows() && keptRow < fgData->rows())
            fgData->setRow(keptRow);
        return true;
    } catch (const LdxError& e) {
        Fail(QStringLiteral("Unable to update User."), int(e.number()), e.description());
        return false;
    }
}

// --- user actions ---------------------------------------------------------------------------------

void frmReportDest::cmdAdd_Click()
{
    modActionGuard::Run(*this, "Add", [this] {
        // Without rows of the user's own, the new line would otherwise be added to the set that
        // serves all users. If the copy fails, the add is given up.
        if (!IsSelectedUserSet() && !CreateUserDestinations())
            return;
        // In maintenance the position is kept so that a cancelled add can return to it. For a
        // waiting document the key is set to one that no row has.
        if (CanUnload())
            StoreGridPosition();
        else
            ListGrid->SetCurrentRowKey(clsListGrid::MissingKey());
        dbsData->Add();
        SetEditMode(true);
    });
}

void frmReportDest::cmdEdit_Click()
{
    modActionGuard::Run(*this, "Edit", [this] {
        // An edit made on the rows of user 0 would change the destinations of the others who share
        // them, so the copy comes first here too.
        if (!IsSelectedUserSet() && !CreateUserDestinations())
            return;
        if (CanUnload()) {
            // Read again: a row deleted or unreadable is reported and the list refreshed.
            if (!CheckCurrentRow())
                return;
        } else {
            // The current column can be -1 when no cell has been chosen, and max turns that into
            // the first column.
            if (fgData->row() >= fgData->fixedRows())
                fgData->showCell(fgData->row(), std::max(fgData->col(), 0));
            StoreGridPosition();
        }
        dbsData->Edit();
        SetEditMode(true);
    });
}

void frmReportDest::cmdDelete_Click()
{
    modActionGuard::Run(*this, "Delete", [this] {
        const ado::RecordsetPtr rs = dbsData->Recordset();
        if (!rs || rs->RecordCount() == 0 || rs->Eof() || rs->BOF())
            return;
        // The rules are tested before the user's set is copied, so a refused delete leaves no new
        // rows in the database.
        const int destination = modDatabase::NullToLong(rs->Fields(QStringLiteral("Destination")).Value());
        if (ReportId() != RptPickList && destination == DestAddressee) {
            ShowWarning(lgs(QStringLiteral("Report0011"), QStringLiteral("The Addressee line is mandatory.")));
            return;
        }
        // A pick list has no mandatory Addressee line, so its last Internal line takes that role.
        // With two Internal lines one can be deleted, and then the other is kept.
        if (rs->RecordCount() == 1 && ReportId() == RptPickList && destination == DestInternal) {
            ShowWarning(lgs(QStringLiteral("Report0012"), QStringLiteral("At least one Internal line is mandatory.")));
            return;
        }
        // The copy puts a new recordset into dbsData, so rs is outdated after this line and must
        // not be used for the delete itself.
        if (!IsSelectedUserSet() && !CreateUserDestinations())
            return;
        if (fgData->row() >= fgData->fixedRows())
            fgData->showCell(fgData->row(), std::max(fgData->col(), 0));
        if (LDXForm->MsgBoxZqStd(ZqMsg_DeleteConfirm) != MessageRoutine::Yes)
            return;
        clsBusyPointer busy;
        if (CanUnload()) {
            // The position is stored before the row goes, as afterwards there would be no current
            // row to take it from.
            StoreGridPosition();
            DeleteInDatabase();
            RefreshData(false, true);
        } else {
            // In memory for this print; the earlier changes stay.
            StoreGridPosition();
            dbsData->Delete();
            RefreshData(false, false);
        }
    });
}

// Compares the stored row with the values read at the start before deleting, and reports a
// conflict if they differ or the row is gone. A delete that fails is withdrawn from the batch, so
// that it is not sent again with the next update. The caller refreshes the list in either case.
void frmReportDest::DeleteInDatabase()
{
    const ado::RecordsetPtr rs = dbsData->Recordset();
    // Reading the status can itself fail once the row is gone, and this runs inside an error
    // handler. Such a failure counts as 0, meaning no known conflict.
    auto status = [&rs] {
        try {
            return rs->Status();
        } catch (const LdxError&) {
            return 0;
        }
    };
    bool conflict = false;
    try {
        // A row another user changed or removed meanwhile is not deleted.
        ado::Recordset stored;
        modDatabase::OpenWithValues(stored, QStringLiteral("Select * From ") + table() + QStringLiteral(" Where Report_Dest_Id = ?"),
                                    {rs->Fields(QStringLiteral("Report_Dest_Id")).OriginalValue()});
        conflict = stored.RecordCount() == 0;
        // OriginalValue is what was read from the database, untouched by edits in memory. The loop
        // stops at the first field that differs.
        for (int i = 0; i < rs->Fields().Count() && !conflict; ++i) {
            ado::Field& f = rs->Fields(i);
            conflict = !modDatabase::ValuesEqual(stored.Fields(f.Name()).Value(), f.OriginalValue());
        }
        if (!conflict) {
            rs->Delete(ado::adAffectCurrent);
            rs->UpdateBatch(ado::adAffectAll);
        }
    } catch (const LdxError& e) {
        // The row may still change between the comparison and the delete. These two flags tell
        // that case from other errors, so it gets the message about another user below.
        conflict = status() & (ado::adRecConcurrencyViolation | ado::adRecDBDeleted);
        if (!conflict) {
            // An error in cancelling is passed over so that the user still sees the message about
            // the original failure.
            try {
                rs->CancelBatch(ado::adAffectAll);
            } catch (const LdxError&) {
            }
            LDXForm->MsgBoxZqStd(ZqMsg_Fail_Delete, QString(), QString(), int(e.number()), e.description());
            return;
        }
    }
    if (!conflict)
        return;
    try {
        rs->CancelBatch(ado::adAffectAll);
    } catch (const LdxError&) {
    }
    LDXForm->MsgBoxZqStd(ZqMsg_Fail_Delete, QString(), QString(), 0,
                         lgs(QStringLiteral("MsgChangedByOther"), QStringLiteral("The item has been changed by another user.")));
}

void frmReportDest::cmdSave_Click()
{
    modActionGuard::Run(*this, "Save", [this] {
        // With nothing changed there is nothing to write, so Save then acts as Cancel. This also
        // drops a newly added row in which the user has entered nothing.
        if (!mblnDataChanged) {
            cmdCancel_Click();
            return;
        }
        // After a failed save the window stays in edit mode with the entries in place, so the user
        // can correct them.
        if (SaveDestination())
            RefreshData(false, false);
    });
}

void frmReportDest::cmdCancel_Click()
{
    modActionGuard::Run(*this, "Cancel", [this] {
        dbsData->Cancel();
        // This call takes the branch of RefreshData that leaves edit mode and goes back to the
        // remembered row.
        RefreshData(false, false);
    });
}

void frmReportDest::cmdReset_Click()
{
    modActionGuard::Run(*this, "Reset", [this] {
        QString question = lgs(QStringLiteral("Report0010"),
                               QStringLiteral("Are you sure you want this user to revert to the \"All Users\" set of document "
                                              "destinations?"));
        if (LDXForm->MsgBoxZq(question, MessageRoutine::Exclamation + MessageRoutine::YesNo) != MessageRoutine::Yes)
            return;
        try {
            // There is no condition on Report_Id, so the user's rows for all document types of the
            // company go, not just those of the type on display.
            const QString sql = QStringLiteral("Delete From ") + table() + QStringLiteral(" Where Company = ? And User_Id = ?");
            QElapsedTimer timer;
            timer.start();
            ado::Command command(modDatabase::GetSharedConnection(), sql);
            command.Execute({modSession::SessionCompany(), ChosenUserId()});
            modTrace::Trace(QStringLiteral("Execute SQL: ") + sql, float(timer.nsecsElapsed()) / 1e9f);
            // The user has no rows now, so the new query falls back to the set of user 0, and
            // SetEditMode then disables Reset.
            if (RefreshData(false, true))
                SetEditMode(false);
            fgData->setFocus();
        } catch (const LdxError& e) {
            Fail(QStringLiteral("Unable to reset User."), int(e.number()), e.description());
        }
    });
}

// Answers false for an empty list or a computer without printers too, so that cmdReport_Click does
// not start a print with no target. The rows are walked on a clone to leave the current row where
// it is.
bool frmReportDest::AllPrintersIn(const QList<::Printers::Printer>& installed) const
{
    const ado::RecordsetPtr rs = dbsData->Recordset();
    if (!rs || installed.isEmpty())
        return false;
    const ado::RecordsetPtr rows = rs->Clone();
    if (rows->RecordCount() == 0)
        return false;
    rows->MoveFirst();
    while (!rows->Eof()) {
        const QString name = modDatabase::NullToString(rows->Fields(QStringLiteral("Device_Name")).Value()).trimmed();
        bool found = false;
        for (const ::Printers::Printer& p : installed)
            found = found || p.DeviceName.compare(name, Qt::CaseInsensitive) == 0;
        if (!found)
            return false;
        rows->MoveNext();
    }
    return true;
}

// Gives the reasons for the warning, one per line, using the queue list that cmdReport_Click has
// just read into mInstalled.
QString frmReportDest::MissingPrinters() const
{
    QStringList lines;
    const ado::RecordsetPtr rs = dbsData->Recordset();
    const ado::RecordsetPtr rows = rs ? rs->Clone() : ado::RecordsetPtr();
    if (!rows || rows->RecordCount() == 0)
        lines << lgs(QStringLiteral("MsgNoDestinations"), QStringLiteral("The list has no destinations."));
    else
        for (rows->MoveFirst(); !rows->Eof(); rows->MoveNext()) {
            const QString name = modDatabase::NullToString(rows->Fields(QStringLiteral("Device_Name")).Value()).trimmed();
            const bool installed = std::any_of(mInstalled.begin(), mInstalled.end(), [&name](const ::Printers::Printer& p) {
                return p.DeviceName.compare(name, Qt::CaseInsensitive) == 0;
            });
            if (installed)
                continue;
            // The print system is asked what is wrong with the queue. A row without a printer
            // name, or a queue for which no problem is given, is reported as not installed.
            QString reason = name.isEmpty() ? QString() : ::Printers::QueueProblem(name);
            if (reason.isEmpty())
                reason = lgs(QStringLiteral("MsgPrinterNotInstalled"), QStringLiteral("not installed"));
            const QString line = u'"' + name + QStringLiteral("\": ") + reason;
            // Two rows with the same missing printer give the same text, which is listed once.
            if (!lines.contains(line))
                lines << line;
        }
    if (mInstalled.isEmpty())
        lines << lgs(QStringLiteral("MsgNoPrintQueue"), QStringLiteral("This computer has no print queue."));
    lines << QString()
          << lgs(QStringLiteral("MsgChoosePrinterOrDrop"),
                 QStringLiteral("Choose an installed printer for each line, or close the window to drop the document."));
    return lines.join(CrLf);
}

void frmReportDest::cmdReport_Click()
{
    modActionGuard::Run(*this, "Print", [this] {
        // The queues are read again because printers may have been added or removed since the
        // window was loaded; MissingPrinters uses the same fresh list.
        mInstalled = ::Printers::List();
        if (!AllPrintersIn(mInstalled)) {
            ShowWarning(lgs(QStringLiteral("Report0007"), QStringLiteral("Unable to print document(s).")) + CrLf2
                        + MissingPrinters());
            return;
        }
        {
            clsBusyPointer busy;
            // The window is disabled so that the list cannot be changed or closed while the
            // document is being produced. The local struct enables it again when the block is
            // left, also when an exception passes through.
            setEnabled(false);
            struct Enable {
                QWidget* w;
                ~Enable() { w->setEnabled(true); }
            } enable{this};
            LoadReport(mrptReportId, false);
        }
        // The document has to be released before closing, or QueryUnload would still find it
        // waiting and ask whether to drop it.
        ReleaseDocument();
        cmdClose_Click();
    });
}

// --- closing ---------------------------------------------------------------------------------------

bool frmReportDest::QueryUnload()
{
    // A waiting document is asked about first, and answering Yes closes without a save question,
    // since the edits were meant for this print alone.
    if (!CanUnload()) {
        // The document can be printed again from the document viewer.
        QString question = lgs(QStringLiteral("MsgDropDocument"),
                               QStringLiteral("The document will not be printed. Do you want to drop it?"))
                           + CrLf2
                           + lgs(QStringLiteral("MsgDropDocumentReprint"),
                                 QStringLiteral("It can be printed again from the document viewer."));
        if (LDXForm->MsgBoxZq(question, MessageRoutine::Exclamation + MessageRoutine::YesNo) != MessageRoutine::Yes)
            return false;
        QString me;
        if (ado::RecordsetPtr row = modSession::SessionUserRow())
            me = modDatabase::NullToString(row->Fields(QStringLiteral("QLA_USER_ID")).Value()).trimmed();
        trace(QStringLiteral("*** ReportDest/Drop ; User = ") + me + QStringLiteral("; ReportId = ")
              + QString::number(mrptReportId) + QStringLiteral("; Document window = ") + modAppPublic::FormName(m_parent)
              + QStringLiteral(" ***"));
        // Follows the trace because that still reads the name of the document window from
        // m_parent, which is cleared here.
        ReleaseDocument();
        return true;
    }
    if (!mblnDataChanged)
        return true;
    // The first function saves and the second discards. saved starts as false, so a save that is
    // broken off inside the guard counts as failed.
    return modSaveQuestion::AskOnClose(
        *this, *LDXForm,
        [this] {
            bool saved = false;
            modActionGuard::Run(*this, "Save", [this, &saved] { saved = SaveDestination(); });
            return saved;
        },
        [this] { modActionGuard::Run(*this, "Cancel", [this] {
            dbsData->Cancel();
            // Cleared by hand because this path does not go through RefreshData, which otherwise
            // resets it.
            mblnDataChanged = false;
        }); });
}

void frmReportDest::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the window open when the user decides against closing.
    if (!QueryUnload()) {
        event->ignore();
        return;
    }
    event->accept();
}
