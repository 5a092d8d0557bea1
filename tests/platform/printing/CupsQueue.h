#pragma once

// A print queue of its own on the run's private CUPS server (./run test
// starts it and exports LDX_TEST_CUPS_SERVER): output into a file, removed
// with the fixture.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

namespace ldxtest {

class CupsQueue {
public:
    // Empty when the run has a CUPS test server, else the reason to skip.
    static QString Unavailable();

    // Ppd: a file of tests/fixtures/printing ("ldx-test.ppd", "ldx-test-notrays.ppd").
    explicit CupsQueue(const QString& Name, const QString& Ppd = QStringLiteral("ldx-test.ppd"));
    ~CupsQueue();
    CupsQueue(const CupsQueue&) = delete;
    CupsQueue& operator=(const CupsQueue&) = delete;

    const QString& Name() const { return m_name; }
    const QString& OutputPath() const { return m_output; }
    QString DeviceUri() const { return QStringLiteral("file://") + m_output; }

    // The queue stops accepting jobs (with Reason as its message).
    void Reject(const QString& Reason);

    // The ids of the queue's jobs in every state, in ascending order.
    QList<int> Jobs() const;
    // Waits (bounded) until the job has ended; true when it completed.
    bool WaitForJob(int JobId, int TimeoutMs = 30000) const;
    // The job's attributes as text (multi-valued joined with ",").
    QMap<QString, QString> JobAttributes(int JobId) const;
    // pdftotext and pdfinfo of the output file.
    QString OutputText() const;
    int OutputPages() const;

private:
    QString m_name;
    QString m_output;
};

// The numbers of the "Page n" lines of a text, in order.
QList<int> PageNumbers(const QString& Text);

// Runs a program and returns its standard output (empty on failure).
QString RunTool(const QString& Program, const QStringList& Arguments);

// A PDF of PageCount A4 pages, page n showing "Page n".
void WriteNumberedPdf(const QString& Path, int PageCount);

} // namespace ldxtest

// Skips the test without the run's CUPS test server.
#define SKIP_WITHOUT_CUPS()                                                                        \
    if (const QString why = ldxtest::CupsQueue::Unavailable(); !why.isEmpty())                     \
    GTEST_SKIP() << why.toStdString()
