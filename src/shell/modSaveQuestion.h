#pragma once

#include <functional>

class QWidget;
class ZqForm;

namespace modSaveQuestion {

// The closing question of a window with unsaved changes: the window comes
// forward and asks whether to save. Yes runs the save and lets the window
// close only when it succeeded; No runs the discard and lets it close;
// Cancel keeps it open.
bool AskOnClose(QWidget& window, ZqForm& form, const std::function<bool()>& save, const std::function<void()>& discard);

} // namespace modSaveQuestion
