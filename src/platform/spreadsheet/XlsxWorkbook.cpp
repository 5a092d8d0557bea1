/*
 * Builds an .xlsx file through libxlsxwriter, with all library state kept in Impl. addStyle turns
 * a style into a library format and returns its index in Impl::formats, and the write calls take
 * that index to find the format again. Cell, column and row calls act on the sheet added last, so
 * addSheet has to come before them, and setFont before the styles that should inherit its font.
 * The book owns the sheets and formats, and workbook_close both writes the file and frees them. A
 * workbook destroyed without close() removes its file again.
 */
#include "platform/spreadsheet/XlsxWorkbook.h"

#include <algorithm>

#include "platform/base/LdxError.h"

#include <xlsxwriter.h>

#include <QFile>
#include <QHash>

#include <vector>

namespace {

constexpr int ErrWrite = 31036; // file write error
const QString Source = QStringLiteral("XlsxWorkbook");

// Packs the colour as 0xRRGGBB, the form the library takes: red 255, green 128, blue 0 gives
// 0xFF8000. Alpha is dropped.
uint32_t rgb(const QColor& c)
{
    return uint32_t(c.red()) << 16 | uint32_t(c.green()) << 8 | uint32_t(c.blue());
}

// Two styles share a format exactly when these keys match, so a new XlsxStyle field must be added
// here too, or styles differing only in that field would get the same id. An invalid colour gives
// an empty part, which keeps "no fill" apart from a black fill, "#000000". QChar(1) separates the
// free texts from their neighbours.
QString styleKey(const XlsxStyle& s)
{
    return s.numberFormat + QChar(1) + QString::number(s.hAlign) + QChar(1) + QString::number(s.wrap) +
           QString::number(s.bold) + QChar(1) + (s.fill.isValid() ? s.fill.name() : QString()) + QChar(1) +
           (s.fontColor.isValid() ? s.fontColor.name() : QString()) + QChar(1) + s.fontName + QChar(1) +
           QString::number(s.fontSize) + QChar(1) + QString::number(s.borderTop) + QString::number(s.borderBottom) +
           QString::number(s.borderLeft) + QString::number(s.borderRight);
}

} // namespace

struct XlsxWorkbook::Impl {
    lxw_workbook* book = nullptr;
    lxw_worksheet* sheet = nullptr;
    lxw_worksheet* first = nullptr;
    QString fileName, fontName;
    double fontSize = 0;
    // Slot 0 is the plain cell, so the first registered style gets id 1.
    std::vector<lxw_format*> formats{nullptr};
    QHash<QString, int> ids;

    // An id outside the list, negative ones included, falls back to no format instead of failing.
    lxw_format* format(int id) const { return id > 0 && id < int(formats.size()) ? formats[size_t(id)] : nullptr; }
    // An index outside the sheet's row or column limits is let through: the library skips that
    // cell and the export goes on. Other errors are thrown, with the name of the library call in
    // front.
    void check(lxw_error e, const char* what) const
    {
        if (e != LXW_NO_ERROR && e != LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE)
            throw LdxError(ErrWrite, Source,
                           QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromUtf8(lxw_strerror(e))));
    }
    lxw_worksheet* current() const
    {
        if (!sheet)
            throw LdxError(ErrWrite, Source, QStringLiteral("The workbook has no sheet."));
        return sheet;
    }
};

XlsxWorkbook::XlsxWorkbook(const QString& fileName) : d(std::make_unique<Impl>())
{
    d->fileName = fileName;
    // The library creates the file only in workbook_close, so a path that cannot be written shows
    // up there and not here.
    d->book = workbook_new(fileName.toLocal8Bit().constData());
    if (!d->book)
        throw LdxError(ErrWrite, Source, QStringLiteral("The workbook %1 cannot be created.").arg(fileName));
}

XlsxWorkbook::~XlsxWorkbook()
{
    if (d->book) { // never closed: drop it without leaving a file behind
        // Closing is also what frees the book, and it writes the file on the way, so the removal
        // has to come after it.
        workbook_close(d->book);
        QFile::remove(d->fileName);
    }
}

void XlsxWorkbook::setFont(const QString& name, double size)
{
    d->fontName = name;
    d->fontSize = size;
}

int XlsxWorkbook::addStyle(const XlsxStyle& style)
{
    // The workbook font is filled in before the key is built. After setFont("Arial", 10), a style
    // without a font and one that names Arial 10 therefore get the same id. Ids handed out earlier
    // keep their old font when setFont is called again.
    XlsxStyle s = style;
    if (s.fontName.isEmpty())
        s.fontName = d->fontName;
    if (s.fontSize <= 0)
        s.fontSize = d->fontSize;
    const QString key = styleKey(s);
    if (auto it = d->ids.constFind(key); it != d->ids.constEnd())
        return it.value();
    lxw_format* f = workbook_add_format(d->book);
    if (!s.numberFormat.isEmpty())
        format_set_num_format(f, s.numberFormat.toUtf8().constData());
    // Indexed by XlsxStyle::HAlign, so the order must match that enum. AlignNone and values out of
    // range set nothing.
    static const uint8_t aligns[] = {LXW_ALIGN_NONE, LXW_ALIGN_LEFT, LXW_ALIGN_CENTER, LXW_ALIGN_RIGHT};
    if (s.hAlign > 0 && s.hAlign < 4)
        format_set_align(f, aligns[s.hAlign]);
    if (s.wrap)
        format_set_text_wrap(f);
    if (s.bold)
        format_set_bold(f);
    if (s.fill.isValid()) {
        format_set_pattern(f, LXW_PATTERN_SOLID);
        format_set_bg_color(f, rgb(s.fill));
    }
    if (s.fontColor.isValid())
        format_set_font_color(f, rgb(s.fontColor));
    if (!s.fontName.isEmpty())
        format_set_font_name(f, s.fontName.toUtf8().constData());
    if (s.fontSize > 0)
        format_set_font_size(f, s.fontSize);
    if (s.borderTop)
        format_set_top(f, LXW_BORDER_THIN);
    if (s.borderBottom)
        format_set_bottom(f, LXW_BORDER_THIN);
    if (s.borderLeft)
        format_set_left(f, LXW_BORDER_THIN);
    if (s.borderRight)
        format_set_right(f, LXW_BORDER_THIN);
    d->formats.push_back(f);
    const int id = int(d->formats.size()) - 1;
    d->ids.insert(key, id);
    return id;
}

void XlsxWorkbook::addSheet(const QString& name)
{
    // A name the format refuses (reserved characters, taken) leaves the sheet
    // its default name "SheetN".
    const QByteArray n = name.left(31).toUtf8();
    const bool valid = !n.isEmpty() && workbook_validate_sheet_name(d->book, n.constData()) == LXW_NO_ERROR;
    // A null name makes the library pick "Sheet" plus its own running number.
    d->sheet = workbook_add_worksheet(d->book, valid ? n.constData() : nullptr);
    // The library's own choice can be taken as well: if the only sheet was named "Sheet2", the
    // default for the second is "Sheet2" again and the call returns null. The loop then finds
    // "Sheet1" free. A valid name that still fails skips the loop and throws below.
    for (int i = 1; !d->sheet && !valid && i < 1000; ++i) {
        const QByteArray fallback = "Sheet" + QByteArray::number(i);
        if (workbook_validate_sheet_name(d->book, fallback.constData()) == LXW_NO_ERROR)
            d->sheet = workbook_add_worksheet(d->book, fallback.constData());
    }
    if (!d->sheet)
        throw LdxError(ErrWrite, Source, QStringLiteral("The sheet \"%1\" cannot be added.").arg(name));
    if (!d->first)
        d->first = d->sheet;
}

void XlsxWorkbook::writeText(int row, int col, const QString& text, int style)
{
    // An empty text with a style is written as a blank cell so that fill and borders still show.
    // Without a style nothing is written.
    if (text.isEmpty()) {
        if (style > 0)
            writeBlank(row, col, style);
        return;
    }
    // A cell holds at most 32,767 characters: a longer text is cut, between two characters.
    constexpr qsizetype CellLimit = 32767;
    // Lengths count UTF-16 units. If a surrogate pair sits at indexes 32766 and 32767, n drops
    // from 32767 to 32766 and the pair is left out whole.
    qsizetype n = std::min(text.size(), CellLimit);
    if (n < text.size() && n > 0 && text.at(n - 1).isHighSurrogate())
        --n;
    d->check(worksheet_write_string(d->current(), lxw_row_t(row), lxw_col_t(col), text.left(n).toUtf8().constData(),
                                    d->format(style)),
             "write_string");
}

void XlsxWorkbook::writeNumber(int row, int col, double value, int style)
{
    d->check(worksheet_write_number(d->current(), lxw_row_t(row), lxw_col_t(col), value, d->format(style)),
             "write_number");
}

void XlsxWorkbook::writeDate(int row, int col, const QDate& date, int style)
{
    // The zeroed time fields make this a pure day. The cell holds a number, so it reads as a date
    // only if the style has a date format.
    lxw_datetime dt{};
    dt.year = date.year();
    dt.month = date.month();
    dt.day = date.day();
    d->check(worksheet_write_datetime(d->current(), lxw_row_t(row), lxw_col_t(col), &dt, d->format(style)),
             "write_datetime");
}

void XlsxWorkbook::writeBlank(int row, int col, int style)
{
    d->check(worksheet_write_blank(d->current(), lxw_row_t(row), lxw_col_t(col), d->format(style)), "write_blank");
}

void XlsxWorkbook::merge(int firstRow, int firstCol, int lastRow, int lastCol, const QString& text, int style)
{
    // The library refuses a range of one cell, which ends in an exception here; use writeText for
    // that case.
    d->check(worksheet_merge_range(d->current(), lxw_row_t(firstRow), lxw_col_t(firstCol), lxw_row_t(lastRow),
                                   lxw_col_t(lastCol), text.toUtf8().constData(), d->format(style)),
             "merge_range");
}

void XlsxWorkbook::setColumn(int col, double width, int style)
{
    // The style applies to cells of the column that have no format of their own.
    d->check(worksheet_set_column(d->current(), lxw_col_t(col), lxw_col_t(col), width, d->format(style)),
             "set_column");
}

void XlsxWorkbook::setRowHeight(int row, double points)
{
    d->check(worksheet_set_row(d->current(), lxw_row_t(row), points, nullptr), "set_row");
}

void XlsxWorkbook::activateFirstSheet()
{
    if (d->first)
        worksheet_activate(d->first);
}

void XlsxWorkbook::close()
{
    lxw_workbook* book = d->book;
    // Cleared before the call because workbook_close frees the book even when it fails. Otherwise
    // the destructor would close it a second time after the throw.
    d->book = nullptr;
    const lxw_error e = workbook_close(book);
    if (e != LXW_NO_ERROR) {
        // A failed write may leave part of a file, which must not pass for a finished workbook.
        QFile::remove(d->fileName);
        throw LdxError(ErrWrite, Source,
                       QStringLiteral("The workbook %1 cannot be written: %2")
                           .arg(d->fileName, QString::fromUtf8(lxw_strerror(e))));
    }
}
