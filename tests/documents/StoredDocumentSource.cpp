/*
 * Loads a sales order, a return or a purchase order from the database and presents it the way an
 * open document window would. A factory method opens the recordsets, raises if the document is
 * missing, and copies single fields into members for the simple reads. The form name set there
 * then steers the later methods, which use it to tell the three kinds apart. AddTables finally
 * hands the rows to a report, together with the control, product and letterhead tables.
 */
#include "StoredDocumentSource.h"

#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "documents/modLDXReports.h"
#include "core/modSession.h"
#include "ledger/clsCalcVAT.h"
#include "platform/ado/Command.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/base/LdxError.h"

#include <QVariantList>

namespace {

// Editable, as the window holds it.
ado::RecordsetPtr open(const QString& sql, const QVariantList& values)
{
    auto rs = std::make_shared<ado::Recordset>();
    ado::Command command(modDatabase::GetSharedConnection(), sql);
    // The values are bound by position, so their order must be that of the question marks in the
    // SQL.
    for (const QVariant& value : values)
        command.Parameters().Append(ado::Command::CreateParameter({}, ado::adVariant, ado::adParamInput, 0, value));
    rs->Open(command, ado::adOpenStatic, ado::adLockBatchOptimistic);
    return rs;
}

// For rows a document cannot do without: no match raises an error that starts with what. On
// success the recordset stands on its first row, which text() and number() rely on.
ado::RecordsetPtr openRow(const QString& sql, const QVariantList& values, const QString& what)
{
    ado::RecordsetPtr rs = open(sql, values);
    if (rs->RecordCount() == 0)
        throw LdxError(LdxError::GeneralError, QStringLiteral("StoredDocumentSource"), what + QStringLiteral(" is not stored."));
    rs->MoveFirst();
    return rs;
}

QString text(ado::Recordset& rs, const char* field)
{
    return modDatabase::NullToString(rs.Fields(QLatin1String(field)).Value());
}

int number(ado::Recordset& rs, const char* field) { return modDatabase::NullToLong(rs.Fields(QLatin1String(field)).Value()); }

} // namespace

// The header and the order part must both exist, and the VAT refresh must succeed; an order part
// without lines is accepted. The company comes from the session, so a session has to be open.
std::unique_ptr<StoredDocumentSource> StoredDocumentSource::SalesOrder(const QString& orderNumber, int orderSubId)
{
    std::unique_ptr<StoredDocumentSource> s(new StoredDocumentSource);
    s->m_name = QStringLiteral("frmSalesOrders");
    s->m_company = modSession::SessionCompany();
    const QString own = modDatabase::OwnSchema();
    const QVariantList order{s->m_company, orderNumber};
    const QVariantList sub{s->m_company, orderNumber, orderSubId};
    // Used for both lookups, so a missing header and a missing part give the same message: number
    // 2500012 with part 3 gives "Order 2500012-3 is not stored."
    const QString what = QStringLiteral("Order %1-%2").arg(orderNumber).arg(orderSubId);
    s->m_header = openRow(QStringLiteral("Select * From ") + own + QStringLiteral(".Orders Where Company = ? And Order_Number = ?"),
                          order, what);
    s->m_sub = openRow(QStringLiteral("Select * From ") + own
                           + QStringLiteral(".Order_Sub Where Company = ? And Order_Number = ? And Order_Sub_Id = ?"),
                       sub, what);
    s->m_lines = open(QStringLiteral("Select * From ") + own
                          + QStringLiteral(".Order_Sub_Lines Where Company = ? And Order_Number = ? And Order_Sub_Id = ?"),
                      sub);
    // The Select has no Order By, so the order of the lines rests on this sort.
    s->m_lines->setSort(QStringLiteral("Order_Line_Id"));
    clsCalcVAT vat;
    // The part number is narrowed to 16 bits here, so it must not exceed 32767.
    if (!vat.RefreshData(clsCalcVAT::VATOrderSub, ado::adLockBatchOptimistic, s->m_company, orderNumber,
                         int16_t(orderSubId), QString()))
        throw LdxError(LdxError::GeneralError, QStringLiteral("StoredDocumentSource"), QStringLiteral("No VAT rows."));
    // The calculator is a local object; the clone is what the document keeps after it is gone.
    s->m_vat = vat.Clone();
    s->m_orderNumber = orderNumber;
    s->m_orderSubId = orderSubId;
    // Trimmed so that a number stored as blanks counts as no invoice number.
    s->m_invoiceNumber = text(*s->m_sub, "Invoice_Number").trimmed();
    s->m_status = number(*s->m_sub, "Order_Sub_Status");
    s->m_external = !text(*s->m_header, "Ext_Order_Number").isEmpty();
    s->m_language = number(*s->m_header, "Language_Id");
    s->m_invoiceAddress = text(*s->m_header, "Invoice_Address");
    // Taken from the order part, unlike the invoice address, so two parts of one order can have
    // different delivery addresses.
    s->m_deliveryAddress = text(*s->m_sub, "Delivery_Address");
    s->m_buyerEmail = text(*s->m_header, "Email");
    s->loadCustomer(text(*s->m_header, "Account"));
    return s;
}

// A return has no part, so m_sub stays null and both addresses come from the header. Status and
// language are not set here.
std::unique_ptr<StoredDocumentSource> StoredDocumentSource::SalesReturn(const QString& returnNumber)
{
    std::unique_ptr<StoredDocumentSource> s(new StoredDocumentSource);
    s->m_name = QStringLiteral("frmSalesReturns");
    s->m_company = modSession::SessionCompany();
    const QString own = modDatabase::OwnSchema();
    const QVariantList key{s->m_company, returnNumber};
    s->m_header = openRow(QStringLiteral("Select * From ") + own + QStringLiteral(".Returns Where Company = ? And Return_Number = ?"),
                          key, QStringLiteral("Return ") + returnNumber);
    s->m_lines = open(QStringLiteral("Select * From ") + own
                          + QStringLiteral(".Return_Lines Where Company = ? And Return_Number = ?"),
                      key);
    s->m_lines->setSort(QStringLiteral("Return_Line_Id"));
    clsCalcVAT vat;
    // The order number and part are left empty and 0, because VATReturn rows are looked up by the
    // return number in the last argument.
    if (!vat.RefreshData(clsCalcVAT::VATReturn, ado::adLockBatchOptimistic, s->m_company, QString(), 0, returnNumber))
        throw LdxError(LdxError::GeneralError, QStringLiteral("StoredDocumentSource"), QStringLiteral("No VAT rows."));
    s->m_vat = vat.Clone();
    s->m_returnNumber = returnNumber;
    s->m_invoiceAddress = text(*s->m_header, "Invoice_Address");
    s->m_deliveryAddress = text(*s->m_header, "Delivery_Address");
    s->loadCustomer(text(*s->m_header, "Account"));
    return s;
}

// No VAT rows are loaded, so m_vat stays null and AddTables leaves that table out. The account is
// looked up as a supplier, and loadCustomer is not called.
std::unique_ptr<StoredDocumentSource> StoredDocumentSource::PurchaseOrder(const QString& poNumber)
{
    std::unique_ptr<StoredDocumentSource> s(new StoredDocumentSource);
    s->m_name = QStringLiteral("frmPurchOrders");
    s->m_company = modSession::SessionCompany();
    const QString own = modDatabase::OwnSchema();
    const QVariantList key{s->m_company, poNumber};
    s->m_header = openRow(QStringLiteral("Select * From ") + own + QStringLiteral(".Purch_Orders Where Company = ? And PO_Number = ?"),
                          key, QStringLiteral("Purchase order ") + poNumber);
    s->m_lines = open(QStringLiteral("Select * From ") + own
                          + QStringLiteral(".Purch_Order_Lines Where Company = ? And PO_Number = ?"),
                      key);
    s->m_lines->setSort(QStringLiteral("PO_Line_Id"));
    s->m_poNumber = poNumber;
    s->m_status = number(*s->m_header, "PO_Status");
    s->m_invoiceAddress = text(*s->m_header, "Invoice_Address");
    s->m_deliveryAddress = text(*s->m_header, "Delivery_Address");
    s->m_buyerEmail = text(*s->m_header, "Email");
    // The key is company, account and "00" joined without separators: company 001 with account
    // 12345 gives 0011234500.
    const QVariant name = modDatabase::DBGetField(
        QStringLiteral("Select Account_Name From VOLMAR.KRTG01 Where G01_DBKey = ?"),
        {s->m_company + text(*s->m_header, "Account") + QStringLiteral("00")});
    s->m_supplier = modDatabase::NullToString(name);
    return s;
}

// Builds its keys from m_company, so the factory must have set that first.
void StoredDocumentSource::loadCustomer(const QString& account)
{
    m_customer = modDatabase::NullToString(modDatabase::DBGetField(
        QStringLiteral("Select Account_Name From VOLMAR.KRTG01 Where G01_DBKey = ?"), {m_company + account + QStringLiteral("00")}));
    // Automatic mails are on for the value 1 alone; another number counts as off.
    m_autoEmails = modDatabase::NullToLong(modDatabase::DBGetField(
                       QStringLiteral("Select Send_Auto_Emails From ") + modDatabase::OwnSchema()
                           + QStringLiteral(".Customers Where Company = ? And Account = ?"),
                       {m_company, account}))
                   == 1;
}

// Puts a dash after the second character. Order 1234567 with part 3 becomes 12-34567-03, and
// purchase order 1234567 becomes 12-34567. A return has no order number and gives an empty string.
QString StoredDocumentSource::OrderFormatted() const
{
    if (m_name == u"frmPurchOrders")
        return m_poNumber.left(2) + u'-' + m_poNumber.mid(2);
    if (m_orderNumber.isEmpty())
        return {};
    // The part is padded to two digits; a part of 100 or more keeps its three digits.
    return m_orderNumber.left(2) + u'-' + m_orderNumber.mid(2) + u'-' + QStringLiteral("%1").arg(m_orderSubId, 2, 10, QChar(u'0'));
}

// Reads the header's current row at the time of the call, so a change made in that recordset shows
// up here. Without a current row, or for another kind of document, prices are shown.
bool StoredDocumentSource::Hide_Line_Prices() const
{
    if (m_name != u"frmSalesOrders" || !m_header || m_header->Eof() || m_header->BOF())
        return false;
    return modDatabase::NullToLong(m_header->Fields(QStringLiteral("Hide_Line_Prices")).Value()) != 0;
}

// Returns the texts copied at load time, so later changes to the recordsets do not appear here.
QString StoredDocumentSource::ControlText(Control control) const
{
    switch (control) {
    case Control::zqddCustomer: return m_customer;
    case Control::zqddSupplier: return m_supplier;
    case Control::txtInvoiceAddress: return m_invoiceAddress;
    case Control::txtDeliveryAddress: return m_deliveryAddress;
    case Control::txtCustEmail: return m_custEmail;
    case Control::txtBuyerEmail: return m_buyerEmail;
    }
    return {};
}

// Needs a source filled by one of the factory methods, as header and lines are used without a null
// check. A name that is neither the sales order nor the return form is treated as a purchase
// order.
void StoredDocumentSource::AddTables(ReportTableList& tables, int documentType) const
{
    const bool sales = m_name == u"frmSalesOrders";
    const bool isReturn = m_name == u"frmSalesReturns";
    const QString header = sales ? QStringLiteral("Orders") : isReturn ? QStringLiteral("Returns") : QStringLiteral("Purch_Orders");
    modLDXReports::AddReportTable(header, *m_header->Clone(), tables);
    if (sales)
        modLDXReports::AddReportTable(QStringLiteral("Order_Sub"), *m_sub->Clone(), tables);
    ado::RecordsetPtr lines = m_lines->Clone();
    // Sorted on the clone, which leaves the document's own lines with the sort set at load time.
    // The leading columns hold one value within a document, so the line id decides.
    lines->setSort(sales      ? QStringLiteral("Order_Number, Order_Sub_Id, Order_Line_Id")
                   : isReturn ? QStringLiteral("Return_Number, Return_Line_Id")
                              : QStringLiteral("PO_Number, PO_Line_Id"));
    modLDXReports::AddReportTable(sales ? QStringLiteral("Order_Sub_Lines") : isReturn ? QStringLiteral("Return_Lines")
                                                                                      : QStringLiteral("Purch_Order_Lines"),
                                  *lines, tables);
    // Null for purchase orders, so just two table names are needed.
    if (m_vat)
        modLDXReports::AddReportTable(sales ? QStringLiteral("Order_Sub_VAT") : QStringLiteral("Return_VAT"), *m_vat->Clone(),
                                      tables);
    modLDXReports::AddReportTable(QStringLiteral("Control"), *modGetRS::GetRS(QStringLiteral("Control")), tables);
    if (isReturn) {
        ado::Recordset t90;
        modDatabase::OpenWithValues(t90, QStringLiteral("Select * From QLAView.T90_VIEW Where T90_CO = ?"), {m_company});
        modLDXReports::AddReportTable(QStringLiteral("T90_VIEW"), t90, tables);
    }
    modLDXReports::AddReportTable(QStringLiteral("Products"), *modLDXReports::GetReportProducts(*m_lines), tables);
    // The letterheads are shared between reports, so the filter goes on a clone. For document type
    // 5 it reads DOCUMENT_TYPE = 5, and the report gets the graphics of that type alone.
    ado::RecordsetPtr graphics = modLDXReports::GetLetterheads()->Clone();
    graphics->setFilter(QStringLiteral("DOCUMENT_TYPE = %1").arg(documentType));
    modLDXReports::AddReportTable(QStringLiteral("DOCUMENT_GRAPHICS"), *graphics, tables);
}
