// Date entry on any input (the first line the display format, the rest the
// text typed): a text reads as a valid date or as none; a date read shows
// under the same format as a text that reads back to it, and the box given
// the text holds that date.

#include "FuzzSupport.h"

#include "controls/widgets/TDBDate.h"

#include <QDate>
#include <QRegularExpression>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::widgetApplication();
    QString format, text;
    fuzz::splitFirstLine(fuzz::text(data, size), format, text);
    // Formats are the program's own: day, month and year places and separators.
    static const QRegularExpression formats(QStringLiteral("^[dmy/.\\- ]{0,40}$"));
    if (!formats.match(format).hasMatch())
        return 0;
    const QDate d = TDBDate::ParseDate(text, format);
    if (d.isNull())
        return 0;
    fuzz::check(d.isValid(), "an invalid date was read", text);
    const QString shown = TDBDate::FormatDate(d, format);
    fuzz::check(TDBDate::ParseDate(shown, format) == d, "a formatted date does not read back",
                format + QStringLiteral(": ") + text + QStringLiteral(" -> ") + shown);

    static TDBDate* box = nullptr;
    if (!box)
        box = new TDBDate;
    box->setFormat(format);
    box->setText(shown);
    fuzz::check(box->Value().toDate() == d, "the box does not hold the date it was given",
                format + QStringLiteral(": ") + shown);
    return 0;
}
