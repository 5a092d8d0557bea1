#pragma once

#include <QString>

#include <QList>

#include <cstdint>

class QFont;
class QMdiArea;
class QWidget;

// Window and message utilities of the main program: the message routine
// with its trace line, opening and placing MDI child windows, the lookups of
// loaded windows, the sales order window limit, enabling controls by type,
// positioning controls, layout metrics, and the per-user window, printer and
// tray settings.
//
// Windows are named by their object name, or their class name when they
// have none. The loaded windows are the main window (the MDI area's window)
// followed by the area's child windows in load order.
namespace modAppPublic {

// The application title.
QString ProgramTitle();

// The main window's MDI area that ShowForm and the lookups work on (set by
// the main window at load, cleared at unload; nullptr clears).
void SetMdiArea(QMdiArea* area);
QMdiArea* MdiArea();

// A window with a load step that may fail. ShowForm runs it once, before the
// window joins the MDI area: false means the window unloaded itself while
// loading (nothing is shown); an exception is reported to the user.
class LoadableForm {
public:
    virtual ~LoadableForm() = default;
    virtual bool LoadForm() = 0;
};

// The window's name: object name, else class name.
QString FormName(const QWidget* form);
// The active window (the active MDI child when the main window is active).
QWidget* ActiveForm();

// Shows a message through the message routine and writes it to the trace.
// Returns the pressed button's code.
int ShowMessage(const QString& Prompt, int Style = 0, const QString& Title = {}, int ErrNumber = 0,
                const QString& ErrText = {});

void ShowForm(QWidget* form);
void CascadeChildForm(QWidget* form);
bool FindLoadedForm(const QString& FormName, QWidget*& form);
// The window of the name (letter case ignored) when it is loaded and visible;
// the first loaded window of the name decides (hidden: false).
bool FindVisibleForm(const QString& FormName, QWidget*& form);

// Every loaded window of the program in load order: the loaded forms, then
// the other top-level windows (splash window, dialogs). The main window
// object counts once it is loaded (its MDI area is registered).
QList<QWidget*> LoadedWindows();
// Unloads the window (its close may refuse); true when it is gone.
bool UnloadForm(QWidget* form);

// --- command line and server -------------------------------------------------
// The process command line: its arguments after the program's name, joined by
// blanks.
QString CommandLine();
// Replaces the command line (tests); ResetCommandLine restores the process's.
void SetCommandLine(const QString& commandLine);
void ResetCommandLine();
// The value after the option name and one blank, letter case ignored, up to
// the next blank; Default when the option is missing. "/User" never matches
// "/User_Type".
QString GetCommandLineArg(const QString& Name, const QString& Default = {});
// The database server of the shared connection: its "Data Source", or the
// host of an Oracle connect descriptor.
QString GetServerName();
bool FindSalesOrderForm(const QString& OrderNumber, QWidget*& form);
bool TooManyFormsOpen(const QString& FormName);

// Enables, or locks and greys, a control according to its type name
// (properties set by name on the program's own controls and Qt's widgets).
void EnableControl(QWidget* control, bool Enable, bool ForceDisable);

// Places a control by its edges, in twips (-1 = edge not given); each gap
// flag adds the standard gap on that edge.
void PositionControl(QWidget* control, int Left, int Top, int Right, int Bottom, bool LeftGap = false,
                     bool TopGap = false, bool RightGap = false, bool BottomGap = false);

// Metrics in twips (15 per pixel).
float GetGapX();
float GetGapY();
float GetButtonHeight();
int GetEdgeWidth();
int GetEdgeHeight();
int GetVScrollWidth();
int GetHScrollHeight();
// The text's width in the font, in twips.
int GetTextWidthTwips(const QFont& font, const QString& Text);

// --- Per-user settings under "SOFTWARE\Zq Zezaziv\" + program title ------
QString ProgramKey(const QString& ProgramTitle);
// The window's own key: its name without the first three characters.
QString WindowKey(const QWidget* form, const QString& ProgramTitle);

void RestoreWindowPosition(QWidget* form, const QString& ProgramTitle);
void SaveWindowPosition(QWidget* form, const QString& ProgramTitle);
QString GetLastPrinter();
void SaveLastPrinter(const QString& PrinterName);
int32_t GetLastPrintTray();
void SaveLastPrintTray(int32_t TrayId);

} // namespace modAppPublic
