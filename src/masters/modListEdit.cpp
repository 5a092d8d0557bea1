/*
 * Saves a bound row in a transaction and asks about unsaved entries when a window closes. Both
 * steps share the caller's unsavedRows flag: SaveRow leaves it set when a failure follows the
 * write, and QueryUnload then treats the window as changed even if the entries equal the row.
 */
#include "masters/modListEdit.h"

#include "controls/binding/DataBindingSource.h"
#include "controls/widgets/ZqForm.h"
#include "core/modTrace.h"
#include "platform/ado/Errors.h"
#include "platform/base/LdxError.h"
#include "platform/dialogs/MessageRoutine.h"
#include "services/modDatabase.h"
#include "shell/modActionGuard.h"
#include "shell/modSaveQuestion.h"

#include <QWidget>

namespace modListEdit {

bool SaveRow(ZqForm& form, const QString& caption, const RowSave& save)
{
    DataBindingSource& dbs = save.dbs;
    const auto setSaving = [&save](bool on) {
        if (save.saving)
            *save.saving = on;
    };
    try {
        // The guard lives inside the try block, so it is destroyed, and the transaction ended,
        // before the handler below restores the state and shows a message.
        clsTransactionGuard transaction(*modDatabase::GetSharedConnection(), save.hook);
        dbs.RSCurrentStateStore();
        setSaving(true);
        const bool saved = dbs.Save();
        setSaving(false);
        if (!saved) {
            // The guard is still alive on this path, so the rollback is explicit and comes before
            // the restore and the callback.
            transaction.Rollback();
            dbs.RSCurrentStateRestore();
            if (save.rolledBack)
                save.rolledBack();
            return false;
        }
        // From here a failure leaves the written rows pending for a retry.
        save.unsavedRows = true;
        if (save.within)
            save.within();
        transaction.Commit();
        save.unsavedRows = false;
        return true;
    } catch (const LdxError& e) {
        setSaving(false);
        dbs.RSCurrentStateRestore();
        if (save.rolledBack)
            save.rolledBack();
        // The window's own report comes first. An empty duplicate text falls through to the
        // general message.
        if (save.failed)
            save.failed(e);
        else if (QString duplicate = save.duplicateMessage && ado::IsDuplicateKey(e) ? save.duplicateMessage() : QString();
            !duplicate.isEmpty())
            form.MsgBoxZq(duplicate, MessageRoutine::Exclamation);
        else
            form.MsgBoxZqStd(ZqMsg_Fail_Update, caption, QString(), int(e.number()), e.description());
        return false;
    }
}

bool QueryUnload(QWidget& window, ZqForm& form, DataBindingSource& dbs, bool unsavedRows,
                 const std::function<bool()>& save, const std::function<void()>& discarded)
{
    bool changed = false;
    try {
        // Without a recordset nothing counts as changed, whatever the flag says.
        changed = dbs.Recordset() && (unsavedRows || dbs.DataChanged());
    } catch (const LdxError& e) {
        modTrace::Trace(window.objectName() + QStringLiteral(": DataChanged ") + e.description());
        changed = unsavedRows;
    }
    if (!changed)
        return true;
    return modSaveQuestion::AskOnClose(
        window, form,
        [&] {
            // Starting as false keeps the window open when the save ends in an error before
            // assigning a result.
            bool saved = false;
            modActionGuard::Run(window, "Save", [&] { saved = save(); });
            return saved;
        },
        [&] {
            modActionGuard::Run(window, "Cancel", [&] {
                dbs.Cancel();
                if (discarded)
                    discarded();
            });
        });
}

} // namespace modListEdit
