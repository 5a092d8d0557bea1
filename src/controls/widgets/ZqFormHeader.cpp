/*
 * Draws a header strip with a left and a right caption, optional help and close buttons, a
 * separating line and an optional spacer below. The constructor creates the child widgets first,
 * because the setters it then calls already use them. Captions, font, spacer and resizing all end
 * in layoutStrip, the one place that works out the final positions from the current size and
 * flags. Clicks on the two buttons leave as CloseClicked and HelpClicked. ReadProperties restores
 * through the same setters, so the fields and the child widgets change together.
 */
#include "controls/widgets/ZqFormHeader.h"

#include "controls/widgets/Twips.h"
#include "controls/widgets/ZqLabel.h"
#include "controls/widgets/ZqLine.h"
#include "controls/widgets/ZqSimpleButton.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace {

QFont headerFont()
{
    QFont f(QStringLiteral("Segoe UI Semibold"), 11);
    // The QFont constructor takes whole points only, so the quarter point is set separately.
    f.setPointSizeF(11.25);
    f.setBold(true);
    return f;
}

} // namespace

ZqFormHeader::ZqFormHeader(QWidget* parent)
    : ZqControlBase(parent), m_spacer(new ZqLine(this)), m_close(new ZqSimpleButton(this)), m_help(new QLabel(this))
{
    for (int i = 0; i < 2; ++i) {
        m_lbl[i] = new ZqLabel(this);
        m_lbl[i]->setAutoSize(true);
        m_lbl[i]->setAlignmentV(vaTop);
        m_lbl[i]->setBackStyle(0);
        m_sep[i] = new ZqLine(this);
        m_sep[i]->setLineStyle(LS_HorizontalFlat);
    }
    m_lbl[1]->setAlignmentH(1);
    m_lbl[0]->move(Twips::toPixelsX(120), Twips::toPixelsY(240));
    m_sep[0]->setColourDarkLine(RGB(153, 180, 209));
    m_sep[0]->setColourLightLine(SysColor::ButtonFace);
    m_sep[0]->setGeometry(0, Twips::toPixelsY(660), Twips::toPixelsX(4800), Twips::toPixelsY(30));
    m_sep[1]->setColourDarkLine(SysColor::ActiveCaption);
    m_sep[1]->setColourLightLine(RGB(255, 255, 255));
    m_sep[1]->setGeometry(0, 0, Twips::toPixelsX(4800), Twips::toPixelsY(30));
    m_sep[1]->hide();
    m_spacer->setColourDarkLine(SysColor::ButtonFace);
    m_spacer->setColourLightLine(SysColor::ButtonFace);
    m_spacer->setGeometry(0, Twips::toPixelsY(720), Twips::toPixelsX(4830), Twips::toPixelsY(120));
    m_close->setButtonStyle(sbsCloseButton);
    m_close->setGeometry(Twips::toPixelsX(4440), Twips::toPixelsY(60), Twips::toPixelsX(330), Twips::toPixelsY(270));
    m_close->hide();
    connect(m_close, &ZqSimpleButton::Click, this, &ZqFormHeader::CloseClicked);
    m_help->setGeometry(Twips::toPixelsX(4140), Twips::toPixelsY(60), Twips::toPixelsX(240), Twips::toPixelsY(240));
    m_help->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(16, 16));
    m_help->setAlignment(Qt::AlignCenter);
    // A QLabel has no click signal, so eventFilter watches its mouse events instead.
    m_help->installEventFilter(this);
    m_help->hide();
    setHeaderFont(headerFont());
    setCaptionColor(SysColor::ButtonText);
    setCaptionLeft(QStringLiteral("HeaderLeft"));
    setCaptionRight(QStringLiteral("HeaderRight"));
    resize(Twips::toPixelsX(4830), Twips::toPixelsY(855));
}

// Keeps the text as given, which is what WriteProperties saves, and shows a trimmed copy. "R&D"
// goes to the label as "R&&D", so that the & is not taken for a shortcut mark. The label is sized
// before layoutStrip runs, since the right caption is placed by its width.
void ZqFormHeader::setCaption(int i, const QString& v)
{
    m_captions[i] = v;
    QString shown = v.trimmed();
    shown.replace(u'&', QLatin1String("&&"));
    m_lbl[i]->setCaption(shown);
    m_lbl[i]->AutoSizeControl();
    layoutStrip();
}

void ZqFormHeader::setCaptionLeft(const QString& v)
{
    setCaption(0, v);
    propertyChanged("CaptionLeft");
}

void ZqFormHeader::setCaptionRight(const QString& v)
{
    setCaption(1, v);
    propertyChanged("CaptionRight");
}

void ZqFormHeader::setCaptionColor(OleColor v)
{
    m_captionColor = v;
    for (ZqLabel* l : m_lbl)
        l->setForeColor(v);
    propertyChanged("CaptionColor");
}

void ZqFormHeader::setIncludesSpacer(bool v)
{
    // The height changes only when the flag does, so setting the same value twice does not grow
    // the strip again. At 15 twips to a pixel, the initial height of 57 drops to 49 without the
    // 8-pixel spacer.
    if (v != m_includesSpacer)
        resize(width(), height() + (v ? 1 : -1) * m_spacer->height());
    m_includesSpacer = v;
    m_spacer->setVisible(v);
    // A resize event sent during the resize above was laid out with the old flag, so the layout is
    // done again.
    layoutStrip();
    propertyChanged("IncludesSpacer");
}

void ZqFormHeader::setHelpButton(bool v)
{
    m_helpButton = v;
    m_help->setVisible(v);
    propertyChanged("HelpButton");
}

void ZqFormHeader::setCloseButton(bool v)
{
    m_closeButton = v;
    m_close->setVisible(v);
    propertyChanged("CloseButton");
}

void ZqFormHeader::setHeaderFont(const QFont& f)
{
    setFont(f);
    for (ZqLabel* l : m_lbl) {
        l->setFont(f);
        // The height comes from the new font before the label fits itself to its text.
        l->resize(l->width(), QFontMetrics(f).height());
        l->AutoSizeControl();
    }
    layoutStrip();
}

void ZqFormHeader::layoutStrip()
{
    const int W = width(), H = height();
    const int S = m_includesSpacer ? m_spacer->height() : 0;
    if (m_includesSpacer)
        m_spacer->setGeometry(0, H - S, W, m_spacer->height());
    // A flat line takes up one pixel of the layout, however tall its widget is.
    const int T = m_sep[0]->LineStyle() == LS_HorizontalFlat ? 1 : m_sep[0]->height();
    const int B = T + S;
    // Centres the caption in what is left above line and spacer: with H 57, B 9 and a label 20
    // high, y is 14.
    m_lbl[0]->move(8, (H - B - m_lbl[0]->height()) / 2);
    m_sep[0]->setGeometry(0, H - B, W, m_sep[0]->height());
    m_sep[1]->setGeometry(0, 0, W, m_sep[1]->height());
    // R is the right edge still free, moving left past each button that is switched on, so the
    // order matters. With W 322, a close button 22 wide goes to x 299 and R becomes 295; a help
    // label 16 wide goes to 278 and R becomes 274. A right caption 80 wide then starts at 186.
    int R = W;
    if (m_closeButton) {
        m_close->move(R - (m_close->width() + 1), m_close->y());
        R = m_close->x() - 4;
    }
    if (m_helpButton) {
        m_help->move(R - (m_help->width() + 1), m_help->y());
        R = m_help->x() - 4;
    }
    m_lbl[1]->move(R - m_lbl[1]->width() - 8, m_lbl[0]->y());
}

void ZqFormHeader::resizeEvent(QResizeEvent*) { layoutStrip(); }

void ZqFormHeader::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), modGraphics::toQColor(SysColor::Window));
}

bool ZqFormHeader::eventFilter(QObject* watched, QEvent* event)
{
    // Reports the release of any mouse button; returning false lets the label receive the event as
    // well.
    if (watched == m_help && event->type() == QEvent::MouseButtonRelease)
        emit HelpClicked();
    return false;
}

void ZqFormHeader::ReadProperties(const QVariantMap& bag)
{
    setHeaderFont(PropertyBag::read(bag, "Font", headerFont()).value<QFont>());
    setCaptionLeft(PropertyBag::read(bag, "CaptionLeft", QStringLiteral("HeaderLeft")).toString());
    setCaptionRight(PropertyBag::read(bag, "CaptionRight", QStringLiteral("HeaderRight")).toString());
    setCaptionColor(PropertyBag::read(bag, "CaptionColor", SysColor::ButtonText).toUInt());
    // The stored height already holds the spacer: only its visibility follows.
    m_includesSpacer = PropertyBag::read(bag, "IncludesSpacer", true).toBool();
    // The field already holds the new value, so the setter sees no change and skips its resize.
    setIncludesSpacer(m_includesSpacer);
    setHelpButton(PropertyBag::read(bag, "HelpButton", false).toBool());
    setCloseButton(PropertyBag::read(bag, "CloseButton", false).toBool());
    layoutStrip();
}

QVariantMap ZqFormHeader::WriteProperties() const
{
    QVariantMap bag;
    // Stored even when it equals the default, unlike the entries below.
    bag.insert("Font", font());
    PropertyBag::write(bag, "CaptionLeft", m_captions[0], QStringLiteral("HeaderLeft"));
    PropertyBag::write(bag, "CaptionRight", m_captions[1], QStringLiteral("HeaderRight"));
    PropertyBag::write(bag, "CaptionColor", m_captionColor, SysColor::ButtonText);
    PropertyBag::write(bag, "IncludesSpacer", m_includesSpacer, true);
    PropertyBag::write(bag, "HelpButton", m_helpButton, false);
    PropertyBag::write(bag, "CloseButton", m_closeButton, false);
    return bag;
}
