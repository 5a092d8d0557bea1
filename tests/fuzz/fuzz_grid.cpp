// The grid under a run of operations read from the input, one byte naming
// the operation and the next ones its arguments: its shape, cell texts,
// frozen and fixed parts, combo and date columns, sorting, subtotals,
// merging, binding to a recordset and away, cell editors opened, typed
// into, closed and left open, events of every kind sent to the grid, its
// viewports and its editor, and the grid destroyed at any point (an editor
// open or not). The sanitizers watch the memory; the run checks that the
// grid keeps its shape and that no error leaves through the event delivery.

#include "FuzzSupport.h"

#include "controls/widgets/TDBDate.h"
#include "platform/ado/Recordset.h"
#include "platform/grid/FlexGrid.h"

#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QWheelEvent>

#include <memory>
#include <vector>

namespace {

class Input {
public:
    Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool more() const { return m_at < m_size; }
    int byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    int below(int n) { return n > 0 ? byte() % n : 0; }
    // A short text of the input's bytes (none of them a control character
    // but the tab and the line end, which cell texts may hold).
    QString text()
    {
        const int n = below(12);
        QString t;
        for (int i = 0; i < n; ++i) {
            const int b = byte();
            t += b == 1 ? QChar(u'\t') : b == 2 ? QChar(u'\n') : b < 32 ? QChar(u'0' + b % 10) : QChar(char16_t(b));
        }
        return t;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

std::shared_ptr<ado::Recordset> products(Input& in)
{
    auto rs = std::make_shared<ado::Recordset>();
    rs->Fields().Append(QStringLiteral("Code"), ado::adVarChar, 20);
    rs->Fields().Append(QStringLiteral("Qty"), ado::adNumeric);
    rs->Fields().Append(QStringLiteral("Day"), ado::adDBTimeStamp);
    rs->Open();
    const int n = in.below(6);
    for (int i = 0; i < n; ++i) {
        rs->AddNew();
        rs->Fields(QStringLiteral("Code")).setValue(in.text());
        rs->Fields(QStringLiteral("Qty")).setValue(in.byte() - 100);
        rs->Fields(QStringLiteral("Day")).setValue(QDateTime(QDate(2026, 1, 1).addDays(in.byte()), QTime(0, 0)));
        rs->Update();
    }
    if (n > 0)
        rs->MoveFirst();
    return rs;
}

// The widgets an event may go to: the grid, its viewports, its editor.
std::vector<QWidget*> targets(FlexGrid& g)
{
    std::vector<QWidget*> out{&g, g.viewport()};
    for (QAbstractItemView* view : g.findChildren<QAbstractItemView*>())
        out.push_back(view->viewport());
    if (QWidget* editor = QApplication::focusWidget(); editor && g.isAncestorOf(editor))
        out.push_back(editor);
    for (QWidget* w : g.findChildren<QWidget*>())
        if (w->inherits("QLineEdit") || w->inherits("QComboBox") || w->inherits("TDBDate"))
            out.push_back(w);
    return out;
}

// Qt's frames are built without unwinding: an error raised in a handler
// and let through the event delivery leaves Qt's state half changed.
template <class F>
void throughQt(F&& f)
{
    try {
        f();
    } catch (const LdxError& e) {
        fuzz::fail("an error passed through the event delivery",
                   QStringLiteral("%1 %2: %3").arg(e.number()).arg(e.source(), e.description()));
    }
}

void sendEvent(Input& in, FlexGrid& g)
{
    std::vector<QWidget*> to = targets(g);
    QPointer<QWidget> target = to[size_t(in.below(int(to.size())))];
    const QPointF at(in.byte() * 2, in.byte());
    const auto button = in.byte() % 2 ? Qt::LeftButton : Qt::RightButton;
    const auto modifiers = Qt::KeyboardModifiers(in.below(8) << 25);
    static const Qt::Key keys[] = {Qt::Key_Return, Qt::Key_Tab,  Qt::Key_Escape, Qt::Key_Delete, Qt::Key_F2,
                                   Qt::Key_Down,   Qt::Key_Up,   Qt::Key_Left,   Qt::Key_Right,  Qt::Key_Home,
                                   Qt::Key_End,    Qt::Key_Space, Qt::Key_A,     Qt::Key_1,      Qt::Key_Backspace};
    const Qt::Key key = keys[in.below(int(std::size(keys)))];
    const QString keyText = key == Qt::Key_A ? QStringLiteral("a") : key == Qt::Key_1 ? QStringLiteral("1") : QString();
    std::unique_ptr<QEvent> e;
    switch (in.below(14)) {
    case 0: e = std::make_unique<QMouseEvent>(QEvent::MouseButtonPress, at, at, button, button, modifiers); break;
    case 1: e = std::make_unique<QMouseEvent>(QEvent::MouseButtonRelease, at, at, button, Qt::NoButton, modifiers); break;
    case 2: e = std::make_unique<QMouseEvent>(QEvent::MouseButtonDblClick, at, at, button, button, modifiers); break;
    case 3: e = std::make_unique<QMouseEvent>(QEvent::MouseMove, at, at, Qt::NoButton, Qt::NoButton, modifiers); break;
    case 4: e = std::make_unique<QKeyEvent>(QEvent::KeyPress, key, modifiers, keyText); break;
    case 5: e = std::make_unique<QKeyEvent>(QEvent::KeyRelease, key, modifiers, keyText); break;
    case 6:
        e = std::make_unique<QWheelEvent>(at, at, QPoint(), QPoint(0, in.byte() % 2 ? 120 : -120), Qt::NoButton, modifiers,
                                          Qt::NoScrollPhase, false);
        break;
    case 7: e = std::make_unique<QFocusEvent>(QEvent::FocusIn); break;
    case 8: e = std::make_unique<QFocusEvent>(QEvent::FocusOut); break;
    case 9: e = std::make_unique<QHelpEvent>(QEvent::ToolTip, at.toPoint(), at.toPoint()); break;
    case 10: e = std::make_unique<QContextMenuEvent>(QContextMenuEvent::Mouse, at.toPoint()); break;
    case 11: e = std::make_unique<QResizeEvent>(QSize(in.byte() * 3, in.byte() * 2), target->size()); break;
    case 12: e = std::make_unique<QEvent>(QEvent::Enter); break;
    default: e = std::make_unique<QEvent>(QEvent::Leave); break;
    }
    throughQt([&] { QCoreApplication::sendEvent(target, e.get()); });
}

// One operation; false when the grid is gone.
bool operate(Input& in, std::unique_ptr<FlexGrid>& grid, std::shared_ptr<ado::Recordset>& bound)
{
    FlexGrid& g = *grid;
    const auto cell = [&](int& r, int& c) {
        r = in.below(std::max(g.rows(), 1));
        c = in.below(std::max(g.cols(), 1));
    };
    int r = 0, c = 0;
    switch (in.below(24)) {
    case 0: g.setRows(in.below(12)); break;
    case 1: g.setCols(in.below(8)); break;
    case 2: g.setFixedRows(in.below(3)); break;
    case 3: g.setFixedCols(in.below(3)); break;
    case 4: g.setFrozenCols(in.below(3)); break;
    case 5:
        cell(r, c);
        g.setTextMatrix(r, c, in.text());
        break;
    case 6: g.addItem(in.text(), in.byte() % 2 ? -1 : in.below(std::max(g.rows(), 1))); break;
    case 7: g.removeItem(in.below(std::max(g.rows(), 1))); break;
    case 8:
        cell(r, c);
        g.select(r, c);
        break;
    case 9:
        g.setEditable(2);
        cell(r, c);
        g.select(r, c);
        g.editCell();
        break;
    case 10: g.finishEditing(); break;
    case 11: g.setEditText(in.text()); break;
    case 12:
        c = in.below(std::max(g.cols(), 1));
        switch (in.below(4)) {
        case 0: g.setColComboList(c, QStringLiteral("#1;One\tFirst|#2;Two|#3;Three")); break;
        case 1: g.setColComboList(c, QStringLiteral("...")); break;
        case 2: g.setColDataType(c, 7); break; // the date cell editor
        default: g.setColComboList(c, QString()); break;
        }
        break;
    case 13: g.sort(1 + in.below(8), in.below(std::max(g.cols(), 1))); break;
    case 14: g.subtotal(FlexGrid::SubtotalSum, in.below(std::max(g.cols(), 1)), in.below(std::max(g.cols(), 1))); break;
    case 15:
        g.setMergeCells(in.below(6));
        g.setMergeCol(in.below(std::max(g.cols(), 1)), true);
        break;
    case 16:
        bound = products(in);
        g.setDataSource(bound);
        break;
    case 17:
        g.setDataSource(std::shared_ptr<ado::Recordset>());
        bound.reset();
        break;
    case 18:
        // The bound rows change under the grid.
        if (bound && bound->RecordCount() > 0) {
            bound->MoveFirst();
            if (in.byte() % 2)
                bound->Delete();
            else
                bound->Fields(QStringLiteral("Code")).setValue(in.text());
        }
        break;
    case 19: g.setColHidden(in.below(std::max(g.cols(), 1)), in.byte() % 2); break;
    case 20:
        g.autoSize(0, std::max(g.cols() - 1, 0));
        (void)g.snapshot();
        break;
    case 21: g.setRowHidden(in.below(std::max(g.rows(), 1)), in.byte() % 2); break;
    case 22:
        grid.reset(); // whatever is open goes with it
        return false;
    default: sendEvent(in, g); break;
    }
    throughQt([] { QCoreApplication::processEvents(); });
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::widgetApplication();
    // The date box is the grid's date-cell editor once its unit is in.
    static const QString dateShown = TDBDate::FormatDate(QDate(2026, 12, 15), QStringLiteral("dd.mm.yyyy"));
    (void)dateShown;
    Input in(data, size);
    auto grid = std::make_unique<FlexGrid>();
    grid->resize(320, 200);
    grid->setCols(3);
    grid->setRows(4);
    grid->show();
    std::shared_ptr<ado::Recordset> bound;
    int steps = 0;
    while (in.more() && steps++ < 200) {
        // Arguments out of range, recordset moves without a row and a text a
        // bound field cannot take are refused.
        fuzz::refusedOnlyWith({9, 380, LdxError::InvalidArgument, LdxError::GeneralError, ado::errors::adErrInvalidArgument,
                               ado::errors::adErrItemNotFound, ado::errors::adErrNoCurrentRecord, int32_t(0x80040E21u)},
                              [&] { operate(in, grid, bound); });
        if (!grid)
            break;
        fuzz::check(grid->rows() >= grid->fixedRows() || grid->rows() == 0, "the grid lost its shape",
                    QStringLiteral("%1 rows, %2 fixed").arg(grid->rows()).arg(grid->fixedRows()));
        fuzz::check(grid->model()->rowCount() == std::max(grid->rows() - grid->fixedRows(), 0),
                    "the grid's model and its rows differ",
                    QStringLiteral("%1 model rows, %2 rows, %3 fixed").arg(grid->model()->rowCount()).arg(grid->rows()).arg(grid->fixedRows()));
    }
    grid.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
