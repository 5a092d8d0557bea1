#include "platform/mail/MailProgram.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

namespace {

QString resolve(const QString& program)
{
    if (program.contains(QLatin1Char('/')))
        return program;
    return QStandardPaths::findExecutable(program);
}

} // namespace

MailProgram::MailProgram(QObject* parent) : QObject(parent), m_process(new QProcess(this)) {}

MailProgram* MailProgram::start(const QString& program, const QStringList& arguments, QString* error)
{
    const QString path = resolve(program);
    auto* run = new MailProgram;
    run->m_process->setProgram(path.isEmpty() ? program : path);
    run->m_process->setArguments(arguments);
    run->m_process->setStandardInputFile(QProcess::nullDevice());
    run->m_process->setStandardOutputFile(QProcess::nullDevice());
    run->m_process->setStandardErrorFile(QProcess::nullDevice());
    connect(run->m_process, &QProcess::finished, run, &MailProgram::onEnded);
    run->m_process->start();
    if (!run->m_process->waitForStarted(10000)) {
        if (error)
            *error = QStringLiteral("The program \"%1\" could not be started: %2")
                         .arg(program, run->m_process->errorString());
        delete run;
        return nullptr;
    }
    return run;
}

bool MailProgram::waitForExit(int milliseconds)
{
    if (!m_ended && milliseconds > 0) {
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        connect(this, &MailProgram::ended, &loop, &QEventLoop::quit);
        timer.start(milliseconds);
        loop.exec();
    }
    return m_ended;
}

void MailProgram::removeWhenEnded(const QString& folder)
{
    if (m_ended)
        QDir(folder).removeRecursively();
    else
        m_folders << folder;
}

void MailProgram::onEnded()
{
    m_ended = true;
    for (const QString& f : std::as_const(m_folders))
        QDir(f).removeRecursively();
    m_folders.clear();
    emit ended();
    deleteLater();
}

bool MailProgram::exists(const QString& program)
{
    const QString path = resolve(program);
    return !path.isEmpty() && QFileInfo(path).isExecutable();
}

bool MailProgram::startDetached(const QString& program, const QStringList& arguments, QString* error)
{
    const QString path = resolve(program);
    if (path.isEmpty() || !QProcess::startDetached(path, arguments)) {
        if (error)
            *error = QStringLiteral("The mail program \"%1\" could not be started.").arg(program);
        return false;
    }
    return true;
}
