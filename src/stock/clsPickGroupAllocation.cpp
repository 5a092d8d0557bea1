/*
 * Forwards the choice, move and discard of allocations to a frmPickGroups: the loaded one if it is
 * found, otherwise one created here and owned by m_own. m_form points at whichever is in use.
 */
#include "stock/clsPickGroupAllocation.h"

#include "core/modAppPublic.h"
#include "stock/frmPickGroupSelect.h"
#include "stock/frmPickGroups.h"

clsPickGroupAllocation::clsPickGroupAllocation()
{
    QWidget* open = nullptr;
    if (modAppPublic::FindLoadedForm(QStringLiteral("frmPickGroups"), open))
        m_form = qobject_cast<frmPickGroups*>(open);
    if (!m_form) {
        m_own = std::make_unique<frmPickGroups>();
        m_own->LoadForm();
        m_form = m_own.get();
    }
}

clsPickGroupAllocation::~clsPickGroupAllocation() = default;

int clsPickGroupAllocation::SelectPickGroup()
{
    return frmPickGroupSelect::SelectPickGroup(*m_form->fgPickGroups(), false);
}

void clsPickGroupAllocation::MoveDetailRecord(int ProductGroup, int NewPickGroup)
{
    // True writes the row at once, since no batch update follows here.
    m_form->MoveDetailRecord(ProductGroup, NewPickGroup, true);
}

void clsPickGroupAllocation::DiscardPendingAllocations() { m_form->DiscardPendingAllocations(); }
