/*
 * Shows one page of a laid-out report at a time inside a scroll area, through a PageCanvas that
 * paints only that page at the current scale. The toolbar buttons, the page box, the zoom list and
 * the keys pressed in the scroll area all go through showPage, setZoom or setFit. Each of these
 * ends in updateControls, which works out the scale from the zoom and the screen's DPI, hands the
 * document, page and scale to the canvas, and brings every control up to date. When a fit mode is
 * set, applyFit recomputes the zoom from the viewport's size on each resize and each new report.
 * m_page counts from 1, while the canvas takes an index from 0.
 */
#include "platform/report/reportview.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>

#include <cmath>

namespace report {

// One page as it prints, at the view's zoom.
class PageCanvas : public QWidget
{
public:
    explicit PageCanvas(QWidget* parent)
        : QWidget(parent)
    {
        // Every paint fills the whole rectangle with white before drawing, so Qt need not erase
        // the background first.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    // The fixed size is the page size times the scale, which gives the scroll area its scroll
    // bars. For example, a page size of 850 by 1100 at scale 1.5 gives a widget of 1275 by 1650.
    // With no document the widget shrinks to 0 by 0.
    void show(DocumentPtr document, int index, double scale)
    {
        m_document = std::move(document);
        m_index = index;
        m_scale = scale;
        const QSizeF size = m_document ? m_document->pageSize * scale : QSizeF(0, 0);
        setFixedSize(size.toSize());
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        if (!m_document) {
            return;
        }
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        // Scaling the painter lets paintPage draw in the document's own page units. The scale
        // already combines the zoom and the screen factor.
        painter.scale(m_scale, m_scale);
        m_document->paintPage(painter, m_index);
    }

private:
    DocumentPtr m_document;
    int m_index = 0;
    double m_scale = 1;
};

namespace {

// The zoom list's entries that follow the view's size.
constexpr int FitWidthItem = -1;
// Both values are negative, so they can never match a percent stored in the zoom list; showZoom's
// findData depends on this.
constexpr int FitPageItem = -2;

QToolButton* toolButton(QWidget* parent, const char* name, const QString& text, QStyle::StandardPixmap icon,
                        const QString& tip)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setToolTip(tip);
    b->setAutoRaise(true);
    return b;
}

} // namespace

ReportView::ReportView(QWidget* parent)
    : QWidget(parent)
{
    m_first = toolButton(this, "btnFirstPage", tr("First"), QStyle::SP_MediaSkipBackward,
                         tr("First page (Home)"));
    m_previous = toolButton(this, "btnPreviousPage", tr("Previous"), QStyle::SP_MediaSeekBackward,
                            tr("Previous page (Page Up)"));
    m_next = toolButton(this, "btnNextPage", tr("Next"), QStyle::SP_MediaSeekForward,
                        tr("Next page (Page Down)"));
    m_last = toolButton(this, "btnLastPage", tr("Last"), QStyle::SP_MediaSkipForward, tr("Last page (End)"));
    m_print = toolButton(this, "btnPrint", tr("Print..."), QStyle::SP_FileIcon, tr("Print the report"));
    m_print->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_pageBox = new QSpinBox(this);
    m_pageBox->setObjectName(QStringLiteral("txtPage"));
    m_pageBox->setAccessibleName(tr("Page"));
    m_ofPages = new QLabel(this);
    m_ofPages->setObjectName(QStringLiteral("lblPageCount"));
    m_ofPages->setTextFormat(Qt::PlainText);
    m_zoomBox = new QComboBox(this);
    m_zoomBox->setObjectName(QStringLiteral("cboZoom"));
    m_zoomBox->setAccessibleName(tr("Zoom"));
    // Each entry's data is its percent, which the activated handler passes to setZoom.
    for (int z : { 50, 75, 100, 125, 150, 200 }) {
        m_zoomBox->addItem(QStringLiteral("%1%").arg(z), z);
    }
    m_zoomBox->addItem(tr("Fit width"), FitWidthItem);
    m_zoomBox->addItem(tr("Fit page"), FitPageItem);
    auto* pageLabel = new QLabel(tr("&Page"), this);
    pageLabel->setBuddy(m_pageBox);
    auto* zoomLabel = new QLabel(tr("&Zoom"), this);
    zoomLabel->setBuddy(m_zoomBox);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(4, 2, 4, 2);
    bar->addWidget(m_print);
    bar->addSpacing(12);
    bar->addWidget(m_first);
    bar->addWidget(m_previous);
    bar->addWidget(pageLabel);
    bar->addWidget(m_pageBox);
    bar->addWidget(m_ofPages);
    bar->addWidget(m_next);
    bar->addWidget(m_last);
    bar->addSpacing(12);
    bar->addWidget(zoomLabel);
    bar->addWidget(m_zoomBox);
    bar->addStretch(1);

    m_canvas = new PageCanvas(this);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("scrPage"));
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setWidget(m_canvas);
    // The filter takes Page Up, Page Down, Home and End before the scroll area handles them
    // itself.
    m_scroll->installEventFilter(this);
    m_scroll->setFocusPolicy(Qt::StrongFocus);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(bar);
    layout->addWidget(m_scroll, 1);
    // Focusing the view focuses the scroll area, so the navigation keys reach the filter.
    setFocusProxy(m_scroll);

    connect(m_first, &QToolButton::clicked, this, [this] { showPage(1); });
    // The page number passed here may fall outside the report; showPage clamps it, so Previous on
    // page 1 stays on page 1.
    connect(m_previous, &QToolButton::clicked, this, [this] { showPage(m_page - 1); });
    connect(m_next, &QToolButton::clicked, this, [this] { showPage(m_page + 1); });
    connect(m_last, &QToolButton::clicked, this, [this] { showPage(pageCount()); });
    connect(m_print, &QToolButton::clicked, this, &ReportView::printRequested);
    // This fires only for user edits, because updateControls blocks the box's signals while it
    // sets the value.
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int page) { showPage(page); });
    // activated fires only on a user's choice, so the setCurrentIndex in showZoom does not call
    // setZoom or setFit again.
    connect(m_zoomBox, &QComboBox::activated, this, [this](int index) {
        const int data = m_zoomBox->itemData(index).toInt();
        if (data == FitWidthItem) {
            setFit(Fit::Width);
        } else if (data == FitPageItem) {
            setFit(Fit::Page);
        } else {
            setZoom(data);
        }
    });
    // With no document, the canvas is 0 by 0, the page box reads 0 of 0, and every button is
    // disabled.
    updateControls();
}

// A new report opens at page 1, and applyFit works out a fitted zoom for its page size before
// updating the controls.
void ReportView::setReportSource(DocumentPtr document)
{
    m_document = std::move(document);
    m_page = 1;
    applyFit();
}

void ReportView::replaceReportSource(DocumentPtr document)
{
    m_document = std::move(document);
    // Keeps the page in view, clamped in case there are now fewer pages: page 7 of a report that
    // now has 5 pages becomes 5, and an empty report gives 1. The fit and the scroll position are
    // left unchanged.
    m_page = std::clamp(m_page, 1, std::max(1, pageCount()));
    updateControls();
}

int ReportView::pageCount() const
{
    return m_document ? m_document->pageCount() : 0;
}

void ReportView::setZoom(int percent)
{
    // An explicit percent leaves fit mode, so later resizes do not overwrite it. A request of 1000
    // becomes 400, and one of 5 becomes 10.
    m_fit = Fit::None;
    m_zoom = std::clamp(percent, 10, 400);
    showZoom();
    updateControls();
}

void ReportView::setFit(Fit fit)
{
    m_fit = fit;
    applyFit();
    // applyFit does not touch the zoom list, so showZoom selects the fit entry afterwards.
    showZoom();
}

QSize ReportView::pageSizeAt100() const
{
    if (!m_document) {
        return QSize();
    }
    // scaleFor turns page units into screen pixels at 100 %. Rounding up keeps a fraction of a
    // pixel from being cut off.
    const double scale = ReportDocument::scaleFor(logicalDpiX());
    return QSize(int(std::ceil(m_document->pageSize.width() * scale)),
                 int(std::ceil(m_document->pageSize.height() * scale)));
}

void ReportView::showZoom()
{
    // In a fit mode the list shows the fit entry, not the computed percent. A percent that is not
    // in the list, such as 90, clears the selection.
    const int data = m_fit == Fit::Width ? FitWidthItem : m_fit == Fit::Page ? FitPageItem : m_zoom;
    const int index = m_zoomBox->findData(data);
    if (index >= 0) {
        m_zoomBox->setCurrentIndex(index);
    } else {
        m_zoomBox->setCurrentIndex(-1);
    }
}

void ReportView::applyFit()
{
    const QSize page = pageSizeAt100();
    // With no document or a zero-sized page, the zoom keeps its last value.
    if (m_fit == Fit::None || page.isEmpty()) {
        updateControls();
        return;
    }
    // The room the page has with no scroll bars; a fitted width leaves room for the vertical one.
    const QSize room = m_scroll->maximumViewportSize();
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scroll);
    // For example, a viewport 1000 wide, a scroll bar 16 wide and a page 800 wide at 100 % give
    // 123 for Fit::Width. For Fit::Page, a viewport 700 high against a page 1035 high gives 67.6,
    // which is the smaller of the two and wins.
    double percent = 100.0 * (room.width() - (m_fit == Fit::Width ? bar : 0)) / page.width();
    if (m_fit == Fit::Page) {
        percent = std::min(percent, 100.0 * room.height() / page.height());
    }
    // Rounding down keeps a fitted page from overflowing its room by a fraction of a pixel. The
    // range is the same as setZoom's.
    m_zoom = std::clamp(int(std::floor(percent)), 10, 400);
    updateControls();
}

void ReportView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_fit != Fit::None) {
        applyFit();
    }
}

void ReportView::viewReport()
{
    showPage(1);
}

void ReportView::showPage(int page)
{
    // Page 0 becomes 1, page 9 of 5 becomes 5, and with no document the page is 1. The scroll then
    // returns to the top of the newly shown page.
    m_page = std::clamp(page, 1, std::max(1, pageCount()));
    updateControls();
    m_scroll->verticalScrollBar()->setValue(0);
}

void ReportView::updateControls()
{
    const int count = pageCount();
    // A zoom of 150 multiplies the screen's 100 % factor by 1.5.
    const double scale = m_zoom / 100.0 * ReportDocument::scaleFor(logicalDpiX());
    m_canvas->show(m_document, m_page - 1, scale);
    // Without the blocker, setValue would emit valueChanged, which would call showPage again and
    // reset the scroll position.
    const QSignalBlocker block(m_pageBox);
    // An empty report shows 0 within a range of 0 to 0.
    m_pageBox->setRange(count > 0 ? 1 : 0, count);
    m_pageBox->setValue(count > 0 ? m_page : 0);
    // complete is false while layout continues; the label says so until replaceReportSource
    // delivers the finished document.
    m_ofPages->setText(!m_document || m_document->complete ? tr("of %1").arg(count)
                                                           : tr("of %1, laying out the rest...").arg(count));
    m_first->setEnabled(m_page > 1);
    m_previous->setEnabled(m_page > 1);
    m_next->setEnabled(m_page < count);
    m_last->setEnabled(m_page < count);
    m_print->setEnabled(count > 0);
}

bool ReportView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_scroll && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        QScrollBar* bar = m_scroll->verticalScrollBar();
        switch (key->key()) {
        // Page Down scrolls one step at a time until the bottom of the page, then moves to the
        // next page, which showPage shows from its top.
        case Qt::Key_PageDown:
            // Down the page first, then on to the next one.
            if (bar->value() < bar->maximum()) {
                bar->setValue(bar->value() + bar->pageStep());
            } else if (m_page < pageCount()) {
                showPage(m_page + 1);
            }
            return true;
        case Qt::Key_PageUp:
            if (bar->value() > bar->minimum()) {
                bar->setValue(bar->value() - bar->pageStep());
            } else if (m_page > 1) {
                showPage(m_page - 1);
                // Going back, the previous page is shown at its bottom, so reading upward
                // continues without a jump.
                bar->setValue(bar->maximum());
            }
            // Returning true consumes the key, so the scroll area does not scroll a second time.
            return true;
        case Qt::Key_Home:
            showPage(1);
            return true;
        case Qt::Key_End:
            showPage(pageCount());
            return true;
        default:
            break;
        }
    }
    // Other keys and other watched objects fall through to the default handling.
    return QWidget::eventFilter(watched, event);
}

} // namespace report
