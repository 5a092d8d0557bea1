/*
 * Builds the About dialog, a fixed-size window laid out in twips and filled from a VersionInfo
 * that the caller passes in, for which ProgramVersionInfo supplies the program's own values. The
 * constructor creates all labels, the picture and the OK button, then calls Form_Load, which
 * writes the texts and sizes the single-line labels. The database version label is the exception:
 * its text is set from outside before the box is shown.
 */
#include "shell/frmAbout2004.h"

#include "shell/frmLogin.h"

#include "core/modAppPublic.h"

#include "LdxVersion.h"
#include "controls/widgets/Twips.h"

#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

namespace {

using Twips::TwipsPerPixel;

// Converts each value on its own by whole-number division, dropping the remainder, so places and
// sizes are cut down to full pixels.
QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(left / TwipsPerPixel, top / TwipsPerPixel, width / TwipsPerPixel, height / TwipsPerPixel);
}

// A label at the place given in twips; sized to its text when no size is given.
QLabel* addLabel(QWidget* parent, int left, int top, int width = 0, int height = 0, bool black = false)
{
    // The parent deletes the label, so the pointers kept by the form need no cleanup.
    auto* label = new QLabel(parent);
    // Shown as written: a label without a buddy draws "&" itself.
    label->setTextFormat(Qt::PlainText);
    label->move(left / TwipsPerPixel, top / TwipsPerPixel);
    // Only labels with a width get a box in which long text wraps. The others are merely placed
    // and need fitToText once their text is set.
    if (width > 0) {
        label->setGeometry(twipsRect(left, top, width, height));
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    if (black)
        label->setStyleSheet(QStringLiteral("color: black;"));
    return label;
}

// Must run after the text and font are set, because the size hint is computed from both.
void fitToText(QLabel* label) { label->resize(label->sizeHint()); }

QFrame* addSeparator(QWidget* parent, int top)
{
    auto* line = new QFrame(parent);
    // Spans the form's full width of 7725 twips. The height is given in pixels, so the line stays
    // one pixel thick at any twips ratio.
    line->setGeometry(0, top / TwipsPerPixel, 7725 / TwipsPerPixel, 1);
    line->setStyleSheet(QStringLiteral("background-color: rgb(153, 180, 209);"));
    return line;
}

} // namespace

frmAbout2004::VersionInfo frmAbout2004::ProgramVersionInfo()
{
    VersionInfo v;
    v.Major = LDX_VERSION_MAJOR;
    v.Minor = LDX_VERSION_MINOR;
    v.Revision = LDX_VERSION_REVISION;
    v.LegalCopyright = QStringLiteral("Copyright \u00A9 2004-2026 ") + ShortCompanyName();
    return v;
}

QString frmAbout2004::ShortCompanyName() { return QStringLiteral("Zq Zezaziv"); }
QString frmAbout2004::FullCompanyName() { return QStringLiteral("Zq Zezaziv Software GmbH"); }

frmAbout2004::frmAbout2004(QWidget* owner, const VersionInfo& version)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                         | Qt::WindowCloseButtonHint),
      m_version(version)
{
    setObjectName(QStringLiteral("frmAbout2004"));
    // Closing only hides the box; the object stays until its owner or creator deletes it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFixedSize(7725 / TwipsPerPixel, 6255 / TwipsPerPixel);
    // Set on the dialog before the labels exist; they inherit it, and fitToText later measures
    // their texts with it.
    QFont font(QStringLiteral("Segoe UI"));
    font.setPointSizeF(9.75);
    setFont(font);

    lblProductNameVersion = addLabel(this, 120, 120, 0, 0, true);
    lblDatabaseVersion = addLabel(this, 120, 420);
    // Written from outside before the box is shown: room for a whole line.
    lblDatabaseVersion->setGeometry(twipsRect(120, 420, 7485, 300));
    lblCopyright = addLabel(this, 120, 720);
    lblComments = addLabel(this, 120, 1020, 6675, 615);
    lblInfo = addLabel(this, 120, 1800);
    lblDevelopedWith = addLabel(this, 240, 2100, 6555, 735);
    picLogo = new QLabel(this);
    picLogo->setGeometry(twipsRect(120, 3000, 4020, 2490));
    picLogo->setFrameShape(QFrame::Box);
    // Scaled after geometry and frame are set, since contentsRect is the area left inside the
    // frame. The proportions are ignored so that the picture fills it completely.
    picLogo->setPixmap(QPixmap::fromImage(frmLogin::BackgroundPicture().scaled(
        picLogo->contentsRect().size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    lblAddress = addLabel(this, 4260, 3000, 3450, 1095, true);
    lblContactInfo[0] = addLabel(this, 4260, 4320);
    lblContactInfo[1] = addLabel(this, 4260, 4740);
    lblContactInfo[2] = addLabel(this, 4260, 5160);
    addSeparator(this, 5625);
    addSeparator(this, 5640);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setGeometry(twipsRect(6270, 5760, 1335, 375));
    cmdOK->setDefault(true);
    cmdOK->setAutoDefault(true);
    // Enter presses the default button, Escape rejects: both close the box.
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    // Comes last because it writes into the labels created above.
    Form_Load();
}

void frmAbout2004::Form_Load()
{
    const QString title = modAppPublic::ProgramTitle();
    setWindowTitle(QStringLiteral("About ") + title);
    lblProductNameVersion->setText(title + QStringLiteral(", Version ")
                                   + QString::number(m_version.Major) + u'.' + QString::number(m_version.Minor)
                                   + u'.' + QString::number(m_version.Revision));
    lblCopyright->setText(CopyrightNotice());
    lblComments->setText(m_version.Comments);
    lblInfo->setText(QStringLiteral("Developed with"));
    lblDevelopedWith->setText(QStringLiteral("Qt 6 application framework\nSQLite and PostgreSQL databases"));
    lblAddress->setText(FullCompanyName() + QStringLiteral("\nHafenstrasse 41\n20459 Hamburg\nGermany"));
    lblContactInfo[0]->setText(QStringLiteral("Tel: +49 40 555 0100"));
    lblContactInfo[1]->setText(QStringLiteral("support@zq-zezaziv.example"));
    lblContactInfo[2]->setText(QStringLiteral("www.zq-zezaziv.example"));
    // Lists the labels made without a size. Those with a box keep it for wrapping, and
    // lblDatabaseVersion is left out because its text is not known yet.
    for (QLabel* label : {lblProductNameVersion, lblCopyright, lblInfo, lblContactInfo[0], lblContactInfo[1],
                          lblContactInfo[2]})
        fitToText(label);
}

QString frmAbout2004::CopyrightNotice() const
{
    // Works on a copy, so m_version keeps the notice as given. The notice should hold the short
    // name alone: the full name begins with it, so a notice already carrying the full name would
    // have its ending doubled. A notice without the short name is shown unchanged.
    QString notice = m_version.LegalCopyright;
    return notice.replace(ShortCompanyName(), FullCompanyName(), Qt::CaseSensitive);
}
