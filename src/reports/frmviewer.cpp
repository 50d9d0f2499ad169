#include "reports/frmviewer.h"

#include "core/errhndlr.h"
#include "platform/db/lqerror.h"
#include "platform/report/reportview.h"
#include "reports/prnsetup.h"

#include <QApplication>
#include <QBoxLayout>
#include <QGuiApplication>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QThread>

#include <optional>

FrmViewer::FrmViewer()
    : m_viewer(new report::ReportView(this))
{
    setObjectName(QStringLiteral("frmViewer"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_viewer->setObjectName(QStringLiteral("CRViewer"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_viewer);
    connect(m_viewer, &report::ReportView::printRequested, this,
            [this] { PrintReport(m_viewer->reportSource(), windowTitle()); });
    for (const QKeySequence& keys : { QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W) }) {
        connect(new QShortcut(keys, this), &QShortcut::activated, this, &QWidget::close);
    }
}

void FrmViewer::completeReport(report::Completion rest)
{
    struct Outcome
    {
        report::DocumentPtr document;
        std::optional<LqError> error; // kept whole: a damaged definition is told from a missing one
    };
    auto outcome = std::make_shared<Outcome>();
    QThread* worker = QThread::create([rest = std::move(rest), outcome] {
        try {
            outcome->document = rest();
        } catch (const LqError& e) {
            outcome->error = e;
        } catch (const std::bad_alloc&) {
            outcome->error = LqError(Err::OutOfMemory, engineErrorText(Err::OutOfMemory));
        }
    });
    setCursor(Qt::BusyCursor);
    // The thread finishes on its own even when the window is closed first; its work is then dropped.
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    connect(worker, &QThread::finished, this, [this, outcome] {
        unsetCursor();
        if (outcome->document) {
            m_viewer->replaceReportSource(outcome->document);
            return;
        }
        close();
        ErrorExit(outcome->error.value_or(LqError(0, QString())), "RunReport");
    });
    worker->start();
}

void CloseAllViewers()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("frmViewer")) {
            w->close();
        }
    }
}

void WindowReportOutput::view(report::DocumentPtr document, report::Completion rest, const QString& caption)
{
    auto* frmViewer = new FrmViewer; // deletes itself when closed
    frmViewer->setWindowTitle(caption);
    report::ReportView* viewer = frmViewer->CRViewer();
    viewer->setReportSource(std::move(document));
    viewer->setZoom(100);
    viewer->viewReport();
    // As wide as the page at 100 % with the vertical scroll bar beside it, as tall as the screen
    // allows. On a screen too narrow for that, the page is made as wide as the window: it is never
    // cut off at the right.
    const int bar = frmViewer->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const QSize page = viewer->pageSizeAt100();
    QSize size(page.width() + bar + 8, page.height() + viewer->minimumSizeHint().height() + bar);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize available = screen->availableGeometry().size();
        size = size.boundedTo(QSize(available.width(), available.height() * 9 / 10));
    }
    if (size.width() < page.width() + bar + 8) {
        viewer->setFit(report::ReportView::Fit::Width);
    }
    frmViewer->resize(size);
    frmViewer->show();
    frmViewer->activateWindow();
    if (rest) {
        frmViewer->completeReport(std::move(rest));
    }
}

void WindowReportOutput::print(report::DocumentPtr document, const QString& caption)
{
    PrintReport(document, caption);
}
