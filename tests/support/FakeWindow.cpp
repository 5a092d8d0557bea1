/*
 * Records what happens to a window in place of doing any work. Load writes to a log shared by all
 * windows of one registration, so a test can read it even after they are gone, while PopupHidden
 * writes to the window itself.
 */
#include "FakeWindow.h"

#include "shell/modForms.h"
#include "shell/modPopups.h"

namespace ldxtest {

FakeWindow::FakeWindow(const QString& formName, std::shared_ptr<Log> log)
    : m_log(log ? std::move(log) : std::make_shared<Log>())
{
    if (!formName.isEmpty())
        setObjectName(formName);
}

bool FakeWindow::Load(const QVariant& a, const QVariant& b, const QVariant& c)
{
    QVariantList args;
    // Unset arguments are skipped wherever they stand, so positions are not kept.
    for (const QVariant& v : {a, b, c})
        if (v.isValid())
            args << v;
    m_log->loads.push_back(args);
    return m_log->loadAnswer;
}

void FakeWindow::PopupHidden(const QVariant& Id)
{
    hidden << Id;
    // A text id is logged as its number: "000017" gives PopupHidden(17).
    calls << QStringLiteral("PopupHidden(%1)").arg(Id.toInt());
    if (onHidden)
        onHidden(Id);
}

void FakeWindow::closeWith(const QVariant& id)
{
    hide();
    modPopups::PopupClosed(this, id);
}

std::vector<int> FakeWindow::ids() const
{
    std::vector<int> out;
    for (const QVariant& v : hidden)
        out.push_back(v.toInt());
    return out;
}

std::vector<QString> FakeWindow::texts() const
{
    std::vector<QString> out;
    for (const QVariant& v : hidden)
        out.push_back(v.toString());
    return out;
}

std::shared_ptr<FakeWindow::Log> RegisterFakeWindow(const QString& formName, std::shared_ptr<FakeWindow::Log> log)
{
    if (!log)
        log = std::make_shared<FakeWindow::Log>();
    // The factory keeps its own share of the log.
    modForms::RegisterForm(formName, [formName, log] {
        auto* w = new FakeWindow(formName, log);
        log->made.push_back(w);
        return static_cast<QWidget*>(w);
    });
    return log;
}

} // namespace ldxtest
