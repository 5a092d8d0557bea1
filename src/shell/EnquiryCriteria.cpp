/*
 * Creates and serves the criteria controls that enquiry windows share, as free functions that keep
 * no state of their own. NewDateRange makes the date controls, and the other date functions take
 * those same pointers to place, caption and switch them. Captions are looked up at each call, so a
 * caption function must run again for a new language to show. The list functions bind a dropdown
 * to a recordset and leave it without a choice.
 */
#include "shell/EnquiryCriteria.h"

#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/TDBDate.h"
#include "controls/widgets/Twips.h"
#include "controls/widgets/ZqLabel.h"
#include "core/modAppPublic.h"
#include "core/modAppPublicHelpers.h"
#include "core/modGetRS.h"
#include "services/clsLanguage.h"
#include "shell/EnquiryDateRange.h"

#include <QCheckBox>

namespace EnquiryCriteria {

QString Text(const char* key, const char* english) { return lgs(QString::fromLatin1(key), QString::fromUtf8(english)); }

QString Label(const char* key, const char* english)
{
    return lgs(QString::fromLatin1(key), QString::fromUtf8(english), tsColon);
}

QString BoundText(const ZqDropdown* dropdown)
{
    // An invalid and a null variant both count as no choice, so a caller needs to test for an
    // empty text only.
    const QVariant v = dropdown->BoundValue();
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

void Place(QWidget* control, int left, int top, int width, int height)
{
    // Horizontal values go through px and vertical ones through toPixelsY, so left and width must
    // not be swapped with top and height.
    control->setGeometry(Twips::px(left), Twips::toPixelsY(top), Twips::px(width), Twips::toPixelsY(height));
}

std::tuple<QCheckBox*, ZqDropdown*, TDBDate*, ZqLabel*, TDBDate*, EnquiryDateRange*> NewDateRange(QWidget* parent,
                                                                                                   QObject* owner)
{
    auto* chkDates = new QCheckBox(parent);
    chkDates->setObjectName(QStringLiteral("chkDates"));
    auto* zqddDates = new ZqDropdown(parent);
    zqddDates->setObjectName(QStringLiteral("zqddDates"));
    zqddDates->setAllowNullSelection(false);
    auto* c1DateFrom = new TDBDate(parent);
    c1DateFrom->setObjectName(QStringLiteral("c1DateFrom"));
    auto* lblTo = new ZqLabel(parent);
    lblTo->setObjectName(QStringLiteral("lblTo"));
    lblTo->setAlignmentH(2);
    auto* c1DateTo = new TDBDate(parent);
    c1DateTo->setObjectName(QStringLiteral("c1DateTo"));
    // The coupling is made last because its constructor connects to both date boxes and at once
    // sets them enabled or disabled from the check box.
    return {chkDates, zqddDates, c1DateFrom, lblTo, c1DateTo, new EnquiryDateRange(c1DateFrom, c1DateTo, chkDates, owner)};
}

void PlaceDateRange(QCheckBox* chkDates, ZqDropdown* zqddDates, TDBDate* c1DateFrom, ZqLabel* lblTo, TDBDate* c1DateTo,
                    int top)
{
    Place(chkDates, 120, top, 4215, 255);
    Place(zqddDates, 120, top + 300, 1755, 375);
    Place(c1DateFrom, 2040, top + 300, 1215, 375);
    // The label is 255 high beside controls of 375, so it starts 60 lower to share their centre
    // line.
    Place(lblTo, 3270, top + 360, 390, 255);
    Place(c1DateTo, 3675, top + 300, 1215, 375);
}

void SetDateRangeCaptions(QCheckBox* chkDates, ZqLabel* lblTo, TDBDate* c1DateFrom, TDBDate* c1DateTo)
{
    chkDates->setText(Text("LitDateRange", "Date Range On"));
    lblTo->setCaption(Text("LitTo", "to"));
    const QString weekdays = modAppPublic::GetWeekdayNames();
    c1DateFrom->setWeekdayNames(weekdays);
    c1DateTo->setWeekdayNames(weekdays);
}

bool SwitchDateRange(const QCheckBox* chkDates, ZqDropdown* zqddDates, TDBDate* c1DateFrom, TDBDate* c1DateTo)
{
    const bool on = chkDates->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{zqddDates, c1DateFrom, c1DateTo})
        modAppPublic::EnableControl(w, on, false);
    c1DateFrom->setEnabled(on);
    c1DateTo->setEnabled(on);
    return on;
}

void SetupAccounts(ZqDropdown* dd, const QString& cacheKey)
{
    dd->setBoundColumn(QStringLiteral("Account"));
    dd->setRowSource(modGetRS::GetRS(cacheKey));
    dd->setColumnList(QStringLiteral("Account_Name;Account"));
    // The captions are joined in the order of the column list above, name first.
    dd->setColumnCaptions(Text("LitAccountNameSubledger", "Account Name") + u';' + Text("LitAccount", "Account"));
    dd->setColFormat(QStringLiteral("Account"), QStringLiteral("@.@@@@@@"));
    // The choice is cleared after the row source is set, so the list starts empty-handed with its
    // rows in place.
    dd->setListIndex(-1);
}

void SetupCountries(ZqDropdown* dd)
{
    dd->setBoundColumn(QStringLiteral("Code"));
    dd->setRowSource(modGetRS::GetRS(QStringLiteral("Countries")));
    dd->setSort(QStringLiteral("Sort, Name"));
    dd->setColumnList(QStringLiteral("Name; Code"));
    dd->setColumnCaptions(Text("LitCountry", "Country") + u';' + Text("LitCountryCode", "Country Code"));
    dd->setListIndex(-1);
}

} // namespace EnquiryCriteria
