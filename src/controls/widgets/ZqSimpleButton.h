#pragma once

#include "controls/widgets/ZqControlBase.h"

enum ZqSimpleButtonStyles { sbsButton = 0, sbsComboBoxButton = 1, sbsHelpButton = 2, sbsCloseButton = 3 };

// A small flat owner-drawn button (push, drop arrow, help, close looks) that
// raises Click only when the left button is released over it.
class ZqSimpleButton : public ZqControlBase {
    Q_OBJECT
    Q_PROPERTY(int ButtonStyle READ ButtonStyle WRITE setButtonStyle)
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(QString CornerCaption READ CornerCaption WRITE setCornerCaption)
    Q_PROPERTY(bool Enabled READ Enabled WRITE setEnabled)
public:
    explicit ZqSimpleButton(QWidget* parent = nullptr);

    int ButtonStyle() const { return m_style; }
    void setButtonStyle(int v);
    QString Caption() const { return m_caption; }
    void setCaption(const QString& v);
    QString CornerCaption() const { return m_corner; }
    void setCornerCaption(const QString& v);
    bool Enabled() const { return isEnabled(); }
    void setEnabled(bool v);
    // Ends the current press: no Click, MouseMove or MouseUp follows it.
    void ReleaseMouseCapture() { m_capturing = false; }

    bool isPressedLook() const { return m_pressedLook; }
    // Where the corner caption is drawn (the hidden corner label's place).
    QRect cornerCaptionRect() const { return m_cornerRect; }

    void ReadProperties(const QVariantMap& bag) override;
    QVariantMap WriteProperties() const override;

signals:
    void Click();
    void MouseDown(int Button, int Shift, float X, float Y);
    void MouseMove(int Button, int Shift, float X, float Y);
    void MouseUp(int Button, int Shift, float X, float Y);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;

private:
    bool over(int button, const QPointF& p) const;
    void setPressedLook(bool v);

    int m_style = sbsButton;
    QString m_caption, m_corner;
    bool m_pressedLook = false, m_capturing = false;
    QRect m_cornerRect;
};
