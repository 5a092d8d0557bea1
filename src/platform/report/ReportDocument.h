#pragma once

#include "platform/report/ReportDataSource.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/ReportTemplate.h"

#include <QHash>
#include <QImage>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class QPainter;

// A report opened on a template: its tables take data sources, its field
// objects take number and date formats, its parameters take values; then it
// renders to pages, to PDF, or onto any painter.
class ReportDocument {
public:
    explicit ReportDocument(std::shared_ptr<const ReportTemplate> tmpl, const ReportDocument* parent = nullptr);
    ~ReportDocument();
    ReportDocument(const ReportDocument&) = delete;
    ReportDocument& operator=(const ReportDocument&) = delete;

    // Raises LdxError for a template that does not parse.
    static std::unique_ptr<ReportDocument> fromXml(const QByteArray& xml);

    class Table {
    public:
        const QString& Name() const { return m_def->name; }
        const QString& Location() const { return m_def->location; }
        const std::vector<ReportFieldDefinition>& FieldDefinitions() const { return m_def->fields; }
        void SetDataSource(std::shared_ptr<const ReportDataSource> source);
        const ReportDataSource* DataSource() const { return m_source.get(); }

    private:
        friend class ReportDocument;
        const ReportTableDefinition* m_def = nullptr;
        std::shared_ptr<const ReportDataSource> m_source;
        ReportDocument* m_owner = nullptr;
    };

    const QString& Name() const { return m_template->name; }
    int TableCount() const { return int(m_tables.size()); }
    Table& TableAt(int index) { return m_tables.at(size_t(index)); }
    // By name or location, without regard to case; null when missing.
    Table* TableByName(const QString& name);
    const Table* TableByName(const QString& name) const;
    const QString& DetailTable() const { return m_template->detailTable; }

    // Sections with their report objects; the field objects' formats may be changed.
    std::vector<ReportSection>& Sections() { invalidate(); return m_sections; }
    const std::vector<ReportSection>& Sections() const { return m_sections; }
    const std::vector<ReportGroup>& Groups() const { return m_template->groups; }
    const std::vector<ReportFormulaDefinition>& Formulas() const { return m_template->formulas; }

    // The subreport of that name (owned by this report); raises LdxError when there is none.
    ReportDocument* OpenSubreport(const QString& name);
    const ReportDocument* Subreport(const QString& name) const;

    // Parameters by plain name, without regard to case.
    const std::vector<ReportParameterDefinition>& ParameterFieldDefinitions() const { return m_template->parameters; }
    bool HasParameter(const QString& name) const;
    // False (and nothing kept) for a name the template does not declare.
    bool SetParameter(const QString& name, const QVariant& value);
    // The current value; a subreport falls back to its main report's value.
    QVariant ParameterValue(const QString& name) const;

    QString Title;
    QString Author;

    // Process-wide functions that formulas may call by name (without regard to case).
    using UserFunction = std::function<QVariant(const QVariantList&)>;
    static void RegisterUserFunction(const QString& name, UserFunction function);
    static const UserFunction* FindUserFunction(const QString& name);

    // Output. Pages are laid out on first use and again after any change.
    int PageCount();
    const std::vector<ReportPage>& Pages();
    QSizeF PageSizePoints() const;
    // First and last page are 1-based; 0 for the last page means the end.
    void ExportToPdf(const QString& path, int firstPage = 1, int lastPage = 0);
    QByteArray ExportToPdfData(int firstPage = 1, int lastPage = 0);
    // The pages as Qt writes them, with the title but without the author, for
    // a caller that rewrites the file anyway. The last rendering is kept
    // until the report or its title changes.
    QByteArray RenderPdfData(int firstPage = 1, int lastPage = 0);
    // Paints a 0-based page at the painter's origin, at the painter device's resolution.
    void PaintPage(QPainter& painter, int pageIndex);

    // Layout support.
    const ReportTemplate& Template() const { return *m_template; }
    QImage Picture(const ReportDataSource* source, int row, int field) const;

private:
    friend class Table;
    void invalidate();

    std::shared_ptr<const ReportTemplate> m_template;
    const ReportDocument* m_parent;
    std::vector<Table> m_tables;
    std::vector<ReportSection> m_sections;
    QHash<QString, QVariant> m_parameters;  // lower-case name
    std::vector<std::unique_ptr<ReportDocument>> m_subreports;
    std::vector<ReportPage> m_pages;
    bool m_laidOut = false;
    struct Rendering {
        int first = 0, last = 0;
        QString title;
        QByteArray pdf;
    } m_rendered;
    mutable QHash<QString, QImage> m_pictures;
};
