/*
 * Keeps the start-up hooks in one static object and calls them on request, so that lower units
 * need not know the higher ones.
 */
#include "automation/StartupHost.h"

namespace StartupHost {
namespace {
struct Hooks {
    SplashFactory splash;
    Letterheads letterheads;
};
// Created on first use, so setters work at any time.
Hooks& hooks()
{
    static Hooks h;
    return h;
}
} // namespace

void SetSplashFactory(SplashFactory factory) { hooks().splash = std::move(factory); }
QWidget* CreateSplash() { return hooks().splash ? hooks().splash() : nullptr; }

void SetLetterheads(Letterheads h) { hooks().letterheads = std::move(h); }
void LoadLetterheads()
{
    if (hooks().letterheads.load)
        hooks().letterheads.load();
}
void ReleaseLetterheads()
{
    if (hooks().letterheads.release)
        hooks().letterheads.release();
}

} // namespace StartupHost
