// The returnable products of a return.

#include "returns/clsSalesReturnProducts.h"
#include "returns/frmSalesReturnsCommon.h"

#include "core/modFlexGridUtil.h"
#include "core/modGetRS.h"
#include "platform/base/Money.h"
#include "platform/grid/FlexGrid.h"
#include "services/clsLanguage.h"

#include <QHash>

using namespace returnsform;

namespace {

// Creation order of the columns. load fills its cells by position in this list, 0 to 3 and 6 to 7,
// while 4 and 5 are left to refreshQuantities; reordering the list means changing those numbers
// too.
const QString ListKeys[8] = {GroupId, GroupName, Code, ProductName, Delivered, Returned, IncVat, Service};

// "0" and "1" as the flags mostly read.
QString flag(const QVariant& v)
{
    // A missing flag counts as 0, and an unusual number is kept as it is instead of being reduced
    // to yes or no.
    const qlonglong n = modDatabase::NullToLong(v);
    static const QString zero = QStringLiteral("0"), one = QStringLiteral("1");
    return n == 0 ? zero : n == 1 ? one : QString::number(n);
}

// The restriction's condition on the statement's order, delivery and invoice columns.
QString restriction(const clsSalesReturnProducts::Restriction& r, const char* order, const char* sub,
                    const char* invoice, QVariantList& values)
{
    // An order takes precedence over an invoice, and neither means no restriction. The values are
    // appended in the order of the question marks, so the returned text must go into the statement
    // behind all placeholders already bound, as the three statements below do.
    if (!r.orderNumber.isEmpty()) {
        values << r.orderNumber << r.orderSubId;
        return QStringLiteral(" And ") + QLatin1String(order) + QStringLiteral(" = ? And ") + QLatin1String(sub)
               + QStringLiteral(" = ?");
    }
    if (!r.invoiceNumber.isEmpty()) {
        values << r.invoiceNumber;
        return QStringLiteral(" And ") + QLatin1String(invoice) + QStringLiteral(" = ?");
    }
    return QString();
}


} // namespace

clsSalesReturnProducts::Restriction clsSalesReturnProducts::Restriction::fromChoices(const QString& OrderFormatted,
                                                                                     const QString& InvoiceNumber)
{
    Restriction r;
    const QString order = OrderFormatted.trimmed();
    // Undoes the display format by position: 12-345678-03 becomes order 12345678 and delivery 3,
    // skipping the dash at index 2. The text must therefore have exactly that layout. The invoice
    // number is looked at only when no order is chosen.
    if (!order.isEmpty()) {
        r.orderNumber = order.left(2) + order.mid(3, 6);
        r.orderSubId = order.right(2).toInt();
    } else {
        r.invoiceNumber = InvoiceNumber.trimmed();
    }
    return r;
}

// --- the list --------------------------------------------------------------------------------------

bool clsSalesReturnProducts::loaded() const { return m_grid->cols() > 7; }

// Fills the list with every product, whatever the customer bought; refreshQuantities then hides
// what was not delivered. This way the products need not be read again when the customer or the
// restriction changes.
void clsSalesReturnProducts::load()
{
    FlexGrid& fg = *m_grid;
    ado::RecordsetPtr products = modGetRS::GetRS(QStringLiteral("Products"));
    products->setSort(QStringLiteral("Product_Group_Name, Product_Code"));
    // The group's flags by group, from the cached groups (the products' PG rows).
    QHash<qlonglong, std::pair<QString, QString>> groups;
    // The group flags are gathered once by group id, which saves a search through the groups for
    // each product. A product whose group is not found gets blank flags, not "0".
    ado::RecordsetPtr pg = modGetRS::GetRS(QStringLiteral("Product_Groups"));
    ado::Field& pgId = pg->Fields(QStringLiteral("Product_Group_Id"));
    ado::Field& pgIncVat = pg->Fields(QStringLiteral("Prices_Inc_VAT"));
    ado::Field& pgService = pg->Fields(QStringLiteral("Service"));
    for (pg->MoveFirst(); !pg->Eof(); pg->MoveNext())
        groups.insert(modDatabase::NullToLong(pgId.Value()), {flag(pgIncVat.Value()), flag(pgService.Value())});

    fg.setRedraw(false);
    // On a reload, cutting back to the header row removes the old products and keeps the columns.
    // The keys are set only the first time.
    if (loaded()) {
        fg.setRows(1);
    } else {
        fg.setFixedCols(0);
        fg.setCols(8);
        fg.setRows(1);
        fg.setFixedRows(1);
        for (int c = 0; c < 8; ++c)
            fg.setColKey(c, ListKeys[c]);
    }
    // Looked up by key on every load, so the texts reach the right cells even if the columns no
    // longer stand in the order of ListKeys.
    int columns[8];
    for (int c = 0; c < 8; ++c)
        columns[c] = fg.colIndex(ListKeys[c]);
    // One row per product plus the header. All rows are made before the filling starts, and row
    // moves on together with the recordset.
    fg.setRows(1 + products->RecordCount());
    ado::Field& groupId = products->Fields(QStringLiteral("Product_Group_Id"));
    ado::Field& groupName = products->Fields(QStringLiteral("PRODUCT_GROUP_NAME"));
    ado::Field& code = products->Fields(Code);
    ado::Field& name = products->Fields(ProductName);
    int row = 1;
    for (products->MoveFirst(); !products->Eof(); products->MoveNext(), ++row) {
        const qlonglong group = modDatabase::NullToLong(groupId.Value());
        const auto flags = groups.value(group);
        QStringList cells(8);
        cells[columns[0]] = QString::number(group);
        cells[columns[1]] = translated(returnsform::text(groupName.Value()));
        cells[columns[2]] = translated(returnsform::text(code.Value()));
        cells[columns[3]] = translated(returnsform::text(name.Value()));
        cells[columns[6]] = flags.first;
        cells[columns[7]] = flags.second;
        // Writes the row in one go. The two quantity cells are still empty strings at this point.
        fg.setRowTexts(row, std::move(cells));
    }

    modFlexGridUtil::SetFGColumns(fg, QStringLiteral("Product_Group_Name;Product_Code;Product_Name;Available_Qty;Returned_Qty"));
    modFlexGridUtil::SetFGColumnCaptions(
        fg, GetLanguageString(QStringLiteral("LitProductGroup"), QStringLiteral("Product Group")) + u';'
                + GetLanguageString(QStringLiteral("LitProductCodeShort"), QStringLiteral("Product")) + u';'
                + GetLanguageString(QStringLiteral("LitProductName"), QStringLiteral("Product Name"))
                + QStringLiteral(";Delivered;Returned"));
    fg.autoSize(0, fg.cols() - 1);
    fg.setBackColorFrozen(colour(modGraphics::GetColourGreen()));
    for (const QString& k : {GroupName, Code, ProductName})
        fg.setColAlignment(fg.colIndex(k), FlexGrid::AlignLeftCenter);
    for (const QString& k : {Delivered, Returned}) {
        fg.setColAlignment(fg.colIndex(k), FlexGrid::AlignRightCenter);
        fg.setColFormat(fg.colIndex(k), QStringLiteral(",0"));
    }
    // The refilled rows have no quantities, so they are applied again if a customer's deliveries
    // are held. Without this a reload would show the complete product range.
    if (m_delivered)
        refreshQuantities();
    fg.setRedraw(true);
}

// Collects both recordsets into tables by product code first, so that one pass over the grid is
// enough. Without delivered quantities every product row ends up hidden. Call it after
// loadDelivered to bring the list in line with the new customer.
void clsSalesReturnProducts::refreshQuantities()
{
    FlexGrid& fg = *m_grid;
    QHash<QString, QString> delivered;
    if (m_delivered) {
        ado::Field& code = m_delivered->Fields(Code);
        ado::Field& qty = m_delivered->Fields(Delivered);
        for (m_delivered->MoveFirst(); !m_delivered->Eof(); m_delivered->MoveNext()) {
            const QString c = returnsform::text(code.Value());
            // The first row of a product counts. deliveredStatement groups by product alone, so
            // one row per product is expected.
            if (!delivered.contains(c))
                delivered.insert(c, modDatabase::NullToCurrency(qty.Value()).toPlainString());
        }
    }
    QHash<QString, Money> returned;
    if (m_returned) {
        ado::Field& code = m_returned->Fields(Code);
        ado::Field& qty = m_returned->Fields(Returned);
        // Here the amounts must be added up, because returnedStatement groups by invoice as well:
        // 2 pieces returned from one invoice and 3 from another arrive as two rows and show as 5.
        for (m_returned->MoveFirst(); !m_returned->Eof(); m_returned->MoveNext())
            returned[returnsform::text(code.Value())] += modDatabase::NullToCurrency(qty.Value());
    }
    const int codeCol = fg.colIndex(Code), deliveredCol = fg.colIndex(Delivered), returnedCol = fg.colIndex(Returned);
    // load calls this with drawing switched off and has work left, so the former state is restored
    // instead of simply switching drawing on.
    const bool redraw = fg.redraw();
    fg.setRedraw(false);
    for (int r = 1; r < fg.rows(); ++r) {
        const QString code = fg.textMatrix(r, codeCol);
        const auto it = delivered.constFind(code);
        // Hiding keeps the row numbers stable, but it also means that loops over the rows, such as
        // the one in findRow, still meet products that are not shown.
        fg.setRowHidden(r, it == delivered.constEnd());
        if (it != delivered.constEnd())
            fg.setTextMatrix(r, deliveredCol, *it);
        // A product without returns yields a zero amount, so the cell reads 0 and never keeps the
        // figure of an earlier customer. Quantities are shown as whole numbers.
        fg.setTextMatrix(r, returnedCol, returned.value(code).round(0).toPlainString());
    }
    fg.setRedraw(redraw);
}

int clsSalesReturnProducts::find(const QString& Text) const
{
    const FlexGrid& fg = *m_grid;
    const int codeCol = fg.colIndex(Code), nameCol = fg.colIndex(ProductName);
    // Before the first load the grid has no such keys, so the search reports nothing found instead
    // of reading a column that does not exist.
    if (codeCol < 0 || nameCol < 0)
        return -1;
    // Row 0 is the header, so the search begins at 1. The code and name are read from the grid
    // through the two functions, which means the texts searched are those the user sees.
    return modSalesLines::FindProduct(
        1, fg.rows(), Text, [&](int r) { return fg.textMatrix(r, codeCol); }, [&](int r) { return fg.textMatrix(r, nameCol); });
}

int clsSalesReturnProducts::findRow(const QString& ProductCode) const
{
    const int codeCol = m_grid->colIndex(Code);
    // Exact comparison including case, unlike a search by typed text, and hidden rows are
    // included.
    for (int r = 1; r < m_grid->rows(); ++r)
        if (m_grid->textMatrix(r, codeCol) == ProductCode)
            return r;
    return -1;
}

QString clsSalesReturnProducts::scrollTip(int Row) const
{
    const FlexGrid& fg = *m_grid;
    QStringList cells;
    const int codeCol = fg.colIndex(Code);
    // Takes every column from the first up to the product code, so the tip's content depends on
    // where the code column stands.
    for (int c = 0; c <= codeCol; ++c)
        cells << fg.textMatrix(Row, c);
    return cells.join(QStringLiteral(" - "));
}

QString clsSalesReturnProducts::text(int Row, const QString& Key) const
{
    return m_grid->textMatrix(Row, m_grid->colIndex(Key));
}

// --- the recordsets ------------------------------------------------------------------------------

clsSalesReturnProducts::Statement clsSalesReturnProducts::deliveredStatement(const Customer& Who)
{
    // Company, account and address fill the first three question marks in this order; restriction
    // adds its values behind them.
    Statement s{QString(), {Who.company, Who.account, Who.address}};
    s.sql = QStringLiteral("Select OSL.Product_Code, Sum(OSL.Quantity) Available_Qty From ") + ownTable("Orders")
            + QStringLiteral(" O, ") + ownTable("Order_Sub") + QStringLiteral(" OS, ") + ownTable("Order_Sub_Lines")
            + QStringLiteral(" OSL Where O.Company = ? And O.Account = ?"
                             " And OS.Company = O.Company And OS.Order_Number = O.Order_Number"
                             " And OS.Order_Sub_Status = 100 And ")
            + addressCut(QStringLiteral("OS.Delivery_Address"))
            + QStringLiteral(" = ? And OSL.Company = OS.Company And OSL.Order_Number = OS.Order_Number"
                             " And OSL.Order_Sub_Id = OS.Order_Sub_Id");
    // Has to come before the grouping, as the condition still belongs to the Where clause.
    s.sql += restriction(Who.restriction, "O.ORDER_NUMBER", "OS.ORDER_SUB_ID", "OS.INVOICE_NUMBER", s.values);
    s.sql += QStringLiteral(" Group By OSL.Product_Code");
    return s;
}

clsSalesReturnProducts::Statement clsSalesReturnProducts::returnedStatement(const Customer& Who)
{
    // Must cut the address in the same way as deliveredStatement, or returns would not be matched
    // to the deliveries of the same address.
    Statement s{QString(), {Who.company, Who.account, Who.address}};
    s.sql = QStringLiteral("Select RL.Invoice_Number, RL.Product_code, SUM(RL.Quantity) as Returned_Qty From ")
            + ownTable("Returns") + QStringLiteral(" R, ") + ownTable("Return_Lines")
            + QStringLiteral(" RL Where R.Company = ? And R.Account = ? And ") + addressCut(QStringLiteral("R.Delivery_Address"))
            + QStringLiteral(" = ? And RL.Company = R.Company And RL.Return_Number = R.Return_Number");
    // The order and invoice are tested on the return lines, not on the return's head, because each
    // line carries its own origin and one return can draw on several invoices.
    s.sql += restriction(Who.restriction, "RL.ORDER_NUMBER", "RL.ORDER_SUB_ID", "RL.INVOICE_NUMBER", s.values);
    s.sql += QStringLiteral(" Group By RL.Invoice_Number, RL.Product_Code");
    return s;
}

clsSalesReturnProducts::Statement clsSalesReturnProducts::invoiceLinesStatement(const Customer& Who)
{
    Statement s{QString(), {Who.company, Who.account, Who.address}};
    // Order_Id joins order, delivery, line and invoice into one text that identifies a row for
    // moveToLine. Order_No is the display form that fromChoices can take apart again. Nothing is
    // summed here: each delivered line stays a row of its own with its price, rate and discount.
    s.sql = QStringLiteral("Select OSL.Order_Number || OSL.Order_Sub_Id || OSL.Order_Line_Id || OS.Invoice_Number as Order_Id,"
                           " Substr(OS.Order_Number, 1, 2) || '-' || Substr(OS.Order_Number, 3, 6) || '-' ||"
                           " LPAD(TO_CHAR(OS.Order_Sub_Id), 2, '0') as Order_No,"
                           " OS.Invoice_Type, OS.Invoice_Number, OS.Invoice_Date,"
                           " OS.Order_Number, OS.Order_Sub_Id, OS.Warehouse_Id, OS.Currency, O.Email,"
                           " OSL.Quantity, OSL.Unit_Price_Gross, OSL.Unit_Price, OSL.Line_Value,"
                           " OSL.VAT_Code, OSL.VAT_Rate, OSL.Discount, OSL.Unit_Weight,"
                           " OSL.Revenue_Account, OSL.Cost_Centre, OSL.Project, OSL.Product_code From ")
            + ownTable("Orders") + QStringLiteral(" O Left Join ") + ownTable("Order_Sub")
            + QStringLiteral(" OS On OS.Company = O.Company And OS.Order_Number = O.Order_Number Left Join ")
            + ownTable("Order_Sub_Lines")
            + QStringLiteral(" OSL On OSL.Company = OS.Company And OSL.Order_Number = OS.Order_Number"
                             " And OSL.Order_Sub_Id = OS.Order_Sub_Id"
                             " Where O.Company = ? And O.Account = ? And OS.Order_Sub_Status = 100 And ")
            + addressCut(QStringLiteral("OS.Delivery_Address")) + QStringLiteral(" = ?");
    // The status condition in the Where clause already drops orders without a completed delivery,
    // despite the left join. A delivery without lines would still appear, with empty line columns.
    s.sql += restriction(Who.restriction, "OSL.ORDER_NUMBER", "OSL.ORDER_SUB_ID", "OS.INVOICE_NUMBER", s.values);
    return s;
}

bool clsSalesReturnProducts::loadDelivered(const Customer& Who)
{
    const Statement delivered = deliveredStatement(Who);
    m_delivered = openReadOnly(delivered.sql, delivered.values);
    // With no deliveries there is nothing to return, so the second query is saved. The empty
    // recordset stays held, and refreshQuantities then hides all products.
    if (m_delivered->RecordCount() == 0)
        return false;
    const Statement returned = returnedStatement(Who);
    m_returned = openReadOnly(returned.sql, returned.values);
    return true;
}

void clsSalesReturnProducts::loadInvoiceLines(const Customer& Who)
{
    const Statement lines = invoiceLinesStatement(Who);
    m_invoiceLines = openReadOnly(lines.sql, lines.values);
    // Later order numbers come first, and within an order the deliveries ascend. The positions
    // from linesOfProduct count in this order and lose their meaning once the lines are loaded or
    // sorted again.
    m_invoiceLines->setSort(QStringLiteral("Order_Number Desc, Order_Sub_Id Asc"));
}

void clsSalesReturnProducts::clear()
{
    for (ado::RecordsetPtr* rs : {&m_delivered, &m_invoiceLines}) {
        // Close is meant for an open recordset only, hence the test of the state. Afterwards
        // linesOfProduct finds nothing and moveToLine answers false until the lines are loaded
        // again.
        if (*rs && (*rs)->State() != ado::adStateClosed)
            (*rs)->Close();
        rs->reset();
    }
}

// --- invoice lines -------------------------------------------------------------------------------------

std::vector<int> clsSalesReturnProducts::linesOfProduct(const QString& ProductCode) const
{
    std::vector<int> positions;
    if (!m_invoiceLines)
        return positions;
    ado::Recordset& rs = *m_invoiceLines;
    ado::Field& code = rs.Fields(Code);
    int position = 0;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        // Counts from 1, as moveToPosition expects: if the second and fifth rows match, the result
        // is 2 and 5. The walk leaves the recordset behind its last row, so position it again
        // before reading fields.
        ++position;
        if (returnsform::text(code.Value()) == ProductCode)
            positions.push_back(position);
    }
    return positions;
}

bool clsSalesReturnProducts::moveToLine(const QString& OrderId) const
{
    if (!m_invoiceLines || OrderId.isEmpty())
        return false;
    ado::Recordset& rs = *m_invoiceLines;
    ado::Field& id = rs.Fields(QStringLiteral("Order_Id"));
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
        if (returnsform::text(id.Value()) == OrderId)
            return true;
    return false;
}

// Needs loaded invoice lines, as the pointer is not tested here, and a position from
// linesOfProduct. Although const, it moves the recordset that all these methods share.
void clsSalesReturnProducts::moveToPosition(int Position) const { m_invoiceLines->setAbsolutePosition(Position); }
