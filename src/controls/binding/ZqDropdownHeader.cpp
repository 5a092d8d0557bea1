/*
 * Holds the strip's text, captions and sorted index as plain state and builds widgets from it
 * late: the two labels in the first showEvent, the menu in the first menu() call. After that
 * SetColumns and setSortedColIndex update whatever already exists. A press on either label reaches
 * labelClicked through the event filter, and a chosen menu item goes out as ColumnChosen; the
 * sorted index itself changes only through setSortedColIndex.
 */
#include "controls/binding/ZqDropdownHeader.h"

#include "services/clsLanguage.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>

ZqDropdownHeader::ZqDropdownHeader(QWidget* parent) : QWidget(parent)
{
    m_prefix = u' ' + GetLanguageString(QStringLiteral("zqdd0001"), QStringLiteral("Sorted By"), tsColon) + u' ';
    m_labelText = QStringLiteral("ZqDropdown Header");
    setFixedHeight(16); // 240 twips
}

void ZqDropdownHeader::buildLabels()
{
    if (m_label)
        return;
    m_label = new QLabel(m_labelText, this);
    m_arrow = new QLabel(QString(QChar(0x25BE)), this);
    const QPalette pal = palette();
    for (QLabel* l : {m_label, m_arrow}) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, pal.color(QPalette::Light));
        l->setPalette(p);
        l->installEventFilter(this);
        // The strip is already visible when showEvent runs, and Qt leaves children added to a
        // visible widget hidden until they are shown.
        l->show();
    }
    m_arrow->adjustSize();
    // At the fixed height of 16 the label covers y 1 to 14, which leaves the edge lines paintEvent
    // draws at 0 and 15 uncovered.
    m_label->setGeometry(0, 1, width() - 1, height() - 2);
    placeArrow();
}

QMenu* ZqDropdownHeader::menu() const
{
    if (!m_menu) {
        auto* self = const_cast<ZqDropdownHeader*>(this);
        m_menu = new QMenu(QStringLiteral("Column List"), self);
        connect(m_menu, &QMenu::triggered, self, [self](QAction* a) {
            self->m_menuVisible = false;
            emit self->ColumnChosen(self->m_menu->actions().indexOf(a));
        });
        for (qsizetype j = 0; j < m_captions.size(); ++j) {
            QAction* a = m_menu->addAction(m_captions[j]);
            a->setCheckable(true);
            a->setChecked(j == m_sorted);
        }
    }
    return m_menu;
}

void ZqDropdownHeader::SetColumns(const QStringList& captions)
{
    m_captions = captions;
    if (m_menu) {
        QList<QAction*> items = m_menu->actions();
        // The copied list keeps its old size, so it still tells reused actions from new ones: 5
        // captions down to 3 deletes items 3 and 4, while 2 up to 4 renames items 0 and 1 and adds
        // two.
        for (qsizetype i = captions.size(); i < items.size(); ++i)
            delete items[i];
        for (qsizetype j = 0; j < captions.size(); ++j) {
            QAction* a = j < items.size() ? items[j] : m_menu->addAction(QString());
            a->setCheckable(true);
            a->setText(captions[j]);
        }
    }
    // The index is unchanged but the caption behind it may not be, so the label text and check
    // mark are renewed.
    setSortedColIndex(m_sorted);
}

void ZqDropdownHeader::setSortedColIndex(int n)
{
    if (m_menu) {
        const QList<QAction*> items = m_menu->actions();
        if (m_sorted >= 0 && m_sorted < items.size())
            items[m_sorted]->setChecked(false);
        if (n >= 0 && n < items.size())
            items[n]->setChecked(true);
    }
    m_sorted = n;
    // An index outside the captions, such as -1, is stored and unchecks the old item, but the
    // label keeps its last caption.
    if (n >= 0 && n < m_captions.size()) {
        m_labelText = m_prefix + m_captions[n];
        if (m_label)
            m_label->setText(m_labelText);
    }
    placeArrow();
}

void ZqDropdownHeader::labelClicked()
{
    if (m_menuVisible) {
        m_menuVisible = false;
        return;
    }
    m_menuVisible = true;
    const int x = fontMetrics().horizontalAdvance(m_prefix);
    menu()->popup(mapToGlobal(QPoint(x, 2)));
}

bool ZqDropdownHeader::eventFilter(QObject* watched, QEvent* event)
{
    // Qt delivers the second press of a quick pair as a double click; without that type it would
    // not count as a click.
    if ((watched == m_label || watched == m_arrow) &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
        labelClicked();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ZqDropdownHeader::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette& pal = palette();
    p.fillRect(rect(), pal.color(QPalette::Dark));
    p.setPen(pal.color(QPalette::Light));
    p.drawLine(0, 0, width(), 0);
    p.drawLine(0, 0, 0, height());
    p.setPen(pal.color(QPalette::Shadow));
    p.drawLine(1, height() - 1, width(), height() - 1);
}

void ZqDropdownHeader::resizeEvent(QResizeEvent*)
{
    // A resize can arrive before the first show, when there are no labels yet.
    if (!m_label)
        return;
    m_label->setGeometry(0, 1, width() - 1, height() - 2);
    placeArrow();
}

void ZqDropdownHeader::showEvent(QShowEvent* event)
{
    buildLabels();
    QWidget::showEvent(event);
}

void ZqDropdownHeader::placeArrow()
{
    if (!m_label)
        return;
    // The caption is measured again only when it or the font changed.
    if (m_measuredText != m_label->text() || m_measuredFont != font()) {
        m_measuredText = m_label->text();
        m_measuredFont = font();
        m_measuredWidth = fontMetrics().horizontalAdvance(m_measuredText);
    }
    m_arrow->move(m_measuredWidth + 4, (height() - m_arrow->height()) / 2);
}
