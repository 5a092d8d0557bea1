/*
 * Copies grids to an xlsx workbook, one sheet per grid, and hands the file to the opener.
 * ExportGridsToExcel first takes the snapshots, then PlanExcelSheet turns each into rows, columns,
 * styles, merges and widths, and WriteExcelSheet writes that plan. The plan's rows and cols hold
 * grid indexes in sheet order, so a place in rows plus gridTop gives the sheet row. The sheet
 * route and the tab-text route share this path and differ in the text a cell gets and in wrapping.
 * The opener and the route defaults are process-wide.
 */
#include "shell/modExcel.h"

#include "controls/widgets/ZqProgress.h"
#include "core/modGraphics.h"
#include "platform/base/YearWindow.h"
#include "platform/base/LdxError.h"
#include "platform/dialogs/MessageRoutine.h"
#include "services/clsPublic.h"
#include "services/modPublic.h"
#include "services/modSharedInstances.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QLocale>
#include <QPointer>
#include <QTemporaryFile>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>

namespace {

const QColor BandFill(128, 128, 128), BandFont(255, 255, 255), SubtotalGrey(192, 192, 192);
const QColor Markers[] = {{127, 255, 127}, {255, 255, 127}, {255, 255, 0}, {255, 0, 0}, {0, 255, 255}};
// In an Excel format "_(" and "_)" leave a gap as wide as the parenthesis, so the digits of a
// positive number line up with those of a negative one shown in parentheses.
const QString IntegerFormat = QStringLiteral("_(#,0_);(#,0)");
const QString TwoDecimalFormat = QStringLiteral("_(#,0.00_);(#,0.00)");

WorkbookOpener& opener()
{
    static WorkbookOpener o = [](const QString& f) { return QDesktopServices::openUrl(QUrl::fromLocalFile(f)); };
    return o;
}

// The flag tells whether SetExcelExportDefaults has run; the first export calls it when nothing
// else has.
struct RouteDefaults {
    bool set = false, fileRoute = true, tabText = false;
};
RouteDefaults& defaults()
{
    static RouteDefaults d;
    return d;
}

// Text columns: the grid's string types and the recordsets' character types
// (adChar, adWChar, adVarChar, adLongVarChar, adVarWChar, adLongVarWChar).
bool isTextType(int t) { return t == 8 || t == 30 || t == 31 || t == 129 || t == 130 || (t >= 200 && t <= 203); }
// Date columns: the grid's date type and the recordsets' (adDBDate, adDBTimeStamp).
bool isDateType(int t) { return t == 7 || t == 133 || t == 135; }

// Works without the shared clsPublic as well: a local one then gives the format.
QString regionalShortDate()
{
    if (clsPublic* p = GetSharedPublic())
        return p->GetShortDateFormat(sdfWithoutCentury);
    clsPublic own;
    return own.GetShortDateFormat(sdfWithoutCentury);
}

QString headerText(QString t)
{
    // The pair goes first, so a CR LF becomes one space and not two.
    t.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    t.replace(QLatin1Char('\r'), QLatin1Char(' '));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return t;
}

// Finds the root of a cell's merge set. Each step points the cell at its grandparent, which
// shortens the path for later searches.
int findSet(std::vector<int>& p, int i)
{
    while (p[size_t(i)] != i)
        i = p[size_t(i)] = p[size_t(p[size_t(i)])];
    return i;
}

QColor backOf(const FlexGridSnapshot& s, const QHash<quint64, int>& styleAt, int r, int c)
{
    // Row in the upper 32 bits, column in the lower: styleAt and specialAt share this key, always
    // with grid indexes. A cell without a style gives an invalid colour.
    const auto it = styleAt.constFind(quint64(r) << 32 | quint64(c));
    return it == styleAt.constEnd() ? QColor() : s.styles[size_t(it.value())].back;
}

// The value of a data cell's text: the grid holds numbers as plain text with
// a "." decimal point; text typed in the regional form is read that way.
bool cellNumber(const QString& text, double& value)
{
    // The plain form is tried first and refuses group separators. So "1.234" is 1.234 even where
    // "." groups thousands, while "1,234" fails here and is read by the user's locale: 1234 in
    // English, 1.234 in German.
    static const QLocale plain = [] {
        QLocale c = QLocale::c();
        c.setNumberOptions(QLocale::RejectGroupSeparator);
        return c;
    }();
    bool ok = false;
    value = plain.toDouble(text.trimmed(), &ok);
    if (ok && std::isfinite(value))
        return true;
    return ParseRegionalNumber(text, value);
}

// Sheet text of a data cell, as written: the tab-text route sends the
// cells as the grid shows them; the sheet route what the grid shows before
// the column's format (which the sheet applies), dates as the grid holds them.
QString dataText(const FlexGridSnapshot& s, int r, int c, bool tabText, bool date)
{
    // Dates come from the stored text because parseDate tries the ISO form first; an empty shown
    // table falls back to the stored text too.
    const std::vector<QStringList>& cells = tabText ? s.display : date || s.shown.empty() ? s.text : s.shown;
    QString t = cells[size_t(r)].value(c);
    // Only the tab-text route flattens line breaks: "A", CR LF, "B" becomes "A, B". The sheet
    // route keeps them, and the row is made taller instead.
    if (tabText && t.contains(QLatin1Char('\n'))) {
        t.remove(QLatin1Char('\r'));
        t.replace(QLatin1Char('\n'), QStringLiteral(", "));
    }
    return t;
}

QDate parseDate(const QString& t)
{
    // Ten characters cover an ISO date, so a time after it is ignored: "2024-03-05 14:30" gives 5
    // March 2024.
    QDate d = QDate::fromString(t.left(10), Qt::ISODate);
    if (!d.isValid())
        d = QLocale().toDate(t, QLocale::ShortFormat);
    if (!d.isValid())
        d = QLocale().toDate(t, QStringLiteral("dd.MM.yyyy"));
    // A two-digit year reads as 1900 + yy: put it in the moving window.
    if (d.isValid() && !t.contains(QString::number(d.year())))
        d = d.addYears(WindowedYear(d.year() % 100) - d.year());
    return d;
}

// The export's progress bar: set, and the window repainted, only when the value changes.
class ExportProgress {
public:
    // Keeps a reference to the function, so the function must outlive this object; the options
    // passed to ExportGridsToExcel do.
    ExportProgress(const std::function<void(int, int, bool)>& bar, int max) : m_bar(bar), m_max(max)
    {
        if (m_bar)
            m_bar(0, m_max, true);
    }
    int value() const { return m_value; }
    void set(int value)
    {
        // With no bar the value stays 0, so loops that wait for value() to rise need a bound of
        // their own.
        if (!m_bar || value == m_value)
            return;
        m_value = value;
        m_bar(value, m_max, true);
        // Repaint only: a click must not start another export meanwhile.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    void hide()
    {
        if (m_bar)
            m_bar(m_value, m_max, false);
    }

private:
    const std::function<void(int, int, bool)>& m_bar;
    int m_max, m_value = 0;
};

} // namespace

// The grid's alignments come in threes, one group for each horizontal side. Other numbers give
// AlignNone, which PlanExcelSheet treats as no alignment of the cell's own.
int GetExcelAlignment(int a)
{
    if (a >= 0 && a <= 2)
        return XlsxStyle::AlignLeft;
    if (a >= 3 && a <= 5)
        return XlsxStyle::AlignCenter;
    if (a >= 6 && a <= 8)
        return XlsxStyle::AlignRight;
    return XlsxStyle::AlignNone;
}

QString ExcelColumnFormat(const FlexGridSnapshot::Column& col, bool gridDateFormats)
{
    if (!col.format.isEmpty()) {
        // A trailing "(" asks for negatives in parentheses. "#,0.00(" loses it and is padded to
        // "_(#,0.00_)"; the second section is the same without the underscores, giving
        // "_(#,0.00_);(#,0.00)".
        if (!col.format.endsWith(QLatin1Char('(')))
            return col.format;
        const QString padded = QStringLiteral("_(") + col.format.chopped(1) + QStringLiteral("_)");
        return padded + QLatin1Char(';') + QString(padded).remove(QLatin1Char('_'));
    }
    switch (col.dataType) {
    case 3: return IntegerFormat;
    case 6: return TwoDecimalFormat;
    case 7: Q_UNUSED(gridDateFormats); return regionalShortDate(); // the grid holds date formats in ColFormat
    default:
        if (isDateType(col.dataType))
            return regionalShortDate();
        return isTextType(col.dataType) ? QStringLiteral("@") : QString();
    }
}

// Reads a number in the user's locale, then in the C form. Except for blank text, value is
// overwritten even when the result is false, so callers must test the result before using it.
bool ParseRegionalNumber(const QString& text, double& value)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    bool ok = false;
    value = QLocale().toDouble(t, &ok);
    if (!ok)
        value = QLocale::c().toDouble(t, &ok);
    return ok && std::isfinite(value); // "nan" and "inf" are words here
}

ExcelMergeInfo MergeInfoOf(const FlexGrid& g)
{
    ExcelMergeInfo m;
    m.mergeCells = g.mergeCells();
    // Row flags are needed for the fixed rows only, since just header cells are merged; a header
    // cell can merge upwards in any column, so all column flags are taken.
    for (int r = 0; r < g.fixedRows(); ++r)
        m.mergeRow.push_back(g.mergeRow(r));
    for (int c = 0; c < g.cols(); ++c)
        m.mergeCol.push_back(g.mergeCol(c));
    return m;
}

// Takes places in the plan, not grid indexes, and translates them through rows and cols, because
// specialAt is keyed by the grid's.
XlsxStyle ExcelSheetPlan::cellStyle(const FlexGridSnapshot&, int ri, int ci) const
{
    const auto it = specialAt.constFind(quint64(rows[size_t(ri)]) << 32 | quint64(cols[size_t(ci)]));
    return it == specialAt.constEnd() ? colStyles[size_t(ci)] : special[size_t(it.value())];
}

// Decides everything about a sheet without touching a workbook. The order matters: rows and
// columns are chosen first, since header merges, special styles and widths are worked out on what
// is kept.
ExcelSheetPlan PlanExcelSheet(const FlexGridSnapshot& s, const ExcelMergeInfo& m, const ExcelExportOptions& o,
                              bool tabText)
{
    ExcelSheetPlan p;
    p.tabTextRoute = tabText;
    p.name = s.tag;
    // Capped, so a grid with fewer rows than fixed rows is not read past its end.
    const int R = s.rows, C = s.cols, F = std::min(s.fixedRows, s.rows);
    p.fixedRows = F;
    p.gridRows = R;
    p.borderColumns = std::max(0, o.BorderColumns);
    auto text = [&](int r, int c) { return s.text[size_t(r)].value(c); };
    auto hiddenCol = [&](int c) { return s.columns[size_t(c)].hidden; };
    QHash<quint64, int> styleAt;
    for (size_t i = 0; i < s.styles.size(); ++i)
        styleAt.insert(quint64(s.styles[i].row) << 32 | quint64(s.styles[i].col), int(i));

    // Columns kept, from the highest index down as the sheet deletes them.
    for (int c = 0; c < C; ++c) {
        bool drop = hiddenCol(c);
        // With subtotals only, a column stays when at least one subtotal row below the fixed rows
        // has text in it; the search stops at the first one found.
        if (!drop && o.SubtotalsOnly) {
            drop = true;
            for (int r = R - 1; r >= F && drop; --r)
                if (s.rowInfo[size_t(r)].subtotal && !text(r, c).trimmed().isEmpty())
                    drop = false;
        }
        if (!drop)
            p.cols.push_back(c);
    }
    // Rows kept.
    for (int r = 0; r < R; ++r) {
        const auto& ri = s.rowInfo[size_t(r)];
        bool drop = !o.KeepHiddenRows && ri.hidden;
        // SubtotalsOnly overrides KeepSubtotalRows, as otherwise it would leave no data rows.
        // Fixed rows survive it, but a hidden row is dropped in this mode too unless
        // KeepHiddenRows is set.
        if (!o.KeepSubtotalRows && !o.SubtotalsOnly && ri.subtotal)
            drop = true;
        if (o.SubtotalsOnly && r >= F && !ri.subtotal)
            drop = true;
        if (!drop)
            p.rows.push_back(r);
    }
    const int k = int(p.cols.size());
    p.bandCols = k;

    // Titles: the lines, one empty row, the grid.
    if (o.ShowTitles && !o.Titles.empty()) {
        p.titles = o.Titles;
        if (o.TitleFromTag) {
            // The tag replaces the first text of the first line, so an empty line needs an element
            // to replace.
            if (p.titles[0].isEmpty())
                p.titles[0].append(QString());
            p.titles[0][0] = s.tag;
        }
        for (const QStringList& l : p.titles)
            p.titleWidth = std::max(p.titleWidth, int(l.size()));
        // Two title lines take sheet rows 0 and 1, row 2 stays empty and the grid starts at row 3.
        p.gridTop = int(p.titles.size()) + 1;
    }

    // Column styles and kinds.
    for (int c : p.cols) {
        const auto& col = s.columns[size_t(c)];
        XlsxStyle st;
        st.hAlign = GetExcelAlignment(col.alignment);
        st.numberFormat = ExcelColumnFormat(col, o.GridDateFormats);
        p.colStyles.push_back(st);
        // The "@" format makes a column text whatever its data type, which keeps its digits from
        // being turned into numbers. Types that are neither text nor date count as numbers;
        // WriteExcelSheet falls back to text for a cell that is not one.
        p.colKinds.push_back(isTextType(col.dataType) || st.numberFormat == QLatin1String("@") ? ExcelSheetPlan::Text
                             : isDateType(col.dataType)                                        ? ExcelSheetPlan::Date
                                                                                               : ExcelSheetPlan::Number);
    }

    // Header texts and merges (fixed cells only).
    std::vector<int> sheetRowOf(size_t(R), -1), sheetColOf(size_t(C), -1);
    for (size_t i = 0; i < p.rows.size(); ++i)
        sheetRowOf[size_t(p.rows[i])] = int(i);
    for (size_t i = 0; i < p.cols.size(); ++i)
        sheetColOf[size_t(p.cols[i])] = int(i);
    // One element per fixed cell, numbered r * C + c and at first its own root. Joining roots lets
    // a merge run sideways and downwards in one region.
    std::vector<int> parent(size_t(F * C));
    std::iota(parent.begin(), parent.end(), 0);
    std::vector<QStringList> hdr(static_cast<size_t>(F));
    std::vector<std::vector<bool>> written(size_t(F), std::vector<bool>(size_t(C), true));
    const bool fixedMerge = m.mergeCells == FlexGrid::MergeFixedOnly;
    for (int r = 0; r < F; ++r) {
        int visibleLeft = 0;
        for (int c = 0; c < C; ++c) {
            if (hiddenCol(c))
                continue;
            const QString t = text(r, c);
            bool merged = false;
            if (fixedMerge) {
                // The first visible cell of a row has nothing visible to its left and so never
                // joins sideways, though it may still join the cell above.
                if (c >= 1 && r < int(m.mergeRow.size()) && m.mergeRow[size_t(r)] && visibleLeft > 0 &&
                    text(r, c - 1) == t) {
                    parent[size_t(findSet(parent, r * C + c))] = findSet(parent, r * C + c - 1);
                    merged = true;
                }
                if (r >= 1 && c < int(m.mergeCol.size()) && m.mergeCol[size_t(c)] && text(r - 1, c) == t) {
                    parent[size_t(findSet(parent, r * C + c))] = findSet(parent, (r - 1) * C + c);
                    merged = true;
                }
            }
            // A joined cell gives up its text, so a region's text is not repeated in each of its
            // cells.
            written[size_t(r)][size_t(c)] = !merged;
            ++visibleLeft;
        }
    }
    for (int r = 0; r < F; ++r)
        for (int c : p.cols)
            hdr[size_t(r)].append(written[size_t(r)][size_t(c)] ? headerText(text(r, c)) : QString());
    p.header = hdr;
    QHash<int, QRect> regions;
    for (int r = 0; r < F; ++r)
        for (int c = 0; c < C; ++c) {
            if (sheetRowOf[size_t(r)] < 0 || sheetColOf[size_t(c)] < 0)
                continue;
            const QPoint pt(sheetColOf[size_t(c)], sheetRowOf[size_t(r)]);
            QRect& rc = regions[findSet(parent, r * C + c)];
            // A new hash entry is a null rectangle, while QRect(pt, pt) covers one cell. The test
            // lets the first cell start the region instead of stretching it from the corner of the
            // sheet.
            rc = rc.isNull() ? QRect(pt, pt) : rc.united(QRect(pt, pt));
        }
    for (const QRect& rc : std::as_const(regions))
        if (rc.width() * rc.height() > 1)
            p.merges.push_back(rc.translated(0, p.gridTop));

    // Data cells with their own look.
    for (size_t ri = 0; ri < p.rows.size(); ++ri) {
        const int r = p.rows[ri];
        if (r < F)
            continue;
        bool grey = false;
        // The row is known by its colour, not by its subtotal flag: one light green cell is
        // enough, even in a hidden column. The colour number holds red in its lowest byte.
        if (o.GreySubtotalRows && !o.KeepHiddenRows) {
            const modGraphics::Colour g = modGraphics::GetColourLightGreen();
            const QColor green(int(g & 0xFF), int(g >> 8 & 0xFF), int(g >> 16 & 0xFF));
            for (int c = 0; c < C && !grey; ++c)
                grey = backOf(s, styleAt, r, c) == green;
        }
        for (size_t ci = 0; ci < p.cols.size(); ++ci) {
            const int c = p.cols[ci];
            XlsxStyle st = p.colStyles[ci];
            bool own = false;
            const QString t = text(r, c);
            double v = 0;
            // The stored text picks the format: "12.50" gets two decimals, "12" the integer
            // format. This replaces the column's own format for the cell.
            if (o.NumberFormatsFromText && ParseRegionalNumber(t, v)) {
                st.numberFormat = t.contains(QLatin1Char('.')) ? TwoDecimalFormat : IntegerFormat;
                own = true;
            }
            const auto si = styleAt.constFind(quint64(r) << 32 | quint64(c));
            if (o.CellAlignments && si != styleAt.constEnd()) {
                const int a = s.styles[size_t(si.value())].alignment;
                // A negative alignment means the cell has none; one equal to the column's needs no
                // style of its own.
                if (a >= 0 && a != s.columns[size_t(c)].alignment && GetExcelAlignment(a) != XlsxStyle::AlignNone) {
                    st.hAlign = GetExcelAlignment(a);
                    own = true;
                }
            }
            // The tab-text route has no line breaks left to wrap, as dataText replaces them.
            if (!tabText && t.contains(QLatin1Char('\n'))) {
                st.wrap = true;
                own = true;
            }
            // Only the marker colours are carried over; another back colour is left out of the
            // sheet.
            if (o.CopyCellColours && si != styleAt.constEnd() && !s.rowInfo[size_t(r)].hidden) {
                const QColor b = s.styles[size_t(si.value())].back;
                for (const QColor& mk : Markers)
                    if (b.isValid() && b.rgb() == mk.rgb()) {
                        st.fill = mk;
                        own = true;
                    }
            }
            // Comes after the markers, so in a grey row the grey fill wins.
            if (grey) {
                st.fill = SubtotalGrey;
                own = true;
            }
            // Only cells that differ are stored; the others take their column's style, which keeps
            // specialAt small on large grids.
            if (own) {
                p.specialAt.insert(quint64(r) << 32 | quint64(c), int(p.special.size()));
                p.special.push_back(st);
            }
        }
    }

    // Widths fitted from the shown texts: the longest text of each column is
    // measured; merged cells do not count.
    auto inMerge = [&](size_t ri, size_t ci) {
        const QPoint at(int(ci), int(ri) + p.gridTop);
        return std::any_of(p.merges.begin(), p.merges.end(), [&](const QRect& m) { return m.contains(at); });
    };
    // Must match the font ExportGridsToExcel gives the workbook, or the widths are measured in a
    // different font from the one shown.
    QFont font(o.BorderColumns > 0 ? QStringLiteral("Arial") : QStringLiteral("Calibri"), o.BorderColumns > 0 ? 10 : 11);
    const QFontMetricsF fm(font);
    const double zero = fm.horizontalAdvance(QLatin1Char('0'));
    for (size_t ci = 0; ci < p.cols.size(); ++ci) {
        const int c = p.cols[ci];
        QString longest;
        for (size_t ri = 0; ri < p.rows.size(); ++ri) {
            const int r = p.rows[ri];
            if (r < F && inMerge(ri, ci))
                continue;
            // display is read with at(), so its data rows need an entry for every kept column,
            // whereas the stored text may have short rows.
            const QString& t = r < F ? p.header[size_t(r)][int(ci)] : s.display[size_t(r)].at(c);
            // Lines are compared by number of characters, not by drawn width, so only one text per
            // column has to be measured.
            for (const QStringView line : QStringView(t).split(u'\n'))
                if (line.size() > longest.size())
                    longest = line.toString();
        }
        // The width counts zeros of the font plus some room: text as wide as 10 zeros gives 11.5.
        // A column without text gets 8.43, and none exceeds 255.
        p.widths.push_back(longest.isEmpty() ? 8.43 : std::min(255.0, fm.horizontalAdvance(longest) / zero + 1.5));
    }
    return p;
}

// Writes a plan made from the same snapshot; its indexes are used on the snapshot unchecked. The
// book's new sheet receives the titles, then the band, the data and last the empty bordered cells.
void WriteExcelSheet(XlsxWorkbook& book, const FlexGridSnapshot& s, const ExcelSheetPlan& p,
                     const std::function<void(int)>& rowWritten)
{
    book.addSheet(p.name);
    XlsxStyle titleStyle;
    titleStyle.hAlign = XlsxStyle::AlignLeft;
    const int titleId = book.addStyle(titleStyle);
    for (size_t l = 0; l < p.titles.size(); ++l)
        for (int m = 0; m < p.titles[l].size(); ++m)
            if (!p.titles[l][m].isEmpty())
                book.writeText(int(l), m, p.titles[l][m], titleId);

    std::vector<int> colIds;
    for (size_t ci = 0; ci < p.cols.size(); ++ci) {
        colIds.push_back(book.addStyle(p.colStyles[ci]));
        // The column carries its style, so empty cells without a look of their own need not be
        // written.
        book.setColumn(int(ci), p.widths[ci], colIds.back());
    }
    const int F = p.fixedRows, k = p.bandCols, bc = p.borderColumns;
    // The plain look's block: from row 3 (row 1 from five columns on) to the
    // grid's row count, over the first bc columns, every cell bordered.
    const int blockTop = bc >= 5 ? 0 : 2, blockBottom = p.gridRows - 1;
    // Counts from the grid's first row, not the sheet's, so titles do not move the block. With 4
    // border columns and 20 grid rows it covers rows 2 to 19 and columns 0 to 3; with 5 it starts
    // at row 0.
    auto inBlock = [&](int ri, int ci) { return bc > 0 && ri >= blockTop && ri <= blockBottom && ci < bc; };
    auto bordered = [](XlsxStyle st) {
        st.borderTop = st.borderBottom = st.borderLeft = st.borderRight = true;
        return st;
    };
    auto bandStyle = [&](int br, int ci) {
        XlsxStyle st;
        if (bc > 0) {
            st.bold = true;
            st.fontSize = 10;
            return inBlock(br, ci) ? bordered(st) : st;
        }
        st.fill = BandFill;
        st.fontColor = BandFont;
        st.borderTop = br == 0 || F >= 2;
        st.borderBottom = br == F - 1 || F >= 2;
        st.borderLeft = ci == 0 || k >= 2;
        st.borderRight = ci == k - 1 || k >= 2;
        return st;
    };
    // The band is as many sheet rows as the grid has fixed rows, even if one was dropped. With two
    // fixed rows and the second dropped, grid row 2 moves into the band and is written as text
    // from the snapshot; the data loop then starts after it.
    const int bandRows = std::min(F, int(p.rows.size()));
    for (int br = 0; br < bandRows; ++br)
        for (int ci = 0; ci < k; ++ci) {
            const int gr = p.rows[size_t(br)];
            const QString t = gr < F ? p.header[size_t(gr)][ci] : s.text[size_t(gr)].value(p.cols[size_t(ci)]);
            book.writeText(p.gridTop + br, ci, t, book.addStyle(bandStyle(br, ci)));
        }
    for (const QRect& m : p.merges) {
        // Merges are made of fixed cells only, so this row always has a header text, which is
        // taken from the region's top left cell.
        const int gr = p.rows[size_t(m.top() - p.gridTop)];
        XlsxStyle st = bandStyle(m.top() - p.gridTop, m.left());
        if (bc <= 0)
            st.borderTop = st.borderBottom = st.borderLeft = st.borderRight = true;
        book.merge(m.top(), m.left(), m.bottom(), m.right(), p.header[size_t(gr)][m.left()], book.addStyle(st));
    }
    for (size_t ri = size_t(bandRows); ri < p.rows.size(); ++ri) {
        const int r = p.rows[ri], row = p.gridTop + int(ri);
        int lines = 1;
        for (size_t ci = 0; ci < p.cols.size(); ++ci) {
            const int c = p.cols[ci];
            const QString t = dataText(s, r, c, p.tabTextRoute, p.colKinds[ci] == ExcelSheetPlan::Date);
            int id = colIds[ci];
            bool own = false;
            // A special style goes before the column's. Inside the block either one is copied with
            // borders added, so a cell keeps its format and fill there.
            if (!p.specialAt.isEmpty())
                if (auto it = p.specialAt.constFind(quint64(r) << 32 | quint64(c)); it != p.specialAt.constEnd()) {
                    id = book.addStyle(inBlock(int(ri), int(ci)) ? bordered(p.special[size_t(it.value())])
                                                                 : p.special[size_t(it.value())]);
                    own = true;
                }
            if (!own && inBlock(int(ri), int(ci))) {
                id = book.addStyle(bordered(p.colStyles[ci]));
                own = true;
            }
            if (t.isEmpty()) {
                if (own) // a fill or border of its own shows on an empty cell too
                    book.writeBlank(row, int(ci), id);
                continue;
            }
            double v = 0;
            switch (p.colKinds[ci]) {
            case ExcelSheetPlan::Text: book.writeText(row, int(ci), t, id); break;
            // A text that is no valid date is written as it stands, so nothing in the column is
            // lost.
            case ExcelSheetPlan::Date:
                if (const QDate d = parseDate(t); d.isValid())
                    book.writeDate(row, int(ci), d, id);
                else
                    book.writeText(row, int(ci), t, id);
                break;
            default:
                if (cellNumber(t, v))
                    book.writeNumber(row, int(ci), v, id);
                else
                    book.writeText(row, int(ci), t, id);
            }
            // Three lines give a row 45 high; a row of single lines keeps the default height.
            if (t.contains(QLatin1Char('\n')))
                lines = std::max(lines, int(t.count(QLatin1Char('\n'))) + 1);
        }
        if (lines > 1)
            book.setRowHeight(row, 15.0 * lines);
        // Reports the grid row, not the sheet row, since the caller measures progress against the
        // snapshot's row count.
        if (rowWritten)
            rowWritten(r);
    }
    // The rest of the block: columns beyond the exported ones, rows beyond the sheet's.
    if (bc > 0) {
        const int blankId = book.addStyle(bordered(XlsxStyle()));
        // With 6 border columns and 4 exported ones, rows on the sheet get columns 4 and 5, and
        // rows below its end get 0 to 5. The bottom comes from the full grid, so dropped rows
        // leave such empty cells.
        for (int ri = blockTop; ri <= blockBottom; ++ri)
            for (int ci = ri < int(p.rows.size()) ? k : 0; ci < bc; ++ci)
                book.writeBlank(p.gridTop + ri, ci, blankId);
    }
}

std::function<void(int, int, bool)> ProgressOf(ZqProgress* bar)
{
    QPointer<ZqProgress> p(bar);
    // The bar may be destroyed while an export runs; the guarded pointer then makes the call do
    // nothing. The maximum is set before the value, so the value is not held to an old range.
    return [p](int value, int max, bool visible) {
        if (!p)
            return;
        if (p->Max() != max)
            p->setMax(max);
        p->setValue(value);
        p->setVisible(visible);
    };
}

// An empty function brings back the desktop's default opener.
void SetWorkbookOpener(WorkbookOpener o)
{
    opener() = o ? std::move(o)
                 : WorkbookOpener([](const QString& f) { return QDesktopServices::openUrl(QUrl::fromLocalFile(f)); });
}

void SetExcelExportDefaults(bool spreadsheetFileRoute, bool tabTextRoute)
{
    defaults() = {true, spreadsheetFileRoute, tabTextRoute};
}

// Returns true once the file is opened, or only saved with CloseWhenSaved. It returns false after
// showing a message; errors derived from std::exception do not reach the caller.
bool ExportGridsToExcel(const std::vector<FlexGrid*>& grids, const ExcelExportOptions& o)
{
    if (!defaults().set)
        SetExcelExportDefaults();
    // A SpreadsheetFileRoute given in the options wins over TabTextRoute, and either wins over the
    // default: with only TabTextRoute set to true, the tab-text route is taken even if the default
    // is the file route.
    bool fileRoute = o.SpreadsheetFileRoute.value_or(defaults().fileRoute);
    if (!o.SpreadsheetFileRoute && o.TabTextRoute.value_or(false))
        fileRoute = false;

    clsPublic* pub = GetSharedPublic();
    // Declared before the pointer guard, so it is destroyed after it: the guard's destructor still
    // uses this object to restore the pointer.
    std::unique_ptr<clsPublic> ownPublic;
    if (!pub) {
        ownPublic = std::make_unique<clsPublic>();
        pub = ownPublic.get();
    }
    pub->SetMousePointer(mpArrowHourglass);
    struct PointerGuard {
        clsPublic* p;
        ~PointerGuard() { p->SetMousePointer(mpNormal); }
    } guard{pub};

    QString fileName = o.SaveAsFileName;
    const bool temporary = fileName.isEmpty();
    std::optional<ExportProgress> progress;
    // Runs from the catch blocks, after the workbook has been destroyed by unwinding, and so can
    // remove the unfinished file. The progress may not exist yet if creating the file failed.
    auto fail = [&](int number, const QString& cause) {
        if (!fileName.isEmpty())
            QFile::remove(fileName);
        if (progress)
            progress->hide();
        modPublic::ShowMessage(QStringLiteral("The grid cannot be exported."), MessageRoutine::Exclamation, {},
                               number, cause);
        return false;
    };
    try {
        if (temporary) {
            // Used to claim a unique name. Automatic removal is off because the file must outlast
            // this object, which is gone before the workbook is written.
            QTemporaryFile tmp(QDir::tempPath() + QStringLiteral("/ffXXXXXX.xlsx"));
            tmp.setAutoRemove(false);
            if (!tmp.open())
                throw LdxError(31036, QStringLiteral("ExportGridsToExcel"),
                               QStringLiteral("No temporary file can be created in %1.").arg(QDir::tempPath()));
            fileName = tmp.fileName();
        } else if (QFile::exists(fileName) && !QFile::remove(fileName)) {
            throw LdxError(31036, QStringLiteral("ExportGridsToExcel"),
                           QStringLiteral("The file %1 cannot be replaced.").arg(fileName));
        }
        progress.emplace(o.ProgressBar, 150 * int(grids.size()));
        // The grids' contents first (one step each while below 34), then the sheets.
        struct Source {
            FlexGridSnapshot snap;
            ExcelMergeInfo merge;
        };
        std::vector<Source> sources;
        // All contents are taken before the first sheet is written, so the writing no longer reads
        // the grids. Null grids get no sheet, though they count in the bar's maximum.
        for (FlexGrid* g : grids) {
            if (!g)
                continue;
            sources.push_back({g->snapshot(), MergeInfoOf(*g)});
            // One step per grid on the file route and two on the other, held at 34 so that the 35
            // below is always a step forward.
            for (int step = fileRoute ? 1 : 2; step > 0 && progress->value() < 34; --step)
                progress->set(progress->value() + 1);
        }
        progress->set(35);
        {
            XlsxWorkbook book(fileName);
            book.setFont(o.BorderColumns > 0 ? QStringLiteral("Arial") : QStringLiteral("Calibri"),
                         o.BorderColumns > 0 ? 10 : 11);
            int base = 0;
            for (const Source& src : sources) {
                const ExcelSheetPlan plan = PlanExcelSheet(src.snap, src.merge, o, !fileRoute);
                // At least 1, so an empty grid does not divide by zero.
                const double rows = std::max(1, src.snap.rows);
                WriteExcelSheet(book, src.snap, plan,
                                [&](int r) { progress->set(base + int(std::lround(r / rows * 100)) + 35); });
                // Data cells, columns and rows removed, band, titles.
                for (int step : {138, 140, 142, 146, 148})
                    progress->set(base + step);
                base += 148;
            }
            book.activateFirstSheet();
            book.close();
        }
        progress->set(150 * int(grids.size()));
        progress->hide();
        if (o.CloseWhenSaved) {
            // A temporary file has no use if it is not opened; a file named by the caller stays.
            if (temporary)
                QFile::remove(fileName);
            return true;
        }
        // If no program opens it, the file is kept and the message gives its path.
        if (!opener()(fileName)) {
            modPublic::ShowMessage(QStringLiteral("There is no program to open the file %1.").arg(fileName),
                                   MessageRoutine::Exclamation);
            return false;
        }
        return true;
    } catch (const LdxError& e) {
        return fail(e.number(), e.description());
    } catch (const std::exception& e) {
        return fail(0, QString::fromLocal8Bit(e.what()));
    }
}
