#pragma once

#include <QPixmap>
#include <QWidget>

class QLabel;

// The updater's progress window: borderless, rounded corners, a stretched
// background picture, the product's names from the language file, a large
// heading and the status line the update run writes.
class frmLogin : public QWidget {
    Q_OBJECT
public:
    // Loads "Zq_Lang.csv" from the update folder for the language and sets
    // the label texts; raises the CSV reader's error when the file cannot
    // be read (the window is then unusable).
    frmLogin(int languageNo, const QString& updateFolder, const QString& programBaseName,
             QWidget* parent = nullptr);

    void SetStatus(const QString& text);

    QLabel* lblWindowTitle = nullptr;
    QLabel* lblZq = nullptr;
    QLabel* lblProductShortName = nullptr;
    QLabel* lblProductLongName = nullptr;
    QLabel* lblZqLong = nullptr;
    QLabel* lblLoading = nullptr;
    QLabel* lblStatus = nullptr;

    // The background picture (the first picture of the window's image list).
    static QPixmap BackgroundPicture();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* addLabel(int left, int top, int width, int height, const QString& family, qreal points, bool bold,
                     bool italic, const QColor& colour, Qt::Alignment alignment, bool wrap);
    QPixmap m_background; // the picture at the window's size
};
