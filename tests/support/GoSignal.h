#pragma once

// A named pipe that a test's helper script waits on (`read go < path`) until
// the test lets it go: the script blocks in the read, nothing polls.

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ldxtest {

class GoSignal {
public:
    explicit GoSignal(const QString& path) : m_path(path) { m_made = ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }
    ~GoSignal()
    {
        if (m_made && !m_released)
            release(); // a script left waiting ends with the test
        if (m_fd >= 0)
            ::close(m_fd);
    }
    GoSignal(const GoSignal&) = delete;
    GoSignal& operator=(const GoSignal&) = delete;

    bool made() const { return m_made; }
    const QString& path() const { return m_path; }

    // Writes the line the script reads. The pipe is opened for reading and
    // writing (on Linux that does not wait for a reader) and stays open, so
    // that a script that opens it later still finds the line.
    bool release()
    {
        if (m_fd < 0)
            m_fd = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_CLOEXEC);
        m_released = true;
        return m_fd >= 0 && ::write(m_fd, "go\n", 3) == 3;
    }

private:
    QString m_path;
    bool m_made = false;
    bool m_released = false;
    int m_fd = -1;
};

} // namespace ldxtest
