#pragma once

// Edits one address held as a single text of up to seven lines (by Enter):
// the supplier address of the suppliers and purchase order windows. A
// pop-up: the opener sets ParentForm and FullAddress, calls Load and shows
// it; on close its PopupHidden gets 1 when a changed text was accepted
// (then FullAddress holds it, trimmed), else 0. A change of letter case or
// of outer blanks is no change.

#include <QPointer>
#include <QString>
#include <QWidget>

class QPlainTextEdit;
class QPushButton;
class ZqForm;

class frmAddressEdit : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QObject* ParentForm READ ParentForm WRITE setParentForm)
    Q_PROPERTY(QString FullAddress READ FullAddress WRITE setFullAddress)
public:
    explicit frmAddressEdit(QWidget* parent = nullptr);
    ~frmAddressEdit() override;

    QPlainTextEdit* txtAddress = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    ZqForm* LDXForm = nullptr;

    QObject* ParentForm() const { return m_parentForm; }
    void setParentForm(QObject* form) { m_parentForm = form; }
    QString FullAddress() const { return m_fullAddress; }
    void setFullAddress(const QString& text) { m_fullAddress = text; }
    int Changed() const { return mlngChanged; }

    // Puts FullAddress into the text box.
    Q_INVOKABLE void Load();
    // The text as edited, lines separated by carriage return and line feed.
    QString Text() const;
    // True when the trimmed text differs from FullAddress (letter case ignored).
    bool IsChanged() const;

    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void UpdateOK();
    void notifyOpener();

    QString m_fullAddress;
    int mlngChanged = 0;
    QPointer<QObject> m_parentForm;
    bool m_notified = false;
};
