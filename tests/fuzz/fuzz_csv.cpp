// The comma-separated reader on any bytes: it reads them or refuses with one
// of its own errors; the record count it reports matches the records it
// moves through, and each record's fields agree with its field count.

#include "FuzzSupport.h"

#include "services/clsCSVFile.h"


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = fuzz::inputFile("input.csv", data, size);
    const QByteArray raw = fuzz::bytes(data, size);
    const qsizetype lineEnds = raw.count('\n') + raw.count('\r');

    clsCSVFile csv;
    const std::initializer_list<int32_t> own = {clsCSVFile::ErrObjectOpen, clsCSVFile::ErrObjectClosed,
                                                clsCSVFile::ErrInvalidColumn, clsCSVFile::ErrPastEOF,
                                                clsCSVFile::ErrUnableToOpen, clsCSVFile::ErrBadFile};
    fuzz::refusedOnlyWith(own, [&] {
        csv.OpenCSV(path, clsCSVFile::LockShared);
        int32_t records = 0;
        while (!csv.EOFCSV()) {
            ++records;
            const int32_t count = csv.FieldsCount();
            // An empty line is a record without fields.
            fuzz::check(count >= 0, "a negative field count");
            fuzz::check(csv.Fields(-1).toStringList().size() == count, "field array and count differ");
            for (int16_t i = 0; i < count && i < 64; ++i)
                fuzz::check(csv.Fields(i).toString() == csv.Field(i), "Fields and Field differ");
            bool refused = false;
            try {
                (void)csv.Field(int16_t(count));
            } catch (const LdxError& e) {
                refused = e.number() == clsCSVFile::ErrInvalidColumn;
            }
            fuzz::check(refused, "a field past the count was given");
            fuzz::check(csv.AbsolutePosition() == records, "position is not the record number",
                        QString::number(csv.AbsolutePosition()));
            csv.MoveNext();
        }
        fuzz::check(records <= lineEnds + 1, "more records than lines");
        fuzz::check(csv.RecordCount() == records, "record count differs from the records read",
                    QStringLiteral("%1 / %2").arg(csv.RecordCount()).arg(records));
        csv.CloseCSV();
    });
    return 0;
}
