/*
 * Searches the stock ledger of the session's company by voucher, movement type, delivery note,
 * product and date, and shows the movements with their running balances. EnquiryWindow supplies
 * the window, and the overrides here fill in its parts: BuildCriteria creates the fields and must
 * come before OnLoad, which fills them. BuildQuery turns the fields into a statement, SetupGrid
 * chooses columns from the same fields and ExportTitles puts them into words. A new criterion
 * therefore needs a place in these three and in ClearCriteria. Cell texts pass through rewrite
 * before they are shown.
 */
#include "stockenquiry/frmStockEnquiry.h"

#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/TDBDate.h"
#include "controls/widgets/Twips.h"
#include "controls/widgets/ZqForm.h"
#include "controls/widgets/ZqLabel.h"
#include "controls/widgets/ZqNumber.h"
#include "core/modAppPublic.h"
#include "core/modAppPublicHelpers.h"
#include "core/modCacheLookup.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modLDXSettings.h"
#include "core/modSession.h"
#include "platform/base/Money.h"
#include "platform/dialogs/MessageRoutine.h"
#include "platform/grid/FlexGrid.h"
#include "services/clsLanguage.h"
#include "services/clsPublic.h"
#include "services/modDatabase.h"
#include "services/modSharedInstances.h"
#include "shell/EnquiryDateRange.h"
#include "shell/clsListGrid.h"
#include "stockenquiry/modStockDocuments.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>


namespace {

using Twips::px;
int ty(double twips) { return Twips::toPixelsY(twips); }

const QString Qty = QStringLiteral("###,###,##0(");
const QString Amount = QStringLiteral("###,###,##0.00(");

QString text(const char* key, const char* english) { return lgs(QString::fromLatin1(key), QString::fromUtf8(english)); }

QString labelText(const char* key, const char* english) { return text(key, english) + u':'; }

// The value of a dropdown, Null/Empty as an empty text.
QString valueOf(const ZqDropdown* dd)
{
    const QVariant v = dd->BoundValue();
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

using Col = EnquiryGrid;

} // namespace

frmStockEnquiry::frmStockEnquiry(QWidget* parent) : EnquiryWindow(16200, 7455, parent)
{
    setObjectName(QStringLiteral("frmStockEnquiry"));
}

QString frmStockEnquiry::FormCaption() const { return text("Stock0091", "Stock Movement Enquiry"); }

QString frmStockEnquiry::RowActionCaption() const { return text("cmdView", "&View"); }

// Reads one column of the first Control row, anew at each call. Without a recordset or a row the
// answer is an empty text, so callers get a blank group code and not an error.
QString frmStockEnquiry::controlText(const char* column)
{
    ado::RecordsetPtr control = modGetRS::GetRS(QStringLiteral("Control"));
    if (!control || control->RecordCount() == 0)
        return {};
    control->MoveFirst();
    return modDatabase::NullToString(control->Fields(QString::fromLatin1(column)).Value());
}

// --- the criteria -------------------------------------------------------------------

void frmStockEnquiry::BuildCriteria()
{
    auto label = [this](const char* name) {
        auto* l = new ZqLabel(fraSelection);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    // Each dropdown made here may stand empty. valueOf turns that into an empty text, which
    // BuildQuery takes as no restriction.
    auto dropdown = [this](const char* name) {
        auto* d = new ZqDropdown(fraSelection);
        d->setObjectName(QString::fromLatin1(name));
        d->setAllowNullSelection(true);
        return d;
    };
    lblVoucherGroup = label("lblVoucherGroup");
    zqddVoucherGroup = dropdown("zqddVoucherGroup");
    lblVoucherNo = label("lblVoucherNo");
    zqnoVoucherNo = NewDocumentNumberBox(fraSelection, QStringLiteral("zqnoVoucherNo"));
    lblMovementType = label("lblMovementType");
    zqddMoveType = dropdown("zqddMoveType");
    lblDeliveryNote = label("lblDeliveryNote");
    txtDeliveryNote = new QLineEdit(fraSelection);
    txtDeliveryNote->setObjectName(QStringLiteral("txtDeliveryNote"));
    txtDeliveryNote->setMaxLength(12);
    lblProductGroup = label("lblProductGroup");
    zqddProdGroup = dropdown("zqddProdGroup");
    // Index 0 is the start of the product range and 1 its end. Both dropdowns carry the same
    // object name, so the Index property is what tells them apart from outside.
    for (int i = 0; i < 2; ++i) {
        lblProduct[i] = label("lblProduct");
        zqddProduct[i] = dropdown("zqddProduct");
        zqddProduct[i]->setProperty("Index", i);
    }
    chkMoveDate = new QCheckBox(fraSelection);
    chkMoveDate->setObjectName(QStringLiteral("chkMoveDate"));
    chkMoveDate->setChecked(true);
    c1MoveFrom = new TDBDate(fraSelection);
    c1MoveFrom->setObjectName(QStringLiteral("c1MoveFrom"));
    lblDateTo = label("lblDateTo");
    c1MoveTo = new TDBDate(fraSelection);
    c1MoveTo->setObjectName(QStringLiteral("c1MoveTo"));
    m_dates = new EnquiryDateRange(c1MoveFrom, c1MoveTo, chkMoveDate, this);

    ResultGrid()->SetFrozenCols(0);
    ListGrid()->SetKey(QStringLiteral("Stock_Ledger_Id"), clsListGrid::NumericKey);
    // The callback ignores the column number and goes by the column key, so rewrite keeps working
    // when SetupGrid changes the order of the columns.
    ListGrid()->SetValueRewrite([this](int, const QString& key, QString& value) { rewrite(key, value); });
    fgData->setAutoSearch(FlexGrid::AutoSearchFromTop);
    fgData->setAutoSearchDelay(3);
    fgData->setGridColorFixed(QColor(153, 180, 209));
    EnquiryColumnFitter::Plan plan;
    plan.minimum = 600;
    plan.giveWay = {{QStringLiteral("Product_Name"), 3000, 30}, {QStringLiteral("Comments"), 3000, 240}};
    Fitter().SetPlan(plan);

    connect(zqddProdGroup, &ZqDropdown::Click, this, [this](int) { zqddProdGroup_Click(); });
    // The captured i tells the handler which end of the range was clicked, so it knows which
    // dropdown to move.
    for (int i = 0; i < 2; ++i)
        connect(zqddProduct[i], &ZqDropdown::Click, this, [this, i](int) { zqddProduct_Click(i); });
}

bool frmStockEnquiry::OnLoad()
{
    lblVoucherGroup->setCaption(labelText("LitVoucherGroup", "Voucher Group"));
    lblVoucherNo->setCaption(labelText("LitVoucherNumberShort", "Voucher No."));
    lblMovementType->setCaption(labelText("Stock0053", "Movement Type"));
    lblDeliveryNote->setCaption(labelText("LitDeliveryNote", "Delivery Note"));
    lblProductGroup->setCaption(labelText("LitProductGroup", "Product Group"));
    lblProduct[0]->setCaption(labelText("LitProduct", "Product"));
    lblProduct[1]->setCaption(labelText("LitTo", "to"));
    lblDateTo->setCaption(text("LitTo", "to"));
    chkMoveDate->setText(text("Stock0092", "Movement Date"));
    const QString weekdays = modAppPublic::GetWeekdayNames();
    c1MoveFrom->setWeekdayNames(weekdays);
    c1MoveTo->setWeekdayNames(weekdays);

    // Voucher groups: code ";" caption.
    const bool posting = modLDX::GetApplicationSetting(QStringLiteral("Stock Values Posting"));
    const int systemType = int(modLDX::GetSystemType());
    zqddVoucherGroup->setColumns(2);
    zqddVoucherGroup->setColKey(0, QStringLiteral("Code"));
    zqddVoucherGroup->setColKey(1, QStringLiteral("Caption"));
    zqddVoucherGroup->setBoundColumn(QStringLiteral("Code"));
    // The code is the same with or without posting; only the caption beside it changes. BuildQuery
    // compares the code, so the choice of caption has no effect on the search.
    zqddVoucherGroup->AddItem(controlText("Voucher_Group_COS") + u';'
                              + (posting ? text("Ctrl0035", "Cost of Sales") : text("Ctrl0018", "Invoices")));
    zqddVoucherGroup->AddItem(controlText("Voucher_Group_CN") + u';' + text("Ctrl0019", "Credit Notes"));
    if (systemType == 2)
        zqddVoucherGroup->AddItem(controlText("Voucher_Group_GRNI") + u';' + text("Ctrl0036", "GRNI"));
    zqddVoucherGroup->AddItem(controlText("Voucher_Group_Other") + u';' + text("Ctrl0037", "Other Movements"));
    zqddVoucherGroup->setListIndex(-1);

    zqddMoveType->setBoundColumn(QStringLiteral("Adjustment_Type_Id"));
    zqddMoveType->setRowSource(modGetRS::GetRS(QStringLiteral("STOCK_ADJUSTMENT_TYPES")));
    // Type 900 cannot be chosen here, but BuildQuery does not exclude it, so such movements can
    // still appear when no type is selected. The list is ordered by id although only the name is
    // displayed.
    zqddMoveType->setFilter(QStringLiteral("Adjustment_Type_Id <> 900"));
    zqddMoveType->setSort(QStringLiteral("Adjustment_Type_Id"));
    zqddMoveType->setColumnList(QStringLiteral("Adjustment_Type"));
    zqddMoveType->setListIndex(-1);

    // Where the delivery note is hidden, its text stays empty, and BuildQuery and ExportTitles
    // then leave it out without testing the system type again.
    lblDeliveryNote->setVisible(systemType == 2);
    txtDeliveryNote->setVisible(systemType == 2);

    zqddProdGroup->setBoundColumn(QStringLiteral("Product_Group_Id"));
    zqddProdGroup->setRowSource(modGetRS::GetRS(QStringLiteral("Product_Groups")));
    zqddProdGroup->setFilter(QStringLiteral("Service = 0"));
    zqddProdGroup->setSort(QStringLiteral("Product_Group_Name"));
    zqddProdGroup->setColumnList(QStringLiteral("Product_Group_Name"));
    zqddProdGroup->setListIndex(-1);

    const QString captions = text("LitProduct", "Product") + u';' + text("LitProductName", "Product Name");
    for (ZqDropdown* dd : zqddProduct) {
        dd->setBoundColumn(QStringLiteral("Product_Code"));
        dd->setRowSource(modGetRS::GetRS(QStringLiteral("Products")));
        dd->setFilter(QStringLiteral("Service = 0"));
        dd->setColumnList(QStringLiteral("Product_Code;Product_Name"));
        dd->setColumnCaptions(captions);
        dd->setListIndex(-1);
        // Both ends of the range start disabled, since BuildQuery reads them only when a product
        // group is chosen. zqddProdGroup_Click opens them.
        modAppPublic::EnableControl(dd, false, true);
    }

    // The server's day is kept so that ClearCriteria can go back to the same defaults without
    // asking the server again.
    m_today = modDatabase::GetServerDateTime().date();
    m_dates->SetDefaults(m_today);
    chkMoveDate->setChecked(true);
    cmdExport->setEnabled(true);
    return true;
}

void frmStockEnquiry::LayoutCriteria(int)
{
    const auto place = [](QWidget* w, int left, int top, int width, int height) {
        w->setGeometry(px(left), ty(top), px(width), ty(height));
    };
    place(lblVoucherGroup, 120, 0, 2835, 255);
    place(zqddVoucherGroup, 120, 300, 2835, 375);
    place(lblVoucherNo, 3120, 0, 975, 255);
    place(zqnoVoucherNo, 3120, 300, 975, 375);
    place(lblMovementType, 4260, 0, 2415, 255);
    place(zqddMoveType, 4260, 300, 2415, 375);
    place(lblProductGroup, 6840, 0, 3615, 255);
    place(zqddProdGroup, 6840, 300, 3615, 375);
    place(lblProduct[0], 10620, 0, 3615, 255);
    place(zqddProduct[0], 10620, 300, 3615, 375);
    place(chkMoveDate, 120, 780, 2655, 255);
    place(c1MoveFrom, 120, 1080, 1215, 375);
    // The label is 255 high between boxes of 375, so it starts 60 lower than they do, (375 - 255)
    // / 2, to sit in the middle of the row.
    place(lblDateTo, 1350, 1140, 375, 255);
    place(c1MoveTo, 1740, 1080, 1215, 375);
    place(lblDeliveryNote, 4260, 780, 2415, 255);
    place(txtDeliveryNote, 4260, 1080, 2415, 375);
    place(lblProduct[1], 10620, 780, 3615, 255);
    place(zqddProduct[1], 10620, 1080, 3615, 375);
}

void frmStockEnquiry::FirstActivation() { zqddVoucherGroup->setFocus(); }

// Choosing a group opens both product dropdowns and narrows them to that group; clearing it closes
// them. Either way both selections are dropped, because a product of the former group would
// otherwise remain as a range end.
void frmStockEnquiry::zqddProdGroup_Click()
{
    const QString groupId = valueOf(zqddProdGroup);
    for (ZqDropdown* dd : zqddProduct) {
        modAppPublic::EnableControl(dd, !groupId.isEmpty(), groupId.isEmpty());
        // The filter is replaced only on a dropdown that is open for input. With no group the id
        // text is empty and would convert to 0.
        if (!dd->ReadOnly())
            dd->setFilter(QStringLiteral("Product_Group_Id = ") + QString::number(groupId.toLongLong()));
        dd->setListIndex(-1);
    }
}

// Keeps the two ends of the product range in order by moving the end that was not clicked. With
// the start at position 4 and the end at 6, choosing position 9 as the start moves the end to 9 as
// well; choosing position 2 as the end moves the start to 2. While either end is empty nothing is
// adjusted, so an open range stays possible.
void frmStockEnquiry::zqddProduct_Click(int index)
{
    ZqDropdown* self = zqddProduct[index];
    ZqDropdown* other = zqddProduct[1 - index];
    if (self->ListIndex() < 0 || other->ListIndex() < 0)
        return;
    // The range never runs backwards in list order.
    if ((index == 0 && other->ListIndex() < self->ListIndex()) || (index == 1 && other->ListIndex() > self->ListIndex()))
        other->setListIndex(self->ListIndex());
}

void frmStockEnquiry::ClearCriteria()
{
    zqddVoucherGroup->setListIndex(-1);
    // Read before the selection is cleared, as it would be empty afterwards. Only a group that was
    // set needs the handler, which empties and closes the product dropdowns; without a group they
    // are in that state already.
    const bool hadGroup = !valueOf(zqddProdGroup).isEmpty();
    zqddProdGroup->setListIndex(-1);
    if (hadGroup)
        zqddProdGroup_Click();
    zqddMoveType->setListIndex(-1);
    zqnoVoucherNo->setValue(QVariant());
    txtDeliveryNote->clear();
    // The defaults are built from the day kept by OnLoad, so a form left open past midnight still
    // returns to the day it was loaded.
    m_dates->SetDefaults(m_today, false);
    chkMoveDate->setChecked(true);
}

// Goes by the text shown in the box, so blanks alone count as no number. SetupGrid and
// ExportTitles both rely on this answer.
bool frmStockEnquiry::voucherNumberGiven() const { return !zqnoVoucherNo->DisplayText().trimmed().isEmpty(); }

bool frmStockEnquiry::voucherGroupChosen() const { return zqddVoucherGroup->ListIndex() >= 0; }

// True only when both ends hold the same code, ignoring case. A range with just a start is not one
// product, even if it happens to find only one.
bool frmStockEnquiry::oneProduct() const
{
    const QString first = valueOf(zqddProduct[0]);
    return !first.isEmpty() && first.compare(valueOf(zqddProduct[1]), Qt::CaseInsensitive) == 0;
}

// --- the statement --------------------------------------------------------------------

void frmStockEnquiry::AppendVoucherGroup(EnquirySql& sql, bool sqlServer, const QString& cn, const QString& grni,
                                         const QString& cos, const QString& other)
{
    if (sqlServer) {
        sql.Append(QStringLiteral("CASE SL.Adjustment_Type_Id WHEN 90 THEN ?"), cn)
            .Append(QStringLiteral(" WHEN 10 THEN ?"), grni)
            .Append(QStringLiteral(" WHEN 901 THEN ?"), cos)
            .Append(QStringLiteral(" ELSE ? END As Voucher_Group "), other);
        return;
    }
    // Three DECODE calls and two extra brackets are opened along the way, which is why the last
    // piece closes five.
    sql.Append(QStringLiteral(" DECODE(SL.Adjustment_Type_Id, 90, ?"), cn)
        .Append(QStringLiteral(", (  DECODE(SL.Adjustment_Type_Id, 10, ?"), grni)
        .Append(QStringLiteral(", (   DECODE(SL.Adjustment_Type_Id, 901, ?"), cos)
        .Append(QStringLiteral(",          ?))))) As Voucher_Group "), other);
}

// Builds the statement from the fields as they stand. Values are appended together with their
// placeholders, so the pieces must be added in the order in which they appear in the text. The
// conditions are all joined by And: a voucher group and a movement type that exclude each other
// simply find nothing.
EnquirySql frmStockEnquiry::BuildQuery() const
{
    const QString own = modDatabase::OwnSchema();
    // Without a language object the base name column is selected under the alias Adjustment_Type,
    // so the grid finds the same column key in both cases.
    clsLanguage* lang = GetSharedLanguage();
    const QString typeName = lang ? lang->LGSDB(QStringLiteral("Adjustment_Type"), QStringLiteral("AT"))
                                  : QStringLiteral("AT.Adjustment_Type_0 As Adjustment_Type");
    const QString cn = controlText("Voucher_Group_CN"), grni = controlText("Voucher_Group_GRNI"),
                  cos = controlText("Voucher_Group_COS"), other = controlText("Voucher_Group_Other");
    EnquirySql out(QStringLiteral("Select SL.*, ") + typeName
                   + QStringLiteral(", P.Product_Name, P.Issue_Unit_Id, P.Product_Group_Id, ")
                   + QStringLiteral(" QLA_User_Id, W1.Warehouse_Name as Warehouse_Name, W2.Warehouse_Name as Other_Warehouse_Name, "));
    // These four placeholders belong to the select list and so come ahead of the company in the
    // Where clause.
    AppendVoucherGroup(out, modDatabase::IsSQLServer(), cn, grni, cos, other);
    out.Append(QStringLiteral(" From ") + own + QStringLiteral(".Stock_Ledger SL "));
    out.Append(QStringLiteral(" Left Join ") + own
               + QStringLiteral(".Products P On SL.Company = P.Company And SL.Product_Code = P.Product_Code "));
    // The aliases AT, W1 and W2 used in the select list are not defined by the two tables above;
    // they come from these joins, so the call cannot be dropped or its aliases renamed alone.
    modStockDocuments::AppendMovementJoins(out);
    out.Append(QStringLiteral(" Where SL.Company = ?"), modSession::SessionCompany());

    if (voucherGroupChosen()) {
        const QString chosen = valueOf(zqddVoucherGroup);
        // The ledger stores a movement type and not a group code, so the chosen code is translated
        // back, the reverse of AppendVoucherGroup. 0 means that none of the three fixed groups
        // matched.
        int type = 0;
        if (chosen.compare(cn, Qt::CaseInsensitive) == 0)
            type = 90;
        else if (chosen.compare(grni, Qt::CaseInsensitive) == 0)
            type = 10;
        else if (chosen.compare(cos, Qt::CaseInsensitive) == 0)
            type = 901;
        if (type != 0) {
            out.AndEquals(QStringLiteral("SL.Adjustment_Type_Id"), type);
        } else {
            // The remaining group has no type of its own: it is whatever is not 10, 90 or 901. A
            // further fixed group would have to be added here, in the chain above and in
            // AppendVoucherGroup.
            for (int t : {10, 90, 901})
                out.Append(QStringLiteral(" And SL.Adjustment_Type_Id <> ?"), t);
        }
    }
    if (!zqnoVoucherNo->ValueIsNull() && Money::fromVariant(zqnoVoucherNo->Value()).toDouble() > 0)
        out.AndEquals(QStringLiteral("SL.Voucher_Number"), zqnoVoucherNo->DisplayText());
    if (const QString type = valueOf(zqddMoveType); !type.isEmpty())
        out.AndEquals(QStringLiteral("SL.Adjustment_Type_Id"), type.toLongLong());
    if (const QString note = txtDeliveryNote->text().trimmed(); !note.isEmpty())
        out.AndEquals(QStringLiteral("SL.Del_Note_Number"), note);
    // The range ends are independent, so a start alone finds everything from that code on.
    // Products is a left join, but a condition on P also drops ledger rows that have no matching
    // product.
    if (const QString groupId = valueOf(zqddProdGroup); !groupId.isEmpty()) {
        out.AndEquals(QStringLiteral("P.Product_Group_Id"), groupId.toLongLong());
        if (const QString first = valueOf(zqddProduct[0]); !first.isEmpty())
            out.Append(QStringLiteral(" And P.Product_Code>= ?"), first);
        if (const QString last = valueOf(zqddProduct[1]); !last.isEmpty())
            out.Append(QStringLiteral(" And P.Product_Code<= ?"), last);
    }
    m_dates->AppendTo(out, QStringLiteral("SL.Updated_At"));
    // Runs last so that it covers the whole text, including the joins and the date condition.
    out.ConvertDialect();
    return out;
}

// --- the grid -------------------------------------------------------------------------

void frmStockEnquiry::SetupGrid()
{
    const bool number = voucherNumberGiven();
    const bool chosenGroup = voucherGroupChosen();
    const bool values = modLDX::GetApplicationSetting(QStringLiteral("Stock Values Enabled"));
    const bool one = oneProduct();
    const QString dateTime = GetSharedPublic() ? GetSharedPublic()->GetShortDateTimeFormat(0)
                                               : QStringLiteral("dd/mm/yy HH:mm");
    const int left = FlexGrid::AlignLeftCenter, right = FlexGrid::AlignRightCenter;
    // Both voucher columns shown: under "Voucher" with short captions; one alone: its long caption.
    const bool voucherGroupHeader = !chosenGroup && !number;
    std::vector<EnquiryGrid::Column> columns{
        Col::MakeColumn("Updated_At", "LitDate", "Date", "", dateTime, left),
        number ? Col::MakeColumn("Voucher_Group", "LitVoucherGroup", "Voucher Group", "", {}, -1, chosenGroup)
               : Col::MakeColumn("Voucher_Group", "LitVoucherGroupGroup", "Group", "VOUCHER", {}, -1, chosenGroup),
        chosenGroup ? Col::MakeColumn("Voucher_Number", "LitVoucherNumber", "Voucher Number", "", {}, -1, number)
                    : Col::MakeColumn("Voucher_Number", "LitNumber", "Number", "VOUCHER", {}, -1, number),
        Col::MakeColumn("Adjustment_Type", "Stock0053", "Movement Type", "", {}, -1, !valueOf(zqddMoveType).isEmpty()),
        Col::MakeColumn("Product_Code", "LitProduct", "Product", "", {}, -1, one),
        Col::MakeColumn("Product_Name", "LitProductName", "Product Name", "", {}, -1, one),
        Col::MakeColumn("Issue_Unit_Id", "LitUnitIssue", "Unit of Issue", "", {}, left),
        Col::MakeColumn("Movement_Qty_In", "Stock0056", "Plus", "QTY", Qty, right),
        Col::MakeColumn("Movement_Qty_Out", "Stock0057", "Minus", "QTY", Qty, right),
        Col::MakeColumn("Stock_Qty", "Stock0058", "Balance", "QTY", Qty, right),
        Col::MakeColumn("Movement_Value_In", "Stock0056", "Plus", "VALUE", Amount, right),
        Col::MakeColumn("Movement_Value_Out", "Stock0057", "Minus", "VALUE", Amount, right),
        Col::MakeColumn("Stock_Value", "Stock0058", "Balance", "VALUE", Amount, right),
        Col::MakeColumn("Warehouse_Name", "Stock0059", "In/Out", "WAREHOUSE"),
        Col::MakeColumn("Other_Warehouse_Name", "Stock0060", "Other", "WAREHOUSE"),
        Col::MakeColumn("Order_Number", "LitOrderNo", "Order No."),
        Col::MakeColumn("Del_Note_Number", "LitDeliveryNoteShort", "Del. Note", "", {}, -1,
               !txtDeliveryNote->text().trimmed().isEmpty()),
        Col::MakeColumn("QLA_User_Id", "LitUser", "User"),
        Col::MakeColumn("Comments", "LitComment", "Comment"),
    };
    // Position 6 is the Issue_Unit_Id column in the list above, counted from 0. Inserting or
    // removing a column before it means changing this number, or the unit names go to a different
    // column.
    columns[6].codeNames = clsListGrid::CachedCodeNames(QStringLiteral("ISSUE_UNITS"), QStringLiteral("Issue_Unit_Id"),
                                                        QStringLiteral("Issue_Unit_Name"));
    // The value columns and their group heading depend on the same setting, so both disappear
    // together and no heading is left over nothing.
    for (EnquiryGrid::Column& c : columns)
        if (c.group == QStringLiteral("VALUE"))
            c.placed = values;
    QString currency;
    if (ado::RecordsetPtr company = modCacheLookup::Rows(QStringLiteral("QLA_COMPANY")); company && company->RecordCount() > 0) {
        company->MoveFirst();
        currency = modDatabase::NullToString(company->Fields(QStringLiteral("QLA_CO_CURRENCY")).Value()).trimmed();
    }
    ResultGrid()->Layout(columns, {Col::MakeGroup("VOUCHER", text("LitVoucher", "Voucher"), voucherGroupHeader),
                                   Col::MakeGroup("QTY", text("LitQuantity", "Quantity"), true),
                                   Col::MakeGroup("VALUE", lgs(QStringLiteral("Stock0052"), QStringLiteral("Value %1"), tsNone, currency),
                                         values),
                                   Col::MakeGroup("WAREHOUSE", text("LitWarehouse", "Warehouse"), true)});
    FitColumns();
}

// Changes a cell text by column key: zero movements become blank and sales types get one short
// name. Balances are not in the list of movement columns, so a balance of zero stays visible.
void frmStockEnquiry::rewrite(const QString& key, QString& value) const
{
    static const QString movements[] = {QStringLiteral("Movement_Qty_In"), QStringLiteral("Movement_Qty_Out"),
                                        QStringLiteral("Movement_Value_In"), QStringLiteral("Movement_Value_Out")};
    for (const QString& m : movements)
        if (key.compare(m, Qt::CaseInsensitive) == 0) {
            bool ok = false;
            // A text that is no number also converts to 0, so ok is needed to tell it from a real
            // zero; such a text is left as it is. "0.00" is cleared, "0.50" stays.
            if (value.toDouble(&ok) == 0 && ok)
                value.clear();
            return;
        }
    // The search starts at the second character, so it matches names with "Sale" further in, such
    // as "Cost of Sales", and leaves a name that begins with it unchanged.
    if (key.compare(QStringLiteral("Adjustment_Type"), Qt::CaseInsensitive) == 0
        && value.indexOf(QStringLiteral("Sale"), 1, Qt::CaseInsensitive) >= 1)
        value = text("LitSale", "Sale");
}

void frmStockEnquiry::AfterSearch(int records)
{
    // The base runs first so that the enabled states set below are the ones that remain.
    EnquiryWindow::AfterSearch(records);
    // View is usable after every search (it does nothing without a data row).
    cmdView()->setEnabled(true);
    fgData->setEnabled(true);
}

void frmStockEnquiry::RowAction()
{
    fgData->select(fgData->row(), fgData->col());
    modStockDocuments::ViewMovementDocument(*this, fgData->row());
}

// Restores the window after a document opened from it has closed: it is maximized again when it
// sits in an MDI frame, the popup pointer is cleared so it no longer refers to the closed form,
// and the result message is written back to the status bar.
void frmStockEnquiry::OnPopupHidden(const QVariant&)
{
    if (auto* frame = parentWidget(); frame && frame->inherits("QMdiSubWindow"))
        frame->showMaximized();
    setPopupForm(nullptr);
    const ado::RecordsetPtr rs = Result();
    // Header rows do not count as results. When the grid holds nothing else the message is for 0
    // records, even if a recordset is still held.
    const bool rows = rs && fgData->rows() > fgData->fixedRows();
    staInfo->showMessage(EnquiryGrid::ResultText(rows ? rs->RecordCount() : 0));
}

// --- export -------------------------------------------------------------------------------

std::vector<QStringList> frmStockEnquiry::ExportTitles() const
{
    std::vector<QStringList> lines;
    int voucherLine = -1; // the line the voucher number joins (-1: the caption)
    const auto caption = [](const ZqLabel* l) {
        QString c = l->Caption();
        // The labels end in a colon on screen; in the export "Voucher Group:" becomes "Voucher
        // Group", followed by the value.
        if (c.endsWith(u':'))
            c.chop(1);
        return c;
    };
    if (voucherGroupChosen()) {
        // The position is noted before the line is added, so it is the index of that line. As the
        // group comes first this is 0; putting another line ahead of it would still work.
        voucherLine = int(lines.size());
        lines.push_back({caption(lblVoucherGroup) + u' ' + valueOf(zqddVoucherGroup) + QStringLiteral(" - ")
                         + zqddVoucherGroup->ColValue(QStringLiteral("Caption")).toString()});
    }
    if (chkMoveDate->checkState() != Qt::Unchecked)
        lines.push_back({chkMoveDate->text() + QStringLiteral(": ") + c1MoveFrom->Text() + u' ' + lblDateTo->Caption() + u' '
                         + c1MoveTo->Text()});
    if (!valueOf(zqddMoveType).isEmpty())
        lines.push_back({caption(lblMovementType) + u' ' + zqddMoveType->ColValue(QStringLiteral("Adjustment_Type")).toString()});
    if (const QString note = txtDeliveryNote->text().trimmed(); !note.isEmpty())
        lines.push_back({caption(lblDeliveryNote) + u' ' + note});
    if (!valueOf(zqddProdGroup).isEmpty())
        lines.push_back({caption(lblProductGroup) + u' ' + zqddProdGroup->ColValue(QStringLiteral("Product_Group_Name")).toString()});
    for (int i = 0; i < 2; ++i)
        if (const QString code = valueOf(zqddProduct[i]); !code.isEmpty())
            lines.push_back({caption(lblProduct[i]) + u' ' + code + QStringLiteral(" - ")
                             + zqddProduct[i]->ColValue(QStringLiteral("Product_Name")).toString()});
    std::vector<QStringList> titles = clsListGrid::ExportTitleRows(windowTitle(), lines, modDatabase::GetServerDateTime());
    if (voucherNumberGiven()) {
        // The voucher number in the fourth column of its line (the caption's without a group).
        QStringList& row = titles[voucherLine < 0 ? 0 : size_t(2 + 2 * voucherLine)];
        // The row is padded to four cells first, because assigning to index 3 of a shorter list
        // would be out of range.
        while (row.size() < 4)
            row.append(QString());
        row[3] = caption(lblVoucherNo) + u' ' + zqnoVoucherNo->DisplayText();
    }
    return titles;
}
