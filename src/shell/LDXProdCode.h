#pragma once

#include <QWidget>

class QLineEdit;

// A product code box: keys filtered by the product-code type (0 numeric,
// 1 alphanumeric upper case, never starting with a blank, "-" or "/"), the
// maximum length of the company's codes, and a check of the whole code that
// pads numeric codes with zeros. The type and maximum come from the host.
class LDXProdCode : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE setText NOTIFY Change)
    Q_PROPERTY(QString DataField READ DataField WRITE setDataField)
    Q_PROPERTY(bool Locked READ Locked WRITE setLocked)
    Q_PROPERTY(bool Enabled READ Enabled WRITE setEnabled)
    Q_PROPERTY(int MaxLength READ maxLength WRITE setMaxLength)
    Q_PROPERTY(int MinLength READ MinLength)
    Q_PROPERTY(int ProductCodeType READ ProductCodeType WRITE setProductCodeType)
    Q_PROPERTY(int ProductCodeMax READ ProductCodeMax WRITE setProductCodeMax)
    Q_PROPERTY(QString SelText READ SelText WRITE setSelText)
    Q_PROPERTY(int SelStart READ SelStart WRITE setSelStart)
    Q_PROPERTY(int SelLength READ SelLength WRITE setSelLength)
public:
    explicit LDXProdCode(QWidget* parent = nullptr);

    QString Text() const;
    void setText(const QString& text);
    QString DataField() const { return m_dataField; }
    void setDataField(const QString& field) { m_dataField = field; }
    bool Locked() const;
    void setLocked(bool on);
    bool Enabled() const { return isEnabled(); }
    void setEnabled(bool on) { QWidget::setEnabled(on); }
    int maxLength() const;
    void setMaxLength(int length); // 0: no limit
    int MinLength() const;
    int ProductCodeType() const { return m_type; }
    void setProductCodeType(int type) { m_type = type; }
    int ProductCodeMax() const { return m_max; }
    // Also the box's maximum length.
    void setProductCodeMax(int max);
    QString SelText() const;
    void setSelText(const QString& text);
    int SelStart() const;
    void setSelStart(int start);
    int SelLength() const;
    void setSelLength(int length);

    // Checks the whole code; true (after the message) when a character is not allowed.
    bool ValidationFailed();

    QLineEdit* box() const { return m_box; }

signals:
    void Change();
    void KeyPress(int& KeyAscii);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QLineEdit* m_box;
    QString m_dataField;
    int m_type = 0, m_max = 0;
};
