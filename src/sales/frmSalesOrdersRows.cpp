// The rows the sales order save writes: the delivery's lines rebuilt from
// the lines grid and numbered, the payment terms with the due date, the
// invoice type and the note of an external order.

#include "sales/frmSalesOrders.h"
#include "sales/frmSalesOrdersCommon.h"

#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/ZqNumber.h"
#include "core/modAppPublicQLA.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modLDXAccounts.h"
#include "core/modLDXAddresses.h"
#include "core/modLDXRights.h"
#include "core/modSession.h"
#include "core/modTrace.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/RecordsetHelpers.h"
#include "platform/base/LdxError.h"
#include "platform/grid/FlexGrid.h"
#include "sales/modSalesLines.h"
#include "services/clsCharTranslation.h"
#include "services/modSharedInstances.h"
#include "services/clsLanguage.h"

#include <QLineEdit>

using namespace salesform;

namespace {

ado::RecordsetPtr controlRow()
{
    // Callers read fields of the result without a check, so a missing row has to end in an error
    // here.
    ado::RecordsetPtr rs = modGetRS::GetRS(QStringLiteral("Control"));
    if (!rs || rs->Eof())
        throw LdxError(LdxError::GeneralError, QStringLiteral("frmSalesOrders"), QStringLiteral("No Control row."));
    return rs;
}

// Blank to null, else the money value.
QVariant moneyOrNull(const QString& cell)
{
    // A blank cell and a zero stay apart: "" gives Null, while "0" gives a money value of zero.
    return cell.trimmed().isEmpty() ? QVariant() : QVariant::fromValue(Money::fromString(cell.trimmed()));
}

// Blank (or null) to null, else the text.
QVariant textOrNull(const QString& cell) { return cell.trimmed().isEmpty() ? QVariant() : QVariant(cell); }

} // namespace

// Replaces all line records of the delivery by what the grid holds now. Two passes run over the
// same rows in the same bottom-up order: the first collects quantities and codes, because the line
// numbers need all codes at once, and the second writes the records. A change to one loop's range
// or direction has to be made in the other too.
void frmSalesOrders::SaveOrder_Lines()
{
    trace(QStringLiteral(": SO_L"));
    BusyPointer();
    // Its destructor puts the normal pointer back however the method is left, also when an
    // exception passes through.
    struct Normal {
        ~Normal() { frmSalesOrders::NormalPointer(); }
    } normal;
    ado::Recordset& rs = *mrsOrderSubLines;
    // The old records go first, so a line taken out of the grid doesn't survive in the recordset.
    // Deleting from the end repeats until the count is zero.
    while (rs.RecordCount() > 0) {
        rs.MoveLast();
        rs.Delete();
    }
    FlexGrid& fg = *fgProductsOrdered;
    const QString company = modSession::SessionCompany();
    // The grid's columns and the recordset's fields, looked up once.
    enum Key { Qty, Code, Disc, Gross, Net, Value, UnitWeight, LineWeight, VATCode, Rate, VAT, Revenue, Comments, Group, Keys };
    // The names stand in the order of enum Key, which indexes them. A new column needs its entry
    // at the same place in both.
    static const char* const gridKeys[Keys] = {"Ordered_Qty", "Product_Code", "Discount", "Unit_Price_Gross",
                                               "Unit_Price_Net", "Line_Value_Net", "Unit_Weight", "Line_Weight",
                                               "VAT_Code", "VAT_Rate", "VAT_Amount", "Revenue_Account", "Comments",
                                               "Product_Group_Id"};
    int col[Keys];
    for (int k = 0; k < Keys; ++k)
        col[k] = fg.colIndex(QString::fromLatin1(gridKeys[k]));
    const auto cell = [&fg, &col](int r, Key k) { return fg.textMatrix(r, col[k]); };
    // The lines written, bottom up as they are added, and their numbers
    // (which follow the codes of all of them).
    std::vector<Money> quantities;
    QStringList codes;
    for (int r = fillerRow() - 1; r >= fg.fixedRows(); --r) {
        // Every row puts a quantity in the list, but only rows with a quantity other than zero add
        // a code. Quantities 2, 0, 5 from the bottom up give three quantities and two codes.
        quantities.push_back(modDatabase::BlankToCurrency(cell(r, Qty)));
        if (!quantities.back().isZero())
            codes << cell(r, Code);
    }
    // The numbers match codes by position: ids[0] belongs to the bottom row that has a quantity.
    const std::vector<int> ids = modSalesLines::LineNumbers(codes);
    // Each field by its name the first time, by its position after that.
    enum LineField { FCompany, FOrder, FSub, FLine, FCode, FQty, FDisc, FGross, FNet, FValue, FUnitWeight, FLineWeight,
                 FVATCode, FRate, FVAT, FRevenue, FComments, FCentre, FProject, LineFields };
    static const char* const fieldNames[LineFields] = {"Company", "Order_Number", "Order_Sub_Id", "Order_Line_Id",
                                                   "Product_Code", "Quantity", "Discount", "Unit_Price_Gross",
                                                   "Unit_Price", "Line_Value", "Unit_Weight", "Line_Weight",
                                                   "VAT_Code", "VAT_Rate", "VAT_Amount", "Revenue_Account",
                                                   "Comments", "Cost_Centre", "Project"};
    int field[LineFields];
    // -2 means not looked up yet. It must differ from the negative index of a field that wasn't
    // found, or the lookup would be repeated instead of raising the error.
    std::fill(std::begin(field), std::end(field), -2);
    const auto set = [&rs, &field](LineField f, const QVariant& v) {
        if (field[f] == -2)
            field[f] = rs.Fields().indexOf(QString::fromLatin1(fieldNames[f]));
        if (field[f] < 0)
            rs.Fields(QString::fromLatin1(fieldNames[f])); // raises the error of an unknown field
        rs.Fields(field[f]).setValue(v);
    };
    const auto money = [](Money m) { return QVariant::fromValue(m); };
    // Two counters, because the lists differ in length: line moves on with each row, added only
    // with each record written. With quantities 2, 0, 5 the last row reads quantities[2] but
    // codes[1] and ids[1].
    size_t line = 0, added = 0;
    for (int r = fillerRow() - 1; r >= fg.fixedRows(); --r) {
        const Money qty = quantities[line++];
        if (qty.isZero()) {
            // A row without quantity leaves the grid as well as the order. Going bottom up makes
            // this work: removing row 3 shifts only the rows below it, which are already done.
            fg.removeItem(r);
            continue;
        }
        const QString code = codes[qsizetype(added)];
        rs.AddNew();
        set(FCompany, company);
        set(FOrder, OrderNumber());
        set(FSub, int(m_save->orderSubId()));
        set(FCode, code);
        set(FQty, money(qty));
        set(FDisc, money(modDatabase::BlankToCurrency(cell(r, Disc))));
        set(FGross, moneyOrNull(cell(r, Gross)));
        set(FNet, money(modDatabase::BlankToCurrency(cell(r, Net))));
        set(FValue, money(modDatabase::BlankToCurrency(cell(r, Value))));
        set(FUnitWeight, moneyOrNull(cell(r, UnitWeight)));
        set(FLineWeight, moneyOrNull(cell(r, LineWeight)));
        set(FVATCode, cell(r, VATCode));
        set(FRate, money(modDatabase::BlankToCurrency(cell(r, Rate))));
        set(FVAT, moneyOrNull(cell(r, VAT)));
        set(FRevenue, textOrNull(cell(r, Revenue)));
        set(FComments, textOrNull(cell(r, Comments)));
        // Empty analysis codes are written as Null.
        if (mlngCostCentreRule == 3) {
            // Rule 3 takes the first cost centre that isn't blank: the delivery address's, then
            // the customer's, then the Control row's. The Control row is read only when both
            // others are blank. Rule 1 goes by the line's product group instead, and under other
            // rules the field isn't set.
            QString centre = text(zqddDeliveryAddress->ColValue(QStringLiteral("Cost_Centre"))).trimmed();
            if (centre.isEmpty())
                centre = text(zqddCustomer->ColValue(QStringLiteral("Cost_Centre"))).trimmed();
            if (centre.isEmpty())
                centre = text(controlRow()->Fields(QStringLiteral("Customer_Cost_Centre")).Value()).trimmed();
            set(FCentre, textOrNull(centre));
        } else if (mlngCostCentreRule == 1) {
            set(FCentre, textOrNull(modLDX::GetProductGroupCostCentre(int32_t(cell(r, Group).toInt()))));
        }
        // Under other project rules the field isn't set at all, which differs from writing Null
        // for a product without a project.
        if (mlngProjectRule == 1 || mlngProjectRule == 2)
            set(FProject, textOrNull(modLDX::GetProductProject(code)));
        set(FLine, ids[added++]);
        // Each record is completed before the next AddNew, once its line number is set.
        rs.Update();
    }
}

void frmSalesOrders::SetPaymentTermsAndDueDate()
{
    ado::RecordsetPtr control = controlRow();
    const int rule = int(modDatabase::NullToLong(control->Fields(QStringLiteral("PAYMENT_TERMS_RULE")).Value()));
    const QString terms = m_customer->paymentTerms();
    // With rule 1 and status 5 this test fails and so does the one for rule 2, so the order gets
    // the fixed text of the last branch. Only this branch sets a due date; the others leave the
    // save's date alone.
    if (rule == 1 && GetOrderStatus_Current() != 5) {
        // The term counts from the database server's date, so a wrong clock on the user's machine
        // doesn't move the due date.
        const QDate due = modLDX::GetDueDate(terms, modDatabase::GetServerDateTime());
        m_save->setDueDate(QDateTime(due, QTime(0, 0)));
        m_save->setPaymentTermsText(lgs(QStringLiteral("LitDueDate"), QStringLiteral("Due Date"), tsColon)
                                    + QStringLiteral(" ") + due.toString(modAppPublic::GetQLADateFormat()));
    } else if (rule == 2) {
        m_save->setPaymentTermsText(lgs(QStringLiteral("Ctrl0027"), QStringLiteral("Payment Terms"), tsColon)
                                    + QStringLiteral(" ") + modLDX::GetPaymentTermsName(terms));
    } else {
        QString literal = text(control->Fields(QStringLiteral("PAYMENT_TERMS_LITERAL")).Value());
        // The text comes from the database, so it is translated with false, the direction the
        // grids use for values not going to the data.
        if (const clsCharTranslation* t = GetSharedCharTranslation())
            literal = t->CharTranslateStr(literal, false);
        m_save->setPaymentTermsText(literal);
    }
}

// Finds the type by elimination, so the order of the tests matters: each one relies on the cases
// that returned before it.
int frmSalesOrders::GetInvoiceType()
{
    const QString home = text(controlRow()->Fields(QStringLiteral("Country_Code")).Value()).trimmed();
    const QString delivery = m_customer->deliveryCountry().trimmed();
    const QVariant vat = zqnoVAT->Value();
    const bool homeEC = modLDX::IsECCountry(home);
    // VAT above zero or a delivery in the home country settles it at once: 1 with an EC home
    // country, else 4. A Null VAT counts as none charged.
    if ((!vat.isNull() && Money::fromVariant(vat) > Money()) || delivery == home)
        return homeEC ? 1 : 4;
    // From here on no VAT is charged and the delivery goes abroad.
    if (!homeEC)
        return 5;
    if (!modLDX::IsECCountry(delivery))
        return 3;
    const QString vatNo = txtCustVATRegNo->text();
    // Both countries are in the EC here. A missing VAT number, or one starting with the home
    // country's code, gives type 1: with home "DE", "DE123" returns here and "FR123" goes on.
    if (vatNo.isEmpty() || vatNo.left(2) == home)
        return 1;
    bool goods = false, services = false;
    // Only an Is_Service of exactly "1" makes a line a service; a blank counts as goods. The
    // filler row is left out.
    for (int r = fgProductsOrdered->fixedRows(); r < fillerRow(); ++r)
        (m_lines->text(r, QStringLiteral("Is_Service")) == QLatin1String("1") ? services : goods) = true;
    if (goods && services)
        return 2;
    // Type 7 is also the result when the grid has no lines, as both flags are then false.
    return goods ? 6 : 7;
}

void frmSalesOrders::SaveOrder_Notes()
{
    trace(QStringLiteral(": SO_N"));
    // Trimmed before the test, so a note of spaces alone is not written.
    const QString note = txtAddNote->text().trimmed();
    if (note.isEmpty())
        return;
    m_save->addNote(modSession::SessionCompany(), note, GetOrderStatus_Current());
}
