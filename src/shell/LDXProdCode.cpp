#include "LDXProdCode.h"

#include "platform/dialogs/MessageRoutine.h"
#include "services/clsLanguage.h"
#include "services/modPublic.h"
#include "services/modSharedInstances.h"

#include "modKeyFilter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

constexpr int NoLimit = 32767;


bool isAsciiLetter(QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool isLead(QChar c) { return c == u' ' || c == u'-' || c == u'/'; }

// The character as the code type lets it through (upper-cased), or a null char.
QChar filtered(int type, QChar c)
{
    if (type == 1) {
        if (isAsciiLetter(c))
            return c.toUpper();
        if (isAsciiDigit(c) || isLead(c))
            return c;
        return {};
    }
    return isAsciiDigit(c) ? c : QChar();
}

} // namespace

LDXProdCode::LDXProdCode(QWidget* parent) : QWidget(parent), m_box(new QLineEdit(this))
{
    m_box->setObjectName(QStringLiteral("txtProdCode"));
    m_box->installEventFilter(this);
    connect(m_box, &QLineEdit::textChanged, this, &LDXProdCode::Change);
    setFocusProxy(m_box);
}

QString LDXProdCode::Text() const { return m_box->text(); }
void LDXProdCode::setText(const QString& text) { m_box->setText(text); }
bool LDXProdCode::Locked() const { return m_box->isReadOnly(); }
void LDXProdCode::setLocked(bool on) { m_box->setReadOnly(on); }
int LDXProdCode::maxLength() const { return m_box->maxLength() == NoLimit ? 0 : m_box->maxLength(); }
void LDXProdCode::setMaxLength(int length) { m_box->setMaxLength(length > 0 ? length : NoLimit); }
int LDXProdCode::MinLength() const { return m_type != 0 ? 2 : maxLength(); }

void LDXProdCode::setProductCodeMax(int max)
{
    m_max = max;
    setMaxLength(max);
}

QString LDXProdCode::SelText() const { return m_box->selectedText(); }
void LDXProdCode::setSelText(const QString& text) { m_box->insert(text); }
int LDXProdCode::SelStart() const { return m_box->hasSelectedText() ? m_box->selectionStart() : m_box->cursorPosition(); }
void LDXProdCode::setSelStart(int start) { m_box->setCursorPosition(start); }
int LDXProdCode::SelLength() const { return int(m_box->selectedText().size()); }
void LDXProdCode::setSelLength(int length) { m_box->setSelection(SelStart(), length); }

bool LDXProdCode::ValidationFailed()
{
    QString code = m_box->text();
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = filtered(m_type, code.at(i));
        if (c.isNull())
            QApplication::beep();
        if (c.isNull() || (m_type == 1 && i == 0 && isLead(c))) {
            clsLanguage* lang = GetSharedLanguage();
            QString msg = lang ? lang->LGS(QStringLiteral("MsgFieldInvalid"), QStringLiteral("%1 is invalid"))
                               : QStringLiteral("%1 is invalid");
            msg.replace(QStringLiteral("%1"), lang ? lang->LGS(QStringLiteral("LitProductCode"),
                                                               QStringLiteral("Product Code"))
                                                   : QStringLiteral("Product Code"));
            modPublic::ShowMessage(msg, MessageRoutine::Exclamation);
            m_box->selectAll();
            m_box->setFocus();
            return true;
        }
        code[i] = c;
    }
    const int max = maxLength();
    if (m_type == 0 && !code.isEmpty() && max > 0 && code.size() < max)
        code = code.rightJustified(max, QLatin1Char('0'));
    if (code != m_box->text())
        m_box->setText(code);
    return false;
}

bool LDXProdCode::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_box || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* k = static_cast<QKeyEvent*>(event);
    if (IsEditingKey(k))
        return false;
    QChar c = k->text().size() == 1 ? filtered(m_type, k->text().at(0)) : QChar();
    if (!c.isNull() && m_type == 1 && isLead(c) && SelStart() == 0)
        c = QChar();
    if (c.isNull())
        return true; // swallowed without a sound
    int key = c.unicode();
    emit KeyPress(key);
    if (key != 0 && !m_box->isReadOnly())
        m_box->insert(QString(QChar(key)));
    return true;
}

void LDXProdCode::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_box->setGeometry(0, 0, width(), height());
}
