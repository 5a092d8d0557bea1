/*
 * Declares a control that puts its own text, hint and event signals around one QLineEdit. State
 * the box can hold itself, such as the frame, read-only flag and selection, is read back from it,
 * while the members below keep what it cannot tell: the real text as opposed to the hint, and the
 * raw numbers given for properties. Setters notify through propertyChanged, whereas Change reports
 * the text itself.
 */
#pragma once

#include "controls/widgets/ZqControlBase.h"

class QLineEdit;
class InnerEvents;

// A text field that shows a grey hint while it is empty, enabled and
// without the focus; Text never returns the hint.
class ZqText : public ZqControlBase {
    Q_OBJECT
    Q_PROPERTY(uint BackColor READ BackColor WRITE setBackColor)
    Q_PROPERTY(uint ForeColor READ ForeColor WRITE setForeColor)
    Q_PROPERTY(bool Enabled READ Enabled WRITE setEnabled)
    Q_PROPERTY(int BorderStyle READ BorderStyle WRITE setBorderStyle)
    Q_PROPERTY(int Alignment READ Alignment WRITE setAlignment)
    Q_PROPERTY(int Appearance READ Appearance WRITE setAppearance)
    Q_PROPERTY(bool Locked READ Locked WRITE setLocked)
    Q_PROPERTY(int MaxLength READ MaxLength WRITE setMaxLength)
    Q_PROPERTY(bool MultiLine READ MultiLine)
    Q_PROPERTY(QString PasswordChar READ PasswordChar WRITE setPasswordChar)
    Q_PROPERTY(int ScrollBars READ ScrollBars)
    Q_PROPERTY(int SelLength READ SelLength WRITE setSelLength)
    Q_PROPERTY(int SelStart READ SelStart WRITE setSelStart)
    Q_PROPERTY(QString SelText READ SelText WRITE setSelText)
    Q_PROPERTY(QString Text READ Text WRITE setText)
    Q_PROPERTY(bool RightToLeft READ RightToLeft WRITE setRightToLeft)
    Q_PROPERTY(int MousePointer READ MousePointer WRITE setMousePointer)
    Q_PROPERTY(QString DefaultText READ DefaultText WRITE setDefaultText)
public:
    explicit ZqText(QWidget* parent = nullptr);

    OleColor BackColor() const { return m_back; }
    void setBackColor(OleColor v);
    OleColor ForeColor() const { return m_fore; }
    void setForeColor(OleColor v);
    bool Enabled() const;
    void setEnabled(bool v);
    int BorderStyle() const;
    void setBorderStyle(int v);
    // Typing into the field from outside (8 Backspace, 13 a new line when multi-line).
    void KeyPress(int AsciiChar);
    void Refresh();
    int Alignment() const { return m_alignment; }
    void setAlignment(int v);
    int Appearance() const { return m_appearance; }
    void setAppearance(int v);
    bool Locked() const;
    void setLocked(bool v);
    int MaxLength() const { return m_maxLength; }
    void setMaxLength(int v);
    // The inner box is a QLineEdit, which holds a single line, so KeyPress drops line breaks.
    bool MultiLine() const { return false; }
    QString PasswordChar() const { return m_passwordChar; }
    void setPasswordChar(const QString& v);
    int ScrollBars() const { return 0; }
    int SelLength() const;
    void setSelLength(int v);
    int SelStart() const;
    void setSelStart(int v);
    QString SelText() const;
    void setSelText(const QString& v);
    // Returns the stored text and not the box's, so that the hint cannot leak out.
    QString Text() const { return m_text; }
    void setText(const QString& v);
    bool RightToLeft() const;
    void setRightToLeft(bool v);
    int MousePointer() const { return m_mousePointer; }
    void setMousePointer(int v);
    QString DefaultText() const { return m_defaultText; }
    void setDefaultText(const QString& v);

    // Text set directly on the box counts as typing: it reaches m_text and raises Change.
    QLineEdit* txt() const { return m_txt; }

    void ReadProperties(const QVariantMap& bag) override;
    QVariantMap WriteProperties() const override;

signals:
    void Click();
    void DblClick();
    // The arguments are references, so a directly connected slot can write to the emitter's
    // variables; forwarding signal to signal keeps that link.
    void KeyDown(int& KeyCode, int& Shift);
    void KeyPressed(int& KeyAscii); // the KeyPress event (the method has the name)
    void KeyUp(int& KeyCode, int& Shift);
    void MouseDown(int& Button, int& Shift, float& X, float& Y);
    void MouseMove(int& Button, int& Shift, float& X, float& Y);
    void MouseUp(int& Button, int& Shift, float& X, float& Y);
    void Change();

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    // Call this after a change to m_text, m_defaultText or m_hasFocus, or the box goes on showing
    // the old choice.
    void applyDisplayRule();
    void innerChanged();
    void setInnerFore(OleColor c);

    // m_txt must stay declared before m_events, which is constructed from it.
    QLineEdit* m_txt;
    InnerEvents* m_events;
    // m_passwordChar holds at most one character; empty means the text is shown plainly.
    QString m_text, m_defaultText, m_passwordChar;
    OleColor m_back = SysColor::Window, m_fore = SysColor::WindowText;
    int m_alignment = 0, m_appearance = 1, m_maxLength = 0, m_mousePointer = 0;
    // m_suppressing is true just while the control itself writes to the box, and makes
    // innerChanged ignore the resulting signal.
    bool m_hasFocus = false, m_suppressing = false;
};
