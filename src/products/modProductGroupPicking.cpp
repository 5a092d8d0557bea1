/*
 * Keeps one factory for the whole program; the maker returns null until the setter has stored one.
 */
#include "products/modProductGroupPicking.h"

namespace modProductGroupPicking {
namespace {
Factory& factory()
{
    static Factory f;
    return f;
}
} // namespace

void SetPickGroupAllocation(Factory f) { factory() = std::move(f); }

std::unique_ptr<IPickGroupAllocation> NewPickGroupAllocation() { return factory() ? factory()() : nullptr; }

} // namespace modProductGroupPicking
