// The number box's text on any input (the first byte chooses the decimal
// character): read as an amount or as Null; a value read shows under a
// four-decimal pattern as a text that reads back to it, and the box shows
// and gives back a value it is given.

#include "FuzzSupport.h"

#include "controls/widgets/NumberEdit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    fuzz::widgetApplication();
    const QChar dec = (data[0] & 1) ? u',' : u'.';
    const QChar group = dec == u',' ? u'.' : u',';
    const QString text = fuzz::text(data + 1, size - 1);

    const auto v = NumberEdit::parse(text, dec, group);
    if (!v)
        return 0;
    const QString pattern = QStringLiteral("#,##0.0000;-#,##0.0000");
    const QString shown = NumberEdit::format(v, pattern, dec, group);
    const auto back = NumberEdit::parse(shown, dec, group);
    fuzz::check(back && *back == *v, "a formatted value does not read back", text + QStringLiteral(" -> ") + shown);

    static NumberEdit* box = nullptr;
    if (!box)
        box = new NumberEdit;
    box->setDecimalChar(dec);
    box->setGroupChar(group);
    box->setDisplayPattern(pattern);
    box->setMinValue(Money::fromRaw(INT64_MIN + 1));
    box->setMaxValue(Money::fromRaw(INT64_MAX));
    box->setValue(*v);
    fuzz::check(box->value() == v, "the box did not keep its value", text);
    const auto displayed = NumberEdit::parse(box->displayText(), dec, group);
    fuzz::check(displayed == v, "the box shows another value", text + QStringLiteral(" -> ") + box->displayText());
    return 0;
}
