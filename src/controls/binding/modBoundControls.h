#pragma once

#include <QString>
#include <QVariant>

#include <functional>

class QObject;
class QWidget;

// The kinds of control a binding source binds, recognised by type name (or,
// for the standard text box and check box, by the widget they are), and
// their members reached by name.
namespace modBoundControls {

enum class Kind {
    None,
    LDXProdCode,
    KVNProdCode,
    TextBox,    // a QLineEdit, or a QPlainTextEdit (multi-line)
    ZqDropdown,
    ZqNumber,
    TDBNumber,
    TDBDate,
    ZqCheckBox,
    CheckBox,   // a QCheckBox
    TDBCombo,
};

Kind KindOf(const QObject* control);
// The product code boxes and the standard text box.
bool IsTextLike(Kind kind);

// The control's DataField; empty when it has none.
QString DataField(const QObject* control);
QString Name(const QObject* control);

// The members a binding reads and writes.
enum class Member {
    Text,
    MaxLength,
    Locked,
    ReadOnly,
    Enabled,
    Value,
    DisplayText,
    MinValue,
    MaxValue,
    MinDate,
    MaxDate,
    BoundText,
    BoundValue,
};
constexpr int MemberCount = int(Member::BoundValue) + 1;
// The member's property name.
const char* MemberName(Member member);

// A control's member. A control without the member raises error 438.
// Values that the control reports as "no value" (an invalid variant) read
// as Null.
QVariant Get(QObject* control, Kind kind, Member member);
void Set(QObject* control, Kind kind, Member member, const QVariant& value);
// Get of the Text of a text-like control, as text.
QString Text(QObject* control, Kind kind);
// Get of a member that holds a whole number (a check box's Value, a text
// box's MaxLength), as that number.
int IntValue(QObject* control, Kind kind, Member member);

// The controls of a window in its order (depth first, in creation order),
// not entering other windows or the inside of a recognised control.
void WalkControls(QObject* window, const std::function<void(QObject*)>& visit);

} // namespace modBoundControls
