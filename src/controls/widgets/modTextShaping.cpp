#include "controls/widgets/modTextShaping.h"

#include <QEvent>
#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QLineEdit>
#include <QTextLayout>

#include <optional>

namespace modTextShaping {

namespace {

QFont fontShaped(QFont font, bool shaped)
{
    const int strategy = font.styleStrategy();
    font.setStyleStrategy(QFont::StyleStrategy(shaped ? strategy & ~QFont::PreferNoShaping : strategy | QFont::PreferNoShaping));
    return font;
}

bool isUnshaped(const QFont& font) { return font.styleStrategy() & QFont::PreferNoShaping; }

// The text's glyphs in one line and the line's width.
struct Line {
    QList<QGlyphRun> runs;
    qreal width = 0;
};

Line laidOut(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    return {layout.glyphRuns(), line.naturalTextWidth()};
}

bool digitsOnly(const QString& text)
{
    for (const QChar ch : text)
        if (ch < u'0' || ch > u'9')
            return false;
    return true;
}

// Whether the text comes out with the same glyphs at the same places (and
// as wide) with and without shaping in the font.
bool sameGlyphs(const QString& text, const QFont& font)
{
    const Line with = laidOut(text, fontShaped(font, true)), without = laidOut(text, fontShaped(font, false));
    if (with.runs.size() != without.runs.size() || with.width != without.width)
        return false;
    for (qsizetype i = 0; i < with.runs.size(); ++i)
        if (with.runs.at(i).glyphIndexes() != without.runs.at(i).glyphIndexes()
            || with.runs.at(i).positions() != without.runs.at(i).positions())
            return false;
    return true;
}

// Keeps a box unshaped while its text shows the same that way; the answers
// hold for the box's font in either of its forms and are worked out again
// for another font.
class Follower : public QObject {
public:
    explicit Follower(QLineEdit* box) : QObject(box), m_box(box)
    {
        connect(box, &QLineEdit::textChanged, this, &Follower::follow);
        box->installEventFilter(this);
    }

protected:
    // Whether the text shows the same unshaped in the font (its forms are
    // the ones in hand); an empty answer keeps the box as it is.
    virtual std::optional<bool> unshapedAlike(const QString& text, const QFont& font) = 0;
    // A font that is neither form of the last one: the answers known start afresh.
    virtual void fontChanged() {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_box && event->type() == QEvent::FontChange)
            follow();
        return QObject::eventFilter(watched, event);
    }

    void follow()
    {
        const QFont font = m_box->font();
        if (!m_haveForms || (font != m_forms[0] && font != m_forms[1])) {
            m_forms[0] = fontShaped(font, true);
            m_forms[1] = fontShaped(font, false);
            m_haveForms = true;
            fontChanged();
        }
        const std::optional<bool> unshaped = unshapedAlike(m_box->text(), font);
        if (unshaped && *unshaped != isUnshaped(font))
            m_box->setFont(fontShaped(font, !*unshaped));
    }

private:
    QLineEdit* m_box;
    QFont m_forms[2];
    bool m_haveForms = false;
};

// A box of digits: unshaped while it holds digits only and the font sets
// every pair of digits alike.
class DigitsFollower : public Follower {
public:
    explicit DigitsFollower(QLineEdit* box) : Follower(box) { follow(); }

protected:
    std::optional<bool> unshapedAlike(const QString& text, const QFont& font) override
    {
        if (!digitsOnly(text))
            return false;
        if (!m_checked) {
            m_alike = DigitsLayOutAlike(font);
            m_checked = true;
        }
        return m_alike;
    }
    void fontChanged() override { m_checked = false; }

private:
    bool m_checked = false, m_alike = false;
};

// A box of any text: unshaped while the text shows the same that way, the
// answer kept per text (a box the program fills shows few texts again and
// again). An empty box shows nothing either way and stays as it is.
class TextFollower : public Follower {
public:
    explicit TextFollower(QLineEdit* box) : Follower(box) { follow(); }

protected:
    std::optional<bool> unshapedAlike(const QString& text, const QFont& font) override
    {
        if (text.isEmpty())
            return std::nullopt;
        if (const auto it = m_known.constFind(text); it != m_known.constEnd())
            return *it;
        if (m_known.size() >= KeptTexts)
            m_known.clear();
        return *m_known.insert(text, sameGlyphs(text, font));
    }
    void fontChanged() override { m_known.clear(); }

private:
    static constexpr qsizetype KeptTexts = 512;
    QHash<QString, bool> m_known;
};

} // namespace

void LayOutWithoutShaping(QLineEdit* box) { box->setFont(fontShaped(box->font(), false)); }

void LayOutDigitsWithoutShaping(QLineEdit* box) { new DigitsFollower(box); }

void LayOutWithoutShapingWhereAlike(QLineEdit* box) { new TextFollower(box); }

bool DigitsLayOutAlike(const QFont& font)
{
    static QHash<QString, bool> known;
    const QFont shaped = fontShaped(font, true);
    const QString key = shaped.key();
    if (const auto it = known.constFind(key); it != known.constEnd())
        return *it;
    // Every ordered pair of digits side by side.
    QString sample;
    for (char16_t a = u'0'; a <= u'9'; ++a)
        for (char16_t b = u'0'; b <= u'9'; ++b)
            sample.append(QChar(a)).append(QChar(b));
    const bool alike = sameGlyphs(sample, font);
    known.insert(key, alike);
    return alike;
}

} // namespace modTextShaping
