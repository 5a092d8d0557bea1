#pragma once

#include <QFile>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <string>
#include <vector>

// Forward-only reader of the system's comma-separated files: one record per
// line (LF; every CR dropped), commas inside double quotes belong to the
// field, enclosing quotes are stripped and doubled quotes halved. Lines are
// decoded as UTF-8, or as Windows-1252 when they are not valid UTF-8.
//
// Errors are LdxError with the numbers below and the source
// "clsCSVFile." + member.
class clsCSVFile {
public:
    static constexpr int32_t ErrObjectOpen = int32_t(0x80040001u);
    static constexpr int32_t ErrObjectClosed = int32_t(0x80040002u);
    static constexpr int32_t ErrInvalidColumn = int32_t(0x80040004u);
    static constexpr int32_t ErrPastEOF = int32_t(0x80040005u);
    static constexpr int32_t ErrUnableToOpen = int32_t(0x80040006u);
    // The file layer's "bad file name or number" (MoveFirst/MoveNext on a closed reader).
    static constexpr int32_t ErrBadFile = 52;

    enum LockModes : int32_t { LockExclusive = 0, LockShared = 1 };

    clsCSVFile();
    ~clsCSVFile();
    clsCSVFile(const clsCSVFile&) = delete;
    clsCSVFile& operator=(const clsCSVFile&) = delete;

    void OpenCSV(const QString& CSVFile, int32_t LockMode);
    void CloseCSV();
    void MoveFirst();
    void MoveNext();

    bool EOFCSV() const;
    // Field Index of the current record as text, or with Index -1 the whole
    // field array (QStringList, FieldsCount entries).
    QVariant Fields(int16_t Index) const;
    // Field Index (0 … FieldsUpperBound) as text, with the checks of Fields.
    const QString& Field(int16_t Index) const
    {
        checkIndex(Index);
        if (Index == -1)
            raiseInvalidColumn();
        return m_fields[size_t(Index)];
    }
    int32_t FieldsCount() const;
    QString FieldsValueList() const;
    int32_t RecordCount();
    int32_t AbsolutePosition() const;
    bool DoubleApostrophes() const { return m_doubleApostrophes; }
    void setDoubleApostrophes(bool value);
    // Highest field index in use, without the open check.
    int32_t FieldsUpperBound() const { return m_upper; }

private:
    [[noreturn]] static void raiseClosed(const char* member);
    [[noreturn]] static void raiseInvalidColumn();
    void checkOpen(const char* member) const
    {
        if (!m_open)
            raiseClosed(member);
    }
    void checkIndex(int16_t Index) const
    {
        checkOpen("Fields");
        if (Index < -1 || Index > m_upper)
            raiseInvalidColumn();
    }
    bool fill();
    bool readLine(const char*& line, size_t& length);
    void splitLine(const char* line, size_t length);
    void setField(int index, const char* bytes, size_t length, bool utf8);
    void buildValueList() const;
    void rewind();

    QFile m_file;
    bool m_open = false;
    int m_lockFd = -1;

    std::vector<char> m_buf;
    size_t m_pos = 0;
    size_t m_end = 0;
    bool m_exhausted = false;
    std::string m_fieldScratch;

    std::vector<QString> m_fields;
    int32_t m_upper = -1;
    int32_t m_recordFields = 0;
    bool m_eof = false;
    int32_t m_position = 0;
    bool m_doubleApostrophes = false;
    int32_t m_recordCount = -1;

    // The value list is built when first asked for, from the record as read.
    mutable QString m_valueList;
    mutable bool m_valueListBuilt = true;
};
