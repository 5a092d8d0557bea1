#pragma once

#include "controls/widgets/ZqControlBase.h"

#include <vector>

// A painted progress bar: the filled part in the highlight colours, the rest
// in the button colours, one caption across both. A new Value repaints only
// the strip between the old and the new filled width.
class ZqProgress : public ZqControlBase {
    Q_OBJECT
    Q_PROPERTY(int Alignment READ Alignment WRITE setAlignment)
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(uint ButtonFace READ ButtonFace WRITE setButtonFace)
    Q_PROPERTY(uint ButtonText READ ButtonText WRITE setButtonText)
    Q_PROPERTY(uint HighlightBackground READ HighlightBackground WRITE setHighlightBackground)
    Q_PROPERTY(uint HighlightText READ HighlightText WRITE setHighlightText)
    Q_PROPERTY(int Max READ Max WRITE setMax)
    Q_PROPERTY(int Value READ Value WRITE setValue)
public:
    explicit ZqProgress(QWidget* parent = nullptr);

    int Alignment() const { return m_alignment; }
    void setAlignment(int v);
    QString Caption() const { return m_caption; }
    void setCaption(const QString& v);
    OleColor ButtonFace() const { return m_face; }
    void setButtonFace(OleColor v);
    OleColor ButtonText() const { return m_text; }
    void setButtonText(OleColor v);
    OleColor HighlightBackground() const { return m_hiBack; }
    void setHighlightBackground(OleColor v);
    OleColor HighlightText() const { return m_hiText; }
    void setHighlightText(OleColor v);
    int Max() const { return m_max; }
    void setMax(int v);
    int Value() const { return m_value; }
    void setValue(int v);

    // One strip of a repaint: x from x0 to x1, in the filled or unfilled colours.
    struct Strip {
        int x0, x1;
        bool filled;
        bool operator==(const Strip&) const = default;
    };
    // The filled width of a bar W pixels wide.
    static int filledWidth(int value, int max, int width);
    // What a full or an incremental repaint draws.
    static std::vector<Strip> strips(int lastFilled, int filled, int width, bool full, bool anyFill);
    int lastFilledWidth() const { return m_lastFilled; }

    void ReadProperties(const QVariantMap& bag) override;
    QVariantMap WriteProperties() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    void fullRepaint();
    void resetCaption() { m_captionPos = QPoint(); }

    int m_alignment = 0;
    QString m_caption;
    OleColor m_face = SysColor::ButtonFace, m_text = SysColor::ButtonText;
    OleColor m_hiBack = SysColor::Highlight, m_hiText = SysColor::HighlightText;
    int m_max = 100, m_value = 0;
    bool m_shown = false;
    int m_lastFilled = 0;
    QPoint m_captionPos;
};
