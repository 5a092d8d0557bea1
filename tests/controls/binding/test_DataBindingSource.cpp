// Binding and display: the controls found, the prefix rule with two sources,
// field names, display and clearing, values read back, translation,
// editability and change detection.
#include "BindingFixture.h"

#include <QPlainTextEdit>

using namespace bindingtest;

namespace {

// Stand-ins for controls recognised by their type name (LDXProdCode: BindingFixture.h).
class ZqDropdown : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QVariant BoundValue MEMBER BoundValue)
    Q_PROPERTY(bool ReadOnly MEMBER ReadOnly)
    Q_PROPERTY(QString DataField MEMBER DataField)
public:
    using QWidget::QWidget;
    QVariant BoundValue;
    QString DataField;
    bool ReadOnly = false;
};

class TDBNumber : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QVariant Value MEMBER Value)
    Q_PROPERTY(QVariant MinValue MEMBER MinValue)
    Q_PROPERTY(QVariant MaxValue MEMBER MaxValue)
    Q_PROPERTY(QString DataField MEMBER DataField)
public:
    using QWidget::QWidget;
    QVariant Value, MinValue, MaxValue;
    QString DataField;
};

class Binding : public BindingTest {};

} // namespace

TEST_P(Binding, OneSourceBindsPlainNamesAndShowsTheRow)
{
    // A prefixed name binds nothing with one source; a second control on a field is not served.
    QLineEdit* prefixed = addText("txtPrefixed", "dbsOrder.NOTE");
    QLineEdit* second = addText("txtCode2", "CODE");
    bind();
    EXPECT_EQ(dbs->BoundCount(), 8);
    EXPECT_EQ(dbs->BoundControl(1), id);
    EXPECT_EQ(dbs->ControlOfField(rs->Fields().indexOf("CODE")), code);
    EXPECT_EQ(code->text(), "A1");
    EXPECT_EQ(note->text(), "first"); // trailing blanks removed
    EXPECT_EQ(note->maxLength(), 50); // from the field's size
    EXPECT_EQ(qty->Value().value<Money>(), Money::fromInt(5));
    EXPECT_EQ(price->Value().value<Money>(), Money::fromString(u"1.5"));
    EXPECT_EQ(done->Value(), 1);
    EXPECT_EQ(prefixed->text(), "");
    EXPECT_EQ(second->text(), "");
    // The first display warns about the controls whose field does not exist.
    ASSERT_EQ(answerer.asked.size(), 1u);
    EXPECT_EQ(answerer.asked[0].prompt, "Control 'txtPrefixed' is bound to invalid field 'dbsOrder.NOTE'!");

    rs->MoveNext();
    EXPECT_EQ(code->text(), "B2");
    EXPECT_EQ(note->text(), "");
    EXPECT_TRUE(modDatabase::IsNull(qty->Value()) == false);
    EXPECT_TRUE(price->ValueIsNull());
    EXPECT_EQ(done->Value(), 0);
    // Past the last row the controls are cleared.
    bool moved = true;
    QObject::connect(dbs, &DataBindingSource::RecordMove, [&moved](bool ok) { moved = ok; });
    rs->MoveNext();
    EXPECT_FALSE(moved);
    EXPECT_EQ(code->text(), "");
    EXPECT_TRUE(qty->ValueIsNull());
    EXPECT_EQ(answerer.asked.size(), 1u);
}

// A read handler that reads the rows again through a clone of the bound
// recordset in the middle of a display: the fields read after it show the
// row as the recordset reads it now (the rows it held are gone), never a
// row of the rows that were replaced.
TEST_P(Binding, AReadHandlerThatRequeriesACloneLeavesTheRestOfTheDisplayOnTheRowsAsTheyAreNow)
{
    const struct {
        const char* what;
        const char* elsewhere; // run on another connection before the requery
    } cases[] = {
        {"values changed", "UPDATE KVN.ORDERS SET NOTE = 'changed', QTY = 9 WHERE ORDER_ID = 2"},
        {"the rows before gone", "DELETE FROM KVN.ORDERS WHERE ORDER_ID = 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        conn->Execute("DELETE FROM KVN.ORDERS");
        conn->Execute("INSERT INTO KVN.ORDERS (ORDER_ID, CODE, NOTE, QTY, PRICE, DONE) VALUES (1, 'A1', 'first', 5, 1.5, 1)");
        conn->Execute("INSERT INTO KVN.ORDERS (ORDER_ID, CODE, NOTE, QTY, PRICE, DONE) VALUES (2, 'B2', NULL, 7, NULL, 0)");
        bind();
        ado::RecordsetPtr clone = rs->Clone();
        auto other = adotest::openConnection(*db);
        bool requeried = false;
        const QMetaObject::Connection handler = QObject::connect(
            dbs, &DataBindingSource::DataReadFromSource, [&](const QString& field, QVariant&, int) {
                if (requeried || field.compare("CODE", Qt::CaseInsensitive) != 0)
                    return;
                requeried = true;
                other->Execute(QLatin1String(c.elsewhere));
                clone->Requery();
            });
        rs->MoveNext();
        QObject::disconnect(handler);
        ASSERT_TRUE(requeried);
        // The fields after CODE, as the recordset reads them now.
        if (rs->BOF() || rs->Eof()) {
            EXPECT_EQ(note->text(), "");
            EXPECT_TRUE(qty->ValueIsNull());
        } else {
            EXPECT_EQ(note->text(), rs->Fields("NOTE").Value().toString().trimmed());
            EXPECT_EQ(qty->Value().value<Money>(), Money::fromInt(rs->Fields("QTY").Value().toInt()));
        }
        if (qstrcmp(c.what, "values changed") == 0) {
            ASSERT_FALSE(rs->Eof());
            EXPECT_EQ(note->text(), "changed");
        }
    }
}

TEST_P(Binding, TwoSourcesUseTheirPrefixAndAnUnprefixedFieldIsAnError)
{
    auto* sub = new DataBindingSource(form.get());
    sub->setObjectName("dbsSub");
    for (QObject* c : std::initializer_list<QObject*>{id, code, note, qty, price, done})
        c->setProperty("DataField", "dbsOrder." + c->property("DataField").toString());
    QLineEdit* subNote = addText("txtSubNote", "dbsSub.NOTE");
    bind();
    EXPECT_EQ(dbs->BoundCount(), 6);
    EXPECT_EQ(note->text(), "first");
    sub->setRecordset(openRs("Select * From KVN.ORDERS Where ORDER_ID = 2"));
    EXPECT_EQ(sub->BoundCount(), 1);
    EXPECT_EQ(sub->BoundControl(1), subNote);
    EXPECT_EQ(code->text(), "A1");

    // A control that names no source stops the enumeration with an error.
    QLineEdit* plain = addText("txtPlain", "NOTE");
    Q_UNUSED(plain);
    try {
        dbs->setRecordset(openRs());
        FAIL() << "no error";
    } catch (const LdxError& e) {
        EXPECT_EQ(e.number(), LdxError::GeneralError);
        EXPECT_EQ(e.source(), "ZqControls2.DataBindingSource.EnumerateBoundControls");
        EXPECT_EQ(e.description(), "Control \"txtPlain\" has a DataField specified but does not specify which "
                                   "DataBindingSource to use.");
    }
    EXPECT_EQ(dbs->BoundCount(), 6); // the controls before it stay bound
}

TEST_P(Binding, FieldNamesWithAliasOrTableResolve)
{
    id->setProperty("DataField", "");
    code->setProperty("DataField", "ORDERS.CODE");
    note->setProperty("DataField", "Remark as NOTE");
    bind();
    EXPECT_EQ(code->text(), "A1");
    EXPECT_EQ(note->text(), "first");
    EXPECT_TRUE(answerer.asked.empty());
}

// A number outside its box's range is shown as the nearer limit, with a
// message; this library's amount box and a box known by its type name alike.
TEST_P(Binding, NumberOutsideItsRangeIsShownCorrectedAndTheFieldKeepsItsValue)
{
    auto* other = new TDBNumber(form.get());
    other->setObjectName("numOther");
    const auto amount = [](int n) { return QVariant::fromValue(Money::fromInt(n)); };
    struct Case {
        const char* what;
        bool own;
        int low, high, shown;
    };
    const Case cases[] = {
        {"own box, above", true, 0, 3, 3},     {"own box, below", true, 6, 9, 6},
        {"own box, inside", true, 0, 9, 5},    {"own box, at both limits", true, 5, 5, 5},
        {"other box, above", false, 0, 3, 3},  {"other box, below", false, 6, 9, 6},
        {"other box, inside", false, 0, 9, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qty->setDataField(c.own ? QStringLiteral("QTY") : QString());
        other->DataField = c.own ? QString() : QStringLiteral("QTY");
        qty->setMinValue(amount(c.low));
        qty->setMaxValue(amount(c.high));
        other->MinValue = amount(c.low);
        other->MaxValue = amount(c.high);
        answerer.asked.clear();
        bind(); // the first row: 5
        EXPECT_EQ(Money::fromVariant(c.own ? qty->Value() : other->Value), Money::fromInt(c.shown));
        EXPECT_EQ(rs->Fields("QTY").Value().toInt(), 5);
        if (c.shown == 5) {
            EXPECT_TRUE(answerer.asked.empty());
            continue;
        }
        ASSERT_EQ(answerer.asked.size(), 1u);
        EXPECT_TRUE(answerer.asked[0].prompt.startsWith("The field \"QTY\" contained an invalid value of \"5",
                                                        Qt::CaseInsensitive))
            << answerer.asked[0].prompt.toStdString();
        EXPECT_TRUE(answerer.asked[0].prompt.contains(QStringLiteral("It has been changed to \"%1").arg(c.shown)));
        EXPECT_EQ(answerer.asked[0].style, 64);
    }
}

TEST_P(Binding, KindsByTypeNameAndTheirEditability)
{
    code->setProperty("DataField", "");
    auto* prod = new LDXProdCode(form.get());
    prod->setObjectName("prodCode");
    prod->DataField = "CODE";
    auto* drop = new ZqDropdown(form.get());
    drop->setObjectName("ddNote");
    drop->DataField = "NOTE";
    note->setProperty("DataField", "");
    bind();
    EXPECT_EQ(prod->Text, "A1");
    EXPECT_EQ(drop->BoundValue.toString(), "first   "); // a dropdown gets the value as it is
    const int codeField = rs->Fields().indexOf("CODE"), noteField = rs->Fields().indexOf("NOTE");
    const int doneField = rs->Fields().indexOf("DONE"), qtyField = rs->Fields().indexOf("QTY");
    struct Case {
        const char* what;
        std::function<void()> change;
        int field;
        bool editable;
    };
    const std::vector<Case> cases = {
        {"text-like open", [] {}, codeField, true},
        {"text-like locked", [&] { prod->Locked = true; }, codeField, false},
        {"dropdown read-only", [&] { drop->ReadOnly = true; }, noteField, false},
        {"number read-only", [&] { qty->setReadOnly(true); }, qtyField, false},
        {"check box ignores its look", [] {}, doneField, true},
        {"check box disabled", [&] { done->setEnabled(false); }, doneField, false},
        {"no control", [] {}, rs->Fields().indexOf("UPDATED_BY"), false},
    };
    for (const Case& c : cases) {
        c.change();
        EXPECT_EQ(dbs->BoundControlEditable(int16_t(c.field)), c.editable) << c.what;
    }
    EXPECT_THROW(dbs->BoundControlEditable(1, 1), LdxError);
}

// A multi-line text box binds as a text box: shown, changed, saved with its
// line breaks, locked by EnableControl.
TEST_P(Binding, MultiLineTextBoxBindsAsATextBox)
{
    note->setProperty("DataField", "");
    auto* lines = new QPlainTextEdit(form.get());
    lines->setObjectName("txtLines");
    lines->setProperty("DataField", "NOTE");
    bind();
    EXPECT_EQ(lines->toPlainText(), "first");
    EXPECT_FALSE(dbs->DataChanged());
    dbs->Edit();
    lines->setPlainText("line 1\nline 2");
    EXPECT_TRUE(dbs->DataChanged());
    EXPECT_TRUE(dbs->Save());
    EXPECT_EQ(value("Select NOTE From KVN.ORDERS Where ORDER_ID = 1").toString(), "line 1\nline 2");
    modPublic::EnableControl(lines, false, false);
    EXPECT_TRUE(lines->isReadOnly());
    EXPECT_FALSE(dbs->BoundControlEditable(int16_t(rs->Fields().indexOf("NOTE"))));
}

TEST_P(Binding, BlankTextIsNullForANullableFieldAndEmptyTextForANonNullOne)
{
    bind();
    dbs->Edit();
    note->setText("   ");
    code->setText("");
    id->setText("");
    QVariant cur;
    EXPECT_TRUE(dbs->DataFieldChanged("NOTE", &cur));
    EXPECT_TRUE(modDatabase::IsNull(cur));
    EXPECT_TRUE(dbs->DataFieldChanged("CODE", &cur));
    EXPECT_EQ(cur.metaType().id(), QMetaType::QString);
    EXPECT_EQ(cur.toString(), "");
    EXPECT_TRUE(dbs->DataFieldChanged("ORDER_ID", &cur));
    EXPECT_TRUE(modDatabase::IsNull(cur)); // a blank number is no value, not text

    // The back end stores empty text as Null, as Oracle does: the non-null
    // field refuses it, the save says so and nothing is written.
    id->setText("1");
    EXPECT_FALSE(dbs->Save());
    EXPECT_TRUE(askedContains("Unable to save the record."));
    EXPECT_EQ(dbs->EditMode(), ZqDataEditing);
    EXPECT_EQ(value("Select NOTE From KVN.ORDERS Where ORDER_ID = 1").toString(), "first   ");

    rs->CancelBatch();
    code->setText("A1");
    note->setText("tail   ");
    EXPECT_TRUE(dbs->Save());
    EXPECT_EQ(value("Select NOTE From KVN.ORDERS Where ORDER_ID = 1").toString(), "tail");
    dbs->Edit();
    note->setText("");
    EXPECT_TRUE(dbs->Save());
    EXPECT_TRUE(modDatabase::IsNull(value("Select NOTE From KVN.ORDERS Where ORDER_ID = 1")));
}

TEST_P(Binding, TranslationOnlyForTextFieldsBothWays)
{
    // A stand-in translation: "{" in the database is "<" on the screen.
    std::vector<QVariant> passed;
    DataBindingSource::setCharTranslator([&passed](const QVariant& v, bool saving) {
        passed.push_back(v);
        if (v.metaType().id() != QMetaType::QString)
            return v;
        QString s = v.toString();
        return QVariant(saving ? s.replace('<', '{').replace('>', '}') : s.replace('{', '<').replace('}', '>'));
    });
    conn->Execute("UPDATE KVN.ORDERS SET NOTE = '{b}' WHERE ORDER_ID = 1");
    QStringList read;
    QObject::connect(dbs, &DataBindingSource::DataReadFromSource, [&read](const QString& f, QVariant& v, int) {
        if (f.toUpper() == "NOTE" || f.toUpper() == "QTY")
            read << v.toString();
    });
    bind();
    EXPECT_EQ(note->text(), "<b>");
    EXPECT_EQ(read, QStringList({"<b>", "5"})); // the host sees the value translated
    dbs->Edit();
    note->setText("<i>");
    qty->setValue(QVariant::fromValue(Money::fromInt(6)));
    EXPECT_TRUE(dbs->Save());
    DataBindingSource::setCharTranslator({});
    EXPECT_EQ(value("Select NOTE From KVN.ORDERS Where ORDER_ID = 1").toString(), "{i}");
    EXPECT_EQ(value("Select QTY From KVN.ORDERS Where ORDER_ID = 1").toInt(), 6);
    EXPECT_EQ(note->text(), "<i>");
    // Values of number fields never pass the translation.
    ASSERT_FALSE(passed.empty());
    for (const QVariant& v : passed)
        EXPECT_TRUE(v.metaType().id() == QMetaType::QString || modDatabase::IsNull(v)
                    || v.metaType().id() == QMetaType::QDateTime)
            << v.typeName();
}

TEST_P(Binding, ChangeDetectionComparesWithoutSideEffects)
{
    bind();
    EXPECT_FALSE(dbs->DataChanged());
    note->setText("other");
    EXPECT_TRUE(dbs->DataChanged());
    QVariant cur, orig;
    EXPECT_TRUE(dbs->DataFieldChanged("NOTE", &cur, &orig));
    EXPECT_EQ(cur.toString(), "other");
    EXPECT_EQ(orig.toString(), "first   ");
    EXPECT_FALSE(dbs->DataFieldChanged("CODE"));
    EXPECT_TRUE(dbs->DataFieldChanged("note")); // names as the back end spells them
    EXPECT_FALSE(dbs->DataFieldChanged("NOTES"));
    // A locked control's difference does not count.
    note->setReadOnly(true);
    EXPECT_FALSE(dbs->DataChanged());
    note->setReadOnly(false);
    note->setText("first");

    // A value the host wrote into the row is neither cancelled nor lost by asking.
    rs->Fields("PRICE").setValue(QVariant::fromValue(Money::fromInt(9)));
    rs->MoveNext();
    rs->MovePrevious();
    rs->Fields("CODE").setValue("ZZ");
    ASSERT_EQ(rs->EditMode(), ado::adEditInProgress);
    EXPECT_TRUE(dbs->DataChanged()); // the box still shows A1, the row holds ZZ
    EXPECT_EQ(rs->Fields("CODE").Value().toString(), "ZZ");
    EXPECT_EQ(rs->Fields("PRICE").Value().value<Money>(), Money::fromInt(9));
    EXPECT_EQ(pendingRows(), 1);

    // A new row: untouched is unchanged; typing changes it.
    rs->CancelBatch();
    dbs->Add();
    EXPECT_FALSE(dbs->DataChanged());
    note->setText("new");
    EXPECT_TRUE(dbs->DataChanged());
}

TEST_P(Binding, SettingsPersistOnlyWhenFalse)
{
    EXPECT_TRUE(dbs->WriteProperties().isEmpty());
    QStringList changed;
    QObject::connect(dbs, &DataBindingSource::PropertyChanged, [&changed](const QString& n) { changed << n; });
    dbs->setAutoSaveBatch(false);
    dbs->setAutoOverwriteChanges(false);
    const QVariantMap bag = dbs->WriteProperties();
    EXPECT_EQ(bag.keys(), QStringList({"AutoOverwriteChanges", "AutoSaveBatch"}));
    EXPECT_EQ(changed, QStringList({"AutoSaveBatch", "AutoOverwriteChanges"}));
    DataBindingSource other;
    other.ReadProperties(bag);
    EXPECT_FALSE(other.AutoSaveBatch());
    EXPECT_TRUE(other.AutoSetUpdated());
    EXPECT_FALSE(other.AutoOverwriteChanges());
    other.InitProperties();
    EXPECT_TRUE(other.AutoSaveBatch());
}

LDX_INSTANTIATE_ON_BACKENDS(Binding);

#include "test_DataBindingSource.moc"

// The bound recordset read again after its table was made again with its
// columns in another order: each control shows, and saves into, the field
// it names.
TEST_P(Binding, ARequeryWithTheFieldsInAnotherOrderKeepsEachControlOnItsField)
{
    bind();
    ASSERT_EQ(code->text(), "A1");
    auto other = adotest::openConnection(*db);
    other->Execute("DROP TABLE KVN.ORDERS");
    other->Execute("CREATE TABLE KVN.ORDERS (NOTE VARCHAR(50), CODE VARCHAR(20) NOT NULL, ORDER_ID INTEGER PRIMARY KEY, "
                   "DONE SMALLINT, QTY INTEGER NOT NULL, PRICE NUMERIC(19,4), UPDATED_BY INTEGER, UPDATED_AT DATE)");
    other->Execute("INSERT INTO KVN.ORDERS (ORDER_ID, CODE, NOTE, QTY, PRICE, DONE) VALUES (1, 'A1', 'first', 5, 1.5, 1)");
    rs->Requery();
    ASSERT_FALSE(rs->Eof());
    EXPECT_EQ(id->text(), "1");
    EXPECT_EQ(code->text(), "A1");
    EXPECT_EQ(note->text(), "first");
    EXPECT_EQ(qty->Value().value<Money>(), Money::fromInt(5));
    EXPECT_EQ(done->Value(), 1);

    dbs->Edit();
    note->setText("second");
    EXPECT_TRUE(dbs->Save());
    EXPECT_EQ(value("Select NOTE From KVN.ORDERS Where ORDER_ID = 1").toString(), "second");
    EXPECT_EQ(value("Select CODE From KVN.ORDERS Where ORDER_ID = 1").toString(), "A1");
}
