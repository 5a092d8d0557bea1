#pragma once

#include "shell/clsDrawEffects.h"

#include <QImage>
#include <QPoint>
#include <QWidget>

class QLabel;

// The splash window shown while a session starts: borderless with rounded
// corners, 432 x 332 pixels, the product's names drawn as caption effects
// over a background picture, a status text and the version. It takes no
// input; the left mouse button drags it.
class frmLogin : public QWidget {
    Q_OBJECT
public:
    explicit frmLogin(QWidget* parent = nullptr);
    ~frmLogin() override;

    // "Version " + major + "." + minor as "00", + "." + revision as "0000"
    // when the revision is not 0.
    static QString VersionText(int major, int minor, int revision);
    // The background picture (any picture; stretched to the window).
    static QImage BackgroundPicture();

    // The labels carry place, font and caption; the first four are hidden
    // and drawn by the effects.
    QLabel* lblWindowTitle = nullptr;
    QLabel* lblZq = nullptr;
    QLabel* lblProductShortName = nullptr;
    QLabel* lblProductLongName = nullptr;
    QLabel* lblLoading = nullptr;
    QLabel* lblVersion = nullptr;

    clsDrawEffects& Effects() { return m_effects; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void cutCorners();

    QImage m_background; // the picture stretched to the window's size
    QImage m_frame;      // the window's drawing surface
    clsDrawEffects m_effects;
    QPoint m_dragOffset;
};
