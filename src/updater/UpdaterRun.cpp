#include "UpdaterRun.h"

#include "modAppPublic.h"

void UpdaterRun::SetStatus(const QString& text)
{
    if (StatusLine)
        StatusLine(text);
    modAppPublic::DoEvents();
}
