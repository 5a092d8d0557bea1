/*
 * Checks clsCSVFile on small files written for each test: how bytes are cut into records and
 * fields, how position, counts and value list follow the moves, and which error a misuse raises.
 * OpenCSV already stands on the first record, so a reader takes the fields first and then calls
 * MoveNext until EOFCSV. The table covers the parsing rules; the single tests cover state kept
 * between calls, such as the field count, the apostrophe setting and the file lock. Errors are
 * compared through expectError.
 */
#include "ServicesTestFiles.h"

#include "platform/base/LdxError.h"
#include "services/clsCSVFile.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using ldxtest::TestFiles;

// The two members are not derived from each other: padding shows in fields but not in valueList.
// In a file already three columns wide, the line "d" gives the fields "d", "", "" and the list
// 'd'.
struct Record {
    QStringList fields; // as Fields(-1) returns them (padded to FieldsCount)
    QString valueList;
};

struct ReadCase {
    const char* name;
    QByteArray bytes;
    std::vector<Record> records;
};

// Lets a failed case be printed by its name instead of as a dump of the object's bytes.
std::ostream& operator<<(std::ostream& os, const ReadCase& c) { return os << c.name; }

class CsvRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(CsvRead, RecordsFieldsAndValueLists)
{
    const ReadCase& c = GetParam();
    TestFiles files;
    clsCSVFile csv;
    csv.OpenCSV(files.write(QStringLiteral("t.csv"), c.bytes), clsCSVFile::LockShared);
    // Positions count from 1, so record r of the vector is at position r + 1. MoveNext comes last,
    // as the first record is loaded by the opening; a case without records skips the loop and must
    // be at the end at once.
    for (size_t r = 0; r < c.records.size(); ++r) {
        SCOPED_TRACE(r);
        ASSERT_FALSE(csv.EOFCSV());
        EXPECT_EQ(csv.AbsolutePosition(), int(r + 1));
        EXPECT_EQ(csv.Fields(-1).toStringList(), c.records[r].fields);
        EXPECT_EQ(csv.FieldsCount(), c.records[r].fields.size());
        for (int i = 0; i < c.records[r].fields.size(); ++i)
            EXPECT_EQ(csv.Field(int16_t(i)), c.records[r].fields[i]);
        EXPECT_EQ(csv.FieldsValueList(), c.records[r].valueList);
        csv.MoveNext();
    }
    // Past the last record the position is -1, while RecordCount still gives the full number.
    EXPECT_TRUE(csv.EOFCSV());
    EXPECT_EQ(csv.AbsolutePosition(), -1);
    EXPECT_EQ(csv.RecordCount(), int(c.records.size()));
}

const QString Uml = QString::fromUtf8("M\xC3\xBCller");
const QString Euro = QString::fromUtf8("\xE2\x82\xAC");

// A comma at the end opens no further field, but leading commas do. A comma between quotes never
// separates, even if the quotes stand inside the field and are kept, as in ab"c,d"e. Enclosing
// quotes go and doubled ones become one. An empty line is a record with an empty value list. CR LF
// is one line end but LF CR is two, so "a\n\r" has a second, empty record. The byte FC of
// "windows_1252" is not valid UTF-8 and is read as ü; the "utf8" row gives the same text from
// other bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, CsvRead,
    ::testing::Values(
        ReadCase{"trailing_comma_opens_no_field", "a,b,\n", {{{"a", "b"}, "'a','b'"}}},
        ReadCase{"leading_empty_fields", ",,x", {{{"", "", "x"}, "'','','x'"}}},
        ReadCase{"quoted_comma", "\"x,y\",z\n", {{{"x,y", "z"}, "'x,y','z'"}}},
        ReadCase{"doubled_quotes", "\"He said \"\"hi\"\"\"", {{{"He said \"hi\""}, "'He said \"hi\"'"}}},
        ReadCase{"single_quote_char", "\"\n", {{{"\""}, "'\"'"}}},
        ReadCase{"two_quotes_empty", "\"\",a", {{{"", "a"}, "'','a'"}}},
        ReadCase{"inner_quotes_kept", "ab\"c,d\"e,f", {{{"ab\"c,d\"e", "f"}, "'ab\"c,d\"e','f'"}}},
        ReadCase{"blanks_kept", " a , b ", {{{" a ", " b "}, "' a ',' b '"}}},
        ReadCase{"apostrophes_doubled_in_the_value_list", "O'Neil", {{{"O'Neil"}, "'O''Neil'"}}},
        ReadCase{"fields_count_only_grows", "a,b,c\nd\ne,f\n",
                 {{{"a", "b", "c"}, "'a','b','c'"}, {{"d", "", ""}, "'d'"}, {{"e", "f", ""}, "'e','f'"}}},
        ReadCase{"crlf_without_final_break", "a\r\nb", {{{"a"}, "'a'"}, {{"b"}, "'b'"}}},
        ReadCase{"lf_with_final_break", "a\nb\n", {{{"a"}, "'a'"}, {{"b"}, "'b'"}}},
        ReadCase{"empty_line_is_a_record", "a,b\n\nc\n",
                 {{{"a", "b"}, "'a','b'"}, {{"", ""}, ""}, {{"c", ""}, "'c'"}}},
        ReadCase{"cr_only_line_ends", "a,b\rc\rd", {{{"a", "b"}, "'a','b'"}, {{"c", ""}, "'c'"}, {{"d", ""}, "'d'"}}},
        ReadCase{"mixed_line_ends", "a\r\nb\rc\nd\r", {{{"a"}, "'a'"}, {{"b"}, "'b'"}, {{"c"}, "'c'"}, {{"d"}, "'d'"}}},
        ReadCase{"utf8_mark_before_a_quoted_field", "\xEF\xBB\xBF\"x,y\",z\n", {{{"x,y", "z"}, "'x,y','z'"}}},
        ReadCase{"utf8_mark_only", "\xEF\xBB\xBF", {}},
        ReadCase{"lone_cr_after_last_lf", "a\n\r", {{{"a"}, "'a'"}, {{""}, ""}}},
        ReadCase{"one_char_after_last_lf", "a\nb", {{{"a"}, "'a'"}, {{"b"}, "'b'"}}},
        ReadCase{"windows_1252", "M\xFCller,\x80\n", {{{Uml, Euro}, "'" + Uml + "','" + Euro + "'"}}},
        ReadCase{"utf8", "M\xC3\xBCller,\xE2\x82\xAC\n", {{{Uml, Euro}, "'" + Uml + "','" + Euro + "'"}}},
        ReadCase{"quoted_utf8_with_comma", "\"\xC3\xBC,\xC3\xBC\",x", {{{QString::fromUtf8("\xC3\xBC,\xC3\xBC"), "x"},
                                                                          QString::fromUtf8("'\xC3\xBC,\xC3\xBC','x'")}}}),
    [](const ::testing::TestParamInfo<ReadCase>& i) { return std::string(i.param.name); });

// Compares only the start of the description, so callers can leave out a variable end. A missing
// error is a failure that lets the test go on; an exception of another type is not caught here and
// reaches the test framework.
template <typename F>
void expectError(F&& f, int32_t number, const QString& source, const QString& textStart)
{
    try {
        f();
        ADD_FAILURE() << "no error raised, expected " << source.toStdString();
    } catch (const LdxError& e) {
        EXPECT_EQ(e.number(), number) << source.toStdString();
        EXPECT_EQ(e.source(), source);
        EXPECT_TRUE(e.description().startsWith(textStart)) << e.description().toStdString();
    }
}

TEST(CsvFile, EmptyFile)
{
    TestFiles files;
    clsCSVFile csv;
    csv.OpenCSV(files.write(QStringLiteral("e.csv"), {}), clsCSVFile::LockShared);
    EXPECT_TRUE(csv.EOFCSV());
    EXPECT_EQ(csv.AbsolutePosition(), -1);
    EXPECT_EQ(csv.FieldsCount(), 0);
    EXPECT_EQ(csv.FieldsUpperBound(), -1);
    EXPECT_EQ(csv.RecordCount(), 0);
    // Asking for all fields is allowed without a record and gives an empty list; asking for column
    // 0 raises an error.
    EXPECT_TRUE(csv.Fields(-1).toStringList().isEmpty());
    expectError([&] { csv.Fields(0); }, clsCSVFile::ErrInvalidColumn, "clsCSVFile.Fields", "Invalid column reference.");
    expectError([&] { csv.MoveNext(); }, clsCSVFile::ErrPastEOF, "clsCSVFile.MoveNext", "Attempted to move past EOF.");
}

TEST(CsvFile, EndMoveFirstAndReopen)
{
    TestFiles files;
    // The records have 2, 3 and 1 fields, so the count grows at the second and must not shrink at
    // the third.
    const QString path = files.write(QStringLiteral("m.csv"), "a,1\nb,2,x\nc\n");
    clsCSVFile csv;
    csv.OpenCSV(path, clsCSVFile::LockShared);
    csv.MoveNext();
    csv.MoveNext();
    // The third call leaves the last record and is still allowed; the next one, from the end,
    // raises ErrPastEOF.
    csv.MoveNext();
    EXPECT_TRUE(csv.EOFCSV());
    EXPECT_EQ(csv.AbsolutePosition(), -1);
    // The last record's values stay readable at the end.
    EXPECT_EQ(csv.Field(0), "c");
    EXPECT_EQ(csv.FieldsValueList(), "'c'");
    expectError([&] { csv.MoveNext(); }, clsCSVFile::ErrPastEOF, "clsCSVFile.MoveNext", "Attempted to move past EOF.");

    csv.MoveFirst();
    EXPECT_FALSE(csv.EOFCSV());
    EXPECT_EQ(csv.AbsolutePosition(), 1);
    // The first record now comes back padded to three fields, although it had two when it was
    // first read.
    EXPECT_EQ(csv.Fields(-1).toStringList(), (QStringList{"a", "1", ""}));
    EXPECT_EQ(csv.FieldsCount(), 3); // grown by record 2 and kept

    // Closing is required before the reader can open again. The file is replaced under the same
    // path, so a field count or record count carried over from the old one would show: 3 instead
    // of 1, and 3 instead of 2.
    csv.CloseCSV();
    QFile::remove(path);
    files.write(QStringLiteral("m.csv"), "z\ny\n");
    csv.OpenCSV(path, clsCSVFile::LockShared);
    EXPECT_EQ(csv.AbsolutePosition(), 1);
    EXPECT_EQ(csv.FieldsCount(), 1);
    EXPECT_EQ(csv.RecordCount(), 2);
}

TEST(CsvFile, RecordCountMidFileLeavesPosition)
{
    TestFiles files;
    clsCSVFile csv;
    csv.OpenCSV(files.write(QStringLiteral("r.csv"), "1\n2\n3\n4"), clsCSVFile::LockShared);
    csv.MoveNext();
    // Counting has to look at the rest of the file, yet the current record and the read position
    // stay: the next MoveNext gives "3", not the end.
    EXPECT_EQ(csv.RecordCount(), 4);
    EXPECT_EQ(csv.Field(0), "2");
    EXPECT_EQ(csv.AbsolutePosition(), 2);
    csv.MoveNext();
    EXPECT_EQ(csv.Field(0), "3");
    EXPECT_EQ(csv.RecordCount(), 4);
}

TEST(CsvFile, LongLinesAcrossBlocks)
{
    // Lines longer than the read block, mixed with short ones.
    QByteArray big(200000, 'x');
    // The middle line has 200000 + 1 + 200000 = 400001 characters before its CRLF, so it has to be
    // put together from several blocks.
    QByteArray bytes = "short\n" + big + "," + big + "\r\nend";
    TestFiles files;
    clsCSVFile csv;
    csv.OpenCSV(files.write(QStringLiteral("l.csv"), bytes), clsCSVFile::LockShared);
    EXPECT_EQ(csv.Field(0), "short");
    csv.MoveNext();
    EXPECT_EQ(csv.FieldsCount(), 2);
    EXPECT_EQ(csv.Field(0).size(), 200000);
    EXPECT_EQ(csv.Field(1), QString(big));
    csv.MoveNext();
    EXPECT_EQ(csv.Field(0), "end");
    // The last line has one field; the second is padding, since the line before raised the count
    // to 2.
    EXPECT_EQ(csv.Field(1), "");
    csv.MoveNext();
    EXPECT_TRUE(csv.EOFCSV());
    EXPECT_EQ(csv.RecordCount(), 3);
}

// A CRLF split by the read block is one line end, a CR there one as well.
TEST(CsvFile, LineEndsAcrossTheReadBlock)
{
    for (const QByteArray end : {QByteArray("\r\n"), QByteArray("\r")}) {
        // With 65535 bytes of text, the CR is byte 65536, the last of a 64 KiB block, and an LF is
        // the first byte of the next. A reader that ended the line at the CR without looking
        // further would take the LF as an empty record and count 3 instead of 2.
        const QByteArray first(64 * 1024 - 1, 'x');
        TestFiles files;
        clsCSVFile csv;
        csv.OpenCSV(files.write(QStringLiteral("b.csv"), first + end + "second"), clsCSVFile::LockShared);
        EXPECT_EQ(csv.Field(0).size(), first.size());
        csv.MoveNext();
        EXPECT_EQ(csv.Field(0), "second");
        csv.MoveNext();
        EXPECT_TRUE(csv.EOFCSV());
        EXPECT_EQ(csv.RecordCount(), 2);
    }
}

TEST(CsvFile, DoubleApostrophes)
{
    TestFiles files;
    const QString path = files.write(QStringLiteral("d.csv"), "O'Neil\nit's,a''b\n");
    clsCSVFile csv;
    EXPECT_FALSE(csv.DoubleApostrophes());
    // Set before the opening, because the first record is read there and has to come out doubled.
    csv.setDoubleApostrophes(true);
    csv.OpenCSV(path, clsCSVFile::LockShared);
    EXPECT_EQ(csv.Field(0), "O''Neil");
    EXPECT_EQ(csv.FieldsValueList(), "'O''Neil'");
    // Setting the same value again must not convert again, or the field would become O''''Neil.
    csv.setDoubleApostrophes(true); // no change
    EXPECT_EQ(csv.Field(0), "O''Neil");

    // Switching converts the current record at once but keeps its value list.
    csv.setDoubleApostrophes(false);
    EXPECT_EQ(csv.Field(0), "O'Neil");
    EXPECT_EQ(csv.FieldsValueList(), "'O''Neil'");
    csv.MoveNext();
    // With the setting off, the fields are as in the file: a''b keeps its two apostrophes.
    EXPECT_EQ(csv.Fields(-1).toStringList(), (QStringList{"it's", "a''b"}));
    // The value list is always one SQL can take: its apostrophes doubled either way.
    EXPECT_EQ(csv.FieldsValueList(), "'it''s','a''''b'");
    // Switching on doubles every apostrophe of the current record, so the two in a''b become four.
    // The value list was already doubled and stays the same.
    csv.setDoubleApostrophes(true);
    EXPECT_EQ(csv.Fields(-1).toStringList(), (QStringList{"it''s", "a''''b"}));
    EXPECT_EQ(csv.FieldsValueList(), "'it''s','a''''b'");
    csv.MoveFirst();
    EXPECT_EQ(csv.FieldsValueList(), "'O''Neil'");
}

TEST(CsvFile, ErrorsOfAClosedReader)
{
    clsCSVFile csv;
    const QString closed = QStringLiteral("Operation is not allowed when the object is closed.");
    // Pairs a call with the source its error must name. The lambdas hold csv by reference, which
    // works because csv is declared before the list and outlives it.
    struct Member {
        const char* source;
        std::function<void()> call;
    };
    // The source is not the method name in two rows: FieldsCount reports as clsCSVFile.Fields and
    // EOFCSV as clsCSVFile.EOF.
    const std::vector<Member> members = {
        {"clsCSVFile.AbsolutePosition", [&] { csv.AbsolutePosition(); }},
        {"clsCSVFile.Fields", [&] { csv.Fields(0); }},
        {"clsCSVFile.Fields", [&] { csv.Fields(-1); }},
        {"clsCSVFile.Fields", [&] { csv.FieldsCount(); }},
        {"clsCSVFile.FieldsValueList", [&] { csv.FieldsValueList(); }},
        {"clsCSVFile.CloseCSV", [&] { csv.CloseCSV(); }},
        {"clsCSVFile.RecordCount", [&] { csv.RecordCount(); }},
        {"clsCSVFile.EOF", [&] { csv.EOFCSV(); }},
    };
    for (const auto& m : members)
        expectError(m.call, clsCSVFile::ErrObjectClosed, m.source, closed);
    // The two moves differ from the other members: on a closed reader they raise ErrBadFile
    // instead of ErrObjectClosed.
    expectError([&] { csv.MoveNext(); }, clsCSVFile::ErrBadFile, "clsCSVFile.MoveNext", "Bad file");
    expectError([&] { csv.MoveFirst(); }, clsCSVFile::ErrBadFile, "clsCSVFile.MoveFirst", "Bad file");
    EXPECT_EQ(csv.FieldsUpperBound(), -1); // no open check
}

TEST(CsvFile, OpenErrorsAndColumnReferences)
{
    TestFiles files;
    const QString path = files.write(QStringLiteral("o.csv"), "a,b\n");
    clsCSVFile csv;
    expectError([&] { csv.OpenCSV(files.path("missing.csv"), 1); }, clsCSVFile::ErrUnableToOpen,
                "clsCSVFile.OpenCSV", "Unable to open CSV file:\r\n");
    // The file exists this time, so it is the lock value 2 that is refused, with the same error
    // number as a missing file.
    expectError([&] { csv.OpenCSV(path, 2); }, clsCSVFile::ErrUnableToOpen, "clsCSVFile.OpenCSV",
                "Unable to open CSV file:\r\n");
    // UTF-16 and UTF-32 text is refused, by its byte-order mark.
    for (const QByteArray text : {QByteArray("\xFF\xFE" "a\x00" ",\x00" "b\x00", 8), QByteArray("\xFE\xFF\x00" "a", 4),
                                  QByteArray("\x00\x00\xFE\xFF\x00\x00\x00" "a", 8)})
        expectError([&] { csv.OpenCSV(files.write(QStringLiteral("u.csv"), text), clsCSVFile::LockShared); },
                    clsCSVFile::ErrUnableToOpen, "clsCSVFile.OpenCSV", "Unable to open CSV file:\r\nThe file is UTF-16 or UTF-32 text");
    // The failed opens left it closed.
    csv.OpenCSV(path, clsCSVFile::LockShared);
    // An open reader has to be closed before the next OpenCSV, even for the same path.
    expectError([&] { csv.OpenCSV(path, 1); }, clsCSVFile::ErrObjectOpen, "clsCSVFile.OpenCSV",
                "Operation is not allowed when the object is open.");
    // The record has the columns 0 and 1, and -1 stands for all of them, so -2 and 2 are the
    // nearest values outside the range.
    for (int16_t bad : {int16_t(-2), int16_t(2), int16_t(100)})
        expectError([&] { csv.Fields(bad); }, clsCSVFile::ErrInvalidColumn, "clsCSVFile.Fields",
                    "Invalid column reference.");
    EXPECT_EQ(csv.Fields(1).toString(), "b");
    EXPECT_EQ(csv.FieldsUpperBound(), 1);
}

TEST(CsvFile, LockModes)
{
    TestFiles files;
    const QString path = files.write(QStringLiteral("k.csv"), "a\n");
    {
        clsCSVFile first, second;
        first.OpenCSV(path, clsCSVFile::LockShared);
        second.OpenCSV(path, clsCSVFile::LockShared); // shared readers coexist
        // Declared inside the block with the shared readers, which still hold the file when the
        // exclusive open is tried.
        clsCSVFile exclusive;
        expectError([&] { exclusive.OpenCSV(path, clsCSVFile::LockExclusive); }, clsCSVFile::ErrUnableToOpen,
                    "clsCSVFile.OpenCSV", "Unable to open CSV file:");
    } // destroying open readers closes their files
    // This exclusive open succeeds only if the destructors above have released the shared locks;
    // none of those readers was closed by a call.
    clsCSVFile exclusive, other;
    exclusive.OpenCSV(path, clsCSVFile::LockExclusive);
    expectError([&] { other.OpenCSV(path, clsCSVFile::LockShared); }, clsCSVFile::ErrUnableToOpen,
                "clsCSVFile.OpenCSV", "Unable to open CSV file:");
    // Closing gives up the lock, and the reader whose open was refused before can then be used for
    // a new try.
    exclusive.CloseCSV();
    other.OpenCSV(path, clsCSVFile::LockShared);
    EXPECT_EQ(other.Field(0), "a");
}

} // namespace
