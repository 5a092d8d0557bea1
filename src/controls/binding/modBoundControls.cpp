/*
 * Sorts controls into kinds and gives one way to read and write their members, whatever widget
 * class is behind them. KindOf looks at the type name first and the widget class second; callers
 * hand the Kind back to Get, Set, Text and IntValue, which cast on it, so it must belong to that
 * same control. Standard text boxes and check boxes are served by direct widget calls, the other
 * kinds through the Qt property that MemberName gives. A member that cannot be reached ends in
 * noMember, which throws. WalkControls finds the controls to work on.
 */
#include "controls/binding/modBoundControls.h"

#include "services/modDatabase.h"
#include "services/modPublic.h"

#include "platform/base/LdxError.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QWidget>

#include <utility>

namespace modBoundControls {

namespace {

constexpr int NoSuchMember = 438;

// Indexed by the Member value, so the order has to follow the enum in the header. A name left out
// at the end would still compile and leave a null pointer in its place.
const char* const MemberNames[MemberCount] = {"Text",     "MaxLength", "Locked",  "ReadOnly",  "Enabled",
                                              "Value",    "DisplayText", "MinValue", "MaxValue", "MinDate",
                                              "MaxDate",  "BoundText", "BoundValue"};

[[noreturn]] void noMember(const QObject* control, Member member)
{
    throw LdxError(NoSuchMember, modPublic::TypeName(control) + u'.' + QLatin1String(MemberName(member)),
                   QStringLiteral("Object doesn't support this property or method"));
}

// A control's own enabled state (not that of its containers).
bool ownEnabled(const QObject* control)
{
    // isEnabled() would also be false when just a parent is disabled; this attribute marks a
    // widget that was disabled itself. An object that is no widget counts as enabled.
    const auto* w = qobject_cast<const QWidget*>(control);
    return w ? !w->testAttribute(Qt::WA_ForceDisabled) : true;
}

// A member among a class's properties (index -1 when the class has none of that name).
struct KnownProperty {
    int index = -1;
    QMetaProperty property;
};

KnownProperty knownProperty(const QMetaObject* type, Member member)
{
    KnownProperty p;
    p.index = type->indexOfProperty(MemberName(member));
    if (p.index >= 0)
        p.property = type->property(p.index);
    return p;
}

int propertyIndex(const QMetaObject* type, Member member) { return knownProperty(type, member).index; }

QVariant readProperty(const QObject* control, Member member)
{
    const KnownProperty p = knownProperty(control->metaObject(), member);
    if (p.index >= 0)
        return p.property.read(control);
    const char* name = MemberName(member);
    // property() gives an invalid variant both for an unknown name and for a property without a
    // value, so the name is looked up first to raise the error only for the unknown one.
    if (control->dynamicPropertyNames().contains(name))
        return control->property(name);
    noMember(control, member);
}

void writeProperty(QObject* control, Member member, const QVariant& value)
{
    const KnownProperty p = knownProperty(control->metaObject(), member);
    if (p.index >= 0) {
        // write() fails when the value cannot be converted to the property's type and also when
        // the property has no setter; both come out as a type mismatch.
        if (!p.property.write(control, value))
            throw LdxError(LdxError::TypeMismatch, modPublic::TypeName(control) + u'.' + QLatin1String(MemberName(member)),
                           QStringLiteral("Invalid property value"));
        return;
    }
    const char* name = MemberName(member);
    // setProperty() would quietly create a dynamic property under an unknown name, so only one
    // that is already there is set.
    if (control->dynamicPropertyNames().contains(name)) {
        control->setProperty(name, value);
        return;
    }
    noMember(control, member);
}

// A text box that is the multi-line one (a plain line box is asked first).
QPlainTextEdit* multiLine(QObject* textBox)
{
    // An exact class match, cheaper than the cast. A class derived from QLineEdit goes on to the
    // cast and gets null there.
    if (textBox->metaObject() == &QLineEdit::staticMetaObject)
        return nullptr;
    return qobject_cast<QPlainTextEdit*>(textBox);
}

} // namespace

Kind KindOf(const QObject* control)
{
    if (!control)
        return Kind::None;
    // The names are compared before the widget classes, so a listed type that derives from a line
    // edit or check box keeps its own kind.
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

const char* MemberName(Member member) { return MemberNames[size_t(member)]; }

namespace {

// Get of the standard widgets' members and of the enabled state; any other
// member through the control's property.
QVariant readMember(QObject* control, Kind kind, Member member)
{
    // Has to come before the text box and check box branches, which raise for Enabled. The other
    // kinds answer with their own Enabled property if their class declares one, and with the
    // widget state if not.
    if (member == Member::Enabled && (kind == Kind::TextBox || kind == Kind::CheckBox
                                      || propertyIndex(control->metaObject(), Member::Enabled) < 0))
        return ownEnabled(control);
    if (auto* lines = kind == Kind::TextBox ? multiLine(control) : nullptr) {
        // The multi-line text box: no length limit.
        switch (member) {
        case Member::Text: return lines->toPlainText();
        case Member::Locked: return lines->isReadOnly();
        case Member::MaxLength: return 0;
        default: noMember(control, member);
        }
    }
    if (kind == Kind::TextBox) {
        auto* box = static_cast<QLineEdit*>(control);
        switch (member) {
        case Member::Text: return box->text();
        case Member::Locked: return box->isReadOnly();
        case Member::MaxLength: // Qt's default length means "no limit"
            // The counterpart of Set, which stores 32767 for a limit of 0: a limit of 10 reads as
            // 10, 32767 reads as 0.
            return box->maxLength() == 32767 ? 0 : box->maxLength();
        default: noMember(control, member);
        }
    }
    if (kind == Kind::CheckBox) {
        if (member == Member::Value) {
            const Qt::CheckState s = static_cast<QCheckBox*>(control)->checkState();
            return s == Qt::Checked ? 1 : (s == Qt::PartiallyChecked ? 2 : 0);
        }
        noMember(control, member);
    }
    return readProperty(control, member);
}

} // namespace

QVariant Get(QObject* control, Kind kind, Member member)
{
    QVariant v = readMember(control, kind, member);
    // Only the two value members turn into Null; an invalid variant from another member, such as
    // MinDate, is passed on as it is.
    if (!v.isValid() && (member == Member::Value || member == Member::BoundValue))
        v = modDatabase::Null();
    return v;
}

QString Text(QObject* control, Kind kind)
{
    if (kind == Kind::TextBox) {
        if (QPlainTextEdit* lines = multiLine(control))
            return lines->toPlainText();
        return static_cast<QLineEdit*>(control)->text();
    }
    const QVariant v = Get(control, kind, Member::Text);
    // Copies the string straight out of the variant when it holds one; other types go through the
    // conversion.
    if (v.metaType().id() == QMetaType::QString)
        return *static_cast<const QString*>(v.constData());
    return v.toString();
}

int IntValue(QObject* control, Kind kind, Member member)
{
    // This case and the check box below give the same numbers as Get without building a variant,
    // so a change to readMember has to be repeated here.
    if (kind == Kind::TextBox && member == Member::MaxLength) {
        if (multiLine(control))
            return 0;
        const int length = static_cast<QLineEdit*>(control)->maxLength();
        return length == 32767 ? 0 : length;
    }
    if (kind == Kind::CheckBox && member == Member::Value) {
        const Qt::CheckState s = static_cast<QCheckBox*>(control)->checkState();
        return s == Qt::Checked ? 1 : (s == Qt::PartiallyChecked ? 2 : 0);
    }
    // toInt() gives 0 for a value that cannot be converted.
    return Get(control, kind, member).toInt();
}

void Set(QObject* control, Kind kind, Member member, const QVariant& value)
{
    if (auto* lines = kind == Kind::TextBox ? multiLine(control) : nullptr) {
        // Only Text has an effect on the multi-line box. MaxLength is accepted and ignored, in
        // line with its reading as 0, and the rest raise.
        if (member == Member::Text)
            lines->setPlainText(value.toString());
        else if (member != Member::MaxLength)
            noMember(control, member);
        return;
    }
    if (kind == Kind::TextBox) {
        auto* box = static_cast<QLineEdit*>(control);
        if (member == Member::Text) {
            box->setText(value.toString());
        } else if (member == Member::MaxLength) {
            // Zero or a negative number means no limit and becomes Qt's default length, which
            // reads back as 0.
            box->setMaxLength(value.toInt() > 0 ? value.toInt() : 32767);
        } else {
            noMember(control, member);
        }
        return;
    }
    if (kind == Kind::CheckBox) {
        if (member != Member::Value)
            noMember(control, member);
        const int v = value.toInt();
        auto* box = static_cast<QCheckBox*>(control);
        // The third state stays available afterwards: setting 0 or 1 later does not take the
        // tristate mode away.
        if (v == 2)
            box->setTristate(true);
        // Any number other than 1 and 2, -1 included, unchecks the box.
        box->setCheckState(v == 1 ? Qt::Checked : (v == 2 ? Qt::PartiallyChecked : Qt::Unchecked));
        return;
    }
    writeProperty(control, member, value);
}

void WalkControls(QObject* window, const std::function<void(QObject*)>& visit)
{
    // Runs over the live child list, so visit must not add or delete children of the object being
    // walked. Children that are no widgets, such as layouts, are visited too.
    for (QObject* child : window->children()) {
        // A dialog parented to this window is a window of its own and is skipped with all it
        // holds.
        if (auto* w = qobject_cast<QWidget*>(child); w && w->isWindow())
            continue;
        visit(child);
        // A recognised control is visited but not entered, so the line edit inside a date box is
        // not reported as a text box of its own. Containers are both visited and entered.
        if (KindOf(child) == Kind::None)
            WalkControls(child, visit);
    }
}

} // namespace modBoundControls
