/*
 * Builds and paints a borderless, rounded progress window of fixed size. The constructor sets the
 * size first, since the background and the centring depend on it, then creates the labels, loads
 * the language table and fills in the texts. Resizing rebuilds the window's mask and the scaled
 * picture, and painting only draws that stored picture and the outline. Later changes of the
 * status line come through SetStatus.
 */
#include "updater/frmLogin.h"

#include "updater/modLanguage.h"
#include "controls/widgets/Twips.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>

#include <algorithm>

namespace {

using Twips::px;
// Sizes and positions are in twips, 1440 to the inch. At 96 dpi a pixel is 15 twips, so the window
// is 432 by 332 pixels, exactly twice the 216 by 166 background picture.
constexpr int WidthTwips = 6480;
constexpr int HeightTwips = 4980;
constexpr int CornerPixels = 14;


const QColor DarkGreen(0x00, 0x49, 0x00);
const QColor PaleGreen(0xD5, 0xF4, 0xD5);

QPainterPath rounded(const QRectF& r, qreal ellipse)
{
    // The ellipse argument is the full width of the corner's ellipse, while Qt takes radii: 14
    // gives a corner radius of 7.
    QPainterPath p;
    p.addRoundedRect(r, ellipse / 2, ellipse / 2);
    return p;
}

} // namespace

QPixmap frmLogin::BackgroundPicture()
{
    // A small picture, stretched to the window: a dark title band that
    // fades into white towards the maker's name, a pale body and a green
    // rule over the status area.
    QImage img(216, 166, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    // The band stays dark up to 0.55 of the width and is pale from 0.8 on. In a window 432 pixels
    // wide that is about 238 and 346, so the pale window title, which ends near 232, stays on the
    // dark part.
    QLinearGradient band(0, 0, 216, 0);
    band.setColorAt(0, QColor(0x00, 0x49, 0x00));
    band.setColorAt(0.55, QColor(0x2E, 0x7A, 0x2E));
    band.setColorAt(0.8, QColor(0xEE, 0xF8, 0xEE));
    band.setColorAt(1, QColor(0xEE, 0xF8, 0xEE));
    p.fillRect(QRect(0, 0, 216, 16), band);
    QLinearGradient body(0, 16, 0, 166);
    body.setColorAt(0, QColor(0xEE, 0xF8, 0xEE));
    body.setColorAt(0.55, Qt::white);
    body.setColorAt(1, QColor(0xE4, 0xF2, 0xE4));
    p.fillRect(QRect(0, 16, 216, 150), body);
    p.fillRect(QRect(12, 140, 192, 1), QColor(0x7F, 0xB8, 0x7F));
    return QPixmap::fromImage(img);
}

frmLogin::frmLogin(int languageNo, const QString& updateFolder, const QString& programBaseName, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setWindowTitle(QStringLiteral("Updating"));
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(px(WidthTwips), px(HeightTwips));
    QFont base(QStringLiteral("Arial"));
    base.setPointSizeF(14.25);
    setFont(base);

    m_background = BackgroundPicture().scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

    lblWindowTitle = addLabel(300, 210, 3180, 225, QStringLiteral("Arial"), 9.75, true, true, PaleGreen,
                              Qt::AlignLeft | Qt::AlignVCenter, false);
    lblZq = addLabel(4035, 45, 2235, 360, QStringLiteral("Times New Roman"), 18, true, false, Qt::black,
                     Qt::AlignRight | Qt::AlignVCenter, false);
    lblProductShortName = addLabel(600, 585, 5355, 435, QStringLiteral("Arial"), 21.75, true, false, DarkGreen,
                                   Qt::AlignHCenter | Qt::AlignTop, false);
    lblProductLongName = addLabel(300, 1080, 5895, 375, QStringLiteral("Arial"), 15.75, false, false, DarkGreen,
                                  Qt::AlignHCenter | Qt::AlignTop, true);
    lblZqLong = addLabel(300, 1500, 5895, 255, QStringLiteral("Arial"), 9, true, false, DarkGreen,
                         Qt::AlignHCenter | Qt::AlignTop, true);
    lblLoading = addLabel(240, 2820, 6015, 735, QStringLiteral("Arial"), 27.75, false, true, DarkGreen,
                          Qt::AlignHCenter | Qt::AlignVCenter, false);
    lblStatus = addLabel(240, 4560, 6015, 195, QStringLiteral("Arial"), 8.25, false, false, DarkGreen,
                         Qt::AlignHCenter | Qt::AlignVCenter, false);
    lblZq->setText(QStringLiteral("Zq"));
    lblZqLong->setText(QStringLiteral("Zq Zezaziv"));

    // The file name is appended as plain text, so the folder needs its closing slash.
    QString folder = updateFolder;
    if (!folder.endsWith(u'/'))
        folder += u'/';
    // The table must be loaded before the lookups below, which would otherwise yield only their
    // default texts. An error raised here leaves the constructor, and no window exists.
    modLanguage::LoadLanguageCsv(languageNo, folder + QStringLiteral("Zq_Lang.csv"));
    using modLanguage::LookupLanguageText;
    // Suffix 2 adds "..." to the heading and the status; the product names take none.
    lblLoading->setText(LookupLanguageText(QStringLiteral("1"), QStringLiteral("Updating"), 2));
    lblStatus->setText(LookupLanguageText(QStringLiteral("2"), QStringLiteral("Preparing to update"), 2));
    lblProductShortName->setText(LookupLanguageText(QStringLiteral("5"), programBaseName));
    lblProductLongName->setText(LookupLanguageText(QStringLiteral("6"), QString()));
    lblWindowTitle->setText(LookupLanguageText(QStringLiteral("7"), QString()));

    // Without a primary screen the window is not moved. The available area leaves out panels and
    // docks.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// Position and size are given in twips. The height can only grow beyond the given one, to hold a
// line of the label's font. The window is the label's parent and deletes it.
QLabel* frmLogin::addLabel(int left, int top, int width, int height, const QString& family, qreal points, bool bold,
                           bool italic, const QColor& colour, Qt::Alignment alignment, bool wrap)
{
    auto* label = new QLabel(this);
    QFont f(family);
    f.setPointSizeF(points);
    f.setBold(bold);
    f.setItalic(italic);
    label->setFont(f);
    // Tall enough for the font here, whose metrics differ from the original's.
    label->setGeometry(px(left), px(top), px(width), std::max(px(height), label->fontMetrics().height()));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, colour);
    label->setPalette(pal);
    label->setAlignment(alignment);
    label->setWordWrap(wrap);
    label->setAttribute(Qt::WA_TranslucentBackground);
    return label;
}

// Setting the text only schedules a repaint, so the new status shows once events are processed.
void frmLogin::SetStatus(const QString& text)
{
    lblStatus->setText(text);
}

// Mask and picture both depend on the size and must be renewed together. The mask works in whole
// pixels, so the smooth edge of the corners comes from paintEvent.
void frmLogin::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Nothing outside the curved corners belongs to the window.
    setMask(QRegion(rounded(QRectF(rect()), CornerPixels).toFillPolygon().toPolygon()));
    m_background = BackgroundPicture().scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void frmLogin::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    p.setClipPath(rounded(r, CornerPixels));
    p.drawPixmap(rect(), m_background);
    // The outlines are drawn without the clip, which would cut into their edge pixels.
    p.setClipping(false);
    p.setPen(QPen(palette().color(QPalette::WindowText), 1));
    p.setBrush(Qt::NoBrush);
    // The half-pixel offset centres the one-pixel pen on the outermost pixels: at a width of 432
    // the line runs from 0.5 to 431.5.
    p.drawPath(rounded(QRectF(0.5, 0.5, width() - 1, height() - 1), CornerPixels));
    // The straight sides of this second outline fall just outside the window; only its rounder
    // corners, of radius 11.5, reach inside and thicken the border there.
    p.drawPath(rounded(QRectF(-0.5, -0.5, width() + 1, height() + 1), 23));
}
