/*
 * Sends a printout that is not bound for a chosen printer to a PDF named after it in the documents
 * folder, with "/" turned into "-" so that "A/B" becomes "A-B.pdf".
 */
#include "core/printfile.h"

#include "core/shell/lq1.h"

#include <QDir>
#include <QPrinter>

void ProposePrintFile(QPrinter& printer, const QString& name)
{
    const bool toPrinter = printer.outputFileName().isEmpty() && !printer.printerName().isEmpty();
    if (toPrinter) {
        return;
    }
    QString file = name;
    file.replace(QLatin1Char('/'), QLatin1Char('-'));
    printer.setOutputFileName(QDir(DocumentsFolder()).filePath(file + QStringLiteral(".pdf")));
}
