/*
 * Lists, adds, edits and deletes the stock accounts of one product group in a pop-up built on
 * frmListEdit. Load takes the group and fills the captions and the type dropdown before the base
 * form loads the list, which OpenStockAccounts reads with its own shaped query. The overrides
 * supply the columns, the checks and the saved group id, while clsNominalAccountBox looks after
 * the account entry and its name. SaveToSource marks the shared account cache as stale;
 * RereadCache clears that mark after a save or a delete, or in the destructor if it is still set
 * then.
 */
#include "products/frmProductGroupStkAccs.h"

#include "controls/binding/DataBindingSource.h"
#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/ZqForm.h"
#include "controls/widgets/ZqFormHeader.h"
#include "controls/widgets/ZqFrame.h"
#include "core/modAppPublic.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modTrace.h"
#include "platform/ado/Command.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/base/LdxError.h"
#include "platform/grid/FlexGrid.h"
#include "products/clsNominalAccountBox.h"
#include "products/modProductGroupRows.h"
#include "services/clsLanguage.h"
#include "services/modDatabase.h"
#include "services/modSharedInstances.h"
#include "shell/clsListGrid.h"
#include "shell/modPopups.h"
#include "controls/widgets/Twips.h"
#include "shell/modActionGuard.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

using Twips::Margin, Twips::LabelHeight, Twips::BoxHeight, Twips::px, Twips::tw;
// Sizes are in twips and go through px() before they reach a widget. The three widths serve both
// the entry fields and ListColumns, so a change here moves both together.
constexpr int TypesWidth = 3000, AccountColWidth = 1000, NameColWidth = 3000, GroupRow = 660;
constexpr int Width = 9360, Height = 6300;


} // namespace

frmProductGroupStkAccs::frmProductGroupStkAccs(QWidget* parent) : frmListEdit(InPlace, parent)
{
    setObjectName(QStringLiteral("frmProductGroupStkAccs"));
    LDXFormHeader->hide();
    auto label = [](QWidget* parent, const char* name) {
        auto* l = new QLabel(parent);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    auto box = [](QWidget* parent, const char* name, int width) {
        auto* t = new QLineEdit(parent);
        t->setObjectName(QLatin1String(name));
        t->resize(px(width), px(BoxHeight));
        return t;
    };
    lblGroup = label(this, "lblGroup");
    txtGroup = box(this, "txtGroup", TypesWidth);
    // Display only: Load writes the group's name here, and no DataField ties the box to a column.
    modAppPublic::EnableControl(txtGroup, false, false);
    lblType = label(fraDataEntry, "lblType");
    zqddTypes = new ZqDropdown(fraDataEntry);
    zqddTypes->setObjectName(QStringLiteral("zqddTypes"));
    zqddTypes->setDataField(QStringLiteral("Adjustment_Type_Id"));
    zqddTypes->resize(px(TypesWidth), px(BoxHeight));
    lblAccount = label(fraDataEntry, "lblAccount");
    txtAccount = box(fraDataEntry, "txtAccount", AccountColWidth);
    txtAccount->setProperty("DataField", QStringLiteral("Stock_Account"));
    lblName = label(fraDataEntry, "lblName");
    // Without a DataField, because the name is not saved with the row; m_accountBox fills it from
    // the account.
    txtName = box(fraDataEntry, "txtName", NameColWidth);
    // Entries in the columns' places.
    lblType->setGeometry(0, 0, px(TypesWidth), px(LabelHeight));
    zqddTypes->move(0, px(LabelHeight));
    // The account starts at 3000 + 60 = 3060 twips and the name at 3060 + 1000 = 4060, the same
    // offsets that the widths in ListColumns add up to.
    lblAccount->setGeometry(px(TypesWidth + 60), 0, px(AccountColWidth), px(LabelHeight));
    txtAccount->move(px(TypesWidth + 60), px(LabelHeight));
    lblName->setGeometry(px(TypesWidth + 60 + AccountColWidth), 0, px(NameColWidth), px(LabelHeight));
    txtName->move(px(TypesWidth + 60 + AccountColWidth), px(LabelHeight));
    cmdSave->setProperty("CausesValidation", false);
    cmdCancel->setProperty("CausesValidation", false);
    // The caption is fetched through a lambda when it is needed, because lblAccount has no text
    // until Load has run.
    m_accountBox = new clsNominalAccountBox(
        txtAccount, txtName, [this] { return CaptionOf(lblAccount); },
        [this](const QString& prompt) { ShowWarning(prompt); }, this);
    // The type column sorts by the default order; Cancel reads the list again.
    disconnect(ListGrid, &clsListGrid::SortRequested, this, nullptr);
    connect(ListGrid, &clsListGrid::SortRequested, this, [this] { modActionGuard::Run(*this, "Sort", [this] { OnSortRequested(); }); });
    // The own handler calls the base handler itself, so a base connection left in place would run
    // the cancel twice.
    disconnect(cmdCancel, &QPushButton::clicked, this, nullptr);
    connect(cmdCancel, &QPushButton::clicked, this, &frmProductGroupStkAccs::cmdCancel_Click);
    // The tab order leaves out txtName, which takes no input.
    setTabOrder(zqddTypes, txtAccount);
    setTabOrder(txtAccount, cmdSave);
    setTabOrder(cmdSave, cmdCancel);
    SetFixedSizeTwips(Width, Height);
}

frmProductGroupStkAccs::~frmProductGroupStkAccs()
{
    // A save on closing marks the cache's rows too.
    if (m_cacheStale) {
        // An exception must not leave a destructor, so a failure to mark the cache is only traced.
        try {
            RereadCache();
        } catch (const LdxError& e) {
            modTrace::Trace(QStringLiteral("StockAccounts: ") + e.description());
        }
    }
}

bool frmProductGroupStkAccs::Load(int ProdGroupId, const QString& ProdGroupName)
{
    // The id has to be set before LoadForm, since the list's query binds m_groupId.
    m_groupId = ProdGroupId;
    m_groupName = ProdGroupName;
    txtGroup->setText(ProdGroupName);
    if (QWidget* opener = modPopups::ParentOf(this))
        setWindowIcon(opener->window()->windowIcon());
    lblGroup->setText(lgs(QStringLiteral("LitProductGroup"), QStringLiteral("Product Group"), tsColon));
    lblType->setText(lgs(QStringLiteral("ProdGroup0019"), QStringLiteral("Stock Movement Type"), tsColon));
    lblAccount->setText(lgs(QStringLiteral("LitAccount"), QStringLiteral("Account"), tsColon));
    lblName->setText(lgs(QStringLiteral("LitAccountNameNominal"), QStringLiteral("Account Name"), tsColon));
    // The movement types as cached, without goods received.
    zqddTypes->setRowSource(modGetRS::GetRS(QStringLiteral("Stock_Adjustment_Types")));
    zqddTypes->setColumnList(QStringLiteral("Adjustment_Type"));
    zqddTypes->setBoundColumn(QStringLiteral("Adjustment_Type_Id"));
    // Gives the filter "Adjustment_Type_Id <> 10". It limits the dropdown only; the list's query
    // has no such condition.
    zqddTypes->setFilter(QStringLiteral("Adjustment_Type_Id <> ") + QString::number(10));
    zqddTypes->setSort(QStringLiteral("Sort,Adjustment_Type_Id"));
    if (!LoadForm())
        return false;
    // The type column in ascending order is the one state that OnSortRequested turns into
    // DefaultSort.
    ListGrid->SetSort(fgData->colIndex(QStringLiteral("Adjustment_Type")), clsListGrid::SortAscending);
    return true;
}

void frmProductGroupStkAccs::ArrangeControls()
{
    // The base places everything first; the lines below then correct only what differs, so this
    // call has to stay in front.
    frmListEdit::ArrangeControls();
    // No header strip: the group's label and box above the list, the frame below them.
    lblGroup->setGeometry(px(Margin), px(Margin / 2), px(TypesWidth), px(LabelHeight));
    txtGroup->move(px(Margin), px(Margin / 2 + LabelHeight));
    // The frame runs from below the group box to one margin above the Close button. The button's
    // position is in pixels, hence tw(); a window too low for the frame gives height 0, not a
    // negative one.
    const int top = Margin / 2 + GroupRow, bottom = tw(cmdClose->y()) - Margin;
    zqfraData->setGeometry(zqfraData->x(), px(top), zqfraData->width(), px(std::max(bottom - top, 0)));
    const int entryH = EntryPanelHeightTwips();
    // The three margins lie above the grid, between grid and entry panel, and below the panel.
    // With the panel's 810 twips, a frame of 4000 leaves the grid 3190 less three margins.
    const int gridH = std::max(bottom - top - 3 * Margin - entryH, 0);
    fgData->resize(fgData->width(), px(gridH));
    fraDataEntry->move(fraDataEntry->x(), px(Margin + gridH + Margin));
}

ado::RecordsetPtr frmProductGroupStkAccs::OpenStockAccounts()
{
    // The chapter the shape relates to is loaded first.
    modGetRS::GetRS(QStringLiteral("Stock_Adjustment_Types"));
    // CALC copies the account number into a second column, Account_Name, which FormatListColumn
    // shows as a name. ANY lifts the type's name and sort number out of the related chapter SAT,
    // so that they can be shown and sorted like columns of the row itself.
    const QString shape =
        QStringLiteral("SHAPE {Select * From ") + modDatabase::OwnSchema()
        + QStringLiteral(".PRODUCT_GROUP_STK_ACCS Where Product_Group_Id = ?} as chapPRODUCT_GROUP_STK_ACCS_ACTIVE"
                         " APPEND CALC(Stock_Account) as Account_Name, ANY(SAT.Adjustment_Type) as Adjustment_Type,"
                         " ANY(SAT.Sort) as Sort,"
                         " (chapStock_Adjustment_Types RELATE Adjustment_Type_Id TO Adjustment_Type_Id) as SAT");
    ado::Command command(modDatabase::GetSharedConnection(), shape);
    // Fills the question mark in the shape's inner query, so the list holds this group's rows
    // only.
    command.Parameters().Append(ado::Command::CreateParameter({}, ado::adInteger, ado::adParamInput, 0, m_groupId));
    auto rs = std::make_shared<ado::Recordset>();
    rs->Open(command, ado::adOpenStatic, ado::LockTypeEnum(LockType()));
    return rs;
}

// The requery flag has no use here, since each call runs the query anew.
ado::RecordsetPtr frmProductGroupStkAccs::ListRecordset(bool) { return OpenStockAccounts(); }

// Sorts the list as its header asks. Ascending by type means the order of the types' Sort numbers,
// not the alphabet; descending by type and the other columns go through ApplySort.
void frmProductGroupStkAccs::OnSortRequested()
{
    const ado::RecordsetPtr rs = dbsData->Recordset();
    if (!rs)
        return;
    fgData->setRedraw(false);
    const int col = ListGrid->SortCol();
    if (ListGrid->SortOrder() == clsListGrid::SortAscending && col >= 0
        && fgData->colKey(col).compare(u"Adjustment_Type", Qt::CaseInsensitive) == 0) {
        rs->setSort(DefaultSort());
        // MoveFirst raises an error on an empty recordset, so the count is checked first.
        if (rs->RecordCount() > 0)
            rs->MoveFirst();
    } else {
        ListGrid->ApplySort(rs);
    }
    fgData->setRedraw(true);
    // Sorting can make another row current, so the name has to be looked up again.
    m_accountBox->ShowName();
}

std::vector<frmListEdit::ListColumn> frmProductGroupStkAccs::ListColumns() const
{
    // The columns are 3060, 1000 and 3060 twips wide, which keeps each one above its entry field.
    return {{QStringLiteral("Adjustment_Type"), lblType, TypesWidth + 60},
            {QStringLiteral("Stock_Account"), lblAccount, AccountColWidth},
            {QStringLiteral("Account_Name"), lblName, NameColWidth + 60}};
}

void frmProductGroupStkAccs::FormatListColumn(int col, const QString& field)
{
    // The account gets six decimals, so 1200.5 reads 1200.500000. The Account_Name column holds
    // the same number and is shown through the cached list of nominal names.
    if (field.compare(u"Stock_Account", Qt::CaseInsensitive) == 0)
        fgData->setColFormat(col, QStringLiteral("0.000000"));
    else if (field.compare(u"Account_Name", Qt::CaseInsensitive) == 0)
        fgData->setColCodeNames(col, clsListGrid::CachedCodeNames(QStringLiteral("QLA_NOMINAL_NAMES"),
                                                                  QStringLiteral("Account"), QStringLiteral("Account_Name")));
}

std::vector<frmListEdit::EntryControl> frmProductGroupStkAccs::EntryControls() const
{
    return {{zqddTypes, true, false}, {txtAccount, false, false}, {txtName, false, true}};
}

std::vector<frmListEdit::RequiredEntry> frmProductGroupStkAccs::RequiredEntries() const
{
    return {{zqddTypes, lblType}, {txtAccount, lblAccount}};
}

void frmProductGroupStkAccs::EditModeSet(bool, bool)
{
    // The name of the shown row's account after every switch and refresh.
    if (txtAccount->isReadOnly())
        m_accountBox->ShowName();
}

// The control passed in does not matter, as the account box is the only entry with a check of its
// own.
bool frmProductGroupStkAccs::ValidateControl(QWidget*) { return m_accountBox->Validate(); }

bool frmProductGroupStkAccs::CheckRecord(QString& message, QWidget*& focus)
{
    // Only a new row is compared with the list; an existing row would find itself there and be
    // refused.
    if (mode() != AddingMode)
        return true;
    // One account per movement type: the rows of the list.
    const qlonglong type = modDatabase::NullToLong(zqddTypes->BoundValue());
    const int c = fgData->colIndex(QStringLiteral("Adjustment_Type_Id"));
    // Starts after the header rows. The list holds all rows of the group, so no query is needed to
    // find a duplicate.
    for (int r = fgData->fixedRows(); r < fgData->rows(); ++r) {
        if (fgData->textMatrix(r, c).toLongLong() == type) {
            focus = zqddTypes;
            message = lgs(QStringLiteral("ProdGroup0021"), QStringLiteral("Account for this Stock Movement Type already exists."));
            return false;
        }
    }
    return true;
}

void frmProductGroupStkAccs::SaveToSource(const QString& field, QVariant& value, bool&)
{
    // The panel has no entry for the group, so its id is put in here, whatever value came in.
    if (field.compare(u"Product_Group_Id", Qt::CaseInsensitive) == 0)
        value = m_groupId;
    if (SavingRow())
        m_cacheStale = true;
}

void frmProductGroupStkAccs::RereadCache()
{
    // The group's rows only, at the cache's next read: the other groups'
    // accounts did not change.
    modGetRS::RefreshRowsOnRead(QStringLiteral("Product_Group_Stk_Accs"), {QStringLiteral("Product_Group_Id")}, {m_groupId});
    // Cleared only once the call above has returned; if it throws, the mark stays and the
    // destructor tries again.
    m_cacheStale = false;
}

void frmProductGroupStkAccs::AfterSave()
{
    // The cache is marked before the base goes on, so whatever reads it from then on gets the
    // saved account.
    RereadCache();
    frmListEdit::AfterSave();
}

void frmProductGroupStkAccs::cmdCancel_Click()
{
    frmListEdit::cmdCancel_Click();
    modActionGuard::Run(*this, "Cancel", [this] {
        // Reads the rows from the database again and returns to the remembered one, so nothing
        // typed before the cancel stays in the list.
        RefreshList(false, false);
        RestorePosition();
        if (txtName->text().isEmpty())
            m_accountBox->ShowName();
    });
}

void frmProductGroupStkAccs::DeleteCurrentRow()
{
    const ado::RecordsetPtr rs = dbsData->Recordset();
    ado::Connection* cn = modDatabase::GetSharedConnection();
    try {
        clsTransactionGuard transaction(*cn);
        // The entries show the row the delete ends on, not each move on the way.
        dbsData->MoveQuietly([&rs] {
            modProductGroupRows::DeleteCurrentAndSend(*rs);
            modProductGroupRows::MoveAfterDelete(*rs);
        });
        // Remembers the row that MoveAfterDelete chose; when the delete fails, the handler below
        // remembers the position anew before it reads the list.
        RememberPosition();
        transaction.Commit();
    } catch (const LdxError& e) {
        // The row stays, also when another user changed it meanwhile: said, and read again.
        LDXForm->MsgBoxZqStd(ZqMsg_Fail_Delete, QString(), QString(), int(e.number()), e.description());
        RememberPosition();
        RefreshList(false, false);
        return;
    }
    // Reached only after the commit, because the failure path returns earlier.
    RereadCache();
}

// The recordset has already lost the row, so going back to view mode is enough and no new query
// runs.
void frmProductGroupStkAccs::AfterDelete() { SetEditMode(false, false); }

QStringList frmProductGroupStkAccs::ExportLines() const { return {lblGroup->text() + u' ' + m_groupName}; }
