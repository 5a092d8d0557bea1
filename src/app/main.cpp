/*
 * Hands the factories and form registrations of the higher units to the start-up, starts a session
 * and runs the event loop. The registration has to come before modMain::Main, because a hook that
 * is not set by then is simply skipped or yields nothing. The result of Main decides between the
 * restart exit code, an error exit and the event loop.
 */
#include "LdxVersion.h"

#include "admin/modAdminForms.h"
#include "automation/StartupHost.h"
#include "automation/clsPublic.h"
#include "automation/modMain.h"
#include "core/MainWindowHost.h"
#include "customers/modCustomerForms.h"
#include "documents/modDocumentForms.h"
#include "documents/modAppPublicOutput.h"
#include "documents/modLDXReports.h"
#include "products/modProductForms.h"
#include "purchaseenquiry/modPurchaseEnquiryForms.h"
#include "purchasing/modPurchasingForms.h"
#include "returns/modReturnsForms.h"
#include "sales/modSalesForms.h"
#include "salesenquiry/modSalesEnquiryForms.h"
#include "shell/frmLogin.h"
#include "shell/frmMDI.h"
#include "stock/modStockForms.h"
#include "stockenquiry/modStockEnquiryForms.h"
#include "core/modAppPublic.h"
#include "products/modProductGroupPicking.h"
#include "stock/clsPickGroupAllocation.h"

#include <QApplication>
#include <QTextStream>

namespace {

// The units above the start-up, handed to it here.
void wireStartup()
{
    MainWindowHost::SetFactory(&frmMDI::createForHost);
    StartupHost::SetSplashFactory([] { return static_cast<QWidget*>(new frmLogin); });
    StartupHost::SetLetterheads({[] { modLDXReports::GetLetterheads(); }, [] { modLDXReports::ReleaseLetterheads(); }});
    modSalesForms::RegisterSalesForms();
    modReturnsForms::RegisterReturnsForms();
    modStockForms::RegisterStockForms();
    modStockEnquiryForms::RegisterStockEnquiryForms();
    modSalesEnquiryForms::RegisterSalesEnquiryForms();
    modCustomerForms::RegisterCustomerForms();
    modProductForms::RegisterProductForms();
    modDocumentForms::RegisterDocumentForms();
    modPurchasingForms::RegisterPurchasingForms();
    modPurchaseEnquiryForms::RegisterPurchaseEnquiryForms();
    modAdminForms::RegisterAdminForms();
    modProductGroupPicking::SetPickGroupAllocation([] { return std::make_unique<clsPickGroupAllocation>(); });
    frmMDI::SetPrintFormImage(&modAppPublic::PrintFormImage);
}

} // namespace

int main(int argc, char** argv)
{
    // A TZ from the environment wins. Otherwise the leading colon makes the C library read the
    // zone from the named file, and it is set before anything here asks for local time.
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]) == "--version") {
            // Answered before QApplication exists, so the version can be read without a display.
            QTextStream(stdout) << "QLA_LDX " << LDX_VERSION_TEXT << Qt::endl;
            return 0;
        }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QLA_LDX"));
    QApplication::setApplicationVersion(QStringLiteral(LDX_VERSION_TEXT));
    wireStartup();

    int rc = 0;
    switch (modMain::Main()) {
    // A restart leaves at once with its own exit code, past the event loop and the release below.
    case modMain::StartResult::Restarted:
        return modMain::RestartExitCode();
    case modMain::StartResult::Failed:
        QTextStream(stderr) << "QLA_LDX: no session was started. " << modMain::UsageText() << Qt::endl;
        rc = 1;
        break;
    case modMain::StartResult::Driven:
    case modMain::StartResult::Started:
        rc = app.exec();
        break;
    }
    // The session lives in a static object that outlasts app, so its connection is closed here
    // while QApplication still exists.
    QLA_LDX::ReleaseSessionConnection();
    return rc;
}
