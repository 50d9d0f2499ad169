#pragma once

#include "platform/ui/widgetunit.h"

#include "platform/report/document.h"
#include "reports/c_rnrpt.h"

#include <QWidget>

namespace report {
class ReportView;
}

// A report's own modeless window: its one control, the viewer "CRViewer", fills it at every size;
// Escape and Ctrl+W close it.
// The window deletes itself when the user closes it; nothing else holds it.
class FrmViewer : public QWidget
{
    Q_OBJECT

public:
    FrmViewer();
    report::ReportView* CRViewer() const { return m_viewer; }
    // Lays the rest of a long report out on a thread of its own and shows it once it is whole. A
    // failure is reported under "RunReport" and closes the window.
    void completeReport(report::Completion rest);

private:
    report::ReportView* m_viewer;
};

// Closes every viewer window still open (the program's end, a test's end).
void CloseAllViewers();

// The output the program installs: a new viewer window per report, and the print dialog.
class WindowReportOutput : public ReportOutput
{
public:
    void view(report::DocumentPtr document, report::Completion rest, const QString& caption) override;
    void print(report::DocumentPtr document, const QString& caption) override;
};
