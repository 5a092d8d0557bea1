#pragma once

#include <QWidget>

#include <array>

class QLabel;
class QLineEdit;

// An order number typed in its parts YY-NNNNNN-SS (purchase-order mode:
// YY-NNNNNN): digits only, the focus moves on as a part fills and back with
// backspace or the left/up arrows, later parts open only when the earlier
// ones are filled, parts are padded with zeros when left. EnableControls
// tells the host when the number becomes complete (false) or stops being
// complete (true).
class LDXOrderNo : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool PONumber READ PONumber WRITE setPONumber)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE setReadOnly)
    Q_PROPERTY(QString OrderNo READ OrderNo WRITE setOrderNo)
    Q_PROPERTY(QString OrderSubId READ OrderSubId WRITE setOrderSubId)
public:
    explicit LDXOrderNo(QWidget* parent = nullptr);

    QFont Font() const;
    void setFont(const QFont& font);
    bool FullOrderNo() const { return m_full; }
    QString OrderNo() const;
    void setOrderNo(const QString& value);
    QString OrderSubId() const;
    void setOrderSubId(const QString& value);
    QString Formatted() const;
    bool PONumber() const { return m_po; }
    void setPONumber(bool on);
    bool ReadOnly() const { return m_readOnly; }
    void setReadOnly(bool on);
    void IsManuallyAssigned();
    void setEnabled(bool enabled);

    QLineEdit* part(int index) const { return m_parts[size_t(index)]; }

signals:
    void EnableControls(bool& EnableState);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int indexOf(QObject* o) const;
    void applyOpeningRule();
    void partChanged();
    void leavePart(int index);
    void focusPart(int index);

    std::array<QLineEdit*, 3> m_parts{};
    std::array<QLabel*, 2> m_dashes{};
    bool m_full = false, m_manual = false, m_readOnly = false, m_po = false;
};
