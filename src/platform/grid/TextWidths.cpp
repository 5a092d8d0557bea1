#include "platform/grid/TextWidths.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QTextLayout>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr char16_t Limit = 0x250; // plain texts: characters below this
constexpr char16_t Ascii = 0x80;  // pairs of these in a table, the others hashed
constexpr double Unknown = std::numeric_limits<double>::quiet_NaN();
constexpr double Ligature = std::numeric_limits<double>::infinity();

} // namespace

struct TextWidths::Metrics {
    explicit Metrics(const QFont& f) : font(f), fm(f)
    {
        advances.fill(Unknown);
        asciiPairs.assign(size_t(Ascii) * Ascii, Unknown);
    }

    double advance(char16_t u)
    {
        double& a = advances[u];
        if (std::isnan(a))
            a = fm.horizontalAdvance(QChar(u));
        return a;
    }

    // What shaping the pair adds to the two advances; Ligature when the two
    // characters become one glyph (or more than two).
    double pair(char16_t a, char16_t b)
    {
        double* slot;
        if (a < Ascii && b < Ascii) {
            slot = &asciiPairs[size_t(a) * Ascii + b];
        } else {
            const auto it = otherPairs.find((uint(a) << 16) | b);
            slot = it != otherPairs.end() ? &it.value() : &otherPairs.insert((uint(a) << 16) | b, Unknown).value();
        }
        if (std::isnan(*slot)) {
            const QChar chars[2] = {QChar(a), QChar(b)};
            const QString text(chars, 2);
            QTextLayout layout(text, font);
            layout.beginLayout();
            layout.createLine();
            layout.endLayout();
            qsizetype glyphs = 0;
            for (const QGlyphRun& run : layout.glyphRuns())
                glyphs += run.glyphIndexes().size();
            *slot = glyphs == 2 ? fm.horizontalAdvance(text) - advance(a) - advance(b) : Ligature;
        }
        return *slot;
    }

    QFont font;
    QFontMetricsF fm;
    std::array<double, Limit> advances;
    std::vector<double> asciiPairs;
    QHash<uint, double> otherPairs;
};

namespace {

std::shared_ptr<TextWidths::Metrics> metricsOf(const QFont& font)
{
    static QHash<QString, std::shared_ptr<TextWidths::Metrics>> kept;
    // Painting asks for one font cell after cell.
    static std::shared_ptr<TextWidths::Metrics> last;
    if (last && last->font == font)
        return last;
    std::shared_ptr<TextWidths::Metrics>& m = kept[font.key()];
    if (!m)
        m = std::make_shared<TextWidths::Metrics>(font);
    last = m;
    return m;
}

// Spacing and capitals change every width: such a font measures each text.
bool estimates(const QFont& font)
{
    return font.letterSpacing() == 0 && font.wordSpacing() == 0 && font.capitalization() == QFont::MixedCase;
}

qreal estimateWith(TextWidths::Metrics& m, const QString& text)
{
    double sum = 0, adjust = 0, widening = 0;
    bool ligature = false;
    char16_t previous = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (u < 0x20 || u >= Limit)
            return -1;
        sum += m.advance(u);
        if (i > 0) {
            const double k = m.pair(previous, u);
            if (k == Ligature) {
                ligature = true;
            } else {
                adjust += k;
                widening += std::max(k, 0.0);
            }
        }
        previous = u;
    }
    return sum + (ligature ? widening : adjust);
}

} // namespace

TextWidths::TextWidths(const QFont& font) : m_font(font), m_fm(font) {}

int TextWidths::exact(const QString& text) const
{
    if (!text.contains(u'\n') && !text.contains(u'\r'))
        return m_fm.horizontalAdvance(text);
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    int w = 0;
    for (const QString& line : t.split(u'\n'))
        w = std::max(w, m_fm.horizontalAdvance(line));
    return w;
}

qreal TextWidths::estimate(const QString& text)
{
    if (!m_metrics) {
        if (!estimates(m_font))
            return -1;
        m_metrics = metricsOf(m_font);
    }
    return estimateWith(*m_metrics, text);
}

bool TextWidths::fits(const QFont& font, const QString& text, qreal width)
{
    if (!estimates(font))
        return false;
    const qreal e = estimateWith(*metricsOf(font), text);
    return e >= 0 && e + 1.0 / 64 <= width;
}

bool TextWidths::mayExceed(qreal estimate, int width)
{
    // A little room for rounding in the sums.
    return qRound(estimate + 1.0 / 128) > width;
}
