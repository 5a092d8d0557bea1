/*
 * Passes status text to an optional callback, then lets events run.
 */
#include "updater/UpdaterRun.h"

#include "updater/modAppPublic.h"

void UpdaterRun::SetStatus(const QString& text)
{
    if (StatusLine)
        StatusLine(text);
    modAppPublic::DoEvents();
}
