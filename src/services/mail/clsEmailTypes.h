#pragma once

#include <QCoreApplication>
#include <QString>

// Send methods of the e-mail service; other values are kept and match none.
enum EMAILSENDMETHODS : int {
    ESM_Auto = 0,
    ESM_LotusNotes = 1,
    ESM_Outlook = 2,
    ESM_MAPI = 3,
    ESM_SMTP = 4,
};

// Content type of an SMTP message.
enum EmailContentType : int {
    ectPlainText = 0,
    ectHTML = 1,
};

// One mail as the service hands it to a send method.
struct EmailRequest {
    QString Subject;
    QString MsgText;
    QString AttachName;
    QString StagedPath; // the staged copy of the attachment; empty: none
    QString LotusSuccessMessage;
    QString ToAddr;
    bool AutoSend = false;
    bool IncludeSignature = false;
};

// Title of the service's message boxes.
inline QString EmailTitle()
{
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("ZqControls2") : name;
}
