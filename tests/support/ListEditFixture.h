#pragma once

// The fixture of a window test on a session of the demo database: the main
// window's session signed in as the demo administrator, the window under
// test (deleted with the test), the message boxes answered as scripted,
// beeps counted, and the workbook opener reset. Param is the back end or a
// tuple that starts with it. Needs tests/shell on the include path
// (MainWindowSession.h).

#include "MainWindowSession.h"
#include "ScriptedAnswerer.h"
#include "TestDatabase.h"

#include "core/modAppPublicHelpers.h"
#include "shell/modExcel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QSize>

#include <memory>
#include <tuple>

namespace ldxtest {

template <class Window, class Param = Backend>
class ListEditFixture : public ::testing::TestWithParam<Param> {
protected:
    static Backend backendOf(Backend b) { return b; }
    template <class T>
    static Backend backendOf(const T& t)
    {
        return std::get<0>(t);
    }

    void SetUp() override
    {
        session = std::make_unique<shelltest::MainWindowSession>(backendOf(this->GetParam()));
        session->SignIn(1, 1);
        modAppPublic::SetBeepHandler([this] { ++beeps; });
    }
    void TearDown() override
    {
        delete w.data();
        modAppPublic::SetBeepHandler({});
        SetWorkbookOpener({});
        session.reset();
    }

    TestDatabase& db() { return session->db(); }
    // An own table by its name in the database (KVN.<name>).
    QString table(const char* name) const
    {
        return session->db().tableName(QStringLiteral("KVN.") + QLatin1String(name));
    }
    // The window made and loaded (a refused load fails the test), resized when
    // a size is given, shown, and the events it posted run.
    Window& open(QSize size = {})
    {
        w = new Window;
        EXPECT_TRUE(w->LoadForm());
        if (size.isValid())
            w->resize(size);
        w->show();
        QApplication::processEvents();
        return *w;
    }

    // The last message box's prompt (empty: none).
    QString lastPrompt() const { return answers.asked.empty() ? QString() : answers.asked.back().prompt; }

    std::unique_ptr<shelltest::MainWindowSession> session;
    ScriptedAnswerer answers;
    QPointer<Window> w;
    int beeps = 0;
};

} // namespace ldxtest
