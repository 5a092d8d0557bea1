/*
 * Declares a label widget that keeps its caption, colours, fonts and layout switches in its own
 * fields and overrides the paint, resize, show, hide and mouse events. Every property getter just
 * returns its field, so reading one causes no layout or drawing. The configured looks (ForeColor
 * and the link fonts and colours) are held apart from the surface font and colour, which are what
 * the caption is drawn in at the moment. ReadProperties and WriteProperties carry the settings in
 * and out as a map of names to values.
 */
#pragma once

#include "controls/widgets/ZqControlBase.h"

class QTimer;

// The values are written out because the class holds and passes Style, Ellipsis and AlignmentV as
// plain int; renumbering an enumerator would change the meaning of numbers that callers already
// hold.
enum ZqLabelStyles { lsNormal = 0, lsHyperlink = 1 };
enum ZqLabelEllipsisTypes { etNone = 0, etEnd = 1, etPath = 2 };
enum VerticalAlignments { vaTop = 0, vaCenter = 1, vaBottom = 2 };

// The library's painted label: translated captions, automatic size, ellipsis,
// and a hyperlink style with hover and click looks and a Click event.
class ZqLabel : public ZqControlBase {
    Q_OBJECT
    Q_PROPERTY(bool Enabled READ Enabled WRITE setEnabled)
    Q_PROPERTY(int AlignmentH READ AlignmentH WRITE setAlignmentH)
    Q_PROPERTY(int AlignmentV READ AlignmentV WRITE setAlignmentV)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE setAutoSize)
    Q_PROPERTY(uint BackColor READ BackColor WRITE setBackColor)
    Q_PROPERTY(int BackStyle READ BackStyle WRITE setBackStyle)
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(QString CaptionLangId READ CaptionLangId WRITE setCaptionLangId)
    Q_PROPERTY(int CaptionSuffix READ CaptionSuffix WRITE setCaptionSuffix)
    Q_PROPERTY(int Ellipsis READ Ellipsis WRITE setEllipsis)
    Q_PROPERTY(uint ForeColor READ ForeColor WRITE setForeColor)
    Q_PROPERTY(int Style READ Style WRITE setStyle)
    Q_PROPERTY(QFont LinkClickFont READ LinkClickFont WRITE setLinkClickFont)
    Q_PROPERTY(uint LinkClickForeColor READ LinkClickForeColor WRITE setLinkClickForeColor)
    Q_PROPERTY(QFont LinkHoverFont READ LinkHoverFont WRITE setLinkHoverFont)
    Q_PROPERTY(uint LinkHoverForeColor READ LinkHoverForeColor WRITE setLinkHoverForeColor)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE setWordWrap)
public:
    explicit ZqLabel(QWidget* parent = nullptr);

    bool Enabled() const { return m_enabled; }
    // Hides QWidget's non-virtual setEnabled, so a call made through a QWidget pointer runs the
    // base version and not this one. Enabled() likewise reads m_enabled, not the widget's
    // isEnabled().
    void setEnabled(bool v);
    int AlignmentH() const { return m_alignH; }
    void setAlignmentH(int v);
    int AlignmentV() const { return m_alignV; }
    void setAlignmentV(int v);
    bool AutoSize() const { return m_autoSize; }
    void setAutoSize(bool v);
    OleColor BackColor() const { return m_backColor; }
    void setBackColor(OleColor v);
    int BackStyle() const { return m_backStyle; }
    void setBackStyle(int v);
    QString Caption() const { return m_caption; }
    // Raises 0x80040000 while CaptionLangId is set.
    void setCaption(const QString& v);
    QString CaptionLangId() const { return m_langId; }
    void setCaptionLangId(const QString& v);
    int CaptionSuffix() const { return m_suffix; }
    void setCaptionSuffix(int v);
    int Ellipsis() const { return m_ellipsis; }
    void setEllipsis(int v);
    OleColor ForeColor() const { return m_foreColor; }
    void setForeColor(OleColor v);
    int Style() const { return m_style; }
    void setStyle(int v);
    QFont LinkClickFont() const { return m_clickFont; }
    void setLinkClickFont(const QFont& v);
    OleColor LinkClickForeColor() const { return m_clickColor; }
    void setLinkClickForeColor(OleColor v);
    QFont LinkHoverFont() const { return m_hoverFont; }
    void setLinkHoverFont(const QFont& v);
    OleColor LinkHoverForeColor() const { return m_hoverColor; }
    void setLinkHoverForeColor(OleColor v);
    bool WordWrap() const { return m_wordWrap; }
    void setWordWrap(bool v);

    // The layout pass without drawing: sizes the label when AutoSize is on.
    void AutoSizeControl();
    // The layout pass and a drawing now.
    void Paint();

    // The font and colour the caption is drawn in now.
    QFont surfaceFont() const { return m_surfaceFont; }
    // Differs from ForeColor(), which returns the configured colour and not the one in use. Both
    // fields start as SysColor::ButtonText.
    OleColor surfaceColor() const { return m_surfaceColor; }
    bool isHover() const { return m_hover; }
    bool isPressed() const { return m_pressed; }

    void ReadProperties(const QVariantMap& bag) override;
    QVariantMap WriteProperties() const override;

signals:
    void Click(int Button);
    void MouseHover();
    void MouseLeave();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;
    void changeEvent(QEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    // The parameter type is part of the override: a Qt release whose enterEvent takes a plain
    // QEvent would reject this line.
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    void InitProperties();
    void DrawLabelText(QPainter* painter);
    void ApplyLinkAppearance();
    void SetLinkState(bool hover, bool pressed);
    void RedrawParentLater();
    void translate();
    int textFlags() const;
    // Const and returning by value, so fitting the text to a rectangle leaves m_caption alone and
    // Caption() still gives the full string.
    QString shownText(const QRect& r, int flags) const;
    void changed(const char* name);
    void repaintWhenLoaded();

    bool m_enabled = true;
    // The two directions start differently: horizontal at 0, vertical at the centre.
    int m_alignH = 0, m_alignV = vaCenter;
    bool m_autoSize = false;
    OleColor m_backColor = SysColor::ButtonFace;
    int m_backStyle = 0;
    QString m_caption, m_langId;
    int m_suffix = 0, m_ellipsis = etNone;
    OleColor m_foreColor = SysColor::ButtonText;
    int m_style = lsNormal;
    QFont m_clickFont, m_hoverFont, m_surfaceFont;
    // These start equal to m_foreColor, so the normal, hover and click colours differ only once
    // one of them has been set.
    OleColor m_clickColor = SysColor::ButtonText, m_hoverColor = SysColor::ButtonText;
    OleColor m_surfaceColor = SysColor::ButtonText;
    bool m_wordWrap = false;
    // Hover and pressed are separate flags, handed to SetLinkState as a pair, so a change of both
    // needs one call.
    bool m_hover = false, m_pressed = false, m_measured = false, m_loaded = false, m_shown = false;
    bool m_settingFont = false;
};
