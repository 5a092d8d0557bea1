/*
 * Checks the MAPI way of sending, where a mail is written as a tagged text file and an external
 * program is started on it. The table test pins the bytes of that file for given EmailRequest
 * values. The EmailMapi tests then drive clsEmail through a whole send, once with a recording
 * program and once with a program that cannot be started. The whole send is compared with the
 * output of DescriptionFile itself, so the format rests on the table alone.
 */
#include "EmailTestFixture.h"
#include "services/mail/clsEmailMapi.h"

namespace {

using namespace emailtest;

// The texts are UTF-8 and are decoded before use, while expected holds the raw bytes of the file.
// The table fills the members by position, so their order matters.
struct DescriptionCase {
    const char* label;
    const char* to;
    const char* subject;
    const char* message;
    const char* staged;
    bool autoSend;
    QByteArray expected;
};

class DescriptionFile : public ::testing::TestWithParam<DescriptionCase> {};

TEST_P(DescriptionFile, LinesInOrder)
{
    const DescriptionCase c = GetParam();
    EmailRequest mail;
    mail.ToAddr = QString::fromUtf8(c.to);
    mail.Subject = QString::fromUtf8(c.subject);
    mail.MsgText = QString::fromUtf8(c.message);
    mail.StagedPath = QString::fromUtf8(c.staged);
    // Set for every row, also for those without a staged path: "nothing at all" expects no bytes,
    // so a name alone writes no Attachment line.
    mail.AttachName = QStringLiteral("Invoice 7.pdf");
    mail.AutoSend = c.autoSend;
    EXPECT_EQ(clsEmailMapi::DescriptionFile(mail), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, DescriptionFile, ::testing::Values(
    DescriptionCase{"everything", "first@x.test;second@x.test", "Invoice", "Line 1\r\nLine 2\r\nLine 3",
                    "/tmp/ff1/Invoice 7.pdf", true,
                    "<AddrTo>first@x.test\r\n<AddrTo>second@x.test\r\n<Subject>Invoice\r\n<Message>Line 1\r\n"
                    "<Message>Line 2\r\n<Message>Line 3\r\n<Attachment>/tmp/ff1/Invoice 7.pdf<Name>Invoice 7.pdf\r\n"
                    "<AutoSend>True\r\n"},
    DescriptionCase{"nothing at all", "", "", "", "", false, ""},
    DescriptionCase{"empty parts and lines keep their tag", "a@x.test;;b@x.test", "S", "one\r\n\r\nthree", "", false,
                    "<AddrTo>a@x.test\r\n<AddrTo>\r\n<AddrTo>b@x.test\r\n<Subject>S\r\n<Message>one\r\n<Message>\r\n"
                    "<Message>three\r\n"},
    DescriptionCase{"ANSI code page", "", "Grüße €5", "", "", false, "<Subject>Gr\xfc\xdf" "e \x80" "5\r\n"}),
    mailtest::CaseName());

class EmailMapi : public EmailTest {};

// The program gets the description file as its one argument (the path has a
// blank); the staged copy stays until the program has ended, although the
// service stopped waiting long before.
TEST_F(EmailMapi, ProgramStartedWithTheFileAndStagedCopyKeptUntilItEnds)
{
    settings->descriptionProgram = recorder(true);
    clsEmail email(settings);
    email.Email_SetSendMethod(ESM_MAPI);
    // The program cannot end before letGo() further down, so a service that waited for its end
    // would block here. After 100 ms it gives up waiting and still reports success.
    email.mapi().waitMilliseconds = 100;

    EXPECT_TRUE(email.Email(QStringLiteral("Invoice"), QStringLiteral("Hello\r\nBye"), QStringLiteral("Invoice 7.pdf"),
                            attachPath, {}, QStringLiteral("a@x.test;b@x.test"), true));
    EXPECT_TRUE(answers.asked.empty()) << prompts().join(QLatin1Char('|')).toStdString();

    const QString file = email.mapi().lastDescriptionFile();
    EXPECT_TRUE(file.startsWith(tmp + QStringLiteral("/ff")));
    // Fatal on failure, as all that follows reads the recorded copy.
    ASSERT_TRUE(waitForCopy());
    const QByteArray content = readAll(recordedFile());
    // 12 is the length of "<Attachment>", so the path runs from there up to "<Name>". The staged
    // path is chosen during the send and can only be learned from the file; put into the expected
    // request, it lets the whole content be compared.
    const int at = int(content.indexOf("<Attachment>")) + 12;
    const QString staged = QString::fromLocal8Bit(content.mid(at, content.indexOf("<Name>") - at));
    EmailRequest expected;
    expected.ToAddr = QStringLiteral("a@x.test;b@x.test");
    expected.Subject = QStringLiteral("Invoice");
    expected.MsgText = QStringLiteral("Hello\r\nBye");
    expected.StagedPath = staged;
    expected.AttachName = QStringLiteral("Invoice 7.pdf");
    expected.AutoSend = true;
    EXPECT_EQ(content, clsEmailMapi::DescriptionFile(expected));
    EXPECT_TRUE(staged.endsWith(QStringLiteral("/Invoice 7.pdf")));

    // The service has returned; the program still runs and reads the copy.
    EXPECT_EQ(readAll(staged), attachBytes);
    EXPECT_EQ(readAll(attachPath), attachBytes);

    letGo();
    // A list of exactly one entry: the blank in the path has not split it into two arguments.
    EXPECT_EQ(waitForRecordedArgs(), QStringList{file});
    // The copy is removed some time after the program ends, so this polls for up to 60 seconds
    // with events being processed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(staged); }, 60000));
    expectOriginalKeptAndNothingStaged();
    EXPECT_TRUE(QFile::exists(file)); // the description file stays

    // Compares whole log lines, but not their order.
    const QString log = email.GetEmailLog();
    for (const QString& line : {QStringLiteral("Email_Batch_Start"), QStringLiteral("Email_Batch_Send"),
                                QStringLiteral("Use MAPI"), QStringLiteral("MAPI Description file opened:- ") + file,
                                QStringLiteral("MAPI Description file Closed"),
                                QStringLiteral("MAPI:- Start Zq MAPI Email from:-") + settings->descriptionProgram +
                                    QLatin1Char(' ') + file})
        EXPECT_TRUE(log.split(QStringLiteral("\r\n")).contains(line)) << line.toStdString();
}

TEST_F(EmailMapi, MissingProgramIsReportedAndNothingIsLost)
{
    clsEmail email(settings);
    email.Email_SetSendMethod(ESM_MAPI);
    EXPECT_FALSE(email.Email_Batch_Start());
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_TRUE(answers.asked[0].prompt.contains(settings->descriptionProgram));

    // A send after the failed start still runs the method.
    EXPECT_FALSE(email.Email_Batch_Send(QStringLiteral("S"), QStringLiteral("T"), QStringLiteral("a.pdf"), attachPath));
    ASSERT_EQ(answers.asked.size(), 2u);
    EXPECT_TRUE(answers.asked[1].prompt.startsWith(
        QStringLiteral("Error '-2147221504' occurred while creating a mail item.\r\n\r\n")));
    EXPECT_EQ(answers.asked[1].style, MessageRoutine::OKOnly | MessageRoutine::Exclamation);
    // The log equals the second prompt alone; nothing of the failed start is left in it.
    EXPECT_EQ(email.GetEmailLog(), answers.asked[1].prompt);
    EXPECT_TRUE(email.Email_Batch_Complete());
    expectOriginalKeptAndNothingStaged();
}

} // namespace
