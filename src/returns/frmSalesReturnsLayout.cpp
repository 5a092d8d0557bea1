// The returns window's language captions, summary strip, window caption,
// layout and what its binding source reads and writes.

#include "returns/frmSalesReturns.h"
#include "returns/clsSalesReturnLines.h"
#include "returns/frmSalesReturnsCommon.h"

#include "controls/binding/DataBindingSource.h"
#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/TasksSideBar.h"
#include "controls/widgets/ZqFormHeader.h"
#include "controls/widgets/ZqFrame.h"
#include "controls/widgets/ZqFrameEx.h"
#include "controls/widgets/ZqLabel.h"
#include "controls/widgets/ZqLine.h"
#include "controls/widgets/ZqText.h"
#include "core/modAppPublic.h"
#include "core/modGetRS.h"
#include "core/modLDXAddresses.h"
#include "core/modSession.h"
#include "ledger/clsCalcVAT.h"
#include "platform/base/vbFormat.h"
#include "platform/grid/FlexGrid.h"
#include "services/clsPublic.h"
#include "services/modSharedInstances.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>

using namespace returnsform;

namespace {

// Sets the texts and the geometry of the returns window and exchanges values with its binding
// source. Customer and address changes pass through UpdateSummaryAndCaption, which flattens them
// to single-line labels and rebuilds the window title. Form_Resize works in twips, converts to
// pixels when it sizes things, and places controls in a fixed order because later ones are
// measured from earlier ones. On reading, the binding handler keeps the return number in
// mstrReturnNumber, which the title and the saving handler then use; on saving, values held
// elsewhere are put into the record.
QString labelText(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String(", "));
    // An ampersand in a caption would mark a shortcut letter, so "A & B" is passed as "A && B" to
    // show the character itself.
    text.replace(u'&', QLatin1String("&&"));
    return text;
}

// Invalid values and database nulls are sorted out before the value is turned into text.
bool blank(const QVariant& v) { return !v.isValid() || modDatabase::IsNull(v) || text(v).isEmpty(); }

// A column of the session user's row (Null when none).
QVariant userColumn(const char* column)
{
    // Both a missing recordset and one without a current row give Null, so callers can store the
    // result without a check of their own.
    ado::RecordsetPtr user = modSession::SessionUserRow();
    if (!user || user->BOF() || user->Eof())
        return modDatabase::Null();
    return user->Fields(QString::fromLatin1(column)).Value();
}

int tw(int pixels) { return Twips::fromPixelsX(pixels); }

} // namespace

// --- captions ------------------------------------------------------------------------

void frmSalesReturns::SetCaptions()
{
    trace(QStringLiteral(": SC"));
    const QString returns = lgs(QStringLiteral("LitReturns"), QStringLiteral("Returns"));
    // This title lasts until UpdateSummaryAndCaption first replaces it with one that names the
    // customer.
    setWindowTitle(returns + QStringLiteral(" - ") + lgs(QStringLiteral("LitNew"), QStringLiteral("New")));
    LDXFormHeader->setCaptionLeft(returns);
    // Two captions in the order of the list built by PopulateCustomers; its third column is hidden
    // and gets none.
    zqddCustomer->setColumnCaptions(lgs(QStringLiteral("LitAccountNameSubledger"), QStringLiteral("Account Name")) + u';'
                                    + lgs(QStringLiteral("LitAccount"), QStringLiteral("Account")));
    cmdBack->setText(lgs(QStringLiteral("cmdBack"), QStringLiteral("< &Back")));
    cmdNext->setText(lgs(QStringLiteral("cmdNext"), QStringLiteral("&Next >")));
    cmdAddToReturn->setText(lgs(QStringLiteral("ReturnCmd0001"), QStringLiteral("Add to Return")));
    cmdOrders->setText(lgs(QStringLiteral("ReturnCmd0002"), QStringLiteral("View Orders"), tsEllipsis));
    cmdReport->setText(lgs(QStringLiteral("cmdViewDocs"), QStringLiteral("View Documents"), tsEllipsis));
    zqtxtProduct->setDefaultText(
        lgs(QStringLiteral("Order0026"), QStringLiteral("Type here to find a Product by Code or Description")));
    cmdCancel->setText(mlngEditMode == 0 ? lgs(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"))
                                         : lgs(QStringLiteral("cmdClose"), QStringLiteral("Close")));
    // Runs after the texts are set, since the size hint depends on them. Buttons only grow: one 80
    // pixels wide with a hint of 90 becomes 106, while with a hint of 50 it stays at 80.
    for (QPushButton* b : {cmdNext, cmdBack, cmdCancel, cmdReport, cmdOrders, cmdAddToReturn})
        b->resize(std::max(b->width(), b->sizeHint().width() + 16), b->height());

    // With a home country outside the EC the label reads Tax, and the VAT registration box
    // disappears together with the label hidden beside it.
    if (!modLDX::IsECCountry(modLDX::GetHomeCountryCode())) {
        zlblInfo(30)->setCaption(lgs(QStringLiteral("LitTax"), QStringLiteral("Tax"), tsColon));
        zlblInfo(15)->hide();
        txtCustVATRegNo->hide();
    }
}

// --- summary strip and caption ----------------------------------------------------------

void frmSalesReturns::UpdateSummaryAndCaption()
{
    trace(QStringLiteral(": USC"));
    const QString customer = zqddCustomer->Text();
    lblSmryCustomer->setCaption(labelText(customer));
    lblSmryOrder->setCaption(mstrOrderNo);
    lblSmryCustInvoiceAddress->setCaption(labelText(crlfText(txtInvoiceAddress)));
    lblSmryCustDelivAddress->setCaption(labelText(crlfText(txtDeliveryAddress)));
    QString caption = lgs(QStringLiteral("LitReturns"), QStringLiteral("Returns"));
    // The title takes the customer text as it is, without the doubled ampersands of the labels.
    // Empty parts are left out, giving "Returns - Customer, 123" or just "Returns".
    if (!customer.isEmpty())
        caption += QStringLiteral(" - ") + customer;
    if (!mstrReturnNumber.isEmpty())
        caption += QStringLiteral(", ") + mstrReturnNumber;
    setWindowTitle(caption);
}

// --- layout -----------------------------------------------------------------------------

void frmSalesReturns::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Resize events that come while either pointer is still null are passed over, because
    // Form_Resize uses both without a check.
    if (tasksSideBar && fraxReturn)
        Form_Resize();
}

void frmSalesReturns::Form_Resize()
{
    // The layout is left untouched when the window is minimised or too small to hold it. A side
    // bar of 200 pixels, for example, needs a window at least 400 wide.
    if (frameWindow()->isMinimized() || 2 * tasksSideBar->width() > width()
        || LDXFormHeader->height() + 2 * zqfraSummary->height() > height())
        return;
    LDXFormHeader->setGeometry(0, 0, width(), LDXFormHeader->height());
    tasksSideBar->setGeometry(0, LDXFormHeader->height(), tasksSideBar->width(), height() - LDXFormHeader->height());
    fraxReturn->move(tasksSideBar->width(), LDXFormHeader->height());

    // The space right of and below the frame's corner, so the frame must have been moved before
    // this is worked out.
    const int W = tw(width()) - tw(fraxReturn->x());
    const int H = tw(height()) - tw(fraxReturn->y());
    // Controls are placed as if at least 12150 by 8415 twips were there, which is 810 by 561
    // pixels at 15 twips each. In a smaller window they keep their distances instead of
    // overlapping.
    const int Wc = std::max(W, 12150), Hc = std::max(H, 8415);
    const int gapX = int(modAppPublic::GetGapX()), gapY = int(modAppPublic::GetGapY());
    zqlnHeaderSep->resize(Twips::toPixelsX(Wc), zqlnHeaderSep->height());
    zqlnFooterSep->resize(Twips::toPixelsX(Wc), zqlnFooterSep->height());

    using modAppPublic::PositionControl;
    // The order counts: Back is placed from the new position of Next, Cancel from that of Back,
    // and Orders from that of Report.
    PositionControl(cmdNext, -1, -1, Wc, Hc, true, true, true, true);
    PositionControl(cmdBack, -1, -1, tw(cmdNext->x()), Hc, true, true, true, true);
    PositionControl(cmdCancel, -1, -1, tw(cmdBack->x()) - gapX, Hc, true, true, true, true);
    PositionControl(cmdReport, 0, -1, -1, Hc, true, true, true, true);
    PositionControl(cmdOrders, tw(cmdReport->x()) + tw(cmdReport->width()) + gapX, -1, -1, Hc, true, true, true, true);
    // Sits one gap above the buttons, so it can only be moved once Next has its final height in
    // the window.
    zqlnFooterSep->move(zqlnFooterSep->x(), Twips::toPixelsY(tw(cmdNext->y()) - gapY));

    // The frame gets the real space, not the minimum used above, so what does not fit is cut off
    // at its edge.
    fraxReturn->resize(Twips::toPixelsX(W), Twips::toPixelsY(H));
}

namespace {

// The grid of a products frame: the frame's height minus the grid's top minus 60 twips.
void fitGrid(QWidget* frame, QWidget* grid)
{
    // A frame 6000 twips high with the grid at 900 gives a grid of 5040. A negative result, from a
    // very low frame, becomes a height of 0 below.
    const int h = Twips::fromPixelsY(frame->height()) - Twips::fromPixelsY(grid->y()) - 60;
    grid->resize(frame->width() - grid->x(), std::max(0, Twips::toPixelsY(h)));
}

} // namespace

void frmSalesReturns::fraxProductsAvail_Resize() { fitGrid(fraxProductsAvail, fgProductsAvail); }

void frmSalesReturns::fraxProductsInc_Resize() { fitGrid(fraxProductsInc, fgProductsReturned); }

// --- the binding source --------------------------------------------------------------------

void frmSalesReturns::dbsReturn_DataReadFromSource(const QString& DataField, QVariant& Value, int)
{
    const QString field = DataField.toUpper();
    if (field == QLatin1String("RETURN_NUMBER")) {
        // Once this is filled, zqddCustomer_Click no longer loads or enables the delivery lists.
        mstrReturnNumber = text(Value).trimmed();
    } else if (field == QLatin1String("RETURN_DATE")) {
        // An empty date leaves the label with the text it already has.
        if (blank(Value))
            return;
        const clsPublic* pub = GetSharedPublic();
        // The user's short date format applies where the shared object exists, otherwise dd/mm/yy.
        lblSmryReturnDate->setCaption(vbFormat(Value, pub ? pub->GetShortDateFormat() : QStringLiteral("dd/mm/yy")));
    } else if (field == QLatin1String("RETURNED_BY")) {
        if (blank(Value))
            return;
        ado::RecordsetPtr users = modGetRS::GetRS(QStringLiteral("Users"));
        // The record stores a numeric user id, and the label shows the matching QLA_USER_ID. If no
        // user matches, the label is not changed.
        users->setFilter(modCacheLookup::Criterion(QStringLiteral("USER_ID"), QVariant::fromValue(modDatabase::NullToLong(Value))));
        if (!users->Eof())
            lblSmryReturnedBy->setCaption(text(users->Fields(QStringLiteral("QLA_USER_ID")).Value()).trimmed());
    }
}

void frmSalesReturns::dbsReturn_DataSaveToSource(const QString& DataField, QVariant& Value, bool&)
{
    // Only the fields named below are overwritten; any other field keeps the value it came with.
    // The freight VAT rate and amount are saved as zero when there is no CalcVAT object.
    const QString field = DataField.toUpper();
    if (field == QLatin1String("COMPANY"))
        Value = userColumn("Company");
    else if (field == QLatin1String("RETURN_NUMBER"))
        Value = mstrReturnNumber;
    else if (field == QLatin1String("RETURN_DATE"))
        Value = modDatabase::GetServerDateTime();
    else if (field == QLatin1String("RETURNED_BY"))
        Value = userColumn("User_Id");
    else if (field == QLatin1String("CURRENCY"))
        Value = m_lines->currency();
    else if (field == QLatin1String("INVOICE_TYPE"))
        Value = int16_t(m_lines->invoiceType());
    else if (field == QLatin1String("FREIGHT_VAT_RATE"))
        Value = CalcVAT ? CalcVAT->FreightRate() : 0.0f;
    else if (field == QLatin1String("FREIGHT_VAT_AMOUNT"))
        Value = QVariant::fromValue(CalcVAT ? CalcVAT->FreightAmount() : Money());
}
