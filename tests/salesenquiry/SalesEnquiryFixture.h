#pragma once

// A sales enquiry window's test on one back end: a registry folder of its
// own, a fresh demo database without company 001's orders and returns, user
// 1 in session and a scripted answerer; the window under test (w) deleted
// at the end.

#include "CoreDatabase.h"
#include "ScriptedAnswerer.h"
#include "SessionRows.h"

#include "core/modSession.h"
#include "services/clsPublic.h"
#include "shell/modForms.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QTemporaryDir>

#include <memory>

template <class Window>
class SalesEnquiryFixture : public ::testing::TestWithParam<ldxtest::Backend> {
protected:
    void SetUp() override
    {
        qputenv("LDX_REGISTRY_DIR", m_settings.path().toLocal8Bit());
        modForms::ClearForms();
        m_db = std::make_unique<coretest::CoreDatabase>(GetParam());
        coretest::setSessionUser(1, 1);
        auto& db = m_db->db();
        for (const char* t : {"KVN.Order_Sub_Lines", "KVN.Order_Sub", "KVN.Orders", "KVN.Return_Lines", "KVN.Returns"})
            db.exec("DELETE FROM " + db.tableName(QString::fromLatin1(t)) + " WHERE Company = '001'");
    }
    void TearDown() override
    {
        delete w.data();
        modForms::ClearForms();
        m_db.reset();
        modSession::ClearSession();
        qunsetenv("LDX_REGISTRY_DIR");
    }

    QTemporaryDir m_settings;
    clsPublic m_pub;
    std::unique_ptr<coretest::CoreDatabase> m_db;
    ldxtest::ScriptedAnswerer answerer;
    QPointer<Window> w;
};
