/*
 * Draws a list of tasks as pairs of labels, a bullet and a caption, where the pair at position i -
 * 1 belongs to task i. A change in the list starts a short timer, and DisplayTasks then updates
 * and lays out everything in one pass; showing the pane runs the same pass at once. A click
 * travels the other way, from the label's position back to the task. One pair is kept even for an
 * empty list, because the layout is measured from the first bullet.
 */
#include "controls/widgets/TasksSideBar.h"

#include "controls/widgets/Twips.h"
#include "controls/widgets/ZqFrameEx.h"
#include "controls/widgets/ZqLabel.h"

#include <QTimer>

namespace {

constexpr OleColor MenuColour = RGB(240, 255, 240);

QFont sideBarFont()
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(9.75);
    return f;
}

// Small triangles in place of the symbol font's "4" and "6".
const QString BulletRight = QStringLiteral("\u25B8");
const QString BulletDown = QStringLiteral("\u25BE");

} // namespace

TasksSideBar::TasksSideBar(QWidget* parent)
    : ZqControlBase(parent), m_frame(new ZqFrameEx(this)), m_timer(new QTimer(this))
{
    m_frame->setBorderStyle(bsNone);
    m_frame->setBackColor(RGB(40, 120, 40));
    m_frame->setBackColorTR(RGB(40, 120, 40));
    m_frame->setBackColorBL(RGB(48, 176, 48));
    m_frame->setBackColorBR(RGB(40, 160, 40));
    m_timer->setObjectName(QStringLiteral("tmrDisplayTasks"));
    m_timer->setSingleShot(true);
    m_timer->setInterval(15);
    connect(m_timer, &QTimer::timeout, this, &TasksSideBar::DisplayTasks);
    setFont(sideBarFont());
    // Made after setFont, because the pair takes the pane's font, and before any display pass,
    // which needs m_bullets[0].
    addLabelPair();
    attachTasks(new Tasks(this));
}

void TasksSideBar::attachTasks(Tasks* tasks)
{
    // The old collection is deleted only once control is back in the event loop, so code still
    // running on it can finish. Pointers taken earlier from tasks() or Item must not be kept
    // beyond that.
    if (m_tasks)
        m_tasks->deleteLater();
    m_tasks = tasks;
    connect(m_tasks, &Tasks::TasksChange, this, &TasksSideBar::tasksChanged);
}

void TasksSideBar::tasksChanged()
{
    // A hidden pane draws its tasks when it is shown.
    if (isVisible())
        m_timer->start();
}

void TasksSideBar::addLabelPair()
{
    auto* bullet = new ZqLabel(m_frame);
    bullet->hide();
    // In pixels the bullet is 17 wide and 19 high at (4, 8); the position is only provisional, as
    // DisplayTasks moves it.
    bullet->setGeometry(Twips::toPixelsX(60), Twips::toPixelsY(120), Twips::toPixelsX(255), Twips::toPixelsY(285));
    bullet->setAlignmentH(2);
    bullet->setCaption(BulletRight);
    QFont symbol(QStringLiteral("DejaVu Sans"), 12);
    bullet->setFont(symbol);
    bullet->setForeColor(MenuColour);

    auto* info = new ZqLabel(m_frame);
    info->hide();
    info->setGeometry(Twips::toPixelsX(360), Twips::toPixelsY(120), Twips::toPixelsX(2175), Twips::toPixelsY(240));
    info->setAlignmentV(vaTop);
    info->setWordWrap(true);
    info->setAutoSize(true);
    info->setCaption(QStringLiteral("Item"));
    info->setFont(font());
    info->setForeColor(MenuColour);
    info->setLinkHoverForeColor(MenuColour);
    info->setLinkClickForeColor(RGB(250, 255, 250));
    // The label itself is captured, not its position; infoClicked looks the position up at the
    // time of the click.
    connect(info, &ZqLabel::Click, this, [this, info] { infoClicked(info); });
    m_bullets.push_back(bullet);
    m_infos.push_back(info);
}

void TasksSideBar::removeLabelPair()
{
    // Both lists shrink together so that their positions keep matching. Callers must leave at
    // least one pair.
    delete m_bullets.back();
    delete m_infos.back();
    m_bullets.pop_back();
    m_infos.pop_back();
}

void TasksSideBar::DisplayTasks()
{
    const int M = 4;
    // One indent level is a bullet plus the margin, 17 + 4 = 21 pixels. A bullet at level 1 thus
    // starts at 4 + 21 = 25, exactly where a caption at level 0 starts.
    const int D = m_bullets[0]->width() + M;
    const int W = m_frame->contentsRect().width() - 8;
    int Y = 12, P = 0;
    for (int i = 1; i <= m_tasks->Count(); ++i) {
        Task* task = m_tasks->Item(i);
        if (size_t(i) > m_bullets.size())
            addLabelPair();
        ZqLabel* bullet = m_bullets[size_t(i - 1)];
        ZqLabel* info = m_infos[size_t(i - 1)];
        // Shown first: a hidden label hears of a new size only when it is
        // shown, and would keep the height measured at its old width.
        const bool visible = task->State() != tsNotVisible;
        bullet->setVisible(visible);
        info->setVisible(visible);
        // Text, colour and font are rewritten only for changed tasks, but positions are worked out
        // for all visible ones, as each depends on the heights above it. New tasks start as
        // changed, so a reused label loses its former look.
        if (task->isChanged()) {
            info->setCaption(task->Caption());
            bullet->setCaption(task->BulletType() == tbtDown ? BulletDown : BulletRight);
            // Starts from the label's present font, so a family or size given by setPaneFont
            // survives and only the weight changes.
            QFont f = info->font();
            switch (task->State()) {
            case tsMenuItem:
                info->setForeColor(MenuColour);
                info->setLinkHoverForeColor(RGB(245, 255, 245));
                info->setLinkClickForeColor(RGB(250, 255, 250));
                f.setBold(false);
                info->setFont(f);
                info->setStyle(lsHyperlink);
                break;
            case tsActiveItem:
                info->setForeColor(RGB(255, 255, 255));
                f.setBold(true);
                info->setFont(f);
                info->setStyle(lsNormal);
                break;
            case tsInactive:
                info->setForeColor(RGB(160, 192, 160));
                f.setBold(false);
                info->setFont(f);
                info->setStyle(lsNormal);
                break;
            default: break;
            }
            bullet->setForeColor(info->ForeColor());
            task->clearChanged();
        }
        if (visible) {
            // Extra space where an indented group ends; P is the level of the last visible task.
            // With captions 16 pixels high and levels 0, 1, 0, the tasks stand at 12, 40 and 80
            // instead of 12, 40 and 68.
            if (i > 1 && task->IndentLevel() == 0 && P > 0)
                Y += 12;
            const int X = M + D * task->IndentLevel();
            bullet->move(X, Y);
            const int L = M + X + bullet->width();
            info->setGeometry(L, Y, W - L, info->height());
            // The new width may wrap differently: size again before taking the height.
            info->AutoSizeControl();
            info->AutoSizeControl();
            Y += info->height() + 12;
            P = task->IndentLevel();
        }
    }
    while (m_bullets.size() > size_t(std::max(1, m_tasks->Count())))
        removeLabelPair();
    if (m_tasks->Count() == 0) {
        m_bullets[0]->hide();
        m_infos[0]->hide();
    }
}

void TasksSideBar::infoClicked(ZqLabel* label)
{
    const auto it = std::find(m_infos.begin(), m_infos.end(), label);
    const int k = int(it - m_infos.begin());
    // Until a pending pass has run there may be more labels than tasks; a click on such a leftover
    // label is dropped.
    if (k + 1 > m_tasks->Count())
        return;
    Task* task = m_tasks->Item(k + 1);
    if (task->State() == tsMenuItem)
        emit TaskClick(task);
}

void TasksSideBar::Clear()
{
    while (m_bullets.size() > 1)
        removeLabelPair();
    // The first pair is hidden instead of deleted, since DisplayTasks relies on it.
    m_bullets[0]->hide();
    m_infos[0]->hide();
}

void TasksSideBar::setPaneFont(const QFont& f)
{
    setFont(f);
    // Existing labels are set one by one; pairs added later take the pane's font in addLabelPair.
    for (ZqLabel* info : m_infos)
        info->setFont(f);
    propertyChanged("Font");
}

void TasksSideBar::resizeEvent(QResizeEvent*) { m_frame->setGeometry(0, 0, width(), height()); }

// Drawn before the pane's first paint; a pass still pending is this one.
void TasksSideBar::showEvent(QShowEvent*)
{
    m_timer->stop();
    DisplayTasks();
}

void TasksSideBar::ReadProperties(const QVariantMap& bag)
{
    setPaneFont(PropertyBag::read(bag, "Font", sideBarFont()).value<QFont>());
    attachTasks(new Tasks(this));
}

QVariantMap TasksSideBar::WriteProperties() const { return {{QStringLiteral("Font"), font()}}; }
