/*
 * Writes the accounting vouchers for a company's stored invoices, credit notes and goods receipts,
 * and works out the payment terms, address headers and currency figures that depend on the
 * program's own lookups. For the vouchers, Writer reads the documents, sorts them by time and
 * feeds each to the posting classes, while DocumentStock answers their questions about stock
 * values. Those lookups and postings lean on process-wide state: the shared connection, the
 * company, the own schema and the session user. Each entry point therefore holds a ToolSession
 * first, which swaps that state in and puts it back when it ends. No transaction is begun or
 * committed here, so that stays with the caller.
 */
#include "HistoryPostings.h"

#include "core/modAppPublicHelpers.h"
#include "core/modAppPublicQLA.h"
#include "core/modCacheLookup.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modLDXAccounts.h"
#include "core/modLDXAddresses.h"
#include "core/modLDXCurrencies.h"
#include "core/modLDXRights.h"
#include "core/modLDXSettings.h"
#include "core/modQLANameAddress.h"
#include "core/modSession.h"
#include "ledger/IStockLedgerOwner.h"
#include "ledger/clsQLAGPVPosting.h"
#include "ledger/clsQLAGRNIPosting.h"
#include "ledger/clsQLAInvoicePosting.h"
#include "platform/ado/Command.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/base/LdxError.h"
#include "platform/base/Money.h"
#include "services/clsLanguage.h"
#include "services/modDatabase.h"
#include "services/modSharedInstances.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <algorithm>
#include <array>
#include <deque>
#include <memory>
#include <vector>

namespace {

// A Null column counts as zero, so callers can test isZero or multiply without a Null check of
// their own.
Money money(const QVariant& v) { return v.isNull() ? Money() : Money::fromVariant(v); }
QString text(const QVariant& v) { return v.toString().trimmed(); }

// The program's session on the tool's connection for one company; the
// state found is put back on the way out.
class ToolSession {
public:
    // The members take the old state before the body changes it, so the initialiser list has to
    // stay complete: whatever is not remembered there cannot be put back by the destructor.
    // Sessions may be nested, but then they must end in reverse order, or an inner state is left
    // standing.
    ToolSession(ado::Connection& c, const QString& company)
        : m_connection(modDatabase::GetSharedConnection()), m_company(modGetRS::GetRSCompany()),
          m_user(modSession::SessionUserRow()), m_synchronous(modGetRS::ForceSynchronous()),
          m_schema(modDatabase::OwnSchema())
    {
        // Cached recordsets may belong to the connection and company that were active until now.
        // Emptying the cache before the switch makes the GetRS calls below read this company's
        // rows.
        modGetRS::ClearRecordsetCache();
        // The tool writes Oracle-type databases: the own schema is KVN.
        modDatabase::SetOwnSchema(QStringLiteral("KVN"));
        modDatabase::SetSharedConnection(&c);
        modGetRS::SetGetRSCompany(company);
        modGetRS::SetForceSynchronous(true);
        // A negative number means no language is active yet. The posting texts and payment terms
        // are built with language lookups, so one is initialised here; a language that is already
        // active is left as it is.
        if (GetSharedLanguage()->ActiveLanguage() < 0)
            GetSharedLanguage()->LanguageInitialise(0, QString());
        modGetRS::GetRS(QStringLiteral("QLA_Users"));
        m_users = modGetRS::GetRS(QStringLiteral("Users"));
        if (!m_users || m_users->Eof())
            throw LdxError(LdxError::GeneralError, QStringLiteral("HistoryPostings"),
                           QStringLiteral("The company %1 has no users to write its vouchers.").arg(company));
        m_firstUser = m_users->Fields(QStringLiteral("User_Id")).Value().toLongLong();
    }
    ~ToolSession()
    {
        // The cache now holds rows of the tool's connection and company, so it is emptied before
        // the former state returns. Otherwise later callers could be served rows from this
        // session.
        modGetRS::ClearRecordsetCache();
        modSession::SetSessionUserRow(m_user);
        modDatabase::SetSharedConnection(m_connection);
        modGetRS::SetGetRSCompany(m_company);
        modGetRS::SetForceSynchronous(m_synchronous);
        modDatabase::SetOwnSchema(m_schema);
    }
    // A copy would restore the remembered state a second time when it is destroyed, possibly in
    // the middle of another session, so copying is ruled out.
    ToolSession(const ToolSession&) = delete;
    ToolSession& operator=(const ToolSession&) = delete;

    // The user who wrote the document; a user that is gone is replaced by the first.
    void actAs(qint64 userId)
    {
        // One filtered row per user for the run: the documents share few users.
        ado::RecordsetPtr& row = m_userRows[userId];
        if (!row) {
            // The filter is set on a clone, so m_users itself stays unfiltered for the next user
            // asked for. If the filter finds nobody, the same clone is filtered again for the
            // first user.
            row = m_users->Clone();
            row->setFilter(QStringLiteral("User_Id = ") + QString::number(userId));
            if (row->Eof())
                row->setFilter(QStringLiteral("User_Id = ") + QString::number(m_firstUser));
        }
        modSession::SetSessionUserRow(row);
    }

private:
    ado::Connection* m_connection;
    QString m_company;
    ado::RecordsetPtr m_user;
    bool m_synchronous;
    QString m_schema;
    ado::RecordsetPtr m_users;
    qint64 m_firstUser = 0;
    // Keyed by the id that was asked for, not the one found: a missing user 7 keeps the first
    // user's row under 7, and the search is not repeated for the next document of user 7.
    QHash<qint64, ado::RecordsetPtr> m_userRows;
};

// What a sales or returns window offers the cost-of-sales posting: the value
// of a quantity at the weighted average cost the ledger used for this
// document, taken from the document's own ledger rows in their order, or
// for a line without a row from the product's last row before the document.
class DocumentStock : public QObject, public IStockLedgerOwner {
public:
    DocumentStock(ado::Connection& c, const QString& company, const QDateTime& at) : m_c(c), m_company(company), m_at(at) {}

    // The ledger rows of the document: (product, quantity, value) in id order.
    void loadRows(const QString& sql, const QVariantList& values)
    {
        // Rows are queued per product in the order the statement returns them, so the statement
        // must select product, quantity and value in that order and sort by ledger id. Product
        // codes are trimmed before they become keys.
        QSqlQuery q = m_c.run(sql, values, false);
        while (q.next())
            m_rows[text(q.value(0))].push_back({money(q.value(1)), money(q.value(2))});
    }

    // Each call uses up one ledger row of the product, whether or not its quantity fits. With rows
    // (5, 12.50) and (2, 5.00), asking for 5 gives 12.50, then asking for 2 gives 5.00, and a
    // third call falls through to the average cost. Callers must therefore ask in line order and
    // once per line, with a trimmed product code, since the queues are keyed that way.
    Money StockLedgerValue(const QString& ProductCode, Money Quantity) override
    {
        auto it = m_rows.find(ProductCode);
        if (it != m_rows.end() && !it->second.empty()) {
            const Row r = it->second.front();
            it->second.pop_front();
            if (r.qty == Quantity)
                return r.value;
        }
        // The latest row up to and including the document's time supplies the average cost: 4
        // pieces at 2.50 give 10.00, rounded to 2 decimals. A product without such a row is worth
        // zero, as MAX then yields Null and the outer select finds nothing.
        QSqlQuery q = m_c.run(QStringLiteral("SELECT WAC FROM KVN.Stock_Ledger WHERE Stock_Ledger_Id = (SELECT MAX(Stock_Ledger_Id)"
                                             " FROM KVN.Stock_Ledger WHERE Company = ? AND Product_Code = ? AND UPDATED_AT <= ?)"),
                              {m_company, ProductCode, m_at}, false);
        if (!q.next())
            return Money();
        return Money::multiplyRound({Quantity, money(q.value(0))}, 2);
    }

    // True when some stock line of the document is worth something.
    bool hasValue(ado::Recordset& lines)
    {
        // StockLedgerValue uses up the rows it reads, so the test runs on a probe with its own
        // copy of the queues, and the real ones stay full for the posting. The clone likewise
        // leaves the caller's cursor where it was. Service products are passed over, as they do
        // not count as stock.
        ado::RecordsetPtr copy = lines.Clone();
        DocumentStock probe(m_c, m_company, m_at);
        probe.m_rows = m_rows;
        for (copy->MoveFirst(); !copy->Eof(); copy->MoveNext()) {
            const QString product = text(copy->Fields(QStringLiteral("Product_Code")).Value());
            if (!modLDX::IsServiceProduct(product)
                && !probe.StockLedgerValue(product, money(copy->Fields(QStringLiteral("Quantity")).Value())).isZero())
                return true;
        }
        return false;
    }

private:
    struct Row {
        Money qty, value;
    };
    ado::Connection& m_c;
    QString m_company;
    QDateTime m_at;
    // A queue per product, because the same product can stand on several lines of one document,
    // each with its own ledger row.
    std::map<QString, std::deque<Row>> m_rows;
};

// The area of a delivery as the history priced it: home, another EC country, elsewhere.
int destinationType(const QString& country)
{
    // Home is tested first, so a home country that is itself in the EC gives 0 and not 1.
    if (country == modLDX::GetHomeCountryCode())
        return 0;
    return modLDX::IsECCountry(country) ? 1 : 2;
}

// The VAT code of the freight: that of the first line at the freight's rate.
QString freightVatCode(ado::Recordset& lines, const QVariant& rate)
{
    // The filter goes on a clone so that the caller's lines stay complete for the posting that
    // follows. Some line must carry the freight's rate, otherwise this raises an error and the run
    // stops; callers ask only when there is freight to post.
    ado::RecordsetPtr copy = lines.Clone();
    copy->setFilter(QStringLiteral("VAT_Rate = ") + modAppPublic::SQLNumber(rate));
    if (copy->Eof())
        throw LdxError(LdxError::GeneralError, QString(),
                       QStringLiteral("Unable to locate the VAT Code for Rate ") + rate.toString() + u'.');
    return text(copy->Fields(QStringLiteral("VAT_Code")).Value());
}

// A static recordset of a statement with bound values on the shared connection.
ado::RecordsetPtr open(const QString& sql, const QVariantList& values, ado::LockTypeEnum lock = ado::adLockReadOnly)
{
    // This goes through the shared connection, so it needs a live ToolSession. The values are
    // bound by position, in the order of the question marks. A caller that wants to edit the rows,
    // as receipt does, has to pass another lock type than the read-only default.
    ado::Command command(modDatabase::GetSharedConnection(), modDatabase::ConvertSQL(sql));
    for (const QVariant& value : values)
        command.Parameters().Append(ado::Command::CreateParameter({}, ado::adVariant, ado::adParamInput, 0, value));
    auto rs = std::make_shared<ado::Recordset>();
    rs->Open(command, ado::adOpenStatic, lock);
    return rs;
}

enum class Kind { Invoice, CreditNote, Receipt };

// The columns in row are read by position in invoice, creditNote and receipt. Adding or moving a
// column in one of the queries in run therefore means changing the r[...] numbers in the matching
// method, and the time and key column numbers given to collect.
struct Document {
    Kind kind;
    QDateTime at;
    QString key;       // invoice, return or GRNI voucher number (the order of one day)
    QVariantList row;  // the columns its query read
};

// Posts all documents of one company in a single pass. It keeps the ToolSession for its whole life
// and carries the caches and the set of orders already received from one document to the next, so
// one Writer serves one run.
class Writer {
public:
    Writer(ado::Connection& c, const QString& company) : m_c(c), m_co(company), m_session(c, company)
    {
        // The setting is read in the body because m_session must already stand by then: it is the
        // member that makes the company and connection current for the lookup.
        m_valuePosting = modLDX::GetApplicationSetting(QStringLiteral("Stock Values Posting"));
    }

    PostingCounts run()
    {
        std::vector<Document> docs;
        // All rows are copied out before anything is posted, so the three kinds can be sorted
        // together and no query is still being read while vouchers are written. atColumn and
        // keyColumn say where each query holds its time and its number.
        auto collect = [&](Kind kind, const QString& sql, int atColumn, int keyColumn) {
            QSqlQuery q = m_c.run(sql, {m_co}, false);
            while (q.next()) {
                Document d{kind, q.value(atColumn).toDateTime(), text(q.value(keyColumn)), {}};
                for (int i = 0; i < q.record().count(); ++i)
                    d.row << q.value(i);
                docs.push_back(std::move(d));
            }
        };
        collect(Kind::Invoice,
                QStringLiteral("SELECT S.Order_Number, S.Order_Sub_Id, S.Invoice_Number, S.Invoice_Date, S.Invoice_Total, S.VAT,"
                               " S.Freight_Cost, S.FREIGHT_VAT_RATE, S.FREIGHT_VAT_AMOUNT, S.Country_Code, S.UPDATED_BY, O.Account,"
                               " O.PO_Ref FROM KVN.Order_Sub S JOIN KVN.Orders O ON O.Company = S.Company AND O.Order_Number ="
                               " S.Order_Number WHERE S.Company = ? AND S.Order_Sub_Status = 100 AND S.Invoice_Number IS NOT NULL"),
                3, 2);
        collect(Kind::CreditNote,
                QStringLiteral("SELECT R.Return_Number, R.Return_Date, R.Account, R.Cust_Ref, R.Freight_Cost, R.VAT, R.Return_Total,"
                               " R.Returned_By, R.FREIGHT_VAT_RATE, R.FREIGHT_VAT_AMOUNT FROM KVN.Returns R WHERE R.Company = ?"),
                1, 0);
        // A receipt is known by its ledger rows: order number, voucher, delivery note.
        collect(Kind::Receipt,
                QStringLiteral("SELECT L.Order_Number, L.Voucher_Number, MIN(L.DEL_NOTE_NUMBER), MIN(L.UPDATED_AT), MIN(L.UPDATED_BY)"
                               " FROM KVN.Stock_Ledger L WHERE L.Company = ? AND L.Adjustment_Type_Id = 10"
                               " AND L.Voucher_Number IS NOT NULL AND L.Order_Number IS NOT NULL"
                               " GROUP BY L.Order_Number, L.Voucher_Number"),
                3, 1);
        // Time decides first, then the document number compared as text. The sort is stable, so
        // documents equal in both keep the order of collection: invoices, credit notes, receipts.
        // The order matters for receipts, because the first one handled for a purchase order takes
        // its freight.
        std::stable_sort(docs.begin(), docs.end(), [](const Document& a, const Document& b) {
            return a.at != b.at ? a.at < b.at : a.key < b.key;
        });
        for (const Document& d : docs) {
            switch (d.kind) {
            case Kind::Invoice:
                invoice(d.row);
                break;
            case Kind::CreditNote:
                creditNote(d.row);
                break;
            case Kind::Receipt:
                if (m_valuePosting)
                    receipt(d.row);
                break;
            }
        }
        return m_counts;
    }

private:
    // Writes up to two vouchers for one delivery: the invoice itself, and the cost of sales when
    // stock values are posted. The two are decided separately, so a delivery invoiced at zero gets
    // no invoice voucher but can still get one for the cost of the goods that left stock.
    void invoice(const QVariantList& r)
    {
        const QString number = text(r[0]);
        const int subId = r[1].toInt();
        const QString invoiceNumber = text(r[2]);
        const QDateTime at = r[3].toDateTime();
        // Order 25000123 with delivery 3 becomes 25-000123-03. The ledger rows of the delivery are
        // looked up by this same text further down, so the format must match the one stored in
        // Stock_Ledger.
        const QString formatted = number.left(2) + u'-' + number.mid(2) + u'-' + QStringLiteral("%1").arg(subId, 2, 10, QChar(u'0'));
        m_session.actAs(r[10].toLongLong());
        ado::RecordsetPtr lines = open(QStringLiteral("SELECT * FROM KVN.Order_Sub_Lines WHERE Company = ? AND Order_Number = ?"
                                                      " AND Order_Sub_Id = ? ORDER BY Order_Line_Id"),
                                       {m_co, number, subId});
        const Money total = money(r[4]);
        if (!total.isZero()) {
            const Money freight = money(r[6]);
            const QString freightCode = freight.isZero() ? QString() : freightVatCode(*lines, r[7]);
            clsQLAInvoicePosting posting;
            posting.WriteHeader(1, text(r[11]), formatted, at.date(), invoiceNumber, text(r[12]));
            posting.WriteDetail(lines.get(), freight, freightCode, money(r[8]), nullptr);
            posting.WriteTotals(destinationType(text(r[9])), total, money(r[5]));
            ++m_counts.invoices;
        }
        if (!m_valuePosting)
            return;
        DocumentStock stock(m_c, m_co, at);
        stock.loadRows(QStringLiteral("SELECT Product_Code, MOVEMENT_QTY_OUT, MOVEMENT_VALUE_OUT FROM KVN.Stock_Ledger WHERE Company = ?"
                                      " AND Adjustment_Type_Id = 901 AND Order_Number = ? ORDER BY Stock_Ledger_Id"),
                       {m_co, formatted});
        // Without this test a delivery of services only, or of goods valued at zero, would start a
        // cost voucher with nothing in it.
        if (!stock.hasValue(*lines))
            return;
        clsQLAGPVPosting cost;
        cost.WriteHeader(&stock, 1, at.date(), invoiceNumber, formatted, 1);
        cost.WriteCostOfSales(lines.get(), nullptr);
        ++m_counts.costOfSales;
    }

    // Follows the same two steps as invoice, but the postings get two sets of lines: the invoiced
    // lines as the main recordset and the return lines beside them. An invoice passes nullptr in
    // that second place.
    void creditNote(const QVariantList& r)
    {
        const QString number = text(r[0]);
        const QDateTime at = r[1].toDateTime();
        m_session.actAs(r[7].toLongLong());
        ado::RecordsetPtr lines =
            open(QStringLiteral("SELECT * FROM KVN.Return_Lines WHERE Company = ? AND Return_Number = ? ORDER BY Return_Line_Id"),
                 {m_co, number});
        // The customer's invoiced lines the return lines point to: the lines
        // of the deliveries they name, found by the key (a few more lines of
        // those orders do no harm: the postings match by invoice number).
        QVariantList orders, subs;
        // Orders and delivery numbers are gathered as two separate lists, so the query below
        // matches every combination. Return lines for order A delivery 1 and order B delivery 2
        // also bring in A delivery 2 and B delivery 1, if those were invoiced.
        for (lines->MoveFirst(); !lines->Eof(); lines->MoveNext()) {
            const QVariant order = lines->Fields(QStringLiteral("Order_Number")).Value();
            const QVariant sub = lines->Fields(QStringLiteral("Order_Sub_Id")).Value();
            if (!orders.contains(order))
                orders << order;
            if (!subs.contains(sub))
                subs << sub;
        }
        // Gives one question mark per value, so three orders become "?, ?, ?" and the count agrees
        // with the values bound after the company. An empty list becomes NULL, since IN () is not
        // valid SQL, and IN (NULL) matches no row.
        auto marks = [](qsizetype n) { return n ? QStringList(n, QStringLiteral("?")).join(QStringLiteral(", ")) : QStringLiteral("NULL"); };
        ado::RecordsetPtr invoiced = open(
            QStringLiteral("SELECT L.*, S.Invoice_Number FROM KVN.Order_Sub_Lines L JOIN KVN.Order_Sub S ON S.Company = L.Company"
                           " AND S.Order_Number = L.Order_Number AND S.Order_Sub_Id = L.Order_Sub_Id WHERE L.Company = ?"
                           " AND L.Order_Number IN (%1) AND L.Order_Sub_Id IN (%2) AND S.Invoice_Number IS NOT NULL"
                           " ORDER BY S.Invoice_Number, L.Order_Line_Id")
                .arg(marks(orders.size()), marks(subs.size())),
            QVariantList{m_co} + orders + subs);
        QString bookText;
        QString invoice;
        // The text names the invoice while all lines share one: with the default texts, 5001 and
        // 5001 give Ret-5001. At the first different number, as with 5001 and 5002, it becomes
        // Returns and the loop stops. The variable invoice then still holds 5001, and that
        // delivery's country decides the destination type below.
        for (lines->MoveFirst(); !lines->Eof(); lines->MoveNext()) {
            const QString n = text(lines->Fields(QStringLiteral("Invoice_Number")).Value());
            if (!invoice.isEmpty() && n != invoice) {
                bookText = GetSharedLanguage()->LGS(QStringLiteral("LitReturns"), QStringLiteral("Returns"));
                break;
            }
            invoice = n;
            bookText = GetSharedLanguage()->LGS(QStringLiteral("LitReturnShort"), QStringLiteral("Ret")) + u'-' + n;
        }
        const Money total = money(r[6]);
        if (!total.isZero()) {
            const Money freight = money(r[4]);
            const QString freightCode = freight.isZero() ? QString() : freightVatCode(*lines, r[8]);
            // The country of the delivery: that of the invoiced delivery.
            const QVariant country = modDatabase::DBGetField(modDatabase::ConvertSQL(
                QStringLiteral("SELECT S.Country_Code FROM KVN.Order_Sub S WHERE S.Company = ? AND S.Invoice_Number = ?")),
                {m_co, invoice}, &m_c);
            clsQLAInvoicePosting posting;
            posting.WriteHeader(2, text(r[2]), bookText, at.date(), number, text(r[3]));
            // The posting moves through the return lines with its own cursor, on a clone set to
            // the first row, because the loop above left lines somewhere in the middle or at the
            // end.
            ado::RecordsetPtr copy = lines->Clone();
            copy->MoveFirst();
            posting.WriteDetail(invoiced.get(), freight, freightCode, money(r[9]), copy.get());
            posting.WriteTotals(destinationType(text(country)), total, money(r[5]));
            ++m_counts.creditNotes;
        }
        if (!m_valuePosting)
            return;
        DocumentStock stock(m_c, m_co, at);
        // A return is found in the ledger by its voucher number and read from the incoming
        // columns, where a delivery is found by its order number and read from the outgoing ones.
        stock.loadRows(QStringLiteral("SELECT Product_Code, MOVEMENT_QTY_IN, MOVEMENT_VALUE_IN FROM KVN.Stock_Ledger WHERE Company = ?"
                                      " AND Adjustment_Type_Id = 90 AND Voucher_Number = ? ORDER BY Stock_Ledger_Id"),
                       {m_co, number});
        if (!stock.hasValue(*lines))
            return;
        clsQLAGPVPosting cost;
        cost.WriteHeader(&stock, 1, at.date(), number, QString(), 2);
        ado::RecordsetPtr copy = lines->Clone();
        cost.WriteCostOfSales(invoiced.get(), copy.get());
        ++m_counts.costOfSales;
    }

    // The purchase orders of the receipts, read once.
    struct PurchaseOrder {
        QString account, currency, buyer;
        Money freight;
    };
    // Returns a reference into m_orders, which receipt holds while it posts. It stays valid
    // because the table is filled in one go, on the first call, and not changed afterwards. A
    // receipt whose order is not there raises an error that names both.
    const PurchaseOrder& purchaseOrder(const QString& poNumber, const QString& voucher)
    {
        if (m_orders.isEmpty()) {
            QSqlQuery q = m_c.run(QStringLiteral("SELECT PO_Number, Account, Supplier_Currency, Buyer_Id, Freight_Cost FROM"
                                                 " KVN.Purch_Orders WHERE Company = ?"),
                                  {m_co}, false);
            while (q.next())
                m_orders.insert(text(q.value(0)), {text(q.value(1)), text(q.value(2)), text(q.value(3)), money(q.value(4))});
        }
        auto it = m_orders.constFind(poNumber);
        if (it == m_orders.constEnd())
            throw LdxError(LdxError::GeneralError, QStringLiteral("HistoryPostings"),
                           QStringLiteral("The receipt %1 has no purchase order %2.").arg(voucher, poNumber));
        return it.value();
    }

    // The lines of the purchase order as the receipt's window holds them:
    // what was received before this receipt as read, the receipt added. The
    // stored lines hold the receipt already (the history wrote them), so the
    // recordset reads them, takes the quantities before the receipt (the
    // stored ones less this receipt's ledger rows) as read, and receives
    // again; it is not saved. The posting compares the quantities only, so
    // the values are not read again.
    void receipt(const QVariantList& r)
    {
        const QString formatted = text(r[0]);
        const QString poNumber = QString(formatted).remove(u'-');
        const QString voucher = text(r[1]);
        m_session.actAs(r[4].toLongLong());
        const PurchaseOrder& po = purchaseOrder(poNumber, voucher);
        ado::RecordsetPtr lines = open(QStringLiteral("SELECT * FROM KVN.Purch_Order_Lines WHERE Company = ? AND PO_Number = ?"
                                                      " ORDER BY PO_Line_Id"),
                                       {m_co, poNumber}, ado::adLockBatchOptimistic);
        // The totals are set aside in line order before the resync replaces them. The second loop
        // pairs them with the lines by index, so both passes must walk the same recordset in the
        // same order.
        std::vector<Money> stored;
        for (; !lines->Eof(); lines->MoveNext())
            stored.push_back(money(lines->Fields(QStringLiteral("Received_Qty")).Value()));
        // This receipt's quantity of the line's product: its ledger rows by
        // the type index (a grouped join would read the company's ledger
        // through the product index, for its order).
        const QString receipt = QStringLiteral("COALESCE((SELECT SUM(S.MOVEMENT_QTY_IN) FROM KVN.Stock_Ledger S WHERE"
                                               " S.Company = L.Company AND S.Adjustment_Type_Id = 10 AND S.Order_Number = ?"
                                               " AND S.Voucher_Number = ? AND S.Product_Code = L.Product_Code), 0)");
        // A line with 10 received in all, 4 of them by this receipt, is read back as 6; the loop
        // below sets 10 again, and the posting sees a change of 4. COALESCE keeps a product that
        // this receipt did not bring at its stored quantity, so it shows no change. The values are
        // bound by position, with those of the subquery first because it stands in the select
        // list.
        lines->ResyncFrom(modDatabase::ConvertSQL(QStringLiteral("SELECT L.Company, L.PO_Number, L.PO_Line_Id, L.Received_Qty - ")
                                                  + receipt
                                                  + QStringLiteral(" AS Received_Qty FROM KVN.Purch_Order_Lines L"
                                                                   " WHERE L.Company = ? AND L.PO_Number = ?")),
                          {formatted, voucher, m_co, poNumber});
        size_t i = 0;
        for (lines->MoveFirst(); !lines->Eof(); lines->MoveNext(), ++i) {
            const Money now = stored[i];
            lines->Fields(QStringLiteral("Received_Qty")).setValue(QVariant::fromValue(now));
            lines->Fields(QStringLiteral("Received_Value"))
                .setValue(QVariant::fromValue(now * money(lines->Fields(QStringLiteral("Unit_Price")).Value())));
            lines->Update();
        }
        // Each supplier is looked up once per run. One that is not found is remembered with an
        // empty accrual account, so it is not looked up again either.
        auto known = m_accruals.constFind(po.account);
        if (known == m_accruals.constEnd()) {
            ado::RecordsetPtr supplier = modLDX::GetAccount(po.account, true, false);
            known = m_accruals.insert(po.account, supplier->Eof() ? QString()
                                                                  : text(supplier->Fields(QStringLiteral("QLA_Accrual_Account")).Value()));
        }
        clsQLAGRNIPosting posting;
        posting.WriteHeader(po.account, po.currency, known.value(), text(r[2]), po.buyer, poNumber, voucher,
                            r[3].toDateTime().date());
        // Freight is posted with the order's first receipt only (receipts come in date order).
        const bool first = !m_received.contains(poNumber);
        m_received.insert(poNumber);
        posting.WriteDetail(lines.get(), first ? po.freight : Money());
        ++m_counts.goodsReceived;
    }

    ado::Connection& m_c;
    QString m_co;
    ToolSession m_session;
    // When off, receipts and cost of sales are skipped altogether and the run writes vouchers for
    // invoices and credit notes only.
    bool m_valuePosting = false;
    QHash<QString, QString> m_accruals;  // supplier account -> accrual account
    QHash<QString, PurchaseOrder> m_orders;  // by PO number
    QSet<QString> m_received;                // orders with a receipt posted
    PostingCounts m_counts;
};

} // namespace

namespace HistoryPostings {

// Sets the payment terms text and due date of each delivery of the company by the rule in its
// control row, and returns how many deliveries it went through. Without a control row nothing is
// changed and the result is 0. The left join keeps deliveries whose account has no matching terms
// row; their code is then empty.
qint64 writePaymentTerms(ado::Connection& connection, const QString& company)
{
    ToolSession session(connection, company);
    const ado::RecordsetPtr control = modGetRS::GetRS(QStringLiteral("Control"));
    if (!control || control->Eof())
        return 0;
    const int rule = int(modDatabase::NullToLong(control->Fields(QStringLiteral("PAYMENT_TERMS_RULE")).Value()));
    const QString literal = text(control->Fields(QStringLiteral("PAYMENT_TERMS_LITERAL")).Value());
    QSqlQuery q = connection.run(
        QStringLiteral("SELECT S.Order_Number, S.Order_Sub_Id, S.Order_Sub_Status, S.UPDATED_AT, G.Payment_Terms"
                       " FROM KVN.Order_Sub S JOIN KVN.Orders O ON O.Company = S.Company AND O.Order_Number = S.Order_Number"
                       " LEFT JOIN VOLMAR.KRTG01 G ON G.G01_DBKey = O.Company || O.Account || '00' WHERE S.Company = ?"),
        {company}, false);
    struct Row {
        QVariant order, sub, due;
        QString terms;
    };
    std::vector<Row> rows;
    while (q.next()) {
        const QString code = text(q.value(4));
        Row r{q.value(0), q.value(1), QVariant(), literal};
        // Rule 1 gives a due date, counted from the delivery's last update, and a text that shows
        // it. Rule 2 gives the name of the terms and no date. In the other cases, deliveries of
        // status 5 under rule 1 included, the literal from the control row set above stays.
        if (rule == 1 && q.value(2).toInt() != 5) {
            const QDate due = modLDX::GetDueDate(code, q.value(3).toDateTime());
            r.due = QDateTime(due, QTime(0, 0));
            r.terms = lgs(QStringLiteral("LitDueDate"), QStringLiteral("Due Date"), tsColon) + u' '
                      + due.toString(modAppPublic::GetQLADateFormat());
        } else if (rule == 2) {
            r.terms = lgs(QStringLiteral("Ctrl0027"), QStringLiteral("Payment Terms"), tsColon) + u' '
                      + modLDX::GetPaymentTermsName(code);
        }
        rows.push_back(r);
    }
    // The updates wait until the query has been read to its end, because they change the table it
    // reads. Rows that kept the literal are written too; an empty text and a date that was not set
    // are stored as Null.
    for (const Row& r : rows)
        connection.run(QStringLiteral("UPDATE KVN.Order_Sub SET Payment_Terms = ?, Due_Date = ? WHERE Company = ?"
                                      " AND Order_Number = ? AND Order_Sub_Id = ?"),
                       {r.terms.isEmpty() ? QVariant() : QVariant(r.terms), r.due.isValid() ? r.due : QVariant(), company, r.order,
                        r.sub},
                       false);
    return qint64(rows.size());
}

// Builds, per customer account, the address text and the formatted VAT number. Accounts that
// GetAccount does not find are left out, so a reader of the table must allow for a missing key.
QHash<QString, CustomerHeader> customerHeaders(ado::Connection& connection, const QString& company)
{
    ToolSession session(connection, company);
    // Sets a session user before the lookups, which the ToolSession alone does not do. Unless a
    // user has the id 0, this picks the company's first user.
    session.actAs(0);
    QHash<QString, CustomerHeader> headers;
    QSqlQuery q = connection.run(QStringLiteral("SELECT Account FROM KVN.Customers WHERE Company = ?"), {company}, false);
    QStringList accounts;
    while (q.next())
        accounts << text(q.value(0));
    for (const QString& account : std::as_const(accounts)) {
        const ado::RecordsetPtr rs = modLDX::GetAccount(account, false, false);
        if (!rs || rs->Eof())
            continue;
        const auto field = [&](const char* name) {
            return modDatabase::NullToString(rs->Fields(QString::fromLatin1(name)).Value());
        };
        std::array<QString, 7> lines;
        headers.insert(account, {modQLANameAddress::SplitNameAddress(modCacheLookup::ReadTranslated(field("Name_Address")), QVariant(),
                                                                     modCacheLookup::ReadTranslated(field("Postcode")), lines,
                                                                     QStringLiteral(":"),
                                                                     modCacheLookup::ReadTranslated(field("Country"))),
                                 modLDX::FormatVATRegNo(field("VAT_Reg_No"))});
    }
    return headers;
}

// Collects what a purchase order takes from the masters: the company's own addresses, the
// suppliers and the buyers. Missing company, control or buyer rows leave their part empty and
// raise no error here, and a supplier that GetAccount does not find is left out.
PurchasingHeaders purchasingHeaders(ado::Connection& connection, const QString& company)
{
    ToolSession session(connection, company);
    session.actAs(0);
    PurchasingHeaders h;
    auto field = [](const ado::RecordsetPtr& rs, const char* name) {
        return modDatabase::NullToString(rs->Fields(QString::fromLatin1(name)).Value());
    };
    {
        // The company's address as the main window keeps it for the session.
        const ado::RecordsetPtr own = modLDX::GetCompany();
        if (own && !own->Eof()) {
            std::array<QString, 7> lines;
            h.invoiceAddress = modQLANameAddress::SplitNameAddress(modCacheLookup::ReadTranslated(field(own, "Name_Address")),
                                                                   QVariant(),
                                                                   modCacheLookup::ReadTranslated(field(own, "Postcode")), lines,
                                                                   QStringLiteral(":"));
        }
        const ado::RecordsetPtr control = modGetRS::GetRS(QStringLiteral("Control"));
        if (control && !control->Eof()) {
            h.deliveryAddress = field(control, "PO_Delivery_Address");
            h.country = field(control, "Country_Code").trimmed();
        }
    }
    QSqlQuery q = connection.run(QStringLiteral("SELECT Account FROM KVN.Suppliers WHERE Company = ?"), {company}, false);
    QStringList accounts;
    while (q.next())
        accounts << text(q.value(0));
    for (const QString& account : std::as_const(accounts)) {
        const ado::RecordsetPtr rs = modLDX::GetAccount(account, true, false);
        if (!rs || rs->Eof())
            continue;
        // As the supplier page fills its boxes: the own row's value when not Null.
        auto own = [&](const char* name) { return rs->Fields(QString::fromLatin1(name)).Value(); };
        SupplierHeader s;
        // A Null status means the supplier has no account row of its own, so hasAccount is false
        // and active with it. With a row, only status 1 counts as active.
        s.hasAccount = !modDatabase::IsNull(own("Status"));
        s.active = s.hasAccount && modDatabase::NullToLong(own("Status")) == 1;
        // Only Null leads to the fallback, here and for country and currency below. An own value
        // that is present but empty is taken as it is, so an emptied address stays empty and is
        // not rebuilt from the name and postcode.
        if (!modDatabase::IsNull(own("EDITED_ADDRESS"))) {
            s.address = modCacheLookup::ReadTranslated(field(rs, "EDITED_ADDRESS"));
        } else {
            std::array<QString, 7> lines;
            s.address = modQLANameAddress::SplitNameAddress(modCacheLookup::ReadTranslated(field(rs, "Name_Address")), QVariant(),
                                                            modCacheLookup::ReadTranslated(field(rs, "QLA_Postcode")), lines,
                                                            QStringLiteral(":"),
                                                            modCacheLookup::ReadTranslated(field(rs, "QLA_Country")));
        }
        s.country = !modDatabase::IsNull(own("COUNTRY_CODE"))
                        ? modCacheLookup::ReadTranslated(field(rs, "COUNTRY_CODE")).trimmed()
                        : modLDX::ResolveCountryCode(field(rs, "QLA_Country").trimmed(), false);
        s.currency = !modDatabase::IsNull(own("CURRENCY")) ? field(rs, "CURRENCY").trimmed()
                                                           : modLDX::GetCurrencyFromCode(field(rs, "Currency_Code").trimmed());
        s.accrual = field(rs, "QLA_Accrual_Account").trimmed();
        // The currency is checked first, so a supplier for which none could be found has no rate
        // and no lookup is made.
        s.hasRate = !s.currency.isEmpty() && modLDX::HasExchangeRate(s.currency);
        h.suppliers.insert(account, s);
    }
    const ado::RecordsetPtr buyers = modGetRS::GetRS(QStringLiteral("PO_Buyers"));
    if (buyers && buyers->RecordCount() > 0)
        for (buyers->MoveFirst(); !buyers->Eof(); buyers->MoveNext()) {
            BuyerHeader b;
            b.name = field(buyers, "QLA_USER_NAME");
            // The contact values are stored by position in exactly this column order and without
            // conversion, so a Null stays a Null. Whoever reads contact relies on the order.
            for (const char* column : {"TELEPHONE", "TELEPHONE_EXT", "MOBILE", "FAX", "EMAIL"})
                b.contact << buyers->Fields(QString::fromLatin1(column)).Value();
            b.limit = modDatabase::NullToCurrency(buyers->Fields(QStringLiteral("PO_LIMIT")).Value());
            h.buyers.insert(modDatabase::NullToLong(buyers->Fields(QStringLiteral("USER_ID")).Value()), b);
        }
    return h;
}

// Keeps a ToolSession open as long as the Currencies object lives, so that single conversions need
// not set one up each time. Until the object is destroyed, the whole process works on its
// connection and company.
struct Currencies::Session {
    Session(ado::Connection& c, const QString& company) : tool(c, company) { tool.actAs(0); }
    ToolSession tool;
};

Currencies::Currencies(ado::Connection& connection, const QString& company)
    : m_session(std::make_unique<Session>(connection, company))
{
}

// Defined here, where Session is a complete type, because the unique_ptr has to be able to delete
// it.
Currencies::~Currencies() = default;

bool Currencies::isHome(const QString& currency) const { return modLDX::IsHomeCurrency(currency); }

bool Currencies::hasRate(const QString& currency) const { return modLDX::HasExchangeRate(currency); }

Money Currencies::toHome(Money amount, const QString& currency) const
{
    return modLDX::ConvertToHomeCurrency(amount, currency);
}

// Turns a home amount into the given currency, rounded to 2 decimals; an amount in the home
// currency comes back untouched. The conversion operator belongs to the direction towards home, so
// it is reversed here: at rate 1.25, 100 becomes 80.00 with "*" and 125.00 otherwise. With "*" the
// rate is a divisor and must not be zero, so ask hasRate first.
Money Currencies::fromHome(Money amount, const QString& currency) const
{
    if (modLDX::IsHomeCurrency(currency))
        return amount;
    const double rate = modLDX::GetExchangeRate(currency);
    const bool multiply = modLDX::GetCurrencyConvOperator(currency) == u"*";
    const double value = multiply ? amount.toDouble() / rate : amount.toDouble() * rate;
    return Money::fromDouble(value).round(2);
}

// The documents must be stored complete, with their lines and ledger rows, before this is called,
// since everything posted is read back from the tables. The counts tell the vouchers written, not
// the documents read.
PostingCounts write(ado::Connection& connection, const QString& company)
{
    Writer writer(connection, company);
    return writer.run();
}

} // namespace HistoryPostings
