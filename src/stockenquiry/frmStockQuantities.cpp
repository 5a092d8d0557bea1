/*
 * Shows stock, picking, order and projected quantities per product in the frame of
 * frmStockListBase. BuildCriteria hands the base its column fitting plan, BuildQuery takes the
 * statement for the session's company from modStockPosition, and FigureColumns and AfterLayout
 * turn its fields into columns with lettered headings. Both of these read the picking setting and
 * use the same field keys, so a change to one has to be made in the other.
 */
#include "stockenquiry/frmStockQuantities.h"

#include "core/modLDXSettings.h"
#include "core/modSession.h"
#include "ledger/modStockPosition.h"
#include "platform/grid/FlexGrid.h"
#include "services/clsLanguage.h"
#include "shell/modForms.h"

#include <QPushButton>

frmStockQuantities::frmStockQuantities(QWidget* parent) : frmStockListBase(parent)
{
    setObjectName(QStringLiteral("frmStockQuantities"));
}

QString frmStockQuantities::FormCaption() const { return Text("Stock0071", "Stock Quantities"); }

QString frmStockQuantities::RowActionCaption() const { return Text("cmdProjections", "&Buying") + QStringLiteral("..."); }

bool frmStockQuantities::RowActionShown() const { return modLDX::GetSystemType() == 2; }

bool frmStockQuantities::ActionAvailable() const
{
    // The button can be shown and still be disabled: under system type 2 with no registered advice
    // form, RowActionShown is true and this is false.
    return RowActionShown() && modForms::IsFormAvailable(PopupFormName());
}

bool frmStockQuantities::picking() const { return modLDX::GetApplicationSetting(QStringLiteral("Picking Enabled")); }

// The disconnect at the end passes no slot, so it drops every connection from the grid's
// mouseMoved signal to this window.
void frmStockQuantities::BuildCriteria()
{
    EnquiryColumnFitter::Plan plan;
    plan.minimum = 1020;
    plan.ranges = {{QStringLiteral("Stock_Qty"), QString(), true, 900, 0}};
    plan.whenNarrow = {{QStringLiteral("Stock_Qty"), QString(), false, 600, 0}};
    plan.giveWay = {{QStringLiteral("Product_Name"), 3000, 30}, {QStringLiteral("Product_Group_Name"), 3000, 30}};
    SetupList(plan);
    // This list shows no cell tooltips.
    disconnect(fgData, &FlexGrid::mouseMoved, this, nullptr);
}

EnquirySql frmStockQuantities::BuildQuery() const
{
    const modStockPosition::Statement st = modStockPosition::QuantitiesQuery(modSession::SessionCompany());
    EnquirySql out;
    out.AppendValues(st.text, st.values);
    out.ConvertDialect();
    return out;
}

std::vector<EnquiryGrid::Column> frmStockQuantities::FigureColumns() const
{
    using Col = EnquiryGrid;
    const QString qty = QStringLiteral("###,###,##0(");
    const int right = FlexGrid::AlignRightCenter;
    const bool withPicking = picking();
    return {
        Col::MakeColumn("Stock_Qty", "Stock0072", "In Stock", "", qty, right),
        Col::MakeColumn("In_Picking", "Stock0073", "In Picking", "", qty, right, !withPicking),
        Col::MakeColumn("Available_Qty", "Stock0074", "Available", "", qty, right, !withPicking),
        Col::MakeColumn("Qty_On_Order", "Stock0075", "PO o/s", "", qty, right),
        Col::MakeColumn("Potential_Qty", "Stock0076", "Projected", "", qty, right),
    };
}

void frmStockQuantities::AfterLayout()
{
    // Two lines in one merged header cell: the caption and its letter.
    const bool withPicking = picking();
    // The letters follow the picking setting. With it, 10 in stock (A) less 3 in picking (B)
    // leaves 7 available (C), and 4 on order (D) projects 11 (E). Without it, 10 in stock (A) and
    // 4 on order (B) project 14 (C).
    const struct {
        const char *key, *captionKey, *english;
        QString letter;
    } heads[] = {
        {"Stock_Qty", "Stock0072", "In Stock", QStringLiteral("(A)   ")},
        {"In_Picking", "Stock0073", "In Picking", QStringLiteral("(B)   ")},
        {"Available_Qty", "Stock0074", "Available", QStringLiteral("(C = A - B)")},
        {"Qty_On_Order", "Stock0075", "PO o/s", withPicking ? QStringLiteral("(D)   ") : QStringLiteral("(B)   ")},
        {"Potential_Qty", "Stock0076", "Projected", withPicking ? QStringLiteral("(E = C + D)") : QStringLiteral("(C = A + B)")},
    };
    for (const auto& h : heads) {
        const int c = Col(h.key);
        if (c < 0)
            continue;
        const QString caption = Text(h.captionKey, h.english) + u'\n' + h.letter;
        // Each fixed row gets the same text, so that they read as the one merged cell.
        for (int r = 0; r < fgData->fixedRows(); ++r)
            fgData->setTextMatrix(r, c, caption);
    }
}
