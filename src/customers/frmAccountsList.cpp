/*
 * Lists the accounting accounts that are not yet registered as customers or suppliers and
 * registers the chosen ones. Load runs the query and has ShowAccounts fill the grid. cmdOK_Click
 * calls Register, which collects account codes from the grid, hands them to RegisterAccounts for
 * the inserts, then calls the parent form back and closes the popup. mblnSuppliers, set by Load,
 * decides the table, the texts, the right needed and the callback, so Load has to run first.
 */
#include "customers/frmAccountsList.h"

#include "controls/widgets/ZqForm.h"
#include "core/modAppPublic.h"
#include "core/modDatabase.h"
#include "core/modLDXAccounts.h"
#include "core/modLDXRights.h"
#include "core/modLDXSettings.h"
#include "core/modSession.h"
#include "core/modTrace.h"
#include "platform/ado/Command.h"
#include "platform/ado/Connection.h"
#include "platform/base/LdxError.h"
#include "platform/base/vbFormat.h"
#include "platform/dialogs/MessageRoutine.h"
#include "platform/grid/FlexGrid.h"
#include "services/clsLanguage.h"
#include "services/modSharedInstances.h"
#include "shell/clsBusyPointer.h"
#include "shell/clsListGrid.h"
#include "shell/modForms.h"
#include "shell/modPopups.h"
#include "controls/widgets/Twips.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QSqlQuery>

namespace {

using Twips::ButtonWidth;
// Rows per insert statement, and so also the step in which progress is reported.
constexpr int BlockSize = 10;

// "(1, 7)" -> "('1', '7')": the subledger digits compared as the text they are.
QString quotedList(const QString& list)
{
    QString inner = list.trimmed();
    if (inner.startsWith(u'('))
        inner.remove(0, 1);
    if (inner.endsWith(u')'))
        inner.chop(1);
    QStringList items;
    for (const QString& item : inner.split(u',', Qt::SkipEmptyParts)) {
        const QString digits = item.trimmed();
        bool ok = false;
        digits.toInt(&ok);
        // The list becomes part of the SQL text instead of a bound value, so only items that parse
        // as numbers are kept: "(1, x, 7)" gives ('1', '7').
        if (ok)
            items << u'\'' + digits + u'\'';
    }
    // An empty In list would be a syntax error. '-1' matches nothing, because the query compares
    // it with a single character.
    return u'(' + (items.isEmpty() ? QStringLiteral("'-1'") : items.join(QStringLiteral(", "))) + u')';
}

} // namespace

frmAccountsList::frmAccountsList(QWidget* parent) : frmListPopup(QStringLiteral("frmAccountsList"), ButtonWidth, parent)
{
    fgData->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // This setting drives both ApplySelectionOption, which allows several rows, and Register,
    // which then reads all selected rows.
    fgData->setSelectionSetting(FlexGrid::SelectionListBox);
    ListGrid->SetKey(QStringLiteral("Account"));
    ListGrid->SetDefaultSort(QStringLiteral("[Account_Name] Asc"));
    ListGrid->SetAccountColumns({QStringLiteral("Account")});
}

// The left join with the final Is Null test leaves only accounts that have no row in the program's
// own table. In the key, characters 1 to 3 are the company and 4 to 10 the account, whose first
// digit is the subledger: ABC123456700 gives company ABC, account 1234567 and subledger 1. The one
// placeholder takes the key pattern that Load binds.
QString frmAccountsList::AccountsSQL(bool suppliers, const QString& subledgers)
{
    const QString table = suppliers ? QStringLiteral("Suppliers") : QStringLiteral("Customers");
    return QStringLiteral("Select Account_Name, Account From (")
           + QStringLiteral(" Select Account_Name, Substr(G01_DBKey, 4, 7) as Account, ") + table
           + QStringLiteral(".Company as LDXCompany From VOLMAR.KRTG01 G01 Left Join ") + modDatabase::OwnSchema() + u'.'
           + table + QStringLiteral(" ON ") + table + QStringLiteral(".Account = Substr(G01.G01_DBKEY, 4, 7) And ")
           + table + QStringLiteral(".Company = Substr(G01.G01_DBKEY, 1, 3)")
           + QStringLiteral(" Where Status = '1' And G01_DBKey Like ? And Substr(G01_DBKey, 4, 1) In ")
           + quotedList(subledgers) + QStringLiteral(" ) A Where A.LDXCompany Is Null");
}

QString frmAccountsList::AccountOf(const QString& gridText)
{
    const QStringView text(gridText);
    QString account;
    account.reserve(7);
    // Joins the first character and the last six, dropping whatever stands between them:
    // "1-234567" gives "1234567", and a plain seven-character code stays as it is.
    account.append(text.left(1)).append(text.right(6));
    return account;
}

bool frmAccountsList::Load(bool Suppliers)
{
    mblnSuppliers = Suppliers;
    {
        // The braces limit the busy object and the query to this block, so both are finished
        // before a message box can open.
        clsBusyPointer busy;
        QString subledgers = modLDX::GetSubledgerList(mblnSuppliers);
        // The shortest list with an entry, such as "(1)", has three characters. Anything shorter
        // is replaced by a list that matches no account.
        if (subledgers.size() < 3)
            subledgers = QStringLiteral("(-1)");
        const QString sql = modDatabase::ConvertSQL(AccountsSQL(mblnSuppliers, subledgers));
        modTrace::Trace(sql);
        ado::Command command(modDatabase::GetSharedConnection(), sql);
        // Each underscore stands for exactly one character in Like, so company ABC gives
        // ABC_______00: its twelve-character keys with any account and the ending 00. The length
        // 12 is 3 + 7 + 2.
        command.Parameters().Append(ado::Command::CreateParameter(
            {}, ado::adVarChar, ado::adParamInput, 12, modSession::SessionCompany() + QStringLiteral("_______00")));
        mrsAccounts = std::make_shared<ado::Recordset>();
        mrsAccounts->Open(command, ado::adOpenStatic, ado::adLockReadOnly);
    }
    // The static cursor makes the row count available right after the open. With no rows the user
    // is told, and false is returned before the grid is bound.
    if (mrsAccounts->RecordCount() == 0) {
        QString prompt = mblnSuppliers ? lgs(QStringLiteral("Supp0004"), QStringLiteral("There are no QLA Suppliers to register."))
                                       : lgs(QStringLiteral("Cust0046"), QStringLiteral("There are no QLA Customers to register."));
        LDXForm->MsgBoxZq(prompt, MessageRoutine::Exclamation);
        return false;
    }
    mrsAccounts->setSort(QStringLiteral("[Account_Name] Asc"));
    ShowAccounts();
    return true;
}

void frmAccountsList::ShowAccounts()
{
    setWindowTitle(mblnSuppliers ? lgs(QStringLiteral("Sup0003"), QStringLiteral("QLA Suppliers"))
                                 : lgs(QStringLiteral("Cust0017"), QStringLiteral("QLA Customers")));
    // Binding comes first, because the captions below look up their columns by field name. Row 0
    // is the heading row.
    BindList(mrsAccounts);
    const int nameCol = fgData->colIndex(QStringLiteral("Account_Name"));
    fgData->setTextMatrix(0, nameCol, mblnSuppliers ? lgs(QStringLiteral("LitSupplier"), QStringLiteral("Supplier"))
                                                    : lgs(QStringLiteral("LitCustomer"), QStringLiteral("Customer")));
    fgData->setTextMatrix(0, fgData->colIndex(QStringLiteral("Account")), lgs(QStringLiteral("LitAccount"), QStringLiteral("Account")));
    SizeToGrid(nameCol);
}

bool frmAccountsList::ExtendSelection() const { return fgData->selectionMode() == QAbstractItemView::MultiSelection; }

void frmAccountsList::ApplySelectionOption()
{
    // On in list-box mode (rows are ticked one by one or dragged over), off otherwise.
    fgData->setSelectionMode(fgData->selectionSetting() == FlexGrid::SelectionListBox ? QAbstractItemView::MultiSelection
                                                                                      : QAbstractItemView::SingleSelection);
}

bool frmAccountsList::event(QEvent* event)
{
    // The mode is derived again at each show and activation, so a changed selection setting takes
    // effect then.
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::Show)
        ApplySelectionOption();
    return QWidget::event(event);
}

void frmAccountsList::SetStatusText(const QString& text)
{
    modForms::SetStatusText(0, text);
    if (m_progressHook)
        m_progressHook(text);
}

// Inserts the accounts in blocks inside one transaction. With 23 accounts the blocks have 10, 10
// and 3 rows: the first two send the same text, the third gets its own, and progress reports "10 /
// 23" and "20 / 23". An exception leaves before Commit is reached. An empty list inserts nothing
// and still commits.
void frmAccountsList::RegisterAccounts(ado::Connection& connection, bool suppliers, const QString& company,
                                       const QStringList& accounts, const QString& priceBand,
                                       const std::function<void(const QString&)>& progress,
                                       const clsTransactionGuard::Hook& hook)
{
    const QString head = QStringLiteral("Insert Into ") + modDatabase::OwnSchema()
                         + (suppliers ? QStringLiteral(".Suppliers (Company, Account) Values ")
                                      : QStringLiteral(".Customers (Company, Account, Invoice_Copies, Price_Band, "
                                                       "Send_Auto_Emails) Values "));
    // Suppliers bind two values per row, customers three; the literals 0 and 1 fill Invoice_Copies
    // and Send_Auto_Emails. The loop below must add its values in this order.
    const QString row = suppliers ? QStringLiteral("(?, ?)") : QStringLiteral("(?, ?, 0, ?, 1)");
    // One text per block length, built once: every full block sends the same
    // statement, which the connection keeps prepared.
    auto statementOf = [&](qsizetype rows) {
        QString sql = head;
        sql.reserve(head.size() + rows * (row.size() + 2));
        for (qsizetype i = 0; i < rows; ++i) {
            if (i > 0)
                sql += QLatin1String(", ");
            sql += row;
        }
        return sql;
    };
    // With fewer than ten accounts this text already has the shorter length, so it also fits the
    // only block.
    const QString blockSql = statementOf(std::min<qsizetype>(BlockSize, accounts.size()));
    const QString blockTrace = QStringLiteral("Execute SQL: ") + blockSql;
    const QVariant companyValue(company);
    // An empty price band is stored as Null, not as an empty text.
    const QVariant band = priceBand.isEmpty() ? QVariant() : QVariant(priceBand);
    const QString total = vbFormat(qlonglong(accounts.size()), QStringLiteral("#,##0"));
    QVariantList values;
    values.reserve(BlockSize * (suppliers ? 2 : 3));
    clsTransactionGuard transaction(connection, hook);
    for (qsizetype start = 0; start < accounts.size(); start += BlockSize) {
        const qsizetype end = std::min<qsizetype>(start + BlockSize, accounts.size());
        values.clear();
        for (qsizetype i = start; i < end; ++i) {
            values << companyValue << QVariant(accounts.at(i));
            if (!suppliers)
                values << band;
        }
        // True when blockSql fits: for a full block, or for the first block, for whose length it
        // was built. Only a shorter last block after others needs a new text.
        const bool whole = end - start == BlockSize || start == 0;
        const QString sql = whole ? blockSql : statementOf(end - start);
        QElapsedTimer timer;
        timer.start();
        connection.run(sql, values);
        modTrace::Trace(whole ? blockTrace : QStringLiteral("Execute SQL: ") + sql, float(timer.nsecsElapsed()) / 1e9f);
        // A short last block reports nothing, so lists of fewer than ten accounts show no
        // progress.
        if (end - start == BlockSize && progress)
            progress(vbFormat(qlonglong(end), QStringLiteral("#,##0")) + QStringLiteral(" / ") + total);
    }
    // Reached only after every block has run, so the accounts are registered together.
    transaction.Commit();
}

void frmAccountsList::cmdOK_Click()
{
    // Register lets database errors through to here, where the number and text are shown. The
    // popup stays open, because ClosePopup comes after the inserts.
    try {
        Register();
    } catch (const LdxError& e) {
        QString prompt = QStringLiteral("Unable to import Accounts from QLA.\r\n\r\n") + QString::number(e.number())
                         + QStringLiteral(": ") + e.description();
        LDXForm->MsgBoxZq(prompt, MessageRoutine::Exclamation);
    }
}

void frmAccountsList::Register()
{
    // Suppliers need right 7, customers right 4; the test comes before anything is read or
    // written.
    if (!modLDX::UserHasRight(mblnSuppliers ? 7 : 4)) {
        QString prompt = QStringLiteral("Unable to import Accounts from QLA.\r\n\r\n")
                         + lgs(QStringLiteral("MsgNoRight"), QStringLiteral("You do not have the right to make this change."));
        LDXForm->MsgBoxZq(prompt, MessageRoutine::Exclamation);
        return;
    }
    // The accounts: the ticked rows in grid order (list box), or the current row.
    QStringList accounts;
    QString band;
    const int accountCol = fgData->colIndex(QStringLiteral("Account"));
    const int fixed = fgData->fixedRows();
    if (fgData->selectionSetting() == FlexGrid::SelectionListBox) {
        for (int r : fgData->selectedRows())
            accounts << AccountOf(fgData->textMatrix(r, accountCol));
        // The band comes from the setting's Info, and its yes/no answer is ignored. Without the
        // row the band stays empty and customers get Null. Supplier inserts do not use it.
        modLDX::GetApplicationSetting(QStringLiteral("Default Customer Price Band"), band);
    } else if (fgData->selectionSetting() == FlexGrid::SelectionByRow) {
        // A heading row or no current row leaves the list empty. Nothing is inserted then, but the
        // parent is still called back and the popup closes.
        if (fgData->row() >= fixed && fgData->row() < fgData->rows())
            accounts << AccountOf(fgData->textMatrix(fgData->row(), accountCol));
        band = QStringLiteral("A");
    }
    // The progress callback processes pending events during the inserts. Disabling the form keeps
    // a second click on OK from starting another registration in the middle of this one.
    setEnabled(false);
    try {
        clsBusyPointer busy;
        RegisterAccounts(*modDatabase::GetSharedConnection(), mblnSuppliers, modSession::SessionCompany(), accounts,
                         band,
                         [this](const QString& text) {
                             SetStatusText(text);
                             QApplication::processEvents();
                         },
                         m_transactionHook);
    } catch (const LdxError&) {
        // Enabled again before the error travels on, so that the user can work with the popup
        // after cmdOK_Click has shown the message.
        setEnabled(true);
        throw;
    }
    setEnabled(true);
    SetStatusText(QString());
    // The last registered code in list order is handed to the parent's populate routine, or an
    // empty text when nothing was chosen.
    const QString last = accounts.isEmpty() ? QString() : accounts.last();
    if (mblnSuppliers) {
        SetPopupResult(-1);
        modPopups::CallBack(ParentForm(), "PopulateSuppliers", {last, true});
    } else {
        modPopups::CallBack(ParentForm(), "PopulateCustomers", {last, true});
    }
    ClosePopup();
}
