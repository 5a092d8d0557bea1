/*
 * Draws the demo company's letterhead pictures and stores them as database rows. picture() paints
 * either a header or a footer on a white image of fixed size and returns it as PNG bytes; add()
 * calls it for both sides of four document types. The drawing helpers share the pixel size and the
 * accent colour of the document type, so the two sides of a type match.
 */
#include "DemoLetterheads.h"

#include "platform/ado/Command.h"
#include "platform/ado/Connection.h"

#include <QBuffer>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <cmath>

namespace DemoLetterheads {

namespace {

// The templates show letterheads 517 x 58 points; drawn at 3 pixels a point.
constexpr int Width = 1551;
// 58 points at 3 pixels each are 174, as 517 give the 1551 above. The coordinates in the drawing
// functions are such pixels and must stay below these limits.
constexpr int Height = 174;

const QColor Navy(0x1f, 0x3a, 0x5f);
const QColor Grey(0x55, 0x5b, 0x66);

// A colour of its own for each document type, on the rule below the name.
QColor accent(int documentType)
{
    // Type 4 takes the default colour, as would a number outside the known types.
    switch (documentType) {
    case 1: return QColor(0x2e, 0x7d, 0x32);
    case 2: return QColor(0x15, 0x65, 0xc0);
    case 3: return QColor(0xc6, 0x28, 0x28);
    default: return QColor(0xef, 0x6c, 0x00);
    }
}

void drawStar(QPainter& p, QPointF centre, qreal radius, const QColor& colour)
{
    QPainterPath star;
    // Eight corners, 45 degrees apart and starting at the top, alternate between the full radius
    // and 0.28 of it, which gives four points. Around (80, 80) with radius 50 the first corner is
    // (80, 30) and the second about (70.1, 70.1). The sine is subtracted because y grows
    // downwards.
    for (int i = 0; i < 8; ++i) {
        const qreal r = i % 2 == 0 ? radius : radius * 0.28;
        const qreal a = M_PI / 2 + i * M_PI / 4;
        const QPointF pt(centre.x() + r * std::cos(a), centre.y() - r * std::sin(a));
        i == 0 ? star.moveTo(pt) : star.lineTo(pt);
    }
    star.closeSubpath();
    p.fillPath(star, colour);
}

void drawHeader(QPainter& p, int documentType)
{
    p.setPen(Qt::NoPen);
    p.setBrush(Navy);
    p.drawEllipse(QPointF(80, 80), 62, 62);
    drawStar(p, QPointF(80, 80), 50, Qt::white);
    QFont name(QStringLiteral("DejaVu Sans"));
    name.setPixelSize(44);
    name.setBold(true);
    p.setFont(name);
    p.setPen(Navy);
    p.drawText(QRectF(170, 18, 1000, 70), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Nordlicht Bürobedarf GmbH"));
    QFont line(QStringLiteral("DejaVu Sans"));
    line.setPixelSize(26);
    p.setFont(line);
    p.setPen(Grey);
    p.drawText(QRectF(172, 92, 1000, 36), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Büro- und Papierwaren · Druckerzubehör · Ablage"));
    p.setPen(Qt::NoPen);
    p.setBrush(accent(documentType));
    // Starts where the company name starts and runs to the right edge: 1551 - 170 = 1381 pixels.
    p.drawRect(QRectF(170, 140, Width - 170, 6));
    QFont contact(QStringLiteral("DejaVu Sans"));
    contact.setPixelSize(22);
    p.setFont(contact);
    p.setPen(Grey);
    // The box ends at the image's right edge, so the right-aligned text keeps to it whatever its
    // length.
    p.drawText(QRectF(Width - 620, 30, 620, 32), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("Am Sandtorkai 12 · 20457 Hamburg"));
    p.drawText(QRectF(Width - 620, 66, 620, 32), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("Tel. +49 40 555 0120 · www.nordlicht-buero.example"));
}

void drawFooter(QPainter& p, int documentType)
{
    p.setPen(Qt::NoPen);
    p.setBrush(accent(documentType));
    p.drawRect(QRectF(0, 8, Width, 4));
    QFont small(QStringLiteral("DejaVu Sans"));
    small.setPixelSize(24);
    p.setFont(small);
    p.setPen(Grey);
    // 1551 / 3 gives columns of 517 pixels. The second and third are indented by 20, so the second
    // runs from 537 to 1034.
    const qreal column = Width / 3.0;
    const QStringList blocks[] = {
        {QStringLiteral("Nordlicht Bürobedarf GmbH"), QStringLiteral("Am Sandtorkai 12, 20457 Hamburg"),
         QStringLiteral("Geschäftsführung: M. Lindqvist")},
        {QStringLiteral("Amtsgericht Hamburg HRB 123456"), QStringLiteral("USt-IdNr. DE123456789"),
         QStringLiteral("Steuernr. 27/123/04567")},
        {QStringLiteral("Hanse Bank Hamburg"), QStringLiteral("IBAN DE12 2005 0550 1234 5678 90"),
         QStringLiteral("BIC HASPDEHHXXX")},
    };
    // Three columns of three lines, 40 pixels apart from y = 30: the last line ends at 30 + 80 +
    // 36 = 146, inside the 174.
    for (int c = 0; c < 3; ++c)
        for (int l = 0; l < blocks[c].size(); ++l)
            p.drawText(QRectF(c * column + (c == 0 ? 0 : 20), 30 + l * 40, column - 20, 36),
                       Qt::AlignLeft | Qt::AlignVCenter, blocks[c][l]);
}

} // namespace

QByteArray picture(int documentType, bool footer)
{
    QImage image(Width, Height, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        // The painter lives in a block of its own, because it must have finished with the image
        // before the image is saved.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        footer ? drawFooter(p, documentType) : drawHeader(p, documentType);
    }
    QByteArray png;
    // The buffer writes straight into png, so no file is needed on the way to the database.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

void add(ado::Connection& connection, const QString& company)
{
    ado::Command command(&connection, QStringLiteral("INSERT INTO KVN.DOCUMENT_GRAPHICS (COMPANY, DOCUMENT_TYPE, "
                                                     "DOCUMENT_LANGUAGE, DOCUMENT_HEADER, GRAPHIC) VALUES (?, ?, -1, ?, ?)"));
    // Four types by two sides make eight rows. DOCUMENT_HEADER receives side, which is 0 with the
    // header picture and 1 with the footer picture.
    for (int type = 1; type <= 4; ++type)
        for (int side = 0; side <= 1; ++side)
            command.Execute({company, type, side, picture(type, side == 1)});
}

} // namespace DemoLetterheads
