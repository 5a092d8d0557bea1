/*
 * Shows the print dialog and leaves the user's choice in its controls for the caller to read after
 * closing. FormOpen stores the option flags first and then runs FormLoad, which builds one list
 * from the pseudo entries and the local printers. Because printers may be left out of that list, a
 * row is traced back to its printer through the item data and not through the row number. A change
 * of printer refills the trays, and a changed page number switches the range to Pages. OK saves
 * printer and tray for next time, while Cancel marks itself by setting the printer index to -1.
 */
#include "documents/frmPrint.h"

#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/Twips.h"
#include "controls/widgets/ZqLabel.h"
#include "controls/widgets/ZqNumber.h"
#include "core/modAppPublic.h"
#include "platform/base/Money.h"
#include "platform/dialogs/MessageRoutine.h"
#include "services/clsLanguage.h"
#include "services/modSharedInstances.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>

namespace {

// The design, in twips.
constexpr int FormWidth = 6525, FormHeight = 2475, RePrintShift = 480;

using Twips::px;

// These texts are compared as well as shown: cmdOK_Click recognises the PDF entry by its text, and
// FormLoad compares the email text with the saved printer name. A saved email choice is therefore
// found again only while its wording stays the same.
QString pdfEntryText() { return lgs(QStringLiteral("Report0014"), QStringLiteral("Save as PDF")); }
QString emailEntryText() { return lgs(QStringLiteral("Report0013"), QStringLiteral("Send as Email")); }

// An empty box counts as 0, which lies below the minimum of 1 and so cannot be confused with a
// page number that was entered.
int intValue(const ZqNumber* box)
{
    const QVariant v = box->Value();
    return v.isNull() ? 0 : int(std::lround(Money::fromVariant(v).toDouble()));
}

void moveDown(QWidget* w, int twips) { w->move(w->x(), w->y() + px(twips)); }

} // namespace

frmPrint::frmPrint(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmPrint"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    QFont f(QStringLiteral("Segoe UI"));
    f.setPointSizeF(9.75);
    setFont(f);
    setFixedSize(px(FormWidth), px(FormHeight));

    // The index is also the slot in lblInfo, which has six places, so it must stay within 0 to 5.
    auto label = [this](int index, QWidget* parent, const char* key, int left, int top, int width) {
        auto* l = new ZqLabel(parent);
        l->setObjectName(QStringLiteral("lblInfo(%1)").arg(index));
        l->setCaptionLangId(QString::fromLatin1(key));
        l->setGeometry(px(left), px(top), px(width), px(255));
        lblInfo[index] = l;
    };
    auto number = [](QWidget* parent, const char* name, int left, int top, int width, int max) {
        auto* n = new ZqNumber(parent);
        n->setObjectName(QString::fromLatin1(name));
        n->setDecimalPlaces(0);
        n->setMinValue(1);
        n->setMaxValue(max);
        n->setGeometry(px(left), px(top), px(width), px(315));
        return n;
    };

    label(0, this, "LitPrinter", 120, 240, 1140);
    cboPrinter = new QComboBox(this);
    cboPrinter->setObjectName(QStringLiteral("cboPrinter"));
    cboPrinter->setEditable(false);
    cboPrinter->setGeometry(px(1320), px(180), px(3615), px(330));
    // The style row is laid exactly over the printer row and stays hidden. For a reprint, FormOpen
    // moves the printer and what lies below it down by 480 twips and shows the style in the space
    // gained.
    label(5, this, "LitStyle", 120, 240, 1140);
    lblInfo[5]->hide();
    cboStyle = new QComboBox(this);
    cboStyle->setObjectName(QStringLiteral("cboStyle"));
    cboStyle->setGeometry(px(1320), px(180), px(3615), px(330));
    cboStyle->hide();
    label(1, this, "LitPrinterTray", 120, 720, 1140);
    zqddTray = new ZqDropdown(this);
    zqddTray->setObjectName(QStringLiteral("zqddTray"));
    zqddTray->setColumns(2);
    zqddTray->setColKey(0, QStringLiteral("Tray_Name"));
    zqddTray->setColKey(1, QStringLiteral("Tray_Id"));
    zqddTray->setGeometry(px(1320), px(660), px(3615), px(330));

    fraPrintRange = new QGroupBox(this);
    fraPrintRange->setObjectName(QStringLiteral("fraPrintRange"));
    fraPrintRange->setGeometry(px(120), px(1200), px(3435), px(1155));
    for (int i = 0; i < 2; ++i) {
        optPrintRange[i] = new QRadioButton(fraPrintRange);
        optPrintRange[i]->setObjectName(QStringLiteral("optPrintRange(%1)").arg(i));
        optPrintRange[i]->setGeometry(px(180), px(i == 0 ? 360 : 720), px(1000), px(255));
    }
    optPrintRange[0]->setChecked(true);
    label(2, fraPrintRange, "LitFrom", 1200, 720, 585);
    label(3, fraPrintRange, "LitTo", 2400, 720, 345);
    zqnoPages[0] = number(fraPrintRange, "zqnoPages(0)", 1800, 675, 555, 999);
    zqnoPages[1] = number(fraPrintRange, "zqnoPages(1)", 2760, 675, 555, 999);
    for (ZqNumber* box : zqnoPages)
        box->setAllowNullSelection(true);

    fraCopies = new QGroupBox(this);
    fraCopies->setObjectName(QStringLiteral("fraCopies"));
    fraCopies->setGeometry(px(3750), px(1200), px(2655), px(1155));
    label(4, fraCopies, "Print0006", 180, 360, 1740);
    zqnoCopies = number(fraCopies, "zqnoCopies", 1980, 315, 555, 99);
    zqnoCopies->setValue(1);
    chkCollate = new QCheckBox(fraCopies);
    chkCollate->setObjectName(QStringLiteral("chkCollate"));
    chkCollate->setGeometry(px(180), px(720), px(1800), px(255));
    chkCollate->setChecked(true);

    cmdOK = new QPushButton(this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(px(5070), px(180), px(1335), px(375));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(px(5070), px(660), px(1335), px(375));

    // The initial states: everything but the printer list waits for FormOpen.
    modAppPublic::EnableControl(zqddTray, false, true);
    for (QRadioButton* o : optPrintRange)
        o->setEnabled(false);
    for (ZqNumber* box : zqnoPages)
        modAppPublic::EnableControl(box, false, true);
    modAppPublic::EnableControl(zqnoCopies, false, true);
    chkCollate->setEnabled(false);

    // Cancel sets the index to -1 and so comes through here too; FillTrays then finds no printer
    // and empties the tray list.
    connect(cboPrinter, &QComboBox::currentIndexChanged, this, [this] { FillTrays(); });
    for (int i = 0; i < 2; ++i)
        connect(zqnoPages[i], &ZqNumber::Change, this, [this, i] { PageChanged(i); });
    connect(cmdOK, &QPushButton::clicked, this, &frmPrint::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmPrint::cmdCancel_Click);
}

frmPrint::~frmPrint() = default;

// Call this before showing the dialog, because the flags decide which entries FormLoad adds and
// the list is built just once. With PageMax 0 or less the page range, copies and collation stay
// disabled as the constructor left them.
void frmPrint::FormOpen(int PageMax, int Copies, bool EnablePDF, bool EnableEmail, bool SetEmailOptionAsDefault,
                        bool RePrint)
{
    mblnEnablePDF = EnablePDF;
    mblnEnableEmail = EnableEmail;
    mblnEmailAsDefault = SetEmailOptionAsDefault;
    FormLoad();
    if (PageMax > 0) {
        // The upper limit is set before the values. For 10 pages the boxes then get 1 and 10,
        // which equal their limits, so PageChanged has no reason to move the choice from All to
        // Pages.
        for (ZqNumber* box : zqnoPages)
            box->setMaxValue(PageMax);
        zqnoPages[0]->setValue(1);
        zqnoPages[1]->setValue(PageMax);
        zqnoCopies->setValue(Copies);
        modAppPublic::EnableControl(zqnoCopies, true, false);
        // A single page leaves no range to choose and nothing to collate, so those controls stay
        // disabled and just the copies can be set.
        if (PageMax > 1) {
            for (ZqNumber* box : zqnoPages)
                modAppPublic::EnableControl(box, true, false);
            for (QRadioButton* o : optPrintRange)
                o->setEnabled(true);
            chkCollate->setEnabled(true);
        }
    }
    // moveDown works from the present position, so a second run on the same dialog would shift the
    // controls by another 480 twips. The height, in contrast, is set to a fixed 2475 + 480 = 2955
    // twips.
    if (RePrint) {
        for (QWidget* w : std::initializer_list<QWidget*>{fraPrintRange, fraCopies, zqddTray, lblInfo[1], cboPrinter,
                                                          lblInfo[0]})
            moveDown(w, RePrintShift);
        setFixedSize(width(), px(FormHeight + RePrintShift));
        lblInfo[5]->show();
        cboStyle->show();
        cboStyle->clear();
        cboStyle->addItem(lgs(QStringLiteral("LitReprint"), QStringLiteral("Reprint")));
        cboStyle->addItem(lgs(QStringLiteral("LitOriginal"), QStringLiteral("Original")));
        cboStyle->setCurrentIndex(0);
    }
}

// Called from both FormOpen and showEvent. The flag lets the first call do the work, so a dialog
// shown without FormOpen still gets its list and one shown after it does not get the entries
// twice.
void frmPrint::FormLoad()
{
    if (mblnLoaded)
        return;
    mblnLoaded = true;
    const QString last = modAppPublic::GetLastPrinter();
    int preselect = -1;
    // A combo box selects its first item by itself when it is filled, which would start FillTrays
    // before the printers are read. Signals stay blocked to the end of the method, hence the
    // direct call of FillTrays below.
    const QSignalBlocker block(cboPrinter);
    if (mblnEnablePDF)
        cboPrinter->addItem(pdfEntryText(), 0);
    if (mblnEnableEmail) {
        // The count is taken before the item is added, so the data equals the row: 1 behind the
        // PDF entry, 0 without it.
        cboPrinter->addItem(emailEntryText(), cboPrinter->count());
        if (cboPrinter->itemText(cboPrinter->count() - 1) == last || mblnEmailAsDefault)
            preselect = cboPrinter->count() - 1;
    }
    mPrinters = Printers::List();
    const QString local = Printers::GetLocalPrinterNames(mPrinters);
    const QString current = Printers::CurrentPrinter(mPrinters);
    const int pseudo = PseudoEntries();
    for (int i = 0; i < mPrinters.size(); ++i) {
        const Printers::Printer& p = mPrinters[i];
        // The name is looked up with its bars, so that a printer "Office" is not taken as local
        // merely because "|Office2|" is in the list.
        if (!local.contains(QLatin1Char('|') + p.DeviceName + QLatin1Char('|')))
            continue;
        // While "Save as PDF" is offered, a PDF queue of the system would be a second way to the
        // same result, so it is left out.
        if (mblnEnablePDF && isPdfPrinter(p))
            continue;
        // The data keeps the position in mPrinters even when earlier printers were skipped. With
        // two pseudo entries, mPrinters[3] gets 5, and ChosenPrinter takes 5 - 2 = 3 back out,
        // whatever row the entry is on.
        cboPrinter->addItem(p.DeviceName, i + pseudo);
        // The printer used last replaces a selection made earlier in the loop, while the system's
        // current printer counts just when nothing has been selected so far.
        if (p.DeviceName == last)
            preselect = cboPrinter->count() - 1;
        else if (preselect < 0 && p.DeviceName == current)
            preselect = cboPrinter->count() - 1;
    }
    // With no match the index is -1 and the box shows no choice, which callers would read like a
    // cancelled dialog if it stayed that way.
    cboPrinter->setCurrentIndex(preselect);
    FillTrays();
    if (cboPrinter->count() == 0) {
        cboPrinter->setEnabled(false);
        cmdOK->setEnabled(false);
    }
    // The tray ids are the positions 1..n; a tray the printer does not offer
    // leaves the dropdown's own selection.
    if (cboPrinter->currentIndex() >= 0 && zqddTray->ListCount() > 0) {
        const int lastTray = modAppPublic::GetLastPrintTray();
        if (lastTray >= 1 && lastTray <= zqddTray->ListCount())
            zqddTray->setBoundValue(lastTray);
    }
    setWindowTitle(lgs(QStringLiteral("Print0001"), QStringLiteral("Print")));
    fraPrintRange->setTitle(lgs(QStringLiteral("Print0002"), QStringLiteral("Print Range")));
    optPrintRange[0]->setText(lgs(QStringLiteral("Print0003"), QStringLiteral("All")));
    optPrintRange[1]->setText(lgs(QStringLiteral("Print0004"), QStringLiteral("Pages")));
    fraCopies->setTitle(lgs(QStringLiteral("Print0005"), QStringLiteral("Copies")));
    chkCollate->setText(lgs(QStringLiteral("Print0007"), QStringLiteral("Collate")));
    cmdOK->setText(lgs(QStringLiteral("cmdOK"), QStringLiteral("OK")));
    cmdCancel->setText(lgs(QStringLiteral("cmdCancel"), QStringLiteral("Cancel")));
}

// One matching mark is enough: the queue name, the driver description, or a port beginning with
// "cups-pdf:" in upper or lower case.
bool frmPrint::isPdfPrinter(const Printers::Printer& p) const
{
    return p.DeviceName == PdfPrinterName() || p.Description == PdfPrinterName()
        || p.Port.startsWith(QLatin1String("cups-pdf:"), Qt::CaseInsensitive);
}

// FormLoad adds the PDF entry before the others, so when it is offered it is on row 0.
bool frmPrint::PdfChosen() const { return mblnEnablePDF && cboPrinter->currentIndex() == 0; }

bool frmPrint::EmailChosen() const
{
    return mblnEnableEmail && cboPrinter->currentIndex() == (mblnEnablePDF ? 1 : 0);
}

// The result points into mPrinters and must not be used after the dialog is gone. A pseudo entry,
// no selection or an index outside the list gives nullptr.
const Printers::Printer* frmPrint::ChosenPrinter() const
{
    if (cboPrinter->currentIndex() < 0 || PdfChosen() || EmailChosen())
        return nullptr;
    const int index = cboPrinter->currentData().toInt() - PseudoEntries();
    return index >= 0 && index < mPrinters.size() ? &mPrinters[index] : nullptr;
}

// Pseudo entries and printers without trays end with an empty, disabled dropdown, which
// PaperSource then reports as 0.
void frmPrint::FillTrays()
{
    zqddTray->Clear();
    const Printers::Printer* printer = ChosenPrinter();
    const QList<Printers::Tray> trays = printer ? Printers::Trays(printer->DeviceName) : QList<Printers::Tray>();
    if (trays.isEmpty()) {
        modAppPublic::EnableControl(zqddTray, false, true);
        return;
    }
    for (const Printers::Tray& t : trays)
        zqddTray->AddItem(t.Name + zqddTray->ListSeparator() + QString::number(t.Id));
    zqddTray->setListIndex(0);
    modAppPublic::EnableControl(zqddTray, true, false);
    // The id column is hidden but bound, so the user sees tray names while BoundValue gives the
    // id.
    zqddTray->setColHidden(QStringLiteral("Tray_Id"), true);
    zqddTray->setBoundColumn(QStringLiteral("Tray_Id"));
    zqddTray->setListIndex(0);
}

int frmPrint::PaperSource() const
{
    if (zqddTray->ListCount() == 0)
        return 0;
    const QVariant v = zqddTray->BoundValue();
    return v.isNull() ? 0 : v.toInt();
}

// Emptying a box changes nothing here. A value away from its limit selects Pages: with 10 pages,
// From changed to 3 differs from 1 and switches, while To left at 10 does not. Going back to the
// limit does not switch back to All.
void frmPrint::PageChanged(int Index)
{
    ZqNumber* box = zqnoPages[Index];
    if (box->Value().isNull())
        return;
    const int limit = int(std::lround(Money::fromVariant(Index == 0 ? box->MinValue() : box->MaxValue()).toDouble()));
    if (intValue(box) != limit)
        optPrintRange[1]->setChecked(true);
}

void frmPrint::cmdOK_Click()
{
    // The range is checked only when Pages is selected. From 5 to 3 is refused, and so is an empty
    // To box, because it counts as 0; an empty From box passes for the same reason.
    if (optPrintRange[1]->isChecked() && intValue(zqnoPages[0]) > intValue(zqnoPages[1])) {
        modAppPublic::ShowMessage(lgs(QStringLiteral("Print0008"), QStringLiteral("Invalid page range.")),
                                  MessageRoutine::Exclamation);
        zqnoPages[0]->setFocus();
        return;
    }
    // The PDF entry is not remembered as the last printer, so the earlier saved name stays. The
    // email entry is saved by its text, which FormLoad looks for.
    if (cboPrinter->currentText() != pdfEntryText())
        modAppPublic::SaveLastPrinter(cboPrinter->currentText());
    modAppPublic::SaveLastPrintTray(PaperSource());
    hide();
    done(QDialog::Accepted);
}

void frmPrint::cmdCancel_Click()
{
    // The index of -1 is what tells the caller of a cancel, so it has to be set before the dialog
    // returns control.
    cboPrinter->setCurrentIndex(-1);
    hide();
    done(QDialog::Rejected);
}

void frmPrint::showEvent(QShowEvent* event)
{
    FormLoad();
    QDialog::showEvent(event);
}

// Escape, the close box and the owner's close all end as Cancel; the close itself is refused.
void frmPrint::reject() { cmdCancel_Click(); }

void frmPrint::closeEvent(QCloseEvent* event)
{
    // The dialog ends through done() and not through the close event. The visibility test matters
    // after OK: a close event arriving once the dialog is hidden would otherwise run Cancel and
    // wipe the accepted printer choice.
    event->ignore();
    if (isVisible())
        cmdCancel_Click();
}
