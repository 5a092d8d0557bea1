#pragma once

#include "controls/widgets/ZqControlBase.h"

#include <functional>

class InnerEvents;
class QLineEdit;

// A product code box: keys filtered by the company's product-code type (0
// numeric, 1 alphanumeric upper case, never starting with a blank, "-" or
// "/"), the company's maximum code length, and a check of the whole code that
// pads numeric codes with zeros. The company's settings are read anew for
// every key and check. Everything else is the inner box's, passed through.
class LDXProdCode : public ZqControlBase {
    Q_OBJECT
    Q_PROPERTY(uint BackColor READ BackColor WRITE setBackColor)
    Q_PROPERTY(uint ForeColor READ ForeColor WRITE setForeColor)
    Q_PROPERTY(bool Enabled READ Enabled WRITE setEnabled)
    Q_PROPERTY(QFont Font READ Font WRITE setFont)
    Q_PROPERTY(int BorderStyle READ BorderStyle WRITE setBorderStyle)
    Q_PROPERTY(bool Locked READ Locked WRITE setLocked)
    Q_PROPERTY(QString SelText READ SelText WRITE setSelText)
    Q_PROPERTY(int SelStart READ SelStart WRITE setSelStart)
    Q_PROPERTY(int SelLength READ SelLength WRITE setSelLength)
    Q_PROPERTY(QString Text READ Text WRITE setText NOTIFY Change)
    Q_PROPERTY(QString DataField READ DataField WRITE setDataField)
    Q_PROPERTY(int MinLength READ MinLength)
    Q_PROPERTY(int MaxLength READ maxLength WRITE setMaxLength)
public:
    // The company's product-code type and maximum length; by default read
    // from its parameter row. An empty function restores the default.
    struct Settings {
        std::function<int()> type, max;
    };
    static void SetSettings(Settings settings);

    explicit LDXProdCode(QWidget* parent = nullptr);

    OleColor BackColor() const { return m_back; }
    void setBackColor(OleColor colour);
    OleColor ForeColor() const { return m_fore; }
    void setForeColor(OleColor colour);
    bool Enabled() const;
    void setEnabled(bool on);
    QFont Font() const;
    void setFont(const QFont& font);
    int BorderStyle() const; // 0 none, 1 fixed single
    void setBorderStyle(int style);
    void Refresh();
    // Checks the whole code; true (after the message) when a character is not allowed.
    bool ValidationFailed();
    bool Locked() const;
    void setLocked(bool on);
    QString SelText() const;
    void setSelText(const QString& text);
    int SelStart() const;
    void setSelStart(int start);
    int SelLength() const;
    void setSelLength(int length);
    QString Text() const;
    void setText(const QString& text);
    QString DataField() const { return m_dataField; }
    void setDataField(const QString& field) { m_dataField = field; }
    int MinLength() const;
    void setMaxLength(int length); // 0: no limit

    QLineEdit* box() const { return m_box; }

    // The host reads the saved values (or none) when its window loads; reading
    // applies the company's maximum code length afterwards.
    void ReadProperties(const QVariantMap& bag) override;
    QVariantMap WriteProperties() const override;

signals:
    void Change();
    void Click();
    void DblClick();
    void KeyDown(int& KeyCode, int& Shift);
    void KeyPress(int& KeyAscii);
    void KeyUp(int& KeyCode, int& Shift);
    void MouseDown(int& Button, int& Shift, float& X, float& Y);
    void MouseMove(int& Button, int& Shift, float& X, float& Y);
    void MouseUp(int& Button, int& Shift, float& X, float& Y);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int maxLength() const;

    QLineEdit* m_box;
    InnerEvents* m_events = nullptr;
    QString m_dataField;
    OleColor m_back = SysColor::Window, m_fore = SysColor::WindowText;
};
