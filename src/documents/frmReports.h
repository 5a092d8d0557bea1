#pragma once

// The document viewer "Orders - Reports": the documents of one sales order
// (invoice, delivery note, pick list), return (credit note) or purchase
// order on the tabs of tabReports, each in its ReportViewer, loaded when
// the tab is first shown, from in-memory copies of the source window's
// tables. PrintData sends the current document to a printer, a PDF file or
// an e-mail.

#include "documents/IDocumentSource.h"
#include "documents/modLDXReports.h"
#include "platform/report/ReportDocument.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QFrame;
class QPushButton;
class QTabWidget;
class ReportViewer;
class ZqFormHeader;

class frmReports : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool ReadyToClose READ ReadyToClose NOTIFY ReadyToCloseChanged)
public:
    explicit frmReports(QWidget* parent = nullptr);
    ~frmReports() override;

    // Document tab index.
    enum Tabs { TabInvoice = 0, TabDelNote = 1, TabPickList = 2, TabCrNote = 3, TabPOrder = 4, TabCount = 5 };

    // Opens the viewer for the source window; true: it is shown and the
    // caller waits for ReadyToClose; false: nothing is shown. Errors other
    // than a window unloaded while opening raise "Unable to open report: ...".
    bool FormOpen(IDocumentSource& ParentForm);
    // The same for a window by name (it implements IDocumentSource; any
    // other window gets an empty viewer).
    Q_INVOKABLE bool FormOpen(QWidget* ParentForm);
    // FormOpen as the document route calls it by name.
    Q_INVOKABLE bool FormOpenSource(IDocumentSource* Source) { return FormOpen(*Source); }
    // The view button's protocol: the source window disabled, a new viewer
    // ("frmReports" by form name) opened and waited for until ReadyToClose,
    // the window enabled again and the viewer unloaded (also when an error
    // passes through). False when no viewer could be made or opened.
    static bool ViewDocuments(IDocumentSource& Source);

    bool ReadyToClose() const { return m_readyToClose; }
    // Loads and shows the document of a tab; false after the failure message.
    bool LoadReport(int Index, bool Original);
    // The output of the current document (File > Print and the print buttons).
    Q_INVOKABLE void PrintData();
    // The tab control's hook before the current tab changes.
    void tabReports_BeforeClick(int NewTab, bool& Cancel);
    // Makes the tab current through the hook; false when it was cancelled.
    bool SelectTab(int NewTab);
    // Releases tables and reports and closes the window.
    Q_INVOKABLE void Unload();

    // The document name of the tab (".pdf" at the end) and whether the
    // document counts as issued (the print dialog offers Reprint/Original).
    QString DocumentName(int Tab, bool& Issued) const;
    // The report parameter TitleSuffix of the tab.
    QString TitleSuffix(int Tab, bool Original) const;

    // Where the templates of the document output come from (the library;
    // tests give their own), and a report opened on the template of that title.
    using ReportFactory = std::function<std::unique_ptr<ReportDocument>(const QString& Title)>;
    static void SetReportFactory(ReportFactory factory);
    static std::unique_ptr<ReportDocument> CreateReport(const QString& Title);

    // --- controls -------------------------------------------------------------------------
    ZqFormHeader* LDXFormHeader = nullptr;
    QTabWidget* tabReports = nullptr;
    QFrame* fraInvoice = nullptr;
    QFrame* fraDelNote = nullptr;
    QFrame* fraPickList = nullptr;
    QFrame* fraCrNote = nullptr;
    QFrame* fraPOrder = nullptr;
    ReportViewer* crViewer[TabCount] = {};
    QFrame* fraCmdButtons = nullptr;
    QPushButton* cmdReport = nullptr;
    QPushButton* cmdClose = nullptr;

    // --- members --------------------------------------------------------------------------
    IDocumentSource* mfrmParent = nullptr;
    int mlngOpenMode = 0;
    int mintCopies = 0;
    int mlngMinWidth = 0;  // twips
    int mlngMinHeight = 0; // twips
    ReportTableList mRptTables;
    int mintRptTableCount() const { return mRptTables.Count(); }
    int mirptGraphicsRSIndex = 0;
    bool mblnShowLetterheads = false;
    std::unique_ptr<ReportDocument> mrptDocuments[TabCount];
    bool mblnTabLoaded[TabCount] = {};
    // The tab caption list, "|" between the captions.
    QString TabCaptions() const { return m_captions; }
    bool Loading() const { return m_loading; }

    void cmdReport_Click();
    void cmdClose_Click();

signals:
    void ReadyToCloseChanged();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FormLoad();
    void ArrangeControls();
    void SetReadyToClose();
    void ConnectViewer(ReportViewer* viewer);
    // PrintData with its errors shown as "Unable to print %1.".
    void PrintGuarded();

    QString m_captions;
    bool m_readyToClose = false;
    bool m_loading = false;
    bool m_unloading = false;
    bool m_loaded = false;
    std::unique_ptr<IDocumentSource> m_namedWindow; // FormOpen by window
};
