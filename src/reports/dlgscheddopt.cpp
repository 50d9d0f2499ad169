/*
 * Builds the Schedule D options dialog from the shared tax-report choices alone, seeding the year
 * end from gsSchDFye. View or Print saves the shown year end back there, then runs the Schedule D
 * attachment with the chosen type and scope.
 */
#include "reports/dlgscheddopt.h"

#include "core/entryboxes.h"
#include "core/shell/lq1.h"
#include "reports/dlgscheddoptform.h"
#include "reports/rpt_basd.h"

namespace F = dlgSchedDOptForm;

DlgSchedDOpt::DlgSchedDOpt()
    : ReportOptionDialog({ F::form, F::pnlMain, F::btnView, F::btnPrint, F::btnCancel },
                         QStringLiteral("Schedule D Options"), true)
{
    m_choices = taxReportChoices({ F::fraReportOn, F::CSoptReportOn, F::fraReportType, F::CSoptReportType,
                                   F::lblYearEnd, F::dtYearEnd },
                                 gsSchDFye);
    finish(m_choices.body, QStringLiteral("Click here to view the Schedule D attachment"),
           QStringLiteral("Click here to print the Schedule D attachment"),
           QStringLiteral("Click here to cancel the Schedule D attachment"));
}

void DlgSchedDOpt::run(std::int16_t destination)
{
    gsSchDFye = m_choices.yearEnd->shownText();
    // Always SCHEDD_REPORT on its own, whatever the basis dialog's Schedule D box last said.
    RunBasisSchedDReport(SCHEDD_REPORT, std::int16_t(m_choices.reportType->value()),
                         std::int16_t(m_choices.reportOn->value()), gsSchDFye, destination);
}
