#pragma once

// General helpers of the main program: text and paths, files and folders,
// temporary files, the environment, the run mode, key filters and input
// validation, e-mail address checks, percentages, SQL literals, weekday names
// and the Save As dialog. Paths accept "\" and "/" as separators.

#include "platform/base/Money.h"
#include "services/modPublic.h"

#include <QString>
#include <QVariant>

#include <functional>

class QWidget;

namespace modAppPublic {

// --- text, paths and files ---------------------------------------------------
QString RemoveDoubleSpaces(const QString& text);
// Overlapping occurrences count; 0 for an empty text or an empty search text.
inline int CountOccurrences(const QString& text, const QString& find, Qt::CaseSensitivity mode = Qt::CaseSensitive)
{
    return modPublic::CountOccurrences(text, find, mode);
}
using modPublic::IsAllDigits;
QString FileNameFromPath(const QString& path);
QString FolderFromPath(const QString& path);
QString RemoveExtension(const QString& fileName);
// An existing plain file (not a folder, not hidden); false on any error.
bool FileExists(const QString& path);
// True when the folder exists or was created with every missing level; shows
// "Unable to open the folder:" and answers false when it cannot be created.
bool FolderExists(const QString& path, bool create);
// The temporary folder with its final separator; empty when there is none.
QString GetTempFolder();
// A new, empty file in the temporary folder whose name begins with "ff". The
// file is created atomically and kept, so no other process can take the name;
// the caller overwrites or removes it. Empty when it cannot be created.
QString GetTempFileNameFF();
using modPublic::GetEnvironmentValue;
void SetEnvironmentValue(const QString& name, const QString& value);
bool IsWindowsNT();
// 1 for the installed program, 2 inside the development environment (a module
// whose file name is that of the development environment's executable). The
// mode is decided on the first call and kept for the process.
int GetRunMode(const QString& modulePath = QString());
// The file chosen in a Save As dialog for PDF files; empty when cancelled.
QString GetPDFSaveAsPath(QWidget* owner, const QString& proposedName);

// --- input fields -------------------------------------------------------------
// Key codes are character codes; 0 means refused.
int FilterNumericKey(int keyCode, bool inKeyPress, bool allowMinus, bool allowDecimal, bool allowThousands);
int FilterTextKey(int keyCode, bool inKeyPress, bool allowLetters, bool allowDigits, bool allowSpace,
                  bool allowMinus, bool allowSlash, bool allowPhone, bool upperCase);
// 0 valid, 1 empty, 2 not a valid number, 3 outside minimum .. maximum.
int ValidateNumber(const QString& text, bool allowDecimal, Money minimum, Money maximum);
bool IsValidEmailAddress(const QString& text);
// Replaces the beep of the key filters (tests); an empty function restores it.
void SetBeepHandler(std::function<void()> handler);
// The beep of the key filters (the replacement when one is set).
void Beep();

// --- numbers, dates and SQL -----------------------------------------------------
// amount × rate / 100, rounded to 2 decimals, halves away from zero.
Money CalcPercentage(Money amount, float rate);
QString SQLToDate(const QString& dateText, const QString& format = QString());
// The value as a number literal with "." and no grouping; raises a type
// mismatch for a value that is not a number.
QString SQLNumber(const QVariant& value);
// The abbreviated weekday names of the user's language, Sunday first, joined by ",".
QString GetWeekdayNames();

// The regional decimal and thousands separators (first character of each).
QChar RegionalDecimalSeparator();
QChar RegionalThousandSeparator();

} // namespace modAppPublic
