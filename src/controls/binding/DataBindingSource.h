#pragma once

#include "controls/binding/modBoundControls.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/RecordsetRows.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QWidget;

enum ZqDataEditModes : int32_t { ZqDataViewOnly = 0, ZqDataEditing = 1, ZqDataAdding = 2 };
enum EnumRetrieveDataReasons : int { RDR_DisplayData = 0, RDR_AddNewData = 1 };
enum RecordEditStopReasons : int { resrSaved = 1, resrCancelled = 2 };

// Binds the controls of its window that name a DataField to the current row
// of a recordset: shows the row on every move, tells whether the user changed
// a value, and writes the values back (Save, SaveBatch) with the updated-by
// and updated-at stamps and the "Last one wins" rule for rows another user
// changed meanwhile. It has no user interface; place it on the window.
class DataBindingSource : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool AutoSaveBatch READ AutoSaveBatch WRITE setAutoSaveBatch)
    Q_PROPERTY(bool AutoSetUpdated READ AutoSetUpdated WRITE setAutoSetUpdated)
    Q_PROPERTY(bool AutoOverwriteChanges READ AutoOverwriteChanges WRITE setAutoOverwriteChanges)
    Q_PROPERTY(int EditMode READ EditMode)
public:
    // The control belongs to the window that (directly or through containers) holds it.
    explicit DataBindingSource(QObject* container = nullptr);
    ~DataBindingSource() override;

    // --- settings ------------------------------------------------------------
    bool AutoSaveBatch() const { return m_autoSaveBatch; }
    void setAutoSaveBatch(bool v);
    bool AutoSetUpdated() const { return m_autoSetUpdated; }
    void setAutoSetUpdated(bool v);
    // Indicates whether "Last one wins" rule will automatically overwrite other changes made to this record.
    bool AutoOverwriteChanges() const { return m_autoOverwriteChanges; }
    void setAutoOverwriteChanges(bool v);
    void InitProperties();
    void ReadProperties(const QVariantMap& bag);
    QVariantMap WriteProperties() const;

    // --- binding and display -------------------------------------------------
    ado::RecordsetPtr Recordset() const { return m_rs; }
    // Binds the window's controls and shows the current row; an enumeration
    // error reaches the caller after the recordset has been replaced.
    void setRecordset(ado::RecordsetPtr rs);
    int EditMode() const { return m_editMode; }
    // True when the user changed a bound, editable value of the current row.
    bool DataChanged();
    // One field (its exact name); on a change the two values are handed back.
    bool DataFieldChanged(const QString& DataField, QVariant* FieldValueCur = nullptr,
                          QVariant* FieldValueOrig = nullptr);
    bool BoundControlEditable(int16_t RsFieldIndex = 0, int16_t CtlIndex = 0);
    void RSCurrentStateStore() {}
    void RSCurrentStateRestore() {}

    // --- editing (DataBindingSourceEdit.cpp) ---------------------------------
    void Add();
    void Edit();
    // False when the window's validation or a DataSaveToSource handler
    // refused, or the row update or the batch failed.
    bool Save();
    bool SaveBatch();
    void Cancel();
    void CancelBatch();
    void Delete();
    QVariant Resync(int AffectRecords = ado::adAffectAll, int ResyncValues = ado::adResyncAllValues);
    // Runs steps that move the recordset more than once (a delete and the
    // move after it) and shows only the row they end on, also when they raise.
    void MoveQuietly(const std::function<void()>& steps);

    // The character translation of values on an Oracle-type connection: the
    // shared service's CharTranslateVar unless replaced (an empty function
    // restores it).
    using CharTranslator = std::function<QVariant(const QVariant& value, bool savingToDB)>;
    static void setCharTranslator(CharTranslator translator);

    // The owning window's handlers of DataReadFromSource and DataSaveToSource,
    // called directly for every field before the signals' receivers (which
    // get the value as the handler left it); empty functions remove them.
    // A read handler declared for new rows only is not called while an
    // existing row is shown (RDR_DisplayData); a save handler given the
    // fields it handles (names in any case) is called for those alone.
    using ReadHandler = std::function<void(const QString& DataField, QVariant& Value, int RetrieveDataReason)>;
    using SaveHandler = std::function<void(const QString& DataField, QVariant& Value, bool& Cancel)>;
    enum class ReadsRows { All, NewOnly };
    void setFieldHandlers(ReadHandler read, SaveHandler save, ReadsRows readsRows = ReadsRows::All,
                          QStringList savedFields = {});

    // --- state, for hosts and tests ------------------------------------------
    QWidget* ParentForm() const { return m_parentForm; }
    int BoundCount() const { return int(m_bound.size()); }
    // 1-based, as the events and BoundControlEditable count them.
    QObject* BoundControl(int index) const;
    // The control that serves a field (nullptr when none).
    QObject* ControlOfField(int fieldIndex) const;

signals:
    void PropertyChanged(const QString& name);
    void DataReadFromSource(const QString& DataField, QVariant& Value, int RetrieveDataReason);
    void DataSaveToSource(const QString& DataField, QVariant& Value, bool& Cancel);
    void RecordEditStart(int EditMode);
    void RecordEditStop(int EditMode, int Reason); // published, never raised
    void RecordMove(bool RecordIsValid);

private:
    struct Bound {
        QPointer<QObject> control;
        int kind = 0;
    };
    // Display side (DataBindingSource.cpp).
    void EnumerateBoundControls();
    // Whether the recordset's fields are others than those the controls
    // were bound to (a requery of a table made again, say).
    bool BoundToOtherFields() const;
    QString ResolveFieldName(const QString& name) const;
    // With changedOnly a control already showing the row's value is left as
    // it is (the redisplay after a save reads every control again: the
    // window may have changed any of them while the save ran).
    bool DisplayRecord(bool changedOnly = false);
    void DisplayField(int i, bool changedOnly = false);
    void ClearControls();
    bool CurrentRecordValid() const;
    QVariant GetValueToSave(int i, bool& cancel)
    {
        QVariant value;
        ReadValueToSave(i, cancel, value);
        return value;
    }
    // The same into value, which holds nothing when called.
    void ReadValueToSave(int i, bool& cancel, QVariant& value);
    // The initial value of field i of the row being added, as change
    // detection compares it with the control's (DataChanged and
    // DataFieldChanged alike): the field's original value, read and saved
    // as a shown value is (with the events and the translation).
    QVariant NewRowInitialValue(int i);
    // Translates the value in place (numbers and values of a connection
    // without translation stay as they are).
    void Translate(QVariant& value, int fieldType, bool savingToDB) const
    {
        // A pass known not to translate leaves every value alone.
        if (m_passTranslates != 0)
            TranslateField(value, fieldType, savingToDB);
    }
    void TranslateField(QVariant& value, int fieldType, bool savingToDB) const;
    // Whether values are translated at all, asked once per pass over the
    // fields while a FieldPass is alive.
    bool TranslationActive() const;
    // The same, and some translation is there to do it: what a pass holds.
    bool PassTranslates() const;
    // One pass over the fields: the translation check is asked once (unless
    // an enclosing save holds it).
    struct FieldPass {
        explicit FieldPass(const DataBindingSource& source);
        ~FieldPass();
        FieldPass(const FieldPass&) = delete;
        FieldPass& operator=(const FieldPass&) = delete;

    private:
        const DataBindingSource& m_source;
        bool m_translation;
    };
    int ControlIndexOfField(int i) const
    {
        if (i < 0 || i >= int(m_fieldMap.size()))
            return 0;
        const int k = m_fieldMap[size_t(i)];
        return k < 0 ? -k : k;
    }
    // The kind (modBoundControls::Kind) of the control serving a field.
    int KindOfField(int i) const
    {
        const int k = ControlIndexOfField(i);
        return k > 0 ? m_bound[size_t(k - 1)].kind : int(modBoundControls::Kind::None);
    }
    // The name, type, size and attributes of a field of the recordset.
    const ado::FieldInfo& Info(int i) const;
    void onMoveComplete(int reason);
    void releaseBound();
    QString errorSource(const char* operation) const;
    // The value shown for comparing a not-added row (the pending value, or
    // the stored one while the row is being edited).
    QVariant ComparisonValue(int i) const;
    // Change test of a value read from the controls against a row value.
    bool SameValue(int i, const QVariant& fromControl, const QVariant& stored) const;
    // The per-field events: the handler, then the signal once it has had a
    // receiver (a signal never connected is not sent).
    void connectNotify(const QMetaMethod& signal) override;
    void NotifyRead(const QString& field, QVariant& value, int reason);
    // Whether NotifyRead for the reason reaches a handler or a receiver.
    bool ReadNotified(int reason) const
    {
        return m_readReceivers || (m_readHandler && (reason == RDR_AddNewData || !m_readNewRowsOnly));
    }
    void NotifySave(int fieldIndex, const QString& field, QVariant& value, bool& cancel);
    // Whether the save handler is called for the field of the current rows.
    bool SaveHandlerTakes(int fieldIndex);
    // Edit side (DataBindingSourceEdit.cpp).
    bool PopulateRSFromControls();
    bool ValidateParentForm();
    void StampUpdated();

    ado::RecordsetPtr m_rs;
    QMetaObject::Connection m_moveConnection;
    QPointer<QWidget> m_parentForm;
    QMetaObject::Connection m_unloadConnection;
    int m_editMode = ZqDataViewOnly;
    int16_t m_sourceCount = 0;
    std::vector<Bound> m_bound;
    std::vector<int16_t> m_fieldMap;
    // The fields version of the rows the field map was made for.
    uint64_t m_boundFields = 0;
    bool m_fieldsChecked = false;
    // Moves reported while set are not shown (Resync shows the row once).
    bool m_quietMoves = false;
    bool m_autoSaveBatch = true;
    bool m_autoSetUpdated = true;
    bool m_autoOverwriteChanges = true;
    // -1 outside a pass; otherwise whether the pass translates.
    mutable int m_passTranslates = -1;
    ReadHandler m_readHandler;
    SaveHandler m_saveHandler;
    bool m_readNewRowsOnly = false;
    // The fields the save handler takes (empty: all).
    QStringList m_saveFields;
    bool m_readReceivers = false;
    bool m_saveReceivers = false;
};

inline QObject* DataBindingSource::BoundControl(int index) const
{
    if (index < 1 || index > int(m_bound.size()))
        return nullptr;
    return m_bound[size_t(index - 1)].control;
}

inline QObject* DataBindingSource::ControlOfField(int i) const { return BoundControl(ControlIndexOfField(i)); }
