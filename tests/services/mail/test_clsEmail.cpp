/*
 * Checks how clsEmail settles on a send method and what then becomes of a mail: a draft file
 * opened in the mail program, a message on a local SMTP server, or a refusal with a message box.
 * The sending tests fill the fixture's settings, build a clsEmail on them, set the method and call
 * Email. Results are read back from the parsed message file, the server, the recorded prompts and
 * the log. The staging tests add that the caller's attachment survives untouched and that no
 * staging folder stays behind.
 */
#include "EmailTestFixture.h"
#include "services/mail/clsEmailClient.h"

#include <QJsonArray>

namespace {

using namespace emailtest;

// One row of the table: `preset` goes to Email_SetSendMethod, while `registry` and
// `defaultProgram` become the texts the settings return. `method` is what SendMethod() must report
// afterwards, also when the start fails.
struct ChoiceCase {
    const char* label;
    int preset;
    const char* registry;
    const char* defaultProgram;
    bool clientThere;
    bool started;
    int method;
    QStringList messages; // beginnings of the prompts, in order
};

class EmailChoice : public EmailTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(EmailChoice, StartSettlesTheMethod)
{
    const ChoiceCase c = GetParam();
    settings->method = QString::fromLatin1(c.registry);
    settings->defaultProgram = QString::fromLatin1(c.defaultProgram);
    // Without this the fixture's path to a program that does not exist stays in place.
    if (c.clientThere)
        settings->clientProgram = QStringLiteral("/bin/true");
    clsEmail email(settings);
    email.Email_SetSendMethod(c.preset);
    EXPECT_EQ(email.Email_Batch_Start(), c.started);
    EXPECT_EQ(email.SendMethod(), c.method);
    // The sizes must agree before the loop, which indexes both lists with the same i.
    ASSERT_EQ(prompts().size(), c.messages.size()) << prompts().join(QLatin1Char('|')).toStdString();
    for (qsizetype i = 0; i < c.messages.size(); ++i)
        EXPECT_TRUE(prompts()[i].startsWith(c.messages[i])) << prompts()[i].toStdString();
    // Completing must succeed even for the rows whose start failed.
    EXPECT_TRUE(email.Email_Batch_Complete());

    // A settled method stays, whatever the setting says later.
    if (c.started) {
        // The text "4" selects ESM_SMTP in a fresh object, as its own row shows. Here it must
        // change nothing: the row "setting 2" has to stay at ESM_Outlook.
        settings->method = QStringLiteral("4");
        email.Email_Batch_Start();
        EXPECT_EQ(email.SendMethod(), c.method);
    }
}

// Only the beginnings of the prompts, compared with startsWith, so text that follows them is left
// open.
const QString NoMail = QStringLiteral("Failed to initialise either Lotus Notes or Microsoft Outlook.");
const QString OutlookFailed = QStringLiteral("Outlook failed, error -2147221504\r\nNo mail program was found");

// With ESM_Auto the setting text decides: "1" gives ESM_LotusNotes, "2" gives ESM_Outlook, and
// both "" and "x2" end at ESM_Outlook when the mail program is there. A default program "AFFIXA"
// gives ESM_MAPI even without one. The first row fails with two prompts in order and stays at
// ESM_Auto, whereas method 7 fails without a prompt.
INSTANTIATE_TEST_SUITE_P(Table, EmailChoice, ::testing::Values(
    ChoiceCase{"auto without any mail program", ESM_Auto, "", "", false, false, ESM_Auto, {OutlookFailed, NoMail}},
    ChoiceCase{"auto finds the mail program", ESM_Auto, "", "", true, true, ESM_Outlook, {}},
    ChoiceCase{"setting 2", ESM_Auto, "2", "", true, true, ESM_Outlook, {}},
    ChoiceCase{"setting not a number", ESM_Auto, "x2", "", true, true, ESM_Outlook, {}},
    ChoiceCase{"Affixa default program", ESM_Auto, "", "AFFIXA", false, true, ESM_MAPI, {}},
    ChoiceCase{"setting 1 (Notes rules)", ESM_Auto, "1", "", true, true, ESM_LotusNotes, {}},
    ChoiceCase{"Notes without mail program", ESM_LotusNotes, "", "", false, false, ESM_LotusNotes,
               {QStringLiteral("Error '-2147221504' occurred when attempting to use Lotus Notes to send e-mail.")}},
    ChoiceCase{"setting 4 without server", ESM_Auto, "4", "", true, false, ESM_SMTP,
               {QStringLiteral("Error '-2147221504' occurred when attempting to use SMTP to send e-mail.\r\n\r\n"
                               "Unable to connect to SMTP Server ''.")}},
    ChoiceCase{"unknown method 7", 7, "", "", true, false, 7, {}}),
    mailtest::CaseName());

// The default instance keeps its state between uses; own instances have theirs.
TEST(EmailInstances, DefaultInstanceIsMadeOnceAndKeepsItsState)
{
    // This stays set for the rest of the process, so another test that uses the default instance
    // must set its own method.
    clsEmail::Default().Email_SetSendMethod(ESM_SMTP);
    EXPECT_EQ(&clsEmail::Default(), &clsEmail::Default());
    EXPECT_EQ(clsEmail::Default().SendMethod(), ESM_SMTP);
    // Built after the default instance was changed, so ESM_Auto here shows that the method is not
    // shared.
    clsEmail own(std::make_shared<FakeEmailSettings>());
    EXPECT_EQ(own.SendMethod(), ESM_Auto);
    EXPECT_EQ(own.GetEmailLog(), QString());
}

class EmailClient : public EmailTest {};

// Outlook's rules without AutoSend: a draft message file with the
// attachment, opened in the mail program with the file as its argument.
TEST_F(EmailClient, DraftOpenedInTheMailProgram)
{
    settings->clientProgram = recorder(false);
    clsEmail email(settings);
    email.Email_SetSendMethod(ESM_Outlook);
    EXPECT_TRUE(email.Email(QStringLiteral("Invoice 7 <urgent>"), QStringLiteral("Dear customer,\r\n\r\nsee attached."),
                            QStringLiteral("Invoice 7.pdf"), attachPath, {},
                            QStringLiteral("a@x.test;Bea Boe <b@x.test>"), false, true));
    EXPECT_TRUE(answers.asked.empty()) << prompts().join(QLatin1Char('|')).toStdString();
    const QString eml = email.mailClient().lastMessageFile();
    // Waits until the recorder has finished. The one-element list also proves that the program got
    // the message file and no other argument.
    EXPECT_EQ(waitForRecordedArgs(), QStringList{eml});
    EXPECT_EQ(filesIn(QStringLiteral("Drafts")), QStringList{eml});
    expectOriginalKeptAndNothingStaged();

    const QJsonObject o = mailtest::parseOne(eml);
    EXPECT_TRUE(o[QStringLiteral("defects")].toArray().isEmpty());
    const QJsonObject h = o[QStringLiteral("headers")].toObject();
    // Mail programs that honour this header open the file for editing instead of showing it as
    // received mail.
    EXPECT_EQ(h[QStringLiteral("X-Unsent")].toString(), QStringLiteral("1"));
    // The semicolon list given to Email has to arrive as a header list separated by commas.
    EXPECT_EQ(h[QStringLiteral("To")].toString(), QStringLiteral("a@x.test, Bea Boe <b@x.test>"));
    EXPECT_EQ(h[QStringLiteral("Subject")].toString(), QStringLiteral("Invoice 7 <urgent>"));
    const QJsonArray parts = o[QStringLiteral("parts")].toArray();
    // With an attachment the list has three entries, the text at 1 and the file at 2; a mail
    // without one has a single entry, the text at 0.
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(parts[1].toObject()[QStringLiteral("text")].toString(),
              QStringLiteral("Dear customer,\r\n\r\nsee attached."));
    EXPECT_EQ(parts[2].toObject()[QStringLiteral("filename")].toString(), QStringLiteral("Invoice 7.pdf"));
    EXPECT_EQ(QByteArray::fromBase64(parts[2].toObject()[QStringLiteral("data")].toString().toLatin1()), attachBytes);

    const QStringList log = email.GetEmailLog().split(QStringLiteral("\r\n"));
    // Each entry must match a whole log line, but their order is not checked.
    for (const char* line : {"Email_Batch_Start", "Begin Outlook Email", "Email_Batch_Send", "Mail item created",
                             "Subject 'Invoice 7 <urgent>' created", "Include the signature", "Attach file",
                             "Set To Address", "Save", "Display"})
        EXPECT_TRUE(log.contains(QLatin1String(line))) << line;
}

// AutoSend with a recipient goes by SMTP; a failed send opens the draft.
TEST_F(EmailClient, AutoSendGoesBySmtpElseTheDraftOpens)
{
    mailtest::SmtpTestServer server({});
    settings->clientProgram = recorder(false);
    settings->smtp.security = SmtpSettings::Security::None;
    // The port is known only once the server object exists, so it is copied from there.
    settings->smtp.port = server.port();
    clsEmail email(settings);
    email.Email_SetSendMethod(ESM_Outlook);
    email.Email_SetSmtpConfig(QStringLiteral("127.0.0.1"), QStringLiteral("orders@x.test"));
    // The last argument is AutoSend, which the draft test passes as false.
    EXPECT_TRUE(email.Email(QStringLiteral("S"), QStringLiteral("T"), QStringLiteral("a.pdf"), attachPath, {},
                            QStringLiteral("a@x.test;b@x.test"), true));
    // Two recipients still make one message, with both addresses in its envelope. The assertion
    // also guards the access to envelope 0.
    ASSERT_EQ(server.messages().size(), 1);
    EXPECT_EQ(server.envelope(0)[QStringLiteral("to")].toArray().size(), 2);
    EXPECT_TRUE(filesIn(QStringLiteral("Drafts")).isEmpty());
    EXPECT_FALSE(email.GetEmailLog().contains(QStringLiteral("Display")));
    // The recorder creates this file when it runs, so its absence shows that no draft was opened.
    EXPECT_FALSE(QFile::exists(recordedArgs()));
    expectOriginalKeptAndNothingStaged();

    // The same mail object is used again, now with no server to reach. Email still returns true,
    // because opening the draft counts as success.
    server.stop();
    EXPECT_TRUE(email.Email(QStringLiteral("S"), QStringLiteral("T"), QStringLiteral("a.pdf"), attachPath, {},
                            QStringLiteral("a@x.test"), true));
    // The line breaks in the text tie the two entries together: "Display" must come directly after
    // the error line.
    EXPECT_TRUE(email.GetEmailLog().contains(QStringLiteral("\r\nError sending so display draft\r\nDisplay")));
    EXPECT_EQ(waitForRecordedArgs(), QStringList{email.mailClient().lastMessageFile()});
    EXPECT_TRUE(answers.asked.empty());
    expectOriginalKeptAndNothingStaged();
}

// Lotus Notes' rules: saved (opened for the user), then the success text.
TEST_F(EmailClient, NotesRulesShowTheSuccessMessage)
{
    settings->clientProgram = recorder(false);
    clsEmail email(settings);
    email.Email_SetSendMethod(ESM_LotusNotes);
    EXPECT_TRUE(email.Email(QStringLiteral("S"), QString(), QString(), QString(),
                            QStringLiteral("The e-mail is in your drafts."), QStringLiteral("a@x.test")));
    // The fifth argument of Email is the success text, and it must be the only prompt.
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_EQ(answers.asked[0].prompt, QStringLiteral("The e-mail is in your drafts."));
    EXPECT_EQ(answers.asked[0].style, MessageRoutine::OKOnly | MessageRoutine::Information);
    // The mail program is still started, with the message file as its single argument.
    EXPECT_EQ(waitForRecordedArgs().size(), 1);
    // An empty message text becomes one blank.
    const QJsonArray parts = mailtest::parseOne(email.mailClient().lastMessageFile())[QStringLiteral("parts")].toArray();
    ASSERT_EQ(parts.size(), 1);
    // The parsed text includes the closing line break here, unlike the text that stands before an
    // attachment.
    EXPECT_EQ(parts[0].toObject()[QStringLiteral("text")].toString(), QStringLiteral(" \r\n"));
}

class EmailStaging : public EmailTest {};

TEST_F(EmailStaging, NamesCannotLeaveTheFolderAndMissingFilesAreReported)
{
    // This program ends at once and records nothing, so these tests look only at the message file.
    settings->clientProgram = QStringLiteral("/bin/true");
    clsEmail email(settings);
    email.Email_SetSendMethod(ESM_Outlook);

    // A name with folder parts is staged by its last part only.
    EXPECT_TRUE(email.Email(QStringLiteral("S"), QStringLiteral("T"), QStringLiteral("../../escaped.pdf"), attachPath));
    // From a staging folder directly under tmp, "../" leads to tmp and "../../" to dir. These two
    // checks cover both places where the name could have landed.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("escaped.pdf"))));
    EXPECT_FALSE(QFile::exists(tmp + QStringLiteral("/escaped.pdf")));
    QJsonArray parts = mailtest::parseOne(email.mailClient().lastMessageFile())[QStringLiteral("parts")].toArray();
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(parts[2].toObject()[QStringLiteral("filename")].toString(), QStringLiteral("escaped.pdf"));
    expectOriginalKeptAndNothingStaged();

    // A path without a name attaches nothing.
    EXPECT_TRUE(email.Email(QStringLiteral("S"), QStringLiteral("T"), QString(), attachPath));
    // One part means text only: the path is ignored and the mail still goes out.
    parts = mailtest::parseOne(email.mailClient().lastMessageFile())[QStringLiteral("parts")].toArray();
    EXPECT_EQ(parts.size(), 1);

    // A file that is not there: no mail without its attachment.
    const QString before = email.mailClient().lastMessageFile();
    EXPECT_FALSE(email.Email(QStringLiteral("S"), QStringLiteral("T"), QStringLiteral("x.pdf"),
                             dir.filePath(QStringLiteral("gone.pdf"))));
    // Exactly one prompt in total, so the two earlier mails asked nothing.
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_TRUE(answers.asked[0].prompt.contains(QStringLiteral("could not be copied")));
    // An unchanged path shows that the refused mail did not become the last message file.
    EXPECT_EQ(email.mailClient().lastMessageFile(), before);
    expectOriginalKeptAndNothingStaged();
}

TEST_F(EmailStaging, AttachmentsOfAnySizeArriveWhole)
{
    settings->clientProgram = QStringLiteral("/bin/true");
    clsEmail email(settings);
    email.Email_SetSendMethod(ESM_Outlook);
    // Covers an empty file, one byte, exactly 64 KiB, and two such blocks plus 17 bytes, which is
    // 131089.
    for (int size : {0, 1, 65536, 2 * 65536 + 17}) {
        SCOPED_TRACE(size);
        QByteArray bytes(size, Qt::Uninitialized);
        // Adding i / 256 makes neighbouring runs of 256 bytes differ: i = 0 gives 0, while i = 256
        // gives 7937, stored as 1. The pattern repeats after 65536 bytes, where a lost or doubled
        // block still shows in the length.
        for (int i = 0; i < size; ++i)
            bytes[i] = char(i * 31 + i / 256);
        writeAll(attachPath, bytes);
        // The check at the end of the loop compares the file with attachBytes, so it has to follow
        // the new content.
        attachBytes = bytes;
        // Stops on failure, since the last message file would otherwise be the one from the size
        // before.
        ASSERT_TRUE(email.Email(QStringLiteral("S"), QStringLiteral("T"), QStringLiteral("big.pdf"), attachPath));
        const QJsonArray parts = mailtest::parseOne(email.mailClient().lastMessageFile())[QStringLiteral("parts")].toArray();
        ASSERT_EQ(parts.size(), 3);
        EXPECT_EQ(QByteArray::fromBase64(parts[2].toObject()[QStringLiteral("data")].toString().toLatin1()), bytes);
        expectOriginalKeptAndNothingStaged();
    }
}

} // namespace
