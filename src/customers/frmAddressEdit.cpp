/*
 * Shows an address in a plain text box and hands the accepted text back through m_fullAddress and
 * mlngChanged. Load fills the box; cmdOK_Click, cmdCancel_Click and closeEvent settle those two
 * fields, and notifyOpener then reports mlngChanged to the opener once. The box separates lines by
 * a line feed, while m_fullAddress uses carriage return and line feed, so Load and Text convert
 * between the two.
 */
#include "customers/frmAddressEdit.h"

#include "controls/widgets/ZqForm.h"
#include "core/modAppPublicHelpers.h"
#include "platform/dialogs/MessageRoutine.h"
#include "services/clsLanguage.h"
#include "services/modSharedInstances.h"
#include "shell/modForms.h"
#include "shell/modPopups.h"
#include "controls/widgets/Twips.h"
#include "platform/base/MessageText.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

using Twips::px;

// Outer blanks removed (line breaks stay).
QString trimBlanks(const QString& text)
{
    qsizetype start = 0, end = text.size();
    while (start < end && text.at(start) == u' ')
        ++start;
    while (end > start && text.at(end - 1) == u' ')
        --end;
    return text.mid(start, end - start);
}

} // namespace

frmAddressEdit::frmAddressEdit(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmAddressEdit"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(modForms::ProgramIcon());
    LDXForm = new ZqForm(this);
    txtAddress = new QPlainTextEdit(this);
    txtAddress->setObjectName(QStringLiteral("txtAddress"));
    txtAddress->setTabChangesFocus(true);
    txtAddress->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtAddress->installEventFilter(this);
    cmdOK = new QPushButton(this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setAutoDefault(false); // Enter belongs to the text
    cmdCancel = new QPushButton(this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    setWindowTitle(lgs(QStringLiteral("LitEditAddress"), QStringLiteral("Edit Address")));
    cmdOK->setText(lgs(QStringLiteral("cmdOK"), QStringLiteral("OK")));
    cmdCancel->setText(lgs(QStringLiteral("cmdCancel"), QStringLiteral("Cancel")));
    // Fixed size (twips): the text box over the two buttons.
    txtAddress->setGeometry(px(120), px(120), px(4215), px(1920));
    cmdOK->setGeometry(px(1920), px(2160), px(1215), px(375));
    cmdCancel->setGeometry(px(3120), px(2160), px(1215), px(375));
    setFixedSize(px(4455), px(2655));
    setWindowFlags((windowFlags() & ~(Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint))
                   | Qt::MSWindowsFixedSizeDialogHint);
    connect(txtAddress, &QPlainTextEdit::textChanged, this, &frmAddressEdit::UpdateOK);
    connect(cmdOK, &QPushButton::clicked, this, &frmAddressEdit::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmAddressEdit::cmdCancel_Click);
    // No textChanged signal has come yet, so the OK button is disabled here for the still empty
    // box.
    UpdateOK();
}

frmAddressEdit::~frmAddressEdit() { notifyOpener(); }

// Runs from closeEvent and again from the destructor, which covers a window deleted without a
// close event. m_notified is set before the call, so a second entry, even from within PopupClosed,
// does nothing.
void frmAddressEdit::notifyOpener()
{
    if (m_notified)
        return;
    m_notified = true;
    if (m_parentForm)
        modPopups::PopupClosed(this, mlngChanged);
}

void frmAddressEdit::Load()
{
    QString text = m_fullAddress;
    txtAddress->setPlainText(text.replace(CrLf, QStringLiteral("\n")));
    UpdateOK();
}

QString frmAddressEdit::Text() const
{
    QString text = txtAddress->toPlainText();
    return text.replace(u'\n', CrLf);
}

bool frmAddressEdit::IsChanged() const
{
    return trimBlanks(Text()).compare(m_fullAddress, Qt::CaseInsensitive) != 0;
}

void frmAddressEdit::UpdateOK()
{
    // Line breaks go first because trimBlanks takes off spaces only: a text of nothing but empty
    // lines would otherwise count as filled.
    QString text = Text();
    cmdOK->setEnabled(!trimBlanks(text.remove(CrLf)).isEmpty());
}

bool frmAddressEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtAddress && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Six line breaks make seven lines. Returning true keeps the key from the text box, so
        // Enter begins no eighth line.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && modAppPublic::CountOccurrences(Text(), QStringLiteral("\n")) >= 6) {
            // Seven lines at most by Enter.
            modAppPublic::Beep();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmAddressEdit::cmdOK_Click()
{
    // A text that differs only in letter case, such as "high street" for "High Street", leaves
    // here as a cancel, without a question and with mlngChanged still 0.
    if (!IsChanged()) {
        cmdCancel_Click();
        return;
    }
    // From here on IsChanged is false, so closeEvent does not ask about saving again.
    m_fullAddress = trimBlanks(Text());
    mlngChanged = 1;
    modForms::CloseForm(this);
}

void frmAddressEdit::cmdCancel_Click()
{
    if (IsChanged() && LDXForm->MsgBoxZqStd(ZqMsg_CancelConfirm) == MessageRoutine::No)
        return;
    // The emptied m_fullAddress tells closeEvent that the question is already settled.
    m_fullAddress.clear();
    modForms::CloseForm(this);
}

void frmAddressEdit::closeEvent(QCloseEvent* event)
{
    // With the OK button disabled there is nothing to save, so an emptied box closes without a
    // question.
    if (IsChanged() && !m_fullAddress.isEmpty() && cmdOK->isEnabled()) {
        if (QWidget* frame = parentWidget())
            frame->raise();
        raise();
        switch (LDXForm->MsgBoxZqStd(ZqMsg_SaveChanges)) {
        case MessageRoutine::Yes:
            m_fullAddress = trimBlanks(Text());
            mlngChanged = 1;
            break;
        case MessageRoutine::No:
            m_fullAddress.clear();
            break;
        default:
            // Any other answer keeps the window open, the text and both result fields untouched.
            event->ignore();
            return;
        }
    }
    event->accept();
    notifyOpener();
}
