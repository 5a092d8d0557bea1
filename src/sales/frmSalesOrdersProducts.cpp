// The sales order window's product catalogue: the customer's band prices
// of every product that may be sold, by pick group and product group, its
// sorting and sort preference, the current row and its link to the lines
// grid, the search box and typing into the catalogue.

#include "sales/frmSalesOrders.h"
#include "sales/modSalesLines.h"

#include "controls/widgets/Twips.h"
#include "controls/widgets/ZqText.h"
#include "core/modAppPublic.h"
#include "core/modCacheLookup.h"
#include "core/modDatabase.h"
#include "core/modFlexGridUtil.h"
#include "core/modGetRS.h"
#include "core/modGraphics.h"
#include "core/modLDXSettings.h"
#include "core/modRegFunctions.h"
#include "platform/ado/Recordset.h"
#include "platform/grid/FlexGrid.h"
#include "services/clsCharTranslation.h"
#include "services/modSharedInstances.h"

#include <QHash>
#include <QSet>
#include <QPushButton>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

const QString PickGroupName = QStringLiteral("Pick_Group_Name");
const QString GroupName = QStringLiteral("Product_Group_Name");
const QString Code = QStringLiteral("Product_Code");
const QString ProductName = QStringLiteral("Product_Name");
const QString Price = QStringLiteral("Sales_Price");
const QString AddDesc = QStringLiteral("Product_Add_Desc");

const char* const AvailKeys[13] = {"Pick_Group_Id", "Pick_Group_Name", "Product_Group_Id", "Product_Group_Name",
                                   "Product_Code", "Product_Name", "Sales_Price", "Prices_Inc_VAT", "Is_Service",
                                   "Revenue_Account", "Allow_Order_Price", "Unit_Weight", "Product_Add_Desc"};

QString text(const QVariant& v) { return modDatabase::NullToString(v); }
// NullToLong without its general conversion for the integers most fields hold.
qlonglong whole(const QVariant& v)
{
    if (v.typeId() == QMetaType::Int)
        return v.toInt();
    if (v.typeId() == QMetaType::LongLong && std::abs(v.toLongLong()) <= std::numeric_limits<int32_t>::max())
        return v.toLongLong();
    return modDatabase::NullToLong(v);
}
// Flags are mostly 0 or 1: those texts are shared.
QString flag(const QVariant& v)
{
    static const QString zero = QStringLiteral("0"), one = QStringLiteral("1");
    const qlonglong n = whole(v);
    return n == 0 ? zero : n == 1 ? one : QString::number(n);
}
QString amount(const QVariant& v) { return v.isNull() ? QString() : Money::fromVariant(v).toPlainString(); }
QString fromDB(const QVariant& v) { return modCacheLookup::ReadTranslated(text(v)); }

QColor colour(modGraphics::Colour c) { return modGraphics::ToQColor(c); }
QColor tint() { return colour(modSalesLines::CurrentRowTint()); }

int px(int twips) { return Twips::toPixelsX(twips); }

} // namespace

// What a load reads once: the band's prices by product code, the texts of
// each product group (from the products' child PG) and of the pick group
// being written, and the field positions.
struct frmSalesOrders::CatalogueLookups {
    QHash<QString, QString> prices;
    struct Group {
        QString id, name, incVat, service, revenue;
        bool picked = false;
    };
    QHash<qlonglong, Group> groups;
    QString pickId, pickName; // of the pick-group detail row being written
    int code = -1, name = -1, groupId = -1, groupName = -1, allowPrice = -1, weight = -1, addDesc = -1,
        status = -1, forSale = -1, pg = -1;
    bool weights = false;
    bool translate = false; // texts from the database go through the character translation
    int columns[13] = {}; // the grid column of each of AvailKeys

    QString fromDB(const QVariant& v) const { return translate ? ::fromDB(v) : text(v); }
};

// --- loading ---------------------------------------------------------------------------

void frmSalesOrders::LoadProductsAvail()
{
    trace(QStringLiteral(": IPA"));
    FlexGrid& fg = *fgProductsAvail;
    if (mintEditMode == 0) {
        mrsFreightCharges = modGetRS::GetRS(QStringLiteral("Freight_Charges"), true);
        mrsFreightCharges->setSort(QStringLiteral("Weight"));
    }
    ado::RecordsetPtr pick = modCacheLookup::Rows(QStringLiteral("Pick_Groups_Detail"));
    pick->setSort(QStringLiteral("Pick_Group_Name, Product_Group_Name"));
    ado::RecordsetPtr products = modCacheLookup::Rows(QStringLiteral("Products"));
    // The lines and the save look products up by code: the index is built
    // with the catalogue, once for the cached rows.
    if (!products->Fields(Code).Properties(QStringLiteral("Optimize")).toBool())
        products->Fields(Code).setProperties(QStringLiteral("Optimize"), true);
    products->setSort(QStringLiteral("Product_Group_Name, Product_Code"));
    if (GetOrderStatus_Original() != 20)
        products->setFilter(QStringLiteral("Status = 1 AND For_Sale = 1"));

    ado::RecordsetPtr prices = modGetRS::GetRS(QStringLiteral("Product_Prices"));
    for (const char* f : {"Product_Code", "Price_Band"})
        if (!prices->Fields(QString::fromLatin1(f)).Properties(QStringLiteral("Optimize")).toBool())
            prices->Fields(QString::fromLatin1(f)).setProperties(QStringLiteral("Optimize"), true);
    const QString band = mrsCustomer && !mrsCustomer->Eof() ? text(mrsCustomer->Fields(QStringLiteral("Price_Band")).Value())
                                                             : QString();
    CatalogueLookups lookups;
    prices->setFilter(modCacheLookup::Criterion(QStringLiteral("Price_Band"), band));
    const int priceCode = prices->Fields().indexOf(QStringLiteral("Product_Code"));
    const int priceValue = prices->Fields().indexOf(QStringLiteral("Sales_Price"));
    lookups.prices.reserve(prices->RecordCount());
    for (prices->MoveFirst(); !prices->Eof(); prices->MoveNext())
        if (QString code = text(prices->Fields(priceCode).Value()); !code.isEmpty())
            lookups.prices.insert(std::move(code), amount(prices->Fields(priceValue).Value()));
    prices->setFilter(0);

    ado::Fields& pf = products->Fields();
    lookups.code = pf.indexOf(Code);
    lookups.name = pf.indexOf(ProductName);
    lookups.groupId = pf.indexOf(QStringLiteral("Product_Group_Id"));
    lookups.groupName = pf.indexOf(QStringLiteral("PRODUCT_GROUP_NAME"));
    lookups.allowPrice = pf.indexOf(QStringLiteral("Allow_Order_Price"));
    lookups.weight = pf.indexOf(QStringLiteral("Unit_Weight"));
    lookups.addDesc = pf.indexOf(AddDesc);
    lookups.status = pf.indexOf(QStringLiteral("Status"));
    lookups.forSale = pf.indexOf(QStringLiteral("For_Sale"));
    lookups.pg = pf.indexOf(QStringLiteral("PG"));
    lookups.weights = modLDX::GetApplicationSetting(QStringLiteral("Product Weight Enabled"));
    const clsCharTranslation* translation = GetSharedCharTranslation();
    lookups.translate = translation && translation->Translates();

    // The product groups of the pick groups, when picking is on.
    const bool picking = modLDX::GetApplicationSetting(QStringLiteral("Picking Enabled"));
    QSet<qlonglong> pickedGroups;
    const int pickGroup = pick->Fields().indexOf(QStringLiteral("Product_Group_Id"));
    if (picking)
        for (pick->MoveFirst(); !pick->Eof(); pick->MoveNext())
            pickedGroups.insert(modDatabase::NullToLong(pick->Fields(pickGroup).Value()));

    // Each product group's texts; the products of the pick groups' product
    // groups, in the order of the sort.
    QHash<qlonglong, std::vector<QVariant>> byGroup;
    const int count = products->RecordCount();
    for (products->MoveFirst(); !products->Eof(); products->MoveNext()) {
        const qlonglong group = whole(products->Fields(lookups.groupId).Value());
        auto it = lookups.groups.find(group);
        if (it == lookups.groups.end()) {
            CatalogueLookups::Group g;
            g.id = QString::number(group);
            g.name = lookups.fromDB(products->Fields(lookups.groupName).Value());
            g.picked = pickedGroups.contains(group);
            if (ado::RecordsetPtr child = lookups.pg >= 0 ? products->Fields(lookups.pg).chapter() : nullptr;
                child && !child->Eof()) {
                g.incVat = flag(child->Fields(QStringLiteral("Prices_Inc_VAT")).Value());
                g.service = flag(child->Fields(QStringLiteral("Service")).Value());
                g.revenue = text(child->Fields(QStringLiteral("Revenue_Account")).Value());
            }
            it = lookups.groups.insert(group, g);
        }
        if (it->picked)
            byGroup[group].push_back(products->Bookmark());
    }

    fg.setRedraw(false);
    if (fg.cols() > 12) {
        fg.setRows(1);
    } else {
        fg.setFixedCols(0);
        fg.setCols(13);
        fg.setRows(1);
        fg.setFixedRows(1);
        for (int c = 0; c < 13; ++c)
            fg.setColKey(c, QString::fromLatin1(AvailKeys[c]));
    }
    fg.setRows(1 + count);
    // A reload finds the columns where the last load's layout moved them.
    for (int c = 0; c < 13; ++c)
        lookups.columns[c] = fg.colIndex(QString::fromLatin1(AvailKeys[c]));
    trace(QStringLiteral(": IPA 2"));

    int row = 1;
    if (picking) {
        const int pickId = pick->Fields().indexOf(QStringLiteral("PICK_GROUP_ID"));
        const int pickName = pick->Fields().indexOf(QStringLiteral("PICK_GROUP_NAME"));
        for (pick->MoveFirst(); !pick->Eof(); pick->MoveNext()) {
            const auto it = byGroup.constFind(modDatabase::NullToLong(pick->Fields(pickGroup).Value()));
            if (it == byGroup.constEnd())
                continue;
            lookups.pickId = lookups.fromDB(pick->Fields(pickId).Value());
            lookups.pickName = lookups.fromDB(pick->Fields(pickName).Value());
            // Within the group by product code.
            std::vector<std::pair<QString, QVariant>> members;
            for (const QVariant& bm : *it) {
                products->setBookmark(bm);
                members.emplace_back(text(products->Fields(lookups.code).Value()), bm);
            }
            std::stable_sort(members.begin(), members.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            for (const auto& m : members) {
                products->setBookmark(m.second);
                WriteProductsAvailRow(row++, *products, lookups, pick.get());
            }
        }
    }
    for (products->MoveFirst(); !products->Eof(); products->MoveNext()) {
        const auto group = lookups.groups.constFind(whole(products->Fields(lookups.groupId).Value()));
        if (group != lookups.groups.constEnd() && group->picked)
            continue;
        WriteProductsAvailRow(row++, *products, lookups, nullptr);
    }
    if (row < fg.rows())
        fg.setRows(row);
    trace(QStringLiteral(": IPA 3"));

    const int descCol = fg.colIndex(AddDesc);
    bool descShown = false;
    for (int r = 1; r < fg.rows() && !descShown; ++r)
        descShown = !fg.textMatrix(r, descCol).trimmed().isEmpty();

    modFlexGridUtil::SetFGColumns(fg, PickGroupName + u';' + GroupName + u';' + Code + u';' + ProductName + u';' + Price + u';'
                                          + AddDesc);
    modFlexGridUtil::SetFGColumnCaptions(
        fg, QStringList{lgs(QStringLiteral("LitPickGroup"), QStringLiteral("Pick Group")),
                        lgs(QStringLiteral("LitProductGroup"), QStringLiteral("Product Group")),
                        lgs(QStringLiteral("LitProductCodeShort"), QStringLiteral("Product")),
                        lgs(QStringLiteral("LitProductName"), QStringLiteral("Product Name")),
                        lgs(QStringLiteral("LitPrice"), QStringLiteral("Price")),
                        lgs(QStringLiteral("Prod0015"), QStringLiteral("Additional Information"))}
                .join(u';'));
    fg.setBackColorFrozen(colour(modGraphics::GetColourGreen()));
    fg.setBackColorAlternate(colour(modGraphics::ColourLightYellow()));
    const int pickCol = fg.colIndex(PickGroupName);
    if (!modLDX::GetApplicationSetting(QStringLiteral("Picking Enabled"))) {
        fg.setColHidden(pickCol, true);
        fg.setFrozenCols(2);
    } else {
        fg.setColHidden(pickCol, false);
        fg.setColAlignment(pickCol, FlexGrid::AlignLeftCenter);
        fg.setFrozenCols(3);
    }
    for (const QString& k : {GroupName, Code, ProductName})
        fg.setColAlignment(fg.colIndex(k), FlexGrid::AlignLeftCenter);
    fg.setColAlignment(fg.colIndex(Price), FlexGrid::AlignRightCenter);
    fg.setColFormat(fg.colIndex(Price), QStringLiteral(",0.00"));
    fg.autoSize(0, fg.cols() - 1);

    const int desc = fg.colIndex(AddDesc);
    if (descShown) {
        fg.setColHidden(desc, false);
        fg.setColAlignment(desc, FlexGrid::AlignLeftCenter);
        fg.setColWidth(desc, std::min(fg.colWidth(desc), px(2700)));
        const int group = fg.colIndex(GroupName), name = fg.colIndex(ProductName);
        const QFontMetrics fm = fg.fontMetrics();
        const int groupMin = fm.horizontalAdvance(fg.textMatrix(0, group)) + 8;
        const int nameMin = fm.horizontalAdvance(fg.textMatrix(0, name)) + 8;
        const int extra = px(modAppPublic::GetVScrollWidth() + 2 * modAppPublic::GetEdgeWidth());
        while (fg.width() <= fg.colLeft(desc) + fg.colWidth(desc) + extra
               && (fg.colWidth(group) > groupMin || fg.colWidth(name) > nameMin)) {
            fg.setColWidth(group, std::max(groupMin, fg.colWidth(group) - px(30)));
            fg.setColWidth(name, std::max(nameMin, fg.colWidth(name) - px(30)));
        }
    } else {
        fg.setColHidden(desc, true);
    }
    fg.setRedraw(true);

    QString sortBy = GetProductsSortBy();
    if (sortBy.isEmpty()) {
        sortBy = Code;
        SaveProductsSortBy(sortBy);
    }
    fg.setColSort(fg.colIndex(PickGroupName), FlexGrid::SortGenericAscending);
    fg.setColSort(fg.colIndex(GroupName), FlexGrid::SortGenericAscending);
    SortProductsAvail(sortBy);
    mlngAvailRow = -1;
    trace(QStringLiteral(": IPA 4"));
}

void frmSalesOrders::WriteProductsAvailRow(int Row, ado::Recordset& Products, const CatalogueLookups& Lookups,
                                           ado::Recordset* PickGroup)
{
    static const QString noPickGroup = QStringLiteral("-1");
    FlexGrid& fg = *fgProductsAvail;
    const QString code = text(Products.Fields(Lookups.code).Value());
    static const CatalogueLookups::Group noGroup;
    const auto group = Lookups.groups.constFind(whole(Products.Fields(Lookups.groupId).Value()));
    const CatalogueLookups::Group& g = group == Lookups.groups.constEnd() ? noGroup : *group;
    QString weight;
    if (Lookups.weights) {
        const QVariant w = Products.Fields(Lookups.weight).Value();
        const Money m = w.isNull() ? Money() : Money::fromVariant(w);
        if (!m.isZero())
            weight = m.toPlainString();
    }
    const QString cells[13] = {
        PickGroup ? Lookups.pickId : noPickGroup,
        PickGroup ? Lookups.pickName : QString(),
        g.id,
        g.name,
        Lookups.translate ? modCacheLookup::ReadTranslated(code) : code,
        Lookups.fromDB(Products.Fields(Lookups.name).Value()),
        Lookups.prices.value(code),
        g.incVat,
        g.service,
        g.revenue,
        flag(Products.Fields(Lookups.allowPrice).Value()),
        weight,
        Lookups.fromDB(Products.Fields(Lookups.addDesc).Value()),
    };
    for (int c = 0; c < 13; ++c)
        fg.setTextMatrix(Row, Lookups.columns[c], cells[c]);
    const bool hidden = whole(Products.Fields(Lookups.forSale).Value()) != 1
                        || whole(Products.Fields(Lookups.status).Value()) != 1;
    fg.setRowHidden(Row, hidden);
}

// --- sorting -------------------------------------------------------------------------------

void frmSalesOrders::SortProductsAvail(const QString& Key)
{
    FlexGrid& fg = *fgProductsAvail;
    if (fg.rows() <= 1)
        return;
    std::vector<int> columns;
    for (const QString& k : modSalesLines::CatalogueSortKeys(Key)) {
        const int c = fg.colIndex(k);
        if (c < 0)
            throw LdxError(LdxError::InvalidArgument, QStringLiteral("frmSalesOrders.SortProductsAvail"),
                           QStringLiteral("Invalid column key: ") + k);
        if (k == Key)
            fg.setColSort(c, FlexGrid::SortGenericAscending);
        columns.push_back(c);
    }
    fg.sort(FlexGrid::SortGenericAscending, columns);
}

QString frmSalesOrders::GetProductsSortBy()
{
    modRegFunctions::RegKey key;
    if (modRegFunctions::OpenRegKey(Registry::Root::CurrentUser, modAppPublic::ProgramKey(modAppPublic::ProgramTitle()),
                                    modRegFunctions::KEY_READ, key)
        != 0)
        return QString();
    return modRegFunctions::ReadRegString(key, QStringLiteral("Products Sort By"));
}

void frmSalesOrders::SaveProductsSortBy(const QString& Key)
{
    modRegFunctions::RegKey key;
    modRegFunctions::OpenOrCreateRegKey(Registry::Root::CurrentUser, modAppPublic::ProgramKey(modAppPublic::ProgramTitle()),
                                        modRegFunctions::KEY_ALL_ACCESS_USED, key);
    modRegFunctions::SetRegString(key, QStringLiteral("Products Sort By"), Key);
}

void frmSalesOrders::fgProductsAvail_AfterSort(int Col)
{
    guarded(QStringLiteral("fgProductsAvail_AfterSort"), [&] {
        FlexGrid& fg = *fgProductsAvail;
        const QString key = Col >= 0 && Col < fg.cols() ? fg.colKey(Col) : QString();
        if (key != Code && key != ProductName)
            return;
        SortProductsAvail(key);
        mstrProductsSortBy = key;
        if (fg.rows() <= 1)
            return;
        fg.setCell(FlexGrid::CellBackColor, 1, 0, fg.rows() - 1, fg.cols() - 1, QVariant::fromValue(QColor()));
        fg.setCell(FlexGrid::CellBackColor, 1, 0, 1, fg.cols() - 1,
                   QVariant::fromValue(tint()));
        mlngAvailRow = 1;
    });
}

// --- current row, search and typing --------------------------------------------------------------

void frmSalesOrders::fgProductsAvail_RowChange(int OldRow, int NewRow)
{
    FlexGrid& fg = *fgProductsAvail;
    if (fg.rows() <= 1 || OldRow == NewRow)
        return;
    const int old = mlngAvailRow >= 1 ? mlngAvailRow : OldRow;
    if (old >= 1 && old < fg.rows() && old != NewRow)
        fg.setCell(FlexGrid::CellBackColor, old, 0, old, fg.cols() - 1, QVariant::fromValue(QColor()));
    mlngAvailRow = NewRow;
    if (NewRow < 1)
        return;
    fg.setCell(FlexGrid::CellBackColor, NewRow, 0, NewRow, fg.cols() - 1,
               QVariant::fromValue(tint()));
    const QString code = fg.textMatrix(NewRow, fg.colIndex(Code));
    if (!code.isEmpty())
        SelectOrderedLine(code);
}

void frmSalesOrders::zqtxtProduct_Change()
{
    guarded(QStringLiteral("zqtxtProduct_Change"), [this] {
        const QString find = zqtxtProduct->Text();
        if (find.isEmpty())
            return;
        FlexGrid& fg = (mintEditMode == 1 || mblnExternalOrder) ? *fgProductsOrdered : *fgProductsAvail;
        const int codeCol = fg.colIndex(Code), nameCol = fg.colIndex(ProductName);
        if (codeCol < 0 || nameCol < 0)
            return;
        // The lines grid's last row is its filler row.
        const int end = &fg == fgProductsOrdered ? fillerRow() : fg.rows();
        const int found = modSalesLines::FindProduct(
            1, end, find, [&](int r) { return fg.textMatrix(r, codeCol); }, [&](int r) { return fg.textMatrix(r, nameCol); });
        if (found < 0) {
            fg.selectionModel()->clearCurrentIndex();
            return;
        }
        fg.setRow(found);
        if (!fg.rowIsVisible(found))
            fg.showCell(found, codeCol);
    });
}

void frmSalesOrders::fgProductsAvail_KeyPress(int& KeyAscii)
{
    guarded(QStringLiteral("fgProductsAvail_KeyPress"), [&] {
        if (KeyAscii == 13) {
            KeyAscii = 0;
            if (cmdAddToOrder->isVisible() && cmdAddToOrder->isEnabled())
                cmdAddToOrder->click();
            return;
        }
        if (KeyAscii == 27 || KeyAscii == 8)
            return;
        const QChar typed(KeyAscii);
        KeyAscii = 0;
        zqtxtProduct->setFocus();
        zqtxtProduct->setText(QString(typed));
        zqtxtProduct->setSelStart(1);
    });
}

void frmSalesOrders::fgProductsAvail_DblClick()
{
    const int r = fgProductsAvail->mouseRow();
    if (r < 1)
        return;
    AddProductToOrder(fgProductsAvail->textMatrix(r, fgProductsAvail->colIndex(Code)));
}

void frmSalesOrders::fgProductsAvail_BeforeScrollTip(int Row)
{
    FlexGrid& fg = *fgProductsAvail;
    if (Row < 1 || Row >= fg.rows())
        return;
    QStringList parts;
    const int codeCol = fg.colIndex(Code);
    for (int c = 0; c <= codeCol; ++c)
        if (!fg.colHidden(c))
            parts << fg.textMatrix(Row, c);
    fg.setScrollTipText(parts.join(QStringLiteral(" - ")));
}

void frmSalesOrders::wireProductsPage()
{
    FlexGrid* fg = fgProductsAvail;
    fg->setExplorerBarSort(true);
    fg->setScrollTips(true);
    fg->setSelectionSetting(FlexGrid::SelectionByRow);
    fg->setBackColorSel(tint());
    connect(fg, &FlexGrid::beforeSort, this, [this](int col, int& order) {
        order = 0; // the window sorts itself
        fgProductsAvail_AfterSort(col);
    });
    connect(fg, &FlexGrid::afterRowColChange, this, [this](int oldRow, int, int newRow, int) {
        guarded(QStringLiteral("fgProductsAvail_RowColChange"), [&] { fgProductsAvail_RowChange(oldRow, newRow); });
    });
    connect(fg, &FlexGrid::keyPress, this, [this](int& k) { fgProductsAvail_KeyPress(k); });
    connect(fg, &FlexGrid::dblClick, this, [this] { guarded(QStringLiteral("fgProductsAvail_DblClick"), [this] { fgProductsAvail_DblClick(); }); });
    connect(fg, &FlexGrid::mouseMoved, this, [this](int, int, int, int) { modFlexGridUtil::SetFGToolTip(*this, *fgProductsAvail); });
    connect(fg, &FlexGrid::beforeScrollTip, this, [this](int row) { fgProductsAvail_BeforeScrollTip(row); });
    // Texts only change on a server with another character set: without one
    // the grids need no data filter. An unchanged value keeps the column's format.
    if (const clsCharTranslation* t = GetSharedCharTranslation(); t && t->Translates())
        for (FlexGrid* g : {fgProductsAvail, fgProductsOrdered, fgOrderStatus})
            connect(g, &FlexGrid::filterData, this, [](int, int, QString& value, int direction, bool& changed) {
                if (const clsCharTranslation* t = GetSharedCharTranslation()) {
                    const QString translated = t->CharTranslateStr(value, direction == FlexGrid::ToData);
                    if (translated != value) {
                        value = translated;
                        changed = true;
                    }
                }
            });
    connect(zqtxtProduct, &ZqText::Change, this, [this] { zqtxtProduct_Change(); });
    connect(cmdAddToOrder, &QPushButton::clicked, this, [this] { cmdAddToOrder_Click(); });
    wireLinesGrid();
}
