/*
 * Raises a window and its frame, asks the standard save question, and turns the answer into
 * whether the caller may go on closing.
 */
#include "shell/modSaveQuestion.h"

#include "controls/widgets/ZqForm.h"
#include "platform/dialogs/MessageRoutine.h"

#include <QWidget>

bool modSaveQuestion::AskOnClose(QWidget& window, ZqForm& form, const std::function<bool()>& save,
                                 const std::function<void()>& discard)
{
    if (QWidget* frame = window.parentWidget())
        frame->raise();
    window.raise();
    switch (form.MsgBoxZqStd(ZqMsg_SaveChanges)) {
    case MessageRoutine::Yes: return save();
    case MessageRoutine::No: discard(); return true;
    default: return false;
    }
}
