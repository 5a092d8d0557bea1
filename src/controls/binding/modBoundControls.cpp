#include "controls/binding/modBoundControls.h"

#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/TDBDate.h"
#include "controls/widgets/ZqCheckBox.h"
#include "controls/widgets/ZqNumber.h"

#include "services/modDatabase.h"
#include "services/modPublic.h"

#include "platform/base/LdxError.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QWidget>

#include <initializer_list>
#include <utility>
#include <vector>

namespace modBoundControls {

namespace {

constexpr int NoSuchMember = 438;

[[noreturn]] void noMember(const QObject* control, const char* member)
{
    throw LdxError(NoSuchMember, modPublic::TypeName(control) + u'.' + QLatin1String(member),
                   QStringLiteral("Object doesn't support this property or method"));
}

// A control's own enabled state (not that of its containers).
bool ownEnabled(const QObject* control)
{
    const auto* w = qobject_cast<const QWidget*>(control);
    return w ? !w->testAttribute(Qt::WA_ForceDisabled) : true;
}

// The index of a member among a class's properties, looked up once per
// class and member (-1 when the class has none of that name).
int propertyIndex(const QMetaObject* type, const char* member)
{
    struct Entry {
        const QMetaObject* type;
        const char* member;
        int index;
    };
    thread_local std::vector<Entry> known;
    for (const Entry& e : known)
        if (e.type == type && (e.member == member || qstrcmp(e.member, member) == 0))
            return e.index;
    const int index = type->indexOfProperty(member);
    // The names are the callers' literals; a class's members are few.
    if (known.size() < 512)
        known.push_back({type, member, index});
    return index;
}

QVariant readProperty(const QObject* control, const char* member)
{
    const QMetaObject* type = control->metaObject();
    const int i = propertyIndex(type, member);
    if (i >= 0)
        return type->property(i).read(control);
    if (control->dynamicPropertyNames().contains(member))
        return control->property(member);
    noMember(control, member);
}

void writeProperty(QObject* control, const char* member, const QVariant& value)
{
    const QMetaObject* type = control->metaObject();
    const int i = propertyIndex(type, member);
    if (i >= 0) {
        if (!type->property(i).write(control, value))
            throw LdxError(LdxError::TypeMismatch, modPublic::TypeName(control) + u'.' + QLatin1String(member),
                           QStringLiteral("Invalid property value"));
        return;
    }
    if (control->dynamicPropertyNames().contains(member)) {
        control->setProperty(member, value);
        return;
    }
    noMember(control, member);
}

bool is(const char* a, const char* b) { return qstrcmp(a, b) == 0; }

// One of the members of an exact class, through its reader.
template <class Control, class Value>
bool readMember(const QObject* control, const char* member, QVariant& value,
                std::initializer_list<std::pair<const char*, Value (Control::*)() const>> readers)
{
    if (control->metaObject() != &Control::staticMetaObject)
        return false;
    for (const auto& [name, reader] : readers)
        if (is(member, name)) {
            value = (static_cast<const Control*>(control)->*reader)();
            return true;
        }
    return false;
}

// The values a binding reads at every save and display, read straight from
// this library's own control classes (the readers their properties use);
// false for another class, a subclass or another member.
bool readOwnControl(const QObject* control, Kind kind, const char* member, QVariant& value)
{
    switch (kind) {
    case Kind::ZqDropdown:
        return readMember<ZqDropdown, QVariant>(control, member, value, {{"BoundValue", &ZqDropdown::BoundValue}});
    case Kind::ZqNumber:
        return readMember<ZqNumber, QVariant>(control, member, value, {{"Value", &ZqNumber::Value},
                                                                       {"MinValue", &ZqNumber::MinValue},
                                                                       {"MaxValue", &ZqNumber::MaxValue}})
               || readMember<ZqNumber, QString>(control, member, value, {{"DisplayText", &ZqNumber::DisplayText}});
    case Kind::TDBDate:
        return readMember<TDBDate, QVariant>(control, member, value, {{"Value", &TDBDate::Value},
                                                                      {"MinDate", &TDBDate::MinDate},
                                                                      {"MaxDate", &TDBDate::MaxDate}});
    case Kind::ZqCheckBox:
        return readMember<ZqCheckBox, int>(control, member, value, {{"Value", &ZqCheckBox::Value}});
    default:
        return false;
    }
}

} // namespace

Kind KindOf(const QObject* control)
{
    if (!control)
        return Kind::None;
    static const std::pair<const char*, Kind> named[] = {
        {"LDXProdCode", Kind::LDXProdCode}, {"KVNProdCode", Kind::KVNProdCode}, {"ZqDropdown", Kind::ZqDropdown},
        {"ZqNumber", Kind::ZqNumber},       {"TDBNumber", Kind::TDBNumber},     {"TDBDate", Kind::TDBDate},
        {"ZqCheckBox", Kind::ZqCheckBox},   {"TDBCombo", Kind::TDBCombo},
    };
    const QString type = modPublic::TypeName(control);
    for (const auto& [name, kind] : named)
        if (type == QLatin1String(name))
            return kind;
    if (qobject_cast<const QLineEdit*>(control) || qobject_cast<const QPlainTextEdit*>(control))
        return Kind::TextBox;
    if (qobject_cast<const QCheckBox*>(control))
        return Kind::CheckBox;
    return Kind::None;
}

bool IsTextLike(Kind kind) { return kind == Kind::LDXProdCode || kind == Kind::KVNProdCode || kind == Kind::TextBox; }

QString DataField(const QObject* control)
{
    const QVariant v = control->property("DataField");
    return v.isValid() ? v.toString() : QString();
}

QString Name(const QObject* control) { return control->objectName(); }

QVariant Get(QObject* control, Kind kind, const char* member)
{
    if (is(member, "Enabled") && (kind == Kind::TextBox || kind == Kind::CheckBox
                                  || propertyIndex(control->metaObject(), "Enabled") < 0))
        return ownEnabled(control);
    if (auto* lines = kind == Kind::TextBox ? qobject_cast<QPlainTextEdit*>(control) : nullptr) {
        // The multi-line text box: no length limit.
        if (is(member, "Text"))
            return lines->toPlainText();
        if (is(member, "Locked"))
            return lines->isReadOnly();
        if (is(member, "MaxLength"))
            return 0;
        noMember(control, member);
    }
    if (kind == Kind::TextBox) {
        auto* box = static_cast<QLineEdit*>(control);
        if (is(member, "Text"))
            return box->text();
        if (is(member, "Locked"))
            return box->isReadOnly();
        if (is(member, "MaxLength")) // Qt's default length means "no limit"
            return box->maxLength() == 32767 ? 0 : box->maxLength();
        noMember(control, member);
    }
    if (kind == Kind::CheckBox) {
        if (is(member, "Value")) {
            const Qt::CheckState s = static_cast<QCheckBox*>(control)->checkState();
            return s == Qt::Checked ? 1 : (s == Qt::PartiallyChecked ? 2 : 0);
        }
        noMember(control, member);
    }
    QVariant v;
    if (!readOwnControl(control, kind, member, v))
        v = readProperty(control, member);
    if (!v.isValid() && (is(member, "Value") || is(member, "BoundValue")))
        return modDatabase::Null();
    return v;
}

void Set(QObject* control, Kind kind, const char* member, const QVariant& value)
{
    if (auto* lines = kind == Kind::TextBox ? qobject_cast<QPlainTextEdit*>(control) : nullptr) {
        if (is(member, "Text"))
            lines->setPlainText(value.toString());
        else if (!is(member, "MaxLength"))
            noMember(control, member);
        return;
    }
    if (kind == Kind::TextBox) {
        auto* box = static_cast<QLineEdit*>(control);
        if (is(member, "Text")) {
            // The same text again would only be laid out again.
            const QString text = value.toString();
            if (box->text() != text)
                box->setText(text);
        }
        else if (is(member, "MaxLength"))
            box->setMaxLength(value.toInt() > 0 ? value.toInt() : 32767);
        else
            noMember(control, member);
        return;
    }
    if (kind == Kind::CheckBox) {
        if (!is(member, "Value"))
            noMember(control, member);
        const int v = value.toInt();
        auto* box = static_cast<QCheckBox*>(control);
        if (v == 2)
            box->setTristate(true);
        box->setCheckState(v == 1 ? Qt::Checked : (v == 2 ? Qt::PartiallyChecked : Qt::Unchecked));
        return;
    }
    writeProperty(control, member, value);
}

void WalkControls(QObject* window, const std::function<void(QObject*)>& visit)
{
    for (QObject* child : window->children()) {
        if (auto* w = qobject_cast<QWidget*>(child); w && w->isWindow())
            continue;
        visit(child);
        if (KindOf(child) == Kind::None)
            WalkControls(child, visit);
    }
}

} // namespace modBoundControls
