// Editing: adding and editing rows, writing the controls into the row,
// saving with the updated stamps, the batch with the "Last one wins" rule,
// cancelling, deleting and refreshing.
#include "controls/binding/DataBindingSource.h"

#include "platform/base/LdxError.h"
#include "platform/dialogs/MessageRoutine.h"
#include "services/clsZqUser.h"
#include "services/modDatabase.h"
#include "services/modPublic.h"
#include "platform/base/MessageText.h"

#include <QMetaMethod>
#include <QScopeGuard>
#include <QVarLengthArray>
#include <QWidget>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

constexpr int InvalidPropertyValue = 380;

// The two spellings of a stamp field (names of other lengths are passed
// over without a comparison).
bool isStampField(const QString& name, QStringView withUnderscore, QStringView without)
{
    const qsizetype n = name.size();
    return (n == withUnderscore.size() && name.compare(withUnderscore, Qt::CaseInsensitive) == 0)
           || (n == without.size() && name.compare(without, Qt::CaseInsensitive) == 0);
}

bool isUpdatedBy(const QString& name) { return isStampField(name, u"UPDATED_BY", u"UpdatedBy"); }

bool isUpdatedAt(const QString& name) { return isStampField(name, u"UPDATED_AT", u"UpdatedAt"); }

// Calls f with each value of the current row (chapters aside), read from
// the row store as the fields read it; false when f answers false.
template <class F>
bool forEachRowValue(ado::Recordset& rs, F&& f)
{
    const ado::RecordsetRows rows(rs);
    std::optional<uint32_t> row;
    for (int i = 0; i < rows.fieldCount(); ++i) {
        if (rows.field(i).type == ado::adChapter)
            continue;
        if (!row)
            row = rows.currentRow();
        if (!row)
            return f(rs.Fields(i).Value()); // raises as a field's value does
        if (!f(rows.value(*row, i)))
            return false;
    }
    return true;
}

// The current row's status and values (chapters aside); empty off the rows.
QVariantList currentRowState(ado::Recordset& rs)
{
    QVariantList state;
    if (rs.BOF() || rs.Eof())
        return state;
    state.reserve(rs.Fields().Count() + 1);
    state << rs.Status();
    forEachRowValue(rs, [&state](const QVariant& v) {
        state << v;
        return true;
    });
    return state;
}

// Whether the current row's state is the one kept, compared as the lists
// of currentRowState compare, without a second list.
bool sameRowState(ado::Recordset& rs, const QVariantList& state)
{
    if (rs.BOF() || rs.Eof())
        return state.isEmpty();
    if (state.isEmpty() || state.front() != QVariant(rs.Status()))
        return false;
    qsizetype at = 1;
    return forEachRowValue(rs, [&](const QVariant& v) { return at < state.size() && state.at(at++) == v; })
           && at == state.size();
}

// Shown, or raised while a transaction is open (the caller reports it after its rollback).
void saveFailed(const LdxError& e)
{
    modPublic::ShowOrRaise(QStringLiteral("Unable to save the record.") + CrLf2 + e.description(), MessageRoutine::Critical,
                           e.number(), QStringLiteral("DataBindingSource.Save"));
}

} // namespace

void DataBindingSource::Add()
{
    if (m_editMode != ZqDataViewOnly)
        throw LdxError(LdxError::GeneralError, errorSource("Add"),
                       QStringLiteral("Save or Cancel the current changes first."));
    emit RecordEditStart(ZqDataAdding);
    m_rs->AddNew();
    m_editMode = ZqDataAdding;
}

void DataBindingSource::Edit()
{
    if (m_editMode != ZqDataViewOnly)
        throw LdxError(LdxError::GeneralError, errorSource("Edit"),
                       QStringLiteral("Save or Cancel the current changes first."));
    emit RecordEditStart(ZqDataEditing);
    m_editMode = ZqDataEditing;
}

bool DataBindingSource::PopulateRSFromControls()
{
    const char* const source = "PopulateRSFromControls";
    if (!CurrentRecordValid())
        throw LdxError(LdxError::GeneralError, errorSource(source),
                       QStringLiteral("The data cannot be saved because the current record is not valid."));
    if (BoundToOtherFields())
        EnumerateBoundControls();
    const FieldPass pass(*this);
    const int modeAtStart = m_rs->EditMode();
    const int n = m_rs->Fields().Count();
    // A window's row has a few dozen fields: kept on the stack.
    QVarLengthArray<QVariant, 64> fresh(n);
    QVarLengthArray<bool, 64> writable(n);
    std::fill(writable.begin(), writable.end(), false);
    for (int i = 0; i < n; ++i) {
        const ado::FieldInfo& info = Info(i);
        if (!(info.attributes & (ado::adFldUpdatable | ado::adFldUnknownUpdatable)))
            continue;
        // A shaped row's chapter is no value of the row.
        if (info.type == ado::adChapter)
            continue;
        writable[i] = true;
        bool cancel = false;
        ReadValueToSave(i, cancel, fresh[i]);
        if (cancel)
            return false;
    }
    QVarLengthArray<int, 16> changed;
    for (int i = 0; i < n; ++i) {
        if (!writable[i])
            continue;
        if (SameValue(i, fresh[i], m_rs->Fields(i).Value()))
            continue;
        changed.push_back(i);
        const QVariant& v = fresh[i];
        const ado::FieldInfo& info = Info(i);
        if (m_autoSetUpdated && !(info.attributes & ado::adFldIsNullable)
            && (modDatabase::IsNull(v) || modDatabase::IsEmpty(v)) && !isUpdatedBy(info.name) && !isUpdatedAt(info.name))
            throw LdxError(LdxError::GeneralError, errorSource(source),
                           QStringLiteral("Database field ") + quoted(info.name) + QStringLiteral(" is required."));
    }
    QVarLengthArray<std::pair<int, QVariant>, 16> written;
    for (int i : changed) {
        ado::Field& f = m_rs->Fields(i);
        const QVariant before = f.Value();
        try {
            f.setValue(fresh[i]);
        } catch (const LdxError& e) {
            if (modeAtStart != ado::adEditNone) {
                for (auto it = written.rbegin(); it != written.rend(); ++it)
                    m_rs->Fields(it->first).setValue(it->second);
            } else if (m_rs->EditMode() != ado::adEditNone) {
                m_rs->CancelUpdate();
            }
            throw LdxError(LdxError::GeneralError, errorSource(source),
                           QStringLiteral("Unable to set database field ") + quoted(f.Name())
                               + QStringLiteral(" to a new value: ") + e.description());
        }
        written.emplace_back(i, before);
    }
    return true;
}

bool DataBindingSource::ValidateParentForm()
{
    // A window that validates its controls offers ValidateControls(); a
    // refusal is error 380 (or a false answer).
    QWidget* form = m_parentForm;
    if (!form)
        return true;
    const int index = form->metaObject()->indexOfMethod("ValidateControls()");
    if (index < 0)
        return true;
    try {
        const QMetaMethod m = form->metaObject()->method(index);
        if (m.returnType() == QMetaType::Bool) {
            bool ok = true;
            m.invoke(form, Qt::DirectConnection, Q_RETURN_ARG(bool, ok));
            return ok;
        }
        m.invoke(form, Qt::DirectConnection);
    } catch (const LdxError& e) {
        return e.number() != InvalidPropertyValue;
    } catch (...) {
    }
    return true;
}

void DataBindingSource::StampUpdated()
{
    // The last field of either name (-1: none).
    int updatedBy = -1, updatedAt = -1;
    for (int i = m_rs->Fields().Count() - 1; i >= 0 && (updatedBy < 0 || updatedAt < 0); --i) {
        const QString name = m_rs->Fields(i).Name();
        if (updatedBy < 0 && isUpdatedBy(name))
            updatedBy = i;
        else if (updatedAt < 0 && isUpdatedAt(name))
            updatedAt = i;
    }
    // Written in the order of the walk from the last field to the first.
    for (int i : {std::max(updatedBy, updatedAt), std::min(updatedBy, updatedAt)}) {
        if (i < 0)
            continue;
        ado::Field& f = m_rs->Fields(i);
        try {
            if (i == updatedBy) {
                const auto user = modPublic::HostUser();
                f.setValue(user ? user->UserId() : QVariant());
            } else {
                f.setValue(modDatabase::GetServerDateTime());
            }
        } catch (const LdxError&) {
            // A stamp that cannot be written is left out.
        }
    }
}

bool DataBindingSource::Save()
{
    if (!ValidateParentForm())
        return false;
    // Whether values are translated is asked once for the whole save.
    const bool holdsTranslation = m_passTranslates < 0;
    if (holdsTranslation)
        m_passTranslates = PassTranslates() ? 1 : 0;
    const auto releaseTranslation = qScopeGuard([this, holdsTranslation] {
        if (holdsTranslation)
            m_passTranslates = -1;
    });
    if (!PopulateRSFromControls())
        return false;
    if (m_rs->EditMode() != ado::adEditNone) {
        if (m_autoSetUpdated)
            StampUpdated();
        try {
            m_rs->Update();
        } catch (const LdxError& e) {
            saveFailed(e);
            return false;
        }
    }
    const bool result = m_autoSaveBatch ? SaveBatch() : true;
    if (result) {
        m_editMode = ZqDataViewOnly;
        // Only controls not showing the row's value are set again (stamps,
        // keys, values the window adjusted or a control it changed).
        if (m_autoSaveBatch)
            DisplayRecord(true);
    }
    return result;
}

bool DataBindingSource::SaveBatch()
{
    auto currentStatus = [this]() -> int {
        try {
            return m_rs->Status();
        } catch (const LdxError&) {
            return 0;
        }
    };
    try {
        m_rs->UpdateBatch(ado::adAffectAllChapters);
        return true;
    } catch (const LdxError& first) {
        if (!m_autoOverwriteChanges)
            return false;
        if (!(currentStatus() & ado::adRecConcurrencyViolation)) {
            saveFailed(first);
            return false;
        }
    }
    try {
        m_rs->Resync(ado::adAffectCurrent, ado::adResyncUnderlyingValues);
    } catch (const LdxError& e) {
        saveFailed(e);
        return false;
    }
    if (currentStatus() & ado::adRecDBDeleted) {
        // The row is gone: its change is dropped, the other pending rows stay
        // for the caller, and the save has not happened.
        try {
            m_rs->CancelBatch(ado::adAffectCurrent);
        } catch (const LdxError& e) {
            saveFailed(e);
            return false;
        }
        modPublic::ShowOrRaise(QStringLiteral("Another user has removed this record whilst you were editing it!") + CrLf2
                                   + QStringLiteral("Your changes have been discarded."),
                               MessageRoutine::Exclamation, ado::errors::adErrRowConflict, QStringLiteral("DataBindingSource.SaveBatch"));
        return false;
    }
    try {
        m_rs->UpdateBatch(ado::adAffectAll);
        return true;
    } catch (const LdxError& e) {
        saveFailed(e);
        return false;
    }
}

void DataBindingSource::Cancel()
{
    // Detached from its recordset (a window dropping its changes on close):
    // nothing is left to cancel.
    if (!m_rs) {
        m_editMode = ZqDataViewOnly;
        return;
    }
    if (m_autoSaveBatch) {
        if (m_editMode == ZqDataAdding)
            Delete();
        CancelBatch();
        return;
    }
    if (m_editMode == ZqDataAdding)
        Delete();
    else if (m_editMode == ZqDataEditing)
        DisplayRecord();
    m_editMode = ZqDataViewOnly;
}

void DataBindingSource::CancelBatch()
{
    m_rs->CancelBatch(ado::adAffectAll);
    QVariant bookmark;
    if (!m_rs->BOF() && !m_rs->Eof() && !(m_rs->Status() & (ado::adRecDeleted | ado::adRecDBDeleted)))
        bookmark = m_rs->Bookmark();
    m_rs->setSort(m_rs->Sort());
    if (m_rs->RecordCount() > 0 && bookmark.isValid())
        m_rs->setBookmark(bookmark);
    if (m_rs->Eof() && !m_rs->BOF()) {
        m_rs->MovePrevious();
    } else if (m_rs->BOF() && !m_rs->Eof()) {
        m_rs->MoveNext();
    } else if (!m_rs->BOF() && !m_rs->Eof() && (m_rs->Status() & (ado::adRecDeleted | ado::adRecDBDeleted))) {
        m_rs->MoveNext();
        if (m_rs->Eof() && m_rs->RecordCount() > 0)
            m_rs->MovePrevious();
    } else {
        DisplayRecord();
    }
    m_editMode = ZqDataViewOnly;
}

void DataBindingSource::Delete()
{
    m_rs->Delete(ado::adAffectCurrent);
    if (!m_rs->Eof()) {
        m_rs->MoveNext();
        if (m_rs->Eof() && !m_rs->BOF())
            m_rs->MovePrevious();
    }
    if (m_autoSaveBatch)
        SaveBatch();
}

void DataBindingSource::MoveQuietly(const std::function<void()>& steps)
{
    m_quietMoves = true;
    try {
        steps();
    } catch (...) {
        m_quietMoves = false;
        onMoveComplete(ado::adRsnMove);
        throw;
    }
    m_quietMoves = false;
    onMoveComplete(ado::adRsnMove);
}

QVariant DataBindingSource::Resync(int AffectRecords, int ResyncValues)
{
    // The row is shown once, when the move to it below completes, not also
    // when the resync itself reports the move.
    const QVariantList before = currentRowState(*m_rs);
    m_quietMoves = true;
    try {
        m_rs->Resync(AffectRecords, ResyncValues);
    } catch (...) {
        m_quietMoves = false;
        throw;
    }
    m_quietMoves = false;
    // Moving to the same row shows the refreshed values.
    if (m_rs->BOF() || m_rs->Eof()) {
        onMoveComplete(ado::adRsnResynch);
        return {};
    }
    // The row as it was: no move to it again. The entries show it already
    // in view mode; while editing, those that differ from it are set again.
    if (!before.isEmpty() && sameRowState(*m_rs, before)) {
        emit RecordMove(m_editMode == ZqDataViewOnly || DisplayRecord(true));
        return {};
    }
    try {
        m_rs->setBookmark(m_rs->Bookmark());
    } catch (...) {
        onMoveComplete(ado::adRsnResynch);
        throw;
    }
    return {};
}
