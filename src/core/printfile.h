#pragma once

#include "platform/ui/widgetunit.h"

#include <QString>

class QPrinter;

// When a printout would go to a file rather than to a printer the user chose, the print dialog
// proposes the printout's own name as a PDF in the user's documents folder, whatever file an
// earlier printout went to. The documents folder is made when missing.
void ProposePrintFile(QPrinter& printer, const QString& name);
