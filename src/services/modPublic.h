#pragma once

#include <QString>
#include <QVariant>

#include <memory>

class QFont;
class QObject;
class QWidget;
class clsZqUser;

// Free helpers of the library's public unit, shared by its controls, and
// the host references the host hands over (clsPublic::InitZqControls).
namespace modPublic {

// --- Host references (one set per process) -------------------------------
void SetHostUser(std::shared_ptr<clsZqUser> user);
void SetHostScreen(QObject* screen);
void SetHostMainWindow(QObject* mainWindow);
std::shared_ptr<clsZqUser> HostUser();
QObject* HostScreen();
QObject* HostMainWindow();

// The program's title as the host set it (the application display name).
QString ProgramTitle();

// Folder codes 0, 1, 2, 10, 11, 100, 110, 150 (see SysInfo); the path with
// a trailing "/", empty for any other code or a folder that is unknown.
QString GetSpecialFolder(int folderCode);

// Calls the host main window's TraceFromZqControls2(QString, float) by name;
// any failure is ignored, and nothing happens without a main window.
void TraceToHost(const QString& TraceString, float TimeTaken);

// Text cut at the end with "..." until it fits MaxWidth pixels; texts of
// five characters or fewer are never cut.
QString FitTextWithEllipsis(const QFont& font, const QString& Text, int MaxWidth);

// The window that contains the object (itself when it is a window): a
// top-level window, or the widget of an MDI child; nullptr when there is none.
QWidget* GetParentForm(QObject* object);

// The locale item (LOCALE_SDECIMAL 14, LOCALE_STHOUSAND 15, LOCALE_SSHORTDATE 31,
// LOCALE_INEGNUMBER 4112, LOCALE_ILANGUAGE 1); Default for any other item.
QString ReadLocaleInfo(int LCType, const QString& Default);

// Sets the properties X1, X2, Y1 and Y2 of a line control, in that order.
void SetLineCoordinates(QObject* line, int X1, int Y1, int X2, int Y2);

// Metrics in twips (15 per pixel).
int GetBorderWidth();
int GetBorderHeight();
int GetEdgeWidth();
int GetEdgeHeight();
int GetVScrollWidth();
bool MouseButtonsSwapped();

// Frame styles of the library's frame-like widgets (QFrame): 1 raised,
// 2 flat, 1001 sunk; Remove clears the frame.
void SetWindowBorderStyle(QWidget* window, int Style, bool Remove);

QString GetEnvironmentValue(const QString& name);
// Overlapping occurrences; 0 for an empty text.
int CountOccurrences(const QString& text, const QString& find, Qt::CaseSensitivity mode);
bool IsAllDigits(const QString& text);

// The library's message box: default title rule and error suffix, through
// the message routine. Returns the pressed button's code.
int ShowMessage(const QString& Prompt, int Style, const QString& Title = {}, int ErrNo = 0,
                const QString& ErrDesc = {});

// A failure's message box, or, while the shared connection holds a
// transaction, the failure raised with the prompt as its description, so
// that the caller rolls back before anything is shown.
void ShowOrRaise(const QString& Prompt, int Style, int32_t Number, const QString& Source);

// Enables or locks a control by its type name (properties set by name).
void EnableControl(QWidget* control, bool enable, bool forceDisable);

// The control's type name: its class name without namespaces.
QString TypeName(const QObject* object);

} // namespace modPublic
