/*
 * Lists print queues, reads their trays and default paper, and submits PDF files, asking the CUPS
 * server when called rather than caching its answers. The state kept is the current printer's
 * name, shared by SetCurrentPrinter and the CurrentPrinter overloads. For trays and media a
 * queue's PPD is tried first, with IPP attributes as the fallback. A device name may carry an
 * instance, as in office/draft; functions that talk to one queue cut it back to office. A tray's
 * Id is a position, so PrintPdf reads the lists again to find the choice to send.
 */
#include "platform/printing/Printers.h"

#include "platform/base/LdxError.h"

#include <QByteArray>

#include <cups/cups.h>
#include <cups/ppd.h>

#include <unistd.h>

// The PPD calls are deprecated, yet they alone give a driver's InputSlot choices with their texts.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace Printers {

namespace {

constexpr int32_t kError = LdxError::GeneralError;

// A function-local static is built at first use, so initialisation order does not matter. The name
// lasts as long as the process; empty means that none was set.
QString& currentPrinter()
{
    static QString name;
    return name;
}

QString option(const cups_dest_t& dest, const char* name)
{
    return QString::fromUtf8(cupsGetOption(name, dest.num_options, dest.options));
}

bool isLocal(const cups_dest_t& dest)
{
    if (dest.instance)
        return false;
    // printer-type is a decimal number used as a bit mask. When it is not set, option gives an
    // empty string and toInt 0, so the queue counts as local.
    const int type = option(dest, "printer-type").toInt();
    return (type & CUPS_PRINTER_DISCOVERED) == 0;
}

// Owns the destination array of one cupsGetDests2 call.
struct Dests {
    cups_dest_t* dests = nullptr;
    int count = 0;
    Dests() { count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests); }
    ~Dests() { cupsFreeDests(count, dests); }
    Dests(const Dests&) = delete;
    Dests& operator=(const Dests&) = delete;
};

QList<Tray> ppdTrays(const QByteArray& queue)
{
    QList<Tray> trays;
    const char* file = cupsGetPPD2(CUPS_HTTP_DEFAULT, queue.constData());
    if (!file)
        return trays;
    // The name lives in a buffer that CUPS reuses, so it is copied before further calls. The file
    // is a temporary download that the caller must delete, also when it cannot be opened as a PPD.
    const QByteArray path(file);
    ppd_file_t* ppd = ppdOpenFile(path.constData());
    if (ppd) {
        if (ppd_option_t* slot = ppdFindOption(ppd, "InputSlot")) {
            for (int i = 0; i < slot->num_choices; ++i)
                trays.append({i + 1, QString::fromUtf8(slot->choices[i].text).trimmed(),
                              QString::fromUtf8(slot->choices[i].choice)});
        }
        ppdClose(ppd);
    }
    unlink(path.constData());
    return trays;
}

// IPP gives keywords without display texts, so the same value serves as Name and Choice. Ids
// follow the order of the reply from 1, as in ppdTrays.
QList<Tray> ippTrays(const QByteArray& queue)
{
    QList<Tray> trays;
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.constData(), nullptr);
    if (!dest)
        return trays;
    if (cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
        if (ipp_attribute_t* a = cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest, info, "media-source")) {
            for (int i = 0; i < ippGetCount(a); ++i) {
                const QString value = QString::fromUtf8(ippGetString(a, i, nullptr));
                trays.append({i + 1, value, value});
            }
        }
        cupsFreeDestInfo(info);
    }
    cupsFreeDests(1, dest);
    return trays;
}

} // namespace

QList<Printer> List()
{
    QList<Printer> list;
    Dests d;
    for (int i = 0; i < d.count; ++i) {
        const cups_dest_t& dest = d.dests[i];
        QString name = QString::fromUtf8(dest.name);
        if (dest.instance)
            name += QLatin1Char('/') + QString::fromUtf8(dest.instance);
        // Instances are not marked as default even when CUPS flags them, in step with
        // DefaultPrinter.
        list.append({name, option(dest, "printer-make-and-model"), option(dest, "device-uri"),
                     option(dest, "printer-info"), isLocal(dest), dest.is_default && !dest.instance});
    }
    return list;
}

QString GetLocalPrinterNames() { return GetLocalPrinterNames(List()); }

QString GetLocalPrinterNames(const QList<Printer>& Printers)
{
    QString names;
    // Each name brings its leading bar and the return adds the last one: a and b give |a|b and
    // then |a|b|.
    for (const Printer& p : Printers) {
        if (p.Local)
            names += QLatin1Char('|') + p.DeviceName;
    }
    return names.isEmpty() ? QString() : names + QLatin1Char('|');
}

QString QueueProblem(const QString& DeviceName)
{
    const QByteArray queue = DeviceName.section(QLatin1Char('/'), 0, 0).toUtf8();
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s",
                     queue.constData());
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    static const char* const wanted[] = {"printer-state", "printer-state-message", "printer-is-accepting-jobs"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, wanted);
    // cupsDoRequest frees the request itself, so the response is what is left to delete.
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    // Status codes up to IPP_STATUS_OK_EVENTS_COMPLETE are the successful ones. ippDelete accepts
    // the null response of a failed connection.
    if (!response || cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE) {
        ippDelete(response);
        const QString reason = QString::fromUtf8(cupsLastErrorString());
        return reason.isEmpty() ? QStringLiteral("The print server did not answer.") : reason;
    }
    QString problem;
    ipp_attribute_t* accepting = ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
    ipp_attribute_t* state = ippFindAttribute(response, "printer-state", IPP_TAG_ENUM);
    // An attribute missing from the reply is not taken as a problem; it takes a clear refusal of
    // jobs or a stopped state.
    if ((accepting && !ippGetBoolean(accepting, 0)) || (state && ippGetInteger(state, 0) == IPP_PSTATE_STOPPED)) {
        if (ipp_attribute_t* message = ippFindAttribute(response, "printer-state-message", IPP_TAG_TEXT))
            problem = QString::fromUtf8(ippGetString(message, 0, nullptr)).trimmed();
        if (problem.isEmpty())
            problem = QStringLiteral("The printer is stopped or does not accept jobs.");
    }
    ippDelete(response);
    return problem;
}

QString DefaultPrinter()
{
    Dests d;
    for (int i = 0; i < d.count; ++i) {
        if (d.dests[i].is_default && !d.dests[i].instance)
            return QString::fromUtf8(d.dests[i].name);
    }
    return {};
}

QString CurrentPrinter()
{
    // Without a name set, this asks the server on each call; the overload with a list avoids that.
    // Setting an empty name brings the default back.
    return currentPrinter().isEmpty() ? DefaultPrinter() : currentPrinter();
}

QString CurrentPrinter(const QList<Printer>& Printers)
{
    if (!currentPrinter().isEmpty())
        return currentPrinter();
    for (const Printer& p : Printers)
        if (p.Default)
            return p.DeviceName;
    return {};
}

void SetCurrentPrinter(const QString& DeviceName) { currentPrinter() = DeviceName; }

QList<Tray> Trays(const QString& DeviceName)
{
    const QByteArray queue = DeviceName.section(QLatin1Char('/'), 0, 0).toUtf8();
    QList<Tray> trays = ppdTrays(queue);
    return trays.isEmpty() ? ippTrays(queue) : trays;
}

namespace {

// The PPD's default page size with its imageable area; false without a PPD.
bool ppdMedia(const QByteArray& queue, Media& media)
{
    const char* file = cupsGetPPD2(CUPS_HTTP_DEFAULT, queue.constData());
    if (!file)
        return false;
    const QByteArray path(file);
    bool found = false;
    if (ppd_file_t* ppd = ppdOpenFile(path.constData())) {
        // ppdPageSize with a null name returns the marked size, so the defaults have to be marked
        // first.
        ppdMarkDefaults(ppd);
        if (ppd_size_t* size = ppdPageSize(ppd, nullptr); size && size->width > 0 && size->length > 0) {
            // A point is 1/72 inch: a width of 595 gives 595 * 25.4 / 72, about 209.9 mm.
            const auto mm = [](double points) { return points * 25.4 / 72; };
            media.Name = QString::fromUtf8(size->name);
            media.Paper = QSizeF(mm(size->width), mm(size->length));
            // PPD edges are measured from the bottom left corner, Printable from the top left.
            // With length 842 and top 824 the upper margin is 18 points, or 6.35 mm.
            media.Printable = QRectF(mm(size->left), mm(size->length - size->top), mm(size->right - size->left),
                                     mm(size->top - size->bottom));
            found = true;
        }
        ppdClose(ppd);
    }
    unlink(path.constData());
    return found;
}

// The IPP default media of a queue without a PPD.
bool ippMedia(const QByteArray& queue, Media& media)
{
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.constData(), nullptr);
    if (!dest)
        return false;
    bool found = false;
    if (cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
        cups_size_t size{};
        if (cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, dest, info, 0, &size) && size.width > 0 && size.length > 0) {
            const auto mm = [](int hundredths) { return hundredths / 100.0; };
            media.Name = QString::fromUtf8(size.media);
            media.Paper = QSizeF(mm(size.width), mm(size.length));
            // Here left, right, top and bottom are margins, not edges as in the PPD, in hundredths
            // of a millimetre. Width 21000 with side margins of 423 gives 20154, or 201.54 mm.
            media.Printable = QRectF(mm(size.left), mm(size.top), mm(size.width - size.left - size.right),
                                     mm(size.length - size.top - size.bottom));
            found = true;
        }
        cupsFreeDestInfo(info);
    }
    cupsFreeDests(1, dest);
    return found;
}

} // namespace

Media DefaultMedia(const QString& DeviceName)
{
    Media media{QStringLiteral("A4"), QSizeF(210, 297), QRectF(0, 0, 210, 297)};
    const QByteArray queue = DeviceName.section(QLatin1Char('/'), 0, 0).toUtf8();
    // Both helpers leave media untouched when they fail, so A4 remains if neither finds a size.
    if (!ppdMedia(queue, media))
        ippMedia(queue, media);
    return media;
}

int PrintPdf(const QString& DeviceName, const QString& PdfPath, int Copies, bool Collate,
             const QString& Pages, int TrayId, const QString& Title)
{
    const QString source = QStringLiteral("Printers.PrintPdf");
    const QByteArray queue = DeviceName.section(QLatin1Char('/'), 0, 0).toUtf8();
    cups_option_t* options = nullptr;
    int n = 0;
    // cupsAddOption copies the strings, so the temporary byte arrays may go, and returns the new
    // count, which must be carried on to the later calls.
    n = cupsAddOption("copies", QByteArray::number(Copies < 1 ? 1 : Copies).constData(), n, &options);
    n = cupsAddOption("Collate", Collate ? "True" : "False", n, &options);
    n = cupsAddOption("multiple-document-handling",
                      Collate ? "separate-documents-collated-copies" : "separate-documents-uncollated-copies",
                      n, &options);
    if (!Pages.trimmed().isEmpty())
        n = cupsAddOption("page-ranges", Pages.trimmed().toUtf8().constData(), n, &options);
    if (TrayId > 0) {
        const QList<Tray> trays = ppdTrays(queue);
        // TrayId 2 picks trays[1]. An id past the PPD's list is tried against the IPP sources, and
        // one past both adds no option, which leaves the queue's default tray.
        if (TrayId <= trays.size()) {
            n = cupsAddOption("InputSlot", trays[TrayId - 1].Choice.toUtf8().constData(), n, &options);
        } else {
            const QList<Tray> sources = ippTrays(queue);
            if (TrayId <= sources.size())
                n = cupsAddOption("media-source", sources[TrayId - 1].Choice.toUtf8().constData(), n, &options);
        }
    }
    const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, queue.constData(), PdfPath.toLocal8Bit().constData(),
                                   Title.toUtf8().constData(), n, options);
    cupsFreeOptions(n, options);
    // cupsPrintFile2 returns 0 on failure. The options are already freed here, so the throw cannot
    // skip that.
    if (job <= 0) {
        throw LdxError(kError, source,
                       QStringLiteral("The printer %1 refused the job: %2")
                           .arg(DeviceName, QString::fromUtf8(cupsLastErrorString())));
    }
    return job;
}

} // namespace Printers
