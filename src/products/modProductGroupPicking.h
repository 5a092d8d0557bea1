#pragma once

// The pick group of a new product group, as the product groups window asks
// for it. The stock windows implement it (the chooser over the pick groups
// outline and the allocation row); the program wires the factory at start.
// One object serves one save: chosen before the transaction, written inside
// it, discarded after a rollback.

#include <functional>
#include <memory>

class IPickGroupAllocation {
public:
    virtual ~IPickGroupAllocation() = default;
    // The modal chooser, which cannot be cancelled: the chosen pick group,
    // -1 for "Unassigned Product Groups".
    virtual int SelectPickGroup() = 0;
    // Allocates the product group to the pick group (above 0) and writes it
    // at once on the shared connection; -1 writes nothing for a new group.
    virtual void MoveDetailRecord(int ProductGroup, int NewPickGroup) = 0;
    // After a rollback: the pending allocation is dropped and re-read.
    virtual void DiscardPendingAllocations() = 0;
};

namespace modProductGroupPicking {

using Factory = std::function<std::unique_ptr<IPickGroupAllocation>()>;
void SetPickGroupAllocation(Factory factory);
// A new allocation object; null when nothing is wired.
std::unique_ptr<IPickGroupAllocation> NewPickGroupAllocation();

} // namespace modProductGroupPicking
