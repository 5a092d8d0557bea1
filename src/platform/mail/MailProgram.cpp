/*
 * Runs outside mail programs in two ways. start() gives back an object that watches its process:
 * when the process finishes, onEnded() removes the folders handed over, emits ended() and
 * schedules the object's own deletion, while waitForExit() sits in a nested event loop until that
 * signal or its timeout. startDetached() creates no such object and leaves a process that is
 * merely reaped. Once the end was signalled, a caller must not keep the pointer across a return to
 * its event loop.
 */
#include "platform/mail/MailProgram.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <thread>
#include <vector>

extern char** environ;

namespace {

QString resolve(const QString& program)
{
    // A path is taken as given, unchecked, which is why exists() also tests the file; a bare name
    // that is not found gives an empty string.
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
    // An unresolved name is still passed on, so that QProcess fails by itself and supplies the
    // error text.
    run->m_process->setProgram(path.isEmpty() ? program : path);
    run->m_process->setArguments(arguments);
    run->m_process->setStandardInputFile(QProcess::nullDevice());
    run->m_process->setStandardOutputFile(QProcess::nullDevice());
    run->m_process->setStandardErrorFile(QProcess::nullDevice());
    // Connected before the start, so that even a very short run is noticed.
    connect(run->m_process, &QProcess::finished, run, &MailProgram::onEnded);
    run->m_process->start();
    // finished() is not emitted for a program that never started, so onEnded() cannot clean up and
    // the object is deleted here.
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
    // onEnded() has already emptied the list by then, so a folder handed over late is removed at
    // once.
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
    // Deferred, because this runs inside a signal of m_process, which is a child of this object.
    deleteLater();
}

bool MailProgram::exists(const QString& program)
{
    const QString path = resolve(program);
    return !path.isEmpty() && QFileInfo(path).isExecutable();
}

// Spawned rather than forked: a fork copies the page tables of the whole
// (large) process, a spawn does not. The child gets a session of its own, and
// a waiting thread reaps it whenever it ends.
bool MailProgram::startDetached(const QString& program, const QStringList& arguments, QString* error)
{
    const QString path = resolve(program);
    const auto fail = [&] {
        if (error)
            *error = QStringLiteral("The mail program \"%1\" could not be started.").arg(program);
        return false;
    };
    if (path.isEmpty())
        return fail();
    // words owns the bytes and argv only points into them, so words is completed first and has to
    // outlive the spawn.
    std::vector<QByteArray> words{QFile::encodeName(path)};
    for (const QString& a : arguments)
        words.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    // A child inherits blocked and ignored signals; the empty mask and the default actions keep
    // this process's choices from reaching the mail program.
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv.front(), nullptr, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    if (rc != 0)
        return fail();
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}
