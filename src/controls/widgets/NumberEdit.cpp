/*
 * A line edit that keeps an optional Money beside its text. Typing runs from text to value: the
 * validator limits the characters, then the textEdited handler parses into m_value and emits
 * Change. setValue and the pattern setters run the other way through showValue, which picks the
 * edit or the display pattern by m_editing. The focus events switch m_editing, and losing the
 * focus parses the text once more and may emit Validate, whose handler can call the focus back.
 */
#include "controls/widgets/NumberEdit.h"
#include "controls/widgets/ZqControlBase.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QHash>
#include <QKeyEvent>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QToolButton>

NumberEdit::NumberEdit(QWidget* parent) : QLineEdit(parent), m_up(new QToolButton(this)), m_down(new QToolButton(this))
{
    setHorizontalAlignment(1);
    updateValidator();
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {m_up, m_down}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRepeat(true);
        b->setCursor(Qt::ArrowCursor);
        b->hide();
    }
    connect(m_up, &QToolButton::clicked, this, [this] { stepBy(1); });
    connect(m_down, &QToolButton::clicked, this, [this] { stepBy(-1); });
    // textEdited comes from user edits only, not from setText, so the rounded text written by
    // showValue is not parsed back into m_value.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_fresh = false;
        m_value = parse(text, m_dec, m_group);
        emit Change();
    });
}

namespace {

// An optional sign or bracket, digits and group characters, one decimal
// point. One validator per pair of characters serves every box: each
// validator compiles its expression on its first use.
QValidator* numberValidator(QChar dec, QChar group)
{
    // The validators belong to the application object while this table is static and outlives it;
    // QPointer turns null when they are deleted, and a new one is then made.
    static QHash<uint32_t, QPointer<QRegularExpressionValidator>> validators;
    // Both UTF-16 codes are packed into one key: '.' and ',' give 0x002E002C.
    QPointer<QRegularExpressionValidator>& v = validators[uint32_t(dec.unicode()) << 16 | group.unicode()];
    if (!v) {
        // Escaped because '.' would otherwise match any character. With the default pair
        // "-1,234.5" and "(12)" are accepted and "1.2.3" is not.
        const QString d = QRegularExpression::escape(QString(dec)), g = QRegularExpression::escape(QString(group));
        v = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[-(]?[0-9%1]*(%2[0-9]*)?\\)?").arg(g, d)),
                                            QCoreApplication::instance());
    }
    return v;
}

} // namespace

void NumberEdit::updateValidator()
{
    QValidator* v = numberValidator(m_dec, m_group);
    if (validator() != v)
        setValidator(v);
}

void NumberEdit::placeSpin()
{
    const bool shown = m_spinCode == 1;
    // Half the height plus 4, at most 16: a box 20 high gets buttons 14 wide. The same width
    // becomes the text margin, so the number does not run under the buttons.
    const int w = shown ? std::min(16, height() / 2 + 4) : 0;
    setTextMargins(0, 0, w, 0);
    const int h = height() / 2;
    m_up->setGeometry(width() - w - 1, 1, w, h - 1);
    m_down->setGeometry(width() - w - 1, h, w, height() - h - 1);
    m_up->setVisible(shown);
    m_down->setVisible(shown);
}

void NumberEdit::resizeEvent(QResizeEvent* e)
{
    QLineEdit::resizeEvent(e);
    placeSpin();
}

void NumberEdit::keyPressEvent(QKeyEvent* e)
{
    // With the spin button shown these keys are used up here, even when stepBy refuses to step.
    if (m_spinCode == 1 && (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down)) {
        stepBy(e->key() == Qt::Key_Up ? 1 : -1);
        return;
    }
    if (!isReadOnly() && typeIntoNumber(e->text()))
        return;
    QLineEdit::keyPressEvent(e);
}

bool NumberEdit::typeIntoNumber(const QString& typed)
{
    if (typed.size() != 1 || !typed[0].isPrint())
        return false;
    const bool fresh = m_fresh;
    // Any printable character ends the fresh state, even one that is refused later; arrows and
    // Backspace return above and leave it.
    m_fresh = false;
    const QChar ch = typed[0];
    if (!ch.isDigit() && ch != m_dec)
        return false;
    // The first key into a zero or empty value starts the number anew,
    // wherever a click put the cursor.
    if (fresh && (!m_value || m_value->sign() == 0)) {
        selectAll();
        return false;
    }
    const QString t = text();
    const qsizetype sep = t.indexOf(m_dec);
    // With a selection the line edit takes the key, so the separator replaces the selected text.
    if (ch != m_dec || sep < 0 || hasSelectedText())
        return false;
    // The separator moves to the decimals: what stood between the cursor and
    // the separator goes, the decimals are selected for typing over.
    const int cursor = cursorPosition();
    QString out = t;
    int at = int(sep);
    // With the cursor after "12" in "1234.50", "34" is removed and "12.50" remains, with "50"
    // selected. A cursor already behind the separator leaves the text alone and just selects the
    // decimals.
    if (cursor <= sep) {
        out.remove(cursor, int(sep) - cursor);
        at = cursor;
    }
    int end = at + 1;
    while (end < out.size() && out[end].isDigit())
        ++end;
    setText(out);
    setSelection(at + 1, end - at - 1);
    // setText does not raise textEdited, so the value and Change are handled here.
    m_value = parse(out, m_dec, m_group);
    emit Change();
    return true;
}

std::optional<Money> NumberEdit::value() const { return m_value; }

void NumberEdit::setValue(std::optional<Money> v)
{
    const bool changed = v != m_value;
    m_value = v;
    // The text is rewritten even when the value is the same, which replaces a half-typed entry;
    // Change is emitted only for a different value.
    showValue();
    if (changed)
        emit Change();
}

void NumberEdit::setEditPattern(const QString& p)
{
    m_editPattern = p;
    showValue();
}

void NumberEdit::setDisplayPattern(const QString& p)
{
    m_displayPattern = p;
    showValue();
}

void NumberEdit::setDecimalChar(QChar c)
{
    m_dec = c;
    updateValidator();
    showValue();
}

void NumberEdit::setGroupChar(QChar c)
{
    m_group = c;
    updateValidator();
    showValue();
}

QString NumberEdit::displayText() const { return text(); }

void NumberEdit::setSpinVisibility(int code)
{
    m_spinCode = code;
    placeSpin();
}

void NumberEdit::setHorizontalAlignment(int v)
{
    m_align = v;
    setAlignment((v == 0 ? Qt::AlignLeft : v == 2 ? Qt::AlignHCenter : Qt::AlignRight) | Qt::AlignVCenter);
}

void NumberEdit::showValue()
{
    setText(format(m_value, m_editing ? m_editPattern : m_displayPattern, m_dec, m_group));
}

namespace {

// Formats an absolute value by one section; the caller adds any sign. Text around the placeholders
// is kept. 1234.5 with "#,##0.00" splits into "1234" and "50", gets a group character before the
// last three digits and becomes "1,234.50".
QString formatSection(Money abs, const QString& section, QChar dec, QChar group)
{
    int first = -1, last = -1;
    for (int i = 0; i < section.size(); ++i)
        if (QStringView(u"0#,.").contains(section[i])) {
            if (first < 0)
                first = i;
            last = i;
        }
    // A section without placeholders is plain text and is shown as it stands.
    if (first < 0)
        return section;
    const QString prefix = section.left(first), suffix = section.mid(last + 1);
    const QString numeric = section.mid(first, last - first + 1);
    const qsizetype point = numeric.indexOf(u'.');
    const QString whole = point < 0 ? numeric : numeric.left(point);
    const QString frac = point < 0 ? QString() : numeric.mid(point + 1);
    const int minWhole = int(whole.count(u'0'));
    const bool grouping = whole.contains(u',');
    const int decimals = int(frac.count(u'0') + frac.count(u'#'));

    const QString digits = abs.round(std::min(decimals, Money::Decimals)).toString(Money::Decimals);
    const qsizetype dot = digits.indexOf(u'.');
    QString intPart = digits.left(dot);
    // Decimals beyond what Money holds are filled up with zeros.
    QString fracPart = digits.mid(dot + 1).left(decimals).leftJustified(decimals, u'0');
    // All leading zeros go first and the pattern then puts back the number it asks for: 0.5 is
    // ".50" with "#.00" and "0.50" with "0.00".
    while (intPart.startsWith(u'0'))
        intPart.remove(0, 1);
    if (intPart.size() < minWhole)
        intPart = QString(minWhole - intPart.size(), u'0') + intPart;
    if (grouping)
        for (qsizetype i = intPart.size() - 3; i > 0; i -= 3)
            intPart.insert(i, group);
    // Trailing optional decimals are dropped when they are zero.
    for (qsizetype i = frac.size() - 1; i >= 0 && frac[i] == u'#' && fracPart.endsWith(u'0'); --i)
        fracPart.chop(1);
    return prefix + intPart + (fracPart.isEmpty() ? QString() : QString(dec) + fracPart) + suffix;
}

int patternDecimals(const QString& section)
{
    const qsizetype point = section.indexOf(u'.');
    if (point < 0)
        return 0;
    int n = 0;
    for (qsizetype i = point + 1; i < section.size() && (section[i] == u'0' || section[i] == u'#'); ++i)
        ++n;
    return n;
}

} // namespace

QString NumberEdit::format(std::optional<Money> v, const QString& pattern, QChar dec, QChar group)
{
    const QStringList sections = pattern.split(u';');
    if (!v)
        return sections.size() >= 4 ? QString(sections[3]).remove(QLatin1String("{}")) : QString();
    // Rounded before the section is chosen: with two decimals -0.004 counts as zero, so it takes
    // the zero section, or the positive one without a minus.
    const Money rounded = v->round(std::min(patternDecimals(sections[0]), Money::Decimals));
    if (rounded.isZero() && sections.size() >= 3)
        return sections[2].isEmpty() ? QString() : formatSection(Money(), sections[2], dec, group);
    if (v->sign() < 0 && !rounded.isZero()) {
        if (sections.size() >= 2 && !sections[1].isEmpty())
            return formatSection(v->abs(), sections[1], dec, group);
        return QLatin1Char('-') + formatSection(v->abs(), sections[0], dec, group);
    }
    return formatSection(v->abs(), sections[0], dec, group);
}

// Keeps the digits and turns the separator into a point; a minus or opening bracket anywhere makes
// the number negative. With ',' as separator "(1.234,5)" becomes "1234.5" and then -1234.5. Text
// without digits is Null, not zero.
std::optional<Money> NumberEdit::parse(const QString& text, QChar dec, QChar group)
{
    QString t;
    bool negative = false;
    for (QChar c : text) {
        if (c == u'-' || c == u'(')
            negative = true;
        else if (c.isDigit())
            t += c;
        else if (c == dec)
            t += u'.';
    }
    Q_UNUSED(group);
    if (t.isEmpty() || t == QLatin1String("."))
        return std::nullopt;
    const auto m = Money::tryFromString(t);
    if (!m)
        return std::nullopt;
    return negative ? -*m : *m;
}

void NumberEdit::stepBy(int steps)
{
    if (!m_spinEnabled || isReadOnly() || m_spinCode != 1)
        return;
    // Null counts as zero, so the first step up gives 1. Change is emitted before SpinUp or
    // SpinDown.
    setValue(m_value.value_or(Money()) + Money::fromInt(steps));
    if (steps > 0)
        emit SpinUp();
    else
        emit SpinDown();
}

void NumberEdit::focusInEvent(QFocusEvent* e)
{
    // Set before showValue, which picks the pattern by it.
    m_editing = true;
    m_fresh = true;
    showValue();
    QLineEdit::focusInEvent(e);
    // The whole value is selected once the focus change has settled.
    QMetaObject::invokeMethod(this, &QLineEdit::selectAll, Qt::QueuedConnection);
}

void NumberEdit::focusOutEvent(QFocusEvent* e)
{
    // Parsed before Validate, so that a handler asking for value() gets what the text says.
    m_value = parse(text(), m_dec, m_group);
    bool cancel = false;
    // Moving to a control that does not validate (a Cancel button) checks nothing.
    if (ZqControlBase::CausesValidationOf(QApplication::focusWidget()))
        emit Validate(cancel);
    QLineEdit::focusOutEvent(e);
    // m_editing stays set, so the display pattern is not applied. The focus call is queued because
    // the current focus change is still running.
    if (cancel) {
        // Focus stays in the box.
        QMetaObject::invokeMethod(this, [this] { setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
        return;
    }
    m_editing = false;
    showValue();
}
