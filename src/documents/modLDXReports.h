#pragma once

// The report data feed of the document windows: the report table list of a
// document, the copies of a window's recordsets, the binding of every table
// of a report to a copy or to a read-only SELECT of its fields, the number
// and date formats of the company, the products of the document lines and
// the company's letterhead graphics, kept for the program run.

#include "platform/ado/Recordset.h"
#include "platform/report/ReportDocument.h"
#include "platform/report/ReportTemplate.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <vector>

class IDocumentSource;

// One named table of a document: a window's in-memory copy ("Orders"), or
// the rows a SELECT read (named by the statement, with its bound values).
struct ReportTableEntry {
    QString Name;
    ado::RecordsetPtr rs;
    QVariantList Values;
};

// The report table list a window owns: entries 1 to Count().
class ReportTableList {
public:
    int Count() const { return int(m_entries.size()); }
    // 1-based; raises LdxError for an index outside 1 to Count().
    ReportTableEntry& Item(int index);
    const ReportTableEntry& Item(int index) const;
    void Append(ReportTableEntry entry) { m_entries.push_back(std::move(entry)); }
    // The first entry named by the table without regard to case; 0 when none.
    int FindTable(const QString& tableName) const;
    // The first entry of the statement with the same bound values (both
    // compared exactly); 0 when none.
    int FindStatement(const QString& statement, const QVariantList& values) const;
    // Keeps entries 1 to count (the SELECT entries behind the cut go).
    void Resize(int count);
    // Closes and releases every entry's recordset and empties the list.
    void Release();

private:
    std::vector<ReportTableEntry> m_entries;
};

namespace modLDXReports {

// Appends an entry named TableName holding an in-memory copy of the source:
// its columns except chapters (name, type, size, attributes, precision and
// scale), its rows from the first to the end (the source is left at its
// end; an empty source gives an empty copy), texts translated from the
// database's character set while the translation is on, and its sort order.
void AddReportTable(const QString& TableName, ado::Recordset& SourceRecordset, ReportTableList& Tables);

// The statement that feeds a template table a window did not supply, with
// its bound values in order.
struct TableStatement {
    QString sql;
    QVariantList values;
};
// How statements are written: the session's company, the own schema, the
// SQL Server dialect, and the Oracle Translate of text columns (only while
// the character translation is on against a server that is not UTF-8).
struct StatementDialect {
    QString company;
    QString schema;
    bool sqlServer = false;
    bool translateText = false;
};
// The dialect of the session: its company, schema and server, and whether
// texts are translated.
StatementDialect SessionDialect();
// "Select <columns> From <schema>.<table>" and, when conditions were made, a
// line break and the WHERE clause; table is the table's location (or name).
TableStatement BuildTableStatement(const QString& table, const std::vector<ReportFieldDefinition>& fields,
                                   const IDocumentSource& DocumentForm, const StatementDialect& dialect);
// The name a template table is fed by: its location, or its name when the
// location is empty or "ado".
QString TableSourceName(const ReportDocument::Table& table);

// Gives every table of the report its data: the list's entry of the table's
// name, else the entry of its statement, else a new entry read by that
// statement (traced, static read-only on the shared connection, then
// disconnected). The number and date formats are set first.
void BindReportTables(ReportDocument& Report, const IDocumentSource& DocumentForm, ReportTableList& Tables);
// BindReportTables of the report and of every subreport its sections show,
// with the same list.
void BindReportAndSubreports(ReportDocument& Report, const IDocumentSource& DocumentForm, ReportTableList& Tables);

// Appends a condition to a WHERE clause under construction.
void AppendWhere(QString& Clause, const QString& Condition);

// The products of the document lines: the rows of a clone of the cached
// "Products" whose code is one of the lines' codes (Null codes skipped); a
// document without lines gets the whole table.
ado::RecordsetPtr GetReportProducts(const ado::Recordset& Lines);

// The decimal (Which = 1) or thousands symbol (any other value) of the
// company's accounting settings (QLA_DECIMAL_POINT).
QString GetCompanySeparator(int Which);
// The separators of every field object of every section of the report.
void SetNumberSeparators(ReportDocument& Report);
// Both date separators "." and the date order of QLA_DATE_FORMAT ("A"
// month-day-year, "S" year-month-day, else day-month-year) on every field object.
void SetDateFormat(ReportDocument& Report);

// The character translation of texts read for reports. The default follows
// the shared clsCharTranslation: on in mode 1 against a server that is not
// UTF-8 (never SQLite or PostgreSQL).
class IReportTextTranslation {
public:
    virtual ~IReportTextTranslation() = default;
    virtual bool Active() const = 0;
    virtual QVariant FromDatabase(const QVariant& value) const = 0;
};
// Replaces the translation (tests); nullptr restores the default.
void SetReportTextTranslation(const IReportTextTranslation* translation);
bool ReportTextTranslationActive();

// The letterhead recordset (columns of DOCUMENT_GRAPHICS), opened on the
// shared connection for the session company at the first request and then
// handed to every caller, who sets only its filter. Errors reach the caller.
ado::RecordsetPtr GetLetterheads();
// Releases the letterhead recordset (main window unload).
void ReleaseLetterheads();

// The tables of the window's document, in its order: header, sub, lines
// (a sales order's sorted by their keys), VAT rows, then "Control" and
// "T90_VIEW" (return; T90BeforeControl puts it first, as the automatic
// output does), "Products" of the lines and last "DOCUMENT_GRAPHICS", the
// letterhead recordset with GraphicsFilter set. A window of another name
// gets nothing. Returns the index of the letterhead entry (0 when none).
int CollectDocumentTables(const IDocumentSource& DocumentForm, ReportTableList& Tables, bool T90BeforeControl,
                          const QString& GraphicsFilter);
// The letterhead filter of the session company's rows, and of none.
QString CompanyLetterheadsFilter();
QString NoLetterheadsFilter();
// Cuts the list before the letterhead entry at GraphicsIndex and appends the
// letterhead recordset again with Filter; returns the new entry's index.
int ReplaceLetterheads(ReportTableList& Tables, int GraphicsIndex, const QString& Filter);

// The SQL Server statement over the accounting letterhead table
// VOLMAR.QLA_LETTERHEADS for the company.
QString AccountingLetterheadsSQL(const QString& company);

} // namespace modLDXReports
