/*
 * Declares a header strip that keeps its captions, colour and options in its own fields and
 * exposes them as Qt properties. The getters read these fields, not the child widgets, so a setter
 * has to keep field and child in step. Captions, labels and separators are held in pairs reached
 * by index. Two signals pass help and close clicks to the owner.
 */
#pragma once

#include "controls/widgets/ZqControlBase.h"

class QLabel;
class ZqLabel;
class ZqLine;
class ZqSimpleButton;

// The title strip across the top of a data window: a caption at each end,
// optional help picture and close button, a separator and a spacer band.
class ZqFormHeader : public ZqControlBase {
    Q_OBJECT
    Q_PROPERTY(QString CaptionLeft READ CaptionLeft WRITE setCaptionLeft)
    Q_PROPERTY(QString CaptionRight READ CaptionRight WRITE setCaptionRight)
    Q_PROPERTY(uint CaptionColor READ CaptionColor WRITE setCaptionColor)
    Q_PROPERTY(bool IncludesSpacer READ IncludesSpacer WRITE setIncludesSpacer)
    Q_PROPERTY(bool HelpButton READ HelpButton WRITE setHelpButton)
    Q_PROPERTY(bool CloseButton READ CloseButton WRITE setCloseButton)
public:
    explicit ZqFormHeader(QWidget* parent = nullptr);

    QString CaptionLeft() const { return m_captions[0]; }
    void setCaptionLeft(const QString& v);
    QString CaptionRight() const { return m_captions[1]; }
    void setCaptionRight(const QString& v);
    OleColor CaptionColor() const { return m_captionColor; }
    void setCaptionColor(OleColor v);
    bool IncludesSpacer() const { return m_includesSpacer; }
    void setIncludesSpacer(bool v);
    bool HelpButton() const { return m_helpButton; }
    void setHelpButton(bool v);
    bool CloseButton() const { return m_closeButton; }
    void setCloseButton(bool v);
    // Gives the strip and both captions the font.
    void setHeaderFont(const QFont& f);

    // The index must be 0 or 1, here and in zqlnSep, since it goes straight into a two-element
    // array.
    ZqLabel* lblHeader(int i) const { return m_lbl[i]; }
    ZqLine* zqlnSep(int i) const { return m_sep[i]; }
    ZqLine* zqlnSpacer() const { return m_spacer; }
    ZqSimpleButton* zqsbClose() const { return m_close; }
    QLabel* imgHelp() const { return m_help; }

    void ReadProperties(const QVariantMap& bag) override;
    QVariantMap WriteProperties() const override;

signals:
    void HelpClicked();
    void CloseClicked();

protected:
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;
    // Qt calls this for another object once installEventFilter has been called on that object with
    // this strip.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setCaption(int i, const QString& v);
    void layoutStrip();

    // Index 0 is the left caption and 1 the right, as the getters read them.
    QString m_captions[2];
    OleColor m_captionColor = SysColor::ButtonText;
    bool m_includesSpacer = true, m_helpButton = false, m_closeButton = false;
    // These pointers have no initialiser here, so the constructor must set them before an accessor
    // is used.
    ZqLabel* m_lbl[2];
    ZqLine* m_sep[2];
    ZqLine* m_spacer;
    ZqSimpleButton* m_close;
    QLabel* m_help;
};
