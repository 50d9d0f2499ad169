#include "reports/prnsetup.h"

#include "core/errhndlr.h"
#include "platform/db/lqerror.h"
#include "platform/ui/interaction.h"

#include <QPrintDialog>
#include <QPrinter>

QPrinter& ReportPrinter()
{
    // The settings are the program's, for the whole run, as a system printer setting would be.
    static QPrinter printer(QPrinter::HighResolution);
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
    printer.setFromTo(0, 0);
    QPrintDialog dialog(&printer);
    dialog.setObjectName(QStringLiteral("dlgPrint"));
    dialog.setWindowTitle(QStringLiteral("Print ") + caption);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setMinMax(1, document->pageCount());
    if (ui().showModal(&dialog) != QDialog::Accepted) {
        return;
    }
    const bool range = printer.printRange() == QPrinter::PageRange;
    bool printed = false;
    {
        HourglassGuard hourglass;
        printed = document->print(printer, range ? printer.fromPage() : 1, range ? printer.toPage() : 0);
    }
    if (!printed) {
        const QString where
            = printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
        MsgBox(QStringLiteral("The report could not be printed on ") + where
                   + QStringLiteral(". Check the printer or the file name, and print the report again."),
               vbOKOnly + vbExclamation, QStringLiteral("Print ") + caption);
    }
}
