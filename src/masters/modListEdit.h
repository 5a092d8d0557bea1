#pragma once

// The save and close steps a window shares with the list-and-edit window
// (frmListEdit) when it edits a bound row of its own (frmCustomerData).

#include "masters/clsTransactionGuard.h"

#include <QString>

#include <functional>

class DataBindingSource;
class LdxError;
class QWidget;
class ZqForm;

namespace modListEdit {

// The binding source's row saved in one transaction on the shared
// connection. `saving` is set while the binding source writes; `within`
// writes more inside the transaction; `rolledBack` runs after a rollback.
// From the write on, a failure leaves the rows pending (`unsavedRows`) so
// that a retry sends them again; a commit clears it.
struct RowSave {
    DataBindingSource& dbs;
    const clsTransactionGuard::Hook& hook;
    bool& unsavedRows;
    bool* saving = nullptr;
    std::function<void()> within = {};
    std::function<void()> rolledBack = {};
    // The message for a row the database refuses as a duplicate key (empty:
    // the general failure message).
    std::function<QString()> duplicateMessage = {};
    // The window's own report of a failure after the rollback (empty: the
    // duplicate or the general message).
    std::function<void(const LdxError&)> failed = {};
};
// False after a rollback: the binding source refused (it reported), or an
// error, reported after the rollback as the duplicate message or as "Unable
// to update <caption>." with its number and text.
bool SaveRow(ZqForm& form, const QString& caption, const RowSave& save);

// The close question of a window whose entries may be unsaved: nothing asked
// without a change (or rows a failed save left pending); Yes runs `save` and
// lets the window close only when it succeeded, No cancels the entries and
// runs `discarded`, Cancel keeps the window. Errors are the window's
// actions "Save" and "Cancel".
bool QueryUnload(QWidget& window, ZqForm& form, DataBindingSource& dbs, bool unsavedRows,
                 const std::function<bool()>& save, const std::function<void()>& discarded = {});

} // namespace modListEdit
