/*
 * Binds a report template to data sources, formats and parameters and turns it into laid-out
 * pages, a PDF or painted output. The work runs in stages whose results are kept until something
 * changes: Pages() runs the layout, RenderPdfData() draws those pages through Qt, and
 * ExportToPdfData() adds the author on top. Changes to tables, parameters and subreports go
 * through invalidate(), which drops the kept results. A subreport is a document of its own that
 * points back to its parent, so the parent must outlive it.
 */
#include "platform/report/ReportDocument.h"

#include "platform/base/LdxError.h"

#include <QBuffer>
#include <QFile>
#include <QMutex>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

// Use qpdf's std::shared_ptr interface.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <algorithm>
#include <map>

namespace {

[[noreturn]] void fail(const char* member, const QString& text)
{
    throw LdxError(LdxError::GeneralError, QStringLiteral("ReportDocument.") + QLatin1String(member), text);
}

struct FunctionRegistry {
    QMutex mutex;
    std::map<QString, ReportDocument::UserFunction> functions;
};

FunctionRegistry& registry()
{
    static FunctionRegistry r;
    return r;
}

// Sets /Author in the document information of a PDF written by Qt.
QByteArray withAuthor(const QByteArray& pdf, const QString& author)
{
    QPDF q;
    // QPDF reads from this memory without copying it, so pdf must stay unchanged until the writer
    // is done.
    q.processMemoryFile("report", pdf.constData(), size_t(pdf.size()));
    QPDFObjectHandle trailer = q.getTrailer();
    QPDFObjectHandle info = trailer.getKey("/Info");
    if (!info.isDictionary()) {
        info = q.makeIndirectObject(QPDFObjectHandle::newDictionary());
        trailer.replaceKey("/Info", info);
    }
    info.replaceKey("/Author", QPDFObjectHandle::newUnicodeString(author.toStdString()));
    QPDFWriter w(q);
    w.setOutputMemory();
    w.write();
    std::shared_ptr<Buffer> buffer(w.getBufferSharedPointer());
    return QByteArray(reinterpret_cast<const char*>(buffer->getBuffer()), qsizetype(buffer->getSize()));
}

} // namespace

ReportDocument::ReportDocument(std::shared_ptr<const ReportTemplate> tmpl, const ReportDocument* parent)
    : m_template(std::move(tmpl))
    , m_parent(parent)
{
    Title = m_template->title;
    Author = m_template->author;
    // A copy of its own, so that format changes made through Sections() stay in this document and
    // leave the shared template alone.
    m_sections = m_template->sections;
    m_tables.resize(m_template->tables.size());
    for (size_t i = 0; i < m_tables.size(); ++i) {
        // Points into the template, which m_template keeps alive.
        m_tables[i].m_def = &m_template->tables[i];
        m_tables[i].m_owner = this;
    }
}

ReportDocument::~ReportDocument() = default;

std::unique_ptr<ReportDocument> ReportDocument::fromXml(const QByteArray& xml)
{
    return std::make_unique<ReportDocument>(ReportTemplate::fromXml(xml));
}

void ReportDocument::Table::SetDataSource(std::shared_ptr<const ReportDataSource> source)
{
    m_source = std::move(source);
    m_owner->invalidate();
}

ReportDocument::Table* ReportDocument::TableByName(const QString& name)
{
    return const_cast<Table*>(static_cast<const ReportDocument*>(this)->TableByName(name));
}

// All names are searched before any location, so a table that matches by name wins over an earlier
// one that matches only by location.
const ReportDocument::Table* ReportDocument::TableByName(const QString& name) const
{
    for (const Table& t : m_tables)
        if (t.Name().compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    for (const Table& t : m_tables)
        if (t.Location().compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

// Opens each subreport once: a second call returns the same document with the data sources and
// parameters already set on it.
ReportDocument* ReportDocument::OpenSubreport(const QString& name)
{
    if (const ReportDocument* existing = Subreport(name))
        return const_cast<ReportDocument*>(existing);
    for (const auto& sub : m_template->subreports) {
        if (sub->name.compare(name, Qt::CaseInsensitive) == 0) {
            m_subreports.push_back(std::make_unique<ReportDocument>(sub, this));
            invalidate();
            return m_subreports.back().get();
        }
    }
    fail("OpenSubreport", QStringLiteral("The report has no subreport '%1'.").arg(name));
}

const ReportDocument* ReportDocument::Subreport(const QString& name) const
{
    for (const auto& sub : m_subreports)
        if (sub->Name().compare(name, Qt::CaseInsensitive) == 0)
            return sub.get();
    return nullptr;
}

bool ReportDocument::HasParameter(const QString& name) const
{
    for (const auto& p : m_template->parameters)
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool ReportDocument::SetParameter(const QString& name, const QVariant& value)
{
    if (!HasParameter(name))
        return false;
    m_parameters.insert(name.toLower(), value);
    invalidate();
    return true;
}

// Looks here first, then climbs from parent to parent. A value set here is found even when it is
// null, and then hides the parent's value.
QVariant ReportDocument::ParameterValue(const QString& name) const
{
    auto it = m_parameters.constFind(name.toLower());
    if (it != m_parameters.constEnd())
        return *it;
    return m_parent ? m_parent->ParameterValue(name) : QVariant();
}

void ReportDocument::RegisterUserFunction(const QString& name, UserFunction function)
{
    QMutexLocker lock(&registry().mutex);
    registry().functions[name.toLower()] = std::move(function);
}

const ReportDocument::UserFunction* ReportDocument::FindUserFunction(const QString& name)
{
    QMutexLocker lock(&registry().mutex);
    auto it = registry().functions.find(name.toLower());
    // Map nodes do not move, so the pointer stays valid when other functions are added.
    return it == registry().functions.end() ? nullptr : &it->second;
}

void ReportDocument::invalidate()
{
    m_laidOut = false;
    m_pages.clear();
    m_rendered = {};
    // The parent's pages may show this subreport, so they are dropped as well, up to the topmost
    // report.
    if (m_parent)
        const_cast<ReportDocument*>(m_parent)->invalidate();
}

const std::vector<ReportPage>& ReportDocument::Pages()
{
    if (!m_laidOut) {
        m_pages = ReportLayout::layout(*this);
        m_laidOut = true;
    }
    return m_pages;
}

int ReportDocument::PageCount() { return int(Pages().size()); }

QSizeF ReportDocument::PageSizePoints() const
{
    QSizeF s = m_template->pageSize.size(QPageSize::Point);
    if (m_template->orientation == QPageLayout::Landscape)
        s.transpose();
    return s;
}

// Letterhead pictures are the same bytes in document after document: decoded
// pictures are kept process-wide by their bytes (a few at a time).
static QImage decodePicture(const QByteArray& bytes)
{
    struct Entry {
        QByteArray bytes;
        QImage image;
    };
    static QMutex mutex;
    static std::vector<Entry> recent;
    QMutexLocker lock(&mutex);
    for (size_t i = 0; i < recent.size(); ++i) {
        if (recent[i].bytes == bytes) {
            // Moves the hit to the front and shifts those before it back by one: with i = 2, A B C
            // D becomes C A B D. The list thus stays ordered by last use.
            std::rotate(recent.begin(), recent.begin() + long(i), recent.begin() + long(i) + 1);
            return recent.front().image;
        }
    }
    QImage image = QImage::fromData(bytes);
    recent.insert(recent.begin(), Entry{bytes, image});
    // The 17th picture pushes out the one unused for longest. Bytes that do not decode are kept
    // too, as a null image, and are not tried again while they stay in the list.
    if (recent.size() > 16)
        recent.pop_back();
    return image;
}

QImage ReportDocument::Picture(const ReportDataSource* source, int row, int field) const
{
    const QString key = QStringLiteral("%1/%2/%3").arg(quintptr(source)).arg(row).arg(field);
    auto it = m_pictures.constFind(key);
    if (it != m_pictures.constEnd())
        return *it;
    const QImage image = decodePicture(source->value(row, field).toByteArray());
    m_pictures.insert(key, image);
    return image;
}

QByteArray ReportDocument::ExportToPdfData(int firstPage, int lastPage)
{
    QByteArray pdf = RenderPdfData(firstPage, lastPage);
    // Builds a separate array; m_rendered keeps the PDF without the author, so a changed Author
    // needs no new rendering.
    if (!Author.isEmpty())
        pdf = withAuthor(pdf, Author);
    return pdf;
}

QByteArray ReportDocument::RenderPdfData(int firstPage, int lastPage)
{
    const auto& pages = Pages();
    const int count = int(pages.size());
    // With 5 pages, (2, 0) gives 2 to 5 and (0, 9) gives 1 to 5. The limits are settled before the
    // comparison below, so (1, 0) and (1, 5) share one kept rendering.
    if (lastPage <= 0 || lastPage > count)
        lastPage = count;
    if (firstPage < 1)
        firstPage = 1;
    // Title is a public field that changes without invalidate(), so it has to be compared here.
    if (!m_rendered.pdf.isEmpty() && m_rendered.first == firstPage && m_rendered.last == lastPage && m_rendered.title == Title)
        return m_rendered.pdf;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageLayout(QPageLayout(m_template->pageSize, m_template->orientation, QMarginsF(0, 0, 0, 0)));
        writer.setResolution(720);
        writer.setTitle(Title);
        writer.setCreator(QStringLiteral("QLA-LDX"));
        QPainter painter(&writer);
        // Page coordinates are in points, 72 to the inch; at 720 dots per inch one point is 10
        // device units.
        const qreal scale = 720.0 / 72.0;
        for (int p = firstPage; p <= lastPage; ++p) {
            if (p > firstPage)
                writer.newPage();
            ReportLayout::paint(painter, pages[size_t(p - 1)], scale);
        }
        // Ending the painter finishes the PDF; buffer.data() is complete only after that.
        painter.end();
    }
    m_rendered = {firstPage, lastPage, Title, buffer.data()};
    return m_rendered.pdf;
}

void ReportDocument::ExportToPdf(const QString& path, int firstPage, int lastPage)
{
    // Built before the file is opened, so that a failing layout does not truncate an existing
    // file.
    const QByteArray pdf = ExportToPdfData(firstPage, lastPage);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(pdf) != pdf.size())
        fail("ExportToPdf", QStringLiteral("Unable to write %1: %2").arg(path, file.errorString()));
}

void ReportDocument::PaintPage(QPainter& painter, int pageIndex)
{
    const auto& pages = Pages();
    // The index counts from 0, the page number in the message from 1.
    if (pageIndex < 0 || pageIndex >= int(pages.size()))
        fail("PaintPage", QStringLiteral("There is no page %1.").arg(pageIndex + 1));
    ReportLayout::paint(painter, pages[size_t(pageIndex)], painter.device()->logicalDpiY() / 72.0);
}
