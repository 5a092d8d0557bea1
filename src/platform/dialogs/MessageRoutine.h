#pragma once

#include <QString>

#include <functional>

class QWidget;

// The one routine every message box of the system goes through. Buttons,
// icons and answers keep the classic message-box codes the callers use.
// Tests install an answerer, so no test ever waits on a dialog.
namespace MessageRoutine {

// Style bits: one button set, one icon, one default button.
enum Style : int {
    OKOnly = 0,
    OKCancel = 1,
    AbortRetryIgnore = 2,
    YesNoCancel = 3,
    YesNo = 4,
    RetryCancel = 5,
    Critical = 16,
    Question = 32,
    Exclamation = 48,
    Information = 64,
    DefaultButton1 = 0,
    DefaultButton2 = 256,
    DefaultButton3 = 512,
};

// Answers.
enum Answer : int { OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

struct Request {
    QString prompt;
    int style = OKOnly;
    QString title;
    QWidget* owner = nullptr;
};

using Answerer = std::function<int(const Request&)>;

// Replaces the interactive dialog (tests); an empty function restores it.
void setAnswerer(Answerer answerer);

// Shows the message (or asks the answerer) and returns the answer code.
int show(const Request& request);

} // namespace MessageRoutine
