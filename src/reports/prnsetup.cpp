/*
 * Keeps one printer object for the whole run and drives both print dialogs from it. PrintSetup
 * only lets the user change that printer's settings. PrintReport first sets the printer to the
 * report's own sheet with no margins, then lets the dialog override that, and passes the chosen
 * pages to the document's print call. Because both use the same QPrinter, settings chosen in
 * either dialog carry into every later print.
 */
#include "reports/prnsetup.h"

#include "core/errhndlr.h"
#include "core/printfile.h"
#include "platform/db/lqerror.h"
#include "platform/ui/interaction.h"

#include "platform/report/definition.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>

namespace {

// The sheet the report was laid out for, in its orientation, the whole of it: the report keeps its
// own margins.
QPageLayout layoutOf(const report::ReportDocument& document)
{
    // Dividing the page size in report units by UnitsPerInch gives inches; a size of twice
    // UnitsPerInch across comes out as 2 inches.
    const QSizeF inches = document.pageSize / report::UnitsPerInch;
    // A sheet wider than it is tall is handed to QPageSize upright, transposed, with Landscape as
    // its orientation.
    const bool landscape = inches.width() > inches.height();
    return QPageLayout(QPageSize(landscape ? inches.transposed() : inches, QPageSize::Inch),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
}

} // namespace

QPrinter& ReportPrinter()
{
    // The settings are the program's, for the whole run, as a system printer setting would be.
    static QPrinter printer(QPrinter::HighResolution);
    // A function-local static is built on the first call and returned unchanged on every later
    // call.
    return printer;
}

void PrintSetup()
{
    try {
        QPrinter& printer = ReportPrinter();
        printer.setCollateCopies(true);
        QPrintDialog dialog(&printer);
        dialog.setObjectName(QStringLiteral("dlgPrintSetup"));
        dialog.setWindowTitle(QStringLiteral("Printer Setup"));
        dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
        dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
        ui().showModal(&dialog);
    } catch (const LqError& e) {
        ErrorExit(e, "PrintSetup");
    }
}

void PrintReport(const report::DocumentPtr& document, const QString& caption)
{
    if (!document || document->pageCount() == 0) {
        return;
    }
    QPrinter& printer = ReportPrinter();
    printer.setDocName(caption);
    // Resetting the range to 0, 0 drops any page range left from the last print, so the dialog
    // starts at all pages.
    printer.setFromTo(0, 0);
    // The report's own sheet first; what the user then chooses in the dialog wins.
    printer.setFullPage(true);
    printer.setPageLayout(layoutOf(*document));
    ProposePrintFile(printer, caption);
    QPrintDialog dialog(&printer);
    dialog.setObjectName(QStringLiteral("dlgPrint"));
    dialog.setWindowTitle(QStringLiteral("Print ") + caption);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    // The dialog accepts page numbers only from 1 to the document's page count.
    dialog.setMinMax(1, document->pageCount());
    if (ui().showModal(&dialog) != QDialog::Accepted) {
        return;
    }
    // The dialog's from and to pages are passed only when the user chose a page range; otherwise 1
    // and 0 go to print.
    const bool range = printer.printRange() == QPrinter::PageRange;
    bool printed = false;
    {
        // The busy cursor lasts only for the print call and is gone before any message box.
        HourglassGuard hourglass;
        printed = document->print(printer, range ? printer.fromPage() : 1, range ? printer.toPage() : 0);
    }
    if (!printed) {
        // When printing to a file, the message names that file; otherwise it names the printer.
        const QString where
            = printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
        MsgBox(QStringLiteral("The report could not be printed on ") + where
                   + QStringLiteral(". Check the printer or the file name, and print the report again."),
               vbOKOnly + vbExclamation, QStringLiteral("Print ") + caption);
    }
}
