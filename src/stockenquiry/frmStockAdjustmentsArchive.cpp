/*
 * Shows the company's products in an upper grid and the movements of the selected product in a
 * lower one. LoadForm builds the controls, and LoadProducts fills the upper grid and then loads
 * the first product's movements. LoadMovements reads the database when dbsData has no recordset
 * and otherwise just sorts the rows it holds, so changing the product means clearing dbsData
 * first. Sizes are worked out in twips and converted to pixels at the widgets; m_loaded keeps
 * resizeEvent idle until the products are in.
 */
#include "stockenquiry/frmStockAdjustmentsArchive.h"

#include "controls/binding/DataBindingSource.h"
#include "controls/widgets/Twips.h"
#include "controls/widgets/ZqForm.h"
#include "controls/widgets/ZqFormHeader.h"
#include "controls/widgets/ZqFrame.h"
#include "core/modSession.h"
#include "platform/base/LdxError.h"
#include "platform/grid/FlexGrid.h"
#include "services/clsLanguage.h"
#include "services/clsPublic.h"
#include "services/modDatabase.h"
#include "services/modSharedInstances.h"
#include "shell/EnquiryGrid.h"
#include "shell/EnquirySql.h"
#include "shell/clsListGrid.h"
#include "shell/modForms.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QScopeGuard>

#include <algorithm>
#include <exception>

namespace {

using Twips::px;
// arcPy goes from twips to pixels; arcTx and arcTyw go from pixels to twips, across and down.
int arcPy(double twips) { return Twips::toPixelsY(twips); }
int arcTx(int pixels) { return Twips::fromPixelsX(pixels); }
int arcTyw(int pixels) { return Twips::fromPixelsY(pixels); }

constexpr int ArchiveHeaderHeight = 855; // twips
constexpr int ArchiveDataHeight = 3045;

QString archiveText(const char* key, const char* english) { return lgs(QString::fromLatin1(key), QString::fromUtf8(english)); }

// An LdxError gives its own description; the text of other exceptions is read in the local 8-bit
// encoding.
QString archiveError(const std::exception& e)
{
    if (const auto* l = dynamic_cast<const LdxError*>(&e))
        return l->description();
    return QString::fromLocal8Bit(e.what());
}

} // namespace

frmStockAdjustmentsArchive::frmStockAdjustmentsArchive(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmStockAdjustmentsArchive"));
    // Qt deletes the window once it has closed, so a plain pointer to it must not be used after
    // that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(modForms::ProgramIcon());
}

frmStockAdjustmentsArchive::~frmStockAdjustmentsArchive() = default;

ado::RecordsetPtr frmStockAdjustmentsArchive::Movements() const { return dbsData ? dbsData->Recordset() : nullptr; }

bool frmStockAdjustmentsArchive::LoadForm()
{
    if (m_loaded)
        return true;
    LDXForm = new ZqForm(this);
    LDXForm->setObjectName(QStringLiteral("LDXForm"));
    LDXFormHeader = new ZqFormHeader(this);
    LDXFormHeader->setObjectName(QStringLiteral("LDXFormHeader"));
    zqfraList = new ZqFrame(this);
    zqfraList->setObjectName(QStringLiteral("zqfraList"));
    fgList = new FlexGrid(zqfraList);
    fgList->setObjectName(QStringLiteral("fgList"));
    zqfraData = new ZqFrame(this);
    zqfraData->setObjectName(QStringLiteral("zqfraData"));
    fgData = new FlexGrid(zqfraData);
    fgData->setObjectName(QStringLiteral("fgData"));
    // Both grids start with just a header row and one column; binding and layout give them their
    // real shape.
    for (FlexGrid* g : {fgList, fgData}) {
        g->setRows(1);
        g->setFixedRows(1);
        g->setCols(1);
    }
    cmdClose = new QPushButton(this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setAutoDefault(false);
    dbsData = new DataBindingSource(this);
    dbsData->setObjectName(QStringLiteral("dbsData"));
    // The product grid has no binding source, so its rows are held in mrsProducts. The movement
    // grid works through dbsData, whose recordset LoadMovements tests.
    m_list = new EnquiryGrid(fgList, nullptr, this);
    m_data = new EnquiryGrid(fgData, dbsData, this);
    m_list->List()->SetKey(QStringLiteral("Product_Code"));
    m_list->List()->SetKeptSecondKey(QStringLiteral("Product_Group_Name"), QStringLiteral("Product_Code"));

    const QString caption = archiveText("Stock0001", "Stock Movements") + QStringLiteral(" - ") + archiveText("LitArchive", "Archive");
    setWindowTitle(caption);
    LDXFormHeader->setCaptionLeft(caption);
    LDXFormHeader->setCaptionRight(archiveText("LitEnquiry", "Enquiry"));
    cmdClose->setText(archiveText("cmdClose", "Close"));

    connect(cmdClose, &QPushButton::clicked, this, [this] { modForms::CloseForm(this); });
    // Neither sort request clears its recordset, so both re-sort the rows already read without a
    // new query.
    connect(m_list->List(), &clsListGrid::SortRequested, this, [this] { LoadProducts(true); });
    connect(m_data->List(), &clsListGrid::SortRequested, this, [this] { LoadMovements(); });
    connect(fgList, &FlexGrid::afterRowColChange, this, [this](int oldRow, int, int newRow, int) {
        // Skips moves within the same row, moves onto the header and changes that come before the
        // products are read.
        if (newRow == oldRow || newRow < fgList->fixedRows() || !mrsProducts)
            return;
        // Without this LoadMovements would only re-sort the previous product's rows.
        dbsData->setRecordset(nullptr);
        LoadMovements();
    });

    // With no products or a failed query the load stops here, m_loaded stays false and resizeEvent
    // goes on doing nothing beyond the base handling.
    if (!LoadProducts(false))
        return false;
    m_loaded = true;
    layoutAtLoad();
    return true;
}

// Does nothing when the products are already read and no sort is asked for. The first call
// queries, and later sort calls reorder mrsProducts. Returns false, after a message, for an empty
// list or an error.
bool frmStockAdjustmentsArchive::LoadProducts(bool SortOnly)
{
    if (mrsProducts && !SortOnly)
        return true;
    const QString products = archiveText("LitProducts", "Products");
    fgList->setRedraw(false);
    // Painting is switched back on at every way out, including the early return for an empty list
    // and the error path.
    const auto paint = qScopeGuard([this] { fgList->setRedraw(true); });
    try {
        if (!mrsProducts) {
            const QString own = modDatabase::OwnSchema();
            // The inner joins leave out a product without a stock row or without a group; a null
            // movement count shows as 0.
            EnquirySql sql(QStringLiteral("Select PG.Product_Group_Name, P.Product_Code, P.Product_Name,"
                                          " NVL(S.Adjustments, 0) Adjustments From ")
                           + own + QStringLiteral(".STOCK S Inner Join ") + own
                           + QStringLiteral(".PRODUCTS P On P.COMPANY = S.COMPANY And P.PRODUCT_CODE = S.PRODUCT_CODE"
                                            " Inner Join ")
                           + own
                           + QStringLiteral(".PRODUCT_GROUPS PG On PG.COMPANY = P.COMPANY"
                                            " And PG.PRODUCT_GROUP_ID = P.PRODUCT_GROUP_ID"));
            sql.Append(QStringLiteral(" Where S.COMPANY = ?"), modSession::SessionCompany());
            sql.ConvertDialect();
            ado::RecordsetPtr rs = sql.Open();
            // This leaves before mrsProducts is set, so a later call would query again.
            if (rs->RecordCount() == 0) {
                LDXForm->MsgBoxZqStd(ZqMsg_Fail_List, products);
                return false;
            }
            // Set before the row is moved below, since the row handler ignores changes while
            // mrsProducts is null.
            mrsProducts = rs;
            m_list->Bind(rs, QStringLiteral("[Product_Group_Name] Asc, [Product_Code] Asc"));
            FormatListColumns();
            m_list->List()->SetSort(fgList->colIndex(QStringLiteral("Product_Group_Name")), clsListGrid::SortAscending);
            fgList->setRedraw(true);
            fgList->setRow(fgList->fixedRows());
            fgList->setCol(0);
            fgList->showCell(fgList->fixedRows(), 0);
            m_list->EndLayout();
            // The first product's movements are loaded explicitly because the row handler ignores
            // a setRow that leaves the row unchanged.
            dbsData->setRecordset(nullptr);
            LoadMovements();
            return true;
        }
        m_list->List()->ApplySort(mrsProducts);
        FormatListColumns();
        m_list->EndLayout();
        return true;
    } catch (const std::exception& e) {
        // The layout is ended on failure too, before the message appears.
        m_list->EndLayout();
        LDXForm->MsgBoxZqStd(ZqMsg_Fail_List, products, QString(), 0, archiveError(e));
        return false;
    }
}

void frmStockAdjustmentsArchive::FormatListColumns()
{
    using Col = EnquiryGrid;
    m_list->ApplyColours();
    m_list->Layout({Col::MakeColumn("Product_Group_Name", "LitProductGroup", "Product Group"),
                    Col::MakeColumn("Product_Code", "LitProductCodeShort", "Product"),
                    Col::MakeColumn("Product_Name", "LitProductName", "Short Description"),
                    Col::MakeColumn("Adjustments", "Stock0009", "Movements", "", QStringLiteral("###,###,##0("),
                                    FlexGrid::AlignRightCenter)});
    // The names fitted with 120 twips to spare, the figure at its fixed width.
    for (int c = 0; c < 3; ++c)
        fgList->autoSize(c, c, false, px(120));
    // Column 3 and the loop's 0 to 2 are positions in the Layout list above; reordering that list
    // means changing these indexes.
    fgList->setColWidth(3, px(1260));
}

// Returns an empty code when the current row is a header, lies past the end, or the code column is
// not there.
QString frmStockAdjustmentsArchive::currentProduct() const
{
    const int row = fgList->row();
    const int col = fgList->colIndex(QStringLiteral("Product_Code"));
    if (row < fgList->fixedRows() || row >= fgList->rows() || col < 0)
        return {};
    // The bound cell holds the code in its database form (shown translated).
    return fgList->textMatrix(row, col);
}

// Returns false after showing a message if the query or the sort raises; errors don't reach the
// signal handlers that call it.
bool frmStockAdjustmentsArchive::LoadMovements()
{
    fgData->setRedraw(false);
    try {
        if (!dbsData->Recordset()) {
            // Without a language object the base type column is selected under the alias
            // Adjustment_Type, the key FormatMovementColumns lays out.
            clsLanguage* lang = GetSharedLanguage();
            const QString typeName = lang ? lang->LGSDB(QStringLiteral("Adjustment_Type"), QStringLiteral("AT"))
                                          : QStringLiteral("AT.Adjustment_Type_0 As Adjustment_Type");
            const QString own = modDatabase::OwnSchema();
            // Left joins keep a movement in the list when its type or its user is no longer found.
            // The user is matched within the movement's own company.
            EnquirySql sql(QStringLiteral("Select SA.*, ") + typeName + QStringLiteral(", U.QLA_User_Id From ") + own
                           + QStringLiteral(".STOCK_ADJUSTMENTS SA Left Join ") + own
                           + QStringLiteral(".STOCK_ADJUSTMENT_TYPES AT On AT.ADJUSTMENT_TYPE_ID = SA.ADJUSTMENT_TYPE_ID"
                                            " Left Join ")
                           + own + QStringLiteral(".Users U On U.Company = SA.COMPANY And U.User_Id = SA.Updated_By"));
            sql.Append(QStringLiteral(" Where SA.COMPANY = ?"), modSession::SessionCompany());
            sql.Append(QStringLiteral(" And SA.PRODUCT_CODE = ?"), currentProduct());
            sql.ConvertDialect();
            ado::RecordsetPtr rs = sql.Open();
            m_data->Bind(rs, QStringLiteral("[Updated_At] Desc"));
            if (rs->RecordCount() > 0)
                rs->MoveFirst();
            FormatMovementColumns();
            // Marks the same column and direction that Bind was given, so the header agrees with
            // the order of the rows.
            m_data->List()->SetSort(fgData->colIndex(QStringLiteral("Updated_At")), clsListGrid::SortDescending);
        } else {
            m_data->List()->ApplySort(dbsData->Recordset());
            FormatMovementColumns();
        }
        m_data->EndLayout();
        return true;
    } catch (const std::exception& e) {
        m_data->EndLayout();
        LDXForm->MsgBoxZqStd(ZqMsg_Fail_List, archiveText("Stock0001", "Stock Movements"), QString(), 0, archiveError(e));
        return false;
    }
}

void frmStockAdjustmentsArchive::FormatMovementColumns()
{
    using Col = EnquiryGrid;
    const QString date = GetSharedPublic() ? GetSharedPublic()->GetShortDateFormat(0) : QStringLiteral("dd/mm/yy");
    m_data->ApplyColours();
    const std::vector<EnquiryGrid::Column> columns{
        Col::MakeColumn("Updated_At", "LitDate", "Date", "", date, FlexGrid::AlignCenterCenter),
        Col::MakeColumn("QLA_User_Id", "LitUser", "User"),
        Col::MakeColumn("Adjustment_Type", "Stock0053", "Movement Type"),
        Col::MakeColumn("Adjustment", "Stock0003", "Quantity", "", QStringLiteral("#,###,##0("), FlexGrid::AlignRightCenter),
        Col::MakeColumn("Comments", "Stock0004", "Comment"),
    };
    m_data->Layout(columns);
    // Twips, in the order of the columns above; the list, this array and the loop's 5 must change
    // together.
    const int widths[] = {990, 630, 2475, 1215, 3000};
    for (int c = 0; c < 5; ++c)
        fgData->setColWidth(c, px(widths[c]));
}

// --- layout -------------------------------------------------------------------------

void frmStockAdjustmentsArchive::layoutAtLoad()
{
    // The visible columns set the width. With columns of 7000 twips, a scroll bar of 255 and edges
    // of 30, the list is 60 + 255 + 7000 = 7315, its frame 7315 + 240 + 60 = 7615 and the window
    // 7855 plus the surrounding frame's share.
    const int edgeW = modAppPublic::GetEdgeWidth(), edgeH = modAppPublic::GetEdgeHeight();
    int columns = 0;
    for (int c = 0; c < fgList->cols(); ++c)
        if (!fgList->colHidden(c))
            columns += arcTx(fgList->colWidth(c));
    int listWidth = 2 * edgeW + modAppPublic::GetVScrollWidth() + columns;
    int frameWidth = listWidth + 240 + 2 * edgeW;
    QWidget* frame = modForms::FrameOf(this);
    const int chrome = frame ? arcTx(frame->width() - width()) : 0;
    mlngMinWidth = frameWidth + 240 + chrome;
    QWidget* area = frame ? frame->parentWidget() : nullptr;
    const int mainWidth = area ? arcTx(area->width()) : 0;
    // Needing 10500 twips in an area of 9900 gives a cut of 300 for each name column; the list and
    // its frame lose 600, and the area's width becomes the minimum.
    if (area && mainWidth < mlngMinWidth) {
        // The two names share the shortfall.
        const int cut = (mlngMinWidth - mainWidth) / 2;
        for (const char* key : {"Product_Group_Name", "Product_Name"}) {
            const int c = fgList->colIndex(QString::fromLatin1(key));
            fgList->setColWidth(c, std::max(0, fgList->colWidth(c) - px(cut)));
        }
        listWidth -= 2 * cut;
        frameWidth -= 2 * cut;
        mlngMinWidth = mainWidth;
    } else {
        // With enough room, or no area to measure, the minimum width is raised to at least 9885.
        mlngMinWidth = std::max(mlngMinWidth, 9885);
    }
    zqfraList->setGeometry(px(120), arcPy(ArchiveHeaderHeight), px(frameWidth), zqfraList->height());
    fgList->move(px(120), arcPy(120));
    fgList->resize(px(listWidth), fgList->height());
    // The area's height less what the surrounding frame adds, so that the whole window is as tall
    // as the area; 9000 twips when there is no area.
    const int innerHeight = area ? arcTyw(area->height()) - arcTyw(frame->height() - height()) : 9000;
    resize(px(mlngMinWidth) - (frame ? frame->width() - width() : 0), arcPy(innerHeight));
    // Must come before the minimum height is worked out, which reads the height this gives fgList.
    layoutControls();
    const int rowTwips = arcTyw(fgList->rowHeight(0));
    // Takes the list's present height out and puts back its fixed rows, five more rows and two
    // edges. With an inner height of 9000, a list of 4200, one fixed row, rows of 240 and edges of
    // 30 this is 9000 - 4200 + 6 * 240 + 60 = 6300.
    mlngMinHeight = innerHeight - arcTyw(fgList->height()) + (fgList->fixedRows() + 5) * rowTwips + 2 * edgeH;
}

void frmStockAdjustmentsArchive::layoutControls()
{
    const int w = arcTx(width()), h = arcTyw(height());
    const int edgeW = modAppPublic::GetEdgeWidth(), edgeH = modAppPublic::GetEdgeHeight();
    LDXFormHeader->setGeometry(0, 0, width(), arcPy(ArchiveHeaderHeight));
    cmdClose->setGeometry(px(w - 1155 - 120), arcPy(h - 375 - 120), px(1155), arcPy(375));
    // Placed from the bottom up: the button and the movements have fixed heights and the product
    // list gets the rest. At a height of 9000, dataTop is 9000 - 240 - 375 - 3045 = 5340 and the
    // list frame gets 5340 - 855 - 120 = 4365.
    const int dataTop = h - 240 - 375 - ArchiveDataHeight;
    zqfraData->setGeometry(px(120), arcPy(dataTop), px(w - 240), arcPy(ArchiveDataHeight));
    fgData->setGeometry(px(120), arcPy(120), px(w - 240 - 240 - 2 * edgeW), arcPy(ArchiveDataHeight - 240 - 3 * edgeH));
    const int listTop = ArchiveHeaderHeight;
    const int listHeight = std::max(0, dataTop - listTop - 120);
    zqfraList->setGeometry(px(120), arcPy(listTop), px(w - 240), arcPy(listHeight));
    // Takes its width from fgData, which therefore has to be placed first.
    fgList->setGeometry(px(120), arcPy(120), fgData->width(), arcPy(std::max(0, listHeight - 240 - 3 * edgeH)));
}

void frmStockAdjustmentsArchive::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // Before the load finishes the minimum sizes have not been worked out.
    if (!m_loaded)
        return;
    QWidget* frame = modForms::FrameOf(this);
    if (modForms::MainWindowMinimized() || (frame && frame->isMinimized()))
        return;
    const QSize minimum(px(mlngMinWidth), arcPy(mlngMinHeight));
    // A maximized window is not enlarged; below the minimum its controls stay where they were.
    if (frame && frame->isMaximized()) {
        if (width() < minimum.width() || height() < minimum.height())
            return;
    } else if (frame && (height() < minimum.height() || width() < minimum.width())) {
        const QSize extra = frame->size() - size();
        // The frame gets the missing size plus its own borders. Returning here leaves the layout
        // to the resize event that this change brings.
        frame->resize(std::max(width(), minimum.width()) + extra.width(), std::max(height(), minimum.height()) + extra.height());
        return;
    }
    layoutControls();
}

void frmStockAdjustmentsArchive::keyPressEvent(QKeyEvent* e)
{
    // Escape goes through the Close button, so both take the same way out.
    if (e->key() == Qt::Key_Escape) {
        cmdClose->click();
        return;
    }
    QWidget::keyPressEvent(e);
}
