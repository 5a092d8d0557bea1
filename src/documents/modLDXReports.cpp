/*
 * Gathers the data that the report of an order, a return or a purchase order needs and binds it to
 * the report's tables. CollectDocumentTables fills a ReportTableList with copies of the window's
 * recordsets, each under its table name. BindReportTables looks there first; for a table not in
 * the list it builds a statement, runs it and appends the result under its SQL text, so that later
 * tables and subreports can use it again. Letterheads are loaded once into a static recordset that
 * stays until ReleaseLetterheads. While the character translation is active, it is applied to the
 * text of the copies.
 */
#include "documents/modLDXReports.h"

#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modSession.h"
#include "core/modTrace.h"
#include "documents/IDocumentSource.h"
#include "platform/ado/Command.h"
#include "platform/ado/Connection.h"
#include "platform/ado/RecordsetHelpers.h"
#include "platform/ado/RecordsetInternals.h"
#include "platform/ado/RecordsetRows.h"
#include "platform/ado/RowStore.h"
#include "platform/base/LdxError.h"
#include "platform/report/ReportRecordset.h"
#include "services/clsCharTranslation.h"
#include "services/modSharedInstances.h"

#include <QStringList>

#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>

// ---- ReportTableList ---------------------------------------------------------

ReportTableEntry& ReportTableList::Item(int index)
{
    // Positions count from 1, and 0 is what the Find methods answer for "not found". Using that
    // answer unchecked raises error 9 here instead of reaching the vector as a wrapped size_t.
    if (index < 1 || index > Count())
        throw LdxError(9, QStringLiteral("ReportTableList.Item"), QStringLiteral("Subscript out of range"));
    return m_entries[size_t(index - 1)];
}

const ReportTableEntry& ReportTableList::Item(int index) const
{
    // The cast only borrows the range check of the other overload, which changes nothing in the
    // list.
    return const_cast<ReportTableList*>(this)->Item(index);
}

int ReportTableList::FindTable(const QString& tableName) const
{
    // Case does not matter and the first match wins. Entries made by BindReportTables carry SQL
    // text as their name, so a plain table name does not find them.
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].Name.compare(tableName, Qt::CaseInsensitive) == 0)
            return int(i) + 1;
    return 0;
}

int ReportTableList::FindStatement(const QString& statement, const QVariantList& values) const
{
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const ReportTableEntry& e = m_entries[i];
        if (e.Name != statement || e.Values.size() != values.size())
            continue;
        bool same = true;
        // QVariant can call numbers of different types equal, for example an int 1 and a long long
        // 1; comparing the types first keeps such statements apart.
        for (qsizetype v = 0; same && v < values.size(); ++v)
            same = e.Values[v].typeId() == values[v].typeId() && e.Values[v] == values[v];
        if (same)
            return int(i) + 1;
    }
    return 0;
}

void ReportTableList::Resize(int count)
{
    // A negative count would turn into a huge size_t. A smaller count drops entries from the end
    // without the Close that Release does; a larger one adds empty entries.
    if (count < 0)
        throw LdxError(9, QStringLiteral("ReportTableList.Resize"), QStringLiteral("Subscript out of range"));
    m_entries.resize(size_t(count));
}

void ReportTableList::Release()
{
    for (ReportTableEntry& entry : m_entries)
        if (entry.rs) {
            // State 0 means closed, as in ADO, where closing a second time is an error. Whoever
            // still shares the pointer finds the recordset closed too, so Release belongs after
            // the last use of the data.
            if (entry.rs->State() != 0)
                entry.rs->Close();
            entry.rs.reset();
        }
    m_entries.clear();
}

namespace modLDXReports {

namespace {

ado::RecordsetPtr& letterheads()
{
    // Null until GetLetterheads has loaded it; handed out by reference so that the loading and
    // releasing routines can change it.
    static ado::RecordsetPtr rs;
    return rs;
}

const IReportTextTranslation*& textTranslation()
{
    // Not owned: an object set through SetReportTextTranslation must live as long as it is set.
    // Null stands for the shared translation.
    static const IReportTextTranslation* translation = nullptr;
    return translation;
}

// The shared character translation: on in mode 1 unless the server holds UTF-8.
class SharedTextTranslation : public IReportTextTranslation {
public:
    bool Active() const override
    {
        const clsCharTranslation* ct = GetSharedCharTranslation();
        if (!ct || ct->Mode() != ctmANSItoRoman9)
            return false;
        // Without a connection the backend cannot be known and the translation stays on.
        const ado::Connection* cn = modDatabase::GetSharedConnection();
        return !(cn && (cn->backend() == ado::Backend::SQLite || cn->backend() == ado::Backend::PostgreSQL));
    }
    QVariant FromDatabase(const QVariant& value) const override
    {
        // Relies on Active() having answered true, which proves that the shared object exists; it
        // is used here without a test for null.
        return GetSharedCharTranslation()->CharTranslateVar(value, false);
    }
};

const IReportTextTranslation& translation()
{
    static const SharedTextTranslation shared;
    // Chosen anew on each call, so a replacement takes effect at once and setting null brings the
    // shared one back.
    return textTranslation() ? *textTranslation() : shared;
}

// HP Roman-9 codes of the accounting data and the Windows-1252 codes they become.
constexpr int TranslatePairs[][2] = {
    {161, 192}, {162, 194}, {163, 200}, {164, 202}, {165, 203}, {166, 206}, {167, 207}, {173, 217}, {174, 219},
    {180, 199}, {181, 231}, {182, 209}, {183, 241}, {186, 128}, {187, 163}, {192, 226}, {193, 234}, {194, 244},
    {195, 251}, {196, 225}, {197, 233}, {198, 243}, {199, 250}, {200, 224}, {201, 232}, {202, 242}, {203, 249},
    {204, 228}, {205, 235}, {206, 246}, {207, 252}, {208, 197}, {209, 238}, {210, 216}, {211, 198}, {212, 229},
    {213, 237}, {214, 248}, {215, 230}, {216, 196}, {217, 236}, {218, 214}, {219, 220}, {220, 201}, {221, 239},
    {222, 223}, {223, 212}, {224, 193}, {225, 195}, {226, 227}, {227, 208}, {229, 205}, {230, 204}, {231, 211},
    {232, 210}, {233, 213}, {234, 245}, {237, 218}};
// A pair lost or added by mistake while editing the table stops the build.
static_assert(std::size(TranslatePairs) == 58);

// Wraps a column in the database's Translate, which swaps characters by their position in two
// lists. Both lists are built once from the same pairs, so the positions agree: the first pair
// puts Chr(161) at the head of one and Chr(192) at the head of the other. NAME becomes
// "Translate(NAME,Chr(161)||Chr(162)...,Chr(192)||Chr(194)...)".
QString translateExpression(const QString& column)
{
    static const QString lists = [] {
        QStringList from, to;
        for (const auto& pair : TranslatePairs) {
            from << QStringLiteral("Chr(%1)").arg(pair[0]);
            to << QStringLiteral("Chr(%1)").arg(pair[1]);
        }
        return from.join(QStringLiteral("||")) + u',' + to.join(QStringLiteral("||"));
    }();
    return QStringLiteral("Translate(") + column + u',' + lists + u')';
}

const QString LineBreak = QStringLiteral("\r\n");

} // namespace

// ---- copies of the window's recordsets ----------------------------------------

void SetReportTextTranslation(const IReportTextTranslation* t) { textTranslation() = t; }

bool ReportTextTranslationActive() { return translation().Active(); }

// Appends a copy of the source's visible rows, without a connection, as the last entry of the
// list. The walk over the rows leaves the source at its end; CollectDocumentTables therefore
// passes clones of the window's recordsets, and the window keeps its current row.
void AddReportTable(const QString& TableName, ado::Recordset& SourceRecordset, ReportTableList& Tables)
{
    Tables.Append({TableName, std::make_shared<ado::Recordset>(), {}});
    ado::Recordset& copy = *Tables.Item(Tables.Count()).rs;
    const ado::RowStore& from = ado::RecordsetInternals::store(SourceRecordset);
    auto rows = std::make_shared<ado::RowStore>();
    // The source's fields but chapters, as fabricated fields: name, type,
    // size, attributes, scale and precision.
    std::vector<ado::FieldInfo> fields;
    // Holds the source position of each copied field, because skipped chapters shift the
    // numbering: with a chapter in the middle of three fields it is {0, 2}. text runs parallel to
    // it and marks the string fields.
    std::vector<int> columns;
    std::vector<bool> text;
    for (int i = 0; i < from.fieldCount(); ++i) {
        const ado::FieldInfo& f = from.field(i);
        if (f.type == ado::adChapter)
            continue;
        ado::FieldInfo added;
        added.name = f.name;
        added.type = f.type;
        added.definedSize = f.definedSize;
        // A source field without attributes would otherwise give a copy that is neither updatable
        // nor nullable.
        added.attributes = f.attributes ? f.attributes : (ado::adFldUpdatable | ado::adFldIsNullable | ado::adFldMayBeNull);
        added.numericScale = f.numericScale;
        added.precision = f.precision;
        fields.push_back(std::move(added));
        columns.push_back(i);
        text.push_back(ado::IsStringFieldType(f.type));
    }
    rows->setFields(std::move(fields), &from);
    // The rows go into the fabricated recordset's store as read rows before
    // its open: a copy of the values, without an edit per row.
    const IReportTextTranslation& tr = translation();
    const bool translate = tr.Active();
    // MoveFirst on an empty recordset is an error in ADO; the copy of an empty source simply has
    // its fields and no rows.
    if (!columns.empty() && SourceRecordset.RecordCount() > 0) {
        std::vector<QVariant> values(columns.size());
        // Untranslated rows are copied as the store keeps them, column by column.
        const bool direct = !translate || std::none_of(text.begin(), text.end(), [](bool t) { return t; });
        std::vector<uint32_t> read;
        // Going by the cursor respects the source's filter and sort, so only the rows it shows are
        // copied, in the order it shows them. The filter on the letterheads works through this.
        for (SourceRecordset.MoveFirst(); !SourceRecordset.Eof(); SourceRecordset.MoveNext()) {
            const uint32_t row = ado::RecordsetInternals::currentRow(SourceRecordset);
            if (direct) {
                read.push_back(row);
                continue;
            }
            // Only string fields pass through the translation; numbers, dates and other types are
            // taken as they are.
            for (size_t c = 0; c < columns.size(); ++c) {
                const QVariant value = from.value(row, columns[c]);
                values[c] = text[c] ? tr.FromDatabase(value) : value;
            }
            rows->appendBaseRow(values);
        }
        // The row numbers collected in the loop are copied in one go, still in the order of the
        // cursor.
        if (direct)
            rows->appendBaseRowsFrom(from, read, columns);
    }
    // Opened as a fabricated recordset opens.
    copy.setCursorType(ado::adOpenStatic);
    copy.setLockType(ado::adLockBatchOptimistic);
    ado::RecordsetInternals::attachStore(copy, std::move(rows));
    // Comes last because a sort names fields, and the copy has them only once its store is
    // attached.
    if (!SourceRecordset.Sort().isEmpty())
        copy.setSort(SourceRecordset.Sort());
}

// ---- binding ------------------------------------------------------------------

void AppendWhere(QString& Clause, const QString& Condition)
{
    // The first condition yields "Where COMPANY=?", a second one extends it to "Where COMPANY=?
    // And ORDER_NUMBER=?".
    if (Clause.isEmpty())
        Clause = QStringLiteral("Where ");
    else
        Clause += QStringLiteral(" And ");
    Clause += Condition;
}

StatementDialect SessionDialect()
{
    StatementDialect d;
    d.company = modSession::SessionCompany();
    d.schema = modDatabase::OwnSchema();
    d.sqlServer = modDatabase::IsSQLServer();
    // The expression with Chr and || is no T-SQL, so statements for SQL Server select the text
    // columns as they are.
    d.translateText = !d.sqlServer && ReportTextTranslationActive();
    return d;
}

// Builds column list and conditions in one pass over the fields the report defines: a key field
// becomes a condition only if it is among them. BindReportTables binds the values by position, so
// whatever adds a "?" must add its value at the same moment.
TableStatement BuildTableStatement(const QString& table, const std::vector<ReportFieldDefinition>& fields,
                                   const IDocumentSource& DocumentForm, const StatementDialect& dialect)
{
    const QString window = DocumentForm.Name();
    // A window with neither of these two names is treated as an order.
    const bool isReturn = window == u"frmSalesReturns";
    const bool isPurchase = window == u"frmPurchOrders";
    TableStatement st;
    QString where;
    QString columns;
    for (size_t i = 0; i < fields.size(); ++i) {
        const ReportFieldDefinition& f = fields[i];
        QString column = f.column;
        if (dialect.translateText && f.valueType == 12)
            column = translateExpression(column);
        // A translated column is an expression and would come back without a usable name. The
        // alias restores the name the report knows, so every field of type 12 gets one, even where
        // column and name are equal.
        if (f.column != f.name || f.valueType == 12)
            column += QStringLiteral(" as ") + f.name;
        const QString upper = f.column.toUpper();
        if (upper == u"COMPANY") {
            AppendWhere(where, QStringLiteral("COMPANY=?"));
            st.values << dialect.company;
        } else if (upper == u"ORDER_NUMBER") {
            // The window of a return is searched by RETURN_NUMBER instead. In CONTROL both numbers
            // are selected like other fields but do not restrict the row.
            if (!isReturn && table != u"CONTROL") {
                AppendWhere(where, QStringLiteral("ORDER_NUMBER=?"));
                st.values << DocumentForm.OrderNumber();
            }
        } else if (upper == u"ORDER_SUB_ID") {
            if (!isReturn) {
                AppendWhere(where, QStringLiteral("ORDER_SUB_ID=?"));
                st.values << DocumentForm.OrderSubId();
            }
        } else if (upper == u"RETURN_NUMBER") {
            if (isReturn && table != u"CONTROL") {
                AppendWhere(where, QStringLiteral("RETURN_NUMBER=?"));
                st.values << DocumentForm.ReturnNumber();
            }
        } else if (upper == u"PRODUCT_CODE" && table == u"PRODUCTS") {
            // Products are narrowed down through the lines of the document. The inner select has a
            // company condition of its own, so the company is added again: an order's PRODUCTS
            // with the fields COMPANY and PRODUCT_CODE, in this order, has four values, namely
            // company, company, order number and sub.
            const QString lines = QStringLiteral("PRODUCT_CODE In (Select Product_Code From ") + dialect.schema;
            if (isReturn) {
                AppendWhere(where, lines + QStringLiteral(".Return_Lines Where COMPANY=? And RETURN_NUMBER=?)"));
                st.values << dialect.company << DocumentForm.ReturnNumber();
            } else if (isPurchase) {
                AppendWhere(where, lines + QStringLiteral(".Purch_Order_Lines Where COMPANY=? And PO_NUMBER=?)"));
                st.values << dialect.company << DocumentForm.PurchOrderNumber();
            } else {
                AppendWhere(where, lines
                                       + QStringLiteral(".Order_Sub_Lines Where COMPANY=? And ORDER_NUMBER=?"
                                                        " And ORDER_SUB_ID=?)"));
                st.values << dialect.company << DocumentForm.OrderNumber() << DocumentForm.OrderSubId();
            }
        }
        columns += column;
        if (i + 1 < fields.size())
            columns += QStringLiteral(", ") + LineBreak;
    }
    st.sql = QStringLiteral("Select ") + columns + QStringLiteral(" From ") + dialect.schema + u'.' + table;
    // With none of the key fields among the definitions the statement has no Where and reads the
    // whole table.
    if (!where.isEmpty())
        st.sql += LineBreak + where;
    return st;
}

QString TableSourceName(const ReportDocument::Table& table)
{
    const QString& location = table.Location();
    // An empty location or "ado" names no database table. The table's own name then serves both
    // for the search in the list and for the From of the statement.
    return location.isEmpty() || location == u"ado" ? table.Name() : location;
}

void BindReportTables(ReportDocument& Report, const IDocumentSource& DocumentForm, ReportTableList& Tables)
{
    // Done here and not once for the main report, because this routine also runs for each
    // subreport, whose field objects need the same formats.
    SetNumberSeparators(Report);
    SetDateFormat(Report);
    const StatementDialect dialect = SessionDialect();
    for (int t = 0; t < Report.TableCount(); ++t) {
        ReportDocument::Table& table = Report.TableAt(t);
        const QString name = TableSourceName(table);
        // A table the window supplied needs no statement.
        int index = Tables.FindTable(name);
        if (index == 0) {
            const TableStatement st = BuildTableStatement(name, table.FieldDefinitions(), DocumentForm, dialect);
            // The same SQL with the same values may have been run for the main report or an
            // earlier subreport; its recordset is then shared instead of read again.
            index = Tables.FindStatement(st.sql, st.values);
            if (index == 0) {
                modTrace::Trace(st.sql, 0);
                auto rs = std::make_shared<ado::Recordset>();
                ado::Command command(modDatabase::GetSharedConnection(), st.sql);
                for (const QVariant& value : st.values)
                    command.Parameters().Append(
                        ado::Command::CreateParameter({}, ado::adVariant, ado::adParamInput, 0, value));
                rs->Open(command, ado::adOpenStatic, ado::adLockReadOnly);
                // The rows have been read, so the recordset is cut loose and can stay in the list
                // without the shared connection.
                rs->setActiveConnection(nullptr);
                // Stored under its SQL and values, which is what FindStatement compares. Appending
                // puts it last, so its position is the new count.
                Tables.Append({st.sql, rs, st.values});
                index = Tables.Count();
            }
        }
        // Whichever way the table was found, index now holds a valid position counted from 1.
        table.SetDataSource(makeReportView(*Tables.Item(index).rs));
    }
}

void BindReportAndSubreports(ReportDocument& Report, const IDocumentSource& DocumentForm, ReportTableList& Tables)
{
    BindReportTables(Report, DocumentForm, Tables);
    // Names are gathered first and each one kept once, so a subreport placed in several sections
    // is bound a single time. Sharing Tables lets it use the recordsets already read for the main
    // report.
    QStringList names;
    for (const ReportSection& section : std::as_const(Report).Sections())
        for (const ReportObject& object : section.objects)
            if (object.kind == ReportObject::Subreport && !names.contains(object.subreport))
                names << object.subreport;
    for (const QString& name : names)
        BindReportTables(*Report.OpenSubreport(name), DocumentForm, Tables);
}

// ---- the tables of a document window ------------------------------------------------

QString CompanyLetterheadsFilter() { return QStringLiteral("COMPANY = '") + modSession::SessionCompany() + u'\''; }

QString NoLetterheadsFilter() { return QStringLiteral("COMPANY = ''"); }

int ReplaceLetterheads(ReportTableList& Tables, int GraphicsIndex, const QString& Filter)
{
    // GraphicsIndex is the position that CollectDocumentTables returned, where the letterheads
    // come last. With 7, entries 1 to 6 stay and the new copy becomes 7 again; statement results
    // appended after it by a binding are dropped too, so the report has to be bound anew.
    Tables.Resize(std::max(0, GraphicsIndex - 1));
    ado::RecordsetPtr graphics = GetLetterheads();
    // This sets the filter on the shared letterheads themselves. The copy made next holds just the
    // filtered rows, so a later change of the filter does not reach it.
    graphics->setFilter(Filter);
    AddReportTable(QStringLiteral("DOCUMENT_GRAPHICS"), *graphics, Tables);
    return Tables.Count();
}

// Fills the list in a fixed order that ends with DOCUMENT_GRAPHICS and returns that last position.
// Starting from an empty list this is 7 for a sales order, 7 for a return with its T90_VIEW, and 5
// for a purchase order, which has neither sub nor VAT table. Any other window gives 0 and leaves
// the list alone.
int CollectDocumentTables(const IDocumentSource& DocumentForm, ReportTableList& Tables, bool T90BeforeControl,
                          const QString& GraphicsFilter)
{
    const QString name = DocumentForm.Name();
    const bool sales = name.compare(QLatin1String("frmSalesOrders"), Qt::CaseInsensitive) == 0;
    const bool isReturn = name.compare(QLatin1String("frmSalesReturns"), Qt::CaseInsensitive) == 0;
    const bool purchase = name.compare(QLatin1String("frmPurchOrders"), Qt::CaseInsensitive) == 0;
    if (!sales && !isReturn && !purchase)
        return 0;
    // Turns a missing recordset into error 91 that names the window and the member. The clone has
    // its own cursor, sort and filter, so nothing done with it below moves the window's recordset.
    const auto required = [&name](const ado::RecordsetPtr& rs, const char* member) {
        if (!rs)
            throw LdxError(91, QStringLiteral("CollectDocumentTables"),
                           name + u'.' + QLatin1String(member) + QStringLiteral(": object variable not set"));
        return rs->Clone();
    };
    AddReportTable(sales ? QStringLiteral("Orders") : isReturn ? QStringLiteral("Returns") : QStringLiteral("Purch_Orders"),
                   *required(DocumentForm.HeaderRecordset(), isReturn ? "dbsReturn" : "dbsOrder"), Tables);
    if (sales)
        AddReportTable(QStringLiteral("Order_Sub"), *required(DocumentForm.SubRecordset(), "dbsOrderSub"), Tables);
    ado::RecordsetPtr lines =
        required(DocumentForm.LinesRecordset(), sales ? "mrsOrderSubLines" : isReturn ? "mrsReturnLines" : "mrsPurchOrderLines");
    // Must be set before the copy is made: AddReportTable takes over both the order of the rows
    // and the sort itself.
    if (sales)
        lines->setSort(QStringLiteral("Order_Number, Order_Sub_Id, Order_Line_Id"));
    AddReportTable(sales ? QStringLiteral("Order_Sub_Lines") : isReturn ? QStringLiteral("Return_Lines")
                                                                       : QStringLiteral("Purch_Order_Lines"),
                   *lines, Tables);
    if (!purchase)
        AddReportTable(sales ? QStringLiteral("Order_Sub_VAT") : QStringLiteral("Return_VAT"),
                       *required(DocumentForm.VATRecordset(), "CalcVAT"), Tables);
    const auto addT90 = [&Tables] {
        const QString sql = QStringLiteral("SELECT * FROM QLAVIEW.T90_VIEW WHERE T90_CO = ?");
        modTrace::Trace(sql);
        ado::Recordset t90;
        modDatabase::OpenWithValues(t90, sql, {modSession::SessionCompany()});
        AddReportTable(QStringLiteral("T90_VIEW"), t90, Tables);
    };
    // T90BeforeControl only decides whether a return gets this table before or after Control; the
    // other windows never get it.
    if (isReturn && T90BeforeControl)
        addT90();
    AddReportTable(QStringLiteral("Control"),
                   *modGetRS::GetRS(QStringLiteral("Control"), false, false, ado::adLockBatchOptimistic), Tables);
    if (isReturn && !T90BeforeControl)
        addT90();
    // Copying the lines above left this clone at its end.
    lines->MoveFirst();
    AddReportTable(QStringLiteral("Products"), *GetReportProducts(*lines), Tables);
    ado::RecordsetPtr graphics = GetLetterheads();
    // GetLetterheads hands out the same recordset each time, with the filter of its last user, so
    // the filter is always set before the copy.
    graphics->setFilter(GraphicsFilter);
    if (sales)
        modTrace::Trace(QStringLiteral("Reports/AEORTR 01:  rsGraphics.Filter - ") + GraphicsFilter);
    AddReportTable(QStringLiteral("DOCUMENT_GRAPHICS"), *graphics, Tables);
    return Tables.Count();
}

// ---- products -------------------------------------------------------------------

ado::RecordsetPtr GetReportProducts(const ado::Recordset& Lines)
{
    // Works in three steps: collect the product codes of the lines, find their rows in the cached
    // products, and give a new recordset that list of rows over the cached store. The caller's
    // recordset is read through a clone and keeps its position.
    ado::RecordsetPtr lines = Lines.Clone();
    // Without lines there are no codes to look up; the products recordset is handed back as GetRS
    // gives it.
    if (lines->RecordCount() == 0)
        return modGetRS::GetRS(QStringLiteral("Products"), false, false, ado::adLockBatchOptimistic);
    // The codes of the lines, read from their rows in the clone's order.
    const ado::RecordsetRows lineRows(*lines);
    const int lineCode = lineRows.fieldIndex(u"PRODUCT_CODE");
    if (lineCode < 0)
        lines->Fields(QStringLiteral("PRODUCT_CODE")); // raises for the missing field
    const std::vector<uint32_t> lineOrder = lineRows.viewRows();
    // Read codes are looked at as the rows keep them; edited ones are kept
    // here. A code on several lines finds the same products again: the
    // rows are made unique at the end.
    std::vector<QString> codes;
    codes.reserve(lineOrder.size());
    for (uint32_t row : lineOrder) {
        // A line without a product code, such as one with null in the field, has no product to
        // find.
        if (lineRows.isNull(row, lineCode))
            continue;
        std::optional<QString> text = lineRows.text(row, lineCode);
        codes.push_back(text ? *std::move(text) : lineRows.value(row, lineCode).toString());
    }
    // The codes are looked up in an index of the cached rows (built once);
    // the result is a view of the cached rows, as a clone would give, without
    // first laying out a view of every product.
    ado::Recordset& cached = modGetRS::LookupRS(QStringLiteral("Products"));
    ado::Field& code = cached.Fields(QStringLiteral("PRODUCT_CODE"));
    // As in ADO, Optimize asks for a local index on the field. The cached recordset keeps the
    // setting, so later calls find it already on.
    if (!code.Properties(QStringLiteral("Optimize")).toBool())
        code.setProperties(QStringLiteral("Optimize"), true);
    const ado::RecordsetRows store(cached);
    const int column = store.fieldIndex(u"PRODUCT_CODE");
    std::vector<uint32_t> rows;
    rows.reserve(size_t(codes.size()));
    for (const QString& c : codes) {
        const std::vector<uint32_t>* found = store.indexedRowsOfText(column, c);
        if (!found)
            continue;
        for (uint32_t row : *found) {
            // The index may still list rows that have been removed; they must not turn up in the
            // report again.
            if (store.status(row) & (ado::RecGone | ado::RecDeleted))
                continue;
            // The index ignores case: the code itself must match.
            const std::optional<QString> text = store.text(row, column);
            // A line with "ab1" finds the rows of "AB1" and "ab1" in the index, and only the
            // second is kept. The comparison uses the stored text where there is one and the value
            // otherwise.
            const bool same = text ? !store.isNull(row, column) && *text == c : store.value(row, column).toString() == c;
            if (same)
                rows.push_back(row);
        }
    }
    // unique only drops equal neighbours, so the sort must come first: {8, 3, 8} becomes {3, 8, 8}
    // and then {3, 8}. It also puts the products into the order of the cached rows.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    auto products = std::make_shared<ado::Recordset>();
    products->setActiveConnection(cached.ActiveConnection());
    products->setCursorType(cached.CursorType());
    products->setLockType(ado::adLockBatchOptimistic);
    // The store is shared, not copied: the new recordset sees the same rows as the cache, limited
    // to the list. CollectDocumentTables makes its own copy from it.
    ado::RecordsetInternals::attachStore(*products, ado::RecordsetInternals::sharedStore(cached), std::move(rows), true);
    return products;
}

// ---- formats --------------------------------------------------------------------

namespace {

QString companySetting(const char* column)
{
    ado::RecordsetPtr rs = modGetRS::GetRS(QStringLiteral("QLA_COMPANY"));
    // Without a company row the setting is empty, and the callers' fallbacks apply: decimal point,
    // thousands comma and date order 1.
    if (!rs || rs->RecordCount() == 0)
        return {};
    rs->MoveFirst();
    return modDatabase::NullToString(rs->Fields(QLatin1String(column)).Value()).trimmed();
}

// Reaches only the sections of the given report; the objects inside a subreport are formatted when
// that subreport is bound.
template <class Apply>
void forEachFieldObject(ReportDocument& report, Apply apply)
{
    for (ReportSection& section : report.Sections())
        for (ReportObject& object : section.objects)
            if (object.kind == ReportObject::Field)
                apply(object.format);
}

} // namespace

// Gives the decimal sign for 1 and the thousands sign for any other value of Which. For 1234567.5,
// code 1 writes 1.234.567,5, code 2 writes 1 234 567.5 and code 3 writes 1 234 567,5; an empty or
// other code writes 1,234,567.5.
QString GetCompanySeparator(int Which)
{
    const QString code = companySetting("QLA_DECIMAL_POINT");
    const bool commaDecimal = code == u"1" || code == u"3";
    if (Which == 1)
        return commaDecimal ? QStringLiteral(",") : QStringLiteral(".");
    if (code == u"2" || code == u"3")
        return QStringLiteral(" ");
    return code == u"1" ? QStringLiteral(".") : QStringLiteral(",");
}

void SetNumberSeparators(ReportDocument& Report)
{
    // Each call reads the company setting, so both signs are fetched once before the walk over the
    // objects.
    const QString decimal = GetCompanySeparator(1);
    const QString thousands = GetCompanySeparator(2);
    forEachFieldObject(Report, [&](ReportFormat& f) {
        f.decimalSymbol = decimal;
        f.thousandsSymbol = thousands;
    });
}

void SetDateFormat(ReportDocument& Report)
{
    const QString code = companySetting("QLA_DATE_FORMAT");
    // An empty or unknown code falls to order 1. The dots between the parts do not depend on the
    // code.
    const int order = code == u"A" ? 2 : code == u"S" ? 0 : 1;
    forEachFieldObject(Report, [&](ReportFormat& f) {
        f.dateSeparator1 = QStringLiteral(".");
        f.dateSeparator2 = QStringLiteral(".");
        f.dateOrder = order;
    });
}

// ---- letterheads ------------------------------------------------------------------

QString AccountingLetterheadsSQL(const QString& company)
{
    // One graphic to look for: a document type, the purpose under which it is stored, and graphic
    // type 0 or 1, matching the HDR and FTR names. The name only serves as the alias that T-SQL
    // demands for a derived table.
    struct Side {
        int documentType;
        const char* purpose;
        int graphicType;
        const char* name;
    };
    static const Side sides[] = {
        {1, "LDX INV", 0, "INVHDR"}, {1, "LDX INV", 1, "INVFTR"}, {2, "LDX DEL", 0, "DELHDR"},
        {2, "LDX DEL", 1, "DELFTR"}, {3, "LDX CR", 0, "CRHDR"},   {3, "LDX CR", 1, "CRFTR"},
        {4, "LDX PO", 0, "POHDR"},   {4, "LDX PO", 1, "POFTR"},
    };
    QStringList selections;
    for (const Side& s : sides) {
        const QString purpose = QLatin1String(s.purpose);
        // Picks one row for each side: the document's own purpose sorts as 0 and 'DEFAULT' as 1,
        // so TOP 1 takes the default only when there is no 'LDX INV' row, for example.
        const QString one =
            QStringLiteral("SELECT TOP 1 Company, Purpose, GRAPHIC_TYPE, CAST(") + QString::number(s.documentType)
            + QStringLiteral(" AS NUMERIC(1,0)) AS DOCUMENT_TYPE From VOLMAR.QLA_LETTERHEADS Where PURPOSE IN ('")
            + purpose + QStringLiteral("','DEFAULT') AND COMPANY = ") + modDatabase::SQLQuote(company)
            + QStringLiteral(" AND GRAPHIC_TYPE = ") + QString::number(s.graphicType)
            + QStringLiteral(" Order By CASE PURPOSE WHEN '") + purpose
            + QStringLiteral("' THEN 0 WHEN 'DEFAULT' THEN 1 ELSE NULL END ASC");
        // T-SQL allows Order By in a Union only at its very end. Wrapping each selection as a
        // derived table lets it keep its own order, on which TOP 1 depends.
        selections.append(QStringLiteral("SELECT * FROM (") + one + QStringLiteral(") ") + QLatin1String(s.name));
    }
    // The selections carry only keys, and the join back fetches the graphic. DOCUMENT_TYPE comes
    // from the selection, so a company with nothing but a 'DEFAULT' header gets that graphic four
    // times, as types 1 to 4.
    return QStringLiteral("SELECT CAST(LH.COMPANY AS CHAR(3)) COMPANY, GRA.DOCUMENT_TYPE, CAST(-1 AS DECIMAL(3,0)) "
                          "DOCUMENT_LANGUAGE, CAST(LH.GRAPHIC_TYPE AS DECIMAL(1,0)) AS DOCUMENT_HEADER, LH.GRAPHIC GRAPHIC")
           + QStringLiteral(" FROM (") + selections.join(QStringLiteral(" UNION "))
           + QStringLiteral(") GRA LEFT JOIN VOLMAR.QLA_LETTERHEADS LH ON GRA.COMPANY = LH.COMPANY AND GRA.PURPOSE = "
                            "LH.PURPOSE AND GRA.GRAPHIC_TYPE = LH.GRAPHIC_TYPE");
}

// Reads the letterheads on the first call and returns the same recordset afterwards. The cache
// does not remember its company, so ReleaseLetterheads has to run before those of another company
// can be read.
ado::RecordsetPtr GetLetterheads()
{
    if (letterheads())
        return letterheads();
    ado::Connection* cn = modDatabase::GetSharedConnection();
    const QString company = modSession::SessionCompany();
    auto rs = std::make_shared<ado::Recordset>();
    bool accountingTable = false;
    // dbo.sysobjects exists on SQL Server alone, so other servers are not asked and use
    // DOCUMENT_GRAPHICS. A missing table gives a null object_id, which matches no row and counts
    // 0.
    if (modDatabase::IsSQLServer())
        accountingTable = modDatabase::NullToLong(modDatabase::DBGetField(
                              QStringLiteral("SELECT COUNT(*) FROM dbo.sysobjects WHERE id = "
                                             "object_id(N'[VOLMAR].[QLA_LETTERHEADS]')"),
                              cn))
                          > 0;
    if (accountingTable) {
        modTrace::Trace(QStringLiteral("Preload Report Letterheads from QLA_LETTERHEADS"));
        const QString sql = AccountingLetterheadsSQL(company);
        modTrace::Trace(sql);
        rs->Open(sql, cn, ado::adOpenStatic, ado::adLockBatchOptimistic, ado::adCmdText);
    } else {
        modTrace::Trace(QStringLiteral("Preload Report Letterheads from LDX/KVN DOCUMENT_GRAPHICS"));
        const QString sql =
            QStringLiteral("SELECT * FROM ") + modDatabase::OwnSchema() + QStringLiteral(".DOCUMENT_GRAPHICS WHERE COMPANY = ?");
        modTrace::Trace(sql);
        ado::Command command(cn, sql);
        command.Parameters().Append(
            ado::Command::CreateParameter(QStringLiteral("COMPANY"), ado::adVarChar, ado::adParamInput, 3, company));
        rs->Open(command, ado::adOpenStatic, ado::adLockBatchOptimistic);
    }
    // Kept only after a successful open; a load that raised leaves the cache empty and the next
    // call tries again.
    letterheads() = rs;
    return rs;
}

// Drops just the cache's own reference: a caller still holding the recordset can go on using it,
// and the next GetLetterheads reads afresh.
void ReleaseLetterheads() { letterheads().reset(); }

} // namespace modLDXReports
