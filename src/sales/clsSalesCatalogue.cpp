// The product catalogue of a sales order delivery.

#include "sales/clsSalesCatalogue.h"
#include "sales/frmSalesOrdersCommon.h"
#include "sales/modSalesLines.h"

#include "controls/widgets/Twips.h"
#include "core/modAppPublic.h"
#include "core/modCacheLookup.h"
#include "core/modDatabase.h"
#include "core/modFlexGridUtil.h"
#include "core/modGetRS.h"
#include "core/modGraphics.h"
#include "core/modLDXSettings.h"
#include "core/modRegFunctions.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/RecordsetRows.h"
#include "platform/base/LdxError.h"
#include "platform/grid/FlexGrid.h"
#include "services/clsCharTranslation.h"
#include "services/clsLanguage.h"
#include "services/modSharedInstances.h"

#include <QHash>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

using namespace salesform;

namespace {

using salesform::text;

const QString PickGroupName = QStringLiteral("Pick_Group_Name");
const QString Price = QStringLiteral("Sales_Price");

const char* const AvailKeys[13] = {"Pick_Group_Id", "Pick_Group_Name", "Product_Group_Id", "Product_Group_Name",
                                   "Product_Code", "Product_Name", "Sales_Price", "Prices_Inc_VAT", "Is_Service",
                                   "Revenue_Account", "Allow_Order_Price", "Unit_Weight", "Product_Add_Desc"};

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
QString priceText(const QVariant& v) { return v.isNull() ? QString() : Money::fromVariant(v).toPlainString(); }
QString catalogueFromDB(const QVariant& v) { return modCacheLookup::ReadTranslated(text(v)); }
// A stored cell as text (empty when null), a text column's without a QVariant.
QString text(const ado::RecordsetRows& rows, uint32_t row, int col)
{
    if (std::optional<QString> t = rows.text(row, col))
        return *std::move(t);
    return text(rows.value(row, col));
}

// The price texts of a band for the rows of the products' store, by row:
// the price of the band's row in the prices recordset with the product's
// code (empty without one, or when its price is null). The rows of
// `first` are made first, in its order (see productTexts).
using PriceTexts = std::vector<QString>;
std::shared_ptr<const PriceTexts> bandPrices(ado::Recordset& prices, const ado::Recordset& products, int codeField,
                                             const QString& band, const std::vector<uint32_t>& first)
{
    static modCacheLookup::KeptForRows<PriceTexts> kept;
    const ado::RecordsetRows productRows(products);
    return kept.get({ado::RecordsetRows(prices).version(), productRows.version()}, band, [&] {
        // The caller's clone: its filter is its own.
        prices.setFilter(modCacheLookup::Criterion(QStringLiteral("Price_Band"), band));
        QHash<QString, QVariant> byCode;
        byCode.reserve(prices.RecordCount());
        ado::Field& code = prices.Fields(QStringLiteral("Product_Code"));
        ado::Field& price = prices.Fields(QStringLiteral("Sales_Price"));
        for (prices.MoveFirst(); !prices.Eof(); prices.MoveNext())
            if (QString c = text(code.Value()); !c.isEmpty())
                byCode.insert(std::move(c), price.Value());
        PriceTexts texts(productRows.rowCount());
        std::vector<char> done(productRows.rowCount(), 0);
        const auto make = [&](uint32_t row) {
            if (done[row] || productRows.isGone(row))
                return;
            done[row] = 1;
            texts[row] = priceText(byCode.value(text(productRows, row, codeField)));
        };
        for (const uint32_t row : first)
            make(row);
        for (uint32_t row = 0; row < productRows.rowCount(); ++row)
            make(row);
        return texts;
    });
}

// The code, name and additional description of the rows of the products'
// store, as the catalogue shows them. Translated texts (the translation
// may change its tables) are read for each load; the others are kept.
// The rows of `first` are read first, in its order: texts read one after
// another lie together in memory, as the catalogue reads them.
struct ProductTexts {
    std::vector<QString> code, name, desc;
    bool operator==(const ProductTexts&) const = default;
};
std::shared_ptr<const ProductTexts> productTexts(const ado::Recordset& products, int code, int name, int desc,
                                                 const clsCharTranslation* translation,
                                                 const std::vector<uint32_t>& first)
{
    static modCacheLookup::KeptForRows<ProductTexts> kept;
    const bool translate = translation && translation->Translates();
    const ado::RecordsetRows rows(products);
    const auto make = [&] {
        const auto read = [&](uint32_t row, int col) {
            const QString t = text(rows, row, col);
            return translate ? translation->CharTranslateStr(t, false) : t;
        };
        ProductTexts texts;
        for (auto* v : {&texts.code, &texts.name, &texts.desc})
            v->resize(rows.rowCount());
        std::vector<char> done(rows.rowCount(), 0);
        const auto readRow = [&](uint32_t row) {
            if (done[row] || rows.isGone(row))
                return;
            done[row] = 1;
            texts.code[row] = read(row, code);
            texts.name[row] = read(row, name);
            texts.desc[row] = read(row, desc);
        };
        for (const uint32_t row : first)
            readRow(row);
        for (uint32_t row = 0; row < rows.rowCount(); ++row)
            readRow(row);
        return texts;
    };
    if (translate)
        return std::make_shared<const ProductTexts>(make());
    return kept.get({rows.version()}, QString(), make);
}

// The cells of the catalogue row of each product to list (by row of the
// products' store; no cells for the others), whether the row is hidden,
// and whether some listed product has an additional description.
struct CatalogueRows {
    std::vector<QStringList> cells;
    std::vector<char> hidden;
    bool descShown = false;
    bool operator==(const CatalogueRows&) const = default;
};

} // namespace

// What a load reads once: the band's prices by product, the texts of
// each product group (from the products' child PG), the rows' cells (kept
// with the cached rows, so that the grid's rows share their texts), the
// pick group being written, and the field positions.
struct clsSalesCatalogue::Lookups {
    std::shared_ptr<const std::vector<QString>> prices; // by row of the products' store
    std::shared_ptr<const ProductTexts> stored;         // the same: code, name, description
    struct Group {
        qlonglong number = 0;
        QString id, name, incVat, service, revenue;
        bool picked = false;
        QString pickId, pickName; // of the group's first pick-group detail row
    };
    std::vector<Group> groups;
    std::vector<int> groupOf; // by row of the products' store: its index in groups, -1 when not listed
    std::shared_ptr<const CatalogueRows> rows;
    std::vector<char> written; // by row of the products' store
    QString pickId, pickName; // of the pick-group detail row being written
    int code = -1, name = -1, groupId = -1, allowPrice = -1, weight = -1, addDesc = -1, status = -1, forSale = -1;
    bool weights = false;
    bool translate = false; // texts from the database go through the character translation
    bool everyProduct = false; // inactive and not-for-sale products are listed (hidden)
    int columns[13] = {};   // the grid column of each of AvailKeys

    QString fromDB(const QVariant& v) const { return translate ? catalogueFromDB(v) : text(v); }
    // The cells of the listed products (made in their order), as their rows show them.
    CatalogueRows makeRows(const ado::RecordsetRows& products, const std::vector<uint32_t>& listed) const;
};

CatalogueRows clsSalesCatalogue::Lookups::makeRows(const ado::RecordsetRows& products,
                                                         const std::vector<uint32_t>& listed) const
{
    static const QString noPickGroup = QStringLiteral("-1");
    CatalogueRows made;
    made.cells.resize(products.rowCount());
    made.hidden.resize(products.rowCount());
    for (const uint32_t row : listed) {
        const Group& g = groups[size_t(groupOf[row])];
        QStringList cells(13);
        const auto put = [&](int key, const QString& value) { cells[columns[key]] = value; };
        put(0, g.picked ? g.pickId : noPickGroup);
        if (g.picked)
            put(1, g.pickName);
        put(2, g.id);
        put(3, g.name);
        put(4, stored->code[row]);
        put(5, stored->name[row]);
        if (row < prices->size())
            put(6, (*prices)[row]);
        put(7, g.incVat);
        put(8, g.service);
        put(9, g.revenue);
        put(10, flag(products.value(row, allowPrice)));
        if (weights) {
            const QVariant w = products.value(row, weight);
            if (const Money m = w.isNull() ? Money() : Money::fromVariant(w); !m.isZero())
                put(11, m.toPlainString());
        }
        if (const QString& desc = stored->desc[row]; !desc.isEmpty()) {
            made.descShown = made.descShown || !desc.trimmed().isEmpty();
            put(12, desc);
        }
        made.cells[row] = std::move(cells);
        if (everyProduct)
            made.hidden[row] = whole(products.value(row, forSale)) != 1 || whole(products.value(row, status)) != 1;
    }
    return made;
}

clsSalesCatalogue::clsSalesCatalogue(Trace TraceLine) : m_trace(std::move(TraceLine)) {}

// --- loading ---------------------------------------------------------------------------

void clsSalesCatalogue::load(const QString& band, bool everyProduct)
{
    FlexGrid& fg = *m_grid;
    ado::RecordsetPtr pick = modCacheLookup::Rows(QStringLiteral("Pick_Groups_Detail"));
    pick->setSort(QStringLiteral("Pick_Group_Name, Product_Group_Name"));
    ado::RecordsetPtr products = modCacheLookup::Rows(QStringLiteral("Products"));
    // The lines and the save look products up by code: the index is built
    // with the catalogue, once for the cached rows.
    if (!products->Fields(Code).Properties(QStringLiteral("Optimize")).toBool())
        products->Fields(Code).setProperties(QStringLiteral("Optimize"), true);
    products->setSort(QStringLiteral("Product_Group_Name, Product_Code"));
    if (!everyProduct)
        products->setFilter(QStringLiteral("Status = 1 AND For_Sale = 1"));

    ado::RecordsetPtr prices = modGetRS::GetRS(QStringLiteral("Product_Prices"));
    for (const char* f : {"Product_Code", "Price_Band"})
        if (!prices->Fields(QString::fromLatin1(f)).Properties(QStringLiteral("Optimize")).toBool())
            prices->Fields(QString::fromLatin1(f)).setProperties(QStringLiteral("Optimize"), true);
    Lookups lookups;
    lookups.everyProduct = everyProduct;
    ado::Fields& pf = products->Fields();
    lookups.code = pf.indexOf(Code);
    lookups.name = pf.indexOf(ProductName);
    lookups.groupId = pf.indexOf(QStringLiteral("Product_Group_Id"));
    lookups.allowPrice = pf.indexOf(QStringLiteral("Allow_Order_Price"));
    lookups.weight = pf.indexOf(QStringLiteral("Unit_Weight"));
    lookups.addDesc = pf.indexOf(AddDesc);
    lookups.status = pf.indexOf(QStringLiteral("Status"));
    lookups.forSale = pf.indexOf(QStringLiteral("For_Sale"));
    ado::Field& groupName = pf.Item(QStringLiteral("PRODUCT_GROUP_NAME"));
    ado::Field* pg = pf.indexOf(QStringLiteral("PG")) >= 0 ? &pf.Item(QStringLiteral("PG")) : nullptr;
    lookups.weights = modLDX::GetApplicationSetting(QStringLiteral("Product Weight Enabled"));
    const clsCharTranslation* translation = GetSharedCharTranslation();
    lookups.translate = translation && translation->Translates();

    // The product groups of the pick groups, when picking is on, with the
    // texts of each one's first pick-group detail row.
    const bool picking = modLDX::GetApplicationSetting(QStringLiteral("Picking Enabled"));
    QHash<qlonglong, std::pair<QString, QString>> pickedGroups;
    ado::Field& pickGroup = pick->Fields(QStringLiteral("Product_Group_Id"));
    ado::Field& pickId = pick->Fields(QStringLiteral("PICK_GROUP_ID"));
    ado::Field& pickName = pick->Fields(QStringLiteral("PICK_GROUP_NAME"));
    if (picking)
        for (pick->MoveFirst(); !pick->Eof(); pick->MoveNext())
            if (const qlonglong g = modDatabase::NullToLong(pickGroup.Value()); !pickedGroups.contains(g))
                pickedGroups.insert(g, {lookups.fromDB(pickId.Value()), lookups.fromDB(pickName.Value())});

    const int count = products->RecordCount();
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
    m_trace(QStringLiteral(": IPA 2"));

    // The products to list: their rows in the store, in the products' order.
    const ado::RecordsetRows store(*products);
    const std::vector<uint32_t> listed = store.viewRows();
    std::vector<int> positionOf(store.rowCount(), 0);
    for (size_t i = 0; i < listed.size(); ++i)
        positionOf[listed[i]] = int(i) + 1;
    // Each listed product's group, with the group's texts from its first product.
    QHash<qlonglong, int> groupIndex;
    lookups.groupOf.assign(store.rowCount(), -1);
    for (uint32_t r = 0; r < store.rowCount(); ++r) {
        if (positionOf[r] == 0)
            continue;
        const qlonglong group = whole(store.value(r, lookups.groupId));
        auto it = groupIndex.constFind(group);
        if (it == groupIndex.constEnd()) {
            products->setAbsolutePosition(positionOf[r]);
            Lookups::Group g;
            g.number = group;
            g.id = QString::number(group);
            g.name = lookups.fromDB(groupName.Value());
            if (const auto p = pickedGroups.constFind(group); p != pickedGroups.constEnd()) {
                g.picked = true;
                std::tie(g.pickId, g.pickName) = *p;
            }
            if (ado::RecordsetPtr child = pg ? pg->chapter() : nullptr; child && !child->Eof()) {
                g.incVat = flag(child->Fields(QStringLiteral("Prices_Inc_VAT")).Value());
                g.service = flag(child->Fields(QStringLiteral("Service")).Value());
                g.revenue = text(child->Fields(QStringLiteral("Revenue_Account")).Value());
            }
            it = groupIndex.insert(group, int(lookups.groups.size()));
            lookups.groups.push_back(std::move(g));
        }
        lookups.groupOf[r] = *it;
    }
    lookups.prices = bandPrices(*prices, *products, lookups.code, band, listed);
    lookups.stored = productTexts(*products, lookups.code, lookups.name, lookups.addDesc, translation, listed);
    // The rows' cells, kept while the rows they come from stay unchanged
    // (the translation may change its tables: its texts are made each time).
    if (lookups.translate) {
        lookups.rows = std::make_shared<const CatalogueRows>(lookups.makeRows(store, listed));
    } else {
        static modCacheLookup::KeptForRows<CatalogueRows> kept;
        modCacheLookup::KeptForRows<CatalogueRows>::Versions stores{
            store.version(), ado::RecordsetRows(*prices).version(), ado::RecordsetRows(*pick).version()};
        if (const auto groups = store.chapterRowsVersion(pf.indexOf(QStringLiteral("PG"))))
            stores.push_back(*groups);
        QString key = band;
        for (const int c : lookups.columns)
            key += QLatin1Char(' ') + QString::number(c);
        key += QLatin1String(lookups.weights ? " w" : "") + QLatin1String(picking ? " p" : "")
               + QLatin1String(everyProduct ? " e" : "");
        lookups.rows = kept.get(stores, key, [&] { return lookups.makeRows(store, listed); });
    }
    lookups.written.assign(store.rowCount(), 0);
    // The positions of the pick groups' products by product group, in the
    // products' order (by product code within a group).
    QHash<qlonglong, std::vector<int>> byGroup;
    for (size_t i = 0; i < listed.size(); ++i)
        if (const Lookups::Group& g = lookups.groups[size_t(lookups.groupOf[listed[i]])]; g.picked)
            byGroup[g.number].push_back(int(i) + 1);

    int row = 1;
    if (picking) {
        for (pick->MoveFirst(); !pick->Eof(); pick->MoveNext()) {
            const auto it = byGroup.constFind(modDatabase::NullToLong(pickGroup.Value()));
            if (it == byGroup.constEnd())
                continue;
            lookups.pickId = lookups.fromDB(pickId.Value());
            lookups.pickName = lookups.fromDB(pickName.Value());
            for (const int p : *it) {
                products->setAbsolutePosition(p);
                writeRow(row++, *products, lookups, pick.get());
            }
        }
    }
    for (size_t i = 0; i < listed.size(); ++i) {
        if (lookups.groups[size_t(lookups.groupOf[listed[i]])].picked)
            continue;
        products->setAbsolutePosition(int(i) + 1);
        writeRow(row++, *products, lookups, nullptr);
    }
    if (row < fg.rows())
        fg.setRows(row);
    m_trace(QStringLiteral(": IPA 3"));

    modFlexGridUtil::SetFGColumns(fg, PickGroupName + u';' + GroupName + u';' + Code + u';' + ProductName + u';' + Price + u';'
                                          + AddDesc);
    modFlexGridUtil::SetFGColumnCaptions(
        fg, QStringList{GetLanguageString(QStringLiteral("LitPickGroup"), QStringLiteral("Pick Group")),
                        GetLanguageString(QStringLiteral("LitProductGroup"), QStringLiteral("Product Group")),
                        GetLanguageString(QStringLiteral("LitProductCodeShort"), QStringLiteral("Product")),
                        GetLanguageString(QStringLiteral("LitProductName"), QStringLiteral("Product Name")),
                        GetLanguageString(QStringLiteral("LitPrice"), QStringLiteral("Price")),
                        GetLanguageString(QStringLiteral("Prod0015"), QStringLiteral("Additional Information"))}
                .join(u';'));
    fg.setBackColorFrozen(colour(modGraphics::GetColourGreen()));
    fg.setBackColorAlternate(colour(modGraphics::ColourLightYellow()));
    const int pickCol = fg.colIndex(PickGroupName);
    if (!picking) {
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
    if (lookups.rows->descShown) {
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

    QString sortBy = storedSortBy();
    if (sortBy.isEmpty()) {
        sortBy = Code;
        storeSortBy(sortBy);
    }
    fg.setColSort(fg.colIndex(PickGroupName), FlexGrid::SortGenericAscending);
    fg.setColSort(fg.colIndex(GroupName), FlexGrid::SortGenericAscending);
    sort(sortBy);
    m_currentRow = -1;
    m_trace(QStringLiteral(": IPA 4"));
}

void clsSalesCatalogue::writeRow(int Row, ado::Recordset& Products, Lookups& Lookups, ado::Recordset* PickGroup)
{
    static const QString noPickGroup = QStringLiteral("-1");
    const uint32_t product = ado::RecordsetRows(Products).currentRow().value_or(~uint32_t(0));
    if (product >= Lookups.written.size() || Lookups.written[product] || Lookups.rows->cells[product].size() != 13)
        throw LdxError(LdxError::InvalidArgument, QStringLiteral("frmSalesOrders.WriteProductsAvailRow"),
                       QStringLiteral("The product is not one to list, or its row is written already."));
    Lookups.written[product] = 1;
    // The row shares the kept cells, which hold the pick group of the
    // product's group (its first pick-group detail row); the cells of
    // another one are set where they differ.
    QStringList cells = Lookups.rows->cells[product];
    const Lookups::Group& g = Lookups.groups[size_t(Lookups.groupOf[product])];
    if (PickGroup ? !g.picked || g.pickId != Lookups.pickId || g.pickName != Lookups.pickName : g.picked) {
        const auto set = [&](int key, const QString& value) {
            if (cells.at(Lookups.columns[key]) != value)
                cells[Lookups.columns[key]] = value;
        };
        set(0, PickGroup ? Lookups.pickId : noPickGroup);
        set(1, PickGroup ? Lookups.pickName : QString());
    }
    FlexGrid& fg = *m_grid;
    fg.setRowTexts(Row, std::move(cells));
    const bool hidden = Lookups.rows->hidden[product];
    if (hidden || fg.rowHidden(Row))
        fg.setRowHidden(Row, hidden);
}

// --- sorting -------------------------------------------------------------------------------

void clsSalesCatalogue::sort(const QString& Key)
{
    FlexGrid& fg = *m_grid;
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

QString clsSalesCatalogue::storedSortBy()
{
    modRegFunctions::RegKey key;
    if (modRegFunctions::OpenRegKey(Registry::Root::CurrentUser, modAppPublic::ProgramKey(modAppPublic::ProgramTitle()),
                                    modRegFunctions::KEY_READ, key)
        != 0)
        return QString();
    return modRegFunctions::ReadRegString(key, QStringLiteral("Products Sort By"));
}

void clsSalesCatalogue::storeSortBy(const QString& Key)
{
    modRegFunctions::RegKey key;
    modRegFunctions::OpenOrCreateRegKey(Registry::Root::CurrentUser, modAppPublic::ProgramKey(modAppPublic::ProgramTitle()),
                                        modRegFunctions::KEY_ALL_ACCESS_USED, key);
    modRegFunctions::SetRegString(key, QStringLiteral("Products Sort By"), Key);
}

bool clsSalesCatalogue::sortByColumn(int Col)
{
    FlexGrid& fg = *m_grid;
    const QString key = Col >= 0 && Col < fg.cols() ? fg.colKey(Col) : QString();
    if (key != Code && key != ProductName)
        return false;
    sort(key);
    m_sortBy = key;
    if (fg.rows() <= 1)
        return true;
    fg.setCell(FlexGrid::CellBackColor, 1, 0, fg.rows() - 1, fg.cols() - 1, QVariant::fromValue(QColor()));
    fg.setCell(FlexGrid::CellBackColor, 1, 0, 1, fg.cols() - 1, QVariant::fromValue(tint()));
    m_currentRow = 1;
    return true;
}

// --- current row -----------------------------------------------------------------------------------

QString clsSalesCatalogue::rowChange(int OldRow, int NewRow)
{
    FlexGrid& fg = *m_grid;
    if (fg.rows() <= 1 || OldRow == NewRow)
        return QString();
    const int old = m_currentRow >= 1 ? m_currentRow : OldRow;
    if (old >= 1 && old < fg.rows() && old != NewRow)
        fg.setCell(FlexGrid::CellBackColor, old, 0, old, fg.cols() - 1, QVariant::fromValue(QColor()));
    m_currentRow = NewRow;
    if (NewRow < 1)
        return QString();
    fg.setCell(FlexGrid::CellBackColor, NewRow, 0, NewRow, fg.cols() - 1, QVariant::fromValue(tint()));
    return fg.textMatrix(NewRow, fg.colIndex(Code));
}

QString clsSalesCatalogue::scrollTip(int Row) const
{
    const FlexGrid& fg = *m_grid;
    if (Row < 1 || Row >= fg.rows())
        return QString();
    QStringList parts;
    const int codeCol = fg.colIndex(Code);
    for (int c = 0; c <= codeCol; ++c)
        if (!fg.colHidden(c))
            parts << fg.textMatrix(Row, c);
    return parts.join(QStringLiteral(" - "));
}
