/*
 * Draws a caption as plain text or as a hyperlink that changes font and colour on hover and press,
 * and can fit its own size to the text. Mouse events set the hover and pressed flags,
 * ApplyLinkAppearance turns them into the current surface font and colour, and DrawLabelText
 * measures and paints with these. m_loaded holds back notifications and measuring while properties
 * are set in bulk, and m_measured avoids measuring again until something clears it. A language id,
 * once set, takes over the caption.
 */
#include "controls/widgets/ZqLabel.h"

#include "controls/widgets/Twips.h"
#include "services/clsLanguage.h"

#include "platform/base/LdxError.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

ZqLabel::ZqLabel(QWidget* parent) : ZqControlBase(parent)
{
    // Without tracking, move events arrive only while a button is held, and hover would not follow
    // the pointer.
    setMouseTracking(true);
    InitProperties();
}

void ZqLabel::InitProperties()
{
    m_loaded = false;
    m_caption = objectName();
    m_clickFont = m_hoverFont = m_surfaceFont = font();
    m_loaded = true;
    ApplyLinkAppearance();
}

void ZqLabel::changed(const char* name)
{
    // Silent during InitProperties and ReadProperties, so loading does not report a change for
    // each property set.
    if (m_loaded)
        propertyChanged(name);
}

void ZqLabel::repaintWhenLoaded()
{
    if (m_loaded)
        update();
}

void ZqLabel::setEnabled(bool v)
{
    // This is the label's own flag and does not disable the QWidget, so mouse events still arrive
    // and the handlers test m_enabled themselves.
    m_enabled = v;
    if (m_loaded) {
        if (v)
            m_hover = m_pressed = false;
        ApplyLinkAppearance();
        update();
    }
    changed("Enabled");
}

void ZqLabel::setAlignmentH(int v)
{
    m_alignH = v;
    repaintWhenLoaded();
    changed("AlignmentH");
}

void ZqLabel::setAlignmentV(int v)
{
    m_alignV = v;
    repaintWhenLoaded();
    changed("AlignmentV");
}

void ZqLabel::setAutoSize(bool v)
{
    m_autoSize = v;
    repaintWhenLoaded();
    changed("AutoSize");
}

void ZqLabel::setBackColor(OleColor v)
{
    m_backColor = v;
    if (m_backStyle == 1)
        repaintWhenLoaded();
    changed("BackColor");
}

void ZqLabel::setBackStyle(int v)
{
    m_backStyle = v;
    repaintWhenLoaded();
    changed("BackStyle");
}

void ZqLabel::setCaption(const QString& v)
{
    // The id must be cleared before a caption can be set by hand. The throw comes before anything
    // is changed.
    if (!m_langId.isEmpty())
        throw LdxError(LdxError::GeneralError, QStringLiteral("ZqLabel.Caption"),
                       QStringLiteral("Caption may not be specified when CaptionLangId is specified."));
    // A label of a fixed size draws the caption it shows already as it is.
    if (v != m_caption || m_autoSize) {
        // When shown, the queued paint also does the measuring. A hidden label gets no paint, so
        // it is measured and resized at once, and code that lays out a form can read its size
        // before it appears.
        m_caption = v;
        m_measured = false;
        if (m_loaded) {
            if (m_shown)
                update();
            else
                DrawLabelText(nullptr);
        }
    }
    changed("Caption");
}

void ZqLabel::translate()
{
    // Assigns the field directly, because setCaption throws while an id is set.
    m_caption = GetLanguageString(m_langId, QString(), m_suffix);
    m_measured = false;
    repaintWhenLoaded();
}

void ZqLabel::setCaptionLangId(const QString& v)
{
    m_langId = v;
    // Clearing the id keeps the last translated text as an ordinary caption, which setCaption may
    // then replace.
    if (!v.isEmpty())
        translate();
    changed("CaptionLangId");
}

void ZqLabel::setCaptionSuffix(int v)
{
    m_suffix = v;
    // The suffix is part of the looked-up text, so the caption is translated again; this reports
    // CaptionLangId as changed too.
    if (!m_langId.isEmpty())
        setCaptionLangId(m_langId);
    changed("CaptionSuffix");
}

void ZqLabel::setEllipsis(int v)
{
    m_ellipsis = v;
    m_measured = false;
    repaintWhenLoaded();
    changed("Ellipsis");
}

void ZqLabel::setForeColor(OleColor v)
{
    m_foreColor = v;
    ApplyLinkAppearance();
    changed("ForeColor");
}

void ZqLabel::setStyle(int v)
{
    m_style = v;
    // Back to a normal label: the hand cursor and a hover or pressed look left over from the link
    // must go.
    if (v == lsNormal) {
        unsetCursor();
        if (m_hover || m_pressed) {
            m_hover = m_pressed = false;
            ApplyLinkAppearance();
        }
    }
    changed("Style");
}

void ZqLabel::setLinkClickFont(const QFont& v)
{
    m_clickFont = v;
    ApplyLinkAppearance();
    changed("LinkClickFont");
}

void ZqLabel::setLinkClickForeColor(OleColor v)
{
    m_clickColor = v;
    ApplyLinkAppearance();
    changed("LinkClickForeColor");
}

void ZqLabel::setLinkHoverFont(const QFont& v)
{
    m_hoverFont = v;
    ApplyLinkAppearance();
    changed("LinkHoverFont");
}

void ZqLabel::setLinkHoverForeColor(OleColor v)
{
    m_hoverColor = v;
    ApplyLinkAppearance();
    changed("LinkHoverForeColor");
}

void ZqLabel::setWordWrap(bool v)
{
    m_wordWrap = v;
    repaintWhenLoaded();
    changed("WordWrap");
}

// Without a painter DrawLabelText just measures and resizes, and does so only if AutoSize is on
// and no valid measurement exists.
void ZqLabel::AutoSizeControl() { DrawLabelText(nullptr); }

void ZqLabel::Paint()
{
    // Settles the size first, then repaints immediately rather than through the event queue.
    DrawLabelText(nullptr);
    repaint();
}

int ZqLabel::textFlags() const
{
    int flags = Qt::TextShowMnemonic | Qt::TextDontClip;
    flags |= m_alignH == 1 ? Qt::AlignRight : m_alignH == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
    // Wrapped text starts at the top whatever AlignmentV says. Centre and bottom force a single
    // line, while top alignment keeps the caption's line breaks.
    if (m_wordWrap)
        flags |= Qt::TextWordWrap | Qt::AlignTop;
    else if (m_alignV == vaCenter)
        flags |= Qt::AlignVCenter | Qt::TextSingleLine;
    else if (m_alignV == vaBottom)
        flags |= Qt::AlignBottom | Qt::TextSingleLine;
    else
        flags |= Qt::AlignTop;
    return flags;
}

QString ZqLabel::shownText(const QRect& r, int flags) const
{
    if (m_ellipsis == etNone || m_wordWrap)
        return m_caption;
    QString text = m_caption;
    // Eliding happens before drawText applies the single-line flag, so line breaks are turned into
    // spaces here first.
    if (flags & Qt::TextSingleLine)
        text.replace(u'\n', u' ');
    // etPath cuts in the middle, so the start and end of a long path stay readable; other kinds
    // cut at the right.
    return QFontMetrics(m_surfaceFont)
        .elidedText(text, m_ellipsis == etPath ? Qt::ElideMiddle : Qt::ElideRight, r.width(), Qt::TextShowMnemonic);
}

void ZqLabel::DrawLabelText(QPainter* painter)
{
    if (!m_loaded)
        return;
    const QRect r(0, 0, width(), height());
    const int flags = textFlags();
    if (m_autoSize && !m_measured) {
        const QFontMetrics fm(m_surfaceFont);
        if (m_wordWrap) {
            // With wrapping the width is fixed and the height follows the text; without it, below,
            // the height is fixed and the width follows.
            const int need = fm.boundingRect(r, flags, m_caption).height();
            if (need != r.height()) {
                const int before = height();
                resize(width(), need);
                // A minimum or maximum size may stop the resize. If the size did change, drawing
                // is left to a later paint, which measures again; if not, the text is drawn at the
                // size the label has, so this does not repeat endlessly.
                if (height() != before) {
                    RedrawParentLater();
                    return;
                }
            }
        } else {
            // A zero-width rectangle without horizontal alignment yields the text's natural width.
            // Text of 80 pixels in a label of 100 resizes it to 80 and returns; on the next pass
            // 80 equals 80, the label counts as measured and the text is drawn.
            const int need = fm.boundingRect(QRect(0, 0, 0, r.height()), flags & ~Qt::AlignHorizontal_Mask, m_caption).width();
            if (need != r.width()) {
                const int before = width();
                resize(need, height());
                if (width() != before) {
                    RedrawParentLater();
                    return;
                }
            }
        }
        m_measured = true;
    }
    if (painter) {
        painter->setFont(m_surfaceFont);
        painter->setPen(modGraphics::toQColor(m_surfaceColor));
        painter->drawText(r, flags, shownText(r, flags));
    }
}

void ZqLabel::RedrawParentLater()
{
    QWidget* parent = parentWidget();
    if (!parent)
        return;
    // Labels under the same parent share one timer, found by its object name, so that name must
    // stay the same here and where it is set.
    auto* timer = parent->findChild<QTimer*>(QStringLiteral("ZqRedrawLater"), Qt::FindDirectChildrenOnly);
    if (!timer) {
        timer = new QTimer(parent);
        timer->setObjectName(QStringLiteral("ZqRedrawLater"));
        timer->setSingleShot(true);
        timer->setInterval(50);
        // The parent owns the timer and is the connection's context, so the captured pointer is
        // not used after the parent is gone.
        QObject::connect(timer, &QTimer::timeout, parent, [parent] {
            parent->update();
            for (auto* w : parent->findChildren<QWidget*>())
                w->update();
        });
    }
    // Starting a running timer begins its 50 ms anew: three labels resizing in quick succession
    // cause one redraw, 50 ms after the last.
    timer->start();
}

void ZqLabel::ApplyLinkAppearance()
{
    QFont f = font();
    OleColor c = m_foreColor;
    // The click look needs hover as well: dragging off the link with the button held brings back
    // the normal look, and returning restores the click look.
    if (m_style == lsHyperlink && m_hover && m_pressed) {
        f = m_clickFont;
        c = m_clickColor;
    } else if (m_style == lsHyperlink && m_hover) {
        f = m_hoverFont;
        c = m_hoverColor;
    }
    // Being disabled replaces the colour but not the font chosen above.
    if (!m_enabled)
        c = modGraphics::BlendColours(m_hoverColor, 25, modGraphics::GetRGBColor(SysColor::GrayText));
    // Moves that change nothing visible end here without a repaint.
    if (f == m_surfaceFont && c == m_surfaceColor)
        return;
    m_surfaceFont = f;
    m_surfaceColor = c;
    update();
}

void ZqLabel::SetLinkState(bool hover, bool pressed)
{
    m_hover = hover;
    m_pressed = pressed;
    ApplyLinkAppearance();
}

void ZqLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (m_backStyle == 1)
        p.fillRect(rect(), modGraphics::toQColor(m_backColor));
    DrawLabelText(&p);
}

void ZqLabel::resizeEvent(QResizeEvent*)
{
    // A new size makes the old measurement invalid, including a size set by DrawLabelText itself.
    if (m_loaded)
        m_measured = false;
}

// setCaption reads this flag to choose between waiting for a paint and measuring at once.
void ZqLabel::showEvent(QShowEvent*) { m_shown = true; }
void ZqLabel::hideEvent(QHideEvent*) { m_shown = false; }

void ZqLabel::changeEvent(QEvent* e)
{
    // Setting the main font overwrites both link fonts, so special link fonts must be set after
    // it. During loading this branch is skipped and the order does not matter.
    if (e->type() == QEvent::FontChange && m_loaded) {
        // The link fonts follow the main font.
        m_clickFont = m_hoverFont = font();
        m_measured = false;
        ApplyLinkAppearance();
        update();
        changed("Font");
    }
    ZqControlBase::changeEvent(e);
}

void ZqLabel::mouseMoveEvent(QMouseEvent* e)
{
    if (!m_enabled)
        return;
    const QPointF p = e->position();
    // While a button is held the label keeps receiving moves from outside its area, so the
    // position has to be tested here.
    const bool inside = p.x() >= 0 && p.y() >= 0 && p.x() <= width() && p.y() <= height();
    if (m_style == lsHyperlink)
        setCursor(inside ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (inside != m_hover)
        SetLinkState(inside, m_pressed);
}

void ZqLabel::enterEvent(QEnterEvent*)
{
    if (!m_enabled)
        return;
    if (m_style == lsHyperlink)
        setCursor(Qt::PointingHandCursor);
    // Passing m_pressed on unchanged keeps a press that began before the pointer left and came
    // back.
    if (!m_hover)
        SetLinkState(true, m_pressed);
}

void ZqLabel::leaveEvent(QEvent*)
{
    if (m_enabled && m_hover)
        SetLinkState(false, m_pressed);
}

void ZqLabel::mousePressEvent(QMouseEvent*)
{
    if (m_enabled)
        SetLinkState(m_hover, true);
}

void ZqLabel::mouseReleaseEvent(QMouseEvent* e)
{
    if (!m_enabled)
        return;
    // Releasing outside cancels the click. Style is not tested, so a normal label emits Click as
    // well.
    if (m_hover)
        emit Click(int(e->button()));
    // Hover is cleared too; the next move inside the label sets it again.
    SetLinkState(false, false);
}

void ZqLabel::mouseDoubleClickEvent(QMouseEvent*)
{
    // Qt delivers the second press of a double click here instead of to mousePressEvent, so it is
    // treated as a press.
    if (m_enabled)
        SetLinkState(m_hover, true);
}

void ZqLabel::ReadProperties(const QVariantMap& bag)
{
    // The parent's font stands in for fonts missing from the bag; WriteProperties uses the same
    // default.
    const QFont ambient = parentWidget() ? parentWidget()->font() : QFont();
    m_loaded = false;
    // An id left from before would make the setCaption call below throw.
    m_langId.clear();
    setAlignmentH(PropertyBag::read(bag, "AlignmentH", 0).toInt());
    setAlignmentV(PropertyBag::read(bag, "AlignmentV", 1).toInt());
    setAutoSize(PropertyBag::read(bag, "AutoSize", false).toBool());
    setBackColor(PropertyBag::read(bag, "BackColor", SysColor::ButtonFace).toUInt());
    setBackStyle(PropertyBag::read(bag, "BackStyle", 0).toInt());
    // The caption must come before the id: once the id is set setCaption throws, and the
    // translation then replaces this text. The suffix follows the id so that the text is looked up
    // again with it.
    setCaption(PropertyBag::read(bag, "Caption", QString()).toString());
    setCaptionLangId(PropertyBag::read(bag, "CaptionLangId", QString()).toString());
    setCaptionSuffix(PropertyBag::read(bag, "CaptionSuffix", 0).toInt());
    setEllipsis(PropertyBag::read(bag, "Ellipsis", 0).toInt());
    setEnabled(PropertyBag::read(bag, "Enabled", true).toBool());
    setFont(PropertyBag::read(bag, "Font", ambient).value<QFont>());
    setForeColor(PropertyBag::read(bag, "ForeColor", SysColor::ButtonText).toUInt());
    setStyle(PropertyBag::read(bag, "Style", 0).toInt());
    setLinkClickFont(PropertyBag::read(bag, "LinkClickFont", ambient).value<QFont>());
    setLinkClickForeColor(PropertyBag::read(bag, "LinkClickForeColor", SysColor::ButtonText).toUInt());
    setLinkHoverFont(PropertyBag::read(bag, "LinkHoverFont", ambient).value<QFont>());
    setLinkHoverForeColor(PropertyBag::read(bag, "LinkHoverForeColor", SysColor::ButtonText).toUInt());
    setWordWrap(PropertyBag::read(bag, "WordWrap", false).toBool());
    // From here the setters notify again. What they held back is made up for in one go: measuring
    // is requested and the look and paint are refreshed.
    m_loaded = true;
    m_measured = false;
    ApplyLinkAppearance();
    update();
}

QVariantMap ZqLabel::WriteProperties() const
{
    const QFont ambient = parentWidget() ? parentWidget()->font() : QFont();
    QVariantMap bag;
    PropertyBag::write(bag, "AlignmentH", m_alignH, 0);
    PropertyBag::write(bag, "AlignmentV", m_alignV, 1);
    PropertyBag::write(bag, "AutoSize", m_autoSize, false);
    PropertyBag::write(bag, "BackColor", m_backColor, SysColor::ButtonFace);
    PropertyBag::write(bag, "BackStyle", m_backStyle, 0);
    // For a label with an id this is the translated text; loading replaces it with a new lookup.
    PropertyBag::write(bag, "Caption", m_caption, QString());
    PropertyBag::write(bag, "CaptionLangId", m_langId, QString());
    PropertyBag::write(bag, "CaptionSuffix", m_suffix, 0);
    PropertyBag::write(bag, "Ellipsis", m_ellipsis, 0);
    PropertyBag::write(bag, "Enabled", m_enabled, true);
    PropertyBag::write(bag, "Font", font(), ambient);
    PropertyBag::write(bag, "ForeColor", m_foreColor, SysColor::ButtonText);
    PropertyBag::write(bag, "Style", m_style, 0);
    PropertyBag::write(bag, "LinkClickFont", m_clickFont, ambient);
    PropertyBag::write(bag, "LinkClickForeColor", m_clickColor, SysColor::ButtonText);
    PropertyBag::write(bag, "LinkHoverFont", m_hoverFont, ambient);
    PropertyBag::write(bag, "LinkHoverForeColor", m_hoverColor, SysColor::ButtonText);
    PropertyBag::write(bag, "WordWrap", m_wordWrap, false);
    return bag;
}
