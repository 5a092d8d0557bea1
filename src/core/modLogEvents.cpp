/*
 * Appends one row to the event log through an updatable recordset that is opened without any rows.
 * LogEvent picks the connection, opens the recordset directly or in the background, fills the
 * fields and saves. GetVersionText supplies the data text for one record type when the caller
 * gives none.
 */
#include "core/modLogEvents.h"

#include "core/modAppPublicHelpers.h"
#include "core/modDatabase.h"

#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/base/LdxError.h"
#include "platform/sysinfo/SysInfo.h"

namespace modLogEvents {

void LogEvent(const QString& sessionNumber, const QString& userId, const QString& programName, int32_t recordType,
              const QString& data, ado::Connection* connection, const QString& startEnd, bool synchronous)
{
    ado::Connection* cn = connection ? connection : modDatabase::GetSharedConnection();
    if (!cn)
        throw LdxError(91, QStringLiteral("LogEvent"), QStringLiteral("Object variable not set"));
    ado::Recordset rs;
    // The condition is false for every row, so the open delivers the columns that AddNew needs
    // without fetching the log.
    const QString sql = QStringLiteral("SELECT * FROM LOGS.EVENTS WHERE 1=2");
    if (synchronous) {
        rs.Open(sql, cn, ado::adOpenDynamic, ado::adLockPessimistic, ado::adCmdText);
    } else {
        rs.Open(sql, cn, ado::adOpenDynamic, ado::adLockPessimistic, 0x51);
        // The background open can return before the recordset is ready, so the wait must come
        // before AddNew.
        modDatabase::WaitForRecordset(rs, false);
        // A recordset still closed after the wait means that the open failed. This is turned into
        // an exception carrying the connection's first error text, or a general text when there is
        // none.
        if (rs.State() == ado::adStateClosed)
            throw LdxError(LdxError::ProviderError, QStringLiteral("LogEvent"),
                           cn->Errors().Count() ? cn->Errors().Item(0).Description
                                                : QStringLiteral("The event log could not be opened."));
    }
    rs.AddNew();
    rs.Fields(QStringLiteral("SESSION_NO")).setValue(sessionNumber.trimmed());
    rs.Fields(QStringLiteral("USER_ID")).setValue(userId.trimmed());
    rs.Fields(QStringLiteral("PROGNAME")).setValue(programName.trimmed());
    rs.Fields(QStringLiteral("TERMINAL")).setValue(QStringLiteral("000"));
    rs.Fields(QStringLiteral("MENU_KEY")).setValue(QStringLiteral("000"));
    rs.Fields(QStringLiteral("SUSP_LEVEL")).setValue(QStringLiteral("0"));
    rs.Fields(QStringLiteral("START_END")).setValue(startEnd);
    rs.Fields(QStringLiteral("REC_TYPE")).setValue(recordType);
    rs.Fields(QStringLiteral("REASON")).setValue(QStringLiteral("000"));
    // Given data takes precedence. Without it, type 700 stores the version text and other types
    // leave DATA unset.
    if (!data.isEmpty())
        rs.Fields(QStringLiteral("DATA")).setValue(data);
    else if (recordType == 700)
        rs.Fields(QStringLiteral("DATA")).setValue(GetVersionText());
    rs.Update();
    rs.UpdateBatch(ado::adAffectAll);
    rs.Close();
}

QString GetVersionText()
{
    const QString name = modAppPublic::RemoveExtension(modAppPublic::FileNameFromPath(SysInfo::ProgramPath()));
    const QStringList parts = SysInfo::ProgramVersion().split(u'.');
    auto part = [&](int i) { return i < parts.size() ? QString::number(parts[i].toInt()) : QStringLiteral("0"); };
    return name + u' ' + part(0) + u'.' + part(1) + u'.' + part(2);
}

} // namespace modLogEvents
