#pragma once

// Document Destinations: where each document type of the company prints,
// for all users (User_Id 0) or for one user (table Report_Dest). An in-place
// list-and-edit window in two modes:
//   - maintenance (Administration > Document Destinations, the shared
//     instance): changes go to the database;
//   - waiting document (SetWaitingDocument before the load): a document
//     window's document waits for a printer; edits stay in memory for this
//     print, Print runs the print run and the window unloads; closing
//     drops the document after a question (the viewer prints it again).
// The print run (FormOpen, PrintAfterSave) prints a saved document of a
// document window to the rows of its set, and mails the addressee's copy
// of an invoice or credit note to a customer who accepts it.
// A user without rows of his own for a type sees the all-users set; his
// first Add, Edit or Delete copies it to him (CreateUserDestinations).

#include "documents/modDocumentForms.h"
#include "documents/modLDXReports.h"
#include "masters/frmListEdit.h"
#include "platform/printing/Printers.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class IDocumentSource;
class QLabel;
class ReportDocument;
class QLineEdit;
class QPushButton;
class ZqDropdown;

class frmReportDest : public frmListEdit {
    Q_OBJECT
    Q_PROPERTY(bool CanUnload READ CanUnload NOTIFY CanUnloadChanged)
public:
    explicit frmReportDest(QWidget* parent = nullptr);
    ~frmReportDest() override;

    enum ReportIds { RptInvoice = 1, RptDeliveryNote = 2, RptCreditNote = 3, RptPurchaseOrder = 4, RptPickList = 5 };
    enum Destinations { DestAddressee = 1, DestInternal = 2 };

    QLabel* lblReportType = nullptr;
    ZqDropdown* zqddReportType = nullptr;
    QLabel* lblUser = nullptr;
    ZqDropdown* zqddUser = nullptr;
    QLabel* lblDestination = nullptr;
    ZqDropdown* zqddDestination = nullptr;
    QLabel* lblDescription = nullptr;
    QLineEdit* txtDescription = nullptr;
    QLabel* lblPrinter = nullptr;
    ZqDropdown* zqddPrinter = nullptr;
    QLabel* lblTray = nullptr;
    ZqDropdown* zqddTray = nullptr;
    QPushButton* cmdReset = nullptr;
    QPushButton* cmdReport = nullptr;

    // --- modes ------------------------------------------------------------------
    // True when no document waits (maintenance, or printed or dropped);
    // CanUnloadChanged tells when it turns true.
    bool CanUnload() const { return m_parent.isNull() && !mfrmParent; }
    // Waiting-document mode: the document window and its document type, set
    // before the window loads.
    void SetWaitingDocument(QWidget* ParentForm, int ReportId);
    QWidget* WaitingParent() const { return m_parent; }
    int WaitingReportId() const { return mrptReportId; }
    // Why Print cannot print: each line's missing queue with the print
    // server's reason, or the empty list.
    QString MissingPrinters() const;

    // --- the print run ------------------------------------------------------------
    // Starts the print run of the document window's document (1 invoice, 2
    // delivery note, 3 credit note, 4 purchase order, 5 pick list). False:
    // the run is over (printed, or ended with a message), the window was
    // never shown. True: a printer is missing, the window is shown and the
    // caller waits for CanUnload. Errors raise "Unable to open report: ...",
    // the document window released.
    bool FormOpen(IDocumentSource& ParentForm, int ReportId, int AdditionalCopies);
    // The same for a window that implements IDocumentSource.
    Q_INVOKABLE bool FormOpen(QWidget* ParentForm, int ReportId, int AdditionalCopies);
    // FormOpen as the document route calls it by name.
    Q_INVOKABLE bool FormOpenSource(IDocumentSource* Source, int ReportId, int AdditionalCopies)
    {
        return FormOpen(*Source, ReportId, AdditionalCopies);
    }
    // The calling protocol of the document windows after a committed save:
    // the window disabled, a new instance ("frmReportDest" by form name)
    // opened and waited for until CanUnload, unloaded, the window enabled,
    // maximised and raised (also when an error passes through, which is then
    // raised again).
    static modDocumentForms::RunResult PrintAfterSave(IDocumentSource& Source, int ReportId, int AdditionalCopies);

    // Builds the report of the collected tables and, unless NoPrint, prints
    // it to the rows of the list; false when NoPrint, or after the message
    // "Unable to create report." of a failure.
    bool LoadReport(int ReportId, bool NoPrint);
    // The list has rows and every row's printer is an installed queue (case ignored).
    bool AllPrintersAvailable() const { return AllPrintersIn(::Printers::List()); }
    bool AllPrintersIn(const QList<::Printers::Printer>& Installed) const;
    void CollectDocumentData(int ReportId);
    bool PrintToDestinations(int ReportId);
    // True when the copy of this destination went into a prepared e-mail.
    bool TryAutoEmail(int Destination, int ReportId);
    bool EmailDocument(const QString& Recipients);
    // The document's name with its number ("Invoice 000123"), as its print
    // job and file are named; empty while it has no number.
    QString DocumentTitle(int ReportId) const;

    // --- the run's state ------------------------------------------------------------
    IDocumentSource* mfrmParent = nullptr;
    int mintCopies = 0;
    std::unique_ptr<ReportDocument> mrptDocument;
    ReportTableList mRptTables;
    int mintRptTableCount() const { return mRptTables.Count(); }
    int mirptGraphicsRSIndex = 0;
    bool mblnShowLetterheads = false;

    // --- routines -------------------------------------------------------------------
    bool LoadForm() override;
    // New query: the set of the chosen user and type (the all-users set when
    // he has none and it has rows); SortOnly: the header's sort; else the
    // rows again (maintenance from the database, waiting from memory).
    bool RefreshData(bool SortOnly, bool NewQuery);
    void FormatGrid();
    void SetEditMode(bool Editing);
    bool SaveDestination();
    bool CreateUserDestinations();
    void LoadPrinterList();
    // The tray's name on the printer (case ignored); empty when it has none of that id.
    QString GetTrayName(const QString& PrinterName, int TrayId) const;
    // The list shows the chosen user's own set (or "[All]").
    bool IsSelectedUserSet() const;
    void StoreGridPosition();
    void RestoreGridPosition();

    // --- user actions ------------------------------------------------------------------
    void cmdAdd_Click();
    void cmdEdit_Click();
    void cmdDelete_Click();
    void cmdSave_Click();
    void cmdCancel_Click();
    void cmdReset_Click();
    void cmdReport_Click();

    // --- state ---------------------------------------------------------------------------
    int ListUserId() const { return mintListUserId; }
    bool DataChangedFlag() const { return mblnDataChanged; }
    bool ChooseType() const { return mblnChooseType; }
    bool FormLoaded() const { return mblnFormLoaded; }
    bool Editing() const { return m_editing; }
    struct PrinterEntry {
        QString DeviceName;
        struct Tray {
            int Id = 0;
            QString Name;
        };
        // Read from the server when first needed (TraysOf).
        mutable QList<Tray> Trays;
        mutable bool TraysRead = false;
    };
    const QList<PrinterEntry>& Printers() const { return mPrinters; }
    // The printer's trays, read from the server at the first call.
    static const QList<PrinterEntry::Tray>& TraysOf(const PrinterEntry& Printer);

    // The statement of the list (company, document type and user bound).
    static QString ListSQL();

    // Tests: called before each insert of CreateUserDestinations (1, 2, ...);
    // a hook that raises makes that insert fail.
    using InsertHook = std::function<void(int insert)>;
    void SetCopyHook(InsertHook hook) { m_copyHook = std::move(hook); }

signals:
    void CanUnloadChanged();

protected:
    Caption Title() const override;
    int RightNumber() const override { return 0; }
    ado::RecordsetPtr ListRecordset(bool requery) override;
    QString KeyField() const override { return QStringLiteral("Report_Dest_Id"); }
    bool NumericKey() const override { return true; }
    QString DefaultSort() const override { return QStringLiteral("[Report_Dest_Id] Asc"); }
    std::vector<ListColumn> ListColumns() const override;
    void FormatListColumn(int col, const QString& field) override;
    void SaveToSource(const QString& field, QVariant& value, bool& cancel) override;
    void RefreshAfterCheck() override { RefreshData(false, false); }
    int EntryPanelHeightTwips() const override { return 810; }
    int TopPanelHeightTwips() const override { return 435; }
    void ArrangeControls() override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void SetCaptions();
    void LoadUsers();
    void LoadDestinations();
    void LoadReportTypes();
    void FillTrayList();
    void ReportTypeChanged();
    int ReportId() const;
    int ChosenUserId() const;
    void OnReadFromSource(const QString& field, QVariant& value, int reason);
    void OnFilterData(int row, int col, QString& value, int direction, bool& changed);
    void DeleteInDatabase();
    bool QueryUnload();
    void Fail(const QString& text, int number, const QString& description);
    // No document waits any more (CanUnloadChanged when one did).
    void ReleaseDocument();
    void SetDocumentCaptions();
    bool OpenDocument(IDocumentSource& ParentForm, QWidget* Window, int ReportId, int AdditionalCopies);
    // The report of the collected tables with its parameters (raises).
    void BuildReport(int ReportId);
    void ReleaseReport();

    QPointer<QWidget> m_parent; // mfrmParent
    int mrptReportId = 0;
    int mintListUserId = 0;
    bool mblnChooseType = false;
    bool mblnFormLoaded = false;
    bool mblnActivated = false;
    bool mblnDataChanged = false;
    bool m_editing = false;
    bool m_saving = false; // the sequence is drawn only by a save
    QList<PrinterEntry> mPrinters;
    // The queues of the last look at the server, for the print that follows it.
    QList<::Printers::Printer> mInstalled;
    QString m_trayPrinter; // the printer whose trays the tray list holds
    InsertHook m_copyHook;
};
