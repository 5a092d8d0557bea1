/*
 * Protect turns PDF bytes into an encrypted and, on request, signed copy in memory. Signing takes
 * two passes: addSignatureField puts placeholders of fixed size into the document, qpdf encrypts
 * and writes it, and fillSignature overwrites the placeholders in the finished bytes. The order is
 * forced, because the signature covers the file as written. The second pass must not move a byte,
 * or the cross-reference table and the byte range would no longer match.
 */
#include "platform/pdf/PdfProtection.h"

#include "platform/pdf/CmsSigner.h"
#include "platform/pdf/SecretBytes.h"

// Must stand before the first qpdf header: it makes qpdf's API use std::shared_ptr instead of its
// own PointerHolder.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

#include <openssl/rand.h>

#include <QDateTime>
#include <QTimeZone>

#include <memory>

namespace pdf {

namespace {

// Room for the signature: a certificate chain of a few certificates.
constexpr int ContentsBytes = 16384;
// The byte range placeholder; the numbers written later are padded to its width.
const std::string ByteRangePlaceholder = "[0 9999999999 9999999999 9999999999]";

// The 24 random bytes become 48 hex digits, so the password holds no zero byte and survives being
// passed to qpdf as a C string.
QByteArray randomOwnerPassword()
{
    unsigned char bytes[24];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        throw PdfError(PdfError::Write, "No random owner password could be made");
    QByteArray hex = QByteArray(reinterpret_cast<const char*>(bytes), sizeof bytes).toHex();
    OPENSSL_cleanse(bytes, sizeof bytes);
    return hex;
}

// Builds a PDF date with the UTC offset. The sign is chosen apart and the parts use absolute
// values, since dividing a negative offset would put a minus into both: -19800 seconds give -330
// minutes and the ending -05'30'.
QString pdfDate(const QDateTime& t)
{
    const int offset = t.offsetFromUtc() / 60;
    const QChar sign = offset < 0 ? u'-' : u'+';
    return QStringLiteral("D:") + t.toString(QStringLiteral("yyyyMMddHHmmss")) + sign
           + QStringLiteral("%1'%2'").arg(qAbs(offset) / 60, 2, 10, QChar(u'0')).arg(qAbs(offset) % 60, 2, 10, QChar(u'0'));
}

// The signature dictionary, its field on the first page and the form.
QPDFObjectHandle addSignatureField(QPDF& q, const Signature& signature, const QString& signerName)
{
    QPDFObjectHandle sig = q.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /Type /Sig /Filter /Adobe.PPKLite /SubFilter /adbe.pkcs7.detached /ByteRange " + ByteRangePlaceholder
        + " >>"));
    // qpdf writes the /Contents of a signature dictionary as a hex string and leaves it
    // unencrypted, so 16384 zero bytes reserve 32768 digits that can be overwritten later.
    sig.replaceKey("/Contents", QPDFObjectHandle::newString(std::string(ContentsBytes, '\0')));
    sig.replaceKey("/M", QPDFObjectHandle::newString(pdfDate(QDateTime::currentDateTime()).toStdString()));
    if (!signature.reason.isEmpty())
        sig.replaceKey("/Reason", QPDFObjectHandle::newUnicodeString(signature.reason.toStdString()));
    if (!signerName.isEmpty())
        sig.replaceKey("/Name", QPDFObjectHandle::newUnicodeString(signerName.toStdString()));

    std::vector<QPDFObjectHandle> pages = q.getAllPages();
    if (pages.empty())
        throw PdfError(PdfError::NotPdf, "The document has no page");
    QPDFObjectHandle page = pages.front();
    QPDFObjectHandle field = q.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /Type /Annot /Subtype /Widget /FT /Sig /Rect [0 0 0 0] /F 132 /T (Signature1) >>"));
    field.replaceKey("/V", sig);
    field.replaceKey("/P", page);
    QPDFObjectHandle annots = page.getKey("/Annots");
    if (!annots.isArray()) {
        annots = QPDFObjectHandle::newArray();
        // The handle still refers to the same array after it is stored in the page, so the append
        // below reaches the document.
        page.replaceKey("/Annots", annots);
    }
    annots.appendItem(field);

    QPDFObjectHandle root = q.getRoot();
    QPDFObjectHandle form = root.getKey("/AcroForm");
    if (!form.isDictionary()) {
        form = q.makeIndirectObject(QPDFObjectHandle::newDictionary());
        root.replaceKey("/AcroForm", form);
    }
    QPDFObjectHandle fields = form.getKey("/Fields");
    if (!fields.isArray()) {
        fields = QPDFObjectHandle::newArray();
        form.replaceKey("/Fields", fields);
    }
    fields.appendItem(field);
    form.replaceKey("/SigFlags", QPDFObjectHandle::newInteger(3));
    return sig;
}

// Fills the byte range and the signature into the written file.
void fillSignature(QByteArray& file, qsizetype objectOffset, const CmsSigner& signer)
{
    const qsizetype end = file.indexOf("endobj", objectOffset);
    const qsizetype range = file.indexOf("/ByteRange", objectOffset);
    const qsizetype contents = file.indexOf("/Contents", objectOffset);
    if (end < 0 || range < 0 || contents < 0 || range > end || contents > end)
        throw PdfError(PdfError::Write, "The signature dictionary was not found in the written file");
    const qsizetype rangeOpen = file.indexOf('[', range);
    const qsizetype rangeClose = file.indexOf(']', rangeOpen);
    const qsizetype hexOpen = file.indexOf('<', contents);
    const qsizetype hexClose = file.indexOf('>', hexOpen);
    if (rangeOpen < 0 || rangeClose < 0 || hexOpen < 0 || hexClose < 0 || hexClose - hexOpen - 1 != 2 * ContentsBytes)
        throw PdfError(PdfError::Write, "The signature placeholders were not written as expected");

    // With hexOpen at 1000 the closing bracket is at 33769 and afterContents is 33770; a file of
    // 50000 bytes then gives [0 1000 33770 16230], which leaves out the hex string with its angle
    // brackets.
    const qsizetype afterContents = hexClose + 1;
    QByteArray numbers = QStringLiteral("[0 %1 %2 %3]")
                             .arg(hexOpen)
                             .arg(afterContents)
                             .arg(file.size() - afterContents)
                             .toLatin1();
    // The width is measured in the file, so qpdf's own spacing inside the array does not matter.
    // Padding with blanks keeps later offsets valid.
    const qsizetype width = rangeClose - rangeOpen + 1;
    if (numbers.size() > width)
        throw PdfError(PdfError::Write, "The byte range does not fit its placeholder");
    numbers.append(QByteArray(width - numbers.size(), ' '));
    file.replace(rangeOpen, width, numbers);

    // The byte range is itself part of the signed bytes, so it has to be final before this point.
    const QByteArray signedBytes = file.left(hexOpen) + file.mid(afterContents);
    const QByteArray der = signer.Sign(signedBytes).toHex();
    // der holds hex digits here, hence twice ContentsBytes. A shorter signature leaves the rest of
    // the placeholder's zeros behind it.
    if (der.size() > 2 * ContentsBytes)
        throw PdfError(PdfError::Write, "The signature is larger than the room kept for it");
    file.replace(hexOpen + 1, der.size(), der);
}

} // namespace

QByteArray Protect(const QByteArray& pdf, const ProtectOptions& options)
{
    // The certificate first: a wrong password leaves nothing half done.
    std::unique_ptr<CmsSigner> signer;
    if (options.signature) {
        try {
            signer = std::make_unique<CmsSigner>(options.signature->pkcs12, options.signature->password);
        } catch (const SignerError& e) {
            throw PdfError(e.failure() == CmsSigner::Failure::WrongPassword ? PdfError::CertificatePassword
                                                                             : PdfError::Certificate,
                           e.what());
        }
    }

    QPDF q;
    q.setSuppressWarnings(true);
    try {
        // qpdf reads from this memory without copying it; pdf outlives q, as it must. No password
        // is given, so a document that needs one to open also ends as NotPdf.
        q.processMemoryFile("document", pdf.constData(), size_t(pdf.size()));
    } catch (const std::exception&) {
        throw PdfError(PdfError::NotPdf, "The file is not a PDF document that can be opened");
    }

    // SecretBytes holds a detached copy and wipes it on the way out, also when an exception leaves
    // the function.
    SecretBytes owner(options.ownerPassword.isEmpty() ? randomOwnerPassword() : options.ownerPassword);
    QByteArray result;
    try {
        QPDFObjectHandle trailer = q.getTrailer();
        QPDFObjectHandle info = trailer.getKey("/Info");
        if (!info.isDictionary()) {
            info = q.makeIndirectObject(QPDFObjectHandle::newDictionary());
            trailer.replaceKey("/Info", info);
        }
        if (!options.title.isEmpty())
            info.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(options.title.toStdString()));
        if (!options.author.isEmpty())
            info.replaceKey("/Author", QPDFObjectHandle::newUnicodeString(options.author.toStdString()));

        QPDFObjectHandle sig;
        if (signer)
            sig = addSignatureField(q, *options.signature, signer->SignerName());

        QPDFWriter w(q);
        w.setOutputMemory();
        // fillSignature searches plain text, so the signature dictionary must not end up in a
        // compressed object stream.
        w.setObjectStreamMode(qpdf_o_disable);
        const bool copy = options.profile == Profile::Signed;
        w.setR6EncryptionParameters("", owner.bytes().constData(), /*accessibility*/ true, /*extract*/ copy,
                                    /*assemble*/ false, /*annotate and form*/ false, /*form filling*/ false,
                                    /*modify other*/ false, qpdf_r3p_full, /*encrypt metadata*/ true);
        w.write();
        std::shared_ptr<Buffer> buffer(w.getBufferSharedPointer());
        result = QByteArray(reinterpret_cast<const char*>(buffer->getBuffer()), qsizetype(buffer->getSize()));
        if (signer) {
            // The writer numbers objects anew, so the number from q has to be translated before
            // the lookup. Type 1 is an entry with a byte offset in the file, which is what
            // fillSignature needs.
            const QPDFObjGen written = w.getRenumberedObjGen(sig.getObjGen());
            const auto xref = w.getWrittenXRefTable();
            const auto entry = xref.find(written);
            if (entry == xref.end() || entry->second.getType() != 1)
                throw PdfError(PdfError::Write, "The signature object is missing from the written file");
            fillSignature(result, qsizetype(entry->second.getOffset()), *signer);
        }
    } catch (const PdfError&) {
        // Passed on first: PdfError is a std::exception too, and the last handler would replace
        // its kind with Write.
        throw;
    } catch (const SignerError& e) {
        throw PdfError(PdfError::Write, e.what());
    } catch (const std::exception& e) {
        throw PdfError(PdfError::Write, std::string("The PDF could not be written: ") + e.what());
    }
    return result;
}

} // namespace pdf
