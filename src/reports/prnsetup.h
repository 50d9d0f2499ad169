#pragma once

#include "platform/ui/widgetunit.h"

#include "platform/report/document.h"

class QPrinter;

// The printer and its settings, as the printer dialog of the File menu leaves them; every report
// printed in this run uses them.
QPrinter& ReportPrinter();

// File > Printer Setup: the printer dialog, without a Selection choice or Print to file, copies
// collated. Cancel changes nothing.
void PrintSetup();

// Prints a laid-out report through the print dialog (which offers printing to a PDF file), from
// the kept printer settings. Cancel prints nothing.
void PrintReport(const report::DocumentPtr& document, const QString& caption);
