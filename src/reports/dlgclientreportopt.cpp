/*
 * Builds the Taxpayer Listing options dialog: one option list of three sort orders inside a frame,
 * seeded from giClientOrder. View or Print stores the chosen order back in giClientOrder before
 * starting the client report with it, so the next opening shows the order last run.
 */
#include "reports/dlgclientreportopt.h"

#include "core/dialoghints.h"
#include "core/shell/lq1.h"
#include "reports/dlgclientreportoptform.h"
#include "reports/rpt_clnt.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QRadioButton>

DlgClientReportOpt::DlgClientReportOpt()
    : ReportOptionDialog({ dlgClientReportOptForm::form, dlgClientReportOptForm::pnlMain,
                           dlgClientReportOptForm::btnView, dlgClientReportOptForm::btnPrint,
                           dlgClientReportOptForm::btnCancel },
                         QStringLiteral("Taxpayer Listing Options"), true)
{
    m_sortBy = new OptionList(
        { QStringLiteral("&Taxpayer Name"), QStringLiteral("&Sort Name"), QStringLiteral("Taxpayer &Code") },
        panel());
    Forms::Name(m_sortBy, dlgClientReportOptForm::CSoptSortBy);
    QGroupBox* fraBlocks = frame(dlgClientReportOptForm::fraBlocks, QStringLiteral("Sort By:"), m_sortBy);
    // giClientOrder is passed straight to setValue, so its stored value is also what the run
    // receives.
    m_sortBy->setValue(giClientOrder);

    const QString hint = QStringLiteral("Click on the Item you wish the Clients to be sorted by");
    // Each button shows the hint when it takes focus, and the frame shows it under the mouse, so
    // keyboard and mouse users see the same text.
    for (QRadioButton* b : m_sortBy->buttons()) {
        hints()->set(b, hint, DialogHints::FocusOnly);
    }
    hints()->set(fraBlocks, hint, DialogHints::MouseOnly);
    finish(fraBlocks, QStringLiteral("Click here to view the Report"),
           QStringLiteral("Click here to print the Report"),
           QStringLiteral("Click here to cancel the Report"));
}

void DlgClientReportOpt::run(std::int16_t destination)
{
    giClientOrder = std::int16_t(m_sortBy->value());
    RunClientReport(destination, giClientOrder);
}
