/*
 * Keeps an ordered list of tasks and announces additions, edits and clearing through the single
 * signal TasksChange. The setters of a task store the value and end in touch, which marks the task
 * as changed and lets its owner emit. The mark stays set until a listener that has drawn the task
 * clears it.
 */
#include "controls/widgets/Tasks.h"

#include "platform/base/LdxError.h"

void Task::touch()
{
    // Set before the signal, so that a directly connected listener already finds the task marked.
    m_changed = true;
    if (m_owner)
        emit m_owner->TasksChange(tcrTaskChanged, this);
}

void Task::setCaption(const QString& v)
{
    m_caption = v;
    touch();
}

void Task::setIndentLevel(int v)
{
    m_indent = v;
    touch();
}

void Task::setBulletType(int v)
{
    m_bullet = v;
    touch();
}

void Task::setState(int v)
{
    m_state = v;
    touch();
}

Tasks::Tasks(QObject* parent) : QObject(parent) {}

Tasks::~Tasks()
{
    for (auto& t : m_items)
        t->m_owner = nullptr;
}

void Tasks::Clear()
{
    // Emptied before the signal: listeners see Count() 0 and get a null task, since the old ones
    // are gone.
    m_items.clear();
    emit TasksChange(tcrTaskRemoved, nullptr);
}

void Tasks::Add(const QString& Key, const QString& Caption, int IndentLevel, int BulletType, int State)
{
    for (const auto& t : m_items)
        if (t->m_key.compare(Key, Qt::CaseInsensitive) == 0)
            throw LdxError(457, QStringLiteral("Tasks.Add"),
                           QStringLiteral("This key is already associated with an element of this collection"));
    auto task = std::unique_ptr<Task>(new Task);
    // Counted before the push, so the first task gets 1, the position Item(int) takes.
    task->m_index = Count() + 1;
    task->m_key = Key;
    task->m_caption = Caption;
    task->m_indent = IndentLevel;
    task->m_bullet = BulletType;
    task->m_state = State;
    task->m_owner = this;
    Task* added = task.get();
    m_items.push_back(std::move(task));
    emit TasksChange(tcrTaskAdded, added);
}

Task* Tasks::Item(int Index) const
{
    if (Index < 1 || Index > Count())
        throw LdxError(LdxError::InvalidArgument, QStringLiteral("Tasks.Item"),
                       QStringLiteral("Invalid procedure call or argument"));
    return m_items[size_t(Index - 1)].get();
}

Task* Tasks::Item(const QString& Key) const
{
    for (const auto& t : m_items)
        if (t->m_key.compare(Key, Qt::CaseInsensitive) == 0)
            return t.get();
    throw LdxError(LdxError::InvalidArgument, QStringLiteral("Tasks.Item"),
                   QStringLiteral("Invalid procedure call or argument"));
}
