// The system parameters window: the binding's conversions, the checks of
// its fields and the save.

#include "admin/frmControlParameters.h"

#include "controls/binding/DataBindingSource.h"
#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/ZqCheckBox.h"
#include "controls/widgets/ZqForm.h"
#include "controls/widgets/ZqNumber.h"
#include "core/modAppPublicHelpers.h"
#include "core/modAppPublicQLA.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modLDXAddresses.h"
#include "core/modLDXSettings.h"
#include "core/modSession.h"
#include "core/modTrace.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/base/LdxError.h"
#include "platform/dialogs/MessageRoutine.h"
#include "products/clsNominalAccountBox.h"
#include "services/clsLanguage.h"
#include "shell/modActionGuard.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

namespace {

// Null, an invalid value and blank text all count as no choice, so a list bound to a code of
// spaces fails the required checks like an empty one.
bool chosen(const ZqDropdown* list)
{
    const QVariant v = list->BoundValue();
    return !modDatabase::IsNull(v) && v.isValid() && !v.toString().trimmed().isEmpty();
}

// The subledger digit of a "Ledger<n>_Cust_Supp" column (0: none).
int ledgerOf(const QString& field)
{
    // The digit is read at index 6, so the name needs at least seven characters:
    // "Ledger3_Cust_Supp" gives 3, while a bare "Ledger" stops here. digitValue returns -1 for a
    // character that is no digit, and the range test turns that, like a 0, into "no ledger".
    if (!field.startsWith(QLatin1String("Ledger"), Qt::CaseInsensitive) || field.size() < 7)
        return 0;
    const int n = field.at(6).digitValue();
    return n >= 1 && n <= 9 ? n : 0;
}

// Both conversions ask this, so a column whose null is shown as "000000" on reading is also the
// one whose "000000" may go back as null on saving.
bool isVoucherNumber(const QString& field)
{
    return field.compare(QLatin1String("VOUCHER_NUMBER_GRNI"), Qt::CaseInsensitive) == 0
           || field.compare(QLatin1String("VOUCHER_NUMBER_OTHER"), Qt::CaseInsensitive) == 0;
}

// Whether moving the focus to next runs the check of the field left.
bool causesChecks(const QWidget* next)
{
    // With no focus widget in the application the check still runs. A widget opts out by carrying
    // the property "CausesValidation" set to false; one without the property takes part.
    if (!next)
        return true;
    const QVariant v = next->property("CausesValidation");
    return !v.isValid() || v.toBool();
}

} // namespace

void frmControlParameters::ConnectHandlers()
{
    // OK and Cancel run through modActionGuard under their handler's name; the lists and check
    // boxes below are connected directly.
    connect(cmdOK, &QPushButton::clicked, this, [this] { modActionGuard::Run(*this, "cmdOK_Click", [this] { cmdOK_Click(); }); });
    connect(cmdCancel, &QPushButton::clicked, this,
            [this] { modActionGuard::Run(*this, "cmdCancel_Click", [this] { cmdCancel_Click(); }); });
    connect(zqddCCRule, &ZqDropdown::Click, this, &frmControlParameters::zqddCCRule_Click);
    connect(zqddHomeCountry, &ZqDropdown::Click, this, &frmControlParameters::zqddHomeCountry_Click);
    // The index is captured by value because the lambdas outlive the loop. Index i stands for the
    // column Ledger<i+1>_Cust_Supp.
    for (int i = 0; i < 9; ++i) {
        connect(zqchkQLASubledgerCust[size_t(i)], &ZqCheckBox::Click, this,
                [this, i](int reason) { zqchkQLASubledgerCust_Click(i, reason); });
        connect(zqchkQLASubledgerSupp[size_t(i)], &ZqCheckBox::Click, this,
                [this, i](int reason) { zqchkQLASubledgerSupp_Click(i, reason); });
    }
    // FailCheck turns the page itself and sets the flag meanwhile, so a page change made by a
    // check is not taken for the user's.
    connect(tabData, &QTabWidget::currentChanged, this, [this] {
        if (!m_switchingInCode)
            tabData_Switch();
    });
    for (QLineEdit* box : {txtVGInv, txtVGCN, txtVGCOS, txtVGGRNI, txtVGOther}) {
        box->installEventFilter(this);
        // textEdited fires for the user's typing and not for setText, so writing the upper-case
        // text back does not call this lambda again.
        connect(box, &QLineEdit::textEdited, this, [box](const QString& text) {
            const QString upper = text.toUpper();
            if (upper == text)
                return;
            // setText moves the cursor to the end, so its place is kept and put back. Upper case
            // can be longer than the input: with a maximum of 3, "aßb" becomes "ASSB" and is cut
            // to "ASS". The cursor is therefore limited to the new length.
            const int at = box->cursorPosition();
            box->setText(upper.left(box->maxLength()));
            box->setCursorPosition(std::min(at, int(box->text().size())));
        });
    }
    txtPODelivAddress->installEventFilter(this);
}

// --- the binding's conversions --------------------------------------------------------------

void frmControlParameters::onDataReadFromSource(const QString& field, QVariant& value)
{
    // A ledger column has no single control: its one number is spread over two check boxes, 1 for
    // the customer box and 2 for the supplier box. The value itself is handed back unchanged.
    if (const int n = ledgerOf(field)) {
        // Ticks come from the row only before the first activation: the
        // binding's later comparisons must not undo the user's clicks.
        if (mblnActivated)
            return;
        // Null is read as 0, and 0 leaves both boxes as they are, unticked and open to a click.
        const int stored = modDatabase::IsNull(value) ? 0 : modDatabase::NullToLong(value);
        ZqCheckBox* cust = zqchkQLASubledgerCust[size_t(n - 1)];
        ZqCheckBox* supp = zqchkQLASubledgerSupp[size_t(n - 1)];
        // Ticking one box disables its partner, which keeps the pair exclusive from the start; the
        // two Click handlers keep it so afterwards.
        if (stored == 1) {
            cust->setValue(1);
            supp->setEnabled(false);
        } else if (stored == 2) {
            supp->setValue(1);
            cust->setEnabled(false);
        }
        return;
    }
    if (isVoucherNumber(field)) {
        // Null, blank text and text that is no whole number all end as "000000"; a numeric text
        // such as "004711" passes untouched with its leading zeros.
        bool numeric = false;
        if (!modDatabase::IsNull(value))
            value.toString().trimmed().toLongLong(&numeric);
        if (!numeric)
            value = QStringLiteral("000000");
    }
}

// The reverse of onDataReadFromSource, called with the value on its way to the row. Columns not
// named here go through unchanged.
void frmControlParameters::onDataSaveToSource(const QString& field, QVariant& value)
{
    // What the binding passes in for a ledger column is replaced by the state of the two boxes.
    // For Ledger3 the boxes at index 2 are asked: customer ticked gives 1, supplier ticked 2,
    // neither 0.
    if (const int n = ledgerOf(field)) {
        if (zqchkQLASubledgerCust[size_t(n - 1)]->Value() != 0)
            value = 1;
        else if (zqchkQLASubledgerSupp[size_t(n - 1)]->Value() != 0)
            value = 2;
        else
            value = 0;
        return;
    }
    if (isVoucherNumber(field)) {
        // The "000000" shown for a null goes back as null; a stored
        // "000000" stays, so that a number drawn meanwhile is never undone.
        if (!modDatabase::IsNull(value) && value.toString() == QLatin1String("000000")) {
            // The displayed text cannot tell a null from a stored "000000", so the row's present
            // value decides. Without a recordset there is nothing stored to protect, and the value
            // becomes null.
            const ado::RecordsetPtr rs = dbsData->Recordset();
            if (!rs || modDatabase::IsNull(rs->Fields(field).Value()))
                value = modDatabase::Null();
        }
        return;
    }
    // An untouched null would stay null in the column; it is written as 0 instead.
    if (field.compare(QLatin1String("ZUGFERD_INVOICES"), Qt::CaseInsensitive) == 0 && modDatabase::IsNull(value))
        value = 0;
    // The inter-company code is a number in a text column: no number is null.
    else if (field.compare(QLatin1String("Inter_Co_VAT_Code"), Qt::CaseInsensitive) == 0 && !modDatabase::IsNull(value)
             && value.toString().trimmed().isEmpty())
        value = modDatabase::Null();
}

// --- field checks -----------------------------------------------------------------------------

bool frmControlParameters::VoucherGroup_Validate(QLineEdit* box)
{
    // A read-only box passes whatever it holds, since the user could not correct it.
    if (box->isReadOnly())
        return true;
    // Three groups must have at least two characters; the other two may also be empty, so for them
    // a single character is the one length refused. "A" fails in every box, an empty text fails in
    // txtVGInv but passes in txtVGOther. Surrounding blanks do not count.
    const bool required = box == txtVGInv || box == txtVGCN || box == txtVGCOS;
    const qsizetype length = box->text().trimmed().size();
    if (required ? length >= 2 : length != 1)
        return true;
    const QLabel* label = box == txtVGInv    ? lblVGInv
                          : box == txtVGCN   ? lblVGCN
                          : box == txtVGCOS  ? lblVGCOS
                          : box == txtVGGRNI ? lblVGGRNI
                                             : lblVGOther;
    QString prompt = lgs(QStringLiteral("MsgFieldInvalid"), QStringLiteral("%1 is invalid."), tsNone,
                         CaptionOf(lblVoucherGroup) + QStringLiteral(" / ") + CaptionOf(label));
    // The message box takes the focus from the field. While m_checking is set, eventFilter and
    // CheckOnLeave ignore that, so the check does not start a second time on top of its own
    // message.
    m_checking = true;
    LDXForm->MsgBoxZq(prompt, MessageRoutine::Exclamation);
    m_checking = false;
    box->setFocus();
    return false;
}

bool frmControlParameters::txtFreightRevenueAccount_Validate() { return m_revenueBox->Validate(); }

bool frmControlParameters::txtFreightExpenseAccount_Validate() { return m_expenseBox->Validate(); }

// Finds the check that belongs to a field; true means it may be left. Null and fields without a
// check of their own pass, so callers can hand over whatever widget has the focus.
bool frmControlParameters::ValidateField(QWidget* field)
{
    if (!field)
        return true;
    if (field == txtFreightRevenueAccount)
        return txtFreightRevenueAccount_Validate();
    if (field == txtFreightExpenseAccount)
        return txtFreightExpenseAccount_Validate();
    for (QLineEdit* box : {txtVGInv, txtVGCN, txtVGCOS, txtVGGRNI, txtVGOther})
        if (field == box)
            return VoucherGroup_Validate(box);
    return true;
}

// The focused field has not been left yet, so CheckOnLeave has not seen its latest text; the save
// has to check it here.
bool frmControlParameters::ValidateControls() { return ValidateField(QApplication::focusWidget()); }

// Runs from a timer after the FocusOut event, when focusWidget names the widget that received the
// focus. Nothing is checked if the focus has come back to the field, the window is closing, the
// field is no longer visible, or the new widget opts out through causesChecks.
void frmControlParameters::CheckOnLeave(QWidget* left)
{
    if (m_checking || m_closing || !left->isVisible())
        return;
    QWidget* next = QApplication::focusWidget();
    if (next == left || !causesChecks(next))
        return;
    ValidateField(left);
}

bool frmControlParameters::eventFilter(QObject* watched, QEvent* event)
{
    // The address is a multi-line box with its own rules for Enter; the voucher group boxes share
    // the part further down.
    if (watched == txtPODelivAddress) {
        if (event->type() == QEvent::FocusIn) {
            // Enter makes a new line while the address has the focus.
            cmdOK->setDefault(false);
        } else if (event->type() == QEvent::FocusOut) {
            // The default returns to OK when the address is left, but not in enquiry mode.
            cmdOK->setDefault(!mblnEnquiry);
        } else if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Five line breaks make six lines. A further Enter beeps, and returning true keeps the
            // key from reaching the box.
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                && txtPODelivAddress->toPlainText().count(u'\n') >= 5) {
                modAppPublic::Beep();
                return true;
            }
        }
        return QWidget::eventFilter(watched, event);
    }
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (!box)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::FocusIn) {
        // Selects the text without trailing blanks: "AB   " selects 2 characters. It waits for the
        // event loop because a mouse click sets the cursor after FocusIn and would undo the
        // selection. The box is the timer's context, so a box destroyed meanwhile gets no call.
        const int n = int(box->text().trimmed().size());
        QTimer::singleShot(0, box, [box, n] { box->setSelection(0, n); });
    } else if (event->type() == QEvent::FocusOut && !m_checking) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // A message box taking the focus is no leaving.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            QTimer::singleShot(0, this, [this, box] { CheckOnLeave(box); });
    }
    // The filter watches here without consuming: the box still has to handle its own focus events.
    return QWidget::eventFilter(watched, event);
}

// --- handlers of the other controls -------------------------------------------------------------

void frmControlParameters::zqchkQLASubledgerCust_Click(int index, int reason)
{
    // Values set by code come with another reason and must neither mark the window as changed nor
    // alter the partner box.
    if (reason != zqchkChangedByUser)
        return;
    mblnChanged = true;
    // Ticking locks the partner of the same ledger and unticking frees it, so onDataSaveToSource
    // does not meet a pair with both ticks set by the user.
    zqchkQLASubledgerSupp[size_t(index)]->setEnabled(zqchkQLASubledgerCust[size_t(index)]->Value() == 0);
}

void frmControlParameters::zqchkQLASubledgerSupp_Click(int index, int reason)
{
    if (reason != zqchkChangedByUser)
        return;
    mblnChanged = true;
    // The mirror image of the customer handler, with the same index on both sides.
    zqchkQLASubledgerCust[size_t(index)]->setEnabled(zqchkQLASubledgerSupp[size_t(index)]->Value() == 0);
}

void frmControlParameters::zqddCCRule_Click(int)
{
    if (mblnEnquiry)
        return;
    // Rule 3 is the one for which SaveParameters demands a choice in zqddCCC; under any other
    // rule, or none, the list is emptied and locked.
    const QVariant rule = zqddCCRule->BoundValue();
    const bool perCustomer = !modDatabase::IsNull(rule) && rule.isValid() && modDatabase::NullToLong(rule) == 3;
    // Emptied before it is locked, so that no earlier choice stays bound in a list the user can no
    // longer reach.
    if (!perCustomer && chosen(zqddCCC))
        zqddCCC->setBoundValue(modDatabase::Null());
    modAppPublic::EnableControl(zqddCCC, perCustomer, false);
}

void frmControlParameters::zqddHomeCountry_Click(int)
{
    // A missing country is treated like an EC country, so an empty list shows the fuller layout
    // with the intra-EC row.
    const QString code = modDatabase::NullToString(zqddHomeCountry->BoundValue()).trimmed();
    const bool ec = code.isEmpty() || modLDX::IsECCountry(code);
    lblVATType[1]->setVisible(ec);
    zqddVATType[1]->setVisible(ec);
    // The export row stands in its own place, or in the intra-EC row's.
    const int row = ec ? 2 : 1;
    // The distance between the first two labels serves as the row height. With labels at 100 and
    // 130 the third goes to 100 + 2 * 30 = 160 for an EC country, and to 130, the hidden row's
    // place, otherwise.
    lblVATType[2]->move(lblVATType[2]->x(), lblVATType[0]->y() + row * (lblVATType[1]->y() - lblVATType[0]->y()));
    zqddVATType[2]->move(zqddVATType[2]->x(), zqddVATType[0]->y() + row * (zqddVATType[1]->y() - zqddVATType[0]->y()));
    lblVATType[2]->setText(ec ? lgs(QStringLiteral("LitNonEC"), QStringLiteral("Non-EC"), tsColon)
                              : lgs(QStringLiteral("Freight0004"), QStringLiteral("Export"), tsColon));
    lblMixedRateVAT->setText(ec ? lgs(QStringLiteral("Ctrl0023"), QStringLiteral("Mixed Rate VAT Codes"), tsSpace)
                                : lgs(QStringLiteral("Ctrl0024"), QStringLiteral("Mixed Rate Tax Codes"), tsSpace));
    lblInterCoVAT->setText(ec ? lgs(QStringLiteral("Ctrl0020"), QStringLiteral("Inter-Company VAT Code"), tsColon)
                              : lgs(QStringLiteral("Ctrl0021"), QStringLiteral("Inter-Company Tax Code"), tsColon));
}

void frmControlParameters::tabData_Switch()
{
    // The binding is compared only until a change is known; mblnChanged is not taken back here,
    // even if the fields match the row again.
    if (!mblnChanged && dbsData->Recordset())
        mblnChanged = dbsData->DataChanged();
}

// --- the save -------------------------------------------------------------------------------------

void frmControlParameters::FailCheck(QWidget* control, const QString& caption, const QString& message, int errNo,
                                     const QString& errText)
{
    // The control's page has to be in front before setFocus, since a widget on a covered page
    // cannot take the focus. A negative page leaves the tabs alone.
    const int page = PageOf(control);
    if (page >= 0 && tabData->currentIndex() != page) {
        m_switchingInCode = true;
        tabData->setCurrentIndex(page);
        m_switchingInCode = false;
    }
    control->setFocus();
    // An empty message means "required", built from the caption; a caller with its own message may
    // leave the caption empty.
    QString prompt =
        message.isEmpty() ? lgs(QStringLiteral("MsgFieldReqd"), QStringLiteral("%1 is required"), tsNone, caption) : message;
    // Set so that the focus lost to the message box does not start a field check.
    m_checking = true;
    LDXForm->MsgBoxZq(prompt, MessageRoutine::Exclamation, QString(), errNo, errText);
    m_checking = false;
}

bool frmControlParameters::CheckFreight(QLineEdit* account, ZqDropdown* cc, ZqDropdown* project, QLabel* heading,
                                        QLabel* accountLabel, QLabel* ccLabel, QLabel* projectLabel)
{
    const QString number = account->text().trimmed();
    const QString section = heading->text() + QStringLiteral(" / ");
    // An empty account is allowed as long as the cc list is empty too; with a choice there, the
    // account is what is missing, and the message points to it.
    if (number.isEmpty()) {
        if (!chosen(cc))
            return true;
        FailCheck(account, section + CaptionOf(accountLabel));
        return false;
    }
    QString rule;
    try {
        // Trimmed and in upper case, so a rule read as "b " still matches the comparisons below.
        rule = modAppPublic::GetAnalysisRule(number).trimmed().toUpper();
    } catch (const LdxError& e) {
        // Without the rule the postings would fail later: nothing is saved.
        FailCheck(account, QString(), lgs(QStringLiteral("MsgAnalysisRuleFailed"),
                                          QStringLiteral("The analysis rule of account %1 could not be read."), tsNone,
                                          number),
                  int(e.number()), e.description());
        return false;
    }
    // B asks for both lists, C for cc and P for project; any other rule asks for neither. With B
    // and both empty, cc is reported first and project at the next attempt.
    if ((rule == u"B" || rule == u"C") && !chosen(cc)) {
        FailCheck(cc, section + CaptionOf(ccLabel));
        return false;
    }
    if ((rule == u"B" || rule == u"P") && !chosen(project)) {
        FailCheck(project, section + CaptionOf(projectLabel));
        return false;
    }
    return true;
}

// Each check ends the save at its first failure, so the user gets one message at a time with the
// focus on the field concerned. WriteRow is reached only when all of them pass.
bool frmControlParameters::SaveParameters()
{
    // 1. The focused field's own check (it shows its message).
    if (!ValidateControls())
        return false;
    // 2. Required fields, in order.
    const auto shown = [](const QWidget* w) { return !w->isHidden(); };
    // isHidden rather than isVisible: a box on a page that is not in front is not visible, yet it
    // is not hidden and still has to be filled.
    const auto emptyText = [](const QLineEdit* box) { return box->text().trimmed().isEmpty(); };
    const auto pair = [](const QLabel* a, const QLabel* b) { return CaptionOf(a) + QStringLiteral(" / ") + CaptionOf(b); };
    // An address made up of line breaks and blanks counts as empty.
    if (modLDX::GetSystemType() == 2
        && txtPODelivAddress->toPlainText().remove(QStringLiteral("\r\n")).remove(u'\n').trimmed().isEmpty()) {
        FailCheck(txtPODelivAddress, CaptionOf(lblPODelivAddress));
        return false;
    }
    // The last two groups are required only while their box is not hidden. txtVGOther is missing
    // from the list because it may stay empty.
    const struct {
        QLineEdit* box;
        QLabel* label;
        bool onlyShown;
    } groups[] = {{txtVGInv, lblVGInv, false}, {txtVGCN, lblVGCN, false}, {txtVGCOS, lblVGCOS, true}, {txtVGGRNI, lblVGGRNI, true}};
    for (const auto& g : groups)
        if (emptyText(g.box) && (!g.onlyShown || shown(g.box))) {
            FailCheck(g.box, pair(lblVoucherGroup, g.label));
            return false;
        }
    // The same rule 3 that unlocks zqddCCC in zqddCCRule_Click makes a choice in it compulsory.
    if (modDatabase::NullToLong(zqddCCRule->BoundValue()) == 3 && !chosen(zqddCCC)) {
        FailCheck(zqddCCC, CaptionOf(lblDefault));
        return false;
    }
    // 3, 4. Freight revenue, then expense (also while its section is hidden).
    if (!CheckFreight(txtFreightRevenueAccount, zqddFreightRevenueCC, zqddFreightRevenueProject, lblFreightRevenue,
                      lblFreightRevenueAccount, lblFreightRevenueCC, lblFreightRevenueProject))
        return false;
    if (!CheckFreight(txtFreightExpenseAccount, zqddFreightExpenseCC, zqddFreightExpenseProject, lblFreightExpense,
                      lblFreightExpenseAccount, lblFreightExpenseCC, lblFreightExpenseProject))
        return false;
    // 6-8.
    return WriteRow();
}

// Checks the user's right and saves the row inside one transaction, then refreshes what depends on
// the row. False means nothing was committed, and the window keeps its entries for another
// attempt.
bool frmControlParameters::WriteRow()
{
    const QString caption = windowTitle();
    ado::RecordsetPtr rs = dbsData->Recordset();
    // After a rollback no unsaved value stays in the shared cached rows
    // (postings and numbering read them); the controls keep the entries.
    const auto dropPending = [this, &rs] {
        dbsData->RSCurrentStateRestore();
        if (!rs)
            return;
        try {
            // The batch is cancelled through a clone, which in ADO shares the rows but has its own
            // position, so rs stays on its record.
            rs->Clone()->CancelBatch(ado::adAffectAll);
        } catch (const LdxError& e) {
            // Only traced: the caller is already on its way to reporting the save that failed.
            modTrace::Trace(objectName() + QStringLiteral("\tCancelBatch\t") + e.description());
        }
    };
    // Carries the refusal out of the transaction's block, so that the message box opens after the
    // guard has left its scope.
    bool rightWithdrawn = false;
    try {
        clsTransactionGuard transaction(*modDatabase::GetSharedConnection(), m_transactionHook);
        // The right as the database holds it now, not as the session read it.
        const ado::RecordsetPtr user = modSession::SessionUserRow();
        const QVariant id = user ? user->Fields(QStringLiteral("User_Id")).Value() : QVariant();
        const QVariant right = modDatabase::DBGetField(
            QStringLiteral("Select MAINTAIN_CONTROL From ") + modDatabase::OwnSchema() + QStringLiteral(".Users Where User_Id = ?"),
            {id});
        // Anything but a stored 1 refuses the save: no matching user row, a null or a 0.
        if (!right.isValid() || modDatabase::IsNull(right) || modDatabase::NullToLong(right) != 1) {
            rightWithdrawn = true;
        } else {
            // Taken before Save touches the recordset, as the state dropPending goes back to.
            dbsData->RSCurrentStateStore();
            if (dbsData->Save()) {
                transaction.Commit();
            } else {
                // The database is rolled back first and the cached rows are cleaned after it, the
                // order dropPending is written for.
                transaction.Rollback();
                dropPending();
                return false;
            }
        }
    } catch (const LdxError& e) {
        // The guard was destroyed when the exception left the try block, so here too the rows are
        // cleaned after the transaction has ended.
        dropPending();
        LDXForm->MsgBoxZqStd(ZqMsg_Fail_Update, caption, QString(), int(e.number()), e.description());
        return false;
    }
    if (rightWithdrawn) {
        LDXForm->MsgBoxZqStd(ZqMsg_Fail_Update, caption, QString(), 0,
                             lgs(QStringLiteral("MsgNoRight"), QStringLiteral("You do not have the right to make this change.")));
        return false;
    }
    // Saved: readers of the countries see the new home country, and the
    // product code width follows a new code format.
    try {
        // The countries' home-country columns follow the row's country.
        const QVariant country = rs->Fields(QStringLiteral("Country_Code")).Value();
        // Compared with the value remembered from before, so the countries are fetched again only
        // when the home country has changed.
        if (country != m_country) {
            modGetRS::GetRS(QStringLiteral("Countries"), true);
            m_country = country;
        }
        const QVariant type = rs->Fields(QStringLiteral("Product_Code_Type")).Value();
        const QVariant max = rs->Fields(QStringLiteral("Product_Code_Max")).Value();
        // Either column can alter the width, so a change in one of them is enough to reset it.
        if (type != m_codeType || max != m_codeMax) {
            modLDX::ResetProductCodeWidth();
            m_codeType = type;
            m_codeMax = max;
        }
    } catch (const LdxError& e) {
        // The row is committed by now. An error in the refresh is traced and the result stays
        // true, as false would tell the user that the save had failed.
        modTrace::Trace(objectName() + QStringLiteral("\tafter save\t") + e.description());
    }
    return true;
}
