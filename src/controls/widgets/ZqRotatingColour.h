/*
 * Declares the control's state and the properties through which a host sets it; the setters notify
 * of the change, and the private timer slot turns colours and phases into the frame's corners.
 * ReadProperties and WriteProperties carry the same five properties.
 */
#pragma once

#include "controls/widgets/ZqControlBase.h"

class QLabel;
class QTimer;
class ZqFrameEx;

// A centred caption on a two-colour gradient whose corners swing slowly,
// so the gradient seems to turn behind the text.
class ZqRotatingColour : public ZqControlBase {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(uint Colour1 READ Colour1 WRITE setColour1)
    Q_PROPERTY(uint Colour2 READ Colour2 WRITE setColour2)
    Q_PROPERTY(bool Enabled READ Enabled WRITE setEnabled)
    Q_PROPERTY(uint ForeColor READ ForeColor WRITE setForeColor)
public:
    explicit ZqRotatingColour(QWidget* parent = nullptr);

    QString Caption() const;
    void setCaption(const QString& v);
    OleColor Colour1() const { return m_colour1; }
    void setColour1(OleColor v);
    OleColor Colour2() const { return m_colour2; }
    void setColour2(OleColor v);
    bool Enabled() const;
    void setEnabled(bool v);
    OleColor ForeColor() const { return m_fore; }
    void setForeColor(OleColor v);

    ZqFrameEx* zqfrax() const { return m_frame; }
    QLabel* lbl() const { return m_lbl; }

    void ReadProperties(const QVariantMap& bag) override;
    QVariantMap WriteProperties() const override;

protected:
    void resizeEvent(QResizeEvent*) override;

private slots:
    void tmrAnimate_Timer();

private:
    // m_frame must stay ahead of m_lbl, because the constructor passes it to the label as parent
    // and members are built in this order.
    ZqFrameEx* m_frame;
    QLabel* m_lbl;
    QTimer* m_timer;
    // Red sits in the low byte, so 0x00FFFF is yellow.
    OleColor m_colour1 = 0, m_colour2 = 0x00FFFF, m_fore = 0;
    // The phases are percentages; a step is 0 until its phase starts moving, then 1 or -1.
    int m_phase1 = 0, m_phase2 = 0, m_step1 = 0, m_step2 = 0;
};
