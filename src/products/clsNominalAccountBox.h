#pragma once

// The nominal account box of the product group windows: a text box that
// takes digits only (the editing keys pass), selects its text on focus,
// shows the account's name in a locked name box while it is locked itself,
// and on leaving drops every other character with a beep, pads the digits
// to 7 with leading zeros and refuses an account that is not one of the
// company's nominal accounts ("%1 is not a valid QLA Nominal Account.").

#include <QObject>
#include <QString>

#include <functional>

class QLineEdit;

class clsNominalAccountBox : public QObject {
    Q_OBJECT
public:
    // caption: the name of the field in the message; warn shows the message.
    // Leaving the box for a widget whose "CausesValidation" property is
    // false (Save, which validates itself, and Cancel) skips the validation.
    clsNominalAccountBox(QLineEdit* account, QLineEdit* name, std::function<QString()> caption,
                         std::function<void(const QString&)> warn, QObject* parent = nullptr);

    // The account after the leave-validation: digits only (a beep for each
    // other character), "0000000" padding; a longer number stays whole.
    static QString CleanAccount(const QString& text);
    // The leave-validation: false (message shown, focus kept) when the box
    // holds an account without a nominal name. An empty box passes.
    bool Validate();
    // The name box from the account box.
    void ShowName();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_account;
    QLineEdit* m_name;
    std::function<QString()> m_caption;
    std::function<void(const QString&)> m_warn;
    bool m_validating = false;
};
