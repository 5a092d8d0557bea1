#include "documents/modLDXReports.h"

#include "core/modDatabase.h"
#include "core/modSession.h"
#include "core/modTrace.h"
#include "platform/ado/Command.h"
#include "platform/ado/Connection.h"

namespace modLDXReports {

namespace {

ado::RecordsetPtr& letterheads()
{
    static ado::RecordsetPtr rs;
    return rs;
}

} // namespace

QString AccountingLetterheadsSQL(const QString& company)
{
    struct Side {
        int documentType;
        const char* purpose;
        int graphicType;
        const char* name;
    };
    static const Side sides[] = {
        {1, "LDX INV", 0, "INVHDR"}, {1, "LDX INV", 1, "INVFTR"}, {2, "LDX DEL", 0, "DELHDR"},
        {2, "LDX DEL", 1, "DELFTR"}, {3, "LDX CR", 0, "CRHDR"},   {3, "LDX CR", 1, "CRFTR"},
        {4, "LDX PO", 0, "POHDR"},   {4, "LDX PO", 1, "POFTR"},
    };
    QStringList selections;
    for (const Side& s : sides) {
        const QString purpose = QLatin1String(s.purpose);
        const QString one =
            QStringLiteral("SELECT TOP 1 Company, Purpose, GRAPHIC_TYPE, CAST(") + QString::number(s.documentType)
            + QStringLiteral(" AS NUMERIC(1,0)) AS DOCUMENT_TYPE From VOLMAR.QLA_LETTERHEADS Where PURPOSE IN ('")
            + purpose + QStringLiteral("','DEFAULT') AND COMPANY = ") + modDatabase::SQLQuote(company)
            + QStringLiteral(" AND GRAPHIC_TYPE = ") + QString::number(s.graphicType)
            + QStringLiteral(" Order By CASE PURPOSE WHEN '") + purpose
            + QStringLiteral("' THEN 0 WHEN 'DEFAULT' THEN 1 ELSE NULL END ASC");
        selections.append(QStringLiteral("SELECT * FROM (") + one + QStringLiteral(") ") + QLatin1String(s.name));
    }
    return QStringLiteral("SELECT CAST(LH.COMPANY AS CHAR(3)) COMPANY, GRA.DOCUMENT_TYPE, CAST(-1 AS DECIMAL(3,0)) "
                          "DOCUMENT_LANGUAGE, CAST(LH.GRAPHIC_TYPE AS DECIMAL(1,0)) AS DOCUMENT_HEADER, LH.GRAPHIC GRAPHIC")
           + QStringLiteral(" FROM (") + selections.join(QStringLiteral(" UNION "))
           + QStringLiteral(") GRA LEFT JOIN VOLMAR.QLA_LETTERHEADS LH ON GRA.COMPANY = LH.COMPANY AND GRA.PURPOSE = "
                            "LH.PURPOSE AND GRA.GRAPHIC_TYPE = LH.GRAPHIC_TYPE");
}

ado::RecordsetPtr GetLetterheads()
{
    if (letterheads())
        return letterheads();
    ado::Connection* cn = modDatabase::GetSharedConnection();
    const QString company = modSession::SessionCompany();
    auto rs = std::make_shared<ado::Recordset>();
    bool accountingTable = false;
    if (modDatabase::IsSQLServer())
        accountingTable = modDatabase::NullToLong(modDatabase::DBGetField(
                              QStringLiteral("SELECT COUNT(*) FROM dbo.sysobjects WHERE id = "
                                             "object_id(N'[VOLMAR].[QLA_LETTERHEADS]')"),
                              cn))
                          > 0;
    if (accountingTable) {
        modTrace::Trace(QStringLiteral("Preload Report Letterheads from QLA_LETTERHEADS"));
        const QString sql = AccountingLetterheadsSQL(company);
        modTrace::Trace(sql);
        rs->Open(sql, cn, ado::adOpenStatic, ado::adLockBatchOptimistic, ado::adCmdText);
    } else {
        modTrace::Trace(QStringLiteral("Preload Report Letterheads from LDX/KVN DOCUMENT_GRAPHICS"));
        const QString sql =
            QStringLiteral("SELECT * FROM ") + modDatabase::OwnSchema() + QStringLiteral(".DOCUMENT_GRAPHICS WHERE COMPANY = ?");
        modTrace::Trace(sql);
        ado::Command command(cn, sql);
        command.Parameters().Append(
            ado::Command::CreateParameter(QStringLiteral("COMPANY"), ado::adVarChar, ado::adParamInput, 3, company));
        rs->Open(command, ado::adOpenStatic, ado::adLockBatchOptimistic);
    }
    letterheads() = rs;
    return rs;
}

void ReleaseLetterheads() { letterheads().reset(); }

} // namespace modLDXReports
