// The line grid of the purchase order window: layout, adding, editing,
// validation and removal of lines, and the recalculation of the totals.

#include "purchasing/clsPurchOrderLines.h"
#include "purchasing/frmPurchOrders.h"
#include "purchasing/frmPurchOrdersCommon.h"

#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/Twips.h"
#include "controls/widgets/ZqForm.h"
#include "controls/widgets/ZqLabel.h"
#include "controls/widgets/ZqNumber.h"
#include "core/modAppPublic.h"
#include "core/modFlexGridUtil.h"
#include "core/modGetRS.h"
#include "core/modGraphics.h"
#include "core/modLDXCurrencies.h"
#include "core/modLDXSettings.h"
#include "platform/dialogs/MessageRoutine.h"
#include "platform/grid/FlexGrid.h"
#include "services/clsCharTranslation.h"
#include "services/clsLanguage.h"
#include "services/modDatabase.h"
#include "services/modSharedInstances.h"
#include "shell/modActionGuard.h"

#include <QCheckBox>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

using purchform::lgs;
using namespace purchlines;

namespace {

// The grid is addressed by these keys rather than by column number, because SetupLinesGrid moves
// columns around. A number kept from before a layout change can point at a different column, so
// look it up again through colIndex.
const QString kProduct = QStringLiteral("Product_Code");
const QString kSuppCode = QStringLiteral("Supplier_Code");
const QString kName = QStringLiteral("Product_Name");
const QString kUnit = QStringLiteral("Issue_Unit_Id");
const QString kOrdered = QStringLiteral("Ordered_Qty");
const QString kQtyIn = QStringLiteral("Qty_In");
const QString kReceived = QStringLiteral("Received_Qty");
const QString kOriginal = QStringLiteral("Original_Qty");
const QString kPrice = QStringLiteral("Unit_Price");
const QString kOrderedVal = QStringLiteral("Ordered_Val");
const QString kReceivedVal = QStringLiteral("Received_Val");
const QString kToFollow = QStringLiteral("To_Follow");
const QString kStatus = QStringLiteral("Line_Status");

// An empty number box counts as zero, so the totals can be worked out before a freight cost or
// order limit has been entered.
Money boxValue(const ZqNumber* box)
{
    const QVariant v = box->Value();
    return v.isNull() ? Money() : Money::fromVariant(v);
}

} // namespace

// Gives an empty text when there is no company row to read. RecalcTotals compares this text with
// the supplier currency, ignoring case, to decide whether the order is in home currency, so an
// order in a named currency then counts as foreign.
QString purchform::HomeCurrency()
{
    ado::RecordsetPtr company = modGetRS::GetRS(QStringLiteral("QLA_COMPANY"));
    if (!company || company->Eof() || company->BOF())
        return {};
    return modDatabase::NullToString(company->Fields(QStringLiteral("QLA_CO_CURRENCY")).Value()).trimmed();
}

FlexGrid& clsPurchOrderLines::grid() const { return *m_form.fgOrderLines; }

// Either tick box makes the order a non-stock one. Such an order takes free text lines without a
// product code and gets a different column layout, so SetupLinesGrid has to run again when the
// answer changes.
bool clsPurchOrderLines::nonStock() const { return m_form.chkNonStock->isChecked() || m_form.chkOwnUse->isChecked(); }

bool clsPurchOrderLines::readOnly() const { return m_form.EditMode() == 1; }

int clsPurchOrderLines::LineCount() const
{
    const FlexGrid& g = grid();
    return g.rows() - g.fixedRows();
}

// An unknown key reads as empty text, which CellAmount turns into zero. The row is not checked
// here and must be a valid grid row.
QString clsPurchOrderLines::Cell(int Row, const QString& Key) const
{
    const int c = grid().colIndex(Key);
    return c < 0 ? QString() : grid().textMatrix(Row, c);
}

// An unknown key gives a negative column, which writeCell ignores, so writing to a column the grid
// does not have does nothing.
void clsPurchOrderLines::setCell(int Row, const QString& Key, const QString& Text)
{
    writeCell(Row, grid().colIndex(Key), Text);
}

void clsPurchOrderLines::writeCell(int Row, int Col, const QString& Text)
{
    // A cell written with its own text is left alone: nothing to repaint.
    if (Col >= 0 && grid().textMatrix(Row, Col) != Text)
        grid().setTextMatrix(Row, Col, Text);
}

clsPurchOrderLines::Separators clsPurchOrderLines::separators()
{
    return {modAppPublic::RegionalDecimalSeparator(), modAppPublic::RegionalThousandSeparator()};
}

QString clsPurchOrderLines::amountText(Money m) const { return amountText(m, modAppPublic::RegionalDecimalSeparator()); }

// Zeros are cut only when a decimal separator is present, otherwise 100 would shrink to 1. A text
// ending in ",50" loses its last zero, and "3,00" loses both zeros and then the separator, leaving
// "3".
QString clsPurchOrderLines::amountText(Money m, QChar dec)
{
    // Plain number in the regional format, without trailing zeros.
    QString t = m.toString(Money::Decimals, dec);
    if (t.contains(dec)) {
        while (t.endsWith(u'0'))
            t.chop(1);
        if (t.endsWith(dec))
            t.chop(1);
    }
    return t;
}

Money clsPurchOrderLines::amountOf(const QString& text) const { return amountOf(text, separators()); }

// Blank text and text that cannot be read as a number both come back as zero, so a caller cannot
// tell them from a real zero. Input that must be refused has to be checked before it gets here, as
// ValidateLineCell does.
Money clsPurchOrderLines::amountOf(const QString& text, Separators sep)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    return Money::tryFromString(t, sep.decimal, sep.group).value_or(Money());
}

Money clsPurchOrderLines::CellAmount(int Row, const QString& Key) const { return amountOf(Cell(Row, Key)); }

int clsPurchOrderLines::message(const QString& prompt, int buttons) const
{
    QString p = prompt;
    return m_form.LDXForm->MsgBoxZq(p, buttons);
}

// --- layout --------------------------------------------------------------------------

void clsPurchOrderLines::SetupLinesGrid()
{
    // The product list only where products can be added: an order past its
    // draft, or opened to be looked at, keeps its entry row hidden.
    if (!readOnly() && m_form.PurchOrderStatus() == 0) {
        m_form.zqddProduct->setRowSource(modGetRS::GetRS(QStringLiteral("Products")));
        m_form.zqddProduct->setFilter(QStringLiteral("Status = 1 And For_Purchase = 1"));
    }

    FlexGrid& g = grid();
    g.setRedraw(false);
    // Cutting the grid back to its heading row drops the lines it held, so the lines have to be
    // filled in after the layout and not before.
    g.setRows(g.fixedRows() > 0 ? g.fixedRows() : 1);
    if (g.fixedRows() < 1)
        g.setFixedRows(1);
    // The columns and their keys are created once. Later calls find 15 columns and skip this,
    // because setting the keys again by number would relabel columns that have since been moved.
    if (g.cols() < 15) {
        g.setCols(15);
        g.setFixedCols(0);
        const QStringList& keys = ColumnKeys();
        for (int c = 0; c < keys.size(); ++c)
            g.setColKey(c, keys[c]);
    }
    m_layout = PlanLinesLayout(nonStock(), m_form.PurchOrderStatus(), readOnly());
    // A previous layout may have hidden columns that this one shows, so everything is made visible
    // before SetFGColumns hides what the new plan leaves out.
    for (int c = 0; c < g.cols(); ++c)
        g.setColHidden(c, false);
    // The hidden columns are placed after the visible ones, starting at the position equal to the
    // number of visible keys. With 9 visible keys, the tenth key of the order goes to position 9.
    modFlexGridUtil::SetFGColumns(g, m_layout.visible.join(u';'));
    // SetFGColumns hides what it does not list; the hidden keys follow in the plan's order.
    for (int i = int(m_layout.visible.size()); i < m_layout.order.size(); ++i)
        g.setColPosition(g.colIndex(m_layout.order[i]), i);
    QStringList captions;
    for (const Caption& c : m_layout.captions)
        captions << (c.key.isEmpty() ? QString() : GetLanguageString(c.key, c.english));
    modFlexGridUtil::SetFGColumnCaptions(g, captions.join(u';'));

    // Sizing to content comes first, as the fixed widths set further down must override it.
    g.autoSize(0, g.cols() - 1);
    g.setBackColorFrozen(modGraphics::ToQColor(modGraphics::GetColourGreen()));
    g.setBackColorAlternate(modGraphics::ToQColor(modGraphics::ColourLightYellow()));

    QStringList left{kProduct, kName, kUnit, kStatus};
    if (m_layout.stockOrder)
        left << kSuppCode;
    for (const QString& k : left)
        g.setColAlignment(g.colIndex(k), FlexGrid::AlignLeftCenter);
    for (const QString& k : {kOrdered, kQtyIn, kReceived, kToFollow, kPrice, kOrderedVal, kReceivedVal})
        g.setColAlignment(g.colIndex(k), FlexGrid::AlignRightCenter);
    for (const QString& k : {kOrdered, kQtyIn, kReceived, kToFollow})
        g.setColFormat(g.colIndex(k), QStringLiteral(",0"));
    for (const QString& k : {kPrice, kOrderedVal, kReceivedVal})
        g.setColFormat(g.colIndex(k), QStringLiteral(",0.00"));
    auto width = [&g](const QString& k, int twips) { g.setColWidth(g.colIndex(k), Twips::toPixelsX(twips)); };
    for (const QString& k : {kPrice, kOrderedVal, kReceivedVal})
        width(k, 1200);
    width(kQtyIn, 1000);
    if (!m_layout.draftLike && !m_layout.receipt) {
        width(kReceivedVal, 1300);
        width(kPrice, 1100);
    }
    // The line status is stored as a number and shown as a word. The cell text stays the number,
    // which is what RecalcTotals writes.
    if (!m_layout.draftLike)
        g.setColCodeNames(g.colIndex(kStatus), {{QStringLiteral("200"), lgs("POrder0025", "Fulfilled")},
                                                 {QStringLiteral("201"), lgs("POrder0026", "Unfulfilled")},
                                                 {QStringLiteral("202"), lgs("POrder0033", "Abandoned")},
                                                 {QStringLiteral("20"), lgs("POrder0031", "Lapsed")}});

    if (m_layout.stockOrder) {
        FlexGrid::CodeNames units;
        // The unit names are translated once here and attached to the column, so the cells can go
        // on holding the unit id that cmdAdd_Click writes.
        if (ado::RecordsetPtr rs = modGetRS::GetRS(QStringLiteral("ISSUE_UNITS")); rs && rs->RecordCount() > 0) {
            clsCharTranslation* translation = GetSharedCharTranslation();
            for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
                QString name = modDatabase::NullToString(rs->Fields(QStringLiteral("Issue_Unit_Name")).Value());
                if (translation)
                    name = translation->CharTranslateStr(name, false);
                units.emplace_back(modDatabase::NullToString(rs->Fields(QStringLiteral("Issue_Unit_Id")).Value()), name);
            }
        }
        g.setColCodeNames(g.colIndex(kUnit), units);
        g.setColWidth(g.colIndex(kProduct), Twips::toPixelsX(modLDX::GetProductCodeWidth(g.font())));
        if (m_layout.draftLike)
            g.setColWidth(g.colIndex(kSuppCode), m_form.txtOrigRef->width());
        // The product name takes the width left over by the scroll bar, both edges and the other
        // visible columns, so those widths must be set before this point. With 800 pixels, a
        // scroll bar of 17, edges of 2 and other columns of 500, the name gets 279. The lower
        // limit of 40 keeps it from vanishing in a narrow window.
        int rest = g.width() - Twips::toPixelsX(modAppPublic::GetVScrollWidth())
                   - 2 * Twips::toPixelsX(modAppPublic::GetEdgeWidth());
        for (const QString& k : m_layout.visible)
            if (k != kName)
                rest -= g.colWidth(g.colIndex(k));
        g.setColWidth(g.colIndex(kName), std::max(rest, 40));
    } else {
        // Without a product column the two text columns share the space. Both follow the width of
        // the description box and give up some of it when the ordered value is shown as well.
        const bool valueShown = m_layout.visible.contains(kOrderedVal);
        const int w = m_form.txtDescription->width() - (valueShown ? Twips::toPixelsX(600) : 0);
        g.setColWidth(g.colIndex(kSuppCode), std::max(w, 40));
        g.setColWidth(g.colIndex(kName), std::max(w, 40));
    }
    g.setRedraw(true);
}

// --- adding and removing -------------------------------------------------------------

void clsPurchOrderLines::cmdAdd_Click()
{
    // Checks first and adds the row only when nothing is refused, so a refused entry leaves the
    // grid and the entry boxes as they were. A stock product may appear once per order, compared
    // without regard to case; non-stock lines have no code and skip that check.
    FlexGrid& g = grid();
    const bool stock = !nonStock();
    const QString product = stock ? m_form.zqddProduct->ColValue(kProduct).toString().trimmed() : QString();
    if (stock) {
        for (int r = g.fixedRows(); r < g.rows(); ++r)
            if (Cell(r, kProduct).compare(product, Qt::CaseInsensitive) == 0) {
                m_form.zqddProduct->setFocus();
                message(lgs("MsgProductAlreadyInOrder", "This Product is already included in the Order."),
                        MessageRoutine::Exclamation);
                return;
            }
    }
    if (m_form.txtDescription->text().trimmed().isEmpty()) {
        m_form.txtDescription->setFocus();
        // The message names the field by its own label, with the colon taken off, so it follows
        // the language of the window.
        QString label = m_form.lblDescription->Caption();
        label.remove(u':');
        message(lgs("MsgFieldReqd", "%1 is required", tsNone, label.trimmed()), MessageRoutine::Exclamation);
        return;
    }
    const QString zero = QStringLiteral("0");
    const int row = g.rows();
    g.setRows(row + 1);
    setCell(row, kSuppCode, m_form.txtOrigRef->text());
    setCell(row, kName, m_form.txtDescription->text());
    // A new line starts at a quantity of 1 because AfterEdit removes a line whose ordered quantity
    // is zero.
    setCell(row, kOrdered, QStringLiteral("1"));
    for (const QString& k : {kPrice, kOrderedVal, kQtyIn, kReceived, kOriginal, kReceivedVal, kToFollow})
        setCell(row, k, zero);
    if (stock) {
        setCell(row, kProduct, product);
        setCell(row, kUnit, modDatabase::NullToString(m_form.zqddProduct->ColValue(kUnit)));
        const QString poCurrency = modDatabase::NullToString(m_form.zqddProduct->ColValue(QStringLiteral("PO_Currency")));
        // The product's purchase price is taken over only when its currency is the one chosen for
        // the order. Otherwise the price stays zero and has to be typed, since the figure would be
        // wrong in another currency.
        if (poCurrency.trimmed().compare(m_form.zqddSuppCurrency->Text().trimmed(), Qt::CaseInsensitive) == 0) {
            const QVariant price = m_form.zqddProduct->ColValue(QStringLiteral("PO_Unit_Price"));
            setCell(row, kPrice, amountText(price.isNull() ? Money() : Money::fromVariant(price)));
        }
    }
    m_form.txtOrigRef->clear();
    m_form.txtDescription->clear();
    // The new line opens on its ordered quantity, the figure most likely to need changing from the
    // preset 1.
    g.select(row, g.colIndex(kOrdered));
    g.showCell(row, g.colIndex(kOrdered));
    g.setFocus();
    RecalcTotals();
    mblnOrderChanged = true;
}

// Removes the row the grid currently stands on, so a caller with another row in mind must set it
// first. Totals and the changed flag are left to the caller; AfterEdit and KeyDown both see to
// them afterwards.
void clsPurchOrderLines::DeleteCurrentLine()
{
    FlexGrid& g = grid();
    const int row = g.row();
    if (row < g.fixedRows() || row >= g.rows())
        return;
    g.setRedraw(false);
    g.removeItem(row);
    // The current row is parked on the heading, so the line that moved up into the gap is not the
    // current one. A second Delete key therefore does not hit it by accident.
    if (LineCount() > 0)
        g.setRow(g.fixedRows() - 1);
    g.setRedraw(true);
}

// --- editing -------------------------------------------------------------------------

bool clsPurchOrderLines::CanEditCell(int Row, int Col) const
{
    const FlexGrid& g = grid();
    // Heading rows answer true so that BeforeRowColChange lets the current row be parked there, as
    // DeleteCurrentLine does.
    if (Row < g.fixedRows())
        return true;
    if (Row >= g.rows() || Col < 0 || Col >= g.cols() || g.colHidden(Col))
        return false;
    if (readOnly())
        return true;
    return m_layout.editable.contains(g.colKey(Col));
}

void clsPurchOrderLines::MoveToNextEditableCell(int StartCol, int Row)
{
    FlexGrid& g = grid();
    // The search starts at the given column and carries on from column 0 of the following rows.
    // When nothing further is editable the current cell stays where it is; there is no wrap to the
    // first line.
    for (int r = Row, c = StartCol; r < g.rows(); ++r, c = 0)
        for (; c < g.cols(); ++c)
            if (r >= g.fixedRows() && CanEditCell(r, c)) {
                g.select(r, c);
                g.showCell(r, c);
                return;
            }
}

// Works on the text in the open editor, not on the cell, which still holds the old value.
// KeyDownEdit calls it silently to see whether it may move on, and ValidateEdit calls it with
// messages. Columns other than the quantities and the price leave the value at zero and pass once
// they are not empty.
bool clsPurchOrderLines::ValidateLineCell(int Row, int Col, bool ShowMessages)
{
    FlexGrid& g = grid();
    QString text = g.editText().trimmed();
    if (text.isEmpty())
        return false;
    const QString key = g.colKey(Col);
    auto refuse = [&](const char* msgKey, const char* english, const QString& field) {
        if (ShowMessages)
            message(lgs(msgKey, english, tsNone, field), MessageRoutine::Exclamation);
        return false;
    };
    Money value;
    if (key == kOrdered || key == kQtyIn) {
        const bool ordered = key == kOrdered;
        if (!modAppPublic::IsAllDigits(text))
            return refuse("MsgFieldInvalid", "%1 is invalid.",
                          ordered ? lgs("POrder0035", "Ordered Qty") : lgs("POrder0041", "Qty In"));
        Money qty = Money::fromString(text);
        if (!ordered) {
            const Money original = CellAmount(Row, kOriginal);
            // What may still come in is the ordered quantity less what was received before. With
            // 10 ordered and 4 received earlier, 6 passes, while 8 asks for confirmation and names
            // the total of 12. The user may accept the excess with OK.
            if (qty > CellAmount(Row, kOrdered) - original) {
                if (ShowMessages) {
                    const QString total = (qty + original).toString(0);
                    if (message(lgs("POrder0118", "Total Received Quantity %1 exceeds original Ordered Quantity.",
                                    tsNone, total),
                                MessageRoutine::OKCancel | MessageRoutine::Exclamation)
                        != MessageRoutine::OK)
                        return false;
                } else {
                    // A silent check cannot ask, so it lets the excess through and takes the
                    // quantity as zero for the value test below. The question is left to the check
                    // that shows messages.
                    qty = Money();
                }
            }
        }
        value = qty * CellAmount(Row, kPrice);
    } else if (key == kPrice) {
        g.setEditText(text);
        const int checked = modAppPublic::ValidateNumber(text, true, Money(), MaxLineValue());
        if (checked == 2)
            return refuse("MsgFieldInvalid", "%1 is invalid.", lgs("LitPrice", "Price"));
        // The line value is tested with the price rounded to two decimals. Unless the check
        // returned 1, the rounded text also replaces the one in the editor, even when the price is
        // then refused as out of range.
        const Money price = amountOf(text).round(2);
        if (checked != 1) {
            text = price.toString(2, modAppPublic::RegionalDecimalSeparator());
            g.setEditText(text);
        }
        if (checked == 3)
            return refuse("MsgFieldRange", "%1 beyond acceptable range.", lgs("LitPrice", "Price"));
        value = price * CellAmount(Row, kOrdered);
    }
    // Tests quantity times price, since two figures that are each acceptable can still give a line
    // value above the limit.
    if (value > MaxLineValue())
        return refuse("MsgFieldRange", "%1 beyond acceptable range.", lgs("Order0017", "Line Value"));
    return true;
}

// --- totals --------------------------------------------------------------------------

void clsPurchOrderLines::RecalcTotals()
{
    FlexGrid& g = grid();
    // The regional separators and the columns found once for the pass, not per cell.
    const Separators sep = separators();
    const int price = g.colIndex(kPrice), ordered = g.colIndex(kOrdered), qtyIn = g.colIndex(kQtyIn),
              original = g.colIndex(kOriginal), orderedVal = g.colIndex(kOrderedVal),
              received = g.colIndex(kReceived), receivedVal = g.colIndex(kReceivedVal),
              toFollow = g.colIndex(kToFollow), status = g.colIndex(kStatus);
    const auto cell = [&](int r, int c) { return c < 0 ? Money() : amountOf(g.textMatrix(r, c), sep); };
    std::vector<LineFigures> lines;
    lines.reserve(size_t(LineCount()));
    // The lines are collected in grid order without gaps, because the results are matched back by
    // position: result 0 belongs to the first row below the heading.
    for (int r = g.fixedRows(); r < g.rows(); ++r)
        lines.push_back({cell(r, price), cell(r, ordered), cell(r, qtyIn), cell(r, original)});

    TotalsInput in;
    in.loadedStatus = m_form.PurchOrderStatus();
    in.nonStock = nonStock();
    in.newOrder = m_form.PurchOrderNumber().isEmpty();
    in.freight = boxValue(m_form.zqnoFreightCost);
    in.orderLimit = boxValue(m_form.zqnoOrderLimit);
    const QString currency = m_form.zqddSuppCurrency->Text().trimmed();
    in.homeCurrency = currency.compare(purchform::HomeCurrency(), Qt::CaseInsensitive) == 0;
    in.toHome = [currency](Money m) { return modLDX::ConvertToHomeCurrency(m, currency); };
    const TotalsResult r = ComputeTotals(lines, in);

    for (size_t i = 0; i < r.lines.size(); ++i) {
        const int row = g.fixedRows() + int(i);
        const LineResult& l = r.lines[i];
        // The result says which cells it has figures for, and the others keep their text. This
        // matters for received values and statuses that were loaded with the order and must not be
        // overwritten.
        if (l.writesOrderedVal)
            writeCell(row, orderedVal, amountText(l.orderedVal, sep.decimal));
        if (l.writesReceived) {
            writeCell(row, received, amountText(l.receivedQty, sep.decimal));
            writeCell(row, receivedVal, amountText(l.receivedVal, sep.decimal));
        }
        if (l.writesFollowStatus) {
            writeCell(row, toFollow, amountText(l.toFollow, sep.decimal));
            writeCell(row, status, QString::number(l.status));
        }
    }
    // The tick is taken away when something is still to follow but is not set when nothing is, so
    // ticking it remains the user's decision.
    if (r.somethingToFollow)
        m_form.chkCompleted->setChecked(false);
    if (r.disableAllReceived)
        m_form.chkCompleted->setEnabled(false);

    m_form.zqnoOrdered->setValue(r.ordered.toVariant());
    m_form.zqnoOrderedTotal->setValue(r.orderedTotal.toVariant());
    m_form.zqnoOrderedHome->setValue(r.orderedHome.toVariant());
    if (r.writesReceivedTotals) {
        m_form.zqnoReceived->setValue(r.received.toVariant());
        m_form.zqnoReceivedTotal->setValue(r.receivedTotal.toVariant());
    }
    // These describe the receipt as the lines now stand and are replaced on each pass, so they are
    // out of date after a cell change until the totals are worked out again.
    mlngReceiptStatus = r.receiptStatus;
    mblnGoodsReceived = r.goodsReceived;
    mblnStockReceipt = r.stockReceipt;
    mblnPostGRNI = r.postGRNI;
    // An order over its limit shows its totals in red (255 is pure red in an OLE colour) and is
    // preset to Draft. Within the limit the colour returns to black and the preset is Authorised.
    if (r.presetsStatus) {
        const OleColor c = r.overLimit ? 255 : 0;
        m_form.zqnoOrderedTotal->setForeColor(c);
        m_form.zqnoOrderedHome->setForeColor(c);
        m_form.SelectStatus(r.overLimit ? Draft : Authorised);
    }
}

// --- grid events -----------------------------------------------------------------------

namespace {

// Passes the grid's focus changes on.
class FocusWatch : public QObject {
public:
    FocusWatch(std::function<void()> in, std::function<void()> out) : m_in(std::move(in)), m_out(std::move(out)) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn)
            m_in();
        else if (event->type() == QEvent::FocusOut)
            m_out();
        // False passes the event on, so the grid still does its own focus handling after the
        // callback.
        return false;
    }

private:
    std::function<void()> m_in, m_out;
};

} // namespace

clsPurchOrderLines::clsPurchOrderLines(frmPurchOrders& form) : m_form(form) {}

clsPurchOrderLines::~clsPurchOrderLines() = default;

// Call this once, as a second call would connect the handlers twice. The form is the context
// object, so the connections end with it, but the handlers use this object, which must exist for
// as long as the grid can send signals.
void clsPurchOrderLines::WireGrid()
{
    FlexGrid* fg = m_form.fgOrderLines;
    frmPurchOrders* f = &m_form;
    fg->setEditable(2);
    auto guarded = [f](const char* name, auto body) { modActionGuard::Run(*f, name, body); };
    QObject::connect(m_form.cmdAdd, &QPushButton::clicked, f, [this, guarded] { guarded("cmdAdd_Click", [this] { cmdAdd_Click(); }); });
    QObject::connect(fg, &FlexGrid::beforeEdit, f, [this](int r, int c, bool& cancel) { BeforeEdit(r, c, cancel); });
    QObject::connect(fg, &FlexGrid::startEdit, f, [this](int r, int c, bool&) { StartEdit(r, c); });
    // Selects the whole text when the editor opens, so that typing replaces the old figure.
    QObject::connect(fg, &FlexGrid::editorShown, f, [fg](int, int) { fg->setEditSelStart(0), fg->setEditSelLength(int(fg->editText().size())); });
    QObject::connect(fg, &FlexGrid::keyPressEdit, f, [this](int, int c, int& k) { KeyPressEdit(c, k); });
    QObject::connect(fg, &FlexGrid::keyDownEdit, f, [this, guarded](int r, int c, int& k, int s) {
        guarded("fgOrderLines_KeyDownEdit", [&] { KeyDownEdit(r, c, k, s); });
    });
    QObject::connect(fg, &FlexGrid::validateEdit, f, [this, guarded](int r, int c, bool& cancel) {
        guarded("fgOrderLines_ValidateEdit", [&] { ValidateEdit(r, c, cancel); });
    });
    QObject::connect(fg, &FlexGrid::afterEdit, f, [this, guarded](int r, int c) {
        guarded("fgOrderLines_AfterEdit", [&] { AfterEdit(r, c); });
    });
    QObject::connect(fg, &FlexGrid::keyDown, f, [this, guarded](int& k, int s) { guarded("fgOrderLines_KeyDown", [&] { KeyDown(k, s); }); });
    QObject::connect(fg, &FlexGrid::beforeRowColChange, f,
                     [this](int, int, int nr, int nc, bool& cancel) { BeforeRowColChange(nr, nc, cancel); });
    QObject::connect(fg, &FlexGrid::afterRowColChange, f, [this, guarded](int oR, int, int nR, int) {
        guarded("fgOrderLines_AfterRowColChange", [&] { AfterRowColChange(oR, nR); });
    });
    // The filter is owned here rather than by the grid. Qt drops an event filter by itself when
    // the filter object is destroyed.
    m_focusWatch = std::make_unique<FocusWatch>([this] { GotFocus(); }, [this] { LostFocus(); });
    fg->installEventFilter(m_focusWatch.get());
}

void clsPurchOrderLines::BeforeEdit(int Row, int Col, bool& Cancel)
{
    if (!CanEditCell(Row, Col))
        Cancel = true;
}

// The limits count characters: a quantity takes up to 7, so 9999999 at most, a price 10 including
// its separator, and a name 50.
void clsPurchOrderLines::StartEdit(int, int Col)
{
    const QString key = grid().colKey(Col);
    grid().setEditMaxLength(key == kOrdered || key == kQtyIn ? 7 : key == kPrice ? 10 : key == kName ? 50 : 0);
}

void clsPurchOrderLines::KeyPressEdit(int Col, int& KeyAscii)
{
    const QString key = grid().colKey(Col);
    if (key == kOrdered || key == kQtyIn || key == kPrice)
        KeyAscii = modAppPublic::FilterNumericKey(KeyAscii, true, false, key == kPrice, false);
}

void clsPurchOrderLines::KeyDownEdit(int Row, int Col, int& KeyCode, int Shift)
{
    FlexGrid& g = grid();
    if (KeyCode == Qt::Key_Delete) {
        g.setTextMatrix(Row, Col, QStringLiteral("0"));
        mblnOrderChanged = true;
        return;
    }
    // Enter counts only when the cell already holds text. Tab with Shift is left to the grid.
    const bool enter = (KeyCode == Qt::Key_Return || KeyCode == Qt::Key_Enter) && !g.textMatrix(Row, Col).isEmpty();
    const bool tab = KeyCode == Qt::Key_Tab && Shift == 0;
    if (!enter && !tab)
        return;
    // Tab is swallowed before the check, so a refused value keeps the focus in the editor. Enter
    // is swallowed only after the check has passed; otherwise the grid handles it.
    if (tab)
        KeyCode = 0;
    if (!ValidateLineCell(Row, Col, false))
        return;
    if (enter)
        KeyCode = 0;
    // Finishing the edit can remove the line, when its ordered quantity was set to zero, so the
    // row is tested again before the move.
    if (g.finishEditing() && g.rows() > Row)
        MoveToNextEditableCell(Col + 1, Row);
}

void clsPurchOrderLines::ValidateEdit(int Row, int Col, bool& Cancel)
{
    // An emptied editor is refused without a message. ValidateLineCell would also return false for
    // it, but this keeps the rule visible beside the message-giving check.
    if (grid().editText().trimmed().isEmpty()) {
        Cancel = true;
        return;
    }
    Cancel = !ValidateLineCell(Row, Col, true);
}

void clsPurchOrderLines::AfterEdit(int Row, int Col)
{
    FlexGrid& g = grid();
    // An ordered quantity of zero means the line is not wanted. The row is made current first
    // because DeleteCurrentLine works on the current row.
    if (g.colKey(Col) == kOrdered && CellAmount(Row, kOrdered) == Money()) {
        g.setRow(Row);
        DeleteCurrentLine();
    }
    RecalcTotals();
    mblnOrderChanged = true;
}

void clsPurchOrderLines::KeyDown(int& KeyCode, int Shift)
{
    if (readOnly())
        return;
    FlexGrid& g = grid();
    const int row = g.row(), col = g.col();
    const bool onLine = row >= g.fixedRows() && row < g.rows() && col >= 0;
    if (KeyCode == Qt::Key_Delete && onLine) {
        const QString key = g.colKey(col);
        // The key is used up even if the user answers No or the column has nothing to clear, so
        // the grid does not act on it as well.
        KeyCode = 0;
        if (key == kOrdered) {
            if (message(lgs("MsgDeleteConfirm", "Are you sure you want to delete this item?"),
                        MessageRoutine::YesNo | MessageRoutine::Question)
                != MessageRoutine::Yes)
                return;
            DeleteCurrentLine();
        } else if (key == kPrice || key == kQtyIn) {
            g.setTextMatrix(row, col, QStringLiteral("0"));
        } else {
            return;
        }
        RecalcTotals();
        mblnOrderChanged = true;
    } else if (KeyCode == Qt::Key_Tab && Shift == 0 && g.tabBehavior() == FlexGrid::TabCells && onLine) {
        KeyCode = 0;
        MoveToNextEditableCell(col + 1, row);
    }
}

void clsPurchOrderLines::setTabBehaviour()
{
    FlexGrid& g = grid();
    bool cells = !readOnly();
    // On the last row Tab stays among the cells only for a draft and only left of the price; from
    // there on it leads out of the grid to the next control. For this to work the setting must be
    // renewed as the current cell moves, which AfterRowColChange does.
    if (cells && g.row() == g.rows() - 1)
        cells = m_form.PurchOrderStatus() == Draft && g.col() < g.colIndex(kPrice);
    g.setTabBehavior(cells ? FlexGrid::TabCells : FlexGrid::TabControls);
}

void clsPurchOrderLines::BeforeRowColChange(int NewRow, int NewCol, bool& Cancel)
{
    if (CanEditCell(NewRow, NewCol))
        return;
    Cancel = true;
    FlexGrid& g = grid();
    // The nearest editable cell to the left is preferred, then the nearest to the right. With
    // columns 2 and 6 editable, a move to 4 ends on 2. If the row has none, the move is simply
    // cancelled.
    for (int c = NewCol - 1; c >= 0; --c)
        if (CanEditCell(NewRow, c))
            return g.select(NewRow, c);
    for (int c = NewCol + 1; c < g.cols(); ++c)
        if (CanEditCell(NewRow, c))
            return g.select(NewRow, c);
}

void clsPurchOrderLines::AfterRowColChange(int OldRow, int NewRow)
{
    setTabBehaviour();
    // The old row may have been deleted meanwhile; HighlightLine ignores rows outside the grid.
    if (OldRow != NewRow)
        HighlightLine(OldRow, false);
    HighlightLine(NewRow, true);
    if (m_form.fgGoodsIn->isVisible() && NewRow >= grid().fixedRows() && NewRow < grid().rows())
        m_form.ShowGoodsInHistory(Cell(NewRow, kProduct));
}

void clsPurchOrderLines::HighlightLine(int Row, bool On)
{
    FlexGrid& g = grid();
    if (Row < g.fixedRows() || Row >= g.rows())
        return;
    const QColor tint = modGraphics::ToQColor(modGraphics::BlendColours(
        modGraphics::SystemColour(13), 35, modGraphics::SystemColour(5)));
    g.setCell(FlexGrid::CellBackColor, Row, 0, Row, g.cols() - 1, QVariant::fromValue(On ? tint : QColor()));
    // The current cell is left without the tint so that it stands out in the highlighted line
    // while the order can be changed.
    if (On && !readOnly() && g.col() >= 0)
        g.setCell(FlexGrid::CellBackColor, Row, g.col(), Row, g.col(), QVariant::fromValue(QColor()));
}

void clsPurchOrderLines::GotFocus()
{
    FlexGrid& g = grid();
    if (g.row() >= g.fixedRows() && g.row() < g.rows()) {
        const int top = g.topRow();
        // Estimates the last fully visible row from the height of the top one. With a view of 200
        // pixels, rows of 20 and top row 5, that is row 14. A current row outside this range is
        // replaced by the top row, and the inner limit of 1 avoids dividing by zero.
        const int bottom = top + std::max(0, (g.viewport()->height() / std::max(1, g.rowHeight(top))) - 1);
        if (g.row() < top || g.row() > bottom)
            g.select(top, 0);
        HighlightLine(g.row(), true);
    }
    // While the grid has the focus, Enter must not press the Add button. LostFocus makes it the
    // default again for the entry boxes.
    m_form.cmdAdd->setDefault(false);
    m_form.cmdStock->setEnabled(!modDatabase::IsNull(m_form.zqddWarehouse->BoundValue()));
}

void clsPurchOrderLines::LostFocus()
{
    HighlightLine(grid().row(), false);
    if (m_form.fgGoodsIn->isVisible())
        m_form.ShowGoodsInHistory(QString());
    m_form.cmdAdd->setDefault(true);
}
