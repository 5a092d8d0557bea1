/*
 * Maintains the product groups: a grid with two header rows above an entry panel whose first row
 * of fields stands under the matching columns. LoadForm fills captions and dropdowns and has
 * frmListEdit load the cached Product_Groups rows; Form_Activate then words the tax captions for
 * the home country and places the fields. On a save, CheckRecord tests the entries and asks for a
 * pick group, SaveToSource numbers a new row and SaveWithinTransaction assigns the pick group. A
 * delete is checked by CanDelete and once more inside its transaction. ListColumns, the captions
 * and the field placement depend on the same column order.
 */
#include "products/frmProductGroups.h"

#include "controls/binding/DataBindingSource.h"
#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/ZqCheckBox.h"
#include "controls/widgets/ZqForm.h"
#include "controls/widgets/ZqFormHeader.h"
#include "controls/widgets/ZqFrame.h"
#include "core/modAppPublic.h"
#include "core/modCacheLookup.h"
#include "core/modDatabase.h"
#include "core/modFlexGridUtil.h"
#include "core/modGetRS.h"
#include "core/modLDXAddresses.h"
#include "core/modLDXRights.h"
#include "core/modLDXSettings.h"
#include "core/modSession.h"
#include "core/modTrace.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/base/LdxError.h"
#include "platform/dialogs/MessageRoutine.h"
#include "platform/grid/FlexGrid.h"
#include "products/clsNominalAccountBox.h"
#include "products/modProductGroupPicking.h"
#include "products/modProductGroupRows.h"
#include "services/clsCharTranslation.h"
#include "services/clsLanguage.h"
#include "services/modDatabase.h"
#include "services/modSharedInstances.h"
#include "shell/clsListGrid.h"
#include "shell/modPopups.h"
#include "controls/widgets/Twips.h"
#include "shell/modActionGuard.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QShowEvent>

namespace {

using Twips::TwipsPerPixel, Twips::Margin, Twips::ButtonWidth, Twips::ButtonHeight, Twips::px, Twips::tw, Twips::LabelHeight, Twips::BoxHeight;
// In twips. The constructor opens the form at this size; WorkOutSizes later works out the size it
// has when it is not maximised.
constexpr int InitialWidth = 14550, InitialHeight = 5970;

// Entry fields, in twips.
constexpr int SecondRow = 660;
// Used for the entry fields in the constructor and, with small additions, for the columns in
// ListColumns, so that fields and columns stay in line.
constexpr int GroupWidth = 2400, ServiceWidth = 720, IncVATWidth = 1080, StatusWidth = 1095, AccountWidth = 900,
              NameWidth = 2700, CCWidth = 2400, VATWidth = 2160, SameAsWidth = 2400;

// Joins two translated words with a space. The suffix goes to the second word only, so "VAT" and
// "EC" with tsColon become "VAT EC:".
QString lgs2(const char* key1, const char* english1, const char* key2, const char* english2, int suffix = tsNone)
{
    return lgs(QLatin1String(key1), QLatin1String(english1)) + u' '
           + lgs(QLatin1String(key2), QLatin1String(english2), suffix);
}

// A failing query throws from here, and the caller decides what that means: CheckRecord takes it
// as "has active products", DeleteCurrentRow reports it and deletes nothing.
qlonglong count(const QString& sql, const QVariantList& values)
{
    return modDatabase::NullToLong(modDatabase::DBGetField(sql, values));
}

QString own() { return modDatabase::OwnSchema(); }

// Whether a cached key holds a row of the criterion (no query).
bool cachedRowExists(const QString& key, const QString& column, int value)
{
    // The answer comes from the cache, so it is as current as the last read; DeleteRefusal asks
    // the database instead.
    ado::RecordsetPtr rs = modCacheLookup::Rows(key);
    return modCacheLookup::FilterEquals(*rs, column, value);
}

} // namespace

frmProductGroups::frmProductGroups(QWidget* parent) : frmListEdit(InPlace, parent)
{
    setObjectName(QStringLiteral("frmProductGroups"));
    // The upper header row takes captions that span columns, the lower one each column's own
    // caption; GridLaidOut merges cells whose texts are equal.
    fgData->setFixedRows(2);
    fgData->setFixedCols(0);
    fgData->setMergeCells(FlexGrid::MergeFixedOnly);
    connect(fgData, &FlexGrid::mouseMoved, this, [this](int, int, int, int) { modFlexGridUtil::SetFGToolTip(*this, *fgData); });

    auto label = [this](const char* name) {
        auto* l = new QLabel(fraDataEntry);
        l->setObjectName(QLatin1String(name));
        // Sized with the entry fields (PlaceEntryFields), not measured when first shown.
        l->resize(px(900), px(LabelHeight));
        return l;
    };
    auto text = [this](const char* name, const char* field) {
        auto* t = new QLineEdit(fraDataEntry);
        t->setObjectName(QLatin1String(name));
        // A null field leaves the box unbound, as for txtName, which only shows the name of the
        // account.
        if (field)
            t->setProperty("DataField", QLatin1String(field));
        return t;
    };
    auto dropdown = [this](const char* name, const char* field) {
        auto* d = new ZqDropdown(fraDataEntry);
        d->setObjectName(QLatin1String(name));
        d->setDataField(QLatin1String(field));
        return d;
    };
    auto check = [this](const char* name, const char* field) {
        auto* c = new ZqCheckBox(fraDataEntry);
        c->setObjectName(QLatin1String(name));
        c->setDataField(QLatin1String(field));
        // Two states only: the code tests Service for 1, and NewRowDefault starts both boxes at 0.
        c->setThreeState(false);
        return c;
    };
    lblGroup = label("lblGroup");
    txtGroup = text("txtGroup", "Product_Group_Name");
    txtGroup->setMaxLength(50);
    lblService = label("lblService");
    zqchkService = check("zqchkService", "Service");
    lblIncVAT = label("lblIncVAT");
    zqchkIncVAT = check("zqchkIncVAT", "Prices_Inc_VAT");
    lblStatus = label("lblStatus");
    zqddStatus = dropdown("zqddStatus", "Status");
    lblRA[0] = label("lblRA0");
    txtAccount = text("txtAccount", "Revenue_Account");
    lblRA[1] = label("lblRA1");
    txtName = text("txtName", nullptr);
    lblCC = label("lblCC");
    zqddCC = dropdown("zqddCC", "Cost_Centre");
    // This order fixes the meaning of the index in both arrays: 0 inland, 1 intra-EC, 2 non-EC.
    // Form_Activate, PlaceEntryFields and CheckRecord single out index 1.
    const char* vatFields[] = {"VAT_Code_Internal", "VAT_Code_Intra_EC", "VAT_Code_Non_EC"};
    for (int i = 0; i < 3; ++i) {
        lblVATType[size_t(i)] = label(QStringLiteral("lblVATType%1").arg(i).toLatin1().constData());
        zqddVATType[size_t(i)] = dropdown(QStringLiteral("zqddVATType%1").arg(i).toLatin1().constData(), vatFields[i]);
    }
    lblGroupAs = label("lblGroupAs");
    // Holds the id of another group whose stock accounts this one shares; null means that the
    // group has its own.
    zqddGroup = dropdown("zqddGroup", "Stock_Accounts_Id");
    cmdAccounts = new QPushButton(fraDataEntry);
    cmdAccounts->setObjectName(QStringLiteral("cmdAccounts"));
    cmdAccounts->setAutoDefault(false);
    // Save validates the account box itself; Cancel never does.
    cmdSave->setProperty("CausesValidation", false);
    cmdCancel->setProperty("CausesValidation", false);
    cmdClose->setProperty("CausesValidation", false);

    // Widths; the places follow the grid's columns (PlaceEntryFields).
    for (auto [w, width] : std::initializer_list<std::pair<QWidget*, int>>{
             {txtGroup, GroupWidth}, {lblService, ServiceWidth}, {lblIncVAT, IncVATWidth}, {zqddStatus, StatusWidth},
             {txtAccount, AccountWidth}, {txtName, NameWidth}, {zqddCC, CCWidth}, {zqddVATType[0], VATWidth},
             {zqddVATType[1], VATWidth}, {zqddVATType[2], VATWidth}, {zqddGroup, SameAsWidth}})
        w->resize(px(width), px(w == lblService || w == lblIncVAT ? LabelHeight : BoxHeight));

    // The caption for messages is "Revenue Account", since the field's own label says just
    // "Account".
    m_accountBox = new clsNominalAccountBox(
        txtAccount, txtName,
        [] { return lgs(QStringLiteral("LitRevenueAccount"), QStringLiteral("Revenue Account")); },
        [this](const QString& prompt) { ShowWarning(prompt); }, this);
    connect(zqchkService, &ZqCheckBox::Click, this, &frmProductGroups::OnServiceClick);
    // Reacts only to changes made by code, as when another row is shown. A user's choice happens
    // while editing, when the Accounts button is disabled anyway.
    connect(zqddGroup, &ZqDropdown::Click, this, [this](int reason) {
        if (reason == ddcrChangedByCode)
            SetAccountsButton();
    });
    connect(cmdAccounts, &QPushButton::clicked, this, &frmProductGroups::cmdAccounts_Click);

    // Each control is chained to the one before it. txtName is left out because it takes no input,
    // and the buttons come last.
    QWidget* previous = txtGroup;
    for (QWidget* w : std::initializer_list<QWidget*>{zqchkService, zqchkIncVAT, zqddStatus, txtAccount, zqddCC,
                                                      zqddVATType[0], zqddVATType[1], zqddVATType[2], zqddGroup,
                                                      cmdSave, cmdCancel, cmdAccounts}) {
        setTabOrder(previous, w);
        previous = w;
    }
    resize(px(InitialWidth), px(InitialHeight));
}

frmProductGroups::~frmProductGroups() { modTrace::Trace(QStringLiteral("ProductGroups: Form_Unload")); }

frmListEdit::Caption frmProductGroups::Title() const
{
    return {QStringLiteral("LitProductGroups"), QStringLiteral("Product Groups")};
}

ado::RecordsetPtr frmProductGroups::ListRecordset(bool requery)
{
    // The list works on the shared cached recordset, not on a query of its own; requery forces a
    // new read from the database.
    return modGetRS::GetRS(QStringLiteral("Product_Groups"), requery, false, ado::LockTypeEnum(LockType()));
}

bool frmProductGroups::HomeCountryIsEC() const { return modLDX::IsECCountry(modLDX::GetHomeCountryCode()); }

// --- load --------------------------------------------------------------------------------

bool frmProductGroups::LoadForm()
{
    modTrace::Trace(QStringLiteral("ProductGroups: Form_Load"));
    // Read once per load; with rule 1, CheckRecord refuses a group without a cost centre.
    m_costCentreRule = int(modDatabase::NullToLong(
        modCacheLookup::Rows(QStringLiteral("Control"))->Fields(QStringLiteral("QLA_Cost_Centre_Rule")).Value()));
    // Has to come before the grid is laid out, because ApplyGridCaptions takes most header texts
    // from these labels.
    ApplyOwnCaptions();

    zqddCC->setRowSource(modGetRS::GetRS(QStringLiteral("QLA_COST_CENTRES")));
    zqddCC->setBoundColumn(QStringLiteral("Cost_Centre"));
    zqddCC->setAllowFilter(true);
    zqddCC->setAllowSorting(true);
    for (ZqDropdown* d : zqddVATType) {
        d->setRowSource(modGetRS::GetRS(QStringLiteral("QLA_TAX_TYPES")));
        d->setColumnList(QStringLiteral("Tax_Name;Tax_Code"));
        d->setBoundColumn(QStringLiteral("Tax_Code"));
        d->setAllowFilter(true);
        d->setAllowSorting(true);
    }
    zqddStatus->Clear();
    zqddStatus->setColumns(2);
    zqddStatus->setColKey(0, QStringLiteral("Status_Name"));
    zqddStatus->setColKey(1, QStringLiteral("Status"));
    zqddStatus->setBoundColumn(QStringLiteral("Status"));
    // The semicolon separates the two columns: the name is shown, and the hidden second column
    // supplies the bound value, 1 for active and 2 for inactive.
    zqddStatus->AddItem(lgs(QStringLiteral("LitStatusActive"), QStringLiteral("Active")) + QStringLiteral(";1"));
    zqddStatus->AddItem(lgs(QStringLiteral("LitStatusInactive"), QStringLiteral("Inactive")) + QStringLiteral(";2"));
    zqddStatus->setColHidden(QStringLiteral("Status"), true);
    // Offers every cached group, including the one being edited; CheckRecord refuses a group that
    // points to itself.
    zqddGroup->setRowSource(modGetRS::GetRS(QStringLiteral("Product_Groups")));
    zqddGroup->setSort(QStringLiteral("Product_Group_Name"));
    zqddGroup->setColumnList(QStringLiteral("Product_Group_Name"));
    zqddGroup->setBoundColumn(QStringLiteral("Product_Group_Id"));
    zqddGroup->setAllowFilter(true);
    // The stock accounts pop-up reads it.
    modGetRS::GetRS(QStringLiteral("Stock_Adjustment_Types"));

    // Without the stock values setting, the "same as" field and the Accounts button stay hidden.
    m_stockValues = modLDX::GetApplicationSetting(QStringLiteral("Stock Values Posting"));
    for (QWidget* w : std::initializer_list<QWidget*>{lblGroupAs, zqddGroup, cmdAccounts})
        w->setVisible(m_stockValues);

    if (!frmListEdit::LoadForm())
        return false;
    // The name column is the sort column; Status is always sorted first.
    ListGrid->SetDefaultSort(QStringLiteral("[Product_Group_Name] Asc"), FixedSortField());
    ListGrid->ResetSort();
    // Name, Service, price flag and Status, by their positions in ListColumns.
    ListGrid->SetSortableColumns({0, 1, 2, 3});
    // Comes after the base load, since it measures the grid's columns and counts its rows.
    WorkOutSizes();
    return true;
}

void frmProductGroups::ApplyOwnCaptions()
{
    lblGroup->setText(lgs(QStringLiteral("LitProductGroup"), QStringLiteral("Product Group"), tsColon));
    lblGroupAs->setText(lgs(QStringLiteral("ProdGroup0006"), QStringLiteral("Stock Accounts same as"), tsColon));
    lblService->setText(lgs(QStringLiteral("ProdGroup0001"), QStringLiteral("Service"), tsColon));
    lblRA[0]->setText(lgs(QStringLiteral("LitAccount"), QStringLiteral("Account"), tsColon));
    lblRA[1]->setText(lgs(QStringLiteral("LitAccountNameNominal"), QStringLiteral("Account Name"), tsColon));
    lblCC->setText(lgs(QStringLiteral("LitCostCentre"), QStringLiteral("Cost Centre"), tsColon));
    // The captions are separated by semicolons and have to follow the order of the dropdown's
    // columns.
    zqddCC->setColumnCaptions(lgs(QStringLiteral("LitCostCentre"), QStringLiteral("Cost Centre")) + u';'
                              + lgs(QStringLiteral("LitCostCentreCode"), QStringLiteral("CC Code")));
    // Has no "Tax" wording like its neighbours, because this field is hidden when the home country
    // is outside the EC.
    lblVATType[1]->setText(lgs2("LitVAT", "VAT", "LitEC", "EC", tsColon));
    for (ZqDropdown* d : zqddVATType)
        d->setColumnCaptions(lgs(QStringLiteral("LitType"), QStringLiteral("Type")) + u';'
                             + lgs(QStringLiteral("LitKey"), QStringLiteral("Key")));
    lblStatus->setText(lgs(QStringLiteral("LitStatus"), QStringLiteral("Status"), tsColon));
    cmdAccounts->setText(lgs(QStringLiteral("LitAccounts"), QStringLiteral("Accounts"), tsEllipsis));
    // The home-country wording until the first activation.
    const bool ec = HomeCountryIsEC();
    lblIncVAT->setText(ec ? lgs(QStringLiteral("ProdGroup0016"), QStringLiteral("inc. V.A.T."), tsColon)
                          : lgs(QStringLiteral("ProdGroup0017"), QStringLiteral("inc. Tax"), tsColon));
    lblVATType[0]->setText(ec ? lgs2("LitVAT", "VAT", "LitInland", "Inland", tsColon)
                              : lgs2("LitTax", "Tax", "LitInland", "Inland", tsColon));
}

// --- the grid ------------------------------------------------------------------------------

std::vector<frmListEdit::ListColumn> frmProductGroups::ListColumns() const
{
    const QFont font = fgData->font();
    const int edges = 4 * modAppPublic::GetEdgeWidth();
    // A title column gives up the width of its code column, so each pair keeps a constant total:
    // 2400 - w5 + w5 + 180 = 2580 twips for the cost centre, and 2340 for each tax pair, whatever
    // the font.
    const int w5 = modAppPublic::GetTextWidthTwips(font, QStringLiteral("00000")) + edges;
    const int w2 = modAppPublic::GetTextWidthTwips(font, QStringLiteral("00")) + edges;
    // The order is relied on by number elsewhere: sorting uses 0 to 3, PlaceEntryFields 0 to 6,
    // and ApplyGridCaptions all 14 with 10 and 11 as the intra-EC pair. A new or moved column
    // needs changes in all of them and in GridLaidOut. The labels are null because
    // ApplyGridCaptions writes the headers.
    return {{QStringLiteral("Product_Group_Name"), nullptr, GroupWidth},
            {QStringLiteral("Service"), nullptr, ServiceWidth},
            {QStringLiteral("Prices_Inc_VAT"), nullptr, IncVATWidth},
            {QStringLiteral("Status"), nullptr, StatusWidth},
            {QStringLiteral("Revenue_Account"), nullptr, AccountWidth + 60},
            {QStringLiteral("Account_Name"), nullptr, NameWidth + 180},
            {QStringLiteral("Cost_Centre_Title"), nullptr, CCWidth - w5},
            {QStringLiteral("Cost_Centre"), nullptr, w5 + 180},
            {QStringLiteral("VAT_Type_Inland"), nullptr, VATWidth - w2},
            {QStringLiteral("VAT_Code_Internal"), nullptr, w2 + 180},
            {QStringLiteral("VAT_Type_EC"), nullptr, VATWidth - w2},
            {QStringLiteral("VAT_Code_Intra_EC"), nullptr, w2 + 180},
            {QStringLiteral("VAT_Type_Non_EC"), nullptr, VATWidth - w2},
            {QStringLiteral("VAT_Code_Non_EC"), nullptr, w2 + 180}};
}

void frmProductGroups::FormatListColumn(int col, const QString& field)
{
    FlexGrid& g = *fgData;
    // Everything is reset first, so that no check box, name list or format from an earlier layout
    // stays on a column that now shows another field.
    g.setColCheckBox(col, false);
    g.setColCodeNames(col, {});
    g.setColFormat(col, QString());
    g.setColAlignment(col, FlexGrid::AlignLeftCenter);
    // Compared in lower case, so the spelling of the field name in the recordset does not matter.
    const QString f = field.toLower();
    if (f == u"service" || f == u"prices_inc_vat") {
        g.setColCheckBox(col, true);
        g.setColAlignment(col, FlexGrid::AlignCenterCenter);
    } else if (f == u"status") {
        g.setColCodeNames(col, {{QStringLiteral("1"), lgs(QStringLiteral("LitStatusActive"), QStringLiteral("Active"))},
                                {QStringLiteral("2"), lgs(QStringLiteral("LitStatusInactive"), QStringLiteral("Inactive"))}});
    } else if (f == u"revenue_account") {
        g.setColFormat(col, QStringLiteral("0.000000"));
    } else if (f == u"account_name") {
        // The cell's value is looked up as an account number in the cached names, so the grid
        // needs no join to show the name.
        g.setColCodeNames(col, clsListGrid::CachedCodeNames(QStringLiteral("QLA_NOMINAL_NAMES"), QStringLiteral("Account"),
                                           QStringLiteral("Account_Name")));
    } else if (f == u"cost_centre_title") {
        g.setColCodeNames(col, clsListGrid::CachedCodeNames(QStringLiteral("QLA_COST_CENTRES"), QStringLiteral("Cost_Centre"),
                                           QStringLiteral("Cost_Centre_Title")));
    } else if (f.startsWith(u"vat_type")) {
        // The prefix covers the three type columns, inland, EC and non-EC, which all take their
        // names from the same tax types.
        g.setColCodeNames(col, clsListGrid::CachedCodeNames(QStringLiteral("QLA_TAX_TYPES"), QStringLiteral("Tax_Code"),
                                           QStringLiteral("Tax_Name")));
    } else if (f.startsWith(u"vat_code")) {
        // Two digits at least, so code 1 reads 01.
        g.setColFormat(col, QStringLiteral("00"));
    }
}

void frmProductGroups::GridLaidOut()
{
    FlexGrid& g = *fgData;
    // Equal neighbours in the top row become one cell, such as "Revenue Account" above columns 4
    // and 5.
    g.setMergeRow(0, true);
    // Columns 0 to 3, 6 and 7 have the same text in both header rows and become one tall cell. The
    // others stay unmerged downwards, since their lower row carries a caption of its own.
    for (int c = 0; c < g.cols(); ++c)
        g.setMergeCol(c, c < 4 || (c >= 6 && c < 8));
    g.setCell(FlexGrid::CellAlignment, 0, 0, 0, g.cols() - 1, FlexGrid::AlignCenterCenter);
    // The name stays in place, its cells closed by a line on the right.
    g.setFrozenCols(1);
    g.setColSeparator(0, g.gridColor());
    g.setBackColor(Qt::white);
    modFlexGridUtil::SetKeyBands(g);
    // Called here as well as on activation, because a new layout needs its header texts again.
    ApplyGridCaptions(HomeCountryIsEC());
}

void frmProductGroups::ApplyGridCaptions(bool ec)
{
    FlexGrid& g = *fgData;
    // An activation can come before the grid has its columns; the indexes below need all 14.
    if (g.cols() < 14)
        return;
    // Works on a copy, because remove() changes its string and the label has to keep its colon.
    const QString incVAT = QString(lblIncVAT->text()).remove(u':');
    // The line break puts "Price" above the label's wording. The wording comes from lblIncVAT, so
    // that label has to be up to date before this method runs.
    const QString price = lgs(QStringLiteral("LitPrice"), QStringLiteral("Price")) + QStringLiteral("\r\n") + incVAT;
    const QString type = lgs(QStringLiteral("LitType"), QStringLiteral("Type"));
    const QString key = lgs(QStringLiteral("LitKey"), QStringLiteral("Key"));
    const QString inland = ec ? lgs2("LitVAT", "VAT", "LitInland", "Inland") : lgs2("LitTax", "Tax", "LitInland", "Inland");
    const QString nonEC = ec ? lgs2("LitVAT", "VAT", "LitNonEC", "Non-EC") : lgs2("LitTax", "Tax", "Freight0004", "Export");
    // The first text goes to the upper header row, the second to the lower; where both are equal,
    // GridLaidOut lets them merge.
    struct Header {
        QString top, own;
    };
    // Entries stand in the order of ListColumns, and the array index is the column number.
    const Header headers[14] = {
        {CaptionOf(lblGroup), CaptionOf(lblGroup)},
        {CaptionOf(lblService), CaptionOf(lblService)},
        {price, price},
        {CaptionOf(lblStatus), CaptionOf(lblStatus)},
        {lgs(QStringLiteral("LitRevenueAccount"), QStringLiteral("Revenue Account")), CaptionOf(lblRA[0])},
        {lgs(QStringLiteral("LitRevenueAccount"), QStringLiteral("Revenue Account")), CaptionOf(lblRA[1])},
        {CaptionOf(lblCC), CaptionOf(lblCC)},
        {lgs(QStringLiteral("LitCostCentreCode"), QStringLiteral("CC Code")),
         lgs(QStringLiteral("LitCostCentreCode"), QStringLiteral("CC Code"))},
        {inland, type},
        {inland, key},
        {lgs2("LitVAT", "VAT", "LitEC", "EC"), type},
        {lgs2("LitVAT", "VAT", "LitEC", "EC"), key},
        {nonEC, type},
        {nonEC, key},
    };
    for (int c = 0; c < 14; ++c) {
        g.setTextMatrix(0, c, headers[c].top);
        g.setTextMatrix(1, c, headers[c].own);
    }
    // Columns 10 and 11 are the intra-EC type and code. They are hidden, not removed, so the
    // numbers of the columns after them do not shift.
    g.setColHidden(10, !ec);
    g.setColHidden(11, !ec);
}

// --- activation and size -------------------------------------------------------------------------

bool frmProductGroups::event(QEvent* event)
{
    // Before the list is loaded there is no recordset, and the activation has nothing to work on.
    if (event->type() == QEvent::WindowActivate && dbsData->Recordset())
        modActionGuard::Run(*this, "Activate", [this] { Form_Activate(); });
    return frmListEdit::event(event);
}

void frmProductGroups::showEvent(QShowEvent* event)
{
    frmListEdit::showEvent(event);
    // Covers a form that is shown without having been activated; m_activatedOnce keeps this from
    // repeating an activation that has already run.
    if (!m_activatedOnce && dbsData->Recordset())
        modActionGuard::Run(*this, "Activate", [this] { Form_Activate(); });
    if (m_maximised)
        return;
    // Set before the window is changed, so a show event caused by maximising does not come back in
    // here.
    m_maximised = true;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        // The restored size is that of the form, so the sub-window's frame is added: a sub-window
        // of 816 by 638 around a form of 800 by 600 adds 16 by 38. It is set before maximising, so
        // that restoring the window returns to it.
        if (m_restoredSize.isValid())
            sub->resize(m_restoredSize + (sub->size() - size()));
        sub->showMaximized();
    }
}

void frmProductGroups::Form_Activate()
{
    if (!m_activatedOnce) {
        m_activatedOnce = true;
        // The first activation puts the entries into view mode; later ones leave the mode alone,
        // so returning to the form does not end an edit.
        frmListEdit::SetEditMode(false, false);
    }
    // Looked up at each activation, so a changed home country shows when the user comes back to
    // the form.
    const bool ec = HomeCountryIsEC();
    lblIncVAT->setText(ec ? lgs(QStringLiteral("ProdGroup0016"), QStringLiteral("inc. V.A.T."), tsColon)
                          : lgs(QStringLiteral("ProdGroup0017"), QStringLiteral("inc. Tax"), tsColon));
    lblVATType[0]->setText(ec ? lgs2("LitVAT", "VAT", "LitInland", "Inland", tsColon)
                              : lgs2("LitTax", "Tax", "LitInland", "Inland", tsColon));
    // Hidden outside the EC, after which PlaceEntryFields closes the gap and CheckRecord does not
    // ask for the code.
    lblVATType[1]->setVisible(ec);
    zqddVATType[1]->setVisible(ec);
    lblVATType[2]->setText(ec ? lgs2("LitVAT", "VAT", "LitNonEC", "Non-EC", tsColon)
                              : lgs2("LitTax", "Tax", "Freight0004", "Export", tsColon));
    fgData->setRedraw(false);
    ApplyGridCaptions(ec);
    fgData->setRedraw(true);
    // Comes last, because the captions step hides or shows columns and the left edges depend on
    // that.
    PlaceEntryFields();
}

void frmProductGroups::PlaceEntryFields()
{
    // The left edge of each column within the entry panel (which starts at the grid's left).
    const FlexGrid& g = *fgData;
    // At least 14 entries, so that the fixed indexes below stay within the vector even when the
    // grid has fewer columns.
    std::vector<int> left(size_t(std::max(g.cols(), 14)), 0);
    int x = tw(g.frameWidth());
    for (int c = 0; c < g.cols(); ++c) {
        left[size_t(c)] = x;
        // A hidden column takes no room. With the first three columns 2400, 720 and 1080 wide,
        // Status starts 4200 twips after the grid's frame.
        if (!g.colHidden(c))
            x += tw(g.colWidth(c));
    }
    auto place = [](QWidget* w, int leftTwips, int topTwips) { w->move(px(leftTwips), px(topTwips)); };
    // Puts the label at the top of the panel and its control directly below, both at the column's
    // left edge.
    auto field = [&](QLabel* l, QWidget* w, int col) {
        place(l, left[size_t(col)], 0);
        place(w, left[size_t(col)], LabelHeight);
    };
    field(lblGroup, txtGroup, 0);
    field(lblStatus, zqddStatus, 3);
    field(lblRA[0], txtAccount, 4);
    field(lblRA[1], txtName, 5);
    field(lblCC, zqddCC, 6);
    // The check boxes centred under their labels.
    for (auto [l, c, col] : {std::tuple<QLabel*, ZqCheckBox*, int>{lblService, zqchkService, 1},
                             std::tuple<QLabel*, ZqCheckBox*, int>{lblIncVAT, zqchkIncVAT, 2}}) {
        // The label takes the column's full width in pixels, and the box is centred on that: 72
        // wide with a box of 19 puts it (72 - 19) / 2 = 26 pixels in.
        l->resize(g.colWidth(col), l->height());
        place(l, left[size_t(col)], 0);
        c->resize(px(BoxHeight), px(BoxHeight));
        c->move(l->x() + (l->width() - c->width()) / 2, px(LabelHeight));
    }
    // Second row: the tax codes from the status column on, then "same as".
    int vx = left[3];
    for (int i = 0; i < 3; ++i) {
        // isVisibleTo asks whether the field would show once the form does; isVisible would be
        // false for every field while the form itself is still hidden.
        if (!zqddVATType[size_t(i)]->isVisibleTo(this) && i == 1)
            continue;
        place(lblVATType[size_t(i)], vx, SecondRow);
        place(zqddVATType[size_t(i)], vx, SecondRow + LabelHeight);
        lblVATType[size_t(i)]->resize(zqddVATType[size_t(i)]->width(), px(LabelHeight));
        // Moves on by the dropdown's real width, so a skipped intra-EC field leaves no hole.
        vx += tw(zqddVATType[size_t(i)]->width()) + Margin;
    }
    // The loop has added one margin after the last field; this swaps it for a gap of 480 twips.
    vx += 480 - Margin;
    place(lblGroupAs, vx, SecondRow);
    lblGroupAs->resize(zqddGroup->width(), px(LabelHeight));
    place(zqddGroup, vx, SecondRow + LabelHeight);
    for (QLabel* l : {lblGroup, lblStatus, lblRA[0], lblRA[1], lblCC})
        l->resize(std::max(l->sizeHint().width(), px(900)), px(LabelHeight));
}

void frmProductGroups::WorkOutSizes()
{
    const FlexGrid& g = *fgData;
    const int edgeW = modAppPublic::GetEdgeWidth(), edgeH = modAppPublic::GetEdgeHeight();
    // Starts with the grid's borders and scroll bar, then adds the visible columns, so the grid
    // fits without scrolling sideways.
    int gridW = 2 * edgeW + modAppPublic::GetVScrollWidth();
    for (int c = 0; c < g.cols(); ++c)
        if (!g.colHidden(c))
            gridW += tw(g.colWidth(c));
    const int frameW = gridW + 3 * Margin + ButtonWidth + 2 * edgeW;
    // Null when the form is itself the top window; then there is no main window to limit the size.
    const QWidget* mdi = window() != this ? window() : nullptr;
    int width = frameW + 240;
    // Takes the height of the last header row, or 255 twips while the grid has no rows.
    const int rowH = g.rows() > 0 ? tw(g.rowHeight(g.fixedRows() - 1)) : 255;
    // InitialHeight cancels out, so what remains is five margins, the form header, one row of
    // buttons and the entry panel: everything but the grid.
    const int nonGrid = InitialHeight - (InitialHeight - 2 * Margin - LDXFormHeader->height() * TwipsPerPixel
                                         - ButtonHeight - EntryPanelHeightTwips() - 3 * Margin);
    // The form may not become narrower than the "same as" field plus the button column to its
    // right.
    const int minW = tw(zqddGroup->x() + zqddGroup->width()) + ButtonWidth + 780;
    // Leaves room for ten data rows below the header rows, twelve rows in all with the two used
    // here.
    const int minH = nonGrid + (g.fixedRows() + 10) * rowH + 2 * edgeH;
    int height = rowH * g.rows() + 2 * edgeH + modAppPublic::GetHScrollHeight() + nonGrid;
    if (mdi) {
        width = std::min(width, tw(mdi->width()));
        height = std::min(height, tw(mdi->height()));
    }
    // The width may have been cut to the main window's, and the minimum must not exceed it then.
    // The restored size below still never falls under minW and minH.
    SetMinimumSizeTwips(std::min(minW, width), minH);
    m_restoredSize = QSize(px(std::max(width, minW)), px(std::max(height, minH)));
}

void frmProductGroups::ArrangeControls()
{
    // Places everything itself and does not call the base version, so a control added to the form
    // needs a line here or in PlaceEntryFields.
    const int w = tw(width()), h = tw(height());
    const int headerH = tw(LDXFormHeader->height());
    LDXFormHeader->setGeometry(0, 0, width(), LDXFormHeader->height());
    // The bottom row of buttons is laid out from the right: Close in the corner, Export one button
    // and one margin to its left.
    const int bottomTop = h - Margin - ButtonHeight;
    cmdClose->setGeometry(px(w - Margin - ButtonWidth), px(bottomTop), px(ButtonWidth), px(ButtonHeight));
    cmdExport->setGeometry(px(w - 2 * (Margin + ButtonWidth)), px(bottomTop), px(ButtonWidth), px(ButtonHeight));
    // Limited to 0, since a very small window would otherwise give a negative size.
    const int frameW = std::max(w - 240, 0), frameH = std::max(bottomTop - headerH - Margin, 0);
    zqfraData->setGeometry(px(Margin), px(headerH), px(frameW), px(frameH));
    const int bx = frameW - ButtonWidth - Margin;
    int by = Margin;
    for (QPushButton* b : {cmdAdd, cmdEdit, cmdDelete}) {
        b->setGeometry(px(bx), px(by), px(ButtonWidth), px(ButtonHeight));
        by += ButtonHeight + Margin / 2;
    }
    const int panelH = EntryPanelHeightTwips();
    // The panel keeps its height at the bottom of the frame; the grid above takes what is left.
    const int panelTop = std::max(frameH - panelH - Margin, 0);
    fraDataEntry->setGeometry(px(Margin), px(panelTop), px(std::max(frameW - Margin, 0)), px(panelH));
    int sy = 0;
    for (QPushButton* b : {cmdSave, cmdCancel, cmdAccounts}) {
        // These buttons are placed relative to the entry panel, which starts one margin in, so
        // subtracting that margin puts them in line with Add, Edit and Delete.
        b->setGeometry(px(bx - Margin), px(sy), px(ButtonWidth), px(ButtonHeight));
        sy += ButtonHeight + Margin / 2;
    }
    fgData->setGeometry(px(Margin), px(Margin), px(std::max(bx - 240, 0)),
                        px(std::max(frameH - Margin - panelH - 180, 0)));
}

// --- modes -----------------------------------------------------------------------------------------

int frmProductGroups::CurrentGroupId() const
{
    const ado::RecordsetPtr rs = dbsData->Recordset();
    // With no current row the id is 0, which IsReferenced answers with "not referenced".
    if (!rs || rs->BOF() || rs->Eof())
        return 0;
    return int(modDatabase::NullToLong(rs->Fields(QStringLiteral("Product_Group_Id")).Value()));
}

bool frmProductGroups::IsReferenced(int productGroupId)
{
    if (productGroupId == 0)
        return false;
    // A group counts as referenced when another one is "same as" it or when it has stock accounts
    // of its own. Both are read from the cache, since this runs whenever an edit starts.
    return cachedRowExists(QStringLiteral("Product_Groups"), QStringLiteral("Stock_Accounts_Id"), productGroupId)
           || cachedRowExists(QStringLiteral("Product_Group_Stk_Accs"), QStringLiteral("Product_Group_Id"), productGroupId);
}

std::vector<frmListEdit::EntryControl> frmProductGroups::EntryControls() const
{
    // The check boxes and the "same as" field are missing on purpose: whether they can be used
    // depends on the row, which EditModeSet decides.
    std::vector<EntryControl> controls = {{txtGroup, false, false}, {zqddStatus, false, false},
                                          {txtAccount, false, false}, {txtName, false, true},
                                          {zqddCC, false, false}};
    for (ZqDropdown* d : zqddVATType)
        controls.push_back({d, false, false});
    return controls;
}

void frmProductGroups::EditModeSet(bool Editing, bool Existing)
{
    if (Editing) {
        cmdAccounts->setEnabled(false);
        const bool service = zqchkService->Value() == 1;
        // A new group cannot be referenced yet, so the lookup is made for existing rows only.
        const bool referenced = Existing && IsReferenced(CurrentGroupId());
        zqchkService->setEnabled(!referenced);
        zqchkIncVAT->setEnabled(true);
        // A referenced group may not turn into a service or become "same as" another. Together
        // with the test in CheckRecord this keeps the sharing one level deep.
        modAppPublic::EnableControl(zqddGroup, !service && !referenced, false);
        txtGroup->setFocus();
        return;
    }
    zqchkService->setEnabled(false);
    zqchkIncVAT->setEnabled(false);
    modAppPublic::EnableControl(zqddGroup, false, false);
    SetAccountsButton();
}

void frmProductGroups::SetAccountsButton()
{
    // While a row is being edited the button stays as EditModeSet left it, disabled.
    if (mode() != ViewMode)
        return;
    const ado::RecordsetPtr rs = dbsData->Recordset();
    const bool rows = rs && rs->RecordCount() > 0;
    // Accounts can be opened only for a group that keeps its own: there is a row, it is not a
    // service, and it is not "same as" another.
    cmdAccounts->setEnabled(rows && zqchkService->Value() != 1 && modDatabase::IsNull(zqddGroup->BoundValue()));
}

void frmProductGroups::OnServiceClick(int reason)
{
    // Set by code means that another row is being shown, not that the user chose something; only
    // the button has to follow.
    if (reason == zqchkChangedByCode) {
        SetAccountsButton();
        return;
    }
    if (zqchkService->Value() == 1) {
        modAppPublic::EnableControl(zqddGroup, false, false);
        if (!modDatabase::IsNull(zqddGroup->BoundValue())) {
            // A service has no stock accounts to share, so ticking the box also clears a "same as"
            // already chosen. Removing the tick enables the field again but does not bring the old
            // choice back.
            zqddGroup->setBoundValue(QVariant());
            cmdAccounts->setEnabled(false);
        }
    } else {
        modAppPublic::EnableControl(zqddGroup, true, false);
    }
}

// --- new group, checks and save --------------------------------------------------------------------

void frmProductGroups::NewRowDefault(const QString& field, QVariant& value)
{
    // A new group starts active, not a service and with prices excluding tax; other fields get no
    // default here.
    const QString f = field.toLower();
    if (f == u"service" || f == u"prices_inc_vat")
        value = 0;
    else if (f == u"status")
        value = 1;
}

void frmProductGroups::SaveToSource(const QString& field, QVariant& value, bool&)
{
    // Called field by field; anything but the id, or a call outside the saving of a row, passes
    // through unchanged.
    if (!IsField(field, u"Product_Group_Id") || !SavingRow())
        return;
    const ado::RecordsetPtr rs = dbsData->Recordset();
    // Only an added row gets a number; an edited one keeps its id.
    if (!rs || rs->EditMode() != ado::adEditAdd)
        return;
    // Numbered over all companies, under the table's write lock (SQLite: the write transaction).
    ado::Connection* cn = modDatabase::GetSharedConnection();
    // This lock mode conflicts with itself and with writes by others, and lasts until the
    // transaction ends. Two sessions therefore cannot read the same maximum and give out the same
    // id.
    if (cn->backend() == ado::Backend::PostgreSQL)
        cn->Execute(QStringLiteral("LOCK TABLE ") + own() + QStringLiteral(".Product_Groups IN SHARE ROW EXCLUSIVE MODE"));
    // One above the highest id in use: 41 gives 42. A gap lower down is not filled.
    m_newGroupId = int(modDatabase::NullToLong(
                       modDatabase::DBGetField(QStringLiteral("Select Max(Product_Group_Id) From ") + own()
                                               + QStringLiteral(".Product_Groups"))))
                   + 1;
    value = m_newGroupId;
}

// Only the name goes through the base's check; CheckRecord tests the other required fields, where
// a setting, the home country or a different caption matters.
std::vector<frmListEdit::RequiredEntry> frmProductGroups::RequiredEntries() const { return {{txtGroup, lblGroup}}; }

bool frmProductGroups::ValidateControl(QWidget*)
{
    // The account box is the one control with a check; it passes again unchanged.
    return m_accountBox->Validate();
}

QString frmProductGroups::RequiredMessage(const QString& caption) const
{
    return lgs(QStringLiteral("MsgFieldReqd"), QStringLiteral("%1 is required."), tsNone, caption);
}

bool frmProductGroups::CheckRecord(QString& message, QWidget*& focus)
{
    // Drops what an earlier attempt left behind, so that an old pick group cannot end up on this
    // record.
    m_pick.reset();
    m_pickGroup = 0;
    m_newGroupId = 0;
    if (txtAccount->text().isEmpty()) {
        focus = txtAccount;
        message = RequiredMessage(lgs(QStringLiteral("LitRevenueAccount"), QStringLiteral("Revenue Account")));
        return false;
    }
    // Blanks alone count as empty, here and for the tax codes below.
    if (m_costCentreRule == 1 && zqddCC->Text().trimmed().isEmpty()) {
        focus = zqddCC;
        message = RequiredMessage(CaptionOf(lblCC));
        return false;
    }
    // The intra-EC code only in an EC home country, which is looked up when that code is empty.
    for (int i = 0; i < 3; ++i) {
        if (!zqddVATType[size_t(i)]->Text().trimmed().isEmpty() || (i == 1 && !HomeCountryIsEC()))
            continue;
        focus = zqddVATType[size_t(i)];
        message = RequiredMessage(CaptionOf(lblVATType[size_t(i)]));
        return false;
    }
    const ado::RecordsetPtr rs = dbsData->Recordset();
    const bool adding = mode() == AddingMode;
    // 0 stands for a group without an id yet.
    const int groupId = adding ? 0 : CurrentGroupId();
    // Applies only to the step from active to inactive: the recordset still has the stored status,
    // the dropdown the new one. Saving a group that was already inactive asks nothing.
    if (!adding && modDatabase::NullToLong(rs->Fields(QStringLiteral("Status")).Value()) == 1
        && modDatabase::NullToLong(zqddStatus->BoundValue()) == 2) {
        // Starts at 1, so if the count fails the change is refused as though there were active
        // products.
        qlonglong active = 1;
        try {
            active = count(QStringLiteral("Select Count(*) From ") + own()
                               + QStringLiteral(".Products Where Product_Group_Id = ? And Status = 1"),
                           {groupId});
        } catch (const LdxError& e) {
            modTrace::Trace(QStringLiteral("ProductGroups: ") + e.description());
        }
        if (active > 0) {
            focus = zqddStatus;
            message = lgs(QStringLiteral("ProdGroup0011"),
                          QStringLiteral("Setting a Product Group to \"inactive\", when it has \"active\" Products, is not allowed."));
            return false;
        }
        QString prompt = lgs(QStringLiteral("ProdGroup0012"),
                             QStringLiteral("Are you sure that you want to set this Product Group to \"inactive\"?"));
        if (LDXForm->MsgBoxZq(prompt, MessageRoutine::YesNo | MessageRoutine::Exclamation) != MessageRoutine::Yes) {
            // The user has already answered the question, so no message is set; the focus just
            // returns to the status.
            focus = zqddStatus;
            return false;
        }
    }
    const QVariant sameAs = zqddGroup->BoundValue();
    if (!modDatabase::IsNull(sameAs) && sameAs.isValid()) {
        if (!adding && modDatabase::NullToLong(sameAs) == groupId) {
            focus = zqddGroup;
            message = lgs(QStringLiteral("ProdGroup0022"), QStringLiteral("Stock Accounts can only be the same as a different Product Group."));
            return false;
        }
        // The rows as last read: the chosen group must not be "same as" itself.
        ado::RecordsetPtr rows = rs->Clone();
        rows->setFilter(QVariant());
        if (rows->RecordCount() > 0)
            rows->MoveFirst();
        while (!rows->Eof()) {
            if (modDatabase::NullToString(rows->Fields(QStringLiteral("Product_Group_Id")).Value())
                == modDatabase::NullToString(sameAs)) {
                // Example: group 5 may share the accounts of group 3 only if 3 has none borrowed
                // itself. If 3 is "same as" 2, the choice is refused, so finding the accounts
                // never takes more than one step.
                if (!modDatabase::NullToString(rows->Fields(QStringLiteral("Stock_Accounts_Id")).Value()).isEmpty()) {
                    focus = zqddGroup;
                    message = lgs(QStringLiteral("ProdGroup0023"),
                                  QStringLiteral("Stock Accounts cannot be the same as a Product whose accounts are also \"same as\"."));
                    return false;
                }
                break;
            }
            rows->MoveNext();
        }
    }
    // The pick group of a new group is asked for before the transaction.
    if (adding && modLDX::GetApplicationSetting(QStringLiteral("Picking Enabled"))) {
        m_pick = modProductGroupPicking::NewPickGroupAllocation();
        // A result of 0 or less means that no group was chosen; SaveWithinTransaction then assigns
        // nothing and the new product group is saved all the same.
        if (m_pick)
            m_pickGroup = m_pick->SelectPickGroup();
        else
            modTrace::Trace(QStringLiteral("ProductGroups: no pick group chooser; the new group stays unassigned"));
    }
    return true;
}

void frmProductGroups::SaveWithinTransaction()
{
    if (!m_pick || m_pickGroup <= 0)
        return;
    // The id as the saved row holds it (a retry keeps the one drawn before).
    const int id = int(modDatabase::NullToLong(dbsData->Recordset()->Fields(QStringLiteral("Product_Group_Id")).Value()));
    // Runs inside the save's transaction, so the new group and its pick group are stored together
    // or not at all.
    m_pick->MoveDetailRecord(id, m_pickGroup);
}

void frmProductGroups::SaveRolledBack()
{
    if (m_pick) {
        try {
            // Takes back the assignment that was prepared for a row that was not saved. If this
            // fails too, it is only traced, so the error cannot hide the one that caused the
            // rollback.
            m_pick->DiscardPendingAllocations();
        } catch (const LdxError& e) {
            modTrace::Trace(QStringLiteral("ProductGroups: DiscardPendingAllocations\t") + e.description());
        }
    }
    m_pick.reset();
}

void frmProductGroups::AfterSave()
{
    // The assignment has been committed with the row, so the object is released without discarding
    // anything.
    m_pick.reset();
    // The cache's other readers (the "same as" list) see the saved row through its shared rows.
    frmListEdit::AfterSave();
    m_newGroupId = 0;
}

// --- delete ----------------------------------------------------------------------------------------

QString frmProductGroups::DeleteRefusal(int groupId) const
{
    // Returns the reason against deleting, or an empty string if there is none. CanDelete calls it
    // before anything is started, DeleteCurrentRow again inside the transaction, so both apply the
    // same rules. The first rule that applies gives the message.
    const QString company = modSession::SessionCompany();
    const QString status = modDatabase::NullToString(
        modDatabase::DBGetField(QStringLiteral("Select Status From ") + own()
                                    + QStringLiteral(".Product_Groups Where Company = ? And Product_Group_Id = ?"),
                                {company, groupId}));
    if (status == u"1")
        return lgs(QStringLiteral("ProdGroup0008"), QStringLiteral("Deletion of an \"active\" Product Group is not allowed."));
    // Order lines carry a product code but no group, so they are counted through the company's
    // products that belong to the group.
    auto lines = [&](const char* table) {
        return count(QStringLiteral("Select Count(*) From ") + own() + u'.' + QLatin1String(table) + QStringLiteral(" L, ")
                         + own()
                         + QStringLiteral(".Products P Where P.Company = ? And L.Company = P.Company "
                                          "And L.Product_Code = P.Product_Code And P.Product_Group_Id = ?"),
                     {company, groupId});
    };
    // The purchase lines are counted only when no sales lines were found.
    if (lines("Order_Sub_Lines") > 0 || lines("Purch_Order_Lines") > 0)
        return lgs(QStringLiteral("ProdGroup0009"), QStringLiteral("Deletion of a Product Group that has Order history is not allowed."));
    if (count(QStringLiteral("Select Count(*) From ") + own()
                  + QStringLiteral(".Product_Group_Stk_Accs Where Company = ? And Product_Group_Id = ?"),
              {company, groupId})
        > 0)
        return lgs(QStringLiteral("ProdGroup0024"),
                   QStringLiteral("Deletion of a Product Group that has Stock Accounts defined is not allowed."));
    // Products of any status and other groups' "same as" would be left pointing nowhere.
    if (count(QStringLiteral("Select Count(*) From ") + own() + QStringLiteral(".Products Where Product_Group_Id = ?"), {groupId}) > 0
        || count(QStringLiteral("Select Count(*) From ") + own() + QStringLiteral(".Product_Groups Where Stock_Accounts_Id = ?"),
                 {groupId})
               > 0)
        return lgs(QStringLiteral("ProdGroup0025"),
                   QStringLiteral("Deletion of a Product Group that is used by Products or by another Product Group is not allowed."));
    return {};
}

bool frmProductGroups::CanDelete()
{
    // The status on the screen first, before any count.
    if (modDatabase::NullToLong(zqddStatus->BoundValue()) == 1) {
        ShowWarning(lgs(QStringLiteral("ProdGroup0008"), QStringLiteral("Deletion of an \"active\" Product Group is not allowed.")));
        return false;
    }
    // No lock is held at this point, so the answer may be out of date by the time of the delete;
    // it spares the user a delete that is bound to be refused.
    const QString refusal = DeleteRefusal(CurrentGroupId());
    if (!refusal.isEmpty()) {
        ShowWarning(refusal);
        return false;
    }
    return true;
}

void frmProductGroups::DeleteCurrentRow()
{
    // Taken before the delete, because afterwards the recordset no longer stands on this row.
    const int groupId = CurrentGroupId();
    const ado::RecordsetPtr rs = dbsData->Recordset();
    ado::Connection* cn = modDatabase::GetSharedConnection();
    QString refusal;
    try {
        clsTransactionGuard transaction(*cn);
        if (cn->backend() == ado::Backend::PostgreSQL)
            cn->Execute(QStringLiteral("LOCK TABLE ") + own() + QStringLiteral(".Product_Groups IN SHARE ROW EXCLUSIVE MODE"));
        // The rules again inside the transaction: another user may have used the group meanwhile.
        refusal = DeleteRefusal(groupId);
        if (!refusal.isEmpty()) {
            // Ends the transaction first; the message comes after the block, so the table is not
            // kept locked while the user reads it.
            transaction.Rollback();
        } else {
            modProductGroupRows::DeleteCurrentAndSend(*rs);
            if (modLDX::GetApplicationSetting(QStringLiteral("Picking Enabled"))) {
                // Forces a new read, so the row to delete is looked for in the present assignments
                // and not in an older cached copy.
                ado::RecordsetPtr detail = modGetRS::GetRS(QStringLiteral("Pick_Groups_Detail"), true);
                detail->setFilter(QStringLiteral("PRODUCT_GROUP_ID=") + QString::number(groupId));
                // A group that was never assigned to a pick group has no row here, and only the
                // group itself is deleted.
                if (detail->RecordCount() > 0) {
                    detail->MoveFirst();
                    modProductGroupRows::DeleteCurrentAndSend(*detail);
                }
            }
            transaction.Commit();
        }
    } catch (const LdxError& e) {
        // Nothing was deleted; a conflict with another user's change is said as well.
        LDXForm->MsgBoxZqStd(ZqMsg_Fail_Delete, QString(), QString(), int(e.number()), e.description());
        // The cached assignments may already have lost a row that the database still has, so they
        // are read again.
        if (modLDX::GetApplicationSetting(QStringLiteral("Picking Enabled")))
            modGetRS::GetRS(QStringLiteral("Pick_Groups_Detail"), true);
        return;
    }
    if (!refusal.isEmpty()) {
        ShowWarning(refusal);
        return;
    }
    // The move waits until the commit has succeeded. The position is then remembered, so that the
    // refresh in AfterDelete ends on the neighbouring row.
    modProductGroupRows::MoveAfterDelete(*rs);
    RememberPosition();
}

void frmProductGroups::AfterDelete()
{
    // Read again with the sort kept, the remembered row current.
    RefreshList(false, false);
}

// --- stock accounts ---------------------------------------------------------------------------------

void frmProductGroups::cmdAccounts_Click()
{
    modActionGuard::Run(*this, "Accounts", [this] {
        if (!CheckCurrentRow())
            return;
        QWidget* popup = modPopups::NewPopup(QStringLiteral("frmProductGroupStkAccs"), this);
        if (!popup)
            return;
        // Both properties have to be set before LoadPopup, because the pop-up's Load opens its
        // recordset with this lock type.
        popup->setProperty("blnEnquiry", ReadOnly());
        popup->setProperty("LockType", LockType());
        const ado::RecordsetPtr rs = dbsData->Recordset();
        // The pop-up shows this name as it is passed, so the translation is done here.
        const QString name = modCacheLookup::ReadTranslated(modDatabase::NullToString(rs->Fields(QStringLiteral("Product_Group_Name")).Value()));
        // The values go to the pop-up's Load in this order: group id, then name. If loading fails
        // the pop-up is not shown.
        if (!modPopups::LoadPopup(popup, {CurrentGroupId(), name}))
            return;
        modPopups::ShowPopup(popup);
    });
}
