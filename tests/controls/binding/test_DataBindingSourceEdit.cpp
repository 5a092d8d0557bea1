// Editing and saving: edit modes, the required check, stamps, a save with
// nothing changed, "Last one wins" conflicts with a second connection, a row
// deleted elsewhere, refused saves, rollback and retry.
#include "BindingFixture.h"

#include <QLocale>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QTextDocument>

#include <functional>
#include <map>

using namespace bindingtest;

namespace editstand {
// A dropdown stand-in that counts the values written to it.
class ZqDropdown : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QVariant BoundValue READ BoundValue WRITE setBoundValue)
    Q_PROPERTY(bool ReadOnly MEMBER ReadOnly)
    Q_PROPERTY(QString DataField MEMBER DataField)
public:
    using QWidget::QWidget;
    QVariant BoundValue() const { return m_value; }
    void setBoundValue(const QVariant& v)
    {
        m_value = v;
        ++writes;
    }
    QString DataField;
    bool ReadOnly = false;
    int writes = 0;

private:
    QVariant m_value;
};
} // namespace editstand

namespace {
class Editing : public BindingTest {
protected:
    // A list stand-in bound to the field.
    editstand::ZqDropdown* addList(const char* name, const char* field)
    {
        auto* list = new editstand::ZqDropdown(form.get());
        list->setObjectName(name);
        list->DataField = field;
        return list;
    }
};
} // namespace

TEST_P(Editing, EditModeTransitions)
{
    bind();
    std::vector<int> starts;
    QObject::connect(dbs, &DataBindingSource::RecordEditStart, [&starts](int m) { starts.push_back(m); });
    const auto expectRefused = [](const std::function<void()>& op, const char* name) {
        try {
            op();
            ADD_FAILURE() << name << " accepted";
        } catch (const LdxError& e) {
            EXPECT_EQ(e.source(), QStringLiteral("ZqControls2.DataBindingSource.") + name);
            EXPECT_EQ(e.description(), "Save or Cancel the current changes first.");
        }
    };
    dbs->Add();
    EXPECT_EQ(dbs->EditMode(), ZqDataAdding);
    EXPECT_EQ(rs->RecordCount(), 3);
    EXPECT_EQ(code->text(), "");
    expectRefused([this] { dbs->Edit(); }, "Edit");
    expectRefused([this] { dbs->Add(); }, "Add");
    EXPECT_EQ(dbs->EditMode(), ZqDataAdding);
    // Cancel removes the new row and shows a neighbour.
    dbs->Cancel();
    EXPECT_EQ(dbs->EditMode(), ZqDataViewOnly);
    EXPECT_EQ(rs->RecordCount(), 2);
    EXPECT_FALSE(code->text().isEmpty());

    rs->MoveFirst();
    dbs->Edit();
    EXPECT_EQ(dbs->EditMode(), ZqDataEditing);
    note->setText("typed");
    dbs->Cancel();
    EXPECT_EQ(dbs->EditMode(), ZqDataViewOnly);
    EXPECT_EQ(note->text(), "first");
    EXPECT_EQ(pendingRows(), 0);

    // A refused save keeps the mode; a good one ends it.
    dbs->Edit();
    note->setText("saved");
    QMetaObject::Connection refuse = QObject::connect(
        dbs, &DataBindingSource::DataSaveToSource, [](const QString& f, QVariant&, bool& cancel) {
            if (f.toUpper() == "NOTE")
                cancel = true;
        });
    EXPECT_FALSE(dbs->Save());
    EXPECT_EQ(dbs->EditMode(), ZqDataEditing);
    EXPECT_EQ(rs->Fields("NOTE").Value().toString(), "first   ");
    QObject::disconnect(refuse);
    form->refuse = true;
    EXPECT_FALSE(dbs->Save());
    EXPECT_EQ(dbs->EditMode(), ZqDataEditing);
    form->refuse = false;
    EXPECT_TRUE(dbs->Save());
    EXPECT_EQ(dbs->EditMode(), ZqDataViewOnly);
    EXPECT_EQ(value("Select NOTE From KVN.ORDERS Where ORDER_ID = 1").toString(), "saved");

    // CancelBatch ends editing and drops pending values; Delete leaves the mode.
    dbs->setAutoSaveBatch(false);
    dbs->Edit();
    note->setText("pending");
    EXPECT_TRUE(dbs->Save());
    EXPECT_EQ(pendingRows(), 1);
    dbs->Edit();
    dbs->CancelBatch();
    EXPECT_EQ(dbs->EditMode(), ZqDataViewOnly);
    EXPECT_EQ(pendingRows(), 0);
    EXPECT_EQ(note->text(), "saved");
    dbs->Edit();
    rs->MoveLast();
    dbs->Delete();
    EXPECT_EQ(dbs->EditMode(), ZqDataEditing);
    EXPECT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(code->text(), "A1"); // the last row deleted: the previous one is shown
    EXPECT_EQ(starts, std::vector<int>({ZqDataAdding, ZqDataEditing, ZqDataEditing, ZqDataEditing, ZqDataEditing, ZqDataEditing}));
}

TEST_P(Editing, CancelAfterTheRecordsetWasTakenAwayEndsTheModeAndTouchesNoRow)
{
    bind();
    dbs->Add();
    ASSERT_EQ(rs->RecordCount(), 3);
    dbs->setRecordset(nullptr);
    dbs->Cancel();
    EXPECT_EQ(dbs->EditMode(), ZqDataViewOnly);
    EXPECT_EQ(rs->RecordCount(), 3); // the detached recordset keeps its rows
}

TEST_P(Editing, AddedRowIsSavedWithStampsAndSaveWithNothingChangedSendsNothing)
{
    bind();
    dbs->Add();
    id->setText("3");
    code->setText("C3");
    qty->setValue(QVariant::fromValue(Money::fromInt(2)));
    // The stamp is the server's time between two readings of it (whole seconds).
    const QDateTime before = modDatabase::GetServerDateTime().addSecs(-1);
    EXPECT_TRUE(dbs->Save());
    const QDateTime after = modDatabase::GetServerDateTime().addSecs(1);
    EXPECT_EQ(value("Select CODE From KVN.ORDERS Where ORDER_ID = 3").toString(), "C3");
    EXPECT_EQ(value("Select UPDATED_BY From KVN.ORDERS Where ORDER_ID = 3").toInt(), 42);
    const QDateTime at = value("Select UPDATED_AT From KVN.ORDERS Where ORDER_ID = 3").toDateTime();
    EXPECT_TRUE(before <= at && at <= after) << at.toString(Qt::ISODate).toStdString();

    rs->MoveFirst();
    dbs->Edit();
    QStringList* sent = record();
    EXPECT_TRUE(dbs->Save());
    EXPECT_TRUE(sent->isEmpty()) << sent->join("\n").toStdString();
    EXPECT_EQ(dbs->EditMode(), ZqDataViewOnly);
    EXPECT_TRUE(modDatabase::IsNull(rs->Fields("UPDATED_BY").Value()));
}

// The initial value of a new row's field is the same for the change test of
// the whole row and for that field's own: read through the window's read
// handler and shown as its control shows it (a product code box on a
// non-nullable text field shows no value as empty text). An untouched new
// row has no field changed; a control set changes that field alone.
TEST_P(Editing, ANewRowsInitialValueIsTheSameForTheRowAndForEachField)
{
    code->setProperty("DataField", QString());
    auto* prod = new LDXProdCode(form.get());
    prod->setObjectName("txtProd");
    prod->DataField = "CODE";
    bind();
    // The window's default for a new row's quantity.
    QObject::connect(dbs, &DataBindingSource::DataReadFromSource, [](const QString& field, QVariant& value, int reason) {
        if (reason == RDR_AddNewData && field.compare("QTY", Qt::CaseInsensitive) == 0)
            value = 1;
    });
    dbs->Add();
    ASSERT_EQ(qty->Value().value<Money>(), Money::fromInt(1));
    const char* fields[] = {"ORDER_ID", "CODE", "NOTE", "QTY", "PRICE", "DONE"};
    const struct {
        const char* what;
        std::function<void()> change;
        const char* changed; // the field changed, none when null
    } cases[] = {
        {"untouched", {}, nullptr},
        {"a note typed", [this] { note->setText("typed"); }, "NOTE"},
        {"a code typed", [prod] { prod->Text = "P1"; }, "CODE"},
        {"another quantity", [this] { qty->setValue(QVariant::fromValue(Money::fromInt(3))); }, "QTY"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        note->setText(QString());
        prod->Text.clear();
        qty->setValue(QVariant::fromValue(Money::fromInt(1)));
        if (c.change)
            c.change();
        EXPECT_EQ(dbs->DataChanged(), c.changed != nullptr);
        for (const char* f : fields)
            EXPECT_EQ(dbs->DataFieldChanged(QLatin1String(f)), c.changed && qstrcmp(f, c.changed) == 0) << f;
    }
}

// The stamp fields are found under either spelling in any case; a field
// whose name only starts like one is written as the control shows it.
TEST_P(Editing, StampFieldsOfEitherSpellingAreWritten)
{
    struct Case {
        const char* table;
        const char* by;
        const char* at;
    } cases[] = {
        {"KVN.STAMPS_A", "UpdatedBy", "UpdatedAt"},
        {"KVN.STAMPS_B", "updated_by", "Updated_At"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const QString table = QLatin1String(c.table);
        conn->Execute(QStringLiteral("CREATE TABLE %1 (ORDER_ID INTEGER PRIMARY KEY, CODE VARCHAR(20) NOT NULL, "
                                     "NOTE VARCHAR(50), QTY INTEGER NOT NULL, PRICE NUMERIC(19,4), DONE SMALLINT, "
                                     "UPDATED_BYTE INTEGER, %2 INTEGER, %3 DATE)")
                          .arg(table, QLatin1String(c.by), QLatin1String(c.at)));
        conn->Execute(QStringLiteral("INSERT INTO %1 (ORDER_ID, CODE, NOTE, QTY, UPDATED_BYTE) VALUES (1, 'A1', 'old', 5, 7)").arg(table));
        rs = openRs(QStringLiteral("Select * From %1").arg(table));
        dbs->setRecordset(rs);
        dbs->Edit();
        note->setText("new");
        const QDateTime before = modDatabase::GetServerDateTime().addSecs(-1);
        ASSERT_TRUE(dbs->Save());
        const QString select = QStringLiteral("Select %2 From %1 Where ORDER_ID = 1").arg(table);
        EXPECT_EQ(value(select.arg(QStringLiteral("NOTE"))).toString(), "new");
        EXPECT_EQ(value(select.arg(QLatin1String(c.by))).toInt(), 42);
        EXPECT_GE(value(select.arg(QLatin1String(c.at))).toDateTime(), before);
        EXPECT_EQ(value(select.arg(QStringLiteral("UPDATED_BYTE"))).toInt(), 7);
    }
}

TEST_P(Editing, AfterASaveOnlyControlsShowingAnotherValueAreSetAgain)
{
    bind();
    rs->MoveFirst();
    // The window adjusts two values on their way to the row.
    QObject::connect(dbs, &DataBindingSource::DataSaveToSource, [](const QString& field, QVariant& value, bool&) {
        if (field.compare("CODE", Qt::CaseInsensitive) == 0)
            value = value.toString().toUpper();
        else if (field.compare("QTY", Qt::CaseInsensitive) == 0)
            value = QVariant::fromValue(Money::fromVariant(value) * 2);
    });
    dbs->Edit();
    code->setText("a9");
    qty->setValue(QVariant::fromValue(Money::fromInt(6)));
    // Unchanged controls: a text box shows "first" for the stored "first   ".
    ASSERT_EQ(note->text(), "first");
    note->setCursorPosition(1);
    id->setCursorPosition(0);
    ASSERT_TRUE(dbs->Save());
    EXPECT_EQ(value("Select CODE From KVN.ORDERS Where ORDER_ID = 1").toString(), "A9");
    EXPECT_EQ(value("Select QTY From KVN.ORDERS Where ORDER_ID = 1").toInt(), 12);
    // The adjusted values are shown as saved.
    EXPECT_EQ(code->text(), "A9");
    EXPECT_EQ(Money::fromVariant(qty->Value()), Money::fromInt(12));
    // Controls that already showed the row's value were not set again.
    EXPECT_EQ(note->cursorPosition(), 1);
    EXPECT_EQ(id->cursorPosition(), 0);
    EXPECT_EQ(note->text(), "first");
    EXPECT_EQ(done->Value(), 1);

    // A move still shows every control.
    rs->MoveNext();
    EXPECT_EQ(code->text(), "B2");
    EXPECT_EQ(note->text(), "");
}

// A number box holds an amount: after a save it is not set again while it
// shows the row's amount, whether the column holds a whole number, a
// fraction or digits as text; a box the save gave another amount is.
TEST_P(Editing, AfterASaveANumberBoxShowingTheRowsAmountIsNotSetAgain)
{
    conn->Execute("UPDATE KVN.ORDERS SET NOTE = '000120' WHERE ORDER_ID = 1");
    note->setProperty("DataField", QString());
    auto* digits = new ZqNumber(form.get());
    digits->setObjectName("numDigits");
    digits->setDataField("NOTE");
    digits->setDecimalPlaces(0);
    digits->setMaxValue(QVariant::fromValue(Money::fromInt(100000)));
    bind();
    rs->MoveFirst();
    ASSERT_EQ(Money::fromVariant(qty->Value()), Money::fromInt(5));
    ASSERT_EQ(Money::fromVariant(price->Value()), Money::fromString(u"1.5"));
    ASSERT_EQ(Money::fromVariant(digits->Value()), Money::fromInt(120));
    std::map<const ZqNumber*, int> writes;
    for (ZqNumber* box : {qty, price, digits})
        QObject::connect(box, &ZqControlBase::PropertyChanged, [&writes, box](const QString& name) {
            if (name == QLatin1String("Value"))
                ++writes[box];
        });
    // The save doubles the price on its way to the row; the digits keep
    // their stored text.
    QObject::connect(dbs, &DataBindingSource::DataSaveToSource, [this](const QString& field, QVariant& value, bool&) {
        if (field.compare("PRICE", Qt::CaseInsensitive) == 0)
            value = QVariant::fromValue(Money::fromVariant(value) * 2);
        else if (field.compare("NOTE", Qt::CaseInsensitive) == 0)
            value = rs->Fields("NOTE").OriginalValue();
    });
    dbs->Edit();
    code->setText("N1");
    ASSERT_TRUE(dbs->Save());
    EXPECT_EQ(value("Select CODE From KVN.ORDERS Where ORDER_ID = 1").toString(), "N1");
    EXPECT_EQ(Money::fromVariant(value("Select PRICE From KVN.ORDERS Where ORDER_ID = 1")), Money::fromInt(3));
    EXPECT_EQ(value("Select NOTE From KVN.ORDERS Where ORDER_ID = 1").toString().trimmed(), "000120");
    EXPECT_EQ(writes[price], 1) << "the doubled price is shown";
    EXPECT_EQ(Money::fromVariant(price->Value()), Money::fromInt(3));
    EXPECT_EQ(writes[qty], 0) << "a whole number shown as stored";
    EXPECT_EQ(writes[digits], 0) << "digits shown as their amount";
    EXPECT_EQ(Money::fromVariant(qty->Value()), Money::fromInt(5));
    EXPECT_EQ(Money::fromVariant(digits->Value()), Money::fromInt(120));
}

// The window may keep a stored value whatever its control holds: nothing is
// written for it, and the redisplay shows the stored value again, also when
// a later handler of the same save rewrites another value.
TEST_P(Editing, AfterASaveAControlWhoseValueTheWindowKeptShowsTheStoredValue)
{
    bind();
    rs->MoveFirst();
    QObject::connect(dbs, &DataBindingSource::DataSaveToSource, [this](const QString& field, QVariant& value, bool&) {
        if (field.compare("NOTE", Qt::CaseInsensitive) == 0)
            value = rs->Fields("NOTE").OriginalValue();
        else if (field.compare("CODE", Qt::CaseInsensitive) == 0)
            value = value.toString() + "x";
    });
    dbs->Edit();
    note->setText("typed");
    code->setText("a9");
    ASSERT_TRUE(dbs->Save());
    EXPECT_EQ(value("Select CODE From KVN.ORDERS Where ORDER_ID = 1").toString(), "a9x");
    EXPECT_EQ(value("Select NOTE From KVN.ORDERS Where ORDER_ID = 1").toString().trimmed(), "first");
    EXPECT_EQ(note->text(), "first");
    EXPECT_EQ(code->text(), "a9x");
    // A second save reads the controls afresh.
    dbs->Edit();
    code->setText("b1");
    ASSERT_TRUE(dbs->Save());
    EXPECT_EQ(code->text(), "b1x");
    EXPECT_EQ(note->text(), "first");
}

// A list may hold its keys as text or as integers of another width than the
// row's field: after a save such a list showing the saved whole number is
// not set again, any other text is.
TEST_P(Editing, AfterASaveAListShowingTheSavedWholeNumberIsNotSetAgain)
{
    done->setDataField(QString());
    editstand::ZqDropdown* list = addList("ddDone", "DONE");
    bind();
    rs->MoveFirst();
    struct Case {
        const char* what;
        QVariant shown;
        int writes;
    };
    const Case cases[] = {
        {"text of the number", QStringLiteral("1"), 0},
        {"wider integer", QVariant(qlonglong(1)), 0},
        {"narrower integer", QVariant::fromValue(short(1)), 0},
        {"other text of the number", QStringLiteral("01"), 1},
        {"fraction", QVariant(1.0), 1},
    };
    int i = 0;
    for (const Case& c : cases) {
        list->setBoundValue(c.shown);
        list->writes = 0;
        dbs->Edit();
        note->setText(QStringLiteral("note %1").arg(++i));
        ASSERT_TRUE(dbs->Save()) << c.what;
        EXPECT_EQ(value("Select NOTE From KVN.ORDERS Where ORDER_ID = 1").toString(), QStringLiteral("note %1").arg(i)) << c.what;
        EXPECT_EQ(value("Select DONE From KVN.ORDERS Where ORDER_ID = 1").toInt(), 1) << c.what;
        EXPECT_EQ(list->writes, c.writes) << c.what;
        if (c.writes)
            EXPECT_EQ(list->BoundValue().toInt(), 1) << c.what;
    }
}

// Controls the window changes while the save runs (a save handler, or a
// handler of a control the redisplay sets) show the row after the save.
TEST_P(Editing, ControlsChangedByTheWindowDuringTheSaveShowTheRowAfterIt)
{
    struct Case {
        const char* what;
        std::function<void()> hook; // connects the window's handler
    };
    QMetaObject::Connection handler;
    const Case cases[] = {
        {"save handler of a later field sets an earlier control",
         [&] {
             handler = QObject::connect(dbs, &DataBindingSource::DataSaveToSource, [this](const QString& f, QVariant&, bool&) {
                 if (f.compare("QTY", Qt::CaseInsensitive) == 0)
                     note->setText("by handler");
             });
         }},
        {"save handler of a later field sets an earlier box to no value",
         [&] {
             handler = QObject::connect(dbs, &DataBindingSource::DataSaveToSource, [this](const QString& f, QVariant&, bool&) {
                 if (f.compare("DONE", Qt::CaseInsensitive) == 0)
                     price->setValue(modDatabase::Null());
             });
         }},
        {"redisplayed control's handler sets a later control",
         [&] {
             // The save writes the code in capitals, so the redisplay sets the code box.
             handler = QObject::connect(dbs, &DataBindingSource::DataSaveToSource, [](const QString& f, QVariant& v, bool&) {
                 if (f.compare("CODE", Qt::CaseInsensitive) == 0)
                     v = v.toString().toUpper();
             });
             QObject::connect(code, &QLineEdit::textChanged, note, [this](const QString& text) {
                 if (text == "Z9")
                     note->setText("by code box");
             });
         }},
    };
    const auto priceShown = [this] {
        return price->ValueIsNull() ? QStringLiteral("none") : Money::fromVariant(price->Value()).toPlainString();
    };
    for (const Case& c : cases) {
        // Every case starts from the stored row shown afresh.
        conn->Execute("UPDATE KVN.ORDERS SET CODE = 'A1', NOTE = 'first   ', PRICE = 1.5 WHERE ORDER_ID = 1");
        bind();
        rs->MoveFirst();
        ASSERT_EQ(note->text(), "first") << c.what;
        ASSERT_EQ(priceShown(), "1.5") << c.what;
        c.hook();
        dbs->Edit();
        code->setText("z9");
        ASSERT_TRUE(dbs->Save()) << c.what;
        QObject::disconnect(handler);
        code->disconnect(note);
        EXPECT_EQ(value("Select CODE From KVN.ORDERS Where ORDER_ID = 1").toString().toUpper(), "Z9") << c.what;
        EXPECT_EQ(value("Select NOTE From KVN.ORDERS Where ORDER_ID = 1").toString().trimmed(), "first") << c.what;
        EXPECT_EQ(note->text(), "first") << c.what;
        EXPECT_EQ(priceShown(), "1.5") << c.what;
    }
}

// The change test and the save after it: a control a save handler changes
// while the change test reads the controls (a later one, or an earlier one
// while a later field is changed) is seen by the test and written by the
// save, which sets exactly the changed columns and the stamps.
TEST_P(Editing, AControlAHandlerChangesDuringTheChangeTestIsSavedWithTheChangedColumnsAlone)
{
    struct Case {
        const char* what;
        const char* handledField; // its handler sets the note box, on the first call only
        std::function<void()> typed;
        QStringList setColumns;
        int done;
    };
    const Case cases[] = {
        {"a handler of an earlier field sets a later control", "CODE", [] {}, {"NOTE", "UPDATED_BY", "UPDATED_AT"}, 1},
        {"a handler of a later field sets an earlier control, a still later field typed", "QTY",
         [this] { done->setValue(0); }, {"NOTE", "DONE", "UPDATED_BY", "UPDATED_AT"}, 0},
    };
    QStringList* sent = record();
    for (const Case& c : cases) {
        conn->Execute("UPDATE KVN.ORDERS SET CODE = 'A1', NOTE = 'first', QTY = 5, DONE = 1, UPDATED_BY = NULL, "
                      "UPDATED_AT = NULL WHERE ORDER_ID = 1");
        bind();
        rs->MoveFirst();
        int calls = 0;
        const auto handler = QObject::connect(dbs, &DataBindingSource::DataSaveToSource,
                                              [&](const QString& field, QVariant&, bool&) {
                                                  if (field.compare(QLatin1String(c.handledField), Qt::CaseInsensitive) == 0
                                                      && calls++ == 0)
                                                      note->setText("by handler");
                                              });
        dbs->Edit();
        c.typed();
        EXPECT_TRUE(dbs->DataChanged()) << c.what;
        EXPECT_EQ(calls, 1) << c.what << ": the change test reached the handled field";
        sent->clear();
        ASSERT_TRUE(dbs->Save()) << c.what;
        QObject::disconnect(handler);
        const QStringList updates = sent->filter(QRegularExpression("^\\s*Update ", QRegularExpression::CaseInsensitiveOption));
        ASSERT_EQ(updates.size(), 1) << c.what << ": " << sent->join("\n").toStdString();
        const QString& sql = updates.front();
        const qsizetype set = sql.indexOf(" Set ", 0, Qt::CaseInsensitive), where = sql.indexOf(" Where ", 0, Qt::CaseInsensitive);
        ASSERT_TRUE(set > 0 && where > set) << sql.toStdString();
        QStringList columns;
        for (const QString& assignment : sql.mid(set + 5, where - set - 5).split(u','))
            columns << assignment.section(u'=', 0, 0).trimmed().toUpper();
        EXPECT_EQ(columns, c.setColumns) << c.what << ": " << sql.toStdString();
        EXPECT_EQ(value("Select NOTE From KVN.ORDERS Where ORDER_ID = 1").toString().trimmed(), "by handler") << c.what;
        EXPECT_EQ(value("Select DONE From KVN.ORDERS Where ORDER_ID = 1").toInt(), c.done) << c.what;
        EXPECT_EQ(value("Select CODE From KVN.ORDERS Where ORDER_ID = 1").toString(), "A1") << c.what;
        EXPECT_EQ(value("Select QTY From KVN.ORDERS Where ORDER_ID = 1").toInt(), 5) << c.what;
        EXPECT_EQ(note->text(), "by handler") << c.what;
    }
}

// A multi-line box's text is read again once its document has changed, by
// whatever means: typed, set by a handler of a later field (the box's own
// signals blocked or not), or another document put in the box; a box left
// alone is not set again by the redisplay.
TEST_P(Editing, AMultiLineBoxIsReadAgainOnceItsDocumentChanged)
{
    note->setProperty("DataField", QString());
    auto* lines = new QPlainTextEdit(form.get());
    lines->setObjectName("txtLines");
    lines->setProperty("DataField", "NOTE");
    // Documents of the window's: one put in the box's place leaves the other in being.
    const auto plainDocument = [this](const QString& text) {
        auto* document = new QTextDocument(text, form.get());
        document->setDocumentLayout(new QPlainTextDocumentLayout(document));
        return document;
    };
    lines->setDocument(plainDocument(QString()));
    QTextDocument* const first = lines->document();
    int shown = 0;
    QObject::connect(lines, &QPlainTextEdit::textChanged, [&shown] { ++shown; });
    struct Case {
        const char* what;
        std::function<void()> beforeSave; // what the user does
        std::function<void()> onQty;      // the save handler of QTY, a field after NOTE
        const char* stored;
        const char* after;
        bool setAgain; // by the redisplay
    };
    const Case cases[] = {
        {"typed", [lines] { lines->setPlainText("typed\nlines"); }, {}, "typed\nlines", "typed\nlines", false},
        {"typed, the document's signals blocked",
         [lines] {
             const QSignalBlocker quiet(lines->document());
             lines->setPlainText("typed quietly");
         },
         {}, "typed quietly", "typed quietly", false},
        {"left alone", {}, {}, "first", "first", false},
        {"set by a later handler", {}, [lines] { lines->setPlainText("by handler"); }, "first", "first", true},
        {"set by a later handler, signals blocked", {},
         [lines] {
             const QSignalBlocker quiet(lines);
             lines->setPlainText("quietly");
         },
         "first", "first", true},
        {"another document put in", {},
         [lines, &plainDocument] { lines->setDocument(plainDocument(QStringLiteral("other"))); }, "first", "first",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        conn->Execute("UPDATE KVN.ORDERS SET NOTE = 'first   ' WHERE ORDER_ID = 1");
        dbs->setFieldHandlers({}, {});
        lines->setDocument(first);
        bind();
        rs->MoveFirst();
        ASSERT_EQ(lines->document(), first);
        ASSERT_EQ(lines->toPlainText(), "first");
        // The box is read for the change test before the save, as a window does.
        EXPECT_FALSE(dbs->DataChanged());
        if (c.beforeSave)
            c.beforeSave();
        if (c.onQty)
            dbs->setFieldHandlers({}, [&c](const QString& field, QVariant&, bool&) {
                if (field.compare("QTY", Qt::CaseInsensitive) == 0)
                    c.onQty();
            });
        dbs->Edit();
        code->setText("C9");
        shown = 0;
        ASSERT_TRUE(dbs->Save());
        EXPECT_EQ(value("Select NOTE From KVN.ORDERS Where ORDER_ID = 1").toString().trimmed(), c.stored);
        EXPECT_EQ(lines->toPlainText(), c.after);
        EXPECT_EQ(shown > 0, c.setAgain) << "the redisplay sets only a box not showing the row";
    }
    dbs->setFieldHandlers({}, {});
}

// A list key held as text counts as the row's number only when it is the
// number's own text: sign and every digit.
TEST_P(Editing, AfterASaveAListShowingANumberAsTextIsSetAgainOnlyForOtherText)
{
    conn->Execute("UPDATE KVN.ORDERS SET QTY = -120 WHERE ORDER_ID = 1");
    qty->setDataField(QString());
    editstand::ZqDropdown* list = addList("ddQty", "QTY");
    bind();
    rs->MoveFirst();
    struct Case {
        const char* shown;
        int writes;
    };
    const Case cases[] = {{"-120", 0}, {"120", 1}, {"-12", 1}, {"-1200", 1}, {"-121", 1}, {"-0120", 1}};
    int i = 0;
    for (const Case& c : cases) {
        list->setBoundValue(QString::fromLatin1(c.shown));
        list->writes = 0;
        dbs->Edit();
        note->setText(QStringLiteral("note %1").arg(++i));
        // The text of another number is a change of the quantity: the window
        // keeps the stored one, so that only the note is saved.
        const auto keep = QObject::connect(dbs, &DataBindingSource::DataSaveToSource,
                                           [this](const QString& field, QVariant& value, bool&) {
                                               if (field.compare("QTY", Qt::CaseInsensitive) == 0)
                                                   value = rs->Fields("QTY").OriginalValue();
                                           });
        ASSERT_TRUE(dbs->Save()) << c.shown;
        QObject::disconnect(keep);
        EXPECT_EQ(value("Select QTY From KVN.ORDERS Where ORDER_ID = 1").toInt(), -120) << c.shown;
        EXPECT_EQ(list->writes, c.writes) << c.shown;
        EXPECT_EQ(list->BoundValue().toString(), c.writes ? QStringLiteral("-120") : QString::fromLatin1(c.shown))
            << c.shown;
    }
}

// An amount box on a whole-number column: only the same whole amount is no
// change, whatever the sign or size.
TEST_P(Editing, AmountAgainstAWholeNumberCountsAsChangedUnlessTheSameNumber)
{
    struct Case {
        int stored;
        const char* shown;
        bool changed;
    };
    const Case cases[] = {
        {5, "5", false},       {5, "5.0001", true},   {5, "4.9999", true}, {5, "50", true},
        {5, "-5", true},       {-5, "-5", false},     {0, "0", false},     {0, "0.5", true},
        {0, "-0.0001", true},  {-120, "-120", false}, {-120, "-12", true}, {1000000, "1000000", false},
        {1000000, "100000", true},
    };
    for (const Case& c : cases) {
        conn->Execute(QStringLiteral("UPDATE KVN.ORDERS SET QTY = %1 WHERE ORDER_ID = 1").arg(c.stored));
        bind();
        rs->MoveFirst();
        qty->setValue(QVariant::fromValue(Money::fromString(QString::fromLatin1(c.shown))));
        EXPECT_EQ(dbs->DataFieldChanged("QTY"), c.changed) << c.stored << " / " << c.shown;
        EXPECT_EQ(dbs->DataChanged(), c.changed) << c.stored << " / " << c.shown;
    }
    // No amount against a number.
    qty->setValue(modDatabase::Null());
    EXPECT_TRUE(dbs->DataFieldChanged("QTY"));
}

// The stamp fields are found again for a recordset of other fields.
TEST_P(Editing, StampsFollowTheFieldsOfEachRecordset)
{
    bind();
    rs->MoveFirst();
    dbs->Edit();
    note->setText("stamped");
    ASSERT_TRUE(dbs->Save());
    EXPECT_EQ(value("Select UPDATED_BY From KVN.ORDERS Where ORDER_ID = 1").toInt(), 42);

    // The same source on rows with only the time stamp, placed elsewhere.
    rs = openRs("Select UPDATED_AT, ORDER_ID, CODE, QTY From KVN.ORDERS Order By ORDER_ID");
    dbs->setRecordset(rs);
    rs->MoveNext();
    dbs->Edit();
    code->setText("B9");
    ASSERT_TRUE(dbs->Save());
    EXPECT_EQ(value("Select CODE From KVN.ORDERS Where ORDER_ID = 2").toString(), "B9");
    EXPECT_FALSE(value("Select UPDATED_AT From KVN.ORDERS Where ORDER_ID = 2").isNull());
    EXPECT_TRUE(value("Select UPDATED_BY From KVN.ORDERS Where ORDER_ID = 2").isNull());

    // And on rows without stamps.
    rs = openRs("Select ORDER_ID, CODE, QTY From KVN.ORDERS Order By ORDER_ID");
    dbs->setRecordset(rs);
    dbs->Edit();
    code->setText("A7");
    ASSERT_TRUE(dbs->Save());
    EXPECT_EQ(value("Select CODE From KVN.ORDERS Where ORDER_ID = 1").toString(), "A7");
}

TEST_P(Editing, RequiredFieldAndFailedWrites)
{
    bind();
    dbs->Edit();
    note->setText("changed");
    qty->setValue(modDatabase::Null());
    try {
        dbs->Save();
        FAIL() << "no error";
    } catch (const LdxError& e) {
        EXPECT_EQ(e.source(), "ZqControls2.DataBindingSource.PopulateRSFromControls");
        EXPECT_EQ(e.description().toUpper(), "DATABASE FIELD \"QTY\" IS REQUIRED.");
    }
    EXPECT_EQ(rs->Fields("NOTE").Value().toString(), "first   "); // nothing written
    EXPECT_EQ(dbs->EditMode(), ZqDataEditing);

    // A value the row cannot take: earlier fields get their values back.
    id->setText("x1");
    qty->setValue(QVariant::fromValue(Money::fromInt(5)));
    EXPECT_THROW(dbs->Save(), LdxError);
    EXPECT_EQ(rs->Fields("NOTE").Value().toString(), "first   ");
    EXPECT_EQ(pendingRows(), 0);
    id->setText("1");

    // Without the check the database refuses the empty value: reported, false.
    dbs->setAutoSetUpdated(false);
    qty->setValue(modDatabase::Null());
    EXPECT_FALSE(dbs->Save());
    EXPECT_TRUE(askedContains("Unable to save the record."));
    EXPECT_EQ(answerer.asked.back().style, 16);
    EXPECT_EQ(dbs->EditMode(), ZqDataEditing);
    EXPECT_EQ(value("Select QTY From KVN.ORDERS Where ORDER_ID = 1").toInt(), 5);
}

TEST_P(Editing, LastOneWinsOverwritesOnlyTheChangedColumns)
{
    bind();
    dbs->Edit();
    note->setText("mine");
    auto other = adotest::openConnection(*db);
    other->Execute("UPDATE KVN.ORDERS SET NOTE = 'theirs', QTY = 9 WHERE ORDER_ID = 1");
    EXPECT_TRUE(dbs->Save());
    EXPECT_EQ(value("Select NOTE From KVN.ORDERS Where ORDER_ID = 1").toString(), "mine");
    EXPECT_EQ(value("Select QTY From KVN.ORDERS Where ORDER_ID = 1").toInt(), 9);
    EXPECT_EQ(qty->Value().value<Money>(), Money::fromInt(9)); // the row shown again
    EXPECT_TRUE(answerer.asked.empty());
    EXPECT_EQ(pendingRows(), 0);
}

TEST_P(Editing, WithoutOverwriteAConflictAnswersFalseAndKeepsTheChange)
{
    dbs->setAutoOverwriteChanges(false);
    bind();
    dbs->Edit();
    note->setText("mine");
    auto other = adotest::openConnection(*db);
    other->Execute("UPDATE KVN.ORDERS SET NOTE = 'theirs' WHERE ORDER_ID = 1");
    EXPECT_FALSE(dbs->Save());
    EXPECT_TRUE(answerer.asked.empty());
    EXPECT_EQ(dbs->EditMode(), ZqDataEditing);
    EXPECT_EQ(pendingRows(), 1);
    EXPECT_EQ(rs->Fields("NOTE").Value().toString(), "mine");
    EXPECT_EQ(value("Select NOTE From KVN.ORDERS Where ORDER_ID = 1").toString(), "theirs");
}

TEST_P(Editing, RowDeletedElsewhereAnswersFalseAndDropsOnlyItsChange)
{
    dbs->setAutoSaveBatch(false);
    bind();
    dbs->Edit();
    note->setText("mine");
    EXPECT_TRUE(dbs->Save());
    rs->MoveNext();
    rs->Fields("NOTE").setValue("second");
    rs->Update();
    rs->MoveFirst();
    auto other = adotest::openConnection(*db);
    other->Execute("DELETE FROM KVN.ORDERS WHERE ORDER_ID = 1");

    EXPECT_FALSE(dbs->SaveBatch());
    ASSERT_EQ(answerer.asked.size(), 1u);
    EXPECT_EQ(answerer.asked[0].prompt, "Another user has removed this record whilst you were editing it!\r\n\r\n"
                                        "Your changes have been discarded.");
    EXPECT_EQ(answerer.asked[0].style, 48);
    EXPECT_EQ(pendingRows(), 0);
    EXPECT_EQ(value("Select COUNT(*) From KVN.ORDERS").toInt(), 1);
    EXPECT_EQ(value("Select NOTE From KVN.ORDERS Where ORDER_ID = 2").toString(), "second");
    EXPECT_EQ(code->text(), ""); // the removed row is not shown
}

TEST_P(Editing, AfterARollbackASecondSaveWritesTheRowsAgain)
{
    dbs->setAutoSaveBatch(false);
    bind();
    dbs->Edit();
    note->setText("kept");
    ASSERT_TRUE(dbs->Save());
    dbs->Add();
    id->setText("3");
    code->setText("C3");
    qty->setValue(QVariant::fromValue(Money::fromInt(1)));
    ASSERT_TRUE(dbs->Save());
    conn->BeginTrans();
    ASSERT_TRUE(dbs->SaveBatch());
    conn->RollbackTrans();
    EXPECT_EQ(value("Select COUNT(*) From KVN.ORDERS").toInt(), 2);
    EXPECT_EQ(value("Select NOTE From KVN.ORDERS Where ORDER_ID = 1").toString(), "first   ");
    EXPECT_EQ(pendingRows(), 2);

    // The retry: Save finds nothing new in the controls, the batch sends both rows.
    EXPECT_TRUE(dbs->Save());
    conn->BeginTrans();
    EXPECT_TRUE(dbs->SaveBatch());
    conn->CommitTrans();
    EXPECT_EQ(value("Select COUNT(*) From KVN.ORDERS Where ORDER_ID = 3").toInt(), 1);
    EXPECT_EQ(value("Select NOTE From KVN.ORDERS Where ORDER_ID = 1").toString(), "kept");
    EXPECT_EQ(pendingRows(), 0);
}

TEST_P(Editing, ResyncShowsOtherUsersValuesAndDeleteSendsAtOnce)
{
    bind();
    auto other = adotest::openConnection(*db);
    other->Execute("UPDATE KVN.ORDERS SET NOTE = 'theirs', QTY = 8 WHERE ORDER_ID = 1");
    dbs->RSCurrentStateStore();
    dbs->RSCurrentStateRestore();
    EXPECT_EQ(note->text(), "first");
    std::vector<bool> moves;
    const auto moved = QObject::connect(dbs, &DataBindingSource::RecordMove, [&moves](bool valid) { moves.push_back(valid); });
    EXPECT_FALSE(dbs->Resync().isValid());
    EXPECT_EQ(note->text(), "theirs");
    EXPECT_EQ(qty->Value().value<Money>(), Money::fromInt(8));
    // The refreshed row is shown once; past the end, the controls are cleared.
    EXPECT_EQ(moves, std::vector<bool>{true});
    rs->MoveLast();
    rs->MoveNext();
    moves.clear();
    dbs->Resync();
    EXPECT_EQ(moves, std::vector<bool>{false});
    EXPECT_EQ(note->text(), "");
    QObject::disconnect(moved);
    rs->MoveFirst();

    dbs->Delete();
    EXPECT_EQ(value("Select COUNT(*) From KVN.ORDERS").toInt(), 1);
    EXPECT_EQ(code->text(), "B2");
    dbs->Delete(); // the only row: nothing left to show
    EXPECT_EQ(value("Select COUNT(*) From KVN.ORDERS").toInt(), 0);
    EXPECT_EQ(rs->RecordCount(), 0);
    EXPECT_EQ(code->text(), "");
    EXPECT_TRUE(qty->ValueIsNull());
    EXPECT_EQ(done->Value(), 0);
    EXPECT_EQ(dbs->EditMode(), ZqDataViewOnly);
    EXPECT_TRUE(answerer.asked.empty());
}

TEST_P(Editing, ResyncOfAnUnchangedRowReportsOneMove)
{
    bind();
    std::vector<bool> moves;
    int recordsetMoves = 0;
    QObject::connect(dbs, &DataBindingSource::RecordMove, [&moves](bool valid) { moves.push_back(valid); });
    QObject::connect(rs.get(), &ado::Recordset::MoveComplete, [&recordsetMoves](int) { ++recordsetMoves; });
    // Nobody changed the row: the resync's own report is the only move.
    dbs->Resync(ado::adAffectCurrent, ado::adResyncAllValues);
    EXPECT_EQ(moves, std::vector<bool>{true});
    EXPECT_EQ(recordsetMoves, 1);
    EXPECT_EQ(note->text(), "first");
    // While editing, an entry that differs from the unchanged row shows the row again.
    dbs->Edit();
    note->setText("typed");
    moves.clear();
    dbs->Resync(ado::adAffectCurrent, ado::adResyncAllValues);
    EXPECT_EQ(moves, std::vector<bool>{true});
    EXPECT_EQ(note->text(), "first");
    dbs->Cancel();
    EXPECT_TRUE(answerer.asked.empty());
}

TEST_P(Editing, ResyncOfARowChangedInAnyOneColumnMovesToItAgain)
{
    // Another user changes one column, the first, a middle or the last one:
    // the resync does not take the row for unchanged, moves to it again and
    // shows the new value.
    struct Case {
        const char* set;
        std::function<bool()> shown;
    } cases[] = {
        {"CODE = 'C3'", [this] { return code->text() == "C3"; }},
        {"QTY = 9", [this] { return qty->Value().value<Money>() == Money::fromInt(9); }},
        {"DONE = 0", [this] { return done->Value() == 0; }},
    };
    auto other = adotest::openConnection(*db);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        bind();
        other->Execute(QStringLiteral("UPDATE KVN.ORDERS SET %1 WHERE ORDER_ID = 1").arg(QLatin1String(c.set)));
        int moves = 0, recordsetMoves = 0;
        const auto m1 = QObject::connect(dbs, &DataBindingSource::RecordMove, [&moves](bool) { ++moves; });
        const auto m2 = QObject::connect(rs.get(), &ado::Recordset::MoveComplete, [&recordsetMoves](int) { ++recordsetMoves; });
        dbs->Resync(ado::adAffectCurrent, ado::adResyncAllValues);
        QObject::disconnect(m1);
        QObject::disconnect(m2);
        EXPECT_TRUE(c.shown());
        EXPECT_EQ(moves, 1);
        EXPECT_EQ(recordsetMoves, 2) << "the resync's report and the move to the changed row";
    }
    EXPECT_TRUE(answerer.asked.empty());
}

TEST_P(Editing, MoveQuietlyShowsOnlyTheRowTheStepsEndOn)
{
    bind();
    std::vector<bool> moves;
    QObject::connect(dbs, &DataBindingSource::RecordMove, [&moves](bool valid) { moves.push_back(valid); });
    rs->MoveFirst();
    moves.clear();
    dbs->MoveQuietly([this] {
        rs->MoveLast();
        rs->MoveFirst();
        rs->MoveNext();
        // The entries still show where the steps began.
        EXPECT_EQ(code->text(), "A1");
    });
    EXPECT_EQ(moves, std::vector<bool>{true});
    EXPECT_EQ(code->text(), "B2");
    // Steps that raise: the row they stopped on is shown, the error passes on,
    // and later moves are shown again.
    moves.clear();
    EXPECT_THROW(dbs->MoveQuietly([this] {
        rs->MoveFirst();
        throw LdxError(1, QStringLiteral("test"), QStringLiteral("stopped"));
    }),
                 LdxError);
    EXPECT_EQ(moves, std::vector<bool>{true});
    EXPECT_EQ(code->text(), "A1");
    rs->MoveLast();
    EXPECT_EQ(code->text(), "B2");
    // Ending past the last row clears the entries.
    moves.clear();
    dbs->MoveQuietly([this] { rs->MoveNext(); });
    EXPECT_EQ(moves, std::vector<bool>{false});
    EXPECT_EQ(code->text(), "");
    EXPECT_TRUE(qty->ValueIsNull());
}

TEST_P(Editing, CancelWithoutAutoBatchKeepsOtherPendingRows)
{
    dbs->setAutoSaveBatch(false);
    bind();
    dbs->Edit();
    note->setText("kept");
    ASSERT_TRUE(dbs->Save());
    rs->MoveNext();
    dbs->Add();
    code->setText("C3");
    dbs->Cancel(); // the new row goes, the earlier change stays pending
    EXPECT_EQ(dbs->EditMode(), ZqDataViewOnly);
    EXPECT_EQ(rs->RecordCount(), 2);
    EXPECT_EQ(pendingRows(), 1);
    rs->MoveFirst();
    dbs->Edit();
    note->setText("typed");
    dbs->Cancel(); // the controls show the row again
    EXPECT_EQ(note->text(), "kept");
    EXPECT_EQ(pendingRows(), 1);
}


// A number field shown in a text box is read in the default locale as it
// is at each save, also after the locale changed between two saves.
TEST_P(Editing, NumberTypedAsTextIsReadInTheLocaleOfEachSave)
{
    price->setDataField(QString());
    QLineEdit* priceText = addText("txtPrice", "PRICE");
    bind();
    rs->MoveFirst();
    const QLocale before;
    const auto restore = qScopeGuard([before] { QLocale::setDefault(before); });
    struct Case {
        const char* what;
        QLocale locale;
        const char* text;
        const char* stored; // nullptr: no value
    };
    const Case cases[] = {
        {"German marks", QLocale(QLocale::German, QLocale::Germany), "1.234,5", "1234.5"},
        {"English marks", QLocale(QLocale::English, QLocale::UnitedStates), "5,678.25", "5678.25"},
        {"German again", QLocale(QLocale::German, QLocale::Germany), "2,75", "2.75"},
        {"blank", QLocale(QLocale::English, QLocale::UnitedStates), "", nullptr},
        {"after no value", QLocale(QLocale::German, QLocale::Germany), "3,5", "3.5"},
    };
    for (const Case& c : cases) {
        QLocale::setDefault(c.locale);
        dbs->Edit();
        priceText->setText(QString::fromLatin1(c.text));
        ASSERT_TRUE(dbs->Save()) << c.what;
        const QVariant stored = value("Select PRICE From KVN.ORDERS Where ORDER_ID = 1");
        if (!c.stored)
            EXPECT_TRUE(modDatabase::IsNull(stored)) << c.what;
        else
            EXPECT_EQ(Money::fromVariant(stored), Money::fromString(QString::fromLatin1(c.stored))) << c.what;
    }
}

// Values put back as they were shown (a Null field left blank included)
// are no change: the save sends nothing and the row stays unchanged.
TEST_P(Editing, ControlsPutBackToTheirShownValueSaveNothing)
{
    bind();
    rs->MoveLast(); // NOTE and PRICE hold no value
    struct Case {
        const char* what;
        std::function<void()> typeThenPutBack;
    };
    const Case cases[] = {
        {"text", [this] { code->setText("Q9"); code->setText("B2"); }},
        {"blank text of a Null field", [this] { note->setText("x"); note->setText(""); }},
        {"number of a Null field", [this] {
             price->setValue(QVariant::fromValue(Money::fromInt(3)));
             price->setValue(modDatabase::Null());
         }},
        {"check box", [this] { done->setValue(1); done->setValue(0); }},
    };
    QStringList* sent = record();
    for (const Case& c : cases) {
        dbs->Edit();
        c.typeThenPutBack();
        EXPECT_FALSE(dbs->DataChanged()) << c.what;
        ASSERT_TRUE(dbs->Save()) << c.what;
        EXPECT_TRUE(sent->isEmpty()) << c.what << ": " << sent->join("\n").toStdString();
        EXPECT_EQ(pendingRows(), 0) << c.what;
        EXPECT_TRUE(modDatabase::IsNull(rs->Fields("NOTE").Value())) << c.what;
        EXPECT_TRUE(modDatabase::IsNull(rs->Fields("PRICE").Value())) << c.what;
        EXPECT_EQ(code->text(), "B2") << c.what;
        EXPECT_EQ(note->text(), "") << c.what;
        EXPECT_TRUE(price->ValueIsNull()) << c.what;
        EXPECT_EQ(done->Value(), 0) << c.what;
    }
}

// Controls set by code after the row was shown are saved as they show, and
// keep showing it after the save; a value the next save finds unchanged is
// not written again.
TEST_P(Editing, ControlsSetByCodeBeforeTheSaveAreSavedAndStayShown)
{
    bind();
    rs->MoveFirst();
    struct Case {
        const char* what;
        std::function<void()> setByCode;
        const char* column;
        QVariant stored; // invalid: no value
        std::function<bool()> shown;
        bool sends = true;
    };
    const Case cases[] = {
        {"text", [this] { note->setText("by code"); }, "NOTE", QStringLiteral("by code"),
         [this] { return note->text() == "by code"; }},
        {"number", [this] { qty->setValue(QVariant::fromValue(Money::fromInt(8))); }, "QTY", 8,
         [this] { return Money::fromVariant(qty->Value()) == Money::fromInt(8); }},
        {"number to no value", [this] { price->setValue(modDatabase::Null()); }, "PRICE", QVariant(),
         [this] { return price->ValueIsNull(); }},
        {"check box", [this] { done->setValue(0); }, "DONE", 0, [this] { return done->Value() == 0; }},
        {"text again unchanged", [this] { note->setText("by code"); }, "NOTE", QStringLiteral("by code"),
         [this] { return note->text() == "by code"; }, false},
    };
    QStringList* sent = record();
    for (const Case& c : cases) {
        sent->clear();
        dbs->Edit();
        c.setByCode();
        ASSERT_TRUE(dbs->Save()) << c.what;
        const QVariant stored = value(QStringLiteral("Select %1 From KVN.ORDERS Where ORDER_ID = 1").arg(c.column));
        if (!c.stored.isValid())
            EXPECT_TRUE(modDatabase::IsNull(stored)) << c.what;
        else
            EXPECT_EQ(stored.toString().trimmed(), c.stored.toString()) << c.what;
        EXPECT_TRUE(c.shown()) << c.what;
        EXPECT_EQ(pendingRows(), 0) << c.what;
        EXPECT_EQ(!sent->isEmpty(), c.sends) << c.what << ": " << sent->join("\n").toStdString();
    }
}

// A list's value against the row's: equal values of one type, or of two
// types with the same text, are no change; another value, a difference of
// case, or a value against none is.
TEST_P(Editing, ListValuesAgainstTheRowCountAsChangedByTypeAndValue)
{
    code->setProperty("DataField", QString());
    qty->setDataField(QString());
    price->setDataField(QString());
    editstand::ZqDropdown* codeList = addList("ddCode", "CODE");
    editstand::ZqDropdown* qtyList = addList("ddQty", "QTY");
    editstand::ZqDropdown* priceList = addList("ddPrice", "PRICE");
    bind();
    rs->MoveFirst();
    // No value, in the type the row holds the quantity in.
    const QVariant noQty(rs->Fields("QTY").Value().metaType());
    ASSERT_TRUE(noQty.isNull());
    struct Case {
        const char* what;
        bool firstRow; // the second holds no price
        editstand::ZqDropdown* list;
        const char* field;
        QVariant shown;
        bool changed;
    };
    const Case cases[] = {
        {"same text", true, codeList, "CODE", QStringLiteral("A1"), false},
        {"other case", true, codeList, "CODE", QStringLiteral("a1"), true},
        {"other text", true, codeList, "CODE", QStringLiteral("A2"), true},
        {"empty text", true, codeList, "CODE", QString(), true},
        {"no text", true, codeList, "CODE", modDatabase::Null(), true},
        {"same number", true, qtyList, "QTY", 5, false},
        {"wider number", true, qtyList, "QTY", qlonglong(5), false},
        {"other number", true, qtyList, "QTY", 6, true},
        {"no number", true, qtyList, "QTY", modDatabase::Null(), true},
        {"no number of the row's type", true, qtyList, "QTY", noQty, true},
        {"same amount", true, priceList, "PRICE", QVariant::fromValue(Money::fromString(u"1.5")), false},
        {"other amount", true, priceList, "PRICE", QVariant::fromValue(Money::fromString(u"1.25")), true},
        {"no amount for none", false, priceList, "PRICE", modDatabase::Null(), false},
        {"an amount for none", false, priceList, "PRICE", QVariant::fromValue(Money::fromInt(0)), true},
    };
    for (const Case& c : cases) {
        if (c.firstRow)
            rs->MoveFirst();
        else
            rs->MoveLast();
        c.list->setBoundValue(c.shown);
        EXPECT_EQ(dbs->DataFieldChanged(c.field), c.changed) << c.what;
        EXPECT_EQ(dbs->DataChanged(), c.changed) << c.what;
    }
}

// The window's own handlers run for every field, alone or before the
// signals' receivers (which see the value as the handler left it); the save
// stores the handlers' values and a handler's cancel refuses it.
TEST_P(Editing, FieldHandlersRunAloneOrBeforeTheReceiversOfEveryField)
{
    QStringList log;
    bool decorate = true;
    const auto upper = [](const QString& f) { return f.toUpper(); };
    dbs->setFieldHandlers(
        [&](const QString& f, QVariant& v, int reason) {
            log << QStringLiteral("h read %1 %2").arg(upper(f)).arg(reason);
            if (decorate && upper(f) == "CODE" && reason == RDR_DisplayData)
                v = QStringLiteral("<%1>").arg(v.toString());
        },
        [&](const QString& f, QVariant& v, bool& cancel) {
            log << QStringLiteral("h save %1").arg(upper(f));
            if (upper(f) == "NOTE")
                v = v.toString().toUpper();
            if (upper(f) == "QTY" && v.metaType() == QMetaType::fromType<Money>() && v.value<Money>() == Money::fromInt(13))
                cancel = true;
        });
    // No receiver has ever been connected: the handlers alone.
    bind();
    rs->MoveFirst();
    EXPECT_EQ(code->text(), "<A1>");
    EXPECT_TRUE(log.contains(QStringLiteral("h read NOTE %1").arg(RDR_DisplayData)));
    decorate = false;
    code->setText("A1");
    dbs->Edit();
    note->setText("alone");
    ASSERT_TRUE(dbs->Save());
    EXPECT_EQ(value("Select NOTE From KVN.ORDERS Where ORDER_ID = 1").toString(), "ALONE");
    EXPECT_EQ(note->text(), "ALONE");
    dbs->Edit();
    qty->setValue(QVariant::fromValue(Money::fromInt(13)));
    EXPECT_FALSE(dbs->Save());
    EXPECT_EQ(value("Select QTY From KVN.ORDERS Where ORDER_ID = 1").toInt(), 5);
    qty->setValue(QVariant::fromValue(Money::fromInt(5)));
    ASSERT_TRUE(dbs->Save());

    // With receivers: each field's handler, then its receiver with the handler's value.
    const auto readReceiver = QObject::connect(dbs, &DataBindingSource::DataReadFromSource,
                                               [&](const QString& f, QVariant& v, int reason) {
                                                   log << QStringLiteral("s read %1 %2 %3").arg(upper(f)).arg(reason).arg(v.toString());
                                               });
    const auto saveReceiver = QObject::connect(dbs, &DataBindingSource::DataSaveToSource,
                                               [&](const QString& f, QVariant& v, bool&) {
                                                   log << QStringLiteral("s save %1 %2").arg(upper(f), v.toString());
                                               });
    decorate = true;
    log.clear();
    rs->MoveLast();
    rs->MoveFirst();
    EXPECT_EQ(code->text(), "<A1>");
    ASSERT_GE(log.lastIndexOf("h read CODE 0"), 0) << log.join('\n').toStdString();
    EXPECT_EQ(log.at(log.lastIndexOf("h read CODE 0") + 1), "s read CODE 0 <A1>");
    EXPECT_EQ(log.filter("h read ").size(), log.filter("s read ").size());
    decorate = false;
    code->setText("A1");
    log.clear();
    dbs->Edit();
    note->setText("typed");
    ASSERT_TRUE(dbs->Save());
    EXPECT_EQ(log.at(log.indexOf("h save NOTE") + 1), "s save NOTE TYPED");
    EXPECT_EQ(log.filter("h save ").size(), log.filter("s save ").size());
    EXPECT_EQ(value("Select NOTE From KVN.ORDERS Where ORDER_ID = 1").toString(), "TYPED");

    // Receivers gone again: the handler's cancel still refuses the save.
    QObject::disconnect(readReceiver);
    QObject::disconnect(saveReceiver);
    log.clear();
    dbs->Edit();
    qty->setValue(QVariant::fromValue(Money::fromInt(13)));
    EXPECT_FALSE(dbs->Save());
    EXPECT_TRUE(log.contains("h save QTY"));
    EXPECT_TRUE(log.filter("s ").isEmpty());
    qty->setValue(QVariant::fromValue(Money::fromInt(6)));
    ASSERT_TRUE(dbs->Save());
    EXPECT_EQ(value("Select QTY From KVN.ORDERS Where ORDER_ID = 1").toInt(), 6);

    // A new row's change test asks both handlers with the add reason.
    dbs->Add();
    log.clear();
    dbs->DataChanged();
    EXPECT_TRUE(log.contains(QStringLiteral("h read QTY %1").arg(RDR_AddNewData)));
    EXPECT_TRUE(log.contains("h save QTY"));
    dbs->Cancel();

    // Removed handlers are called no more.
    dbs->setFieldHandlers({}, {});
    log.clear();
    rs->MoveLast();
    rs->MoveFirst();
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(code->text(), "A1");
}

// A read handler declared for new rows only is left out of the display of
// existing rows (a field without a control included), still fills in a new
// row's values, and the signal's receivers keep hearing of every field.
TEST_P(Editing, ReadHandlerForNewRowsOnlyFillsInNewRows)
{
    QStringList handled;
    dbs->setFieldHandlers(
        [&](const QString& f, QVariant& v, int reason) {
            handled << QStringLiteral("%1 %2").arg(f.toUpper()).arg(reason);
            if (reason == RDR_AddNewData && f.toUpper() == "QTY")
                v = 3;
            if (reason == RDR_AddNewData && f.toUpper() == "CODE")
                v = QStringLiteral("NEW");
        },
        {}, DataBindingSource::ReadsRows::NewOnly);
    bind();
    rs->MoveLast();
    rs->MoveFirst();
    EXPECT_EQ(code->text(), "A1");
    EXPECT_TRUE(handled.isEmpty()) << handled.join(", ").toStdString();

    QStringList heard;
    const auto receiver = QObject::connect(dbs, &DataBindingSource::DataReadFromSource,
                                           [&](const QString& f, QVariant&, int reason) {
                                               heard << QStringLiteral("%1 %2").arg(f.toUpper()).arg(reason);
                                           });
    rs->MoveLast();
    EXPECT_TRUE(heard.contains(QStringLiteral("UPDATED_BY %1").arg(RDR_DisplayData))) << heard.join(", ").toStdString();
    EXPECT_TRUE(heard.contains(QStringLiteral("QTY %1").arg(RDR_DisplayData)));
    EXPECT_TRUE(handled.isEmpty());
    QObject::disconnect(receiver);

    dbs->Add();
    EXPECT_TRUE(handled.contains(QStringLiteral("QTY %1").arg(RDR_AddNewData))) << handled.join(", ").toStdString();
    EXPECT_TRUE(handled.contains(QStringLiteral("UPDATED_BY %1").arg(RDR_AddNewData)));
    EXPECT_EQ(code->text(), "NEW");
    EXPECT_EQ(qty->Value().value<Money>(), Money::fromInt(3));
    id->setText("3");
    ASSERT_TRUE(dbs->Save());
    EXPECT_EQ(value("Select QTY From KVN.ORDERS Where CODE = 'NEW'").toInt(), 3);
    handled.clear();
    rs->MoveFirst();
    EXPECT_EQ(code->text(), "A1");
    EXPECT_TRUE(handled.isEmpty()) << handled.join(", ").toStdString();
    dbs->setFieldHandlers({}, {});
}

// A save handler given its fields is called for those alone (names in any
// case), on every set of fields the source is given; the signal's receivers
// still hear of every field, with the value as the handler left it.
TEST_P(Editing, SaveHandlerGivenItsFieldsIsCalledForThoseAlone)
{
    QStringList handled, heard;
    dbs->setFieldHandlers({},
                          [&](const QString& f, QVariant& v, bool&) {
                              handled << f.toUpper();
                              if (f.toUpper() == "NOTE")
                                  v = v.toString() + QStringLiteral("!");
                          },
                          DataBindingSource::ReadsRows::All, {QStringLiteral("note"), QStringLiteral("Qty")});
    const auto receiver = QObject::connect(dbs, &DataBindingSource::DataSaveToSource,
                                           [&](const QString& f, QVariant& v, bool&) {
                                               if (f.toUpper() == "NOTE")
                                                   heard << v.toString();
                                               else
                                                   heard << f.toUpper();
                                           });
    bind();
    dbs->Edit();
    note->setText("kept");
    ASSERT_TRUE(dbs->Save());
    handled.sort();
    EXPECT_EQ(handled, QStringList({"NOTE", "QTY"}));
    EXPECT_TRUE(heard.contains("kept!")) << heard.join(", ").toStdString();
    EXPECT_TRUE(heard.contains("CODE"));
    EXPECT_EQ(value("Select NOTE From KVN.ORDERS Where ORDER_ID = 1").toString(), "kept!");

    // Other rows with the fields elsewhere: the names are looked up again.
    handled.clear();
    rs = openRs("Select QTY, NOTE, ORDER_ID, CODE From KVN.ORDERS Order By ORDER_ID");
    dbs->setRecordset(rs);
    rs->MoveNext();
    dbs->Edit();
    note->setText("moved");
    ASSERT_TRUE(dbs->Save());
    handled.sort();
    EXPECT_EQ(handled, QStringList({"NOTE", "QTY"}));
    EXPECT_EQ(value("Select NOTE From KVN.ORDERS Where ORDER_ID = 2").toString(), "moved!");
    QObject::disconnect(receiver);
    dbs->setFieldHandlers({}, {});
}

LDX_INSTANTIATE_ON_BACKENDS(Editing);

#include "test_DataBindingSourceEdit.moc"
