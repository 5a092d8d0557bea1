/*
 * Scrolls by moving the contained controls themselves. UpdateScrollBars measures them and sets the
 * range and place of the bars; a changed bar value leads to ApplyScroll, which shifts the controls
 * by the difference from the stored offsets and then stores the new ones. Those offsets, kept in
 * twips, let the next measurement recover the unscrolled positions. The background is a cached
 * image that colour, border and size changes discard and the next paint rebuilds.
 */
#include "controls/widgets/ZqFrameEx.h"

#include "controls/widgets/Twips.h"

#include <QPainter>
#include <QScrollBar>

ZqFrameEx::ZqFrameEx(QWidget* parent)
    : ZqControlBase(parent), m_hsc(new QScrollBar(Qt::Horizontal, this)), m_vsc(new QScrollBar(Qt::Vertical, this)),
      m_corner(new ZqFrame(this))
{
    for (QScrollBar* bar : {m_hsc, m_vsc}) {
        bar->hide();
        bar->setSingleStep(12);
        bar->setMaximum(0);
        connect(bar, &QScrollBar::valueChanged, this, [this] { ApplyScroll(); });
    }
    m_corner->setBorderStyle(bsNone);
    m_corner->hide();
    setBorderStyle(bsSunkLikeAPictureBox);
}

QList<QWidget*> ZqFrameEx::containedControls() const
{
    // Direct children are enough, because nested widgets move with their parents. Child windows
    // such as dialogs have their own screen position and are left out.
    QList<QWidget*> list;
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w != m_hsc && w != m_vsc && w != m_corner && !w->isWindow())
            list.append(w);
    return list;
}

void ZqFrameEx::setAllowScrollHoriz(bool v)
{
    // Stored without a new layout: the flag takes effect when UpdateScrollBars next runs, on a
    // resize or show.
    m_allowH = v;
    propertyChanged("AllowScrollHoriz");
}

void ZqFrameEx::setAllowScrollVert(bool v)
{
    m_allowV = v;
    propertyChanged("AllowScrollVert");
}

void ZqFrameEx::setBackColor(OleColor v)
{
    // Corners that still match the old main colour follow it, so a plain frame stays plain. The
    // comparison needs the old m_back, which is why that is assigned afterwards.
    for (OleColor* c : {&m_tr, &m_bl, &m_br})
        if (*c == m_back)
            *c = v;
    m_back = v;
    m_corner->setBackColor(v);
    PaintBackground();
    propertyChanged("BackColor");
}

void ZqFrameEx::setBackColorTR(OleColor v)
{
    m_tr = v;
    PaintBackground();
    propertyChanged("BackColorTR");
}

void ZqFrameEx::setBackColorBL(OleColor v)
{
    m_bl = v;
    PaintBackground();
    propertyChanged("BackColorBL");
}

void ZqFrameEx::setBackColorBR(OleColor v)
{
    m_br = v;
    PaintBackground();
    propertyChanged("BackColorBR");
}

void ZqFrameEx::setBorderStyle(int v)
{
    m_border = v;
    const int t = ZqFrame::borderThickness(v);
    setContentsMargins(t, t, t, t);
    PaintBackground();
    propertyChanged("BorderStyle");
}

void ZqFrameEx::UpdateScrollBars()
{
    // Extents count from the unscrolled positions (current place plus offset).
    const QRect inner = contentsRect();
    const int offX = Twips::toPixelsX(m_offX), offY = Twips::toPixelsY(m_offY);
    int right = 0, bottom = 0;
    for (QWidget* w : containedControls()) {
        // A control 100 wide now at x 120, scrolled by 30 pixels with inner.left() at 2, reaches
        // 120+30+100-2 = 248. With an inner width of 200 the bar's maximum becomes 48.
        if (m_allowH)
            right = std::max(right, w->x() + offX + w->width() - inner.left());
        if (m_allowV)
            bottom = std::max(bottom, w->y() + offY + w->height() - inner.top());
    }
    int W = inner.width(), H = inner.height();
    const int barH = m_hsc->sizeHint().height(), barW = m_vsc->sizeHint().width();
    bool needH = false, needV = false;
    if (right > W) {
        needH = true;
        H -= barH;
    }
    if (bottom > H) {
        needV = true;
        W -= barW;
    }
    // The vertical bar takes width after the horizontal need was judged, so that need is tested
    // again. With right 190, W 200 and a 17-pixel bar, W drops to 183 and the horizontal bar is
    // needed after all. The m_allowH test matters in a very narrow frame, where W can go below 0
    // and even a right of 0 would exceed it.
    if (m_allowH && !needH && needV && right > W) {
        needH = true;
        H -= barH;
    }
    if (needH) {
        m_hsc->setPageStep(W);
        // Lowering the maximum below the current value makes Qt clamp the value, which scrolls the
        // controls back through ApplyScroll.
        m_hsc->setMaximum(right - W);
        m_hsc->setGeometry(inner.left(), inner.top() + H, W, barH);
        // Raised so that controls added later do not cover the bar.
        m_hsc->raise();
        m_hsc->show();
    } else {
        m_hsc->hide();
        // If the value was not 0 already, this signals ApplyScroll, which puts the controls back
        // at their unscrolled x.
        m_hsc->setValue(0);
    }
    if (needV) {
        m_vsc->setPageStep(H);
        m_vsc->setMaximum(bottom - H);
        m_vsc->setGeometry(inner.left() + W, inner.top(), barW, H);
        m_vsc->raise();
        m_vsc->show();
    } else {
        m_vsc->hide();
        m_vsc->setValue(0);
    }
    if (needH && needV) {
        m_corner->setGeometry(inner.left() + W, inner.top() + H, barW, barH);
        m_corner->raise();
        m_corner->show();
    } else {
        m_corner->hide();
    }
}

void ZqFrameEx::ApplyScroll()
{
    // isVisibleTo ignores whether the frame itself is shown, so the offset survives while the
    // frame is hidden.
    const int x = m_hsc->isVisibleTo(this) ? Twips::fromPixelsX(m_hsc->value()) : 0;
    const int y = m_vsc->isVisibleTo(this) ? Twips::fromPixelsY(m_vsc->value()) : 0;
    // Old minus new: going from 0 to 30 pixels gives a negative dx, and the controls move left.
    const int dx = Twips::toPixelsX(m_offX - x), dy = Twips::toPixelsY(m_offY - y);
    if (dx != 0 || dy != 0)
        for (QWidget* w : containedControls())
            w->move(w->x() + dx, w->y() + dy);
    m_offX = x;
    m_offY = y;
}

void ZqFrameEx::PaintBackground()
{
    // The gradient is rasterised at the next paint, once for many changes.
    m_gradient = QImage();
    update();
}

const QImage& ZqFrameEx::background()
{
    const QSize s = contentsRect().size();
    const bool plain = m_back == m_tr && m_back == m_bl && m_back == m_br;
    // A discarded image has size 0 by 0 and so differs from s, which makes one test cover both a
    // resize and a call to PaintBackground.
    if (!plain && !s.isEmpty() && m_gradient.size() != s) {
        m_gradient = QImage(s, QImage::Format_RGB32);
        modGraphics::GradientFillRect(m_gradient, 0, 0, s.width(), s.height(), modGraphics::GetRGBColor(m_back),
                                      modGraphics::GetRGBColor(m_tr), modGraphics::GetRGBColor(m_bl),
                                      modGraphics::GetRGBColor(m_br));
    } else if (plain) {
        m_gradient = QImage();
    }
    return m_gradient;
}

void ZqFrameEx::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect inner = contentsRect();
    // The call to background() also refreshes m_gradient, which the other branch draws.
    if (background().isNull())
        p.fillRect(inner, modGraphics::toQColor(m_back));
    else
        p.drawImage(inner.topLeft(), m_gradient);
    ZqFrame::drawBorder(p, rect(), m_border);
}

void ZqFrameEx::resizeEvent(QResizeEvent*)
{
    // The bars come first because ApplyScroll reads their visibility and values; Resize goes out
    // last, when the offsets are up to date.
    UpdateScrollBars();
    ApplyScroll();
    PaintBackground();
    emit Resize();
}

// Controls may have been added or moved since the last resize, so they are measured again.
void ZqFrameEx::showEvent(QShowEvent*) { UpdateScrollBars(); }

void ZqFrameEx::ReadProperties(const QVariantMap& bag)
{
    m_allowH = PropertyBag::read(bag, "AllowScrollHoriz", false).toBool();
    m_allowV = PropertyBag::read(bag, "AllowScrollVert", false).toBool();
    // The main colour goes before the corners: set later, it would overwrite a corner that
    // happened to equal the previous main colour.
    setBackColor(PropertyBag::read(bag, "BackColor", SysColor::ButtonFace).toUInt());
    setBackColorTR(PropertyBag::read(bag, "BackColorTR", SysColor::ButtonFace).toUInt());
    setBackColorBL(PropertyBag::read(bag, "BackColorBL", SysColor::ButtonFace).toUInt());
    setBackColorBR(PropertyBag::read(bag, "BackColorBR", SysColor::ButtonFace).toUInt());
    setBorderStyle(PropertyBag::read(bag, "BorderStyle", int(bsSunkLikeAPictureBox)).toInt());
    if (bag.contains("Font"))
        setFont(bag.value("Font").value<QFont>());
}

QVariantMap ZqFrameEx::WriteProperties() const
{
    QVariantMap bag;
    PropertyBag::write(bag, "AllowScrollHoriz", m_allowH, false);
    PropertyBag::write(bag, "AllowScrollVert", m_allowV, false);
    PropertyBag::write(bag, "BackColor", m_back, SysColor::ButtonFace);
    PropertyBag::write(bag, "BackColorTR", m_tr, SysColor::ButtonFace);
    PropertyBag::write(bag, "BackColorBL", m_bl, SysColor::ButtonFace);
    PropertyBag::write(bag, "BackColorBR", m_br, SysColor::ButtonFace);
    PropertyBag::write(bag, "BorderStyle", m_border, int(bsSunkLikeAPictureBox));
    if (testAttribute(Qt::WA_SetFont))
        bag.insert("Font", font());
    return bag;
}
