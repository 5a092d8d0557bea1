/*
 * Sends mail over one libcurl handle that lives from connect() to close(); a handle that exists is
 * what counts as connected. connect() checks the settings and then logs in with a harmless
 * command. Each send() goes through prepare(), which sets all common options anew, adds sender,
 * recipients and message, and lets libcurl pull the bytes through read(). finish() turns the
 * result of either request into the error text. A failed send keeps the handle, a failed connect
 * drops it.
 */
#include "platform/mail/SmtpClient.h"

#include "platform/mail/MimeWriter.h"

#include <QRegularExpression>
#include <QUrl>

#include <curl/curl.h>

#include <cstring>
#include <mutex>

namespace {

// The server name in ASCII form, empty when it is no host name or address.
QByteArray aceHost(const QString& name)
{
    const QString h = name.trimmed();
    QByteArray ace = QUrl::toAce(h);
    // toAce() gives nothing for names it does not accept, so the text itself is tried. The pattern
    // then decides: slashes, blanks and "@" are refused, as url() puts the result straight into a
    // URL.
    if (ace.isEmpty())
        ace = h.toLatin1();
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z0-9._:-]+$"));
    return valid.match(QString::fromLatin1(ace)).hasMatch() ? ace : QByteArray();
}

} // namespace

struct SmtpClient::Impl {
    CURL* curl = nullptr;
    SmtpSettings settings;
    QString error;
    QString lastRefusal; // last 4xx/5xx answer of the server
    char errorBuffer[CURL_ERROR_SIZE] = {};
    // Holds the message while libcurl reads it; uploaded is the number of bytes already handed
    // over and never exceeds its size.
    QByteArray upload;
    qsizetype uploaded = 0;

    static int debug(CURL*, curl_infotype type, char* data, size_t size, void* self)
    {
        // Only the server's answers are kept: what we send may hold the login.
        if (type == CURLINFO_HEADER_IN && size > 0 && (data[0] == '4' || data[0] == '5'))
            static_cast<Impl*>(self)->lastRefusal = QString::fromUtf8(data, qsizetype(size)).trimmed();
        return 0;
    }
    // Reporting fewer bytes than were offered would make libcurl abort the transfer.
    static size_t discard(char*, size_t size, size_t n, void*) { return size * n; }
    // Returning 0 ends the upload. A message of 40000 bytes read through a 16384-byte buffer goes
    // out as 16384, 16384 and 7232 bytes.
    static size_t read(char* buffer, size_t size, size_t n, void* self)
    {
        auto* d = static_cast<Impl*>(self);
        const size_t len = qMin<size_t>(size * n, size_t(d->upload.size() - d->uploaded));
        std::memcpy(buffer, d->upload.constData() + d->uploaded, len);
        d->uploaded += qsizetype(len);
        return len;
    }

    QByteArray url() const
    {
        const bool implicit = settings.security == SmtpSettings::Security::Implicit;
        // Port 0 becomes 465 with implicit TLS and 25 otherwise; a set port such as 587 is kept.
        const int port = settings.port > 0 ? settings.port : (implicit ? 465 : 25);
        QByteArray host = aceHost(settings.host);
        // A colon means an IPv6 address, which needs brackets to keep it apart from the port: ::1
        // becomes [::1]:25.
        if (host.contains(':'))
            host = '[' + host + ']';
        return (implicit ? "smtps://" : "smtp://") + host + ':' + QByteArray::number(port);
    }

    // Options of every request; the handle keeps its connection across them.
    void prepare()
    {
        // Clears the options, including those of the previous request, but leaves the open
        // connection alone. Options for a single request must therefore be set after prepare().
        curl_easy_reset(curl);
        errorBuffer[0] = 0;
        lastRefusal.clear();
        const QByteArray u = url();
        // libcurl copies string options, so the local and temporary byte arrays used here may go
        // away afterwards.
        curl_easy_setopt(curl, CURLOPT_URL, u.constData());
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
        // Raised to at least 1, because 0 would mean libcurl's own default here and no stall limit
        // below.
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(qMax(1, settings.timeoutSeconds)));
        // A stalled server ends the transfer; a slow large upload does not.
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(qMax(1, settings.timeoutSeconds)));
        // Without verbose mode libcurl does not call the debug function, and lastRefusal would
        // stay empty.
        curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
        curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, &Impl::debug);
        curl_easy_setopt(curl, CURLOPT_DEBUGDATA, this);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Impl::discard);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        // With this level the request fails when the server offers no STARTTLS, instead of going
        // on unencrypted.
        if (settings.security == SmtpSettings::Security::StartTls)
            curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
        if (!settings.caFile.isEmpty())
            curl_easy_setopt(curl, CURLOPT_CAINFO, settings.caFile.toLocal8Bit().constData());
        if (!settings.user.isEmpty()) {
            curl_easy_setopt(curl, CURLOPT_USERNAME, settings.user.toUtf8().constData());
            curl_easy_setopt(curl, CURLOPT_PASSWORD, settings.password.toUtf8().constData());
        }
    }

    bool finish(CURLcode rc)
    {
        if (rc == CURLE_OK)
            return true;
        error = QString::fromUtf8(curl_easy_strerror(rc));
        // The buffer may be empty even after a failure, so the general text for the code comes
        // first and the detail is only added.
        const QString detail = QString::fromUtf8(errorBuffer).trimmed();
        if (!detail.isEmpty() && detail != error)
            error += QStringLiteral(": ") + detail;
        if (!lastRefusal.isEmpty())
            error += QStringLiteral(" (server: ") + lastRefusal + QLatin1Char(')');
        return false;
    }
};

SmtpClient::SmtpClient() : d(std::make_unique<Impl>())
{
    static std::once_flag once;
    // Global setup must run once per process, however many clients are created and on whichever
    // threads.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

SmtpClient::~SmtpClient() { close(); }

bool SmtpClient::connect(const SmtpSettings& settings)
{
    close();
    d->error.clear();
    // Kept as a copy, since prepare() reads the settings again for every send.
    d->settings = settings;
    if (settings.host.trimmed().isEmpty()) {
        d->error = QStringLiteral("No SMTP server is set.");
        return false;
    }
    if (aceHost(settings.host).isEmpty()) {
        d->error = QStringLiteral("The SMTP server name is not valid.");
        return false;
    }
    if (!settings.user.isEmpty() && settings.security == SmtpSettings::Security::None) {
        d->error = QStringLiteral("The SMTP login is only sent over an encrypted connection (STARTTLS or TLS).");
        return false;
    }
    d->curl = curl_easy_init();
    d->prepare();
    // NOOP runs the greeting, TLS and login without sending anything.
    curl_easy_setopt(d->curl, CURLOPT_CUSTOMREQUEST, "NOOP");
    curl_easy_setopt(d->curl, CURLOPT_NOBODY, 0L);
    if (!d->finish(curl_easy_perform(d->curl))) {
        curl_easy_cleanup(d->curl);
        d->curl = nullptr;
        return false;
    }
    return true;
}

bool SmtpClient::send(const QString& sender, const QStringList& recipients, const QByteArray& message)
{
    d->error.clear();
    if (!d->curl) {
        d->error = QStringLiteral("Not connected to an SMTP server.");
        return false;
    }
    curl_slist* rcpt = nullptr;
    for (const QString& r : recipients) {
        const QString a = MimeWriter::addressOf(r);
        // Appending copies the text, so the temporary is enough; entries without an address are
        // skipped.
        if (!a.isEmpty())
            rcpt = curl_slist_append(rcpt, ('<' + a.toUtf8() + '>').constData());
    }
    if (!rcpt) {
        d->error = QStringLiteral("The e-mail has no recipient.");
        return false;
    }
    d->prepare();
    // A blank sender gives an empty pair of brackets, which is SMTP's null sender.
    const QByteArray from = '<' + MimeWriter::addressOf(sender).toUtf8() + '>';
    curl_easy_setopt(d->curl, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(d->curl, CURLOPT_MAIL_RCPT, rcpt);
    d->upload = message;
    d->uploaded = 0;
    curl_easy_setopt(d->curl, CURLOPT_READFUNCTION, &Impl::read);
    curl_easy_setopt(d->curl, CURLOPT_READDATA, d.get());
    curl_easy_setopt(d->curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(message.size()));
    curl_easy_setopt(d->curl, CURLOPT_UPLOAD, 1L);
    const bool ok = d->finish(curl_easy_perform(d->curl));
    // libcurl does not copy this list, so it is freed only after the transfer; the next prepare()
    // clears the handle's pointer to it.
    curl_slist_free_all(rcpt);
    d->upload.clear();
    return ok;
}

void SmtpClient::close()
{
    if (d->curl) {
        curl_easy_cleanup(d->curl); // says QUIT on an open connection
        d->curl = nullptr;
    }
}

bool SmtpClient::isConnected() const { return d->curl != nullptr; }

QString SmtpClient::errorText() const { return d->error; }
