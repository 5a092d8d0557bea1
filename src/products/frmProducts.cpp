/*
 * Lists one company's products in a grid and sorts, filters, exports and deletes them, while
 * adding and editing happen in a separate popup editor. LoadForm reads the price bands and the
 * user's right and then calls RefreshData, whose first run fetches the rows through BuildListQuery
 * and lets LayoutGrid and ApplySeparators dress the grid. Header clicks and the status dropdown go
 * back through RefreshData as a re-sort or a filter of the rows already held; a delete makes it
 * fetch them anew. The stored band list and sort column tie statement, columns and sorting
 * together.
 */
#include "products/frmProducts.h"

#include "controls/binding/DataBindingSource.h"
#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/ZqForm.h"
#include "controls/widgets/ZqFormHeader.h"
#include "core/modDatabase.h"
#include "core/modFlexGridUtil.h"
#include "core/modGetRS.h"
#include "core/modLDXNumbers.h"
#include "core/modLDXRights.h"
#include "core/modLDXSettings.h"
#include "core/modSession.h"
#include "core/modTrace.h"
#include "core/modCacheLookup.h"
#include "platform/ado/Command.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/base/LdxError.h"
#include "platform/dialogs/MessageRoutine.h"
#include "platform/grid/FlexGrid.h"
#include "services/clsCharTranslation.h"
#include "services/clsLanguage.h"
#include "services/clsPublic.h"
#include "services/modDatabase.h"
#include "services/modSharedInstances.h"
#include "shell/clsBusyPointer.h"
#include "shell/clsListGrid.h"
#include "shell/modForms.h"
#include "shell/modPopups.h"
#include "controls/widgets/Twips.h"
#include "shell/modActionGuard.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QShowEvent>

namespace {

using Twips::TwipsPerPixel, Twips::Margin, Twips::ButtonWidth, Twips::ButtonHeight, Twips::px;
// In twips, like the other sizes here; px() converts them where a widget is placed.
// ArrangeControls compares against the same two values and leaves the layout alone below them.
constexpr int MinWidth = 13230, MinHeight = 5700;

const QString EditorForm = QStringLiteral("frmProductsPopup");
const QString AmountFormat = QStringLiteral("###,###,##0.00(");

// Applied to a product code taken from the grid before it goes to the editor or into a delete
// statement. Without a shared translation object the text passes through unchanged.
QString toDb(const QString& text)
{
    const clsCharTranslation* translation = GetSharedCharTranslation();
    return translation ? translation->CharTranslateStr(text, true) : text;
}

// Code and name pairs of a cached lookup.
FlexGrid::CodeNames lookupPairs(const QString& key, const QString& codeField, const QString& nameField)
{
    // Stays empty when the lookup cannot be had, so the column then has no names to show instead
    // of its codes.
    FlexGrid::CodeNames pairs;
    ado::RecordsetPtr rs = modGetRS::GetRS(key);
    if (!rs)
        return pairs;
    // The cached recordset may have been left on another row by an earlier reader, so reading
    // starts from the first one. An empty recordset has no first row to move to, hence the count
    // test.
    if (rs->RecordCount() > 0)
        rs->MoveFirst();
    while (!rs->Eof()) {
        // The code is trimmed but the name is not; the name also goes through the translation for
        // text read from the cache.
        pairs.emplace_back(modDatabase::NullToString(rs->Fields(codeField).Value()).trimmed(),
                           modCacheLookup::ReadTranslated(modDatabase::NullToString(rs->Fields(nameField).Value())));
        rs->MoveNext();
    }
    return pairs;
}

// One naming rule for the pivot, the outer select and the grid column, which must agree for
// LayoutGrid to find the price. Numbering starts at 1, so PP_1_Price belongs to m_bandCodes[0].
QString bandColumn(int n) { return QStringLiteral("PP_%1_Price").arg(n); }

} // namespace

// How a column of the list shows its values.
struct frmProducts::Column {
    // Picks the number format, tick box, alignment or code-to-name list that LayoutGrid gives the
    // column.
    enum Show { Text, Status, IssueUnit, Weight, Check, Band, Amount, Language, Date, ProjectTitle };
    // Decides the top header row: Sales and Purchases columns carry that shared word there and
    // merge sideways, while a NoSpan column repeats its own caption and merges downwards.
    enum Span { NoSpan, Sales, Purchases };
    QString field, caption;
    int widthTwips = 0;
    Show show = Text;
    Span span = NoSpan;
    bool hidden = false;     // hidden, but exported when it has a top caption
    bool rightCaption = false;
};

// Built on the popup-editing mode of the base window, then rewired: the base's handlers are cut
// off and this window's own take their place. The grid's data and column layout come later, in
// LoadForm.
frmProducts::frmProducts(QWidget* parent) : frmListEdit(PopupEditing, parent)
{
    setObjectName(QStringLiteral("frmProducts"));
    // The window's own routines replace the pattern's for these.
    disconnect(ListGrid, &clsListGrid::SortRequested, this, nullptr);
    // With a null slot, disconnect drops whatever this window had attached to the signal. Left in
    // place, the base's handler would run as well as the one connected below.
    disconnect(ListGrid, &clsListGrid::EditRequested, this, nullptr);
    for (QPushButton* b : {cmdAdd, cmdEdit, cmdDelete, cmdExport})
        disconnect(b, &QPushButton::clicked, this, nullptr);
    connect(cmdAdd, &QPushButton::clicked, this, &frmProducts::cmdAdd_Click);
    connect(cmdEdit, &QPushButton::clicked, this, &frmProducts::cmdEdit_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &frmProducts::cmdDelete_Click);
    connect(cmdExport, &QPushButton::clicked, this, &frmProducts::cmdExport_Click);
    connect(ListGrid, &clsListGrid::SortRequested, this, [this] { HeaderClick(ListGrid->SortCol()); });
    // The grid can ask for an edit while the button is disabled, for instance when SetButtons
    // found no editor, so the button's state is checked here too.
    connect(ListGrid, &clsListGrid::EditRequested, this, [this] {
        if (cmdEdit->isEnabled())
            cmdEdit_Click();
    });
    // Export and Close join the button column.
    QWidget* dataFrame = fgData->parentWidget(); // zqfraData
    // ArrangeControls places these two with coordinates inside the data frame, so they need it as
    // their parent, just as fraStatus does.
    cmdExport->setParent(dataFrame);
    cmdClose->setParent(dataFrame);

    // Two header rows: row 0 holds the Sales and Purchases spans, row 1 the column captions. Code
    // that looks for a data row therefore compares with fixedRows().
    fgData->setFixedRows(2);
    fgData->setFixedCols(0);
    fgData->setMergeCells(FlexGrid::MergeFixedOnly);
    fgData->setAutoSearch(FlexGrid::AutoSearchFromTop);
    fgData->setAutoSearchDelay(3);
    connect(fgData, &FlexGrid::mouseMoved, this, [this](int, int, int, int) { modFlexGridUtil::SetFGToolTip(*this, *fgData); });

    fraStatus = new QFrame(dataFrame);
    fraStatus->setFrameShape(QFrame::NoFrame);
    fraStatus->setObjectName(QStringLiteral("fraStatus"));
    lblStatus = new QLabel(fraStatus);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setGeometry(0, 0, px(ButtonWidth), px(255));
    zqddStatus = new ZqDropdown(fraStatus);
    zqddStatus->setObjectName(QStringLiteral("zqddStatus"));
    zqddStatus->setGeometry(0, px(255), px(ButtonWidth), 21);
    fraStatus->resize(px(ButtonWidth), px(255) + 21);
    connect(zqddStatus, &ZqDropdown::Click, this, &frmProducts::OnStatusClick);

    SetMinimumSizeTwips(MinWidth, MinHeight);
    resize(px(MinWidth), px(MinHeight));
}

frmProducts::~frmProducts() { modTrace::Trace(QStringLiteral("Products: Form_Unload")); }

frmListEdit::Caption frmProducts::Title() const { return {QStringLiteral("LitProducts"), QStringLiteral("Products")}; }

// Also the recordset's sort on the first load. Keep each key in the form "[Field] Asc", because
// SortExpression turns the order round by replacing the text "] Asc".
QString frmProducts::DefaultSort() const
{
    return QStringLiteral("[Status] Asc, [Product_Group_Name] Asc, [Product_Code] Asc");
}

// --- the list statement -------------------------------------------------------------------

int frmProducts::NewDays()
{
    // A missing setting or one that is not a whole number counts as 0 days. " 30 " gives 30 after
    // trimming, "30 days" gives 0.
    QString info;
    if (!modLDX::GetApplicationSetting(QStringLiteral("Product New Days"), info))
        return 0;
    bool ok = false;
    const int days = info.trimmed().toInt(&ok);
    return ok ? days : 0;
}

// Moves the day arithmetic to the parameter so that the statement compares the plain column. With
// 30 days and a server time of 31 January 12:00:00 the result is 1 January 12:00:01, and a product
// available later than that is new. With 0 days the threshold lies one second ahead of the server
// time.
QDateTime frmProducts::NewThreshold(const QDateTime& serverNow, int days) { return serverNow.addDays(-days).addSecs(1); }

frmProducts::ListQuery frmProducts::BuildListQuery(const QStringList& bandCodes, const QString& company,
                                                   const QDateTime& newThreshold)
{
    // Available_Date + N days - 1 s > now  <=>  Available_Date > now - N days + 1 s.
    const QString own = modDatabase::OwnSchema();
    // The values must be appended in the order in which the question marks stand in the finished
    // text: the threshold, one code per band inside the pivot, the company of the price subquery,
    // then the company of the outer Where. Two bands give five values: threshold, band 1, band 2,
    // company, company. Without bands the join is left out and two values remain.
    ListQuery q;
    // The project code is selected a second time under the name Project_Title, so the grid has a
    // separate column in which LayoutGrid can show the title instead of the code.
    QString sql = QStringLiteral("Select PG.Product_Group_Name, P.*, P.Project As Project_Title, "
                                 "Case When P.Available_Date > ? Then 1 Else 0 End As IsNew");
    q.values << newThreshold;
    // Collected apart from q.values because the loop builds the select list and the pivot
    // together, while the pivot's markers come later in the text.
    QVariantList bandValues;
    QString pivot;
    for (int n = 1; n <= bandCodes.size(); ++n) {
        sql += QStringLiteral(", B.") + bandColumn(n);
        // Each Case yields a price for its own band and null for the others, so Max over the
        // product's rows picks out that one price. A product without a price in the band gets
        // null.
        pivot += QStringLiteral(", Max(Case When PP.Price_Band = ? Then PP.Price End) As ") + bandColumn(n);
        bandValues << bandCodes[n - 1];
    }
    // Left joins keep a product in the list when its group or its prices are missing.
    sql += QStringLiteral(" From ") + own + QStringLiteral(".Products P Left Join ") + own
           + QStringLiteral(".Product_Groups PG On PG.Company = P.Company And PG.Product_Group_Id = P.Product_Group_Id");
    if (!bandCodes.isEmpty()) {
        // One pivot of the latest price per band, whatever the number of bands.
        sql += QStringLiteral(" Left Join (Select PP.Company, PP.Product_Code") + pivot + QStringLiteral(" From ") + own
               + QStringLiteral(".Product_Prices PP Join (Select Company, Product_Code, Price_Band, Max(Start_Date) As "
                                "Start_Date From ")
               + own
               + QStringLiteral(".Product_Prices Where Company = ? Group By Company, Product_Code, Price_Band) L "
                                "On L.Company = PP.Company And L.Product_Code = PP.Product_Code "
                                "And L.Price_Band = PP.Price_Band And L.Start_Date = PP.Start_Date "
                                "Group By PP.Company, PP.Product_Code) B "
                                "On B.Company = P.Company And B.Product_Code = P.Product_Code");
        // Appends the codes one by one, not as a single nested value, so each marker of the pivot
        // gets its own.
        q.values << bandValues;
        q.values << company;
    }
    sql += QStringLiteral(" Where P.Company = ?");
    q.values << company;
    q.sql = sql;
    return q;
}

// Runs the statement afresh on each call, whatever the argument, with the threshold taken from the
// server's clock and not from this computer's. LoadForm must have set the bands and the lock type
// before the first call.
ado::RecordsetPtr frmProducts::ListRecordset(bool)
{
    const ListQuery q = BuildListQuery(m_bandCodes, modSession::SessionCompany(),
                                       NewThreshold(modDatabase::GetServerDateTime(), NewDays()));
    modTrace::Trace(QStringLiteral("Products: ") + q.sql);
    auto rs = std::make_shared<ado::Recordset>();
    ado::Command command(modDatabase::GetSharedConnection(), q.sql);
    // The parameters are unnamed and matched by position, which is why the order kept in
    // BuildListQuery matters.
    for (const QVariant& value : q.values)
        command.Parameters().Append(ado::Command::CreateParameter({}, ado::adVariant, ado::adParamInput, 0, value));
    rs->Open(command, ado::adOpenStatic, ado::LockTypeEnum(LockType()));
    return rs;
}

// --- sorting ---------------------------------------------------------------------------------

QString frmProducts::SortExpression(const QString& currentSort, const QString& field, int sortOrder)
{
    // Descending is reached from HeaderClick by a second click on the same column, so the current
    // sort already names the field and turning it round is enough; the field argument is not used.
    // "[Status] Asc, [Product_Name] Asc" becomes "[Status] Desc, [Product_Name] Desc", so the
    // status groups change order as well.
    if (sortOrder == clsListGrid::SortDescending) {
        QString sort = currentSort;
        static const QRegularExpression asc(QStringLiteral("\\] Asc"), QRegularExpression::CaseInsensitiveOption);
        return sort.replace(asc, QStringLiteral("] Desc"));
    }
    // Status leads the sort anyway, so it must not be named a second time.
    if (field.compare(u"Status", Qt::CaseInsensitive) == 0)
        return QStringLiteral("[Status] Asc");
    // Replaces the earlier keys. After a click on another column, the product code that closes the
    // default sort is no longer part of it.
    return QStringLiteral("[Status] Asc, [") + field + QStringLiteral("] Asc");
}

// Gives an empty text while no recordset has been loaded.
QString frmProducts::SortText() const
{
    const ado::RecordsetPtr rs = dbsData->Recordset();
    return rs ? rs->Sort() : QString();
}

// A first click on a column sorts it ascending, the next one on the same column descending, then
// ascending again. The list opens sorted by product group, so the first click on that header
// already gives descending.
void frmProducts::HeaderClick(int col)
{
    modActionGuard::Run(*this, "Sort", [this, col] {
        if (col < 0 || col >= fgData->cols() || !dbsData->Recordset())
            return;
        // The Project_Title column holds the project code and merely shows the title. Using the
        // Project column instead also makes the two headers share one state: a click on one after
        // the other reverses the order.
        int c = col;
        // The project title sorts by the project code.
        if (fgData->colKey(c).compare(u"Project_Title", Qt::CaseInsensitive) == 0)
            c = ColumnOf(QStringLiteral("Project"));
        m_sortOrder = c == m_sortCol && m_sortOrder == clsListGrid::SortAscending ? clsListGrid::SortDescending
                                                                                 : clsListGrid::SortAscending;
        // Must be stored before RefreshData, which reads the column and the order from the
        // members.
        m_sortCol = c;
        ListGrid->SetSort(m_sortCol, m_sortOrder);
        RefreshData(true, false);
    });
}

// --- load, captions, list -------------------------------------------------------------------

bool frmProducts::LoadForm()
{
    // The order of the steps counts: the bands shape both the statement and the columns, and the
    // right decides the lock type with which the recordset is opened. Both must be known before
    // RefreshData. A failed first fetch makes the load fail.
    modTrace::Trace(QStringLiteral("Products: Form_Load"));
    // The bands are read once: their columns stay as they are while the window lives.
    m_bandCodes.clear();
    // The codes and names are filled in step, so the same index gives a band's code and its name.
    m_bandNames.clear();
    if (ado::RecordsetPtr bands = modGetRS::GetRS(QStringLiteral("Product_Price_Bands"), false, false)) {
        if (bands->RecordCount() > 0)
            bands->MoveFirst();
        while (!bands->Eof()) {
            m_bandCodes << modDatabase::NullToString(bands->Fields(QStringLiteral("Price_Band")).Value());
            m_bandNames << modCacheLookup::ReadTranslated(modDatabase::NullToString(bands->Fields(QStringLiteral("Band_Name")).Value()));
            bands->MoveNext();
        }
    }
    const bool readOnly = !modLDX::UserHasRight(RightNumber());
    setBlnEnquiry(readOnly);
    // A user without the right gets a read-only recordset, not just disabled buttons.
    setLockType(readOnly ? ado::adLockReadOnly : ado::adLockBatchOptimistic);
    ListGrid->SetKey(KeyField(), clsListGrid::TextKey);
    ListGrid->SetDefaultSort(DefaultSort());
    ApplyCaptions();
    ApplyOwnCaptions();
    if (!RefreshData())
        return false;
    SetButtons();
    return true;
}

// Fills the status filter. Each item is "name;code"; the code column is hidden but bound, so
// RefreshData reads 0, 1 or 2 from BoundValue. The filter starts on [All].
void frmProducts::ApplyOwnCaptions()
{
    lblStatus->setText(lgs(QStringLiteral("LitStatus"), QStringLiteral("Status"), tsColon));
    zqddStatus->Clear();
    zqddStatus->setColumns(2);
    zqddStatus->setColKey(0, QStringLiteral("Status_Name"));
    zqddStatus->setColKey(1, QStringLiteral("Status"));
    zqddStatus->setBoundColumn(QStringLiteral("Status"));
    zqddStatus->AddItem(lgs(QStringLiteral("LitAll"), QStringLiteral("[All]")) + QStringLiteral(";0"));
    zqddStatus->AddItem(lgs(QStringLiteral("LitStatusActive"), QStringLiteral("Active")) + QStringLiteral(";1"));
    zqddStatus->AddItem(lgs(QStringLiteral("LitStatusInactive"), QStringLiteral("Inactive")) + QStringLiteral(";2"));
    zqddStatus->setColHidden(QStringLiteral("Status"), true);
    zqddStatus->setListIndex(0);
}

// Looks the position up by field name, since LayoutGrid moves columns about. Callers treat a
// negative result as "no such column".
int frmProducts::ColumnOf(const QString& field) const { return fgData->colIndex(field); }

// Returns an empty text when the current row is a header row or out of range, as in an empty list.
QString frmProducts::CurrentProductCode() const
{
    const int r = fgData->row();
    const int c = ColumnOf(QStringLiteral("Product_Code"));
    if (r < fgData->fixedRows() || r >= fgData->rows() || c < 0)
        return {};
    return fgData->textMatrix(r, c);
}

// Works in one of four ways. Without a recordset it does the first load, whatever the arguments;
// SortOnly and FilterOnly change the held recordset without asking the database; otherwise the
// rows are fetched again with sort and filter carried over. An LdxError is shown as a message and
// gives false.
bool frmProducts::RefreshData(bool SortOnly, bool FilterOnly)
{
    try {
        // Painting is held back while rows and columns change. Both the normal end and the catch
        // turn it on again; without the latter the grid would stay frozen after an error.
        fgData->setRedraw(false);
        ado::RecordsetPtr rs = dbsData->Recordset();
        if (!rs) {
            rs = ListRecordset(false);
            rs->setSort(DefaultSort());
            dbsData->setRecordset(rs);
            fgData->setDataSource(rs);
            LayoutGrid();
            // Matches the default sort just applied, so that the header mark and the next
            // HeaderClick start from the true state.
            m_sortCol = ColumnOf(QStringLiteral("Product_Group_Name"));
            m_sortOrder = clsListGrid::SortAscending;
            ListGrid->SetSort(m_sortCol, m_sortOrder);
            ApplySeparators();
        } else if (SortOnly) {
            const QString field = m_sortCol >= 0 && m_sortCol < fgData->cols() ? fgData->colKey(m_sortCol) : QString();
            rs->setSort(SortExpression(rs->Sort(), field, m_sortOrder));
            if (rs->RecordCount() > 0)
                rs->MoveFirst();
            ApplySeparators();
        } else if (FilterOnly) {
            const int status = int(modDatabase::NullToLong(zqddStatus->BoundValue()));
            // With Inactive chosen the filter reads "Status=2"; code 0 is the [All] item.
            rs->setFilter(status == 0 ? QVariant(QString()) : QVariant(QStringLiteral("Status=") + QString::number(status)));
            if (rs->RecordCount() > 0)
                rs->MoveFirst();
            ApplySeparators();
            SetButtons();
        } else {
            // Taken from the old recordset before it is replaced, because the new one starts
            // without the user's sort and filter.
            const QString sort = rs->Sort();
            const QVariant filter = rs->Filter();
            // The grid lets go of the old recordset before the new one is fetched and bound.
            fgData->setDataSource(nullptr);
            rs = ListRecordset(true);
            rs->setSort(sort);
            rs->setFilter(filter);
            dbsData->setRecordset(rs);
            fgData->setDataSource(rs);
            LayoutGrid();
            ApplySeparators();
            QApplication::processEvents();
            SetButtons();
            // Must come after ApplySeparators, which moves to the first data row; the other way
            // round the user's position would be lost.
            RestorePosition();
        }
        fgData->setRedraw(true);
        return true;
    } catch (const LdxError& e) {
        fgData->setRedraw(true);
        LDXForm->MsgBoxZqStd(ZqMsg_Fail_List, CaptionText(), QString(), 0, e.description());
        return false;
    }
}

// Describes the wanted columns in display order, then finds each by field name in the grid and
// moves it into place. It runs after each binding of a new recordset and uses the captions, bands
// and settings of that moment. Columns not described end up hidden behind the others.
void frmProducts::LayoutGrid()
{
    using C = Column;
    std::vector<Column> columns;
    auto add = [&columns](const char* field, const char* key, const char* english, int width, C::Show show,
                          C::Span span = C::NoSpan, bool hidden = false) {
        Column c;
        c.field = QLatin1String(field);
        c.caption = lgs(QLatin1String(key), QLatin1String(english));
        c.widthTwips = width;
        c.show = show;
        c.span = span;
        c.hidden = hidden;
        columns.push_back(c);
    };
    // For product code type 1 the width is measured with the grid's font; the other types use a
    // fixed 840 twips.
    const int codeWidth = modLDX::GetProductCodeType() == 1 ? modLDX::GetProductCodeWidth(fgData->font()) : 840;
    add("Product_Group_Name", "LitProductGroup", "Product Group", 1620, C::Text);
    add("Product_Code", "LitProductCodeShort", "Product", codeWidth, C::Text);
    add("Product_Name", "LitProductName", "Product Name", 2400, C::Text);
    add("Product_Desc", "LitDescription", "Description", 600, C::Text);
    add("Status", "LitStatus", "Status", 720, C::Status);
    add("Issue_Unit_Id", "LitUnitIssue", "Unit of Issue", 600, C::IssueUnit, C::Sales);
    add("Unit_Size", "Prod0025", "Unit Size", 840, C::Text, C::Sales, true);
    // Without this setting the weight column is not described, so it falls among the hidden
    // leftovers and out of the export too.
    const bool weights = modLDX::GetApplicationSetting(QStringLiteral("Product Weight Enabled"));
    if (weights)
        add("Unit_Weight", "Prod0014", "Unit Weight (kg)", 840, C::Weight, C::Sales);
    add("Allow_Order_Price", "Prod0013", "Allow Price to be specified at time of Order", 840, C::Check, C::Sales);
    for (int n = 1; n <= m_bandCodes.size(); ++n) {
        Column c;
        c.field = bandColumn(n);
        c.widthTwips = 840;
        c.show = C::Band;
        c.span = C::Sales;
        // A single band needs no name of its own: its column is headed simply "Price", with the
        // caption set to the right above the figures.
        if (m_bandCodes.size() == 1) {
            c.caption = lgs(QStringLiteral("LitPrice"), QStringLiteral("Price"));
            c.rightCaption = true;
        } else {
            c.caption = m_bandNames[n - 1];
        }
        columns.push_back(c);
    }
    // Last of the Sales columns and directly before the first Purchases column. Columns of one
    // span must stay next to each other, as the top row merges neighbouring cells with the same
    // text.
    add("For_Sale", "Prod0035", "Sell", 420, C::Check, C::Sales);
    add("For_Purchase", "Prod0036", "Buy", 420, C::Check, C::Purchases);
    add("PO_Currency", "LitCurrencyShort", "Curr.", 480, C::Text, C::Purchases);
    add("PO_Unit_Price", "LitPrice", "Price", 840, C::Amount, C::Purchases);
    add("Orig_Ref", "LitSuppliersCode", "Supplier's Code", 1140, C::Text, C::Purchases);
    add("Language_Id", "Prod0006", "Language", 840, C::Language);
    add("Commodity_Code", "Prod0038", "Commodity Code", 1000, C::Text);
    add("Available_Date", "Prod0008", "Available From", 1080, C::Date, C::NoSpan, true);
    add("Product_Add_Desc", "Prod0015", "Additional Information", 2400, C::Text);
    add("Project", "LitProjectNumber", "Project Number", 840, C::Text);
    add("Project_Title", "LitProject", "Project", 2400, C::ProjectTitle);
    add("Webshop_Product", "Prod0046", "Web", 500, C::Check);
    add("IsNew", "LitNew", "New", 500, C::Check);

    // Group and code stay in place; the top header row merges its spans.
    fgData->setFrozenCols(std::min(2, fgData->cols()));
    fgData->setMergeRow(0, true);
    const QString sales = lgs(QStringLiteral("LitSales"), QStringLiteral("Sales"));
    const QString purchases = lgs(QStringLiteral("LitPurchases"), QStringLiteral("Purchases"));
    const FlexGrid::CodeNames statusNames = {
        {QStringLiteral("1"), lgs(QStringLiteral("LitStatusActive"), QStringLiteral("Active"))},
        {QStringLiteral("2"), lgs(QStringLiteral("LitStatusInactive"), QStringLiteral("Inactive"))}};
    const QString dateFormat = GetSharedPublic() ? GetSharedPublic()->GetShortDateFormat() : QStringLiteral("dd/mm/yy");
    FlexGrid& g = *fgData;
    int position = 0;
    for (const Column& c : columns) {
        // Looked up anew on each pass because every move shifts the positions of other columns. A
        // field missing from the recordset is skipped without using up a position, so no gap
        // arises.
        const int at = g.colIndex(c.field);
        if (at < 0)
            continue;
        g.setColPosition(at, position);
        const int p = position++;
        g.setColHidden(p, c.hidden);
        g.setColWidth(p, px(c.widthTwips));
        g.setTextMatrix(1, p, c.caption);
        // A NoSpan column gets the same caption in both header rows, which the column merge below
        // joins into one tall cell.
        g.setTextMatrix(0, p, c.span == C::Sales ? sales : c.span == C::Purchases ? purchases : c.caption);
        g.setMergeCol(p, c.span == C::NoSpan);
        g.setColCheckBox(p, c.show == C::Check);
        // Names and format are cleared first so that nothing set on this position by an earlier
        // layout shows through.
        g.setColCodeNames(p, {});
        g.setColFormat(p, QString());
        switch (c.show) {
        case C::Status: g.setColCodeNames(p, statusNames); break;
        case C::IssueUnit:
            g.setColCodeNames(p, lookupPairs(QStringLiteral("Issue_Units"), QStringLiteral("Issue_Unit_Id"),
                                             QStringLiteral("Issue_Unit_Name")));
            break;
        case C::Language:
            g.setColCodeNames(p, lookupPairs(QStringLiteral("Languages"), QStringLiteral("Language_Id"),
                                             QStringLiteral("Language_Name")));
            break;
        // Turns the project code selected as Project_Title into the title the user sees.
        case C::ProjectTitle:
            g.setColCodeNames(p, lookupPairs(QStringLiteral("QLA_PROJECTS"), QStringLiteral("Project"),
                                             QStringLiteral("Project_Title")));
            break;
        case C::Weight: g.setColFormat(p, QStringLiteral("###,###,##0.00")); break;
        case C::Band:
        case C::Amount: g.setColFormat(p, AmountFormat); break;
        case C::Date: g.setColFormat(p, dateFormat); break;
        default: break;
        }
        const bool right = c.show == C::Weight || c.show == C::Band || c.show == C::Amount;
        const bool centred = c.show == C::Check || c.show == C::Date;
        g.setColAlignment(p, right ? FlexGrid::AlignRightCenter
                                   : centred ? FlexGrid::AlignCenterCenter : FlexGrid::AlignLeftCenter);
        g.setCell(FlexGrid::CellAlignment, 1, p, 1, p,
                  c.rightCaption ? FlexGrid::AlignRightCenter : centred ? FlexGrid::AlignCenterCenter : FlexGrid::AlignLeftCenter);
    }
    g.setCell(FlexGrid::CellAlignment, 0, 0, 0, g.cols() - 1, FlexGrid::AlignCenterCenter);
    // Every other column is hidden and left out of the export.
    for (int c = position; c < g.cols(); ++c) {
        // The empty top caption is what keeps these columns out of the workbook, as
        // cmdExport_Click reveals hidden columns that have one.
        g.setColHidden(c, true);
        g.setTextMatrix(0, c, QString());
        g.setMergeCol(c, false);
    }
    // No caption is cut (a long one up to the widest column).
    modFlexGridUtil::FitColumnsToCaptions(g, 1, px(2400));
    // Row bands: the key columns green, every second row light yellow with
    // the key columns in a mix of both.
    modFlexGridUtil::SetKeyBands(g);
}

// Draws the lines between product groups and moves to the first data row, if there is one. Callers
// that want to keep the user's row must restore it afterwards.
void frmProducts::ApplySeparators()
{
    FlexGrid& g = *fgData;
    const int group = ColumnOf(QStringLiteral("Product_Group_Name"));
    // Darker than the cell lines, so that the groups stand out.
    g.setColSeparator(group, g.gridColorFixed());
    // Lines between rows make sense only while equal groups stand together, that is when sorted by
    // group; for another sort column -1 is passed instead.
    g.setRowSeparator(m_sortCol == group ? group : -1, g.gridColorFixed(), true);
    if (g.rows() > g.fixedRows())
        g.setRow(g.fixedRows());
}

// Lets the base set the buttons first and then narrows the result, so the checks below must stay
// after SetEditMode.
void frmProducts::SetButtons()
{
    SetEditMode(false, false);
    // Read-only: View is the default button while there are rows.
    if (ReadOnly() && cmdEdit->isEnabled()) {
        for (QPushButton* b : {cmdAdd, cmdDelete, cmdExport, cmdClose})
            b->setDefault(false);
        cmdEdit->setDefault(true);
    }
    // The editor's buttons wait for the editor.
    if (!EditorAvailable()) {
        cmdAdd->setEnabled(false);
        cmdEdit->setEnabled(false);
    }
}

bool frmProducts::EditorAvailable() const { return modForms::IsFormAvailable(EditorForm); }

// Reacts to the user's own choice, not to changes made by code. The second test covers the time
// before the first load, when there is nothing to filter.
void frmProducts::OnStatusClick(int reason)
{
    if (reason != ddcrChangedByUser || !dbsData->Recordset())
        return;
    RefreshData(false, true);
}

// --- the editor -----------------------------------------------------------------------------

void frmProducts::OpenEditor(bool adding)
{
    if (!EditorAvailable())
        return;
    QWidget* popup = modPopups::NewPopup(EditorForm, this);
    if (!popup)
        return;
    // Set before LoadPopup so that the editor finds the read-only state and lock type while it
    // loads.
    popup->setProperty("blnEnquiry", ReadOnly());
    popup->setProperty("LockType", LockType());
    QVariantList args;
    if (!adding)
        args << toDb(CurrentProductCode());
    if (!modPopups::LoadPopup(popup, args))
        return;
    modPopups::ShowPopup(popup);
}

// Called with the key of the row to go to once the editor is hidden. The popup pointer and the
// window's enabled state are reset first, outside the guarded part, so the window is usable again
// even when no key came back.
void frmProducts::PopupHidden(const QVariant& NewRowId)
{
    setPopupForm(nullptr);
    setEnabled(true);
    modActionGuard::Run(*this, "PopupHidden", [this, &NewRowId] {
        const QString key = NewRowId.isValid() && !NewRowId.isNull() ? NewRowId.toString() : QString();
        if (key.isEmpty())
            return;
        ListGrid->SetCurrentRowKey(key);
        RestorePosition();
    });
}

void frmProducts::cmdAdd_Click()
{
    modActionGuard::Run(*this, "Add", [this] {
        // Remembered before the editor opens so that a later RestorePosition can return to this
        // row.
        RememberPosition();
        OpenEditor(true);
    });
}

void frmProducts::cmdEdit_Click()
{
    modActionGuard::Run(*this, "Edit", [this] {
        if (fgData->row() >= fgData->fixedRows())
            fgData->showCell(fgData->row(), std::max(fgData->col(), 0));
        RememberPosition();
        OpenEditor(false);
    });
}

// --- delete ------------------------------------------------------------------------------------

QString frmProducts::DeleteRefusal(const QString& code, int status) const
{
    if (status == 1)
        return lgs(QStringLiteral("Prod0016"), QStringLiteral("Deletion of an \"active\" Product is not allowed."));
    const QString company = modSession::SessionCompany();
    // Counts the product's rows in one table. The table name is joined into the text and must
    // therefore be one of the fixed names below; company and code go in as parameters.
    auto used = [&](const char* table) {
        return modDatabase::NullToLong(modDatabase::DBGetField(
                   QStringLiteral("Select Count(*) From ") + modDatabase::OwnSchema() + u'.' + QLatin1String(table)
                       + QStringLiteral(" Where Company = ? And Product_Code = ?"),
                   {company, code}))
               > 0;
    };
    if (used("Order_Sub_Lines"))
        return lgs(QStringLiteral("Prod0017"), QStringLiteral("Deletion of a Product that has order history is not allowed."));
    if (used("Purch_Order_Lines"))
        return lgs(QStringLiteral("Prod0037"),
                   QStringLiteral("Deletion of a Product that has purchase history is not allowed."));
    // For system type 1 the stock ledger is not consulted.
    if (modLDX::GetSystemType() != 1 && used("Stock_Ledger"))
        return lgs(QStringLiteral("Prod0018"), QStringLiteral("Deletion of a Product with stock is not allowed."));
    return {};
}

// Checks the rules once before asking the user, for a quick answer, and again inside the
// transaction, where the decision counts. A refusal at the first check or a declined confirmation
// ends here without touching the database or the list.
void frmProducts::cmdDelete_Click()
{
    modActionGuard::Run(*this, "Delete", [this] {
        if (!CheckRightToWrite(ZqMsg_Fail_Delete))
            return;
        const int r = fgData->row();
        if (r < fgData->fixedRows() || r >= fgData->rows())
            return;
        fgData->showCell(r, std::max(fgData->col(), 0));
        RememberPosition();
        const QString code = toDb(CurrentProductCode());
        const int status = int(modDatabase::NullToLong(fgData->textMatrix(r, ColumnOf(QStringLiteral("Status")))));
        if (const QString refusal = DeleteRefusal(code, status); !refusal.isEmpty()) {
            ShowWarning(refusal);
            return;
        }
        if (LDXForm->MsgBoxZqStd(ZqMsg_DeleteConfirm) != MessageRoutine::Yes)
            return;
        clsBusyPointer busy;
        ado::Connection* cn = modDatabase::GetSharedConnection();
        const QString company = modSession::SessionCompany();
        // Declared outside the try block so that the outcome can be reported once the transaction
        // guard has been destroyed.
        QString refusal;
        bool gone = false;
        try {
            clsTransactionGuard transaction(*cn);
            // Comes before the second check, so that the check and the two deletes happen under
            // the same lock.
            modLDX::LockControlRow();
            // The rules again under the lock: another user may have changed the product.
            const QVariant stored = modDatabase::DBGetField(QStringLiteral("Select Status From ") + modDatabase::OwnSchema()
                                                                + QStringLiteral(".Products Where Company = ? And Product_Code = ?"),
                                                            {company, code});
            // No value back means that the row no longer exists. The rules are then not asked
            // again and nothing is deleted.
            gone = !stored.isValid();
            refusal = gone ? QString() : DeleteRefusal(code, int(modDatabase::NullToLong(stored)));
            if (refusal.isEmpty() && !gone) {
                const QVariantList key = {company, code};
                const QString where = QStringLiteral(" Where Company = ? And Product_Code = ?");
                // Statement 1 removes the product's prices and statement 2 the product itself, so
                // at no point do prices remain for a product already gone. The hook, when set, is
                // called with that number before each statement.
                for (int statement = 1; statement <= 2; ++statement) {
                    if (m_deleteHook)
                        m_deleteHook(statement);
                    ado::Command command(cn, QStringLiteral("Delete From ") + modDatabase::OwnSchema()
                                                 + (statement == 1 ? QStringLiteral(".Product_Prices") : QStringLiteral(".Products"))
                                                 + where);
                    command.Execute(key);
                    modTrace::Trace(QStringLiteral("Execute SQL: ") + command.CommandText());
                }
                // Reached only when both deletes succeeded. After a refusal, a missing row or an
                // error the guard goes out of scope without it.
                transaction.Commit();
            }
        } catch (const LdxError& e) {
            // By the time this handler runs, unwinding has already destroyed the transaction
            // guard, so the message box does not hold the transaction open.
            LDXForm->MsgBoxZqStd(ZqMsg_Fail_Delete, QString(), QString(), int(e.number()), e.description());
        }
        // Messages only after the transaction has ended.
        if (!refusal.isEmpty())
            ShowWarning(refusal);
        else if (gone)
            LDXForm->MsgBoxZqStd(ZqMsg_SelectedItemDeletedElsewhere);
        // Fetches the list again whatever the outcome, since a refusal or a missing row shows that
        // the list was out of date. The position it settles on is then remembered as the new one.
        RefreshData();
        RememberPosition();
    });
}

// --- export ------------------------------------------------------------------------------------

void frmProducts::cmdExport_Click()
{
    modActionGuard::Run(*this, "Export", [this] {
        FlexGrid& g = *fgData;
        g.setRedraw(false);
        // Hidden columns with a top caption go into the workbook too.
        std::vector<int> shown;
        // Unit_Size and Available_Date are hidden on screen but have a top caption, so they are
        // revealed here. The leftovers hidden at the end of LayoutGrid have none and stay out.
        for (int c = 0; c < g.cols(); ++c)
            if (g.colHidden(c) && !g.textMatrix(0, c).isEmpty()) {
                g.setColHidden(c, false);
                shown.push_back(c);
            }
        // Hides the revealed columns and turns painting on again in its destructor, so this also
        // happens when the export throws. It holds references to the grid and the list of columns
        // and must be declared after both.
        struct Restore {
            FlexGrid& g;
            const std::vector<int>& cols;
            ~Restore()
            {
                for (int c : cols)
                    g.setColHidden(c, true);
                g.setRedraw(true);
            }
        } restore{g, shown};
        ListGrid->Export(CaptionText());
    });
    QApplication::processEvents();
}

// --- size ----------------------------------------------------------------------------------------

void frmProducts::showEvent(QShowEvent* event)
{
    frmListEdit::showEvent(event);
    // Maximises on the first showing only; a size the user chooses later survives hiding and
    // showing the window again.
    if (m_maximised)
        return;
    m_maximised = true;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->showMaximized();
}

// Works in twips and converts at the end. The grid fills the data frame up to a button column on
// the right: Add, Edit and Delete from the top with the status filter under them, Export and Close
// from the bottom.
void frmProducts::ArrangeControls()
{
    const int w = width() * TwipsPerPixel, h = height() * TwipsPerPixel;
    if (h < MinHeight || w < MinWidth)
        return;
    LDXFormHeader->setGeometry(0, 0, width(), LDXFormHeader->height());
    const int top = LDXFormHeader->height() * TwipsPerPixel;
    fgData->parentWidget()->setGeometry(0, px(top), width(), px(h - top));
    // From here on positions count from the top of the data frame, not of the window.
    const int fh = h - top;
    const int bx = w - Margin - ButtonWidth;
    const int gridTop = Margin;
    fgData->setGeometry(px(Margin), px(gridTop), px(std::max(bx - 2 * Margin, 0)), px(std::max(fh - gridTop - Margin, 0)));
    int by = gridTop;
    for (QPushButton* b : {cmdAdd, cmdEdit, cmdDelete}) {
        b->setGeometry(px(bx), px(by), px(ButtonWidth), px(ButtonHeight));
        by += ButtonHeight + Margin / 2;
    }
    // The loop has already added the gap after the last button; taking it off again gives the
    // bottom of Delete, and the filter sits 300 twips below that.
    fraStatus->move(px(bx), px(by - Margin / 2 + 300));
    const int closeTop = fh - Margin - ButtonHeight;
    cmdClose->setGeometry(px(bx), px(closeTop), px(ButtonWidth), px(ButtonHeight));
    cmdExport->setGeometry(px(bx), px(closeTop - Margin - ButtonHeight), px(ButtonWidth), px(ButtonHeight));
}
