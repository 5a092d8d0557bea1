/*
 * Sets up a print queue on the test server whose device is a file, and gives the tests ways to
 * follow a job and read what it printed. The constructor and destructor add and remove the queue
 * with the lpadmin program, while job states and attributes come from IPP requests through
 * libcups. A test prints to the queue, calls WaitForJob with the job's id and then reads the
 * output file through pdftotext or pdfinfo. Reading before the job has ended can find no file or
 * half of one.
 */
#include "CupsQueue.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>

#include <cups/cups.h>

#include <algorithm>
#include <stdexcept>

namespace ldxtest {

QString CupsQueue::Unavailable()
{
    // A variable that is set but empty counts as no server.
    if (qEnvironmentVariableIsEmpty("LDX_TEST_CUPS_SERVER"))
        return QStringLiteral("no CUPS test server: run the tests through ./run test");
    return {};
}

// A program that cannot start, runs longer than 60 seconds, crashes or exits with another code
// than 0 gives an empty string. So does a successful one that prints nothing; callers can't tell
// the two apart.
QString RunTool(const QString& Program, const QStringList& Arguments)
{
    QProcess p;
    p.start(Program, Arguments);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

namespace {

// Throws with the program's error text. When that happens in the constructor of CupsQueue the
// destructor does not run, so no removal of the queue is tried.
void lpadmin(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("lpadmin"), args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        throw std::runtime_error("lpadmin failed: " + p.readAllStandardError().toStdString());
}

} // namespace

CupsQueue::CupsQueue(const QString& Name, const QString& Ppd) : m_name(Name)
{
    // The server's folder has an "out" folder every job may write into.
    const QString server = qEnvironmentVariable("LDX_TEST_CUPS_SERVER");
    // Must be set before DeviceUri() is called below. With the server /a/b/sock and the name q the
    // output is /a/b/out/q.pdf.
    m_output = QFileInfo(server).absolutePath() + QStringLiteral("/out/") + Name + QStringLiteral(".pdf");
    // A file left by an earlier run would pass for this queue's output, also in tests that expect
    // no output.
    QFile::remove(m_output);
    // -E has to follow -p: there it enables the queue and lets it accept jobs, while before -p it
    // asks for an encrypted connection.
    lpadmin({QStringLiteral("-p"), Name, QStringLiteral("-E"), QStringLiteral("-v"), DeviceUri(),
             QStringLiteral("-P"), QStringLiteral(LDX_TEST_PRINTING_FIXTURES "/") + Ppd});
}

CupsQueue::~CupsQueue()
{
    // Not the helper above, since that one throws and an exception leaving a destructor ends the
    // program. A failed removal is ignored.
    QProcess::execute(QStringLiteral("lpadmin"), {QStringLiteral("-x"), m_name});
    QFile::remove(m_output);
}

void CupsQueue::Reject(const QString& Reason)
{
    QProcess p;
    p.start(QStringLiteral("cupsreject"), {QStringLiteral("-r"), Reason, m_name});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        throw std::runtime_error("cupsreject failed");
}

namespace {

// Starts a request with the attributes the subscription calls share. cupsDoRequest frees the
// request it is given, so callers delete just the response.
ipp_t* request(ipp_op_t op)
{
    ipp_t* r = ippNewRequest(op);
    ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, "ipp://localhost/");
    ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    return r;
}

} // namespace

// The job's events are pulled from the server, which holds each request
// until an event arrives (notify-wait): no polling. The subscription is made
// before the state is read, so no event between the two is lost.
QList<int> CupsQueue::Jobs() const
{
    cups_job_t* jobs = nullptr;
    // The 0 asks for the jobs of all users, not just one's own. On failure the count is not
    // positive and the list stays empty.
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, m_name.toUtf8().constData(), 0, CUPS_WHICHJOBS_ALL);
    QList<int> ids;
    for (int i = 0; i < n; ++i)
        ids.append(jobs[i].id);
    cupsFreeJobs(n, jobs);
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Subscribes to the job's state changes, then alternates between reading the state and waiting for
// the next event. A stopped, canceled or aborted job ends the wait as well, with false.
bool CupsQueue::WaitForJob(int JobId, int TimeoutMs) const
{
    QDeadlineTimer deadline(TimeoutMs);
    ipp_t* subscribe = request(IPP_OP_CREATE_JOB_SUBSCRIPTIONS);
    ippAddInteger(subscribe, IPP_TAG_SUBSCRIPTION, IPP_TAG_INTEGER, "notify-job-id", JobId);
    ippAddString(subscribe, IPP_TAG_SUBSCRIPTION, IPP_TAG_KEYWORD, "notify-pull-method", nullptr, "ippget");
    ippAddString(subscribe, IPP_TAG_SUBSCRIPTION, IPP_TAG_KEYWORD, "notify-events", nullptr, "job-state-changed");
    // 0 stands for no subscription. The loop then reads the state once and returns, as there are
    // no events to wait for.
    int subscription = 0;
    if (ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, subscribe, "/")) {
        if (ipp_attribute_t* a = ippFindAttribute(response, "notify-subscription-id", IPP_TAG_INTEGER))
            subscription = ippGetInteger(a, 0);
        ippDelete(response);
    }
    // The lowest event number still wanted. After events 1 and 2 it becomes 3, so the next request
    // waits for something new and does not return at once with events already seen.
    int sequence = 1;
    for (;;) {
        // If the attributes can't be read this is 0, below every job state, and the loop goes on
        // until the deadline.
        const int s = JobAttributes(JobId).value(QStringLiteral("job-state")).toInt();
        // The IPP states from stopped upwards are 6 stopped, 7 canceled, 8 aborted and 9
        // completed; pending, held and processing lie below.
        if (s >= IPP_JSTATE_STOPPED || subscription == 0 || deadline.hasExpired()) {
            if (subscription) {
                // Ends the subscription on the server, which would otherwise keep it after the
                // wait is over.
                ipp_t* cancel = request(IPP_OP_CANCEL_SUBSCRIPTION);
                ippAddInteger(cancel, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-subscription-id", subscription);
                ippDelete(cupsDoRequest(CUPS_HTTP_DEFAULT, cancel, "/"));
            }
            return s == IPP_JSTATE_COMPLETED;
        }
        ipp_t* get = request(IPP_OP_GET_NOTIFICATIONS);
        ippAddInteger(get, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-subscription-ids", subscription);
        ippAddInteger(get, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-sequence-numbers", sequence);
        ippAddBoolean(get, IPP_TAG_OPERATION, "notify-wait", 1);
        if (ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, get, "/")) {
            for (ipp_attribute_t* a = ippFindAttribute(response, "notify-sequence-number", IPP_TAG_INTEGER); a;
                 a = ippFindNextAttribute(response, "notify-sequence-number", IPP_TAG_INTEGER))
                sequence = std::max(sequence, ippGetInteger(a, 0) + 1);
            ippDelete(response);
        }
    }
}

// Returns an empty map when the server gives no response. The state is stored as a number, 9 and
// not "completed", because WaitForJob converts it with toInt.
QMap<QString, QString> CupsQueue::JobAttributes(int JobId) const
{
    QMap<QString, QString> map;
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, "ipp://localhost/");
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", JobId);
    // As the job's owner: the server hides private values such as job-name from others.
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "all");
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/jobs/");
    if (!response)
        return map;
    for (ipp_attribute_t* a = ippFirstAttribute(response); a; a = ippNextAttribute(response)) {
        // Attributes without a name are the separators between groups.
        if (!ippGetName(a))
            continue;
        // Longer values are cut to fit the buffer.
        char buffer[2048];
        ippAttributeString(a, buffer, sizeof buffer);
        map.insert(QString::fromUtf8(ippGetName(a)), QString::fromUtf8(buffer));
    }
    // job-state as its number.
    if (ipp_attribute_t* s = ippFindAttribute(response, "job-state", IPP_TAG_ENUM))
        map.insert(QStringLiteral("job-state"), QString::number(ippGetInteger(s, 0)));
    ippDelete(response);
    return map;
}

QString CupsQueue::OutputText() const
{
    return RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), m_output, QStringLiteral("-")});
}

// Returns -1 when pdfinfo fails or prints no page count, so a missing file differs from any real
// count.
int CupsQueue::OutputPages() const
{
    const QString info = RunTool(QStringLiteral("pdfinfo"), {m_output});
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Keeps order and repeats, which is how the tests tell collated from uncollated copies: "Page 1
// Page 1 Page 2" gives 1, 1, 2.
QList<int> PageNumbers(const QString& Text)
{
    QList<int> pages;
    auto it = QRegularExpression(QStringLiteral("Page (\\d+)")).globalMatch(Text);
    while (it.hasNext())
        pages.append(it.next().captured(1).toInt());
    return pages;
}

void WriteNumberedPdf(const QString& Path, int PageCount)
{
    QPdfWriter writer(Path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // At 72 dots per inch one unit is one point, so the text below starts one inch right of the
    // painter's origin and two inches down. Set before the painter begins, which takes its scale
    // from the writer.
    writer.setResolution(72);
    QPainter painter(&writer);
    QFont font = painter.font();
    font.setPointSize(24);
    painter.setFont(font);
    for (int n = 1; n <= PageCount; ++n) {
        // The writer starts with a page of its own; a call before the first text would leave that
        // page blank.
        if (n > 1)
            writer.newPage();
        painter.drawText(QPointF(72, 144), QStringLiteral("Page %1").arg(n));
    }
}

} // namespace ldxtest
