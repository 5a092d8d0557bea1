/*
 * Takes one stock movement for one product from the user and writes it, together with a
 * stock-value voucher where posting is switched on, in one database transaction. Control runs from
 * product to type to figures: choosing a product creates the ledger object and unlocks the type
 * list, and choosing a type opens the warehouses, quantities and values which that type's flags
 * allow. OK and the save question on closing take the same path, ValidateMovement and then
 * SaveMovement. The ledger object is shared state: quantity changes are priced from it, and saving
 * replaces it with a fresh one. The opener is told at most once that the window has gone, with the
 * voucher number held at that moment.
 */
#include "stock/frmStockMovement.h"

#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/Twips.h"
#include "controls/widgets/ZqForm.h"
#include "controls/widgets/ZqFrame.h"
#include "controls/widgets/ZqLabel.h"
#include "controls/widgets/ZqLine.h"
#include "controls/widgets/ZqNumber.h"
#include "core/modAppPublic.h"
#include "core/modCacheLookup.h"
#include "core/modGetRS.h"
#include "core/modLDXNumbers.h"
#include "core/modLDXRights.h"
#include "core/modLDXSettings.h"
#include "core/modTrace.h"
#include "ledger/clsQLAGPVPosting.h"
#include "ledger/clsStockLedger.h"
#include "masters/clsTransactionGuard.h"
#include "platform/ado/Connection.h"
#include "platform/base/LdxError.h"
#include "platform/dialogs/MessageRoutine.h"
#include "services/clsLanguage.h"
#include "services/modDatabase.h"
#include "services/modSharedInstances.h"
#include "shell/clsBusyPointer.h"
#include "shell/modActionGuard.h"
#include "shell/modForms.h"
#include "shell/modPopups.h"
#include "core/modDatabase.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>

namespace {

using Twips::px;

// A function-local static, so one hook serves all windows of the process and exists from its first
// use. SaveMovement tests it for being empty before the call.
std::function<void()>& movementPostingHook()
{
    static std::function<void()> hook;
    return hook;
}

// An empty box reads as zero here, so a check that must tell "empty" from "0" has to ask
// ValueIsNull itself, as ValidateMovement does for the values.
Money amountOf(const ZqNumber* box)
{
    const QVariant v = box->Value();
    return v.isNull() ? Money() : Money::fromVariant(v);
}

bool emptyOrZero(const ZqNumber* box) { return box->ValueIsNull() || amountOf(box).isZero(); }

// Read-only doubles as "this side does not apply to the chosen type"; the mirroring and the
// required-field checks both rely on it.
bool editable(const ZqNumber* box) { return !box->ReadOnly(); }

ado::Connection& movementConnection()
{
    // A missing connection becomes error 91 before a transaction is opened; SaveMovement catches
    // it and shows it like other failures.
    ado::Connection* cn = modDatabase::GetSharedConnection();
    if (!cn)
        throw LdxError(91, QStringLiteral("frmStockMovement"), QStringLiteral("Object variable or With block variable not set"));
    return *cn;
}

} // namespace

// The hook runs inside the transaction, after the stock is loaded and before the value voucher and
// the ledger row. A hook that throws therefore takes the failure path of SaveMovement without
// reaching Commit.
void frmStockMovement::SetPostingHook(std::function<void()> hook) { movementPostingHook() = std::move(hook); }

frmStockMovement::frmStockMovement(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmStockMovement"));
    // An accepted close also destroys the object, so an opener must not keep using its pointer
    // after being notified.
    setAttribute(Qt::WA_DeleteOnClose);
    LDXForm = new ZqForm(this);
    buildControls();
    // Read before fillLists, which hides the value boxes by this flag, and after buildControls,
    // which creates them.
    m_valuesEnabled = modLDX::GetApplicationSetting(QStringLiteral("Stock Values Enabled"));
    fillLists();
    setCaptions();
    setWindowIcon(modForms::ProgramIcon());
}

// Covers a window destroyed without an accepted close event; after a normal close the flag in
// notifyOpener makes this call do nothing.
frmStockMovement::~frmStockMovement() { notifyOpener(); }

void frmStockMovement::notifyOpener()
{
    if (m_notified)
        return;
    // Set before the call, so a close or destruction triggered from inside PopupClosed cannot
    // notify a second time.
    m_notified = true;
    // An empty voucher number is passed as an invalid QVariant rather than as an empty string, so
    // the opener can test it for null.
    if (m_parentForm)
        modPopups::PopupClosed(this, mstrVoucherNumber.isEmpty() ? QVariant() : QVariant(mstrVoucherNumber));
}

QString frmStockMovement::lgs(const char* k, const char* text) const
{
    clsLanguage* lang = GetSharedLanguage();
    const QString fallback = QString::fromUtf8(text);
    return lang ? lang->LGS(QString::fromLatin1(k), fallback) : fallback;
}

void frmStockMovement::buildControls()
{
    zqfraData = new ZqFrame(this);
    auto label = [this] { return new ZqLabel(zqfraData); };
    lblProduct = label();
    lblUnit = label();
    lblType = label();
    lblWarehouse[0] = label();
    lblWarehouse[1] = label();
    lblStockIn = label();
    lblStockOut = label();
    lblValueIn = label();
    lblValueOut = label();
    lblComment = label();
    zqddProduct = new ZqDropdown(zqfraData);
    zqddProduct->setObjectName(QStringLiteral("zqddProduct"));
    zqddProduct->setAllowFilter(true);
    zqddProduct->setAllowSorting(true);
    zqddIssueUnit = new ZqDropdown(zqfraData);
    zqddIssueUnit->setObjectName(QStringLiteral("zqddIssueUnit"));
    // The unit is for display: it follows the chosen product and is filled in by
    // zqddProduct_Click.
    zqddIssueUnit->setReadOnly(true);
    zqddIssueUnit->setButtonStyle(ddbsButtonNotVisible);
    zqddType = new ZqDropdown(zqfraData);
    zqddType->setObjectName(QStringLiteral("zqddType"));
    zqddType->setReadOnly(true);
    for (int i = 0; i < 2; ++i) {
        zqddWarehouse[i] = new ZqDropdown(zqfraData);
        zqddWarehouse[i]->setObjectName(QStringLiteral("zqddWarehouse%1").arg(i));
        zqddWarehouse[i]->setReadOnly(true);
    }
    // Boxes start empty and read-only until a type is chosen. The minimum of 0 means a figure
    // carries no sign: the direction is given by which box holds it, plus or minus. Null stays
    // allowed because an empty box marks a side that is not in use.
    auto number = [this](const char* name, int decimals, const char* maximum) {
        auto* box = new ZqNumber(zqfraData);
        box->setObjectName(QLatin1String(name));
        box->setDecimalPlaces(decimals);
        box->setMinValue(0);
        box->setMaxValue(QString::fromLatin1(maximum));
        box->setAllowNullSelection(true);
        box->setValue(QVariant());
        box->setReadOnly(true);
        return box;
    };
    zqnoStockIn = number("zqnoStockIn", 0, "9999999");
    zqnoStockOut = number("zqnoStockOut", 0, "9999999");
    zqnoValueIn = number("zqnoValueIn", 2, "9999999.99");
    zqnoValueOut = number("zqnoValueOut", 2, "9999999.99");
    txtComments = new QLineEdit(zqfraData);
    txtComments->setObjectName(QStringLiteral("txtComments"));
    txtComments->setMaxLength(100);
    modAppPublic::EnableControl(txtComments, false, false);
    m_separator = new ZqLine(zqfraData);
    cmdOK = new QPushButton(this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setEnabled(false);
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setShortcut(QKeySequence(Qt::Key_Escape));

    // Layout in twips: product row, separator, then the columns.
    const int m = 120, lw = 1800, fw = 2300, rh = 315, gap = 90;
    // Positions are computed in twips and converted here, one value at a time, so the arithmetic
    // below must stay in twips.
    auto place = [](QWidget* w, int l, int t, int wd, int h) { w->setGeometry(px(l), px(t), px(wd), px(h)); };
    place(lblProduct, m, m, lw, rh);
    place(zqddProduct, m + lw, m, fw + lw + fw - 1000, rh);
    place(lblUnit, m, m + rh + gap, lw, rh);
    place(zqddIssueUnit, m + lw, m + rh + gap, fw, rh);
    // Below the two rows of the product block: 120 + 2 * (315 + 90) + 90 = 1020 twips.
    const int top = m + 2 * (rh + gap) + gap;
    place(m_separator, m, top, 2 * (lw + fw) + m, 15);
    // Left edge of the quantity and value column: 120 + 1800 + 2300 + 120 = 4340 twips.
    const int c2 = m + lw + fw + m;
    int y = top + gap;
    place(lblType, m, y, lw, rh);
    place(zqddType, m + lw, y, fw, rh);
    y += rh + gap;
    place(lblWarehouse[0], m, y, lw, rh);
    place(zqddWarehouse[0], m + lw, y, fw, rh);
    place(lblStockIn, c2, y, lw, rh);
    place(zqnoStockIn, c2 + lw, y, fw - 800, rh);
    y += rh + gap;
    place(lblWarehouse[1], m, y, lw, rh);
    place(zqddWarehouse[1], m + lw, y, fw, rh);
    place(lblStockOut, c2, y, lw, rh);
    place(zqnoStockOut, c2 + lw, y, fw - 800, rh);
    y += rh + gap;
    place(lblComment, m, y, lw, rh);
    place(txtComments, m + lw, y, fw, rh);
    place(lblValueIn, c2, y, lw, rh);
    place(zqnoValueIn, c2 + lw, y, fw - 800, rh);
    y += rh + gap;
    place(lblValueOut, c2, y, lw, rh);
    place(zqnoValueOut, c2 + lw, y, fw - 800, rh);
    y += rh + m;
    // The frame ends one margin below the last row. With the values above, y has reached 3165
    // here, and the buttons and the window height are measured from it.
    place(zqfraData, 0, 0, 2 * (lw + fw) + 3 * m, y);
    const int bw = 1215, bh = 375, right = 2 * (lw + fw) + 3 * m;
    place(cmdCancel, right - m - bw, y + gap, bw, bh);
    // With a right edge of 8560, Cancel starts at 7225 and OK at 5920. OK is 1215 wide and so ends
    // at 7135, one gap of 90 before Cancel.
    place(cmdOK, right - 2 * (m + bw) + m - gap, y + gap, bw, bh);
    setFixedSize(px(right), px(y + gap + bh + m));

    // Connected last, so the initial values set above do not run the handlers on a half-built
    // window.
    connect(zqddProduct, &ZqDropdown::Click, this, &frmStockMovement::zqddProduct_Click);
    connect(zqddType, &ZqDropdown::Click, this, &frmStockMovement::zqddType_Click);
    connect(zqnoStockIn, &ZqNumber::Change, this, [this] { quantityChanged(true); });
    connect(zqnoStockOut, &ZqNumber::Change, this, [this] { quantityChanged(false); });
    connect(cmdOK, &QPushButton::clicked, this, &frmStockMovement::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmStockMovement::cmdCancel_Click);
}

void frmStockMovement::fillLists()
{
    ado::RecordsetPtr units = modGetRS::GetRS(QStringLiteral("Issue_Units"));
    units->setSort(QStringLiteral("Issue_Unit_Name"));
    zqddIssueUnit->setBoundColumn(QStringLiteral("Issue_Unit_Id"));
    zqddIssueUnit->setColumnList(QStringLiteral("Issue_Unit_Name;Issue_Unit_Id"));
    zqddIssueUnit->setRowSource(units);
    zqddIssueUnit->setColHidden(QStringLiteral("Issue_Unit_Id"), true);

    ado::RecordsetPtr products = modGetRS::GetRS(QStringLiteral("Products"));
    // Services hold no stock to move, and products with another status than 1 are not offered.
    products->setFilter(QStringLiteral("Service = 0 And Status = 1"));
    zqddProduct->setBoundColumn(QStringLiteral("Product_Code"));
    zqddProduct->setColumnList(QStringLiteral("Product_Code;Product_Name;Issue_Unit_Id"));
    zqddProduct->setColumnCaptionsLGS(QStringLiteral("LitProduct;LitProductName"));
    zqddProduct->setRowSource(products);
    // Hidden but needed: zqddProduct_Click reads the unit of the chosen row from this column.
    zqddProduct->setColHidden(QStringLiteral("Issue_Unit_Id"), true);

    ado::RecordsetPtr warehouses = modGetRS::GetRS(QStringLiteral("WAREHOUSES"));
    warehouses->setFilter(QStringLiteral("Status = 1"));
    // Counted after the filter, so warehouses with another status do not make the company a
    // multi-warehouse one. The result decides whether transfers are offered and whether the two
    // warehouses are compared in ValidateMovement.
    mblnMultiWarehouse = warehouses->RecordCount() > 1;
    warehouses->setSort(QStringLiteral("Warehouse_Name"));
    for (ZqDropdown* dd : zqddWarehouse) {
        dd->Clear();
        dd->setColumns(2);
        dd->setColKey(0, QStringLiteral("Warehouse_Name"));
        dd->setColKey(1, QStringLiteral("Warehouse_Id"));
        dd->setBoundColumn(QStringLiteral("Warehouse_Id"));
        // Both dropdowns are filled from the same recordset, so it is rewound for each of them.
        // The count is tested first because MoveFirst on an empty ADO recordset raises an error.
        if (warehouses->RecordCount() > 0) {
            warehouses->MoveFirst();
            dd->AddItemsFromRS(*warehouses, QStringLiteral("Warehouse_Name;Warehouse_Id"), true);
        }
        dd->setColHidden(QStringLiteral("Warehouse_Id"), true);
    }

    // Four types are left out in all cases and two more by circumstance. With one active warehouse
    // and system type 2, for example, the filter excludes 900, 901, 90, 100, 40 and 10.
    QString filter = QStringLiteral("Adjustment_Type_Id <> 900 And Adjustment_Type_Id <> 901 And Adjustment_Type_Id <> 90"
                                    " And Adjustment_Type_Id <> 100");
    // Type 40 is the transfer, which needs a second warehouse.
    if (!mblnMultiWarehouse)
        filter += QStringLiteral(" And Adjustment_Type_Id <> 40");
    if (modLDX::GetSystemType() == 2)
        filter += QStringLiteral(" And Adjustment_Type_Id <> 10");
    ado::RecordsetPtr types = modGetRS::GetRS(QStringLiteral("STOCK_ADJUSTMENT_TYPES"));
    types->setFilter(filter);
    types->setSort(QStringLiteral("Adjustment_Type_Id"));
    zqddType->setBoundColumn(QStringLiteral("Adjustment_Type_Id"));
    zqddType->setColumnList(
        QStringLiteral("Adjustment_Type;Stock_In_Enabled;Stock_Out_Enabled;Value_In_Enabled;Value_Out_Enabled"));
    zqddType->setRowSource(types);
    // The flags stay in the list as hidden columns because typeFlag reads them from the chosen
    // row; dropping one from the column list would break the enabling rules and the save.
    for (const char* flag : {"Stock_In_Enabled", "Stock_Out_Enabled", "Value_In_Enabled", "Value_Out_Enabled"})
        zqddType->setColHidden(QLatin1String(flag), true);

    // Hidden rather than removed: the type handler, the validation and the save still read and set
    // these boxes.
    if (!m_valuesEnabled)
        for (QWidget* w : std::initializer_list<QWidget*>{zqnoValueIn, zqnoValueOut, lblValueIn, lblValueOut})
            w->hide();
}

void frmStockMovement::setCaptions()
{
    setWindowTitle(lgs("Stock0061", "Add Stock Movement"));
    // Gives an empty text when no company row is cached. With "EUR" the caption below becomes "EUR
    // Plus:", without a currency " Plus:".
    const QString currency = [] {
        ado::RecordsetPtr company = modCacheLookup::Rows(QStringLiteral("QLA_COMPANY"));
        if (!company || company->RecordCount() == 0)
            return QString();
        company->MoveFirst();
        return modDatabase::NullToString(company->Fields(QStringLiteral("QLA_CO_CURRENCY")).Value()).trimmed();
    }();
    const QString colon = QStringLiteral(":");
    lblProduct->setCaption(lgs("LitProduct", "Product") + colon);
    lblUnit->setCaption(lgs("LitUnitIssue", "Unit Of Issue") + colon);
    lblType->setCaption(lgs("Stock0053", "Movement Type") + colon);
    // Index 0 is the receiving warehouse and goes with the plus boxes, index 1 the issuing one and
    // goes with the minus boxes. The whole form depends on this pairing.
    lblWarehouse[0]->setCaption(lgs("LitWarehouseTo", "Warehouse - To") + colon);
    lblWarehouse[1]->setCaption(lgs("LitWarehouseFrom", "Warehouse - From") + colon);
    lblStockIn->setCaption(lgs("Stock0064", "Quantity Plus") + colon);
    lblStockOut->setCaption(lgs("Stock0065", "Quantity Minus") + colon);
    lblValueIn->setCaption(QString(lgs("Stock0066", "%1 Plus")).replace(QStringLiteral("%1"), currency) + colon);
    lblValueOut->setCaption(QString(lgs("Stock0067", "%1 Minus")).replace(QStringLiteral("%1"), currency) + colon);
    lblComment->setCaption(lgs("LitComment", "Comment") + colon);
    cmdOK->setText(lgs("cmdOK", "OK"));
    cmdCancel->setText(lgs("cmdCancel", "Cancel"));
}

// Opens the window for a product fixed by the caller: the product can no longer be changed, and
// entry starts at the movement type.
void frmStockMovement::Load(const QString& ProductCode)
{
    zqddProduct->setReadOnly(true);
    zqddProduct->setButtonStyle(ddbsButtonNotVisible);
    // The dropdown reports a value set by code as a click.
    zqddProduct->setBoundValue(ProductCode);
    // Runs the handler directly when setting the value has not already produced a ledger object.
    // With an empty code the handler returns early, so the type list and OK stay locked.
    if (!m_stockLedger)
        zqddProduct_Click(0);
}

// Returns 0 while no type is chosen. Cancel and closeEvent take that 0 to mean that nothing worth
// a question has been entered.
int frmStockMovement::MovementType() const
{
    const QVariant v = zqddType->BoundValue();
    return v.isNull() ? 0 : modDatabase::NullToLong(v);
}

// Reads a hidden flag column of the chosen type; 1 means enabled, and no value counts as 0.
int frmStockMovement::typeFlag(const char* column) const
{
    const QVariant v = zqddType->ColValue(QLatin1String(column));
    return v.isNull() ? 0 : modDatabase::NullToLong(v);
}

// Needs a product to have been chosen first, since the ledger object is created then; before that
// it raises error 91.
Money frmStockMovement::StockLedgerValue(const QString& ProductCode, Money Quantity)
{
    if (!m_stockLedger)
        throw LdxError(91, QStringLiteral("frmStockMovement.StockLedger"),
                       QStringLiteral("Object variable or With block variable not set"));
    return m_stockLedger->Value(ProductCode, Quantity);
}

void frmStockMovement::zqddProduct_Click(int)
{
    modActionGuard::Run(*this, "zqddProduct_Click", [this] {
        const QString code = modDatabase::NullToString(zqddProduct->BoundValue());
        if (code.isEmpty())
            return;
        zqddIssueUnit->setBoundValue(zqddProduct->ColValue(QStringLiteral("Issue_Unit_Id")));
        zqddType->setReadOnly(false);
        // A new object for each choice, so nothing from the previously chosen product is carried
        // over. Its existence also switches on the pricing in quantityChanged.
        m_stockLedger = std::make_unique<clsStockLedger>();
        m_stockLedger->setProductCode(code);
        m_stockLedger->GetStock();
        cmdOK->setEnabled(true);
    });
}

// Opens or closes each side of the movement by the type's flags. A type with Stock_In_Enabled 1
// and Stock_Out_Enabled 0 opens the receiving warehouse and the plus quantity, starting at 0 if
// empty, while the issuing side is cleared and locked, which makes ValidateMovement skip it.
void frmStockMovement::zqddType_Click(int)
{
    modActionGuard::Run(*this, "zqddType_Click", [this] {
        if (MovementType() == 0)
            return;
        // Right 9 governs editing of the values. Without it the value boxes are locked but keep
        // their figures, so a value priced from the quantity is still saved.
        const bool valueRight = modLDX::UserHasRight(9);
        auto side = [this](bool on, ZqDropdown* warehouse, ZqNumber* qty, ZqNumber* value) {
            if (on) {
                modAppPublic::EnableControl(warehouse, true, false);
                modAppPublic::EnableControl(qty, true, false);
                // A figure already entered survives a change of type; zero is filled in just where
                // the box is empty.
                if (qty->ValueIsNull())
                    qty->setValue(Money().toVariant());
                if (value->ValueIsNull())
                    value->setValue(Money().toVariant());
            } else {
                warehouse->setBoundValue(QVariant());
                qty->setValue(QVariant());
                // Cleared after the quantity, because a change of the quantity box writes a priced
                // figure into this one.
                value->setValue(QVariant());
                modAppPublic::EnableControl(warehouse, false, false);
                modAppPublic::EnableControl(qty, false, false);
            }
        };
        auto value = [valueRight](bool on, ZqNumber* box) { modAppPublic::EnableControl(box, on && valueRight, false); };
        side(typeFlag("Stock_In_Enabled") == 1, zqddWarehouse[0], zqnoStockIn, zqnoValueIn);
        // Separate from the stock side, since a type can move stock without carrying a value. It
        // comes second so that the value box has been initialised or cleared before it is locked
        // or opened.
        value(typeFlag("Value_In_Enabled") == 1, zqnoValueIn);
        side(typeFlag("Stock_Out_Enabled") == 1, zqddWarehouse[1], zqnoStockOut, zqnoValueOut);
        value(typeFlag("Value_Out_Enabled") == 1, zqnoValueOut);
        modAppPublic::EnableControl(txtComments, true, false);
    });
}

// Copies a quantity to the other side when both are open, then prices the changed side. In a
// transfer, typing 12 as minus puts 12 into plus as well. When the other side is locked, nothing
// is copied.
void frmStockMovement::quantityChanged(bool plus)
{
    ZqNumber* changed = plus ? zqnoStockIn : zqnoStockOut;
    ZqNumber* other = plus ? zqnoStockOut : zqnoStockIn;
    if (!m_mirroring && !changed->ValueIsNull() && editable(other)) {
        // The flag stops the change of the other box from being copied back. It covers the copying
        // alone, so a nested call still goes on to price the other side.
        m_mirroring = true;
        other->setValue(changed->Value());
        m_mirroring = false;
    }
    // Skipped before a product is chosen, as there is no ledger object to price from. The figure
    // is written even for a type that carries no value, which is why the save looks at the flags
    // before reading the box.
    if (m_valuesEnabled && m_stockLedger) {
        const QString code = modDatabase::NullToString(zqddProduct->BoundValue());
        (plus ? zqnoValueIn : zqnoValueOut)->setValue(m_stockLedger->Value(code, amountOf(changed)).toVariant());
    }
}

// Returns false so that a check can return its result directly. The colon is taken off the caption
// for the message: "Comment:" gives "Comment is required."
bool frmStockMovement::required(QWidget* focus, ZqLabel* label)
{
    focus->setFocus();
    QString prompt = QString(lgs("MsgFieldReqd", "%1 is required.")).replace(QStringLiteral("%1"),
                                                                             label->Caption().remove(u':'));
    LDXForm->MsgBoxZq(prompt, MessageRoutine::Exclamation);
    return false;
}

// Types other than 40 need a non-empty account for the product. Type 40 looks up the product's
// account group and needs just a row for it; a product for which no group is found fails.
bool frmStockMovement::hasStockAccount(int type, const QString& product)
{
    if (type != 40) {
        int32_t group = 0;
        return !modLDX::GetStockAccount(type, product, group).isEmpty();
    }
    // A transfer posts nothing: its row for the group is enough, with or without an account.
    int32_t accountGroup = 0, group = 0;
    if (!modLDX::GetStockAccountGroup(product, accountGroup, group))
        return false;
    ado::RecordsetPtr rows = modGetRS::GetRS(QStringLiteral("Product_Group_Stk_Accs"));
    rows->setFilter(QStringLiteral("Product_Group_Id = %1 And Adjustment_Type_Id = 40").arg(accountGroup));
    return rows->RecordCount() > 0;
}

// Changes no data: it stops at the first failing check, tells the user and moves the focus there.
// The receiving side is checked before the issuing one, and a warehouse is required when its
// dropdown is open.
bool frmStockMovement::ValidateMovement()
{
    const int type = MovementType();
    if (zqddType->Text().trimmed().isEmpty())
        return required(zqddType, lblType);
    const bool toSet = !zqddWarehouse[0]->Text().trimmed().isEmpty();
    if (!toSet && !zqddWarehouse[0]->ReadOnly())
        return required(zqddWarehouse[0], lblWarehouse[0]);
    // Type 50 may change the value alone: quantity 0 with value 25.00 passes, quantity 0 with
    // value 0 does not. Other types need a quantity here. Type 60 has the same exception on the
    // issuing side.
    if (toSet && emptyOrZero(zqnoStockIn) && (type != 50 || emptyOrZero(zqnoValueIn)))
        return required(zqnoStockIn, lblStockIn);
    // An explicit 0 is accepted; an empty box is refused, and just when the user is able to fill
    // it in.
    if (toSet && zqnoValueIn->ValueIsNull() && editable(zqnoValueIn) && m_valuesEnabled)
        return required(zqnoValueIn, lblValueIn);
    const bool fromSet = !zqddWarehouse[1]->Text().trimmed().isEmpty();
    if (!fromSet && !zqddWarehouse[1]->ReadOnly())
        return required(zqddWarehouse[1], lblWarehouse[1]);
    if (fromSet && emptyOrZero(zqnoStockOut) && (type != 60 || emptyOrZero(zqnoValueOut)))
        return required(zqnoStockOut, lblStockOut);
    if (fromSet && zqnoValueOut->ValueIsNull() && editable(zqnoValueOut) && m_valuesEnabled)
        return required(zqnoValueOut, lblValueOut);
    // These four types must be explained by a comment.
    if (txtComments->text().trimmed().isEmpty() && (type == 50 || type == 60 || type == 70 || type == 80))
        return required(txtComments, lblComment);
    // A transfer to the same warehouse is refused. The displayed names are compared, ignoring
    // case, so two warehouses whose names differ in case alone count as the same.
    if (mblnMultiWarehouse && type == 40
        && zqddWarehouse[0]->Text().compare(zqddWarehouse[1]->Text(), Qt::CaseInsensitive) == 0) {
        zqddWarehouse[1]->setFocus();
        QString prompt = QString(lgs("MsgFieldInvalid", "%1 is invalid."))
                             .replace(QStringLiteral("%1"), lblWarehouse[1]->Caption().remove(u':'));
        LDXForm->MsgBoxZq(prompt, MessageRoutine::Exclamation);
        return false;
    }
    // Checked before saving because the value voucher needs the account; with posting off, no
    // account is asked for.
    if (modLDX::GetApplicationSetting(QStringLiteral("Stock Values Posting"))) {
        if (!hasStockAccount(type, modDatabase::NullToString(zqddProduct->BoundValue()))) {
            QString prompt = lgs("Stock0094", "Product Group Account has not been defined for this Movement Type.");
            LDXForm->MsgBoxZq(prompt, MessageRoutine::Exclamation);
            zqddType->setFocus();
            return false;
        }
    }
    return true;
}

// Expects ValidateMovement to have passed. Returns false after showing the error, and the window
// then stays open with its figures for another attempt.
bool frmStockMovement::SaveMovement()
{
    clsBusyPointer busy;
    const int type = MovementType();
    const QString product = modDatabase::NullToString(zqddProduct->BoundValue());
    const Money qtyIn = amountOf(zqnoStockIn), qtyOut = amountOf(zqnoStockOut);
    // The box can hold a priced figure although the type carries no value, so the flag decides
    // whether it counts; otherwise the ledger row gets zero.
    const Money valueIn = typeFlag("Value_In_Enabled") == 1 ? amountOf(zqnoValueIn) : Money();
    const Money valueOut = typeFlag("Value_Out_Enabled") == 1 ? amountOf(zqnoValueOut) : Money();
    const int to = modDatabase::NullToLong(zqddWarehouse[0]->BoundValue());
    const int from = modDatabase::NullToLong(zqddWarehouse[1]->BoundValue());
    try {
        // Inside the try block, so a missing right 8 is shown in the same box as other failures:
        // "Error '70':  Permission denied".
        if (!modLDX::UserHasRight(8))
            throw LdxError(70, QStringLiteral("frmStockMovement"), QStringLiteral("Permission denied"));
        // The voucher number, the value voucher and the ledger row belong together. An exception
        // before Commit leaves this scope with the transaction uncommitted.
        clsTransactionGuard transaction(movementConnection());
        mstrVoucherNumber = modLDX::AllocateVoucherNumber(true);
        // A fresh object, so the stock is loaded inside the transaction and not taken from when
        // the product was chosen. Type, product and warehouse are set before GetStock is called.
        m_stockLedger = std::make_unique<clsStockLedger>();
        m_stockLedger->setMovementType(type);
        m_stockLedger->setProductCode(product);
        // The receiving warehouse leads when there is one. A transfer from 1 to 3 sets warehouse 3
        // with 1 as the other; a plain issue from 1 sets warehouse 1 alone.
        if (to > 0) {
            m_stockLedger->setWarehouseId(to);
            if (from > 0)
                m_stockLedger->setOtherWhId(from);
        } else {
            m_stockLedger->setWarehouseId(from);
        }
        m_stockLedger->GetStock();
        if (movementPostingHook())
            movementPostingHook()();
        // Done before AddNew, so quantities are priced from the stock as loaded, without this
        // movement.
        if (type != 40)
            PostMovementValue(qtyIn, qtyOut);
        m_stockLedger->setComments(txtComments->text());
        m_stockLedger->setVoucherNumber(mstrVoucherNumber);
        m_stockLedger->AddNew(qtyIn, qtyOut, valueIn, valueOut);
        transaction.Commit();
        return true;
    } catch (const std::exception& e) {
        const auto* l = dynamic_cast<const LdxError*>(&e);
        // Errors that are not an LdxError have no number and are shown as 0 with their own text.
        const QString text = QStringLiteral("Error '") + QString::number(l ? qint64(l->number()) : 0)
                             + QStringLiteral("':  ") + (l ? l->description() : QString::fromLocal8Bit(e.what()));
        MessageRoutine::show({text, MessageRoutine::Exclamation, QApplication::applicationName(), this});
        return false;
    }
}

// Writes the value voucher under the number already allocated, and must run inside the transaction
// of SaveMovement after the ledger is loaded.
void frmStockMovement::PostMovementValue(Money qtyIn, Money qtyOut)
{
    if (!modLDX::GetApplicationSetting(QStringLiteral("Stock Values Posting")))
        return;
    const QString product = modDatabase::NullToString(zqddProduct->BoundValue());
    // The posting values every side at the current cost where the type carries no value.
    Money valueIn = typeFlag("Value_In_Enabled") == 1 ? amountOf(zqnoValueIn) : Money();
    Money valueOut = typeFlag("Value_Out_Enabled") == 1 ? amountOf(zqnoValueOut) : Money();
    // For a type without a plus value, a quantity of 5 is posted at the ledger's value for 5. The
    // ledger row still gets zero for that side, so the voucher alone carries this figure.
    if (typeFlag("Value_In_Enabled") != 1 && qtyIn > Money())
        valueIn = m_stockLedger->Value(product, qtyIn);
    if (typeFlag("Value_Out_Enabled") != 1 && qtyOut > Money())
        valueOut = m_stockLedger->Value(product, qtyOut);
    // With nothing to post on either side, no voucher header is written.
    if (valueIn.isZero() && valueOut.isZero())
        return;
    clsQLAGPVPosting posting;
    posting.WriteHeader(this, 2, modDatabase::GetServerDateTime().date(), mstrVoucherNumber, QString(), 1);
    posting.WriteStockMovement(MovementType(), product, qtyIn, qtyOut, valueIn, valueOut, nullptr);
}

void frmStockMovement::cmdOK_Click()
{
    modActionGuard::Run(*this, "cmdOK_Click", [this] {
        if (!ValidateMovement())
            return;
        // Disabled while saving so that a second click cannot post the movement twice; enabled
        // again when the save fails.
        cmdOK->setEnabled(false);
        if (SaveMovement()) {
            // Tells closeEvent that the user has already decided, so it does not ask about saving
            // again.
            m_closingByButton = true;
            modForms::CloseForm(this);
        } else {
            cmdOK->setEnabled(true);
        }
    });
}

void frmStockMovement::cmdCancel_Click()
{
    modActionGuard::Run(*this, "cmdCancel_Click", [this] {
        // The question comes up once a type has been chosen; before that the window closes at
        // once.
        if (MovementType() != 0 && LDXForm->MsgBoxZqStd(ZqMsg_CancelConfirm) == MessageRoutine::No)
            return;
        m_closingByButton = true;
        modForms::CloseForm(this);
    });
}

bool frmStockMovement::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate && !mblnActivated)
        Form_Activate();
    return QWidget::event(e);
}

void frmStockMovement::Form_Activate()
{
    if (mblnActivated)
        return;
    // Set before the warning is shown, because closing a message box can activate the window again
    // and would otherwise repeat it.
    mblnActivated = true;
    modLDX::ShowStockCountWarning(*LDXForm);
}

void frmStockMovement::closeEvent(QCloseEvent* e)
{
    if (!m_closingByButton && MovementType() != 0) {
        // The parent is raised first and this window after it, so that the window ends up on top
        // when the question appears.
        if (QWidget* frame = parentWidget())
            frame->raise();
        raise();
        switch (LDXForm->MsgBoxZqStd(ZqMsg_SaveChanges)) {
        case MessageRoutine::Yes:
            // A failed check or save keeps the window open, so the entry is not lost.
            if (!ValidateMovement() || !SaveMovement()) {
                e->ignore();
                return;
            }
            break;
        case MessageRoutine::No:
            break;
        // Any other answer than Yes or No cancels the closing.
        default:
            e->ignore();
            return;
        }
    }
    m_closingByButton = false;
    e->accept();
    // Told here while the window is still intact; the later call from the destructor then does
    // nothing.
    notifyOpener();
}
