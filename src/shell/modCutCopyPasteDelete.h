#pragma once

class QWidget;

// The Edit menu's Cut, Copy, Paste and Delete on the focused control, by its
// kind: line edits, text edits, editable combo boxes, date boxes and the
// number box; a grid's cell editor is a line edit. The control may be the
// focused widget inside a wrapper control. Plain-text clipboard.
namespace modCutCopyPasteDelete {

bool CanCut(QWidget* control);
bool CanCopy(QWidget* control);
bool CanPaste(QWidget* control);
bool CanDelete(QWidget* control);

void EditCut(QWidget* control);
void EditCopy(QWidget* control);
// A number box takes only numeric text, as the bare amount.
void EditPaste(QWidget* control);
void EditDelete(QWidget* control);

} // namespace modCutCopyPasteDelete
