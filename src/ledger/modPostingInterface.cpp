/*
 * Supplies the pieces from which vouchers are written to the accounting interface tables:
 * identifiers, fixed-width texts, header and detail columns. A table is opened empty, a new row
 * gets its common header columns or AddDetailRow adds detail rows, and SendRows sends what is
 * pending. User id and company are read from the session row at each use. The database type
 * decides how identifiers are formed and what the actual-amount column is called. A missing
 * recordset, a Null where text is needed or an identifier beyond 32 bits is raised as LdxError.
 */
#include "ledger/modPostingInterface.h"

#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modSession.h"
#include "core/modTrace.h"
#include "platform/base/LdxError.h"

#include <QTextBoundaryFinder>

namespace modPostingInterface {

namespace {

// The numeric value of a text as the platform's Val reads it: leading blanks
// skipped, then the digits up to the first other character.
int64_t leadingNumber(const QString& text)
{
    int64_t value = 0;
    int i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'-' || text.at(i) == u'+'))
        negative = text.at(i++) == u'-';
    for (; i < text.size() && text.at(i).isDigit(); ++i) {
        // The digit is added before the size test, so an overlong number stops just past 2^40 with
        // a value that is still far beyond 32 bits. The int64 arithmetic cannot overflow, and
        // toLong still sees a total it must refuse.
        value = value * 10 + text.at(i).digitValue();
        if (value > (int64_t(1) << 40))
            break;
    }
    return negative ? -value : value;
}

// Narrows a total formed in 64 bits. The range is tested once, on the finished sum, so the
// additions before it need no checks of their own.
int32_t toLong(int64_t value, const char* source)
{
    if (value > INT32_MAX || value < INT32_MIN)
        throw LdxError(LdxError::Overflow, QLatin1String(source), QStringLiteral("Overflow"));
    return int32_t(value);
}

// Callers dereference the result at once, so a missing session row has to become error 91 here.
ado::RecordsetPtr sessionUser()
{
    ado::RecordsetPtr row = modSession::SessionUserRow();
    if (!row)
        throw LdxError(91, QStringLiteral("SessionUserRow"), QStringLiteral("Object variable or With block variable not set"));
    return row;
}

} // namespace

QString RequiredText(const QVariant& value)
{
    // A Null where a text is needed is the platform's invalid use of Null.
    if (value.isNull())
        throw LdxError(94, QString(), QStringLiteral("Invalid use of Null"));
    // NullToString turns Null into an empty text, so the test above must come first or a missing
    // value would pass as an empty one.
    return modDatabase::NullToString(value);
}

ado::Recordset& RequiredRecordset(ado::Recordset* rs)
{
    if (!rs)
        throw LdxError(91, QString(), QStringLiteral("Object variable or With block variable not set"));
    return *rs;
}

void RaisePostingError(const QString& message)
{
    throw LdxError(LdxError::GeneralError, QString(), message);
}

// For a company ending in 12, typeTerm 3 and voucher number 4567 the result is 120000000 + 3000000
// + 4567 = 123004567.
int32_t SQLServerVoucherId(const QString& company, int typeTerm, const QString& voucherNumber)
{
    // The zeros are appended as text before the number is read, so the two characters count only
    // as far as they are digits: "07" gives 70000000, "7A" gives 7 and "A7" gives 0.
    const int64_t companyTerm = leadingNumber(company.right(2) + QStringLiteral("0000000"));
    return toLong(companyTerm + int64_t(typeTerm) * 1000000 + leadingNumber(voucherNumber), "SQLServerVoucherId");
}

int32_t NextVoucherId(const QString& sequence, int typeTerm, const QString& voucherNumber)
{
    // Here the same company, type and number give the same identifier again. The sequence below
    // yields a new value at each call, so a caller must keep the result for the header and its
    // detail rows.
    if (modDatabase::IsSQLServer())
        return SQLServerVoucherId(SessionUserCompany(), typeTerm, voucherNumber);
    const QVariant next = modDatabase::DBGetField(QStringLiteral("Select ") + sequence + QStringLiteral(".NextVal From Dual"));
    return modDatabase::NullToLong(next);
}

AnalysisCodes MakeAnalysisCodes(const QVariant& costCentre, const QVariant& project)
{
    const bool hasCostCentre = !costCentre.isNull() && costCentre.isValid();
    const bool hasProject = !project.isNull() && project.isValid();
    // A_CODES holds the project first and the cost centre after it. The blanks used for an absent
    // part, 7 for the project and 5 for the cost centre, keep the other in its place within 12
    // characters; a present code is not padded, so it must already have its full width.
    if (hasCostCentre && hasProject)
        return {QStringLiteral("B"), project.toString() + costCentre.toString()};
    if (hasCostCentre)
        return {QStringLiteral("C"), QString(7, u' ') + costCentre.toString()};
    if (hasProject)
        return {QStringLiteral("P"), project.toString() + QString(5, u' ')};
    return {QStringLiteral(" "), QString(12, u' ')};
}

namespace {

// The longest start of the text that ends between two characters (never
// inside a surrogate pair or before a combining mark) and holds at most
// `limit` characters (code points, as the database counts them); *count
// receives the number of code points it holds.
QString cutAtCharacter(const QString& text, int limit, int* count = nullptr)
{
    // Whole clusters are taken while they fit. With limit 12, eleven letters followed by an "e"
    // and a combining accent stop at 11 code points, because the last cluster needs two. The loop
    // also ends when the finder returns -1 after the last boundary.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    int points = 0;
    for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary()) {
        const int more = int(QStringView(text).mid(end, at - end).toUcs4().size());
        if (points + more > limit)
            break;
        points += more;
        end = at;
    }
    if (count)
        *count = points;
    return text.left(end);
}

} // namespace

QString PostingReference(const QString& reference)
{
    // Only an empty reference is filled with spaces; a short one stays short, unlike in
    // PadOrCut12.
    if (reference.isEmpty())
        return QString(12, u' ');
    return cutAtCharacter(reference, 12);
}

QString PostingDateYMD(const QDate& date)
{
    // An invalid date gives an empty text; 7 March 2024 gives "240307".
    return date.toString(QStringLiteral("yyMMdd"));
}

QString PadOrCut12(const QString& text)
{
    int points = 0;
    const QString cut = cutAtCharacter(text, 12, &points);
    // The cut holds at most 12 code points, so the count of spaces is never negative. It is taken
    // from points and not from the QString's size, which counts a surrogate pair as two.
    return cut + QString(12 - points, u' ');
}

QString ActualAmountColumn()
{
    return modDatabase::IsSQLServer() ? QStringLiteral("Net_Amount_Act") : QStringLiteral("Net_Amount_Actual");
}

QVariant Scaled(Money amount)
{
    return QVariant::fromValue(modDatabase::ScaleInterfaceAmount(amount));
}

ado::RecordsetPtr OpenInterfaceTable(const QString& table)
{
    const QString sql = QStringLiteral("Select * From ") + modDatabase::GetInterfaceSchema() + u'.' + table
                        + QStringLiteral(" Where 1=2");
    modTrace::Trace(sql);
    auto rs = std::make_shared<ado::Recordset>();
    // The batch lock mode lets added rows wait in the recordset until SendRows; the empty result
    // still carries the columns that the field lookups need.
    rs->Open(sql, modDatabase::GetSharedConnection(), ado::adOpenStatic, ado::adLockBatchOptimistic, ado::adCmdText);
    return rs;
}

void SendRows(ado::Recordset& rs)
{
    rs.UpdateBatch(ado::adAffectAll);
}

QString SessionQLAUserId()
{
    return RequiredText(sessionUser()->Fields(QStringLiteral("QLA_USER_ID")).Value());
}

QString SessionUserCompany()
{
    return RequiredText(sessionUser()->Fields(QStringLiteral("Company")).Value());
}

QVariant ControlValue(const QString& column)
{
    ado::RecordsetPtr control = modGetRS::GetRS(QStringLiteral("Control"));
    if (!control)
        throw LdxError(91, QStringLiteral("GetRS"), QStringLiteral("Object variable or With block variable not set"));
    return control->Fields(column).Value();
}

QString ControlText(const QString& column)
{
    return modDatabase::NullToString(ControlValue(column));
}

QString CompanyCurrency()
{
    ado::RecordsetPtr company = modGetRS::GetRS(QStringLiteral("QLA_COMPANY"));
    if (!company)
        throw LdxError(91, QStringLiteral("GetRS"), QStringLiteral("Object variable or With block variable not set"));
    // Unlike ControlText, a Null is not accepted here: a company without a currency raises error
    // 94.
    return RequiredText(company->Fields(QStringLiteral("QLA_CO_CURRENCY")).Value());
}

// Neither adds the row nor completes it: the caller calls AddNew before and Update after, and can
// set its own columns in between. The one book date fills both the book date and the voucher date.
void SetCommonHeaderColumns(ado::Recordset& rs, const QString& idColumn, int32_t id, const QDate& bookDate,
                            const QString& voucherGroup, const QString& voucherNumber)
{
    const QString ymd = PostingDateYMD(bookDate);
    rs.Fields(idColumn).setValue(id);
    rs.Fields(QStringLiteral("Source")).setValue(QStringLiteral("LDX"));
    rs.Fields(QStringLiteral("QLA_USER_ID")).setValue(SessionQLAUserId());
    rs.Fields(QStringLiteral("Company")).setValue(SessionUserCompany());
    rs.Fields(QStringLiteral("Book_Date_YMD")).setValue(ymd);
    rs.Fields(QStringLiteral("Period_YYPP")).setValue(QStringLiteral("0000"));
    rs.Fields(QStringLiteral("Voucher_Group")).setValue(voucherGroup);
    rs.Fields(QStringLiteral("Voucher_Number")).setValue(voucherNumber);
    rs.Fields(QStringLiteral("Voucher_Date_YMD")).setValue(ymd);
}

DetailColumns::DetailColumns(ado::Recordset& rs, const QString& idColumn)
{
    // The order of these names is a contract with the values in AddDetailRow, which are matched by
    // position. The static_assert checks the count alone, so two swapped entries would compile and
    // put values in the wrong columns.
    const QString names[] = {idColumn,
                             QStringLiteral("Detail_Id"),
                             QStringLiteral("Account"),
                             QStringLiteral("Debit_Or_Credit"),
                             QStringLiteral("Net_Amount_Home"),
                             QStringLiteral("VAT_Code"),
                             QStringLiteral("VAT_Home"),
                             QStringLiteral("Currency"),
                             ActualAmountColumn(),
                             QStringLiteral("Book_Text"),
                             QStringLiteral("V_CODE"),
                             QStringLiteral("A_CODES"),
                             QStringLiteral("V_Code_2"),
                             QStringLiteral("A_Codes_2"),
                             QStringLiteral("Match_No"),
                             QStringLiteral("VAT_Actual")};
    static_assert(std::size(names) == std::tuple_size_v<decltype(field)>);
    for (size_t i = 0; i < field.size(); ++i)
        field[i] = &rs.Fields(names[i]);
}

void AddDetailRow(ado::Recordset& rs, const DetailColumns& columns, int32_t id, int detailId, const DetailLine& line)
{
    const AnalysisCodes codes = MakeAnalysisCodes(line.costCentre, line.project);
    // Same order as the names in DetailColumns. Only netHome is scaled here; vatHome and
    // actualAmount must arrive ready to write. The second pair of analysis codes is written blank,
    // in the same form MakeAnalysisCodes gives when both parts are absent.
    const QVariant values[] = {id,
                               detailId,
                               line.account,
                               line.debitOrCredit,
                               Scaled(line.netHome),
                               line.vatCode,
                               line.vatHome,
                               line.currency,
                               line.actualAmount,
                               line.bookText,
                               codes.vCode,
                               codes.aCodes,
                               QStringLiteral(" "),
                               QString(12, u' '),
                               line.matchNo,
                               0};
    static_assert(std::size(values) == std::tuple_size_v<decltype(columns.field)>);
    // The values are complete before the row is added, so an error while forming them leaves no
    // half-filled row. The field pointers write to the current row of their own recordset, so
    // columns must have been built from this same rs.
    rs.AddNew();
    for (size_t i = 0; i < columns.field.size(); ++i)
        columns.field[i]->setValue(values[i]);
    rs.Update();
}

} // namespace modPostingInterface
