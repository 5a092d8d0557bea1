/*
 * Sets the hourglass on construction and the normal pointer on destruction, the latter only if the
 * hourglass was set.
 */
#include "shell/clsBusyPointer.h"

#include "services/clsPublic.h"
#include "services/modSharedInstances.h"

clsBusyPointer::clsBusyPointer()
{
    if (clsPublic* pub = GetSharedPublic()) {
        pub->SetMousePointer(mpHourglass);
        m_pushed = true;
    }
}

clsBusyPointer::~clsBusyPointer()
{
    if (!m_pushed)
        return;
    if (clsPublic* pub = GetSharedPublic())
        pub->SetMousePointer(mpNormal);
}
