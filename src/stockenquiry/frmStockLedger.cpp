/*
 * Shows the stock ledger of one product: totals and a per-warehouse breakdown at the top, the
 * movements in a grid below. Choosing a product drives the window: its click handler sets which
 * buttons work, and a change by the user runs Refresh, which rebuilds the totals and then searches
 * with the statement from BuildQuery. Load does the same for a caller that already knows the
 * product, setting product and date before it refreshes. A movement added through the popup comes
 * back as an id in OnPopupHidden, which reloads the figures and keeps the id. On closing, that id
 * is passed to whatever opened the window.
 */
#include "stockenquiry/frmStockLedger.h"

#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/TDBDate.h"
#include "controls/widgets/Twips.h"
#include "controls/widgets/ZqForm.h"
#include "controls/widgets/ZqLabel.h"
#include "controls/widgets/ZqNumber.h"
#include "core/modAppPublic.h"
#include "core/modCacheLookup.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modGraphics.h"
#include "core/modLDXRights.h"
#include "core/modLDXSettings.h"
#include "core/modSession.h"
#include "ledger/clsStockLedger.h"
#include "platform/base/LdxError.h"
#include "platform/dialogs/MessageRoutine.h"
#include "platform/grid/FlexGrid.h"
#include "services/clsCharTranslation.h"
#include "services/clsLanguage.h"
#include "services/clsPublic.h"
#include "services/modDatabase.h"
#include "services/modSharedInstances.h"
#include "shell/EnquiryDateRange.h"
#include "shell/clsBusyPointer.h"
#include "shell/clsListGrid.h"
#include "shell/modActionGuard.h"
#include "shell/modForms.h"
#include "shell/modPopups.h"
#include "stockenquiry/modStockDocuments.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>

namespace {

using Twips::px;
int lty(double twips) { return Twips::toPixelsY(twips); }

const QString QtyFmt = QStringLiteral("###,###,##0(");
const QString AmountFmt = QStringLiteral("###,###,##0.00(");
const QString CostFmt = QStringLiteral("#,###,##0.0000(");

QString ledgerText(const char* key, const char* english) { return lgs(QString::fromLatin1(key), QString::fromUtf8(english)); }

QString ledgerLabel(const char* key, const char* english) { return ledgerText(key, english) + u':'; }

bool zeroText(const QString& value)
{
    bool ok = false;
    return value.trimmed().toDouble(&ok) == 0 && ok;
}

// Text passes through unchanged when no shared character translation exists.
QString fromDbText(const QString& value)
{
    const clsCharTranslation* ct = GetSharedCharTranslation();
    return ct ? ct->CharTranslateStr(value, false) : value;
}

using Col = EnquiryGrid;

} // namespace

frmStockLedger::frmStockLedger(QWidget* parent) : EnquiryWindow(15300, 7455, parent)
{
    setObjectName(QStringLiteral("frmStockLedger"));
}

// Covers a window destroyed without an accepted close. After a normal close the m_notified flag
// makes this call do nothing.
frmStockLedger::~frmStockLedger() { notifyOpener(); }

QString frmStockLedger::FormCaption() const { return ledgerText("Stock0051", "Stock Ledger"); }

QString frmStockLedger::RowActionCaption() const { return ledgerText("cmdView", "&View") + QStringLiteral("..."); }

// An invalid or Null bound value becomes an empty string, which the rest of the form treats as "no
// product chosen".
QString frmStockLedger::productCode() const
{
    const QVariant v = zqddProduct ? zqddProduct->BoundValue() : QVariant();
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

// Reads the first row of the cached company table. With no table or no rows the result is empty,
// and the value captions then carry no currency.
QString frmStockLedger::currency() const
{
    ado::RecordsetPtr company = modCacheLookup::Rows(QStringLiteral("QLA_COMPANY"));
    if (!company || company->RecordCount() == 0)
        return {};
    company->MoveFirst();
    return modDatabase::NullToString(company->Fields(QStringLiteral("QLA_CO_CURRENCY")).Value()).trimmed();
}

// --- the selection -------------------------------------------------------------------

void frmStockLedger::BuildCriteria()
{
    auto label = [this](const char* name) {
        auto* l = new ZqLabel(fraSelection);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    // These boxes display results and take no input. Null is allowed so that they can be blank,
    // which differs from a stock of 0, and the lower limit mirrors the upper one so that negative
    // stock fits.
    auto number = [this](const char* name, int decimals, double limit) {
        auto* n = new ZqNumber(fraSelection);
        n->setObjectName(QString::fromLatin1(name));
        n->setDecimalPlaces(decimals);
        n->setMinValue(-limit);
        n->setMaxValue(limit);
        n->setAllowNullSelection(true);
        n->setReadOnly(true);
        n->setValue(QVariant());
        return n;
    };
    lblProduct = label("lblProduct");
    zqddProduct = new ZqDropdown(fraSelection);
    zqddProduct->setObjectName(QStringLiteral("zqddProduct"));
    zqddProduct->setAllowFilter(true);
    zqddProduct->setAllowSorting(true);
    lblUnitIssue = label("lblUnitIssue");
    zqddIssueUnit = new ZqDropdown(fraSelection);
    zqddIssueUnit->setObjectName(QStringLiteral("zqddIssueUnit"));
    zqddIssueUnit->setReadOnly(true);
    lblQuantity = label("lblQuantity");
    zqnoQuantity = number("zqnoQuantity", 0, 999999999.0);
    lblValue = label("lblValue");
    zqnoValue = number("zqnoValue", 2, 999999999.99);
    lblWAC = label("lblWAC");
    zqnoWAC = number("zqnoWAC", 4, 999999999.99);
    chkMoveDate = new QCheckBox(fraSelection);
    chkMoveDate->setObjectName(QStringLiteral("chkMoveDate"));
    chkMoveDate->setChecked(true);
    c1MoveFrom = new TDBDate(fraSelection);
    c1MoveFrom->setObjectName(QStringLiteral("c1MoveFrom"));
    lblTo = label("lblTo");
    c1MoveTo = new TDBDate(fraSelection);
    c1MoveTo->setObjectName(QStringLiteral("c1MoveTo"));
    m_dates = new EnquiryDateRange(c1MoveFrom, c1MoveTo, chkMoveDate, this);
    fgTotals = new FlexGrid(fraSelection);
    fgTotals->setObjectName(QStringLiteral("fgTotals"));
    fgTotals->setEditable(0);
    fgTotals->setSelectionSetting(FlexGrid::SelectionByRow);
    fgTotals->setRows(1);
    fgTotals->setFixedRows(1);
    fgTotals->setFixedCols(0);
    // Four columns is a deliberate start value: SetupTotalsGrid takes more than three as the sign
    // that the column keys are still to be set, then cuts the count to three.
    fgTotals->setCols(4);
    fgTotals->hide();
    cmdAdd = new QPushButton(fraSelection);
    cmdAdd->setObjectName(QStringLiteral("cmdAdd"));
    cmdAdd->setAutoDefault(false);

    // Refresh in place of Search Now; no New Search.
    disconnect(cmdSearchNow, &QPushButton::clicked, this, nullptr);
    // Earlier connections from this button to the form have to be gone first. Refresh calls
    // SearchNow itself, so a search handler left in place would run the search a second time and
    // without the totals.
    connect(cmdSearchNow, &QPushButton::clicked, this,
            [this] { modActionGuard::Run(*this, "cmdRefresh_Click", [this] { Refresh(); }); });
    cmdNewSearch->hide();
    connect(cmdAdd, &QPushButton::clicked, this, [this] { modActionGuard::Run(*this, "cmdAdd_Click", [this] { Add(); }); });
    connect(zqddProduct, &ZqDropdown::Click, this,
            [this](int reason) { modActionGuard::Run(*this, "zqddProduct_Click", [this, reason] { zqddProduct_Click(reason); }); });

    ResultGrid()->SetFrozenCols(0);
    ListGrid()->SetKey(QStringLiteral("Stock_Ledger_Id"), clsListGrid::NumericKey);
    ListGrid()->SetValueRewrite([this](int row, const QString& key, QString& value) { rewrite(row, key, value); });
    EnquiryColumnFitter::Plan plan;
    plan.minimum = 600;
    // The ranges name their end columns by key, from quantity in to quantity balance and from
    // value in to average cost. They rely on the column order laid down in SetupGrid, so a column
    // moved there may need a change here.
    plan.ranges = {{QStringLiteral("Movement_Qty_In"), QStringLiteral("Stock_Qty"), true, 900, 0},
                   {QStringLiteral("Movement_Value_In"), QStringLiteral("WAC"), true, 1020, 0}};
    plan.whenNarrow = {{QStringLiteral("Movement_Qty_In"), QStringLiteral("WAC"), false, 600, 0}};
    Fitter().SetPlan(plan);
}

bool frmStockLedger::OnLoad()
{
    // A flag that is already set stays set; otherwise a user without right 8 gets the window in
    // enquiry mode, where Add stays disabled.
    if (!m_enquiry)
        m_enquiry = !modLDX::UserHasRight(8);
    // This one setting decides whether money is shown anywhere in the window: the value and cost
    // boxes, the third totals column, and the value columns of the movements. It has to be read
    // before those are set up.
    m_values = modLDX::GetApplicationSetting(QStringLiteral("Stock Values Enabled"));
    cmdSearchNow->setText(ledgerText("cmdRefresh", "&Refresh"));
    cmdSearchNow->setObjectName(QStringLiteral("cmdRefresh"));
    cmdAdd->setText(ledgerText("cmdAdd", "&Add") + QStringLiteral("..."));
    lblProduct->setCaption(ledgerLabel("LitProduct", "Product"));
    lblUnitIssue->setCaption(ledgerLabel("LitUnitIssue", "Unit Issue"));
    lblQuantity->setCaption(ledgerLabel("LitQuantity", "Quantity"));
    lblValue->setCaption(lgs(QStringLiteral("Stock0052"), QStringLiteral("Value %1"), tsNone, currency()) + u':');
    lblWAC->setCaption(ledgerLabel("LitAveCost", "Ave. Cost"));
    chkMoveDate->setText(ledgerText("Stock0092", "Movement Date"));
    lblTo->setCaption(ledgerText("LitTo", "to"));
    const QString weekdays = modAppPublic::GetWeekdayNames();
    c1MoveFrom->setWeekdayNames(weekdays);
    c1MoveTo->setWeekdayNames(weekdays);

    // Bound by id, so that the product click handler can show the unit by passing on the product's
    // Issue_Unit_Id.
    zqddIssueUnit->setBoundColumn(QStringLiteral("Issue_Unit_Id"));
    zqddIssueUnit->setRowSource(modGetRS::GetRS(QStringLiteral("Issue_Units")));
    zqddIssueUnit->setSort(QStringLiteral("Issue_Unit_Name"));
    zqddIssueUnit->setColumnList(QStringLiteral("Issue_Unit_Name"));
    zqddIssueUnit->setListIndex(-1);

    zqddProduct->setBoundColumn(QStringLiteral("Product_Code"));
    zqddProduct->setRowSource(modGetRS::GetRS(QStringLiteral("Products")));
    // Service items are left out of the choice; products with Service = 0 remain.
    zqddProduct->setFilter(QStringLiteral("Service = 0"));
    zqddProduct->setColumnList(QStringLiteral("Product_Code;Product_Name"));
    zqddProduct->setColumnCaptions(ledgerText("LitProduct", "Product") + u';' + ledgerText("LitProductName", "Product Name"));
    zqddProduct->setListIndex(-1);

    m_dates->SetServerDefaults(true);
    chkMoveDate->setChecked(true);
    for (QWidget* w : std::initializer_list<QWidget*>{lblValue, zqnoValue, lblWAC, zqnoWAC})
        w->setVisible(m_values);
    // Nothing can be refreshed or added until a product is chosen; zqddProduct_Click turns these
    // on.
    cmdSearchNow->setEnabled(false);
    cmdAdd->setEnabled(false);
    return true;
}

void frmStockLedger::LayoutCriteria(int)
{
    // Positions are given in twips and converted separately across and down, since the two
    // directions may have different resolutions.
    const auto place = [](QWidget* w, int left, int top, int width, int height) {
        w->setGeometry(px(left), lty(top), px(width), lty(height));
    };
    place(lblProduct, 120, 60, 1080, 255);
    place(zqddProduct, 1260, 0, 4215, 375);
    place(lblUnitIssue, 5640, 60, 1080, 255);
    place(zqddIssueUnit, 6780, 0, 1695, 375);
    place(lblQuantity, 120, 540, 1080, 255);
    place(zqnoQuantity, 1260, 480, 1455, 375);
    place(lblValue, 2880, 540, 1215, 255);
    place(zqnoValue, 4140, 480, 1455, 375);
    place(lblWAC, 5640, 540, 1080, 255);
    place(zqnoWAC, 6780, 480, 1695, 375);
    place(chkMoveDate, 120, 1020, 1980, 255);
    place(c1MoveFrom, 2160, 960, 1335, 375);
    place(lblTo, 3555, 1020, 300, 255);
    place(c1MoveTo, 3900, 960, 1335, 375);
    // Keeps the width that LoadTotals fitted to the columns, so that laying out the window again
    // does not undo it. The 4000 twips serve while the grid has no width.
    fgTotals->setGeometry(px(8700), lty(0), fgTotals->width() > 0 ? fgTotals->width() : px(4000), lty(1935));
    // Add under View at the buttons' right edge.
    const int gap = lty(modAppPublic::GetGapY());
    const QRect view = cmdAction->geometry();
    // QRect::bottom() is the last pixel inside the rectangle, hence the + 1. A View button at y
    // 100 with height 30 has its bottom at 129, so with a gap of 5 Add starts at 135.
    cmdAdd->setGeometry(view.x(), view.bottom() + 1 + gap, view.width(), view.height());
}

void frmStockLedger::FirstActivation()
{
    if (ParentForm())
        fgData->setFocus();
    else
        zqddProduct->setFocus();
}

// Brings the unit and the buttons into line with the selected product whatever the reason for the
// click, but searches just for a change made by the user. Load sets the product in code and calls
// Refresh itself once the date is in place, so a search from here would come too early.
void frmStockLedger::zqddProduct_Click(int reason)
{
    zqddIssueUnit->setBoundValue(zqddProduct->ColValue(QStringLiteral("Issue_Unit_Id")));
    const bool chosen = !productCode().isEmpty();
    cmdSearchNow->setEnabled(chosen);
    cmdView()->setEnabled(chosen);
    cmdExport->setEnabled(chosen);
    const bool active = modDatabase::NullToLong(zqddProduct->ColValue(QStringLiteral("Status"))) == 1;
    // Adding needs more than viewing: a chosen product with Status 1, a window not in enquiry
    // mode, and the movement form available. A product with another status can still be refreshed,
    // viewed and exported.
    cmdAdd->setEnabled(chosen && active && !m_enquiry && modForms::IsFormAvailable(QStringLiteral("frmStockMovement")));
    if (chosen)
        picData->hide();
    if (chosen && reason == ddcrChangedByUser)
        Refresh();
}

// Opens the window on a given product, optionally as at a date. It returns false when the form
// does not load or the product cannot be set. The outcome of the search itself is not reported, so
// true does not mean that movements were found.
bool frmStockLedger::Load(const QString& ProductCode, const QDate& AsAt)
{
    if (!LoadForm())
        return false;
    // An LdxError raised while selecting the product is shown to the user and ends the load before
    // any search is made.
    try {
        zqddProduct->setBoundValue(ProductCode);
    } catch (const LdxError& e) {
        QString prompt = e.description();
        LDXForm->MsgBoxZq(prompt, MessageRoutine::Exclamation);
        return false;
    }
    // 30 December 1899 is day zero of the OLE date type, the usual form of an empty date. Such a
    // date, like an invalid one, leaves the defaults from OnLoad in place.
    if (AsAt.isValid() && AsAt > QDate(1899, 12, 30))
        m_dates->SetDefaults(AsAt, false);
    Refresh();
    return true;
}

// --- totals ----------------------------------------------------------------------------

void frmStockLedger::SetupTotalsGrid()
{
    FlexGrid& g = *fgTotals;
    // Drops the data rows and keeps the heading. LoadTotals appends its rows, so without this each
    // refresh would add the warehouses again below the old ones.
    g.setRows(g.fixedRows());
    // Runs on the first call only, while the grid still has the four columns from BuildCriteria.
    // Later calls find three and keep the keys.
    if (g.cols() > 3) {
        g.setCols(3);
        g.setColKey(0, QStringLiteral("Warehouse"));
        g.setColKey(1, QStringLiteral("Quantity"));
        g.setColKey(2, QStringLiteral("Value"));
    }
    modFlexGridUtil::SetFGColumns(g, m_values ? QStringLiteral("Warehouse;Quantity;Value") : QStringLiteral("Warehouse;Quantity"));
    // The value column is hidden and not removed, so the column numbers used below hold with or
    // without values.
    g.setColHidden(2, !m_values);
    modFlexGridUtil::SetFGColumnCaptions(g, ledgerText("LitWarehouse", "Warehouse") + u';' + ledgerText("LitQuantity", "Quantity")
                                                + u';' + (m_values ? ledgerText("LitValue", "Value") : QString()));
    const QColor green = modGraphics::ToQColor(modGraphics::GetColourGreen());
    g.setBackColorFrozen(green);
    g.setBackColorFrozenAlternate(green);
    g.setBackColorAlternate(modGraphics::ToQColor(modGraphics::GetColourLightYellow()));
    g.setColAlignment(0, FlexGrid::AlignLeftCenter);
    g.setColAlignment(1, FlexGrid::AlignRightCenter);
    g.setColAlignment(2, FlexGrid::AlignRightCenter);
    g.setColFormat(1, QtyFmt);
    g.setColFormat(2, AmountFmt);
    // The cells hold warehouse ids as text; this list pairs the ids with the names to display. The
    // ids are formatted here just as in LoadTotals, which they must be to match.
    FlexGrid::CodeNames names;
    if (ado::RecordsetPtr houses = modGetRS::GetRS(QStringLiteral("Warehouses")); houses && houses->RecordCount() > 0)
        for (houses->MoveFirst(); !houses->Eof(); houses->MoveNext())
            names.emplace_back(QString::number(modDatabase::NullToLong(houses->Fields(QStringLiteral("Warehouse_Id")).Value())),
                               fromDbText(modDatabase::NullToString(houses->Fields(QStringLiteral("Warehouse_Name")).Value())));
    g.setColCodeNames(0, names);
}

// Fills the three boxes from the newest ledger row and the totals grid from all the stock rows.
// Call SetupTotalsGrid first, because rows are appended here and never cleared.
void frmStockLedger::LoadTotals()
{
    // Blanked before the lookup, so that a product without stock rows does not keep the figures of
    // the one shown before.
    for (ZqNumber* n : {zqnoQuantity, zqnoValue, zqnoWAC})
        n->setValue(QVariant());
    mclsStockLedger = std::make_unique<clsStockLedger>();
    mclsStockLedger->setProductCode(productCode());
    mclsStockLedger->ForAllWarehouses();
    ado::RecordsetPtr stock = mclsStockLedger->GetStock();
    if (stock && stock->RecordCount() > 0) {
        // Sorting, moving and closing are done on a clone, which leaves the recordset held by the
        // ledger object in its own order and still open.
        ado::RecordsetPtr rows = stock->Clone();
        // The row with the highest ledger id supplies the product's overall quantity, value and
        // average cost. With ids 41, 57 and 49, the figures come from row 57.
        rows->setSort(QStringLiteral("Stock_Ledger_Id Desc"));
        rows->MoveFirst();
        zqnoQuantity->setValue(rows->Fields(QStringLiteral("Stock_Qty")).Value());
        zqnoValue->setValue(rows->Fields(QStringLiteral("Stock_Value")).Value());
        zqnoWAC->setValue(rows->Fields(QStringLiteral("WAC")).Value());
        // Sorted again for the list, which starts with the warehouse holding the most.
        rows->setSort(QStringLiteral("Warehouse_Qty Desc"));
        for (rows->MoveFirst(); !rows->Eof(); rows->MoveNext()) {
            QString line = QString::number(modDatabase::NullToLong(rows->Fields(QStringLiteral("Warehouse_Id")).Value()))
                           + u'\t' + modDatabase::NullToString(rows->Fields(QStringLiteral("Warehouse_Qty")).Value());
            // A line is tab-separated in column order: "3", tab, "120" for 120 units in warehouse
            // 3. Without values the third field is left off and its hidden column stays empty.
            if (m_values)
                line += u'\t' + modDatabase::NullToString(rows->Fields(QStringLiteral("WAREHOUSE_VALUE")).Value());
            fgTotals->addItem(fromDbText(line));
        }
        rows->Close();
    }
    FlexGrid& g = *fgTotals;
    modFlexGridUtil::AutoSizeColumns(g, 0, g.cols() - 1, false, 0, 0, 0);
    modFlexGridUtil::RetainColumnWidths(g, mrsTotalsColWidths, false);
    // The grid is made just wide enough for its visible columns, a vertical scroll bar and both
    // edges. Columns of 90, 60 and 70 pixels with a 17 pixel bar and 2 pixel edges give 220 + 17 +
    // 4 = 241. Widths must be settled before this sum.
    int width = 0;
    for (int c = 0; c < g.cols(); ++c)
        if (!g.colHidden(c))
            width += g.colWidth(c);
    g.resize(width + px(modAppPublic::GetVScrollWidth()) + 2 * px(modAppPublic::GetEdgeWidth()), g.height());
}

// --- the movements -------------------------------------------------------------------

bool frmStockLedger::Refresh()
{
    // Without a product nothing is touched, and the figures on screen stay as they are.
    if (productCode().isEmpty())
        return false;
    clsBusyPointer busy;
    // The order matters: the totals grid is emptied, then filled, and the movements are searched
    // last.
    SetupTotalsGrid();
    LoadTotals();
    const bool done = SearchNow();
    // Hidden since BuildCriteria, the totals appear with the first refresh, even if the search
    // returned false.
    fgTotals->show();
    return done;
}

// Builds the movement statement from the product and date range as they stand, with company and
// product as criteria. The type text comes from the language object, or from Adjustment_Type_0
// without one; the alias Adjustment_Type is the key that SetupGrid and rewrite look for.
EnquirySql frmStockLedger::BuildQuery() const
{
    const QString own = modDatabase::OwnSchema();
    clsLanguage* lang = GetSharedLanguage();
    const QString typeName = lang ? lang->LGSDB(QStringLiteral("Adjustment_Type"), QStringLiteral("AT"))
                                  : QStringLiteral("AT.Adjustment_Type_0 As Adjustment_Type");
    // Only SL is defined here. The aliases AT, W1 and W2 used in the column list have to come from
    // the joins appended next, so the two must be changed together.
    EnquirySql out(QStringLiteral("Select SL.*, ") + typeName
                   + QStringLiteral(", QLA_User_Id, W1.Warehouse_Name as Warehouse_Name, W2.Warehouse_Name as Other_Warehouse_Name")
                   + QStringLiteral(" From ") + own + QStringLiteral(".Stock_Ledger SL "));
    modStockDocuments::AppendMovementJoins(out);
    out.Append(QStringLiteral(" Where SL.Company = ?"), modSession::SessionCompany());
    out.AndEquals(QStringLiteral("SL.Product_Code"), productCode());
    m_dates->AppendTo(out, QStringLiteral("SL.Updated_At"));
    // Done last, so that the conversion covers the joins and criteria as well.
    out.ConvertDialect();
    return out;
}

void frmStockLedger::SetupGrid()
{
    const QString dateTime = GetSharedPublic() ? GetSharedPublic()->GetShortDateTimeFormat(0)
                                               : QStringLiteral("dd/mm/yy HH:mm");
    const int left = FlexGrid::AlignLeftCenter, right = FlexGrid::AlignRightCenter;
    // "Plus", "Minus" and "Balance" each appear twice. The group key in the fourth argument puts
    // them under the quantity or the value heading, which is what tells them apart.
    std::vector<EnquiryGrid::Column> columns{
        Col::MakeColumn("Updated_At", "LitDate", "Date", "", dateTime, left),
        Col::MakeColumn("Adjustment_Type", "Stock0053", "Movement Type"),
        Col::MakeColumn("Movement_Qty_In", "Stock0056", "Plus", "QTY", QtyFmt, right),
        Col::MakeColumn("Movement_Qty_Out", "Stock0057", "Minus", "QTY", QtyFmt, right),
        Col::MakeColumn("Stock_Qty", "Stock0058", "Balance", "QTY", QtyFmt, right),
        Col::MakeColumn("Movement_Value_In", "Stock0056", "Plus", "VALUE", AmountFmt, right),
        Col::MakeColumn("Movement_Value_Out", "Stock0057", "Minus", "VALUE", AmountFmt, right),
        Col::MakeColumn("Stock_Value", "Stock0058", "Balance", "VALUE", AmountFmt, right),
        Col::MakeColumn("WAC", "LitAveCost", "Ave. Cost", "", CostFmt, right),
        Col::MakeColumn("Warehouse_Name", "Stock0059", "In/Out", "WAREHOUSE"),
        Col::MakeColumn("Other_Warehouse_Name", "Stock0060", "Other", "WAREHOUSE"),
        Col::MakeColumn("Order_Number", "LitOrderNo", "Order No."),
        Col::MakeColumn("Voucher_Number", "LitVoucher", "Voucher"),
        Col::MakeColumn("Del_Note_Number", "LitDeliveryNoteShort", "Del. Note"),
        Col::MakeColumn("QLA_User_Id", "LitUser", "User"),
        Col::MakeColumn("Comments", "LitComment", "Comment"),
    };
    // Positions 5 to 8 in the list above are value in, value out, value balance and average cost.
    // They are counted from 0, so inserting or moving a column before them means adjusting these
    // bounds.
    for (int i = 5; i <= 8; ++i)
        columns[size_t(i)].placed = m_values;
    ResultGrid()->Layout(columns, {Col::MakeGroup("QTY", ledgerText("LitQuantity", "Quantity"), true),
                                   Col::MakeGroup("VALUE", lgs(QStringLiteral("Stock0052"), QStringLiteral("Value %1"), tsNone, currency()),
                                                  m_values),
                                   Col::MakeGroup("WAREHOUSE", ledgerText("LitWarehouse", "Warehouse"), true)});
    FitColumns();
}

// Adjusts the text of a cell for display, chosen by column key without regard to case. Columns not
// handled here pass through unchanged.
void frmStockLedger::rewrite(int row, const QString& key, QString& value) const
{
    if (key.compare(QStringLiteral("Adjustment_Type"), Qt::CaseInsensitive) == 0) {
        // The search starts at the second character, so a type containing "Sale" further on is
        // shortened while one beginning with it keeps its full text: "Cash Sale" becomes "Sale",
        // but "Sale Return" stays.
        if (value.indexOf(QStringLiteral("Sale"), 1, Qt::CaseInsensitive) >= 1)
            value = QStringLiteral("Sale");
        return;
    }
    const bool qtyIn = key.compare(QStringLiteral("Movement_Qty_In"), Qt::CaseInsensitive) == 0;
    const bool qtyOut = key.compare(QStringLiteral("Movement_Qty_Out"), Qt::CaseInsensitive) == 0;
    if (qtyIn || qtyOut) {
        // A zero is blanked, so that a movement shows a figure just on the side where stock moved.
        if (zeroText(value))
            value.clear();
        return;
    }
    // For a value column, the quantity column of the same direction decides whether a zero may be
    // blanked.
    QString side;
    if (key.compare(QStringLiteral("Movement_Value_In"), Qt::CaseInsensitive) == 0)
        side = QStringLiteral("Movement_Qty_In");
    else if (key.compare(QStringLiteral("Movement_Value_Out"), Qt::CaseInsensitive) == 0)
        side = QStringLiteral("Movement_Qty_Out");
    if (side.isEmpty() || !zeroText(value))
        return;
    // A zero value is blanked only when no quantity moved on that side. Five units received at
    // 0.00 keep their 0.00, whereas a side with no quantity shows nothing. The quantity cell may
    // already have been blanked by this same method, so empty and zero are both tested; a missing
    // column counts as empty.
    const int qtyCol = fgData->colIndex(side);
    const QString qty = qtyCol < 0 ? QString() : fgData->textMatrix(row, qtyCol);
    if (qty.trimmed().isEmpty() || zeroText(qty))
        value.clear();
}

void frmStockLedger::AfterSearch(int records)
{
    // The base class goes first, so that the button and grid states set below are the ones that
    // last.
    EnquiryWindow::AfterSearch(records);
    // View stays usable (it does nothing without a data row).
    cmdView()->setEnabled(!productCode().isEmpty());
    fgData->setEnabled(true);
}

// Reports the record count when the grid has data rows and zero otherwise, including when there is
// no result at all.
void frmStockLedger::showResultText()
{
    const ado::RecordsetPtr rs = Result();
    const bool rows = rs && fgData->rows() > fgData->fixedRows();
    staInfo->showMessage(EnquiryGrid::ResultText(rows ? rs->RecordCount() : 0));
}

void frmStockLedger::RowAction()
{
    // View is enabled as soon as a product is chosen, so it can be pressed with nothing but
    // headings in the grid.
    if (fgData->rows() <= fgData->fixedRows())
        return;
    fgData->select(fgData->row(), fgData->col());
    modStockDocuments::ViewMovementDocument(*this, fgData->row());
}

// --- adding a movement ------------------------------------------------------------------

void frmStockLedger::Add()
{
    // The button's state holds all the conditions worked out in zqddProduct_Click, so testing it
    // applies them to calls that do not come from a click.
    if (!cmdAdd->isEnabled())
        return;
    QWidget* popup = modPopups::NewPopup(QStringLiteral("frmStockMovement"), this);
    if (!popup)
        return;
    // The popup starts with the current product. If it cannot load, it is never shown.
    if (!modPopups::LoadPopup(popup, {productCode()}))
        return;
    modPopups::ShowPopup(popup);
}

// An empty or Null id means no movement was added, and just the status text is refreshed.
// Otherwise the totals and the movements are both reloaded, since a new movement changes both.
void frmStockLedger::OnPopupHidden(const QVariant& Id)
{
    if (QWidget* frame = modForms::FrameOf(this); frame && frame != this)
        frame->showMaximized();
    setPopupForm(nullptr);
    const QString id = Id.isValid() && !Id.isNull() ? Id.toString() : QString();
    if (!id.isEmpty()) {
        // Kept beyond the reload: notifyOpener passes it on when this window closes. After several
        // additions the last id is the one reported.
        mstrNewRowId = id;
        clsBusyPointer busy;
        SetupTotalsGrid();
        LoadTotals();
        RequeryData();
    }
    showResultText();
}

// --- export and closing ----------------------------------------------------------------

std::vector<QStringList> frmStockLedger::ExportTitles() const
{
    // The caption carries a colon for the screen. Without it the title reads "Product A100 -
    // Widget" and not "Product: A100 - Widget".
    QString product = lblProduct->Caption();
    if (product.endsWith(u':'))
        product.chop(1);
    std::vector<QStringList> lines{{product + u' ' + productCode() + QStringLiteral(" - ")
                                    + zqddProduct->ColValue(QStringLiteral("Product_Name")).toString()}};
    // The date range is printed only if the date box is ticked.
    if (chkMoveDate->checkState() != Qt::Unchecked)
        lines.push_back({chkMoveDate->text() + QStringLiteral(": ") + c1MoveFrom->Text() + u' ' + lblTo->Caption() + u' '
                         + c1MoveTo->Text()});
    return clsListGrid::ExportTitleRows(windowTitle(), lines, modDatabase::GetServerDateTime());
}

// Tells the opener once that the window has gone, with the id of the last added movement or a Null
// value if there was none. Both closeEvent and the destructor call this; the exchange sets the
// flag and tests its old value in one step, so the second call returns at once.
void frmStockLedger::notifyOpener()
{
    if (std::exchange(m_notified, true))
        return;
    if (modPopups::ParentOf(this))
        modPopups::PopupClosed(this, mstrNewRowId.isEmpty() ? QVariant() : QVariant(mstrNewRowId));
}

void frmStockLedger::closeEvent(QCloseEvent* event)
{
    // The base class may refuse the close. The opener is told only after acceptance, so a refused
    // close leaves the notification for a later one.
    EnquiryWindow::closeEvent(event);
    if (event->isAccepted())
        notifyOpener();
}
