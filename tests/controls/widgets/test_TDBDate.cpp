// The date box: mask and format, Null, range, the calendar and Validate.

#include "controls/widgets/TDBDate.h"

#include "platform/base/LdxError.h"
#include "platform/grid/FlexGrid.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

// One row per format: `empty` is the text expected of an unfilled box, and `shown` is the text of
// `date` in that format, which must also parse back to `date`.
struct MaskCase {
    const char* format;
    const char* empty;
    QDate date;
    const char* shown;
};

// The mask follows the format character by character: letters become underscores and separators
// stay, so yyyy-mm-dd gives ____-__-__.
TEST(TDBDate, EmptyBoxShowsTheMaskOfItsFormat)
{
    const MaskCase cases[] = {
        {"dd/mm/yy", "__/__/__", QDate(2026, 3, 5), "05/03/26"},
        {"dd.mm.yy", "__.__.__", QDate(1999, 12, 31), "31.12.99"},
        {"mm-dd-yy", "__-__-__", QDate(2026, 3, 5), "03-05-26"},
        {"yyyy-mm-dd", "____-__-__", QDate(2026, 3, 5), "2026-03-05"},
    };
    for (const MaskCase& c : cases) {
        SCOPED_TRACE(c.format);
        TDBDate box;
        box.setFormat(QString::fromLatin1(c.format));
        EXPECT_EQ(box.Text(), QString::fromLatin1(c.empty));
        EXPECT_TRUE(box.ValueIsNull());
        EXPECT_FALSE(box.Value().isValid());
        box.setValue(c.date);
        EXPECT_EQ(box.Text(), QString::fromLatin1(c.shown));
        // A value set as a plain QDate is read back as a date-time at midnight, so the comparison
        // needs the QTime(0, 0).
        EXPECT_EQ(box.Value().toDateTime(), QDateTime(c.date, QTime(0, 0)));
        // The round trip needs the format as well as the text: 03-05-26 is 5 March under mm-dd-yy
        // but would be 3 May with the day first.
        EXPECT_EQ(TDBDate::ParseDate(QString::fromLatin1(c.shown), QString::fromLatin1(c.format)), c.date);
    }
}

// Follows one cell through three edits: a typed date, an emptied date, and a text cell beside it.
// The cell's text stays in yyyy-mm-dd whatever format the editor shows.
TEST(TDBDate, GridDateCellsEditWithTheDateBox)
{
    FlexGrid g;
    g.setCols(2);
    g.setRows(2);
    // With two rows and one of them fixed, row 1 is the one left for data.
    g.setFixedRows(1);
    g.setFixedCols(0);
    // The data type on column 1 is what brings up a TDBDate for its cells. Column 0 gets none and
    // serves as the contrast at the end of the test.
    g.setColDataType(1, 7);
    g.setEditable(2);
    g.resize(300, 200);
    g.show();
    g.setTextMatrix(1, 0, QStringLiteral("text"));
    g.setTextMatrix(1, 1, QStringLiteral("2026-03-05"));
    g.setRow(1);
    g.setCol(1);
    g.editCell();
    // The editor is made as a child of the grid when the edit begins, so it has to be looked up
    // after editCell().
    auto* box = g.findChild<TDBDate*>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Value().toDateTime().date(), QDate(2026, 3, 5));
    // Changing the format in mid-edit separates the two texts: editText() gives 15/03/26 as typed,
    // while the finished edit stores 2026-03-15.
    box->setFormat(QStringLiteral("dd/mm/yy"));
    // With the whole text selected, the six digits replace the old date. The separators are not
    // typed, as the box keeps them in place.
    box->edit()->selectAll();
    QTest::keyClicks(box->edit(), QStringLiteral("150326"));
    EXPECT_EQ(g.editText(), QStringLiteral("15/03/26"));
    EXPECT_TRUE(g.finishEditing());
    EXPECT_FALSE(g.isEditing());
    EXPECT_EQ(g.textMatrix(1, 1), QStringLiteral("2026-03-15"));

    // An emptied box empties the cell.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The editor is deleted through a deferred delete event, which is delivered by hand here
    // because no event loop is running. Without that, the next findChild could return the editor
    // of the finished edit.
    ASSERT_EQ(g.findChild<TDBDate*>(), nullptr) << "the editor goes with the edit";
    g.editCell();
    box = g.findChild<TDBDate*>();
    ASSERT_NE(box, nullptr);
    // An invalid QVariant stands for Null and clears the box, and the cell then takes an empty
    // string, not an empty mask.
    box->setValue(QVariant());
    EXPECT_TRUE(g.finishEditing());
    EXPECT_EQ(g.textMatrix(1, 1), QString());

    // Other cells keep the line edit.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    g.setCol(0);
    g.editCell();
    EXPECT_TRUE(g.isEditing());
    EXPECT_EQ(g.findChild<TDBDate*>(), nullptr);
    EXPECT_EQ(g.editText(), QStringLiteral("text"));
    EXPECT_TRUE(g.finishEditing());
}

// A format must hold day, month and year in usable form, or setFormat throws error 380 and leaves
// the current format alone.
TEST(TDBDate, RefusesAFormatWithoutDayMonthAndYear)
{
    TDBDate box;
    // The rows fail in different ways: no year, a year of one letter, no separators, the day twice
    // with no month, and a time pattern whose mm alone could pass for a month.
    for (const char* bad : {"dd/mm", "dd/mm/y", "ddmmyy", "dd/dd/yy", "hh:mm:ss"}) {
        SCOPED_TRACE(bad);
        try {
            box.setFormat(QString::fromLatin1(bad));
            // Reached when setFormat did not throw. ADD_FAILURE records the failure and lets the
            // remaining formats still be tried.
            ADD_FAILURE() << "accepted";
        } catch (const LdxError& e) {
            EXPECT_EQ(e.number(), 380);
        }
    }
    // No call in this test succeeded, so dd/mm/yy is the format a new box starts with.
    EXPECT_EQ(box.Format(), QStringLiteral("dd/mm/yy")); // the last good one stays
}

TEST(TDBDate, TypedDigitsMakeTheValueAndRaiseChange)
{
    TDBDate box;
    box.setFormat(QStringLiteral("dd/mm/yy"));
    // The spy is attached after setFormat, so it counts what the typing raises and nothing from
    // the setup.
    QSignalSpy change(&box, &TDBDate::Change);
    QTest::keyClicks(box.edit(), QStringLiteral("1503"));
    EXPECT_EQ(box.Text(), QStringLiteral("15/03/__"));
    EXPECT_TRUE(box.ValueIsNull()); // incomplete: no date yet
    EXPECT_FALSE(box.IsValidEntry());
    QTest::keyClicks(box.edit(), QStringLiteral("26"));
    EXPECT_EQ(box.Value().toDateTime(), QDateTime(QDate(2026, 3, 15), QTime(0, 0)));
    EXPECT_TRUE(box.IsValidEntry());
    // Six digits raise six changes: passing over a separator raises none of its own.
    EXPECT_EQ(change.count(), 6);

    // No such day: the last date held stays.
    box.edit()->selectAll();
    // 31 February fills the mask but is no calendar date. The text and Value() now disagree, so
    // code that reads Value() must ask IsValidEntry() to know whether it belongs to the text on
    // show.
    QTest::keyClicks(box.edit(), QStringLiteral("310226"));
    EXPECT_FALSE(box.IsValidEntry());
    EXPECT_EQ(box.Value().toDateTime().date(), QDate(2026, 3, 15));
}

// The box shows a date but holds a date-time. The time survives as long as the text still names
// the same day, and it is dropped as soon as the day changes.
TEST(TDBDate, NullEmptiesTheBoxAndAProgramValueKeepsItsTime)
{
    TDBDate box;
    box.setFormat(QStringLiteral("dd/mm/yy"));
    const QDateTime stamped(QDate(2026, 1, 2), QTime(14, 30));
    box.setValue(stamped);
    EXPECT_EQ(box.Value().toDateTime(), stamped);
    box.setText(QStringLiteral("02/01/26")); // same date retyped: the time stays
    EXPECT_EQ(box.Value().toDateTime(), stamped);
    // Another day is a new value, so it starts at midnight and does not inherit 14:30.
    box.setText(QStringLiteral("03/01/26"));
    EXPECT_EQ(box.Value().toDateTime(), QDateTime(QDate(2026, 1, 3), QTime(0, 0)));

    // Three kinds of empty all mean Null: a variant without a type, one holding a null string and
    // one holding a null date-time.
    for (const QVariant& empty : {QVariant(), QVariant(QString()), QVariant(QMetaType::fromType<QDateTime>())}) {
        // The box is filled again in each round, otherwise the second and third kinds would be set
        // on a box that is empty already.
        box.setValue(stamped);
        box.setValue(empty);
        EXPECT_TRUE(box.ValueIsNull());
        EXPECT_EQ(box.Text(), QStringLiteral("__/__/__"));
    }
    box.setValue(stamped);
    box.setText(QString());
    EXPECT_TRUE(box.ValueIsNull());
}

// The expected years are worked out from today's date, so the test holds in whatever year it runs.
// In 2026 the text 01/01/36 must give 2036, and 01/01/66 must give 2066.
TEST(TDBDate, TwoDigitYearsAreReadWithinFiftyYearsOfToday)
{
    const int year = QDate::currentDate().year();
    const int yy = (year + 10) % 100;
    // The year is padded to two digits with a zero, since a remainder of 5 has to be written 05 to
    // fit the mask.
    const QString text = QStringLiteral("01/01/%1").arg(yy, 2, 10, QLatin1Char('0'));
    EXPECT_EQ(TDBDate::ParseDate(text, QStringLiteral("dd/mm/yy")).year(), year + 10);
    // Sixty years back is outside the window, so the same two digits are read a century later:
    // 1966 gives 66, which becomes 2066, forty years ahead.
    const int old = (year - 60) % 100;
    const QString oldText = QStringLiteral("01/01/%1").arg(old, 2, 10, QLatin1Char('0'));
    EXPECT_EQ(TDBDate::ParseDate(oldText, QStringLiteral("dd/mm/yy")).year(), year + 40);
}

TEST(TDBDate, RangeBoundsEntryAndCalendar)
{
    TDBDate box;
    box.setFormat(QStringLiteral("dd/mm/yy"));
    // The bounds are accepted as a QDate or as a QDateTime, and both reach the calendar, so a date
    // out of range cannot be picked there either.
    box.setMinDate(QDate(2026, 1, 1));
    box.setMaxDate(QDateTime(QDate(2026, 12, 31), QTime(0, 0)));
    EXPECT_EQ(box.calendar()->minimumDate(), QDate(2026, 1, 1));
    EXPECT_EQ(box.calendar()->maximumDate(), QDate(2026, 12, 31));

    box.setText(QStringLiteral("31/12/26")); // the bounds are inclusive
    EXPECT_TRUE(box.IsValidEntry());
    EXPECT_EQ(box.Value().toDateTime().date(), QDate(2026, 12, 31));
    // One day past the upper bound is a complete, real date, yet it is refused as an entry and the
    // value stays at 31 December.
    box.setText(QStringLiteral("01/01/27"));
    EXPECT_FALSE(box.IsValidEntry());
    EXPECT_EQ(box.Value().toDateTime().date(), QDate(2026, 12, 31));

    // A value set by the program outside the range is shown as it is.
    box.setValue(QDate(2025, 6, 1));
    EXPECT_EQ(box.Text(), QStringLiteral("01/06/25"));
    // A Null bound removes the limit on that side. 1 June 2025 then passes, because it is still
    // before the upper bound of 31 December 2026.
    box.setMinDate(QVariant());
    EXPECT_TRUE(box.IsValidEntry());
}

// Both signals hand the handler a bool by reference, and what it holds on return decides whether
// the box goes on. The flags are captured by reference so that the test can change the answer
// between calls.
TEST(TDBDate, CalendarOpensAndTakesTheChosenDateUnlessCancelled)
{
    TDBDate box;
    box.setFormat(QStringLiteral("dd/mm/yy"));
    box.setValue(QDate(2026, 5, 10));
    bool refuseOpen = true;
    int opened = 0;
    QObject::connect(&box, &TDBDate::DropDownOpen, [&](bool& cancel) {
        ++opened;
        cancel = refuseOpen;
    });
    box.DropDown();
    // The handler is asked before anything opens, so a refused opening is counted too.
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(box.IsDroppedDown());

    refuseOpen = false;
    box.DropDown();
    EXPECT_TRUE(box.IsDroppedDown());
    EXPECT_EQ(box.calendar()->selectedDate(), QDate(2026, 5, 10));

    bool refuseDate = true;
    std::vector<QDate> chosen;
    QObject::connect(&box, &TDBDate::CalendarDateChosen, [&](const QDate& d, bool& cancel) {
        chosen.push_back(d);
        cancel = refuseDate;
    });
    // Emitting the calendar's own signal takes the place of a mouse click on a day.
    emit box.calendar()->clicked(QDate(2026, 5, 20));
    // A refused date leaves the calendar open for another choice and the value untouched.
    EXPECT_TRUE(box.IsDroppedDown());
    EXPECT_EQ(box.Value().toDateTime().date(), QDate(2026, 5, 10));
    refuseDate = false;
    // Created after the refused choice, so the single change counted below belongs to the accepted
    // date.
    QSignalSpy change(&box, &TDBDate::Change);
    emit box.calendar()->clicked(QDate(2026, 5, 21));
    EXPECT_FALSE(box.IsDroppedDown());
    EXPECT_EQ(box.Value().toDateTime().date(), QDate(2026, 5, 21));
    EXPECT_EQ(box.Text(), QStringLiteral("21/05/26"));
    EXPECT_EQ(change.count(), 1);
    EXPECT_EQ(chosen, (std::vector<QDate>{QDate(2026, 5, 20), QDate(2026, 5, 21)}));

    // F4 opens it too; a read-only box never opens.
    QTest::keyClick(box.edit(), Qt::Key_F4);
    EXPECT_TRUE(box.IsDroppedDown());
    box.CloseUp();
    box.setReadOnly(true);
    box.DropDown();
    EXPECT_FALSE(box.IsDroppedDown());
    // The three are the refused opening, the accepted one and F4. The read-only box did not even
    // ask its handler.
    EXPECT_EQ(opened, 3);
}

// The non-empty captions of a box's weekday labels, in their order.
QStringList weekdayCaptions(const TDBDate& box)
{
    QStringList shown;
    // The search returns the labels below the box whether or not they have a text, so empty ones
    // are skipped to let the lists be compared whole.
    for (QLabel* l : box.findChildren<QLabel*>())
        if (!l->text().isEmpty())
            shown << l->text();
    return shown;
}

TEST(TDBDate, WeekdayNamesCaptionTheCalendarColumns)
{
    TDBDate box;
    // The names are given from Sunday on, while the columns start at the calendar's first day.
    // With Monday first, So moves from the front of the list to the end.
    box.calendar()->setFirstDayOfWeek(Qt::Monday);
    box.setWeekdayNames(QStringLiteral("So,Mo,Di,Mi,Do,Fr,Sa"));
    // The box's own labels take the place of the calendar's built-in header, which is switched off
    // so that the days are not captioned twice.
    EXPECT_EQ(box.calendar()->horizontalHeaderFormat(), QCalendarWidget::NoHorizontalHeader);
    EXPECT_EQ(weekdayCaptions(box), QStringList({"Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"}));
    box.setWeekdayNames(QString());
    EXPECT_EQ(box.calendar()->horizontalHeaderFormat(), QCalendarWidget::ShortDayNames);

    // Names given before the calendar is first needed caption it too.
    TDBDate early;
    early.setWeekdayNames(QStringLiteral("So,Mo,Di,Mi,Do,Fr,Sa"));
    EXPECT_EQ(early.calendar()->horizontalHeaderFormat(), QCalendarWidget::NoHorizontalHeader);
    QStringList captions = weekdayCaptions(early);
    // No first day is set on this calendar, so the column order follows the locale. Sorting makes
    // the check independent of it.
    captions.sort();
    EXPECT_EQ(captions, QStringList({"Di", "Do", "Fr", "Mi", "Mo", "Sa", "So"}));
}

// A window with the box, a button that validates and one that does not.
struct FocusWindow {
    // Leaves the window active with the focus in the box, so a test can start typing at once. The
    // connected handler notes the state in which Validate arrives and lets the entry go when
    // `overrule` is set.
    FocusWindow()
    {
        auto* layout = new QVBoxLayout(&window);
        box = new TDBDate(&window);
        box->setFormat(QStringLiteral("dd/mm/yy"));
        ok = new QPushButton(QStringLiteral("OK"), &window);
        cancel = new QPushButton(QStringLiteral("Cancel"), &window);
        // The box has to find this dynamic property on the widget that receives the focus; the OK
        // button, which lacks it, does cause validation.
        cancel->setProperty("CausesValidation", false);
        for (QWidget* w : std::initializer_list<QWidget*>{box, ok, cancel}) {
            w->setFocusPolicy(Qt::StrongFocus);
            layout->addWidget(w);
        }
        QObject::connect(box, &TDBDate::Validate, [this](bool& c) {
            ++validations;
            cameInInvalid.push_back(c);
            if (overrule)
                c = false;
        });
        window.show();
        window.activateWindow();
        // Focus changes take effect in an active window, so the rest of the setup depends on this
        // wait.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        box->setFocus();
        QApplication::processEvents();
    }
    QWidget window;
    // The three widgets are children of `window` and are deleted with it.
    TDBDate* box;
    QPushButton* ok;
    QPushButton* cancel;
    int validations = 0;
    std::vector<bool> cameInInvalid;
    bool overrule = false;
};

TEST(TDBDate, LeavingValidatesUnlessTheNewFocusSkipsValidation)
{
    FocusWindow f;
    ASSERT_TRUE(f.box->edit()->hasFocus());
    // Four digits leave 31/02/__, an incomplete entry, which counts as invalid when the focus
    // leaves.
    QTest::keyClicks(f.box->edit(), QStringLiteral("3102"));
    f.cancel->setFocus(); // CausesValidation false: nothing asked
    QApplication::processEvents();
    EXPECT_EQ(f.validations, 0);
    EXPECT_TRUE(f.cancel->hasFocus());

    // The unfinished entry is still in the box, as leaving for Cancel neither checked nor restored
    // it.
    f.box->setFocus();
    QApplication::processEvents();
    f.ok->setFocus(); // an invalid entry comes in cancelled and keeps the focus
    QApplication::processEvents();
    EXPECT_EQ(f.validations, 1);
    EXPECT_EQ(f.cameInInvalid, std::vector<bool>{true});
    EXPECT_TRUE(f.box->edit()->hasFocus());

    f.overrule = true; // the handler lets it go: the last date held comes back
    f.ok->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(f.validations, 2);
    EXPECT_TRUE(f.ok->hasFocus());
    // No complete date was ever entered, so the value that comes back is Null, shown as the empty
    // mask.
    EXPECT_EQ(f.box->Text(), QStringLiteral("__/__/__"));

    f.overrule = false;
    f.box->setFocus();
    QApplication::processEvents();
    QTest::keyClicks(f.box->edit(), QStringLiteral("010326"));
    f.ok->setFocus(); // a valid entry comes in not cancelled
    QApplication::processEvents();
    EXPECT_EQ(f.cameInInvalid.back(), false);
    EXPECT_TRUE(f.ok->hasFocus());
    EXPECT_EQ(f.box->Value().toDateTime().date(), QDate(2026, 3, 1));
}

} // namespace
