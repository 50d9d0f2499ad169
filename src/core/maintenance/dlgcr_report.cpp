/*
 * Builds the progress window of a compress or repair run: a captioned panel holding a three-column
 * grid of target, status and time, with a heading row over two data rows; a scrolling notes area;
 * and a Close button. Showing the dialog for the first time starts a one-second timer, and when it
 * fires it calls StartCompressRepair once. Escape and the title-bar close are ignored while the
 * Close button is hidden. The help bar hints depend on the dialog's caption, so the same text can
 * differ between a compress and a repair.
 */
#include "core/maintenance/dlgcr_report.h"

#include "core/dialoghints.h"
#include "core/dialogkit.h"
#include "core/maintenance/comp_rep.h"
#include "core/maintenance/dlgcr_reportform.h"
#include "core/maintenance/maintenancewidgets.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>

namespace {

// A sunken, named panel for one cell of a data row, wide enough for widthInChars average
// characters at the panel's font; a width of 36 gives the target column room for about 36
// characters.
PlainPanel* rowPanel(const Forms::Label& name, int widthInChars, QWidget* parent)
{
    auto* panel = Forms::Named(new PlainPanel(parent), name);
    panel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    panel->setMargin(2);
    panel->setMinimumWidth(panel->fontMetrics().averageCharWidth() * widthInChars);
    return panel;
}

// Plain text, so a heading with a "&" or "<" is shown exactly as written.
QLabel* heading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

DlgCR_Report::DlgCR_Report(QWidget* parent)
    : QDialog(parent)
    , m_startTimer(new QTimer(this))
    , m_close(nullptr)
    , m_hints(new DialogHints(this))
{
    using namespace dlgCR_ReportForm;
    setObjectName(form.str());

    // CaptionPanel gives itself a QVBoxLayout that already holds its caption, and the static_cast
    // further down depends on that; everything added to it goes below the caption.
    auto* pnlMain = Forms::Named(new CaptionPanel(this), dlgCR_ReportForm::pnlMain);

    auto* rows = new QGridLayout;
    rows->setHorizontalSpacing(6);
    rows->addWidget(heading(QStringLiteral("Target"), pnlMain), 0, 0);
    rows->addWidget(heading(QStringLiteral("Status"), pnlMain), 0, 1);
    rows->addWidget(heading(QStringLiteral("Total Time"), pnlMain), 0, 2);
    // Data row r goes in grid row r + 1, under the headings. pnlTarget[0], pnlStatus[0] and
    // pnlTime[0] hold the Security Symbols File, and the [1] panels hold the taxpayer files.
    for (int row = 0; row < 2; ++row) {
        rows->addWidget(rowPanel(pnlTarget[row], 36, pnlMain), row + 1, 0);
        rows->addWidget(rowPanel(pnlStatus[row], 12, pnlMain), row + 1, 1);
        rows->addWidget(rowPanel(pnlTime[row], 10, pnlMain), row + 1, 2);
    }
    // Only the target column stretches, so a wider dialog gives all its extra width to the paths.
    rows->setColumnStretch(0, 1);

    auto* notes = Forms::Named(new PlainPanel, CSlblNotes);
    notes->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    notes->setWordWrap(true);
    notes->setMargin(4);
    notes->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* notesArea = new QScrollArea(pnlMain);
    notesArea->setWidget(notes);
    notesArea->setWidgetResizable(true);
    notesArea->setFocusPolicy(Qt::NoFocus);
    // The scroll area is at least six text lines tall, so a short list of notes fits without a
    // scroll bar.
    notesArea->setMinimumHeight(notes->fontMetrics().lineSpacing() * 6);

    m_close = dialogButton(btnClose, QStringLiteral("Close"), pnlMain);
    m_close->setDefault(true); // Enter closes the dialog once the run is over
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(m_close);

    auto* content = static_cast<QVBoxLayout*>(pnlMain->layout());
    content->addLayout(rows);
    content->addSpacing(6);
    content->addWidget(heading(QStringLiteral("Notes:"), pnlMain));
    content->addWidget(notesArea, 1);
    content->addLayout(bottom);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pnlMain);
    resize(sizeHint().width(), sizeHint().height());

    m_startTimer->setObjectName(QStringLiteral("StartTimer"));
    m_startTimer->setInterval(1000);
    // The handler stops the timer before it starts the run, so the run starts once even though the
    // timer repeats every 1000 ms.
    connect(m_startTimer, &QTimer::timeout, this, [this] {
        m_startTimer->stop();
        StartCompressRepair();
    });
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);

    (new EnterMovesOn(this))->watchAll();

    // Picks the hint by the dialog's caption: compress for "Compressing Files...", repair for
    // "Repairing Files...".
    const auto byMode = [this](const QString& compress, const QString& repair) {
        return DialogHints::byCaption(this,
                                      { { QStringLiteral("Compressing Files..."), compress },
                                        { QStringLiteral("Repairing Files..."), repair } });
    };
    m_hints->set(m_close,
                 byMode(QStringLiteral("Click here to close this form"),
                        QStringLiteral("Click here to close this form")));
    m_hints->set(notes,
                 byMode(QStringLiteral("Displays any errors or warnings that occurred during Compression"),
                        QStringLiteral("Displays any errors or warnings that occurred during Repairs")),
                 DialogHints::MouseOnly);
    // The panel's background gets an empty hint, shown only on mouse movement.
    m_hints->set(
        pnlMain, [] { return std::optional<QString>(QString()); }, DialogHints::MouseOnly);
}

// The run starts a second after the dialog first shows, and runs once.
void DlgCR_Report::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // m_started keeps a later show, such as after a minimize, from starting the timer again.
    if (!m_started) {
        m_started = true;
        m_startTimer->start();
    }
}

// Escape and the window's close button work only once the run is over, as Close does.
void DlgCR_Report::reject()
{
    // isHidden is true only after an explicit hide, unlike !isVisible, so this test gives the same
    // answer while the dialog itself is not on screen.
    if (!m_close->isHidden()) {
        QDialog::reject();
    }
}
