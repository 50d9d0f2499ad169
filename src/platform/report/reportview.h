#pragma once

#include "platform/ui/widgetunit.h"

#include "platform/report/document.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QScrollArea;
class QSpinBox;
class QToolButton;

namespace report {

class PageCanvas;

// Shows a laid-out report one page at a time, at a chosen zoom, with page navigation: the buttons,
// or Page Up, Page Down, Home and End. It paints only the page in view, however long the report.
class ReportView : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int Zoom READ zoom WRITE setZoom)
    Q_PROPERTY(int CurrentPage READ currentPage WRITE showPage)
    Q_PROPERTY(int PageCount READ pageCount)

public:
    explicit ReportView(QWidget* parent = nullptr);

    void setReportSource(DocumentPtr document);
    // The same report, laid out further: the page in view stays.
    void replaceReportSource(DocumentPtr document);
    DocumentPtr reportSource() const { return m_document; }
    // Percent of the printed size.
    void setZoom(int percent);
    int zoom() const { return m_zoom; }
    // The zoom that follows the view's size: the page as wide as the view, or the whole page in it.
    enum class Fit
    {
        None,
        Width,
        Page,
    };
    void setFit(Fit fit);
    Fit fit() const { return m_fit; }
    // The page's size on the screen at 100 %.
    QSize pageSizeAt100() const;
    // Shows the first page.
    void viewReport();

    int currentPage() const { return m_page; } // from 1
    int pageCount() const;
    void showPage(int page);

signals:
    void printRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateControls();
    void applyFit();
    void showZoom();

    DocumentPtr m_document;
    int m_zoom = 100;
    Fit m_fit = Fit::None;
    int m_page = 1;
    PageCanvas* m_canvas;
    QScrollArea* m_scroll;
    QToolButton* m_first;
    QToolButton* m_previous;
    QToolButton* m_next;
    QToolButton* m_last;
    QToolButton* m_print;
    QSpinBox* m_pageBox;
    QLabel* m_ofPages;
    QComboBox* m_zoomBox;
};

} // namespace report
