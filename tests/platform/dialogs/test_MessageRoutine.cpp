/*
 * Tests a message call along its two paths: with a scripted answerer alive it replies from the
 * script and records the request, and without one it opens a real QMessageBox. In the dialog cases
 * a watcher set up beforehand presses a button, and the code returned has to match it.
 */
#include "ModalWindow.h"
#include "ScriptedAnswerer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

TEST(MessageRoutine, ScriptedAnswersAndRecordedPrompts)
{
    ldxtest::ScriptedAnswerer answers;
    // One answer serves two requests: the second, with its default style, gets OK though the
    // script holds no more.
    answers.answers = {MessageRoutine::No};
    EXPECT_EQ(MessageRoutine::show({QStringLiteral("Save changes?"),
                                    MessageRoutine::YesNo | MessageRoutine::Question, QStringLiteral("T")}),
              MessageRoutine::No);
    MessageRoutine::Request done;
    done.prompt = QStringLiteral("Done.");
    EXPECT_EQ(MessageRoutine::show(done), MessageRoutine::OK);
    ASSERT_EQ(answers.asked.size(), 2u);
    EXPECT_EQ(answers.asked[0].prompt, QStringLiteral("Save changes?"));
    EXPECT_EQ(answers.asked[0].style, MessageRoutine::YesNo | MessageRoutine::Question);
    EXPECT_EQ(answers.asked[0].title, QStringLiteral("T"));
}

struct DialogCase {
    int style;
    // Must be among the buttons of the style; QMessageBox::button returns null for one it doesn't
    // have.
    QMessageBox::StandardButton press;
    int answer;
};

class MessageRoutineDialog : public ::testing::TestWithParam<DialogCase> {};

// Without an answerer the real dialog appears with the style's buttons and
// its answer code is the pressed button's.
TEST_P(MessageRoutineDialog, ButtonsMapToAnswers)
{
    const DialogCase c = GetParam();
    QStringList seen;
    // Set up before show, which blocks until the box is answered. The texts are gathered before
    // the click, since that closes the box.
    ldxtest::WhenModal<QMessageBox> dialog([&](QMessageBox* box) {
        for (auto* b : box->buttons())
            seen << b->text();
        box->button(c.press)->click();
    });
    EXPECT_EQ(MessageRoutine::show({QStringLiteral("Question"), c.style, QStringLiteral("Title")}), c.answer);
    EXPECT_TRUE(dialog.seen());
    EXPECT_FALSE(seen.isEmpty());
}

// Several rows press a button other than the first, and Yes is pressed where the second is the
// default, so the answer has to come from the click.
INSTANTIATE_TEST_SUITE_P(Table, MessageRoutineDialog, ::testing::Values(
    DialogCase{MessageRoutine::OKOnly, QMessageBox::Ok, MessageRoutine::OK},
    DialogCase{MessageRoutine::OKCancel, QMessageBox::Cancel, MessageRoutine::Cancel},
    DialogCase{MessageRoutine::YesNo | MessageRoutine::DefaultButton2, QMessageBox::Yes, MessageRoutine::Yes},
    DialogCase{MessageRoutine::YesNoCancel, QMessageBox::No, MessageRoutine::No},
    DialogCase{MessageRoutine::AbortRetryIgnore, QMessageBox::Ignore, MessageRoutine::Ignore},
    DialogCase{MessageRoutine::RetryCancel, QMessageBox::Retry, MessageRoutine::Retry}));

} // namespace
