/*
 * Presents a QCheckBox as a control whose look, text, pictures and value are Qt properties. Simple
 * getters return a field, while the setters are defined out of line. Property names also serve as
 * run-time keys: ZqControlBase::CausesValidationOf finds CausesValidation by that string, so
 * renaming a property affects more than its direct callers. Keyboard and mouse signals hand over
 * arguments that a handler may change, whereas Click passes a plain reason code. Settings are
 * saved and restored as a QVariantMap through WriteProperties and ReadProperties.
 */
#pragma once

#include "controls/widgets/ZqControlBase.h"

#include <QPixmap>

// Only pointers to these two are kept here, so a caller that works with the result of chkBox()
// must include QCheckBox itself.
class QCheckBox;
class InnerEvents;

// Counted from 1, so 0 matches neither reason.
enum ZqCheckBoxClickReasons { zqchkChangedByCode = 1, zqchkChangedByUser = 2 };

// A check box with its own cycling of the value (optionally through grey), a
// Click that tells user from program changes, and a bound DataField.
class ZqCheckBox : public ZqControlBase {
    Q_OBJECT
    Q_PROPERTY(uint BackColor READ BackColor WRITE setBackColor)
    Q_PROPERTY(uint ForeColor READ ForeColor WRITE setForeColor)
    Q_PROPERTY(bool Enabled READ Enabled WRITE setEnabled)
    Q_PROPERTY(int Alignment READ Alignment WRITE setAlignment)
    Q_PROPERTY(int Appearance READ Appearance WRITE setAppearance)
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(bool CausesValidation READ CausesValidation WRITE setCausesValidation)
    Q_PROPERTY(QString DataField READ DataField WRITE setDataField)
    Q_PROPERTY(uint MaskColor READ MaskColor WRITE setMaskColor)
    Q_PROPERTY(int MousePointer READ MousePointer WRITE setMousePointer)
    Q_PROPERTY(int OLEDropMode READ OLEDropMode WRITE setOLEDropMode)
    Q_PROPERTY(QPixmap Picture READ Picture WRITE setPicture)
    Q_PROPERTY(QPixmap DisabledPicture READ DisabledPicture WRITE setDisabledPicture)
    Q_PROPERTY(QPixmap DownPicture READ DownPicture WRITE setDownPicture)
    Q_PROPERTY(QPixmap MouseIcon READ MouseIcon WRITE setMouseIcon)
    Q_PROPERTY(QString ToolTipText READ ToolTipText WRITE setToolTipText)
    Q_PROPERTY(bool UseMaskColor READ UseMaskColor WRITE setUseMaskColor)
    Q_PROPERTY(int Value READ Value WRITE setValue)
    Q_PROPERTY(int WhatsThisHelpID READ WhatsThisHelpID WRITE setWhatsThisHelpID)
    Q_PROPERTY(bool ThreeState READ ThreeState WRITE setThreeState)
public:
    explicit ZqCheckBox(QWidget* parent = nullptr);

    OleColor BackColor() const { return m_back; }
    void setBackColor(OleColor v);
    OleColor ForeColor() const { return m_fore; }
    void setForeColor(OleColor v);
    // Asks QWidget, so it is false while a parent is disabled, whatever was last set on this
    // control.
    bool Enabled() const { return isEnabled(); }
    // Hides QWidget::setEnabled, which is not virtual: a call through a QWidget pointer does not
    // reach this version.
    void setEnabled(bool v);
    int Alignment() const { return m_alignment; }
    void setAlignment(int v);
    int Appearance() const { return m_appearance; }
    void setAppearance(int v);
    // The class has no caption field (m_dataField is its only string), so unlike its neighbours
    // this getter cannot just return a member.
    QString Caption() const;
    void setCaption(const QString& v);
    bool CausesValidation() const { return m_causesValidation; }
    void setCausesValidation(bool v);
    QString DataField() const { return m_dataField; }
    void setDataField(const QString& v);
    OleColor MaskColor() const { return m_maskColor; }
    void setMaskColor(OleColor v);
    int MousePointer() const { return m_mousePointer; }
    void setMousePointer(int v);
    int OLEDropMode() const { return m_oleDropMode; }
    void setOLEDropMode(int v);
    // A QPixmap shares its data until written to, so returning it by value is cheap; painting on
    // the returned copy leaves the control's picture unchanged.
    QPixmap Picture() const { return m_picture; }
    void setPicture(const QPixmap& v);
    // Kept and saved; a plain check box draws only Picture.
    QPixmap DisabledPicture() const { return m_disabledPicture; }
    void setDisabledPicture(const QPixmap& v);
    QPixmap DownPicture() const { return m_downPicture; }
    void setDownPicture(const QPixmap& v);
    QPixmap MouseIcon() const { return m_mouseIcon; }
    void setMouseIcon(const QPixmap& v);
    QString ToolTipText() const;
    void setToolTipText(const QString& v);
    bool UseMaskColor() const { return m_useMaskColor; }
    void setUseMaskColor(bool v);
    // An int and not a bool, because grey is a third state.
    int Value() const;
    void setValue(int v);
    int WhatsThisHelpID() const { return m_whatsThis; }
    void setWhatsThisHelpID(int v);
    bool ThreeState() const { return m_threeState; }
    void setThreeState(bool v);

    void Refresh();
    QCheckBox* chkBox() const { return m_box; }

    void ReadProperties(const QVariantMap& bag) override;
    QVariantMap WriteProperties() const override;

signals:
    // The references let a slot hand a changed value back to the emitter. That needs a direct
    // connection, as a queued one cannot carry them.
    void KeyDown(int& KeyCode, int& Shift);
    void KeyPress(int& KeyAscii);
    void KeyUp(int& KeyCode, int& Shift);
    void MouseDown(int& Button, int& Shift, float& X, float& Y);
    void MouseMove(int& Button, int& Shift, float& X, float& Y);
    void MouseUp(int& Button, int& Shift, float& X, float& Y);
    void Click(int Reason);

protected:
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    void CalcNextValue();
    void innerClicked();
    void setInnerValue(int v);

    QCheckBox* m_box;
    InnerEvents* m_events;
    // Back and fore start as system colours; the mask colour starts as a fixed grey, its three
    // bytes being equal.
    OleColor m_back = SysColor::ButtonFace, m_fore = SysColor::ButtonText, m_maskColor = 0xC0C0C0;
    int m_alignment = 0, m_appearance = 1, m_mousePointer = 0, m_oleDropMode = 0, m_whatsThis = 0;
    bool m_causesValidation = true, m_useMaskColor = false, m_threeState = true;
    QString m_dataField;
    QPixmap m_picture, m_disabledPicture, m_downPicture, m_mouseIcon;
    int m_next = 1;
    bool m_updating = false, m_hasFocus = false;
    int m_marginX, m_marginY; // twips
};
