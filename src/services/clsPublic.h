#pragma once

#include "services/ZqBorderStyles.h"

#include <QFont>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QObject;
class QWidget;
class clsZqUser;

enum ZqMousePointerStates : int { mpNormal = -1, mpHourglass = 11, mpArrowHourglass = 13 };

enum LocaleSettings : int {
    LOCALE_SDECIMAL = 14,
    LOCALE_STHOUSAND = 15,
    LOCALE_SSHORTDATE = 31,
    LOCALE_INEGNUMBER = 4112,
    LOCALE_ILANGUAGE = 1,
};

enum ShortDateFormatSettings : int { sdfWithoutCentury = 0, sdfWithCentury = 1 };

enum WindowsVersions : int {
    wvWindows95_WindowsNT = 0,
    wvWindows98 = 1,
    wvWindows98SE = 2,
    wvWindowsME_Windows2000 = 3,
    wvWindowsXP = 4,
    wvWindowsVista = 5,
    wvWindows7 = 6,
};

// Public helpers of the control library: host references, the busy-pointer
// stack, required-field checks, text measuring, regional formats, the
// default font and version facts.
class clsPublic {
public:
    clsPublic();
    ~clsPublic();
    clsPublic(const clsPublic&) = delete;
    clsPublic& operator=(const clsPublic&) = delete;

    // True (and the message shown, the control focused) when the field is
    // empty. The caption is a label (its caption) or a text. Never raises.
    bool FieldMissing(QWidget* ControlToCheck, QObject* Caption, QObject* ZqForm = nullptr);
    bool FieldMissing(QWidget* ControlToCheck, const QString& Caption, QObject* ZqForm = nullptr);

    // Width and height (twips) the text needs in the font, wrapped within
    // Width when WordWrap.
    void CalcTextSize(const QString& Text, int& Width, int& Height, bool WordWrap, const QFont& font) const;
    // The text's width in the font, in twips.
    int GetTextWidth(const QFont& font, const QString& Text) const;

    QString GetRegionalSetting(int Index, const QString& DefaultVal = {}) const;

    // Each reference given replaces the stored one; a null one leaves it.
    void InitZqControls(std::shared_ptr<clsZqUser> objZqUser = {}, QObject* objParentScreen = nullptr,
                        QObject* objParentMDIForm = nullptr);
    void UninitQLAInvControls();

    QString RemColon(const QString& Caption) const;

    // Busy states nest: each one is closed by one mpNormal call, and the
    // innermost open state is shown. 0 closes like mpNormal (never opens).
    void SetMousePointer(int NewState);
    int MousePointer() const { return m_shown; }
    int MousePointerDepth() const { return m_depth; }
    int MousePointerSlots() const { return int(m_stack.size()); }

    QString GetShortDateFormat(int Settings = sdfWithoutCentury) const;
    QString GetShortDateTimeFormat(int Settings = sdfWithoutCentury) const;
    QString GetRegionalNumberFormat(const QString& FormatString) const;
    // Date controls of the window get the short date format.
    void InitDateControls(QWidget* f) const;

    // The one default font of the instance; changing it changes the default.
    QFont& GetDefaultFont();
    void SetDefaultFont(const QFont& NewFont);

    int WindowsVersionRelative();
    int16_t LoWord(int32_t DWord) const { return int16_t(DWord & 0xFFFF); }
    int16_t HiWord(int32_t DWord) const { return int16_t((DWord & int32_t(0xFFFF0000u)) / 65536); }
    bool WindowsVersionIsNT() const;
    QString GetWindowsVersion() const;

private:
    void showPointer(int pointer);

    std::vector<int> m_stack = std::vector<int>(1, 0);
    int m_depth = 0;
    int m_shown = 0;
    bool m_overrideSet = false;
    std::optional<QFont> m_defaultFont;
    int m_windowsVersion = 0;
};
