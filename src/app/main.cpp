#include "LdxVersion.h"

#include "automation/StartupHost.h"
#include "automation/clsPublic.h"
#include "automation/modMain.h"
#include "core/MainWindowHost.h"
#include "customers/modCustomerForms.h"
#include "documents/modDocumentForms.h"
#include "documents/modAppPublicOutput.h"
#include "documents/modLDXReports.h"
#include "products/modProductForms.h"
#include "sales/modSalesForms.h"
#include "shell/frmLogin.h"
#include "shell/frmMDI.h"
#include "stock/modStockForms.h"
#include "core/modAppPublic.h"
#include "platform/grid/FlexGrid.h"
#include "products/modProductGroupPicking.h"
#include "stock/frmPickGroupSelect.h"
#include "stock/frmPickGroups.h"

#include <QApplication>
#include <QTextStream>

namespace {

// The pick group of a new product group through the pick group windows: the
// open pick groups window, or one loaded unseen for this save.
class PickGroupAllocation : public IPickGroupAllocation {
public:
    PickGroupAllocation()
    {
        QWidget* open = nullptr;
        if (modAppPublic::FindLoadedForm(QStringLiteral("frmPickGroups"), open))
            m_form = qobject_cast<frmPickGroups*>(open);
        if (!m_form) {
            m_own = std::make_unique<frmPickGroups>();
            m_own->LoadForm();
            m_form = m_own.get();
        }
    }
    int SelectPickGroup() override { return frmPickGroupSelect::SelectPickGroup(*m_form->fgPickGroups(), false); }
    void MoveDetailRecord(int ProductGroup, int NewPickGroup) override { m_form->MoveDetailRecord(ProductGroup, NewPickGroup, true); }
    void DiscardPendingAllocations() override { m_form->DiscardPendingAllocations(); }

private:
    std::unique_ptr<frmPickGroups> m_own;
    frmPickGroups* m_form = nullptr;
};

// The units above the start-up, handed to it here.
void wireStartup()
{
    MainWindowHost::SetFactory(&frmMDI::createForHost);
    StartupHost::SetSplashFactory([] { return static_cast<QWidget*>(new frmLogin); });
    StartupHost::SetLetterheads({[] { modLDXReports::GetLetterheads(); }, [] { modLDXReports::ReleaseLetterheads(); }});
    modSalesForms::RegisterSalesForms();
    modStockForms::RegisterStockForms();
    RegisterCustomerForms();
    modProductForms::RegisterProductForms();
    modDocumentForms::RegisterDocumentForms();
    modProductGroupPicking::SetPickGroupAllocation([] { return std::make_unique<PickGroupAllocation>(); });
    frmMDI::SetPrintFormImage(&modAppPublic::PrintFormImage);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]) == "--version") {
            QTextStream(stdout) << "QLA_LDX " << LDX_VERSION_TEXT << Qt::endl;
            return 0;
        }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QLA_LDX"));
    QApplication::setApplicationVersion(QStringLiteral(LDX_VERSION_TEXT));
    wireStartup();

    int rc = 0;
    switch (modMain::Main()) {
    case modMain::StartResult::Restarted:
        return modMain::RestartExitCode();
    case modMain::StartResult::Failed:
        QTextStream(stderr) << "QLA_LDX: no session was started. Command line: /OracleAlias ALIAS /Company 001 "
                               "/User ADM [/User_Type XU] [/Language 0]"
                            << Qt::endl;
        rc = 1;
        break;
    case modMain::StartResult::Driven:
    case modMain::StartResult::Started:
        rc = app.exec();
        break;
    }
    QLA_LDX::ReleaseSessionConnection();
    return rc;
}
