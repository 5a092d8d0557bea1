/*
 * Wraps a NumberEdit box and turns the range and format switches into the patterns the box edits
 * and displays with. The box holds the value and the limits, while this class holds the switches;
 * a changed switch or limit ends in BuildNumberFormat, which rebuilds both patterns and sets the
 * limits again. Key, mouse and validation events come from the inner box: most are passed straight
 * on, but key down, key press and validation go through handlers here that can change or cancel
 * them. Loading a bag fills the switches first, then builds the format once, then sets the value.
 */
#include "controls/widgets/ZqNumber.h"

#include "controls/widgets/InnerEvents.h"
#include "controls/widgets/NumberEdit.h"
#include "services/modPublic.h"

#include <QLineEdit>
#include <QLocale>

namespace {

// Raw amounts count in steps of one Money::Scale-th of a unit, not in whole units.
const Money DefaultMax = Money::fromRaw(99999999900);
const Money DefaultMin = Money::fromRaw(-99999999900);

// QLocale gives its separators as strings; the first character is used, and the fallback covers an
// empty one.
QChar localeChar(const QString& s, QChar def) { return s.isEmpty() ? def : s[0]; }

} // namespace

ZqNumber::ZqNumber(QWidget* parent) : ZqControlBase(parent), m_box(new NumberEdit(this))
{
    m_box->setObjectName(QStringLiteral("c1Number"));
    setFocusProxy(m_box);
    auto* keys = new InnerEvents(m_box);
    auto* mouse = keys;
    connect(keys, &InnerEvents::KeyDown, this, &ZqNumber::innerKeyDown);
    connect(keys, &InnerEvents::KeyPress, this, &ZqNumber::innerKeyPress);
    connect(keys, &InnerEvents::KeyUp, this, &ZqNumber::KeyUp);
    connect(mouse, &InnerEvents::MouseDown, this, &ZqNumber::MouseDown);
    connect(mouse, &InnerEvents::MouseMove, this, &ZqNumber::MouseMove);
    // Click follows MouseUp on every release, whichever button it was, so a listener sees the
    // release first.
    connect(mouse, &InnerEvents::MouseUp, this, [this](int& b, int& s, float& x, float& y) {
        emit MouseUp(b, s, x, y);
        emit Click();
    });
    connect(mouse, &InnerEvents::DblClick, this, &ZqNumber::DblClick);
    connect(m_box, &NumberEdit::Change, this, &ZqNumber::Change);
    connect(m_box, &NumberEdit::SpinUp, this, &ZqNumber::SpinUp);
    connect(m_box, &NumberEdit::SpinDown, this, &ZqNumber::SpinDown);
    connect(m_box, &NumberEdit::Validate, this, &ZqNumber::innerValidate);
    applyColours();
    BuildNumberFormat(DefaultMin, DefaultMax);
}

// Runs while the members still exist, so whatever disabling the box sets off still finds a whole
// ZqNumber.
ZqNumber::~ZqNumber() { m_box->setEnabled(false); }

// Builds the pattern from the limit with the larger magnitude, so there are enough digit places
// for either end of the range. For -9999999.99 to 9999999.99 the whole part has 7 digits: 9999990
// becomes 9,999,990 with separators, then #,###,##0 with leading zeroes suppressed, then
// #,###,##0.00 with two decimals. The bracket style appends ;(#,###,##0.00) as the negative
// section. The value is put back unclamped; innerValidate checks the range later.
void ZqNumber::BuildNumberFormat(Money minimum, Money maximum)
{
    const Money larger = minimum.abs() > maximum.abs() ? minimum : maximum;
    // A limit below one unit has the whole part 0, which still counts as one digit.
    const int k = std::max<int>(1, int(QString::number(larger.abs().raw() / Money::Scale).size()));
    QString pattern = QString(k - 1, u'9') + u'0';
    if (m_thousands)
        for (qsizetype i = pattern.size() - 3; i > 0; i -= 3)
            pattern.insert(i, u',');
    // The 9s are only markers for optional places; the final 0 is not one, so the last whole digit
    // shows even when leading zeroes are suppressed.
    pattern.replace(u'9', m_suppressLeadingZeroes ? u'#' : u'0');
    if (m_decimalPlaces > 0)
        pattern += u'.' + QString(m_decimalPlaces, u'0');
    // A range without negatives gets no second section, whatever the negative style.
    if (minimum.sign() < 0) {
        if (m_negativeStyle == zqnnsLeadingMinus)
            pattern += QLatin1String(";-") + pattern;
        else if (m_negativeStyle == zqnnsBrackets)
            pattern += QLatin1String(";(") + pattern + u')';
    }
    // Read before the pattern and limits change and set again afterwards, so the box ends with the
    // value it began with.
    const auto value = m_box->value();
    m_box->setEditPattern(pattern);
    QString display = pattern;
    // Places {} after the third semicolon, whether or not there is a negative section: a pattern
    // with one semicolon gets two more, one with none gets three. Only the display pattern has it,
    // not the edit pattern.
    if (m_blankWhenZero)
        display += QString(std::max<qsizetype>(0, 3 - pattern.count(u';')), u';') + QLatin1String("{}");
    m_box->setDisplayPattern(display);
    // The order keeps the box's minimum from passing its maximum between the two calls, provided
    // the new limits are in order themselves. Going from 0..10 to 20..30 sets 30 first; going from
    // 20..30 to 0..10 sets 0 first.
    if (minimum > m_box->maxValue()) {
        m_box->setMaxValue(maximum);
        m_box->setMinValue(minimum);
    } else {
        m_box->setMinValue(minimum);
        m_box->setMaxValue(maximum);
    }
    m_box->setValue(value);
    // The pattern is written with a point and commas in every locale; the characters shown are set
    // here, and a changed default locale is picked up at the next rebuild.
    const QLocale locale;
    m_box->setDecimalChar(localeChar(locale.decimalPoint(), u'.'));
    m_box->setGroupChar(localeChar(locale.groupSeparator(), u','));
}

void ZqNumber::rebuild() { BuildNumberFormat(m_box->minValue(), m_box->maxValue()); }

void ZqNumber::Refresh() { m_box->update(); }

bool ZqNumber::ReadOnly() const { return m_box->isReadOnly(); }

void ZqNumber::setReadOnly(bool r)
{
    // The look of the shared enable routine for this box type.
    m_back = r ? SysColor::ButtonFace : SysColor::Window;
    // Both colours are replaced on each call, so custom colours have to be set after ReadOnly.
    m_fore = r ? SysColor::ButtonText : SysColor::WindowText;
    applyColours();
    m_box->setReadOnly(r);
    m_box->setFocusPolicy(r ? Qt::NoFocus : Qt::StrongFocus);
    m_box->setEnabled(true);
    // The outer widget takes the box's policy, so a read-only field drops out of the tab order as
    // a whole.
    setFocusPolicy(m_box->focusPolicy());
    propertyChanged("ReadOnly");
}

QVariant ZqNumber::Value() const
{
    const auto v = m_box->value();
    return v ? QVariant::fromValue(*v) : QVariant();
}

void ZqNumber::setValue(const QVariant& v)
{
    // A null variant empties the box. The conversion runs before the box is touched, and no range
    // check is made here.
    m_box->setValue(v.isNull() ? std::nullopt : std::optional<Money>(Money::fromVariant(v)));
    propertyChanged("Value");
}

bool ZqNumber::ValueIsNull() const { return m_box->valueIsNull(); }

void ZqNumber::setDecimalPlaces(int v)
{
    // Keeps the low 8 bits, so 258 becomes 2 and the count lies between 0 and 255.
    m_decimalPlaces = v & 0xFF;
    rebuild();
    propertyChanged("DecimalPlaces");
}

QVariant ZqNumber::MaxValue() const { return QVariant::fromValue(m_box->maxValue()); }

void ZqNumber::setMaxValue(const QVariant& v)
{
    BuildNumberFormat(m_box->minValue(), Money::fromVariant(v));
    propertyChanged("MaxValue");
}

QVariant ZqNumber::MinValue() const { return QVariant::fromValue(m_box->minValue()); }

void ZqNumber::setMinValue(const QVariant& v)
{
    BuildNumberFormat(Money::fromVariant(v), m_box->maxValue());
    propertyChanged("MinValue");
}

void ZqNumber::setAllowNullSelection(bool v)
{
    m_allowNull = v;
    propertyChanged("AllowNullSelection");
}

void ZqNumber::setEnabled(bool v)
{
    m_enabled = v;
    // Switches the inner box only; the outer widget's own enabled state is not set here.
    m_box->setEnabled(v);
    propertyChanged("Enabled");
}

int ZqNumber::BorderStyle() const { return m_box->borderStyle(); }

void ZqNumber::setBorderStyle(int v)
{
    m_box->setBorderStyle(v);
    propertyChanged("BorderStyle");
}

QString ZqNumber::DisplayText() const { return m_box->displayText(); }

void ZqNumber::setSuppressLeadingZeroes(bool v)
{
    m_suppressLeadingZeroes = v;
    rebuild();
    propertyChanged("SuppressLeadingZeroes");
}

void ZqNumber::setBlankWhenZero(bool v)
{
    m_blankWhenZero = v;
    rebuild();
    propertyChanged("BlankWhenZero");
}

void ZqNumber::setThousandsSeparators(bool v)
{
    m_thousands = v;
    rebuild();
    propertyChanged("ThousandsSeparators");
}

void ZqNumber::setNegativeStyle(int v)
{
    m_negativeStyle = v;
    rebuild();
    propertyChanged("NegativeStyle");
}

bool ZqNumber::SpinButtonVisible() const { return m_box->spinVisibility() == 1; }

void ZqNumber::setSpinButtonVisible(bool v)
{
    m_box->setSpinVisibility(v ? 1 : 0);
    propertyChanged("SpinButtonVisible");
}

bool ZqNumber::SpinEnabled() const { return m_box->spinEnabled(); }

void ZqNumber::setSpinEnabled(bool v)
{
    m_box->setSpinEnabled(v);
    propertyChanged("SpinEnabled");
}

int ZqNumber::AlignHorizontal() const { return m_box->horizontalAlignment(); }

void ZqNumber::setAlignHorizontal(int v)
{
    m_box->setHorizontalAlignment(v);
    propertyChanged("AlignHorizontal");
}

void ZqNumber::applyColours() { setColours(m_box, m_back, m_fore); }

void ZqNumber::setBackColor(OleColor v)
{
    m_back = v;
    applyColours();
    propertyChanged("BackColor");
}

void ZqNumber::setForeColor(OleColor v)
{
    m_fore = v;
    applyColours();
    propertyChanged("ForeColor");
}

QString ZqNumber::SelText() const { return m_box->edit()->selectedText(); }

void ZqNumber::setSelText(const QString& v)
{
    // QLineEdit::insert replaces the selected text, or adds at the cursor when nothing is
    // selected.
    m_box->edit()->insert(v);
    propertyChanged("SelText");
}

int ZqNumber::SelStart() const
{
    auto* e = m_box->edit();
    // selectionStart() is -1 without a selection, so the cursor position stands in for it.
    return e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
}

void ZqNumber::setSelStart(int v)
{
    m_box->edit()->setCursorPosition(v);
    propertyChanged("SelStart");
}

int ZqNumber::SelLength() const { return int(SelText().size()); }

void ZqNumber::setSelLength(int v)
{
    // Starts from the current SelStart, and moving the cursor drops a selection, so set SelStart
    // before SelLength: 2 and then 3 selects three characters from position 2.
    m_box->edit()->setSelection(SelStart(), v);
    propertyChanged("SelLength");
}

void ZqNumber::innerKeyDown(int& KeyCode, int& Shift)
{
    bool cleared = false;
    // Applies only when the selection equals the whole displayed text, which also holds when both
    // are empty. With a partial selection the key goes on to the box as usual.
    if ((KeyCode == 46 || KeyCode == 8) && SelText() == DisplayText() && !m_box->isReadOnly()) {
        const Money min = m_box->minValue(), max = m_box->maxValue();
        // Without null allowed, the cleared value must lie in the range: 5 to 20 gives 5, -20 to
        // -5 gives -20, and a range that spans zero gives a default Money.
        if (m_allowNull)
            m_box->setValue(std::nullopt);
        else
            m_box->setValue(min.sign() > 0 || max.sign() < 0 ? min : Money());
        m_box->edit()->selectAll();
        cleared = true;
    }
    // Sent after the value has changed but with the real key code, so listeners can read the new
    // value and still see which key it was.
    emit KeyDown(KeyCode, Shift);
    // The key has done its work: the box must not delete the new text again.
    if (cleared)
        KeyCode = 0;
}

void ZqNumber::innerKeyPress(int& KeyAscii)
{
    // 45 is the ASCII minus. With a minimum of zero or more it is swallowed, and listeners get no
    // KeyPress for it.
    if (m_box->minValue().sign() >= 0 && KeyAscii == 45)
        KeyAscii = 0;
    if (KeyAscii != 0)
        emit KeyPress(KeyAscii);
}

void ZqNumber::innerValidate(bool& Cancel)
{
    const auto v = m_box->value();
    // An empty or read-only box passes unchecked. Otherwise both limits are inclusive: with a
    // maximum of 10, the value 10 passes and 10.01 is held back.
    if (!v || m_box->isReadOnly())
        return;
    if (*v < m_box->minValue() || *v > m_box->maxValue()) {
        modPublic::ShowMessage(QStringLiteral("Value beyond acceptable range."), 48);
        Cancel = true;
    }
}

void ZqNumber::resizeEvent(QResizeEvent*) { m_box->setGeometry(0, 0, width(), height()); }

// The order matters. setReadOnly enables the box and resets the colours, so Enabled and the two
// colours are read after it. The format switches are written straight to their fields, so the
// pattern is built once, by BuildNumberFormat, and the value goes in last.
void ZqNumber::ReadProperties(const QVariantMap& bag)
{
    setReadOnly(PropertyBag::read(bag, "ReadOnly", false).toBool());
    m_allowNull = PropertyBag::read(bag, "AllowNullSelection", false).toBool();
    m_dataField = PropertyBag::read(bag, "DataField", QString()).toString();
    setEnabled(PropertyBag::read(bag, "Enabled", true).toBool());
    m_box->setBorderStyle(PropertyBag::read(bag, "BorderStyle", 1).toInt());
    if (bag.contains("Font"))
        m_box->setFont(bag.value("Font").value<QFont>());
    m_suppressLeadingZeroes = PropertyBag::read(bag, "SuppressLeadingZeroes", true).toBool();
    m_blankWhenZero = PropertyBag::read(bag, "BlankWhenZero", false).toBool();
    m_thousands = PropertyBag::read(bag, "ThousandsSeparators", true).toBool();
    m_negativeStyle = PropertyBag::read(bag, "NegativeStyle", 1).toInt();
    m_box->setSpinVisibility(PropertyBag::read(bag, "SpinButtonVisible", 0).toInt());
    m_box->setSpinEnabled(PropertyBag::read(bag, "SpinEnabled", true).toBool());
    m_box->setHorizontalAlignment(PropertyBag::read(bag, "AlignHorizontal", 1).toInt());
    m_decimalPlaces = PropertyBag::read(bag, "DecimalPlaces", 2).toInt() & 0xFF;
    const bool ro = m_box->isReadOnly();
    m_back = PropertyBag::read(bag, "BackColor", ro ? SysColor::ButtonFace : SysColor::Window).toUInt();
    m_fore = PropertyBag::read(bag, "ForeColor", ro ? SysColor::ButtonText : SysColor::WindowText).toUInt();
    applyColours();
    const Money min = Money::fromDouble(PropertyBag::read(bag, "MinValue", -9999999.99).toDouble());
    const Money max = Money::fromDouble(PropertyBag::read(bag, "MaxValue", 9999999.99).toDouble());
    BuildNumberFormat(min, max);
    const QVariant v = PropertyBag::read(bag, "Value", QVariant());
    m_box->setValue(v.isNull() ? std::nullopt : std::optional<Money>(Money::fromVariant(v)));
}

QVariantMap ZqNumber::WriteProperties() const
{
    QVariantMap bag;
    const bool ro = m_box->isReadOnly();
    PropertyBag::write(bag, "ReadOnly", ro, false);
    // Zero is written and null is left out, so a missing Value reads back as null and not as zero.
    if (!ValueIsNull())
        bag.insert("Value", m_box->value()->toDouble());
    PropertyBag::write(bag, "MaxValue", m_box->maxValue().toDouble(), 9999999.99);
    PropertyBag::write(bag, "MinValue", m_box->minValue().toDouble(), -9999999.99);
    PropertyBag::write(bag, "AllowNullSelection", m_allowNull, false);
    PropertyBag::write(bag, "DataField", m_dataField, QString());
    PropertyBag::write(bag, "Enabled", m_enabled, true);
    PropertyBag::write(bag, "BorderStyle", BorderStyle(), 1);
    // Qt sets this attribute when a font was set on the box itself; a merely inherited font is not
    // saved.
    if (m_box->testAttribute(Qt::WA_SetFont))
        bag.insert("Font", m_box->font());
    PropertyBag::write(bag, "SuppressLeadingZeroes", m_suppressLeadingZeroes, true);
    PropertyBag::write(bag, "BlankWhenZero", m_blankWhenZero, false);
    PropertyBag::write(bag, "ThousandsSeparators", m_thousands, true);
    PropertyBag::write(bag, "NegativeStyle", m_negativeStyle, 1);
    PropertyBag::write(bag, "SpinButtonVisible", m_box->spinVisibility(), 0);
    PropertyBag::write(bag, "SpinEnabled", m_box->spinEnabled(), true);
    PropertyBag::write(bag, "AlignHorizontal", m_box->horizontalAlignment(), 1);
    PropertyBag::write(bag, "DecimalPlaces", m_decimalPlaces, 2);
    // The colour defaults depend on the read-only state, just as in ReadProperties; change the two
    // together.
    PropertyBag::write(bag, "BackColor", m_back, ro ? SysColor::ButtonFace : SysColor::Window);
    PropertyBag::write(bag, "ForeColor", m_fore, ro ? SysColor::ButtonText : SysColor::WindowText);
    return bag;
}
