#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class Tasks;

enum TaskStates { tsNotVisible = 0, tsMenuItem = 1, tsActiveItem = 2, tsInactive = 3 };
enum TaskBulletTypes { tbtRight = 0, tbtDown = 1 };
enum TaskChangeReasons { tcrTaskAdded = 0, tcrTaskChanged = 1, tcrTaskRemoved = 2 };

// One step or command of the task side bar; created only by Tasks::Add.
class Task {
public:
    int Index() const { return m_index; }
    QString Key() const { return m_key; }
    QString Caption() const { return m_caption; }
    void setCaption(const QString& v);
    int IndentLevel() const { return m_indent; }
    void setIndentLevel(int v);
    int BulletType() const { return m_bullet; }
    void setBulletType(int v);
    int State() const { return m_state; }
    void setState(int v);

    bool isChanged() const { return m_changed; }
    void clearChanged() { m_changed = false; }

private:
    friend class Tasks;
    Task() = default;
    void touch();

    int m_index = 0;
    QString m_key, m_caption;
    int m_indent = 0, m_bullet = tbtRight, m_state = tsMenuItem;
    Tasks* m_owner = nullptr;
    bool m_changed = true;
};

// The ordered keyed collection of a side bar's tasks. Clear destroys the
// tasks: pointers from Item are valid until then.
class Tasks : public QObject {
    Q_OBJECT
public:
    explicit Tasks(QObject* parent = nullptr);
    ~Tasks() override;

    void Clear();
    int Count() const { return int(m_items.size()); }
    // Raises the collection's duplicate-key error (457) for a key already held.
    void Add(const QString& Key, const QString& Caption, int IndentLevel = 0, int BulletType = tbtRight,
             int State = tsMenuItem);
    // 1-based position or key; raises 5 when there is no such task.
    Task* Item(int Index) const;
    Task* Item(const QString& Key) const;
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

signals:
    void TasksChange(int Reason, Task* task);

private:
    friend class Task;
    std::vector<std::unique_ptr<Task>> m_items;
};
