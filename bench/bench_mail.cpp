// Writing a message file: a 10 MB attachment (base64) and a long text body
// (quoted-printable), against a plain copy of the same bytes.
#include "BenchMain.h"

#include "platform/mail/MimeWriter.h"

#include <benchmark/benchmark.h>

#include <QFile>

#include <string>

namespace {

constexpr int AttachmentBytes = 10 * 1024 * 1024;

QString attachment()
{
    // The static initializer runs once per process: the first call writes the file, later calls
    // only return its path.
    static const QString path = [] {
        const QString p = QString::fromStdString(ldxbench::scratchFolder()) + QStringLiteral("/attachment.pdf");
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        QByteArray b(AttachmentBytes, Qt::Uninitialized);
        // The unsigned product wraps at 32 bits and its top byte is kept, giving scattered bytes
        // that are the same in every run: i = 0, 1, 2 give 0, 158, 60. The loop sets each byte of
        // the uninitialized buffer.
        for (int i = 0; i < b.size(); ++i)
            b[i] = char((i * 2654435761u) >> 24);
        f.write(b);
        return p;
    }();
    return path;
}

void BM_MimeWriteAttachment(benchmark::State& state)
{
    MailMessage m;
    m.fromAddress = QStringLiteral("orders@example.test");
    m.to = {QStringLiteral("customer@example.test")};
    m.subject = QStringLiteral("Invoice 000123");
    m.textBody = QStringLiteral("Dear customer,\r\nplease find attached.");
    // Calling attachment() here, ahead of the loop, keeps the writing of the source file out of
    // the timing.
    m.attachments = {{attachment(), QStringLiteral("Invoice 000123.pdf")}};
    for (auto _ : state)
        benchmark::DoNotOptimize(MimeWriter::write(m));
    // Throughput counts the raw attachment bytes, not the roughly one third larger base64 text.
    state.SetBytesProcessed(int64_t(state.iterations()) * AttachmentBytes);
}
BENCHMARK(BM_MimeWriteAttachment)->Unit(benchmark::kMillisecond);

void BM_ReadAttachment(benchmark::State& state)
{
    for (auto _ : state) {
        QFile f(attachment());
        f.open(QIODevice::ReadOnly);
        // The baseline reads and encodes the file in one piece, without message headers or line
        // breaks.
        benchmark::DoNotOptimize(f.readAll().toBase64());
    }
}
BENCHMARK(BM_ReadAttachment)->Unit(benchmark::kMillisecond);

void BM_MimeWriteLongText(benchmark::State& state)
{
    MailMessage m;
    m.to = {QStringLiteral("customer@example.test")};
    QString text;
    // Each line holds what quoted-printable has to escape: non-ASCII letters, an equals sign and
    // spaces before the line end.
    for (int i = 0; i < 20000; ++i)
        text += QStringLiteral("Line %1: Grüße, €%2 = price incl. VAT  \r\n").arg(i).arg(i * 3);
    m.textBody = text;
    for (auto _ : state)
        benchmark::DoNotOptimize(MimeWriter::write(m));
    // The size is taken in UTF-8, where ü and ß need two bytes and € three; text.size() would
    // count each as one.
    state.SetBytesProcessed(int64_t(state.iterations()) * text.toUtf8().size());
}
BENCHMARK(BM_MimeWriteLongText)->Unit(benchmark::kMillisecond);

LDX_HEADLINE("mail.write_10mb_attachment", "ms", [](const ldxbench::Results& r) {
    return r.seconds("BM_MimeWriteAttachment") * 1000.0;
});
LDX_HEADLINE("mail.write_vs_read_base64", "ratio", [](const ldxbench::Results& r) {
    return r.seconds("BM_MimeWriteAttachment") / r.seconds("BM_ReadAttachment");
});
LDX_HEADLINE("mail.text_qp_1mb", "ms", [](const ldxbench::Results& r) {
    return r.seconds("BM_MimeWriteLongText") * 1000.0;
});

} // namespace
