#pragma once

// A named pipe between a test and a helper script, one direction each: the
// script waits in a read of a line the test sends (`read go < path`), or
// sends one (`echo done > path`) that the test waits for. The test holds
// the pipe open for reading and writing (on Linux that waits for no one),
// so neither side's open blocks and nothing polls.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QString>

#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ldxtest {

class ScriptPipe {
public:
    explicit ScriptPipe(const QString& path) : m_path(path)
    {
        if (::mkfifo(QFile::encodeName(path).constData(), 0600) == 0)
            m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    }
    ~ScriptPipe()
    {
        if (m_fd >= 0 && !m_sent)
            send(); // a script left waiting ends with the test
        if (m_fd >= 0)
            ::close(m_fd);
    }
    ScriptPipe(const ScriptPipe&) = delete;
    ScriptPipe& operator=(const ScriptPipe&) = delete;

    bool made() const { return m_fd >= 0; }
    const QString& path() const { return m_path; }

    // The line a script reads; it stays in the pipe for a script that opens
    // it later.
    bool send()
    {
        m_sent = true;
        return m_fd >= 0 && ::write(m_fd, "go\n", 3) == 3;
    }

    // Until the script has sent `line` (the lines before it are passed
    // over); false when it has not within limitMs.
    bool waitForLine(const QByteArray& line, int limitMs = 60000)
    {
        const QDeadlineTimer deadline(limitMs);
        for (;;) {
            for (qsizetype end; (end = m_read.indexOf('\n')) >= 0;) {
                const QByteArray got = m_read.left(end).trimmed();
                m_read.remove(0, end + 1);
                if (got == line)
                    return true;
            }
            if (m_fd < 0)
                return false;
            pollfd in{m_fd, POLLIN, 0};
            const int ready = ::poll(&in, 1, int(deadline.remainingTime()));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0)
                return false;
            char bytes[512];
            const ssize_t n = ::read(m_fd, bytes, sizeof bytes);
            if (n > 0)
                m_read.append(bytes, n);
        }
    }

private:
    QString m_path;
    int m_fd = -1;
    bool m_sent = false;
    QByteArray m_read;
};

} // namespace ldxtest
