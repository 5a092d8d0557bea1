/*
 * Runs document output tests against stored rows instead of a live window. DocumentWindow answers
 * a read from a value the test has set, and otherwise from the StoredDocumentSource it owns.
 * DocumentOutputTest extends SigningTest: SetUp writes the demo rows, points process-wide state
 * (environment, session user, MDI area, main window) at the test, and TearDown takes it back. The
 * invoice(), creditNote() and purchaseOrder() builders query those demo rows, so they work only
 * after SetUp. FakeClient replaces the accounting client for the e-invoice step.
 */
#pragma once

// The document output on the stored demo documents of company 001 (the
// completed invoice of twelve lines, a credit note, an authorised purchase
// order) in an MDI area, with the scripted answerer, queues of the run's
// CUPS server, a signing certificate, mail drafts in a folder of the test
// and a private TMPDIR that must be empty after each test.

#include "CupsQueue.h"
#include "DemoLetterheads.h"
#include "HistoryGenerator.h"
#include "SigningFixture.h"
#include "StoredDocumentSource.h"

#include "core/IAccountingClient.h"
#include "core/modAppPublic.h"
#include "core/modGetRS.h"
#include "core/modSession.h"
#include "documents/IDocumentSource.h"
#include "documents/frmReports.h"
#include "documents/modDocumentForms.h"
#include "documents/modLDXReports.h"
#include "platform/base/LdxError.h"
#include "platform/registry/Registry.h"
#include "services/mail/clsEmail.h"
#include "shell/modForms.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QMdiArea>

#include <memory>
#include <optional>
#include <vector>

namespace doctest {

using ldxtest::CupsQueue;

inline const QString MailKey = QStringLiteral("Software\\Zq Zezaziv\\Email");

// The messages of the e-invoice step.
inline const QString NotAttachedInvoice = QStringLiteral("ZUGFeRD Data could not be attached to the invoice");
inline const QString NotAttachedCredit = QStringLiteral("ZUGFeRD Data could not be attached to the credit note");
// Begins with the whole text of NotAttachedInvoice, so a traced() count of that shorter text also
// counts lines that hold this one.
inline const QString UpgradeClient = QStringLiteral("ZUGFeRD Data could not be attached to the invoice - upgrade QLA Client");

// A source window over a stored document, with members a test changes.
class DocumentWindow : public IDocumentSource {
public:
    // The parameter name hides the member inside the initialiser, while base is the member,
    // already filled from stored. A name given by the test wins over the stored document's; with
    // neither, the name stays empty.
    explicit DocumentWindow(std::unique_ptr<StoredDocumentSource> stored = nullptr, QString name = {})
        : base(std::move(stored)), name(name.isEmpty() && base ? base->Name() : name)
    {
    }
    // Must stay declared before name: members are initialised in order of declaration, and the
    // constructor reads base to work out name.
    std::unique_ptr<StoredDocumentSource> base;
    QString name;
    // An unset optional passes the read on to base. A set one wins even when it holds 0, false or
    // an empty string, so a test can blank out a stored value.
    std::optional<int> current, original, poStatus;
    std::optional<QString> orderNumber, returnNumber, invoiceNumber, poNumber, orderFormatted;
    std::optional<bool> external, hide;
    std::optional<int> language;
    std::optional<QString> deliveryAddress, invoiceAddress, custEmail, buyerEmail, customer;
    std::optional<bool> autoEmails;
    QWidget* widget = nullptr;
    // A member read that raises (the window's members failing), by name.
    QString failing;

    QString Name() const override { return name; }
    // The argument of value_or is evaluated first, so base is read even when the override wins.
    // Without a base the fallback is an empty string, and the numeric and boolean reads below fall
    // back to 0 and false in the same way.
    QString OrderNumber() const override { return orderNumber.value_or(base ? base->OrderNumber() : QString()); }
    int OrderSubId() const override { return base ? base->OrderSubId() : 0; }
    QString OrderFormatted() const override
    {
        // This is the one read that honours failing. It comes before the override is looked at, so
        // a test that sets both gets the error.
        fail("OrderFormatted");
        return orderFormatted.value_or(base ? base->OrderFormatted() : QString());
    }
    QString InvoiceNumber() const override { return invoiceNumber.value_or(base ? base->InvoiceNumber() : QString()); }
    bool mblnExternalOrder() const override { return external.value_or(base && base->mblnExternalOrder()); }
    int mOrderLanguage() const override { return language.value_or(base ? base->mOrderLanguage() : 0); }
    int GetOrderStatus_Current() const override { return current.value_or(base ? base->GetOrderStatus_Current() : 0); }
    int GetOrderStatus_Original() const override { return original.value_or(base ? base->GetOrderStatus_Original() : 0); }
    QString ReturnNumber() const override { return returnNumber.value_or(base ? base->ReturnNumber() : QString()); }
    QString PurchOrderNumber() const override { return poNumber.value_or(base ? base->PurchOrderNumber() : QString()); }
    int PurchOrderStatus() const override { return poStatus.value_or(base ? base->PurchOrderStatus() : 0); }
    // The four recordsets have no override: they come straight from base and are null in a window
    // without a stored document.
    ado::RecordsetPtr HeaderRecordset() const override { return base ? base->HeaderRecordset() : nullptr; }
    ado::RecordsetPtr SubRecordset() const override { return base ? base->SubRecordset() : nullptr; }
    ado::RecordsetPtr LinesRecordset() const override { return base ? base->LinesRecordset() : nullptr; }
    ado::RecordsetPtr VATRecordset() const override { return base ? base->VATRecordset() : nullptr; }
    bool Hide_Line_Prices() const override { return hide.value_or(base && base->Hide_Line_Prices()); }
    QString ControlText(Control c) const override
    {
        // An override set to an empty string still counts as set, because the optional is tested
        // and not its text. The supplier has no override and falls through to base.
        if (c == Control::txtDeliveryAddress && deliveryAddress)
            return *deliveryAddress;
        if (c == Control::txtInvoiceAddress && invoiceAddress)
            return *invoiceAddress;
        if (c == Control::txtCustEmail && custEmail)
            return *custEmail;
        if (c == Control::txtBuyerEmail && buyerEmail)
            return *buyerEmail;
        if (c == Control::zqddCustomer && customer)
            return *customer;
        return base ? base->ControlText(c) : QString();
    }
    bool CustomerAllowsAutoEmails() const override { return autoEmails.value_or(base && base->CustomerAllowsAutoEmails()); }
    QWidget* Widget() const override { return widget; }

private:
    // Throws when failing equals the member's name exactly, case included. The default empty
    // failing matches no member name.
    void fail(const char* member) const
    {
        if (failing == QLatin1String(member))
            throw LdxError(438, name, QStringLiteral("Object doesn't support this property or method"));
    }
};

// The accounting client of a test: answers, raises or records.
class FakeClient : public IAccountingClient {
public:
    bool answer = true;
    // A value other than 0 is thrown as the number of an LdxError, and answer is then not used.
    int raise = 0;
    QStringList keys;
    bool ApplyZUGFeRDtoLDXInvoice(QString& Path, const QString& Key) override
    {
        // Recorded before the possible throw, so keys also holds the calls that failed. The file
        // at Path has to exist by now; if it does not, the test is marked failed but the call goes
        // on.
        keys << Key;
        EXPECT_TRUE(QFile::exists(Path));
        if (raise)
            throw LdxError(raise, QStringLiteral("QLACApp"), QStringLiteral("client failure"));
        return answer;
    }
};

class DocumentOutputTest : public SigningTest {
protected:
    void SetUp() override
    {
        // Must come first: it creates m_session, which the demo data below is written through.
        SigningTest::SetUp();
        // Read before the qputenv calls replace the values. A null QByteArray marks a variable
        // that was not set, which TearDown removes again instead of setting it to empty.
        saved = {{"LDX_REGISTRY_DIR", qgetenv("LDX_REGISTRY_DIR")}, {"HOME", qgetenv("HOME")},
                 {"XDG_CONFIG_HOME", qgetenv("XDG_CONFIG_HOME")}};
        qputenv("LDX_REGISTRY_DIR", QFile::encodeName(path(QStringLiteral("registry"))));
        qputenv("HOME", QFile::encodeName(path(QStringLiteral("home"))));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(path(QStringLiteral("home/.config"))));
        HistoryGenerator::writeDemo(m_session->cn());
        DemoLetterheads::add(m_session->cn(), QStringLiteral("001"));
        // SigningTest::SetUp has already fetched user tables through GetRS, before the demo rows
        // were written. The cache is therefore dropped here, and the session user is chosen again
        // from a newly fetched Users recordset.
        modGetRS::ClearRecordsetCache();
        modLDXReports::ReleaseLetterheads();
        modGetRS::GetRS(QStringLiteral("QLA_Users"));
        modGetRS::GetRS(QStringLiteral("Product_Groups"));
        auto users = modGetRS::GetRS(QStringLiteral("Users"));
        users->setFilter(QStringLiteral("QLA_USER_ID = 'ADM'"));
        modSession::SetSessionUserRow(users);
        main = std::make_unique<QMainWindow>();
        // A plain pointer is enough, because setCentralWidget hands the area to main, which
        // deletes it when main is reset.
        area = new QMdiArea;
        main->setCentralWidget(area);
        main->resize(1280, 860);
        main->show();
        modAppPublic::SetMdiArea(area);
        modSession::SetMainWindow(main.get());
        // The document route makes its windows by form name.
        modDocumentForms::RegisterDocumentForms();
        QApplication::processEvents();
    }
    // Undoes SetUp from the outside in: forms first, then the pointers to the window, then the
    // window itself. SigningTest::TearDown comes last because it ends the session and checks the
    // temporary directory, by which time forms, window and queues are gone.
    void TearDown() override
    {
        modForms::ClearForms();
        frmReports::SetReportFactory({});
        modAccountingClient::SetQLACApp(nullptr);
        modAppPublic::SetMdiArea(nullptr);
        modSession::SetMainWindow(nullptr);
        // Also deletes the MDI area. The application's pointers to both were cleared just before,
        // so none is left dangling.
        main.reset();
        modLDXReports::ReleaseLetterheads();
        // The default mail object outlives the test, so the method chosen by useMailDrafts would
        // otherwise carry over into the next one.
        clsEmail::Default().Email_SetSendMethod(ESM_Auto);
        queues.clear();
        for (const auto& [n, v] : saved) {
            if (v.isNull())
                qunsetenv(n);
            else
                qputenv(n, v);
        }
        SigningTest::TearDown();
    }

    ldxtest::TestDatabase& db() { return m_session->db(); }
    QString table(const char* t) { return db().tableName(QLatin1String(t)); }
    // Changes an existing row; a property that is not there is not added. Info is overwritten as
    // well, even when the caller leaves it out. The table is fetched again afterwards because
    // GetRS works with a cache.
    void setApplication(const QString& property, int value, const QString& info = {})
    {
        db().exec(QStringLiteral("UPDATE %1 SET Value = ?, Info = ? WHERE Company = '001' AND Property = ?").arg(table("KVN.Application")),
                  {value, info, property});
        modGetRS::GetRS(QStringLiteral("Application"), true);
    }
    // The column name goes into the SQL text, since a placeholder can stand for a value but not
    // for an identifier. Pass a literal column name.
    void setControl(const char* column, int value)
    {
        db().exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE Company = '001'").arg(table("KVN.Control"), QLatin1String(column)), {value});
        modGetRS::GetRS(QStringLiteral("Control"), true);
    }
    // The demo's completed invoice of twelve lines.
    std::unique_ptr<DocumentWindow> invoice()
    {
        // Finds the invoice by its content, not by a fixed number: status 100 and exactly twelve
        // lines. Grouping by Order_Sub_Id counts the lines of one part, so an order with parts of
        // seven and five lines does not match.
        const QString order =
            db().scalar(QStringLiteral("SELECT l.Order_Number FROM %1 l JOIN %2 s ON s.Company = l.Company AND s.Order_Number = "
                                       "l.Order_Number AND s.Order_Sub_Id = l.Order_Sub_Id WHERE l.Company = '001' AND "
                                       "s.Order_Sub_Status = 100 GROUP BY l.Order_Number, l.Order_Sub_Id HAVING COUNT(*) = 12")
                            .arg(table("KVN.Order_Sub_Lines"), table("KVN.Order_Sub")))
                .toString();
        // The status is not tested again, so this relies on the order found having a single part
        // with twelve lines.
        const int sub = db().scalar(QStringLiteral("SELECT Order_Sub_Id FROM %1 WHERE Company = '001' AND Order_Number = ? "
                                                   "GROUP BY Order_Sub_Id HAVING COUNT(*) = 12")
                                        .arg(table("KVN.Order_Sub_Lines")),
                                    {order})
                            .toInt();
        return std::make_unique<DocumentWindow>(StoredDocumentSource::SalesOrder(order, sub));
    }
    std::unique_ptr<DocumentWindow> creditNote()
    {
        // MIN makes the choice repeatable when the demo data holds several returns.
        const QString number =
            db().scalar(QStringLiteral("SELECT MIN(Return_Number) FROM %1 WHERE Company = '001'").arg(table("KVN.Returns"))).toString();
        return std::make_unique<DocumentWindow>(StoredDocumentSource::SalesReturn(number));
    }
    std::unique_ptr<DocumentWindow> purchaseOrder()
    {
        const QString number =
            db().scalar(QStringLiteral("SELECT MIN(PO_Number) FROM %1 WHERE Company = '001' AND PO_Status = 10").arg(table("KVN.Purch_Orders")))
                .toString();
        return std::make_unique<DocumentWindow>(StoredDocumentSource::PurchaseOrder(number));
    }
    // Counts lines and not occurrences: a line that holds the text twice adds 1. The comparison is
    // case-sensitive.
    int traced(const QString& text)
    {
        int n = 0;
        for (const QString& line : m_session->traceLines())
            n += line.contains(text) ? 1 : 0;
        return n;
    }
    // The suffix keeps the two database backends apart: with the default prefix, tag "a" gives
    // ldx_doc_a_s on SQLite and ldx_doc_a_p otherwise. The queue object lives until TearDown.
    QString queue(const QString& tag)
    {
        const QString name = queuePrefix + QStringLiteral("_%1_%2")
                                 .arg(tag, GetParam() == ldxtest::Backend::SQLite ? QStringLiteral("s") : QStringLiteral("p"));
        queues.push_back(std::make_unique<CupsQueue>(name));
        return name;
    }
    // Needs an earlier call of queue() in the same test, as back() on an empty vector is
    // undefined.
    CupsQueue& lastQueue() { return *queues.back(); }
    // The mail program is /bin/true, which exits with success and does nothing, so no real mail
    // client opens. drafts() looks in the Drafts folder below the Mail Folder set here.
    void useMailDrafts()
    {
        Registry::setValue(Registry::Root::CurrentUser, MailKey, QStringLiteral("Mail Folder"), path(QStringLiteral("mail")));
        Registry::setValue(Registry::Root::CurrentUser, MailKey, QStringLiteral("Mail Program"), QStringLiteral("/bin/true"));
        clsEmail::Default().Email_SetSendMethod(ESM_Outlook);
    }
    // Returns full paths; the list is empty while the folder does not exist yet.
    QStringList drafts() const
    {
        const QDir d(path(QStringLiteral("mail/Drafts")));
        QStringList out;
        for (const QString& f : d.entryList({QStringLiteral("*.eml")}, QDir::Files))
            out << d.filePath(f);
        return out;
    }
    // Both passwords must be the same: one encrypts the PKCS#12 data, the other is its stored,
    // scrambled form.
    void useCertificate()
    {
        setCertificate(QStringLiteral("001"), pdftest::pkcs12(pdftest::Pkcs12Kind::Aes, QStringLiteral("Zertifikat-1")),
                       scramble(QStringLiteral("Zertifikat-1")));
    }
    QStringList prompts() const
    {
        QStringList out;
        for (const auto& r : m_answers.asked)
            out << r.prompt;
        return out;
    }
    // pdfimages -list prints two heading lines before its rows, so four lines mean two images and
    // a PDF without images gives 0. Soft masks are listed as rows of their own and are counted
    // too.
    static int imageCount(const QString& pdf)
    {
        const QString list = ldxtest::RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
        const QStringList rows = list.split(u'\n', Qt::SkipEmptyParts);
        EXPECT_GE(rows.size(), 2) << list.toStdString();
        return int(rows.size()) - 2;
    }

    std::unique_ptr<QMainWindow> main;
    QMdiArea* area = nullptr;
    std::vector<std::unique_ptr<CupsQueue>> queues;
    // Holds the pointer to the variable's name and not a copy, so the names have to be string
    // literals.
    std::vector<std::pair<const char*, QByteArray>> saved;
    QString queuePrefix = QStringLiteral("ldx_doc");
};

// Has to be a macro: GTEST_SKIP returns from the function it stands in, so inside a helper
// function the test body would carry on.
#define REQUIRE_CUPS()                                                                                                \
    do {                                                                                                              \
        if (const QString why = CupsQueue::Unavailable(); !why.isEmpty())                                             \
            GTEST_SKIP() << why.toStdString();                                                                        \
    } while (0)

} // namespace doctest
