// The purchase order window's product entry: the order kind and what it
// makes of the pages, the product list, the quick find over the lines and
// the freight box.

#include "purchasing/clsPurchOrderProducts.h"
#include "purchasing/frmPurchOrders.h"
#include "purchasing/frmPurchOrdersCommon.h"

#include "purchasing/clsPurchOrderLines.h"

#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/ZqLabel.h"
#include "controls/widgets/ZqNumber.h"
#include "controls/widgets/ZqText.h"
#include "core/modAppPublic.h"
#include "platform/grid/FlexGrid.h"
#include "services/clsLanguage.h"
#include "services/modDatabase.h"
#include "shell/modActionGuard.h"

#include <QCheckBox>
#include <QEvent>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

using purchform::lgs;

namespace {

// Passes on the focus leaving a control or one of its parts.
class LeaveWatch : public QObject {
public:
    // The callback runs inside the event filter, before the watched widget has handled the event
    // itself.
    explicit LeaveWatch(std::function<void()> left) : m_left(std::move(left)) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut)
            m_left();
        // False lets the event go on to the widget, so watching the focus does not change how the
        // control behaves.
        return false;
    }

private:
    std::function<void()> m_left;
};

} // namespace

clsPurchOrderProducts::clsPurchOrderProducts(frmPurchOrders& form) : m_form(form) {}

clsPurchOrderProducts::~clsPurchOrderProducts() = default;

void clsPurchOrderProducts::WireProducts()
{
    // The lambdas copy this pointer, so they do not depend on the local variable once WireProducts
    // has returned. The form is also the context of each connection, which ends with it; the
    // handlers use this object too, so it must live as long as they can fire.
    frmPurchOrders* f = &m_form;
    auto guarded = [f](const char* name, const std::function<void()>& body) { modActionGuard::Run(*f, name, body); };
    QObject::connect(f->zqddProduct, &ZqDropdown::Click, f,
                     [this, guarded](int) { guarded("zqddProduct_Click", [this] { zqddProduct_Click(); }); });
    QObject::connect(f->zqtxtProduct, &ZqText::Change, f,
                     [this, guarded] { guarded("zqtxtProduct_Change", [this] { zqtxtProduct_Change(); }); });
    // The key arrives by reference but is copied first: the handler only reads it, and the control
    // gets it back unchanged.
    QObject::connect(f->zqnoFreightCost, &ZqNumber::KeyDown, f, [this, guarded](int& key, int&) {
        const int code = key;
        guarded("zqnoFreightCost_KeyDown", [this, code] { zqnoFreightCost_KeyDown(code); });
    });
    // Held in a member because installing an event filter does not pass ownership; a local watch
    // would be gone when this method returns.
    m_freightWatch = std::make_unique<LeaveWatch>(
        [this, guarded] { guarded("zqnoFreightCost_Validate", [this] { zqnoFreightCost_Validate(); }); });
    // Qt sends FocusOut to the widget that had the focus, not to its parent, so the watch sits on
    // the inner widgets. Parts created after this call are not watched.
    for (QWidget* w : f->zqnoFreightCost->findChildren<QWidget*>())
        w->installEventFilter(m_freightWatch.get());
}

// --- the order kind -----------------------------------------------------------------------

void clsPurchOrderProducts::ApplyNonStockMode()
{
    // The first half sets the mode and the summary caption for any order; the second half resets
    // the entry row and runs only while the order can still be entered.
    frmPurchOrders& f = m_form;
    const bool nonStock = f.chkNonStock->isChecked(), ownUse = f.chkOwnUse->isChecked();
    if (nonStock || ownUse) {
        mlngNonStock = 1;
        for (QWidget* w : std::initializer_list<QWidget*>{f.lblTotalValue, f.zqnoOrdered, f.zqnoReceived, f.lblFreight,
                                                          f.zqnoFreightCost})
            w->hide();
        // With both boxes ticked the caption names the non-stock order, as nonStock is tested
        // first.
        f.lblSmryWarehouse->setCaption(lgs("LitNonApplicable", "N/A") + QStringLiteral(" - ")
                                       + (nonStock ? lgs("POrder0021", "Non-Stock Order") : lgs("POrder0022", "For Own Use")));
    } else {
        mlngNonStock = 0;
        f.lblSmryWarehouse->setCaption(f.zqddWarehouse->Text());
    }
    // In edit mode 1, or with a status other than 0, the product, reference and warehouse already
    // shown must stay as they are.
    if (f.EditMode() == 1 || f.PurchOrderStatus() != 0)
        return;
    if (f.Lines().LineCount() == 0)
        f.SetupLinesGrid();
    // The entry is emptied because a product picked under one kind has no place under the other.
    f.zqddProduct->setListIndex(-1);
    f.txtOrigRef->clear();
    const bool stock = mlngNonStock == 0;
    if (!stock)
        f.zqddWarehouse->setBoundValue(QVariant());
    modAppPublic::EnableControl(f.zqddWarehouse, stock, false);
    // A stock order takes its product from the list, which then opens the two text boxes; the
    // other kinds leave the list shut and have the boxes open at once.
    f.zqddProduct->setEnabledFlag(stock);
    modAppPublic::EnableControl(f.txtOrigRef, !stock, false);
    modAppPublic::EnableControl(f.txtDescription, !stock, false);
    f.cmdAdd->setEnabled(false);
}

// --- the entry row ---------------------------------------------------------------------------

void clsPurchOrderProducts::zqddProduct_Click()
{
    // Losing the choice counts as well: an index below 0 empties and shuts both boxes, so no text
    // of the former product is left to be added.
    frmPurchOrders& f = m_form;
    const bool chosen = f.zqddProduct->ListIndex() >= 0;
    f.cmdAdd->setEnabled(chosen);
    modAppPublic::EnableControl(f.txtOrigRef, chosen, false);
    modAppPublic::EnableControl(f.txtDescription, chosen, false);
    f.txtOrigRef->setText(chosen ? modDatabase::NullToString(f.zqddProduct->ColValue(QStringLiteral("Orig_Ref"))) : QString());
    f.txtDescription->setText(chosen ? modDatabase::NullToString(f.zqddProduct->ColValue(QStringLiteral("Product_Name")))
                                     : QString());
}

// Returns the row of the best match or -1. A whole match on the product code comes first: with
// AB10 on the first line and AB1 on the second, typing AB1 finds the second line, which a search
// for partial matches alone would miss.
int clsPurchOrderProducts::FindLine(const FlexGrid& Grid, const QString& Text)
{
    const int code = Grid.colIndex(QStringLiteral("Product_Code"));
    if (code >= 0) {
        const int whole = Grid.findRow(Text, Grid.fixedRows(), code, false, true);
        if (whole >= 0)
            return whole;
    }
    // The order of the keys is their rank: a partial hit on a code beats one on a name, even if
    // the name stands in a higher row. A column the grid lacks is passed over.
    for (const char* key : {"Product_Code", "Supplier_Code", "Product_Name"}) {
        const int col = Grid.colIndex(QString::fromLatin1(key));
        if (col < 0)
            continue;
        const int found = Grid.findRow(Text, Grid.fixedRows(), col, false, false);
        if (found >= 0)
            return found;
    }
    return -1;
}

void clsPurchOrderProducts::zqtxtProduct_Change()
{
    const QString text = m_form.zqtxtProduct->Text();
    if (text.isEmpty())
        return;
    FlexGrid& g = *m_form.fgOrderLines;
    const int row = FindLine(g, text);
    if (row < 0) {
        // No match leaves no current line, so that an earlier hit is not taken for the result of
        // the new text.
        g.selectionModel()->clearCurrentIndex();
        return;
    }
    g.setRow(row);
    // The current column can be below 0 when no cell is current; column 0 is shown then.
    if (!g.rowIsVisible(row))
        g.showCell(row, std::max(g.col(), 0));
}

// --- freight --------------------------------------------------------------------------------

void clsPurchOrderProducts::zqnoFreightCost_KeyDown(int KeyCode)
{
    // Return counts both as character code 13 and as Qt's own key values, which are different
    // numbers.
    if (KeyCode == 13 || KeyCode == Qt::Key_Return || KeyCode == Qt::Key_Enter)
        m_form.RecalcTotals();
}

// Runs when the focus leaves any watched part of the box, so a cost typed without Enter still
// reaches the totals.
void clsPurchOrderProducts::zqnoFreightCost_Validate()
{
    if (!m_form.zqnoFreightCost->ReadOnly())
        m_form.RecalcTotals();
}
