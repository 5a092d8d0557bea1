/*
 * Fits the in-place list editor frmListEdit to the sales price bands by overriding its hooks. A
 * band code is filtered key by key in eventFilter, cleaned as a whole by ValidateControl when the
 * box loses focus, and compared with the stored codes in CheckRecord. A read-only txtBand marks a
 * code that is not open to change, and the last two steps then leave it alone. Deletion goes
 * through CanDelete, which tests the default band itself and leaves the usage counts to
 * DeleteRefusal.
 */
#include "customers/frmProductPriceBands.h"

#include "controls/binding/DataBindingSource.h"
#include "controls/widgets/ZqForm.h"
#include "core/modAppPublicHelpers.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modLDXSettings.h"
#include "core/modSession.h"
#include "platform/base/vbFormat.h"
#include "platform/dialogs/MessageRoutine.h"
#include "services/clsLanguage.h"
#include "services/modSharedInstances.h"
#include "controls/widgets/Twips.h"

#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

using Twips::px, Twips::LabelHeight, Twips::BoxHeight;

// Entry panel, in twips.
constexpr int CodeWidth = 615, NameLeft = 735, NameWidth = 3480;

// The table name becomes part of the SQL text, so pass fixed names only; company and band travel
// as parameters.
qlonglong countOf(const QString& table, const QString& band)
{
    return modDatabase::NullToLong(modDatabase::DBGetField(
        QStringLiteral("Select Count(*) From ") + modDatabase::OwnSchema() + u'.' + table
            + QStringLiteral(" Where Company = ? And Price_Band = ?"),
        {modSession::SessionCompany(), band}));
}

} // namespace

frmProductPriceBands::frmProductPriceBands(QWidget* parent) : frmListEdit(InPlace, parent)
{
    setObjectName(QStringLiteral("frmProductPriceBands"));
    lblBand = new QLabel(fraDataEntry);
    lblBand->setObjectName(QStringLiteral("lblBand"));
    txtBand = new QLineEdit(fraDataEntry);
    txtBand->setObjectName(QStringLiteral("txtBand"));
    txtBand->setMaxLength(1);
    txtBand->setProperty("DataField", QStringLiteral("Price_Band"));
    lblName = new QLabel(fraDataEntry);
    lblName->setObjectName(QStringLiteral("lblName"));
    txtName = new QLineEdit(fraDataEntry);
    txtName->setObjectName(QStringLiteral("txtName"));
    txtName->setProperty("DataField", QStringLiteral("Band_Name"));
    // In twips, the code box covers 0 to 615 and the name box 735 to 4215, which leaves a gap of
    // 120 between them.
    lblBand->setGeometry(0, 0, px(CodeWidth), px(LabelHeight));
    txtBand->setGeometry(0, px(LabelHeight), px(CodeWidth), px(BoxHeight));
    lblName->setGeometry(px(NameLeft), 0, px(NameWidth), px(LabelHeight));
    txtName->setGeometry(px(NameLeft), px(LabelHeight), px(NameWidth), px(BoxHeight));
    // Lets eventFilter see the keys before the box does; without it, unwanted characters would
    // show until the box is left.
    txtBand->installEventFilter(this);
    setTabOrder(txtBand, txtName);
    setTabOrder(txtName, cmdSave);
    setTabOrder(cmdSave, cmdCancel);
    ApplyOwnCaptions();
    SetFixedSizeTwips(6150, 4515);
}

frmListEdit::Caption frmProductPriceBands::Title() const
{
    return {QStringLiteral("LitPriceBandsSales"), QStringLiteral("Sales Price Bands")};
}

// The colon added here is for display; CheckRecord strips it again with CaptionOf when it names
// the field in a message.
void frmProductPriceBands::ApplyOwnCaptions()
{
    lblBand->setText(lgs(QStringLiteral("LitCode"), QStringLiteral("Code"), tsColon));
    lblName->setText(lgs(QStringLiteral("LitDescription"), QStringLiteral("Description"), tsColon));
}

ado::RecordsetPtr frmProductPriceBands::ListRecordset(bool)
{
    // Re-read from the database at every fill.
    return modGetRS::GetRS(QStringLiteral("Product_Price_bands"), true, false, ado::LockTypeEnum(LockType()));
}

std::vector<frmListEdit::ListColumn> frmProductPriceBands::ListColumns() const
{
    // The code column spans the code box and the gap after it.
    return {{QStringLiteral("Price_Band"), lblBand, NameLeft}, {QStringLiteral("Band_Name"), lblName, NameWidth}};
}

std::vector<frmListEdit::EntryControl> frmProductPriceBands::EntryControls() const
{
    return {{txtBand, true, false}, {txtName, false, false}};
}

std::vector<frmListEdit::RequiredEntry> frmProductPriceBands::RequiredEntries() const
{
    return {{txtBand, lblBand}, {txtName, lblName}};
}

// Typing "0a-B" would give "aB": the zero goes silently, the hyphen is refused by the filter, and
// the letters keep their case. A text of nothing but refused characters comes back empty.
QString frmProductPriceBands::CleanBandCode(const QString& text)
{
    QString clean;
    for (const QChar ch : text) {
        if (ch == u'0')
            continue;
        // Outside a key press the filter beeps for what it refuses.
        if (modAppPublic::FilterTextKey(ch.unicode(), false, true, true, true, false, false, false, false) != 0)
            clean += ch;
    }
    return clean;
}

bool frmProductPriceBands::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtBand && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Judges printable characters alone. Backspace and Tab have codes below 32, arrow keys
        // carry no text, and Ctrl shortcuts such as paste must get through; pasted text is cleaned
        // when the box loses focus.
        if (text.size() == 1 && text.at(0).unicode() >= 32 && !(key->modifiers() & Qt::ControlModifier)) {
            const QChar ch = text.at(0);
            // "0" is no band code; letters keep their case.
            if (ch == u'0' || modAppPublic::FilterTextKey(ch.unicode(), true, true, true, false, false, false, false, false) == 0)
                return true;
        }
    } else if (watched == txtBand && event->type() == QEvent::FocusOut) {
        ValidateControl(txtBand);
    }
    // Handled here without returning true, so the base class and the box still receive the focus
    // change.
    return frmListEdit::eventFilter(watched, event);
}

bool frmProductPriceBands::ValidateControl(QWidget* control)
{
    if (control == txtBand && !txtBand->isReadOnly()) {
        const QString clean = CleanBandCode(txtBand->text());
        // The text is replaced only when it differs, since setText also moves the cursor and
        // clears the undo history. The result is true in either case: a bad code is corrected, not
        // refused.
        if (clean != txtBand->text())
            txtBand->setText(clean);
    }
    return true;
}

bool frmProductPriceBands::CheckRecord(QString& message, QWidget*& focus)
{
    // An existing band keeps its code, and the count below would find that band itself and refuse
    // every edit of its name.
    if (txtBand->isReadOnly())
        return true;
    // Codes are unique per company whatever their letter case.
    const QString code = txtBand->text().trimmed();
    // Both sides are compared in upper case: with "A" stored, typing "a" counts 1 and is refused
    // with "Code already exists." in the English texts.
    const qlonglong n = modDatabase::NullToLong(modDatabase::DBGetField(
        QStringLiteral("Select Count(*) From ") + modDatabase::OwnSchema()
            + QStringLiteral(".Product_Price_Bands Where Company = ? And Upper(Price_Band) = ?"),
        {modSession::SessionCompany(), code.toUpper()}));
    if (n > 0) {
        focus = txtBand;
        message = lgs(QStringLiteral("MsgAlreadyExists"), QStringLiteral("%1 already exists."), tsNone, CaptionOf(lblBand));
        return false;
    }
    return true;
}

void frmProductPriceBands::SaveToSource(const QString& field, QVariant& value, bool&)
{
    // Null and invalid values pass unchanged, because toString would turn them into an empty
    // string. A name typed as "  Retail " is stored as "Retail".
    if (field.compare(u"Band_Name", Qt::CaseInsensitive) == 0 && !modDatabase::IsNull(value) && value.isValid())
        value = value.toString().trimmed();
}

bool frmProductPriceBands::CanDelete()
{
    const QString code = txtBand->text();
    QString defaultBand;
    modLDX::GetApplicationSetting(QStringLiteral("Default Customer Price Band"), defaultBand);
    // An empty setting means there is no default band to protect, so the comparison is skipped and
    // the usage checks decide.
    if (!defaultBand.isEmpty() && code == defaultBand) {
        ShowWarning(lgs(QStringLiteral("Prod0043"), QStringLiteral("Deletion of the Default Sales Price Band is not allowed.")));
        return false;
    }
    const QString refusal = DeleteRefusal();
    if (!refusal.isEmpty()) {
        ShowWarning(refusal);
        return false;
    }
    return true;
}

// Returns the first reason that applies, product prices before customers; an empty string means
// nothing stands against the deletion.
QString frmProductPriceBands::DeleteRefusal()
{
    const QString code = txtBand->text();
    if (countOf(QStringLiteral("Product_Prices"), code) > 0)
        return lgs(QStringLiteral("Prod0029"), QStringLiteral("Deletion of a Sales Price Band that has Product prices is not allowed."));
    // The count goes into the message with thousands grouped, so 1234 customers read as 1,234
    // where the comma is the separator.
    if (const qlonglong customers = countOf(QStringLiteral("Customers"), code); customers >= 1)
        return lgs(QStringLiteral("Prod0042"),
                   QStringLiteral("This Sales Price Band has been assigned to %1 Customer(s), deletion is not allowed."), tsNone,
                   vbFormat(customers, QStringLiteral("#,##0")));
    return {};
}

void frmProductPriceBands::AfterSave()
{
    // The list is read again with the new or edited band current.
    AdoptNewKey();
    // Comes after AdoptNewKey, so that the key to return to is in place when the list is filled
    // again.
    RefreshList(false, false);
}

// The error number is not shown; the user gets the window's caption in the first sentence and the
// description in a paragraph of its own.
void frmProductPriceBands::ShowListFailure(int, const QString& description)
{
    QString prompt = lgs(QStringLiteral("MsgUnableToDisplay"), QStringLiteral("Unable to display %1."), tsNone, CaptionText())
                     + QStringLiteral("\r\n\r\n") + description;
    LDXForm->MsgBoxZq(prompt, MessageRoutine::Exclamation);
}
