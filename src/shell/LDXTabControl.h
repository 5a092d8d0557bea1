#pragma once

// A tab control whose switch can be refused: every change of the current tab
// that the user asks for (a click on a tab, the keyboard) and SwitchTo raise
// BeforeSwitch first; a handler that sets cancel keeps the current tab.

#include <QTabWidget>

class LDXTabControl : public QTabWidget {
    Q_OBJECT
public:
    explicit LDXTabControl(QWidget* parent = nullptr);

    // Switches as a user's choice of the tab would; true when the tab is current afterwards.
    bool SwitchTo(int index);

signals:
    void BeforeSwitch(int oldTab, int newTab, bool& cancel);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The tab a key moves to from the current one (-1: the key is no tab move).
    int tabForKey(const QKeyEvent* event, bool onTabBar) const;
};
