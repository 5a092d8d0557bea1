#include "core/MainWindowHost.h"

namespace MainWindowHost {
namespace {
Factory& factory()
{
    static Factory f;
    return f;
}
} // namespace

void SetFactory(Factory f) { factory() = std::move(f); }

IMainWindow* Create() { return factory() ? factory()() : nullptr; }

} // namespace MainWindowHost
