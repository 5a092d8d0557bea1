// The print run of the Document Destinations window after a save, on the
// stored demo documents (DocumentOutputFixture.h): each test gives the
// document type a set of rows of its own, one CUPS test queue per row, and
// reads back the jobs, the printed output and the mails left as drafts.

#include "DocumentOutputFixture.h"
#include "MailTestSupport.h"
#include "Screenshot.h"

#include "controls/binding/DataBindingSource.h"
#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/ZqFormHeader.h"
#include "documents/frmReportDest.h"
#include "platform/ado/Connection.h"
#include "platform/report/ReportDocument.h"
#include "reportlib/LDXFunctions.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QJsonObject>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace doctest;

constexpr int A = frmReportDest::DestAddressee, I = frmReportDest::DestInternal;

// A test writes its rows with rows(), which also makes the queues, then runs the window with
// open() and reads the outcome back through printed(), mails() and formOpenPoints(). The fixture
// holds one form at a time, so a test that opens again deletes the first form before that. A loop
// over cases also clears the queues and drafts it counts.
class PrintRunTest : public DocumentOutputTest {
protected:
    void SetUp() override
    {
        // The same text starts each name built by name(); keep the two alike.
        queuePrefix = QStringLiteral("ldx_out");
        DocumentOutputTest::SetUp();
        useCertificate();
        useMailDrafts();
        setControl("ALLOW_AUTO_EMAILING", 0); // tests that mail switch it on
    }
    void TearDown() override
    {
        // Tests often delete the form themselves; the QPointer is null then and there is nothing
        // left to do here.
        if (form) {
            // A form shown inside the main window sits in an MDI subwindow that owns it. Deleting
            // that frame takes the form along, while deleting the form alone would leave an empty
            // frame behind. This happens before the base fixture takes down what the form still
            // uses.
            auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget());
            QWidget* frame = sub ? static_cast<QWidget*>(sub) : form.data();
            delete frame;
        }
        DocumentOutputTest::TearDown();
    }

    // One line of the destinations set. With install set to false the row is stored but its queue
    // is not made, which is how a test gets a missing printer. The tray is a QVariant because it
    // is bound to the INSERT as it stands.
    struct Row {
        int destination;
        QString device; // a queue of the test, made by rows()
        QVariant tray = 0;
        bool install = true;
    };
    // The document type's set of the user, made of these rows in this order
    // (ids 101, 102, ...); every row's queue is made unless it says not.
    void rows(int reportId, const std::vector<Row>& set, int userId = 0)
    {
        // Clears two things: the test rows of earlier calls, whatever their report (ids above
        // 100), and the stored rows of this report for all users and for the given user. So ids
        // can start at 101 again without a clash, and calling rows(2, ...) after rows(1, ...)
        // leaves report 1 with no rows at all.
        db().exec(QStringLiteral("DELETE FROM %1 WHERE Report_Dest_Id > 100 OR (Company = '001' AND Report_Id = ? AND User_Id IN (0, ?))")
                      .arg(table("KVN.Report_Dest")),
                  {reportId, userId});
        int id = 100;
        for (const Row& r : set) {
            ++id;
            // Two rows may name the same device: the second finds the queue of the first, also
            // when the case differs, and shares it.
            if (r.install && !queueNamed(r.device))
                queues.push_back(std::make_unique<CupsQueue>(r.device));
            // Copies is 1 in each row, so a count above 1 in a test comes from the additional
            // copies handed to open(). User_Id 0 marks the set for all users.
            db().exec(QStringLiteral("INSERT INTO %1 (Report_Dest_Id, Company, User_Id, Report_Id, Destination, Description, "
                                     "Device_Name, Tray_Id, Copies, Updated_At, Updated_By) VALUES (?, '001', ?, ?, ?, ?, ?, ?, 1, "
                                     "CURRENT_TIMESTAMP, 1)")
                          .arg(table("KVN.Report_Dest")),
                      {id, userId, reportId, r.destination, QStringLiteral("Row %1").arg(id), r.device, r.tray});
        }
    }
    // The last letter tells the backends apart, so the same test run on both never uses one queue
    // name twice: name("own") is ldx_out_own_s on SQLite and ldx_out_own_p otherwise.
    QString name(const char* tag) const
    {
        return QStringLiteral("ldx_out_%1_%2")
            .arg(QLatin1String(tag), GetParam() == ldxtest::Backend::SQLite ? QStringLiteral("s") : QStringLiteral("p"));
    }
    // Compares without regard to case, as CUPS does with queue names. The queue stays owned by the
    // list, so the pointer is good only until queues.clear(); null means the test made no such
    // queue.
    CupsQueue* queueNamed(const QString& device) const
    {
        for (const auto& q : queues)
            if (q->Name().compare(device, Qt::CaseInsensitive) == 0)
                return q.get();
        return nullptr;
    }
    // The copies each queue printed (0: no job), in the order given.
    std::vector<int> printed(const QStringList& devices, int pages)
    {
        // A device without a queue counts as 0, just like a queue without a job. A test that must
        // tell the two apart asks queueNamed() itself.
        std::vector<int> out;
        for (const QString& d : devices) {
            CupsQueue* q = queueNamed(d);
            const QList<int> jobs = q ? q->Jobs() : QList<int>();
            // The copies of a row belong in one job, which is why they are counted from the pages
            // put out and not from the number of jobs.
            EXPECT_LE(jobs.size(), 1) << d.toStdString();
            if (jobs.isEmpty()) {
                out.push_back(0);
                continue;
            }
            EXPECT_TRUE(q->WaitForJob(jobs[0]));
            // Pages put out divided by pages of the document: 6 pages from a document of 2 are 3
            // copies. The division rounds down, so a partly printed copy is not counted. With no
            // page count the result is -1, which equals none of the expected numbers and spares a
            // division by zero.
            out.push_back(pages ? q->OutputPages() / pages : -1);
        }
        return out;
    }
    // Returns what FormOpen returns: true when the window stays open and waits for the user, false
    // when the run has ended, whether it printed or failed with a message. The new form replaces
    // the pointer without deleting the old one, so delete that first.
    bool open(IDocumentSource& source, int reportId, int copies)
    {
        form = new frmReportDest;
        return form->FormOpen(source, reportId, copies);
    }
    // The mails left as drafts: recipients, subject, attachment name and data.
    struct Mail {
        QString to, subject, attachment;
        QByteArray pdf;
    };
    // Reads the drafts present now, in the order drafts() lists them, and removes none. A test
    // that counts mails per case deletes the files before each run. If a mail had several parts
    // with a file name, the last one would be kept.
    std::vector<Mail> mails() const
    {
        std::vector<Mail> out;
        for (const QString& file : drafts()) {
            const QJsonObject mail = mailtest::parseOne(file);
            const QJsonObject headers = mail[QStringLiteral("headers")].toObject();
            Mail m{headers[QStringLiteral("To")].toString(), headers[QStringLiteral("Subject")].toString(), {}, {}};
            for (const auto& p : mail[QStringLiteral("parts")].toArray())
                if (p.toObject().contains(QStringLiteral("filename"))) {
                    m.attachment = p.toObject()[QStringLiteral("filename")].toString();
                    m.pdf = QByteArray::fromBase64(p.toObject()[QStringLiteral("data")].toString().toLatin1());
                }
            out.push_back(m);
        }
        return out;
    }
    int imagesIn(const QByteArray& pdf)
    {
        // The image count works on a file, so the attachment is written out first. The name is
        // fixed, and the next call uses the same file again.
        const QString file = path(QStringLiteral("attachment.pdf"));
        pdftest::writeFile(file, pdf);
        return imageCount(file);
    }
    // The invoice of a customer who accepts mails, with both addresses.
    std::unique_ptr<DocumentWindow> mailedInvoice()
    {
        // This sets the customer's side only. The company's switch ALLOW_AUTO_EMAILING is 0 after
        // SetUp, so a test that expects a mail must turn it on as well.
        auto w = invoice();
        w->autoEmails = true;
        w->custEmail = QStringLiteral("billing@customer.example");
        w->buyerEmail = QStringLiteral("buyer@customer.example");
        return w;
    }
    // Gives the two digits after the marker, so "*** ReportDest/FormOpen 02 ; ReportId = 1" yields
    // "02". The trace grows through the whole test: after a second open() the points of the first
    // still stand in front.
    QStringList formOpenPoints() const
    {
        QStringList out;
        for (const QString& line : m_session->traceLines())
            if (line.contains(QStringLiteral("ReportDest/FormOpen ")))
                out << line.section(QStringLiteral("ReportDest/FormOpen "), 1).left(2);
        return out;
    }

    // Becomes null when the form is deleted, by the test or by itself, so TearDown cannot delete
    // it twice.
    QPointer<frmReportDest> form;
};

// ---- copies --------------------------------------------------------------------------------------

TEST_P(PrintRunTest, CopiesPerRowByDocumentMailAndRowKind)
{
    REQUIRE_CUPS();
    struct Case {
        const char* what;
        int reportId;
        int additional;
        bool mailing; // company and customer accept mails
        std::vector<int> kinds;
        std::vector<int> copies; // per row; 0 nothing printed
        int mails;
    };
    // The rule behind the numbers: a row prints 1 copy; on an invoice each addressee row adds the
    // additional copies, with a negative number taken as 0; a mail replaces one copy of its
    // addressee row. So invoice 2 gives 1 + 2 = 3 on paper, or 2 when mailed, and invoice 0 mailed
    // gives 0. Credit notes are mailed too but ignore the additional copies. Delivery notes, pick
    // lists and purchase orders ignore them and are not mailed.
    const Case cases[] = {
        {"invoice 2, addressee first", 1, 2, false, {A, I}, {3, 1}, 0},
        {"invoice 2 mailed", 1, 2, true, {A, I}, {2, 1}, 1},
        {"invoice 2 mailed, internal first", 1, 2, true, {I, A}, {1, 2}, 1},
        {"invoice 2, internal first", 1, 2, false, {I, A}, {1, 3}, 0},
        {"invoice 0 mailed", 1, 0, true, {A, I}, {0, 1}, 1},
        {"invoice 0", 1, 0, false, {A, I}, {1, 1}, 0},
        {"invoice -3 counts as 0", 1, -3, false, {A, I}, {1, 1}, 0},
        {"invoice -3 mailed", 1, -3, true, {A}, {0}, 1},
        {"two addressee rows, two mails", 1, 1, true, {A, A, I}, {1, 1, 1}, 2},
        {"credit note mailed", 3, 2, true, {A, I}, {0, 1}, 1},
        {"credit note", 3, 2, false, {A, I}, {1, 1}, 0},
        {"delivery note", 2, 2, true, {A, I}, {1, 1}, 0},
        {"pick list", 5, 2, true, {I, I}, {1, 1}, 0},
        {"purchase order", 4, 2, true, {A, I}, {1, 1}, 0},
    };
    // The company's switch is on for the whole table, so a case without mailing differs only by
    // the customer's refusal.
    setControl("ALLOW_AUTO_EMAILING", 1);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Delivery notes (2) and pick lists (5) are printed from the window of an invoice, just as
        // the invoice itself is.
        std::unique_ptr<DocumentWindow> w = c.reportId == 3 ? creditNote() : c.reportId == 4 ? purchaseOrder() : invoice();
        w->autoEmails = c.mailing;
        w->custEmail = QStringLiteral("billing@customer.example");
        std::vector<Row> set;
        QStringList devices;
        for (int kind : c.kinds) {
            // The counter runs on across the cases, so no queue name comes back and no job of an
            // earlier case can be counted in a later one.
            devices << name(QByteArray::number(++n).constData());
            set.push_back({kind, devices.back()});
        }
        rows(c.reportId, set);
        for (const QString& f : drafts())
            QFile::remove(f);
        // False means that the run went through without waiting for the user, so the printed
        // copies can be read at once.
        EXPECT_FALSE(open(*w, c.reportId, c.additional));
        // Stops here if the form or its report is gone, since the page count below is taken from
        // them.
        ASSERT_TRUE(form && form->mrptDocument);
        EXPECT_EQ(printed(devices, form->mrptDocument->PageCount()), c.copies);
        EXPECT_EQ(int(mails().size()), c.mails);
        EXPECT_TRUE(form->CanUnload());
        EXPECT_FALSE(form->isVisible()) << "never shown";
        EXPECT_TRUE(m_answers.asked.empty()) << prompts().join(u'|').toStdString();
        delete form.data();
        queues.clear();
    }
    // Checked once after all cases: neither the printing nor the mailing may leave a temporary
    // file behind.
    EXPECT_TRUE(tempEntries().isEmpty()) << tempEntries().join(u' ').toStdString();
}

// A job after a save is named by its document and number, as the document's
// file is.
TEST_P(PrintRunTest, JobsAreNamedWithTheDocumentsNumber)
{
    REQUIRE_CUPS();
    // Trims the stored number and fills it with zeros to six digits: " 1234" becomes "001234".
    // Invoices and credit notes use this form; the others take their order number as the document
    // gives it.
    const auto six = [](const QString& n) { return QStringLiteral("%1").arg(n.trimmed().toLongLong(), 6, 10, QChar(u'0')); };
    int n = 0;
    for (int reportId : {1, 2, 3, 4, 5}) {
        SCOPED_TRACE(reportId);
        std::unique_ptr<DocumentWindow> w = reportId == 3 ? creditNote() : reportId == 4 ? purchaseOrder() : invoice();
        const QString expected = reportId == 1   ? QStringLiteral("Invoice ") + six(w->InvoiceNumber())
                                 : reportId == 2 ? QStringLiteral("Delivery Note ") + w->OrderFormatted()
                                 : reportId == 3 ? QStringLiteral("Credit Note ") + six(w->ReturnNumber())
                                 : reportId == 4 ? QStringLiteral("Purchase Order ") + w->PurchOrderNumber().trimmed()
                                                 : QStringLiteral("Pick List ") + w->OrderFormatted();
        // Guards the comparison below: if a purchase order had no number, the expected name would
        // end in a blank and the last word would be empty, and a job named without a number would
        // pass.
        ASSERT_GT(expected.section(u' ', -1).size(), 3) << expected.toStdString();
        const QString device = name(QByteArray("job") + QByteArray::number(++n));
        rows(reportId, {{I, device}});
        EXPECT_FALSE(open(*w, reportId, 0));
        CupsQueue* q = queueNamed(device);
        ASSERT_TRUE(q);
        ASSERT_EQ(q->Jobs().size(), 1) << prompts().join(u'|').toStdString();
        EXPECT_EQ(q->JobAttributes(q->Jobs()[0]).value(QStringLiteral("job-name")), expected);
        delete form.data();
        queues.clear();
    }
}

TEST_P(PrintRunTest, OwnSetReplacesTheAllUsersSetAndNamesIgnoreCase)
{
    REQUIRE_CUPS();
    const QString own = name("own"), all = name("all");
    rows(1, {{A, all}});
    // Inserted by hand because rows() would first delete the all-users row this test needs beside
    // it. Id 120 keeps clear of 101, and the device is stored in capitals while its queue is made
    // in small letters.
    db().exec(QStringLiteral("INSERT INTO %1 (Report_Dest_Id, Company, User_Id, Report_Id, Destination, Description, Device_Name, "
                             "Tray_Id, Copies, Updated_At, Updated_By) VALUES (120, '001', 1, 1, 1, 'Mine', ?, 0, 1, "
                             "CURRENT_TIMESTAMP, 1)")
                  .arg(table("KVN.Report_Dest")),
              {own.toUpper()});
    queues.push_back(std::make_unique<CupsQueue>(own));
    auto w = invoice();
    EXPECT_FALSE(open(*w, 1, 0));
    // Kept for the second run, because the form it is read from is deleted before that.
    const int pages = form->mrptDocument->PageCount();
    EXPECT_EQ(printed({own, all}, pages), (std::vector<int>{1, 0})) << "ADM's own row, on the queue of another case";
    // Without rows of his own the user gets the all-users set.
    delete form.data();
    // Only the user's own row goes; row 101 for all users stays. Its queue had no job in the first
    // run, so the one copy counted below must come from the second.
    db().exec(QStringLiteral("DELETE FROM %1 WHERE Report_Dest_Id = 120").arg(table("KVN.Report_Dest")));
    EXPECT_FALSE(open(*w, 1, 0));
    EXPECT_EQ(printed({all}, pages), (std::vector<int>{1}));
}

// ---- waiting -------------------------------------------------------------------------------------

TEST_P(PrintRunTest, MissingPrinterOrNoRowsWaitsAndPrintOnTheScreenPrintsOnce)
{
    REQUIRE_CUPS();
    // Each case its own missing queue: a queue made again under a used name
    // may still list the jobs of the one before.
    const QString present = name("present"), missingRow = name("missing"), added = name("added");
    struct Case {
        const char* what;
        std::vector<Row> set;
        QString missing;
    };
    const Case cases[] = {
        {"a printer missing", {{A, present}, {I, missingRow, 0, false}}, missingRow},
        {"no rows", {}, added},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString& missing = c.missing;
        rows(1, c.set);
        auto w = invoice();
        // Stands in for the document window, which the run disables while it waits and gives back
        // at the end.
        QWidget window;
        w->widget = &window;
        window.show();
        // The user mends the rows (the missing queue appears; with no rows
        // he adds one) and prints, while the document window waits.
        bool disabledWhileWaiting = false;
        // Counts only the timer's calls inside the wait loop. The test itself runs no event loop,
        // so a loop level of 1 or more means that PrintAfterSave is waiting. The || leaves the
        // counter alone until then, the first call in the loop plays the user, and later ones
        // return at once.
        int ticks = 0;
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, [&] {
            if (QThread::currentThread()->loopLevel() < 1 || ++ticks > 1)
                return; // only in the caller's wait loop, once
            disabledWhileWaiting = !window.isEnabled();
            QWidget* found = nullptr;
            ASSERT_TRUE(modAppPublic::FindVisibleForm(QStringLiteral("frmReportDest"), found));
            auto* f = static_cast<frmReportDest*>(found);
            // While a caller waits, the window may not be unloaded, the document type is fixed and
            // export is hidden; printing is the way on.
            EXPECT_FALSE(f->CanUnload());
            EXPECT_FALSE(f->zqddReportType->isEnabled());
            EXPECT_FALSE(f->cmdExport->isVisible());
            EXPECT_TRUE(f->cmdReport->isVisible());
            if (c.set.empty()) {
                f->cmdAdd_Click();
                f->txtDescription->setText(QStringLiteral("Added while waiting"));
                // setText() does not emit textEdited, which Qt keeps for typing, so the signal is
                // sent by hand to make the change count as the user's.
                emit f->txtDescription->textEdited(f->txtDescription->text());
                // The order matters: the queue must exist before the printer list is loaded, and
                // the list must hold it before the dropdown can pick it. The row is saved after
                // that, so that the run finds it.
                queues.push_back(std::make_unique<CupsQueue>(missing));
                f->LoadPrinterList();
                f->zqddPrinter->SetGridFromValue(missing, ddcrChangedByUser);
                f->cmdSave_Click();
            } else {
                // The row is already right, so the printer only has to appear; the form needs no
                // reload before printing.
                queues.push_back(std::make_unique<CupsQueue>(missing));
            }
            f->cmdReport_Click();
        });
        // Started before the call, because PrintAfterSave does not return until the user's part
        // has been played from inside its loop.
        user.start(0);
        frmReportDest::PrintAfterSave(*w, 1, 0);
        user.stop();
        EXPECT_EQ(ticks > 0, true) << "the caller waited";
        EXPECT_TRUE(disabledWhileWaiting);
        EXPECT_TRUE(window.isEnabled());
        EXPECT_TRUE(window.isMaximized());
        // The mended queue prints in both cases. In the first case the queue that was there all
        // along must have one job as well: more would mean that it printed before the wait and
        // again after it.
        QStringList devices{missing};
        if (!c.set.empty())
            devices.prepend(present);
        for (const QString& d : devices) {
            ASSERT_TRUE(queueNamed(d)) << d.toStdString();
            EXPECT_EQ(queueNamed(d)->Jobs().size(), 1) << d.toStdString() << " " << prompts().join(u'|').toStdString();
        }
        // The test runs no event loop, so a form given up with deleteLater() would stay alive.
        // This carries out the pending deletions before the search for the form.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QWidget* left = nullptr;
        EXPECT_FALSE(modAppPublic::FindLoadedForm(QStringLiteral("frmReportDest"), left)) << "unloaded";
        EXPECT_TRUE(m_answers.asked.empty()) << prompts().join(u'|').toStdString();
        queues.clear();
    }
}

TEST_P(PrintRunTest, TracePointsInOrderAndCaptionsByWindow)
{
    REQUIRE_CUPS();
    rows(1, {{A, name("trace")}});
    auto w = invoice();
    w->customer = QStringLiteral("Customer Ltd");
    EXPECT_FALSE(open(*w, 1, 0));
    // A run that goes through passes six points. One that waits for the user stops after 06, as
    // the end of this test shows.
    EXPECT_EQ(formOpenPoints(), (QStringList{"00", "02", "04", "06", "08", "10"}));
    const QString number = QStringLiteral("%1").arg(w->InvoiceNumber().toInt(), 6, 10, QChar(u'0'));
    // mrptReportId is still 0 on entry and equals the report's id by point 06, once the report has
    // been set up.
    EXPECT_EQ(traced(QStringLiteral("*** ReportDest/FormOpen 00 ; ReportId = 1; mrptReportId = 0 ***")), 1);
    EXPECT_EQ(traced(QStringLiteral("*** ReportDest/FormOpen 02 ; ReportId = 1; Order = ") + w->OrderFormatted()
                     + QStringLiteral("; Invoice = ") + number + QStringLiteral(" ***")),
              1);
    EXPECT_EQ(traced(QStringLiteral("*** ReportDest/FormOpen 06 ; ReportId = 1; mrptReportId = 1; mblnFormLoaded = True ***")), 1);
    EXPECT_EQ(traced(QStringLiteral("*** ReportDest/FormOpen 10 ; ReportId = 1; mrptReportId = 1 ***")), 1);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Document Destinations - Sales Orders - Customer Ltd - ") + w->OrderFormatted());
    EXPECT_EQ(form->LDXFormHeader->CaptionLeft(), QStringLiteral("Order Number ") + w->OrderFormatted());
    EXPECT_EQ(form->LDXFormHeader->CaptionRight(), QStringLiteral("Invoice No ") + number);
    EXPECT_EQ(traced(QStringLiteral("*** ReportDest/Print ; Report_Dest_Id = 101; Printer = ") + name("trace")
                     + QStringLiteral("; Tray = 0; Copies = 1; Job = ")),
              1);
    // An empty invoice number: the caption ends in a blank; a return by its number.
    delete form.data();
    // The same document is used again without its number. With no rows the form stays open, and
    // its caption can be read while it waits.
    w->invoiceNumber = QString();
    rows(1, {});
    EXPECT_TRUE(open(*w, 1, 0));
    EXPECT_EQ(form->LDXFormHeader->CaptionRight(), QStringLiteral("Invoice No "));
    // The trace still holds the six points of the first run; mid(6) leaves those of the second.
    EXPECT_EQ(formOpenPoints().mid(6), (QStringList{"00", "02", "04", "06"}));
}

// The document windows call the run by name: the window itself is the document.
TEST_P(PrintRunTest, FormOpenByWindowThroughTheMetaObject)
{
    rows(1, {});
    // A widget and a document in one object, as the real windows are, so FormOpen gets only a
    // QWidget pointer and has to find the document in it. The document data is moved out of a
    // temporary invoice.
    struct WindowWithDocument : QWidget, DocumentWindow {
        using DocumentWindow::DocumentWindow;
    } window(std::move(invoice()->base));
    window.setObjectName(QStringLiteral("frmSalesOrders"));
    form = new frmReportDest;
    bool waits = false;
    // A call by name is matched at run time against the method's name and parameter types. If
    // FormOpen were renamed or its parameters changed, the code would still compile and
    // invokeMethod would return false, which this catches.
    ASSERT_TRUE(QMetaObject::invokeMethod(form, "FormOpen", Qt::DirectConnection, Q_RETURN_ARG(bool, waits),
                                          Q_ARG(QWidget*, &window), Q_ARG(int, 1), Q_ARG(int, 0)));
    EXPECT_TRUE(waits) << "no rows: the window waits";
    // Read as a property because callers that know the window only by name reach it this way. A
    // property that did not exist would give an invalid QVariant and not false.
    EXPECT_EQ(form->property("CanUnload"), QVariant(false));
    EXPECT_EQ(form->WaitingParent(), &window);
    // A window without a document is refused before anything is held.
    frmReportDest other;
    QWidget plain;
    EXPECT_THROW(other.FormOpen(&plain, 1, 0), LdxError);
    EXPECT_TRUE(other.CanUnload());
}

// ---- mail ----------------------------------------------------------------------------------------

TEST_P(PrintRunTest, RecipientsFromBothAddressFields)
{
    REQUIRE_CUPS();
    setControl("ALLOW_AUTO_EMAILING", 1);
    // Each address is trimmed, a blank one is dropped, and what remains is joined with a
    // semicolon, the customer's address first.
    struct Case {
        const char* customer;
        const char* buyer;
        const char* to;
    } cases[] = {
        {" billing@customer.example ", "buyer@customer.example", "billing@customer.example;buyer@customer.example"},
        {"", " buyer@customer.example", "buyer@customer.example"},
        {"billing@customer.example", "  ", "billing@customer.example"},
        {"", "", ""},
    };
    rows(1, {{A, name("to")}});
    auto w = mailedInvoice();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        w->custEmail = QLatin1String(c.customer);
        w->buyerEmail = QLatin1String(c.buyer);
        for (const QString& f : drafts())
            QFile::remove(f);
        EXPECT_FALSE(open(*w, 1, 1));
        const std::vector<Mail> m = mails();
        ASSERT_EQ(m.size(), 1u) << "prepared also without a recipient";
        // The closing stars are part of the text searched for. Without them the line of the first
        // case, with both addresses, could also match the third, which has only the billing
        // address.
        EXPECT_EQ(traced(QStringLiteral(".pdf prepared for ") + QLatin1String(c.to) + QStringLiteral(" ***")), 1);
        // The header separates addresses in its own way, so blanks are removed and commas turned
        // into semicolons before the two lists are compared.
        EXPECT_EQ(QString(m[0].to).remove(u' ').replace(u',', u';').toStdString(), c.to) << "the mail's own list";
        delete form.data();
    }
}

TEST_P(PrintRunTest, MailedInvoiceCarriesSubjectMessageAndSignedPdf)
{
    REQUIRE_CUPS();
    setControl("ALLOW_AUTO_EMAILING", 1);
    db().exec(QStringLiteral("UPDATE %1 SET EMAIL_SUBJECT_NEW_INVOICE = 'Your invoice %N', EMAIL_MESSAGE_NEW_INVOICE = NULL "
                             "WHERE Company = '001'")
                  .arg(table("KVN.Control")));
    // The settings are held in memory after the first reading. Without reading them again the run
    // would still see the old subject.
    modGetRS::GetRS(QStringLiteral("Control"), true);
    rows(1, {{A, name("mail")}});
    auto w = mailedInvoice();
    EXPECT_FALSE(open(*w, 1, 0));
    const std::vector<Mail> m = mails();
    ASSERT_EQ(m.size(), 1u);
    const QString number = QStringLiteral("%1").arg(w->InvoiceNumber().toInt(), 6, 10, QChar(u'0'));
    // The number is added after the stored subject with a blank between: for invoice 1234 the mail
    // says "Your invoice %N 001234".
    EXPECT_EQ(m[0].subject, QStringLiteral("Your invoice %N ") + number) << "stored as it is, nothing replaced";
    EXPECT_EQ(m[0].attachment, QStringLiteral("Invoice ") + number + QStringLiteral(".pdf"));
    const QString pdf = path(QStringLiteral("signed.pdf"));
    pdftest::writeFile(pdf, m[0].pdf);
    EXPECT_TRUE(pdftest::signatureValid(pdf)) << pdftest::pdfsig(pdf).toStdString();
    EXPECT_EQ(traced(QStringLiteral("*** ReportDest/Mail ; Invoice ") + number + QStringLiteral(".pdf prepared for ")), 1);
    EXPECT_TRUE(tempEntries().isEmpty()) << tempEntries().join(u' ').toStdString();
}

TEST_P(PrintRunTest, NoMailWhenSwitchedOffRefusedOrWithoutInvoiceNumber)
{
    REQUIRE_CUPS();
    struct Case {
        const char* what;
        QVariant allow;
        bool customer;
        bool number;
        bool tracedWhy;
    };
    // A Null switch counts as off, like 0. Only the missing invoice number is traced as a reason;
    // a company or customer that does not want mails is passed over in silence.
    const Case cases[] = {
        {"company off", 0, true, true, false},
        {"company Null", QVariant(), true, true, false},
        {"customer refuses", 1, false, true, false},
        {"quotation without invoice number", 1, true, false, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString device = name(QByteArray("nomail").append(QByteArray::number(++n)).constData());
        // Written with a bound parameter so that Null can be stored as well as 0 and 1, then read
        // again for the run to see it.
        db().exec(QStringLiteral("UPDATE %1 SET ALLOW_AUTO_EMAILING = ? WHERE Company = '001'").arg(table("KVN.Control")), {c.allow});
        modGetRS::GetRS(QStringLiteral("Control"), true);
        rows(1, {{A, device}});
        auto w = mailedInvoice();
        w->autoEmails = c.customer;
        if (!c.number)
            w->invoiceNumber = QString();
        EXPECT_FALSE(open(*w, 1, 1));
        // One copy of the row plus one additional make 2. No mail went out, so none is taken off.
        EXPECT_EQ(printed({device}, form->mrptDocument->PageCount()), std::vector<int>{2}) << "all copies on paper";
        EXPECT_TRUE(mails().empty());
        EXPECT_EQ(traced(QStringLiteral("not mailed: the document has no invoice number")), c.tracedWhy ? 1 : 0);
        delete form.data();
        queues.clear();
    }
}

TEST_P(PrintRunTest, LetterheadsOnTheMailAndOffThePaper)
{
    REQUIRE_CUPS();
    setControl("ALLOW_AUTO_EMAILING", 1);
    struct Case {
        const char* what;
        int headers;
        std::vector<int> kinds;
        bool mailImages;
        bool paperImages;
    };
    // On pre-printed paper the report is built again without letterheads before the first row
    // prints. With the addressee first, the mail is made before that and still has the images.
    // With the internal row first, the report has already lost them when the mail's turn comes.
    // Plain paper needs no second build, so mail and paper both carry them.
    const Case cases[] = {
        {"pre-printed paper, addressee first", 0, {A, I}, true, false},
        {"pre-printed paper, internal first", 0, {I, A}, false, false},
        {"plain paper", 1, {A, I}, true, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setControl("PRINT_HEADERS_AND_FOOTERS", c.headers);
        QStringList devices;
        std::vector<Row> set;
        for (int kind : c.kinds) {
            devices << name(QByteArray("lh") .append(QByteArray::number(++n)).constData());
            set.push_back({kind, devices.back()});
        }
        rows(1, set);
        for (const QString& f : drafts())
            QFile::remove(f);
        auto w = mailedInvoice();
        EXPECT_FALSE(open(*w, 1, 1));
        const std::vector<Mail> m = mails();
        ASSERT_EQ(m.size(), 1u);
        EXPECT_EQ(imagesIn(m[0].pdf) > 0, c.mailImages);
        for (const QString& d : devices) {
            CupsQueue* q = queueNamed(d);
            ASSERT_EQ(q->Jobs().size(), 1);
            ASSERT_TRUE(q->WaitForJob(q->Jobs()[0]));
            EXPECT_EQ(imageCount(q->OutputPath()) > 0, c.paperImages) << d.toStdString();
        }
        // The flag shows how the run ended: false once the report was built again for pre-printed
        // paper, still true on plain paper.
        EXPECT_EQ(form->mblnShowLetterheads, c.headers == 1);
        delete form.data();
        queues.clear();
    }
    // A delivery note on pre-printed paper has none from the start.
    setControl("PRINT_HEADERS_AND_FOOTERS", 0);
    rows(2, {{A, name("lhdn")}});
    auto w = invoice();
    EXPECT_FALSE(open(*w, 2, 0));
    EXPECT_FALSE(form->mblnShowLetterheads);
    // The recordset with the graphics is already empty, so the report has no images to place and
    // needs no second build to lose them.
    EXPECT_EQ(form->mRptTables.Item(form->mirptGraphicsRSIndex).rs->RecordCount(), 0);
    CupsQueue* q = queueNamed(name("lhdn"));
    ASSERT_EQ(q->Jobs().size(), 1);
    ASSERT_TRUE(q->WaitForJob(q->Jobs()[0]));
    EXPECT_EQ(imageCount(q->OutputPath()), 0);
}

TEST_P(PrintRunTest, EInvoiceStepOfTheMailedInvoice)
{
    REQUIRE_CUPS();
    setControl("ALLOW_AUTO_EMAILING", 1);
    struct Case {
        const char* what;
        bool credit;
        int client; // 0 none, 1 true, 2 false, 3 raises +, 4 raises -
        bool switchedOn;
        bool schema;
        QStringList messages;
        int keys;
    };
    // If the client answers false, the message says the data is not attached, in a wording for
    // invoices or for credit notes. A positive error number, or no client at all, asks for an
    // upgrade of the client; a negative one counts like false. The number of keys tells whether
    // the client was asked: 0 when there is none, when the step is switched off or when the schema
    // lacks it.
    const Case cases[] = {
        {"embedded", false, 1, true, true, {}, 1},
        {"client says false", false, 2, true, true, {NotAttachedInvoice}, 1},
        {"credit note, false", true, 2, true, true, {NotAttachedCredit}, 1},
        {"raises positive", true, 3, true, true, {UpgradeClient}, 1},
        {"raises negative", true, 4, true, true, {NotAttachedCredit}, 1},
        {"no client", false, 0, true, true, {UpgradeClient}, 0},
        {"switched off", false, 1, false, true, {}, 0},
        {"schema without it", false, 1, true, false, {}, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setControl("ZUGFERD_INVOICES", c.switchedOn ? 1 : 0);
        if (!c.schema)
            db().exec(QStringLiteral("DELETE FROM %1 WHERE VERSION_NUMBER = 125").arg(table("KVN.VERSION")));
        auto client = std::make_shared<FakeClient>();
        client->answer = c.client == 1;
        client->raise = c.client == 3 ? 438 : c.client == 4 ? -2147221504 : 0;
        modAccountingClient::SetQLACApp(c.client ? client : nullptr);
        // Prompts of the case before are dropped, since the whole list is compared below.
        m_answers.asked.clear();
        for (const QString& f : drafts())
            QFile::remove(f);
        std::unique_ptr<DocumentWindow> w = c.credit ? creditNote() : invoice();
        w->autoEmails = true;
        w->custEmail = QStringLiteral("billing@customer.example");
        rows(c.credit ? 3 : 1, {{A, name(QByteArray("ei").append(QByteArray::number(++n)).constData())}});
        EXPECT_FALSE(open(*w, c.credit ? 3 : 1, 1));
        EXPECT_EQ(prompts(), c.messages);
        EXPECT_EQ(client->keys.size(), c.keys);
        EXPECT_EQ(mails().size(), 1u) << "the mail goes without the data too";
        delete form.data();
        queues.clear();
    }
}

// ---- failures ------------------------------------------------------------------------------------

TEST_P(PrintRunTest, FailingCaptionStepPassesTheErrorOnAndReleasesTheWindow)
{
    rows(1, {});
    auto w = invoice();
    QWidget window;
    w->widget = &window;
    // Makes this one member of the document raise an error. The failure comes while the captions
    // are set, after the report's id is known, which is why the trace shows mrptReportId = 1 at
    // point 99.
    w->failing = QStringLiteral("OrderFormatted");
    // Caught by hand instead of with EXPECT_THROW, because the number and text of the error are
    // checked too: the number stays as raised and the text gets a prefix.
    try {
        frmReportDest::PrintAfterSave(*w, 1, 0);
        ADD_FAILURE() << "no error";
    } catch (const LdxError& e) {
        EXPECT_EQ(e.number(), 438);
        EXPECT_EQ(e.description(), QStringLiteral("Unable to open report: Object doesn't support this property or method"));
    }
    EXPECT_TRUE(window.isEnabled());
    EXPECT_EQ(traced(QStringLiteral("*** ReportDest/FormOpen 99 ; ReportId = 1; mrptReportId = 1; Error = 438 - Object")), 1);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Nothing is left waiting, so the main window may close.
    for (QWidget* loaded : modAppPublic::LoadedWindows())
        if (auto* f = qobject_cast<frmReportDest*>(loaded))
            EXPECT_TRUE(f->CanUnload());
    // Opened directly: the instance gives the window up as well.
    form = new frmReportDest;
    // Without PrintAfterSave around it, nobody else cleans up: FormOpen itself must let go of the
    // document window before it passes the error on. Otherwise the form would refuse to close.
    EXPECT_THROW(form->FormOpen(*w, 1, 0), LdxError);
    EXPECT_TRUE(form->CanUnload());
    EXPECT_TRUE(form->close());
}

// The table keeps no Null tray; a row without one can only come from the
// recordset in memory.
TEST_P(PrintRunTest, WindowThatFailsToLoadLeavesNothingWaiting)
{
    rows(1, {});
    // The user list cannot be read.
    modGetRS::ClearRecordsetCache();
    // With the cache empty, these two are read while the tables are still in place, so that the
    // failure after the rename comes from the user list.
    modGetRS::GetRS(QStringLiteral("QLA_Users"));
    modGetRS::GetRS(QStringLiteral("Product_Groups"));
    QSqlQuery rename(m_session->cn().database());
    ASSERT_TRUE(rename.exec(QStringLiteral("ALTER TABLE %1 RENAME TO Users_Away").arg(table("KVN.Users"))))
        << rename.lastError().text().toStdString();
    auto w = invoice();
    EXPECT_FALSE(open(*w, 1, 0)) << "a window that could not load never waits";
    EXPECT_TRUE(form->CanUnload());
    EXPECT_FALSE(form->isVisible());
    ASSERT_EQ(m_answers.asked.size(), 1u);
    EXPECT_TRUE(m_answers.asked[0].prompt.startsWith(QStringLiteral("Error loading Document Destinations form")))
        << m_answers.asked[0].prompt.toStdString();
    // The run got no further than its entry point: no captions were set and no report was set up.
    EXPECT_EQ(formOpenPoints(), QStringList{"00"});
}

TEST_P(PrintRunTest, NullTrayPrintsOnTheDefaultTray)
{
    REQUIRE_CUPS();
    const QString first = name("nulltray"), second = name("tray2");
    // The first queue is left out so that the window waits, which gives the test time to change
    // the recordset in memory before it prints.
    rows(1, {{A, first, 1, false}, {I, second, 2}});
    auto w = invoice();
    ASSERT_TRUE(open(*w, 1, 0)) << "the first queue is missing";
    const ado::RecordsetPtr rs = form->dbsData->Recordset();
    rs->MoveFirst();
    rs->Fields(QStringLiteral("Tray_Id")).setValue(QVariant());
    rs->Update();
    queues.push_back(std::make_unique<CupsQueue>(first));
    form->cmdReport_Click();
    ASSERT_EQ(queueNamed(first)->Jobs().size(), 1) << prompts().join(u'|').toStdString();
    ASSERT_EQ(queueNamed(second)->Jobs().size(), 1) << "the run goes on";
    // A Null tray sends no InputSlot, which leaves the choice to the printer. The second row does
    // send one for its tray, so the option is missing because of the Null and not because trays
    // are ignored.
    EXPECT_EQ(queueNamed(first)->JobAttributes(queueNamed(first)->Jobs()[0]).value(QStringLiteral("InputSlot")), QString());
    EXPECT_EQ(queueNamed(second)->JobAttributes(queueNamed(second)->Jobs()[0]).value(QStringLiteral("InputSlot")),
              QStringLiteral("Tray1"));
    // The trace shows the Null as tray 0, the default.
    EXPECT_EQ(traced(QStringLiteral("*** ReportDest/Print ; Report_Dest_Id = 101; Printer = ") + first + QStringLiteral("; Tray = 0;")), 1);
    EXPECT_TRUE(m_answers.asked.empty()) << prompts().join(u'|').toStdString();
}

TEST_P(PrintRunTest, FailedRebuildWithoutLetterheadsEndsTheRun)
{
    REQUIRE_CUPS();
    setControl("PRINT_HEADERS_AND_FOOTERS", 0);
    int builds = 0;
    // The second build is the one without letterheads, made before the first page goes to paper.
    // The first build and later ones go to the usual builder, so only that step fails.
    frmReports::SetReportFactory([&builds](const QString& title) -> std::unique_ptr<ReportDocument> {
        if (++builds == 2)
            throw LdxError(326, QStringLiteral("GetCrystalReport"), QStringLiteral("Template locked"));
        return LDXFunctions::Instance().GetCrystalReport(title);
    });
    const QString device = name("rebuild");
    rows(1, {{A, device}, {I, name("rebuild2")}});
    auto w = invoice();
    EXPECT_FALSE(open(*w, 1, 0));
    // Exactly two: after the failure the run does not try again for the second row.
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(prompts(), QStringList{QStringLiteral("Unable to create report.\r\n\r\nTemplate locked")});
    EXPECT_TRUE(queueNamed(device)->Jobs().isEmpty());
    EXPECT_TRUE(queueNamed(name("rebuild2"))->Jobs().isEmpty());
    // The error ends in a message to the user and is not passed on, so FormOpen still goes through
    // all its points and returns false.
    EXPECT_EQ(formOpenPoints(), (QStringList{"00", "02", "04", "06", "08", "10"}));
    EXPECT_TRUE(form->CanUnload());
    EXPECT_EQ(traced(QStringLiteral("ReportDest/Print ;")), 0);
}

TEST_P(PrintRunTest, RefusedJobEndsTheRunAndKeepsItsPdf)
{
    REQUIRE_CUPS();
    const QString refusing = name("refuse"), later = name("later");
    rows(1, {{A, refusing}, {I, later}});
    // The queue exists, so the check for missing printers lets the run begin. The refusal comes
    // only when the job is sent.
    queueNamed(refusing)->Reject(QStringLiteral("Paper jam"));
    auto w = invoice();
    EXPECT_FALSE(open(*w, 1, 0));
    ASSERT_EQ(m_answers.asked.size(), 1u);
    const QString prompt = m_answers.asked[0].prompt;
    EXPECT_TRUE(prompt.startsWith(QStringLiteral("Unable to create report.\r\n\r\n"))) << prompt.toStdString();
    EXPECT_TRUE(prompt.contains(refusing)) << prompt.toStdString();
    EXPECT_TRUE(prompt.contains(QStringLiteral("refused the job: "))) << prompt.toStdString();
    EXPECT_TRUE(prompt.contains(QStringLiteral("not accepting jobs"))) << "the server's reason: " << prompt.toStdString();
    EXPECT_TRUE(prompt.contains(QStringLiteral("has been kept as"))) << prompt.toStdString();
    EXPECT_TRUE(queueNamed(later)->Jobs().isEmpty()) << "the run ended";
    EXPECT_EQ(traced(QStringLiteral("ReportDest/Print ;")), 0) << "nothing traced as printed";
    const QString kept = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                         + QStringLiteral("/QLA-LDX/Unprinted documents");
    // One file only: the PDF of the refused row is kept, and the row after it was never reached.
    EXPECT_EQ(QDir(kept).entryList(QDir::Files).size(), 1);
    EXPECT_TRUE(tempEntries().isEmpty()) << tempEntries().join(u' ').toStdString();
}

TEST_P(PrintRunTest, MailNotPreparedKeepsItsPdfAndPrintsEveryCopy)
{
    REQUIRE_CUPS();
    setControl("ALLOW_AUTO_EMAILING", 1);
    // The mail folder cannot be made under a file.
    pdftest::writeFile(path(QStringLiteral("blocked")), "x");
    Registry::setValue(Registry::Root::CurrentUser, MailKey, QStringLiteral("Mail Folder"), path(QStringLiteral("blocked/mail")));
    const QString device = name("unsent");
    rows(1, {{A, device}});
    auto w = mailedInvoice();
    EXPECT_FALSE(open(*w, 1, 1));
    // The row's copy and the additional one make 2. The copy that a mail would have replaced is
    // printed after all, because the mail was not prepared.
    EXPECT_EQ(printed({device}, form->mrptDocument->PageCount()), std::vector<int>{2});
    ASSERT_EQ(m_answers.asked.size(), 1u) << "one message: " << prompts().join(u'|').toStdString();
    EXPECT_TRUE(prompts().last().startsWith(QStringLiteral("The e-mail could not be prepared: "))) << prompts().join(u'|').toStdString();
    EXPECT_TRUE(prompts().last().contains(QStringLiteral("has been kept as"))) << prompts().join(u'|').toStdString();
    const QString kept = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                         + QStringLiteral("/QLA-LDX/Unsent documents");
    EXPECT_EQ(QDir(kept).entryList(QDir::Files).size(), 1);
    EXPECT_EQ(traced(QStringLiteral("ReportDest/Mail ;")), 0) << "nothing traced as sent";
    EXPECT_TRUE(tempEntries().isEmpty()) << tempEntries().join(u' ').toStdString();
}

// No desktop mail program (the automatic choice of method): one message says
// so and where the PDF was kept; the addressee prints every copy.
TEST_P(PrintRunTest, AutoMailWithoutAMailProgramSaysSoOnce)
{
    REQUIRE_CUPS();
    setControl("ALLOW_AUTO_EMAILING", 1);
    Registry::setValue(Registry::Root::CurrentUser, MailKey, QStringLiteral("Mail Program"), path(QStringLiteral("no-such-mailer")));
    // Replaces the way of sending set up for drafts in SetUp, so that the run looks for a mail
    // program and finds none at the path given above.
    clsEmail::Default().Email_SetSendMethod(ESM_Auto);
    const QString device = name("nomailer");
    rows(1, {{A, device}});
    auto w = mailedInvoice();
    EXPECT_FALSE(open(*w, 1, 1));
    EXPECT_EQ(printed({device}, form->mrptDocument->PageCount()), std::vector<int>{2});
    ASSERT_EQ(m_answers.asked.size(), 1u) << prompts().join(u'|').toStdString();
    const QString said = prompts().last();
    EXPECT_TRUE(said.startsWith(QStringLiteral("The e-mail could not be prepared: No mail program was found"))) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("Outlook")) || said.contains(QStringLiteral("Lotus"))) << said.toStdString();
    const QString kept = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                         + QStringLiteral("/QLA-LDX/Unsent documents");
    EXPECT_TRUE(said.contains(QStringLiteral("The document has been kept as ") + kept)) << said.toStdString();
    EXPECT_EQ(QDir(kept).entryList(QDir::Files).size(), 1);
    // The failed choice must not quietly fall back to leaving a draft.
    EXPECT_TRUE(drafts().isEmpty());
}

TEST_P(PrintRunTest, DocumentDestinationsWaitingScreenshot)
{
    if (GetParam() != ldxtest::Backend::SQLite)
        GTEST_SKIP() << "one picture";
    REQUIRE_CUPS();
    // The demo's invoice set: Office-Laser is installed, Sales-Printer is not.
    queues.push_back(std::make_unique<CupsQueue>(QStringLiteral("Office-Laser")));
    auto w = invoice();
    EXPECT_TRUE(open(*w, 1, 0));
    ASSERT_TRUE(form->isVisible());
    // Lets the window lay itself out and paint before the picture is taken.
    QApplication::processEvents();
    EXPECT_TRUE(m_answers.asked.empty()) << prompts().join(u'|').toStdString();
    // The comparison with an empty text passes when no error is reported, so a failed save shows
    // its reason in the test output.
    EXPECT_EQ(ldxtest::SaveScreenshot(*form, QStringLiteral("documents/document-destinations-waiting.png")), QString());
}

// Runs each TEST_P above once for each backend; GetParam() then tells name() and the screenshot
// test which one it is. Without this line GoogleTest would not run them.
LDX_INSTANTIATE_ON_BACKENDS(PrintRunTest);

} // namespace
