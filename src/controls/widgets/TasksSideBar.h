#pragma once

#include "controls/widgets/Tasks.h"
#include "controls/widgets/ZqControlBase.h"

class QTimer;
class ZqFrameEx;
class ZqLabel;

// The task pane at the left edge of document windows: indented, bulleted
// link labels for the window's steps and commands, drawn in one deferred
// display pass shortly after the host's changes while the pane is shown,
// and when it is shown for the changes made while it was hidden.
class TasksSideBar : public ZqControlBase {
    Q_OBJECT
public:
    explicit TasksSideBar(QWidget* parent = nullptr);

    Tasks* tasks() const { return m_tasks; }
    void Clear();
    // Gives the pane and every info label the font.
    void setPaneFont(const QFont& f);

    ZqFrameEx* zqfrax() const { return m_frame; }
    int labelPairs() const { return int(m_bullets.size()); }
    ZqLabel* zqlblBullet(int i) const { return m_bullets[size_t(i)]; }
    ZqLabel* zqlblInfo(int i) const { return m_infos[size_t(i)]; }

    void ReadProperties(const QVariantMap& bag) override;
    QVariantMap WriteProperties() const override;

signals:
    void TaskClick(Task* task);

protected:
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    void DisplayTasks();
    void tasksChanged();
    void addLabelPair();
    void removeLabelPair();
    void infoClicked(ZqLabel* label);
    void attachTasks(Tasks* tasks);

    ZqFrameEx* m_frame;
    Tasks* m_tasks = nullptr;
    QTimer* m_timer;
    std::vector<ZqLabel*> m_bullets, m_infos;
};
