/*
 * Reads settings and account texts of the session's company and shapes them for display. The date
 * format comes from the recordset cache, while account names and analysis rules are queried from
 * the database with bound keys that include the session company, so a session must be set up
 * before those are called. Address texts are passed in and go through the shared character
 * translation before they are split.
 */
#include "core/modAppPublicQLA.h"

#include "core/modCacheLookup.h"
#include "core/modDatabase.h"
#include "core/modSession.h"

#include "platform/base/LdxError.h"

namespace modAppPublic {

namespace {

QString accountKey(const QString& account)
{
    // Both account queries must build the key here, since the tables are matched on the whole of
    // company, account and the fixed ending.
    return modSession::SessionCompany() + account + QStringLiteral("00");
}

} // namespace

QString GetQLADateFormat()
{
    ado::RecordsetPtr rs = modCacheLookup::Rows(QStringLiteral("QLA_COMPANY"));
    QString format;
    // Without a company row the format stays empty and falls through to the day-first pattern.
    if (!rs->BOF() && !rs->Eof())
        format = modDatabase::NullToString(rs->Fields(QStringLiteral("QLA_DATE_FORMAT")).Value());
    if (format == u"A")
        return QStringLiteral("MM.dd.yy");
    if (format == u"S")
        return QStringLiteral("yy.MM.dd");
    return QStringLiteral("dd.MM.yy");
}

QString GetQLAAccountName(const QString& account)
{
    const QString text = modDatabase::NullToString(modDatabase::DBGetField(
        QStringLiteral("Select Name_Address From VOLMAR.KRTG01 Where G01_DBKey = ?"), {accountKey(account)}));
    if (text.trimmed().isEmpty())
        return text;
    // "Cash:Main" gives "Cash"; a text without a colon is returned whole.
    return text.section(u':', 0, 0).trimmed();
}

QString GetAnalysisRule(const QString& account)
{
    // NVL turns a Null rule into a blank, so a missing rule and a blank one both lead to the class
    // default below.
    const QString rule = modDatabase::NullToString(modDatabase::DBGetField(
        modDatabase::ConvertSQL(QStringLiteral("Select NVL(Analysis_Rule, ' ') From VOLMAR.KRTG01N Where G01_DBKey = ?")),
        {accountKey(account)}));
    if (!rule.trimmed().isEmpty())
        return rule;
    // The default rule of the account's class (its second digit).
    bool ok = false;
    // An account shorter than two characters, or with a non-digit there, fails the conversion and
    // raises the type mismatch.
    const int accountClass = account.mid(1, 1).toInt(&ok);
    if (!ok)
        throw LdxError(LdxError::TypeMismatch, QStringLiteral("GetAnalysisRule"), QStringLiteral("Type mismatch"));
    const QString data = modDatabase::NullToString(modDatabase::DBGetField(
        modDatabase::ConvertSQL(QStringLiteral("Select PAR_Data From VOLMAR.KRTPAR Where Par_DBKey = ?")),
        {u'0' + modSession::SessionCompany() + QStringLiteral("94000000")}));
    // The defaults stand one character per class, starting at zero-based position 14: class 3
    // reads position 17. Data that is too short gives an empty rule.
    return data.mid(14 + accountClass, 1).trimmed();
}

QString AddressToOneLine(int part, const QString& address)
{
    const QString text = modCacheLookup::ReadTranslated(address.trimmed());
    const QString lineBreak = QStringLiteral("\r\n");
    const qsizetype at = text.indexOf(lineBreak);
    switch (part) {
    case 0:
        return at < 0 ? text : text.left(at);
    case 1:
        // Skips the two characters of the line break. For the lines A, B and C, part 0 is "A",
        // part 1 "B, C" and part 2 "A, B, C".
        return at < 0 ? QString() : text.mid(at + 2).replace(lineBreak, QStringLiteral(", "));
    case 2:
        return QString(text).replace(lineBreak, QStringLiteral(", "));
    default:
        return QString();
    }
}

} // namespace modAppPublic
