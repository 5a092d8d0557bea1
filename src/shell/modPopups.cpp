/*
 * Ties a pop-up to its opener through two properties, ParentForm on the one and PopupForm on the
 * other, and calls members of both by name through Qt's meta-object system. The working order is
 * NewPopup, LoadPopup, ShowPopup and finally PopupClosed. ShowPopup disables the opener and
 * PopupClosed enables it again, so a pop-up that is shown has to reach PopupClosed.
 */
#include "shell/modPopups.h"

#include "core/modAppPublic.h"
#include "core/modTrace.h"
#include "shell/modForms.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMetaMethod>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace modPopups {

namespace {

QString nameOf(const QObject* o)
{
    if (!o)
        return QStringLiteral("(none)");
    return o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : o->objectName();
}

void setPopupForm(QWidget* opener, QObject* popup)
{
    if (opener)
        opener->setProperty("PopupForm", QVariant::fromValue(popup));
}

} // namespace

QWidget* ParentOf(const QObject* popup)
{
    return popup ? qobject_cast<QWidget*>(popup->property("ParentForm").value<QObject*>()) : nullptr;
}

QWidget* NewPopup(const QString& FormName, QWidget* opener)
{
    QWidget* popup = modForms::NewForm(FormName);
    if (!popup) {
        modTrace::Trace(nameOf(opener) + QStringLiteral("\tPopup\t") + FormName + QStringLiteral(" is not available"));
        return nullptr;
    }
    popup->setProperty("ParentForm", QVariant::fromValue(static_cast<QObject*>(opener)));
    setPopupForm(opener, popup);
    return popup;
}

bool CallBack(QObject* target, const char* member, const QVariantList& args, QVariant* result)
{
    if (!target)
        return false;
    const QMetaObject* mo = target->metaObject();
    const QByteArray name(member);
    // Inherited methods have the lower indexes, so walking down tries the most derived class
    // first.
    for (int i = mo->methodCount() - 1; i >= 0; --i) {
        const QMetaMethod m = mo->method(i);
        if (m.name() != name || m.parameterCount() != args.size())
            continue;
        if (m.methodType() != QMetaMethod::Method && m.methodType() != QMetaMethod::Slot)
            continue;
        // Conversion works in place, so each candidate gets a fresh copy and a failed overload
        // cannot spoil the arguments for the next.
        std::vector<QVariant> values(args.begin(), args.end());
        bool convertible = true;
        for (int p = 0; p < m.parameterCount() && convertible; ++p) {
            const QMetaType type = m.parameterMetaType(p);
            if (type.id() == QMetaType::QVariant)
                continue;
            convertible = values[size_t(p)].convert(type);
        }
        if (!convertible)
            continue;
        QGenericArgument a[10];
        for (int p = 0; p < m.parameterCount() && p < 10; ++p) {
            const QMetaType type = m.parameterMetaType(p);
            // A QVariant parameter needs the address of the variant itself, other types the
            // address of the value inside it. These are bare pointers into `values`, which must
            // stay unchanged until the call returns.
            a[p] = QGenericArgument(type.name(), type.id() == QMetaType::QVariant
                                                      ? static_cast<const void*>(&values[size_t(p)])
                                                      : values[size_t(p)].constData());
        }
        const QMetaType rt = m.returnMetaType();
        QVariant ret = rt.isValid() && rt.id() != QMetaType::Void ? QVariant(rt) : QVariant();
        QGenericReturnArgument r;
        if (ret.isValid())
            r = QGenericReturnArgument(rt.name(), ret.data());
        const bool ok = m.invoke(target, Qt::DirectConnection, r, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7],
                                 a[8], a[9]);
        if (ok && result)
            *result = ret;
        // The first candidate whose arguments convert settles the result; no other overload is
        // tried, even when invoke fails.
        return ok;
    }
    modTrace::Trace(nameOf(target) + QStringLiteral("\tCallBack\t") + QString::fromLatin1(member) + u'('
                    + QString::number(args.size()) + QStringLiteral(" arguments) is not a member"));
    return false;
}

bool LoadPopup(QWidget* popup, const QVariantList& args)
{
    if (!popup)
        return false;
    // Load runs arbitrary code that may delete the pop-up; the guard then turns null and `forget`
    // does nothing.
    QPointer<QWidget> guard(popup);
    const auto forget = [&guard] {
        if (!guard)
            return;
        // The opener may already point to another pop-up, and that link has to stay.
        if (QWidget* opener = ParentOf(guard); opener && opener->property("PopupForm").value<QObject*>() == guard)
            setPopupForm(opener, nullptr);
        delete guard.data();
    };
    QVariant answer;
    bool called = false;
    try {
        called = CallBack(popup, "Load", args, &answer);
    } catch (...) {
        // A Load that raises loaded nothing: the pop-up goes, the opener reports.
        forget();
        throw;
    }
    // A Load without a return value leaves `answer` invalid, which counts as acceptance; a
    // returned false or 0 counts as refusal.
    if (called && (!answer.isValid() || answer.toBool()))
        return true;
    forget();
    return false;
}

void ShowPopup(QWidget* popup)
{
    if (!popup)
        return;
    QWidget* opener = ParentOf(popup);
    QPoint at;
    if (opener) {
        QWidget* frame = modForms::FrameOf(opener);
        // With a frame of 408 by 334 at (20, 30) around an opener of 400 by 300, the offset is (8,
        // 34) and the pop-up goes to (28, 64). An opener that is its own frame gives a zero
        // offset.
        at = frame->pos() + QPoint(frame->width() - opener->width(), frame->height() - opener->height());
        opener->setEnabled(false);
    }
    QMdiArea* area = modAppPublic::MdiArea();
    // The pop-up joins the MDI area only when its opener sits in a sub-window, so that `at` is in
    // the same coordinates as the opener's frame.
    if (area && opener && modForms::FrameOf(opener) != opener) {
        // A pop-up has neither a maximise nor a minimise button.
        QMdiSubWindow* sub = area->addSubWindow(popup, Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                                                           | Qt::WindowCloseButtonHint);
        // Closing the sub-window deletes it together with the pop-up it contains.
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->move(at);
        sub->show();
        area->setActiveSubWindow(sub);
    } else {
        popup->move(at);
        popup->show();
    }
    popup->raise();
}

void PopupClosed(QWidget* popup, const QVariant& Id)
{
    QWidget* opener = ParentOf(popup);
    if (!opener)
        return;
    // Enabling comes before activation because a disabled window cannot take the keyboard focus.
    opener->setEnabled(true);
    modForms::ActivateForm(opener);
    // Cleared before the call-back, so that a PopupHidden which opens another pop-up keeps its new
    // link.
    if (opener->property("PopupForm").value<QObject*>() == popup)
        setPopupForm(opener, nullptr);
    // Both branches pass exactly one argument, since CallBack matches by count; without an id that
    // argument is an invalid variant.
    if (Id.isValid())
        CallBack(opener, "PopupHidden", {Id});
    else
        CallBack(opener, "PopupHidden", {QVariant()});
}

} // namespace modPopups
