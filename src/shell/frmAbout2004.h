#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

// The About box: program and version, the database connection line (set by
// the main window before the box is shown), the copyright notice, the
// comments of the version information and the maker's fixed texts.
class frmAbout2004 : public QDialog {
    Q_OBJECT
public:
    // What the program's version information holds.
    struct VersionInfo {
        int Major = 0;
        int Minor = 0;
        int Revision = 0;
        QString Comments;
        QString LegalCopyright;
    };
    // The version information of this build.
    static VersionInfo ProgramVersionInfo();

    explicit frmAbout2004(QWidget* owner = nullptr, const VersionInfo& version = ProgramVersionInfo());

    // The legal copyright with the maker's short company name replaced by
    // its full name.
    QString CopyrightNotice() const;

    static QString ShortCompanyName();
    static QString FullCompanyName();

    QLabel* lblProductNameVersion = nullptr;
    QLabel* lblDatabaseVersion = nullptr;
    QLabel* lblCopyright = nullptr;
    QLabel* lblComments = nullptr;
    QLabel* lblInfo = nullptr;
    QLabel* lblDevelopedWith = nullptr;
    QLabel* picLogo = nullptr;
    QLabel* lblAddress = nullptr;
    QLabel* lblContactInfo[3] = {};
    QPushButton* cmdOK = nullptr;

private:
    void Form_Load();

    VersionInfo m_version;
};
