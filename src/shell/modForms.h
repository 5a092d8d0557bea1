#pragma once

// The program's windows by form name: each screen registers how its window
// is made; the main window opens new windows or the one shared instance of a
// form through here. A form that is not registered is not available.

#include <QIcon>
#include <QString>

#include <functional>

class QCloseEvent;
class QWidget;

namespace modForms {

using Creator = std::function<QWidget*()>;

// Registers (or replaces) how a window of the form is made; an empty
// creator removes the form.
void RegisterForm(const QString& FormName, Creator creator);
bool IsFormAvailable(const QString& FormName);

// A new window of the form, named by the form; nullptr when not available.
QWidget* NewForm(const QString& FormName);
// The form's shared window: made at the first request and kept while it
// lives; nullptr when not available.
QWidget* SharedForm(const QString& FormName);

// The frame a window shows in: its MDI sub-window, or the window itself.
QWidget* FrameOf(QWidget* form);
// Makes the window the active one: its frame in the main window, or the
// window itself; nothing for a hidden window.
void ActivateForm(QWidget* form);
// Closes the window: its frame in the main window when it has one, else the
// window itself. False when the close was refused.
bool CloseForm(QWidget* form);

// How a close request reaches a window's question (its UnloadMode).
constexpr int UnloadByUser = 0, UnloadByProgram = 1;
// The program unloading a window: closes its frame with `unloading` set
// while the close event runs, and deletes the frame later when it closed.
// True when it closed; nothing to do once `unloaded` is set.
bool UnloadForm(QWidget* frame, bool& unloading, const bool& unloaded);
// A window's close event: granted at once when `unloaded`; otherwise
// `query` (UnloadMode, from `unloading`) may refuse it by returning true,
// else `unload` runs and the event is accepted.
void CloseRequested(QCloseEvent* event, bool unloaded, bool unloading, const std::function<bool(int)>& query,
                    const std::function<void()>& unload);

// What a screen needs of the main window, without knowing it: the program's
// icon, the text of a status bar panel (nothing without a main window) and
// whether the main window is minimised.
QIcon ProgramIcon();
void SetStatusText(int panel, const QString& text);
bool MainWindowMinimized();
// The window, or the top-level window it shows in, is minimised (no layout then).
bool FormMinimized(const QWidget* form);

// Forgets every registration and deletes the shared windows (tests).
void ClearForms();

} // namespace modForms
