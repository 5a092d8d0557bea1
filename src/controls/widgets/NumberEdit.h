#pragma once

#include "platform/base/Money.h"

#include <QLineEdit>

#include <optional>

// The numeric edit box inside ZqNumber: a value that may be Null, a range,
// an edit pattern used while it has the focus and a display pattern
// otherwise, and an optional spin button.
//
// Patterns use "0" (digit always shown), "#" (digit shown when significant),
// "," (grouping in threes), "." (decimal point) and up to four sections
// separated by ";": positive; negative; zero; Null. A missing negative section
// shows a minus before the positive one; an empty zero section shows zero
// blank; the Null section "{}" shows Null blank (as does a missing one).
class NumberEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit NumberEdit(QWidget* parent = nullptr);

    std::optional<Money> value() const;
    void setValue(std::optional<Money> v);
    bool valueIsNull() const { return !value().has_value(); }

    Money minValue() const { return m_min; }
    void setMinValue(Money v) { m_min = v; }
    Money maxValue() const { return m_max; }
    void setMaxValue(Money v) { m_max = v; }

    QString editPattern() const { return m_editPattern; }
    void setEditPattern(const QString& p);
    QString displayPattern() const { return m_displayPattern; }
    void setDisplayPattern(const QString& p);
    QChar decimalChar() const { return m_dec; }
    void setDecimalChar(QChar c);
    QChar groupChar() const { return m_group; }
    void setGroupChar(QChar c);

    // The text as shown now.
    QString displayText() const;

    // Spin button: visibility code 1 shows it, any other code hides it.
    int spinVisibility() const { return m_spinCode; }
    void setSpinVisibility(int code);
    bool spinEnabled() const { return m_spinEnabled; }
    void setSpinEnabled(bool v) { m_spinEnabled = v; }

    // 0 left, 1 right, 2 centre.
    int horizontalAlignment() const { return m_align; }
    void setHorizontalAlignment(int v);
    // 0 none, 1 a single frame.
    int borderStyle() const { return hasFrame() ? 1 : 0; }
    void setBorderStyle(int v) { setFrame(v != 0); }
    // One step of the spin button (1 up, -1 down).
    void stepBy(int steps);

    QLineEdit* edit() { return this; }

    static QString format(std::optional<Money> v, const QString& pattern, QChar dec, QChar group);
    static std::optional<Money> parse(const QString& text, QChar dec, QChar group);


signals:
    void Change();
    void SpinUp();
    void SpinDown();
    void Validate(bool& Cancel);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    // A digit or the decimal separator typed: the first key into a zero
    // value replaces it, a separator with one in the text moves to the
    // decimals. False when the line edit takes the key (as it is, or over
    // the selection made here).
    bool typeIntoNumber(const QString& typed);
    void showValue();
    void updateValidator();
    void placeSpin();

    class QToolButton* m_up;
    class QToolButton* m_down;

    std::optional<Money> m_value;
    Money m_min, m_max;
    QString m_editPattern, m_displayPattern;
    QChar m_dec = u'.', m_group = u',';
    int m_spinCode = 0;
    bool m_spinEnabled = true;
    int m_align = 1;
    bool m_editing = false;
    bool m_fresh = false; // no key typed since the focus came
};
