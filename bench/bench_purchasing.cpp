// The purchasing masters side by side with bare Qt, each pair of sides in
// turns within one run (sideBySide), on a generated company of 500 buyers,
// 2,000 suppliers and 10,000 contacts:
//   - Our Buyers refilled as a registration calls it back (its cache key
//     read again, then PopulateBuyers, painted) against a QTableView of the
//     window's size on a QSqlQueryModel of the key's SQL (all rows fetched,
//     painted);
//   - the Suppliers window showing a supplier and its contacts page (the
//     account record, the own row, the contacts filtered in memory and the
//     grid painted) against the raw statements (the account with its
//     extension records, the own row, the supplier's contacts by index),
//     the account's and the own row's values put into two bare address
//     pages (an address box and six line edits each, hidden when the grid
//     is painted, as the window's pages are) and a bare QTableView of the
//     contacts of the grid's size, painted.
// On SQLite and on PostgreSQL. And a quantity typed on line 100 of a new
// purchase order of 200 lines and taken with Enter (the cell's checks, the
// recalculation of the totals and the repaint of what changed) against the
// same arithmetic over an array of Money and a bare QStandardItemModel
// whose view shows the two changed cells repainted and its current cell
// moved on to the price, with the three totals in plain line edits. And the
// purchase order window's supplier page on both back ends:
//   - the supplier list refilled (PopulateSuppliers, its cache key read
//     again) and the contact list of every supplier (the contacts' key read
//     again, PopulateContacts) against the two keys' SQL through
//     QSqlQueryModel into bare QTableViews, all rows fetched;
//   - a supplier picked by the user (the account record, the supplier's
//     contacts filtered in memory into the list, the page filled) against
//     the raw account statement with its extension records and the
//     supplier's active contacts by index, each prepared once, every value
//     copied out, the supplier's put into a bare address box and five line
//     edits of the window's sizes, shown.
// And a new order of 20 lines saved as Draft and as Authorised (SaveOrder,
// timed to its end: the output run after the commit is not there, no
// document window being registered) against its raw statements through
// QtSql in one transaction: the number's update, the header insert and one
// insert of the 20 lines, with the rows the window's last save wrote.

#include "BenchMain.h"
#include "GeneratedCompany.h"

#include "DataGenerator.h"

#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modSession.h"
#include "controls/binding/ZqDropdown.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/SqlRewrite.h"
#include "platform/grid/FlexGrid.h"
#include "controls/widgets/Tasks.h"
#include "controls/widgets/TasksSideBar.h"
#include "controls/widgets/ZqNumber.h"
#include "purchasing/clsPurchOrderLines.h"
#include "purchasing/frmPOBuyers.h"
#include "purchasing/frmPurchOrders.h"
#include "purchasing/frmPurchOrdersCommon.h"
#include "purchasing/modPurchOrderLines.h"
#include "purchasing/frmSuppliers.h"
#include "shell/LDXTabControl.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QSqlField>
#include <QStandardItemModel>
#include <QStringList>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <memory>
#include <utility>

namespace {

constexpr int Buyers = 500, SupplierCount = 2000, Contacts = 10000;
const QString Company = QStringLiteral("900");

// A generated company 900 of 500 buyers, 2,000 suppliers and 10,000
// contacts; the session is an administrator's; every cache load synchronous.
struct Database {
    ldxbench::GeneratedCompany& company;
    ado::Connection* cn;
    bool postgres;
    QStringList accounts;

    explicit Database(ldxbench::GeneratedCompany& c, bool pg) : company(c), cn(c.cn.get()), postgres(pg)
    {
        QSqlQuery q(cn->database());
        q.exec(QStringLiteral("SELECT Account FROM %1 WHERE Company = '900' ORDER BY Account").arg(table("Suppliers")));
        while (q.next())
            accounts << q.value(0).toString();
    }
    QString table(const char* name) const
    {
        return postgres ? QStringLiteral("kvn.") + QString::fromLatin1(name).toLower() : QString::fromLatin1(name);
    }
    QString volmar(const char* name) const
    {
        return (postgres ? QStringLiteral("volmar.") : QStringLiteral("VOLMAR_")) + QLatin1String(name);
    }
};

Database& database(bool postgres)
{
    GeneratorOptions options;
    options.company = Company;
    options.products = 10;
    options.customers = 0;
    options.ledgerRows = 0;
    options.suppliers = SupplierCount;
    options.contacts = Contacts;
    options.poBuyers = Buyers;
    ldxbench::GeneratedCompany& c = ldxbench::windowCompany(postgres, options, QStringLiteral("purchasing"));
    modGetRS::SetForceSynchronous(true);
    static std::unique_ptr<Database> db[2];
    std::unique_ptr<Database>& kept = db[postgres ? 1 : 0];
    if (!kept)
        kept = std::make_unique<Database>(c, postgres);
    return *kept;
}

// --- Our Buyers ----------------------------------------------------------------------------

void buyers(benchmark::State& state, bool postgres)
{
    Database& db = database(postgres);
    auto w = std::make_unique<frmPOBuyers>();
    if (!w->LoadForm()) {
        state.SkipWithError("the window did not open");
        return;
    }
    // Without a main window nothing caps its height: the bare view's size.
    w->resize(800, 500);
    ldxbench::showPainted(*w);
    const QString text = ldxbench::keyStatement(*db.cn, QStringLiteral("PO_Buyers"));
    ldxbench::sideBySide(
        state,
        [&](ldxbench::Span& span) {
            span.time([&] {
                modGetRS::GetRS(QStringLiteral("PO_Buyers"), true);
                w->PopulateBuyers(0);
                ldxbench::showPainted(*w);
                return true;
            });
            return w->fgData->rows() - w->fgData->fixedRows() == Buyers || span.fail("the list does not show every buyer");
        },
        ldxbench::whole([&] { return ldxbench::bareView(*db.cn, text, {}, w->size()) == Buyers; }));
}

// --- showing a supplier --------------------------------------------------------------------

// The account with its extension records, as the window reads it.
QString accountStatement(const Database& db)
{
    QString joins;
    for (const char* record : {"11", "12", "50", "60", "80", "88", "89", "90"})
        joins += QStringLiteral(" LEFT JOIN %1 T%2 ON T%2.G01_DBKEY = E.G01_DBKey AND T%2.TOVIR_REC_NUMBER = '%2'")
                     .arg(db.volmar("TOVIR"), QLatin1String(record));
    return QStringLiteral("SELECT C.*, E.Account_Name, E.Postcode, E.Country, E.Contact_Name, E.Telephone, E.Status,"
                          " E.Currency_Code, E.Payment_Terms, E.Name_Address || COALESCE(T11.Tovir_Data, '')"
                          " || COALESCE(T12.Tovir_Data, '') AS Name_Address, SUBSTR(T50.Tovir_Data, 1, 20),"
                          " SUBSTR(T60.Tovir_Data, 9, 7), SUBSTR(T80.Tovir_Data, 1, 20), COALESCE(T88.Tovir_Data, '')"
                          " || COALESCE(T89.Tovir_Data, '') || COALESCE(T90.Tovir_Data, '') FROM %1 C"
                          " LEFT JOIN %2 E ON E.G01_DBKey = C.Company || C.Account || '00'%3"
                          " WHERE C.Company = ? AND C.Account = ?")
        .arg(db.table("Suppliers"), db.volmar("KRTG01"), joins);
}

// Where the account statement's row holds what a window shows of a
// supplier: its own columns (C.*, first) and the accounting ones after them.
struct AccountColumns {
    int edited, contact, telephone, fax, email, currency; // own, as in the own row
    int nameAddress, postcode, accContact, accTelephone, accFax, accEmail, accrual, currencyCode; // accounting
    int columns;
    bool found() const
    {
        for (int i : {edited, contact, telephone, fax, email, currency, nameAddress, postcode, accContact, accTelephone,
                      accFax, accEmail, accrual, currencyCode})
            if (i < 0 || i >= columns)
                return false;
        return nameAddress > currency;
    }
};

AccountColumns accountColumns(const QSqlRecord& r)
{
    const int name = r.indexOf(QStringLiteral("Account_Name")), n = r.count();
    return {r.indexOf(QStringLiteral("EDITED_ADDRESS")), r.indexOf(QStringLiteral("CONTACT_NAME")),
            r.indexOf(QStringLiteral("TELEPHONE")), r.indexOf(QStringLiteral("FAX")), r.indexOf(QStringLiteral("EMAIL")),
            r.indexOf(QStringLiteral("CURRENCY")), r.indexOf(QStringLiteral("Name_Address")), name + 1, name + 3, name + 4, n - 2, n - 1, n - 3, name + 6, n};
}

// The columns of the account statement's row for the first account, read untimed.
AccountColumns accountColumns(const Database& db)
{
    QSqlQuery q(db.cn->database());
    q.prepare(accountStatement(db));
    q.addBindValue(Company);
    q.addBindValue(db.accounts.value(0));
    q.exec();
    return accountColumns(q.record());
}

// The accounting address as shown: the name and address lines, then the postcode.
QString accountingAddress(const std::vector<QVariant>& v, const AccountColumns& c)
{
    QString address = v[size_t(c.nameAddress)].toString();
    address.replace(u':', u'\n');
    const QString postcode = v[size_t(c.postcode)].toString().trimmed();
    if (!postcode.isEmpty())
        address += u'\n' + postcode;
    return address;
}

// The own value when there is one, else the accounting one.
QString ownElse(const std::vector<QVariant>& v, int own, int accounting)
{
    const QVariant& o = v[size_t(own)];
    return (o.isNull() ? v[size_t(accounting)] : o).toString();
}

// An address box and line edits of the kinds, sizes and visibility of a
// window's, on a panel of their own, filled with plain setters.
struct BareBoxes {
    QWidget panel;
    QPlainTextEdit* address = new QPlainTextEdit(&panel);
    std::vector<QLineEdit*> lines;

    BareBoxes(const QPlainTextEdit& addressLike, std::initializer_list<const QLineEdit*> like)
    {
        address->setGeometry(addressLike.geometry());
        address->setReadOnly(true);
        for (const QLineEdit* l : like) {
            auto* box = new QLineEdit(&panel);
            box->setGeometry(l->geometry());
            box->setReadOnly(true);
            box->setVisible(!l->isHidden());
            lines.push_back(box);
        }
        panel.resize(addressLike.parentWidget()->size());
    }
    void fill(const QString& text, const QStringList& values)
    {
        address->setPlainText(text);
        for (size_t i = 0; i < lines.size(); ++i)
            lines[i]->setText(values.value(qsizetype(i)));
    }
};

void supplier(benchmark::State& state, bool postgres)
{
    Database& db = database(postgres);
    auto w = std::make_unique<frmSuppliers>();
    if (!w->LoadForm()) {
        state.SkipWithError("the window did not open");
        return;
    }
    ldxbench::showPainted(*w);
    // The bare view paints the area of the window's contacts grid.
    w->tabSuppliers->SwitchTo(frmSuppliers::ContactsPage);
    QApplication::processEvents();
    const QSize gridSize = w->fgData->size();
    QSqlDatabase qdb = db.cn->database();
    QSqlQuery account(qdb), own(qdb);
    account.prepare(accountStatement(db));
    own.prepare(QStringLiteral("SELECT * FROM %1 WHERE Company = ? AND Account = ?").arg(db.table("Suppliers")));
    const QString contactsSql = QStringLiteral("SELECT * FROM %1 WHERE Company = ? AND Account = ? ORDER BY Contact_Name")
                                    .arg(db.table("Supplier_Contacts"));
    // The two address pages the window fills (the accounts' values and its
    // own row's), not shown when the grid is painted, as the window's are.
    const AccountColumns c = accountColumns(db);
    if (!c.found()) {
        state.SkipWithError("the account statement's columns were not found");
        return;
    }
    const auto boxes = [&](int side) {
        return std::make_unique<BareBoxes>(*w->txtAddress[side],
                                           std::initializer_list<const QLineEdit*>{
                                               w->txtContact[side], w->txtPhone[side], w->txtFax[side],
                                               w->txtEmail[side], w->txtCurrency[side], w->txtAccrual[side]});
    };
    const std::unique_ptr<BareBoxes> accountBoxes = boxes(frmSuppliers::Acc), ownBoxes = boxes(frmSuppliers::PO);
    std::vector<QVariant> values;
    // Every value of the statement's one row copied out; false without it.
    const auto row = [&](QSqlQuery& q, const QString& a) {
        q.bindValue(0, Company);
        q.bindValue(1, a);
        if (!q.exec() || !q.next())
            return false;
        const QSqlRecord r = q.record();
        values.clear();
        for (int f = 0; f < r.count(); ++f)
            values.push_back(r.value(f));
        q.finish();
        return true;
    };
    int windowAt = 0, bareAt = 0;
    ldxbench::sideBySide(
        state,
        [&](ldxbench::Span& span) {
            const QString a = db.accounts.at(windowAt);
            windowAt = (windowAt + 97) % int(db.accounts.size());
            span.time([&] {
                w->zqddSuppliers->setBoundValue(a);
                w->tabSuppliers->SwitchTo(frmSuppliers::ContactsPage);
                ldxbench::showPainted(*w->fgData);
                return true;
            });
            return (w->Account() == a && w->fgData->rows() > w->fgData->fixedRows())
                   || span.fail("no supplier with contacts was shown");
        },
        ldxbench::whole([&] {
            const QString a = db.accounts.at(bareAt);
            bareAt = (bareAt + 97) % int(db.accounts.size());
            if (!row(account, a))
                return false;
            const QString address = accountingAddress(values, c);
            const QStringList accounting{values[size_t(c.accContact)].toString(), values[size_t(c.accTelephone)].toString(),
                                         values[size_t(c.accFax)].toString(),     values[size_t(c.accEmail)].toString(),
                                         values[size_t(c.currencyCode)].toString(), values[size_t(c.accrual)].toString()};
            accountBoxes->fill(address, accounting);
            // The own row's values (its columns are the statement's first),
            // else the accounts' (the window's binding follows them so).
            if (!row(own, a))
                return false;
            const auto ownOr = [&](int column, int i) {
                const QVariant& v = values[size_t(column)];
                return v.isNull() ? accounting[i] : v.toString();
            };
            const QVariant& edited = values[size_t(c.edited)];
            ownBoxes->fill(edited.isNull() ? address : edited.toString(),
                           {ownOr(c.contact, 0), ownOr(c.telephone, 1), ownOr(c.fax, 2), ownOr(c.email, 3),
                            ownOr(c.currency, 4), accounting[5]});
            return ldxbench::bareView(*db.cn, contactsSql, {Company, a}, gridSize) > 0;
        }));
}

// --- a quantity edit on a 200-line order -------------------------------------------------------

constexpr int OrderLines = 200, EditedLine = 100;
const QString QtyKey = QStringLiteral("Ordered_Qty"), PriceKey = QStringLiteral("Unit_Price"),
              ValueKey = QStringLiteral("Ordered_Val");
// The unit price of line i, in cents.
qint64 linePrice(int i) { return 105 + 37 * i; }

// A new order's products page with 200 stock lines (quantity i + 1, the
// price above), shown at the size of a maximised window.
struct LineEdit {
    std::unique_ptr<frmPurchOrders> w;
    FlexGrid* g = nullptr;
};

LineEdit& lineEdit(benchmark::State& state)
{
    static LineEdit* kept = nullptr;
    if (kept)
        return *kept;
    kept = new LineEdit;
    ldxbench::atExit([] { delete std::exchange(kept, nullptr); });
    LineEdit& e = *kept;
    database(false);
    e.w = std::make_unique<frmPurchOrders>();
    frmPurchOrders& w = *e.w;
    if (!w.LoadForm()) {
        state.SkipWithError("the window did not open");
        return e;
    }
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.resize(1200, 650);
    w.show();
    w.TaskClick(w.tasksSideBar->tasks()->Item(QStringLiteral("CreateNew")));
    // Straight to the products page: no supplier is needed for the lines.
    w.ShowPage(QStringLiteral("OrderWhat"));
    if (w.CurrentPage() != QLatin1String("OrderWhat")) {
        state.SkipWithError("the products page was not reached");
        return e;
    }
    e.g = w.fgOrderLines;
    clsPurchOrderLines& l = w.Lines();
    e.g->setRows(e.g->fixedRows() + OrderLines);
    for (int i = 0; i < OrderLines; ++i) {
        const int r = e.g->fixedRows() + i;
        l.setCell(r, QStringLiteral("Product_Code"), QStringLiteral("P%1").arg(i + 1, 4, 10, QChar(u'0')));
        l.setCell(r, QStringLiteral("Product_Name"), QStringLiteral("Product %1").arg(i + 1));
        l.setCell(r, QtyKey, QString::number(i + 1));
        l.setCell(r, PriceKey, Money::fromRaw(linePrice(i) * 100).toString(2));
        for (const char* zero : {"Qty_In", "Received_Qty", "Original_Qty", "Received_Val", "To_Follow"})
            l.setCell(r, QLatin1String(zero), QStringLiteral("0"));
    }
    w.RecalcTotals();
    QApplication::processEvents();
    return e;
}

// The window's grid editor while it is open.
QLineEdit* openEditor(FlexGrid& g)
{
    for (QLineEdit* e : g.findChildren<QLineEdit*>())
        if (e->isVisible())
            return e;
    return nullptr;
}

// The bare side: the lines as Money, a view of the grid's size over a model
// of the grid's visible columns, scrolled to the edited line, and below it
// the three totals the window shows (goods, with freight, in home currency)
// in plain line edits of the window's boxes' size.
struct BareLines {
    std::vector<Money> qty, price, value;
    QStandardItemModel model;
    QWidget panel;
    QTableView* view = new QTableView(&panel);
    QLineEdit* totals[3] = {new QLineEdit(&panel), new QLineEdit(&panel), new QLineEdit(&panel)};
    int qtyCol = 0, priceCol = 0, valueCol = 0;
};

void lineEditBare(BareLines& b, const LineEdit& e)
{
    const FlexGrid& g = *e.g;
    const QStringList visible = e.w->Lines().Layout().visible;
    b.qtyCol = int(visible.indexOf(QtyKey));
    b.priceCol = int(visible.indexOf(PriceKey));
    b.valueCol = int(visible.indexOf(ValueKey));
    b.model.setRowCount(OrderLines);
    b.model.setColumnCount(int(visible.size()));
    b.model.setHorizontalHeaderLabels(visible);
    for (int i = 0; i < OrderLines; ++i) {
        b.qty.push_back(Money::fromInt(i + 1));
        b.price.push_back(Money::fromRaw(linePrice(i) * 100));
        b.value.push_back(b.qty.back() * b.price.back());
        for (int c = 0; c < visible.size(); ++c)
            b.model.setItem(i, c, new QStandardItem(g.textMatrix(g.fixedRows() + i, g.colIndex(visible[c]))));
    }
    b.view->setModel(&b.model);
    b.view->resize(g.size());
    const QSize box = e.w->zqnoOrdered->size();
    for (int t = 0; t < 3; ++t) {
        b.totals[t]->setGeometry(t * (box.width() + 8), g.height() + 8, box.width(), box.height());
        b.totals[t]->setAlignment(Qt::AlignRight);
    }
    b.panel.resize(std::max(g.width(), 3 * (box.width() + 8)), g.height() + box.height() + 16);
    b.panel.show();
    b.view->scrollTo(b.model.index(EditedLine - 1, b.qtyCol), QAbstractItemView::PositionAtCenter);
    QApplication::processEvents();
}

// Type the quantity into line 100's editor (off the clock), then Enter until the repaint.
bool windowEdit(ldxbench::Span& span, LineEdit& e, const QString& typed)
{
    FlexGrid& g = *e.g;
    const int row = g.fixedRows() + EditedLine - 1;
    g.select(row, g.colIndex(QtyKey));
    g.showCell(row, g.colIndex(QtyKey));
    g.setFocus();
    g.editCell();
    QLineEdit* editor = openEditor(g);
    if (!editor)
        return false;
    editor->setText(typed);
    QApplication::processEvents();
    const bool ok = span.time([&] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(editor, &press);
        QApplication::processEvents();
        return !g.isEditing();
    });
    const Money expected = Money::fromString(typed) * Money::fromRaw(linePrice(EditedLine - 1) * 100);
    return ok && e.w->Lines().CellAmount(row, ValueKey) == expected && g.col() == g.colIndex(PriceKey);
}

// The same checks and sums over the Money array, then the two cells and the
// totals updated, the current cell moved on to the price as the window's
// Enter moves it, and repainted.
bool bareEdit(ldxbench::Span& span, BareLines& b, const QString& typed)
{
    b.view->setCurrentIndex(b.model.index(EditedLine - 1, b.qtyCol));
    QApplication::processEvents();
    return span.time([&] {
        if (typed.isEmpty() || !std::all_of(typed.begin(), typed.end(), [](QChar c) { return c.isDigit(); }))
            return false;
        const int i = EditedLine - 1;
        const Money qty = Money::fromString(typed);
        if (qty * b.price[size_t(i)] > purchlines::MaxLineValue())
            return false;
        b.qty[size_t(i)] = qty;
        Money goods;
        for (size_t k = 0; k < b.qty.size(); ++k) {
            b.value[k] = b.qty[k] * b.price[k];
            goods += b.value[k];
        }
        goods = std::min(goods, purchlines::MaxGoodsTotal());
        b.model.item(i, b.qtyCol)->setText(typed);
        b.model.item(i, b.valueCol)->setText(b.value[size_t(i)].toString(2));
        // Goods, goods with the freight (none) and in home currency (the order's).
        for (QLineEdit* total : b.totals)
            total->setText(goods.toString(2));
        b.view->setCurrentIndex(b.model.index(i, b.priceCol));
        QApplication::processEvents();
        return true;
    });
}

void BM_POLineEdit200(benchmark::State& state)
{
    database(false); // the session's company again after a PostgreSQL benchmark
    LineEdit& e = lineEdit(state);
    if (!e.g)
        return;
    BareLines bare;
    lineEditBare(bare, e);
    // Each side types 7 and 8 in turn, so every edit changes the line.
    int windowAt = 0, bareAt = 0;
    ldxbench::sideBySide(
        state,
        [&](ldxbench::Span& span) {
            return windowEdit(span, e, QString::number(7 + windowAt++ % 2)) || span.fail("the edit was not taken");
        },
        [&](ldxbench::Span& span) {
            return bareEdit(span, bare, QString::number(7 + bareAt++ % 2)) || span.fail("the edit was not taken");
        });
}
LDX_SIDE_BY_SIDE(BM_POLineEdit200);

// --- the purchase order window's supplier page --------------------------------------------------

constexpr int ActiveContacts = Contacts - Contacts / 10; // every tenth contact inactive

// A new order of the generated company on its supplier page.
std::unique_ptr<frmPurchOrders> supplierPage(benchmark::State& state)
{
    auto w = std::make_unique<frmPurchOrders>();
    if (!w->LoadForm()) {
        state.SkipWithError("the window did not open");
        return nullptr;
    }
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->resize(1200, 650);
    w->show();
    w->TaskClick(w->tasksSideBar->tasks()->Item(QStringLiteral("CreateNew")));
    QApplication::processEvents();
    return w;
}

void supplierLists(benchmark::State& state, bool postgres)
{
    Database& db = database(postgres);
    std::unique_ptr<frmPurchOrders> w = supplierPage(state);
    if (!w)
        return;
    const QString suppliersSql = ldxbench::keyStatement(*db.cn, QStringLiteral("Suppliers")),
                  contactsSql = ldxbench::keyStatement(*db.cn, QStringLiteral("Supplier_Contacts"));
    QSqlDatabase qdb = db.cn->database();
    const QSize listSize(w->zqddContact->width(), w->height() / 2);
    ldxbench::sideBySide(
        state,
        [&](ldxbench::Span& span) {
            return span.time([&] {
                modGetRS::GetRS(QStringLiteral("Supplier_Contacts"), true);
                w->PopulateSuppliers(QString(), true);
                w->PopulateContacts();
                return w->zqddSupplier->ListCount() == SupplierCount && w->zqddContact->ListCount() == ActiveContacts;
            }) || span.fail("a list is not complete");
        },
        [&](ldxbench::Span& span) {
            return span.time([&] {
            QSqlQueryModel suppliers, contacts;
            QTableView suppliersView, contactsView;
            for (auto* v : {&suppliersView, &contactsView})
                v->resize(listSize);
            suppliers.setQuery(suppliersSql, qdb);
            contacts.setQuery(contactsSql, qdb);
            for (QSqlQueryModel* m : {&suppliers, &contacts})
                while (m->canFetchMore())
                    m->fetchMore();
            suppliersView.setModel(&suppliers);
            contactsView.setModel(&contacts);
                return suppliers.rowCount() == SupplierCount && contacts.rowCount() == Contacts;
            }) || span.fail("a list is not complete");
        });
}

void supplierClick(benchmark::State& state, bool postgres)
{
    Database& db = database(postgres);
    std::unique_ptr<frmPurchOrders> w = supplierPage(state);
    if (!w)
        return;
    // The raw statements prepared once, as the Suppliers benchmark's bare side.
    QSqlQuery account(db.cn->database()), contacts(db.cn->database());
    for (QSqlQuery* q : {&account, &contacts})
        q->setForwardOnly(true);
    account.prepare(accountStatement(db));
    contacts.prepare(QStringLiteral("SELECT * FROM %1 WHERE Company = ? AND Account = ? AND Status = 1")
                         .arg(db.table("Supplier_Contacts")));
    // Every value of every row copied out; the number of rows, -1 on failure.
    const auto rows = [&](QSqlQuery& q, const QString& a, std::vector<QVariant>& copied) -> qint64 {
        q.bindValue(0, Company);
        q.bindValue(1, a);
        if (!q.exec())
            return -1;
        const int n = q.record().count();
        qint64 count = 0;
        for (; q.next(); ++count)
            for (int f = 0; f < n; ++f)
                copied.push_back(q.value(f));
        benchmark::DoNotOptimize(copied.data());
        return count;
    };
    // The page's address box and its five boxes of the supplier (the
    // accrual account's hidden, as the window's), shown.
    const AccountColumns c = accountColumns(db);
    if (!c.found()) {
        state.SkipWithError("the account statement's columns were not found");
        return;
    }
    BareBoxes boxes(*w->txtSuppAddress,
                    {w->txtSuppContact, w->txtSuppPhone, w->txtSuppFax, w->txtSuppEmail, w->txtSuppAccrual});
    ldxbench::showPainted(boxes.panel);
    // Both sides walk the same accounts; the window's contact list and the
    // bare side's rows of one account are compared when both have read it.
    std::map<QString, qint64> listed, read;
    const auto agree = [&](const QString& a) {
        const auto l = listed.find(a), r = read.find(a);
        return l == listed.end() || r == read.end() || l->second == r->second;
    };
    int windowAt = 0, bareAt = 0;
    ldxbench::sideBySide(
        state,
        [&](ldxbench::Span& span) {
            const QString a = db.accounts.at(windowAt);
            windowAt = (windowAt + 97) % int(db.accounts.size());
            qint64 n = -1;
            const bool ok = span.time([&] {
                w->zqddSupplier->SetGridFromValue(a, ddcrChangedByUser);
                n = w->zqddContact->ListCount();
                return !w->txtSuppAddress->toPlainText().isEmpty();
            });
            listed[a] = n;
            return (ok && agree(a)) || span.fail("the supplier was not shown or its contacts differ");
        },
        [&](ldxbench::Span& span) {
            const QString a = db.accounts.at(bareAt);
            bareAt = (bareAt + 97) % int(db.accounts.size());
            qint64 n = -2;
            const bool ok = span.time([&] {
                std::vector<QVariant> accountRow, contactRows;
                const qint64 own = rows(account, a, accountRow);
                if (own == 1) {
                    const std::vector<QVariant>& v = accountRow;
                    const QVariant& edited = v[size_t(c.edited)];
                    boxes.fill(edited.isNull() ? accountingAddress(v, c) : edited.toString(),
                               {ownElse(v, c.contact, c.accContact), ownElse(v, c.telephone, c.accTelephone),
                                ownElse(v, c.fax, c.accFax), ownElse(v, c.email, c.accEmail),
                                v[size_t(c.accrual)].toString().trimmed()});
                }
                n = rows(contacts, a, contactRows);
                return own == 1 && !boxes.address->toPlainText().isEmpty();
            });
            read[a] = n;
            return (ok && agree(a)) || span.fail("the supplier was not shown or its contacts differ");
        });
}

// --- saving a new order of 20 lines ------------------------------------------------------------

constexpr int SavedLines = 20;

// A generated company 900 of 40 products and 50 suppliers whose session
// user buys and authorises such orders: the purchases and the purchase
// price rights, and a limit above any of them (set once per back end, then
// the session taken again from the cache).
Database& buyerSession(bool postgres)
{
    GeneratorOptions options;
    options.company = Company;
    options.products = 40;
    options.customers = 0;
    options.ledgerRows = 0;
    options.suppliers = 50;
    ldxbench::GeneratedCompany& c = ldxbench::windowCompany(postgres, options, QStringLiteral("po_save"));
    modGetRS::SetForceSynchronous(true);
    static std::unique_ptr<Database> kept[2];
    std::unique_ptr<Database>& db = kept[postgres ? 1 : 0];
    if (!db) {
        db = std::make_unique<Database>(c, postgres);
        const QVariant user = modSession::SessionUserRow()->Fields(QStringLiteral("User_Id")).Value();
        ado::Connection& cn = *c.cn;
        cn.run(QStringLiteral("Update KVN.Users Set MAINTAIN_PURCHASES = 1, MAINTAIN_PO_PRICES = 1 Where User_Id = ?"), {user});
        cn.run(QStringLiteral("Delete From KVN.PO_Buyers Where Company = ? And User_Id = ?"), {Company, user});
        cn.run(QStringLiteral("Insert Into KVN.PO_Buyers (Company, User_Id, PO_Limit, Status) Values (?, ?, 100000000, 1)"),
               {Company, user});
        ldxbench::useGeneratedCompany(c, 1);
    }
    return *db;
}

// A new order of the supplier with 20 lines of the listed products in turn,
// on its status page with the status chosen, shown; null when not reached.
std::unique_ptr<frmPurchOrders> enteredOrder(const QString& supplier, int status, std::string& why)
{
    auto w = std::make_unique<frmPurchOrders>();
    if (!w->LoadForm()) {
        why = "the window did not open";
        return nullptr;
    }
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->resize(1200, 650);
    w->show();
    w->TaskClick(w->tasksSideBar->tasks()->Item(QStringLiteral("CreateNew")));
    w->zqddSupplier->SetGridFromValue(supplier, ddcrChangedByUser);
    w->zqddSuppCurrency_Click();
    w->cmdNext_Click();
    w->cmdNext_Click();
    if (w->CurrentPage() != QLatin1String("OrderWhat")) {
        why = "the products page was not reached";
        return nullptr;
    }
    ZqDropdown& dd = *w->zqddProduct;
    if (dd.ListCount() == 0) {
        why = "no products to order";
        return nullptr;
    }
    clsPurchOrderLines& lines = w->Lines();
    for (int i = 0; i < SavedLines; ++i) {
        dd.setListIndex(i % dd.ListCount());
        w->txtDescription->setText(dd.ColValue(QStringLiteral("Product_Name")).toString());
        lines.cmdAdd_Click();
        const int row = w->fgOrderLines->rows() - 1;
        lines.setCell(row, QtyKey, QString::number(i + 1));
        lines.setCell(row, PriceKey, Money::fromRaw(linePrice(i) * 100).toString(2));
    }
    w->RecalcTotals();
    w->cmdNext_Click();
    if (w->CurrentPage() != QLatin1String("OrderStatus")) {
        why = "the status page was not reached";
        return nullptr;
    }
    w->SelectStatus(status);
    if (w->GetOrderStatus_Current() != status) {
        why = "the status could not be chosen";
        return nullptr;
    }
    ldxbench::showPainted(*w);
    return w;
}

// A supplier in the company's currency with an accrual account, so that the
// save asks nothing.
QString quietSupplier(const Database& db, std::string& why)
{
    for (int i = 0; i < 50 && i < db.accounts.size(); ++i) {
        frmPurchOrders w;
        if (!w.LoadForm())
            break;
        w.TaskClick(w.tasksSideBar->tasks()->Item(QStringLiteral("CreateNew")));
        w.zqddSupplier->SetGridFromValue(db.accounts.at(i), ddcrChangedByUser);
        if (!w.txtSuppAccrual->text().trimmed().isEmpty()
            && w.zqddSuppCurrency->BoundValue().toString().trimmed().compare(purchform::HomeCurrency(), Qt::CaseInsensitive) == 0)
            return db.accounts.at(i);
    }
    why = "no supplier in the company's currency with an accrual account";
    return {};
}

// The rows a save wrote: the header and the lines in order, every column.
struct SavedRows {
    QSqlRecord header;
    std::vector<QSqlRecord> lines;
};

bool readSaved(const Database& db, const QString& number, SavedRows& rows)
{
    QSqlQuery q(db.cn->database());
    q.prepare(QStringLiteral("SELECT * FROM %1 WHERE Company = ? AND PO_Number = ?").arg(db.table("Purch_Orders")));
    q.addBindValue(Company);
    q.addBindValue(number);
    if (!q.exec() || !q.next())
        return false;
    rows.header = q.record();
    q.prepare(QStringLiteral("SELECT * FROM %1 WHERE Company = ? AND PO_Number = ? ORDER BY PO_Line_Id").arg(db.table("Purch_Order_Lines")));
    q.addBindValue(Company);
    q.addBindValue(number);
    if (!q.exec())
        return false;
    rows.lines.clear();
    while (q.next())
        rows.lines.push_back(q.record());
    return rows.lines.size() == size_t(SavedLines);
}

// The bare save of the same rows under a number of its own, in one
// transaction: the counter set to it, the header and one insert of the lines.
struct BareSave {
    QString control, header, lines;
    int headerColumns = 0, lineColumns = 0;

    BareSave(const Database& db, const SavedRows& rows)
    {
        control = QStringLiteral("UPDATE %1 SET PO_Number = ? WHERE Company = ?").arg(db.table("Control"));
        const auto insert = [](const QString& table, const QSqlRecord& r, int tuples, int& columns) {
            QStringList names, marks;
            for (int c = 0; c < r.count(); ++c) {
                names << r.fieldName(c);
                marks << QStringLiteral("?");
            }
            columns = r.count();
            const QString tuple = u'(' + marks.join(u',') + u')';
            QStringList all;
            for (int t = 0; t < tuples; ++t)
                all << tuple;
            return QStringLiteral("INSERT INTO %1 (%2) VALUES %3").arg(table, names.join(u','), all.join(u','));
        };
        header = insert(db.table("Purch_Orders"), rows.header, 1, headerColumns);
        lines = insert(db.table("Purch_Order_Lines"), rows.lines.front(), SavedLines, lineColumns);
    }

    bool run(const Database& db, const SavedRows& rows, const QString& number)
    {
        QSqlDatabase qdb = db.cn->database();
        const auto bind = [&](QSqlQuery& q, const QSqlRecord& r) {
            for (int c = 0; c < r.count(); ++c)
                q.addBindValue(r.fieldName(c).compare(QLatin1String("PO_Number"), Qt::CaseInsensitive) == 0 ? QVariant(number)
                                                                                                            : r.value(c));
        };
        if (!ldxbench::beginWriteTransaction(qdb))
            return false;
        QSqlQuery q(qdb);
        bool ok = q.prepare(control);
        q.addBindValue(number);
        q.addBindValue(Company);
        ok = ok && q.exec();
        ok = ok && q.prepare(header);
        bind(q, rows.header);
        ok = ok && q.exec();
        ok = ok && q.prepare(lines);
        for (const QSqlRecord& r : rows.lines)
            bind(q, r);
        ok = ok && q.exec();
        if (!ok) {
            std::fprintf(stderr, "bare save: %s\n", qPrintable(q.lastError().text()));
            qdb.rollback();
            return false;
        }
        return qdb.commit();
    }
};

// The counter's next number, read untimed before a bare save.
QString nextPONumber(const Database& db)
{
    QSqlQuery q(db.cn->database());
    q.prepare(QStringLiteral("SELECT PO_Number FROM %1 WHERE Company = ?").arg(db.table("Control")));
    q.addBindValue(Company);
    if (!q.exec() || !q.next())
        return {};
    return QString::number(q.value(0).toString().trimmed().toLongLong() + 1);
}

void saveNew(benchmark::State& state, bool postgres, int status)
{
    Database& db = buyerSession(postgres);
    std::string why;
    const QString supplier = quietSupplier(db, why);
    if (supplier.isEmpty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    SavedRows rows;
    std::unique_ptr<BareSave> bare;
    ldxbench::sideBySide(
        state,
        [&](ldxbench::Span& span) {
            std::string failed;
            std::unique_ptr<frmPurchOrders> w = enteredOrder(supplier, status, failed);
            if (!w)
                return span.fail(failed);
            QStringList sent;
            const auto watch = QObject::connect(db.cn, &ado::Connection::ExecuteComplete,
                                                [&sent](qint64, const ado::Error&, int, const QString& text) { sent << text; });
            const bool saved = span.time([&] { return w->SaveOrder(false); });
            QObject::disconnect(watch);
            if (!bare) {
                for (const QString& text : sent)
                    std::fprintf(stderr, "the save sends: %s\n", qPrintable(text.left(160)));
                std::fprintf(stderr, "the save sends %lld statements\n", qlonglong(sent.size()));
            }
            if (!saved || w->PurchOrderNumber().isEmpty())
                return span.fail("the order was not saved");
            if (!readSaved(db, w->PurchOrderNumber(), rows))
                return span.fail("the window did not write the order's 20 lines");
            const QVariant written = rows.header.value(QStringLiteral("PO_Status"));
            if (written.toInt() != status)
                return span.fail("the order was written with another status");
            if (!bare)
                bare = std::make_unique<BareSave>(db, rows);
            return true;
        },
        [&](ldxbench::Span& span) {
            if (!bare)
                return span.fail("no window save before the bare one");
            const QString number = nextPONumber(db);
            return span.time([&] { return bare->run(db, rows, number); }) || span.fail("the bare save failed");
        });
}

void BM_POSaveDraft_SQLite(benchmark::State& s) { saveNew(s, false, 0); }
void BM_POSaveAuthorised_SQLite(benchmark::State& s) { saveNew(s, false, 10); }
void BM_POSaveDraft_PostgreSQL(benchmark::State& s)
{
    ldxbench::postgresOnly(s, [](benchmark::State& st, bool) { saveNew(st, true, 0); });
}
void BM_POSaveAuthorised_PostgreSQL(benchmark::State& s)
{
    ldxbench::postgresOnly(s, [](benchmark::State& st, bool) { saveNew(st, true, 10); });
}
LDX_SIDE_BY_SIDE(BM_POSaveDraft_SQLite);
LDX_SIDE_BY_SIDE(BM_POSaveAuthorised_SQLite);
LDX_SIDE_BY_SIDE(BM_POSaveDraft_PostgreSQL);
LDX_SIDE_BY_SIDE(BM_POSaveAuthorised_PostgreSQL);

LDX_HEADLINE("po_save_20_lines.draft.sqlite", "ratio", [](const ldxbench::Results& r) { return r.sideRatio("BM_POSaveDraft_SQLite"); });
LDX_HEADLINE("po_save_20_lines.authorised.sqlite", "ratio",
             [](const ldxbench::Results& r) { return r.sideRatio("BM_POSaveAuthorised_SQLite"); });
LDX_HEADLINE("po_save_20_lines.draft.postgresql", "ratio",
             [](const ldxbench::Results& r) { return r.sideRatio("BM_POSaveDraft_PostgreSQL"); });
LDX_HEADLINE("po_save_20_lines.authorised.postgresql", "ratio",
             [](const ldxbench::Results& r) { return r.sideRatio("BM_POSaveAuthorised_PostgreSQL"); });
LDX_HEADLINE("po_save_20_lines", "ratio", [](const ldxbench::Results& r) {
    return std::max({r.sideRatio("BM_POSaveDraft_SQLite"), r.sideRatio("BM_POSaveAuthorised_SQLite"),
                     r.sideRatio("BM_POSaveDraft_PostgreSQL"), r.sideRatio("BM_POSaveAuthorised_PostgreSQL")});
});

void BM_POSupplierLists_SQLite(benchmark::State& s) { supplierLists(s, false); }
void BM_POSupplierLists_PostgreSQL(benchmark::State& s) { ldxbench::postgresOnly(s, supplierLists); }
void BM_POSupplierClick_SQLite(benchmark::State& s) { supplierClick(s, false); }
void BM_POSupplierClick_PostgreSQL(benchmark::State& s) { ldxbench::postgresOnly(s, supplierClick); }
LDX_SIDE_BY_SIDE(BM_POSupplierLists_SQLite);
LDX_SIDE_BY_SIDE(BM_POSupplierLists_PostgreSQL);
LDX_SIDE_BY_SIDE(BM_POSupplierClick_SQLite);
LDX_SIDE_BY_SIDE(BM_POSupplierClick_PostgreSQL);

void BM_Buyers_SQLite(benchmark::State& s) { buyers(s, false); }
void BM_Supplier_SQLite(benchmark::State& s) { supplier(s, false); }
LDX_SIDE_BY_SIDE(BM_Buyers_SQLite);
LDX_SIDE_BY_SIDE(BM_Supplier_SQLite);

void BM_Buyers_PostgreSQL(benchmark::State& s) { ldxbench::postgresOnly(s, buyers); }
void BM_Supplier_PostgreSQL(benchmark::State& s) { ldxbench::postgresOnly(s, supplier); }
LDX_SIDE_BY_SIDE(BM_Buyers_PostgreSQL);
LDX_SIDE_BY_SIDE(BM_Supplier_PostgreSQL);

LDX_HEADLINE("po_buyers_list.sqlite", "ratio", [](const ldxbench::Results& r) { return r.sideRatio("BM_Buyers_SQLite"); });
LDX_HEADLINE("po_buyers_list.postgresql", "ratio", [](const ldxbench::Results& r) { return r.sideRatio("BM_Buyers_PostgreSQL"); });
LDX_HEADLINE("suppliers_show.sqlite", "ratio", [](const ldxbench::Results& r) { return r.sideRatio("BM_Supplier_SQLite"); });
LDX_HEADLINE("suppliers_show.postgresql", "ratio",
             [](const ldxbench::Results& r) { return r.sideRatio("BM_Supplier_PostgreSQL"); });
LDX_HEADLINE("po_line_edit_200", "ratio", [](const ldxbench::Results& r) { return r.sideRatio("BM_POLineEdit200"); });

LDX_HEADLINE("po_supplier_lists.sqlite", "ratio", [](const ldxbench::Results& r) { return r.sideRatio("BM_POSupplierLists_SQLite"); });
LDX_HEADLINE("po_supplier_lists.postgresql", "ratio",
             [](const ldxbench::Results& r) { return r.sideRatio("BM_POSupplierLists_PostgreSQL"); });
LDX_HEADLINE("po_supplier_click.sqlite", "ratio", [](const ldxbench::Results& r) { return r.sideRatio("BM_POSupplierClick_SQLite"); });
LDX_HEADLINE("po_supplier_click.postgresql", "ratio",
             [](const ldxbench::Results& r) { return r.sideRatio("BM_POSupplierClick_PostgreSQL"); });

} // namespace
