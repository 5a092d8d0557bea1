#pragma once

// The rules of a product's price rows (one row per sales price band and
// start date), without widgets: which cells may be edited, the row marks,
// the start dates the calendar and a typed date give, the price check and
// the row check before a save. Start dates compare by their day alone; the
// load day (the server's date when the editor opened) stands for today.
//
// Band codes and ordinals are kept apart: a row holds its band's code, the
// ordinal exists only in the band list.

#include "platform/base/Money.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

struct PriceRow {
    QString band;       // the band's code, empty while none is chosen
    QDateTime start;    // invalid while empty
    QVariant price;     // Money, or Null
    bool saved = false; // read from the database (UPDATED_BY set)
};

class clsPriceRows {
public:
    enum Column { BandColumn, BandNameColumn, StartColumn, PriceColumn };
    enum Mark { NoMark = 0, DeleteMark = 1, CurrentMark = 2 };
    enum PriceCheck { PriceValid, PriceInvalid, PriceOutOfRange };
    enum RowProblem { NoProblem, MissingStartDate, DuplicateStart };

    clsPriceRows(const QDateTime& loadTime, const QStringList& bandCodes);

    QDate LoadDay() const { return m_loadTime.date(); }
    QDateTime LoadTime() const { return m_loadTime; }
    const QStringList& Bands() const { return m_bands; }

    // A saved row whose start day lies after the load day.
    bool IsFuture(const PriceRow& row) const;
    // A new row, or a future one: it may be changed and deleted.
    bool IsChangeable(const PriceRow& row) const { return !row.saved || IsFuture(row); }
    // Band and price of a new row; the start date of a new row; the price
    // of a future row. Never the band's name.
    bool IsEditable(const PriceRow& row, Column column) const;
    // The start-date cell of a new row opens the calendar at once only when
    // the band is known (chosen, or the company's only band).
    bool StartHasCalendar(const PriceRow& row) const;

    // The marks of the rows (the last one being the blank row): 1 for a new
    // or future row, 2 for the latest started price of each band (rows come
    // by band, latest start first), 0 else; the blank row gets 1 once it
    // holds an editable value.
    std::vector<int> Marks(const std::vector<PriceRow>& rows) const;
    // The blank row holds a band: a further blank row follows it.
    static bool NeedsFurtherBlankRow(const std::vector<PriceRow>& rows);

    // The band a new row takes before the user chooses: the company's only
    // band, else none.
    QString DefaultBand() const { return m_bands.size() == 1 ? m_bands.first() : QString(); }

    // Given a code: the 1-based place (as text) of the first band whose code
    // matches it without regard to case, or an empty text. Given an empty
    // code: the code of the band at `position`, or an empty text.
    QString PriceBandPosition(const QString& code, int position = 0) const;
    // The band a value entered into a row's band cell stands for: a band's
    // own code as it is, a number as the band at that place, another text
    // as the band of that code in any case; empty when there is none.
    QString EnteredBand(const QString& value) const;

    // The start of a day chosen in the calendar: on the load day the load
    // time's time of day, on any other day 00:00:01.
    QDateTime StartOfDay(const QDate& day) const;
    // A start date typed in the shown format: the same time rule; an
    // invalid result for a text that is no date or a day before the load day.
    QDateTime TypedStart(const QString& text, const QString& format, bool* beforeLoadDay = nullptr) const;

    // The price as typed: empty is accepted (Null); else a number of 0 to
    // 999999.99 after rounding to two decimals.
    static PriceCheck CheckPrice(const QString& text, QVariant& value, QChar decimalSeparator = u'.',
                                 QChar groupSeparator = QChar());

    // The row check before a save: the first row with a band and no start
    // date; else the first new row whose band and start day another row
    // above it has (a saved row of the load day excepted). The row is
    // returned in `row`.
    RowProblem CheckRows(const std::vector<PriceRow>& rows, int& row) const;

    // The start a new row is saved with: a load-day start becomes the
    // server time of the save.
    QDateTime SavedStart(const PriceRow& row, const QDateTime& serverNow) const;

private:
    QDateTime m_loadTime;
    QStringList m_bands;
};
