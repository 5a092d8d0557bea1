/*
 * Lists stock quantity, value and average cost as they stood on a chosen day, for one warehouse or
 * for all. The window, its list and its buttons come from frmStockListBase; the overrides here
 * supply the criteria, the statement, the figure columns and the export titles. BuildCriteria
 * creates the date and warehouse fields, so it has to run before OnLoad, which fills them and
 * keeps the warehouse setting in m_warehouses. BuildQuery, PopupLoadArgs and ExportTitles read the
 * fields anew at each call, so they follow whatever the fields hold at that moment.
 */
#include "stockenquiry/frmStockBalances.h"

#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/TDBDate.h"
#include "controls/widgets/Twips.h"
#include "controls/widgets/ZqLabel.h"
#include "core/modAppPublic.h"
#include "core/modAppPublicHelpers.h"
#include "core/modCacheLookup.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modLDXSettings.h"
#include "core/modSession.h"
#include "ledger/modStockPosition.h"
#include "platform/base/LdxError.h"
#include "platform/grid/FlexGrid.h"
#include "services/clsLanguage.h"
#include "services/modDatabase.h"
#include "shell/clsListGrid.h"

#include <QPushButton>

namespace {

using Twips::px;
int balTy(double twips) { return Twips::toPixelsY(twips); }

} // namespace

frmStockBalances::frmStockBalances(QWidget* parent) : frmStockListBase(parent)
{
    setObjectName(QStringLiteral("frmStockBalances"));
}

QString frmStockBalances::FormCaption() const { return Text("Stock0050", "Stock Balances"); }

QString frmStockBalances::RowActionCaption() const { return Text("cmdLedger", "&Ledger") + QStringLiteral("..."); }

void frmStockBalances::BuildCriteria()
{
    lblAsAt = new ZqLabel(fraSelection);
    lblAsAt->setObjectName(QStringLiteral("lblAsAt"));
    c1AsAt = new TDBDate(fraSelection);
    c1AsAt->setObjectName(QStringLiteral("c1AsAt"));
    lblWarehouse = new ZqLabel(fraSelection);
    lblWarehouse->setObjectName(QStringLiteral("lblWarehouse"));
    zqddWarehouse = new ZqDropdown(fraSelection);
    zqddWarehouse->setObjectName(QStringLiteral("zqddWarehouse"));
    zqddWarehouse->setAllowNullSelection(true);

    EnquiryColumnFitter::Plan plan;
    plan.minimum = 1020;
    plan.ranges = {{QStringLiteral("Stock_Qty"), QString(), true, 1020, 0}};
    plan.giveWay = {{QStringLiteral("Product_Name"), 3000, 30}, {QStringLiteral("Product_Group_Name"), 3000, 30}};
    SetupList(plan);
}

bool frmStockBalances::OnLoad()
{
    lblAsAt->setCaption(Text("Stock0093", "As at") + u':');
    lblWarehouse->setCaption(Text("LitWarehouse", "Warehouse") + u':');
    c1AsAt->setWeekdayNames(modAppPublic::GetWeekdayNames());

    // Kept for the life of the form: it hides both fields here and makes ChosenWarehouse answer 0
    // later, so the statement does not depend on a dropdown that was left unfilled.
    m_warehouses = modLDX::GetApplicationSetting(QStringLiteral("Warehouses Enabled"));
    lblWarehouse->setVisible(m_warehouses);
    zqddWarehouse->setVisible(m_warehouses);
    if (m_warehouses) {
        zqddWarehouse->Clear();
        zqddWarehouse->setColumns(2);
        zqddWarehouse->setColKey(0, QStringLiteral("Warehouse_Name"));
        zqddWarehouse->setColKey(1, QStringLiteral("Warehouse_Id"));
        zqddWarehouse->setBoundColumn(QStringLiteral("Warehouse_Id"));
        // Id 0 stands for all warehouses. It is also the value selected at the end of this block,
        // so the form opens on [All].
        zqddWarehouse->AddItem(Text("LitAll", "[All]") + QStringLiteral(";0"));
        if (ado::RecordsetPtr houses = modGetRS::GetRS(QStringLiteral("Warehouses"))) {
            // The sort is set on a clone, so the recordset handed out by GetRS keeps its own
            // order.
            ado::RecordsetPtr sorted = houses->Clone();
            sorted->setSort(QStringLiteral("Warehouse_Name"));
            zqddWarehouse->AddItemsFromRS(*sorted, QStringLiteral("Warehouse_Name;Warehouse_Id"), true);
        }
        zqddWarehouse->setColHidden(QStringLiteral("Warehouse_Id"), true);
        zqddWarehouse->setBoundValue(0);
    }
    const QDate today = modDatabase::GetServerDateTime().date();
    // The day comes from the server, not from the workstation clock. Maximum and value are both at
    // midnight; a value carrying a time such as 14:30 would lie past a maximum of 00:00 on the
    // same day.
    c1AsAt->setMaxDate(QDateTime(today, QTime(0, 0)));
    c1AsAt->setValue(QDateTime(today, QTime(0, 0)));
    return true;
}

void frmStockBalances::LayoutCriteria(int)
{
    const auto place = [](QWidget* w, int left, int top, int width, int height) {
        w->setGeometry(px(left), balTy(top), px(width), balTy(height));
    };
    place(lblAsAt, 120, 120, 1335, 255);
    place(c1AsAt, 120, 420, 1335, 375);
    place(lblWarehouse, 1620, 120, 3615, 255);
    place(zqddWarehouse, 1620, 420, 3615, 375);
}

// No selection, Null, a text that is no number and a negative id all end as 0, the same answer as
// [All].
int frmStockBalances::ChosenWarehouse() const
{
    if (!m_warehouses)
        return 0;
    const QVariant v = zqddWarehouse->BoundValue();
    const int id = v.isValid() && !v.isNull() ? v.toInt() : 0;
    return id > 0 ? id : 0;
}

EnquirySql frmStockBalances::BuildQuery() const
{
    const QDate asAt = c1AsAt->Value().toDateTime().date();
    // An emptied date stops here, before a statement is made. The message is the field's caption
    // with a question mark, in English "As at?".
    if (!asAt.isValid())
        throw LdxError(0, QStringLiteral("frmStockBalances"), Text("Stock0093", "As at") + u'?');
    const modStockPosition::Statement st =
        modStockPosition::BalancesQuery(modSession::SessionCompany(), ChosenWarehouse(), asAt);
    EnquirySql out;
    out.AppendValues(st.text, st.values);
    return out;
}

// Quantity is shown in every case; value and average cost are hidden together when stock values
// are switched off. The formats give 0, 2 and 4 decimals in that order.
std::vector<EnquiryGrid::Column> frmStockBalances::FigureColumns() const
{
    using Col = EnquiryGrid;
    const int right = FlexGrid::AlignRightCenter;
    const bool values = modLDX::GetApplicationSetting(QStringLiteral("Stock Values Enabled"));
    std::vector<EnquiryGrid::Column> columns{
        Col::MakeColumn("Stock_Qty", "LitQuantity", "Quantity", "", QStringLiteral("###,###,##0("), right),
        Col::MakeColumn("Stock_Value", "Stock0052", "Value %1", "", QStringLiteral("###,###,##0.00("), right, !values),
        Col::MakeColumn("WAC", "LitAveCost", "Ave. Cost", "", QStringLiteral("###,###,##0.0000("), right, !values),
    };
    return columns;
}

void frmStockBalances::AfterLayout()
{
    // "Value %1" with the home currency.
    QString currency;
    if (ado::RecordsetPtr company = modCacheLookup::Rows(QStringLiteral("QLA_COMPANY")); company && company->RecordCount() > 0) {
        company->MoveFirst();
        currency = modDatabase::NullToString(company->Fields(QStringLiteral("QLA_CO_CURRENCY")).Value()).trimmed();
    }
    // The heading is written after the layout because FigureColumns supplies it with the bare
    // placeholder. Each header row gets the same text; without a company row the currency part is
    // blank.
    if (const int c = Col("Stock_Value"); c >= 0)
        for (int r = 0; r < fgData->fixedRows(); ++r)
            fgData->setTextMatrix(r, c, lgs(QStringLiteral("Stock0052"), QStringLiteral("Value %1"), tsNone, currency));
}

// The arguments go by position, product first and then the day, so the order has to match what the
// ledger form expects on loading.
QVariantList frmStockBalances::PopupLoadArgs(const QString& productCode) const
{
    return {productCode, c1AsAt->Value().toDateTime().date()};
}

// The day is part of the title itself. The warehouse gets a line of its own only when a single one
// is chosen, so an export over all warehouses carries no warehouse line.
std::vector<QStringList> frmStockBalances::ExportTitles() const
{
    QStringList own;
    if (ChosenWarehouse() > 0)
        own << lblWarehouse->Caption() + u' ' + zqddWarehouse->Text();
    return clsListGrid::ExportTitles(windowTitle() + u' ' + lblAsAt->Caption() + u' ' + c1AsAt->Text(), own,
                                     modDatabase::GetServerDateTime());
}
