#pragma once

#include "controls/binding/ZqDropdownCore.h"

#include "controls/widgets/ZqControlBase.h"

#include <QWidget>

class QFrame;

enum ZqDDListClickReasons { ddlcrChangedByCode = 1, ddlcrChangedByUser_Mouse = 2, ddlcrChangedByUser_Keybd = 3 };

// The dropdown's list kept open: the same row source, columns and bound
// value, no closed box, header or filter box. The host forwards its keys
// (KeyDown/KeyUp), searches it (Find) and has it lay out its grid. While
// shown it floats as a tool window at its screen place.
class ZqDropdownList : public ZqControlBase, public ZqDropdownCore {
    Q_OBJECT
public:
    explicit ZqDropdownList(QWidget* parent = nullptr);

    bool ReadOnly() const { return m_readOnly; }
    void setReadOnly(bool on) { m_readOnly = on; }
    bool isEnabledFlag() const { return m_enabled; }
    void setEnabledFlag(bool on);
    bool AllowDeepRows() const { return m_deepRows; }
    void setAllowDeepRows(bool on);
    QString AutoExtendCol() const { return m_autoExtend; }
    void setAutoExtendCol(const QString& key);
    void setSort(const QString& sort) override;

    // Saved properties, read and written in their fixed order.
    void ReadProperties(const QVariantMap& bag) override;
    QVariantMap WriteProperties() const override;

    void KeyDown(int& keyCode, int shift);
    void KeyUp(int& keyCode, int shift);
    bool Find(const QString& text);
    void ApplyGridSettings();

    // The floating window: out of its form while shown, back when hidden.
    void floatShow();
    void floatHide();

signals:
    void Click(int reason);

protected:
    void raiseClick(int reason) override { emit Click(reason); }
    QWidget* formContainer() const override { return parentWidget(); }
    bool raisesChangedOnCommit() const override { return false; }
    void resizeEvent(QResizeEvent*) override;

private:
    void gridClicked();

    QFrame* m_frame;
    bool m_readOnly = false, m_enabled = true, m_deepRows = false;
    QString m_autoExtend;
    int m_heldKey = 0;
    QWidget* m_savedParent = nullptr;
    QPoint m_savedPos;
};
