#pragma once

#include <QColor>
#include <QDate>
#include <QString>

#include <memory>

// A workbook written to an .xlsx file. Cell styles are registered once and
// addressed by their id, so writing a cell costs no style lookup. Rows and
// columns count from 0. Failures throw LdxError.
struct XlsxStyle {
    enum HAlign { AlignNone = 0, AlignLeft, AlignCenter, AlignRight };
    QString numberFormat;
    int hAlign = AlignNone;
    bool wrap = false;
    bool bold = false;
    QColor fill;      // invalid: no fill
    QColor fontColor; // invalid: automatic
    QString fontName; // empty: the workbook's font
    double fontSize = 0;
    bool borderTop = false, borderBottom = false, borderLeft = false, borderRight = false; // thin lines
};

class XlsxWorkbook {
public:
    explicit XlsxWorkbook(const QString& fileName);
    ~XlsxWorkbook();
    XlsxWorkbook(const XlsxWorkbook&) = delete;
    XlsxWorkbook& operator=(const XlsxWorkbook&) = delete;

    // Font of every style registered after the call (the workbook's normal font).
    void setFont(const QString& name, double size);
    // Id of the style; equal styles share one id. Id 0 is the plain cell.
    int addStyle(const XlsxStyle& style);

    // A new sheet becomes the current one; names are cut to 31 characters, and
    // a name the format refuses (characters []:*?/\\, taken) gives "SheetN".
    void addSheet(const QString& name);
    void writeText(int row, int col, const QString& text, int style = 0);
    void writeNumber(int row, int col, double value, int style = 0);
    void writeDate(int row, int col, const QDate& date, int style = 0);
    void writeBlank(int row, int col, int style);
    void merge(int firstRow, int firstCol, int lastRow, int lastCol, const QString& text, int style = 0);
    // Width in character units of the normal font.
    void setColumn(int col, double width, int style = 0);
    void setRowHeight(int row, double points);
    void activateFirstSheet();

    // Writes the file; the workbook is finished afterwards.
    void close();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
