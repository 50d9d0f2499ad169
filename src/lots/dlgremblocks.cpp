/*
 * Shows the blocks just removed in a one-column text grid with Print and Close buttons, and prints
 * that list. Print calls PrintREmovedBlocks, which builds the listing lines from the current
 * client, portfolio, selected security and gsRemovedBlocks. It then lets the user pick a printer
 * and hands the lines to printLines. Only LqError is caught there, and it goes to ErrorExit;
 * printLines raises DeviceUnavailable through throwError when the painter cannot begin or end.
 */
#include "lots/dlgremblocks.h"

#include "core/dialoghints.h"
#include "core/dialogkit.h"
#include "core/errhndlr.h"
#include "core/mainwindow.h"
#include "core/printfile.h"
#include "lots/dlgremblocksform.h"
#include "lots/lotsdialogs.h"
#include "lots/remblocks.h"
#include "platform/db/lqerror.h"
#include "platform/ui/interaction.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

namespace {

// The runtime's "device unavailable": the user is told and the dialog stays.
constexpr int DeviceUnavailable = 68;

// Paints one line per entry at the left edge and starts a new page once the next baseline would
// fall below the viewport. For example, with a line spacing of 16 and a viewport 800 high,
// baselines run 16, 32 and so on up to 800, and the next line moves to 16 on a new page.
void printLines(QPrinter& printer, const QStringList& lines)
{
    QPainter painter;
    if (!painter.begin(&printer)) {
        throwError(DeviceUnavailable, QStringLiteral("The printer could not be started."));
    }
    painter.setFont(RemovedBlocksFont());
    const int lineHeight = painter.fontMetrics().lineSpacing();
    const int bottom = painter.viewport().height();
    // drawText takes the baseline, so the first line starts one line height down rather than at 0.
    int y = lineHeight;
    for (const QString& line : lines) {
        if (y > bottom) {
            printer.newPage();
            y = lineHeight;
        }
        painter.drawText(0, y, line);
        y += lineHeight;
    }
    if (!painter.end()) {
        throwError(DeviceUnavailable, QStringLiteral("The list could not be printed."));
    }
}

} // namespace

DlgRemBlocks::DlgRemBlocks(QWidget* parent)
    : LotsDialog(dlgRemBlocksForm::form, dlgRemBlocksForm::pnlMain, QStringLiteral("Removed Blocks"), parent)
{
    namespace F = dlgRemBlocksForm;
    QFrame* main = background();
    QLabel* notes
        = label(F::lblNotes,
                QStringLiteral(" The following blocks were removed because they no longer contained any "
                               "transactions. Press 'Print' to get a printed list of these blocks."));
    notes->setWordWrap(true);
    // The grid goes into the layout inside its Blocks caption, while the bare grid is the widget
    // chained before Print in tab order.
    auto* grid = Forms::Named(new TextListGrid(QStringLiteral("Block"), main), F::SSdgRemBlocks);
    QWidget* captioned = grid->captioned(QStringLiteral("Blocks"));
    QPushButton* print = button(F::btnPrint, QStringLiteral("&Print"));
    QPushButton* close = button(F::btnClose, QStringLiteral("&Close"));

    QHBoxLayout* buttons = buttonRow({ print, close });
    auto* layout = new QVBoxLayout(main);
    layout->addWidget(notes);
    layout->addWidget(captioned);
    layout->addLayout(buttons);
    // Word wrap plus a cap of about 60 average characters keeps the long note in a narrow column.
    notes->setMaximumWidth(fontMetrics().averageCharWidth() * 60);

    setTabOrder(grid, print);
    setTabOrder(print, close);
    connect(print, &QPushButton::clicked, this, [] { PrintREmovedBlocks(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    DialogHints* h = hints();
    h->set(close, QStringLiteral("Click here to close this form"));
    h->set(print, QStringLiteral("Click here to print the list of Blocks"));
    h->set(grid, QStringLiteral("These blocks were removed becuase all transactions were removed from them"));
    h->set(notes, QString(), DialogHints::MouseOnly);
    finish();
}

QFont RemovedBlocksFont()
{
    // The TypeWriter hint and fixed pitch let Qt substitute another monospace font when the named
    // one is absent.
    QFont font(QStringLiteral("DejaVu Sans Mono"), 10);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    return font;
}

void PrintREmovedBlocks()
{
    try {
        // The listing is built before any dialog appears, so an LqError raised while gathering the
        // client, portfolio or security goes to ErrorExit without a print dialog being shown.
        const QStringList lines = RemovedBlocksListing(
            frmMain().GetCurrClientInfo(QStringLiteral("[Client Name]")),
            frmMain().GetCurrPortInfo(QStringLiteral("[Port Name]")), SelectedSecName(), gsRemovedBlocks);
        const QString name = QStringLiteral("Removed Blocks");
        QPrinter printer;
        // The reports' sheet and margins; the print job and the PDF are titled as the reports are.
        printer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                          QMarginsF(0.6, 0.6, 0.6, 0.6), QPageLayout::Inch));
        printer.setDocName(name);
        ProposePrintFile(printer, name);
        // The dialog is parented to the loaded form when that form is a widget; otherwise
        // qobject_cast gives null and the dialog has no parent.
        QPrintDialog dialog(&printer, qobject_cast<QWidget*>(Forms::Load(dlgRemBlocksForm::form)));
        dialog.setObjectName(QStringLiteral("dlgPrint"));
        // Anything but Accepted, including a cancel, ends here with nothing printed.
        if (ui().showModal(&dialog) != QDialog::Accepted) {
            return;
        }
        // The dialog is the user's; the wait and its text are the printing's.
        const HelpBarText helpBar(QStringLiteral("Printing removed blocks"));
        HourglassGuard hourglass;
        printLines(printer, lines);
    } catch (const LqError& e) {
        ErrorExit(e, "PrintREmovedBlocks");
    }
}
