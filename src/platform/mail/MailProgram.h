#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QProcess;

// An outside mail program started with an argument list (never through a
// shell). Files it reads are handed to the run and removed only once the
// program has ended, however long the caller waited for it.
class MailProgram : public QObject {
    Q_OBJECT
public:
    // Starts the program; nullptr and *error when it cannot be started.
    // The run deletes itself after the program has ended.
    static MailProgram* start(const QString& program, const QStringList& arguments, QString* error);

    // Lets the caller's events run while waiting; true when the program ended.
    bool waitForExit(int milliseconds);
    bool hasEnded() const { return m_ended; }

    // A folder removed (with its content) when the program has ended.
    void removeWhenEnded(const QString& folder);

    // True when the program (a path, or a name looked up in PATH) can run.
    static bool exists(const QString& program);

    // Hands a file to the desktop's mail program without waiting for it.
    static bool startDetached(const QString& program, const QStringList& arguments, QString* error);

signals:
    void ended();

private:
    explicit MailProgram(QObject* parent = nullptr);
    void onEnded();

    QProcess* m_process = nullptr;
    QStringList m_folders;
    bool m_ended = false;
};
