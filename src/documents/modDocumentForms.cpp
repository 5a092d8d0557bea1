/*
 * Runs a document window as a modal step of its source window. The form is created by name from
 * the forms registry, opened through the caller's callback and then waited for on a nested event
 * loop that its property's notify signal wakes. One scope guard, set before the source window is
 * disabled, undoes everything on each way out, errors included. A name must be registered before
 * it is run, else the run ends at once with NotAvailable.
 */
#include "documents/modDocumentForms.h"

#include "documents/IDocumentSource.h"
#include "documents/frmReportDest.h"
#include "documents/frmReports.h"
#include "platform/base/LdxError.h"
#include "shell/modForms.h"

#include <QEventLoop>
#include <QMetaProperty>
#include <QPointer>
#include <QScopeGuard>
#include <QWidget>

namespace modDocumentForms {

namespace {

// Runs a local event loop until the window's property is true or the window is gone.
void waitFor(QWidget* form, const char* property)
{
    const QMetaObject* meta = form->metaObject();
    const int index = meta->indexOfProperty(property);
    const QMetaProperty p = index >= 0 ? meta->property(index) : QMetaProperty();
    if (!p.isValid() || !p.hasNotifySignal())
        throw LdxError(LdxError::GeneralError, QStringLiteral("RunDocumentWindow"),
                       form->objectName() + QStringLiteral(" tells no change of ") + QLatin1String(property) + u'.');
    // The pointer turns null when the form is destroyed, so a window closed during the loop ends
    // the wait instead of being read afterwards.
    QPointer<QWidget> guard(form);
    QEventLoop loop;
    QObject::connect(form, &QObject::destroyed, &loop, &QEventLoop::quit);
    QObject::connect(form, p.notifySignal(), &loop, loop.metaObject()->method(loop.metaObject()->indexOfSlot("quit()")));
    // The property is read before each round: a form that has already finished never enters the
    // loop, and a signal that leaves the property false only starts another round.
    while (guard && !p.read(guard).toBool())
        loop.exec();
}

// Unloads the window (its own Unload when it has one) and lets it go with its frame.
void release(QPointer<QWidget>& form)
{
    if (!form)
        return;
    // Looked up before the unload, because the form may be gone afterwards and could no longer
    // name its frame.
    QPointer<QWidget> frame = modForms::FrameOf(form);
    if (form->metaObject()->indexOfMethod("Unload()") >= 0)
        QMetaObject::invokeMethod(form, "Unload", Qt::DirectConnection);
    else
        modForms::CloseForm(form);
    if (frame)
        frame->deleteLater();
    form = nullptr;
}

} // namespace

void RegisterDocumentForms()
{
    modForms::RegisterForm(QStringLiteral("frmReportDest"), [] { return static_cast<QWidget*>(new frmReportDest); });
    modForms::RegisterForm(QStringLiteral("frmReports"), [] { return static_cast<QWidget*>(new frmReports); });
}

RunResult RunDocumentWindow(IDocumentSource& Source, const QString& FormName, const char* Property,
                            const std::function<bool(QWidget* form, bool& opened)>& open)
{
    if (!modForms::IsFormAvailable(FormName))
        return RunResult::NotAvailable;
    QPointer<QWidget> window = Source.Widget();
    QPointer<QWidget> form;
    // Captures by reference, so it releases whatever form holds at the end; with a form that was
    // never created only the source window is restored.
    const auto finish = qScopeGuard([&] {
        release(form);
        if (window) {
            window->setEnabled(true);
            modForms::ActivateForm(window);
        }
    });
    if (window)
        window->setEnabled(false);
    form = modForms::NewForm(FormName);
    bool opened = false;
    if (!form || !open(form, opened))
        return RunResult::CannotOpen;
    if (!opened)
        return RunResult::NotShown;
    // The open callback may already have closed and destroyed the form; then there is nothing left
    // to wait for.
    if (form)
        waitFor(form, Property);
    return RunResult::Shown;
}

} // namespace modDocumentForms
