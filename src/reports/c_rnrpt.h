#pragma once

// Running a report: its definition is opened, every table it reads is pointed at the data file,
// and the laid-out report is shown in a viewer window of its own or printed.

#include "platform/report/document.h"

#include <QString>

#include <cstdint>

constexpr std::int16_t REPORT_VIEW = 0;
constexpr std::int16_t REPORT_PRINT = 1;

// Returns once the viewer window shows or the report is printed. A missing or faulty definition is
// reported under "RunReport" and shows nothing; the pointer is the default one afterwards. A report
// to print clears the help bar before the print dialog asks.
void RunReport(const QString& sReportPath, const QString& sDataPath, std::int16_t iDestination,
               const QString& sCaption);

// Where a laid-out report goes: the windows install the viewer and the printer; tests install a
// stand-in. Until one is installed, a report cannot be shown and running one is an error.
class ReportOutput
{
public:
    virtual ~ReportOutput() = default;
    // A new modeless viewer window with the caption, at 100 % zoom, holding its own copy of the
    // report. A long report comes with its first page only and rest, which lays the whole report
    // out (away from the window's thread); rest is empty for a report already whole.
    virtual void view(report::DocumentPtr document, report::Completion rest, const QString& caption) = 0;
    // The report on paper, through the print dialog.
    virtual void print(report::DocumentPtr document, const QString& caption) = 0;
};

// Installs the output and returns the one it replaces; the caller keeps ownership.
ReportOutput* setReportOutput(ReportOutput* output);
