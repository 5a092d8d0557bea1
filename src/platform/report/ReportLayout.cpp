/*
 * Turns a report document into pages of positioned items, then paints those pages at a scale.
 * layout() runs a Layouter, which walks the detail rows, builds sections into bands and places
 * them at a running height, opening a page when a band does not fit. Expressions read their values
 * through the Layouter's Context, so its row and page must be set before a section is built. A
 * subreport runs through a nested Layouter in inline mode and comes back as one band. When
 * something depends on the total page count, the layout runs a second time with the count of the
 * first run.
 */
#include "platform/report/ReportLayout.h"

#include "platform/report/ReportDocument.h"

#include "platform/base/LdxError.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace {

// The noreturn mark lets functions with a result, such as formula() and userFunction(), end in
// this call without a return.
[[noreturn]] void layoutFail(const QString& text)
{
    throw LdxError(LdxError::GeneralError, QStringLiteral("ReportLayout"), text);
}

// Text is measured at ten times the point grid, for hinting-free widths.
constexpr qreal MeasureDpi = 720;

// The image exists for its resolution alone: 720 / 0.0254 rounds to 28346 dots per metre, so one
// point measures as ten units.
const QImage& measureDevice()
{
    static const QImage image = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        const int dpm = int(MeasureDpi / 0.0254 + 0.5);
        i.setDotsPerMeterX(dpm);
        i.setDotsPerMeterY(dpm);
        return i;
    }();
    return image;
}

// Metrics per font, kept for the thread's lifetime (fonts of templates are few).
const QFontMetricsF& metrics(const QFont& font)
{
    // Finish with the returned reference before asking for another font, since an insert can
    // rearrange the table.
    thread_local QHash<QString, QFontMetricsF> cache;
    const QString key = font.key();
    auto it = cache.constFind(key);
    if (it == cache.constEnd())
        it = cache.insert(key, QFontMetricsF(font, &measureDevice()));
    return *it;
}

// The font is stored in the item, so measuring and painting use the same one.
QFont makeFont(const ReportObject& o)
{
    QFont f(o.fontFamily);
    f.setPointSizeF(o.fontSize);
    f.setBold(o.bold);
    f.setItalic(o.italic);
    // One glyph per letter where the script needs no shaping: a PDF's text
    // then reads as written ("ffi" stays three letters, not a ligature).
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

// Fills in what the template leaves open: zero alignment becomes left and top, and AlignRight
// alone becomes right and top. Word wrap is tied to canGrow, because a fixed object holds a single
// line.
int textFlags(const ReportObject& o)
{
    int flags = o.alignment ? o.alignment : int(Qt::AlignLeft);
    if (!(flags & Qt::AlignVertical_Mask))
        flags |= Qt::AlignTop;
    if (o.canGrow)
        flags |= Qt::TextWordWrap;
    return flags;
}

// Decides whether layout() needs its second run. A formula counts even when no object shows it,
// and subreports are searched recursively because their content is laid out with the same total.
bool usesTotalPages(const ReportTemplate& t)
{
    auto uses = [](const std::shared_ptr<const ReportExpression>& e) { return e && e->usesTotalPageCount(); };
    for (const auto& f : t.formulas)
        if (uses(f.expression))
            return true;
    for (const auto& s : t.sections) {
        if (uses(s.suppress))
            return true;
        for (const auto& o : s.objects)
            if (uses(o.expression) || uses(o.suppress))
                return true;
    }
    for (const auto& sub : t.subreports)
        if (usesTotalPages(*sub))
            return true;
    return false;
}

// Reads values for the expressions of one report at the current row and page.
class Context : public ExpressionContext {
public:
    explicit Context(const ReportDocument& doc) : m_doc(doc) {}

    // Set by Layouter::body() before it evaluates anything for a row.
    int detailRow = 0;
    int page = 1;
    // Zero during the first run, when the count is not known yet.
    int totalPages = 0;

    QVariant field(const QString& table, const QString& name) const override
    {
        const ReportDocument::Table* t = m_doc.TableByName(table);
        if (!t)
            layoutFail(QStringLiteral("The report %1 has no table '%2'.").arg(m_doc.Name(), table));
        const ReportDataSource* src = t->DataSource();
        if (!src)
            return {};
        // Looked up before the row is checked, so an unknown field name raises an error even when
        // there is no row to read.
        const int f = fieldIndex(*t, name);
        const int row = rowOf(*t);
        // Row -1 means a link found no partner, and an empty table fails the upper check with row
        // 0. Both read as null, not as an error.
        if (row < 0 || row >= src->rowCount())
            return {};
        return src->value(row, f);
    }
    QVariant parameter(const QString& name) const override { return m_doc.ParameterValue(name); }
    // Evaluates the formula anew on each reference, with the current row and page. A formula that
    // names another one comes back here through evaluate().
    QVariant formula(const QString& name) const override
    {
        for (const auto& f : m_doc.Formulas()) {
            if (f.name.compare(name, Qt::CaseInsensitive) == 0) {
                // Counts nesting, not references: the counter drops again after a formula returns.
                // Level 32 still passes and level 33 raises, which ends a cycle before the stack
                // runs out.
                if (++m_depth > 32)
                    layoutFail(QStringLiteral("The formula %1 refers to itself.").arg(name));
                QVariant v = f.expression ? f.expression->evaluate(*this) : QVariant();
                --m_depth;
                return v;
            }
        }
        layoutFail(QStringLiteral("The report %1 has no formula '%2'.").arg(m_doc.Name(), name));
    }
    int pageNumber() const override { return page; }
    int totalPageCount() const override { return totalPages; }
    QVariant aggregate(const QString& function, const QString& table, const QString& name) const override
    {
        const ReportDocument::Table* t = m_doc.TableByName(table);
        if (!t)
            layoutFail(QStringLiteral("The report %1 has no table '%2'.").arg(m_doc.Name(), table));
        const ReportDataSource* src = t->DataSource();
        const int rows = src ? src->rowCount() : 0;
        // Without rows the field is not looked up, so an empty table gives an empty result
        // whatever the field is called.
        const int f = rows ? fieldIndex(*t, name) : -1;
        // Handled before the numeric loop, because counting takes values of any type while
        // toMoney() raises on text.
        if (function == QLatin1String("count")) {
            int n = 0;
            for (int r = 0; r < rows; ++r)
                n += ReportValue::isNull(src->value(r, f)) ? 0 : 1;
            return ReportValue::fromMoney(Money::fromInt(n));
        }
        // Stays empty until the first value that is not null. That value becomes the start, so the
        // maximum of -5 and -3 is -3 and not 0.
        std::optional<Money> acc;
        for (int r = 0; r < rows; ++r) {
            const QVariant v = src->value(r, f);
            if (ReportValue::isNull(v))
                continue;
            const Money m = ReportValue::toMoney(v);
            if (!acc)
                acc = m;
            else if (function == QLatin1String("sum"))
                *acc += m;
            else if (function == QLatin1String("maximum"))
                acc = std::max(*acc, m);
            else
                acc = std::min(*acc, m);
        }
        // Nothing to add up is a sum of zero, but there is no largest or smallest of nothing, so
        // those give null.
        if (!acc)
            return function == QLatin1String("sum") ? ReportValue::fromMoney(Money()) : QVariant();
        return ReportValue::fromMoney(*acc);
    }
    QVariant userFunction(const QString& name, const QVariantList& args) const override
    {
        if (const auto* f = ReportDocument::FindUserFunction(name))
            return (*f)(args);
        layoutFail(QStringLiteral("Unknown function %1 in report %2.").arg(name, m_doc.Name()));
    }

private:
    // The detail table is at the current row, a linked table at the row its key
    // names (-1 when none matches), any other table at its first row.
    int rowOf(const ReportDocument::Table& t) const
    {
        if (t.Name().compare(m_doc.DetailTable(), Qt::CaseInsensitive) == 0)
            return detailRow;
        // The first link that leads to this table decides; later ones to the same table are not
        // looked at.
        for (const ReportLink& link : m_doc.Template().links) {
            if (link.toTable.compare(t.Name(), Qt::CaseInsensitive) != 0)
                continue;
            // field() calls rowOf() for the source table in turn, so links can be chained: detail
            // row to customer, customer to country.
            const QString key = ReportValue::toText(field(link.fromTable, link.fromField));
            const QString cacheKey = t.Name().toLower() + u'.' + link.toField.toLower();
            // The index is built on first use and kept as long as this Context, so a row lookup
            // does not scan the table again. The data must not change during a run.
            auto it = m_index.find(cacheKey);
            if (it == m_index.end()) {
                QHash<QString, int> rows;
                const ReportDataSource* src = t.DataSource();
                const int f = fieldIndex(t, link.toField);
                // Runs backwards because insert() replaces an earlier entry: with keys A, B, A,
                // row 2 is stored for A and then replaced by row 0. The first row with a key wins.
                for (int r = src->rowCount() - 1; r >= 0; --r)
                    rows.insert(ReportValue::toText(src->value(r, f)), r);
                it = m_index.insert(cacheKey, rows);
            }
            return it->value(key, -1);
        }
        return 0;
    }

    // The report's field name, then its database column, looked up in the source.
    int fieldIndex(const ReportDocument::Table& t, const QString& name) const
    {
        // Not null here: field() checks the source before it gets this far, and aggregate() calls
        // only when there are rows.
        const ReportDataSource* src = t.DataSource();
        int i = src->fieldIndex(name);
        // A definition whose column is missing from the source leaves i negative, and the search
        // goes on with the next definition.
        if (i < 0)
            for (const auto& def : t.FieldDefinitions())
                if (def.name.compare(name, Qt::CaseInsensitive) == 0 && (i = src->fieldIndex(def.column)) >= 0)
                    break;
        if (i < 0)
            layoutFail(QStringLiteral("The data of table %1 has no field '%2'.").arg(t.Name(), name));
        return i;
    }

    const ReportDocument& m_doc;
    mutable int m_depth = 0;
    mutable QHash<QString, QHash<QString, int>> m_index;  // linked table rows by key
};

// A section that is built but not yet placed. Its height is known before its position, which lets
// the caller break the page first.
struct Band {
    std::vector<PageItem> items;  // relative to the band's top left
    qreal height = 0;
};

// Lays out one report, as pages or inline. Use an instance for a single run, since the pages, the
// height and the row carry over from call to call.
class Layouter {
public:
    Layouter(const ReportDocument& doc, bool inlineMode, int totalPages)
        : m_doc(doc), m_t(doc.Template()), m_inline(inlineMode), m_ctx(doc)
    {
        m_ctx.totalPages = totalPages;
        const QSizeF size = doc.PageSizePoints();
        m_pageHeight = size.height();
        m_left = m_t.margins.left();
        m_top = m_t.margins.top();
        m_width = size.width() - m_t.margins.left() - m_t.margins.right();
        // Reserves the design height of the page footers, suppressed or not. With a page height of
        // 842, a bottom margin of 40 and footers of 20 and 10, m_bottom is 772.
        for (const auto& s : m_doc.Sections())
            if (s.kind == ReportSection::PageFooter)
                m_footerHeight += s.height;
        m_bottom = m_pageHeight - m_t.margins.bottom() - m_footerHeight;
    }

    // Whole report: pages.
    std::vector<ReportPage> run()
    {
        body();
        // body() leaves the last page open, so its footer is added here.
        finishPage();
        return std::move(m_pages);
    }

    // Subreport: one band of every row, no pages.
    Band runInline(qreal width)
    {
        // Replaces the page geometry from the constructor: positions start at zero, and the bottom
        // is too far away to be reached.
        m_width = width;
        m_left = 0;
        m_top = 0;
        m_bottom = 1e12;
        body();
        Band b;
        b.height = m_y;
        // Inline mode opens one page and stays on it, so the front page holds the whole content.
        if (!m_pages.empty())
            b.items = std::move(m_pages.front().items);
        return b;
    }

private:
    // Without a detail table, or without data for it, rows is 0 and just the report header and
    // footer come out, with no groups.
    void body()
    {
        const ReportDocument::Table* detail =
            m_t.detailTable.isEmpty() ? nullptr : m_doc.TableByName(m_t.detailTable);
        if (!m_t.detailTable.isEmpty() && !detail)
            layoutFail(QStringLiteral("The report %1 has no detail table '%2'.").arg(m_doc.Name(), m_t.detailTable));
        const int rows = detail && detail->DataSource() ? detail->DataSource()->rowCount() : 0;
        // Must come first, because place() appends to the last page.
        newPage();
        emitKind(ReportSection::ReportHeader);
        const int groups = int(m_t.groups.size());
        std::vector<QString> current(static_cast<size_t>(groups));
        for (int r = 0; r < rows; ++r) {
            m_ctx.detailRow = r;
            std::vector<QString> values(static_cast<size_t>(groups));
            for (int g = 0; g < groups; ++g)
                values[size_t(g)] = ReportValue::toText(m_t.groups[size_t(g)].condition->evaluate(m_ctx));
            // Finds the outermost group whose value differs; that one and those inside it restart.
            // With groups country and city, going from (DE, Berlin) to (DE, Bonn) gives 1 and
            // restarts the city, while (DE, Bonn) to (FR, Bonn) gives 0 and restarts both. If
            // nothing differs, it stays at groups.
            int changed = groups;
            for (int g = 0; g < groups; ++g)
                if (r == 0 || values[size_t(g)] != current[size_t(g)]) {
                    changed = g;
                    break;
                }
            if (r > 0 && changed < groups) {
                // Footers belong to the group that ends, so they are built on its last row; then
                // the context returns to the new row.
                m_ctx.detailRow = r - 1;
                closeGroups(changed);
                m_ctx.detailRow = r;
            }
            for (int g = changed; g < groups; ++g)
                openGroup(g);
            current = values;
            emitKind(ReportSection::Details);
        }
        if (rows > 0) {
            m_ctx.detailRow = rows - 1;
            closeGroups(0);
        }
        emitKind(ReportSection::ReportFooter);
    }

    // Builds the headers before placing them, so that their total height decides about the page
    // break.
    void openGroup(int g)
    {
        const ReportGroup& group = m_t.groups[size_t(g)];
        std::vector<Band> headers;
        qreal height = 0;
        for (const auto& s : m_doc.Sections())
            if (s.kind == ReportSection::GroupHeader && s.group == g)
                if (auto b = build(s)) {
                    height += b->height;
                    headers.push_back(std::move(*b));
                }
        // Adds the details of the group's first row to the height needed, which keeps a header
        // from standing alone at the foot of a page. Those bands are measured and dropped; body()
        // emits them later.
        if (group.keepTogether && !m_inline)
            for (const auto& s : m_doc.Sections())
                if (s.kind == ReportSection::Details)
                    if (auto b = build(s))
                        height += b->height;
        if (!m_pageEmpty && m_y + height > m_bottom)
            newPage();
        for (auto& b : headers)
            place(std::move(b));
        // Set after the headers are placed. Were it set earlier, the newPage() above would repeat
        // this header and it would appear twice.
        m_openGroups = g + 1;
    }

    // Closes from the innermost group outwards, down to fromGroup.
    void closeGroups(int fromGroup)
    {
        for (int g = int(m_t.groups.size()) - 1; g >= fromGroup; --g) {
            // The group still counts as open while its footer is placed, so a page break there
            // repeats its header if repeatHeader is set.
            m_openGroups = g + 1;
            for (const auto& s : m_doc.Sections())
                if (s.kind == ReportSection::GroupFooter && s.group == g)
                    emitSection(s);
            m_openGroups = g;
        }
    }

    void emitKind(ReportSection::Kind kind)
    {
        for (const auto& s : m_doc.Sections())
            if (s.kind == kind)
                emitSection(s);
    }

    void emitSection(const ReportSection& s)
    {
        // A suppressed section yields no band and therefore causes no page break either.
        auto band = build(s);
        if (!band)
            return;
        // Skipped on a page without body content, which would otherwise be left blank.
        if (!m_inline && (m_breakPending || s.newPageBefore) && !m_pageEmpty)
            newPage();
        // Tested after the forced break, with m_y already reset. A band taller than a page is
        // placed on an empty page anyway, as another break would not help.
        if (!m_inline && !m_pageEmpty && m_y + band->height > m_bottom)
            newPage();
        place(std::move(*band));
        // Only noted here and carried out before the next band, so a break after the last section
        // adds no empty page.
        if (s.newPageAfter)
            m_breakPending = true;
    }

    void place(Band band)
    {
        for (auto& item : band.items) {
            // Moves the item from band to page coordinates. The origin has to move along, because
            // single lines are painted from it and not from the rect.
            item.rect.translate(m_left, m_y);
            item.origin += QPointF(m_left, m_y);
            m_pages.back().items.push_back(std::move(item));
        }
        m_y += band.height;
        m_pageEmpty = false;
    }

    void newPage()
    {
        if (!m_pages.empty()) {
            if (m_inline)
                return;
            // The footer is built before the page number goes up, so it shows the number of the
            // page it closes.
            finishPage();
            ++m_ctx.page;
        }
        m_pages.emplace_back();
        m_breakPending = false;
        m_y = m_top;
        if (m_inline)
            return;
        for (const auto& s : m_doc.Sections())
            if (s.kind == ReportSection::PageHeader)
                if (auto b = build(s))
                    place(std::move(*b));
        // Repeats headers of the groups that are open, outermost first.
        for (int g = 0; g < m_openGroups; ++g)
            if (m_t.groups[size_t(g)].repeatHeader)
                for (const auto& s : m_doc.Sections())
                    if (s.kind == ReportSection::GroupHeader && s.group == g)
                        if (auto b = build(s))
                            place(std::move(*b));
        // place() cleared this for the page headers, but they do not count as content: a forced
        // break right after them must not open yet another page.
        m_pageEmpty = true;
    }

    void finishPage()
    {
        // The comparison with m_finished keeps a page from getting its footer twice.
        if (m_inline || m_pages.empty() || m_finished == int(m_pages.size()))
            return;
        m_finished = int(m_pages.size());
        qreal y = m_pageHeight - m_t.margins.bottom() - m_footerHeight;
        for (const auto& s : m_doc.Sections()) {
            if (s.kind != ReportSection::PageFooter)
                continue;
            if (auto b = build(s)) {
                for (auto& item : b->items) {
                    item.rect.translate(m_left, y);
                    item.origin += QPointF(m_left, y);
                    m_pages.back().items.push_back(std::move(item));
                }
            }
            // Advances by the design height even for a suppressed footer, so the ones below keep
            // their place.
            y += s.height;
        }
    }

    // Evaluates a section at the current row and page. Gives no band when the section is
    // suppressed or blank; otherwise the height starts at the design height and can only grow.
    std::optional<Band> build(const ReportSection& s)
    {
        if (s.suppress && ReportValue::toBool(s.suppress->evaluate(m_ctx)))
            return std::nullopt;
        Band band;
        band.height = s.height;
        int fields = 0, blank = 0;
        for (const ReportObject& o : s.objects) {
            if (o.suppress && ReportValue::toBool(o.suppress->evaluate(m_ctx)))
                continue;
            PageItem item;
            item.rect = o.rect;
            item.color = o.color;
            item.penWidth = o.penWidth;
            switch (o.kind) {
            case ReportObject::Field:
            case ReportObject::Text: {
                item.kind = PageItem::Text;
                if (o.kind == ReportObject::Field) {
                    item.text = o.format.format(o.expression->evaluate(m_ctx));
                    ++fields;
                    if (item.text.trimmed().isEmpty())
                        ++blank;
                } else {
                    item.text = o.text;
                }
                item.font = makeFont(o);
                item.flags = textFlags(o);
                // Continues with the next object, so empty text adds no item and does not stretch
                // the band. It was already counted as blank above.
                if (item.text.isEmpty())
                    continue;
                if (o.canGrow)
                    grow(item);
                else
                    placeLine(item);
                break;
            }
            case ReportObject::Line:
                item.kind = PageItem::Line;
                break;
            case ReportObject::Box:
                item.kind = PageItem::Box;
                item.fill = o.fill;
                break;
            case ReportObject::Image: {
                item.kind = PageItem::Image;
                item.image = picture(o);
                if (item.image.isNull())
                    continue;
                break;
            }
            case ReportObject::Subreport: {
                const ReportDocument* sub = m_doc.Subreport(o.subreport);
                if (!sub)
                    layoutFail(QStringLiteral("The subreport %1 of report %2 was not opened.").arg(o.subreport, m_doc.Name()));
                // The nested run has its own context and rows but gets the outer total page count.
                Layouter inner(*sub, true, m_ctx.totalPages);
                Band b = inner.runInline(o.rect.width());
                for (auto& subItem : b.items) {
                    subItem.rect.translate(o.rect.topLeft());
                    subItem.origin += o.rect.topLeft();
                    band.items.push_back(std::move(subItem));
                }
                // Makes room for the rows: a subreport 10 below the section's top with 50 of
                // content stretches a section of 30 to 60.
                band.height = std::max(band.height, o.rect.top() + b.height);
                continue;
            }
            }
            // A line may run upwards, with its bottom above its top, so the lower end counts.
            band.height = std::max(band.height, o.kind == ReportObject::Line ? std::max(item.rect.top(), item.rect.bottom())
                                                                            : item.rect.bottom());
            band.items.push_back(std::move(item));
        }
        // Text objects and suppressed fields are not counted. A section without counted fields
        // stays.
        if (s.suppressIfBlank && fields > 0 && blank == fields)
            return std::nullopt;
        return band;
    }

    // Wrapped text: the item grows to the height its lines need.
    static void grow(PageItem& item)
    {
        const QFontMetricsF& fm = metrics(item.font);
        const qreal k = MeasureDpi / 72.0;
        // Measures in units of a tenth of a point, with a height no text reaches, then converts
        // back. The item never gets lower than designed.
        const QRectF r = fm.boundingRect(QRectF(0, 0, item.rect.width() * k, 1e9), item.flags, item.text);
        item.rect.setHeight(std::max(item.rect.height(), r.height() / k));
    }

    // One line of text: cut to the object's width and aligned in it, so that
    // painting draws it from a point without laying it out again.
    static void placeLine(PageItem& item)
    {
        const QFontMetricsF& fm = metrics(item.font);
        const qreal k = MeasureDpi / 72.0;
        const qreal width = item.rect.width() * k;
        qreal advance = fm.horizontalAdvance(item.text);
        // Drops characters from the end until the rest fits; the new advance is needed again for
        // the alignment below.
        while (advance > width && !item.text.isEmpty()) {
            item.text.chop(1);
            advance = fm.horizontalAdvance(item.text);
        }
        qreal x = item.rect.left();
        // With a right edge of 150 and an advance of 400 units, the text starts at 150 - 40 = 110.
        if (item.flags & Qt::AlignRight)
            x = item.rect.right() - advance / k;
        else if (item.flags & Qt::AlignHCenter)
            x = item.rect.left() + (item.rect.width() - advance / k) / 2;
        // Text drawn from a point sits on its baseline, so the ascent is added. Centred in a
        // height of 20, a font of height 12 and ascent 9 gets its baseline at 4 + 9 = 13 below the
        // top.
        qreal baseline = item.rect.top() + fm.ascent() / k;
        if (item.flags & Qt::AlignBottom)
            baseline = item.rect.bottom() - fm.descent() / k;
        else if (item.flags & Qt::AlignVCenter)
            baseline = item.rect.top() + (item.rect.height() - fm.height() / k) / 2 + fm.ascent() / k;
        item.origin = QPointF(x, baseline);
        item.placed = true;
    }

    // Finds the picture in the first row whose fields equal the given texts; with no conditions
    // that is row 0. No data or no match gives a null image, which build() leaves out.
    QImage picture(const ReportObject& o) const
    {
        const ReportDocument::Table* t = m_doc.TableByName(o.table);
        if (!t || !t->DataSource())
            return {};
        const ReportDataSource* src = t->DataSource();
        const int f = src->fieldIndex(o.field);
        if (f < 0)
            layoutFail(QStringLiteral("The data of table %1 has no field '%2'.").arg(o.table, o.field));
        std::vector<std::pair<int, QString>> match;
        for (const auto& [name, value] : o.match) {
            const int m = src->fieldIndex(name);
            if (m < 0)
                layoutFail(QStringLiteral("The data of table %1 has no field '%2'.").arg(o.table, name));
            match.emplace_back(m, value);
        }
        for (int r = 0; r < src->rowCount(); ++r) {
            bool all = true;
            for (const auto& [m, value] : match)
                all = all && ReportValue::toText(src->value(r, m)) == value;
            if (all)
                return m_doc.Picture(src, r, f);
        }
        return {};
    }

    // Held by reference, so the document must outlive the Layouter.
    const ReportDocument& m_doc;
    const ReportTemplate& m_t;
    bool m_inline;
    Context m_ctx;
    std::vector<ReportPage> m_pages;
    // Page geometry in points; m_bottom is where the body ends and the page footers begin.
    qreal m_pageHeight = 0, m_left = 0, m_top = 0, m_width = 0, m_bottom = 0, m_footerHeight = 0;
    qreal m_y = 0;
    bool m_pageEmpty = true;
    bool m_breakPending = false;
    // Number of open groups counted from the outermost; newPage() repeats headers for these.
    int m_openGroups = 0;
    // Number of pages that already have their footer.
    int m_finished = 0;
};

} // namespace

namespace ReportLayout {

std::vector<ReportPage> layout(const ReportDocument& document)
{
    std::vector<ReportPage> pages = Layouter(document, false, 0).run();
    if (usesTotalPages(document.Template()))
        pages = Layouter(document, false, int(pages.size())).run();
    return pages;
}

// Scale is painter units per point. Fonts keep their point size, which follows the device
// resolution, so text matches its rects when scale is that resolution over 72, such as 10 at 720
// dpi.
void paint(QPainter& painter, const ReportPage& page, qreal scale)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    auto scaled = [scale](const QRectF& r) {
        return QRectF(r.x() * scale, r.y() * scale, r.width() * scale, r.height() * scale);
    };
    for (const PageItem& item : page.items) {
        switch (item.kind) {
        case PageItem::Text:
            painter.setFont(item.font);
            painter.setPen(item.color);
            if (item.placed)
                painter.drawText(item.origin * scale, item.text);
            else
                painter.drawText(scaled(item.rect), item.flags, item.text);
            break;
        case PageItem::Line:
            painter.setPen(QPen(item.color, item.penWidth * scale));
            painter.drawLine(QPointF(item.rect.left() * scale, item.rect.top() * scale),
                             QPointF(item.rect.right() * scale, item.rect.bottom() * scale));
            break;
        case PageItem::Box:
            // A pen of width 0 would still draw a thin line in Qt, so a box without border needs
            // NoPen.
            painter.setPen(item.penWidth > 0 ? QPen(item.color, item.penWidth * scale) : QPen(Qt::NoPen));
            painter.setBrush(item.fill.isValid() ? QBrush(item.fill) : QBrush(Qt::NoBrush));
            painter.drawRect(scaled(item.rect));
            painter.setBrush(Qt::NoBrush);
            break;
        case PageItem::Image: {
            const QRectF target = scaled(item.rect);
            // Fits the picture into the rect without distortion, at the top left: 200 x 100 pixels
            // in a 50 x 50 rect become 50 x 25.
            const QSizeF size = QSizeF(item.image.size()).scaled(target.size(), Qt::KeepAspectRatio);
            painter.drawImage(QRectF(target.topLeft(), size), item.image);
            break;
        }
        }
    }
    painter.restore();
}

} // namespace ReportLayout
