/*
 * Builds the window that adds, edits or shows one product, fills its lists and writes the product
 * together with its price rows. The constructor creates the controls, Load fills captions and
 * lists, finds the row and picks the mode, and the first activation enables the fields for that
 * mode. The binding source dbsData moves values between the row and the boxes, and its two
 * handlers supply the defaults of a new row and adjust a few fields on saving. A save runs from
 * SaveRecord through the checks of SaveProduct to the single transaction of WriteProduct. The
 * mode, the row in m_products and the flags read by Load steer the later steps, so Load must
 * succeed before any of them.
 */
#include "products/frmProductsPopup.h"

#include "controls/binding/DataBindingSource.h"
#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/TDBDate.h"
#include "controls/widgets/Twips.h"
#include "controls/widgets/ZqCheckBox.h"
#include "controls/widgets/ZqForm.h"
#include "controls/widgets/ZqNumber.h"
#include "core/modAppPublic.h"
#include "core/modAppPublicHelpers.h"
#include "core/modCacheLookup.h"
#include "core/modDatabase.h"
#include "core/modLDXAccounts.h"
#include "core/modLDXAddresses.h"
#include "core/modLDXRights.h"
#include "core/modLDXSettings.h"
#include "core/modSession.h"
#include "core/modTrace.h"
#include "platform/ado/Connection.h"
#include "platform/base/LdxError.h"
#include "platform/dialogs/MessageRoutine.h"
#include "platform/grid/FlexGrid.h"
#include "services/clsCharTranslation.h"
#include "services/clsLanguage.h"
#include "services/modSharedInstances.h"
#include "shell/LDXProdCode.h"
#include "shell/clsBusyPointer.h"
#include "shell/modForms.h"
#include "shell/modPopups.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTimer>

namespace {

// The design, in twips.
using Twips::Margin, Twips::ButtonWidth, Twips::ButtonHeight, Twips::BoxHeight;
// Distance from one row's top edge to the next. The row constants further down build on it, so a
// change here moves everything below the first row, the price part included.
constexpr int Pitch = 420;
constexpr int FrameWidth = 12360, FormWidth = FrameWidth + 2 * Margin;
constexpr int CodeLeft = 1200, CodeWidth = 1500;


// Puts the program's own schema before a table name. The name goes into the statement as text, so
// callers pass constants and bind the values separately.
QString ownTable(const char* name) { return modDatabase::OwnSchema() + u'.' + QLatin1String(name); }

// Names of another length are told apart without comparing their letters;
// plain ASCII letters compare as their lower case (the names here are ASCII),
// anything else as the platform folds it.
template <size_t N>
bool isField(const QString& field, const char (&name)[N])
{
    // The array size counts the closing zero of the literal, hence N - 1: "Status" arrives as 7
    // characters and is compared over 6.
    constexpr qsizetype n = qsizetype(N - 1);
    if (field.size() != n)
        return false;
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    const QChar* text = field.constData();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x80)
            return field.compare(QLatin1StringView(name, n), Qt::CaseInsensitive) == 0;
        // The step through uchar keeps a character above 127 from turning negative, and so into a
        // different code unit, where char is signed.
        if (lower(c) != lower(char16_t(uchar(name[i]))))
            return false;
    }
    return true;
}

// Null, empty and a text of blanks alone count as blank. A number does not, so a price or weight
// of 0 is a real entry here.
bool isBlank(const QVariant& v)
{
    return modDatabase::IsNull(v) || modDatabase::IsEmpty(v)
           || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty());
}

// Trimmed, with every run of blanks inside reduced to one.
QString singleBlanks(const QString& text)
{
    // Compiled once for all calls. It matches the space character only, so line breaks and tabs
    // inside a description survive, while trimmed() takes every kind of white space off both ends:
    // " A   B " becomes "A B".
    static const QRegularExpression runs(QStringLiteral(" {2,}"));
    QString trimmed = text.trimmed();
    if (!trimmed.contains(QLatin1String("  ")))
        return trimmed;
    return trimmed.replace(runs, QStringLiteral(" "));
}

// A number read from the database above 0 (empty is not).
bool above0(const QVariant& v)
{
    // The tests for null, empty and blank text come before the conversion, so a query without a
    // result counts as "not above 0". CheckWithdrawal relies on this for a product that has no
    // ledger row.
    if (modDatabase::IsNull(v) || modDatabase::IsEmpty(v))
        return false;
    if (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty())
        return false;
    return modDatabase::NullToCurrency(v) > Money();
}

// The label starts 30 twips below the row's top edge and is 30 lower in height, so its lower edge
// matches that of the box beside it.
QLabel* addLabel(QWidget* parent, const char* name, int left, int top, int width)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(Twips::px(left), Twips::px(top + 30), Twips::px(width), Twips::px(BoxHeight - 30));
    return l;
}

QLineEdit* addText(QWidget* parent, const char* name, const char* field, int left, int top, int width)
{
    auto* t = new QLineEdit(parent);
    t->setObjectName(QLatin1String(name));
    t->setProperty("DataField", QLatin1String(field));
    t->setGeometry(Twips::px(left), Twips::px(top), Twips::px(width), Twips::px(BoxHeight));
    return t;
}

ZqDropdown* addList(QWidget* parent, const char* name, const char* field, int left, int top, int width)
{
    auto* d = new ZqDropdown(parent);
    d->setObjectName(QLatin1String(name));
    d->setDataField(QLatin1String(field));
    d->setGeometry(Twips::px(left), Twips::px(top), Twips::px(width), Twips::px(BoxHeight));
    return d;
}

// Tab moves on to the next control instead of entering a tab character; without that the tab order
// would end in the first long text.
QPlainTextEdit* addMemo(QWidget* parent, const char* name, const char* field, int left, int top, int width, int height)
{
    auto* t = new QPlainTextEdit(parent);
    t->setObjectName(QLatin1String(name));
    t->setProperty("DataField", QLatin1String(field));
    t->setTabChangesFocus(true);
    t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    t->setGeometry(Twips::px(left), Twips::px(top), Twips::px(width), Twips::px(height));
    return t;
}

// Two decimals from 0 up to max. Null stays a possible entry, so an empty price or weight can be
// told from 0, which the rules of the save handler depend on.
ZqNumber* addNumber(QWidget* parent, const char* name, const char* field, int left, int top, int width, double max)
{
    auto* n = new ZqNumber(parent);
    n->setObjectName(QLatin1String(name));
    n->setDataField(QLatin1String(field));
    n->setDecimalPlaces(2);
    n->setMinValue(0);
    n->setMaxValue(max);
    n->setAllowNullSelection(true);
    n->setGeometry(Twips::px(left), Twips::px(top), Twips::px(width), Twips::px(BoxHeight));
    return n;
}

// Serves both kinds of check box used here; Box only needs a constructor taking the parent and the
// usual widget setters.
template <class Box>
Box* addCheck(QWidget* parent, const char* name, const char* field, int left, int top, int width)
{
    auto* c = new Box(parent);
    c->setObjectName(QLatin1String(name));
    c->setProperty("DataField", QLatin1String(field));
    c->setGeometry(Twips::px(left), Twips::px(top), Twips::px(width), Twips::px(BoxHeight));
    return c;
}

// Rows of the layout, top edges in the frame.
constexpr int Row1 = 120, Row2 = Row1 + Pitch, Row3 = Row2 + 2 * Pitch;
// Top of the n-th row beside the additional information. With Row1 = 120, Row2 is 540 and Row3 is
// 540 + 840 = 1380, because the description takes two rows. RightRow(1) is then 1800 and
// RightRow(3) is 2640.
constexpr int RightRow(int n) { return Row3 + n * Pitch; }
// Continues downwards from the four right-hand rows: RightRow(4) = 3060, so Line1 = 3120, Row4 =
// 3240, Line2 = 3660 and Row5 = 3780.
constexpr int Line1 = RightRow(4) + 60, Row4 = Line1 + 120, Line2 = Row4 + Pitch, Row5 = Line2 + 120;
// The columns of the four rows right of the additional information.
constexpr int InfoWidth = 3300, Right1 = 120 + InfoWidth + 240, RightLabel = 1560, RightBox = 1140;
// Each column is a label, a box and a gap of 180. Right1 = 3660 gives Right2 = 6540 and Right3 =
// 9420, and the third box ends at 12120, inside the frame width of 12360.
constexpr int Right2 = Right1 + RightLabel + RightBox + 180, Right3 = Right2 + RightLabel + RightBox + 180;
// The first two rows: name and description up to the third column.
constexpr int NameLeft = CodeLeft + CodeWidth + 180 + 1500 + 60, ListLabel = 8520, ListLeft = ListLabel + 1440;
// The price rows below (frmProductsPopupPrices.cpp).
constexpr int PriceTop = Row5 + Pitch, PriceHeight = 2280;
// PriceTop is 3780 + 420 = 4200, so the frame is 4200 + 2280 + 120 = 6600 high. The form adds the
// button row and three margins to it, and ArrangeButtons takes the same amounts off again.
constexpr int FrameHeight = PriceTop + PriceHeight + 120;
constexpr int FormHeight = Margin + FrameHeight + Margin + ButtonHeight + Margin;

} // namespace

// --- construction -----------------------------------------------------------------------

frmProductsPopup::frmProductsPopup(QWidget* parent) : frmPopupEditor(parent)
{
    // The object name also begins the trace lines written by Load, Activate and FillLists.
    setObjectName(QStringLiteral("frmProductsPopup"));
    setWindowTitle(QStringLiteral("Product Add / Amend / View"));
    DetachFieldSignals();
    // Called directly for every display of a new row (the read handler fills
    // in only new rows' defaults) and for the fields the save adjusts.
    dbsData->setFieldHandlers(
        [this](const QString& field, QVariant& value, int reason) { onDataReadFromSource(field, value, reason); },
        [this](const QString& field, QVariant& value, bool& cancel) { onDataSaveToSource(field, value, cancel); },
        DataBindingSource::ReadsRows::NewOnly, [] {
            // The names come from the same table that SavedFieldOf searches, so the fields
            // announced to the binding source and the fields the save handler knows cannot drift
            // apart.
            QStringList names;
            for (const auto& field : SavedFields())
                names << QString(field.first);
            return names;
        }());
    // The controls must exist before the window gets a size, because a resize runs ArrangeButtons,
    // which uses them without testing the pointers.
    BuildControls();
    setFixedSize(Twips::px(FormWidth), Twips::px(FormHeight));
    // The window takes the main window's icon.
    if (QWidget* main = QApplication::activeWindow())
        setWindowIcon(main->windowIcon());
    // With alphanumeric codes the code box is as wide as the longest code;
    // the name box keeps its right edge.
    if (modLDX::GetProductCodeType() == 1) {
        // The pixels by which the longest code exceeds the box; zero or less changes nothing. With
        // 20 pixels, the name label and name box move 20 to the right and the name box loses 20 in
        // width. The label is narrowed by the same amount. ArrangeButtons does not set these
        // controls, so the widening outlasts a resize.
        const int wider = Twips::toPixelsX(modLDX::GetProductCodeWidth(font())) - ldxProdCode->width();
        if (wider > 0) {
            ldxProdCode->resize(ldxProdCode->width() + wider, ldxProdCode->height());
            for (QWidget* w : std::initializer_list<QWidget*>{lblProductName, txtShortDesc})
                w->setGeometry(w->x() + wider, w->y(), std::max(w->width() - wider, 1), w->height());
        }
    }
}

frmProductsPopup::~frmProductsPopup()
{
    // Deleted without a close: told with this window's code.
    ReleaseUnclosed();
    // The binding source is deleted after this body: its handlers must not reach the window then.
    dbsData->setFieldHandlers({}, {});
}

// Creates and places the controls once, called from the constructor. Captions and list entries are
// left out on purpose: they depend on language and company and come from SetCaptions and FillLists
// at each Load.
void frmProductsPopup::BuildControls()
{
    zqfraData = new QFrame(this);
    zqfraData->setObjectName(QStringLiteral("zqfraData"));
    zqfraData->setFrameShape(QFrame::StyledPanel);
    zqfraData->setGeometry(Twips::px(Margin), Twips::px(Margin), Twips::px(FrameWidth), Twips::px(FrameHeight));
    QWidget* f = zqfraData;

    lblProduct = addLabel(f, "lblProduct", 120, Row1, CodeLeft - 180);
    ldxProdCode = new LDXProdCode(f);
    ldxProdCode->setObjectName(QStringLiteral("LDXProdCode"));
    // No saved settings: the company's code length.
    ldxProdCode->ReadProperties({});
    ldxProdCode->setDataField(QStringLiteral("Product_Code"));
    ldxProdCode->setGeometry(Twips::px(CodeLeft), Twips::px(Row1), Twips::px(CodeWidth), Twips::px(BoxHeight));
    lblProductName = addLabel(f, "lblProductName", CodeLeft + CodeWidth + 180, Row1, 1500);
    txtShortDesc = addText(f, "txtShortDesc", "Product_Name", NameLeft, Row1, ListLabel - 180 - NameLeft);
    lblGroup = addLabel(f, "lblGroup", ListLabel, Row1, ListLeft - ListLabel);
    zqddGroup = addList(f, "zqddGroup", "Product_Group_Id", ListLeft, Row1, FrameWidth - 120 - ListLeft);

    lblDescription = addLabel(f, "lblDescription", 120, Row2, CodeLeft - 180);
    txtFullDesc = addMemo(f, "txtFullDesc", "Product_Desc", CodeLeft, Row2, ListLabel - 180 - CodeLeft, Pitch + BoxHeight);
    lblLanguage = addLabel(f, "lblLanguage", ListLabel, Row2, ListLeft - ListLabel);
    zqddLanguage = addList(f, "zqddLanguage", "Language_Id", ListLeft, Row2, FrameWidth - 120 - ListLeft);
    lblStatus = addLabel(f, "lblStatus", ListLabel, Row2 + Pitch, ListLeft - ListLabel);
    zqddStatus = addList(f, "zqddStatus", "Status", ListLeft, Row2 + Pitch, FrameWidth - 120 - ListLeft);

    lblAddInfo = addLabel(f, "lblAddInfo", 120, Row3, InfoWidth);
    // Starts 300 below its label and ends 105 above RightRow(4): the height is 3060 - 1380 - 300 -
    // 105 = 1275 twips.
    txtAddInfo = addMemo(f, "txtAddInfo", "Product_Add_Desc", 120, Row3 + 300, InfoWidth, RightRow(4) - Row3 - 300 - 105);

    lblIssueUnit = addLabel(f, "lblIssueUnit", Right1, RightRow(0), RightLabel);
    zqddIssueUnit = addList(f, "zqddIssueUnit", "Issue_Unit_Id", Right1 + RightLabel, RightRow(0), RightBox);
    lblSize = addLabel(f, "lblSize", Right2, RightRow(0), RightLabel);
    txtSize = addText(f, "txtSize", "Unit_Size", Right2 + RightLabel, RightRow(0), RightBox);
    lblUnitWeight = addLabel(f, "lblUnitWeight", Right3, RightRow(0), RightLabel);
    zqnoUnitWeight = addNumber(f, "zqnoUnitWeight", "Unit_Weight", Right3 + RightLabel, RightRow(0), RightBox, 99.99);

    lblOriginatorsReference = addLabel(f, "lblOriginatorsReference", Right1, RightRow(1), RightLabel);
    txtOrigRef = addText(f, "txtOrigRef", "Orig_Ref", Right1 + RightLabel, RightRow(1), RightBox);
    lblPurchasePrice = addLabel(f, "lblPurchasePrice", Right2, RightRow(1), RightLabel);
    zqddPurchaseCurrency = addList(f, "zqddPurchaseCurrency", "PO_Currency", Right2 + RightLabel, RightRow(1), 780);
    zqddPurchaseCurrency->setAllowNullSelection(true);
    // The price box stands 60 behind the currency list and ends at 10240, past the start of the
    // third column at 9420. That column has no control in this row; one added here would be
    // covered.
    zqnoPurchasePrice = addNumber(f, "zqnoPurchasePrice", "PO_Unit_Price", Right2 + RightLabel + 840, RightRow(1), 1300,
                                  999999.99);

    zqchkForSale = addCheck<ZqCheckBox>(f, "zqchkForSale", "For_Sale", Right1, RightRow(2), RightLabel + RightBox);
    zqchkForPurchase = addCheck<ZqCheckBox>(f, "zqchkForPurchase", "For_Purchase", Right2, RightRow(2), RightLabel + RightBox);

    lblProject = addLabel(f, "lblProject", Right1, RightRow(3), RightLabel);
    // The list spans two columns, from 5220 to 9240, which leaves the usual gap of 180 before the
    // commodity label at Right3.
    zqddProject = addList(f, "zqddProject", "Project", Right1 + RightLabel, RightRow(3), Right3 - 180 - Right1 - RightLabel);
    zqddProject->setAllowNullSelection(true);
    zqddProject->setAllowSorting(true);
    zqddProject->setAllowFilter(true);
    lblCommodity = addLabel(f, "lblCommodity", Right3, RightRow(3), RightLabel);
    txtCommodity = addText(f, "txtCommodity", "Commodity_Code", Right3 + RightLabel, RightRow(3), RightBox);
    // The upper limit belongs to the length rule in SaveProduct, which only has to exclude 1 to 7
    // and 9 characters because nothing longer than 10 can be typed.
    txtCommodity->setMaxLength(10);

    for (int i = 0; i < 2; ++i) {
        zqlinData[i] = new QFrame(f);
        zqlinData[i]->setObjectName(QStringLiteral("zqlinData%1").arg(i));
        zqlinData[i]->setFrameShape(QFrame::HLine);
        zqlinData[i]->setFrameShadow(QFrame::Sunken);
        zqlinData[i]->setGeometry(Twips::px(120), Twips::px(i == 0 ? Line1 : Line2), Twips::px(FrameWidth - 240), 2);
    }
    chkWebshopProduct = addCheck<QCheckBox>(f, "chkWebshopProduct", "Webshop_Product", 120, Row4, 2400);
    // For display only: neither EnableFields nor zqddGroup_Click enables it later. The
    // right-to-left direction puts the box behind its caption, like the labelled boxes of the
    // form.
    chkWebshopProduct->setEnabled(false);
    chkWebshopProduct->setLayoutDirection(Qt::RightToLeft);
    lblAvailableFrom = addLabel(f, "lblAvailableFrom", Right1, Row4, RightLabel);
    c1dAvailableFrom = new TDBDate(f);
    c1dAvailableFrom->setObjectName(QStringLiteral("c1dAvailableFrom"));
    c1dAvailableFrom->setDataField(QStringLiteral("Available_Date"));
    c1dAvailableFrom->setGeometry(Twips::px(Right1 + RightLabel), Twips::px(Row4), Twips::px(1500), Twips::px(BoxHeight));

    chkAllowOrderPrice = addCheck<QCheckBox>(f, "chkAllowOrderPrice", "Allow_Order_Price", 120, Row5, Right2 - 240);
    lblIncVAT = addLabel(f, "lblIncVAT", Right2, Row5, FrameWidth - 120 - Right2);
    // Hidden until zqddGroup_Click finds a group whose prices include the tax.
    lblIncVAT->hide();

    // The tab order at the end of this method names the price grid and its buttons, so they have
    // to exist by then.
    BuildPriceControls();

    // Leaving for Cancel validates nothing.
    cmdCancel->setProperty("CausesValidation", false);

    // A click on the group changes which other fields apply. Load calls the same method itself, so
    // a product shown for the first time follows the same rules.
    connect(zqddGroup, &ZqDropdown::Click, this, &frmProductsPopup::zqddGroup_Click);
    for (QObject* o : std::initializer_list<QObject*>{ldxProdCode->box(), txtFullDesc, txtAddInfo, txtOrigRef, txtCommodity})
        o->installEventFilter(this);
    // textEdited is sent for typing only, not for setText, so writing the capitals back does not
    // start this handler again.
    connect(txtOrigRef, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString upper = text.toUpper();
        if (upper != text) {
            // Capitals can be longer ("ß" is "SS"): the cursor stays behind
            // the capitals of what was before it.
            const int at = int(text.left(txtOrigRef->cursorPosition()).toUpper().size());
            // setText leaves the cursor at the end of the text. Without the next line, correcting
            // a letter in the middle would throw the user to the end after each key.
            txtOrigRef->setText(upper);
            txtOrigRef->setCursorPosition(std::min(at, int(txtOrigRef->text().size())));
        }
    });
    // Also catches text that reached the box through the program, for which textEdited is not
    // sent.
    connect(txtOrigRef, &QLineEdit::editingFinished, this, [this] { txtOrigRef->setText(txtOrigRef->text().toUpper()); });
    connect(ldxProdCode->box(), &QLineEdit::editingFinished, this, [this] {
        // The validation on leaving the box: not for a move to Cancel.
        QWidget* next = QApplication::focusWidget();
        // A control without the property validates as usual; only one that carries it with the
        // value false, as cmdCancel does, lets the user leave a wrong code behind.
        if (next && next->property("CausesValidation").isValid() && !next->property("CausesValidation").toBool())
            return;
        // A locked code belongs to an existing product and cannot have changed. A hidden window
        // gets no message, for instance when the box loses the focus while closing.
        if (ldxProdCode->Locked() || !isVisible())
            return;
        // True means the code was refused. The focus is still moving at this moment, so taking it
        // back has to wait until the event loop runs again; done at once, the move in progress
        // would win.
        if (LDXProdCode_Validate())
            QTimer::singleShot(0, this, [this] {
                ldxProdCode->setFocus();
                ldxProdCode->box()->selectAll();
            });
    });

    const std::initializer_list<QWidget*> order{ldxProdCode, txtShortDesc, zqddGroup, txtFullDesc, zqddLanguage, zqddStatus,
                                                txtAddInfo, zqddIssueUnit, txtSize, zqnoUnitWeight, txtOrigRef,
                                                zqddPurchaseCurrency, zqnoPurchasePrice, zqchkForSale, zqchkForPurchase,
                                                zqddProject, txtCommodity, c1dAvailableFrom, chkAllowOrderPrice, fgData,
                                                cmdAddPrice, cmdExport, cmdOK, cmdCancel};
    // Links each control to the one before it. The first has no predecessor, and the order of the
    // list above is the order of the Tab key.
    QWidget* previous = nullptr;
    for (QWidget* w : order) {
        if (previous)
            setTabOrder(previous, w);
        previous = w;
    }
}

// Sets the texts through their language keys, each with its English wording. It runs at every Load
// rather than in the constructor, so the window follows the language in force when it opens.
void frmProductsPopup::SetCaptions()
{
    lblProduct->setText(::lgs(QStringLiteral("LitProductCodeShort"), QStringLiteral("Product"), tsColon));
    lblProductName->setText(::lgs(QStringLiteral("LitProductName"), QStringLiteral("Product Name"), tsColon));
    lblGroup->setText(::lgs(QStringLiteral("LitProductGroup"), QStringLiteral("Product Group"), tsColon));
    lblDescription->setText(::lgs(QStringLiteral("LitDescription"), QStringLiteral("Description"), tsColon));
    lblLanguage->setText(::lgs(QStringLiteral("Prod0006"), QStringLiteral("Language"), tsColon));
    lblStatus->setText(::lgs(QStringLiteral("LitStatus"), QStringLiteral("Status"), tsColon));
    lblAddInfo->setText(::lgs(QStringLiteral("Prod0015"), QStringLiteral("Additional Information"), tsColon));
    lblIssueUnit->setText(::lgs(QStringLiteral("LitUnitIssue"), QStringLiteral("Unit of Issue"), tsColon));
    lblSize->setText(::lgs(QStringLiteral("Prod0025"), QStringLiteral("Unit Size"), tsColon));
    lblUnitWeight->setText(::lgs(QStringLiteral("Prod0014"), QStringLiteral("Unit Weight (kg)"), tsColon));
    lblOriginatorsReference->setText(::lgs(QStringLiteral("LitSuppliersCode"), QStringLiteral("Supplier's Code"), tsColon));
    lblPurchasePrice->setText(::lgs(QStringLiteral("LitPricePurchase"), QStringLiteral("Purchase Price"), tsColon));
    zqchkForSale->setCaption(::lgs(QStringLiteral("Prod0033"), QStringLiteral("For Sale")));
    zqchkForPurchase->setCaption(::lgs(QStringLiteral("Prod0034"), QStringLiteral("For Purchase")));
    lblCommodity->setText(::lgs(QStringLiteral("Prod0038"), QStringLiteral("Commodity Code"), tsColon));
    lblProject->setText(::lgs(QStringLiteral("LitProjectNumber"), QStringLiteral("Project Number"), tsColon));
    zqddProject->setColumnCaptions(::lgs(QStringLiteral("LitProject"), QStringLiteral("Project")) + u';'
                                   + ::lgs(QStringLiteral("LitNumber"), QStringLiteral("Number")));
    chkAllowOrderPrice->setText(::lgs(QStringLiteral("Prod0013"), QStringLiteral("Allow Price to be specified at time of Order")));
    // The country of the company's Control row chooses between the V.A.T. and the Tax wording.
    // Without a row the country stays empty and is looked up as such.
    ado::RecordsetPtr control = modCacheLookup::Rows(QStringLiteral("Control"));
    const QString home = control->RecordCount() > 0
                             ? modDatabase::NullToString(control->Fields(QStringLiteral("Country_Code")).Value()).trimmed()
                             : QString();
    lblIncVAT->setText(modLDX::IsECCountry(home) ? ::lgs(QStringLiteral("Prod0023"), QStringLiteral("Sales Price includes V.A.T."))
                                                 : ::lgs(QStringLiteral("Prod0021"), QStringLiteral("Sales Price includes Tax")));
    chkWebshopProduct->setText(::lgs(QStringLiteral("Prod0045"), QStringLiteral("Webshop Product"), tsColon));
    lblAvailableFrom->setText(::lgs(QStringLiteral("Prod0008"), QStringLiteral("Available From"), tsColon));
    cmdAddPrice->setText(::lgs(QStringLiteral("ProdCmd0001"), QStringLiteral("&Add Price")));
    cmdExport->setText(::lgs(QStringLiteral("cmdExport"), QStringLiteral("Export")));
}

// The company's currency code without blanks, or an empty text when the company row is absent. It
// is the first entry of the currency list, the default of a new product and the currency given to
// a price entered without one.
QString frmProductsPopup::CompanyCurrency() const
{
    ado::RecordsetPtr company = modCacheLookup::Rows(QStringLiteral("QLA_COMPANY"));
    if (company->RecordCount() == 0)
        return {};
    company->MoveFirst();
    return modDatabase::NullToString(company->Fields(QStringLiteral("QLA_CO_CURRENCY")).Value()).trimmed();
}

// Fills the drop-downs before Load binds the row, so the stored ids meet lists that already hold
// their entries. The lists show names and keep the ids in a hidden or second column that is named
// as the bound column.
void frmProductsPopup::FillLists()
{
    ado::RecordsetPtr groups = modCacheLookup::Rows(QStringLiteral("Product_Groups"));
    zqddGroup->setBoundColumn(QStringLiteral("Product_Group_Id"));
    zqddGroup->setRowSource(groups);
    zqddGroup->setColumnList(QStringLiteral("Product_Group_Name"));
    zqddGroup->setAllowFilter(true);

    ado::RecordsetPtr languages = modCacheLookup::Rows(QStringLiteral("Languages"));
    languages->setSort(QStringLiteral("Language_Name"));
    zqddLanguage->setBoundColumn(QStringLiteral("Language_Id"));
    zqddLanguage->setRowSource(languages);
    zqddLanguage->setColumnList(QStringLiteral("Language_Name;Language_Id"));
    zqddLanguage->setColHidden(QStringLiteral("Language_Id"), true);

    // Two fixed entries with the caption in column 0 and the stored number in the hidden column 1:
    // "Active;1" shows Active and binds 1. CheckWithdrawal and the default of a new row use these
    // same numbers.
    zqddStatus->Clear();
    zqddStatus->setColumns(2);
    zqddStatus->setColKey(0, QStringLiteral("Status_Name"));
    zqddStatus->setColKey(1, QStringLiteral("Status"));
    zqddStatus->setBoundColumn(QStringLiteral("1"));
    zqddStatus->AddItem(::lgs(QStringLiteral("LitStatusActive"), QStringLiteral("Active")) + QStringLiteral(";1"));
    zqddStatus->AddItem(::lgs(QStringLiteral("LitStatusInactive"), QStringLiteral("Inactive")) + QStringLiteral(";2"));
    zqddStatus->setColHidden(QStringLiteral("1"), true);

    ado::RecordsetPtr units = modCacheLookup::Rows(QStringLiteral("Issue_Units"));
    units->setSort(QStringLiteral("Issue_Unit_Name"));
    zqddIssueUnit->setBoundColumn(QStringLiteral("Issue_Unit_Id"));
    zqddIssueUnit->setRowSource(units);
    zqddIssueUnit->setColumnList(QStringLiteral("Issue_Unit_Name;Issue_Unit_Id"));
    zqddIssueUnit->setColHidden(QStringLiteral("Issue_Unit_Id"), true);

    // The company currency first, then the accounting currencies; chr(0)
    // separates the columns of an entry (names may hold ";").
    zqddPurchaseCurrency->Clear();
    zqddPurchaseCurrency->setListSeparator(QString(QChar(0)));
    zqddPurchaseCurrency->setColumns(2);
    zqddPurchaseCurrency->setColKey(0, QStringLiteral("QLA_Currency"));
    zqddPurchaseCurrency->setColKey(1, QStringLiteral("QLA_Currency_Name"));
    zqddPurchaseCurrency->setBoundColumn(QStringLiteral("QLA_Currency"));
    // Added by hand and with its code alone, so the company's own currency can be chosen even when
    // the currency table has no rows.
    zqddPurchaseCurrency->AddItem(CompanyCurrency());
    ado::RecordsetPtr currencies =
        modCacheLookup::Rows(QStringLiteral("QLA_CURRENCIES"), false, modLDX::GetSharedTableCompany(QStringLiteral("55")));
    if (currencies->RecordCount() > 0) {
        currencies->setSort(QStringLiteral("QLA_Currency"));
        currencies->MoveFirst();
        zqddPurchaseCurrency->AddItemsFromRS(*currencies, QStringLiteral("QLA_Currency") + QChar(0) + QStringLiteral("QLA_Currency_Name"),
                                             true);
    }

    // The company's projects, read once for the list.
    const QString sql = QStringLiteral("Select Project_Title, Project_Code From QLAView.Project_Master Where Company_Number = ?");
    // Only the statement text is traced. The company is bound as a value and does not appear in
    // it.
    modTrace::Trace(objectName() + QStringLiteral(": ") + sql);
    ado::Recordset projects;
    modDatabase::OpenWithValues(projects, sql, {modSession::SessionCompany()});
    zqddProject->Clear();
    zqddProject->setColumns(2);
    zqddProject->setColKey(0, QStringLiteral("Project_Title"));
    zqddProject->setColKey(1, QStringLiteral("Project_Code"));
    zqddProject->setBoundColumn(QStringLiteral("Project_Code"));
    zqddProject->setListSeparator(QString(QChar(0)));
    if (projects.RecordCount() > 0) {
        projects.MoveFirst();
        zqddProject->AddItemsFromRS(projects, QStringLiteral("Project_Title") + QChar(0) + QStringLiteral("Project_Code"), true);
    }
    projects.Close();
}

// --- opening -----------------------------------------------------------------------------

bool frmProductsPopup::Load(const QString& ProductCode)
{
    // Keeps the busy pointer up across the whole load. It is a member because it must outlive this
    // method: Activate, DiscardEdit or one of the failure exits below takes it down.
    m_busyPointer = std::make_unique<clsBusyPointer>();
    try {
        // No code means Add: the filter then looks for 20 blanks and is expected to find nothing.
        // A code that is given but not found is a different case, handled below. A code of blanks
        // alone ends in Add mode too.
        m_code = ProductCode.isEmpty() ? QString(20, u' ') : ProductCode;
        SetCaptions();
        FillLists();
        ado::RecordsetPtr control = modCacheLookup::Rows(QStringLiteral("Control"));
        // Rules 1 and 2 both make the project a required field in SaveProduct; rule 2 also derives
        // it from the product code. 0 applies without a Control row.
        m_projectRule = control->RecordCount() > 0
                            ? modDatabase::NullToLong(control->Fields(QStringLiteral("QLA_Project_Rule")).Value())
                            : 0;
        m_weightEnabled = modLDX::GetApplicationSetting(QStringLiteral("Product Weight Enabled"));
        lblUnitWeight->setVisible(m_weightEnabled);
        zqnoUnitWeight->setVisible(m_weightEnabled);
        c1dAvailableFrom->setWeekdayNames(modAppPublic::GetWeekdayNames());

        // The company's products read afresh; the clone shares its rows
        // with the cache, so the list and other windows see a saved row.
        m_products = modCacheLookup::Rows(QStringLiteral("Products"), true);
        m_products->setFilter(modCacheLookup::Criterion(QStringLiteral("Product_Code"), m_code));
        const bool found = m_products->RecordCount() > 0;
        if (!found && !ProductCode.trimmed().isEmpty()) {
            // Deleted by another user since the list was read: never Add
            // mode under the old code.
            LDXForm->MsgBoxZqStd(ZqMsg_SelectedItemDeletedElsewhere);
            m_products.reset();
            m_busyPointer.reset();
            // Lets the list drop the vanished row. The recordset and the busy pointer are released
            // first, since this window will not open.
            modPopups::CallBack(ParentForm(), "RefreshData");
            return false;
        }
        dbsData->setProperty("Tag", QStringLiteral("Products"));
        dbsData->setRecordset(m_products);
        // The server's clock, not the workstation's, so "Available From" proposes the same day on
        // every machine.
        m_loadTime = modDatabase::GetServerDateTime();
        if (!found) {
            // The caller may have passed an empty text or some other number of blanks; from here
            // on the code of a new product is 20 blanks.
            m_code = QString(20, u' ');
            m_mode = AddMode;
            // The new row takes a code no filter of the blank code would
            // keep (a rolled-back save shows it again).
            m_products->setFilter(int(ado::adFilterNone));
            // Adding makes the binding source display the new row, and onDataReadFromSource
            // supplies its defaults during that display. The lists are filled by then.
            dbsData->Add();
            setWindowTitle(::lgs(QStringLiteral("Prod0001"), QStringLiteral("Product - Add")));
            c1dAvailableFrom->setValue(QDateTime(m_loadTime.date(), QTime(0, 0)));
        } else {
            m_products->MoveFirst();
            m_mode = blnEnquiry() ? ViewMode : EditMode;
            setWindowTitle(blnEnquiry() ? ::lgs(QStringLiteral("Prod0003"), QStringLiteral("Product - View"))
                                     : ::lgs(QStringLiteral("Prod0002"), QStringLiteral("Product - Edit")));
        }
        // Comes before zqddGroup_Click, which tests whether the group is read-only. In view mode
        // it must leave weight, commodity code and the order price box as they are and only settle
        // the tax label.
        SetReadOnly(m_mode == ViewMode);
        LoadPrices();
        zqddGroup_Click(ddcrChangedByCode);
        ArrangeButtons();
        // Until this is set, Activate returns at once, so a window shown before a successful load
        // neither enables fields nor takes the focus.
        m_loaded = true;
        // The busy pointer stays until the first activation.
        return true;
    } catch (const LdxError& e) {
        modTrace::Trace(objectName() + QStringLiteral(": Load ") + e.description());
        LDXForm->MsgBoxZqStd(ZqMsg_Fail_List, ::lgs(QStringLiteral("LitProduct"), QStringLiteral("Product")), QString(),
                             int(e.number()), e.description());
        DiscardEdit();
        m_busyPointer.reset();
        return false;
    }
}

// Sets the button texts, visibility and places for the mode. It runs at the end of Load and on
// each resize, so a state set here is set again by the next resize; anything else that wants to
// change these buttons must allow for that.
void frmProductsPopup::ArrangeButtons()
{
    const bool view = m_mode == ViewMode;
    cmdOK->setVisible(!view);
    cmdOK->setText(::lgs(QStringLiteral("cmdOK"), QStringLiteral("OK")));
    cmdCancel->setText(view ? ::lgs(QStringLiteral("cmdClose"), QStringLiteral("Close"))
                            : ::lgs(QStringLiteral("cmdCancel"), QStringLiteral("Cancel")));
    cmdOK->setDefault(!view);
    cmdCancel->setDefault(view);
    cmdAddPrice->setVisible(!view);
    // Right 12 covers the prices. A user without it still sees the button but cannot use it, and
    // WriteProduct tests the same right again before writing price rows.
    cmdAddPrice->setEnabled(!view && modLDX::UserHasRight(12));
    const int w = Twips::fromPixelsX(width()), h = Twips::fromPixelsY(height());
    // Measured from the lower edge in twips. At the designed height, top is the frame height plus
    // two margins, so the frame below gets its 6600 back; the lower bound of one pixel protects
    // against a window too small for the buttons.
    const int top = h - Margin - ButtonHeight;
    const int right = Margin + FrameWidth;
    cmdCancel->setGeometry(Twips::px(right - ButtonWidth), Twips::px(top), Twips::px(ButtonWidth), Twips::px(ButtonHeight));
    cmdOK->setGeometry(Twips::px(right - ButtonWidth - Margin - ButtonWidth), Twips::px(top), Twips::px(ButtonWidth), Twips::px(ButtonHeight));
    zqfraData->setGeometry(Twips::px(Margin), Twips::px(Margin), Twips::px(FrameWidth), std::max(Twips::px(top - Margin - Margin), 1));
    ArrangePriceControls(PriceTop);
    (void)w;
}

void frmProductsPopup::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A minimised window has no useful size, and arranging by it would squeeze the frame and the
    // price grid.
    if (isMinimized() || (window() && window()->isMinimized()))
        return;
    ArrangeButtons();
}

// Showing the window and bringing it to the front both lead to Activate, whichever comes first;
// its own flag keeps the first-time part from running twice.
void frmProductsPopup::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    Activate();
}

void frmProductsPopup::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Activate();
}

void frmProductsPopup::Activate()
{
    if (!m_loaded)
        return;
    if (!m_activated) {
        // Set before the attempt, so a failure is traced once and not repeated at each activation.
        // The enabling waits until now because EnableFields also sets the focus, which belongs to
        // a visible window.
        m_activated = true;
        try {
            EnableFields(m_mode != ViewMode);
        } catch (const LdxError& e) {
            modTrace::Trace(objectName() + QStringLiteral(": Activate ") + e.description());
        }
        m_busyPointer.reset();
    }
    if (m_mode == ViewMode)
        cmdCancel->setFocus();
}

// --- the fields by mode --------------------------------------------------------------------

bool frmProductsPopup::GroupSelected() const { return !modDatabase::IsNull(zqddGroup->BoundValue()); }

// A column from the row of the chosen group, such as Service or Prices_Inc_VAT, and Null when no
// group is chosen. Where "no group" and 0 must lead to different results, the callers ask
// GroupSelected first.
QVariant frmProductsPopup::GroupValue(const char* column) const
{
    if (!GroupSelected())
        return modDatabase::Null();
    return zqddGroup->ColValue(QLatin1String(column));
}

// Works from the general to the particular: first the mode, the group and the rights, then the
// limits of an existing product. Later lines override earlier ones, so their order matters: the
// group is enabled at the top and disabled again near the end for a stored row.
void frmProductsPopup::EnableFields(bool enabled)
{
    using modAppPublic::EnableControl;
    for (QWidget* w : std::initializer_list<QWidget*>{zqddGroup, ldxProdCode, txtShortDesc, txtFullDesc, zqddLanguage,
                                                     zqddStatus, zqddIssueUnit, txtSize})
        EnableControl(w, enabled, false);
    chkAllowOrderPrice->setEnabled(enabled && GroupSelected() && modDatabase::NullToLong(GroupValue("Prices_Inc_VAT")) == 0);
    // Off to begin with. For a stored product it is decided at the end of this method, for a new
    // one by zqddGroup_Click as soon as a group is chosen.
    EnableControl(zqnoUnitWeight, false, false);
    EnableControl(txtOrigRef, enabled, false);
    // Right 13 covers currency and purchase price together. onDataSaveToSource checks it again, so
    // disabled boxes are not the only barrier.
    const bool poPrices = enabled && modLDX::UserHasRight(13);
    EnableControl(zqddPurchaseCurrency, poPrices, false);
    EnableControl(zqnoPurchasePrice, poPrices, false);
    if (!enabled)
        EnableControl(txtCommodity, false, false);
    else if (!GroupSelected())
        EnableControl(txtCommodity, true, false);
    else
        EnableControl(txtCommodity, modDatabase::NullToLong(GroupValue("Service")) == 0, false);
    zqchkForSale->setEnabled(enabled);
    zqchkForPurchase->setEnabled(enabled);
    EnableControl(zqddProject, enabled, false);
    EnableControl(txtAddInfo, enabled, false);
    if (!enabled)
        return;
    // A list of one entry or none offers no choice, and the default of the new row already fills
    // the field.
    if (zqddIssueUnit->ListCount() <= 1)
        EnableControl(zqddIssueUnit, false, false);
    // A new product leaves here with code and group still open for entry.
    if (IsNewRecord()) {
        ldxProdCode->setFocus();
        return;
    }
    // Group and code are fixed once the product is stored. The locked code is also why the
    // validation of the code and the duplicate check can pass over existing rows.
    EnableControl(zqddGroup, false, false);
    EnableControl(ldxProdCode, false, false);
    EnableControl(zqnoUnitWeight, modDatabase::NullToLong(GroupValue("Service")) == 0, false);
    txtShortDesc->setFocus();
}

// Brings the fields that depend on the group into line, for a click as well as for the call in
// Load. The first part changes entries and is skipped for a read-only list or without a group; the
// second settles the tax label in every mode.
void frmProductsPopup::zqddGroup_Click(int reason)
{
    (void)reason;
    using modAppPublic::EnableControl;
    if (!zqddGroup->ReadOnly() && GroupSelected()) {
        const bool service = modDatabase::NullToLong(GroupValue("Service")) != 0;
        const bool weight = m_weightEnabled && !service;
        EnableControl(zqnoUnitWeight, weight, false);
        // A service has no weight. With the switch off the box is hidden and
        // the product keeps its stored weight.
        if (service)
            zqnoUnitWeight->setValue(modDatabase::Null());
        chkAllowOrderPrice->setEnabled(modDatabase::NullToLong(GroupValue("Prices_Inc_VAT")) == 0);
        // Goods carry a commodity code, services do not. Changing a new product from a goods group
        // to a service group therefore empties both the weight and this box.
        EnableControl(txtCommodity, !service, false);
        if (service)
            txtCommodity->clear();
    }
    if (!GroupSelected() || modDatabase::NullToLong(GroupValue("Prices_Inc_VAT")) == 0) {
        lblIncVAT->hide();
    } else {
        lblIncVAT->show();
        // With prices that include the tax, no price may be given at order time. The box is
        // cleared as well as disabled, so an earlier tick is not saved.
        chkAllowOrderPrice->setChecked(false);
    }
}

// Returns true when the code is refused, so callers read it as "stay in the box". Under project
// rule 2 it also chooses the project belonging to the code and, if the name is still empty, takes
// the project's text as the product name.
bool frmProductsPopup::LDXProdCode_Validate()
{
    if (ldxProdCode->ValidationFailed())
        return true;
    const QString code = ldxProdCode->Text();
    // An empty code passes here because SaveProduct reports it as a required field; complaining on
    // leaving the box would trap the user in it.
    if (code.isEmpty() || m_projectRule != 2 || ldxProdCode->Locked())
        return false;
    // The project code is the product code with a leading zero: code "12345" looks for project
    // "012345".
    const QString project = u'0' + code;
    try {
        zqddProject->setBoundValue(project);
    } catch (const LdxError&) {
        // A code that matches no project: the check below refuses it.
    }
    QVariant chosen;
    try {
        chosen = zqddProject->BoundValue();
    } catch (const LdxError&) {
    }
    // The value is read back and compared instead of trusting the assignment, since the list may
    // throw or keep another entry. Both end here as "no such project".
    if (modDatabase::IsNull(chosen) || modDatabase::NullToString(chosen) != project) {
        try {
            // Empties the project, so the refused code does not leave the project of an earlier
            // code selected.
            zqddProject->setBoundValue(modDatabase::Null());
        } catch (const LdxError&) {
        }
        Refuse(::lgs(QStringLiteral("Prod0011"), QStringLiteral("There is no QLA Project for this code.")), ldxProdCode);
        ldxProdCode->box()->selectAll();
        return true;
    }
    if (txtShortDesc->text().isEmpty())
        txtShortDesc->setText(zqddProject->Text());
    return false;
}

bool frmProductsPopup::eventFilter(QObject* watched, QEvent* event)
{
    // The price controls get the first look at every event; one they consume goes no further.
    if (PriceEventFilter(watched, event))
        return true;
    // While the cursor is in a long text, OK is not the default button, so the Enter key cannot
    // save the product from there. Leaving the text gives OK its role back. View mode has Close as
    // default and is left alone.
    const bool longText = watched == txtFullDesc || watched == txtAddInfo;
    if (longText && event->type() == QEvent::FocusIn && m_mode != ViewMode)
        cmdOK->setDefault(false);
    else if (longText && event->type() == QEvent::FocusOut && m_mode != ViewMode)
        cmdOK->setDefault(true);
    // Delayed by one turn of the event loop, because the line edit still handles the focus event,
    // and possibly the mouse click behind it, and would undo a selection made now.
    if (event->type() == QEvent::FocusIn && watched == ldxProdCode->box())
        QTimer::singleShot(0, ldxProdCode->box(), [box = ldxProdCode->box()] { box->selectAll(); });
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Enter is swallowed in the description but passed on in the additional information, so
        // only the latter can take line breaks from the keyboard.
        if (watched == txtFullDesc && enter)
            return true;
        if (watched == txtAddInfo && enter)
            return false;
        // Only printable characters are tested. Backspace, the arrows and similar keys must pass,
        // or the box could not be edited.
        if (watched == txtCommodity && !key->text().isEmpty() && key->text().at(0).isPrint()) {
            const int code = key->text().at(0).unicode();
            if (modAppPublic::FilterTextKey(code, true, false, true, false, false, false, false, false) == 0)
                return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// --- the binding source's handlers -----------------------------------------------------------

void frmProductsPopup::onDataReadFromSource(const QString& field, QVariant& value, int reason)
{
    // The values of a stored row are shown as they are; the defaults below are for a newly added
    // row only.
    if (reason != RDR_AddNewData)
        return;
    if (isField(field, "Language_Id")) {
        clsLanguage* language = GetSharedLanguage();
        // Reads as "language present and active language 1" first: that gives 2, and every other
        // case, including no shared language object, gives 1.
        value = language && language->ActiveLanguage() == 1 ? 2 : 1;
    } else if (isField(field, "Status") || isField(field, "Issue_Unit_Id") || isField(field, "For_Sale")
               || isField(field, "For_Purchase")) {
        // For Status this is the "Active" entry of the list in FillLists; the two check fields
        // start as ticked.
        value = 1;
    } else if (isField(field, "Unit_Size")) {
        // Empty as an empty box saves it.
        if (txtSize->text().trimmed().isEmpty())
            value = modDatabase::Null();
    } else if (isField(field, "PO_Currency")) {
        // Only a proposal: if the purchase price stays empty, the save handler stores no currency
        // either.
        value = CompanyCurrency();
    }
}

// The one table of fields that need work on saving. A field handled in onDataSaveToSource must be
// entered here, or the binding source is not told of it and SavedFieldOf answers Other. The array
// is static, so the returned span stays valid after the call.
std::span<const std::pair<QLatin1StringView, frmProductsPopup::SavedField>> frmProductsPopup::SavedFields()
{
    static constexpr std::pair<QLatin1StringView, SavedField> fields[] = {
        {QLatin1StringView("Company"), SavedField::Company},
        {QLatin1StringView("Unit_Weight"), SavedField::UnitWeight},
        {QLatin1StringView("Product_Code"), SavedField::ProductCode},
        {QLatin1StringView("PO_Currency"), SavedField::PurchaseCurrency},
        {QLatin1StringView("PO_Unit_Price"), SavedField::PurchasePrice},
        {QLatin1StringView("Available_Date"), SavedField::AvailableDate},
    };
    return fields;
}

// Compares the length first and then the letters without regard to case. An unknown name gives
// Other, and its value is saved unchanged.
frmProductsPopup::SavedField frmProductsPopup::SavedFieldOf(const QString& field)
{
    for (const auto& [name, kind] : SavedFields())
        if (field.size() == name.size() && field.compare(name, Qt::CaseInsensitive) == 0)
            return kind;
    return SavedField::Other;
}

// Called by the binding source while dbsData->Save() runs; it adjusts the value in place just
// before it goes into the row.
void frmProductsPopup::onDataSaveToSource(const QString& field, QVariant& value, bool& cancel)
{
    (void)cancel;
    const SavedField kind = SavedFieldOf(field);
    if (kind == SavedField::Company) {
        value = modSession::SessionCompany();
    } else if (kind == SavedField::UnitWeight) {
        if (m_weightEnabled && modDatabase::NullToLong(GroupValue("Service")) == 0)
            value = QVariant::fromValue(modDatabase::NullToCurrency(value));
    } else if (kind == SavedField::ProductCode) {
        if (IsNewRecord())
            m_newCode = modDatabase::NullToString(value).trimmed();
    } else if (kind == SavedField::PurchaseCurrency || kind == SavedField::PurchasePrice) {
        // WriteProduct sets m_poRight for the length of a save, so both purchase fields are judged
        // by one answer. Outside a save the right is asked for directly.
        if (!(m_poRight ? *m_poRight : modLDX::UserHasRight(13))) {
            // Without the right the stored values stay, whatever the boxes hold.
            const ado::RecordsetPtr rs = dbsData->Recordset();
            value = rs && !IsNewRecord() ? rs->Fields(field).OriginalValue() : modDatabase::Null();
            return;
        }
        if (kind == SavedField::PurchaseCurrency) {
            // Currency and price belong together. Price 5.00 with an empty currency gets the
            // company's currency; a currency beside an empty price becomes Null. The price itself
            // is never changed here. The test reads the box, not the row, so the order in which
            // the two fields are saved does not matter.
            const bool priceEmpty = zqnoPurchasePrice->ValueIsNull();
            if (isBlank(value) && !priceEmpty)
                value = CompanyCurrency();
            else if (!isBlank(value) && priceEmpty)
                value = modDatabase::Null();
        }
    } else if (kind == SavedField::AvailableDate) {
        if (isBlank(value))
            value = QDateTime(modDatabase::GetServerDateTime().date(), QTime(0, 0));
    }
}

// --- the change test, OK, Cancel and closing ---------------------------------------------------

bool frmProductsPopup::HasChanges()
{
    // Without a recordset nothing was loaded or the load failed, so closing has nothing to ask
    // about. The price rows are asked separately because they are not part of the bound product
    // row.
    if (!dbsData->Recordset())
        return false;
    return PriceRowsChanged() || frmPopupEditor::HasChanges();
}

// Nothing changed means no write and no refresh. The parent list is told only after SaveProduct
// has succeeded, so it reads committed rows.
frmPopupEditor::SaveResult frmProductsPopup::SaveRecord()
{
    if (!HasChanges())
        return NothingSaved;
    if (!SaveProduct())
        return SaveFailed;
    modPopups::CallBack(ParentForm(), "RefreshData");
    return Saved;
}

// Load uses this on failure too, so the pointer must be released here and not left to an
// activation that will not come.
void frmProductsPopup::DiscardEdit()
{
    m_busyPointer.reset();
    frmPopupEditor::DiscardEdit();
}

// --- saving ----------------------------------------------------------------------------------

bool frmProductsPopup::ValidateFocusedControl()
{
    // The Enter key can press the default button without the focus leaving its box, and then the
    // box's own check on leaving has not run. This repeats it. A focus outside this window needs
    // no check.
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !isAncestorOf(focus))
        return true;
    if (focus == ldxProdCode->box() || focus == ldxProdCode)
        return ldxProdCode->Locked() || !LDXProdCode_Validate();
    if (focus == txtOrigRef)
        txtOrigRef->setText(txtOrigRef->text().toUpper());
    if (c1dAvailableFrom->isAncestorOf(focus) || focus == c1dAvailableFrom) {
        // Starts from the box's own judgement of the entry; receivers of the signal may change the
        // flag, and its final state decides.
        bool cancel = !c1dAvailableFrom->IsValidEntry();
        emit c1dAvailableFrom->Validate(cancel);
        if (cancel)
            return false;
    }
    return true;
}

bool frmProductsPopup::ProductExists() const
{
    if (!m_products)
        return false;
    // The window's products as a copy shows them; this window's own new row
    // (pending after a failed save) is no other product.
    return modCacheLookup::HasSavedRowEqual(*m_products, QStringLiteral("Product_Code"), ldxProdCode->Text().trimmed());
}

// Builds the three questions about a product's use, all with the company and the product code as
// bound values in that order. The stock statement takes the ledger row with the highest id, and
// its left join yields Null for a product without ledger rows. The order statements count lines:
// status 0 to 19 is open, exactly 20 is in picking, and other statuses count in neither.
QString frmProductsPopup::WithdrawalStatement(WithdrawalQuery query)
{
    if (query == StockQuantity)
        return QStringLiteral("Select SL.Stock_Qty From ") + ownTable("Products") + QStringLiteral(" P Left Join ")
               + ownTable("Stock_Ledger")
               + QStringLiteral(" SL On SL.Stock_Ledger_Id = (Select Max(M.Stock_Ledger_Id) From ") + ownTable("Stock_Ledger")
               + QStringLiteral(" M Where M.Company = P.Company And M.Product_Code = P.Product_Code)"
                                " Where P.Company = ? And P.Product_Code = ?");
    return QStringLiteral("Select Count(*) From ") + ownTable("Order_Sub") + QStringLiteral(" S Inner Join ")
           + ownTable("Order_Sub_Lines")
           + QStringLiteral(" L On L.Company = S.Company And L.Order_Number = S.Order_Number"
                            " And L.Order_Sub_Id = S.Order_Sub_Id Where S.Company = ? And ")
           + (query == OpenOrderLines ? QStringLiteral("S.Order_Sub_Status >= 0 And S.Order_Sub_Status < 20")
                                      : QStringLiteral("S.Order_Sub_Status = 20"))
           + QStringLiteral(" And L.Product_Code = ?");
}

// Decides whether a stored product may be made inactive or taken off sale. False stops the save.
// Open orders forbid it outright; otherwise at most one question is put, the most serious that
// applies. questioned tells the caller that a message box was open.
bool frmProductsPopup::CheckWithdrawal(bool newRecord, bool& questioned)
{
    const ado::RecordsetPtr rs = dbsData->Recordset();
    if (!rs || newRecord)
        return true;
    // Compared with the values last read from the database, not those in the row, which may
    // already hold the changes of a failed save. Stored status 1 with 2 in the list is a
    // withdrawal; a product already inactive is not asked about again.
    const int storedStatus = modDatabase::NullToLong(rs->Fields(QStringLiteral("Status")).OriginalValue());
    const int storedForSale = modDatabase::NullToLong(rs->Fields(QStringLiteral("For_Sale")).OriginalValue());
    const bool toInactive = storedStatus == 1 && modDatabase::NullToLong(zqddStatus->BoundValue()) == 2;
    const bool offSale = storedForSale == 1 && zqchkForSale->Value() == 0;
    if (!toInactive && !offSale)
        return true;
    const QString company = modSession::SessionCompany(), code = ldxProdCode->Text();
    // A: lines on open orders (draft, quotation, on hold).
    if (above0(modDatabase::DBGetField(WithdrawalStatement(OpenOrderLines), {company, code}))) {
        Refuse(::lgs(QStringLiteral("Prod0030"), QStringLiteral("Setting a Product to be not \"For Sale\" or to \"Inactive\", "
                                                              "when it is on an \"Open\" Order, is not allowed.")),
               nullptr);
        return false;
    }
    // Marks the question before the box opens, because other events can run while it waits.
    // SaveProduct then reads the rights again.
    auto ask = [this, &questioned](const QString& prompt, int defaultButton) {
        questioned = true;
        QString p = prompt;
        return LDXForm->MsgBoxZq(p, MessageRoutine::Exclamation | MessageRoutine::YesNo | defaultButton);
    };
    // Once set, the later questions are skipped: a product both in picking and in stock gets only
    // the picking question.
    bool asked = false;
    // B: lines in picking.
    if (above0(modDatabase::DBGetField(WithdrawalStatement(PickingOrderLines), {company, code}))) {
        asked = true;
        if (ask(::lgs(QStringLiteral("Prod0040"),
                    QStringLiteral("This Product is on Order(s) that are In Picking.  Are you sure that you want to set it "
                                   "to be not \"For Sale\" or to be \"Inactive\"?")),
                MessageRoutine::DefaultButton2)
            == MessageRoutine::No)
            return false;
    }
    // C: the quantity of the product's latest ledger row.
    if (!asked) {
        if (above0(modDatabase::DBGetField(WithdrawalStatement(StockQuantity), {company, code}))) {
            asked = true;
            if (ask(::lgs(QStringLiteral("Prod0041"), QStringLiteral("This Product is in Stock.  Are you sure that you want to "
                                                                   "set it to be not \"For Sale\" or to be \"Inactive\"?")),
                    MessageRoutine::DefaultButton2)
                == MessageRoutine::No)
                return false;
        }
    }
    // The mildest question, put only for a change to inactive, and with Yes as the default where
    // the two above default to No. Taking a product off sale with no orders in picking and no
    // stock passes without a question.
    if (!asked && toInactive
        && ask(::lgs(QStringLiteral("Prod0020"), QStringLiteral("Are you sure that you want to set this Product to \"Inactive\"?")),
               MessageRoutine::DefaultButton1)
               == MessageRoutine::No) {
        zqddStatus->setFocus();
        return false;
    }
    return true;
}

// Runs the checks in a fixed order, stops at the first failure and only then writes. False keeps
// the window open with the entries in place. The checks that query the database or ask the user
// come after the cheap ones on the boxes.
bool frmProductsPopup::SaveProduct()
{
    // The rights of the save read at once: nothing before the write changes
    // them unless a question lets other events run.
    std::optional<modLDX::UserRights> rights;
    bool questioned = false;
    try {
        if (m_mode != ViewMode)
            rights.emplace(std::initializer_list<int32_t>{11, 12, 13});
        // The order of the two tests matters: in view mode the rights were not read, and the
        // optional must not be opened.
        if (m_mode == ViewMode || !rights->Has(11)) {
            LDXForm->MsgBoxZqStd(ZqMsg_Fail_Update, windowTitle(), QString(), 0,
                                 ::lgs(QStringLiteral("MsgNoRight"), QStringLiteral("You do not have the right to make this change.")));
            return false;
        }
        // 1. The focused control's own validation.
        if (!ValidateFocusedControl())
            return false;
        // 2. Name and description without extra blanks (a box is rewritten
        // only when that changes its text).
        if (const QString name = singleBlanks(txtShortDesc->text()); name != txtShortDesc->text())
            txtShortDesc->setText(name);
        if (const QString desc = txtFullDesc->toPlainText(), single = singleBlanks(desc); single != desc)
            txtFullDesc->setPlainText(single);
        // 3. Required fields, the first missing one decides.
        if (zqddGroup->Text().trimmed().isEmpty()) {
            RefuseRequired(lblGroup, zqddGroup);
            return false;
        }
        // The minimum comes from the code control. The message depends on the code type:
        // alphanumeric codes name a minimum length, the others a fixed number of digits.
        if (ldxProdCode->Text().trimmed().length() < ldxProdCode->MinLength()) {
            if (modLDX::GetProductCodeType() == 1)
                Refuse(::lgs(QStringLiteral("Prod0024"), QStringLiteral("Product is required and must contain at least %1 characters."),
                           tsNone, QString::number(ldxProdCode->MinLength())),
                       ldxProdCode);
            else
                Refuse(::lgs(QStringLiteral("Prod0019"), QStringLiteral("Product is required and must be %1 digits."), tsNone,
                           QString::number(modLDX::GetProductCodeMax())),
                       ldxProdCode);
            return false;
        }
        if (txtShortDesc->text().trimmed().isEmpty()) {
            RefuseRequired(lblProductName, txtShortDesc);
            return false;
        }
        if ((m_projectRule == 1 || m_projectRule == 2) && zqddProject->Text().trimmed().isEmpty()) {
            RefuseRequired(lblProject, zqddProject);
            return false;
        }
        // 4. Commodity code: 8 or 10 digits.
        const int commodity = txtCommodity->text().length();
        if (commodity > 0 && (commodity < 8 || commodity == 9)) {
            Refuse(::lgs(QStringLiteral("Prod0039"), QStringLiteral("Commodity Code must be 8 digits for goods moving within the EC "
                                                                  "or 10 digits for importing from outside the EC.")),
                   nullptr);
            return false;
        }
        // 5. Withdrawal from sale (only an existing row asks, and it stays one).
        const bool newRecord = IsNewRecord();
        if (!CheckWithdrawal(newRecord, questioned))
            return false;
        // 6. Duplicate code.
        if (newRecord && ProductExists()) {
            Refuse(::lgs(QStringLiteral("Prod0022"), QStringLiteral("Product already exists.")), ldxProdCode);
            return false;
        }
        // 7. Available-from date.
        if (c1dAvailableFrom->ValueIsNull()) {
            Refuse(::lgs(QStringLiteral("MsgFieldReqd"), QStringLiteral("%1 is required"), tsNone,
                       ::lgs(QStringLiteral("Prod0008"), QStringLiteral("Available From"))),
                   c1dAvailableFrom);
            return false;
        }
        // 8. The price rows.
        if (!ValidatePriceRows())
            return false;
    } catch (const LdxError& e) {
        ReportFailure(ZqMsg_Fail_Update, QStringLiteral("SaveProduct"), int(e.number()), e.description());
        return false;
    }
    // 9. One transaction.
    if (questioned)
        rights.emplace(std::initializer_list<int32_t>{12, 13});
    // The rights are set at this point, since view mode has returned long before. If a question
    // was open they have just been read again, limited to 12 and 13, the two WriteProduct asks
    // for.
    return WriteProduct(*rights);
}

// Writes the product row and then its price rows in one transaction, so a failure in either undoes
// both. On failure the stored state of the bound row and of the price rows is put back, and the
// user can correct and press OK again.
bool frmProductsPopup::WriteProduct(const modLDX::UserRights& rights)
{
    ado::Connection* cn = modDatabase::GetSharedConnection();
    // Without right 12 the product is still saved, but the price rows are passed over.
    const bool prices = rights.Has(12);
    bool pricesKept = false;
    // Clears the remembered right on every way out, so a later call of the save handler does not
    // work with an old answer.
    const auto forgetRight = qScopeGuard([this] { m_poRight.reset(); });
    try {
        // Right 13 is read once for the two purchase fields of the row.
        m_poRight = rights.Has(13);
        clsTransactionGuard transaction(*cn, TransactionHook());
        // Must come before the save: it keeps the state of the row that both failure paths below
        // restore.
        dbsData->RSCurrentStateStore();
        if (m_beforeSave)
            m_beforeSave();
        // From here on a failure leaves the row pending for a retry (a
        // rolled-back batch is pending again).
        SetUnsavedRows(true);
        // Runs onDataSaveToSource for the listed fields, which is why m_poRight is set beforehand.
        bool saved = dbsData->Save();
        // Price rows without a change (the blank row is none) write nothing.
        if (saved && prices && PriceRowsChanged()) {
            // Keeps a copy before the price rows are written. pricesKept records that it exists,
            // so a failure in the product row does not restore price rows from a copy not taken.
            StorePriceRows();
            pricesKept = true;
            saved = SaveProductPrices();
        }
        if (saved) {
            // The unsaved mark and the price copy go only after the commit has succeeded; if the
            // commit throws, the handler below still needs both.
            transaction.Commit();
            SetUnsavedRows(false);
            m_priceCopy = {};
            return true;
        }
        // Reached when a save step reports failure without an exception. The database is rolled
        // back first, then the rows in memory return to their state before the attempt.
        transaction.Rollback();
        dbsData->RSCurrentStateRestore();
        if (pricesKept)
            RestorePriceRows();
        return false;
    } catch (const LdxError& e) {
        // The guard has rolled back; the entries stay for a retry.
        dbsData->RSCurrentStateRestore();
        if (pricesKept)
            RestorePriceRows();
        ReportFailure(ZqMsg_Fail_Update, QStringLiteral("SaveProduct"), int(e.number()), e.description());
        return false;
    }
}
