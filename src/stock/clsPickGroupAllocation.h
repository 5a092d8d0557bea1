#pragma once

#include "products/modProductGroupPicking.h"

#include <memory>

class frmPickGroups;

// The pick group of a new product group through the pick group windows: the
// open pick groups window, or one loaded unseen for this save.
class clsPickGroupAllocation : public IPickGroupAllocation {
public:
    clsPickGroupAllocation();
    ~clsPickGroupAllocation() override;
    int SelectPickGroup() override;
    void MoveDetailRecord(int ProductGroup, int NewPickGroup) override;
    void DiscardPendingAllocations() override;

private:
    std::unique_ptr<frmPickGroups> m_own;
    frmPickGroups* m_form = nullptr;
};
