// The recordset filter and sort grammar on any text (first line the filter,
// the rest the sort): accepted or refused with the recordset's argument
// error; a filter never shows more rows than there are, clearing it shows
// them all again, and a text quoted by the one quoting routine finds exactly
// the rows that hold it.

#include "FuzzSupport.h"

#include "platform/ado/Recordset.h"
#include "platform/base/SqlText.h"

#include <QDateTime>

using namespace ado;

namespace {

constexpr int32_t ErrWrongArguments = int32_t(0x800A0BB9u);

RecordsetPtr sample(const QString& extraCode)
{
    auto rs = std::make_shared<Recordset>();
    rs->Fields().Append("Code", adVarChar, 200);
    rs->Fields().Append("Qty", adInteger);
    rs->Fields().Append("Price", adNumeric);
    rs->Fields().Append("Day", adDBTimeStamp);
    rs->Open();
    const QList<QList<QVariant>> rows = {
        {QStringLiteral("A1"), 5, QStringLiteral("1.50"), QDateTime(QDate(2024, 1, 10), QTime(9, 0))},
        {QStringLiteral("b2"), 0, QStringLiteral("20"), QDateTime(QDate(2024, 2, 1), QTime(0, 0))},
        {QStringLiteral("O'Neil"), -3, QStringLiteral("0.0001"), QDateTime(QDate(2023, 12, 31), QTime(23, 59))},
        {QStringLiteral("a10"), QVariant(), QVariant(), QVariant()},
        {extraCode.left(200), 7, QStringLiteral("1.5"), QDateTime(QDate(2024, 1, 10), QTime(9, 0))},
    };
    for (const auto& r : rows) {
        rs->AddNew();
        rs->Fields("Code").setValue(r[0]);
        rs->Fields("Qty").setValue(r[1]);
        rs->Fields("Price").setValue(r[2]);
        rs->Fields("Day").setValue(r[3]);
        rs->Update();
    }
    rs->MoveFirst();
    return rs;
}

int visible(Recordset& rs)
{
    int n = 0;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
        ++n;
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QString filter, sort;
    fuzz::splitFirstLine(fuzz::text(data, size), filter, sort);
    auto rs = sample(filter);

    fuzz::refusedOnlyWith({ErrWrongArguments}, [&] {
        rs->setFilter(filter);
        fuzz::check(visible(*rs) <= 5, "a filter showed more rows than there are");
    });
    rs->setFilter(QVariant(int(adFilterNone)));
    fuzz::check(visible(*rs) == 5, "clearing the filter did not show every row");

    fuzz::refusedOnlyWith({ErrWrongArguments}, [&] {
        rs->setSort(sort);
        fuzz::check(visible(*rs) == 5, "a sort changed the rows");
    });

    // The input as a quoted value: the fifth row holds it (cut to the field's
    // size), and text compares without case.
    const QString value = filter.left(200);
    if (!value.isEmpty() && !value.contains(QLatin1Char('\0'))) {
        rs->setFilter(QStringLiteral("Code = ") + sqltext::Quote(value));
        int expected = 0;
        for (const QString& code : {QStringLiteral("A1"), QStringLiteral("b2"), QStringLiteral("O'Neil"),
                                    QStringLiteral("a10"), value})
            expected += code.compare(value, Qt::CaseInsensitive) == 0 ? 1 : 0;
        const int got = visible(*rs);
        fuzz::check(got == expected, "a quoted value did not find the rows that hold it",
                    QStringLiteral("%1 rows, %2 expected: %3").arg(got).arg(expected).arg(value));
    }
    return 0;
}
