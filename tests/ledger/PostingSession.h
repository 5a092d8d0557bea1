#pragma once

// A session of company 001 on a fresh demo database for the posting tests:
// the shared connection, the cache, the session user ADM (user 1), and
// helpers that read the interface rows back and build line recordsets.

#include "CoreDatabase.h"

#include "platform/ado/Recordset.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include "platform/base/Money.h"

#include <functional>
#include <ostream>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

// Money in test failure messages.
inline void PrintTo(const Money& amount, std::ostream* os) { *os << amount.toPlainString().toStdString(); }

namespace posttest {

class PostingSession {
public:
    explicit PostingSession(ldxtest::Backend backend);
    ~PostingSession();

    coretest::CoreDatabase& core() { return m_core; }
    ado::Connection& cn() { return m_core.cn(); }
    bool postgres() const { return m_backend == ldxtest::Backend::PostgreSQL; }
    // Runs a statement on the session's connection.
    void exec(const QString& sql);

    // The rows of an interface table (KVN.<table>) as texts, one list per row
    // in the given order: amounts as plain numbers ("45", "12.5"), Null as
    // "<null>". On PostgreSQL, CHAR columns come back blank-padded, so both
    // sides are compared without trailing blanks there.
    std::vector<QStringList> rows(const QString& table, const QStringList& columns, const QString& orderBy) const;
    // Compares rows() with the expected texts column by column.
    void expectRows(const QString& table, const QStringList& columns, const QString& orderBy,
                    const std::vector<QStringList>& expected) const;
    // Number of rows of an interface table.
    int count(const QString& table) const;

private:
    ldxtest::Backend m_backend;
    coretest::CoreDatabase m_core;
};

// A fabricated recordset with text columns (names) and the named Money
// columns; values given as texts (Money from its text), QVariant() for Null.
ado::RecordsetPtr makeLines(const QStringList& textColumns, const QStringList& moneyColumns,
                            const std::vector<std::vector<QVariant>>& rows);

// Null for the line tables.
inline QVariant null() { return QVariant(QMetaType(QMetaType::QString)); }

// Blank fields of the interface rows.
inline const QString SP1 = QStringLiteral(" ");
inline const QString SP7(7, u' ');
inline const QString SP12(12, u' ');

inline Money m(const char* text) { return Money::fromString(QString::fromLatin1(text)); }

// The number and description of the error the call raises ({0, "no error"} when none).
std::pair<int32_t, std::string> errorOf(const std::function<void()>& call);

} // namespace posttest

namespace posttest {

// The columns every detail table shares, after its identifier column.
inline QStringList detailColumns(const QString& idColumn)
{
    return {idColumn,          QStringLiteral("Detail_Id"), QStringLiteral("Account"),  QStringLiteral("Debit_Or_Credit"),
            QStringLiteral("Net_Amount_Home"), QStringLiteral("VAT_Code"), QStringLiteral("VAT_Home"), QStringLiteral("Currency"),
            QStringLiteral("Net_Amount_Actual"), QStringLiteral("Book_Text"), QStringLiteral("V_CODE"), QStringLiteral("A_CODES"),
            QStringLiteral("V_Code_2"), QStringLiteral("A_Codes_2"), QStringLiteral("Match_No"), QStringLiteral("VAT_Actual")};
}

inline QStringList headerColumns(const QString& idColumn)
{
    return {idColumn, QStringLiteral("Source"), QStringLiteral("QLA_USER_ID"), QStringLiteral("Company"),
            QStringLiteral("Book_Date_YMD"), QStringLiteral("Period_YYPP"), QStringLiteral("Voucher_Group"),
            QStringLiteral("Voucher_Number"), QStringLiteral("Voucher_Date_YMD")};
}

} // namespace posttest
