#pragma once

#include "controls/widgets/ZqControlBase.h"

#include <array>

class ZqLabel;
class QLineEdit;

// An order number typed in its parts YY-NNNNNN-SS (purchase-order mode:
// YY-NNNNNN): digits only, the focus moves on as a part fills and back with
// backspace or the left/up arrows, later parts open only when the earlier
// ones are filled, parts are padded with zeros when left. EnableControls
// tells the host when the number becomes complete (false) or stops being
// complete (true). Saved properties: Font, PONumber, ReadOnly.
class LDXOrderNo : public ZqControlBase {
    Q_OBJECT
    Q_PROPERTY(bool PONumber READ PONumber WRITE setPONumber)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE setReadOnly)
    Q_PROPERTY(QString OrderNo READ OrderNo WRITE setOrderNo)
    Q_PROPERTY(QString OrderSubId READ OrderSubId WRITE setOrderSubId)
    Q_PROPERTY(QFont Font READ Font WRITE setFont)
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

    // Reading applies PONumber and then ReadOnly through their setters.
    void ReadProperties(const QVariantMap& bag) override;
    QVariantMap WriteProperties() const override;

signals:
    void EnableControls(bool& EnableState);
    void MouseDown(int& Button, int& Shift, float& X, float& Y);
    void MouseMove(int& Button, int& Shift, float& X, float& Y);
    void MouseUp(int& Button, int& Shift, float& X, float& Y);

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
    std::array<ZqLabel*, 2> m_dashes{};
    std::array<int, 3> m_max{2, 6, 2}; // 0: no limit (the sub id in purchase-order mode)
    bool m_full = false, m_manual = false, m_readOnly = false, m_po = false;
};
