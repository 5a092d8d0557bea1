/*
 * Adds the account rules to an existing line edit through an event filter, without subclassing it.
 * Key presses are filtered one by one, while leaving the box schedules Validate, which cleans the
 * text, looks up the name and warns if there is none. The name box doubles as the result of the
 * lookup: an account is valid when ShowName has put a name there. The owner supplies the field
 * caption and the way to show the warning.
 */
#include "products/clsNominalAccountBox.h"

#include "core/modAppPublicHelpers.h"
#include "core/modLDXAccounts.h"
#include "services/clsLanguage.h"
#include "services/modSharedInstances.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

// Both line edits stay the caller's property, must not be null and have to outlive their use here.
clsNominalAccountBox::clsNominalAccountBox(QLineEdit* account, QLineEdit* name, std::function<QString()> caption,
                                           std::function<void(const QString&)> warn, QObject* parent)
    : QObject(parent), m_account(account), m_name(name), m_caption(std::move(caption)), m_warn(std::move(warn))
{
    m_account->installEventFilter(this);
    connect(m_account, &QLineEdit::textChanged, this, [this] {
        // While locked the binding source shows another row: the name follows.
        if (m_account->isReadOnly())
            ShowName();
    });
}

QString clsNominalAccountBox::CleanAccount(const QString& text)
{
    QString digits;
    for (const QChar ch : text)
        if (modAppPublic::FilterTextKey(ch.unicode(), false, false, true, false, false, false, false, false) != 0)
            digits += ch;
    if (digits.isEmpty())
        return digits;
    // As a number: leading zeros go, then the padding to seven.
    qsizetype first = 0;
    // The last digit always stays, so "000" becomes "0" and then "0000000". "0012" becomes
    // "0000012", and a nine-digit number is not cut, as rightJustified only pads.
    while (first < digits.size() - 1 && digits.at(first) == u'0')
        ++first;
    return digits.mid(first).rightJustified(7, u'0');
}

void clsNominalAccountBox::ShowName()
{
    // An empty box has no name to look up; an unchanged name is not set again.
    const QString account = m_account->text();
    const QString name = account.isEmpty() ? QString() : modLDX::GetAccountName(account, true);
    if (m_name->text() != name)
        m_name->setText(name);
}

bool clsNominalAccountBox::Validate()
{
    if (m_account->isReadOnly())
        return true;
    const QString clean = CleanAccount(m_account->text());
    // The cleaned text must be in the box before ShowName, which reads the account from there.
    if (clean != m_account->text())
        m_account->setText(clean);
    ShowName();
    if (clean.isEmpty() || !m_name->text().isEmpty())
        return true;
    // A message box shown by m_warn takes the focus from the account box. The flag keeps that
    // focus loss from scheduling another validation, so m_warn should return only once the message
    // is closed.
    m_validating = true;
    const QString caption = m_caption();
    clsLanguage* language = GetSharedLanguage();
    m_warn(language ? language->LGS(QStringLiteral("MsgAccountInvalidNominal"),
                                    QStringLiteral("%1 is not a valid QLA Nominal Account."), tsNone, caption)
                    : QStringLiteral("%1 is not a valid QLA Nominal Account.").arg(caption));
    m_validating = false;
    m_account->setFocus();
    return false;
}

bool clsNominalAccountBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_account)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Digits only; the editing keys (Ctrl+C/V/X/Z, backspace, tab, enter, escape) pass.
        if (text.size() == 1 && text.at(0).unicode() >= 32 && !(key->modifiers() & Qt::ControlModifier)
            && modAppPublic::FilterTextKey(text.at(0).unicode(), true, false, true, false, false, false, false, false) == 0)
            return true;
    } else if (event->type() == QEvent::FocusIn) {
        // Selecting is put off until the event loop runs again, because a mouse click that gives
        // the focus places the cursor afterwards and would clear the selection.
        const qsizetype n = m_account->text().trimmed().size();
        QTimer::singleShot(0, m_account, [a = m_account, n] { a->setSelection(0, int(n)); });
    } else if (event->type() == QEvent::FocusOut && !m_validating) {
        auto* focus = static_cast<QFocusEvent*>(event);
        // A message box taking the focus is no leaving.
        if (focus->reason() != Qt::PopupFocusReason && focus->reason() != Qt::ActiveWindowFocusReason)
            QTimer::singleShot(0, this, [this] {
                // Asked only after the focus change is complete, when the next widget is known.
                // With no focus widget at all, or one without the CausesValidation property, the
                // box is validated.
                QWidget* next = QApplication::focusWidget();
                if (next == m_account || (next && next->property("CausesValidation").isValid()
                                          && !next->property("CausesValidation").toBool()))
                    return;
                // The box may have been locked or hidden since the timer was set.
                if (!m_account->isReadOnly() && m_account->isVisible())
                    Validate();
            });
    }
    return QObject::eventFilter(watched, event);
}
