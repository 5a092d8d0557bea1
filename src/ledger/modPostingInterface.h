#pragma once

// What the three voucher writers share: the voucher identifier, the header
// and detail columns common to every voucher, the analysis codes, the
// reference cut and the way rows reach the accounting product's interface
// tables (an empty "Where 1=2" result, rows added, sent in one batch).

#include "platform/ado/Recordset.h"
#include "platform/base/Money.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <array>
#include <cstdint>

namespace modPostingInterface {

// Raises error 0x80040000 with the message as description and no source.
[[noreturn]] void RaisePostingError(const QString& message);

// The text of a value that must not be Null (else "Invalid use of Null").
QString RequiredText(const QVariant& value);

// The recordset a member reads; error 91 when the caller passed none.
ado::Recordset& RequiredRecordset(ado::Recordset* rs);

// The SQL Server identifier: the last two characters of the company followed
// by "0000000", plus typeTerm x 1000000 (0 for goods-received vouchers), plus
// the numeric value of the voucher number. Overflow beyond 32 bits raises.
int32_t SQLServerVoucherId(const QString& company, int typeTerm, const QString& voucherNumber);

// The voucher identifier of the session: on SQL Server the formula above for
// the session user's company; otherwise the next value of the sequence.
int32_t NextVoucherId(const QString& sequence, int typeTerm, const QString& voucherNumber);

// V_CODE and A_CODES from a cost centre and a project (each may be Null; an
// empty text counts as present). The codes are joined as they are.
struct AnalysisCodes {
    QString vCode;
    QString aCodes;
};
AnalysisCodes MakeAnalysisCodes(const QVariant& costCentre, const QVariant& project);

// A header reference: empty as twelve spaces, longer than 12 cut to 12.
QString PostingReference(const QString& reference);
// "yymmdd".
QString PostingDateYMD(const QDate& date);
// A book text padded with spaces to 12 characters, or cut to 12.
QString PadOrCut12(const QString& text);

// "Net_Amount_Act" on SQL Server, "Net_Amount_Actual" otherwise.
QString ActualAmountColumn();
// An amount for a scaled interface column.
QVariant Scaled(Money amount);

// The interface table of the name, opened empty and updatable on the shared
// connection ("Select * From <schema>.<table> Where 1=2", traced).
ado::RecordsetPtr OpenInterfaceTable(const QString& table);
// Sends every pending row of the table.
void SendRows(ado::Recordset& rs);

// The session user's accounting user id and company.
QString SessionQLAUserId();
QString SessionUserCompany();
// A column of the company's Control row (Null as empty).
QString ControlText(const QString& column);
// A column of the company's Control row as it is (Null stays Null).
QVariant ControlValue(const QString& column);
// The company currency (QLA_CO_CURRENCY of the accounting company record).
QString CompanyCurrency();

// Sets the header columns every voucher starts with, from the identifier to
// Voucher_Date_YMD, on the current (new) row.
void SetCommonHeaderColumns(ado::Recordset& rs, const QString& idColumn, int32_t id, const QDate& bookDate,
                            const QString& voucherGroup, const QString& voucherNumber);

// One debit or credit row of a voucher, as every detail table takes it.
struct DetailLine {
    QString account;
    QString debitOrCredit;   // "D" or "C"
    Money netHome;           // scaled when written
    QString vatCode;
    QVariant vatHome;        // scaled amount, or the integer 0
    QString currency;
    QVariant actualAmount;   // scaled amount, or the integer 0
    QString bookText;
    QVariant costCentre;     // may be Null
    QVariant project;        // may be Null
    QString matchNo = QStringLiteral(" ");
};
// The common detail fields of an opened detail table, looked up once for
// all the rows added to it (valid while the table stays open).
struct DetailColumns {
    DetailColumns() = default;
    DetailColumns(ado::Recordset& rs, const QString& idColumn);
    std::array<ado::Field*, 16> field{};
};
// Adds the row with the common detail columns (rs's own) and completes it.
void AddDetailRow(ado::Recordset& rs, const DetailColumns& columns, int32_t id, int detailId, const DetailLine& line);

} // namespace modPostingInterface
