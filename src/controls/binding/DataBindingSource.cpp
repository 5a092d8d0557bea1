// Binding and display: finding the bound controls, showing a row, clearing,
// reading values for saving, editability and change detection.
#include "controls/binding/DataBindingSource.h"

#include "controls/binding/modBoundControls.h"

#include "controls/widgets/ZqControlBase.h"
#include "platform/ado/RecordsetHelpers.h"
#include "platform/base/LdxError.h"
#include "platform/base/Money.h"
#include "platform/dialogs/MessageRoutine.h"
#include "services/clsCharTranslation.h"
#include "services/clsDatabase.h"
#include "services/modDatabase.h"
#include "services/modPublic.h"
#include "services/modSharedInstances.h"
#include "platform/base/MessageText.h"

#include <QLocale>
#include <QMetaMethod>
#include <QWidget>

#include <optional>
#include <utility>

using modBoundControls::Kind;
using M = modBoundControls::Member;
namespace bc = modBoundControls;

namespace {

const QString LibraryTitle = QStringLiteral("ZqControls2");

// Text without its trailing blanks.
QString trimRight(QString text)
{
    // Only blanks are cut; tabs and line breaks at the end stay. A text of blanks alone becomes
    // empty, which ReadValueToSave may then turn into no value.
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == u' ')
        --end;
    text.truncate(end);
    return text;
}

// A check box shows no value as unticked: the value it then saves.
QVariant UncheckedValue(int fieldType) { return fieldType == ado::adBoolean ? QVariant(false) : QVariant(0); }

Kind kindOf(int k) { return static_cast<Kind>(k); }

bool isWholeNumber(const QVariant& v)
{
    // Booleans, floating-point values and amounts do not count as whole numbers here, so
    // sameShownValue takes them for equal only when both sides have the same type.
    switch (v.metaType().id()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// Text against a stored text without its trailing blanks.
bool sameTrimmedText(const QString& text, const QString& stored)
{
    // Only the stored side loses its blanks: "AB" equals a stored "AB   ", but "AB " does not. The
    // other text is expected to be trimmed already, as ReadValueToSave does. Views are compared,
    // so no copy is made.
    qsizetype end = stored.size();
    while (end > 0 && stored.at(end - 1) == u' ')
        --end;
    return QStringView(text) == QStringView(stored).first(end);
}

// No value, as a text box or an empty list saves it.
const QVariant& noValue()
{
    static const QVariant null = modDatabase::Null();
    return null;
}

// A control's value that needs no redisplay: both without a value, the
// same value of the same type, or the same whole number (a list's key
// column may hold it as text or in an integer of another width).
bool sameShownValue(const QVariant& shown, const QVariant& value)
{
    const bool noShown = shown.isNull();
    const bool noValue = value.isNull();
    if (noShown || noValue)
        return noShown && noValue;
    if (shown.metaType() == value.metaType())
        return ado::EqualOfOneType(shown, value);
    // From here on the types differ. A wrong "false" costs only a needless redisplay, while a
    // wrong "true" would leave an old value on the screen, so unclear pairs count as different.
    if (!isWholeNumber(value))
        return false;
    if (isWholeNumber(shown))
        return shown.toLongLong() == value.toLongLong();
    // The text must be the plain decimal form: "7" matches 7, while "007" or "7 " does not and is
    // shown again.
    return shown.metaType().id() == QMetaType::QString && shown.toString() == QString::number(value.toLongLong());
}

// A number box holds an amount: it shows the value when the value comes to
// that amount, whatever the field's type (a whole number, a fraction, digits).
bool sameShownNumber(const QVariant& shown, const QVariant& value)
{
    // The type test also makes the cast below valid, as it reads the amount directly out of the
    // variant.
    if (shown.metaType() != QMetaType::fromType<Money>() || value.isNull())
        return sameShownValue(shown, value);
    try {
        return Money::fromVariant(value) == *static_cast<const Money*>(shown.constData());
    } catch (const LdxError&) {
        // A value that cannot be turned into an amount counts as different, so the caller goes on
        // to set it and the control decides what becomes of it.
        return false;
    }
}

bool isEmptyOrNull(const QVariant& v) { return modDatabase::IsEmpty(v) || modDatabase::IsNull(v); }

// The default locale's decimal point and group separator (none: a null
// character), read again only for another default locale.
struct NumberMarks {
    QChar decimal;
    QChar group;
};

const NumberMarks& numberMarks()
{
    // Kept per thread, so no lock is needed. A changed default locale is noticed at the next call,
    // because the locale is compared each time and only the marks are cached.
    thread_local std::optional<QLocale> known;
    thread_local NumberMarks marks;
    const QLocale loc;
    if (!known || !(*known == loc)) {
        known = loc;
        marks.decimal = loc.decimalPoint().at(0);
        const QString group = loc.groupSeparator();
        marks.group = group.isEmpty() ? QChar() : group.at(0);
    }
    return marks;
}

// Regional number text with the default two digits.
QString regionalNumber(const QVariant& v)
{
    try {
        // The sign is taken off first and put back as text, or -0.50 would lose it: its whole part
        // is 0. The division by 100 leaves two digits when the scale is 10000: a raw value of
        // 12345600 gives 1234 units and a remainder of 5600, hence 56 cents.
        const Money m = Money::fromVariant(v).round(2);
        const QLocale loc;
        const int64_t raw = m.raw() < 0 ? -m.raw() : m.raw();
        const int64_t units = raw / Money::Scale;
        const int64_t cents = (raw % Money::Scale) / 100;
        return (m.raw() < 0 ? QStringLiteral("-") : QString()) + loc.toString(qlonglong(units)) + loc.decimalPoint()
               + QStringLiteral("%1").arg(cents, 2, 10, QLatin1Char('0'));
    } catch (const LdxError&) {
        return v.toString();
    }
}

QString generalDate(const QVariant& v)
{
    const QDateTime dt = v.toDateTime();
    if (!dt.isValid())
        return v.toString();
    const QLocale loc;
    QString s = loc.toString(dt.date(), QLocale::ShortFormat);
    // A time of exactly midnight is taken as a date without a time and left out.
    if (dt.time() != QTime(0, 0))
        s += u' ' + loc.toString(dt.time(), QLocale::LongFormat);
    return s;
}

} // namespace

DataBindingSource::DataBindingSource(QObject* container) : QObject(container)
{
    setObjectName(QStringLiteral("DataBindingSource"));
}

DataBindingSource::~DataBindingSource() = default;

void DataBindingSource::setAutoSaveBatch(bool v)
{
    // The change is announced even when the new value equals the old one; the two setters below do
    // the same.
    m_autoSaveBatch = v;
    emit PropertyChanged(QStringLiteral("AutoSaveBatch"));
}

void DataBindingSource::setAutoSetUpdated(bool v)
{
    m_autoSetUpdated = v;
    emit PropertyChanged(QStringLiteral("AutoSetUpdated"));
}

void DataBindingSource::setAutoOverwriteChanges(bool v)
{
    m_autoOverwriteChanges = v;
    emit PropertyChanged(QStringLiteral("AutoOverwriteChanges"));
}

void DataBindingSource::InitProperties()
{
    m_autoSaveBatch = m_autoSetUpdated = m_autoOverwriteChanges = true;
}

void DataBindingSource::ReadProperties(const QVariantMap& bag)
{
    // The default true stands in InitProperties, here and in WriteProperties. The three must stay
    // equal, or a property left out of the bag would come back with another value than it had.
    m_autoSaveBatch = PropertyBag::read(bag, QStringLiteral("AutoSaveBatch"), true).toBool();
    m_autoSetUpdated = PropertyBag::read(bag, QStringLiteral("AutoSetUpdated"), true).toBool();
    m_autoOverwriteChanges = PropertyBag::read(bag, QStringLiteral("AutoOverwriteChanges"), true).toBool();
}

QVariantMap DataBindingSource::WriteProperties() const
{
    QVariantMap bag;
    PropertyBag::write(bag, QStringLiteral("AutoSaveBatch"), m_autoSaveBatch, true);
    PropertyBag::write(bag, QStringLiteral("AutoSetUpdated"), m_autoSetUpdated, true);
    PropertyBag::write(bag, QStringLiteral("AutoOverwriteChanges"), m_autoOverwriteChanges, true);
    return bag;
}

QString DataBindingSource::errorSource(const char* operation) const
{
    return LibraryTitle + QStringLiteral(".DataBindingSource.") + QLatin1String(operation);
}

const ado::FieldInfo& DataBindingSource::Info(int i) const
{
    // The index is not checked here; callers pass a position within the open recordset's fields.
    return ado::RecordsetRows(*m_rs).field(i);
}

// ---- setting the recordset and finding the controls ------------------------

void DataBindingSource::setRecordset(ado::RecordsetPtr rs)
{
    // The old recordset is disconnected before it is replaced, or its moves would still trigger a
    // display of the new one. A null recordset is allowed: it ends the binding and shows nothing.
    // An error raised while the controls are being found reaches the caller.
    if (m_moveConnection)
        disconnect(m_moveConnection);
    m_rs = std::move(rs);
    if (m_rs)
        m_moveConnection = connect(m_rs.get(), &ado::Recordset::MoveComplete, this,
                                   &DataBindingSource::onMoveComplete, Qt::DirectConnection);
    EnumerateBoundControls();
    if (CurrentRecordValid())
        DisplayRecord();
}

void DataBindingSource::releaseBound()
{
    // Runs when the form is destroyed. Without it the bound list and the field map would outlast
    // the controls they describe; with zeros in the map no field points to a control any more.
    m_bound.clear();
    std::fill(m_fieldMap.begin(), m_fieldMap.end(), int16_t(0));
}

void DataBindingSource::EnumerateBoundControls()
{
    // Rebuilds two linked tables: m_bound lists the controls this source serves, and m_fieldMap
    // holds for each recordset field the position of its control in that list, counted from 1,
    // with 0 for none. Both depend on the current fields, so this must run again once the
    // recordset has other fields.
    m_bound.clear();
    if (!m_rs || !(m_rs->State() & ado::adStateOpen))
        return;
    // Remembers which set of fields the map was built for; BoundToOtherFields compares against it.
    m_boundFields = ado::RecordsetRows(*m_rs).version().fields;
    QWidget* form = modPublic::GetParentForm(parent());
    if (form != m_parentForm) {
        // Only the current parent form may clear the binding, so the link to an earlier form is
        // cut before the new one is made.
        if (m_unloadConnection)
            disconnect(m_unloadConnection);
        m_parentForm = form;
        if (form)
            m_unloadConnection = connect(form, &QObject::destroyed, this, [this] { releaseBound(); });
    }
    m_fieldMap.assign(size_t(m_rs->Fields().Count()), 0);
    if (!form)
        return;
    // Counted only while the count is 0, then kept for later calls. With two or more sources on
    // the form a DataField must name its source, so the count decides how names are read below.
    if (m_sourceCount == 0) {
        int16_t n = 0;
        bc::WalkControls(form, [&n](QObject* c) {
            if (modPublic::TypeName(c) == QLatin1String("DataBindingSource"))
                ++n;
        });
        m_sourceCount = n;
    }
    const QString prefix = m_sourceCount >= 2 ? objectName() + u'.' : QString();
    // Collected first: the walk cannot be left from inside with an error.
    std::vector<QObject*> controls;
    bc::WalkControls(form, [&controls](QObject* c) {
        if (bc::KindOf(c) != Kind::None)
            controls.push_back(c);
    });
    for (QObject* c : controls) {
        const QString dataField = bc::DataField(c);
        if (dataField.isEmpty())
            continue;
        // With sources named A and B, "A.NAME" belongs to A and is passed over by B. A name
        // without a dot could belong to either and raises an error; controls entered before that
        // point stay in m_bound.
        if (m_sourceCount >= 2) {
            if (!dataField.contains(u'.'))
                throw LdxError(LdxError::GeneralError, errorSource("EnumerateBoundControls"),
                               QStringLiteral("Control ") + quoted(bc::Name(c))
                                   + QStringLiteral(" has a DataField specified but does not specify which "
                                                    "DataBindingSource to use."));
            if (!dataField.startsWith(prefix, Qt::CaseInsensitive))
                continue;
        }
        const Kind kind = bc::KindOf(c);
        m_bound.push_back({c, int(kind)});
        // The control is listed even if no field matches its name below; DisplayRecord reports
        // such controls. The position is taken after the push, so it starts at 1 and leaves 0 free
        // to mean none.
        const int16_t k = int16_t(m_bound.size());
        const QString name = ResolveFieldName(m_sourceCount >= 2 ? dataField.mid(prefix.size()) : dataField);
        auto& fields = m_rs->Fields();
        for (int i = 0; i < fields.Count(); ++i) {
            if (fields.Item(i).Name().compare(name, Qt::CaseInsensitive) != 0)
                continue;
            // The sign marks a shared field. If controls 2 and 5 are bound to one field, its entry
            // becomes 2 and then -2; a third control changes nothing. The number stays that of the
            // first control found.
            int16_t& e = m_fieldMap[size_t(i)];
            if (e == 0)
                e = k;
            else if (e > 0)
                e = int16_t(-e);
        }
    }
}

bool DataBindingSource::BoundToOtherFields() const
{
    return m_rs && (m_rs->State() & ado::adStateOpen) && ado::RecordsetRows(*m_rs).version().fields != m_boundFields;
}

QString DataBindingSource::ResolveFieldName(const QString& name) const
{
    // A DataField may hold a piece of a select list: "T.NAME as CNAME" gives "CNAME", the name the
    // recordset knows. A further word after the alias is cut off.
    const qsizetype as = name.indexOf(QLatin1String(" as "), 0, Qt::CaseInsensitive);
    if (as >= 0) {
        const QString rest = name.mid(as + 4);
        const qsizetype space = rest.indexOf(u' ');
        return space >= 0 ? rest.left(space) : rest;
    }
    // The table prefix is dropped only if it is the recordset's unique table: with "ORDERS" set,
    // "ORDERS.ID" becomes "ID", while "ITEMS.ID" stays whole.
    const QString table = m_rs->Properties(QStringLiteral("Unique Table")).toString();
    if (!table.isEmpty() && name.startsWith(table + u'.', Qt::CaseInsensitive))
        return name.mid(table.size() + 1);
    return name;
}

// ---- display ---------------------------------------------------------------

bool DataBindingSource::CurrentRecordValid() const
{
    try {
        // The order matters: the pointer, the open state and the position are tested before the
        // status is read, since there is no row to ask otherwise. A deleted row counts as no
        // record, and so does a recordset that raises an error here.
        if (!m_rs || !(m_rs->State() & ado::adStateOpen) || m_rs->BOFOrEOF())
            return false;
        return !(m_rs->Status() & (ado::adRecDeleted | ado::adRecDBDeleted));
    } catch (const LdxError&) {
        return false;
    }
}

namespace {
DataBindingSource::CharTranslator& translator()
{
    static DataBindingSource::CharTranslator t;
    return t;
}
} // namespace

// One translator serves the sources of the whole program, not just one object. An empty function
// takes it away again, and the shared translation is used if there is one.
void DataBindingSource::setCharTranslator(CharTranslator t) { translator() = std::move(t); }

void DataBindingSource::setFieldHandlers(ReadHandler read, SaveHandler save, ReadsRows readsRows, QStringList savedFields)
{
    // Handlers and field list are replaced together. An empty list means that the save handler
    // takes each field; see SaveHandlerTakes.
    m_readHandler = std::move(read);
    m_saveHandler = std::move(save);
    m_readNewRowsOnly = readsRows == ReadsRows::NewOnly;
    m_saveFields = std::move(savedFields);
}

bool DataBindingSource::SaveHandlerTakes(int i)
{
    if (!m_saveHandler)
        return false;
    if (m_saveFields.isEmpty())
        return true;
    const ado::RecordsetRows rows(*m_rs);
    return i >= 0 && i < rows.fieldCount() && m_saveFields.contains(rows.field(i).name, Qt::CaseInsensitive);
}

void DataBindingSource::connectNotify(const QMetaMethod& signal)
{
    // Notes that someone listens, so that NotifyRead and NotifySave can skip the emit for sources
    // without a receiver.
    static const QMetaMethod read = QMetaMethod::fromSignal(&DataBindingSource::DataReadFromSource);
    static const QMetaMethod save = QMetaMethod::fromSignal(&DataBindingSource::DataSaveToSource);
    if (signal == read)
        m_readReceivers = true;
    else if (signal == save)
        m_saveReceivers = true;
}

void DataBindingSource::NotifyRead(const QString& field, QVariant& value, int reason)
{
    // The handler runs before the signal, and both get the same variable, so receivers see what
    // the handler made of it. A receiver's change counts only if it is made before emit returns,
    // which needs a direct connection.
    if (m_readHandler && (reason == RDR_AddNewData || !m_readNewRowsOnly))
        m_readHandler(field, value, reason);
    if (m_readReceivers)
        emit DataReadFromSource(field, value, reason);
}

void DataBindingSource::NotifySave(int i, const QString& field, QVariant& value, bool& cancel)
{
    if (SaveHandlerTakes(i))
        m_saveHandler(field, value, cancel);
    if (m_saveReceivers)
        emit DataSaveToSource(field, value, cancel);
}

bool DataBindingSource::TranslationActive() const
{
    // During a field pass the answer is already stored, which spares asking for the server type at
    // each field. Outside a pass it is worked out anew; no connection, or an error while asking,
    // means no translation.
    if (m_passTranslates >= 0)
        return m_passTranslates != 0;
    if (!modDatabase::GetSharedConnection())
        return false;
    try {
        return modDatabase::GetServerType() == ST_Oracle;
    } catch (const LdxError&) {
        return false;
    }
}

bool DataBindingSource::PassTranslates() const
{
    // Without a translator nor a shared translation no value changes.
    return TranslationActive() && (translator() || GetSharedCharTranslation());
}

DataBindingSource::FieldPass::FieldPass(const DataBindingSource& source)
    : m_source(source), m_translation(source.m_passTranslates < 0)
{
    // -1 means that no pass is running. Only the outermost pass, which finds -1, stores the
    // answer; a pass begun inside it, for example by a handler, uses what is there.
    if (m_translation)
        m_source.m_passTranslates = m_source.PassTranslates() ? 1 : 0;
}

DataBindingSource::FieldPass::~FieldPass()
{
    // Only the pass that stored the answer drops it. Otherwise an inner pass would end the outer
    // one's early, and without the reset a later change of connection or translator would go
    // unnoticed.
    if (m_translation)
        m_source.m_passTranslates = -1;
}

void DataBindingSource::TranslateField(QVariant& value, int fieldType, bool savingToDB) const
{
    if (modDatabase::IsNumericFieldType(fieldType) || !TranslationActive())
        return;
    // The program-wide translator goes before the shared translation; the two are never applied
    // one after the other.
    if (translator()) {
        value = translator()(value, savingToDB);
    } else if (const clsCharTranslation* translation = GetSharedCharTranslation()) {
        value = translation->CharTranslateVar(value, savingToDB);
    }
}

void DataBindingSource::onMoveComplete(int)
{
    // While moves are quiet neither the display nor the RecordMove signal follows, so the controls
    // keep what they show.
    if (m_quietMoves)
        return;
    const bool ok = DisplayRecord();
    // A failed display clears the controls only if there is no usable row, as past the end or on a
    // deleted one. If the display merely stopped on a valid row, they are left alone.
    if (!ok && !CurrentRecordValid())
        ClearControls();
    emit RecordMove(ok);
}

bool DataBindingSource::DisplayRecord(bool changedOnly)
{
    if (!CurrentRecordValid())
        return false;
    try {
        if (m_bound.empty() || BoundToOtherFields())
            EnumerateBoundControls();
    } catch (const LdxError& e) {
        modPublic::ShowMessage(QStringLiteral("Unable to correctly display record.") + CrLf2 + e.description(),
                               MessageRoutine::Exclamation);
    }
    // Names without a field are reported at the first display only, or a wrong DataField would
    // bring a message at each move. The flag is set before the messages, so a display that starts
    // while one is open does not repeat them.
    if (!m_fieldsChecked) {
        m_fieldsChecked = true;
        const QString prefix = m_sourceCount >= 2 ? objectName() + u'.' : QString();
        for (const Bound& b : m_bound) {
            if (!b.control)
                continue;
            const QString dataField = bc::DataField(b.control);
            QString name = dataField;
            if (!prefix.isEmpty() && name.startsWith(prefix, Qt::CaseInsensitive))
                name = name.mid(prefix.size());
            // The name as the binding resolves it (alias, table prefix).
            if (m_rs->Fields().indexOf(ResolveFieldName(name)) < 0)
                modPublic::ShowMessage(QStringLiteral("Control '") + bc::Name(b.control)
                                           + QStringLiteral("' is bound to invalid field '") + dataField
                                           + QStringLiteral("'!"),
                                       MessageRoutine::Exclamation);
        }
    }
    // Keeps the translation answer for the whole loop and drops it on each way out, the early
    // return included.
    const FieldPass pass(*this);
    const ado::RecordsetRows rows(*m_rs);
    const int n = rows.fieldCount();
    const ado::RecordsetRows::Version shown = rows.version();
    for (int i = 0; i < n; ++i) {
        // A handler may have read the rows again (through a clone): the
        // display stops once the fields or the current row are gone.
        if (!(rows.version() == shown) && (rows.version().fields != shown.fields || !CurrentRecordValid()))
            return false;
        // A field that fails shows its own message and the loop goes on, so a true result means
        // that the fields were gone through, not that each one succeeded.
        DisplayField(i, changedOnly);
    }
    return true;
}

void DataBindingSource::DisplayField(int i, bool changedOnly)
{
    QString fieldName;
    try {
        const ado::FieldInfo& info = Info(i);
        const int type = info.type;
        QObject* c = ControlOfField(i);
        const int reason = m_rs->EditMode() == ado::adEditAdd ? RDR_AddNewData : RDR_DisplayData;
        // A field nobody shows nor hears of is not read (a chapter would be built for nothing).
        if (!c && !ReadNotified(reason))
            return;
        fieldName = info.name;
        // The order is fixed: the stored value is translated first, then handed to the read
        // handlers, then shown, so handlers work with the text the user will see. A chapter holds
        // rows, not text, and is not translated.
        QVariant value = m_rs->Fields(i).Value();
        if (type != ado::adChapter)
            Translate(value, type, false);
        if (ReadNotified(reason))
            NotifyRead(fieldName, value, reason);
        if (!c)
            return;
        const Kind kind = kindOf(KindOfField(i));
        const auto setShown = [&](M member, const QVariant& shown) { bc::Set(c, kind, member, shown); };
        switch (kind) {
        case Kind::LDXProdCode:
        case Kind::KVNProdCode:
        case Kind::TextBox: {
            // A text box without a limit of its own takes the column's size, so the user cannot
            // type more than the field holds. A limit already set, being other than 0, is kept.
            if (kind == Kind::TextBox && modDatabase::IsShortStringFieldType(type)
                && bc::IntValue(c, kind, M::MaxLength) == 0)
                bc::Set(c, kind, M::MaxLength, Info(i).definedSize);
            const QString text = trimRight(modDatabase::NullToString(value));
            if (!changedOnly || bc::Text(c, kind) != text)
                setShown(M::Text, text);
            break;
        }
        case Kind::ZqCheckBox:
        case Kind::CheckBox: {
            const int shown = type == ado::adBoolean ? int(modDatabase::NullToBoolean(value))
                                                         : int(modDatabase::NullToLong(value));
            if (!changedOnly || bc::IntValue(c, kind, M::Value) != shown)
                setShown(M::Value, shown);
            break;
        }
        case Kind::TDBCombo:
            if (!changedOnly || !sameShownValue(bc::Get(c, kind, M::BoundText), value))
                setShown(M::BoundText, value);
            break;
        case Kind::ZqDropdown:
            if (!changedOnly || !sameShownValue(bc::Get(c, kind, M::BoundValue), value))
                setShown(M::BoundValue, value);
            break;
        case Kind::ZqNumber:
        case Kind::TDBNumber:
        case Kind::TDBDate: {
            const bool date = kind == Kind::TDBDate;
            if (!isEmptyOrNull(value)) {
                QVariant fixed;
                // A bound without a value does not limit. Otherwise the nearer bound replaces the
                // value: with a maximum of 100, a stored 150 is shown as 100 and the user is told.
                // The row itself is not written here, so the control then differs from the stored
                // value.
                const QVariant lo = bc::Get(c, kind, date ? M::MinDate : M::MinValue);
                const QVariant hi = bc::Get(c, kind, date ? M::MaxDate : M::MaxValue);
                if (date) {
                    const QDateTime v = value.toDateTime();
                    if (!isEmptyOrNull(lo) && v < lo.toDateTime())
                        fixed = lo;
                    else if (!isEmptyOrNull(hi) && v > hi.toDateTime())
                        fixed = hi;
                } else {
                    const Money v = Money::fromVariant(value);
                    if (!isEmptyOrNull(lo) && v < Money::fromVariant(lo))
                        fixed = lo;
                    else if (!isEmptyOrNull(hi) && v > Money::fromVariant(hi))
                        fixed = hi;
                }
                if (fixed.isValid()) {
                    auto fmt = date ? generalDate : regionalNumber;
                    modPublic::ShowMessage(QStringLiteral("The field ") + quoted(fieldName)
                                               + QStringLiteral(" contained an invalid value of ") + quoted(fmt(value))
                                               + QStringLiteral(".") + CrLf2 + QStringLiteral("It has been changed to ")
                                               + quoted(fmt(fixed)) + QStringLiteral("."),
                                           MessageRoutine::Information);
                    value = fixed;
                }
            }
            // Compared after the limits were applied, so a value cut to its maximum is not set
            // again while the box already shows that maximum.
            if (!changedOnly || !(date ? sameShownValue(bc::Get(c, kind, M::Value), value)
                                       : sameShownNumber(bc::Get(c, kind, M::Value), value)))
                setShown(M::Value, value);
            break;
        }
        case Kind::None:
            break;
        }
    } catch (const LdxError& e) {
        modPublic::ShowMessage(QStringLiteral("Unable to correctly display the ") + quoted(fieldName)
                                   + QStringLiteral(" field.") + CrLf2 + e.description(),
                               MessageRoutine::Exclamation);
    }
}

void DataBindingSource::ClearControls()
{
    try {
        if (m_bound.empty() || BoundToOtherFields())
            EnumerateBoundControls();
        // Goes by the field map, not by the list of controls, so a control whose DataField matches
        // no field is left as it is.
        for (size_t i = 0; i < m_fieldMap.size(); ++i) {
            QObject* c = ControlOfField(int(i));
            if (!c)
                continue;
            const Kind kind = kindOf(KindOfField(int(i)));
            switch (kind) {
            case Kind::LDXProdCode:
            case Kind::KVNProdCode:
            case Kind::TextBox:
                bc::Set(c, kind, M::Text, QString());
                break;
            case Kind::TDBCombo:
                bc::Set(c, kind, M::BoundText, QString());
                break;
            case Kind::ZqDropdown:
                // The kinds differ in what empty means: text boxes and the TDBCombo get empty
                // text, lists, numbers and dates get Null, and check boxes get 0.
                bc::Set(c, kind, M::BoundValue, modDatabase::Null());
                break;
            case Kind::ZqNumber:
            case Kind::TDBNumber:
            case Kind::TDBDate:
                bc::Set(c, kind, M::Value, modDatabase::Null());
                break;
            case Kind::ZqCheckBox:
            case Kind::CheckBox:
                bc::Set(c, kind, M::Value, 0);
                break;
            case Kind::None:
                break;
            }
        }
    } catch (const LdxError& e) {
        modPublic::ShowMessage(QStringLiteral("Unable to display empty record.") + CrLf2 + e.description(),
                               MessageRoutine::Exclamation);
    }
}

// ---- reading the controls --------------------------------------------------

void DataBindingSource::ReadValueToSave(int i, bool& cancel, QVariant& value)
{
    // Name, type and attributes are copied before NotifySave, which runs outside code that may
    // read the rows again; the field description is not touched after that call.
    const ado::FieldInfo& info = Info(i);
    const QString name = info.name;
    const int type = info.type;
    const int attributes = info.attributes;
    if (QObject* c = ControlOfField(i)) {
        const Kind kind = kindOf(KindOfField(i));
        switch (kind) {
        case Kind::LDXProdCode:
        case Kind::KVNProdCode:
        case Kind::TextBox: {
            // Blank text becomes no value if the field is nullable or numeric. A text field that
            // must have a value gets empty text instead.
            const QString text = trimRight(bc::Text(c, kind));
            // A number field cannot hold empty text: blank is no value.
            if (text.isEmpty() && ((attributes & ado::adFldIsNullable) || modDatabase::IsNumericFieldType(type)))
                value = noValue();
            else
                value = text;
            break;
        }
        case Kind::ZqCheckBox:
        case Kind::CheckBox:
            value = bc::Get(c, kind, M::Value);
            // A check box on a yes/no field saves yes or no, so that an
            // untouched box compares equal to the stored value.
            if (type == ado::adBoolean)
                value = value.toInt() != 0;
            break;
        case Kind::TDBNumber:
        case Kind::TDBDate:
            value = bc::Get(c, kind, M::Value);
            break;
        case Kind::ZqNumber:
            // On a text column the box saves what it displays, so the shown format is what gets
            // stored; on other columns it saves the amount.
            value = modDatabase::IsShortStringFieldType(type) ? bc::Get(c, kind, M::DisplayText)
                                                                  : bc::Get(c, kind, M::Value);
            break;
        case Kind::TDBCombo:
            value = bc::Get(c, kind, M::BoundText);
            break;
        case Kind::ZqDropdown:
            value = bc::Get(c, kind, M::BoundValue);
            break;
        case Kind::None:
            break;
        }
        if (value.metaType().id() == QMetaType::QString && modDatabase::IsNumericFieldType(type)
            && !isEmptyOrNull(value))
        {
            // A numeric field may still get text here, as from a text box. It is read with the
            // marks of the default locale: where the comma is the decimal mark, "1.234,50" becomes
            // the amount 1234.50.
            const NumberMarks& marks = numberMarks();
            value = QVariant::fromValue(Money::fromString(value.toString(), marks.decimal, marks.group));
        }
    } else {
        // A field without a control passes its stored value through the same path. It is
        // translated for display first, because NotifySave expects the user's form and the last
        // step translates back.
        value = m_rs->Fields(i).Value();
        Translate(value, type, false);
    }
    // The mirror image of DisplayField: the save handlers see the value in its display form, and
    // only their result is translated for the database.
    NotifySave(i, name, value, cancel);
    Translate(value, type, true);
}

// ---- editability and change detection --------------------------------------

bool DataBindingSource::BoundControlEditable(int16_t RsFieldIndex, int16_t CtlIndex)
{
    // One of the two indexes must be 0. A control index counts from 1, so 0 means that the field
    // index is used; two zeros therefore ask for the first field.
    if (CtlIndex != 0 && RsFieldIndex != 0)
        throw LdxError(LdxError::GeneralError, QString(),
                       QStringLiteral("BoundControlEditable may not be called with two non-Zero indexes."));
    const int index = CtlIndex != 0 ? CtlIndex : ControlIndexOfField(RsFieldIndex);
    QObject* c = BoundControl(index);
    if (!c)
        return false;
    // The index counts from 1, while the list starts at 0.
    const Kind kind = kindOf(m_bound[size_t(index - 1)].kind);
    if (!bc::Get(c, kind, M::Enabled).toBool())
        return false;
    switch (kind) {
    case Kind::LDXProdCode:
    case Kind::KVNProdCode:
    case Kind::TextBox:
    case Kind::TDBCombo:
        return !bc::Get(c, kind, M::Locked).toBool();
    case Kind::ZqDropdown:
    case Kind::ZqNumber:
    case Kind::TDBDate:
    case Kind::TDBNumber:
        return !bc::Get(c, kind, M::ReadOnly).toBool();
    // Check boxes have no lock that is asked for here; being enabled is enough.
    default:
        return true;
    }
}

bool DataBindingSource::SameValue(int i, const QVariant& fromControl, const QVariant& stored) const
{
    const bool bothText =
        fromControl.metaType().id() == QMetaType::QString && stored.metaType().id() == QMetaType::QString;
    // Text boxes show a value without its trailing blanks (fixed-width
    // columns come padded), so those blanks are no change of the user's.
    if (bothText && bc::IsTextLike(kindOf(KindOfField(i))))
        return sameTrimmedText(*static_cast<const QString*>(fromControl.constData()),
                               *static_cast<const QString*>(stored.constData()));
    // Two values of one type: the comparison ValuesMatch makes, without
    // copying them.
    if (fromControl.isValid() && fromControl.metaType() == stored.metaType()) {
        // Two missing values are equal, and a missing one never equals a present one, so a cleared
        // number box differs from a stored 0.
        const bool noValue = fromControl.isNull(), noStored = stored.isNull();
        if (noValue || noStored)
            return noValue && noStored;
        return ado::EqualOfOneType(fromControl, stored);
    }
    // An amount against a whole number (an amount box on an integer column):
    // ValuesMatch compares their texts, which agree exactly when the amount
    // is that number.
    const int storedType = stored.metaType().id();
    if ((storedType == QMetaType::Int || storedType == QMetaType::LongLong)
        && fromControl.metaType() == QMetaType::fromType<Money>())
    {
        const bool noValue = fromControl.isNull(), noStored = stored.isNull();
        if (noValue || noStored)
            return noValue && noStored;
        const int64_t raw = static_cast<const Money*>(fromControl.constData())->raw();
        const qlonglong whole = storedType == QMetaType::Int ? *static_cast<const int*>(stored.constData())
                                                             : *static_cast<const qlonglong*>(stored.constData());
        // With a scale of 10000, an amount of 5.00 has the raw value 50000 and equals the whole
        // number 5. An amount of 5.50 leaves a remainder of 5000 and differs, where a plain
        // division would have cut it to 5.
        return raw % Money::Scale == 0 && raw / Money::Scale == whole;
    }
    // Reached by the remaining mixed types, such as text against a number, and by invalid
    // variants.
    return modDatabase::ValuesMatch(fromControl, stored, true);
}

QVariant DataBindingSource::ComparisonValue(int i) const
{
    ado::Field& f = m_rs->Fields(i);
    // A value written but not yet confirmed by Update counts as not changed
    // by the user: compare with the stored value, without dropping it.
    if (m_rs->EditMode() == ado::adEditInProgress && !(m_rs->Status() & ado::adRecNew))
        return f.OriginalValue();
    return f.Value();
}

QVariant DataBindingSource::NewRowInitialValue(int i)
{
    // Works out what an untouched control would save on a new row, by sending the field's original
    // value along the way of DisplayField and ReadValueToSave without touching the control. Values
    // filled in by handlers thus do not count as the user's entry. The steps must follow those two
    // methods, or a fresh row would look changed.
    ado::Field& f = m_rs->Fields(i);
    QVariant initial = f.OriginalValue();
    if (modDatabase::IsEmpty(initial))
        initial = modDatabase::Null();
    Translate(initial, f.Type(), false);
    NotifyRead(f.Name(), initial, RDR_AddNewData);
    QObject* c = ControlOfField(i);
    const Kind kind = c ? kindOf(KindOfField(i)) : Kind::None;
    // A text box on such a field saves empty text, not Null, so the starting value has to take the
    // same form.
    if (bc::IsTextLike(kind) && modDatabase::IsNull(initial) && !(f.Attributes() & ado::adFldIsNullable)
        && !modDatabase::IsNumericFieldType(f.Type()))
        initial = QString();
    if ((kind == Kind::ZqCheckBox || kind == Kind::CheckBox) && modDatabase::IsNull(initial))
        initial = UncheckedValue(f.Type());
    // The handlers run again here just to compute a value, so a cancel has no effect. They may be
    // called several times for one row and should give the same result each time.
    bool ignored = false;
    NotifySave(i, f.Name(), initial, ignored);
    Translate(initial, f.Type(), true);
    return initial;
}

bool DataBindingSource::DataChanged()
{
    if (!CurrentRecordValid())
        return false;
    if (BoundToOtherFields())
        EnumerateBoundControls();
    // The handlers and translations called for each field below share one stored translation
    // answer.
    const FieldPass pass(*this);
    const int n = m_rs->Fields().Count();
    const bool adding = m_rs->EditMode() == ado::adEditAdd;
    for (int i = 0; i < n; ++i) {
        // A field the user cannot edit is passed over, even if a handler would give it another
        // value; so is a field without a control.
        if (!BoundControlEditable(int16_t(i)))
            continue;
        bool cancel = false;
        QVariant current = GetValueToSave(i, cancel);
        if (!adding) {
            // The first difference ends the search, so handlers of later fields are not called.
            if (!SameValue(i, current, ComparisonValue(i)))
                return true;
            continue;
        }
        // NewRowInitialValue turns an empty original value into Null before its handlers run; the
        // current value is put into the same form, or the two kinds of nothing could be taken for
        // a change.
        if (modDatabase::IsEmpty(current))
            current = modDatabase::Null();
        if (!SameValue(i, current, NewRowInitialValue(i)))
            return true;
    }
    return false;
}

bool DataBindingSource::DataFieldChanged(const QString& DataField, QVariant* FieldValueCur, QVariant* FieldValueOrig)
{
    if (!CurrentRecordValid())
        return false;
    // The map is renewed before the field is looked up, since an old map could lead to the control
    // of another field.
    if (BoundToOtherFields())
        EnumerateBoundControls();
    const int n = m_rs->Fields().Count();
    int i = 0;
    // Back ends that fold unquoted names answer them in lower case.
    while (i < n && m_rs->Fields(i).Name().compare(DataField, Qt::CaseInsensitive) != 0)
        ++i;
    if (i == n)
        return false;
    bool cancel = false;
    // Unlike DataChanged, this does not ask whether the control can be edited, so a locked control
    // or a field without one is compared too. The cancel flag is not used.
    QVariant current = GetValueToSave(i, cancel);
    QVariant initial;
    if (m_rs->EditMode() == ado::adEditAdd) {
        if (modDatabase::IsEmpty(current))
            current = modDatabase::Null();
        initial = NewRowInitialValue(i);
    } else {
        initial = ComparisonValue(i);
    }
    if (SameValue(i, current, initial))
        return false;
    // Both results are optional, and they are filled only when the field has changed; after a
    // false result the caller's variables are as they were.
    if (FieldValueCur)
        *FieldValueCur = current;
    if (FieldValueOrig)
        *FieldValueOrig = initial;
    return true;
}
