#pragma once

// A session for the sales order window on a fresh demo database: company
// 001 with its administrator signed in, a settings folder of the test's own,
// the control library's public object, the message answerer, and a window
// that can be driven through its page checks and save.

#include "CoreDatabase.h"
#include "SessionRows.h"
#include "ScriptedAnswerer.h"

#include "controls/widgets/Tasks.h"
#include "controls/widgets/TasksSideBar.h"
#include "core/modGetRS.h"
#include "core/modSession.h"
#include "sales/frmSalesOrders.h"
#include "shell/modForms.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>

#include <deque>
#include <memory>

class clsPublic;

// The window's own state that only opening a stored order or a later step
// writes, set directly for a test.
class SalesOrderTestAccess {
public:
    explicit SalesOrderTestAccess(frmSalesOrders& window) : w(window) {}
    void setEditMode(int mode) { w.mintEditMode = mode; }
    void setStoredStatus(int status) { w.mintOrderStatusOriginal = status; }
    void setOpenedExisting(int on) { w.mlngOpenedExisting = on; }
    void setCostCentreRule(int rule) { w.mlngCostCentreRule = rule; }
    void setLoadedLinesValue(Money value) { w.mcurLoadedLinesValue = value; }
    bool whatReady() const { return w.mblnWhatReady; }
    void setWhatReady(bool on) { w.mblnWhatReady = on; }

private:
    frmSalesOrders& w;
};

namespace salestest {

class SalesSession {
public:
    explicit SalesSession(ldxtest::Backend backend, int userId = 1, int userType = 1);
    ~SalesSession();

    coretest::CoreDatabase& core() { return *m_db; }
    ldxtest::TestDatabase& db() { return m_db->db(); }
    QString settingsFolder() const { return m_settings.path(); }

    // Trace lines written since the session started that contain the text.
    QStringList traced(const QString& text) const { return m_db->traceLines().filter(text); }

    ldxtest::ScriptedAnswerer answerer;

private:
    std::unique_ptr<coretest::CoreDatabase> m_db;
    QTemporaryDir m_settings;
    std::unique_ptr<clsPublic> m_pub; // the control library's public object
};

// A window whose page checks and save answer from a script (pass and
// "not saved" when the script is empty) and record what was asked.
class ScriptedOrderWindow : public frmSalesOrders {
public:
    bool ValidateOrderPage(const QString& Page) override
    {
        validated << Page;
        if (pageAnswers.empty())
            return true;
        const bool a = pageAnswers.front();
        pageAnswers.pop_front();
        return a;
    }
    bool SaveOrder(bool CloseAfterSave) override
    {
        saves << CloseAfterSave;
        return saveAnswer;
    }
    QStringList validated;
    std::deque<bool> pageAnswers;
    QList<bool> saves;
    bool saveAnswer = false;
};

// Sets a switch of company 001 (table Application).
inline void setSwitch(const ldxtest::TestDatabase& db, const char* property, int value)
{
    db.exec(QStringLiteral("UPDATE %1 SET Value = ? WHERE Company = '001' AND Property = ?")
                .arg(db.tableName(QStringLiteral("KVN.Application"))),
            {value, QString::fromLatin1(property)});
}

// What the answerer was asked, prompt by prompt.
inline QStringList prompts(const SalesSession& s)
{
    QStringList p;
    for (const auto& r : s.answerer.asked)
        p << r.prompt;
    return p;
}

// Runs a statement on a table (%1, its qualified name) and drops the
// recordset cache, so the window reads the change.
inline void sql(SalesSession& s, const QString& statement, const char* table)
{
    s.db().exec(statement.arg(s.db().tableName(QString::fromLatin1(table))));
    modGetRS::ClearRecordsetCache();
}

inline int taskState(frmSalesOrders& w, const QString& key) { return w.tasksSideBar->tasks()->Item(key)->State(); }

// Processes the deferred deletes, so a window that unloaded itself is gone.
inline void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

} // namespace salestest
