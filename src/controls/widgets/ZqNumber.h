/*
 * Declares a numeric field built around an inner NumberEdit, which holds the value, the limits,
 * the border, the spin settings and the selection. The getters for those ask the box, while the
 * format switches, colours, null rule and data field live in members here. Limits and format
 * switches share one private path, BuildNumberFormat, with rebuild() as the short form that keeps
 * the current limits. The signals repeat the box's events to the outside.
 */
#pragma once

#include "controls/widgets/ZqControlBase.h"

#include "platform/base/Money.h"

class InnerEvents;
class NumberEdit;

// A number other than these two adds no negative section to the pattern.
enum ZqNumberNegativeStyles { zqnnsLeadingMinus = 0, zqnnsBrackets = 1 };

// The library's numeric entry field: patterns built from the range and the
// format switches, clearing and minus rules, a range check on leaving, and
// the read-only look.
class ZqNumber : public ZqControlBase {
    Q_OBJECT
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE setReadOnly)
    Q_PROPERTY(QVariant Value READ Value WRITE setValue)
    Q_PROPERTY(bool ValueIsNull READ ValueIsNull)
    Q_PROPERTY(int DecimalPlaces READ DecimalPlaces WRITE setDecimalPlaces)
    Q_PROPERTY(QVariant MaxValue READ MaxValue WRITE setMaxValue)
    Q_PROPERTY(QVariant MinValue READ MinValue WRITE setMinValue)
    Q_PROPERTY(bool AllowNullSelection READ AllowNullSelection WRITE setAllowNullSelection)
    Q_PROPERTY(QString DataField READ DataField WRITE setDataField)
    Q_PROPERTY(bool Enabled READ Enabled WRITE setEnabled)
    Q_PROPERTY(int BorderStyle READ BorderStyle WRITE setBorderStyle)
    Q_PROPERTY(QString DisplayText READ DisplayText)
    Q_PROPERTY(bool SuppressLeadingZeroes READ SuppressLeadingZeroes WRITE setSuppressLeadingZeroes)
    Q_PROPERTY(bool BlankWhenZero READ BlankWhenZero WRITE setBlankWhenZero)
    Q_PROPERTY(bool ThousandsSeparators READ ThousandsSeparators WRITE setThousandsSeparators)
    Q_PROPERTY(int NegativeStyle READ NegativeStyle WRITE setNegativeStyle)
    Q_PROPERTY(bool SpinButtonVisible READ SpinButtonVisible WRITE setSpinButtonVisible)
    Q_PROPERTY(bool SpinEnabled READ SpinEnabled WRITE setSpinEnabled)
    Q_PROPERTY(int AlignHorizontal READ AlignHorizontal WRITE setAlignHorizontal)
    Q_PROPERTY(uint BackColor READ BackColor WRITE setBackColor)
    Q_PROPERTY(uint ForeColor READ ForeColor WRITE setForeColor)
    Q_PROPERTY(QString SelText READ SelText WRITE setSelText)
    Q_PROPERTY(int SelStart READ SelStart WRITE setSelStart)
    Q_PROPERTY(int SelLength READ SelLength WRITE setSelLength)
public:
    explicit ZqNumber(QWidget* parent = nullptr);
    ~ZqNumber() override;

    void Refresh();
    bool ReadOnly() const;
    void setReadOnly(bool v);
    // Null, or the amount as Money.
    QVariant Value() const;
    // A null variant clears the field even when AllowNullSelection is false; that flag governs
    // only clearing by key.
    void setValue(const QVariant& v);
    bool ValueIsNull() const;
    int DecimalPlaces() const { return m_decimalPlaces; }
    void setDecimalPlaces(int v);
    QVariant MaxValue() const;
    // Raises a type mismatch for a value that is not a number, before anything changes.
    void setMaxValue(const QVariant& v);
    QVariant MinValue() const;
    void setMinValue(const QVariant& v);
    bool AllowNullSelection() const { return m_allowNull; }
    void setAllowNullSelection(bool v);
    QString DataField() const { return m_dataField; }
    // Stored only; neither the format nor the box depends on it.
    void setDataField(const QString& v) { m_dataField = v; }
    bool Enabled() const { return m_enabled; }
    void setEnabled(bool v);
    int BorderStyle() const;
    void setBorderStyle(int v);
    QString DisplayText() const;
    bool SuppressLeadingZeroes() const { return m_suppressLeadingZeroes; }
    void setSuppressLeadingZeroes(bool v);
    bool BlankWhenZero() const { return m_blankWhenZero; }
    void setBlankWhenZero(bool v);
    bool ThousandsSeparators() const { return m_thousands; }
    void setThousandsSeparators(bool v);
    int NegativeStyle() const { return m_negativeStyle; }
    void setNegativeStyle(int v);
    bool SpinButtonVisible() const;
    void setSpinButtonVisible(bool v);
    bool SpinEnabled() const;
    void setSpinEnabled(bool v);
    int AlignHorizontal() const;
    void setAlignHorizontal(int v);
    OleColor BackColor() const { return m_back; }
    void setBackColor(OleColor v);
    OleColor ForeColor() const { return m_fore; }
    void setForeColor(OleColor v);
    QString SelText() const;
    void setSelText(const QString& v);
    int SelStart() const;
    void setSelStart(int v);
    int SelLength() const;
    void setSelLength(int v);

    // The box still belongs to this control. Changes made directly on it skip the pattern rebuild
    // and the property notices sent by the setters here.
    NumberEdit* c1Number() const { return m_box; }

    void ReadProperties(const QVariantMap& bag) override;
    QVariantMap WriteProperties() const override;

signals:
    void Change();
    void SpinDown();
    void SpinUp();
    void Click();
    void DblClick();
    // The arguments are references so that a listener can change them for the code that runs next.
    // That needs a direct connection, as a queued one cannot carry a change back.
    void KeyDown(int& KeyCode, int& Shift);
    void KeyPress(int& KeyAscii);
    void KeyUp(int& KeyCode, int& Shift);
    void MouseDown(int& Button, int& Shift, float& X, float& Y);
    void MouseMove(int& Button, int& Shift, float& X, float& Y);
    void MouseUp(int& Button, int& Shift, float& X, float& Y);

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    // Sets patterns, limits and separators together and keeps the current value. Pass the limits
    // in order, minimum first.
    void BuildNumberFormat(Money minimum, Money maximum);
    // For changes to a format switch: set the field first, then call this, as the pattern is read
    // from the fields.
    void rebuild();
    void innerKeyDown(int& KeyCode, int& Shift);
    void innerKeyPress(int& KeyAscii);
    // Sets Cancel to true for a value outside the limits and otherwise leaves it as it came.
    void innerValidate(bool& Cancel);
    void applyColours();

    // Created in the constructor with this control as parent and used without null checks
    // throughout.
    NumberEdit* m_box;
    bool m_suppressLeadingZeroes = true, m_blankWhenZero = false, m_thousands = true;
    int m_negativeStyle = zqnnsBrackets;
    bool m_allowNull = false;
    QString m_dataField;
    // Kept within 0 to 255 by masking, both in the setter and when a bag is read.
    int m_decimalPlaces = 2;
    bool m_enabled = true;
    // The colours last applied to the box. setReadOnly overwrites both, so they are not a record
    // of what a caller chose.
    OleColor m_back = SysColor::Window, m_fore = SysColor::WindowText;
};
