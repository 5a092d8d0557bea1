#include "controls/widgets/modTextShaping.h"

#include <QEvent>
#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QLineEdit>
#include <QTextLayout>

namespace modTextShaping {

namespace {

QFont fontShaped(QFont font, bool shaped)
{
    const int strategy = font.styleStrategy();
    font.setStyleStrategy(QFont::StyleStrategy(shaped ? strategy & ~QFont::PreferNoShaping : strategy | QFont::PreferNoShaping));
    return font;
}

bool isUnshaped(const QFont& font) { return font.styleStrategy() & QFont::PreferNoShaping; }

QList<QGlyphRun> glyphs(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    return layout.glyphRuns();
}

bool digitsOnly(const QString& text)
{
    for (const QChar ch : text)
        if (ch < u'0' || ch > u'9')
            return false;
    return true;
}

// Keeps a box of digits unshaped while that shows the same.
class DigitsFollower : public QObject {
public:
    explicit DigitsFollower(QLineEdit* box) : QObject(box), m_box(box)
    {
        connect(box, &QLineEdit::textChanged, this, &DigitsFollower::follow);
        box->installEventFilter(this);
        follow();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_box && event->type() == QEvent::FontChange)
            follow();
        return QObject::eventFilter(watched, event);
    }

private:
    void follow()
    {
        const QFont font = m_box->font();
        const bool unshaped = digitsOnly(m_box->text()) && digitsAlike(font);
        if (unshaped != isUnshaped(font))
            m_box->setFont(fontShaped(font, !unshaped));
    }
    // The font's answer, kept for both of its forms.
    bool digitsAlike(const QFont& font)
    {
        if (!m_checked || (font != m_forms[0] && font != m_forms[1])) {
            m_alike = DigitsLayOutAlike(font);
            m_forms[0] = fontShaped(font, true);
            m_forms[1] = fontShaped(font, false);
            m_checked = true;
        }
        return m_alike;
    }

    QLineEdit* m_box;
    QFont m_forms[2];
    bool m_checked = false, m_alike = false;
};

} // namespace

void LayOutWithoutShaping(QLineEdit* box) { box->setFont(fontShaped(box->font(), false)); }

void LayOutDigitsWithoutShaping(QLineEdit* box) { new DigitsFollower(box); }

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
    const QList<QGlyphRun> with = glyphs(sample, shaped), without = glyphs(sample, fontShaped(font, false));
    bool alike = with.size() == without.size();
    for (qsizetype i = 0; alike && i < with.size(); ++i)
        alike = with.at(i).glyphIndexes() == without.at(i).glyphIndexes() && with.at(i).positions() == without.at(i).positions();
    known.insert(key, alike);
    return alike;
}

} // namespace modTextShaping
