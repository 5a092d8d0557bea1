/*
 * Shows a report one page at a time as an image in a scroll area. Page turns from buttons, keys
 * and callers meet in showPage, and zoom changes meet in Zoom; both lead to render, which paints a
 * page only if the cache lacks it. The cache holds images of one report at one zoom, so whatever
 * changes either must clear it before rendering. setReportSource only empties the view; ViewReport
 * must follow before there are pages to show.
 */
#include "platform/report/ReportViewer.h"

#include "platform/report/ReportDocument.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace {

constexpr int MinZoom = 10, MaxZoom = 400, WheelStep = 10;

// The buttons refuse focus so that a click leaves it on the viewer, whose keyPressEvent turns the
// pages.
QToolButton* toolButton(QWidget* parent, const QString& name, const QString& text, const QString& tip)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(tip);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

ReportViewer::ReportViewer(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("toolBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 2, 4, 2);
    m_print = toolButton(bar, QStringLiteral("cmdPrint"), QStringLiteral("Print"), QStringLiteral("Print"));
    m_first = toolButton(bar, QStringLiteral("cmdFirst"), QStringLiteral("|<"), QStringLiteral("First page"));
    m_previous = toolButton(bar, QStringLiteral("cmdPrevious"), QStringLiteral("<"), QStringLiteral("Previous page"));
    m_pageLabel = new QLabel(bar);
    m_pageLabel->setObjectName(QStringLiteral("lblPage"));
    m_next = toolButton(bar, QStringLiteral("cmdNext"), QStringLiteral(">"), QStringLiteral("Next page"));
    m_last = toolButton(bar, QStringLiteral("cmdLast"), QStringLiteral(">|"), QStringLiteral("Last page"));
    m_zoomBox = new QComboBox(bar);
    m_zoomBox->setObjectName(QStringLiteral("cboZoom"));
    m_zoomBox->setEditable(true);
    m_zoomBox->setFocusPolicy(Qt::ClickFocus);
    for (int z : {25, 50, 75, 100, 110, 125, 150, 200, 300, 400})
        m_zoomBox->addItem(QString::number(z) + QLatin1Char('%'), z);
    for (QWidget* w : std::initializer_list<QWidget*>{m_print, m_first, m_previous, m_pageLabel, m_next, m_last, m_zoomBox})
        row->addWidget(w);
    row->addStretch();

    // Created without a parent because setWidget below hands it to the scroll area.
    m_canvas = new QLabel;
    m_canvas->setObjectName(QStringLiteral("pageCanvas"));
    m_canvas->setAlignment(Qt::AlignCenter);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("pageArea"));
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setWidget(m_canvas);
    // The canvas keeps the size render gives it, so a page larger than the area can be scrolled.
    m_scroll->setWidgetResizable(false);
    m_scroll->setFocusPolicy(Qt::NoFocus);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(bar);
    column->addWidget(m_scroll, 1);

    // The navigation signals go out before the page turns, so a handler still sees the old page
    // number. Calling ShowFirstPage and its like directly does not emit them.
    connect(m_first, &QToolButton::clicked, this, [this] { emit FirstPageButtonClicked(); ShowFirstPage(); });
    connect(m_previous, &QToolButton::clicked, this, [this] { emit PrevPageButtonClicked(); ShowPreviousPage(); });
    connect(m_next, &QToolButton::clicked, this, [this] { emit NextPageButtonClicked(); ShowNextPage(); });
    connect(m_last, &QToolButton::clicked, this, [this] { emit LastPageButtonClicked(); ShowLastPage(); });
    connect(m_print, &QToolButton::clicked, this, [this] {
        bool useDefault = true;
        emit PrintButtonClicked(useDefault);
    });
    connect(m_zoomBox, &QComboBox::activated, this, [this](int index) { Zoom(m_zoomBox->itemData(index).toInt()); });
    // Accepts "125", "125%" or "125 %". Text that is not a whole number is replaced by the current
    // zoom.
    connect(m_zoomBox->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        bool ok = false;
        const int z = m_zoomBox->currentText().remove(QLatin1Char('%')).trimmed().toInt(&ok);
        if (ok)
            Zoom(z);
        else
            updateControls();
    });
    updateControls();
}

ReportViewer::~ReportViewer() = default;

// Keeps a bare pointer that later renders use, so the document must outlive its stay here or be
// replaced with nullptr first.
void ReportViewer::setReportSource(ReportDocument* report)
{
    m_report = report;
    m_cache.clear();
    m_page = 0;
    m_pageCount = 0;
    m_canvas->clear();
    updateControls();
}

// Starts again at the first page with an empty cache, so calling it again also picks up changes in
// the report. ViewChanged is emitted even when there is nothing to show.
void ReportViewer::ViewReport()
{
    m_cache.clear();
    m_page = 0;
    m_pageCount = m_report ? m_report->PageCount() : 0;
    render();
    emit ViewChanged();
}

void ReportViewer::Zoom(int percent)
{
    const int z = std::clamp(percent, MinZoom, MaxZoom);
    if (z != m_zoom) {
        m_zoom = z;
        // The images are of the old zoom; left in place, render would find the page cached and
        // show it at the wrong size.
        m_cache.clear();
        render();
        emit ZoomLevelChanged(z);
    }
    // Runs even when the zoom is unchanged: typing 500 while at 400 is clamped to 400, and the box
    // must drop the typed text.
    updateControls();
}

void ReportViewer::ShowFirstPage() { showPage(0); }
void ReportViewer::ShowPreviousPage() { showPage(m_page - 1); }
void ReportViewer::ShowNextPage() { showPage(m_page + 1); }
void ReportViewer::ShowLastPage() { showPage(m_pageCount - 1); }

void ReportViewer::ShowNthPage(int pageNumber)
{
    // Emitted for every call, even if the page does not exist or is already in view.
    emit GoToPageNClicked();
    showPage(pageNumber - 1);
}

void ReportViewer::showPage(int index)
{
    // Also guards the clamp below, whose upper bound would be -1 without pages.
    if (m_pageCount == 0)
        return;
    // Lets callers pass a page before the first or after the last; they land on the nearest one.
    index = std::clamp(index, 0, m_pageCount - 1);
    // The page is already in view, so PgUp on the first page neither renders nor emits
    // ViewChanged.
    if (index == m_page && m_cache.contains(index))
        return;
    m_page = index;
    render();
    emit ViewChanged();
}

void ReportViewer::render()
{
    if (!m_report || m_pageCount == 0) {
        m_canvas->clear();
        updateControls();
        return;
    }
    if (!m_cache.contains(m_page)) {
        // A point is 1/72 inch. At 96 dpi and 150% this gives 144, so a page 595 points wide
        // becomes 1190 pixels.
        const double dpi = logicalDpiY() * m_zoom / 100.0;
        const QSizeF points = m_report->PageSizePoints();
        QImage image(qRound(points.width() * dpi / 72), qRound(points.height() * dpi / 72), QImage::Format_RGB32);
        // The image carries the resolution it was sized for, so fonts set in points grow with the
        // zoom. The unit is dots per metre, an inch being 0.0254 m.
        image.setDotsPerMeterX(qRound(dpi / 0.0254));
        image.setDotsPerMeterY(qRound(dpi / 0.0254));
        // A new QImage has undefined contents.
        image.fill(Qt::white);
        {
            // The inner block ends the painter before the image is copied into the cache.
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::TextAntialiasing);
            m_report->PaintPage(painter, m_page);
        }
        ++m_renders;
        m_cache.insert(m_page, image);
    }
    const QImage& image = m_cache[m_page];
    QPixmap pixmap = QPixmap::fromImage(image);
    // One image pixel per widget unit, so the pixmap fits the size set on the canvas below.
    pixmap.setDevicePixelRatio(1);
    m_canvas->setPixmap(pixmap);
    m_canvas->resize(image.size());
    updateControls();
}

QString ReportViewer::PageText() const
{
    // Replaces the markers in a copy, since replace changes the string itself. Page 3 of 12 reads
    // "3 of 12", and with no pages "0 of 0".
    return QString(m_pageOf).replace(QLatin1String("%1"), QString::number(CurrentPageNumber()))
        .replace(QLatin1String("%2"), QString::number(m_pageCount));
}

void ReportViewer::SetTexts(const QString& print, const QString& pageOf, const QStringList& pageTips)
{
    m_print->setText(print);
    // In a button's text '&' marks the shortcut key; a tooltip would show it as it is.
    m_print->setToolTip(QString(print).remove(u'&'));
    m_pageOf = pageOf;
    QToolButton* const pages[] = {m_first, m_previous, m_next, m_last};
    // Fewer than four tips leave the remaining buttons as they were, and extra ones are ignored.
    for (qsizetype i = 0; i < pageTips.size() && i < 4; ++i)
        pages[i]->setToolTip(pageTips[i]);
    updateControls();
}

// Brings the tool bar in line with the page, count and zoom; call it after changing any of them.
void ReportViewer::updateControls()
{
    m_pageLabel->setText(PageText());
    m_first->setEnabled(m_page > 0);
    m_previous->setEnabled(m_page > 0);
    m_next->setEnabled(m_page + 1 < m_pageCount);
    m_last->setEnabled(m_page + 1 < m_pageCount);
    m_print->setEnabled(m_pageCount > 0);
    m_zoomBox->setEditText(QString::number(m_zoom) + QLatin1Char('%'));
}

void ReportViewer::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_PageUp: ShowPreviousPage(); break;
    case Qt::Key_PageDown: ShowNextPage(); break;
    case Qt::Key_Home: ShowFirstPage(); break;
    case Qt::Key_End: ShowLastPage(); break;
    // Other keys go to the base class and return early, so they are not marked as accepted here.
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

void ReportViewer::wheelEvent(QWheelEvent* event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QWidget::wheelEvent(event);
        return;
    }
    // A usual wheel notch is 120 units, so a delta of 240 is two steps and takes 100% to 120%.
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0)
        Zoom(m_zoom + steps * WheelStep);
    event->accept();
}
