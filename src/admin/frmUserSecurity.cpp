/*
 * Shows the users with their rights in a grid, lets an administrator tick rights, add and remove
 * users, and writes changed rights back to the Users table. PopulateUsers builds columns and rows
 * from the Users recordset and keeps the values as read in m_read; SaveUsers compares the cells
 * with them and updates what differs. A rights cell holds "0" for not granted, "1" for granted and
 * "2" for not available because its prerequisite is missing. The window is read-only, viewing or
 * editing, derived from two flags, and ApplyState has to run after either changes. Edit mode ends
 * in cmdCancel_Click, also after a save, and that reloads the grid.
 */
#include "admin/frmUserSecurity.h"

#include "controls/widgets/Twips.h"
#include "controls/widgets/ZqForm.h"
#include "controls/widgets/ZqFormHeader.h"
#include "controls/widgets/ZqFrame.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modGraphics.h"
#include "core/modLDXRights.h"
#include "core/modLDXSettings.h"
#include "core/modLDXUsers.h"
#include "core/modSession.h"
#include "core/modTrace.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/base/LdxError.h"
#include "platform/base/MessageText.h"
#include "platform/dialogs/MessageRoutine.h"
#include "platform/grid/FlexGrid.h"
#include "services/clsLanguage.h"
#include "shell/clsBusyPointer.h"
#include "shell/clsListGrid.h"
#include "shell/modForms.h"
#include "shell/modPopups.h"
#include "shell/modSaveQuestion.h"

#include <QCloseEvent>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QShowEvent>
#include <QSqlQuery>

#include <algorithm>

using Twips::Margin, Twips::px, Twips::tw;

// One column of the rights grid: its key, when it is shown, and its captions.
struct frmUserSecurity::ColumnDef {
    // The condition for a column, resolved in BuildColumns against the system type and the
    // application settings.
    enum Shown { Always, Purchasing, StockValues, Picking, Warehouses };
    // Group puts the first caption above the second, so neighbours with the same first caption
    // merge into one heading. Single repeats one caption in both header rows, and the two TwoWords
    // forms repeat both words with a break between them.
    enum Header { Group, Single, TwoWordsCR, TwoWordsLF };
    // Serves as the grid's column key and, unchanged, as the column name in the SQL of SaveUsers,
    // so it must be a real column of the Users table.
    const char* key;
    Shown shown;
    Header header;
    const char* key1;
    const char* english1;
    // Null for a Single column; PopulateUsers tests key2 before it looks up the second caption.
    const char* key2 = nullptr;
    const char* english2 = nullptr;
};

namespace {

// Sizes in twips, 1440 to the inch: at 96 dpi the 375 of the button height are 25 pixels.
// SizeWindow and resizeEvent both use them, so the size asked for matches the layout.
constexpr int SecButtonWidth = 1155, SecButtonHeight = 375, HeaderHeight = 855;

const QString& nameKey()
{
    // Built at the first call and kept, so the loops over rows and columns do not create the
    // string again.
    static const QString k = QStringLiteral("QLA_User_Name");
    return k;
}
const QString& userKey()
{
    static const QString k = QStringLiteral("QLA_User_Id");
    return k;
}
const QString& idKey()
{
    static const QString k = QStringLiteral("User_Id");
    return k;
}

// Null, "0" and any other number give "0", while " 1 " gives "1". The untouched value goes to
// m_read beside it, because this text no longer tells a null from a 0.
QString cellOf(const QVariant& stored)
{
    // Only a stored 1 is a granted right.
    return !stored.isNull() && stored.toString().trimmed() == u"1" ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

namespace {
using C = frmUserSecurity::ColumnDef;
// The rights columns in display order.
const C kColumns[] = {
    {"MAINTAIN_ORDERS", C::Always, C::Group, "LitSales", "Sales", "LitOrders", "Orders"},
    {"MAINTAIN_RETURNS", C::Always, C::Group, "LitSales", "Sales", "LitReturns", "Returns"},
    {"CREDIT_HOLD_OVERRIDE", C::Always, C::TwoWordsCR, "User0023", "Credit Hold", "User0024", "Override"},
    {"MAINTAIN_CUSTOMERS", C::Always, C::Group, "LitCustomers", "Customers", "User0003", "Edit"},
    {"MAINTAIN_CUST_REG", C::Always, C::Group, "LitCustomers", "Customers", "User0004", "Reg."},
    {"MAINTAIN_PURCHASES", C::Purchasing, C::Single, "LitPurchases", "Purchases"},
    {"MAINTAIN_SUPPLIERS", C::Purchasing, C::Group, "LitSuppliers", "Suppliers", "User0003", "Edit"},
    {"MAINTAIN_SUPP_REG", C::Purchasing, C::Group, "LitSuppliers", "Suppliers", "User0004", "Reg."},
    {"MAINTAIN_STK_MOVES", C::Always, C::Group, "User0008", "Stock", "User0006", "Move"},
    {"MAINTAIN_STK_VALUE", C::StockValues, C::Group, "User0008", "Stock", "LitValue", "Value"},
    {"MAINTAIN_STK_COUNT", C::Always, C::Group, "User0008", "Stock", "User0007", "Count"},
    {"MAINTAIN_PRODUCTS", C::Always, C::Single, "LitProducts", "Products"},
    {"MAINTAIN_SO_PRICES", C::Always, C::Group, "User0005", "Product Prices", "User0021", "Sales"},
    {"MAINTAIN_PO_PRICES", C::Always, C::Group, "User0005", "Product Prices", "User0022", "Purchases"},
    {"MAINTAIN_PROD_GRPS", C::Always, C::TwoWordsLF, "User0009", "Product", "User0010", "Groups"},
    {"MAINTAIN_PICK_GRPS", C::Picking, C::TwoWordsLF, "User0012", "Pick", "User0010", "Groups"},
    {"MAINTAIN_BUYERS", C::Purchasing, C::TwoWordsLF, "User0013", "Our", "User0014", "Buyers"},
    {"MAINTAIN_WAREHOUSES", C::Warehouses, C::Single, "LitWarehouses", "Warehouses"},
    {"MAINTAIN_CONTROL", C::Always, C::TwoWordsLF, "User0015", "Control", "User0016", "Parameters"},
    {"MAINTAIN_FREIGHT", C::Always, C::TwoWordsLF, "User0017", "Freight", "User0018", "Charges"},
    {"MAINTAIN_PRICE_BANDS", C::Always, C::TwoWordsLF, "LitPriceSales", "Sales Price", "User0020", "Bands"},
};

// The prerequisite of a dependent right, empty for the others.
QString prerequisiteOf(const QString& key)
{
    // Has to mirror dependantsOf: this side decides whether a right can be ticked, the other which
    // cells a tick changes. A pair entered on one side alone would leave dependent cells in the
    // wrong state.
    if (key.compare(u"MAINTAIN_SO_PRICES", Qt::CaseInsensitive) == 0 || key.compare(u"MAINTAIN_PO_PRICES", Qt::CaseInsensitive) == 0)
        return QStringLiteral("MAINTAIN_PRODUCTS");
    if (key.compare(u"MAINTAIN_STK_VALUE", Qt::CaseInsensitive) == 0)
        return QStringLiteral("MAINTAIN_STK_MOVES");
    return {};
}

QStringList dependantsOf(const QString& key)
{
    // The other direction of prerequisiteOf. The chain is one level deep: no dependant listed here
    // is itself a prerequisite.
    if (key.compare(u"MAINTAIN_PRODUCTS", Qt::CaseInsensitive) == 0)
        return {QStringLiteral("MAINTAIN_SO_PRICES"), QStringLiteral("MAINTAIN_PO_PRICES")};
    if (key.compare(u"MAINTAIN_STK_MOVES", Qt::CaseInsensitive) == 0)
        return {QStringLiteral("MAINTAIN_STK_VALUE")};
    return {};
}

} // namespace

frmUserSecurity::frmUserSecurity(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmUserSecurity"));
    // Qt deletes the window once closeEvent has accepted, so nothing may use it after a successful
    // close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(modForms::ProgramIcon());
    LDXForm = new ZqForm(this);
    LDXFormHeader = new ZqFormHeader(this);
    zqfraData = new ZqFrame(this);
    fgData = new FlexGrid(zqfraData);
    fgData->setObjectName(QStringLiteral("fgData"));
    // The grid's own cell editing is off; clicks and keys reach the rights cells through
    // SetRightCell, which applies the rules.
    fgData->setEditable(0);
    fgData->setSelectionSetting(FlexGrid::SelectionByRow);
    // The table holds the addresses of the member pointers, so the loop can create each button and
    // store it in its member. The first five belong to the frame, the last two to the window
    // itself.
    const struct {
        QPushButton** button;
        QWidget* parent;
        const char* name;
    } buttons[] = {{&cmdAdd, zqfraData, "cmdAdd"},       {&cmdEdit, zqfraData, "cmdEdit"}, {&cmdRemove, zqfraData, "cmdRemove"},
                   {&cmdSave, zqfraData, "cmdSave"},     {&cmdCancel, zqfraData, "cmdCancel"},
                   {&cmdExport, this, "cmdExport"},      {&cmdClose, this, "cmdClose"}};
    // Without autoDefault a button does not become the default by taking the focus; ApplyState
    // picks the default.
    for (const auto& b : buttons) {
        *b.button = new QPushButton(b.parent);
        (*b.button)->setObjectName(QLatin1String(b.name));
        (*b.button)->setAutoDefault(false);
    }
    ListGrid = new clsListGrid(fgData, this);
    // Rows are identified by the numeric user id and not by position, since sorting moves them.
    ListGrid->SetKey(idKey(), clsListGrid::NumericKey);
    ListGrid->SetGridSorts(true);
    ListGrid->SetRefuseHeaderRow(true);
    connect(cmdAdd, &QPushButton::clicked, this, &frmUserSecurity::cmdAdd_Click);
    connect(cmdEdit, &QPushButton::clicked, this, &frmUserSecurity::cmdEdit_Click);
    connect(cmdRemove, &QPushButton::clicked, this, &frmUserSecurity::cmdRemove_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmUserSecurity::cmdSave_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmUserSecurity::cmdCancel_Click);
    connect(cmdExport, &QPushButton::clicked, this, &frmUserSecurity::cmdExport_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmUserSecurity::cmdClose_Click);
    connect(fgData, &FlexGrid::click, this, &frmUserSecurity::onClick);
    connect(fgData, &FlexGrid::dblClick, this, &frmUserSecurity::onDblClick);
    connect(fgData, &FlexGrid::keyDown, this, &frmUserSecurity::onKeyDown);
    connect(fgData, &FlexGrid::beforeRowColChange, this, &frmUserSecurity::onBeforeRowColChange);
    // Remove depends on whether the current row is a user's, so the buttons are set again after
    // every move.
    connect(fgData, &FlexGrid::afterRowColChange, this, [this] { ApplyState(); });
    // Once the grid has been sorted, PopulateUsers keeps the list's sort column and direction
    // instead of setting the name column. The selection goes to the first user, provided there is
    // one.
    connect(fgData, &FlexGrid::afterSort, this, [this] {
        m_sorted = true;
        if (fgData->rows() > fgData->fixedRows()) {
            fgData->setRow(fgData->fixedRows());
            fgData->setCol(0);
            fgData->showCell(fgData->fixedRows(), 0);
        }
    });
}

frmUserSecurity::~frmUserSecurity() = default;

// Asked again at each edit, save and removal, whereas mblnReadOnly keeps the answer LoadForm got
// on opening.
bool frmUserSecurity::IsAdministrator() const { return modLDX::UserHasRight(21); }

void frmUserSecurity::ShowNoRight()
{
    QString prompt = lgs(QStringLiteral("MsgNoRight"), QStringLiteral("You do not have the right to make this change."));
    LDXForm->MsgBoxZq(prompt, MessageRoutine::Exclamation);
}

// Read-only wins over the editing flag, so a read-only window cannot be in edit state.
frmUserSecurity::State frmUserSecurity::state() const
{
    if (mblnReadOnly)
        return ReadOnlyState;
    return mblnEditing ? EditState : ViewState;
}

// The order matters: the captions and the state use mblnReadOnly, and SizeWindow measures the
// columns and rows that PopulateUsers has just built.
bool frmUserSecurity::LoadForm()
{
    mblnReadOnly = !IsAdministrator();
    ApplyCaptions();
    PopulateUsers(0);
    SizeWindow();
    ApplyState();
    return true;
}

void frmUserSecurity::ApplyCaptions()
{
    setWindowTitle(lgs(QStringLiteral("User0001"), QStringLiteral("User Security")));
    LDXFormHeader->setCaptionLeft(windowTitle());
    LDXFormHeader->setCaptionRight(mblnReadOnly ? lgs(QStringLiteral("LitEnquiry"), QStringLiteral("Enquiry")) : QString());
    cmdAdd->setText(lgs(QStringLiteral("cmdAdd"), QStringLiteral("&Add")) + QStringLiteral("..."));
    cmdEdit->setText(lgs(QStringLiteral("cmdEdit"), QStringLiteral("&Edit")) + QStringLiteral("..."));
    cmdRemove->setText(lgs(QStringLiteral("cmdRemove"), QStringLiteral("&Remove")));
    cmdSave->setText(QStringLiteral("Save"));
    cmdCancel->setText(QStringLiteral("Cancel"));
    cmdExport->setText(lgs(QStringLiteral("cmdExport"), QStringLiteral("Export")));
    cmdClose->setText(lgs(QStringLiteral("cmdClose"), QStringLiteral("Close")));
}

void frmUserSecurity::ApplyState()
{
    const State s = state();
    // The current row can be a header row when there are no users, and then there is nothing to
    // remove.
    const bool dataRow = fgData->row() >= fgData->fixedRows() && fgData->row() < fgData->rows();
    cmdAdd->setEnabled(s == ViewState);
    cmdEdit->setEnabled(s == ViewState);
    cmdRemove->setEnabled(s == ViewState && dataRow);
    cmdSave->setEnabled(s == EditState);
    cmdCancel->setEnabled(s == EditState);
    // Export and Close wait until editing has ended through Save or Cancel.
    cmdExport->setEnabled(s != EditState);
    cmdClose->setEnabled(s != EditState);
    // Add is the default while viewing and Close when read-only; while editing there is none.
    // keyPressEvent follows the same choice for Enter.
    cmdAdd->setDefault(s == ViewState);
    cmdClose->setDefault(s == ReadOnlyState);
}

int frmUserSecurity::Col(const QString& key) const { return fgData->colIndex(key); }

// Returns 0 for a header row or a row outside the grid. SelectUser takes 0 as "no particular user"
// and goes to the first row.
int frmUserSecurity::UserIdAt(int row) const
{
    if (row < fgData->fixedRows() || row >= fgData->rows())
        return 0;
    return fgData->textMatrix(row, Col(idKey())).toInt();
}

// Covers the shown rights only. With 18 of them these are columns 2 to 19; the hidden rights and
// the id come after and cannot be edited by click or key.
bool frmUserSecurity::IsRightsCol(int col) const { return col >= 2 && col < int(2 + m_shown.size()); }

// A dependent right is unavailable while its prerequisite's cell is "0": MAINTAIN_SO_PRICES with
// MAINTAIN_PRODUCTS at "0", for example. Comparing with "0" is enough, since the prerequisites
// depend on nothing and so do not become "2".
bool frmUserSecurity::Unavailable(int row, int col) const
{
    const QString prerequisite = prerequisiteOf(fgData->colKey(col));
    return !prerequisite.isEmpty() && fgData->textMatrix(row, Col(prerequisite)) == u"0";
}

// Sorts the columns into shown and hidden from the current settings. Hidden ones still get a grid
// column, so a dependant can be looked up by key even when it is not displayed.
void frmUserSecurity::BuildColumns()
{
    const int32_t systemType = modLDX::GetSystemType();
    const bool stockValues = modLDX::GetApplicationSetting(QStringLiteral("Stock Values Enabled"));
    const bool picking = modLDX::GetApplicationSetting(QStringLiteral("Picking Enabled"));
    const bool warehouses = modLDX::GetApplicationSetting(QStringLiteral("Warehouses Enabled"));
    m_shown.clear();
    m_hidden.clear();
    // The lists hold pointers into kColumns, which lives as long as the program, so they stay
    // valid between loads.
    for (const C& c : kColumns) {
        bool on = true;
        switch (c.shown) {
        case C::Always: break;
        case C::Purchasing: on = systemType == 2; break;
        case C::StockValues: on = stockValues; break;
        case C::Picking: on = picking; break;
        case C::Warehouses: on = warehouses; break;
        }
        (on ? m_shown : m_hidden).push_back(&c);
    }
}

// Rebuilds the grid completely and selects the user with the given id, or the first one for 0, a
// negative id or an id that is not found. Unsaved ticks are lost, so callers settle them first.
void frmUserSecurity::PopulateUsers(int Id)
{
    if (Id < 0)
        Id = 0;
    clsBusyPointer busy;
    // Drawing stays off while the grid is rebuilt and is switched on again near the end.
    fgData->setRedraw(false);
    ListGrid->ApplyListColours();
    ado::RecordsetPtr users = modGetRS::GetRS(QStringLiteral("Users"), true);
    BuildColumns();
    // Name, user, the shown rights, then the hidden rights and the id.
    QStringList keys{nameKey(), userKey()};
    // Everything that works with 2 + i relies on this order: IsRightsCol, the headers and
    // SaveUsers.
    for (const ColumnDef* c : m_shown)
        keys << QLatin1String(c->key);
    for (const ColumnDef* c : m_hidden)
        keys << QLatin1String(c->key);
    keys << idKey();
    // Two rows, both then made fixed, drop the users of an earlier load and leave just the header.
    fgData->setRows(2);
    fgData->setCols(int(keys.size()));
    fgData->setFixedRows(2);
    fgData->setFixedCols(0);
    fgData->setFrozenCols(2);
    for (int c = 0; c < keys.size(); ++c) {
        fgData->setColKey(c, keys.at(c));
        // Visible are the name, the user and the shown rights. With 18 shown, columns 0 to 19 are
        // seen and everything from 20 on is hidden, the id included.
        fgData->setColHidden(c, c >= 2 + int(m_shown.size()));
        // The last column is the id, so it gets no check box although it lies behind the rights.
        fgData->setColCheckBox(c, c >= 2 && c < keys.size() - 1);
        fgData->setColAlignment(c, c >= 2 ? FlexGrid::AlignCenterCenter : FlexGrid::AlignLeftCenter);
    }
    // Emptied with the rows, so that SaveUsers compares with the values of this load and not of an
    // earlier one.
    m_read.clear();
    if (users && users->RecordCount() > 0) {
        for (users->MoveFirst(); !users->Eof(); users->MoveNext()) {
            const int id = users->Fields(idKey()).Value().toInt();
            QStringList texts;
            // The reference stays good through the row because m_read itself gets no new entry
            // until the next user.
            QHash<QString, QVariant>& read = m_read[id];
            for (int c = 0; c < keys.size(); ++c) {
                const QVariant v = users->Fields(keys.at(c)).Value();
                if (c >= 2 && c < keys.size() - 1) {
                    // Kept as read, null included: SaveUsers needs to tell null from 0, both for
                    // its comparison and for its Where clause.
                    read.insert(keys.at(c), v);
                    texts << cellOf(v);
                } else {
                    texts << (v.isNull() ? QString() : v.toString().trimmed());
                }
            }
            // addItem takes the row as one text with tabs between the cells, in the order of keys.
            fgData->addItem(texts.join(u'\t'));
        }
    }
    // Not available: a dependant whose prerequisite is not granted (hidden ones too).
    for (int r = fgData->fixedRows(); r < fgData->rows(); ++r)
        for (int c = 2; c < keys.size() - 1; ++c)
            if (Unavailable(r, c))
                fgData->setTextMatrix(r, c, QStringLiteral("2"));
    // Until the list has been sorted it starts by name, ascending.
    if (!m_sorted)
        ListGrid->SetSort(0, clsListGrid::SortAscending);
    // A reload appends the users in recordset order, so the sort is applied again each time.
    fgData->sort(ListGrid->SortOrder() == clsListGrid::SortDescending ? FlexGrid::SortGenericDescending
                                                                       : FlexGrid::SortGenericAscending,
                 ListGrid->SortCol());
    // Headers: one cell where the rows agree, the groups centred over their columns.
    fgData->setMergeCells(FlexGrid::MergeFixedOnly);
    fgData->setMergeRow(0, true);
    for (int c = 0; c < keys.size(); ++c)
        fgData->setMergeCol(c, true);
    auto caption = [this](int col, const QString& top, const QString& bottom) {
        fgData->setTextMatrix(0, col, top);
        fgData->setTextMatrix(1, col, bottom);
        fgData->setCell(FlexGrid::CellAlignment, 0, col, 1, col, int(FlexGrid::AlignCenterCenter));
    };
    caption(0, lgs(QStringLiteral("LitName"), QStringLiteral("Name")), lgs(QStringLiteral("LitName"), QStringLiteral("Name")));
    caption(1, lgs(QStringLiteral("LitUser"), QStringLiteral("User")), lgs(QStringLiteral("LitUser"), QStringLiteral("User")));
    // Runs through both lists as if they were one, so that column 2 + i matches the order of keys.
    // With 18 shown, i = 18 is the first hidden right, in column 20.
    for (size_t i = 0; i < m_shown.size() + m_hidden.size(); ++i) {
        const ColumnDef& d = i < m_shown.size() ? *m_shown[i] : *m_hidden[i - m_shown.size()];
        const QString first = lgs(QLatin1String(d.key1), QLatin1String(d.english1));
        const QString second = d.key2 ? lgs(QLatin1String(d.key2), QLatin1String(d.english2)) : QString();
        switch (d.header) {
        case C::Group: caption(int(2 + i), first, second); break;
        case C::Single: caption(int(2 + i), first, first); break;
        case C::TwoWordsCR: caption(int(2 + i), first + u'\r' + second, first + u'\r' + second); break;
        case C::TwoWordsLF: caption(int(2 + i), first + u'\n' + second, first + u'\n' + second); break;
        }
    }
    // After the captions are written, so that the widths take them into account; hidden columns
    // are left out.
    for (int c = 0; c < 2 + int(m_shown.size()); ++c)
        fgData->autoSize(c, c, false, px(120));
    ShadeUserRows();
    fgData->setRedraw(true);
    // Last, because sorting has moved the rows; the user is found by id and the buttons are then
    // set for the new row.
    SelectUser(Id);
    ApplyState();
}

void frmUserSecurity::SelectUser(int id)
{
    // The fallback is the first user, or row 0 when the grid holds only its header.
    int row = fgData->rows() > fgData->fixedRows() ? fgData->fixedRows() : 0;
    if (id > 0) {
        // Searches the id column from the first data row down. A negative result, as for a user no
        // longer listed, keeps the fallback.
        const int found = fgData->findRowNumber(id, fgData->fixedRows(), Col(idKey()));
        if (found >= 0)
            row = found;
    }
    fgData->setRow(row);
    fgData->setCol(0);
    fgData->showCell(row, 0);
}

void frmUserSecurity::ShadeUserRows()
{
    if (fgData->rows() <= fgData->fixedRows())
        return;
    using namespace modGraphics;
    // The frozen name and user columns have their own pair of colours, plain and alternate, so
    // they stand out from the rights while the row stripes run on.
    fgData->setBackColorFrozen(ToQColor(ColourGreen()));
    fgData->setBackColorFrozenAlternate(ToQColor(BlendColours(ColourGreen(), 65, ColourLightYellow())));
    fgData->setBackColorAlternate(ToQColor(ColourLightYellow()));
}

// The one place where the user's input changes a right. Mode 1 grants, 0 withdraws and -1 turns
// the cell over. Outside edit mode, or on a cell that is no available right, it does nothing, so
// the mouse and key handlers can call it without checks of their own.
void frmUserSecurity::SetRightCell(int row, int col, int mode)
{
    if (!mblnEditing || mblnReadOnly || !IsAdministrator())
        return;
    if (!IsRightsCol(col) || row < fgData->fixedRows() || row >= fgData->rows())
        return;
    if (Unavailable(row, col))
        return;
    const QString now = fgData->textMatrix(row, col);
    // With mode -1 a "0" becomes "1" and a "1" becomes "0".
    const bool set = mode == 1 || (mode == -1 && now == u"0");
    fgData->setTextMatrix(row, col, set ? QStringLiteral("1") : QStringLiteral("0"));
    // A dependant follows its prerequisite. Withdrawing MAINTAIN_PRODUCTS turns both price rights
    // to "2", even if they were "1"; granting it again makes them "0", available but not granted,
    // so an earlier tick does not return by itself.
    for (const QString& dependant : dependantsOf(fgData->colKey(col)))
        if (const int d = Col(dependant); d >= 0)
            fgData->setTextMatrix(row, d, set ? QStringLiteral("0") : QStringLiteral("2"));
    mblnChanged = true;
}

void frmUserSecurity::onClick()
{
    // Uses the cell under the mouse and not the current one, so a click on a header does not
    // change the right in the current row.
    SetRightCell(fgData->mouseRow(), fgData->mouseCol(), -1);
}

void frmUserSecurity::onDblClick()
{
    // In a read-only window cmdEdit is disabled, so a double click does not start editing there.
    if (mblnEditing || !cmdEdit->isEnabled())
        return;
    // Read before cmdEdit_Click, which moves the current cell and gives the grid the focus.
    const int row = fgData->mouseRow(), col = fgData->mouseCol();
    if (row < fgData->fixedRows() || row >= fgData->rows() || col < 0)
        return;
    // An unavailable right could not be turned over, so the double click does not start editing
    // for it.
    if (IsRightsCol(col) && Unavailable(row, col))
        return;
    cmdEdit_Click();
    // A double click on the name or the user just starts editing; on a right it also turns over
    // the cell that was hit.
    if (IsRightsCol(col)) {
        fgData->setRow(row);
        fgData->setCol(col);
        SetRightCell(row, col, -1);
    }
}

void frmUserSecurity::onKeyDown(int& key, int)
{
    // Space and Enter turn the current right over and Delete withdraws it. The key is set to 0
    // through the reference, which marks it as used up.
    if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
        SetRightCell(fgData->row(), fgData->col(), -1);
        key = 0;
    } else if (key == Qt::Key_Delete) {
        SetRightCell(fgData->row(), fgData->col(), 0);
        key = 0;
    }
}

void frmUserSecurity::onBeforeRowColChange(int, int, int newRow, int newCol, bool& cancel)
{
    // While editing, the current cell stays among the users' rights; a move to a header row or to
    // the name and user columns is cancelled.
    if (mblnEditing && (newRow < fgData->fixedRows() || newCol < 2))
        cancel = true;
}

void frmUserSecurity::SetEditMode(bool editing)
{
    mblnEditing = editing;
    // Editing: single cells in a solid frame, no highlight; else whole rows highlighted.
    fgData->setSelectionSetting(editing ? FlexGrid::SelectionFree : FlexGrid::SelectionByRow);
    fgData->setHighLight(editing ? FlexGrid::HighLightNever : FlexGrid::HighLightAlways);
    fgData->setFocusRect(editing ? FlexGrid::FocusRectSolid : FlexGrid::FocusRectNone);
    // state() reads mblnEditing, so the buttons are set after the flag.
    ApplyState();
}

void frmUserSecurity::cmdAdd_Click()
{
    if (state() != ViewState)
        return;
    // The popup works on its own after it is shown; its outcome arrives in PopupHidden.
    QWidget* popup = modPopups::NewPopup(QStringLiteral("frmUsersList"), this);
    if (!popup)
        return;
    if (!modPopups::LoadPopup(popup))
        return;
    modPopups::ShowPopup(popup);
}

// The window accepts input again whatever the outcome. A positive id asks for a reload with that
// user selected; without one the grid stays as it is.
void frmUserSecurity::PopupHidden(const QVariant& Id)
{
    setEnabled(true);
    m_popupForm = nullptr;
    if (Id.toInt() > 0)
        PopulateUsers(Id.toInt());
}

void frmUserSecurity::cmdEdit_Click()
{
    // Without a user there is no cell to edit, so the window stays in view state.
    if (state() != ViewState || fgData->rows() <= fgData->fixedRows())
        return;
    SetEditMode(true);
    // Moves the current cell to where editing may take place: from row 1, column 0 it goes to row
    // 2, column 2, the first right of the first user. This agrees with what onBeforeRowColChange
    // lets through.
    int row = std::max(fgData->row(), fgData->fixedRows());
    int col = fgData->col() < 2 ? 2 : fgData->col();
    fgData->setRow(row);
    fgData->setCol(col);
    fgData->setFocus();
}

void frmUserSecurity::cmdSave_Click()
{
    if (state() != EditState)
        return;
    // If the save fails the window stays in edit mode with mblnChanged set, and the ticks remain
    // for another attempt.
    if (mblnChanged && !SaveUsers())
        return;
    // Cleared first so that cmdCancel_Click leaves edit mode without asking. Its reload also
    // brings m_read up to the values just saved.
    mblnChanged = false;
    cmdCancel_Click();
}

void frmUserSecurity::cmdCancel_Click()
{
    if (state() != EditState)
        return;
    // The question comes only when something was changed; any answer but Yes continues editing.
    if (mblnChanged) {
        if (LDXForm->MsgBoxZqStd(ZqMsg_CancelConfirm) != MessageRoutine::Yes)
            return;
        mblnChanged = false;
    }
    // Read before the reload, which rebuilds the rows and may put the user in another place.
    const int id = UserIdAt(fgData->row());
    SetEditMode(false);
    PopulateUsers(id);
}

// Writes one Update per user with changed rights, all in a single transaction. Each statement also
// requires the old values to be still in place, so a right altered by somebody else meanwhile
// stops the save and is not overwritten. It returns false after showing a message, and the grid
// keeps its ticks.
bool frmUserSecurity::SaveUsers()
{
    if (!IsAdministrator()) {
        ShowNoRight();
        return false;
    }
    clsBusyPointer busy;
    // No input is taken while the rows are being written; both ways out switch the window on
    // again.
    setEnabled(false);
    try {
        ado::Connection& cn = *modDatabase::GetSharedConnection();
        clsTransactionGuard transaction(cn, m_transactionHook);
        for (int r = fgData->fixedRows(); r < fgData->rows(); ++r) {
            const int id = UserIdAt(r);
            // value returns a temporary, and binding it to a const reference keeps it alive to the
            // end of the loop body.
            const QHash<QString, QVariant>& read = m_read.value(id);
            QStringList sets, conditions;
            QVariantList values, readValues;
            for (size_t i = 0; i < m_shown.size(); ++i) {
                const int c = int(2 + i);
                const QString key = fgData->colKey(c);
                // A "2" is stored as 0, so a right that became unavailable is withdrawn in the
                // database as well.
                const int store = fgData->textMatrix(r, c) == u"1" ? 1 : 0;
                const QVariant was = read.value(key);
                // An unchanged right is left out, but a null is not: read as null and shown as
                // "0", it is written as 0. Read as 1 with the cell now at "2", it is written as 0
                // too.
                if (!was.isNull() && was.toString().trimmed() == QString::number(store))
                    continue;
                sets << key + QStringLiteral(" = ?");
                values << store;
                // In SQL a comparison with null is not true, so an old null needs "Is Null" and
                // adds no parameter.
                if (was.isNull()) {
                    conditions << key + QStringLiteral(" Is Null");
                } else {
                    conditions << key + QStringLiteral(" = ?");
                    readValues << was;
                }
            }
            // A user without differences gets no statement.
            if (sets.isEmpty())
                continue;
            const QString sql = QStringLiteral("Update ") + modDatabase::OwnSchema() + QStringLiteral(".Users Set ")
                                + sets.join(QStringLiteral(", ")) + QStringLiteral(" Where User_Id = ? And ")
                                + conditions.join(QStringLiteral(" And "));
            QElapsedTimer timer;
            timer.start();
            // The parameters follow the question marks: new values, id, old values. Two changed
            // rights of which one was null give "Set A = ?, B = ? Where User_Id = ? And A = ? And
            // B Is Null" with four values.
            cn.run(sql, values + QVariantList{id} + readValues);
            modTrace::Trace(QStringLiteral("Execute SQL: ") + sql, float(timer.nsecsElapsed()) / 1e9f);
            // Nothing updated: somebody else changed one of these rights meanwhile.
            if (cn.lastRecordsAffected() != 1)
                throw LdxError(LdxError::GeneralError, QStringLiteral("frmUserSecurity.SaveUsers"),
                               QStringLiteral("The rights of %1 have been changed by another user.")
                                   .arg(fgData->textMatrix(r, 0)));
        }
        // Reached when every user's update has hit exactly one row. An exception before it skips
        // the commit for all of them, so the rights are not saved for some users only.
        transaction.Commit();
    } catch (const LdxError& e) {
        // Enabled before the message, so the window is usable again when the box is closed.
        setEnabled(true);
        QString prompt = errorMessage(QStringLiteral("Unable to update User Security."), e.number(), e.description());
        LDXForm->MsgBoxZq(prompt, MessageRoutine::Exclamation);
        return false;
    }
    // The session's own rights follow at once. The buyers' cache holds no
    // rights, only the users' names, which a save does not change.
    modGetRS::GetRS(QStringLiteral("Users"), true);
    setEnabled(true);
    return true;
}

void frmUserSecurity::RereadUsers()
{
    // The buyers take their names from the active users.
    modGetRS::GetRS(QStringLiteral("Users"), true);
    modGetRS::GetRS(QStringLiteral("PO_Buyers"), true);
}

void frmUserSecurity::cmdRemove_Click()
{
    if (state() != ViewState)
        return;
    if (!IsAdministrator()) {
        ShowNoRight();
        return;
    }
    const int row = fgData->row();
    if (row < fgData->fixedRows() || row >= fgData->rows())
        return;
    // Scrolls the row into view, so that the user sees whom the question is about.
    fgData->showCell(row, fgData->col());
    RemoveUser(UserIdAt(row));
}

// Removing sets Status to 2 and leaves the row in the table. One's own user and users who are
// buyers in the session's company are refused.
void frmUserSecurity::RemoveUser(int userId)
{
    const ado::RecordsetPtr own = modSession::SessionUserRow();
    if (own && own->RecordCount() > 0 && own->Fields(idKey()).Value().toInt() == userId) {
        QString prompt = lgs(QStringLiteral("User0025"), QStringLiteral("You cannot remove your own user."));
        LDXForm->MsgBoxZq(prompt, MessageRoutine::Exclamation);
        return;
    }
    ado::Connection& cn = *modDatabase::GetSharedConnection();
    const QString buyerCount = QStringLiteral("Select Count(*) From ") + modDatabase::OwnSchema()
                               + QStringLiteral(".PO_Buyers Where Company = ? And User_Id = ?");
    // In the order of the two question marks in buyerCount; both counts use the same pair.
    const QVariantList key{modSession::SessionCompany(), userId};
    auto refuseBuyer = [this] {
        QString prompt = lgs(QStringLiteral("User0002"), QStringLiteral("Deletion of a User who is a PO Buyer is not allowed."));
        LDXForm->MsgBoxZq(prompt, MessageRoutine::Exclamation);
    };
    try {
        // A first look before the question, so that nobody confirms a removal that must be refused
        // anyway. The count that decides is the one in the transaction.
        if (modDatabase::DBGetField(buyerCount, key, &cn).toInt() > 0) {
            refuseBuyer();
            return;
        }
    } catch (const LdxError& e) {
        LDXForm->MsgBoxZqStd(ZqMsg_Fail_Delete, QString(), QString(), int(e.number()), e.description());
        return;
    }
    if (LDXForm->MsgBoxZqStd(ZqMsg_DeleteConfirm) != MessageRoutine::Yes) {
        fgData->setFocus();
        return;
    }
    // The neighbour in cache order.
    QList<int> order;
    // The cached users are read before RereadUsers replaces them, while the user to be removed can
    // still be found in their order.
    if (ado::RecordsetPtr cached = modGetRS::GetRS(QStringLiteral("Users")); cached && cached->RecordCount() > 0)
        for (cached->MoveFirst(); !cached->Eof(); cached->MoveNext())
            order << cached->Fields(idKey()).Value().toInt();
    const qsizetype at = order.indexOf(userId);
    // The user after the removed one, or the one before if it was the last. With 4, 7, 9, removing
    // 7 selects 9 and removing 9 selects 7; a sole user or an id not found gives 0.
    const int next = at < 0 ? 0 : at + 1 < order.size() ? order.at(at + 1) : at > 0 ? order.at(at - 1) : 0;
    bool buyer = false;
    try {
        clsBusyPointer busy;
        clsTransactionGuard transaction(cn, m_transactionHook);
        // The lock comes before the second count: the user may have become a buyer while the
        // question was open, and the answer should still hold when the Update runs.
        modLDX::LockUserRow(cn, userId);
        buyer = modDatabase::DBGetField(buyerCount, key, &cn).toInt() > 0;
        if (!buyer) {
            const QString sql = QStringLiteral("Update ") + modDatabase::OwnSchema()
                                + QStringLiteral(".Users Set Status = 2 Where User_Id = ?");
            cn.run(sql, {userId});
            modTrace::Trace(QStringLiteral("Execute SQL: ") + sql);
            transaction.Commit();
        }
    } catch (const LdxError& e) {
        LDXForm->MsgBoxZqStd(ZqMsg_Fail_Delete, QString(), QString(), int(e.number()), e.description());
        return;
    }
    // The refusal is shown after the block, when the guard has left its scope; nothing was updated
    // or committed in this case.
    if (buyer) {
        refuseBuyer();
        return;
    }
    // Before PopulateUsers; the buyers' cache has to be read again too, because it takes its names
    // from the users.
    RereadUsers();
    PopulateUsers(next);
}

void frmUserSecurity::cmdExport_Click()
{
    // While editing, the grid holds ticks that are not saved, so it is not exported.
    if (state() == EditState)
        return;
    ListGrid->Export(windowTitle());
}

void frmUserSecurity::cmdClose_Click() { modForms::CloseForm(this); }

void frmUserSecurity::closeEvent(QCloseEvent* event)
{
    // Without changes the window closes at once, even in edit mode.
    if (!mblnChanged) {
        event->accept();
        return;
    }
    // AskOnClose gets the save and the discard as functions. Its result decides alone: false
    // ignores the event, and the window stays open with its ticks.
    const bool close = modSaveQuestion::AskOnClose(
        *this, *LDXForm, [this] { return SaveUsers(); }, [this] { mblnChanged = false; });
    if (close)
        event->accept();
    else
        event->ignore();
}

void frmUserSecurity::keyPressEvent(QKeyEvent* event)
{
    const State s = state();
    if (event->key() == Qt::Key_Escape) {
        // Escape first ends editing, with the question about changes; a second Escape then closes
        // the window.
        if (s == EditState)
            cmdCancel_Click();
        else
            cmdClose_Click();
        return;
    }
    // Enter follows the default button of the state. While editing it does nothing, yet it is used
    // up here and does not go on to the base class.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (s == ViewState)
            cmdAdd_Click();
        else if (s == ReadOnlyState)
            cmdClose_Click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void frmUserSecurity::SizeWindow()
{
    int columns = 0;
    // Only visible columns count, since the hidden rights and the id take no space.
    for (int c = 0; c < fgData->cols(); ++c)
        if (!fgData->colHidden(c))
            columns += tw(fgData->colWidth(c));
    const int gridWidth = 2 * modAppPublic::GetEdgeWidth() + modAppPublic::GetVScrollWidth() + columns;
    const int frameWidth = gridWidth + Margin + Margin + SecButtonWidth + Margin + 2 * modAppPublic::GetEdgeWidth();
    int width = std::max(frameWidth + 2 * Margin, MinWidthTwips);
    // The second header row's height stands for every row in the two heights below.
    const int rowHeight = tw(fgData->rowHeight(fgData->fixedRows() - 1));
    // Above and below the grid: the header strip, the frame's margins, Export and Close.
    const int besides = HeaderHeight + Margin + 180 + Margin + SecButtonHeight + Margin;
    // The smallest window shows the header and ten users, twelve rows in all.
    mlngMinHeight = besides + (fgData->fixedRows() + 10) * rowHeight + 2 * modAppPublic::GetEdgeHeight();
    int height = besides + rowHeight * fgData->rows() + 2 * modAppPublic::GetEdgeHeight() + modAppPublic::GetHScrollHeight();
    // Without a main window area the size is taken as calculated; otherwise the area limits it.
    if (QMdiArea* area = modAppPublic::MdiArea()) {
        width = std::min(width, tw(area->viewport()->width()));
        height = std::min(height, tw(area->viewport()->height()));
    }
    setMinimumSize(px(MinWidthTwips), px(mlngMinHeight));
    // The minimum height wins over the limit of the area, so in a very low main window the window
    // is higher than the area.
    resize(px(width), px(std::max(height, mlngMinHeight)));
}

void frmUserSecurity::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The window opens maximised in the main window.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()); sub && !event->spontaneous() && !m_opened) {
        m_opened = true;
        sub->setWindowState(sub->windowState() | Qt::WindowMaximized);
    }
}

void frmUserSecurity::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A minimised window reports a size that is useless for a layout, so the last one is kept.
    if (modForms::FormMinimized(this) || modForms::MainWindowMinimized())
        return;
    // The layout is calculated in twips and converted at each setGeometry.
    const int w = tw(width()), h = tw(height());
    const int closeTop = h - Margin - SecButtonHeight;
    LDXFormHeader->setGeometry(0, 0, width(), px(HeaderHeight));
    cmdClose->setGeometry(px(w - Margin - SecButtonWidth), px(closeTop), px(SecButtonWidth), px(SecButtonHeight));
    cmdExport->setGeometry(px(w - 2 * (Margin + SecButtonWidth)), px(closeTop), px(SecButtonWidth), px(SecButtonHeight));
    // Not below 0, as a very small window would otherwise give negative sizes; the same holds for
    // the widths and the grid.
    const int frameHeight = std::max(closeTop - Margin - HeaderHeight, 0);
    const int frameWidth = std::max(w - 2 * Margin, 0);
    zqfraData->setGeometry(px(Margin), px(HeaderHeight), px(frameWidth), px(frameHeight));
    const int addLeft = frameWidth - SecButtonWidth - Margin;
    // The three buttons stand 480 apart: 375 for the button and 105 for the gap.
    cmdAdd->setGeometry(px(addLeft), px(120), px(SecButtonWidth), px(SecButtonHeight));
    cmdEdit->setGeometry(px(addLeft), px(600), px(SecButtonWidth), px(SecButtonHeight));
    cmdRemove->setGeometry(px(addLeft), px(1080), px(SecButtonWidth), px(SecButtonHeight));
    // The frame keeps 120 above the grid and 180 below it.
    const int gridHeight = std::max(frameHeight - 120 - 180, 0);
    // The 240 are the 120 to the left of the grid and 120 between the grid and the buttons.
    fgData->setGeometry(px(120), px(120), px(std::max(addLeft - 240, 0)), px(gridHeight));
    // Cancel ends level with the bottom of the grid: with a grid height of 6000 it starts at 120 +
    // 6000 - 375 = 5745. Save stands one margin above it.
    const int cancelTop = 120 + gridHeight - SecButtonHeight;
    cmdCancel->setGeometry(px(addLeft), px(cancelTop), px(SecButtonWidth), px(SecButtonHeight));
    cmdSave->setGeometry(px(addLeft), px(cancelTop - Margin - SecButtonHeight), px(SecButtonWidth), px(SecButtonHeight));
}
