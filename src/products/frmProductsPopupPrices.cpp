// The price rows of the product editor: the product's sales prices by price
// band and start date, in the grid fgData bound to the shaped rows.

#include "products/frmProductsPopup.h"

#include "controls/widgets/TDBDate.h"
#include "controls/widgets/Twips.h"
#include "controls/widgets/ZqForm.h"
#include "core/modAppPublicHelpers.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modGraphics.h"
#include "core/modLDXRights.h"
#include "core/modSession.h"
#include "core/modTrace.h"
#include "core/modCacheLookup.h"
#include "platform/ado/Command.h"
#include "platform/ado/Connection.h"
#include "platform/base/LdxError.h"
#include "platform/dialogs/MessageRoutine.h"
#include "platform/grid/FlexGrid.h"
#include "services/clsCharTranslation.h"
#include "services/clsLanguage.h"
#include "services/clsPublic.h"
#include "services/modSharedInstances.h"
#include "shell/LDXProdCode.h"
#include "shell/clsBusyPointer.h"
#include "shell/clsListGrid.h"
#include "shell/modExcel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QScopeGuard>

#include <algorithm>

namespace {

// Puts the session schema in front of a table name, as the shaped statement of LoadPrices is sent
// to the connection as plain text and needs the table fully named.
QString schemaTable(const char* name) { return modDatabase::OwnSchema() + u'.' + QLatin1String(name); }

// The two caption rows count as grid rows but not as records, so code that goes from the grid to
// its source or its model subtracts them: grid row 5 is record 3, counted from 0.
constexpr int FixedRows = 2;
// These widths are in twips and pass through Twips::px before they reach the grid.
constexpr int MarkWidth = 450, BandWidth = 500, BandNameWidth = 2300, StartWidth = 1700, PriceWidth = 1120;
using Twips::ButtonWidth, Twips::ButtonHeight;

// The short date and time of the start dates, as Qt writes it.
QString startFormat()
{
    const clsPublic* pub = GetSharedPublic();
    QString date = pub ? pub->GetShortDateFormat(sdfWithoutCentury) : QStringLiteral("dd/mm/yy");
    // Qt reads a lower-case mm as minutes, so the month must become MM. The time is appended after
    // the replacement, or its minutes would turn into months too: dd/mm/yy ends as dd/MM/yy HH:mm.
    date.replace(QStringLiteral("mm"), QStringLiteral("MM"));
    return date + QStringLiteral(" HH:mm");
}

// The date part of the format the start-date editor takes.
QString typedFormat()
{
    // The month stays in lower case here, unlike in startFormat: this text goes to
    // TDBDate::FormatDate and to the rules' TypedStart, not to QDateTime::toString.
    const clsPublic* pub = GetSharedPublic();
    return pub ? pub->GetShortDateFormat(sdfWithoutCentury) : QStringLiteral("dd/mm/yy");
}

// Reads the text of a stored start, first in the form storedText writes, then as an ISO date and
// time. A text that fits neither gives an invalid value, and fgData_FilterData then shows the text
// as it came.
QDateTime parseStored(const QString& text)
{
    QDateTime dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (!dt.isValid())
        dt = QDateTime::fromString(text, Qt::ISODate);
    return dt;
}

// The counterpart of parseStored, in the form that one tries first. Without an AM/PM mark Qt
// writes hh in 24 hours, so 14:30 stays 14:30:00. An invalid time would give an empty text, so the
// caller tests it first.
QString storedText(const QDateTime& dt) { return dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")); }

// A day as a recordset filter's date literal.
QString dateLiteral(const QDate& day)
{
    QString text = QStringLiteral("#0000-00-00#");
    // Writes the digits from the last place to the first and leaves zeros in front. For March
    // put(6, 2, 3) sets place 7 to 3 and place 6 to 0, so 7 March 2024 becomes #2024-03-07#. A
    // year has four places; higher digits would be lost.
    const auto put = [&text](int at, int digits, int value) {
        for (int i = at + digits - 1; i >= at; --i, value /= 10)
            text[i] = QChar(u'0' + value % 10);
    };
    put(1, 4, day.year());
    put(6, 2, day.month());
    put(9, 2, day.day());
    return text;
}

// A stamp holds something: not Null and, as text, not blank (a number always does).
bool stamped(const QVariant& v)
{
    if (modDatabase::IsNull(v))
        return false;
    // Numbers are answered by their type before any text is made of them, so a user id of 0 counts
    // as a stamp while a text of three blanks does not. Types not named here are judged by their
    // text.
    switch (v.metaType().id()) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
    case QMetaType::Double:
        return true;
    case QMetaType::QString:
        return !v.toString().trimmed().isEmpty();
    default:
        return !modDatabase::NullToString(v).trimmed().isEmpty();
    }
}

// The pictures of the row marks and of the calendar button, drawn as the
// grid draws its check boxes.
QPixmap markPicture(int kind)
{
    // Draws on a transparent ground, so the cell's own colour shows around the mark. A kind other
    // than 1 and 2 gives the calendar.
    QPixmap pm(12, 12);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    if (kind == 1) { // delete: a red cross
        QPen pen(QColor(192, 0, 0));
        pen.setWidth(2);
        p.setPen(pen);
        p.drawLine(2, 2, 9, 9);
        p.drawLine(9, 2, 2, 9);
    } else if (kind == 2) { // current price: a green arrow
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 128, 0));
        p.drawPolygon(QPolygon({QPoint(2, 1), QPoint(10, 6), QPoint(2, 11)}));
    } else { // calendar
        p.setPen(QColor(64, 64, 64));
        p.setBrush(Qt::white);
        p.drawRect(1, 2, 9, 8);
        p.fillRect(1, 2, 10, 3, QColor(160, 0, 0));
        p.drawPoint(4, 7);
        p.drawPoint(7, 7);
    }
    return pm;
}

} // namespace

// --- controls ----------------------------------------------------------------------------

void frmProductsPopup::BuildPriceControls()
{
    // Creates the grid, the start-date calendar and the two buttons once and ties their signals to
    // the handlers. No rows are bound here: LoadPrices does that, and until it has created
    // m_priceRules, PriceEventFilter and fgData_AfterRowColChange return at once, so events that
    // come in between do no harm.
    fgData = new FlexGrid(zqfraData);
    fgData->setObjectName(QStringLiteral("fgData"));
    fgData->setFixedCols(0);
    fgData->setTabBehavior(FlexGrid::TabCells);
    fgData->installEventFilter(this);
    c1dStartDate = new TDBDate(zqfraData);
    c1dStartDate->setObjectName(QStringLiteral("c1dStartDate"));
    c1dStartDate->hide();
    cmdAddPrice = new QPushButton(zqfraData);
    cmdAddPrice->setObjectName(QStringLiteral("cmdAddPrice"));
    cmdAddPrice->setAutoDefault(false);
    // Pressing it validates nothing.
    cmdAddPrice->setProperty("CausesValidation", false);
    cmdExport = new QPushButton(zqfraData);
    cmdExport->setObjectName(QStringLiteral("cmdExport"));
    cmdExport->setAutoDefault(false);
    // Picture i holds kind i + 1. RefreshPriceRowMarks relies on this when it shows mark n with
    // picture n - 1: mark 2 takes m_markPictures[1], the green arrow. The third picture is no mark
    // but the face of the calendar button.
    for (int i = 0; i < 3; ++i)
        m_markPictures[i] = markPicture(i + 1);
    fgData->setCellButtonPicture(m_markPictures[2]);

    connect(cmdAddPrice, &QPushButton::clicked, this, &frmProductsPopup::cmdAddPrice_Click);
    connect(cmdExport, &QPushButton::clicked, this, &frmProductsPopup::cmdExport_Click);
    connect(fgData, &FlexGrid::keyDown, this, &frmProductsPopup::fgData_KeyDown);
    connect(fgData, &FlexGrid::keyDownEdit, this, &frmProductsPopup::fgData_KeyDownEdit);
    connect(fgData, &FlexGrid::keyPressEdit, this, &frmProductsPopup::fgData_KeyPressEdit);
    connect(fgData, &FlexGrid::beforeEdit, this, &frmProductsPopup::fgData_BeforeEdit);
    // The same handler serves both signals, so it can run twice for one edit. It must therefore
    // stay repeatable: it tests the cell and sets the edit's starting values afresh each time.
    connect(fgData, &FlexGrid::startEdit, this, &frmProductsPopup::fgData_BeforeEdit);
    connect(fgData, &FlexGrid::validateEdit, this, &frmProductsPopup::fgData_ValidateEdit);
    connect(fgData, &FlexGrid::afterEdit, this, &frmProductsPopup::fgData_AfterEdit);
    connect(fgData, &FlexGrid::afterRowColChange, this, &frmProductsPopup::fgData_AfterRowColChange);
    connect(fgData, &FlexGrid::beforeRowColChange, this, &frmProductsPopup::fgData_BeforeRowColChange);
    connect(fgData, &FlexGrid::mouseMoved, this, [this] { fgData_MouseMove(); });
    connect(fgData, &FlexGrid::filterData, this, &frmProductsPopup::fgData_FilterData);
    connect(fgData, &FlexGrid::cellButtonClick, this, [this](int row, int) { OpenStartCalendar(row); });
    connect(fgData, &FlexGrid::comboCloseUp, this, [this](int row, int col, bool& finish) {
        // A band chosen acts as Tab.
        finish = false;
        // The move depends on finishEditing: when that returns false, the cell stays current and
        // the user can correct the entry.
        if (fgData->finishEditing())
            MoveToNextEditableCell(col + 1, row);
    });
    connect(fgData, &FlexGrid::editorShown, this, [this](int row, int col) {
        // The editor starts from the value as shown, wholly selected.
        if (col == PriceCol("Start_Date")) {
            // Only the day goes into the editor, though the cell also shows the time. A start of 7
            // March 14:30 is offered for editing as the day alone.
            const QVariant start = PriceRowAt(row).start;
            fgData->setEditText(start.isValid() ? TDBDate::FormatDate(start.toDate(), typedFormat()) : QString());
        } else if (col == PriceCol("Price")) {
            const PriceRow r = PriceRowAt(row);
            // Two decimals with the regional decimal separator, the same separator
            // fgData_ValidateEdit passes to CheckPrice. An empty price must be caught before
            // value<Money>(), or it would appear as an amount.
            fgData->setEditText(r.price.isNull() || !r.price.isValid()
                                    ? QString()
                                    : r.price.value<Money>().toString(2, modAppPublic::RegionalDecimalSeparator()));
        }
        fgData->setEditSelStart(0);
        fgData->setEditSelLength(fgData->editText().size());
    });
    connect(c1dStartDate, &TDBDate::DropDownOpen, this, [this](bool&) {
        // No day before the load day.
        if (!c1dStartDate->ReadOnly())
            c1dStartDate->setMinDate(QDateTime(m_priceLoadTime.date(), QTime(0, 0)));
    });
    // The calendar's own handling is cancelled and the day written by c1dStartDate_CloseUp.
    // Closing also raises the Hide event, for which PriceEventFilter may queue a call without a
    // day; the direct call here has by then set m_calendarRow to -1, so the queued one changes no
    // date.
    connect(c1dStartDate, &TDBDate::CalendarDateChosen, this, [this](const QDate& day, bool& cancel) {
        cancel = true;
        c1dStartDate->CloseUp();
        c1dStartDate_CloseUp(day);
    });
    // Lets PriceEventFilter see the calendar being hidden, the one sign there is when the user
    // closes it without choosing a day.
    c1dStartDate->dropDownWindow()->installEventFilter(this);
}

// Works in twips. The grid takes the frame's width less a left margin of 120, a gap of 240, the
// button and a right margin of 120, so the buttons end 120 from the frame's edge. The height is
// what remains below top less 120, but at least 300: with a frame of 4000 and top at 3900 the sum
// is -20 and 300 is used.
void frmProductsPopup::ArrangePriceControls(int top)
{
    const int frameHeight = Twips::fromPixelsY(zqfraData->height());
    const int gridWidth = Twips::fromPixelsX(zqfraData->width()) - 120 - 240 - ButtonWidth - 120;
    const int height = std::max(frameHeight - top - 120, 300);
    fgData->setGeometry(Twips::px(120), Twips::px(top), Twips::px(gridWidth), Twips::px(height));
    const int left = 120 + gridWidth + 240;
    cmdAddPrice->setGeometry(Twips::px(left), Twips::px(top), Twips::px(ButtonWidth), Twips::px(ButtonHeight));
    cmdExport->setGeometry(Twips::px(left), Twips::px(top + ButtonHeight + 120), Twips::px(ButtonWidth), Twips::px(ButtonHeight));
}

// Gives the column's present place in the grid. The columns are moved by SetPriceGridColumns and
// differ with the row-mark column, so the place is looked up at each use and must not be mixed up
// with the recordset's field indexes in m_priceFields.
int frmProductsPopup::PriceCol(const char* field) const { return fgData->colIndex(QLatin1String(field)); }

// --- loading ---------------------------------------------------------------------------------

void frmProductsPopup::LoadPrices()
{
    // Decides for the whole life of the loaded rows whether there is a mark column, a blank row,
    // an enabled grid and anything to check or save. The three conditions are all needed: the
    // right, a window that is not an enquiry, and a lock type that can write.
    m_pricesEditable = modLDX::UserHasRight(12) && !blnEnquiry() && m_lockType != ado::adLockReadOnly;
    const QString company = modSession::SessionCompany();
    // 1. The rows of the product; the editable grid's first column holds the row marks.
    const QString shape = QStringLiteral("SHAPE {Select * From ") + schemaTable("Product_Prices")
                          + QStringLiteral(" Where Company = ? And Product_Code = ? Order By Price_Band, Start_Date Desc}"
                                           " AS ProductPrices APPEND CALC(Price_Band) as Band_Name")
                          + (m_pricesEditable ? QStringLiteral(", CALC('') as Row_Mark") : QString());
    modTrace::Trace(objectName() + QStringLiteral(": ") + shape);
    m_prices = std::make_shared<ado::Recordset>();
    // Freshly read rows carry m_code, so the next SaveProductPrices may take its short way and
    // visit the new rows alone.
    m_pricesRecoded = false;
    ado::Command prices(modDatabase::GetSharedConnection(), shape);
    // The order matters: the parameters have no names and fill the question marks of the statement
    // from left to right, first the company, then the product code.
    for (const QString& value : {company, m_code})
        prices.Parameters().Append(ado::Command::CreateParameter({}, ado::adVariant, ado::adParamInput, 0, value));
    // Any lock type other than read-only is opened as batch optimistic. Entries, new rows and
    // deletions then stay in memory until UpdateBatch in SaveProductPrices, which lets the window
    // be left without touching the table.
    m_prices->Open(prices, ado::adOpenKeyset, ado::LockTypeEnum(m_lockType == ado::adLockReadOnly ? ado::adLockReadOnly
                                                                                                   : ado::adLockBatchOptimistic));
    // 2. The bands in code order (the cached rows of the company); a band's
    // ordinal is its place in the list.
    std::vector<std::pair<QString, QString>> bands;
    if (ado::RecordsetPtr cached = modGetRS::GetRS(QStringLiteral("Product_Price_Bands"), false, false)) {
        // The cached bands are shared, so the walk runs on a clone, which has a filter and a
        // current row of its own. Without a cached recordset the lists stay empty and the grid
        // works as with a single band.
        ado::RecordsetPtr rows = cached->Clone();
        // Clearing the filter brings back the rows a filter may have hidden and puts the clone on
        // its first row, so no MoveFirst is needed.
        for (rows->setFilter(int(ado::adFilterNone)); rows->RecordCount() > 0 && !rows->Eof(); rows->MoveNext())
            bands.emplace_back(modDatabase::NullToString(rows->Fields(QStringLiteral("Price_Band")).Value()).trimmed(),
                               modCacheLookup::ReadTranslated(modDatabase::NullToString(rows->Fields(QStringLiteral("Band_Name")).Value())));
    }
    // The place in this order is the band's ordinal, so the sort has to come before the two lists
    // are filled and before the rules receive the codes. Bands with equal codes keep the order of
    // the cache.
    std::stable_sort(bands.begin(), bands.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    m_bandCodes.clear();
    m_bandNames.clear();
    for (const auto& [code, name] : bands) {
        m_bandCodes << code;
        m_bandNames << name;
    }
    // 4.-5. The load time stands for today.
    m_priceLoadTime = m_pricesEditable ? m_loadTime : QDateTime();
    // A window that cannot edit leaves m_priceLoadTime empty, yet the rules still need a day to
    // work from, so they get the window's load time in that case.
    m_priceRules = std::make_unique<clsPriceRows>(m_pricesEditable ? m_priceLoadTime : m_loadTime, m_bandCodes);
    // 3. The blank row.
    if (m_pricesEditable)
        AddBlankPriceRow();
    // Taken after the blank row was added, so the count that PriceRowsChanged later compares with
    // includes that row and opening the window does not look like a new price.
    m_priceRowsAtLoad = m_prices->RecordCount();
    fgData->setEnabled(m_pricesEditable);
    // 6. The grid on the rows.
    RebindPriceGrid();
    // 7. The first data cell.
    if (fgData->rows() > FixedRows) {
        // Moving to the first cell raises fgData_AfterRowColChange. With one band the grid can
        // land on an empty start date, which would write the load time and open the calendar
        // during loading. The old value is put back, as Load may run before or after activation.
        const bool calendar = m_activated;
        m_activated = false; // no calendar while loading
        fgData->setRow(FixedRows);
        fgData->setCol(fgData->fixedCols());
        m_activated = calendar;
    }
    // In an editable grid the blank row counts too, so the button is enabled even when the product
    // has no price yet.
    cmdExport->setEnabled(fgData->rows() > FixedRows);
}

// Binds the grid to m_prices from scratch, for LoadPrices and again for RestorePriceRows. The
// order is fixed: detach, drop the frozen column, bind, find the fields, arrange the columns, then
// set the marks, which need both the field indexes and the column places. Painting is off in
// between so that the half-built grid is not seen.
void frmProductsPopup::RebindPriceGrid()
{
    fgData->setRedraw(false);
    fgData->setDataSource(nullptr);
    fgData->setFixedCols(0);
    fgData->setFixedRows(FixedRows);
    fgData->setDataSource(m_prices);
    // The fields the rules read, found once per binding.
    ado::Fields& fields = m_prices->Fields();
    // These are indexes into the recordset, unaffected by moving grid columns. PriceRowAt,
    // ReadPriceRows and UnstampedPriceFilter use them, so they must be found again whenever the
    // rows are rebound.
    m_priceFields = {fields.indexOf(QStringLiteral("Price_Band")), fields.indexOf(QStringLiteral("Start_Date")),
                     fields.indexOf(QStringLiteral("Price")), fields.indexOf(QStringLiteral("UPDATED_BY"))};
    SetPriceGridColumns();
    RefreshPriceRowMarks();
    fgData->setRedraw(true);
    // The row-mark column lives in the grid's frozen part: its clicks come here too.
    for (QAbstractItemView* view : fgData->findChildren<QAbstractItemView*>())
        view->viewport()->installEventFilter(this);
    // Qt holds one entry per filter object, so binding the grid again does not make a click arrive
    // twice.
    fgData->viewport()->installEventFilter(this);
}

void frmProductsPopup::AddBlankPriceRow()
{
    // Directly on the bound rows, so that the grid follows at once.
    m_prices->AddNew();
    // Band, start and price stay empty, and so does UPDATED_BY: the lack of that stamp is what
    // tells a new row from a saved one throughout this code. Company and code are filled in now so
    // that a row the user completes belongs to the product.
    m_prices->Fields(QStringLiteral("Company")).setValue(modSession::SessionCompany());
    m_prices->Fields(QStringLiteral("Product_Code")).setValue(m_code);
    m_prices->Update();
}

void frmProductsPopup::SetPriceGridColumns()
{
    FlexGrid& g = *fgData;
    g.setBackColorSel(modGraphics::ToQColor(modGraphics::GetColourGreen()));
    // Dark text on the light selection.
    QPalette palette = g.palette();
    palette.setColor(QPalette::HighlightedText, g.foreColor());
    g.setPalette(palette);
    // Neighbouring caption cells with equal text are joined. That is why both band columns get the
    // same text in row 0, and why start date and price get the same text in rows 0 and 1.
    g.setMergeCells(FlexGrid::MergeFixedOnly);
    g.setMergeRow(0, true);
    const QString order = (m_pricesEditable ? QStringLiteral("Row_Mark;") : QString())
                          + QStringLiteral("Price_Band;Band_Name;Start_Date;Price");
    int at = 0;
    // Each column is moved to the next place from the left, so the ones already placed are not
    // disturbed. An editable grid ends with mark 0, band 1, name 2, start 3 and price 4; a
    // read-only one has the band at 0 and the price at 3.
    for (const QString& key : order.split(u';'))
        g.setColPosition(g.colIndex(key), at++);
    // What lies to the right of the named columns, such as company, code and stamps, is needed in
    // the rows but not shown.
    for (int c = at; c < g.cols(); ++c)
        g.setColHidden(c, true);
    if (m_pricesEditable) {
        // Frozen only now, when the row-mark column has reached place 0.
        g.setFixedCols(1);
        g.setColWidth(0, Twips::px(MarkWidth));
        g.setTextMatrix(0, 0, QString());
        g.setTextMatrix(1, 0, QString());
        g.setColAlignment(0, FlexGrid::AlignCenterCenter);
    } else {
        g.setFixedCols(0);
    }
    // With fewer than two bands there is nothing to choose, so both band columns are hidden.
    // IsPriceCellEditable refuses hidden columns, and entry then begins at the start date.
    const bool bands = m_bandCodes.size() >= 2;
    const QString bandCaption = ::lgs(QStringLiteral("LitPriceBandSales"), QStringLiteral("Sales Price Band"));
    // Looked up after the moves above; places taken earlier would point to other columns.
    const int band = PriceCol("Price_Band"), name = PriceCol("Band_Name"), start = PriceCol("Start_Date"),
              price = PriceCol("Price");
    g.setTextMatrix(0, band, bandCaption);
    g.setTextMatrix(0, name, bandCaption);
    g.setTextMatrix(1, band, ::lgs(QStringLiteral("LitCode"), QStringLiteral("Code")));
    g.setTextMatrix(1, name, ::lgs(QStringLiteral("LitDescription"), QStringLiteral("Description")));
    for (int c : {band, name}) {
        g.setColHidden(c, !bands);
        g.setMergeCol(c, false);
    }
    g.setColWidth(band, Twips::px(BandWidth));
    g.setColWidth(name, Twips::px(BandNameWidth));
    const QString startCaption = ::lgs(QStringLiteral("Prod0027"), QStringLiteral("Effective From"));
    const QString priceCaption = ::lgs(QStringLiteral("LitPriceSales"), QStringLiteral("Sales Price"));
    for (int r = 0; r < FixedRows; ++r) {
        g.setTextMatrix(r, start, startCaption);
        g.setTextMatrix(r, price, priceCaption);
    }
    g.setMergeCol(start, true);
    g.setMergeCol(price, true);
    g.setColWidth(start, Twips::px(StartWidth));
    g.setColWidth(price, Twips::px(PriceWidth));
    g.setColAlignment(start, FlexGrid::AlignLeftCenter);
    g.setColAlignment(price, FlexGrid::AlignRightCenter);
    g.setColFormat(price, QStringLiteral("#,0.00"));
    // The band list: code and name, the cell holding the code.
    QString list;
    // Each entry is the stored code, a semicolon and the text shown, with entries parted by a bar.
    // Bands A Retail and B Trade give #A;A, a tab and Retail, then |#B;B, a tab and Trade.
    for (int i = 0; i < m_bandCodes.size(); ++i)
        list += (i ? QStringLiteral("|#") : QStringLiteral("#")) + m_bandCodes[i] + u';' + m_bandCodes[i] + u'\t'
                + m_bandNames[i];
    g.setColComboList(band, bands ? list : QString());
}

// --- the rows as the rules see them -------------------------------------------------------------

PriceRow frmProductsPopup::PriceRowAt(int row) const
{
    // Reads through the grid's source, so it sees entries not yet saved. A caption row, a row past
    // the end or an unbound grid gives an empty PriceRow instead of an error, which callers can
    // test like any blank row.
    PriceRow r;
    if (row < 0)
        row = fgData->row();
    FlexDataSource* source = fgData->dataSource();
    if (!source || row < FixedRows || row >= fgData->rows())
        return r;
    const int record = row - FixedRows;
    // Trimmed because it is compared with m_bandCodes, which were trimmed on loading; a padded
    // code would not be found there.
    r.band = modDatabase::NullToString(source->value(record, m_priceFields.band)).trimmed();
    const QVariant start = source->value(record, m_priceFields.start);
    // A Null start becomes an invalid date and time, so callers test isValid() and need not know
    // about Null.
    r.start = start.isNull() ? QDateTime() : start.toDateTime();
    r.price = source->value(record, m_priceFields.price);
    r.saved = stamped(source->value(record, m_priceFields.updatedBy));
    return r;
}

void frmProductsPopup::SetPriceValue(int row, const char* field, const QVariant& value)
{
    // Writes through the grid's source rather than to the recordset's current row, so any data row
    // can be set without moving first. The row is a grid row, the field index the recordset's. No
    // marks are refreshed here; that is left to the caller.
    fgData->dataSource()->setValue(row - FixedRows, m_prices->Fields().indexOf(QLatin1String(field)), value);
}

QString frmProductsPopup::UnstampedPriceFilter() const
{
    // In a number column a missing stamp can only be Null, which a filter can pick out. A text
    // column may also hold blanks that count as no stamp but are not Null, so there the rows have
    // to be read and judged by stamped().
    switch (m_prices->Fields(m_priceFields.updatedBy).Type()) {
    case ado::adTinyInt: case ado::adSmallInt: case ado::adInteger: case ado::adBigInt:
        return QStringLiteral("UPDATED_BY = Null");
    default:
        return QString();
    }
}

// Walks a clone, so neither the grid's current row nor the position of m_prices moves. A clone's
// bookmarks hold for the other clones too, which lets PriceGridRow and SaveProductPrices go back
// to the same rows later.
bool frmProductsPopup::ReadPriceRows(const QString& filter, std::vector<QVariant>& bookmarks, std::vector<PriceRow>* rows,
                                     bool unstampedOnly) const
{
    // Emptied first because PriceRowsProblem passes the same lists again after a walk that stopped
    // half-way.
    bookmarks.clear();
    if (rows)
        rows->clear();
    ado::RecordsetPtr picked = m_prices->Clone();
    if (!filter.isEmpty())
        picked->setFilter(filter);
    if (picked->RecordCount() <= 0)
        return true;
    // The field objects are fetched once and give the value of whatever row the clone stands on,
    // which spares a lookup per row.
    ado::Field& band = picked->Fields(m_priceFields.band);
    ado::Field& start = picked->Fields(m_priceFields.start);
    ado::Field& updatedBy = picked->Fields(m_priceFields.updatedBy);
    bookmarks.reserve(size_t(picked->RecordCount()));
    for (picked->MoveFirst(); !picked->Eof(); picked->MoveNext()) {
        // Null as the filter of the rows without a stamp reads it.
        if (unstampedOnly && !updatedBy.Value().isNull())
            return false;
        bookmarks.push_back(picked->Bookmark());
        if (!rows)
            continue;
        PriceRow r;
        r.band = modDatabase::NullToString(band.Value()).trimmed();
        const QVariant day = start.Value();
        r.start = day.isNull() ? QDateTime() : day.toDateTime();
        r.saved = stamped(updatedBy.Value());
        rows->push_back(std::move(r));
    }
    return true;
}

// Turns a bookmark into a grid row. The clone has no filter, so its position, which counts from 1,
// counts the same rows the grid shows: position 4 is grid row 2 + 4 - 1 = 5.
int frmProductsPopup::PriceGridRow(const QVariant& bookmark) const
{
    ado::RecordsetPtr all = m_prices->Clone();
    all->setBookmark(bookmark);
    return FixedRows + all->AbsolutePosition() - 1;
}

// The one gate for editing, Tab moves, the calendar and mouse clicks. It first rules out a
// read-only window, caption rows, the frozen mark column and hidden columns, then leaves the
// decision for the row to the rules. The band name is refused since it follows from the code.
bool frmProductsPopup::IsPriceCellEditable(int col, int row) const
{
    if (row < 0)
        row = fgData->row();
    if (!m_pricesEditable || row < FixedRows || row >= fgData->rows() || col < fgData->fixedCols() || col >= fgData->cols()
        || fgData->colHidden(col))
        return false;
    const int band = PriceCol("Price_Band"), name = PriceCol("Band_Name"), start = PriceCol("Start_Date"),
              price = PriceCol("Price");
    const PriceRow r = PriceRowAt(row);
    if (col == band)
        return m_priceRules->IsEditable(r, clsPriceRows::BandColumn);
    if (col == name)
        return false;
    if (col == start)
        return m_priceRules->IsEditable(r, clsPriceRows::StartColumn);
    if (col == price)
        return m_priceRules->IsEditable(r, clsPriceRows::PriceColumn);
    return false;
}

bool frmProductsPopup::LastPriceRowHasEntry() const
{
    const int last = fgData->rows() - 1;
    if (last < FixedRows)
        return false;
    const PriceRow r = PriceRowAt(last);
    const int band = PriceCol("Price_Band"), start = PriceCol("Start_Date"), price = PriceCol("Price");
    return (!r.band.isEmpty() && IsPriceCellEditable(band)) || (r.start.isValid() && IsPriceCellEditable(start))
           || (r.price.isValid() && !r.price.isNull() && IsPriceCellEditable(price));
}

// --- marks --------------------------------------------------------------------------------------------

void frmProductsPopup::RefreshPriceRowMarks()
{
    // Has to run after a change to the rows, as it does four things together: it keeps a blank row
    // at the end, has the marks worked out, stores them as row data for the tooltip and the
    // deletion, and colours the cells. A read-only window has no mark column, hence no marks.
    if (!m_pricesEditable || !m_prices)
        return;
    FlexGrid& g = *fgData;
    // The blank row took a band: a further blank row follows it.
    const int rows = g.rows();
    if (rows > FixedRows && !PriceRowAt(rows - 1).band.isEmpty() && !PriceRowAt(rows - 1).saved) {
        // Adding a row can move the current cell, so it is noted and put back. m_calendarRow has
        // three uses: 0 or more is the row the calendar is open for, -1 means none, and -2 tells
        // fgData_AfterRowColChange that the code itself is moving and no calendar may open.
        const int row = g.row(), col = g.col();
        AddBlankPriceRow();
        if (row >= FixedRows && row < g.rows()) {
            m_calendarRow = -2; // a move back, not a move onto a cell
            g.select(row, std::max(col, g.fixedCols()));
            m_calendarRow = -1;
        }
    }
    // Collected after the blank row was added, so that marks[i] belongs to grid row FixedRows + i.
    // The rules get the rows together, not one at a time.
    std::vector<PriceRow> all;
    for (int r = FixedRows; r < g.rows(); ++r)
        all.push_back(PriceRowAt(r));
    const std::vector<int> marks = m_priceRules->Marks(all);
    const QColor readOnly = modGraphics::ToQColor(modGraphics::GetColourReadOnly());
    const int start = PriceCol("Start_Date"), price = PriceCol("Price");
    for (size_t i = 0; i < all.size(); ++i) {
        const int r = FixedRows + int(i);
        g.setRowData(r, marks[i]);
        // Mark 0 sets an empty picture, which clears a mark the row had before.
        g.setCell(FlexGrid::CellPicture, r, 0, r, 0, marks[i] ? m_markPictures[marks[i] - 1] : QPixmap());
        // The colours are reset first, as a row may have lost its state since the last call. Start
        // date and price lie side by side, so one range covers both.
        g.setCell(FlexGrid::CellBackColor, r, start, r, price, QColor());
        if (all[i].saved)
            g.setCell(FlexGrid::CellBackColor, r, start, r, start, readOnly);
        if (marks[i] == clsPriceRows::CurrentMark)
            g.setCell(FlexGrid::CellBackColor, r, price, r, price, readOnly);
    }
}

// --- navigation and editing ----------------------------------------------------------------------

void frmProductsPopup::MoveToNextEditableCell(int col, int row)
{
    // Looks from the given cell to the right, then through the following rows from their first
    // column, and stops at the first cell that can be edited. Callers pass col + 1: from the price
    // in column 4 of row 3 the search goes on to row 4. If nothing is found the current cell
    // stays. Landing on an empty start date opens the calendar through fgData_AfterRowColChange.
    FlexGrid& g = *fgData;
    for (int r = row; r < g.rows(); ++r) {
        for (int c = r == row ? col : 0; c < g.cols(); ++c)
            if (IsPriceCellEditable(c, r)) {
                g.select(r, c);
                g.showCell(r, c);
                return;
            }
        if (r == g.rows() - 1)
            return;
    }
}

void frmProductsPopup::fgData_BeforeRowColChange(int, int, int newRow, int newCol, bool& cancel)
{
    // Caption rows cannot become current. The move is let through only when there are no data rows
    // to stand on.
    if (newRow < FixedRows && fgData->rows() > FixedRows)
        cancel = true;
    (void)newCol;
}

void frmProductsPopup::fgData_AfterRowColChange(int, int, int newRow, int newCol)
{
    if (!m_priceRules)
        return;
    FlexGrid& g = *fgData;
    // The blank last row takes keys in the cells a new price is entered in.
    const bool editing = !blnEnquiry() && m_pricesEditable
                         && (newRow != g.rows() - 1 || LastPriceRowHasEntry() || IsPriceCellEditable(newCol, newRow));
    // Keys and a double click edit; a click only moves.
    g.setEditable(editing ? 2 : 0);
    // Onto an empty start date of a new row: the load time, then the calendar.
    if (!m_activated || m_calendarRow == -2 || newCol != PriceCol("Start_Date") || !IsPriceCellEditable(newCol, newRow))
        return;
    // Read again here, since the row decides what happens next: with several bands and none chosen
    // the user is sent to the band first, and a start already entered is left as it is.
    PriceRow r = PriceRowAt(newRow);
    if (r.band.isEmpty() && m_bandCodes.size() > 1) {
        // The band first.
        g.select(newRow, PriceCol("Price_Band"));
        return;
    }
    if (r.start.isValid())
        return;
    // With a single band its column is hidden and the user cannot enter it, so the row receives
    // the default band here.
    if (r.band.isEmpty() && !m_priceRules->DefaultBand().isEmpty())
        SetPriceValue(newRow, "Price_Band", m_priceRules->DefaultBand());
    // Written before the calendar opens, so that it opens on this day and the row keeps the load
    // time when the calendar is closed without a choice.
    SetPriceValue(newRow, "Start_Date", m_priceLoadTime);
    OpenStartCalendar(newRow);
}

void frmProductsPopup::OpenStartCalendar(int row)
{
    // The cell button, too, leads here, so the cell is tested again; a saved row or a caption
    // opens nothing.
    if (row < FixedRows || !IsPriceCellEditable(PriceCol("Start_Date"), row))
        return;
    m_calendarRow = row;
    const PriceRow r = PriceRowAt(row);
    c1dStartDate->setValue(r.start.isValid() ? QVariant(r.start) : QVariant());
    // The model has no caption rows, hence the subtraction. The date control is a child of the
    // frame and not of the grid, so the cell's place is mapped from the viewport to the frame to
    // make the calendar drop down right at the cell.
    const QRect cell = fgData->visualRect(fgData->model()->index(row - FixedRows, PriceCol("Start_Date")));
    c1dStartDate->setGeometry(QRect(fgData->viewport()->mapTo(zqfraData, cell.topLeft()), cell.size()));
    c1dStartDate->DropDown();
}

void frmProductsPopup::c1dStartDate_CloseUp(const QDate& chosen)
{
    // Copied and reset first, because RefreshPriceRowMarks may itself set m_calendarRow to -2 and
    // back to -1, and the row would be lost.
    const int row = m_calendarRow;
    m_calendarRow = -1;
    // Runs even when no day was chosen: fgData_AfterRowColChange may have written the band and the
    // load time without refreshing, and the row then needs its mark and a blank row after it.
    RefreshPriceRowMarks();
    if (!chosen.isValid() || row < FixedRows || row >= fgData->rows())
        return;
    try {
        SetPriceValue(row, "Start_Date", m_priceRules->StartOfDay(chosen));
        RefreshPriceRowMarks();
        // Goes straight on to the price, the next entry of a new row.
        fgData->select(row, PriceCol("Price"));
        fgData->setFocus();
    } catch (const LdxError& e) {
        ReportFailure(ZqMsg_Fail_Update, QStringLiteral("StartDate"), int(e.number()), e.description());
    }
}

void frmProductsPopup::fgData_BeforeEdit(int row, int col, bool& cancel)
{
    if (!IsPriceCellEditable(col, row)) {
        cancel = true;
        return;
    }
    // fgData_AfterRowColChange may have switched editing off for the blank last row; by now the
    // cell is known to be editable.
    if (row == fgData->rows() - 1)
        fgData->setEditable(2);
    const int start = PriceCol("Start_Date"), price = PriceCol("Price");
    const PriceRow r = PriceRowAt(row);
    // Where there are several bands, the start date and the price wait until the row has its band.
    if ((col == start || col == price) && r.band.isEmpty() && m_bandCodes.size() > 1) {
        cancel = true;
        return;
    }
    // Eight characters hold a short date without the century, such as 07/03/24.
    fgData->setEditMaxLength(col == start ? 8 : col == price ? 10 : 0);
    // The start date's button opens the calendar once the band is known.
    fgData->setColComboList(start, m_priceRules->StartHasCalendar(r) ? QStringLiteral("...") : QString());
    m_editStartText = fgData->textMatrix(row, col);
    // Forgets the start typed in an earlier edit, so that fgData_FilterData cannot use it for this
    // cell.
    m_typedStart = QDateTime();
}

void frmProductsPopup::fgData_KeyPressEdit(int, int col, int& keyAscii)
{
    // Screens single keys, and for the price alone; the finished text is still judged by
    // fgData_ValidateEdit.
    if (col == PriceCol("Price"))
        keyAscii = modAppPublic::FilterNumericKey(keyAscii, true, false, true, false);
}

void frmProductsPopup::fgData_KeyDownEdit(int row, int col, int& key, int shift)
{
    const bool plain = shift == 0;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // In a cell that was empty when its edit began, Enter is left to the grid. In a filled
        // cell it finishes the edit and moves on like Tab.
        if (m_editStartText.isEmpty())
            return;
        key = 0;
        if (fgData->finishEditing())
            MoveToNextEditableCell(col + 1, row);
    } else if (key == Qt::Key_Tab && plain) {
        key = 0;
        if (fgData->finishEditing())
            MoveToNextEditableCell(col + 1, row);
    } else if (key == Qt::Key_Delete && plain && col == PriceCol("Price")
               && m_priceRules->IsChangeable(PriceRowAt(row))) {
        // Delete empties the whole price at once instead of removing one character. A key set to 0
        // counts as used.
        key = 0;
        fgData->setEditText(QString());
    }
}

void frmProductsPopup::PriceMessage(const QString& prompt)
{
    QString p = prompt;
    LDXForm->MsgBoxZq(p, MessageRoutine::Exclamation);
}

void frmProductsPopup::fgData_ValidateEdit(int row, int col, bool& cancel)
{
    (void)row;
    const QString text = fgData->editText().trimmed();
    // The caption in row 0 names the field in the messages, so they match what the user sees above
    // the column.
    const QString caption = fgData->textMatrix(0, col);
    if (col == PriceCol("Price")) {
        QVariant value;
        switch (clsPriceRows::CheckPrice(text, value, modAppPublic::RegionalDecimalSeparator())) {
        case clsPriceRows::PriceInvalid:
            PriceMessage(::lgs(QStringLiteral("MsgFieldInvalid"), QStringLiteral("%1 is invalid."), tsNone, caption));
            cancel = true;
            return;
        case clsPriceRows::PriceOutOfRange:
            PriceMessage(::lgs(QStringLiteral("MsgFieldRange"), QStringLiteral("%1 beyond acceptable range."), tsNone, caption));
            cancel = true;
            return;
        case clsPriceRows::PriceValid:
            fgData->setEditText(value.isNull() || !value.isValid() ? QString() : value.value<Money>().toString(2));
            return;
        }
    } else if (col == PriceCol("Start_Date")) {
        // An empty start is accepted here and reported only by ValidatePriceRows, so that the user
        // can leave the cell and come back to it.
        if (text.isEmpty())
            return;
        // Tells the two reasons for a refusal apart: a start that is too early is reported as out
        // of range, other failures as an invalid entry.
        bool before = false;
        m_typedStart = m_priceRules->TypedStart(text, typedFormat(), &before);
        if (!m_typedStart.isValid()) {
            PriceMessage(before ? ::lgs(QStringLiteral("MsgFieldRange"), QStringLiteral("%1 beyond acceptable range."), tsNone, caption)
                                : ::lgs(QStringLiteral("MsgFieldInvalid"), QStringLiteral("%1 is invalid."), tsNone, caption));
            cancel = true;
        }
    }
}

void frmProductsPopup::fgData_AfterEdit(int, int)
{
    // The edit is over, so its typed start is dropped. The refresh follows because a band entered
    // in the last row calls for a new blank row.
    m_typedStart = QDateTime();
    RefreshPriceRowMarks();
}

void frmProductsPopup::fgData_FilterData(int row, int col, QString& value, int direction, bool& changed)
{
    if (row < FixedRows)
        return;
    if (direction == FlexGrid::ToDisplay) {
        if (col == PriceCol("Band_Name")) {
            // The name column holds a copy of the band code made when the rows were read, so the
            // name is looked up from the row's present band and follows a band just chosen. A code
            // not in the list shows as blank.
            const int at = int(m_bandCodes.indexOf(PriceRowAt(row).band));
            value = at < 0 ? QString() : m_bandNames[at];
            changed = true;
        } else if (col == PriceCol("Start_Date") && !value.isEmpty()) {
            const QDateTime dt = parseStored(value);
            if (dt.isValid())
                value = dt.toString(startFormat());
            changed = true;
        }
        return;
    }
    // A typed start date goes in as the rules read it.
    if (col == PriceCol("Start_Date") && m_typedStart.isValid())
        value = storedText(m_typedStart);
    // A band goes in as its code; a number entered is the band's place.
    else if (col == PriceCol("Price_Band") && m_priceRules) {
        value = m_priceRules->EnteredBand(value);
        changed = true;
    }
}

void frmProductsPopup::fgData_KeyDown(int& key, int shift)
{
    if (blnEnquiry() || !m_pricesEditable)
        return;
    const int row = fgData->row(), col = fgData->col();
    // Handles keys while no cell is being edited. Delete with Shift, Ctrl or Alt asks to remove
    // the row; Delete alone clears the price, and only where the rules let the row be changed.
    // Shift+Tab is not touched.
    if (key == Qt::Key_Delete && shift != 0) {
        key = 0;
        ConfirmDeletePriceRow();
    } else if (key == Qt::Key_Delete) {
        if (col == PriceCol("Price") && row >= FixedRows && m_priceRules->IsChangeable(PriceRowAt(row))) {
            key = 0;
            SetPriceValue(row, "Price", QVariant());
            RefreshPriceRowMarks();
        }
    } else if (key == Qt::Key_Tab && shift == 0) {
        key = 0;
        MoveToNextEditableCell(col + 1, row);
    }
}

void frmProductsPopup::fgData_MouseMove()
{
    const int row = fgData->mouseRow(), col = fgData->mouseCol();
    QString tip;
    // Reads the mark RefreshPriceRowMarks stored with the row. Elsewhere the tip stays empty,
    // which also removes the one shown for the cell before.
    if (m_pricesEditable && col == 0 && row >= FixedRows && row < fgData->rows()) {
        const int mark = fgData->rowData(row).toInt();
        if (mark == clsPriceRows::DeleteMark)
            tip = ::lgs(QStringLiteral("Prod0026"), QStringLiteral("Delete Price"));
        else if (mark == clsPriceRows::CurrentMark)
            tip = ::lgs(QStringLiteral("LitPriceCurrent"), QStringLiteral("Current Price"));
    }
    fgData->setToolTip(tip);
}

// --- deleting -------------------------------------------------------------------------------------------

void frmProductsPopup::ConfirmDeletePriceRow()
{
    FlexGrid& g = *fgData;
    const int row = g.row();
    // The stored mark decides whether a row may be deleted, so both ways in, the key and a click
    // on the mark, follow the same rule.
    if (row < FixedRows || g.rowData(row).toInt() != clsPriceRows::DeleteMark)
        return;
    // The whole row is highlighted while the question is open, so the user sees which price it is
    // about. The former selection mode is put back after either answer.
    const int selection = g.selectionSetting();
    g.setSelectionSetting(FlexGrid::SelectionByRow);
    g.select(row, g.fixedCols(), row, g.cols() - 1);
    if (LDXForm->MsgBoxZqStd(ZqMsg_DeleteConfirm) == MessageRoutine::Yes) {
        clsBusyPointer busy;
        DeletePriceRow();
    }
    g.setSelectionSetting(selection);
}

bool frmProductsPopup::DeletePriceRow()
{
    FlexGrid& g = *fgData;
    const int row = g.row(), col = std::max(g.col(), g.fixedCols());
    // The position counts from 1 and has no caption rows: grid row 5 is position 4. With batch
    // locking the deletion waits in memory until the prices are saved.
    m_prices->setAbsolutePosition(row - FixedRows + 1);
    m_prices->Delete();
    // The following row, or the preceding one for the last.
    const int next = std::min(row, g.rows() - 1);
    m_calendarRow = -2;
    if (next >= FixedRows)
        g.select(next, col);
    m_calendarRow = -1;
    RefreshPriceRowMarks();
    return true;
}

// --- buttons --------------------------------------------------------------------------------------------

void frmProductsPopup::cmdAddPrice_Click()
{
    try {
        FlexGrid& g = *fgData;
        const int last = g.rows() - 1;
        if (last < FixedRows)
            return;
        g.showCell(last, PriceCol("Start_Date"));
        if (m_bandCodes.size() <= 1) {
            // The focus comes first here, because selecting an empty start date opens the calendar
            // from within select, and a later setFocus would take the focus away from it.
            g.setFocus();
            g.select(last, PriceCol("Start_Date"));
        } else {
            g.select(last, PriceCol("Price_Band"));
            g.setFocus();
        }
    } catch (const LdxError& e) {
        ReportFailure(ZqMsg_Fail_Update, QStringLiteral("AddPrice"), int(e.number()), e.description());
    }
}

void frmProductsPopup::cmdExport_Click()
{
    FlexGrid& g = *fgData;
    const int price = PriceCol("Price");
    try {
        // The export reads the grid itself, so the mark column is hidden and the price format
        // changed for its duration. Both are put back below the catch block, so a reported failure
        // leaves the grid as it was. Painting is off so that the change is not seen.
        g.setRedraw(false);
        if (m_pricesEditable)
            g.setColHidden(0, true);
        g.setColFormat(price, QStringLiteral("##,##0.00"));
        ExcelExportOptions options;
        const QString product = ::lgs(QStringLiteral("LitProduct"), QStringLiteral("Product")) + QStringLiteral(": ")
                                + ldxProdCode->Text().trimmed();
        options.Titles = clsListGrid::ExportTitles(::lgs(QStringLiteral("LitProductPrices"), QStringLiteral("Product Prices")),
                                                   {product}, modDatabase::GetServerDateTime());
        if (lblIncVAT->isVisibleTo(this)) {
            // Every title line is filled up to three cells, which the assignment to the third cell
            // of the third line needs.
            for (QStringList& line : options.Titles)
                while (line.size() < 3)
                    line << QString();
            options.Titles[2][2] = lblIncVAT->text();
        }
        options.ShowTitles = true;
        ExportGridsToExcel(&g, options);
    } catch (const LdxError& e) {
        ReportFailure(ZqMsg_Fail_Update, QStringLiteral("Export"), int(e.number()), e.description());
    }
    g.setColFormat(price, QStringLiteral("#,0.00"));
    if (m_pricesEditable)
        g.setColHidden(0, false);
    g.setRedraw(true);
}

// --- checking and saving --------------------------------------------------------------------------------

clsPriceRows::RowProblem frmProductsPopup::PriceRowsProblem(std::vector<QVariant>& bookmarks, int& at) const
{
    // A saved row keeps the start it was read with (never empty, never
    // edited), so it matters only as a row above a new row of its band and
    // day: the check reads the new rows and the saved rows that may share a
    // day with one, the recordset picking them out.
    const QString unstamped = UnstampedPriceFilter();
    std::vector<PriceRow> checked;
    // Rows none of which has a stamp (a new product's) are all that the
    // filters pick: those are read without one.
    if (unstamped.isEmpty()) {
        // The stamp column is no number here, so no filter can find the new rows and all rows are
        // read.
        ReadPriceRows(QString(), bookmarks, &checked);
    } else if (!ReadPriceRows(QString(), bookmarks, &checked, true)) {
        // New rows start on the load day or later as a rule: with them the
        // saved rows from then on.
        ReadPriceRows(unstamped + QStringLiteral(" Or Start_Date >= ") + dateLiteral(m_priceLoadTime.date()), bookmarks, &checked);
        // A new row that starts earlier (one read without a stamp): the
        // saved rows on the days of the new ones instead.
        QList<QDate> days;
        bool earlier = false;
        // Gathers each day once, and only from new rows that have both a band and a start; the
        // others cannot clash with a saved row.
        for (const PriceRow& r : checked)
            if (!r.saved && !r.band.isEmpty() && r.start.isValid() && !days.contains(r.start.date())) {
                days << r.start.date();
                earlier = earlier || days.last() < m_priceLoadTime.date();
            }
        // With a load day of 10 March, a new row of 8 March would be read above, but not a saved
        // row of the same band and day, and the clash would go unnoticed.
        if (earlier) {
            QString filter = unstamped;
            // A start carries a time, so a day is picked as a range. For 7 March 2024 the filter
            // gains Start_Date from #2024-03-07# up to but not including #2024-03-08#.
            for (const QDate& day : days)
                filter += QStringLiteral(" Or (Start_Date >= ") + dateLiteral(day) + QStringLiteral(" And Start_Date < ")
                          + dateLiteral(day.addDays(1)) + u')';
            ReadPriceRows(filter, bookmarks, &checked);
        }
    }
    // The rules return a place in checked, and the last read filled bookmarks in the same order,
    // so the place fits both lists.
    return m_priceRules->CheckRows(checked, at);
}

bool frmProductsPopup::ValidatePriceRows()
{
    if (!m_prices || !m_pricesEditable || !fgData->dataSource())
        return true;
    std::vector<QVariant> bookmarks;
    int at = -1;
    const clsPriceRows::RowProblem problem = PriceRowsProblem(bookmarks, at);
    if (problem == clsPriceRows::NoProblem)
        return true;
    // The place counts only the rows that were read for the check, not the grid's rows, so the way
    // back to the grid leads through the bookmark.
    const int row = PriceGridRow(bookmarks[size_t(at)]), col = PriceCol("Start_Date");
    if (problem == clsPriceRows::MissingStartDate)
        PriceMessage(::lgs(QStringLiteral("MsgFieldReqd"), QStringLiteral("%1 is required"), tsNone, fgData->textMatrix(0, col)));
    else
        PriceMessage(::lgs(QStringLiteral("Prod0028"), QStringLiteral("Price Band effective from this date already exists.")));
    // The cell is shown with its problem; the calendar must not open over it, and the load time
    // must not be written into a missing start.
    m_calendarRow = -2;
    fgData->select(row, col);
    m_calendarRow = -1;
    fgData->showCell(row, col);
    fgData->setFocus();
    return false;
}

// Removes the blank row, gives the rows the product's code and stamps, and sends them in one
// batch. The rows are changed in place before anything is sent, so StorePriceRows has to run
// beforehand if a rollback is to bring back the blank row and the missing stamps. False comes
// after a message to the user.
bool frmProductsPopup::SaveProductPrices()
{
    if (!m_prices)
        return true;
    if (!modLDX::UserHasRight(12) || !m_pricesEditable) {
        PriceMessage(::lgs(QStringLiteral("MsgNoRight"), QStringLiteral("You do not have the right to make this change.")));
        return false;
    }
    // 1. The blank row goes. The move to the last row goes through the
    // grid's source, so the grid does not scroll to it; it learns of the
    // removal, painting nothing until the stamps are in.
    const bool painting = fgData->updatesEnabled();
    fgData->setUpdatesEnabled(false);
    // Turns painting on again if an error leaves the method early. The normal way does it further
    // down, and the guard is dismissed there.
    auto paint = qScopeGuard([this, painting] { fgData->setUpdatesEnabled(painting); });
    try {
        if (m_prices->RecordCount() > 0) {
            if (FlexDataSource* source = fgData->dataSource())
                source->moveTo(int(m_prices->RecordCount()) - 1);
            else
                m_prices->MoveLast();
            // A last row with a stamp is a saved price and stays. Normally an unstamped one has no
            // band, since RefreshPriceRowMarks adds a further row as soon as the last one gets a
            // band.
            if (modDatabase::NullToString(m_prices->Fields(QStringLiteral("UPDATED_BY")).Value()).trimmed().isEmpty())
                m_prices->Delete();
        }
    } catch (const LdxError& e) {
        modTrace::Trace(objectName() + QStringLiteral(": blank price row ") + e.description());
    }
    // False does not end the save: prices the user deleted still have to go out with the batch.
    const bool any = m_prices->RecordCount() > 0;
    // 2. Every row takes the saved product's code; new rows their stamps.
    // The walk goes through a clone (the same rows), so that the grid's
    // current row stays where it is.
    if (any) {
        // Taken from the entry field and not from m_code, which for a new product is still blank.
        const QString code = ldxProdCode->Text().trimmed();
        // Asked for once, so that the new rows of one save carry the same time.
        const QDateTime now = modDatabase::GetServerDateTime();
        ado::RecordsetPtr user = modSession::SessionUserRow();
        const QVariant userId = user ? user->Fields(QStringLiteral("User_Id")).Value() : QVariant();
        ado::RecordsetPtr rows = m_prices->Clone();
        ado::Field& productCode = rows->Fields(QStringLiteral("Product_Code"));
        ado::Field& updatedBy = rows->Fields(QStringLiteral("UPDATED_BY"));
        ado::Field& updatedAt = rows->Fields(QStringLiteral("UPDATED_AT"));
        ado::Field& startDate = rows->Fields(QStringLiteral("Start_Date"));
        const auto takeCodeAndStamps = [&] {
            try {
                PriceRow r;
                r.saved = stamped(updatedBy.Value());
                // Tested for saved rows too, as they must follow the product when its code differs
                // from the one they hold.
                const bool recode = modDatabase::NullToString(productCode.Value()) != code;
                // A saved row of this code has nothing to take.
                if (r.saved && !recode)
                    return;
                if (recode) {
                    productCode.setValue(code);
                    // Stays set until the prices are loaded again: the rows may no longer hold
                    // m_code, so a later save has to walk through them all.
                    m_pricesRecoded = true;
                }
                if (!r.saved) {
                    const QVariant start = startDate.Value();
                    r.start = start.isNull() ? QDateTime() : start.toDateTime();
                    // Only a start on the load day is handed to SavedStart together with the time
                    // of the save. If the window was opened on 7 March, a new row for 8 March
                    // keeps its start.
                    if (r.start.isValid() && r.start.date() == m_priceLoadTime.date())
                        startDate.setValue(m_priceRules->SavedStart(r, now));
                    updatedBy.setValue(userId);
                    updatedAt.setValue(now);
                }
                rows->Update();
            } catch (const LdxError& e) {
                // Such a row fails, if at all, in the batch.
                modTrace::Trace(objectName() + QStringLiteral(": price row ") + e.description());
            }
        };
        if (code == m_code && !m_pricesRecoded) {
            // Every row carries the code it was read by (new rows took it
            // too): only the rows without a stamp take anything.
            std::vector<QVariant> unstamped;
            // The bookmarks are gathered before anything is written, since a row that receives its
            // stamp no longer meets the filter and would upset a walk through the filtered rows.
            // Where the filter is empty, saved rows are listed too and takeCodeAndStamps passes
            // over them.
            ReadPriceRows(UnstampedPriceFilter(), unstamped);
            for (const QVariant& bookmark : unstamped) {
                rows->setBookmark(bookmark);
                takeCodeAndStamps();
            }
        } else {
            for (rows->MoveFirst(); !rows->Eof(); rows->MoveNext())
                takeCodeAndStamps();
        }
    }
    // Painted again, with the stamps in.
    paint.dismiss();
    fgData->setUpdatesEnabled(painting);
    fgData->viewport()->update();
    // 3.-5. One batch; after a failure the underlying values are refreshed
    // and the batch goes once more.
    int failureNumber = 0;
    QString failureText;
    for (int attempt = 1; attempt <= 2; ++attempt) {
        try {
            // Called inside the try block, so an LdxError raised by the hook is treated like a
            // failed batch.
            if (m_priceBatchHook)
                m_priceBatchHook(attempt);
            m_prices->UpdateBatch();
            return true;
        } catch (const LdxError& e) {
            failureNumber = int(e.number());
            failureText = e.description();
            modTrace::Trace(objectName() + QStringLiteral(": price batch ") + e.description());
        }
        // With no rows left there is nothing to refresh, so the failure is reported without a
        // second attempt.
        if (!any)
            break;
        try {
            // Refreshes only the values the rows are compared with in the database; the user's
            // pending entries stay, so the second batch sends the same changes. A failure here is
            // only traced, and the batch is tried again regardless.
            m_prices->Resync(ado::adAffectAll, ado::adResyncUnderlyingValues);
        } catch (const LdxError& e) {
            modTrace::Trace(objectName() + QStringLiteral(": price resync ") + e.description());
        }
    }
    // 6.
    PriceMessage(QStringLiteral("Error '") + QString::number(failureNumber) + QStringLiteral("':\n\n") + failureText
                 + QStringLiteral("\n\nOperation cancelled."));
    return false;
}

bool frmProductsPopup::PriceRowsChanged() const
{
    // Rows that are read-only or no longer open cannot hold entries of the user and count as
    // unchanged.
    if (!m_prices || !m_pricesEditable || !(m_prices->State() & ado::adStateOpen))
        return false;
    return modDatabase::RecordsetHasChanges(m_prices.get(), m_priceRowsAtLoad, true);
}

// The old copy is dropped first, so when there are no price rows RestorePriceRows finds nothing
// and leaves the window alone.
void frmProductsPopup::StorePriceRows()
{
    // In memory: the rows the save leaves alone cost nothing.
    m_priceCopy = {};
    if (m_prices)
        m_priceCopy = m_prices->SaveCopy();
}

void frmProductsPopup::RestorePriceRows()
{
    if (!m_prices || !m_priceCopy.rows)
        return;
    // The grid is taken off the rows while they are replaced and bound again afterwards, which
    // also finds the fields and sets the marks anew. The copy is used up, so a second call does
    // nothing.
    fgData->setDataSource(nullptr);
    modDatabase::RestoreRecordsetFromCopy(m_prices.get(), m_priceCopy);
    m_priceCopy = {};
    RebindPriceGrid();
}

// --- events of the grid and the calendar ----------------------------------------------------------------

bool frmProductsPopup::PriceEventFilter(QObject* watched, QEvent* event)
{
    // Events can arrive before LoadPrices has created the rules; they pass through untouched until
    // then.
    if (!fgData || !c1dStartDate || !m_priceRules)
        return false;
    // The calendar closed without a day.
    if (watched == c1dStartDate->dropDownWindow() && event->type() == QEvent::Hide) {
        // Queued rather than called at once, as the calendar is still closing. When a day was
        // chosen, its own call comes first and leaves no row for this one to change.
        if (m_calendarRow >= 0)
            QMetaObject::invokeMethod(this, [this] { c1dStartDate_CloseUp(QDate()); }, Qt::QueuedConnection);
        return false;
    }
    // While the grid has the focus OK is not the default button.
    if (watched == fgData && m_mode != ViewMode) {
        if (event->type() == QEvent::FocusIn) {
            cmdOK->setDefault(false);
            // A current row below the visible rows: the top visible row.
            if (fgData->row() > fgData->bottomRow() && fgData->topRow() >= FixedRows) {
                // The move is the code's own, so no calendar may open when the grid merely
                // receives the focus.
                m_calendarRow = -2;
                fgData->select(fgData->topRow(), fgData->fixedCols());
                m_calendarRow = -1;
            }
        } else if (event->type() == QEvent::FocusOut) {
            cmdOK->setDefault(true);
        }
        return false;
    }
    // Mouse events reach the viewport, so the view is its parent. Both the grid and the inner view
    // that shows the frozen mark column are accepted.
    auto* view = qobject_cast<QAbstractItemView*>(watched ? watched->parent() : nullptr);
    if (!view || (view != fgData && view->parent() != fgData))
        return false;
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease
        && event->type() != QEvent::MouseButtonDblClick)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const QModelIndex at = view->indexAt(mouse->position().toPoint());
    if (!at.isValid())
        return false;
    // The model index has no caption rows, so they are added to get the grid row the other methods
    // expect.
    const int row = at.row() + FixedRows, col = at.column();
    if (m_pricesEditable && col == 0) {
        // The row mark: a release deletes (the mark decides).
        if (event->type() == QEvent::MouseButtonRelease && !blnEnquiry()) {
            m_calendarRow = -2;
            // ConfirmDeletePriceRow works on the current row, so the clicked row must become
            // current first, without opening the calendar.
            fgData->select(row, 1);
            m_calendarRow = -1;
            ConfirmDeletePriceRow();
        }
        // Press, release and double click on the mark column are all consumed, so the grid does
        // not act on them as well.
        return true;
    }
    // A cell that cannot be edited does not become current.
    return !IsPriceCellEditable(col, row) && event->type() != QEvent::MouseButtonRelease;
}
