/*
 * Sets the shared pointer to the hourglass on construction and back to normal on destruction.
 */
#include "stock/ScopedBusyPointer.h"

#include "services/clsPublic.h"
#include "services/modSharedInstances.h"

ScopedBusyPointer::ScopedBusyPointer()
{
    if ((m_pub = GetSharedPublic()))
        m_pub->SetMousePointer(mpHourglass);
}

ScopedBusyPointer::~ScopedBusyPointer()
{
    if (m_pub)
        m_pub->SetMousePointer(mpNormal);
}
