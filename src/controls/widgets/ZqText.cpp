/*
 * Wraps a line edit whose visible text may be either the real text or a hint. m_text holds the
 * real text, and applyDisplayRule decides which of the two the box shows whenever the focus, the
 * text or the hint is set. Typing comes back through textChanged and innerChanged, which stores it
 * and raises Change; m_suppressing keeps the control's own writes to the box out of that path.
 * Key, mouse and focus events reach the control through m_events.
 */
#include "controls/widgets/ZqText.h"

#include "controls/widgets/InnerEvents.h"

#include <QLineEdit>

ZqText::ZqText(QWidget* parent) : ZqControlBase(parent), m_txt(new QLineEdit(this)), m_events(new InnerEvents(m_txt))
{
    m_txt->setObjectName(QStringLiteral("txt"));
    // Focus given to the control goes on to the box, so that typing lands there.
    setFocusProxy(m_txt);
    connect(m_txt, &QLineEdit::textChanged, this, [this] { innerChanged(); });
    connect(m_events, &InnerEvents::KeyDown, this, &ZqText::KeyDown);
    connect(m_events, &InnerEvents::KeyPress, this, &ZqText::KeyPressed);
    connect(m_events, &InnerEvents::KeyUp, this, &ZqText::KeyUp);
    connect(m_events, &InnerEvents::MouseDown, this, &ZqText::MouseDown);
    connect(m_events, &InnerEvents::MouseMove, this, &ZqText::MouseMove);
    // Click has no source of its own: it follows each MouseUp the box reports.
    connect(m_events, &InnerEvents::MouseUp, this, [this](int& b, int& s, float& x, float& y) {
        emit MouseUp(b, s, x, y);
        emit Click();
    });
    connect(m_events, &InnerEvents::DblClick, this, &ZqText::DblClick);
    connect(m_events, &InnerEvents::GotFocus, this, [this] {
        // The flag must change before the rule is applied, as the rule reads it; on gaining focus
        // the hint is thus gone before the first key.
        m_hasFocus = true;
        applyDisplayRule();
    });
    connect(m_events, &InnerEvents::LostFocus, this, [this] {
        m_hasFocus = false;
        applyDisplayRule();
    });
    setColours(m_txt, m_back, m_fore);
    setText(objectName());
}

void ZqText::setInnerFore(OleColor c)
{
    QPalette pal = m_txt->palette();
    pal.setColor(QPalette::Text, modGraphics::toQColor(c));
    m_txt->setPalette(pal);
}

// The hint needs four things together: no real text, a hint to show, an enabled box and no focus.
// With the hint "Search" and an empty text, the box shows "Search" while Text() still returns an
// empty string.
void ZqText::applyDisplayRule()
{
    // setText on the box emits textChanged before it returns; unguarded, innerChanged would store
    // the hint as the real text and raise Change.
    m_suppressing = true;
    if (!m_text.isEmpty() || m_defaultText.isEmpty() || !m_txt->isEnabled() || m_hasFocus) {
        setInnerFore(SysColor::WindowText);
        m_txt->setText(m_text);
    } else {
        setInnerFore(SysColor::GrayText);
        m_txt->setText(m_defaultText);
    }
    m_suppressing = false;
}

void ZqText::innerChanged()
{
    if (m_suppressing)
        return;
    m_text = m_txt->text();
    emit Change();
}

void ZqText::setBackColor(OleColor v)
{
    m_back = v;
    setColours(m_txt, m_back, m_fore);
    propertyChanged("BackColor");
}

void ZqText::setForeColor(OleColor v)
{
    m_fore = v;
    setInnerFore(v);
    propertyChanged("ForeColor");
}

bool ZqText::Enabled() const { return m_txt->isEnabled(); }

void ZqText::setEnabled(bool v)
{
    m_txt->setEnabled(v);
    propertyChanged("Enabled");
}

int ZqText::BorderStyle() const { return m_txt->hasFrame() ? 1 : 0; }

void ZqText::setBorderStyle(int v)
{
    m_txt->setFrame(v != 0);
    propertyChanged("BorderStyle");
}

// Edits the end of m_text, wherever the cursor is: "ab" with 8 becomes "a", and with 67 becomes
// "abC". Backspace on an empty text and a line break in a single-line field change nothing, so
// they raise no Change.
void ZqText::KeyPress(int AsciiChar)
{
    const QString before = m_text;
    if (AsciiChar == 8) {
        m_text.chop(1);
    } else if (AsciiChar == 10 || AsciiChar == 13) {
        if (MultiLine())
            m_text += QLatin1String("\r\n");
    } else {
        m_text += QChar(AsciiChar);
    }
    if (m_text != before) {
        applyDisplayRule();
        // applyDisplayRule wrote to the box with innerChanged suppressed, so Change has to be
        // raised here.
        emit Change();
    }
}

void ZqText::Refresh() { m_txt->update(); }

void ZqText::setAlignment(int v)
{
    m_alignment = v;
    // 1 is right and 2 is centre; other values align left, though m_alignment keeps the number
    // given.
    m_txt->setAlignment(v == 1 ? Qt::AlignRight : v == 2 ? Qt::AlignHCenter : Qt::AlignLeft);
    propertyChanged("Alignment");
}

void ZqText::setAppearance(int v)
{
    m_appearance = v;
    propertyChanged("Appearance");
}

bool ZqText::Locked() const { return m_txt->isReadOnly(); }

void ZqText::setLocked(bool v)
{
    m_txt->setReadOnly(v);
    propertyChanged("Locked");
}

void ZqText::setMaxLength(int v)
{
    m_maxLength = v;
    // A shorter limit cuts the box's text, which is no typing (and may be the hint).
    m_suppressing = true;
    // Zero or less means no limit of the caller's own, and 32767 is the line edit's default.
    // MaxLength() still returns the number given.
    m_txt->setMaxLength(v > 0 ? v : 32767);
    m_suppressing = false;
    propertyChanged("MaxLength");
}

void ZqText::setPasswordChar(const QString& v)
{
    m_passwordChar = v.left(1);
    // The character just switches masking on; the mask drawn is the style's own, not this
    // character.
    m_txt->setEchoMode(m_passwordChar.isEmpty() ? QLineEdit::Normal : QLineEdit::Password);
    propertyChanged("PasswordChar");
}

int ZqText::SelLength() const { return int(m_txt->selectedText().size()); }

void ZqText::setSelLength(int v)
{
    // A selection is made from the current start, so SelStart has to be set first: 2 and then a
    // length of 3 selects positions 2 to 4. Setting SelStart afterwards clears the selection.
    const int start = SelStart();
    m_txt->setSelection(start, v);
    propertyChanged("SelLength");
}

// Without a selection selectionStart() is -1, so the cursor position stands in for it.
int ZqText::SelStart() const { return m_txt->hasSelectedText() ? m_txt->selectionStart() : m_txt->cursorPosition(); }

void ZqText::setSelStart(int v)
{
    m_txt->setCursorPosition(v);
    propertyChanged("SelStart");
}

QString ZqText::SelText() const { return m_txt->selectedText(); }

void ZqText::setSelText(const QString& v)
{
    m_txt->insert(v);
    propertyChanged("SelText");
}

void ZqText::setText(const QString& v)
{
    // A change in the box runs innerChanged, which stores the text and raises Change, so the test
    // below usually finds nothing left to do.
    m_txt->setText(v);
    if (m_text != v) { // the hint was showing the same text, so the box did not change
        m_text = v;
        emit Change();
    }
    // An emptied field without the focus gets its hint back here.
    applyDisplayRule();
    propertyChanged("Text");
}

bool ZqText::RightToLeft() const { return m_txt->layoutDirection() == Qt::RightToLeft; }

void ZqText::setRightToLeft(bool v)
{
    m_txt->setLayoutDirection(v ? Qt::RightToLeft : Qt::LeftToRight);
    propertyChanged("RightToLeft");
}

void ZqText::setMousePointer(int v)
{
    m_mousePointer = v;
    propertyChanged("MousePointer");
}

void ZqText::setDefaultText(const QString& v)
{
    m_defaultText = v;
    applyDisplayRule();
    propertyChanged("DefaultText");
}

void ZqText::resizeEvent(QResizeEvent*) { m_txt->setGeometry(0, 0, width(), height()); }

void ZqText::ReadProperties(const QVariantMap& bag)
{
    m_back = PropertyBag::read(bag, "BackColor", SysColor::Window).toUInt();
    m_fore = PropertyBag::read(bag, "ForeColor", SysColor::WindowText).toUInt();
    setColours(m_txt, m_back, m_fore);
    m_txt->setEnabled(PropertyBag::read(bag, "Enabled", true).toBool());
    // Without a stored font the box keeps the one it inherits.
    if (bag.contains("Font"))
        m_txt->setFont(bag.value("Font").value<QFont>());
    m_txt->setFrame(PropertyBag::read(bag, "BorderStyle", 1).toInt() != 0);
    setAlignment(PropertyBag::read(bag, "Alignment", 0).toInt());
    m_appearance = PropertyBag::read(bag, "Appearance", 1).toInt();
    m_txt->setReadOnly(PropertyBag::read(bag, "Locked", false).toBool());
    setMaxLength(PropertyBag::read(bag, "MaxLength", 0).toInt());
    setPasswordChar(PropertyBag::read(bag, "PasswordChar", QString()).toString());
    setText(PropertyBag::read(bag, "Text", QString()).toString());
    setRightToLeft(PropertyBag::read(bag, "RightToLeft", false).toBool());
    m_mousePointer = PropertyBag::read(bag, "MousePointer", 0).toInt();
    // Comes last because its setter applies the display rule, which needs the text and the enabled
    // state already loaded.
    setDefaultText(PropertyBag::read(bag, "DefaultText", QString()).toString());
}

QVariantMap ZqText::WriteProperties() const
{
    QVariantMap bag;
    PropertyBag::write(bag, "BackColor", m_back, SysColor::Window);
    PropertyBag::write(bag, "ForeColor", m_fore, SysColor::WindowText);
    PropertyBag::write(bag, "Enabled", Enabled(), true);
    // Qt sets this attribute when a font is assigned explicitly, so an inherited font is not saved
    // as the field's own.
    if (m_txt->testAttribute(Qt::WA_SetFont))
        bag.insert("Font", m_txt->font());
    PropertyBag::write(bag, "BorderStyle", BorderStyle(), 1);
    PropertyBag::write(bag, "Alignment", m_alignment, 0);
    PropertyBag::write(bag, "Appearance", m_appearance, 1);
    PropertyBag::write(bag, "Locked", Locked(), false);
    PropertyBag::write(bag, "MaxLength", m_maxLength, 0);
    PropertyBag::write(bag, "PasswordChar", m_passwordChar, QString());
    // The real text is saved, not the box's content, which may be the hint.
    PropertyBag::write(bag, "Text", m_text, QString());
    PropertyBag::write(bag, "RightToLeft", RightToLeft(), false);
    PropertyBag::write(bag, "MousePointer", m_mousePointer, 0);
    PropertyBag::write(bag, "DefaultText", m_defaultText, QString());
    return bag;
}
