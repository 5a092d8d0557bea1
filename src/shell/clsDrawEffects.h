#pragma once

#include "shell/clsDrawEffect.h"
#include "shell/modDrawEffects.h"

#include <memory>
#include <vector>

// A collection of caption effects painted in order, with a timed fade of
// their ring and caption colours towards one colour.
class clsDrawEffects {
public:
    using Colour = modGraphics::Colour;

    clsDrawEffects();
    ~clsDrawEffects();
    clsDrawEffects(const clsDrawEffects&) = delete;
    clsDrawEffects& operator=(const clsDrawEffects&) = delete;

    // Given to each new effect.
    Colour ForeColor = 0;
    const QImage* BackgroundDC = nullptr;

    // Final: from now on Paint and EffectsFadeOut do nothing.
    void CancelAllEffects() { m_cancelled = true; }
    // Fades effect after effect (each AnimationDelay frames after the
    // previous) over AnimationTime milliseconds; 0 paints every frame at once.
    void EffectsFadeOut(Colour ToColour, int32_t AnimationTime);
    int16_t Add();

    Colour Colour3dDkShadow() const { return m_dkShadow; }
    void setColour3dDkShadow(Colour c) { setRingColour(m_dkShadow, c); }
    Colour ColourBtnShadow() const { return m_btnShadow; }
    void setColourBtnShadow(Colour c) { setRingColour(m_btnShadow, c); }
    Colour ColourBtnFace() const { return m_btnFace; }
    void setColourBtnFace(Colour c) { setRingColour(m_btnFace, c); }
    Colour ColourBtnHighlight() const { return m_btnHighlight; }
    void setColourBtnHighlight(Colour c) { setRingColour(m_btnHighlight, c); }

    QPaintDevice* DrawToDC() const { return m_drawToDC; }
    void setDrawToDC(QPaintDevice* device) { m_drawToDC = device; }
    QWidget* OwnerhWnd() const { return m_owner; }
    void setOwnerhWnd(QWidget* window) { m_owner = window; }

    // nullptr when the index is negative or not below the count.
    clsDrawEffect* Effect(int16_t Index) const;
    int16_t EffectCount() const { return int16_t(m_effects.size()); }

    void Paint();

    // The fade's pacing clock (tests give a fake one).
    void setClock(modDrawEffects::TickClock clock) { m_clock = std::move(clock); }

    // Frame at which each effect's fade starts, and the last frame.
    struct FadeSchedule {
        std::vector<int32_t> startFrames;
        int32_t total = 100;
    };
    FadeSchedule Schedule() const;

private:
    void setRingColour(Colour& slot, Colour c);
    std::vector<std::unique_ptr<clsDrawEffect>> m_effects;
    Colour m_dkShadow, m_btnShadow, m_btnFace, m_btnHighlight;
    QPaintDevice* m_drawToDC = nullptr;
    QWidget* m_owner = nullptr;
    bool m_coloursChanged = true;
    bool m_cancelled = false;
    modDrawEffects::TickClock m_clock;
};
