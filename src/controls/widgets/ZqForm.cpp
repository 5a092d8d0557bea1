/*
 * Serves one host window from load to unload by filtering its events. The constructor takes the
 * settings and installs the filter; the first Show then runs hostLoad, which hands the help id to
 * the host and applies the font if that is switched on. A Close goes through the host's own
 * handler before its outcome is traced. For messages, MsgBoxZqStd picks text and buttons and
 * passes them to MsgBoxZq, which adds the title and error text, traces the message and shows it.
 */
#include "controls/widgets/ZqForm.h"

#include "controls/widgets/ZqControlBase.h"

#include "platform/dialogs/MessageRoutine.h"
#include "services/clsLanguage.h"
#include "services/clsPublic.h"
#include "services/modPublic.h"
#include "services/modSharedInstances.h"

#include <QApplication>
#include <QCloseEvent>
#include <QWidget>

// The host must not be null; as the parent it also owns this object. Settings go straight into the
// fields, so no PropertyChanged is emitted.
ZqForm::ZqForm(QWidget* host, const QVariantMap& bag) : QObject(host), m_host(host)
{
    m_functionId = PropertyBag::read(bag, "FunctionId", 0).toInt();
    m_autoApplyFont = PropertyBag::read(bag, "AutoApplyFont", false).toBool();
    m_autoApplyFontSize = PropertyBag::read(bag, "AutoApplyFontSize", false).toBool();
    // Taken once: a name given to the host later does not appear in the trace.
    m_hostName = host->objectName();
    trace(QStringLiteral("Controls Initialising"));
    host->installEventFilter(this);
    // A copy: later changes of the library's default font do not reach it.
    clsPublic* pub = GetSharedPublic();
    m_fontToApply = pub ? pub->GetDefaultFont() : QApplication::font();
}

void ZqForm::trace(const QString& text) const { modPublic::TraceToHost(m_hostName + u'\t' + text, 0.0f); }

// Changes no font by itself: hostLoad reads the flag once, so after the load ApplyFont has to be
// called directly.
void ZqForm::setAutoApplyFont(bool v)
{
    m_autoApplyFont = v;
    emit PropertyChanged(QStringLiteral("AutoApplyFont"));
}

void ZqForm::setAutoApplyFontSize(bool v)
{
    m_autoApplyFontSize = v;
    emit PropertyChanged(QStringLiteral("AutoApplyFontSize"));
}

void ZqForm::setFunctionId(int v)
{
    m_functionId = v;
    // Before the load the number is just kept, as hostLoad will copy it to the host.
    if (m_loaded && m_host)
        m_host->setProperty("HelpContextID", v);
    emit PropertyChanged(QStringLiteral("FunctionId"));
}

QVariantMap ZqForm::WriteProperties() const
{
    QVariantMap bag;
    PropertyBag::write(bag, "FunctionId", m_functionId, 0);
    PropertyBag::write(bag, "AutoApplyFont", m_autoApplyFont, false);
    PropertyBag::write(bag, "AutoApplyFontSize", m_autoApplyFontSize, false);
    return bag;
}

QString ZqForm::title(const QString& Title) const
{
    // A blank title is built from the application name and the host's caption: "Ledger" and
    // "Orders" give "Ledger - [Orders]". With no application name the caption stands alone.
    if (!Title.trimmed().isEmpty())
        return Title;
    const QString caption = m_host ? m_host->windowTitle().trimmed() : QString();
    const QString app = GetLanguageString(QStringLiteral("LitAppNameLong"), QString());
    return app.isEmpty() ? caption : app + QLatin1String(" - [") + caption + u']';
}

QString ZqForm::ErrorSuffix(int ErrNo, const QString& ErrDesc)
{
    // Any number but 0 counts: the system's own errors are negative numbers.
    const bool hasDesc = !ErrDesc.trimmed().isEmpty();
    // Number 5 with "Disk full" gives a blank line and "Error '5' : Disk full"; number 0 leaves
    // just the description after the blank line.
    if (ErrNo == 0 && !hasDesc)
        return {};
    QString s = QStringLiteral("\r\n\r\n");
    if (ErrNo != 0)
        s += QStringLiteral("Error '%1'").arg(ErrNo) + (hasDesc ? QStringLiteral(" : ") : QString());
    return s + ErrDesc;
}

int ZqForm::MsgBoxZq(QString& Prompt, int Buttons, const QString& Title, int ErrNo, const QString& ErrDesc)
{
    const QString t = title(Title);
    // Prompt is the caller's own string, which therefore comes back with the error text added.
    Prompt += ErrorSuffix(ErrNo, ErrDesc);
    // Line breaks become :: in a copy, which keeps the trace entry on one line. Both places are
    // filled in one pass, so a %2 inside the title is not replaced.
    trace(QStringLiteral("MsgBox\t\"%1\"\t\"%2\"").arg(t, QString(Prompt).replace(QLatin1String("\r\n"), QLatin1String("::"))));
    // The active window is in front already.
    if (m_host && !(m_host->isWindow() && m_host->isActiveWindow()))
        m_host->raise();
    return MessageRoutine::show({Prompt, Buttons, t, m_host});
}

int ZqForm::MsgBoxZqStd(int style, const QString& SubVar1, const QString& SubVar2, int ErrNo, const QString& ErrDesc)
{
    struct Std {
        int style;
        const char* key;
        const char* text;
        int buttons;
    };
    static const Std table[] = {
        {ZqMsg_SaveChanges, "MsgSaveChanges", "Do you want to save these changes?", 51},
        {ZqMsg_CancelConfirm, "MsgCancelConfirm", "Are you sure you want to cancel these changes?", 52},
        {ZqMsg_DeleteConfirm, "MsgDeleteConfirm", "Are you sure you want to delete this item?", 52},
        {ZqMsg_SelectedItemDeletedElsewhere, "MsgItemSelDeleted", "Another user has deleted this item!", 48},
        {ZqMsg_ChangedItemDeletedElsewhere, "MsgItemChgDeleted",
         "Another user has deleted this item whilst you were editing it!", 48},
        {ZqMsg_Fail_Update, "MsgFailUpdate", "Unable to update %1.", 48},
        {ZqMsg_Fail_Delete, "MsgFailDelete", "Unable to delete item.", 48},
        {ZqMsg_Fail_Refresh, "MsgFailRefresh", "Unable to refresh item.", 48},
        {ZqMsg_Fail_List, "MsgFailDisplayList", "Unable to display %1 list.", 48},
        {ZqMsg_Fail_Print, "MsgFailPrint", "Unable to print %1.", 48},
    };
    QString prompt;
    int buttons = 0;
    for (const Std& s : table) {
        if (s.style != style)
            continue;
        // Styles from ZqMsg_Fail_Update (90) up pass the caller's words on for texts with %1;
        // lower styles send empty strings whatever was given.
        const bool subs = style >= ZqMsg_Fail_Update;
        prompt = GetLanguageString(QLatin1String(s.key), QLatin1String(s.text), 0,
                                           subs ? SubVar1 : QString(), subs ? SubVar2 : QString());
        if (style == ZqMsg_ChangedItemDeletedElsewhere)
            prompt += QLatin1String("\r\n\r\n") +
                      GetLanguageString(QStringLiteral("MsgItemChgDiscarded"),
                                                QStringLiteral("Your changes have been discarded."));
        buttons = s.buttons;
    }
    return MsgBoxZq(prompt, buttons, QString(), ErrNo, ErrDesc);
}

void ZqForm::ApplyFont()
{
    if (!m_host)
        return;
    // The host goes first, so children without a font of their own normally inherit the new face
    // before the loop reaches them. Traits such as bold stay as the host had them.
    QFont hostFont = m_host->font();
    hostFont.setFamily(m_fontToApply.family());
    if (m_autoApplyFontSize)
        hostFont.setPointSizeF(m_fontToApply.pointSizeF());
    m_host->setFont(hostFont);

    // Faces that stand for the system default; the platform's own default joins them.
    const QStringList defaults = {QStringLiteral("Tahoma"), QStringLiteral("Ms Sans Serif"), QStringLiteral("Segoe UI"),
                                  QApplication::font().family()};
    // Compares sizes as whole ten-thousandths of a point, 8.25 as 82500, so tiny differences
    // between doubles do not count.
    auto fixed4 = [](double pt) { return qRound64(pt * 10000); };
    for (QWidget* w : m_host->findChildren<QWidget*>()) {
        QObject* obj = w;
        bool apply = true, face = true, size = m_autoApplyFontSize;
        // The arguments are references: a directly connected handler can refuse the widget, put
        // another object in its place or change what is applied. A null or non-widget object is
        // passed over.
        emit ApplyFontToObject(obj, apply, face, size);
        auto* target = qobject_cast<QWidget*>(obj);
        if (!apply || !target)
            continue;
        QFont f = target->font();
        if (!defaults.contains(f.family(), Qt::CaseInsensitive))
            continue;
        const bool sameStyle = f.bold() == m_fontToApply.bold() && f.italic() == m_fontToApply.italic() &&
                               f.strikeOut() == m_fontToApply.strikeOut() &&
                               f.underline() == m_fontToApply.underline() && f.weight() == m_fontToApply.weight();
        const bool sameSize = fixed4(f.pointSizeF()) == fixed4(m_fontToApply.pointSizeF());
        // A bold widget under a regular font to apply fails sameStyle and goes to the other
        // branch, where it stays bold and changes at most face and size.
        if (sameStyle && (sameSize || size)) {
            target->setFont(hostFont);
        } else {
            if (face)
                f.setFamily(m_fontToApply.family());
            if (size)
                f.setPointSizeF(m_fontToApply.pointSizeF());
            target->setFont(f);
        }
    }
}

void ZqForm::hostLoad()
{
    m_host->setProperty("HelpContextID", m_functionId);
    m_loaded = true;
    if (m_autoApplyFont)
        ApplyFont();
    trace(QStringLiteral("Form_Load"));
}

bool ZqForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_host)
        return false;
    // m_loaded stays true, so hiding and showing the window again does not repeat the load.
    if (event->type() == QEvent::Show && !m_loaded) {
        hostLoad();
    } else if (event->type() == QEvent::Close) {
        // The host's own handler decides first; its Unload follows an accepted close.
        static_cast<QObject*>(m_host.data())->event(event);
        // The direct call above bypasses event filters, so this one is not entered again. It goes
        // through QObject because QWidget::event is protected.
        const int cancel = event->isAccepted() ? 0 : 1;
        trace(QStringLiteral("Form_QueryUnload\t(C=%1 UM=%2)").arg(cancel).arg(event->spontaneous() ? 0 : 1));
        if (!cancel)
            trace(QStringLiteral("Form_Unload     \t(C=0)"));
        // The host has already handled this close; passing it on would run its handler twice.
        return true;
    }
    return false;
}
