// The save of a return: checks, the lines recordset and what the save writes.

#include "returns/clsSalesReturnSave.h"

#include "returns/clsSalesReturnLines.h"
#include "returns/frmSalesReturnsCommon.h"

#include "core/modDatabase.h"
#include "core/modLDXSettings.h"
#include "core/modTrace.h"
#include "ledger/clsQLAGPVPosting.h"
#include "ledger/clsQLAInvoicePosting.h"
#include "ledger/clsStockLedger.h"
#include "masters/clsTransactionGuard.h"
#include "platform/ado/Connection.h"
#include "platform/base/LdxError.h"
#include "platform/grid/FlexGrid.h"

#include <QHash>
#include <QLocale>
#include <QSet>

#include <algorithm>
#include <tuple>
#include <vector>

using namespace returnsform;

namespace {

// Handed to the stock ledger by prepareStockLedger before any line is read, so the ledger already
// works as receipts when it is asked about the goods.
constexpr int32_t ReturnMovement = 90;

const QString SaveSource = QStringLiteral("frmSalesReturns.SaveReturn");

Money blankMoney(const QString& s) { return modDatabase::BlankToCurrency(s); }

// A whole number of a cell; Null when blank.
QVariant wholeNumber(const QString& s) { return s.trimmed().isEmpty() ? QVariant() : QVariant(s.trimmed().toInt()); }

// Trims what the recordset returns, so that a value padded with blanks still compares equal and
// lands under the same hash key as its unpadded form.
QString field(ado::Recordset& rs, const char* name) { return text(rs.Fields(QString::fromLatin1(name)).Value()).trimmed(); }

} // namespace

// Constructor and destructor are defined here rather than in the header: the header only
// forward-declares clsTransactionGuard and clsStockLedger, and a unique_ptr needs the complete
// type to delete what it holds.
clsSalesReturnSave::clsSalesReturnSave() = default;

clsSalesReturnSave::~clsSalesReturnSave() = default;

// --- the transaction ------------------------------------------------------------------------

void clsSalesReturnSave::beginTransaction()
{
    ado::Connection* c = modDatabase::GetSharedConnection();
    // Raised before m_transaction is touched, so a guard from an earlier save is left as it was
    // when there is no connection.
    if (!c)
        throw LdxError(LdxError::GeneralError, SaveSource, QStringLiteral("No database connection."));
    // The old guard has to be gone before the new one is made. With the assignment alone, the new
    // guard would be constructed on the same connection while the old one still existed.
    m_transaction.reset();
    m_transaction = std::make_unique<clsTransactionGuard>(*c);
}

// Needs a beginTransaction before it: the guard is used without a check, unlike in
// rollbackTransaction.
void clsSalesReturnSave::commitTransaction() { m_transaction->Commit(); }

// May be called at any point of the save, also before beginTransaction; without an open
// transaction it does nothing and returns false, which tells the caller that nothing was undone
// here.
bool clsSalesReturnSave::rollbackTransaction()
{
    if (!m_transaction || !m_transaction->IsOpen())
        return false;
    m_transaction->Rollback();
    return true;
}

// --- checks ------------------------------------------------------------------------------------

Money clsSalesReturnSave::invoicedQuantity(ado::Recordset& InvoiceLines, const QString& Invoice, const QString& Product)
{
    Money sum;
    // The clone has a cursor of its own, so the scan does not move the current row of the caller's
    // recordset.
    ado::RecordsetPtr rs = InvoiceLines.Clone();
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
        if (field(*rs, "Invoice_Number") == Invoice && field(*rs, "Product_Code") == Product)
            sum += modDatabase::NullToCurrency(rs->Fields(QStringLiteral("Quantity")).Value());
    return sum;
}

// Worked example: 10 invoiced, 4 in this row, 3 returned earlier and 5 in a later row of the same
// invoice and product give 10 - 4 = 6, then 3, then -2, so the row returns too much. Rows above
// Row are not subtracted.
Money clsSalesReturnSave::remainingQuantity(clsSalesReturnLines& Lines, int Row, ado::Recordset* InvoiceLines,
                                            ado::Recordset* Returned)
{
    const QString invoice = Lines.text(Row, InvoiceNumberKey).trimmed();
    const QString product = Lines.text(Row, Code);
    // Without the invoice lines, the invoiced quantity shown in the row's own cell stands in for
    // the sum.
    const Money invoiced = InvoiceLines ? invoicedQuantity(*InvoiceLines, invoice, product) : blankMoney(Lines.text(Row, InvoiceQty));
    // Halves go to the even number: 10 - 7.5 = 2.5 becomes 2, while 10 - 6.5 = 3.5 becomes 4. The
    // next subtraction starts from the rounded figure.
    Money remainder = (invoiced - blankMoney(Lines.text(Row, Qty))).roundBankers(0);
    if (Returned) {
        ado::RecordsetPtr rs = Returned->Clone();
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
            if (field(*rs, "Invoice_Number") == invoice && field(*rs, "Product_Code") == product)
                remainder = (remainder - modDatabase::NullToCurrency(rs->Fields(QStringLiteral("Returned_Qty")).Value()))
                                .roundBankers(0);
    }
    // The first line of a product and invoice carries the check of the later ones.
    for (int r = Row + 1; r < Lines.blankRow(); ++r)
        if (Lines.text(r, Code) == product && Lines.text(r, InvoiceNumberKey).trimmed() == invoice)
            remainder = (remainder - blankMoney(Lines.text(r, Qty))).roundBankers(0);
    return remainder;
}

// Adds up the lines per invoice and product before comparing, so that lines which fit singly are
// also checked together: with 10 invoiced and 6 returned before, lines of 3 and 2 give 6 + 5 = 11
// and the result is false.
bool clsSalesReturnSave::linesStillReturnable(const QString& Company, ado::Recordset& Lines)
{
    // What this return takes per invoice and product.
    QHash<QString, QHash<QString, Money>> taken;
    ado::RecordsetPtr rs = Lines.Clone();
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
        taken[field(*rs, "Invoice_Number")][field(*rs, "Product_Code")] +=
            modDatabase::NullToCurrency(rs->Fields(QStringLiteral("Quantity")).Value());
    for (auto inv = taken.cbegin(); inv != taken.cend(); ++inv) {
        // Runs one statement for the current invoice. Both statements take the company and then
        // the invoice as their two values and name their columns Product_Code and Qty; the
        // grouping gives one row per product, so a plain assignment is enough.
        const auto sums = [&](const QString& sql) {
            QHash<QString, Money> byProduct;
            ado::RecordsetPtr q = openReadOnly(sql, {Company, inv.key()});
            for (; !q->Eof(); q->MoveNext())
                byProduct[field(*q, "Product_Code")] = modDatabase::NullToCurrency(q->Fields(QStringLiteral("Qty")).Value());
            return byProduct;
        };
        const QHash<QString, Money> invoiced =
            sums(QStringLiteral("Select OSL.Product_Code, Sum(OSL.Quantity) Qty From ") + ownTable("Order_Sub")
                 + QStringLiteral(" OS, ") + ownTable("Order_Sub_Lines")
                 + QStringLiteral(" OSL Where OS.Company = ? And OS.Invoice_Number = ? And OS.Order_Sub_Status = 100"
                                  " And OSL.Company = OS.Company And OSL.Order_Number = OS.Order_Number"
                                  " And OSL.Order_Sub_Id = OS.Order_Sub_Id Group By OSL.Product_Code"));
        const QHash<QString, Money> returned =
            sums(QStringLiteral("Select Product_Code, Sum(Quantity) Qty From ") + ownTable("Return_Lines")
                 + QStringLiteral(" Where Company = ? And Invoice_Number = ? Group By Product_Code"));
        // A product absent from either result counts as 0: never returned before adds nothing, and
        // not invoiced at all makes a positive quantity fail. Returning exactly what is left
        // passes.
        for (auto p = inv->cbegin(); p != inv->cend(); ++p)
            if (returned.value(p.key()) + p.value() > invoiced.value(p.key()))
                return false;
    }
    return true;
}

// --- the lines recordset ------------------------------------------------------------------------

void clsSalesReturnSave::writeReturnLines(clsSalesReturnLines& Lines, const FlexGrid& Products, const QString& Company,
                                          const QString& ReturnNumber, QString& BuyerEmail)
{
    ado::Recordset& rs = *Lines.records();
    // Lifts any filter first, so that the count and the delete cover the whole recordset and not
    // just the rows a filter lets through.
    rs.setFilter(QVariant());
    if (rs.RecordCount() > 0)
        rs.Delete(ado::adAffectAll);
    FlexGrid& fg = Lines.grid();
    const auto setMoney = [&](const char* name, Money m) { rs.Fields(QString::fromLatin1(name)).setValue(QVariant::fromValue(m)); };
    const auto nullIfBlank = [](const QString& s, const QVariant& v) { return s.trimmed().isEmpty() ? QVariant() : v; };
    bool mismatch = false;
    // Runs upwards because removeItem shifts the rows below: when row 3 of 5 goes, rows 4 and 5
    // become 3 and 4, both already handled, and the loop goes on with row 2 unharmed. The blank
    // entry row is left out.
    for (int r = Lines.blankRow() - 1; r >= 1; --r) {
        const Money qty = blankMoney(Lines.text(r, Qty));
        if (qty.isZero()) {
            fg.removeItem(r);
            continue;
        }
        const auto cell = [&](const QString& key) { return Lines.text(r, key); };
        rs.AddNew();
        rs.Fields(QStringLiteral("Company")).setValue(Company);
        rs.Fields(QStringLiteral("Return_Number")).setValue(ReturnNumber);
        setMoney("Quantity", qty);
        rs.Fields(QStringLiteral("Invoice_Number")).setValue(cell(InvoiceNumberKey));
        rs.Fields(QStringLiteral("Order_Number")).setValue(cell(OrderNumberKey));
        rs.Fields(QStringLiteral("Order_Sub_Id")).setValue(wholeNumber(cell(OrderSubIdKey)));
        rs.Fields(QStringLiteral("Product_Code")).setValue(cell(Code));
        // The first 10 characters hold the ISO date, so a time behind it is ignored:
        // "2024-03-05T00:00" is read as 2024-03-05. Text that is no date is stored as Null.
        const QDate date = QDate::fromString(cell(InvoiceDate).left(10), Qt::ISODate);
        rs.Fields(QStringLiteral("Invoice_Date")).setValue(date.isValid() ? QVariant(date) : QVariant());
        const QString gross = cell(PriceGross);
        // A blank gross price is stored as Null and so stays distinct from a price of 0.
        rs.Fields(QStringLiteral("Unit_Price_Gross")).setValue(nullIfBlank(gross, QVariant::fromValue(blankMoney(gross))));
        setMoney("Unit_Price", blankMoney(cell(Price)));
        setMoney("Line_Value", blankMoney(cell(LineValue)));
        setMoney("Line_Weight", blankMoney(cell(LineWeight)));
        setMoney("VAT_Rate", blankMoney(cell(VatRate)));
        setMoney("VAT_Amount", blankMoney(cell(VatAmount)));
        setMoney("Discount", blankMoney(cell(Discount)));
        rs.Fields(QStringLiteral("VAT_Code")).setValue(cell(VatCode));
        rs.Fields(QStringLiteral("Return_Reason_Id")).setValue(wholeNumber(cell(Reason)));
        // The reason's displayed text is stored beside its number, so the line keeps the wording
        // shown at the time of the save.
        rs.Fields(QStringLiteral("Return_Reason")).setValue(fg.textDisplay(r, fg.colIndex(Reason)));
        rs.Fields(QStringLiteral("Warehouse_Id")).setValue(wholeNumber(cell(Warehouse)));
        const QString comments = cell(Comments);
        rs.Fields(QStringLiteral("Comments")).setValue(nullIfBlank(comments, comments));
        rs.Update();
        const QString email = cell(Email).trimmed();
        // The first address found becomes the common one, and a text already in BuyerEmail on
        // entry counts as that first one. Lines without an address never cause a mismatch.
        if (BuyerEmail.trimmed().isEmpty())
            BuyerEmail = email;
        else if (!email.isEmpty() && email != BuyerEmail)
            mismatch = true;
    }
    // Cleared only after the loop: emptied inside it, BuyerEmail would take the next line's
    // address as if it were the first.
    if (mismatch)
        BuyerEmail.clear();

    // Line numbers in the order of the products list; within a product in the order added.
    QHash<QString, int> listed;
    const int codeCol = Products.colIndex(Code);
    // Maps each code to its row in the products list; row 0 is the heading. For a code listed
    // twice the later row counts.
    for (int r = 1; r < Products.rows(); ++r)
        listed.insert(Products.textMatrix(r, codeCol), r);
    std::vector<std::tuple<int, int, QVariant>> order;
    int added = 0;
    // A product that is not in the list gets the position behind the last row and is numbered
    // after the listed ones. The numbering itself waits until all rows are collected, with
    // bookmarks to find them again.
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
        order.emplace_back(listed.value(field(rs, "Product_Code"), Products.rows()), added++, rs.Bookmark());
    // Example: the grid has A, B, A and the list has B before A. The lines were added bottom-up,
    // so B gets 1, the lower A gets 2 and the upper A gets 3.
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return std::tie(std::get<0>(a), std::get<1>(a)) < std::tie(std::get<0>(b), std::get<1>(b)); });
    int id = 0;
    for (const auto& [position, sequence, bookmark] : order) {
        rs.setBookmark(bookmark);
        rs.Fields(QStringLiteral("Return_Line_Id")).setValue(++id);
        rs.Update();
    }
    if (!rs.BOFOrEOF() || rs.RecordCount() > 0)
        rs.MoveFirst();
}

// With Short "Ret" and all lines on invoice 10023 the result is "Ret-10023"; the first line with
// another number ends the scan and gives Several.
QString clsSalesReturnSave::creditNoteBookText(ado::Recordset& Lines, const QString& Several, const QString& Short)
{
    ado::RecordsetPtr rs = Lines.Clone();
    QString invoice;
    bool first = true;
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
        const QString number = field(*rs, "Invoice_Number");
        // The flag keeps the first line from being compared with the empty start value; a blank
        // invoice number followed by a filled one still counts as two different invoices.
        if (!first && number != invoice)
            return Several;
        invoice = number;
        first = false;
    }
    return Short + u'-' + invoice;
}

// --- inside the transaction ----------------------------------------------------------------------

void clsSalesReturnSave::postCreditNote(const CreditNote& Note, ado::Recordset* InvoiceLines, const ado::RecordsetPtr& Lines)
{
    // Leaves before the tax code lookup, so a return without a gross total cannot fail on its
    // freight rate.
    if (Note.gross.isZero())
        return;
    QString freightCode;
    // Without freight no lookup is made and the detail is written with an empty freight code.
    if (!Note.freight.isZero()) {
        // Rates compare as money: a single-precision rate has no exact binary form.
        const Money rate = Money::fromDouble(Note.freightRate);
        ado::RecordsetPtr lines = Lines->Clone();
        bool found = false;
        for (lines->MoveFirst(); !lines->Eof() && !found; lines->MoveNext()) {
            if (Money::fromVariant(lines->Fields(QStringLiteral("VAT_Rate")).Value()) == rate) {
                freightCode = field(*lines, "VAT_Code");
                found = true;
            }
        }
        // Raised before WriteHeader, so that no part of the voucher has been written when the code
        // is missing.
        if (!found)
            throw LdxError(LdxError::GeneralError, SaveSource,
                           QStringLiteral("Unable to locate the Tax Code for Rate ") + rate.toPlainString(QLocale().decimalPoint().at(0))
                               + QStringLiteral("."));
    }
    modTrace::Trace(QStringLiteral("Write QLA Postings..."));
    clsQLAInvoicePosting posting;
    posting.WriteHeader(2, Note.account, Note.bookText, Note.date, Note.number, Note.reference);
    modTrace::Trace(QStringLiteral("...Header saved..."));
    ado::RecordsetPtr lines = Lines->Clone();
    posting.WriteDetail(InvoiceLines, Note.freight, freightCode, Note.freightVAT, lines.get());
    modTrace::Trace(QStringLiteral("...Detail saved..."));
    posting.WriteTotals(Note.destinationType, Note.gross, Note.vat);
    modTrace::Trace(QStringLiteral("...Totals saved."));
}

// Has to run before postStockValue and writeStockLedger, which both use m_stock unchecked. Each
// call replaces the ledger; a reference from stockHolder follows to the new one, but a raw pointer
// to the old one no longer holds.
bool clsSalesReturnSave::prepareStockLedger(const ado::RecordsetPtr& Lines)
{
    m_stock = std::make_unique<clsStockLedger>();
    m_stock->setMovementType(ReturnMovement);
    ado::RecordsetPtr lines = Lines->Clone();
    return m_stock->StockHasMoved(*lines);
}

// Both conditions are tested before the header is written, so no voucher is begun that would have
// no cost of sales to carry.
void clsSalesReturnSave::postStockValue(QObject* Owner, const QDate& Date, const QString& Number, ado::Recordset* InvoiceLines,
                                        const ado::RecordsetPtr& Lines)
{
    if (!modLDX::GetApplicationSetting(QStringLiteral("Stock Values Posting")))
        return;
    ado::RecordsetPtr lines = Lines->Clone();
    if (!m_stock->StockHasValue(*lines))
        return;
    modTrace::Trace(QStringLiteral("Write QLA GPV Postings..."));
    clsQLAGPVPosting posting;
    posting.WriteHeader(Owner, 1, Date, Number, QString(), 2);
    modTrace::Trace(QStringLiteral("...Header saved..."));
    // A fresh clone, so that the posting does not depend on where StockHasValue left the cursor of
    // the first.
    lines = Lines->Clone();
    posting.WriteCostOfSales(InvoiceLines, lines.get());
    modTrace::Trace(QStringLiteral("...Cost of Sales saved."));
}

// The voucher number is set before UpdateFromRs, so the ledger has it when the lines are handed
// over. Uses the ledger made by prepareStockLedger, with its movement type.
void clsSalesReturnSave::writeStockLedger(const QString& Number, const ado::RecordsetPtr& Lines)
{
    modTrace::Trace(QStringLiteral("Writing to Stock Ledger..."));
    m_stock->setVoucherNumber(Number);
    ado::RecordsetPtr lines = Lines->Clone();
    m_stock->UpdateFromRs(*lines);
    modTrace::Trace(QStringLiteral("...Stock Ledger Saved."));
}
