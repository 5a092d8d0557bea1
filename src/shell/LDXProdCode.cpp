/*
 * Wraps one line edit as a product code box and keeps its content within the company's code type.
 * Typed keys pass through eventFilter, which filters, upper-cases or drops them and lets the host
 * change them through KeyPress. Text set from code does not take that path, so ValidationFailed
 * runs the same character filter over the whole text and then pads numeric codes. The other
 * members mostly pass through to the inner box, whose own state serves as the stored property
 * value.
 */
#include "shell/LDXProdCode.h"

#include "shell/modKeyFilter.h"

#include "controls/widgets/InnerEvents.h"
#include "core/modAppPublicHelpers.h"
#include "core/modLDXSettings.h"
#include "platform/dialogs/MessageRoutine.h"
#include "services/clsLanguage.h"
#include "services/modPublic.h"
#include "services/modSharedInstances.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace {

// The length limit a QLineEdit has by default; maxLength and setMaxLength translate it to and from
// the property value 0.
constexpr int NoLimit = 32767;

// One instance shared by all boxes, built on first use, so SetSettings may run before any box
// exists.
LDXProdCode::Settings& settings()
{
    static LDXProdCode::Settings s;
    return s;
}

// Each of the two functions falls back on its own: a host may replace the type and leave the
// maximum to the parameter row.
int codeType() { return settings().type ? settings().type() : modLDX::GetProductCodeType(); }
int codeMax() { return settings().max ? settings().max() : modLDX::GetProductCodeMax(); }

bool isLead(int c) { return c == ' ' || c == '-' || c == '/'; }

// The character code as the code type lets it through (upper-cased), or 0.
int filtered(int type, int code, bool inKeyPress)
{
    // Types other than 1 share the second filter, whereas the zero padding in ValidationFailed
    // asks for exactly type 0.
    if (type == 1)
        return modAppPublic::FilterTextKey(code, inKeyPress, true, true, true, true, true, false, true);
    return modAppPublic::FilterTextKey(code, inKeyPress, false, true, false, false, false, false, false);
}

} // namespace

// A new type function counts from the next key or check; a new maximum reaches a box only when its
// ReadProperties runs.
void LDXProdCode::SetSettings(Settings s) { settings() = std::move(s); }

LDXProdCode::LDXProdCode(QWidget* parent) : ZqControlBase(parent), m_box(new QLineEdit(this))
{
    m_box->setObjectName(QStringLiteral("txtProdCode"));
    // The key filter sees a key after KeyDown, so the inner events come first.
    m_box->installEventFilter(this);
    m_events = new InnerEvents(m_box);
    // textChanged also fires for changes made from code, so setText and the padding in
    // ValidationFailed raise Change too.
    connect(m_box, &QLineEdit::textChanged, this, &LDXProdCode::Change);
    connect(m_events, &InnerEvents::KeyDown, this, &LDXProdCode::KeyDown);
    connect(m_events, &InnerEvents::KeyUp, this, &LDXProdCode::KeyUp);
    connect(m_events, &InnerEvents::MouseDown, this, &LDXProdCode::MouseDown);
    connect(m_events, &InnerEvents::MouseMove, this, &LDXProdCode::MouseMove);
    connect(m_events, &InnerEvents::MouseUp, this, [this](int& b, int& s, float& x, float& y) {
        emit MouseUp(b, s, x, y);
        emit Click();
    });
    connect(m_events, &InnerEvents::DblClick, this, &LDXProdCode::DblClick);
    setFocusProxy(m_box);
    setColours(m_box, m_back, m_fore);
}

void LDXProdCode::setBackColor(OleColor c)
{
    m_back = c;
    setColours(m_box, m_back, m_fore);
    propertyChanged("BackColor");
}

void LDXProdCode::setForeColor(OleColor c)
{
    m_fore = c;
    setColours(m_box, m_back, m_fore);
    propertyChanged("ForeColor");
}

bool LDXProdCode::Enabled() const { return m_box->isEnabled(); }

void LDXProdCode::setEnabled(bool on)
{
    m_box->setEnabled(on);
    propertyChanged("Enabled");
}

QFont LDXProdCode::Font() const { return m_box->font(); }

void LDXProdCode::setFont(const QFont& font)
{
    m_box->setFont(font);
    propertyChanged("Font");
}

int LDXProdCode::BorderStyle() const { return m_box->hasFrame() ? 1 : 0; }

void LDXProdCode::setBorderStyle(int style)
{
    m_box->setFrame(style != 0);
    propertyChanged("BorderStyle");
}

void LDXProdCode::Refresh() { m_box->update(); }

bool LDXProdCode::Locked() const { return m_box->isReadOnly(); }

void LDXProdCode::setLocked(bool on)
{
    m_box->setReadOnly(on);
    propertyChanged("Locked");
}

QString LDXProdCode::SelText() const { return m_box->selectedText(); }

void LDXProdCode::setSelText(const QString& text)
{
    // insert replaces the current selection, or inserts at the caret when nothing is selected.
    m_box->insert(text);
    propertyChanged("SelText");
}

// Without a selection selectionStart() gives -1, so the caret position is reported instead.
int LDXProdCode::SelStart() const { return m_box->hasSelectedText() ? m_box->selectionStart() : m_box->cursorPosition(); }

void LDXProdCode::setSelStart(int start)
{
    m_box->setCursorPosition(start);
    propertyChanged("SelStart");
}

int LDXProdCode::SelLength() const { return int(m_box->selectedText().size()); }

void LDXProdCode::setSelLength(int length)
{
    // The selection starts at the current SelStart, so a caller sets SelStart first; setSelStart
    // drops any selection made before it.
    m_box->setSelection(SelStart(), length);
    propertyChanged("SelLength");
}

QString LDXProdCode::Text() const { return m_box->text(); }

void LDXProdCode::setText(const QString& text)
{
    m_box->setText(text);
    propertyChanged("Text");
}

int LDXProdCode::maxLength() const { return m_box->maxLength() == NoLimit ? 0 : m_box->maxLength(); }
void LDXProdCode::setMaxLength(int length) { m_box->setMaxLength(length > 0 ? length : NoLimit); }
// Type 0 codes are padded to the full length, so their minimum equals the maximum, which is 0 when
// there is no limit.
int LDXProdCode::MinLength() const { return codeType() != 0 ? 2 : maxLength(); }

// Works on a copy, so a refused code stays in the box as typed, selected and focused for
// correction. Only when every character passes are the upper-cased and padded characters written
// back.
bool LDXProdCode::ValidationFailed()
{
    QString code = m_box->text();
    const int type = codeType();
    for (int i = 0; i < code.size(); ++i) {
        const int c = filtered(type, code.at(i).unicode(), false); // a refused character beeps
        // The leading-character rule concerns position 0 only: "-A1" fails it, "A-1" does not.
        if (c == 0 || (type == 1 && i == 0 && isLead(c))) {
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
        code[i] = QChar(c);
    }
    const int max = maxLength();
    // With a maximum of 8, "123" becomes "00000123". An empty code stays empty, and without a
    // limit there is no length to pad to.
    if (type == 0 && !code.isEmpty() && max > 0 && code.size() < max)
        code = code.rightJustified(max, QLatin1Char('0'));
    if (code != m_box->text())
        setText(code);
    return false;
}

// Writes to the members and the inner box directly instead of through the property setters, so
// loading raises no propertyChanged.
void LDXProdCode::ReadProperties(const QVariantMap& bag)
{
    m_back = PropertyBag::read(bag, "BackColor", SysColor::Window).toUInt();
    m_fore = PropertyBag::read(bag, "ForeColor", SysColor::WindowText).toUInt();
    setColours(m_box, m_back, m_fore);
    m_box->setEnabled(PropertyBag::read(bag, "Enabled", true).toBool());
    if (bag.contains(QStringLiteral("Font")))
        m_box->setFont(bag.value(QStringLiteral("Font")).value<QFont>());
    m_box->setFrame(PropertyBag::read(bag, "BorderStyle", 1).toInt() != 0);
    m_box->setReadOnly(PropertyBag::read(bag, "Locked", false).toBool());
    m_box->setText(PropertyBag::read(bag, "Text", QString()).toString());
    m_dataField = PropertyBag::read(bag, "DataField", QString()).toString();
    // Set after the text, so a saved code longer than the company's maximum is cut to it.
    setMaxLength(codeMax());
}

QVariantMap LDXProdCode::WriteProperties() const
{
    QVariantMap bag;
    PropertyBag::write(bag, "BackColor", m_back, SysColor::Window);
    PropertyBag::write(bag, "ForeColor", m_fore, SysColor::WindowText);
    PropertyBag::write(bag, "Enabled", Enabled(), true);
    if (m_box->testAttribute(Qt::WA_SetFont)) // the container's font otherwise
        bag.insert(QStringLiteral("Font"), m_box->font());
    PropertyBag::write(bag, "BorderStyle", BorderStyle(), 1);
    PropertyBag::write(bag, "Locked", Locked(), false);
    PropertyBag::write(bag, "Text", Text(), QString());
    PropertyBag::write(bag, "DataField", m_dataField, QString());
    return bag;
}

// Returning false hands the key on to the box; returning true ends it here.
bool LDXProdCode::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_box || event->type() != QEvent::KeyPress)
        return ZqControlBase::eventFilter(watched, event);
    auto* k = static_cast<QKeyEvent*>(event);
    const int ascii = KeyAscii(k);
    if (ascii == 0)
        return false; // caret keys and Delete: no key press
    const int type = codeType();
    int key = filtered(type, ascii, true);
    // SelStart is also 0 when a selection begins at the start, where the typed key would become
    // the first character.
    if (key != 0 && type == 1 && isLead(key) && SelStart() == 0)
        key = 0; // a code never starts with these
    if (key == 0)
        return true; // swallowed without a sound
    // The handler gets the key by reference: 0 cancels it, and another value replaces it without
    // being filtered again.
    emit KeyPress(key);
    if (key == 0)
        return true;
    // A typed "a" that was turned into "A" no longer matches the event's own text, so the box must
    // not handle the event and the new character is inserted below.
    if (key == ascii && (key < 32 || key == k->text().at(0).unicode()))
        return false; // the box handles the key itself
    // insert() works on a read-only box as well, so Locked has to be checked here.
    if (!m_box->isReadOnly())
        m_box->insert(QString(QChar(key)));
    return true;
}

void LDXProdCode::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_box->setGeometry(0, 0, width(), height());
}
