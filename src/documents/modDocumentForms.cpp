#include "documents/modDocumentForms.h"

#include "documents/frmReportDest.h"
#include "documents/frmReports.h"
#include "shell/modForms.h"

namespace modDocumentForms {

void RegisterDocumentForms()
{
    modForms::RegisterForm(QStringLiteral("frmReportDest"), [] { return static_cast<QWidget*>(new frmReportDest); });
    modForms::RegisterForm(QStringLiteral("frmReports"), [] { return static_cast<QWidget*>(new frmReports); });
}

} // namespace modDocumentForms
