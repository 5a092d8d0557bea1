/*
 * Reads the XML report template into a ReportTemplate and formats field values as text. Parsing is
 * a recursive descent over one QXmlStreamReader: fromXml finds the root, readReport handles its
 * children and calls itself for nested reports, and readObject handles the drawings of a section.
 * Each reader is called on a start tag and must leave the stream at that element's end tag, or the
 * loop above it loses its place. Faults of content go through fail, which throws and so abandons
 * the whole template. ReportFormat::format works apart from the parsing.
 */
#include "platform/report/ReportTemplate.h"

#include "platform/base/LdxError.h"

#include <QDate>
#include <QDateTime>
#include <QXmlStreamReader>

namespace {

// Throws with the reader's current line, which may lie past the start tag once an element's text
// has been read. Being noreturn, it lets callers such as expression end without a value.
[[noreturn]] void fail(const QXmlStreamReader& xml, const QString& what)
{
    throw LdxError(LdxError::GeneralError, QStringLiteral("ReportTemplate"),
                   QStringLiteral("Report template line %1: %2").arg(xml.lineNumber()).arg(what));
}

// The fallback stands in only for an absent attribute; one that is present but empty returns an
// empty string. Call it while the reader is still on the start tag, since reading on drops the
// attributes.
QString attr(const QXmlStreamReader& xml, const char* name, const QString& fallback = QString())
{
    const auto a = xml.attributes();
    const QLatin1String key(name);
    return a.hasAttribute(key) ? a.value(key).toString() : fallback;
}

// Absent and empty both give the fallback. Other text must be a whole number or decimal with a
// point: "1.5" is read, "12pt" fails.
qreal number(const QXmlStreamReader& xml, const char* name, qreal fallback = 0)
{
    const QString s = attr(xml, name);
    if (s.isEmpty())
        return fallback;
    bool ok = false;
    const qreal v = s.toDouble(&ok);
    if (!ok)
        fail(xml, QStringLiteral("'%1' is not a number in %2").arg(s, QLatin1String(name)));
    return v;
}

// Only these three exact spellings mean true. Any other non-empty text is false, even where the
// fallback is true.
bool flag(const QXmlStreamReader& xml, const char* name, bool fallback)
{
    const QString s = attr(xml, name);
    if (s.isEmpty())
        return fallback;
    return s == QLatin1String("true") || s == QLatin1String("1") || s == QLatin1String("yes");
}

// Blank text gives a null pointer, meaning no expression; callers that require one test for it. A
// parse error is thrown again through fail so that it carries the template line.
std::shared_ptr<const ReportExpression> expression(const QXmlStreamReader& xml, const QString& text)
{
    if (text.trimmed().isEmpty())
        return nullptr;
    try {
        return std::make_shared<const ReportExpression>(ReportExpression::parse(text));
    } catch (const LdxError& e) {
        fail(xml, e.description());
    }
}

// Combines the words into Qt flags, so "right vcenter" sets both. No words give 0, and an unknown
// word fails.
int alignment(const QXmlStreamReader& xml)
{
    int a = 0;
    const QStringList parts = attr(xml, "align").split(u' ', Qt::SkipEmptyParts);
    for (const QString& p : parts) {
        if (p == QLatin1String("left"))
            a |= Qt::AlignLeft;
        else if (p == QLatin1String("right"))
            a |= Qt::AlignRight;
        else if (p == QLatin1String("center"))
            a |= Qt::AlignHCenter;
        else if (p == QLatin1String("vcenter"))
            a |= Qt::AlignVCenter;
        else if (p == QLatin1String("bottom"))
            a |= Qt::AlignBottom;
        else
            fail(xml, QStringLiteral("unknown alignment '%1'").arg(p));
    }
    return a;
}

// Reads the attributes common to all kinds first, then those of the tag's own kind, and leaves the
// reader at the object's end tag.
ReportObject readObject(QXmlStreamReader& xml)
{
    ReportObject o;
    // A view into the reader's own data, good only until the reader moves on.
    const QStringView tag = xml.name();
    o.name = attr(xml, "name");
    o.rect = QRectF(number(xml, "x"), number(xml, "y"), number(xml, "w"), number(xml, "h"));
    o.fontFamily = attr(xml, "font", o.fontFamily);
    o.fontSize = number(xml, "size", o.fontSize);
    o.bold = flag(xml, "bold", false);
    o.italic = flag(xml, "italic", false);
    o.alignment = alignment(xml);
    o.canGrow = flag(xml, "canGrow", false);
    o.penWidth = number(xml, "width", o.penWidth);
    o.color = QColor(attr(xml, "color", QStringLiteral("#000000")));
    if (!attr(xml, "fill").isEmpty())
        o.fill = QColor(attr(xml, "fill"));
    o.suppress = expression(xml, attr(xml, "suppress"));
    if (tag == QLatin1String("text")) {
        o.kind = ReportObject::Text;
        // readElementText already runs to the end tag, hence the early return: the
        // skipCurrentElement below would then skip the rest of the section.
        o.text = xml.readElementText();
        return o;
    }
    if (tag == QLatin1String("field")) {
        o.kind = ReportObject::Field;
        o.expression = expression(xml, attr(xml, "source"));
        if (!o.expression)
            fail(xml, QStringLiteral("a field needs a source"));
        o.format.decimals = int(number(xml, "decimals", 2));
        o.format.thousands = flag(xml, "thousands", true);
        o.format.blankWhenZero = flag(xml, "blankWhenZero", false);
    } else if (tag == QLatin1String("line")) {
        o.kind = ReportObject::Line;
        // Replaces the rectangle built from x, y, w and h. The end points stay as given, so a line
        // from (10,50) to (100,20) has a height of -30 and keeps its slope.
        o.rect = QRectF(QPointF(number(xml, "x1"), number(xml, "y1")), QPointF(number(xml, "x2"), number(xml, "y2")));
    } else if (tag == QLatin1String("box")) {
        o.kind = ReportObject::Box;
    } else if (tag == QLatin1String("image")) {
        o.kind = ReportObject::Image;
        o.table = attr(xml, "table");
        o.field = attr(xml, "field");
        // match="DOCUMENT_TYPE=1;DOCUMENT_HEADER=0"
        for (const QString& term : attr(xml, "match").split(u';', Qt::SkipEmptyParts)) {
            const qsizetype eq = term.indexOf(u'=');
            // Rejects a term with no '=' or with nothing before it. Only the first '=' splits, so
            // "A=b=c" matches field A against "b=c", and an empty value is allowed.
            if (eq <= 0)
                fail(xml, QStringLiteral("an image match is Field=Value, not '%1'").arg(term));
            o.match.emplace_back(term.left(eq).trimmed(), term.mid(eq + 1).trimmed());
        }
    } else if (tag == QLatin1String("subreport")) {
        o.kind = ReportObject::Subreport;
        // The name attribute serves twice, as the object's name and as the name of the subreport
        // it refers to.
        o.subreport = attr(xml, "name");
    } else {
        fail(xml, QStringLiteral("unknown object <%1>").arg(tag));
    }
    xml.skipCurrentElement();
    return o;
}

ReportSection::Kind sectionKind(const QXmlStreamReader& xml)
{
    // The position in this list is cast to ReportSection::Kind, so both must keep the same order:
    // "Details" is at 3, as in the enum.
    static const QStringList kinds{QStringLiteral("ReportHeader"), QStringLiteral("PageHeader"),
                                   QStringLiteral("GroupHeader"),  QStringLiteral("Details"),
                                   QStringLiteral("GroupFooter"),  QStringLiteral("PageFooter"),
                                   QStringLiteral("ReportFooter")};
    const int i = int(kinds.indexOf(attr(xml, "kind")));
    if (i < 0)
        fail(xml, QStringLiteral("unknown section kind '%1'").arg(attr(xml, "kind")));
    return ReportSection::Kind(i);
}

// Expects the reader on a <report> start tag. The report's own attributes are read before the
// loop, because moving to the first child loses them.
std::shared_ptr<ReportTemplate> readReport(QXmlStreamReader& xml)
{
    auto t = std::make_shared<ReportTemplate>();
    t->name = attr(xml, "name");
    t->title = attr(xml, "title");
    t->author = attr(xml, "author");
    t->detailTable = attr(xml, "details");
    const QString page = attr(xml, "page", QStringLiteral("A4"));
    if (page == QLatin1String("A4"))
        t->pageSize = QPageSize(QPageSize::A4);
    else if (page == QLatin1String("Letter"))
        t->pageSize = QPageSize(QPageSize::Letter);
    else
        fail(xml, QStringLiteral("unknown page size '%1'").arg(page));
    // Unlike the page size, any value other than "landscape" is taken as portrait without an
    // error.
    t->orientation = attr(xml, "orientation") == QLatin1String("landscape") ? QPageLayout::Landscape
                                                                            : QPageLayout::Portrait;
    // No margins keep the template's defaults; any count other than four fails.
    const QStringList m = attr(xml, "margins").split(u' ', Qt::SkipEmptyParts);
    if (m.size() == 4)
        t->margins = QMarginsF(m[0].toDouble(), m[1].toDouble(), m[2].toDouble(), m[3].toDouble());
    else if (!m.isEmpty())
        fail(xml, QStringLiteral("margins take four numbers: left top right bottom"));

    // Returns false at this report's end tag but also on broken XML, so a finished loop does not
    // prove success; fromXml checks for that.
    while (xml.readNextStartElement()) {
        const QStringView tag = xml.name();
        if (tag == QLatin1String("table")) {
            ReportTableDefinition table;
            table.name = attr(xml, "name");
            table.location = attr(xml, "location", table.name);
            while (xml.readNextStartElement()) {
                if (xml.name() != QLatin1String("field"))
                    fail(xml, QStringLiteral("a table holds only fields"));
                ReportFieldDefinition f;
                f.name = attr(xml, "name");
                f.column = attr(xml, "column", f.name);
                f.valueType = int(number(xml, "type", 12));
                table.fields.push_back(f);
                // Moves to the field's end tag so that the next readNextStartElement finds its
                // sibling.
                xml.skipCurrentElement();
            }
            t->tables.push_back(std::move(table));
        } else if (tag == QLatin1String("link")) {
            // Needs exactly two non-empty parts: "Orders.Id" is accepted, while "Orders" and
            // "a.Orders.Id" fail.
            auto split = [&](const char* name) {
                const QStringList parts = attr(xml, name).split(u'.');
                if (parts.size() != 2 || parts[0].isEmpty() || parts[1].isEmpty())
                    fail(xml, QStringLiteral("a link's %1 is Table.Field").arg(QLatin1String(name)));
                return parts;
            };
            const QStringList from = split("from"), to = split("to");
            t->links.push_back({from[0], from[1], to[0], to[1]});
            xml.skipCurrentElement();
        } else if (tag == QLatin1String("parameter")) {
            t->parameters.push_back({attr(xml, "name"), attr(xml, "type", QStringLiteral("string"))});
            xml.skipCurrentElement();
        } else if (tag == QLatin1String("formula")) {
            // Taken before readElementText moves past the start tag. That call also consumes the
            // element, so no skip follows. A blank formula is stored with a null expression.
            const QString name = attr(xml, "name");
            t->formulas.push_back({name, expression(xml, xml.readElementText())});
        } else if (tag == QLatin1String("group")) {
            ReportGroup g;
            g.name = attr(xml, "name");
            g.condition = expression(xml, attr(xml, "condition"));
            if (!g.condition)
                fail(xml, QStringLiteral("a group needs a condition"));
            g.keepTogether = flag(xml, "keepTogether", true);
            g.repeatHeader = flag(xml, "repeatHeader", false);
            t->groups.push_back(std::move(g));
            xml.skipCurrentElement();
        } else if (tag == QLatin1String("section")) {
            ReportSection s;
            s.kind = sectionKind(xml);
            s.name = attr(xml, "name");
            s.height = number(xml, "height");
            s.keepTogether = flag(xml, "keepTogether", true);
            s.newPageBefore = flag(xml, "newPageBefore", false);
            s.newPageAfter = flag(xml, "newPageAfter", false);
            s.suppressIfBlank = flag(xml, "suppressIfBlank", false);
            s.suppress = expression(xml, attr(xml, "suppress"));
            // Turns the group's name into its index in the groups read so far, which is why groups
            // must come first. There is no break, so the last of several groups with the same name
            // wins. Other section kinds keep -1.
            if (s.kind == ReportSection::GroupHeader || s.kind == ReportSection::GroupFooter) {
                const QString g = attr(xml, "group");
                for (size_t i = 0; i < t->groups.size(); ++i)
                    if (t->groups[i].name == g)
                        s.group = int(i);
                if (s.group < 0)
                    fail(xml, QStringLiteral("unknown group '%1' (declare groups before their sections)").arg(g));
            }
            while (xml.readNextStartElement())
                s.objects.push_back(readObject(xml));
            t->sections.push_back(std::move(s));
        } else if (tag == QLatin1String("report")) {
            // A nested report becomes a template of its own, with its own tables, groups and
            // sections; the recursion ends at its end tag.
            t->subreports.push_back(readReport(xml));
        } else {
            fail(xml, QStringLiteral("unknown element <%1>").arg(tag));
        }
    }
    return t;
}

} // namespace

std::shared_ptr<const ReportTemplate> ReportTemplate::fromXml(const QByteArray& data)
{
    QXmlStreamReader xml(data);
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("report"))
        fail(xml, QStringLiteral("a template starts with <report>"));
    auto t = readReport(xml);
    // Catches XML errors that merely ended the loops in readReport, such as a truncated file or an
    // element inside a <text>. Without it a half-filled template would be returned.
    if (xml.hasError())
        fail(xml, xml.errorString());
    return t;
}

// Null gives an empty string, numbers and dates follow the settings, and everything else is left
// to ReportValue::toText. With the defaults, 1234567.5 becomes "1,234,567.50".
QString ReportFormat::format(const QVariant& value) const
{
    if (ReportValue::isNull(value))
        return {};
    if (ReportValue::isNumber(value)) {
        const Money m = ReportValue::toMoney(value);
        // Zero is judged after rounding, so 0.004 with two decimals is blank too. Decimals are
        // held to 0 to 4 throughout.
        if (blankWhenZero && m.round(std::clamp(decimals, 0, 4)).isZero())
            return {};
        // Works on the absolute value so that the sign is not counted as a digit: grouping
        // "-123456" would give "-,123,456". The fixed '.' makes the split independent of
        // decimalSymbol.
        QString s = m.abs().toString(std::clamp(decimals, 0, 4), u'.');
        qsizetype dot = s.indexOf(u'.');
        QString whole = dot < 0 ? s : s.left(dot);
        const QString frac = dot < 0 ? QString() : s.mid(dot + 1);
        if (thousands && !thousandsSymbol.isEmpty())
            for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
                whole.insert(i, thousandsSymbol);
        // The sign comes from the rounded value, so -0.004 with two decimals shows "0.00" and not
        // "-0.00".
        QString out = m.round(std::clamp(decimals, 0, 4)).sign() < 0 ? QStringLiteral("-") : QString();
        out += whole;
        if (!frac.isEmpty())
            out += decimalSymbol + frac;
        return out;
    }
    if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime) {
        // Only the date part of a date and time is shown. Day and month are padded to two digits,
        // so 5 March 2024 in the default order is "05.03.2024".
        const QDate d = value.toDate();
        const QString dd = QStringLiteral("%1").arg(d.day(), 2, 10, QLatin1Char('0'));
        const QString mm = QStringLiteral("%1").arg(d.month(), 2, 10, QLatin1Char('0'));
        const QString yy = QString::number(d.year());
        switch (dateOrder) {
        case 0:
            return yy + dateSeparator1 + mm + dateSeparator2 + dd;
        case 2:
            return mm + dateSeparator1 + dd + dateSeparator2 + yy;
        // Any order other than 0 and 2 gives day, month, year.
        default:
            return dd + dateSeparator1 + mm + dateSeparator2 + yy;
        }
    }
    return ReportValue::toText(value);
}
