/*
 * Wraps a QCheckBox as a control with the values 0 (unchecked), 1 (checked) and 2 (partially
 * checked) and with its own click order. The value to follow a click is worked out in advance by
 * CalcNextValue and kept in m_next; innerClicked then puts it in place of the state Qt has chosen.
 * Whatever sets the value must therefore call CalcNextValue afterwards. Without a caption the
 * control shrinks to a small square around the box and paints the focus frame itself.
 */
#include "controls/widgets/ZqCheckBox.h"

#include "controls/widgets/InnerEvents.h"
#include "controls/widgets/Twips.h"

#include <QCheckBox>
#include <QCursor>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

ZqCheckBox::ZqCheckBox(QWidget* parent)
    : ZqControlBase(parent), m_box(new QCheckBox(this)), m_events(new InnerEvents(m_box)),
      m_marginX(Twips::fromPixelsX(3)), m_marginY(Twips::fromPixelsY(3))
{
    m_box->setObjectName(QStringLiteral("chkBox"));
    // Stays on even when ThreeState is false; m_next alone decides whether a click can lead to the
    // partial state.
    m_box->setTristate(true);
    m_box->setText(QStringLiteral("ZqCheckBox"));
    // QCheckBox emits clicked for a click but not for setCheckState, so values set by the program
    // do not arrive here.
    connect(m_box, &QCheckBox::clicked, this, [this] { innerClicked(); });
    connect(m_events, &InnerEvents::KeyDown, this, &ZqCheckBox::KeyDown);
    connect(m_events, &InnerEvents::KeyPress, this, &ZqCheckBox::KeyPress);
    connect(m_events, &InnerEvents::KeyUp, this, &ZqCheckBox::KeyUp);
    connect(m_events, &InnerEvents::MouseDown, this, &ZqCheckBox::MouseDown);
    connect(m_events, &InnerEvents::MouseMove, this, &ZqCheckBox::MouseMove);
    connect(m_events, &InnerEvents::MouseUp, this, &ZqCheckBox::MouseUp);
    // The focus sits in the inner box, so it is followed through its events; paintEvent needs the
    // flag to decide on the focus frame.
    connect(m_events, &InnerEvents::GotFocus, this, [this] {
        m_hasFocus = true;
        update();
    });
    connect(m_events, &InnerEvents::LostFocus, this, [this] {
        m_hasFocus = false;
        update();
    });
    setFocusProxy(m_box);
    m_threeState = true;
    // Needs m_threeState, and must run before the first click. The box starts unchecked, so the
    // first click leads to 2.
    CalcNextValue();
}

void ZqCheckBox::setBackColor(OleColor v)
{
    m_back = v;
    setColours(m_box, m_back, m_fore);
    // The control's own surface shows as the margin around a box without a caption, so it takes
    // the colour as well.
    setColours(this, m_back, m_fore);
    setAutoFillBackground(true);
    propertyChanged("BackColor");
}

void ZqCheckBox::setForeColor(OleColor v)
{
    m_fore = v;
    setColours(m_box, m_back, m_fore);
    propertyChanged("ForeColor");
}

void ZqCheckBox::setEnabled(bool v)
{
    // Set on the inner box too: ReadProperties may have disabled it directly, and Qt does not
    // enable such a child again along with its parent.
    m_box->setEnabled(v);
    QWidget::setEnabled(v);
    propertyChanged("Enabled");
}

void ZqCheckBox::setAlignment(int v)
{
    m_alignment = v;
    // With 1 the layout is mirrored, which puts the box to the right of its caption.
    m_box->setLayoutDirection(v == 1 ? Qt::RightToLeft : Qt::LeftToRight);
    propertyChanged("Alignment");
}

void ZqCheckBox::setAppearance(int v)
{
    m_appearance = v;
    propertyChanged("Appearance");
}

QString ZqCheckBox::Caption() const { return m_box->text(); }

void ZqCheckBox::setCaption(const QString& v)
{
    m_box->setText(v);
    propertyChanged("Caption");
}

void ZqCheckBox::setCausesValidation(bool v)
{
    m_causesValidation = v;
    propertyChanged("CausesValidation");
}

void ZqCheckBox::setDataField(const QString& v)
{
    m_dataField = v;
    propertyChanged("DataField");
}

void ZqCheckBox::setMaskColor(OleColor v)
{
    m_maskColor = v;
    propertyChanged("MaskColor");
}

void ZqCheckBox::setMousePointer(int v)
{
    m_mousePointer = v;
    // The picture cursor needs both the pointer value 99 and an icon; otherwise the box goes back
    // to the inherited cursor.
    if (v == 99 && !m_mouseIcon.isNull())
        m_box->setCursor(QCursor(m_mouseIcon));
    else
        m_box->unsetCursor();
    propertyChanged("MousePointer");
}

void ZqCheckBox::setOLEDropMode(int v)
{
    m_oleDropMode = v;
    propertyChanged("OLEDropMode");
}

void ZqCheckBox::setPicture(const QPixmap& v)
{
    m_picture = v;
    m_box->setIcon(QIcon(v));
    propertyChanged("Picture");
}

void ZqCheckBox::setDisabledPicture(const QPixmap& v)
{
    m_disabledPicture = v;
    propertyChanged("DisabledPicture");
}

void ZqCheckBox::setDownPicture(const QPixmap& v)
{
    m_downPicture = v;
    propertyChanged("DownPicture");
}

void ZqCheckBox::setMouseIcon(const QPixmap& v)
{
    m_mouseIcon = v;
    // The same condition as in setMousePointer, so the two properties can be set in either order.
    if (m_mousePointer == 99 && !v.isNull())
        m_box->setCursor(QCursor(v));
    propertyChanged("MouseIcon");
}

QString ZqCheckBox::ToolTipText() const { return m_box->toolTip(); }

void ZqCheckBox::setToolTipText(const QString& v)
{
    m_box->setToolTip(v);
    propertyChanged("ToolTipText");
}

void ZqCheckBox::setUseMaskColor(bool v)
{
    m_useMaskColor = v;
    propertyChanged("UseMaskColor");
}

int ZqCheckBox::Value() const
{
    switch (m_box->checkState()) {
    case Qt::Checked: return 1;
    case Qt::PartiallyChecked: return 2;
    default: return 0;
    }
}

void ZqCheckBox::setInnerValue(int v)
{
    // The flag makes innerClicked ignore anything raised while the state is being set. Values
    // other than 1 and 2 count as unchecked. m_next is not touched here; that is left to the
    // caller.
    m_updating = true;
    m_box->setCheckState(v == 1 ? Qt::Checked : v == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
    m_updating = false;
}

void ZqCheckBox::setValue(int v)
{
    setInnerValue(v);
    CalcNextValue();
    propertyChanged("Value");
    // Raised even when the value is the same as before; the argument lets a handler tell this from
    // a click by the user.
    emit Click(zqchkChangedByCode);
}

void ZqCheckBox::setWhatsThisHelpID(int v)
{
    m_whatsThis = v;
    propertyChanged("WhatsThisHelpID");
}

void ZqCheckBox::setThreeState(bool v)
{
    m_threeState = v;
    propertyChanged("ThreeState");
}

void ZqCheckBox::Refresh() { m_box->update(); }

void ZqCheckBox::CalcNextValue()
{
    // With three states the clicks go 0, 2, 1, 0; with two they go 0, 1, 0. A partial state set by
    // the program in a two-state box leads to 1.
    switch (Value()) {
    case 0: m_next = m_threeState ? 2 : 1; break;
    case 2: m_next = 1; break;
    default: m_next = 0; break;
    }
}

void ZqCheckBox::innerClicked()
{
    if (m_updating)
        return;
    // Qt has already moved the box to its own next state. For a two-state box at 0 that is the
    // partial state, which is replaced here by m_next, 1, before handlers of Click can read Value.
    setInnerValue(m_next);
    CalcNextValue();
    emit Click(zqchkChangedByUser);
}

void ZqCheckBox::resizeEvent(QResizeEvent*)
{
    // A caption of blanks counts as none.
    if (!m_box->text().trimmed().isEmpty()) {
        m_box->setGeometry(0, 0, width(), height());
        return;
    }
    // No caption: a square around the bare box with a margin on every side.
    QStyleOptionButton opt;
    opt.initFrom(m_box);
    const int box = std::max(style()->pixelMetric(QStyle::PM_IndicatorHeight, &opt, m_box),
                             style()->pixelMetric(QStyle::PM_IndicatorWidth, &opt, m_box));
    const int mx = Twips::toPixelsX(m_marginX), my = Twips::toPixelsY(m_marginY);
    // With an indicator of 13 pixels and margins of 3 the side is 13 + 2 * 3 = 19.
    const int side = box + 2 * my;
    m_box->setGeometry(mx, my, box, box);
    // The resize raises this event again; that pass finds the side already right and stops there.
    if (width() != side || height() != side)
        resize(side, side);
}

void ZqCheckBox::paintEvent(QPaintEvent*)
{
    if (!m_box->text().trimmed().isEmpty() || !m_hasFocus)
        return;
    QPainter p(this);
    QStyleOptionFocusRect opt;
    opt.initFrom(this);
    const int mx = Twips::toPixelsX(m_marginX), my = Twips::toPixelsY(m_marginY);
    // Widening the box by its margins gives the whole square again: 13 pixels at 3 become 19 at 0.
    opt.rect = m_box->geometry().adjusted(-mx, -my, mx, my);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &opt, &p, this);
}

void ZqCheckBox::ReadProperties(const QVariantMap& bag)
{
    // The defaults here match those in WriteProperties and have to be changed in both places
    // together. Going through the setters brings the inner box into line as well as the fields.
    setAppearance(PropertyBag::read(bag, "Appearance", 1).toInt());
    setBackColor(PropertyBag::read(bag, "BackColor", SysColor::ButtonFace).toUInt());
    setForeColor(PropertyBag::read(bag, "ForeColor", SysColor::ButtonText).toUInt());
    m_box->setEnabled(PropertyBag::read(bag, "Enabled", true).toBool());
    // The font is taken from the parent and is not part of the saved properties.
    if (parentWidget())
        m_box->setFont(parentWidget()->font());
    setAlignment(PropertyBag::read(bag, "Alignment", 0).toInt());
    setCaption(PropertyBag::read(bag, "Caption", QStringLiteral("ZqCheckBox")).toString());
    setCausesValidation(PropertyBag::read(bag, "CausesValidation", true).toBool());
    setDataField(PropertyBag::read(bag, "DataField", QString()).toString());
    setDisabledPicture(PropertyBag::read(bag, "DisabledPicture", QPixmap()).value<QPixmap>());
    setDownPicture(PropertyBag::read(bag, "DownPicture", QPixmap()).value<QPixmap>());
    setMaskColor(PropertyBag::read(bag, "MaskColor", 0xC0C0C0u).toUInt());
    setMouseIcon(PropertyBag::read(bag, "MouseIcon", QPixmap()).value<QPixmap>());
    setMousePointer(PropertyBag::read(bag, "MousePointer", 0).toInt());
    setOLEDropMode(PropertyBag::read(bag, "OLEDropMode", 0).toInt());
    setPicture(PropertyBag::read(bag, "Picture", QPixmap()).value<QPixmap>());
    setToolTipText(PropertyBag::read(bag, "ToolTipText", QString()).toString());
    setUseMaskColor(PropertyBag::read(bag, "UseMaskColor", false).toBool());
    setWhatsThisHelpID(PropertyBag::read(bag, "WhatsThisHelpID", 0).toInt());
    setThreeState(PropertyBag::read(bag, "ThreeState", true).toBool());
    // A saved value is restored like the Value setter, with no Click.
    setInnerValue(PropertyBag::read(bag, "Value", 0).toInt());
    // Comes last because the next value depends on both ThreeState and Value, which have just been
    // restored.
    CalcNextValue();
}

QVariantMap ZqCheckBox::WriteProperties() const
{
    QVariantMap bag;
    PropertyBag::write(bag, "Appearance", m_appearance, 1);
    PropertyBag::write(bag, "BackColor", m_back, SysColor::ButtonFace);
    PropertyBag::write(bag, "ForeColor", m_fore, SysColor::ButtonText);
    PropertyBag::write(bag, "Enabled", m_box->isEnabled(), true);
    PropertyBag::write(bag, "Alignment", m_alignment, 0);
    PropertyBag::write(bag, "Caption", Caption(), QStringLiteral("ZqCheckBox"));
    PropertyBag::write(bag, "CausesValidation", m_causesValidation, true);
    PropertyBag::write(bag, "DataField", m_dataField, QString());
    // Pictures are stored only when there is one; for a missing entry ReadProperties falls back to
    // an empty QPixmap.
    for (const auto& [name, pic] : {std::pair{"DisabledPicture", &m_disabledPicture}, std::pair{"DownPicture", &m_downPicture}})
        if (!pic->isNull())
            bag.insert(QLatin1String(name), *pic);
    PropertyBag::write(bag, "MaskColor", m_maskColor, 0xC0C0C0u);
    if (!m_mouseIcon.isNull())
        bag.insert("MouseIcon", m_mouseIcon);
    PropertyBag::write(bag, "MousePointer", m_mousePointer, 0);
    PropertyBag::write(bag, "OLEDropMode", m_oleDropMode, 0);
    if (!m_picture.isNull())
        bag.insert("Picture", m_picture);
    PropertyBag::write(bag, "ToolTipText", ToolTipText(), QString());
    PropertyBag::write(bag, "UseMaskColor", m_useMaskColor, false);
    PropertyBag::write(bag, "WhatsThisHelpID", m_whatsThis, 0);
    PropertyBag::write(bag, "ThreeState", m_threeState, true);
    // Read from the inner box, which is the only place the current value is held.
    PropertyBag::write(bag, "Value", Value(), 0);
    return bag;
}
