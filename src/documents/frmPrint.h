#pragma once

#include "platform/printing/Printers.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class ZqDropdown;
class ZqLabel;
class ZqNumber;

// The print dialog: a printer with tray, copies, collation and page range,
// or one of the pseudo entries "Save as PDF" and "Send as Email"; for an
// issued document also Reprint or Original. The caller shows it modally and
// reads the choice from its controls after it has closed: cboPrinter's index
// (-1 = cancelled) and the chosen entry's item data, which is the printer's
// index in ShownPrinters() plus the number of pseudo entries offered.
class frmPrint : public QDialog {
    Q_OBJECT
public:
    explicit frmPrint(QWidget* owner = nullptr);
    ~frmPrint() override;

    void FormOpen(int PageMax, int Copies, bool EnablePDF, bool EnableEmail, bool SetEmailOptionAsDefault,
                  bool RePrint);

    // The chosen tray's id (its position on the queue), 0 when none.
    int PaperSource() const;
    // The printer collection the entry list was built from.
    const QList<Printers::Printer>& ShownPrinters() const { return mPrinters; }
    // The printer of the chosen entry; nullptr for a pseudo entry or none.
    const Printers::Printer* ChosenPrinter() const;
    // The number of pseudo entries offered (0, 1 or 2).
    int PseudoEntries() const { return int(mblnEnablePDF) + int(mblnEnableEmail); }
    bool PdfChosen() const;
    bool EmailChosen() const;

    // The description of the PDF printer driver.
    static QString PdfPrinterName() { return QStringLiteral("Zq Zezaziv PDF Output"); }

    ZqLabel* lblInfo[6] = {};
    QComboBox* cboPrinter = nullptr;
    QComboBox* cboStyle = nullptr;
    ZqDropdown* zqddTray = nullptr;
    QGroupBox* fraPrintRange = nullptr;
    QRadioButton* optPrintRange[2] = {};
    ZqNumber* zqnoPages[2] = {};
    QGroupBox* fraCopies = nullptr;
    ZqNumber* zqnoCopies = nullptr;
    QCheckBox* chkCollate = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void FormLoad();
    void FillTrays();
    void PageChanged(int Index);
    bool isPdfPrinter(const Printers::Printer& p) const;

    bool mblnEnablePDF = false;
    bool mblnEnableEmail = false;
    bool mblnEmailAsDefault = false;
    bool mblnLoaded = false;
    QList<Printers::Printer> mPrinters;
};
