#pragma once

#include <QFont>
#include <QStringList>
#include <QWidget>

class QLabel;
class QMenu;

// The strip across the top of an open dropdown list: "Sorted By: <caption>"
// and a menu of the column captions from which another sort column is chosen.
class ZqDropdownHeader : public QWidget {
    Q_OBJECT
public:
    explicit ZqDropdownHeader(QWidget* parent = nullptr);

    void SetColumns(const QStringList& captions);
    int SortedColIndex() const { return m_sorted; }
    void setSortedColIndex(int index);
    bool MenuVisible() const { return m_menuVisible; }
    void setMenuVisible(bool on) { m_menuVisible = on; }
    QString labelText() const { return m_labelText; }
    // Built at its first use: most lists are never opened.
    QMenu* menu() const;
    // A click on the label: closes a menu that counts as open, else opens it.
    void labelClicked();

signals:
    void ColumnChosen(int index);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The caption and arrow labels, made when the strip is first shown.
    void buildLabels();
    void placeArrow();

    QStringList m_captions;
    QString m_measuredText; // the caption the arrow was last placed after, and its width
    QFont m_measuredFont;
    int m_measuredWidth = 0;
    QString m_prefix;
    QString m_labelText;
    int m_sorted = -1;
    bool m_menuVisible = false;
    QLabel* m_label = nullptr;
    QLabel* m_arrow = nullptr;
    mutable QMenu* m_menu = nullptr;
};
