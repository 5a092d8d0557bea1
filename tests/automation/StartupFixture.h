#pragma once

// A start-up on a fresh demo database: the connection alias and login
// written, a main window double registered with the factory, a splash window
// double, the trace collected, every message box answered and recorded.

#include "CoreDatabase.h"
#include "ScriptedAnswerer.h"

#include "automation/clsPublic.h"
#include "core/MainWindowHost.h"

#include <QMainWindow>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace starttest {

// The main window as the start-up sees it. Its unload follows the main
// window's unload sequence: cache cleared, connection closed, Unload raised,
// shared connection and session values cleared.
class FakeMainWindow : public QMainWindow, public MainWindowHost::IMainWindow {
public:
    FakeMainWindow();
    ~FakeMainWindow() override;
    QWidget* widget() override { return this; }
    void Load() override;
    void Show() override;

    static inline int loads = 0;
    static inline bool failLoad = false;
    // Refuses to close (a document window is open).
    bool refuseClose = false;

protected:
    void closeEvent(QCloseEvent* event) override;
};

class StartupTest : public ::testing::TestWithParam<ldxtest::Backend> {
protected:
    // The database holds the demo companies; false: the schema only.
    virtual bool demo() const { return true; }
    void SetUp() override;
    void TearDown() override;

    // InitialiseLDX, InitialiseUser and DisplayMDI for company 001.
    void startSession(const QString& user = QStringLiteral("ADM"), const QString& params = QStringLiteral("XU"));
    // The prompts asked so far.
    QStringList prompts() const;
    QStringList trace() const { return s->traceLines(); }
    // The trace line that begins with the text, or empty.
    QString traceLine(const QString& begin) const;
    FakeMainWindow* mainWindow() const;

    std::unique_ptr<coretest::CoreDatabase> s;
    std::unique_ptr<QLA_LDX::clsPublic> pub;
    ldxtest::ScriptedAnswerer answers;
    int unloads = 0;
};

} // namespace starttest
