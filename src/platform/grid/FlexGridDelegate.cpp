/*
 * Draws the cells of a grid and runs their in-place editors through Qt's delegate interface.
 * Painting goes from paint, which works out the grid row and the selection, to paintCell, which is
 * static so that the header can draw its captions with it too. Editing goes through createEditor,
 * setEditorData and setModelData; the last two find out the kind of editor by qobject_cast, so a
 * new kind needs a branch in each. The state of the running edit is kept in the grid, not here.
 */
#include "platform/grid/FlexGridDelegate.h"

#include "platform/grid/FlexGridPrivate.h"
#include "platform/grid/TextWidths.h"
#include "platform/base/LdxError.h"

#include <QComboBox>
#include <QDate>
#include <QIcon>
#include <QLineEdit>
#include <QPen>
#include <QPainter>
#include <QPolygon>
#include <QStyle>

// The grid is also the QObject parent, so the delegate is deleted along with it at the latest.
FlexGridDelegate::FlexGridDelegate(FlexGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

CellText& FlexGridDelegate::texts()
{
    // Never destroyed: its fonts would go after the application's fonts.
    static CellText* const shared = new CellText;
    return *shared;
}

namespace {

// Codes 0 to 8 run down the columns of a 3 by 3 square: groups of three pick left, centre or
// right, and the remainder picks top, middle or bottom. Code 7 is above 5, so right, and 7 % 3 =
// 1, so vertically centred.
Qt::Alignment qtAlignment(int code)
{
    Qt::Alignment h = code <= 2 ? Qt::AlignLeft : code <= 5 ? Qt::AlignHCenter : Qt::AlignRight;
    const int v = code % 3;
    return h | (v == 0 ? Qt::AlignTop : v == 1 ? Qt::AlignVCenter : Qt::AlignBottom);
}

} // namespace

// Each step paints over the ones before it, so their order decides what shows: separators replace
// grid lines, and cell borders cover both. The painter's pen, brush and font are left changed; a
// caller that needs the old ones must save them, as paint does.
void FlexGridDelegate::paintCell(const FlexGrid* g, QPainter* p, const QRect& rect, int row, int col,
                                 bool selected, bool fixed, const QString& textIn)
{
    // The style may be null, so each use below tests it first.
    const auto* st = g->cellStyle(row, col);
    QColor back = fixed ? (st && st->back.isValid() ? st->back : g->m_backColorFixed)
                        : g->cellBack(row, col, selected);
    p->fillRect(rect, back);

    QFont font = g->font();
    if (st) {
        if (!st->fontName.isEmpty())
            font.setFamily(st->fontName);
        if (st->fontSize > 0)
            font.setPointSizeF(st->fontSize);
        // The flags have three states: a negative value keeps what the grid's font says, while 0
        // switches the attribute off and a positive value switches it on.
        if (st->bold >= 0)
            font.setBold(st->bold);
        if (st->italic >= 0)
            font.setItalic(st->italic);
        if (st->underline >= 0)
            font.setUnderline(st->underline);
        if (st->strike >= 0)
            font.setStrikeOut(st->strike);
    }
    // Fixed cells get no row attributes, which keeps the outline box out of them.
    const FlexGrid::RowAttr* ra = fixed ? nullptr : g->attr(row);
    QRect textRect = rect.adjusted(3, 1, -3, -1);
    if (ra && ra->subtotal && col == g->m_outlineCol) {
        // Each outline level indents the box by 10 pixels. With rect.left() 100 and level 2, the
        // box starts at 122, its right() is 130, and the text starts at 134.
        const int x = rect.left() + 2 + ra->outlineLevel * 10;
        const QRect box(x, rect.center().y() - 4, 9, 9);
        p->setPen(g->m_gridColorFixed);
        p->setBrush(Qt::white);
        p->drawRect(box);
        p->drawLine(box.left() + 2, box.center().y(), box.right() - 2, box.center().y());
        // The upright stroke turns the minus into a plus for a collapsed row.
        if (ra->collapsed)
            p->drawLine(box.center().x(), box.top() + 2, box.center().x(), box.bottom() - 2);
        textRect.setLeft(box.right() + 4);
    }
    // The picture starts where the text would, hence after an outline box, and is centred on the
    // full cell height. It is drawn at its own size, and the text moves right to make room for it.
    if (st && !st->picture.isNull()) {
        const QPixmap& pm = st->picture;
        const QPoint at(textRect.left(), rect.top() + (rect.height() - pm.height()) / 2);
        p->drawPixmap(at, pm);
        if (!textIn.isEmpty())
            textRect.setLeft(at.x() + pm.width() + 2);
    }
    if (!textIn.isEmpty()) {
        QString text = textIn;
        // The pairs must go first: replacing single returns before them would turn one "\r\n" into
        // two line breaks.
        if (text.contains(u'\r'))
            text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
        p->setFont(font);
        QColor fore = st && st->fore.isValid() ? st->fore : g->m_foreColor;
        if (selected && !fixed)
            fore = g->palette().color(QPalette::HighlightedText);
        // A colour set on the cell itself wins even over the highlight colour; the grid's own text
        // colour does not.
        if (st && st->fore.isValid() && selected && !fixed)
            fore = st->fore;
        p->setPen(fore);
        int flags = int(qtAlignment(g->effectiveAlignment(row, col)));
        // A line break forces wrapping even when the grid does not wrap, which also keeps such a
        // text from being elided below.
        if (g->m_wordWrap || text.contains(u'\n'))
            flags |= Qt::TextWordWrap;
        // A text that fits is shown as it is without shaping it to find out
        // (the estimate holds for the screen's resolution).
        const bool fits = p->device()->logicalDpiX() == g->logicalDpiX() && TextWidths::fits(font, text, textRect.width());
        // Wrapped text is passed on whole. On a device of another resolution, such as a printer,
        // fits is false and the painter's metrics decide; they depend on the setFont call above.
        const QString shown = (flags & Qt::TextWordWrap) || fits
                                  ? text
                                  : p->fontMetrics().elidedText(text, Qt::ElideRight, textRect.width());
        texts().draw(p, textRect, flags, shown);
    }
    // One-pixel lines along the right and bottom edges, filled as rectangles
    // (the same pixels as a line, without stroking one).
    const QRect right(rect.right(), rect.top(), 1, rect.height()), bottom(rect.left(), rect.bottom(), rect.width(), 1);
    if (g->m_gridLines) {
        const QColor& line = fixed ? g->m_gridColorFixed : g->m_gridColor;
        p->fillRect(right, line);
        p->fillRect(bottom, line);
    }
    // Separators do not depend on m_gridLines, and fall back to the grid line colour when they
    // have none of their own.
    if (!fixed && col == g->m_colSeparatorCol)
        p->fillRect(right, g->m_colSeparatorColor.isValid() ? g->m_colSeparatorColor : g->m_gridColor);
    if (!fixed && g->hasRowSeparatorBelow(row))
        p->fillRect(bottom, g->m_rowSeparatorColor.isValid() ? g->m_rowSeparatorColor : g->m_gridColor);
    if (st && st->borderColor.isValid()) {
        // Without a pen, drawRect fills exactly the given size; an outline would make each border
        // a pixel larger.
        p->setPen(Qt::NoPen);
        p->setBrush(st->borderColor);
        if (st->borderLeft)
            p->drawRect(QRect(rect.left(), rect.top(), st->borderLeft, rect.height()));
        if (st->borderTop)
            p->drawRect(QRect(rect.left(), rect.top(), rect.width(), st->borderTop));
        // The + 1 keeps the border's last pixel on the cell's edge: with rect.right() 99 and a
        // width of 2 it starts at 98 and covers 98 and 99.
        if (st->borderRight)
            p->drawRect(QRect(rect.right() - st->borderRight + 1, rect.top(), st->borderRight, rect.height()));
        if (st->borderBottom)
            p->drawRect(QRect(rect.left(), rect.bottom() - st->borderBottom + 1, rect.width(), st->borderBottom));
    }
}

void FlexGridDelegate::paintCheckBox(QPainter* p, const QRect& rect, bool ticked)
{
    // 11 x 11 pixels, centred: a white box with a dark frame, a tick when set.
    const QRect box(rect.left() + (rect.width() - 11) / 2, rect.top() + (rect.height() - 11) / 2, 11, 11);
    p->setPen(QColor(64, 64, 64));
    p->setBrush(Qt::white);
    // A one-pixel outline reaches one pixel past the rectangle's size, so 10 x 10 is passed to
    // cover 11 x 11.
    p->drawRect(box.adjusted(0, 0, -1, -1));
    if (!ticked)
        return;
    QPen pen(Qt::black);
    pen.setWidth(2);
    p->setPen(pen);
    p->drawPolyline(QPolygon({QPoint(box.left() + 2, box.top() + 5), QPoint(box.left() + 4, box.top() + 8),
                              QPoint(box.left() + 8, box.top() + 2)}));
}

void FlexGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const
{
    // The model's rows leave out the fixed rows, while its columns include the fixed ones. With
    // one fixed row, model row 0 is grid row 1.
    const int row = index.row() + m_grid->m_fixedRows;
    const int col = index.column();
    const bool fixedCol = col < m_grid->m_fixedCols;
    const bool checkBox = m_grid->m_cols[size_t(col)].checkBox;
    const QString text = m_grid->textDisplay(row, col);
    painter->save();
    const bool highlighted = m_grid->m_highLight == FlexGrid::HighLightAlways
                             || (m_grid->m_highLight == FlexGrid::HighLightWithFocus && m_grid->hasFocus());
    // Fixed columns are not shown as selected, and a highlight mode other than the two above shows
    // no selection at all.
    const bool selected = (option.state & QStyle::State_Selected) && !fixedCol && highlighted;
    // A check-box column passes no text, as its value is shown by the box drawn next, or by
    // nothing if the value counts as unavailable.
    paintCell(m_grid, painter, option.rect, row, col, selected, fixedCol, checkBox ? QString() : text);
    if (checkBox && !FlexGrid::CheckBoxUnavailable(text))
        paintCheckBox(painter, option.rect, FlexGrid::CheckBoxValue(text));
    if (m_grid->m_focusRect != FlexGrid::FocusRectNone && row == m_grid->row() && col == m_grid->col()) {
        painter->setBrush(Qt::NoBrush);
        if (m_grid->m_focusRect == FlexGrid::FocusRectLight) {
            painter->setPen(QPen(m_grid->m_foreColor, 1, Qt::DotLine));
            painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        } else {
            painter->setPen(QPen(m_grid->m_foreColor, 2));
            // A two-pixel pen is centred on its path; moving the path in by one pixel keeps the
            // whole frame inside the cell.
            painter->drawRect(option.rect.adjusted(1, 1, -1, -1));
        }
    }
    bool done = false;
    // Owner drawing comes last, over the finished cell, and restore then undoes what a handler did
    // to the painter's state.
    emit m_grid->drawCell(painter, row, col, option.rect, done);
    painter->restore();
}

QWidget* FlexGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                        const QModelIndex& index) const
{
    const int row = index.row() + m_grid->m_fixedRows;
    const int col = index.column();
    const auto& c = m_grid->m_cols[col];
    QWidget* editor = nullptr;
    // A column with a cell button gets the line edit below even if it also has a list.
    if (!c.comboButton && (!c.comboTexts.isEmpty() || !c.comboItems.isEmpty())) {
        auto* combo = new QComboBox(parent);
        combo->addItems(!c.comboRows.isEmpty() ? c.comboRows : c.comboTexts.isEmpty() ? c.comboItems : c.comboTexts);
        // A handler may clear finish to keep the list open for editing. Otherwise the value is
        // committed before the editor is closed, since closing alone would not store it. The casts
        // are needed because this method is const and the signals are not.
        connect(combo, &QComboBox::activated, m_grid, [this, combo, row, col] {
            bool finish = true;
            emit m_grid->comboCloseUp(row, col, finish);
            if (finish) {
                emit const_cast<FlexGridDelegate*>(this)->commitData(combo);
                emit const_cast<FlexGridDelegate*>(this)->closeEditor(combo);
            }
        });
        editor = combo;
    } else if (c.dataType == 7 && !c.comboButton && FlexGrid::DateEditor()) {
        editor = FlexGrid::DateEditor()(parent);
    } else {
        auto* line = new QLineEdit(parent);
        line->setFrame(false);
        if (m_grid->m_editMaxLength > 0)
            line->setMaxLength(m_grid->m_editMaxLength);
        const int a = m_grid->effectiveAlignment(row, col);
        // Only the right-aligned codes 6 to 8 are kept; centred cells are edited from the left.
        line->setAlignment(a >= 6 && a <= 8 ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
        if (c.comboButton) {
            const QIcon icon = !m_grid->m_cellButtonPicture.isNull() ? QIcon(m_grid->m_cellButtonPicture)
                                                                     : m_grid->style()->standardIcon(QStyle::SP_ArrowDown);
            QAction* button = line->addAction(icon, QLineEdit::TrailingPosition);
            connect(button, &QAction::triggered, m_grid, [this, row, col] { emit m_grid->cellButtonClick(row, col); });
        }
        editor = line;
    }
    editor->installEventFilter(m_grid);
    // The grid gets its own row number, fixed rows included, and a cleared refusal flag for each
    // new editor.
    m_grid->m_editor = editor;
    m_grid->m_editRefused = false;
    m_grid->m_editRow = row;
    m_grid->m_editCol = col;
    return editor;
}

void FlexGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const QString raw = index.data(Qt::EditRole).toString();
    const auto& c = m_grid->m_cols[index.column()];
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // With codes, the cell holds the code and the list shows something else: for codes A and
        // B, a raw value of B selects index 1. A value not found gives -1, which leaves nothing
        // selected.
        const int at = c.comboCodes.isEmpty() ? int(c.comboItems.indexOf(raw)) : int(c.comboCodes.indexOf(raw));
        combo->setCurrentIndex(at);
    } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        line->setText(raw);
        line->selectAll();
    } else {
        // The date box: the cell's ISO date, or none.
        const QDate date = QDate::fromString(raw.trimmed(), Qt::ISODate);
        editor->setProperty("Value", date.isValid() ? QVariant(date.startOfDay()) : QVariant());
    }
}

void FlexGridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                    const QModelIndex& index) const
{
    const auto& c = m_grid->m_cols[index.column()];
    QString value;
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        const int at = combo->currentIndex();
        // The reverse of the lookup in setEditorData. With nothing selected, value(-1) yields an
        // empty string.
        value = c.comboCodes.isEmpty() ? combo->currentText() : c.comboCodes.value(at);
    } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        value = line->text();
    } else {
        const QVariant date = editor->property("Value");
        // Only the day is stored, so a time in the editor's value is dropped; no date empties the
        // cell.
        value = date.isValid() && !date.isNull() ? date.toDateTime().date().toString(Qt::ISODate) : QString();
    }
    // The item view calls this inside its commit, which an error must not unwind.
    try {
        model->setData(index, value, Qt::EditRole);
    } catch (const LdxError& error) {
        // Only LdxError is turned into a refused edit here; other exceptions are not caught.
        m_grid->refuseEdit(error);
    }
}

void FlexGridDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                            const QModelIndex&) const
{
    // Leaves the last pixel column and row free, where paintCell draws the grid lines.
    editor->setGeometry(option.rect.adjusted(0, 0, -1, -1));
}
