#include "platform/grid/TextWidths.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QTextLayout>

#include <array>
#include <cmath>
#include <cstdint>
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
        asciiAdvances.fill(StepUnknown);
        asciiSteps.assign(size_t(Ascii) * Ascii, StepUnknown);
    }

    // Widths in whole 1/64 pixels (the units of the font engine), as kept
    // for ASCII characters and pairs; StepSlow when a value is not whole in
    // those units or the pair is a ligature (the text takes the general way).
    static constexpr int32_t StepUnknown = std::numeric_limits<int32_t>::min();
    static constexpr int32_t StepSlow = StepUnknown + 1;
    static int32_t units(double width)
    {
        const double u = width * 64;
        return std::isfinite(u) && std::nearbyint(u) == u && std::abs(u) < 1e9 ? int32_t(u) : StepSlow;
    }
    int32_t asciiAdvance(char16_t u)
    {
        int32_t& a = asciiAdvances[u];
        if (a == StepUnknown)
            a = units(advance(u));
        return a;
    }
    // The advance of b plus what shaping adds to it after a.
    int32_t asciiStep(char16_t a, char16_t b)
    {
        int32_t& s = asciiSteps[size_t(a) * Ascii + b];
        if (s == StepUnknown) {
            const double k = pair(a, b);
            const int32_t adv = asciiAdvance(b), adj = k == Ligature ? StepSlow : units(k);
            s = adv == StepSlow || adj == StepSlow ? StepSlow : adv + adj;
        }
        return s;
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
    std::array<int32_t, Ascii> asciiAdvances;
    std::vector<int32_t> asciiSteps;
};

namespace {

struct Kept {
    QHash<QString, std::shared_ptr<TextWidths::Metrics>> byFont;
    // Painting asks for one font cell after cell.
    std::shared_ptr<TextWidths::Metrics> last;
};

Kept& kept()
{
    static Kept k;
    return k;
}

std::shared_ptr<TextWidths::Metrics> metricsOf(const QFont& font)
{
    Kept& k = kept();
    if (k.last && k.last->font == font)
        return k.last;
    // Fonts end with the application, before the statics do.
    if (k.byFont.isEmpty())
        qAddPostRoutine([] {
            kept().byFont.clear();
            kept().last.reset();
        });
    std::shared_ptr<TextWidths::Metrics>& m = k.byFont[font.key()];
    if (!m)
        m = std::make_shared<TextWidths::Metrics>(font);
    k.last = m;
    return m;
}

// Spacing and capitals change every width: such a font measures each text.
bool estimates(const QFont& font)
{
    return font.letterSpacing() == 0 && font.wordSpacing() == 0 && font.capitalization() == QFont::MixedCase;
}

// The sum of the advances and pair adjustments of a text of printable
// ASCII characters, added in whole units; false when the text has other
// characters or a pair without such a step.
bool estimateAscii(TextWidths::Metrics& m, const QString& text, qreal& estimate)
{
    using M = TextWidths::Metrics;
    const qsizetype n = text.size();
    const char16_t* p = reinterpret_cast<const char16_t*>(text.constData());
    if (n == 0) {
        estimate = 0;
        return true;
    }
    const auto printable = [](char16_t u) { return char16_t(u - 0x20) < char16_t(Ascii - 0x20); };
    char16_t previous = p[0];
    if (!printable(previous))
        return false;
    int64_t sum = m.asciiAdvance(previous);
    if (sum == M::StepSlow)
        return false;
    const int32_t* steps = m.asciiSteps.data();
    for (qsizetype i = 1; i < n; ++i) {
        const char16_t u = p[i];
        if (!printable(u))
            return false;
        int32_t step = steps[size_t(previous) * Ascii + u];
        if (step == M::StepUnknown)
            step = m.asciiStep(previous, u);
        if (step == M::StepSlow)
            return false;
        sum += step;
        previous = u;
    }
    estimate = qreal(sum) / 64;
    return true;
}

qreal estimateWith(TextWidths::Metrics& m, const QString& text)
{
    if (qreal e; estimateAscii(m, text, e))
        return e;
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
