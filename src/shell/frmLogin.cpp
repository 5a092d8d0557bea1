/*
 * Shows the start-up window by composing each frame in memory. The constructor stretches the
 * background picture to the window's size, places the labels and turns the four hidden ones into
 * caption effects that take over their place, font and text. On each paint the background is
 * copied into m_frame, the effects draw over it, the border follows and the result goes to the
 * screen. The effects hold pointers to m_frame and m_background, so both images must outlive
 * m_effects, which the order of the members ensures.
 */
#include "shell/frmLogin.h"

#include "LdxVersion.h"
#include "core/modAppPublic.h"
#include "services/clsLanguage.h"
#include "services/modSharedInstances.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QWindow>

namespace {

constexpr int WindowWidth = 432;  // 6480 twips
constexpr int WindowHeight = 332; // 4980 twips
constexpr int Corner = 14;

QLabel* addLabel(QWidget* parent, const QRect& place, const QString& family, qreal points, QFont::Weight weight,
                 bool italic)
{
    auto* label = new QLabel(parent);
    label->setGeometry(place);
    QFont f(family);
    f.setPointSizeF(points);
    f.setWeight(weight);
    f.setItalic(italic);
    label->setFont(f);
    return label;
}

void textLabel(QLabel* label, Qt::Alignment alignment)
{
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, QColor(0, 73, 0));
    label->setPalette(pal);
    label->setAlignment(alignment);
    label->setAttribute(Qt::WA_TranslucentBackground);
}

// The fonts here are not the ones the layout was drawn for: a caption that
// would not fit its place gets a smaller size.
void fitToPlace(QLabel* label)
{
    // The size drops in steps of 0.25 points until the caption fits in width and height. It stops
    // at 6 points even if the text is still too wide, so a very long translation can be cut but
    // the loop ends.
    QFont f = label->font();
    while (f.pointSizeF() > 6) {
        const QFontMetrics fm(f);
        if (fm.horizontalAdvance(label->text()) <= label->width() && fm.ascent() + fm.descent() <= label->height())
            break;
        f.setPointSizeF(f.pointSizeF() - 0.25);
    }
    label->setFont(f);
}

// Rounded rectangle from (l, t) to (r, b) with corner ellipses of e x e.
QPainterPath roundRect(int l, int t, int r, int b, int e)
{
    QPainterPath path;
    // Qt takes radii while e is a full diameter, hence the halving: Corner = 14 gives a radius of
    // 7.
    path.addRoundedRect(QRectF(l, t, r - l, b - t), e / 2.0, e / 2.0);
    return path;
}

} // namespace

// The minor number is padded to two digits and the revision to four: 4, 3, 0 gives "Version 4.03",
// and 4, 3, 27 gives "Version 4.03.0027".
QString frmLogin::VersionText(int major, int minor, int revision)
{
    QString text = QStringLiteral("Version %1.%2").arg(major).arg(minor, 2, 10, QLatin1Char('0'));
    if (revision != 0)
        text += QStringLiteral(".%1").arg(revision, 4, 10, QLatin1Char('0'));
    return text;
}

QImage frmLogin::BackgroundPicture()
{
    // A dark green title band that turns white under the maker's name, a
    // pale green body brightening towards the status text, and a thin rule
    // above the version.
    QImage img(216, 166, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient band(0, 0, 216, 0);
    band.setColorAt(0, QColor(92, 118, 93));
    band.setColorAt(0.52, QColor(92, 118, 93));
    band.setColorAt(0.62, Qt::white);
    band.setColorAt(1, Qt::white);
    p.fillRect(QRect(0, 0, 216, 16), band);
    p.fillRect(QRect(0, 15, 216, 1), QColor(0, 73, 0));
    QLinearGradient body(0, 16, 0, 166);
    body.setColorAt(0, QColor(213, 244, 212));
    body.setColorAt(0.35, QColor(213, 244, 212));
    body.setColorAt(0.75, QColor(240, 251, 240));
    body.setColorAt(1, QColor(224, 242, 223));
    p.fillRect(QRect(0, 16, 216, 150), body);
    p.fillRect(QRect(10, 145, 196, 1), QColor(120, 170, 120));
    return img;
}

frmLogin::frmLogin(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(modAppPublic::ProgramTitle());
    setFixedSize(WindowWidth, WindowHeight);
    // The mask is built from the current width and height, so the fixed size has to be set first.
    cutCorners();
    setAutoFillBackground(false);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());

    m_background = BackgroundPicture().scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_frame = QImage(size(), QImage::Format_RGB32);

    lblWindowTitle = addLabel(this, {20, 12, 212, 16}, QStringLiteral("Segoe UI"), 9.75, QFont::Bold, true);
    lblZq = addLabel(this, {269, 3, 149, 24}, QStringLiteral("Times New Roman"), 18, QFont::Bold, false);
    lblProductShortName = addLabel(this, {20, 28, 393, 53}, QStringLiteral("Segoe UI"), 27.75, QFont::Bold, false);
    lblProductLongName =
        addLabel(this, {18, 72, 397, 33}, QStringLiteral("Segoe UI Semibold"), 15.75, QFont::Bold, false);
    lblLoading = addLabel(this, {16, 185, 401, 49}, QStringLiteral("Segoe UI"), 27.75, QFont::Normal, true);
    lblVersion = addLabel(this, {20, 300, 177, 17}, QStringLiteral("Segoe UI"), 9.75, QFont::Normal, false);
    // These labels stay as holders of place, font and caption; left visible, they would draw their
    // text a second time over the effects.
    for (QLabel* hidden : {lblWindowTitle, lblZq, lblProductShortName, lblProductLongName})
        hidden->hide();
    textLabel(lblLoading, Qt::AlignHCenter | Qt::AlignTop);
    textLabel(lblVersion, Qt::AlignLeft | Qt::AlignTop);

    clsLanguage* language = GetSharedLanguage();
    lblWindowTitle->setText(language->LGS(QStringLiteral("LitAppName"), QStringLiteral("QLA-LDX")));
    lblZq->setText(QStringLiteral("Zq Zezaziv"));
    lblProductShortName->setText(modAppPublic::ProgramTitle());
    lblProductLongName->setText(
        language->LGS(QStringLiteral("LitAppNameLong"), QStringLiteral("QLA-LDX Inventory and Order Processing")));
    lblLoading->setText(language->LGS(QStringLiteral("LitValidating"), QStringLiteral("Validating"), tsEllipsis));
    lblVersion->setText(VersionText(LDX_VERSION_MAJOR, LDX_VERSION_MINOR, LDX_VERSION_REVISION));

    // The effects receive the addresses of the two images, so later code may change their contents
    // but must not move the images elsewhere.
    m_effects.setDrawToDC(&m_frame);
    m_effects.setOwnerhWnd(this);
    m_effects.BackgroundDC = &m_background;
    struct Look {
        QLabel* label;
        modGraphics::Colour fore, back;
        int alignment;
    };
    const Look looks[] = {
        {lblWindowTitle, modGraphics::RGB(213, 244, 212), modGraphics::RGB(92, 118, 93), 0},
        {lblZq, m_effects.ForeColor, modGraphics::RGB(255, 255, 255), 0},
        {lblProductShortName, modGraphics::RGB(0, 73, 0), modGraphics::RGB(213, 244, 212), 2},
        {lblProductLongName, modGraphics::RGB(0, 73, 0), modGraphics::RGB(213, 244, 212), 2},
    };
    for (const Look& look : looks) {
        // The font is fitted before the effect copies it below; a later change to the label's font
        // or text does not pass through this loop again.
        fitToPlace(look.label);
        clsDrawEffect* e = m_effects.Effect(m_effects.Add());
        e->SetSizeFromControl(look.label);
        e->Font = look.label->font();
        e->Caption = look.label->text();
        e->setForeColor(look.fore);
        e->BackColor = look.back;
        e->BackStyle = 1;
        e->BorderThickness = 0;
        e->Alignment = look.alignment;
        e->FontAntiAliased = 1;
    }
}

frmLogin::~frmLogin()
{
    // The effects are cancelled while the window and both images they refer to still exist.
    m_effects.CancelAllEffects();
}

void frmLogin::paintEvent(QPaintEvent*)
{
    const int w = width(), h = height();
    {
        // The inner block ends this painter before the effects draw, because an image can have one
        // active painter at a time.
        QPainter p(&m_frame);
        p.drawImage(0, 0, m_background);
    }
    m_effects.Paint();
    {
        QPainter p(&m_frame);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(palette().color(QPalette::WindowText), 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(roundRect(0, 0, w - 1, h - 1, Corner).translated(0.5, 0.5));
        // This second outline lies one pixel further out with a radius of 11.5 instead of 7. Its
        // straight sides fall outside the image, so what shows is the arcs, which thicken the
        // corners.
        p.drawPath(roundRect(-1, -1, w, h, 23).translated(0.5, 0.5));
    }
    QPainter(this).drawImage(0, 0, m_frame);
}

void frmLogin::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    cutCorners();
}

void frmLogin::cutCorners()
{
    // A mask has whole-pixel edges, so the curve is first reduced to a polygon of integer points.
    setMask(QRegion(roundRect(0, 0, width(), height(), Corner).toFillPolygon().toPolygon()));
}

void frmLogin::mousePressEvent(QMouseEvent* event)
{
    // The offset from the window's corner to the pointer is kept for the whole drag. Pressing at
    // (500, 300) with the window at (400, 250) stores (100, 50); moving to (520, 310) then puts
    // the window at (420, 260).
    if (event->button() == Qt::LeftButton)
        m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
    QWidget::mousePressEvent(event);
}

void frmLogin::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    // The window system moves the window when it can; otherwise follow the mouse.
    if (QWindow* handle = windowHandle(); handle && handle->startSystemMove())
        return;
    move(event->globalPosition().toPoint() - m_dragOffset);
}
