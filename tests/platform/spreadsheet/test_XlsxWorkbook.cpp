/*
 * Writes small workbooks with XlsxWorkbook, closes them and reads single XML parts back from the
 * finished archive with the external unzip program. The checks therefore see the stored markup,
 * which is complete only after close. The last test takes the error path, where a write before the
 * first addSheet and a close on an unreachable path both throw LdxError.
 */
#include "platform/base/LdxError.h"
#include "platform/spreadsheet/XlsxWorkbook.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// With -p unzip prints the member to standard output and extracts nothing to disk. If the program
// cannot start, the result is empty and the contains checks fail.
QString unzipMember(const QString& file, const QString& member)
{
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, member});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST(XlsxWorkbook, WritesCellsStylesAndMergesReadBack)
{
    QTemporaryDir dir;
    const QString f = dir.filePath(QStringLiteral("b.xlsx"));
    XlsxWorkbook b(f);
    XlsxStyle st;
    st.numberFormat = QStringLiteral("0.00");
    st.bold = true;
    const int id = b.addStyle(st);
    EXPECT_EQ(id, b.addStyle(st)); // equal styles share an id
    b.addSheet(QStringLiteral("Stock"));
    b.writeText(0, 0, QStringLiteral("Code"));
    b.writeNumber(1, 0, 12.5, id);
    // Rows and columns count from zero, so row 2, columns 0 to 1 is stored as A3:B3.
    b.merge(2, 0, 2, 1, QStringLiteral("Both"));
    b.close();
    const QString sheet = unzipMember(f, QStringLiteral("xl/worksheets/sheet1.xml"));
    EXPECT_TRUE(sheet.contains(QStringLiteral("<mergeCell ref=\"A3:B3\"/>"))) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(QStringLiteral("<v>12.5</v>")));
    EXPECT_TRUE(unzipMember(f, QStringLiteral("xl/workbook.xml")).contains(QStringLiteral("name=\"Stock\"")));
    EXPECT_TRUE(unzipMember(f, QStringLiteral("xl/styles.xml")).contains(QStringLiteral("formatCode=\"0.00\"")));
}

TEST(XlsxWorkbook, RefusedSheetNamesFallBackToTheDefault)
{
    QTemporaryDir dir;
    const QString f = dir.filePath(QStringLiteral("n.xlsx"));
    XlsxWorkbook b(f);
    // A refused or repeated name becomes Sheet plus its place in the book: the slash gives Sheet1,
    // the second Stock gives Sheet3.
    for (const char* name : {"Sales 12/2026", "Stock", "Stock", "", "[Totals]"})
        b.addSheet(QString::fromLatin1(name));
    b.close();
    const QString book = unzipMember(f, QStringLiteral("xl/workbook.xml"));
    for (const char* name : {"Sheet1", "Stock", "Sheet3", "Sheet4", "Sheet5"})
        EXPECT_TRUE(book.contains(QStringLiteral("name=\"%1\"").arg(QLatin1String(name)))) << name << book.toStdString();
}

TEST(XlsxWorkbook, UnwritableFileThrowsAndWritingWithoutSheetThrows)
{
    // The bad folder must not throw here or in addSheet; it is reported at close.
    XlsxWorkbook b(QStringLiteral("/nonexistent-folder/x.xlsx"));
    EXPECT_THROW(b.writeText(0, 0, QStringLiteral("x")), LdxError);
    b.addSheet(QStringLiteral("S"));
    EXPECT_THROW(b.close(), LdxError);
}

} // namespace
