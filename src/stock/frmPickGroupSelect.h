#pragma once

// The pick group chooser: a modal dialog that lists the heading rows of the
// pick groups outline and returns the id of the one the user picks.

#include <QDialog>

class FlexGrid;
class QPushButton;

class frmPickGroupSelect : public QDialog {
    Q_OBJECT
public:
    // The chosen row's PICK_GROUP_ID (-1 for the unassigned heading), 0 when
    // cancelled. CalledFromPickGroups false: Cancel and Esc are unavailable
    // and the caption asks for the new product group's pick group.
    static int SelectPickGroup(FlexGrid& MasterGrid, bool CalledFromPickGroups);

    explicit frmPickGroupSelect(QWidget* owner = nullptr);
    ~frmPickGroupSelect() override;

    FlexGrid* fgPickGroups() const { return m_grid; }
    QPushButton* cmdOK() const { return m_ok; }
    QPushButton* cmdCancel() const { return m_cancel; }

public slots:
    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void Fill(FlexGrid& MasterGrid);
    int Choice() const;
    void refuseWithoutChoice();

    FlexGrid* m_grid;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    bool m_unloading = false;
    bool m_cancelled = false; // the view may make a row current again while it hides
};
