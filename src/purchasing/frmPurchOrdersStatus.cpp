// The purchase order window's status list (six statuses, the chosen one and
// the order's original one marked), the goods-in history under the lines
// and the read-only public members.

#include "purchasing/frmPurchOrders.h"

#include "purchasing/clsPurchOrderPages.h"

#include "controls/binding/DataBindingSource.h"
#include "controls/widgets/Twips.h"
#include "controls/widgets/ZqLabel.h"
#include "core/modDatabase.h"
#include "core/modGraphics.h"
#include "core/modLDXSettings.h"
#include "core/modSession.h"
#include "core/modTrace.h"
#include "platform/ado/Command.h"
#include "platform/ado/Recordset.h"
#include "platform/base/SqlText.h"
#include "platform/grid/FlexGrid.h"
#include "services/clsLanguage.h"
#include "services/clsPublic.h"
#include "services/modDatabase.h"
#include "services/modSharedInstances.h"
#include "shell/modActionGuard.h"
#include "shell/modStatusList.h"


namespace {

const QString Mark = QStringLiteral("4"); // the triangle of the Icon column

struct StatusEntry {
    int id;
    const char* key;
    const char* english;
};

// The ids must stay in ascending order: FillStatusGrid draws its dividing line where a negative id
// is followed by one that is zero or more, here between Aborted (-10) and Draft (0).
const StatusEntry Statuses[] = {{-100, "POrder0027", "Cancelled"}, {-10, "POrder0032", "Aborted"},
                                {0, "POrder0006", "Draft"},        {10, "POrder0007", "Authorised"},
                                {20, "POrder0031", "Lapsed"},      {100, "POrder0028", "Completed"}};

QColor colour(modGraphics::Colour c) { return modGraphics::ToQColor(c); }

} // namespace

// --- public members -------------------------------------------------------------

QString frmPurchOrders::OrderFormatted() const
{
    // The number is padded to eight digits and split before the last six: 12345 becomes 00012345
    // and then 00-012345. A longer number is not cut, so 123456789 gives 123-456789. A blank
    // number gives an empty string.
    const QString number = mstrPONumber.trimmed();
    if (number.isEmpty())
        return {};
    const QString digits = QStringLiteral("%1").arg(number.toLongLong(), 8, 10, QLatin1Char('0'));
    return digits.left(digits.size() - 6) + u'-' + digits.right(6);
}

// Reads the id from the hidden Id column of the current row. With no valid row the result is 0,
// which is also the id of Draft, so a caller that must tell the two apart has to test the row
// itself, as ValidatePage does.
int frmPurchOrders::GetOrderStatus_Current() const
{
    const FlexGrid& fg = *fgOrderStatus;
    const int r = fg.row();
    const int id = fg.colIndex(QStringLiteral("Id"));
    if (r < fg.fixedRows() || r >= fg.rows() || id < 0)
        return 0;
    return fg.textMatrix(r, id).toInt();
}

// Outside edit mode 1 the field's OriginalValue is read, so a status that has been changed but not
// yet saved does not move the mark. Without an open record the answer is 0, the same as Draft.
int frmPurchOrders::GetOrderStatus_Original() const
{
    ado::RecordsetPtr rs = dbsOrder->Recordset();
    if (!rs || rs->State() == ado::adStateClosed || rs->BOF() || rs->Eof())
        return 0;
    ado::Field& f = rs->Fields(QStringLiteral("PO_Status"));
    return int(modDatabase::NullToLong(mlngEditMode == 1 ? f.Value() : f.OriginalValue()));
}

// --- the status list ----------------------------------------------------------------

ado::RecordsetPtr frmPurchOrders::BuildStatusList() const
{
    // The recordset is built in memory on each call, so a caller may filter or move through it
    // without disturbing another one.
    auto rs = std::make_shared<ado::Recordset>();
    rs->Fields().Append(QStringLiteral("Status_Id"), ado::adInteger);
    rs->Fields().Append(QStringLiteral("Status_Name"), ado::adVarWChar, 20);
    rs->Open();
    for (const StatusEntry& s : Statuses) {
        rs->AddNew();
        rs->Fields(QStringLiteral("Status_Id")).setValue(s.id);
        // The name is cut to the 20 characters the field was declared with, since a translation
        // may be longer than the English word.
        rs->Fields(QStringLiteral("Status_Name"))
            .setValue(GetLanguageString(QString::fromLatin1(s.key), QString::fromLatin1(s.english)).left(20));
        rs->Update();
    }
    // After the last AddNew the cursor stands on the final row. FillStatusGrid reads forward until
    // Eof and would otherwise list Completed alone.
    rs->MoveFirst();
    return rs;
}

// Filters a fresh list down to the one id. An id that is not among the statuses leaves no row and
// gives an empty name.
QString frmPurchOrders::GetStatusName(int StatusId) const
{
    ado::RecordsetPtr rs = BuildStatusList();
    rs->setFilter(QStringLiteral("Status_Id = ") + QString::number(StatusId));
    return rs->Eof() ? QString() : modDatabase::NullToString(rs->Fields(QStringLiteral("Status_Name")).Value());
}

// Compares the ids as text and searches hidden rows too, which ShowStatusRow relies on to find the
// row it is to reveal. The result is -1 when the id is not listed.
int frmPurchOrders::statusRowOf(int StatusId) const
{
    const FlexGrid& fg = *fgOrderStatus;
    const int idCol = fg.colIndex(QStringLiteral("Id"));
    const QString id = QString::number(StatusId);
    for (int r = fg.fixedRows(); r < fg.rows(); ++r)
        if (fg.textMatrix(r, idCol) == id)
            return r;
    return -1;
}

void frmPurchOrders::FillStatusGrid()
{
    trace(QStringLiteral(": FSG"));
    FlexGrid& fg = *fgOrderStatus;
    // The flag covers the filling and formatting of the rows. It is lowered before
    // MarkOriginalStatus, so the row change made there happens with the flag off.
    mblnFillingStatus = true;
    fg.setRows(0);
    ado::RecordsetPtr list = BuildStatusList();
    // The leading tab leaves the Icon column empty: the Draft row is added as an empty cell, then
    // its name, then 0.
    for (; !list->Eof(); list->MoveNext())
        fg.addItem(QStringLiteral("\t") + modDatabase::NullToString(list->Fields(QStringLiteral("Status_Name")).Value())
                   + u'\t' + QString::number(modDatabase::NullToLong(list->Fields(QStringLiteral("Status_Id")).Value())));
    const int idCol = fg.colIndex(QStringLiteral("Id"));
    for (int r = fg.fixedRows(); r < fg.rows(); ++r) {
        // A line under the last negative status.
        if (r + 1 < fg.rows() && fg.textMatrix(r, idCol).toInt() < 0 && fg.textMatrix(r + 1, idCol).toInt() >= 0) {
            fg.setRow(r);
            fg.setCellBorder(r, 0, r, fg.cols() - 1, fg.palette().color(QPalette::Mid), 0, 0, 0, 1);
        }
        FormatStatusRow(r);
    }
    // The mark is the character 4, which appears as a triangle in the Marlett font, so the whole
    // Icon column is set to it.
    if (fg.rows() > 0)
        fg.setCell(FlexGrid::CellFontName, 0, 0, fg.rows() - 1, 0, QStringLiteral("Marlett"));
    mblnFillingStatus = false;
    // The original status is marked while all rows still exist as visible ones, then every row is
    // hidden. ShowStatusRow afterwards brings back those that may be chosen.
    MarkOriginalStatus();
    HideAllStatusRows();
}

// The look depends on both the row and the order's original status, so the latter is read afresh
// at each call.
void frmPurchOrders::FormatStatusRow(int Row)
{
    modStatusList::FormatRow(*fgOrderStatus, Row, fgOrderStatus->colIndex(QStringLiteral("Id")), GetOrderStatus_Original());
}

void frmPurchOrders::MarkOriginalStatus()
{
    trace(QStringLiteral(": MOS"));
    FlexGrid& fg = *fgOrderStatus;
    for (int r = fg.fixedRows(); r < fg.rows(); ++r)
        fg.setTextMatrix(r, 0, QString());
    // With no order record the original status counts as 0, so the mark falls on Draft.
    const int found = statusRowOf(GetOrderStatus_Original());
    // A status the list does not know leaves the current row as it is.
    if (found < 0)
        return;
    fg.setTextMatrix(found, 0, Mark);
    fg.setCell(FlexGrid::CellBackColor, found, 0, found, fg.cols() - 1,
               QVariant::fromValue(colour(modGraphics::ColourLightGreen())));
    // Making the row current also runs fgOrderStatus_RowChange through the grid's signal when the
    // row differs from the one before.
    fg.setRow(found);
}

void frmPurchOrders::HideAllStatusRows()
{
    FlexGrid& fg = *fgOrderStatus;
    for (int r = 0; r < fg.rows(); ++r)
        fg.setRowHidden(r, true);
}

// Reveals the row and makes it the current one, so with several calls in a row the last status
// shown ends up chosen.
void frmPurchOrders::ShowStatusRow(int StatusId)
{
    const int r = statusRowOf(StatusId);
    if (r < 0)
        return;
    fgOrderStatus->setRowHidden(r, false);
    fgOrderStatus->setRow(r);
}

void frmPurchOrders::SelectStatus(int StatusId)
{
    const int r = statusRowOf(StatusId);
    if (r < 0)
        return;
    // Setting the row that is already current would raise no row change, so the handler is called
    // directly. Either way the formatting and the status description are brought up to date.
    if (r == fgOrderStatus->row())
        fgOrderStatus_RowChange(r, r);
    else
        fgOrderStatus->setRow(r);
}

// Both rows are formatted again because the chosen look has to leave the old one and reach the new
// one.
void frmPurchOrders::fgOrderStatus_RowChange(int OldRow, int NewRow)
{
    FormatStatusRow(OldRow);
    FormatStatusRow(NewRow);
    m_pages->ShowStatusDescription();
}

void frmPurchOrders::wireStatusGrid()
{
    FlexGrid& fg = *fgOrderStatus;
    fg.setFixedRows(0);
    fg.setFixedCols(0);
    fg.setCols(3);
    fg.setRows(0);
    // The other methods find the Id column through these keys, so a renamed key would make
    // colIndex fail and GetOrderStatus_Current return 0.
    fg.setColKey(0, QStringLiteral("Icon"));
    fg.setColKey(1, QStringLiteral("Status"));
    fg.setColKey(2, QStringLiteral("Id"));
    fg.setColWidth(0, Twips::toPixelsX(270));
    fg.setColWidth(1, Twips::toPixelsX(2070));
    fg.setColWidth(2, Twips::toPixelsX(960));
    fg.setColHidden(2, true);
    fg.setEditable(0);
    fg.setSelectionSetting(FlexGrid::SelectionByRow);
    fg.setBackColorSel(colour(modGraphics::GetColourPaleHighlight()));
    // Moves between columns of the same row are ignored, since they do not change the chosen
    // status.
    connect(&fg, &FlexGrid::afterRowColChange, this, [this](int oldRow, int, int newRow, int) {
        if (oldRow != newRow)
            modActionGuard::Run(*this, "fgOrderStatus_RowColChange", [&] { fgOrderStatus_RowChange(oldRow, newRow); });
    });
    modStatusList::DrawMarks(fg);
}

// --- goods-in history --------------------------------------------------------------------

void frmPurchOrders::ShowGoodsInHistory(const QString& ProductCode)
{
    // An order that is Draft or Aborted gets no history.
    if (mlngPOStatus == 0 || mlngPOStatus == -10)
        return;
    trace(QStringLiteral(": SGIH"));
    // The query runs once and its result is kept in mrsGoodsIn. Later calls change the filter
    // alone, and an empty product code removes it.
    if (!mrsGoodsIn) {
        const QString own = modDatabase::OwnSchema();
        // The ledger is matched on the formatted order number, such as 00-012345. The join on
        // Updated_By leaves out a movement whose user has no row in Users.
        const QString sql = QStringLiteral("Select SL.Product_Code, SL.Movement_Qty_In, SL.Updated_At, U.QLA_User_Id From ")
                            + own + QStringLiteral(".Stock_Ledger SL, ") + own
                            + QStringLiteral(".Users U Where SL.Company = ? And SL.Adjustment_Type_Id = 10"
                                             " And SL.Order_Number = ? And SL.Updated_By = U.User_Id");
        modTrace::Trace(sql);
        ado::Command command(modDatabase::GetSharedConnection(), sql);
        command.Parameters().Append(
            ado::Command::CreateParameter({}, ado::adVarChar, ado::adParamInput, 0, modSession::SessionCompany()));
        command.Parameters().Append(ado::Command::CreateParameter({}, ado::adVarChar, ado::adParamInput, 0, OrderFormatted()));
        auto rs = std::make_shared<ado::Recordset>();
        rs->Open(command, ado::adOpenKeyset, ado::adLockReadOnly);
        rs->setSort(QStringLiteral("[Updated_At] Desc"));
        mrsGoodsIn = rs;
    } else if (ProductCode.isEmpty()) {
        mrsGoodsIn->setFilter(QString());
    } else {
        mrsGoodsIn->setFilter(QStringLiteral("Product_Code = ") + sqltext::Quote(ProductCode));
    }
    FlexGrid& g = *fgGoodsIn;
    g.setRedraw(false);
    g.setDataSource(mrsGoodsIn);
    const QColor green = colour(modGraphics::GetColourGreen());
    g.setBackColorFixed(green);
    g.setBackColorAlternate(colour(modGraphics::GetColourLightYellow()));
    const clsPublic* pub = GetSharedPublic();
    // Without the shared object the date falls back to a fixed day, month, year pattern. The time
    // is added in both cases.
    const QString dateTime = (pub ? pub->GetShortDateFormat(sdfWithoutCentury) : QStringLiteral("dd/mm/yy")) + QStringLiteral(" HH:mm");
    const struct {
        const char* key;
        const char* captionKey;
        const char* english;
        int alignment;
        int width;
        QString format;
    } columns[4] = {{"Product_Code", "LitProduct", "Product", FlexGrid::AlignLeftCenter, modLDX::GetProductCodeWidth(g.font()), {}},
                    {"Movement_Qty_In", "POrder0041", "Qty In", FlexGrid::AlignRightCenter, 900, QStringLiteral("###,###,##0(")},
                    {"Updated_At", "LitDate", "Date", FlexGrid::AlignLeftCenter, 930, dateTime},
                    {"QLA_User_Id", "LitUser", "User", FlexGrid::AlignLeftCenter, 450, {}}};
    for (int r = 0; r < g.fixedRows(); ++r)
        g.setMergeRow(r, true);
    for (const auto& c : columns) {
        // A column the grid does not have is skipped rather than formatted at index -1.
        const int col = g.colIndex(QString::fromLatin1(c.key));
        if (col < 0)
            continue;
        g.setColAlignment(col, c.alignment);
        g.setColWidth(col, Twips::toPixelsX(c.width));
        if (!c.format.isEmpty())
            g.setColFormat(col, c.format);
        const QString caption = GetLanguageString(QString::fromLatin1(c.captionKey), QString::fromLatin1(c.english));
        for (int r = 0; r < g.fixedRows(); ++r)
            g.setTextMatrix(r, col, caption);
    }
    g.setRedraw(true);
    // The grid is brought up once there is a row below the headers. An empty result leaves its
    // visibility as it was.
    if (g.rows() > g.fixedRows() && g.isHidden())
        g.show();
}
