#pragma once

// The registration pop-ups' window: a list grid (fgData, bound to one
// client recordset the window re-sorts on header clicks) above OK and
// Cancel at the bottom right. The opener sets ParentForm and calls the
// window's Load; every close calls the opener's PopupHidden with
// PopupResult. OK (the default button, also a double click on a data row)
// is the window's own (Enter too); Cancel and Escape close it.
//
// Sizes in twips from the grid metrics: the visible columns fitted plus 240
// twips (the name column at least 2400), the grid's edges and vertical
// scroll bar, 120 twips either side; the minimum height holds the header
// rows and five rows; the height holds every row, at most the main window's
// inner height (the screen's without one). Resizing: nothing while the
// window or the main window is minimised; a window whose bottom reaches the
// main window's inner height moves to its corner; the grid fills the width
// and ends 120 twips above the buttons.

#include "platform/ado/Recordset.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class FlexGrid;
class QPushButton;
class ZqForm;
class clsListGrid;

class frmListPopup : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QObject* ParentForm READ ParentForm WRITE setParentForm)
public:
    ~frmListPopup() override;

    FlexGrid* fgData = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    ZqForm* LDXForm = nullptr;
    clsListGrid* ListGrid = nullptr;

    QObject* ParentForm() const { return m_parentForm; }
    void setParentForm(QObject* form) { m_parentForm = form; }
    // What PopupHidden receives.
    int PopupResult() const { return mlngPopupResult; }
    int MinWidthTwips() const { return mlngMinWidth; }
    int MinHeightTwips() const { return mlngMinHeight; }

    virtual void cmdOK_Click() = 0;
    void cmdCancel_Click();

protected:
    frmListPopup(const QString& formName, int buttonWidthTwips, QWidget* parent = nullptr);

    // Binds the grid to the list (sorted by the key of the sort column).
    void BindList(const ado::RecordsetPtr& list);
    // Fits the columns, works out the minimum sizes and sizes the window.
    void SizeToGrid(int nameCol);
    void SetPopupResult(int result) { mlngPopupResult = result; }
    // Closes the window (its MDI frame); it is deleted afterwards.
    void ClosePopup();

    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void notifyOpener();

    ado::RecordsetPtr m_list;
    int m_buttonWidth;
    int mlngMinWidth = 0, mlngMinHeight = 0;
    int mlngPopupResult = 0;
    QPointer<QObject> m_parentForm;
    bool m_notified = false;
};
