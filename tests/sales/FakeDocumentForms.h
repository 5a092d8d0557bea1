#pragma once

// Stand-ins for the windows the sales order window reaches by form name
// for its documents and returns: the document viewer, the document
// destinations, a sales return and the returns enquiry. Each records what
// it was asked into a log the test keeps.

#include "documents/IDocumentSource.h"
#include "platform/base/LdxError.h"
#include "shell/modForms.h"

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariantList>
#include <QWidget>

#include <memory>
#include <vector>

namespace salestest {

struct DocumentLog {
    // Viewer and document destinations: what FormOpen got and answered.
    struct Open {
        QPointer<QWidget> form;
        QWidget* parent = nullptr;
        bool parentDisabled = false;   // the caller was disabled when it opened
        bool disabledAtReady = false;  // ... and still when it became ready
        QString sourceOrder;           // OrderFormatted read through IDocumentSource
        int reportId = 0;
        int copies = -1;
    };
    std::vector<Open> opens;
    bool answer = true;     // what FormOpen returns
    bool raise = false;     // FormOpen raises an error instead
    bool readyLater = true; // ready on a later pass of the event loop
    // Returns window and enquiry.
    struct Return {
        QPointer<QWidget> form;
        QString number;
        int mode = 0;
        bool noOrders = false;
    };
    std::vector<Return> returns;
    struct Enquiry {
        QPointer<QWidget> form;
    };
    std::vector<Enquiry> enquiries;
    // Sales orders opened (by the returns window's View Orders).
    struct Order {
        QString number;
        int sub = 0;
        int mode = 0;
    };
    std::vector<Order> orders;
};

// Viewer ("frmReports") and document destinations ("frmReportDest") in one:
// FormOpenSource with the viewer's or the destination's arguments, as the
// document route calls them by name; ready (and CanUnload) on the next pass
// of the event loop.
class FakeDocumentWindow : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool ReadyToClose READ ready NOTIFY ReadyToCloseChanged)
    Q_PROPERTY(bool CanUnload READ ready NOTIFY ReadyToCloseChanged)
public:
    explicit FakeDocumentWindow(std::shared_ptr<DocumentLog> log) : m_log(std::move(log)) {}

    Q_INVOKABLE bool FormOpenSource(IDocumentSource* Source) { return open(Source, 0, -1); }
    Q_INVOKABLE bool FormOpenSource(IDocumentSource* Source, int ReportId, int AdditionalCopies)
    {
        return open(Source, ReportId, AdditionalCopies);
    }
    bool ready() const { return m_ready; }

signals:
    void ReadyToCloseChanged();

private:
    bool open(IDocumentSource* source, int reportId, int copies)
    {
        QWidget* parent = source->Widget();
        DocumentLog::Open o;
        o.form = this;
        o.parent = parent;
        o.parentDisabled = parent && !parent->isEnabled();
        o.sourceOrder = source->OrderFormatted();
        o.reportId = reportId;
        o.copies = copies;
        m_log->opens.push_back(o);
        if (m_log->raise)
            throw LdxError(5, QStringLiteral("FakeDocumentWindow"), QStringLiteral("No printer."));
        const size_t index = m_log->opens.size() - 1;
        const auto becomeReady = [this, index, parent = QPointer<QWidget>(parent)] {
            m_log->opens[index].disabledAtReady = parent && !parent->isEnabled();
            m_ready = true;
            emit ReadyToCloseChanged();
        };
        if (m_log->readyLater)
            QTimer::singleShot(0, this, becomeReady);
        else
            becomeReady();
        return m_log->answer;
    }

    std::shared_ptr<DocumentLog> m_log;
    bool m_ready = false;
};

class FakeSalesReturn : public QWidget {
    Q_OBJECT
public:
    explicit FakeSalesReturn(std::shared_ptr<DocumentLog> log) : m_log(std::move(log)) {}
    Q_INVOKABLE bool OpenExistingReturn(const QString& ReturnNumber, int EditMode, bool NoOrders)
    {
        m_log->returns.push_back({this, ReturnNumber, EditMode, NoOrders});
        return true;
    }

private:
    std::shared_ptr<DocumentLog> m_log;
};

class FakeReturnsEnquiry : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString OrderNo MEMBER OrderNo)
    Q_PROPERTY(QString InvoiceNo MEMBER InvoiceNo)
public:
    explicit FakeReturnsEnquiry(std::shared_ptr<DocumentLog> log) : m_log(std::move(log))
    {
        m_log->enquiries.push_back({this});
    }
    QString OrderNo, InvoiceNo;

private:
    std::shared_ptr<DocumentLog> m_log;
};

class FakeSalesOrder : public QWidget {
    Q_OBJECT
public:
    explicit FakeSalesOrder(std::shared_ptr<DocumentLog> log) : m_log(std::move(log)) {}
    Q_INVOKABLE bool OpenExistingOrder(const QString& OrderNumber, int OrderSubId, int EditMode)
    {
        m_log->orders.push_back({OrderNumber, OrderSubId, EditMode});
        return true;
    }

private:
    std::shared_ptr<DocumentLog> m_log;
};

// Registers the sales order stand-in as "frmSalesOrders" into the log.
inline void registerSalesOrderFake(const std::shared_ptr<DocumentLog>& log)
{
    modForms::RegisterForm(QStringLiteral("frmSalesOrders"), [log] { return static_cast<QWidget*>(new FakeSalesOrder(log)); });
}

// Registers the four fakes by their form names.
inline std::shared_ptr<DocumentLog> registerDocumentFakes()
{
    auto log = std::make_shared<DocumentLog>();
    for (const char* name : {"frmReports", "frmReportDest"})
        modForms::RegisterForm(QString::fromLatin1(name), [log] { return static_cast<QWidget*>(new FakeDocumentWindow(log)); });
    modForms::RegisterForm(QStringLiteral("frmSalesReturns"), [log] { return static_cast<QWidget*>(new FakeSalesReturn(log)); });
    modForms::RegisterForm(QStringLiteral("frmReturnsEnquiry"),
                           [log] { return static_cast<QWidget*>(new FakeReturnsEnquiry(log)); });
    return log;
}

} // namespace salestest
