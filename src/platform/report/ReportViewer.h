#pragma once

#include <QHash>
#include <QImage>
#include <QStringList>
#include <QWidget>

class QComboBox;
class QLabel;
class QScrollArea;
class QToolButton;
class ReportDocument;

// A page view over a report's pages: one page at a time, rendered when it is
// first shown at the current zoom and kept for later visits; a tool bar with
// first, previous, next and last page, "n of m", the zoom and a print button.
// PgUp/PgDn/Home/End turn pages, Ctrl+wheel zooms. The viewer never prints by
// itself: its print button only emits PrintButtonClicked.
class ReportViewer : public QWidget {
    Q_OBJECT
public:
    explicit ReportViewer(QWidget* parent = nullptr);
    ~ReportViewer() override;

    // The report shown (not owned); nullptr shows nothing.
    void setReportSource(ReportDocument* report);
    ReportDocument* ReportSource() const { return m_report; }
    // Lays the report out and shows its first page.
    void ViewReport();
    // Percent of the page's actual size (10 to 400).
    void Zoom(int percent);
    int ZoomLevel() const { return m_zoom; }

    // 1-based; 0 while nothing is shown.
    int CurrentPageNumber() const { return m_pageCount ? m_page + 1 : 0; }
    int PageCount() const { return m_pageCount; }
    void ShowFirstPage();
    void ShowPreviousPage();
    void ShowNextPage();
    void ShowLastPage();
    void ShowNthPage(int pageNumber);

    // The image of the page in view, and how many page images were rendered.
    QImage PageImage() const { return m_cache.value(m_page); }
    int RenderCount() const { return m_renders; }
    QString PageText() const;
    // The tool bar's texts in the window's language: the print button, the
    // page count ("%1 of %2") and the tooltips of first, previous, next and last page.
    void SetTexts(const QString& print, const QString& pageOf, const QStringList& pageTips = {});

    QToolButton* FirstButton() const { return m_first; }
    QToolButton* PreviousButton() const { return m_previous; }
    QToolButton* NextButton() const { return m_next; }
    QToolButton* LastButton() const { return m_last; }
    QToolButton* PrintButton() const { return m_print; }
    QComboBox* ZoomBox() const { return m_zoomBox; }

signals:
    // UseDefault comes in true; a handler that prints sets it false.
    void PrintButtonClicked(bool& UseDefault);
    void FirstPageButtonClicked();
    void PrevPageButtonClicked();
    void NextPageButtonClicked();
    void LastPageButtonClicked();
    void GoToPageNClicked();
    void ZoomLevelChanged(int percent);
    void ViewChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void showPage(int index);
    void render();
    void updateControls();

    ReportDocument* m_report = nullptr;
    int m_page = 0;
    int m_pageCount = 0;
    int m_zoom = 100;
    int m_renders = 0;
    QString m_pageOf = QStringLiteral("%1 of %2");
    QHash<int, QImage> m_cache; // by 0-based page, at the current zoom
    QToolButton *m_first, *m_previous, *m_next, *m_last, *m_print;
    QLabel* m_pageLabel;
    QComboBox* m_zoomBox;
    QScrollArea* m_scroll;
    QLabel* m_canvas;
};
