/*
 * Animates a caption over a four-corner gradient. Timer ticks move two phases between 0 and 100,
 * and a tick blends the two colours by these phases into the frame's corners before it advances
 * them. Enabled is the timer's own running state, not a stored flag, and turning it off puts the
 * animation back to its start. The label is a child of the frame, so it lies on top of the
 * gradient.
 */
#include "controls/widgets/ZqRotatingColour.h"

#include "controls/widgets/ZqFrameEx.h"

#include <QLabel>
#include <QTimer>

ZqRotatingColour::ZqRotatingColour(QWidget* parent)
    : ZqControlBase(parent), m_frame(new ZqFrameEx(this)), m_lbl(new QLabel(m_frame)), m_timer(new QTimer(this))
{
    m_frame->setBorderStyle(bsNone);
    m_lbl->setFont(QFont(QStringLiteral("Arial"), 12));
    m_lbl->setAttribute(Qt::WA_TranslucentBackground);
    m_timer->setObjectName(QStringLiteral("tmrAnimate"));
    m_timer->setInterval(15);
    connect(m_timer, &QTimer::timeout, this, &ZqRotatingColour::tmrAnimate_Timer);
    setForeColor(0);
}

QString ZqRotatingColour::Caption() const { return m_lbl->text(); }

void ZqRotatingColour::setCaption(const QString& v)
{
    m_lbl->setText(v);
    m_lbl->adjustSize();
    propertyChanged("Caption");
}

void ZqRotatingColour::setColour1(OleColor v)
{
    m_colour1 = v;
    propertyChanged("Colour1");
}

void ZqRotatingColour::setColour2(OleColor v)
{
    m_colour2 = v;
    propertyChanged("Colour2");
}

bool ZqRotatingColour::Enabled() const { return m_timer->isActive(); }

void ZqRotatingColour::setEnabled(bool v)
{
    if (v) {
        m_timer->start();
    } else {
        m_timer->stop();
        // With the steps at 0 as well, the next start plays the opening again, including the delay
        // of the second phase.
        m_phase1 = m_phase2 = m_step1 = m_step2 = 0;
    }
    propertyChanged("Enabled");
}

void ZqRotatingColour::setForeColor(OleColor v)
{
    m_fore = v;
    QPalette pal = m_lbl->palette();
    pal.setColor(QPalette::WindowText, modGraphics::toQColor(v));
    m_lbl->setPalette(pal);
    propertyChanged("ForeColor");
}

// The second phase starts when the first stands at 15, so it stays 15 ticks behind: from a fresh
// start, tick 16 leaves them at 16 and 1. Tick 100 brings the first to 100 and flips its step to
// -1, and tick 200 brings it back to 0, about three seconds a cycle at 15 ms.
void ZqRotatingColour::tmrAnimate_Timer()
{
    // The timer runs on while the control is hidden, but the phases wait, so the movement resumes
    // where it stopped.
    if (!isVisible())
        return;
    using modGraphics::BlendColours;
    m_frame->setBackColor(BlendColours(m_colour1, m_phase1, m_colour2));
    m_frame->setBackColorBL(BlendColours(m_colour1, m_phase2, m_colour2));
    m_frame->setBackColorTR(BlendColours(m_colour2, m_phase2, m_colour1));
    m_frame->setBackColorBR(BlendColours(m_colour2, m_phase1, m_colour1));
    if (m_step1 == 0)
        m_step1 = 1;
    else if (m_step2 == 0 && m_phase1 == 15)
        m_step2 = 1;
    m_phase1 += m_step1;
    if (m_phase1 == 0 || m_phase1 == 100)
        m_step1 = -m_step1;
    if (m_step2 != 0) {
        m_phase2 += m_step2;
        if (m_phase2 == 0 || m_phase2 == 100)
            m_step2 = -m_step2;
    }
}

void ZqRotatingColour::resizeEvent(QResizeEvent*)
{
    m_frame->setGeometry(0, 0, width(), height());
    m_lbl->move((width() - m_lbl->width()) / 2, (height() - m_lbl->height()) / 2);
}

void ZqRotatingColour::ReadProperties(const QVariantMap& bag)
{
    setCaption(PropertyBag::read(bag, "Caption", QString()).toString());
    setColour1(PropertyBag::read(bag, "Colour1", 0u).toUInt());
    setColour2(PropertyBag::read(bag, "Colour2", 0x00FFFFu).toUInt());
    setEnabled(PropertyBag::read(bag, "Enabled", false).toBool());
    setForeColor(PropertyBag::read(bag, "ForeColor", 0u).toUInt());
}

QVariantMap ZqRotatingColour::WriteProperties() const
{
    QVariantMap bag;
    PropertyBag::write(bag, "Caption", Caption(), QString());
    PropertyBag::write(bag, "Colour1", m_colour1, 0u);
    PropertyBag::write(bag, "Colour2", m_colour2, 0x00FFFFu);
    PropertyBag::write(bag, "ForeColor", m_fore, 0u);
    PropertyBag::write(bag, "Enabled", Enabled(), false);
    return bag;
}
