#pragma once

#include "services/mail/clsEmailTypes.h"

#include <QByteArray>
#include <QString>

#include <memory>

class IEmailSettings;
class QTemporaryDir;

// The description-file send method: a file of tagged lines handed to the
// sibling mail program, which is started with the file as its argument and
// waited for.
class clsEmailMapi {
public:
    explicit clsEmailMapi(IEmailSettings& settings);

    // The file's content: "<AddrTo>", "<Subject>", "<Message>",
    // "<Attachment>…<Name>" and "<AutoSend>True" lines, CR LF, ANSI code page.
    static QByteArray DescriptionFile(const EmailRequest& mail);

    // Writes the file, starts the program and waits for it (at most
    // waitMilliseconds). The staging folder is removed when the program has
    // ended, even when that is after the wait. Appends to log; throws
    // LdxError for the first failed step after running the others.
    bool Send(const EmailRequest& mail, std::unique_ptr<QTemporaryDir> staging, QString& log);

    // The path of the last description file written.
    QString lastDescriptionFile() const { return m_lastFile; }

    int waitMilliseconds = 31 * 1000;

private:
    IEmailSettings& m_settings;
    QString m_lastFile;
};
