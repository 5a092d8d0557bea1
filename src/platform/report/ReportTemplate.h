#pragma once

#include "platform/report/ReportExpression.h"

#include <QColor>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QString>

#include <memory>
#include <vector>

// Number and date formatting of a field object.
struct ReportFormat {
    int decimals = 2;            // numbers
    bool thousands = true;       // group the integer digits
    QString decimalSymbol = QStringLiteral(".");
    QString thousandsSymbol = QStringLiteral(",");
    int dateOrder = 1;           // 0 year-month-day, 1 day-month-year, 2 month-day-year
    QString dateSeparator1 = QStringLiteral(".");
    QString dateSeparator2 = QStringLiteral(".");
    bool blankWhenZero = false;

    QString format(const QVariant& value) const;
};

struct ReportObject {
    // Kind numbers as the callers test them: 1 field object, 5 subreport.
    enum Kind { Field = 1, Text = 2, Line = 3, Box = 4, Subreport = 5, Image = 6 };
    Kind kind = Text;
    QString name;
    QRectF rect;                 // points, relative to the section (a line runs from topLeft to bottomRight)
    QString text;                // Text
    std::shared_ptr<const ReportExpression> expression;  // Field: what it shows
    std::shared_ptr<const ReportExpression> suppress;    // hidden when true
    QString fontFamily = QStringLiteral("DejaVu Sans");
    qreal fontSize = 9;
    bool bold = false;
    bool italic = false;
    int alignment = 0;           // Qt::Alignment flags (left when 0)
    bool canGrow = false;        // text wraps and the section grows
    qreal penWidth = 0.5;
    QColor color = Qt::black;
    QColor fill;                 // Box fill (invalid: none)
    ReportFormat format;
    QString subreport;           // Subreport: its name
    // Image: the picture field of a table, from the first row whose fields
    // hold the given values (all of them).
    QString table, field;
    std::vector<std::pair<QString, QString>> match;
};

struct ReportSection {
    enum Kind { ReportHeader, PageHeader, GroupHeader, Details, GroupFooter, PageFooter, ReportFooter };
    Kind kind = Details;
    QString name;
    int group = -1;              // group headers and footers
    qreal height = 0;
    bool keepTogether = true;
    bool newPageBefore = false;
    bool newPageAfter = false;
    bool suppressIfBlank = false;  // hidden when every field object is blank
    std::shared_ptr<const ReportExpression> suppress;
    std::vector<ReportObject> objects;
};

struct ReportGroup {
    QString name;
    std::shared_ptr<const ReportExpression> condition;
    bool keepTogether = true;    // the header stays with the first detail row
    bool repeatHeader = false;   // the header is repeated at the top of each further page
};

struct ReportFieldDefinition {
    QString name;                // the field's name in the report
    QString column;              // the database column
    int valueType = 12;          // 12 text; 6/7 numbers; 9/10 dates; 8 boolean; 15 binary
};

struct ReportTableDefinition {
    QString name;
    QString location;
    std::vector<ReportFieldDefinition> fields;
};

struct ReportParameterDefinition {
    QString name;
    QString type;                // string, number, boolean, date
};

struct ReportFormulaDefinition {
    QString name;
    std::shared_ptr<const ReportExpression> expression;
};

// A table read row by row through a key: a field of `toTable` is read from
// the row whose `toField` equals `fromTable.fromField` of the current row.
struct ReportLink {
    QString fromTable, fromField, toTable, toField;
};

struct ReportTemplate {
    QString name;
    QString title;
    QString author;
    QPageSize pageSize = QPageSize(QPageSize::A4);
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins{36, 36, 36, 36};  // points
    QString detailTable;         // the table whose rows the details section repeats
    std::vector<ReportTableDefinition> tables;
    std::vector<ReportLink> links;
    std::vector<ReportParameterDefinition> parameters;
    std::vector<ReportFormulaDefinition> formulas;
    std::vector<ReportGroup> groups;
    std::vector<ReportSection> sections;
    std::vector<std::shared_ptr<const ReportTemplate>> subreports;

    // Parses the XML template format; raises LdxError with the line of a fault.
    static std::shared_ptr<const ReportTemplate> fromXml(const QByteArray& xml);
};
