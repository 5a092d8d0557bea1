#pragma once

// What the criteria of the enquiry windows share: captions by language key,
// the bound value of a list as text, placing a control by its design place,
// the date range's controls, captions and switch, and the account and
// country lists.

#include <QString>

#include <tuple>

class EnquiryDateRange;
class QCheckBox;
class QObject;
class QWidget;
class TDBDate;
class ZqDropdown;
class ZqLabel;

namespace EnquiryCriteria {

// LGS of the key with the English default, or with ":" appended.
QString Text(const char* key, const char* english);
QString Label(const char* key, const char* english);
// The bound value as text, empty when nothing is chosen.
QString BoundText(const ZqDropdown* dropdown);

// Places a criteria control by its design place in twips.
void Place(QWidget* control, int left, int top, int width, int height);

// The controls of a date range in `parent`, by their names: chkDates, the
// date kind zqddDates (a choice required), c1DateFrom, lblTo (aligned
// right) and c1DateTo, with the From/To coupling (owned by `owner`).
std::tuple<QCheckBox*, ZqDropdown*, TDBDate*, ZqLabel*, TDBDate*, EnquiryDateRange*> NewDateRange(QWidget* parent,
                                                                                                   QObject* owner);
// Places the date range's controls from the left edge, the check box at
// `top` and the kind and dates under it (twips).
void PlaceDateRange(QCheckBox* chkDates, ZqDropdown* zqddDates, TDBDate* c1DateFrom, ZqLabel* lblTo, TDBDate* c1DateTo,
                    int top);
// The captions of the date range ("Date Range On", "to", the weekday names
// of both calendars).
void SetDateRangeCaptions(QCheckBox* chkDates, ZqLabel* lblTo, TDBDate* c1DateFrom, TDBDate* c1DateTo);
// The date type and both dates usable exactly while the box is ticked
// (EnableControl not forced); the box's state.
bool SwitchDateRange(const QCheckBox* chkDates, ZqDropdown* zqddDates, TDBDate* c1DateFrom, TDBDate* c1DateTo);

// The accounts of a cached list ("Customers", "Suppliers": account name and
// account shown "@.@@@@@@", bound to Account) and the countries (home
// first, then by name), nothing chosen.
void SetupAccounts(ZqDropdown* dropdown, const QString& cacheKey);
void SetupCountries(ZqDropdown* zqddCountries);

} // namespace EnquiryCriteria
