/*
 * Lists the QLA users that can still be registered for the session's company and registers the
 * selected one, either as a program user or as a purchase order buyer. The form that opened the
 * popup decides the mode, and the mode decides the right needed, the SQL, the tables written and
 * the method called back. Load fixes the mode and fills the grid, so it has to come before OK.
 * cmdOK_Click checks the right and the row, Register handles messages and the opener's refresh,
 * and RegisterUser does the writing in one transaction.
 */
#include "admin/frmUsersList.h"

#include "controls/widgets/ZqForm.h"
#include "core/modAppPublic.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modLDXRights.h"
#include "core/modLDXUsers.h"
#include "core/modSession.h"
#include "core/modTrace.h"
#include "platform/ado/Command.h"
#include "platform/ado/Connection.h"
#include "platform/base/LdxError.h"
#include "platform/base/MessageText.h"
#include "platform/dialogs/MessageRoutine.h"
#include "platform/grid/FlexGrid.h"
#include "services/clsLanguage.h"
#include "shell/clsBusyPointer.h"
#include "shell/clsListGrid.h"
#include "shell/modPopups.h"

#include <QPushButton>

namespace {

// The designed buttons' width.
constexpr int ButtonWidth = 1155;

} // namespace

frmUsersList::frmUsersList(QWidget* parent) : frmListPopup(QStringLiteral("frmUsersList"), ButtonWidth, parent)
{
    fgData->setSelectionSetting(FlexGrid::SelectionByRow);
    ListGrid->SetKey(QStringLiteral("LDX_User_Id"));
    ListGrid->SetDefaultSort(QStringLiteral("[QLA_USER_NAME] Asc"));
}

// A missing opener, or one that is not a widget, casts to null and gives users mode.
bool frmUsersList::BuyersMode() const
{
    const auto* opener = qobject_cast<const QWidget*>(ParentForm());
    return opener && modAppPublic::FormName(opener) == u"frmPOBuyers";
}

// The answer depends on mblnBuyers, so the mode must be set before this is asked. Right 21 is the
// one frmUserSecurity requires for editing.
bool frmUsersList::HasRight() const { return modLDX::UserHasRight(mblnBuyers ? 16 : 21); }

void frmUsersList::ShowNoRight()
{
    QString prompt = lgs(QStringLiteral("MsgNoRight"), QStringLiteral("You do not have the right to make this change."));
    LDXForm->MsgBoxZq(prompt, MessageRoutine::Exclamation);
}

// Both modes start from the KRTPAR rows and left join Users, so an unregistered QLA user stays in
// the result with null Users columns. Users mode keeps just those rows; buyers mode keeps
// registered users that have no PO_Buyers row. The caller must bind the one key pattern.
QString frmUsersList::UsersSQL(bool buyers, bool sqlServer)
{
    const QString own = modDatabase::OwnSchema();
    const QString userOfKey = sqlServer ? QStringLiteral("RIGHT(REPLICATE(' ', 3) + Substr(VOLMAR.KRTPAR.PAR_DBKEY, 8, 3), 3)")
                                        : QStringLiteral("Rpad(Substr(VOLMAR.KRTPAR.PAR_DBKEY, 8, 3), 3, ' ')");
    QString inner = QStringLiteral("Select Rtrim(Substr(VOLMAR.KRTPAR.PAR_DATA, 1, 24)) as QLA_USER_NAME,"
                                   " Substr(VOLMAR.KRTPAR.PAR_DBKEY, 8, 3) as QLA_USER_ID,"
                                   " Users.Company as LDX_COMPANY, Users.User_Id as LDX_USER_ID");
    if (buyers)
        inner += QStringLiteral(", PO_Buyers.User_Id as LDX_BUYER");
    inner += QStringLiteral(" From VOLMAR.KRTPAR Left Join ") + own + QStringLiteral(".Users Users On Users.QLA_USER_ID = ")
             + userOfKey + QStringLiteral(" And Users.Company = Substr(VOLMAR.KRTPAR.PAR_DBKEY, 2, 3)");
    if (buyers)
        inner += QStringLiteral(" Left Join ") + own
                 + QStringLiteral(".PO_Buyers PO_Buyers On PO_Buyers.User_Id = Users.User_Id And PO_Buyers.Company = Users.Company");
    inner += QStringLiteral(" Where VOLMAR.KRTPAR.PAR_DBKEY Like ?");
    return QStringLiteral("Select QLA_USER_NAME, QLA_USER_ID, LDX_USER_ID as LDX_User_Id From (") + inner
           + (buyers ? QStringLiteral(") U Where U.LDX_BUYER Is Null And U.LDX_COMPANY Is Not Null")
                     : QStringLiteral(") U Where U.LDX_COMPANY Is Null"));
}

bool frmUsersList::Load()
{
    mblnBuyers = BuyersMode();
    if (!HasRight()) {
        ShowNoRight();
        return false;
    }
    {
        clsBusyPointer busy;
        const QString sql = modDatabase::ConvertSQL(UsersSQL(mblnBuyers, modDatabase::IsSQLServer()));
        modTrace::Trace(sql);
        ado::Command command(modDatabase::GetSharedConnection(), sql);
        // The pattern has to agree with the key positions used in UsersSQL: for company 001 it is
        // 0001T4%, where characters 2 to 4 give 001 again and the user id starts at character 8.
        command.Parameters().Append(ado::Command::CreateParameter(
            {}, ado::adVarChar, ado::adParamInput, 12, u'0' + modSession::SessionCompany() + QStringLiteral("T4%")));
        mrsUsers = std::make_shared<ado::Recordset>();
        mrsUsers->Open(command, ado::adOpenStatic, ado::adLockReadOnly);
    }
    if (mrsUsers->RecordCount() == 0) {
        QString prompt = lgs(QStringLiteral("POBuy0003"), QStringLiteral("There are no QLA Users to register."));
        LDXForm->MsgBoxZq(prompt, MessageRoutine::Exclamation);
        return false;
    }
    mrsUsers->setSort(QStringLiteral("[QLA_USER_NAME] Asc"));
    setWindowTitle(lgs(QStringLiteral("POBuy0002"), QStringLiteral("QLA Users")));
    BindList(mrsUsers);
    const int nameCol = fgData->colIndex(QStringLiteral("QLA_USER_NAME"));
    fgData->setTextMatrix(0, nameCol, lgs(QStringLiteral("LitName"), QStringLiteral("Name")));
    fgData->setTextMatrix(0, fgData->colIndex(QStringLiteral("QLA_USER_ID")), lgs(QStringLiteral("LitUser"), QStringLiteral("User")));
    // Hidden but still needed: Register reads the id from this column's text.
    fgData->setColHidden(fgData->colIndex(QStringLiteral("LDX_User_Id")), true);
    SizeToGrid(nameCol);
    return true;
}

// Returns the Users id, new or existing. A throw at any step leaves before Commit, so a new user
// and its buyer row are committed together or not at all.
int32_t frmUsersList::RegisterUser(ado::Connection& connection, bool buyers, const QString& company,
                                   const QString& qlaUserId, const QString& ldxUserId,
                                   const clsTransactionGuard::Hook& hook)
{
    clsTransactionGuard transaction(connection, hook);
    bool numeric = false;
    int32_t id = ldxUserId.trimmed().toInt(&numeric);
    // Empty text, as for a user without a Users row, does not convert and leads to an insert; text
    // such as 17 is taken as the existing id.
    if (!numeric)
        id = modLDX::InsertUser(connection, company, qlaUserId);
    if (buyers) {
        // The lock a removal takes: nobody removes the user meanwhile.
        if (!modLDX::LockUserRow(connection, id))
            throw LdxError(LdxError::GeneralError, QStringLiteral("frmUsersList.RegisterUser"),
                           QStringLiteral("The user %1 was not found.").arg(id));
        modLDX::InsertBuyer(connection, company, id);
    }
    transaction.Commit();
    return id;
}

void frmUsersList::cmdOK_Click()
{
    // Register disables the form while it works, so a second OK in that time is ignored.
    if (!isEnabled() || !mrsUsers)
        return;
    // Asked again because the right may have changed since Load.
    if (!HasRight()) {
        ShowNoRight();
        return;
    }
    const int row = fgData->row();
    if (row < fgData->fixedRows() || row >= fgData->rows())
        return;
    Register();
}

void frmUsersList::Register()
{
    const int row = fgData->row();
    const QString qlaUserId = fgData->textMatrix(row, fgData->colIndex(QStringLiteral("QLA_USER_ID")));
    const QString ldxUserId = fgData->textMatrix(row, fgData->colIndex(QStringLiteral("LDX_User_Id")));
    setEnabled(false);
    int32_t id = 0;
    try {
        clsBusyPointer busy;
        id = RegisterUser(*modDatabase::GetSharedConnection(), mblnBuyers, modSession::SessionCompany(), qlaUserId,
                          ldxUserId, m_transactionHook);
    } catch (const LdxError& e) {
        // Enabled again before the message, and the popup stays open so another attempt is
        // possible.
        setEnabled(true);
        QString prompt = errorMessage(QStringLiteral("Unable to import Users from QLA."), e.number(), e.description());
        LDXForm->MsgBoxZq(prompt, MessageRoutine::Exclamation);
        return;
    }
    // Recorded before the refresh, so a failure there cannot hide a registration already
    // committed.
    mlngUserId = id;
    SetPopupResult(-1);
    setEnabled(true);
    // The registration is done; what follows only shows it.
    try {
        clsBusyPointer busy;
        modGetRS::GetRS(QStringLiteral("Users"), true);
        if (mblnBuyers)
            modGetRS::GetRS(QStringLiteral("PO_Buyers"), true);
        // The method goes by name as a string, so renaming it in the opener, such as PopulateUsers
        // in frmUserSecurity, gives no compile error here. The id lets the opener select the new
        // entry.
        modPopups::CallBack(ParentForm(), mblnBuyers ? "PopulateBuyers" : "PopulateUsers", {id});
    } catch (const LdxError& e) {
        const QString list = mblnBuyers ? lgs(QStringLiteral("LitBuyers"), QStringLiteral("Buyers"))
                                        : lgs(QStringLiteral("LitUsers"), QStringLiteral("Users"));
        QString prompt = errorMessage(QStringLiteral("Unable to display %1 list.").arg(list), e.number(), e.description());
        LDXForm->MsgBoxZq(prompt, MessageRoutine::Exclamation);
    }
    ClosePopup();
}
