// The Suppliers window, driven offscreen through its public members and the
// scripted answerer on a session of the demo database (company 001:
// 7000120 with an active and an inactive contact, 7000140 in pounds,
// 7000150 with its contact in other letter case, 7000190 without accrual
// account and contacts; 7000180 not yet registered and without accrual
// account; "Stock Values Posting" on; purchase orders only as a test adds
// them).

#include "ListEditFixture.h"
#include "MainWindowSession.h"
#include "ScriptedAnswerer.h"
#include "Screenshot.h"
#include "ExportedWorkbook.h"
#include "DemoUsers.h"

#include "controls/binding/DataBindingSource.h"
#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/ZqFormHeader.h"
#include "controls/widgets/ZqLabel.h"
#include "core/modGetRS.h"
#include "customers/frmAccountsList.h"
#include "customers/frmAddressEdit.h"
#include "customers/modCustomerForms.h"
#include "platform/base/LdxError.h"
#include "platform/grid/FlexGrid.h"
#include "purchasing/frmSuppliers.h"
#include "shell/LDXTabControl.h"
#include "shell/modExcel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>

namespace {

using ldxtest::Backend;
using Answer = MessageRoutine::Answer;
using namespace ldxtest::demo_users;

// Each test works on one window at a time: open() creates it, w points to it, and the helpers
// below act on w, so they need an open() before them. The answerer collects every prompt in
// answers.asked and replies from answers.answers, which lets a test count prompts as well as read
// the last one.
class SuppliersTest : public ldxtest::ListEditFixture<frmSuppliers> {
protected:
    // The base set-up runs first, because the sign-in works on the session the base provides. JBE
    // with type 2 is the default user; a test that needs other rights signs in again before it
    // opens the window.
    void SetUp() override
    {
        ListEditFixture::SetUp();
        session->SignIn(JBE, 2);
        modCustomerForms::RegisterCustomerForms();
    }
    // Removes pop-ups that a test left open, before the base tears down the rest. inherits()
    // compares class names at run time, so frmPopupEditor needs no header here. The main window is
    // skipped and left to the base. topLevelWidgets() returns a list by value, so deleting widgets
    // inside the loop doesn't disturb the iteration.
    void TearDown() override
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != w.data()
                && (top->inherits("frmPopupEditor") || top->inherits("frmAccountsList") || top->inherits("frmAddressEdit")))
                delete top;
        ListEditFixture::TearDown();
    }
    // The column name is spliced into the statement because SQL can't bind an identifier as a
    // parameter; the account is bound. The raw QVariant is returned so that callers can tell a
    // stored Null from an empty text, a difference several tests depend on.
    QVariant supplierValue(const char* column, const QString& account)
    {
        return db().scalar(QStringLiteral("SELECT %1 FROM %2 WHERE Company = '001' AND Account = ?")
                               .arg(QLatin1String(column), table("Suppliers")),
                           {account});
    }
    int suppliers(const QString& account)
    {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Company = '001' AND Account = ?").arg(table("Suppliers")),
                           {account})
            .toInt();
    }
    // Setting the bound value stands for the user's pick in the dropdown: the window loads the
    // supplier in response, so its fields can be read straight afterwards.
    void choose(const QString& account) { w->zqddSuppliers->setBoundValue(account); }
    // The address editor opened by the link, its text accepted.
    void editAddress(const QString& text)
    {
        w->lblAddressEdit_Click();
        auto* editor = qobject_cast<frmAddressEdit*>(w->PopupForm());
        // A failed ASSERT leaves this helper but not the test that called it, so the calling test
        // goes on and reports further failures of its own.
        ASSERT_TRUE(editor);
        editor->txtAddress->setPlainText(text);
        editor->cmdOK_Click();
        // Lets queued events run, so that the editor's closing has been dealt with before the
        // caller reads the database or the window.
        QApplication::processEvents();
    }
    // Reads the display text of one column from the first row below the fixed heading rows, in the
    // order shown. With only the heading left the result is an empty list, which is how a test
    // recognises an emptied grid.
    QStringList shownContacts(const char* field) const
    {
        QStringList out;
        FlexGrid& g = *w->fgData;
        const int c = g.colIndex(QLatin1String(field));
        for (int r = g.fixedRows(); r < g.rows(); ++r)
            out << g.textDisplay(r, c);
        return out;
    }
};

// Runs the same checks under three sets of rights. With both rights all is offered; without right
// 7 only the registration link goes; without either the window turns into an enquiry, with a
// read-only recordset, "View" in place of "Edit", and no removing, adding or deleting.
TEST_P(SuppliersTest, ReadOnlyAgainstMaintainMode)
{
    struct Case {
        const char* what;
        int user, type;
        const char* extra; // a change of the user's rights before the load
        bool enquiry, link;
        const char* editText;
    } cases[] = {
        {"rights 6 and 7", JBE, 2, nullptr, false, true, "&Edit..."},
        {"right 6 without 7", JBE, 2, "MAINTAIN_SUPP_REG = 0", false, false, "&Edit..."},
        {"no rights", LHO, 3, nullptr, true, false, "&View..."},
    };
    // The order of the cases matters: the second one's UPDATE stays in the database, so the case
    // with full rights for the same user has to come before it. The third signs in as another
    // user, whom that change doesn't touch.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.extra)
            db().exec(QStringLiteral("UPDATE %1 SET %2 WHERE User_Id = ?").arg(table("Users"), QLatin1String(c.extra)), {c.user});
        // The rights were changed by direct SQL, so cached recordsets are dropped and the user
        // signs in again before the window opens; otherwise it could still work with the earlier
        // rights.
        modGetRS::ClearRecordsetCache();
        session->SignIn(c.user, c.type);
        frmSuppliers& f = open();
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Suppliers"));
        EXPECT_EQ(f.LDXFormHeader->CaptionRight(), c.enquiry ? QStringLiteral("Enquiry") : QString());
        EXPECT_EQ(f.EnquiryMode(), c.enquiry);
        EXPECT_EQ(f.fraAddSupp->isVisible(), c.link);
        EXPECT_EQ(f.cmdRemoveSupp->isVisible(), !c.enquiry);
        EXPECT_FALSE(f.cmdRemoveSupp->isEnabled()) << "no supplier shown yet";
        EXPECT_EQ(f.lblAddressEdit->isVisible(), !c.enquiry);
        EXPECT_EQ(f.cmdAdd->isEnabled(), !c.enquiry);
        EXPECT_EQ(f.cmdEdit->text(), QLatin1String(c.editText));
        // Integer division gives a size of 790 by 378.
        EXPECT_EQ(f.width(), 11850 / 15);
        EXPECT_EQ(f.height(), 5670 / 15);
        EXPECT_EQ(f.tabSuppliers->tabText(0), QStringLiteral("PO Address"));
        EXPECT_EQ(f.tabSuppliers->tabText(1), QStringLiteral("Supplier Contacts"));
        EXPECT_EQ(f.tabSuppliers->tabText(2), QStringLiteral("Account Address"));
        EXPECT_EQ(f.lblSuppAdd->Caption(), QStringLiteral("Register Supplier..."));
        EXPECT_EQ(f.dbsData->Recordset(), nullptr) << "nothing selected at load";
        choose(QStringLiteral("7000120"));
        ASSERT_TRUE(f.dbsData->Recordset());
        // Under batch-optimistic locking, edits stay pending in the recordset until they are
        // written as a batch; an enquiry gets a recordset that can't be edited at all.
        EXPECT_EQ(f.dbsData->Recordset()->LockType(), c.enquiry ? ado::adLockReadOnly : ado::adLockBatchOptimistic);
        EXPECT_EQ(f.cmdRemoveSupp->isEnabled(), true);
        ASSERT_TRUE(f.tabSuppliers->SwitchTo(frmSuppliers::ContactsPage));
        EXPECT_TRUE(f.cmdEdit->isDefault());
        // Row 0 is the heading, so this makes the first contact current. Edit and Delete depend on
        // a current contact, so their state says something about the rights only after this step.
        f.fgData->setRow(1);
        EXPECT_TRUE(f.cmdEdit->isEnabled());
        EXPECT_EQ(f.cmdDelete->isEnabled(), !c.enquiry);
        ASSERT_TRUE(f.tabSuppliers->SwitchTo(frmSuppliers::AccountPage));
        EXPECT_EQ(f.lblResetPOAddress->isVisible(), !c.enquiry) << "the PO address differs from the account's";
        // Each round needs a window that loads under its own rights. From here on f refers to a
        // deleted object, which is why it is declared inside the loop.
        delete w.data();
    }
    EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
}

// A Null in a supplier column means "take the account's value". The test shows the fallback on
// display, then what a save writes: contact, telephone, fax and e-mail equal to the account's stay
// Null and keep following it, while country and currency are stored as real values.
TEST_P(SuppliersTest, NullColumnsFollowTheAccountAndAnAddressEditFixesCountryAndCurrency)
{
    const QString printwell = QStringLiteral("7000140");
    // Must happen before the window opens, so that the supplier is loaded with the Nulls in place.
    db().exec(QStringLiteral("UPDATE %1 SET COUNTRY_CODE = NULL, CURRENCY = NULL WHERE Company = '001' AND Account = ?")
                  .arg(table("Suppliers")),
              {printwell});
    frmSuppliers& f = open();
    choose(printwell);
    using S = frmSuppliers;
    EXPECT_EQ(f.txtContact[S::PO]->text(), QStringLiteral("Gareth Hughes"));
    EXPECT_EQ(f.txtContact[S::Acc]->text(), QStringLiteral("Gareth Hughes"));
    EXPECT_EQ(f.txtPhone[S::PO]->text(), QStringLiteral("+44 161 872 4400"));
    EXPECT_EQ(f.txtEmail[S::PO]->text(), QStringLiteral("orders@printwell-supplies-ltd.co.uk"));
    EXPECT_EQ(f.txtAddress[S::PO]->toPlainText(), f.txtAddress[S::Acc]->toPlainText());
    EXPECT_TRUE(f.txtAddress[S::Acc]->toPlainText().startsWith(QStringLiteral("Printwell Supplies Ltd\n")))
        << f.txtAddress[S::Acc]->toPlainText().toStdString();
    EXPECT_EQ(f.zqddCountries[S::PO]->BoundValue().toString(), QStringLiteral("GB"));
    EXPECT_EQ(f.txtCurrency[S::PO]->text(), QStringLiteral("GBP"));
    EXPECT_EQ(f.txtAccrual[S::PO]->text(), f.txtAccrual[S::Acc]->text());
    EXPECT_EQ(f.txtAccrual[S::PO]->text(), QStringLiteral("Goods Received Not Invoiced (3.900000)"));
    EXPECT_EQ(f.zqddStatus->Text(), QStringLiteral("Active"));
    // isVisible() is false for a child of a hidden tab page whatever its own state, so the account
    // page has to be showing before the link's visibility means anything.
    ASSERT_TRUE(f.tabSuppliers->SwitchTo(S::AccountPage));
    EXPECT_FALSE(f.lblResetPOAddress->isVisible()) << "the PO address follows the account";
    ASSERT_TRUE(f.tabSuppliers->SwitchTo(S::POAddressPage));

    editAddress(QStringLiteral("Printwell Supplies Ltd\nGoods In\nTrafford Park Road 8\nM17 1HG Manchester"));
    EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
    EXPECT_EQ(supplierValue("EDITED_ADDRESS", printwell).toString(),
              QStringLiteral("Printwell Supplies Ltd\nGoods In\nTrafford Park Road 8\nM17 1HG Manchester"));
    for (const char* column : {"CONTACT_NAME", "TELEPHONE", "FAX", "EMAIL"})
        EXPECT_TRUE(supplierValue(column, printwell).isNull()) << column;
    // Unlike the contact fields, these are written although they equal the account's values.
    // trimmed() keeps padding in the column from affecting the comparison.
    EXPECT_EQ(supplierValue("COUNTRY_CODE", printwell).toString().trimmed(), QStringLiteral("GB"));
    EXPECT_EQ(supplierValue("CURRENCY", printwell).toString().trimmed(), QStringLiteral("GBP"));
    EXPECT_TRUE(f.isEnabled());

    // The reset link: shown while the two addresses differ; Yes stores Null again.
    ASSERT_TRUE(f.tabSuppliers->SwitchTo(S::AccountPage));
    EXPECT_TRUE(f.lblResetPOAddress->isVisible());
    // No must leave the stored address alone. The count of two prompts further down covers this
    // question and the following one, since nothing had been asked before.
    answers.answers = {Answer::No};
    f.lblResetPOAddress_Click();
    EXPECT_FALSE(supplierValue("EDITED_ADDRESS", printwell).isNull());
    answers.answers = {Answer::Yes};
    f.lblResetPOAddress_Click();
    ASSERT_EQ(answers.asked.size(), 2u);
    EXPECT_EQ(lastPrompt(), QStringLiteral("Do you want to reset the Supplier's PO Address from the QLA Account Address"));
    EXPECT_TRUE(supplierValue("EDITED_ADDRESS", printwell).isNull());
    EXPECT_EQ(f.tabSuppliers->currentIndex(), int(S::POAddressPage));
    EXPECT_FALSE(f.lblResetPOAddress->isVisible());
    // The reset moved the window to the PO address page, where the link is hidden in any case.
    // Only after returning to the account page does the check show that the link itself has gone.
    ASSERT_TRUE(f.tabSuppliers->SwitchTo(S::AccountPage));
    EXPECT_FALSE(f.lblResetPOAddress->isVisible()) << "the addresses agree again";
}

// The stored contact differs from the account's only in upper and lower case. It shows as stored
// until a save, even one that changes just the address, treats it as equal and writes Null; from
// then on the account's spelling appears.
TEST_P(SuppliersTest, ACaseDifferentContactIsSavedAsNull)
{
    const QString ordnerfabrik = QStringLiteral("7000150");
    frmSuppliers& f = open();
    choose(ordnerfabrik);
    EXPECT_EQ(f.txtContact[frmSuppliers::PO]->text(), QStringLiteral("HEIKE WOLTER")) << "a stored value shows unchanged";
    editAddress(QStringLiteral("Ordnerfabrik Nord GmbH\nTor 3\n22113 Hamburg"));
    EXPECT_TRUE(supplierValue("CONTACT_NAME", ordnerfabrik).isNull());
    // Choosing another supplier and coming back makes the window load this one again, so the text
    // checked next comes from the saved state.
    choose(QStringLiteral("7000100"));
    choose(ordnerfabrik);
    EXPECT_EQ(f.txtContact[frmSuppliers::PO]->text(), QStringLiteral("Heike Wolter")) << "the account's own form";
    EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
}

TEST_P(SuppliersTest, ContactsListDeleteAndEdit)
{
    frmSuppliers& f = open();
    choose(QStringLiteral("7000120"));
    ASSERT_TRUE(f.tabSuppliers->SwitchTo(frmSuppliers::ContactsPage));
    FlexGrid& g = *f.fgData;
    EXPECT_EQ(shownContacts("Contact_Name"), (QStringList{"Ayse Demir", "Stefan Müller"}));
    EXPECT_EQ(shownContacts("Status"), (QStringList{"Inactive", "Active"}));
    // Row 1 is the inactive contact and is struck through; row 2 is active and isn't.
    EXPECT_TRUE(g.cell(FlexGrid::CellFontStrikethru, 1, 0).toBool());
    EXPECT_FALSE(g.cell(FlexGrid::CellFontStrikethru, 2, 0).toBool());
    EXPECT_EQ(g.textMatrix(0, g.colIndex(QStringLiteral("Contact_Name"))), QStringLiteral("Contact"));
    EXPECT_EQ(f.CurrentContactId(), 0) << "no contact current after a fill";
    EXPECT_FALSE(f.cmdEdit->isEnabled());
    // Calling the handler directly gets past the disabled button and tests the handler's own guard
    // against having no current contact.
    f.cmdEdit_Click();
    EXPECT_EQ(f.PopupForm(), nullptr) << "Edit with no contact opens nothing";

    g.setRow(2);
    f.cmdEdit_Click();
    auto* popup = qobject_cast<QWidget*>(f.PopupForm());
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->windowTitle(), QStringLiteral("Contact - Edit"));
    delete popup;

    // Row 1 is the inactive contact, Contact_Id 5; Contact_Id 4 is the active one, which moves up
    // to row 1 after this deletion.
    g.setRow(1);
    answers.answers = {Answer::Yes};
    f.cmdDelete_Click();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Contact_Id = 5").arg(table("Supplier_Contacts"))).toInt(), 0)
        << "an inactive contact is deleted as any other";
    EXPECT_EQ(shownContacts("Contact_Name"), (QStringList{"Stefan Müller"}));
    EXPECT_EQ(f.CurrentContactId(), 0) << "no contact current after a deletion";
    EXPECT_FALSE(f.cmdEdit->isEnabled());
    EXPECT_FALSE(f.cmdDelete->isEnabled());

    // Deleted meanwhile by another user: told, and the list shows the database.
    g.setRow(1);
    db().exec(QStringLiteral("DELETE FROM %1 WHERE Contact_Id = 4").arg(table("Supplier_Contacts")));
    answers.asked.clear();
    answers.answers = {Answer::Yes};
    f.cmdDelete_Click();
    // Two prompts: the confirmation, then the failure message. Either of two wordings is accepted
    // for the latter.
    ASSERT_EQ(answers.asked.size(), 2u);
    EXPECT_TRUE(lastPrompt().startsWith(QStringLiteral("Unable to delete item.")) || lastPrompt().startsWith(QStringLiteral("Another user")))
        << lastPrompt().toStdString();
    EXPECT_TRUE(shownContacts("Contact_Name").isEmpty());
    // A clone shares the data but has its own filter, so the window's recordset isn't disturbed.
    // No record may stay pending, or the failed deletion would be tried again with a later save.
    ado::RecordsetPtr pending = f.ContactsRecordset()->Clone();
    pending->setFilter(int(ado::adFilterPendingRecords));
    EXPECT_EQ(pending->RecordCount(), 0);
}

// Contacts and orders block a removal whatever their status, so each case leaves just one reason
// of the weakest kind: an inactive contact, or a cancelled order for a supplier without contacts.
TEST_P(SuppliersTest, RemoveRefusalsAndRemovals)
{
    struct Case {
        const char* what;
        const char* account;
        const char* setup; // a statement of the back end ("C" the contacts, "O" the orders)
        const char* message;
    } cases[] = {
        {"only an inactive contact", "7000120", "DELETE FROM {C} WHERE Contact_Id = 4",
         "Deletion of a Supplier that has Contacts defined is not allowed."},
        {"only a cancelled order", "7000190",
         "INSERT INTO {O} (Company, PO_Number, PO_Status, Account) VALUES ('001', '26000901', -100, '7000190')",
         "Deletion of a Supplier that has order history is not allowed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The placeholders become the back end's own table names, so one statement text serves
        // every back end.
        db().exec(QString::fromLatin1(c.setup).replace(QStringLiteral("{C}"), table("Supplier_Contacts")).replace(QStringLiteral("{O}"), table("Purch_Orders")));
        frmSuppliers& f = open();
        choose(QLatin1String(c.account));
        answers.asked.clear();
        f.cmdRemoveSupp_Click();
        // A single prompt means the refusal came without the confirmation question being asked
        // first.
        ASSERT_EQ(answers.asked.size(), 1u);
        EXPECT_EQ(lastPrompt(), QLatin1String(c.message));
        EXPECT_EQ(suppliers(QLatin1String(c.account)), 1);
        delete w.data();
    }
    // Without this the order added above would still block the removal of 7000190.
    db().exec(QStringLiteral("DELETE FROM %1").arg(table("Purch_Orders")));

    // No keeps it; Yes removes it and shows the supplier now at its place.
    frmSuppliers& f = open();
    choose(QStringLiteral("7000190"));
    const int position = f.zqddSuppliers->ListIndex();
    const int count = f.zqddSuppliers->ListCount();
    answers.asked.clear();
    answers.answers = {Answer::No};
    f.cmdRemoveSupp_Click();
    EXPECT_EQ(lastPrompt(), QStringLiteral("Are you sure you want to remove this Supplier?"));
    EXPECT_EQ(suppliers(QStringLiteral("7000190")), 1);
    answers.answers = {Answer::Yes};
    f.cmdRemoveSupp_Click();
    EXPECT_EQ(suppliers(QStringLiteral("7000190")), 0);
    ASSERT_EQ(f.zqddSuppliers->ListCount(), count - 1);
    // The index stays the same unless the last entry was removed. With 9 entries, removing index 3
    // shows index 3 again, now the next supplier; removing index 8 gives min(8, 7) = 7, the new
    // last one.
    EXPECT_EQ(f.zqddSuppliers->ListIndex(), std::min(position, count - 2));
    EXPECT_EQ(f.Account(), f.zqddSuppliers->BoundValue().toString().trimmed()) << "the entry there is shown";

    // The last entry: the new last one is shown.
    f.zqddSuppliers->setListIndex(f.zqddSuppliers->ListCount() - 1);
    const QString last = f.Account();
    // Contacts would block the removal; orders were already cleared above.
    db().exec(QStringLiteral("DELETE FROM %1 WHERE Company = '001' AND Account = ?").arg(table("Supplier_Contacts")), {last});
    answers.answers = {Answer::Yes};
    f.cmdRemoveSupp_Click();
    EXPECT_EQ(suppliers(last), 0);
    EXPECT_EQ(f.zqddSuppliers->ListIndex(), f.zqddSuppliers->ListCount() - 1);
    EXPECT_NE(f.Account(), last);
}

// The edge of the rule tested before: with no entry left there is no neighbour to show. The tab is
// disabled and the fields keep their old content, because no other supplier is loaded over them.
TEST_P(SuppliersTest, RemovingTheOnlySupplierEmptiesTheList)
{
    db().exec(QStringLiteral("DELETE FROM %1 WHERE Company = '001' AND Account <> '7000190'").arg(table("Suppliers")));
    // The other suppliers were deleted by direct SQL, so a cached list could still contain them;
    // the count of 1 below confirms a fresh read.
    modGetRS::ClearRecordsetCache();
    frmSuppliers& f = open();
    ASSERT_EQ(f.zqddSuppliers->ListCount(), 1);
    choose(QStringLiteral("7000190"));
    EXPECT_TRUE(f.txtAccrual[frmSuppliers::PO]->text().isEmpty()) << "no accrual account";
    answers.answers = {Answer::Yes};
    f.cmdRemoveSupp_Click();
    EXPECT_EQ(suppliers(QStringLiteral("7000190")), 0);
    EXPECT_EQ(f.zqddSuppliers->ListCount(), 0);
    EXPECT_FALSE(f.tabSuppliers->isEnabled());
    EXPECT_EQ(f.txtContact[frmSuppliers::Acc]->text(), QStringLiteral("Emma Clarke")) << "the removed supplier's data stays";
}

// Registering a supplier raises a flag, read through CheckAccrual(), and the warning itself waits
// for the window's next activation, which clears the flag. 7000180 has no accrual account and so
// triggers the warning.
TEST_P(SuppliersTest, AccrualWarningOnceAfterARegistration)
{
    frmSuppliers& f = open();
    // Starts from a different supplier, so that finding 7000180 shown later proves the
    // registration switched to it.
    choose(QStringLiteral("7000100"));
    f.New_Supplier();
    auto* list = qobject_cast<frmAccountsList*>(f.PopupForm());
    ASSERT_TRUE(list);
    EXPECT_FALSE(f.isEnabled());
    const int c = list->fgData->colIndex(QStringLiteral("Account"));
    int row = -1;
    // Looks the account up by its text, so the test doesn't depend on the list's sorting; row
    // stays -1 if the account isn't offered.
    for (int r = list->fgData->fixedRows(); r < list->fgData->rows(); ++r)
        if (list->fgData->textMatrix(r, c).trimmed() == QStringLiteral("7000180"))
            row = r;
    ASSERT_GE(row, 0);
    list->fgData->setIsSelected(row, true);
    list->cmdOK_Click();
    QApplication::processEvents();
    EXPECT_EQ(suppliers(QStringLiteral("7000180")), 1);
    EXPECT_EQ(f.Account(), QStringLiteral("7000180")) << "the registered supplier is shown";
    EXPECT_TRUE(f.isEnabled());
    // At the next activation (the window's own, or called here when the
    // platform activated nothing) the warning comes once.
    f.Form_Activate();
    // The second call must add no prompt: the count of one below holds whether the window was
    // activated by the platform or only through these calls.
    f.Form_Activate();
    EXPECT_FALSE(f.CheckAccrual());
    ASSERT_EQ(answers.asked.size(), 1u) << lastPrompt().toStdString();
    EXPECT_EQ(lastPrompt(), QStringLiteral("No accrual account exists for this supplier, so Product Delivery transactions will "
                                           "not be allowed."));
    // A supplier with its accrual account: no warning.
    f.New_Supplier();
    ASSERT_TRUE(qobject_cast<frmAccountsList*>(f.PopupForm()));
    qobject_cast<frmAccountsList*>(f.PopupForm())->cmdCancel_Click();
    QApplication::processEvents();
    EXPECT_FALSE(f.CheckAccrual()) << "a closing without registration (0) sets nothing";
}

TEST_P(SuppliersTest, ExportHeading)
{
    frmSuppliers& f = open();
    choose(QStringLiteral("7000130"));
    ASSERT_TRUE(f.tabSuppliers->SwitchTo(frmSuppliers::ContactsPage));
    // Created before the export and read after it. The texts are looked up in the workbook's
    // strings, the cell positions in the sheet.
    ldxtest::ExportedWorkbook book;
    f.cmdExport_Click();
    const QString& strings = book.strings;
    const QString& sheet = book.sheet;
    ASSERT_FALSE(strings.isEmpty()) << lastPrompt().toStdString();
    // The account appears with a dot after its first digit, 7000130 as 7.000130. "Created on " is
    // checked without what follows it, so the result doesn't depend on the day of the run.
    for (const char* text : {"Suppliers - Supplier Contacts", "Supplier 7.000130", "Created on ", "Mike Russo"})
        EXPECT_TRUE(strings.contains(QLatin1String(text))) << text;
    // Lines 1, 3 and 5 hold the heading; 2 and 4 are empty.
    for (const char* cell : {"r=\"A1\"", "r=\"A3\"", "r=\"A5\""})
        EXPECT_TRUE(sheet.contains(QLatin1String(cell))) << cell;
    for (const char* cell : {"r=\"A2\"", "r=\"A4\""})
        EXPECT_FALSE(sheet.contains(QLatin1String(cell))) << cell;
}

TEST_P(SuppliersTest, SuppliersScreenshot)
{
    // The pictures have fixed file names, so one back end is enough and the others skip the test.
    if (GetParam() != Backend::SQLite)
        GTEST_SKIP() << "one picture";
    frmSuppliers& f = open();
    choose(QStringLiteral("7000120"));
    // Lets pending layout and paint events finish, so that the picture shows the chosen supplier.
    QApplication::processEvents();
    EXPECT_EQ(ldxtest::SaveScreenshot(f, QStringLiteral("purchasing/suppliers.png")), QString());
    ASSERT_TRUE(f.tabSuppliers->SwitchTo(frmSuppliers::ContactsPage));
    f.fgData->setRow(2);
    QApplication::processEvents();
    EXPECT_EQ(ldxtest::SaveScreenshot(f, QStringLiteral("purchasing/suppliers-contacts.png")), QString());
}

// TEST_P only defines the test bodies; this instantiation supplies the back ends they run on,
// which GetParam() returns.
LDX_INSTANTIATE_ON_BACKENDS(SuppliersTest);

} // namespace
