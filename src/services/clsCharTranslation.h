#pragma once

#include <QString>
#include <QVariant>

#include <array>
#include <cstdint>

enum CharTranslationModes : int { ctmNoTranslation = 0, ctmANSItoRoman9 = 1 };

// Translates texts between the ANSI code page (Windows-1252) of the program
// and the HP Roman-9 character set an Oracle database holds its texts in.
// While the shared connection is SQLite or PostgreSQL (UTF-8 texts) no
// text is translated, whatever the mode.
class clsCharTranslation {
public:
    clsCharTranslation();
    ~clsCharTranslation();
    clsCharTranslation(const clsCharTranslation&) = delete;
    clsCharTranslation& operator=(const clsCharTranslation&) = delete;

    // Null stays Null; values that are not text, and texts that are blank,
    // come back unchanged; other texts go through CharTranslateStr.
    QVariant CharTranslateVar(const QVariant& Data, bool SavingToDB = false) const;
    // SavingToDB: ANSI to Roman-9; else Roman-9 to ANSI.
    QString CharTranslateStr(const QString& Data, bool SavingToDB = false) const;
    // Whether CharTranslateStr changes texts at all on the shared connection.
    bool Translates() const;
    void CharTranslateSetMode(int ctsMode) { m_mode = ctsMode; }
    int Mode() const { return m_mode; }

private:
    int m_mode = ctmANSItoRoman9;
    std::array<uint8_t, 128> m_toRoman{};   // bytes 128-255 when saving
    std::array<uint8_t, 95> m_fromRoman{};  // bytes 161-255 when reading
};
