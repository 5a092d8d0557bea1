/*
 * Supplies the freight-specific parts of the frmListEdit window: three number boxes bound to a
 * band's weight, inland charge and export charge, and the list, checks, defaults and delete for
 * those rows. ListRecordset reads the session company's bands, and ListColumns shows them in a
 * grid whose headings reuse the box labels. Before a save, CheckRecord refuses a weight the
 * company already has. After a save or delete the list is refreshed, and m_reopen carries the fact
 * of a delete into the next read.
 */
#include "customers/frmFreightCharges.h"

#include "controls/binding/DataBindingSource.h"
#include "controls/widgets/ZqForm.h"
#include "controls/widgets/ZqNumber.h"
#include "core/modDatabase.h"
#include "core/modSession.h"
#include "core/modTrace.h"
#include "platform/ado/Command.h"
#include "platform/ado/Connection.h"
#include "platform/base/LdxError.h"
#include "platform/base/Money.h"
#include "platform/dialogs/MessageRoutine.h"
#include "platform/grid/FlexGrid.h"
#include "services/clsLanguage.h"
#include "services/modSharedInstances.h"
#include "controls/widgets/Twips.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace {

using Twips::TwipsPerPixel, Twips::px, Twips::LabelHeight, Twips::BoxHeight;

// Entry row, in twips: a label over each box, one box under each column.
constexpr int BoxWidth = 1215, BoxStep = 1335;
const QString AmountFormat = QStringLiteral("###,###,##0.00");

} // namespace

// The frame, grid and buttons used here are not declared in this class, so they must exist once
// the frmListEdit constructor returns. Captions are set only after the labels have been made.
frmFreightCharges::frmFreightCharges(QWidget* parent) : frmListEdit(InPlace, parent)
{
    setObjectName(QStringLiteral("frmFreightCharges"));
    int x = 0;
    // Builds one label and box pair and then moves x on. As x is captured by reference, the three
    // calls place their pairs at 0, 1335 and 2670 twips, which leaves 120 twips between boxes. All
    // boxes accept 0 to 99999.99 with two decimals.
    auto entry = [this, &x](QLabel*& label, const char* labelName, ZqNumber*& box, const char* boxName,
                            const char* field) {
        label = new QLabel(fraDataEntry);
        label->setObjectName(QLatin1String(labelName));
        label->setGeometry(px(x), 0, px(BoxWidth), px(LabelHeight));
        box = new ZqNumber(fraDataEntry);
        box->setObjectName(QLatin1String(boxName));
        box->setDataField(QLatin1String(field));
        box->setDecimalPlaces(2);
        box->setThousandsSeparators(true);
        box->setMinValue(QVariant::fromValue(Money::fromInt(0)));
        box->setMaxValue(QVariant::fromValue(Money::fromString(u"99999.99")));
        box->setGeometry(px(x), px(LabelHeight), px(BoxWidth), px(BoxHeight));
        x += BoxStep;
    };
    entry(lblUnderKg, "lblUnderKg", zqnoWeight, "zqnoWeight", "Weight");
    entry(lblInternal, "lblInternal", zqnoInternal, "zqnoInternal", "Freight_Cost_Internal");
    entry(lblExport, "lblExport", zqnoExport, "zqnoExport", "Freight_Cost_Export");
    // Each call links just two widgets, so the chain is built in order from the weight through
    // both charges to Save and Cancel.
    setTabOrder(zqnoWeight, zqnoInternal);
    setTabOrder(zqnoInternal, zqnoExport);
    setTabOrder(zqnoExport, cmdSave);
    setTabOrder(cmdSave, cmdCancel);
    ApplyOwnCaptions();
    SetFixedSizeTwips(6150, 4935);
}

frmListEdit::Caption frmFreightCharges::Title() const
{
    return {QStringLiteral("Freight0001"), QStringLiteral("Freight Charges")};
}

void frmFreightCharges::ApplyOwnCaptions()
{
    lblUnderKg->setText(lgs(QStringLiteral("Freight0002"), QStringLiteral("Under Kg"), tsColon));
    lblInternal->setText(lgs(QStringLiteral("Freight0003"), QStringLiteral("Inland"), tsColon));
    lblExport->setText(lgs(QStringLiteral("Freight0004"), QStringLiteral("Export"), tsColon));
}

QString frmFreightCharges::ListSQL()
{
    const QString table = modDatabase::OwnSchema() + QStringLiteral(".FREIGHT_CHARGES");
    return QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE ") + table + QStringLiteral(".COMPANY = ?");
}

// Opens a new recordset on either path; requery and m_reopen only choose which text is traced.
ado::RecordsetPtr frmFreightCharges::ListRecordset(bool requery)
{
    const QString sql = ListSQL();
    if (requery && !m_reopen)
        modTrace::Trace(QStringLiteral("Requery rs: frmFreightCharges.dbsData.Recordset"));
    else
        modTrace::Trace(sql);
    // Cleared here so that the flag covers a single read.
    m_reopen = false;
    ado::Command command(modDatabase::GetSharedConnection(), sql);
    // The company is bound to the only placeholder in ListSQL, as text of up to 3 characters.
    command.Parameters().Append(
        ado::Command::CreateParameter({}, ado::adVarChar, ado::adParamInput, 3, modSession::SessionCompany()));
    auto rs = std::make_shared<ado::Recordset>();
    rs->Open(command, ado::adOpenKeyset, ado::LockTypeEnum(LockType()));
    // Batch updates go to this table.
    rs->setProperties(QStringLiteral("Unique Schema"), modDatabase::OwnSchema());
    rs->setProperties(QStringLiteral("Unique Table"), QStringLiteral("Freight_Charges"));
    return rs;
}

std::vector<frmListEdit::ListColumn> frmFreightCharges::ListColumns() const
{
    // Shares the grid width, less 330 twips, equally: 6000 twips gives 5670 / 3 = 1890 a column. A
    // grid narrower than 330 gives 0, not a negative width.
    const int width = std::max(fgData->width() * TwipsPerPixel - 330, 0) / 3;
    return {{QStringLiteral("Weight"), lblUnderKg, width},
            {QStringLiteral("Freight_Cost_Internal"), lblInternal, width},
            {QStringLiteral("Freight_Cost_Export"), lblExport, width}};
}

void frmFreightCharges::FormatListColumn(int col, const QString&)
{
    fgData->setColFormat(col, AmountFormat);
    fgData->setColAlignment(col, FlexGrid::AlignRightCenter);
}

std::vector<frmListEdit::EntryControl> frmFreightCharges::EntryControls() const
{
    return {{zqnoWeight, true, false}, {zqnoInternal, false, false}, {zqnoExport, false, false}};
}

// Returns true when the record may be saved; otherwise it fills in the message and the box to
// return to. The values are bound in placeholder order, company before weight.
bool frmFreightCharges::CheckRecord(QString& message, QWidget*& focus)
{
    // Only a band being added has a new weight to test.
    if (zqnoWeight->ReadOnly())
        return true;
    const QString table = modDatabase::OwnSchema() + QStringLiteral(".FREIGHT_CHARGES");
    const QVariant found = modDatabase::DBGetField(QStringLiteral("SELECT WEIGHT FROM ") + table + QStringLiteral(" WHERE ")
                                                       + table + QStringLiteral(".COMPANY = ? AND ") + table
                                                       + QStringLiteral(".WEIGHT = ?"),
                                                   {modSession::SessionCompany(), zqnoWeight->Value()});
    // An invalid result means that no band has this weight. A weight of 0 is looked up like any
    // other.
    if (!found.isValid())
        return true;
    focus = zqnoWeight;
    message = lgs(QStringLiteral("Freight0005"), QStringLiteral("Charges have already been setup for this Weight."));
    return false;
}

// Starts a new band at zero in all three fields, matching names without regard to case. The value
// of any other field is left as it came.
void frmFreightCharges::NewRowDefault(const QString& field, QVariant& value)
{
    for (const char* name : {"Weight", "Freight_Cost_Internal", "Freight_Cost_Export"})
        if (field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            value = QVariant::fromValue(Money::fromInt(0));
}

void frmFreightCharges::AfterSave()
{
    // The saved band (a new one by its captured weight, 0 included) is current.
    AdoptNewKey();
    RefreshList(false, false);
}

void frmFreightCharges::DeleteCurrentRow()
{
    // Deleted and sent at once, outside a transaction of the window's own.
    const ado::RecordsetPtr rs = dbsData->Recordset();
    // With a batch lock, Delete only marks the row and UpdateBatch sends it, so both calls share
    // one handler.
    try {
        rs->Delete(ado::adAffectCurrent);
        rs->UpdateBatch(ado::adAffectAll);
    } catch (const LdxError& e) {
        // A band another user changed or removed meanwhile included: nothing
        // was deleted, and the user is told so.
        try {
            // Drops the pending delete, which would otherwise stay in the recordset and go out
            // with a later batch.
            rs->CancelBatch(ado::adAffectAll);
        } catch (const LdxError& cancel) {
            // A failed cancel is only traced, so the user still sees the error that stopped the
            // delete.
            modTrace::Trace(objectName() + QStringLiteral("\tCancelBatch\t") + cancel.description());
        }
        LDXForm->MsgBoxZqStd(ZqMsg_Fail_Delete, QString(), QString(), int(e.number()), e.description());
    }
}

void frmFreightCharges::AfterDelete()
{
    // Opened afresh by weight ascending, then the buttons of what is left.
    m_reopen = true;
    // The flag must be set before this call, because the read clears it. Edit mode is switched off
    // only if the refresh succeeds.
    if (RefreshList(false, true))
        SetEditMode(false, false);
}

void frmFreightCharges::ShowListFailure(int, const QString& description)
{
    QString prompt = QStringLiteral("Unable to display Freight Charges list.\r\n\r\n") + description;
    LDXForm->MsgBoxZq(prompt, MessageRoutine::Exclamation);
}
