// What the two binding sources of the sales order window read into the
// window and write into the order header and the delivery row: the keys,
// the stamps and the values that no control holds (the delivery's invoice
// type among them), and the copy of the delivery just saved when another
// delivery of the order is started.

#include "sales/frmSalesOrders.h"
#include "sales/frmSalesOrdersCommon.h"

#include "controls/binding/DataBindingSource.h"
#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/TDBDate.h"
#include "controls/widgets/ZqLabel.h"
#include "controls/widgets/ZqNumber.h"
#include "core/modCacheLookup.h"
#include "core/modGetRS.h"
#include "core/modLDXAddresses.h"
#include "core/modSession.h"
#include "ledger/clsCalcVAT.h"
#include "platform/ado/Recordset.h"
#include "platform/base/LdxError.h"
#include "platform/base/vbFormat.h"
#include "platform/grid/FlexGrid.h"
#include "services/clsPublic.h"
#include "services/modDatabase.h"
#include "services/modSharedInstances.h"

#include <QLineEdit>
#include <QRadioButton>

using namespace salesform;

namespace {

// The delivery statuses that change what is saved below. Other values of GetOrderStatus_Current
// are written to ORDER_SUB_STATUS as they are.
constexpr int Cancelled = -100, OnHold = 10, Completed = 100;

// Nothing in it: no value, Null or an empty text.
bool blank(const QVariant& v) { return !v.isValid() || modDatabase::IsNull(v) || text(v).isEmpty(); }

// An unknown user gives Null and not 0, because 0 in ORDERED_BY stands for a web order.
QVariant userId()
{
    ado::RecordsetPtr user = modSession::SessionUserRow();
    if (!user || user->BOF() || user->Eof())
        return modDatabase::Null();
    return user->Fields(QStringLiteral("User_Id")).Value();
}

// The value of a column of a cached rowset's current row (Null when none).
QVariant cached(const QString& key, const QString& column)
{
    // Reads whichever row the cached rowset stands on; it neither filters nor moves it.
    ado::RecordsetPtr rs = modCacheLookup::Rows(key);
    if (!rs || rs->BOF() || rs->Eof())
        return modDatabase::Null();
    return rs->Fields(column).Value();
}

// An empty date box is stored as Null, not as an empty text.
QVariant dateOrNull(TDBDate* box)
{
    const QVariant v = box->Value();
    return blank(v) ? modDatabase::Null() : v;
}

} // namespace

// The handlers answer by changing Value through its reference, so they must run directly inside
// the signal, as they do when sender and window share a thread.
void frmSalesOrders::wireBindingSources()
{
    connect(dbsOrder, &DataBindingSource::DataSaveToSource, this, &frmSalesOrders::dbsOrder_DataSaveToSource);
    connect(dbsOrder, &DataBindingSource::DataReadFromSource, this, &frmSalesOrders::dbsOrder_DataReadFromSource);
    connect(dbsOrderSub, &DataBindingSource::DataSaveToSource, this, &frmSalesOrders::dbsOrderSub_DataSaveToSource);
    connect(dbsOrderSub, &DataBindingSource::DataReadFromSource, this, &frmSalesOrders::dbsOrderSub_DataReadFromSource);
}

// Fills the keys that both the header and the delivery row carry, from the window's state and not
// from a control. Field must already be in upper case. True means Value is final and the caller
// stops; false leaves Value untouched. The order number and delivery number must therefore be
// settled before the rows are saved.
bool frmSalesOrders::saveKeyField(const QString& Field, QVariant& Value) const
{
    if (Field == QLatin1String("COMPANY"))
        Value = modSession::SessionCompany();
    else if (Field == QLatin1String("ORDER_NUMBER"))
        Value = OrderNumber();
    else if (Field == QLatin1String("ORDER_SUB_ID"))
        Value = QVariant::fromValue(int16_t(m_save->orderSubId()));
    else
        return false;
    return true;
}

// --- the order header ---------------------------------------------------------------------

void frmSalesOrders::dbsOrder_DataSaveToSource(const QString& DataField, QVariant& Value, bool&)
{
    // Field names are compared in upper case, so the spelling used by the binding does not matter.
    // Fields not named in this method are saved with the value they arrived with.
    const QString field = DataField.toUpper();
    if (saveKeyField(field, Value))
        return;
    // Only a blank date is stamped, so saving an order again keeps its first date.
    if (field == QLatin1String("ORDER_DATE")) {
        if (blank(Value))
            Value = modDatabase::GetServerDateTime();
    } else if (field == QLatin1String("ORDERED_BY")) {
        // 0 is an order taken over the web: kept.
        if (blank(Value))
            Value = userId();
    } else if (field == QLatin1String("BUYER_NAME")) {
        // An external order's buyer need not be one of the customer's
        // buyers: its name stays as it came.
        if (mintEditMode == 0 && !mblnExternalOrder) {
            // A buyer picked in the dropdown wins over the remembered name. If the stored buyer
            // "Smith" is no longer active, the dropdown is empty and "Smith" is written back; once
            // "Jones" is picked, "Jones" is saved. If both are empty, the name is saved empty.
            const QString chosen = zqddBuyer->Text();
            const QString unlisted = m_customer->unlistedBuyer();
            Value = chosen.isEmpty() && !unlisted.isEmpty() ? unlisted : chosen;
        }
    }
}

// Passes header values on to places the binding does not reach: m_save, the summary captions, the
// option buttons and m_customer. Value itself is not changed. The reason tells a new row from a
// stored one, and blank values are treated differently for each.
void frmSalesOrders::dbsOrder_DataReadFromSource(const QString& DataField, QVariant& Value, int RetrieveDataReason)
{
    const QString field = DataField.toUpper();
    if (field == QLatin1String("ORDER_NUMBER")) {
        // A new header row has no number yet: it takes none away.
        if (RetrieveDataReason == RDR_DisplayData)
            m_save->setOrderNumber(text(Value).trimmed());
    } else if (field == QLatin1String("ORDER_DATE")) {
        // A new order shows the date and the user its save will write.
        const bool fresh = blank(Value) && RetrieveDataReason == RDR_AddNewData;
        // A stored order without a date leaves the caption as it is; only a new row shows the
        // server's current time instead.
        if (blank(Value) && !fresh)
            return;
        // Without the shared object a fixed day-first format is used, so the caption is filled
        // either way.
        const clsPublic* pub = GetSharedPublic();
        const QString format = pub ? pub->GetShortDateFormat(sdfWithoutCentury) : QStringLiteral("dd/mm/yy");
        lblSmryOrderDate->setCaption(vbFormat(fresh ? QVariant(modDatabase::GetServerDateTime()) : Value, format));
    } else if (field == QLatin1String("ORDERED_BY")) {
        const QVariant by = blank(Value) && RetrieveDataReason == RDR_AddNewData ? userId() : Value;
        // This test must come before the conversion to a number: NullToLong turns Null into 0, and
        // an order without a user would then show as "Web".
        if (blank(by))
            return;
        const qlonglong user = modDatabase::NullToLong(by);
        if (user == 0) {
            lblSmryOrderedBy->setCaption(QStringLiteral("Web"));
            return;
        }
        ado::RecordsetPtr users = modCacheLookup::Rows(QStringLiteral("Users"));
        // A user id that is not in the cached rows leaves the caption unchanged.
        users->setFilter(modCacheLookup::Criterion(QStringLiteral("USER_ID"), QVariant::fromValue(user)));
        if (!users->Eof())
            lblSmryOrderedBy->setCaption(text(users->Fields(QStringLiteral("QLA_USER_ID")).Value()).trimmed());
    } else if (field == QLatin1String("PO_REF")) {
        // A new order starts on the reference option although its text is still empty; for a
        // stored order the text decides, and empty text selects the blank option.
        if (RetrieveDataReason == RDR_AddNewData) {
            optPOReference->setChecked(true);
            optPORefBlank->setChecked(false);
        } else if (!text(Value).isEmpty()) {
            optPOReference->setChecked(true);
        } else {
            optPORefBlank->setChecked(true);
        }
    } else if (field == QLatin1String("BUYER_NAME")) {
        const QString name = text(Value).trimmed();
        // Cleared before any early return, so that a name remembered from the order shown before
        // cannot be saved into this one. It is set again below only if this order's buyer cannot
        // be chosen in the list.
        m_customer->setUnlistedBuyer(QString());
        if (mintEditMode != 0 || name.isEmpty())
            return;
        // The account of the row being read: the customer dropdown may not
        // show it yet.
        ado::RecordsetPtr order = dbsOrder->Recordset();
        const QString account = order ? text(order->Fields(QStringLiteral("Account")).Value()).trimmed() : QString();
        ado::RecordsetPtr buyers = modCacheLookup::Rows(QStringLiteral("Buyers"));
        // Buyers of different customers can share a name, so the account is part of the search.
        buyers->setFilter(modCacheLookup::Criterion(QStringLiteral("Buyer_name"), name) + QStringLiteral(" AND ")
                          + modCacheLookup::Criterion(QStringLiteral("account"), account));
        // The list holds active buyers only: a stored buyer that is inactive
        // or gone is kept by name until the user picks another.
        if (!buyers->Eof() && modDatabase::NullToLong(buyers->Fields(QStringLiteral("Status")).Value()) == 1)
            zqddBuyer->setBoundValue(buyers->Fields(QStringLiteral("Buyer_id")).Value());
        else
            m_customer->setUnlistedBuyer(name);
    }
}

// --- the delivery ------------------------------------------------------------------------------

void frmSalesOrders::dbsOrderSub_DataSaveToSource(const QString& DataField, QVariant& Value, bool&)
{
    // Works like the header's save handler, but most values here come from window state or are
    // calculated at this moment, replacing what the binding supplied.
    const QString field = DataField.toUpper();
    if (saveKeyField(field, Value))
        return;
    // A lambda, so the status is worked out only for the fields that depend on it.
    const auto status = [this] { return GetOrderStatus_Current(); };
    if (field == QLatin1String("COUNTRY_CODE")) {
        // The country of the address last chosen on the delivery page, not something read out of
        // the address text.
        Value = m_customer->deliveryCountry();
    } else if (field == QLatin1String("CURRENCY")) {
        Value = cached(QStringLiteral("QLA_COMPANY"), QStringLiteral("QLA_CO_CURRENCY"));
    } else if (field == QLatin1String("INVOICE_TYPE")) {
        // Worked out afresh for the save from the VAT total, the countries and the order lines, so
        // these must be up to date by then.
        Value = int32_t(GetInvoiceType());
    } else if (field == QLatin1String("INVOICE_NUMBER")) {
        // No number yet is Null, so that numbered deliveries stay unique.
        Value = InvoiceNumber().isEmpty() ? modDatabase::Null() : QVariant(InvoiceNumber());
    } else if (field == QLatin1String("INVOICE_DATE")) {
        // Before completion the value passes through unchanged, which keeps the Null that a new
        // delivery starts with.
        if (status() == Completed)
            Value = modDatabase::GetServerDateTime();
    } else if (field == QLatin1String("DUE_DATE")) {
        // Due date and payment terms have been held in m_save since the row was read; this writes
        // them back.
        Value = m_save->dueDate();
    } else if (field == QLatin1String("PAYMENT_TERMS")) {
        Value = m_save->paymentTermsText();
    } else if (field == QLatin1String("ORDER_SUB_STATUS")) {
        Value = int32_t(status());
    } else if (field == QLatin1String("FREIGHT_VAT_RATE")) {
        // Without a VAT calculation, both the freight rate and the freight amount are saved as
        // zero.
        Value = CalcVAT ? CalcVAT->FreightRate() : 0.0f;
    } else if (field == QLatin1String("FREIGHT_VAT_AMOUNT")) {
        Value = QVariant::fromValue(CalcVAT ? CalcVAT->FreightAmount() : Money());
    } else if (field == QLatin1String("HOLD_REVIEW_DATE")) {
        // The review date belongs to the on-hold status alone: saving with another status clears
        // it, even if the date box still holds a value.
        Value = status() == OnHold ? dateOrNull(c1dReviewDate) : modDatabase::Null();
    } else if (field == QLatin1String("DESPATCH_DATE")) {
        // A cancelled delivery loses its despatch date; in other statuses the box decides, and an
        // empty box gives Null.
        Value = status() == Cancelled ? modDatabase::Null() : dateOrNull(c1dDespatchDate);
    } else if (field == QLatin1String("CANCELLED_BY")) {
        // In other statuses the stored user is left as it is, and CANCELLED_AT follows the same
        // rule.
        if (status() == Cancelled)
            Value = userId();
    } else if (field == QLatin1String("CANCELLED_AT")) {
        if (status() == Cancelled)
            Value = modDatabase::GetServerDateTime();
    }
}

void frmSalesOrders::dbsOrderSub_DataReadFromSource(const QString& DataField, QVariant& Value, int RetrieveDataReason)
{
    const QString field = DataField.toUpper();
    // The copy runs first so that the branches below pick up the new delivery's values. If
    // delivery 2 was just saved, ORDER_SUB_ID becomes 3 here and m_save then holds 3. Without a
    // previous row, a new delivery keeps the values it arrived with.
    if (RetrieveDataReason == RDR_AddNewData && mrsPrevOrderSub && !mrsPrevOrderSub->BOF() && !mrsPrevOrderSub->Eof())
        copyPreviousDelivery(DataField, Value);
    if (field == QLatin1String("ORDER_SUB_ID")) {
        // A blank id leaves the number already held in m_save.
        if (!blank(Value))
            m_save->setOrderSubId(int(modDatabase::NullToLong(Value)));
    } else if (field == QLatin1String("INVOICE_NUMBER")) {
        m_save->setInvoiceNumber(text(Value).trimmed());
    } else if (field == QLatin1String("DUE_DATE")) {
        m_save->setDueDate(Value);
    } else if (field == QLatin1String("PAYMENT_TERMS")) {
        m_save->setPaymentTermsText(Value);
    }
}

// Supplies one column of a new delivery. The caller has checked that mrsPrevOrderSub is on a row.
// Number, status, dates and invoice or cancellation details start afresh; other columns are taken
// over from the delivery before.
void frmSalesOrders::copyPreviousDelivery(const QString& DataField, QVariant& Value)
{
    const QString field = DataField.toUpper();
    if (field == QLatin1String("ORDER_SUB_ID")) {
        // Counts on from the number in m_save, which the caller then raises to this result. The
        // column must be asked for once per new row: a second time would turn 3 into 4.
        Value = QVariant::fromValue(int16_t(m_save->orderSubId() + 1));
    } else if (field == QLatin1String("ORDER_SUB_STATUS")) {
        Value = int32_t(0);
    } else if (field == QLatin1String("DESPATCH_DATE") || field == QLatin1String("HOLD_REVIEW_DATE")
               || field == QLatin1String("INVOICE_NUMBER")
               // The new delivery is neither invoiced nor cancelled.
               || field == QLatin1String("INVOICE_DATE") || field == QLatin1String("CANCELLED_BY")
               || field == QLatin1String("CANCELLED_AT")) {
        Value = modDatabase::Null();
    } else {
        // A column the previous row does not have keeps its incoming value, and the return also
        // skips the write to the new row.
        const int i = mrsPrevOrderSub->Fields().indexOf(DataField);
        if (i < 0)
            return;
        Value = mrsPrevOrderSub->Fields(i).Value();
    }
    // The new row holds the copy too, for the columns no control shows.
    if (ado::RecordsetPtr rs = dbsOrderSub->Recordset(); rs && rs->EditMode() == ado::adEditAdd)
        rs->Fields(DataField).setValue(Value);
}

// --- the invoice type ------------------------------------------------------------------------------

int frmSalesOrders::GetInvoiceType()
{
    // Goes from the general case to the special one, each return assuming that the tests above it
    // failed. With home IE, delivery FR, no VAT, a customer VAT number starting with FR and goods
    // lines only, the result is 6; the same order delivered to US gives 3. Changing the order of
    // the tests changes the results.
    const QString home = text(controlRow()->Fields(QStringLiteral("Country_Code")).Value()).trimmed();
    const QString delivery = m_customer->deliveryCountry().trimmed();
    const QVariant vat = zqnoVAT->Value();
    const bool homeEC = modLDX::IsECCountry(home);
    // Charged VAT or a delivery at home settles the type without looking at the lines. The null
    // test comes first, so an empty VAT box is not converted and counts as no VAT.
    if ((!vat.isNull() && Money::fromVariant(vat) > Money()) || delivery == home)
        return homeEC ? 1 : 4;
    if (!homeEC)
        return 5;
    if (!modLDX::IsECCountry(delivery))
        return 3;
    const QString vatNo = txtCustVATRegNo->text();
    // Both countries are in the EC from here on. A missing VAT number, or one whose first two
    // characters are the home country code, gives the same type as a home sale. The comparison
    // needs a two-letter home code in the same capitals as the number.
    if (vatNo.isEmpty() || vatNo.left(2) == home)
        return 1;
    bool goods = false, services = false;
    // Skips the heading rows and stops before the filler row, which is no order line. The
    // conditional picks which flag is set to true: "1" marks a service, and any other text, even
    // an empty one, counts as goods.
    for (int r = fgProductsOrdered->fixedRows(); r < fillerRow(); ++r)
        (m_lines->text(r, QStringLiteral("Is_Service")) == QLatin1String("1") ? services : goods) = true;
    if (goods && services)
        return 2;
    // Mixed lines have already returned 2. Goods alone give 6; services alone give 7, and so does
    // an order without lines, as neither flag is set.
    return goods ? 6 : 7;
}
