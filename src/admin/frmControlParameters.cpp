/*
 * Shows and edits the Control row of the session company in a window of fixed size with three tab
 * pages. The constructor builds the controls and notes a column name in those bound to the row;
 * LoadForm() then fills the lists, sets the texts, locks fields and binds the row last, so that
 * stored values find their list entries. A user without the right LoadForm() asks for gets an
 * enquiry, with the fields locked and OK hidden. Edits go through dbsData, and OK, Cancel and the
 * close button settle them by saving or discarding before the window goes.
 */
#include "admin/frmControlParameters.h"

#include "controls/binding/DataBindingSource.h"
#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/Twips.h"
#include "controls/widgets/ZqCheckBox.h"
#include "controls/widgets/ZqForm.h"
#include "controls/widgets/ZqFormHeader.h"
#include "controls/widgets/ZqNumber.h"
#include "core/modAppPublicHelpers.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modLDXAccounts.h"
#include "core/modLDXRights.h"
#include "core/modLDXSettings.h"
#include "core/modSession.h"
#include "core/modTrace.h"
#include "platform/ado/Recordset.h"
#include "platform/base/LdxError.h"
#include "platform/dialogs/MessageRoutine.h"
#include "products/clsNominalAccountBox.h"
#include "services/clsLanguage.h"
#include "shell/modForms.h"
#include "shell/modSaveQuestion.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRect>
#include <QShowEvent>
#include <QTabWidget>

using Twips::Margin, Twips::ButtonWidth, Twips::ButtonHeight, Twips::BoxHeight, Twips::px, Twips::tw;

namespace {

// The design, in twips.
constexpr int HeaderHeight = 600;
constexpr int PageWidth = 9360, PageHeight = 6400, TabBarHeight = 450;
// The strip at the bottom of the pages that HidePurchasing() cuts off the window. It starts at
// 6400 - 1560 = 4840, so what must stay visible without purchasing has to end above that: the
// e-mail frame ends at 2460 + 2340 = 4800 and the freight revenue frame at 3600 + 1140 = 4740.
constexpr int POAddrHeight = 1560;
// The tab widget is 60 twips wider than its page, with a margin on either side.
constexpr int FormWidth = PageWidth + 2 * Margin + 60;
constexpr int TabTop = HeaderHeight + 60;
// Adds up the window from top to bottom: the tab widget starts at TabTop = 660 and ends with its
// page and tab bar at 7510, then come a margin, the buttons and a margin. BuildFooter() counts
// back from this sum, so a new part has to be added here.
constexpr int FullFormHeight = TabTop + PageHeight + TabBarHeight + Margin + ButtonHeight + Margin;
// Distance from one row to the next: row k of a block stands at its top + k * 390.
constexpr int Pitch = 390;
// Page 0 columns.
constexpr int LabelLeft = 120, BoxLeft = 3000;
// The voucher rows of page 1.
constexpr int VGLabelWidth = 1680, VGBoxLeft = 1920, VGNumberLeft = 3000, VGTop = 360;

// Makes a label that belongs to a box with the same top: it starts 30 twips lower and is 30
// shorter, so both end on the same line.
QLabel* addLabel(QWidget* parent, const char* name, int left, int top, int width)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(px(left), px(top + 30), px(width), px(BoxHeight - 30));
    return l;
}

// Takes a null field for a box that shows something from outside the Control row, such as the
// currency or an account name; it then gets no DataField property.
QLineEdit* addText(QWidget* parent, const char* name, const char* field, int left, int top, int width)
{
    auto* t = new QLineEdit(parent);
    t->setObjectName(QLatin1String(name));
    if (field)
        t->setProperty("DataField", QLatin1String(field));
    t->setGeometry(px(left), px(top), px(width), px(BoxHeight));
    return t;
}

// A multi-line box; Tab leaves it.
QPlainTextEdit* addMemo(QWidget* parent, const char* name, const char* field, QRect twips, Qt::ScrollBarPolicy scrollBar)
{
    auto* t = new QPlainTextEdit(parent);
    t->setObjectName(QLatin1String(name));
    t->setProperty("DataField", QLatin1String(field));
    t->setTabChangesFocus(true);
    t->setVerticalScrollBarPolicy(scrollBar);
    t->setGeometry(px(twips.x()), px(twips.y()), px(twips.width()), px(twips.height()));
    return t;
}

// Makes an empty list; FillLists() or SetCaptions() gives it its columns, rows and bound column
// later.
ZqDropdown* addList(QWidget* parent, const char* name, const char* field, int left, int top, int width)
{
    auto* d = new ZqDropdown(parent);
    d->setObjectName(QLatin1String(name));
    d->setDataField(QLatin1String(field));
    d->setGeometry(px(left), px(top), px(width), px(BoxHeight));
    return d;
}

// A whole number; counters show their leading zeros.
ZqNumber* addNumber(QWidget* parent, const char* name, const char* field, int left, int top, int width, int min, double max,
                    bool leadingZeros)
{
    auto* n = new ZqNumber(parent);
    n->setObjectName(QLatin1String(name));
    n->setDataField(QLatin1String(field));
    n->setDecimalPlaces(0);
    n->setMinValue(min);
    n->setMaxValue(max);
    n->setThousandsSeparators(false);
    n->setSuppressLeadingZeroes(!leadingZeros);
    // Null stays possible unless the caller takes it back, as BuildPage0() does for the longest
    // product code.
    n->setAllowNullSelection(true);
    n->setGeometry(px(left), px(top), px(width), px(BoxHeight));
    return n;
}

QCheckBox* addCheck(QWidget* parent, const char* name, const char* field, int left, int top, int width)
{
    auto* c = new QCheckBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setProperty("DataField", QLatin1String(field));
    c->setGeometry(px(left), px(top), px(width), px(BoxHeight));
    return c;
}

// Controls put in the frame are placed relative to it and are hidden with it, which
// HidePurchasing() uses.
QFrame* addFrame(QWidget* parent, const char* name, int left, int top, int width, int height)
{
    auto* f = new QFrame(parent);
    f->setObjectName(QLatin1String(name));
    f->setFrameShape(QFrame::StyledPanel);
    f->setGeometry(px(left), px(top), px(width), px(height));
    return f;
}

// A fixed list of texts and values, text first, the value column hidden.
void setFixedList(ZqDropdown* list, const QStringList& textsAndValues)
{
    // Starts from an empty list, so a second call replaces the entries instead of adding to them.
    list->Clear();
    list->setColumns(2);
    list->setColKey(0, QStringLiteral("Text"));
    list->setColKey(1, QStringLiteral("Value"));
    list->setBoundColumn(QStringLiteral("Value"));
    // Joins each pair into one row, "Per Customer" and "3" giving "Per Customer;3"; a text must
    // therefore hold no semicolon. A last text without a value is left out.
    for (qsizetype i = 0; i + 1 < textsAndValues.size(); i += 2)
        list->AddItem(textsAndValues.at(i) + u';' + textsAndValues.at(i + 1));
    // The user picks a text, while the value is what the list is bound to.
    list->setColHidden(QStringLiteral("Value"), true);
}

} // namespace

// --- construction -----------------------------------------------------------------------

frmControlParameters::frmControlParameters(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmControlParameters"));
    // The window deletes itself once closed, so the button handlers call CloseForm() as their last
    // step.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(modForms::ProgramIcon());
    setWindowTitle(QStringLiteral("Control Parameters"));
    // A fixed border, no minimise or maximise button.
    setWindowFlags(windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    LDXForm = new ZqForm(this);
    LDXFormHeader = new ZqFormHeader(this);
    LDXFormHeader->setGeometry(0, 0, px(FormWidth), px(HeaderHeight));
    tabData = new QTabWidget(this);
    tabData->setObjectName(QStringLiteral("tabData"));
    tabData->setGeometry(px(Margin), px(TabTop), px(PageWidth + 60), px(PageHeight + TabBarHeight));
    // Made without a parent, as addTab() takes them over. The order of the addTab() calls gives
    // the page numbers SetCaptions() uses: 0 for fraKVN, 1 for fraQLA, 2 for fraDocuments.
    fraKVN = new QFrame;
    fraKVN->setObjectName(QStringLiteral("fraKVN"));
    fraQLA = new QFrame;
    fraQLA->setObjectName(QStringLiteral("fraQLA"));
    fraDocuments = new QFrame;
    fraDocuments->setObjectName(QStringLiteral("fraDocuments"));
    tabData->addTab(fraKVN, QString());
    tabData->addTab(fraQLA, QString());
    tabData->addTab(fraDocuments, QString());
    dbsData = new DataBindingSource(this);
    dbsData->setObjectName(QStringLiteral("dbsData"));
    BuildPage0();
    BuildPage1();
    BuildPage2();
    BuildFooter();
    // The handlers are in place before LoadForm() binds a row, so the first values shown already
    // pass through them. The third argument of either one is not used.
    dbsData->setFieldHandlers(
        [this](const QString& field, QVariant& value, int) { onDataReadFromSource(field, value); },
        [this](const QString& field, QVariant& value, bool&) { onDataSaveToSource(field, value); });
    ConnectHandlers();
    setFixedSize(px(FormWidth), px(FullFormHeight));
}

frmControlParameters::~frmControlParameters()
{
    // The binding source goes after this body: its handlers must not reach the window then.
    dbsData->setFieldHandlers({}, {});
}

// Gives the height with purchasing shown, whatever HidePurchasing() has done to this window.
int frmControlParameters::FullHeightTwips() { return FullFormHeight; }

void frmControlParameters::BuildPage0()
{
    QWidget* p = fraKVN;
    lblOrderNo = addLabel(p, "lblOrderNo", LabelLeft, 120, BoxLeft - 180);
    zqnoOrderNo = addNumber(p, "zqnoOrderNo", "Order_Number", BoxLeft, 120, 1300, 0, 99999999, true);
    // A frame around label and number, so that one hide() takes both away when there is no
    // purchasing.
    fraPONo = new QFrame(p);
    fraPONo->setObjectName(QStringLiteral("fraPONo"));
    fraPONo->setGeometry(px(4440), px(120), px(4800), px(BoxHeight));
    lblPONo = addLabel(fraPONo, "lblPONo", 0, 0, 3240);
    zqnoPONo = addNumber(fraPONo, "zqnoPONo", "PO_Number", 3360, 0, 1300, 0, 99999999, true);

    lblProdCodeType = addLabel(p, "lblProdCodeType", LabelLeft, 120 + Pitch + 60, BoxLeft - 180);
    zqddProdCodeType = addList(p, "zqddProdCodeType", "Product_Code_Type", BoxLeft, 120 + Pitch + 60, 2400);
    lblProdCodeMax = addLabel(p, "lblProdCodeMax", 5640, 120 + Pitch + 60, 2400);
    zqnoProdCodeMax = addNumber(p, "zqnoProdCodeMax", "Product_Code_Max", 8160, 120 + Pitch + 60, 720, 4, 20, false);
    // Takes back the null that addNumber() allows: a length from 4 to 20 is required here.
    zqnoProdCodeMax->setAllowNullSelection(false);

    const int countryTop = 120 + 2 * Pitch + 120;
    lblHomeCountry = addLabel(p, "lblHomeCountry", LabelLeft, countryTop, BoxLeft - 180);
    zqddHomeCountry = addList(p, "zqddHomeCountry", "Country_Code", BoxLeft, countryTop, 2400);
    lblCurrency = addLabel(p, "lblCurrency", 5640, countryTop, 2400);
    // Not bound: LoadForm() fills it from QLA_COMPANY.
    txtCurrency = addText(p, "txtCurrency", nullptr, 8160, countryTop, 720);

    fraSales = addFrame(p, "fraSales", LabelLeft, countryTop + Pitch + 180, PageWidth - 240, 900);
    lblCreditHoldCreditType = addLabel(fraSales, "lblCreditHoldCreditType", 120, 120, BoxLeft - 360);
    zqddCreditHoldCreditType = addList(fraSales, "zqddCreditHoldCreditType", "CREDIT_HOLD_CREDIT_TYPE", BoxLeft - 120, 120, 3600);
    zqddCreditHoldCreditType->setAllowNullSelection(true);
    chkMultiDelivOrders = addCheck(fraSales, "chkMultiDelivOrders", "MULTI_DELIV_ORDERS", 120, 120 + Pitch + 30, 6000);

    const int ledgersTop = countryTop + Pitch + 180 + 900 + 120;
    // Builds one row of nine boxes, once for customers and once for suppliers. The pointers come
    // in by reference, so the call sets the members that EnableFields() and HidePurchasing() use
    // later.
    const auto ledgerFrame = [&](QFrame*& frame, const char* name, QLabel*& heading, const char* headingName,
                                 std::array<ZqCheckBox*, 9>& boxes, const char* boxName, int top) {
        frame = addFrame(p, name, LabelLeft, top, PageWidth - 240, 780);
        heading = addLabel(frame, headingName, 120, 30, 6000);
        for (int i = 0; i < 9; ++i) {
            auto* box = new ZqCheckBox(frame);
            // The index in the name starts at 0 and the caption at 1: box (0) shows "1" at 120
            // twips, and box (8) shows "9" at 120 + 8 * 600 = 4920. No column is named for the
            // boxes here.
            box->setObjectName(QStringLiteral("%1(%2)").arg(QLatin1String(boxName)).arg(i));
            box->ReadProperties({{QStringLiteral("ThreeState"), false}});
            box->setCaption(QString::number(i + 1));
            box->setGeometry(px(120 + i * 600), px(360), px(540), px(BoxHeight));
            boxes[size_t(i)] = box;
        }
    };
    ledgerFrame(fraSubledgers, "fraSubledgers", lblSubledgersCust, "lblSubledgersCust", zqchkQLASubledgerCust,
                "zqchkQLASubledgerCust", ledgersTop);
    ledgerFrame(fraSuppliers, "fraSuppliers", lblSubledgersSupp, "lblSubledgersSupp", zqchkQLASubledgerSupp,
                "zqchkQLASubledgerSupp", ledgersTop + 900);
}

void frmControlParameters::BuildPage1()
{
    QWidget* p = fraQLA;
    lblVoucherGroup = addLabel(p, "lblVoucherGroup", VGBoxLeft - 180, 60, 1380);
    lblVoucherGroup->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lblNumber = addLabel(p, "lblNumber", VGNumberLeft + 120, 60, 1080);
    // Builds the label and the two-character group box of row k; k = 3 puts them at 360 + 3 * 390
    // = 1530. The number beside them is added separately, because the cost of sales row has none.
    const auto row = [&](QLabel*& label, const char* labelName, QLineEdit*& box, const char* boxName, const char* field,
                         int k) {
        label = addLabel(p, labelName, 120, VGTop + k * Pitch, VGLabelWidth);
        box = addText(p, boxName, field, VGBoxLeft, VGTop + k * Pitch, 600);
        box->setMaxLength(2);
    };
    row(lblVGInv, "lblVGInv", txtVGInv, "txtVGInv", "VOUCHER_GROUP_INV", 0);
    zqnoInvoiceNo = addNumber(p, "zqnoInvoiceNo", "Invoice_Number", VGNumberLeft, VGTop, 1100, 0, 999999, true);
    row(lblVGCN, "lblVGCN", txtVGCN, "txtVGCN", "VOUCHER_GROUP_CN", 1);
    zqnoReturnNo = addNumber(p, "zqnoReturnNo", "Return_Number", VGNumberLeft, VGTop + Pitch, 1100, 0, 999999, true);
    row(lblVGCOS, "lblVGCOS", txtVGCOS, "txtVGCOS", "VOUCHER_GROUP_COS", 2);
    row(lblVGGRNI, "lblVGGRNI", txtVGGRNI, "txtVGGRNI", "VOUCHER_GROUP_GRNI", 3);
    zqnoVNGRNI = addNumber(p, "zqnoVNGRNI", "VOUCHER_NUMBER_GRNI", VGNumberLeft, VGTop + 3 * Pitch, 1100, 0, 999999, true);
    row(lblVGOther, "lblVGOther", txtVGOther, "txtVGOther", "VOUCHER_GROUP_OTHER", 4);
    zqnoVNOther = addNumber(p, "zqnoVNOther", "VOUCHER_NUMBER_OTHER", VGNumberLeft, VGTop + 4 * Pitch, 1100, 0, 999999, true);

    fraVAT = addFrame(p, "fraVAT", 4560, 60, PageWidth - 4560 - 120, 2160);
    lblMixedRateVAT = addLabel(fraVAT, "lblMixedRateVAT", 120, 30, 4200);
    // Index k joins a label, a list and a column, so the order here must match the captions
    // SetCaptions() gives the rows: inland first, then EC.
    static const char* const vatFields[3] = {"VAT_CODE_MIXED_INLAND", "VAT_CODE_MIXED_INTRA_EC", "VAT_CODE_MIXED_EXPORT"};
    for (int k = 0; k < 3; ++k) {
        lblVATType[size_t(k)] = addLabel(fraVAT, "lblVATType", 120, 360 + k * Pitch, 1500);
        // addLabel() gave the three rows the same name; the index makes it unique for lookups by
        // object name.
        lblVATType[size_t(k)]->setObjectName(QStringLiteral("lblVATType(%1)").arg(k));
        zqddVATType[size_t(k)] = addList(fraVAT, "zqddVATType", vatFields[k], 1680, 360 + k * Pitch, 2800);
        zqddVATType[size_t(k)]->setObjectName(QStringLiteral("zqddVATType(%1)").arg(k));
        zqddVATType[size_t(k)]->setAllowNullSelection(true);
    }
    lblInterCoVAT = addLabel(fraVAT, "lblInterCoVAT", 120, 360 + 3 * Pitch + 120, 3000);
    zqnoInterCoVAT = addNumber(fraVAT, "zqnoInterCoVAT", "Inter_Co_VAT_Code", 3240, 360 + 3 * Pitch + 120, 600, 0, 99, false);

    fraInvoice = addFrame(p, "fraInvoice", 120, 2340, PageWidth - 240, 1140);
    lblInvoice = addLabel(fraInvoice, "lblInvoice", 120, 30, 3000);
    lblCCRule = addLabel(fraInvoice, "lblCCRule", 120, 360, 1560);
    zqddCCRule = addList(fraInvoice, "zqddCCRule", "QLA_Cost_Centre_Rule", 1680, 360, 2040);
    lblDefault = addLabel(fraInvoice, "lblDefault", 3840, 360, 2880);
    zqddCCC = addList(fraInvoice, "zqddCCC", "CUSTOMER_COST_CENTRE", 6780, 360, 2220);
    zqddCCC->setAllowNullSelection(true);
    lblProjectRule = addLabel(fraInvoice, "lblProjectRule", 120, 360 + Pitch, 1560);
    zqddProjectRule = addList(fraInvoice, "zqddProjectRule", "QLA_Project_Rule", 1680, 360 + Pitch, 2040);

    // Lays out a freight frame for both revenue and expense, so the two keep the same positions.
    // The account name box gets no column: clsNominalAccountBox shows the name that goes with the
    // account.
    const auto freight = [&](QFrame*& frame, const char* frameName, int top, QLabel*& heading, const char* headingName,
                             QLabel*& accountLabel, const char* accountLabelName, QLineEdit*& account, const char* accountName,
                             const char* accountField, QLineEdit*& name, const char* nameName, QLabel*& ccLabel,
                             const char* ccLabelName, ZqDropdown*& cc, const char* ccName, const char* ccField,
                             QLabel*& projectLabel, const char* projectLabelName, ZqDropdown*& project,
                             const char* projectName, const char* projectField) {
        frame = addFrame(p, frameName, 120, top, PageWidth - 240, 1140);
        heading = addLabel(frame, headingName, 120, 30, 3000);
        accountLabel = addLabel(frame, accountLabelName, 120, 360, 960);
        account = addText(frame, accountName, accountField, 1080, 360, 1080);
        account->setMaxLength(7);
        name = addText(frame, nameName, nullptr, 1080, 360 + Pitch, 3120);
        ccLabel = addLabel(frame, ccLabelName, 4440, 360, 1560);
        cc = addList(frame, ccName, ccField, 6000, 360, 3000);
        cc->setAllowNullSelection(true);
        projectLabel = addLabel(frame, projectLabelName, 4440, 360 + Pitch, 1560);
        project = addList(frame, projectName, projectField, 6000, 360 + Pitch, 3000);
        project->setAllowNullSelection(true);
    };
    freight(fraFreightRev, "fraFreightRev", 3600, lblFreightRevenue, "lblFreightRevenue", lblFreightRevenueAccount,
            "lblFreightRevenueAccount", txtFreightRevenueAccount, "txtFreightRevenueAccount", "FREIGHT_REVENUE_ACCOUNT",
            txtFreightRevenueAccountName, "txtFreightRevenueAccountName", lblFreightRevenueCC, "lblFreightRevenueCC",
            zqddFreightRevenueCC, "zqddFreightRevenueCC", "FREIGHT_REVENUE_COST_CENTRE", lblFreightRevenueProject,
            "lblFreightRevenueProject", zqddFreightRevenueProject, "zqddFreightRevenueProject", "FREIGHT_REVENUE_PROJECT");
    freight(fraFreightExp, "fraFreightExp", 4860, lblFreightExpense, "lblFreightExpense", lblFreightExpenseAccount,
            "lblFreightExpenseAccount", txtFreightExpenseAccount, "txtFreightExpenseAccount", "FREIGHT_EXPENSE_ACCOUNT",
            txtFreightExpenseAccountName, "txtFreightExpenseAccountName", lblFreightExpenseCC, "lblFreightExpenseCC",
            zqddFreightExpenseCC, "zqddFreightExpenseCC", "FREIGHT_EXPENSE_COST_CENTRE", lblFreightExpenseProject,
            "lblFreightExpenseProject", zqddFreightExpenseProject, "zqddFreightExpenseProject", "FREIGHT_EXPENSE_PROJECT");
    const auto warn = [this](const QString& prompt) {
        // MsgBoxZq() is given a copy that may be changed, since prompt is const.
        QString p = prompt;
        LDXForm->MsgBoxZq(p, MessageRoutine::Exclamation);
    };
    // The caption is a function because the labels are still empty here and SetCaptions() fills
    // them later. When asked for, it joins the heading and the account label without its colon, as
    // in "Freight Revenue / Account".
    m_revenueBox = std::make_unique<clsNominalAccountBox>(
        txtFreightRevenueAccount, txtFreightRevenueAccountName,
        [this] { return lblFreightRevenue->text() + QStringLiteral(" / ") + CaptionOf(lblFreightRevenueAccount); }, warn);
    m_expenseBox = std::make_unique<clsNominalAccountBox>(
        txtFreightExpenseAccount, txtFreightExpenseAccountName,
        [this] { return lblFreightExpense->text() + QStringLiteral(" / ") + CaptionOf(lblFreightExpenseAccount); }, warn);
}

void frmControlParameters::BuildPage2()
{
    QWidget* p = fraDocuments;
    fraTerms = addFrame(p, "fraTerms", 120, 60, PageWidth - 240, 760);
    lblTerms = addLabel(fraTerms, "lblTerms", 120, 30, 3000);
    lblPayTerms[0] = addLabel(fraTerms, "lblPayTerms(0)", 120, 360, 1500);
    zqddPayTerms = addList(fraTerms, "zqddPayTerms", "PAYMENT_TERMS_RULE", 1740, 360, 2400);
    lblPayTerms[1] = addLabel(fraTerms, "lblPayTerms(1)", 4320, 360, 1200);
    lblPayTerms[1]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txtPayTermsLit = addText(fraTerms, "txtPayTermsLit", "PAYMENT_TERMS_LITERAL", 5640, 360, PageWidth - 240 - 5640 - 120);

    fraEmailOptions = addFrame(p, "fraEmailOptions", 120, 900, PageWidth - 240, 1500);
    lblEmailOptions = addLabel(fraEmailOptions, "lblEmailOptions", 120, 30, 3000);
    chkCombinedInvDelNote = addCheck(fraEmailOptions, "chkCombinedInvDelNote", "MERGE_INV_DEL_NOTE", 120, 330, 4440);
    chkPrintHeadersAndFooters =
        addCheck(fraEmailOptions, "chkPrintHeadersAndFooters", "PRINT_HEADERS_AND_FOOTERS", 4680, 330, 4440);
    chkAllowAutoEmails = addCheck(fraEmailOptions, "chkAllowAutoEmails", "ALLOW_AUTO_EMAILING", 120, 330 + Pitch, 4440);
    chkZugferd = addCheck(fraEmailOptions, "chkZugferd", "ZUGFERD_INVOICES", 120, 330 + 2 * Pitch, 8800);

    fraEmail = addFrame(p, "fraEmail", 120, 2460, PageWidth - 240, 2340);
    lblEmail = addLabel(fraEmail, "lblEmail", 120, 30, 3000);
    // Two equal columns: half is (9360 - 240) / 2 = 4560, so the invoice texts start at 120 and
    // the credit note texts at 4680.
    const int half = (PageWidth - 240) / 2;
    for (int k = 0; k < 2; ++k) {
        const int left = 120 + k * half;
        lblEmailSection[size_t(k)] = addLabel(fraEmail, "lblEmailSection", left, 330, half - 240);
        lblEmailSection[size_t(k)]->setObjectName(QStringLiteral("lblEmailSection(%1)").arg(k));
        lblEmailSubject[size_t(k)] = addLabel(fraEmail, "lblEmailSubject", left, 330 + Pitch, 1000);
        lblEmailSubject[size_t(k)]->setObjectName(QStringLiteral("lblEmailSubject(%1)").arg(k));
        lblEmailMessage[size_t(k)] = addLabel(fraEmail, "lblEmailMessage", left, 330 + 2 * Pitch, 1000);
        lblEmailMessage[size_t(k)]->setObjectName(QStringLiteral("lblEmailMessage(%1)").arg(k));
    }
    // Leaves room for the label on the left and a gap on the right: 4560 - 1120 - 240 = 3200.
    const int boxWidth = half - 1120 - 240;
    txtEmailSubjectInvoice = addText(fraEmail, "txtEmailSubjectInvoice", "EMAIL_SUBJECT_NEW_INVOICE", 1120, 330 + Pitch, boxWidth);
    txtEmailMessageInvoice = addMemo(fraEmail, "txtEmailMessageInvoice", "EMAIL_MESSAGE_NEW_INVOICE",
                                     QRect(1120, 330 + 2 * Pitch, boxWidth, 1140), Qt::ScrollBarAlwaysOn);
    txtEmailSubjectCreditNote =
        addText(fraEmail, "txtEmailSubjectCreditNote", "EMAIL_SUBJECT_NEW_CREDIT_NOTE", half + 1120, 330 + Pitch, boxWidth);
    txtEmailMessageCreditNote = addMemo(fraEmail, "txtEmailMessageCreditNote", "EMAIL_MESSAGE_NEW_CREDIT_NOTE",
                                        QRect(half + 1120, 330 + 2 * Pitch, boxWidth, 1140), Qt::ScrollBarAlwaysOn);

    // Has to stay the lowest frame of the page, for its strip is what HidePurchasing() cuts off;
    // it runs from 4840 to 6280.
    fraPOAddr = addFrame(p, "fraPOAddr", 120, PageHeight - POAddrHeight, PageWidth - 240, POAddrHeight - 120);
    lblPOAddr = addLabel(fraPOAddr, "lblPOAddr", 120, 30, 3000);
    lblPODelivAddress = addLabel(fraPOAddr, "lblPODelivAddress", 120, 330, 1800);
    txtPODelivAddress = addMemo(fraPOAddr, "txtPODelivAddress", "PO_Delivery_Address",
                                QRect(2040, 330, 4200, POAddrHeight - 120 - 420), Qt::ScrollBarAsNeeded);
}

void frmControlParameters::BuildFooter()
{
    cmdOK = new QPushButton(this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = new QPushButton(this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // Leaving a field for Cancel checks nothing.
    cmdCancel->setProperty("CausesValidation", false);
    // Which button Enter presses is left to EnableFields().
    for (QPushButton* b : {cmdOK, cmdCancel})
        b->setAutoDefault(false);
    const int top = FullFormHeight - Margin - ButtonHeight;
    cmdCancel->setGeometry(px(FormWidth - Margin - ButtonWidth), px(top), px(ButtonWidth), px(ButtonHeight));
    cmdOK->setGeometry(px(FormWidth - 2 * (Margin + ButtonWidth)), px(top), px(ButtonWidth), px(ButtonHeight));
}

// --- loading ------------------------------------------------------------------------------

bool frmControlParameters::LoadForm()
{
    // 1. Without the e-invoice schema the box neither shows nor sets its column.
    if (!modLDX::ZugferdSupported()) {
        // Must happen before the row is bound below, as the binding goes by this property.
        chkZugferd->setProperty("DataField", QString());
        chkZugferd->hide();
    }
    // 2.
    mblnEnquiry = !modLDX::UserHasRight(18);
    // 3-6.
    FillLists();
    ado::RecordsetPtr company = modGetRS::GetRS(QStringLiteral("QLA_COMPANY"));
    if (company && company->RecordCount() > 0) {
        company->MoveFirst();
        txtCurrency->setText(modDatabase::NullToString(company->Fields(QStringLiteral("QLA_CO_CURRENCY")).Value()).trimmed());
    }
    // 7.
    SetCaptions();
    // 8-10.
    EnableFields();
    // 11. The row re-read, bound as a clone of the cached rows.
    ado::RecordsetPtr control = modGetRS::GetRS(QStringLiteral("Control"), true);
    // Without the row there is nothing to bind or save, so loading ends in an error.
    if (!control || control->RecordCount() == 0)
        throw LdxError(LdxError::GeneralError, QStringLiteral("frmControlParameters.LoadForm"),
                       QStringLiteral("The company has no Control row."));
    control->MoveFirst();
    // Shows the row in the controls. The lists and their fixed entries are already in place, so a
    // stored value such as 3 for the cost centre rule appears as its text.
    dbsData->setRecordset(control);
    // Long texts show their beginning.
    for (QLineEdit* box : findChildren<QLineEdit*>())
        box->setCursorPosition(0);
    // Keeps three values as they were loaded, before the user can edit them.
    m_codeType = control->Fields(QStringLiteral("Product_Code_Type")).Value();
    m_codeMax = control->Fields(QStringLiteral("Product_Code_Max")).Value();
    m_country = control->Fields(QStringLiteral("Country_Code")).Value();
    // 12.
    m_revenueBox->ShowName();
    // The names can be looked up now that the binding has put the account numbers in their boxes.
    m_expenseBox->ShowName();
    // 13, 14.
    if (modLDX::GetSystemType() != 2)
        HidePurchasing();
    // May follow HidePurchasing(): that one shortens the window, this one moves a row within a
    // page, and the controls that both of them hide simply stay hidden.
    if (!modLDX::GetApplicationSetting(QStringLiteral("Stock Values Posting")))
        HideStockValues();
    return true;
}

void frmControlParameters::FillLists()
{
    ado::RecordsetPtr countries = modGetRS::GetRS(QStringLiteral("Countries"));
    // Leaves the entry XE out of the home countries, before the rows reach the list.
    countries->setFilter(QStringLiteral("Code<>'XE'"));
    zqddHomeCountry->setBoundColumn(QStringLiteral("Code"));
    zqddHomeCountry->setRowSource(countries);
    zqddHomeCountry->setColumnList(QStringLiteral("Name;Code"));

    // The three lists of the company, one recordset in turn.
    struct Query {
        // One statement, its two columns in the order the list shows them, and the lists that
        // share its rows.
        const char* sql;
        const char* columns[2];
        std::vector<ZqDropdown*> lists;
    };
    // The order of the columns matters: the second one is bound, except for the credit types,
    // where the first is the key. The question mark takes the session company.
    const Query queries[] = {
        {"Select Cost_Centre_Title, Cost_Centre From QLAView.Cost_Centre_Master Where Company_Number = ?",
         {"Cost_Centre_Title", "COST_CENTRE"},
         {zqddCCC, zqddFreightRevenueCC, zqddFreightExpenseCC}},
        {"Select Project_Title, Project_Code From QLAView.Project_Master Where Company_Number = ?",
         {"Project_Title", "Project_Code"},
         {zqddFreightRevenueProject, zqddFreightExpenseProject}},
        {"Select T51_CREDIT_TYPE, T51_DESCRIPTION From QLAVIEW.T51_VIEW_ALL_CO Where T51_CO = ?",
         {"T51_CREDIT_TYPE", "T51_DESCRIPTION"},
         {zqddCreditHoldCreditType}},
    };
    // Reused by the three queries, so it is closed at the end of each round before the next one
    // opens it.
    ado::Recordset rs;
    for (const Query& q : queries) {
        const QString sql = modDatabase::ConvertSQL(QLatin1String(q.sql));
        modTrace::Trace(objectName() + QStringLiteral(": ") + sql);
        modDatabase::OpenWithValues(rs, sql, {modSession::SessionCompany()});
        const QString first = QLatin1String(q.columns[0]), second = QLatin1String(q.columns[1]);
        for (ZqDropdown* list : q.lists) {
            list->Clear();
            // Titles may hold commas or semicolons, so the columns are split at the null
            // character. AddItemsFromRS() below gets its column names joined with the same
            // character, and the two have to agree.
            list->setListSeparator(QString(QChar(0)));
            list->setColumns(2);
            list->setColKey(0, first);
            list->setColKey(1, second);
            // The credit types are bound to their first column.
            list->setBoundColumn(list == zqddCreditHoldCreditType ? first : second);
            // No rows leave the list empty. MoveFirst() is repeated for each list, as loading the
            // one before has moved through the same recordset.
            if (rs.RecordCount() > 0) {
                rs.MoveFirst();
                list->AddItemsFromRS(rs, first + QChar(0) + second, true);
            }
        }
        rs.Close();
    }

    for (ZqDropdown* list : zqddVATType) {
        list->setBoundColumn(QStringLiteral("Tax_Code"));
        list->setRowSource(modGetRS::GetRS(QStringLiteral("QLA_TAX_TYPES")));
        list->setColumnList(QStringLiteral("Tax_Name;Tax_Code"));
    }
}

// Sets the texts through lgs(), which gets a key and the English text, and also fills the four
// lists with fixed entries. That makes it a step of loading: it has to run before the row is
// bound.
void frmControlParameters::SetCaptions()
{
    // 1. The dropdowns' column captions.
    zqddHomeCountry->setColumnCaptions(lgs(QStringLiteral("LitCountry"), QStringLiteral("Country")) + u';'
                                       + lgs(QStringLiteral("LitCountryCode"), QStringLiteral("Country Code")));
    // Captions follow the order of the columns in FillLists(), title first and code second.
    const QString ccCaptions = lgs(QStringLiteral("LitCostCentre"), QStringLiteral("Cost Centre")) + u';'
                               + lgs(QStringLiteral("LitCostCentreCode"), QStringLiteral("CC Code"));
    for (ZqDropdown* list : {zqddCCC, zqddFreightRevenueCC, zqddFreightExpenseCC})
        list->setColumnCaptions(ccCaptions);
    const QString projectCaptions = lgs(QStringLiteral("LitProject"), QStringLiteral("Project")) + u';'
                                    + lgs(QStringLiteral("LitNumber"), QStringLiteral("Number"));
    for (ZqDropdown* list : {zqddFreightRevenueProject, zqddFreightExpenseProject})
        list->setColumnCaptions(projectCaptions);
    // The credit types have the code first, so their captions are the other way round.
    zqddCreditHoldCreditType->setColumnCaptions(lgs(QStringLiteral("LitCreditType"), QStringLiteral("Credit Type")) + u';'
                                                + lgs(QStringLiteral("LitDescription"), QStringLiteral("Description")));
    const QString taxCaptions =
        lgs(QStringLiteral("LitType"), QStringLiteral("Type")) + u';' + lgs(QStringLiteral("LitKey"), QStringLiteral("Key"));
    for (ZqDropdown* list : zqddVATType)
        list->setColumnCaptions(taxCaptions);
    // 2, 3.
    setWindowTitle(lgs(QStringLiteral("Ctrl0001"), QStringLiteral("Control Parameters")));
    LDXFormHeader->setCaptionLeft(windowTitle());
    tabData->setTabText(0, lgs(QStringLiteral("Ctrl0002"), QStringLiteral("LDX System Parameters")));
    tabData->setTabText(1, lgs(QStringLiteral("Ctrl0015"), QStringLiteral("QLA Bookkeeping")));
    tabData->setTabText(2, lgs(QStringLiteral("LitDocuments"), QStringLiteral("Documents")));
    // 4. The check boxes.
    chkCombinedInvDelNote->setText(lgs(QStringLiteral("Ctrl0041"), QStringLiteral("Combined Invoice/Delivery Note allowed")));
    chkMultiDelivOrders->setText(lgs(QStringLiteral("Ctrl0043"), QStringLiteral("Allow Multiple Delivery Orders")));
    chkAllowAutoEmails->setText(lgs(QStringLiteral("Ctrl0154"), QStringLiteral("Allow Documents to be Automatically Emailed")));
    chkPrintHeadersAndFooters->setText(lgs(QStringLiteral("Ctrl0155"), QStringLiteral("Apply heading to printed documents")));
    chkZugferd->setText(lgs(QStringLiteral("Ctrl0156"), QStringLiteral("Electronic Invoices: ZUGFeRD/Factur-X Compliant")));
    // 5. The fixed lists.
    const auto text = [](const char* key, const char* english) { return lgs(QLatin1String(key), QLatin1String(english)); };
    // Shared by the two rules below, which both store 0 for it.
    const QString notRequired = text("Ctrl0100", "Not required");
    // The second of each pair is the value bound to the Control row. It does not follow from the
    // place in the list: here the values are 0, 1 and 3, in the next list 0, 2 and 1. Reordering
    // entries is harmless, while renumbering them would change what stored rows mean.
    setFixedList(zqddCCRule, {notRequired, QStringLiteral("0"), text("Ctrl0101", "Per Product Group"), QStringLiteral("1"),
                              text("Ctrl0103", "Per Customer"), QStringLiteral("3")});
    setFixedList(zqddProjectRule, {notRequired, QStringLiteral("0"), text("Ctrl0110", "Is Product Code"), QStringLiteral("2"),
                                   text("Ctrl0111", "Per Product"), QStringLiteral("1")});
    setFixedList(zqddProdCodeType, {text("Ctrl0120", "Numeric Only"), QStringLiteral("0"), text("Ctrl0121", "Alpha Numeric"),
                                    QStringLiteral("1")});
    setFixedList(zqddPayTerms, {text("Ctrl0130", "Our Text"), QStringLiteral("0"), text("LitDueDate", "Due Date"),
                                QStringLiteral("1"), text("Ctrl0027", "Payment Terms") + QStringLiteral(" (T.93)"),
                                QStringLiteral("2")});

    // The labels.
    const auto colon = [](const char* key, const char* english) {
        return lgs(QLatin1String(key), QLatin1String(english), tsColon);
    };
    const auto heading = [](const char* key, const char* english) {
        return lgs(QLatin1String(key), QLatin1String(english), tsSpace);
    };
    lblOrderNo->setText(colon("Ctrl0030", "Last Sales Order Number"));
    lblPONo->setText(colon("Ctrl0031", "Last Purchase Order Number"));
    lblCreditHoldCreditType->setText(colon("LitCreditHoldCreditType", "Credit Hold Credit Type"));
    lblProdCodeType->setText(colon("Ctrl0005", "Product Code Type"));
    lblProdCodeMax->setText(colon("Ctrl0006", "Longest Product Code"));
    lblHomeCountry->setText(colon("LitCountryCode", "Country Code"));
    lblCurrency->setText(colon("LitCurrency", "Currency"));
    lblSubledgersCust->setText(heading("Ctrl0016", "Customer Subledgers"));
    lblSubledgersSupp->setText(heading("Ctrl0022", "Supplier Subledgers"));
    lblVoucherGroup->setText(heading("LitVoucherGroup", "Voucher Group"));
    lblNumber->setText(heading("LitNumber", "Number"));
    lblVGInv->setText(colon("Ctrl0018", "Invoices"));
    lblVGCN->setText(colon("Ctrl0019", "Credit Notes"));
    lblVGCOS->setText(colon("Ctrl0035", "Cost of Sales"));
    lblVGGRNI->setText(colon("Ctrl0036", "GRNI"));
    lblVGOther->setText(colon("Ctrl0037", "Other Movements"));
    lblVATType[0]->setText(colon("LitInland", "Inland"));
    lblVATType[1]->setText(colon("LitEC", "EC"));
    lblInvoice->setText(heading("LitInvoice", "Invoice"));
    lblCCRule->setText(colon("LitCostCentre", "Cost Centre"));
    lblDefault->setText(colon("Ctrl0032", "Default Customer Cost Centre"));
    lblProjectRule->setText(colon("LitProjectNumber", "Project Number"));
    lblFreightRevenue->setText(heading("Ctrl0039", "Freight Revenue"));
    lblFreightExpense->setText(heading("Ctrl0040", "Freight Expense"));
    for (QLabel* l : {lblFreightRevenueAccount, lblFreightExpenseAccount})
        l->setText(colon("LitAccount", "Account"));
    for (QLabel* l : {lblFreightRevenueCC, lblFreightExpenseCC})
        l->setText(colon("LitCostCentre", "Cost Centre"));
    for (QLabel* l : {lblFreightRevenueProject, lblFreightExpenseProject})
        l->setText(colon("LitProjectNumber", "Project Number"));
    lblTerms->setText(heading("Ctrl0027", "Payment Terms"));
    lblPayTerms[0]->setText(colon("Ctrl0028", "Invoices State"));
    lblPayTerms[1]->setText(colon("Ctrl0130", "Our Text"));
    lblEmailOptions->setText(heading("LitDocuments", "Documents"));
    lblEmail->setText(heading("LitEmail", "E-mail"));
    lblEmailSection[0]->setText(heading("Ctrl0150", "New Invoice"));
    lblEmailSection[1]->setText(heading("Ctrl0151", "New Credit Note"));
    for (QLabel* l : lblEmailSubject)
        l->setText(colon("Ctrl0152", "Subject"));
    for (QLabel* l : lblEmailMessage)
        l->setText(colon("Ctrl0153", "Message"));
    lblPOAddr->setText(heading("litPurchaseOrders", "Purchase Orders"));
    lblPODelivAddress->setText(colon("Ctrl0042", "Delivery Address"));
    // The VAT rows follow the home country when the row is shown.
    zqddHomeCountry_Click(ddcrChangedByCode);

    // 6. The payment-terms list follows its label, the second label ends before its box.
    const int labelWidth = lblPayTerms[0]->fontMetrics().horizontalAdvance(lblPayTerms[0]->text()) + 4;
    // Translated texts differ in length, so the width is measured: a text of 80 pixels gives a
    // label of 84, and the list starts px(120) after it.
    lblPayTerms[0]->resize(labelWidth, lblPayTerms[0]->height());
    zqddPayTerms->move(lblPayTerms[0]->x() + labelWidth + px(120), zqddPayTerms->y());
    const int secondWidth = lblPayTerms[1]->fontMetrics().horizontalAdvance(lblPayTerms[1]->text()) + 4;
    // Anchored at its right end: a longer text moves the left edge, while the gap to the box stays
    // at px(120).
    lblPayTerms[1]->setGeometry(txtPayTermsLit->x() - px(120) - secondWidth, lblPayTerms[1]->y(), secondWidth,
                                lblPayTerms[1]->height());
}

// Sets what the user may change, once mblnEnquiry is known and the lists are filled, since the
// number of credit types counts here. Fields fall into three groups: those open for editing, the
// product code format, and those that stay locked in either mode.
void frmControlParameters::EnableFields()
{
    using modAppPublic::EnableControl;
    const bool edit = !mblnEnquiry;
    // In an enquiry there is nothing to confirm, so Cancel reads "Close" and OK, hidden below,
    // gets no text.
    if (mblnEnquiry) {
        LDXFormHeader->setCaptionRight(lgs(QStringLiteral("LitEnquiry"), QStringLiteral("Enquiry")));
        cmdCancel->setText(lgs(QStringLiteral("cmdClose"), QStringLiteral("Close")));
    } else {
        LDXFormHeader->setCaptionRight(QString());
        cmdOK->setText(lgs(QStringLiteral("cmdOK"), QStringLiteral("OK")));
        cmdCancel->setText(lgs(QStringLiteral("cmdCancel"), QStringLiteral("Cancel")));
    }
    // The product-code format only before the company's first product.
    // (The cached products are the session company's.)
    bool noProducts = false;
    // An enquiry skips the lookup and leaves noProducts false, which locks the two fields below. A
    // missing recordset counts as no products.
    if (edit) {
        const ado::RecordsetPtr products = modGetRS::GetRS(QStringLiteral("Products"));
        noProducts = !products || products->RecordCount() == 0;
    }
    EnableControl(zqddProdCodeType, noProducts, false);
    EnableControl(zqnoProdCodeMax, noProducts, false);
    // 9.
    cmdOK->setVisible(edit);
    // Enter closes an enquiry and confirms an edit; the two conditions are opposites, so one
    // button is the default.
    cmdCancel->setDefault(mblnEnquiry);
    cmdOK->setDefault(edit);
    // 10.
    for (QWidget* w : std::initializer_list<QWidget*>{
             zqddHomeCountry, zqddCCRule, zqddCCC, zqddProjectRule, txtVGInv, txtVGCN, txtVGCOS, txtVGGRNI, txtVGOther,
             zqddPayTerms, txtPayTermsLit, txtPODelivAddress, txtEmailSubjectInvoice, txtEmailMessageInvoice,
             txtEmailSubjectCreditNote, txtEmailMessageCreditNote, txtFreightRevenueAccount, zqddFreightRevenueCC,
             zqddFreightRevenueProject, txtFreightExpenseAccount, zqddFreightExpenseCC, zqddFreightExpenseProject,
             zqnoInterCoVAT, zqddVATType[0], zqddVATType[1], zqddVATType[2]})
        EnableControl(w, edit, false);
    for (QWidget* w : std::initializer_list<QWidget*>{chkMultiDelivOrders, chkCombinedInvDelNote, chkAllowAutoEmails,
                                                     chkPrintHeadersAndFooters, chkZugferd})
        w->setEnabled(edit);
    for (int i = 0; i < 9; ++i) {
        zqchkQLASubledgerCust[size_t(i)]->setEnabled(edit);
        zqchkQLASubledgerSupp[size_t(i)]->setEnabled(edit);
    }
    // An empty list gives nothing to choose, so it is locked even when editing.
    EnableControl(zqddCreditHoldCreditType, edit && zqddCreditHoldCreditType->ListCount() > 0, false);
    // Display only in either mode.
    for (QWidget* w : std::initializer_list<QWidget*>{zqnoOrderNo, zqnoPONo, zqnoInvoiceNo, zqnoReturnNo, zqnoVNGRNI,
                                                     zqnoVNOther, txtCurrency, txtFreightRevenueAccountName,
                                                     txtFreightExpenseAccountName})
        EnableControl(w, false, false);
}

void frmControlParameters::HidePurchasing()
{
    // The GRNI controls are named one by one because they stand on the page without a frame of
    // their own; their row is left as a gap.
    for (QWidget* w : std::initializer_list<QWidget*>{fraPONo, fraPOAddr, fraSuppliers, fraFreightExp, lblVGGRNI, txtVGGRNI,
                                                     zqnoVNGRNI})
        w->hide();
    // The tab widget, the window and the buttons follow the same cut. The fixed size set by the
    // constructor has to be replaced, or the window would keep its full height.
    tabData->resize(tabData->width(), tabData->height() - px(POAddrHeight));
    const int height = FullFormHeight - POAddrHeight;
    setFixedSize(px(FormWidth), px(height));
    const int top = px(height - Margin - ButtonHeight);
    cmdOK->move(cmdOK->x(), top);
    cmdCancel->move(cmdCancel->x(), top);
}

void frmControlParameters::HideStockValues()
{
    // Hides rows 2 and 3. The GRNI controls may be hidden already, which does no harm.
    for (QWidget* w : std::initializer_list<QWidget*>{lblVGCOS, txtVGCOS, lblVGGRNI, txtVGGRNI, zqnoVNGRNI})
        w->hide();
    // Other movements take the place of cost of sales.
    const int top = txtVGCOS->y();
    // From row 4 to row 2, that is from 360 + 4 * 390 = 1920 to 1140 twips. The label takes its
    // place from the other label, because labels stand 30 twips lower than boxes.
    lblVGOther->move(lblVGOther->x(), lblVGCOS->y());
    txtVGOther->move(txtVGOther->x(), top);
    zqnoVNOther->move(zqnoVNOther->x(), top);
}

// Turns a label's text into a name for use in messages: colons go wherever they stand, then the
// spaces at both ends, so "Account:" becomes "Account". A null label gives an empty text.
QString frmControlParameters::CaptionOf(const QLabel* label)
{
    return label ? QString(label->text()).remove(u':').trimmed() : QString();
}

// Finds the page number of a control at whatever depth of frames it stands; a page itself counts
// too. The result is -1 for null and for controls outside the tab widget, such as the buttons.
int frmControlParameters::PageOf(const QWidget* control) const
{
    for (int i = 0; i < tabData->count(); ++i) {
        const QWidget* page = tabData->widget(i);
        if (control == page || (control && page->isAncestorOf(control)))
            return i;
    }
    return -1;
}

// --- leaving the window -----------------------------------------------------------------------

bool frmControlParameters::HasChanges()
{
    // Without a row there is nothing to save. This also holds after ReleaseRow(), which is how OK
    // and Cancel close without a second question.
    if (!dbsData->Recordset())
        return false;
    return mblnChanged || dbsData->DataChanged();
}

// Unbinds the controls from the row. Edits have to be saved or cancelled first, since HasChanges()
// answers false from then on.
void frmControlParameters::ReleaseRow()
{
    dbsData->setRecordset(nullptr);
}

// Saves when something has changed and closes; with no change the row is not written.
void frmControlParameters::cmdOK_Click()
{
    // The button is hidden in an enquiry, and this keeps the rule if the handler is called in
    // another way.
    if (mblnEnquiry)
        return;
    if (HasChanges()) {
        // When SaveParameters() answers false, the window stays open with the row still bound, so
        // the user can go on editing.
        if (!SaveParameters())
            return;
        mblnChanged = false;
    }
    // Comes before CloseForm(), so that closeEvent() finds no row and accepts at once.
    ReleaseRow();
    modForms::CloseForm(this);
}

void frmControlParameters::cmdCancel_Click()
{
    if (!mblnEnquiry && HasChanges()) {
        // Any answer other than Yes goes back to the window with the edits kept.
        if (LDXForm->MsgBoxZqStd(ZqMsg_CancelConfirm) != MessageRoutine::Yes)
            return;
    }
    mblnChanged = false;
    // Takes back the edits while the row is still bound; after ReleaseRow() there would be none to
    // cancel.
    if (!mblnEnquiry)
        dbsData->Cancel();
    ReleaseRow();
    modForms::CloseForm(this);
}

void frmControlParameters::closeEvent(QCloseEvent* event)
{
    // Closes without a question for an enquiry, after OK or Cancel has released the row, and when
    // nothing has changed.
    if (mblnEnquiry || !dbsData->Recordset() || !HasChanges()) {
        event->accept();
        return;
    }
    // The two functions are the ways out AskOnClose() can take, saving and discarding; its answer
    // says whether the window may go.
    const bool close = modSaveQuestion::AskOnClose(
        *this, *LDXForm, [this] { return SaveParameters(); }, [this] { dbsData->Cancel(); });
    if (close) {
        mblnChanged = false;
        event->accept();
    } else {
        event->ignore();
    }
}

void frmControlParameters::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // In the main window: a fixed frame without minimise and maximise.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()); sub && !mblnActivated) {
        // Qt::SubWindow keeps it a window inside the main one; the minimise and maximise buttons
        // are missing because their flags are not in the list.
        sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                            | Qt::WindowCloseButtonHint);
        // Qt hides a widget when its window flags are changed, so it has to be shown again.
        sub->show();
    }
    // Set once the window has been shown, so later showings leave the frame as it is.
    mblnActivated = true;
}
