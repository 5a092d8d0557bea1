/*
 * Owns a list of caption effects, paints them in order and fades them towards a colour. Add hands
 * out 16-bit indexes that Effect takes. EffectsFadeOut gets each effect's start frame from
 * Schedule, blends the colours frame by frame, paints and lets events run between frames. The
 * cancel flag is tested along the way and ends both painting and fading early.
 */
#include "shell/clsDrawEffects.h"

#include "platform/base/LdxError.h"

#include <QApplication>
#include <QWidget>

using modGraphics::BlendColours;
using modGraphics::ResolveColour;
using modGraphics::SystemColour;

clsDrawEffects::clsDrawEffects()
    : m_dkShadow(ResolveColour(SystemColour(21))), m_btnShadow(ResolveColour(SystemColour(16))),
      m_btnFace(ResolveColour(SystemColour(15))), m_btnHighlight(ResolveColour(SystemColour(20))),
      m_clock(modDrawEffects::SystemClock())
{
}

clsDrawEffects::~clsDrawEffects() = default;

void clsDrawEffects::setRingColour(Colour& slot, Colour c)
{
    slot = c;
    // The next Paint hands the four ring colours to the effects.
    m_coloursChanged = true;
}

int16_t clsDrawEffects::Add()
{
    // Indexes are 16-bit: the list holds at most 32767 effects, the last one at index 32766.
    if (m_effects.size() >= size_t(INT16_MAX))
        throw LdxError(LdxError::Overflow, QStringLiteral("clsDrawEffects.Add"), QStringLiteral("Overflow"));
    auto e = std::make_unique<clsDrawEffect>();
    e->BorderThickness = 2;
    e->setForeColor(ForeColor);
    e->Font = QApplication::font();
    e->sethdc(m_drawToDC);
    e->sethWnd(m_owner);
    e->BackgroundDC = BackgroundDC;
    m_effects.push_back(std::move(e));
    // The new effect still has ring colours of 0; the next Paint supplies them.
    m_coloursChanged = true;
    return int16_t(m_effects.size() - 1);
}

clsDrawEffect* clsDrawEffects::Effect(int16_t Index) const
{
    if (Index < 0 || size_t(Index) >= m_effects.size())
        return nullptr;
    // The list keeps ownership. Adding effects does not invalidate the pointer, since the vector
    // moves only its unique_ptrs.
    return m_effects[size_t(Index)].get();
}

void clsDrawEffects::Paint()
{
    for (const auto& e : m_effects) {
        // Returning here leaves m_coloursChanged set, so the effects not reached still get their
        // colours in a later complete paint.
        if (m_cancelled)
            return;
        if (m_coloursChanged) {
            e->Colour3dDkShadow = m_dkShadow;
            e->ColourBtnShadow = m_btnShadow;
            e->ColourBtnFace = m_btnFace;
            e->ColourBtnHighlight = m_btnHighlight;
        }
        // An effect's own failure ends only its paint.
        try {
            e->Paint();
        } catch (const std::exception&) {
        }
    }
    m_coloursChanged = false;
}

// Each effect starts its own delay after the one before it, and a fade takes 100 frames. Delays of
// 50, 20 and 30 give the start frames 0, 20 and 50 and a total of 200: the first delay lengthens
// the total without moving a start.
clsDrawEffects::FadeSchedule clsDrawEffects::Schedule() const
{
    FadeSchedule s;
    int64_t start = 0, total = 100;
    for (size_t i = 0; i < m_effects.size(); ++i) {
        const int64_t delay = m_effects[i]->AnimationDelay;
        if (i > 0)
            start += delay;
        total += delay;
        // Frame numbers are 16-bit.
        if (start > INT16_MAX || start < INT16_MIN || total > INT16_MAX || total < INT16_MIN)
            throw LdxError(LdxError::Overflow, QStringLiteral("clsDrawEffects.EffectsFadeOut"),
                           QStringLiteral("Overflow"));
        s.startFrames.push_back(int32_t(start));
    }
    s.total = int32_t(total);
    return s;
}

void clsDrawEffects::EffectsFadeOut(Colour ToColour, int32_t AnimationTime)
{
    if (m_cancelled)
        return;
    // Each frame blends from these starting colours and not from the previous frame's result, so
    // rounding does not add up.
    const Colour noted[4] = {m_dkShadow, m_btnShadow, m_btnFace, m_btnHighlight};
    const FadeSchedule schedule = Schedule();
    std::vector<std::optional<Colour>> captionStart;
    // An empty optional marks a caption that keeps its colour during the fade.
    for (const auto& e : m_effects)
        captionStart.push_back(!e->Caption.isEmpty() && e->AnimationIncludesCaption ? std::optional(e->ForeColor())
                                                                                     : std::nullopt);
    const int16_t total = int16_t(schedule.total);
    const float msPerFrame = float(AnimationTime) / float(total);
    const int32_t startTick = m_clock.tick();
    int32_t frameCount = 0, elapsed = 0;
    for (int32_t frame = 0; frame <= total; ++frame) {
        for (size_t i = 0; i < m_effects.size(); ++i) {
            clsDrawEffect& e = *m_effects[i];
            if (!e.AnimationInclude)
                continue;
            if (m_cancelled)
                return;
            // The percentage of the fade. For a start frame of 20, frame 10 gives -10 and is
            // skipped, frame 70 gives 50, and frame 150 is held at 100.
            const int p = std::min<int32_t>(frame - schedule.startFrames[i], 100);
            if (p < 0)
                continue;
            if (e.BorderThickness > 0) {
                e.Colour3dDkShadow = BlendColours(ToColour, p, noted[0]);
                e.ColourBtnShadow = BlendColours(ToColour, p, noted[1]);
                e.ColourBtnFace = BlendColours(ToColour, p, noted[2]);
                e.ColourBtnHighlight = BlendColours(ToColour, p, noted[3]);
            }
            if (captionStart[i])
                e.setForeColor(BlendColours(ToColour, p, *captionStart[i]));
        }
        Paint();
        // Effects drawn onto a buffer reach the screen with the owner's repaint.
        if (m_owner)
            m_owner->update();
        // Handlers run in here and may cancel the fade, hence the test right after it.
        m_clock.processEvents();
        if (m_cancelled)
            return;
        // With a time of 0 the frames follow each other without pacing.
        if (AnimationTime != 0) {
            ++frameCount;
            int16_t f = int16_t(frame);
            modDrawEffects::RegulateFrameRate(false, startTick, f, elapsed, frameCount, msPerFrame, m_clock);
            // The loop goes on from the frame number that RegulateFrameRate leaves in f, held at
            // total.
            frame = f;
            if (frame > total)
                frame = total;
        }
    }
    Paint();
    // Effects added from now on start with the faded colour; a cancelled fade returns before this
    // and leaves ForeColor as it was.
    ForeColor = ToColour;
}
