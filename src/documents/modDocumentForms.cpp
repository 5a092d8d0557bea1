#include "documents/modDocumentForms.h"

#include "documents/frmReportDest.h"
#include "shell/modForms.h"

namespace modDocumentForms {

void RegisterDocumentForms()
{
    modForms::RegisterForm(QStringLiteral("frmReportDest"), [] { return static_cast<QWidget*>(new frmReportDest); });
}

} // namespace modDocumentForms
