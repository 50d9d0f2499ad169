/*
 * Builds the Basis Analysis options dialog from the shared tax-report choices plus two check
 * boxes. The boxes start from gbRemove0Sec and the year end from gsBasisYE, so the dialog reopens
 * with the last run's settings. View or Print writes those settings back, then starts the basis
 * run.
 */
#include "reports/dlgbasisreportopt.h"

#include "core/dialoghints.h"
#include "core/entryboxes.h"
#include "core/shell/lq1.h"
#include "reports/dlgbasisreportoptform.h"
#include "reports/rpt_basd.h"

#include <QBoxLayout>
#include <QCheckBox>

namespace F = dlgBasisReportOptForm;

// The false flag here differs from the true that the client, security, Schedule D and transaction
// dialogs pass.
DlgBasisReportOpt::DlgBasisReportOpt()
    : ReportOptionDialog({ F::form, F::pnlMain, F::btnView, F::btnPrint, F::btnCancel },
                         QStringLiteral("Basis Analysis Options"), false)
{
    // taxReportChoices builds the scope, type and year-end controls from these names, and
    // gsBasisYE seeds the year end.
    m_choices = taxReportChoices({ F::fraReportOn, F::CSoptReportOn, F::fraReportType, F::CSoptReportType,
                                   F::lblYearEnd, F::dtYearEnd },
                                 gsBasisYE);
    m_exclude0 = Forms::Named(
        new QCheckBox(QStringLiteral("Exclude securities if no shares owned at Year End date. "), panel()),
        F::ChkExclude0Position);
    m_exclude0->setChecked(gbRemove0Sec);
    m_schedD
        = Forms::Named(new QCheckBox(QStringLiteral("include Schedule D Attachment"), panel()), F::chkSchedD);
    hints()->set(m_schedD,
                 QStringLiteral("Mark this box if you also want the Schedule D attachment prepared"));
    // Both boxes go into the choices' column under the year end, so they sit inside the body that
    // finish lays out.
    m_choices.column->addWidget(m_exclude0);
    m_choices.column->addWidget(m_schedD);
    finish(m_choices.body, QStringLiteral("Click here to view the Report"),
           QStringLiteral("Click here to print the Report"),
           QStringLiteral("Click here to cancel the Report"));
    // Tab moves from the year end to the exclude box, then to the Schedule D box.
    setTabOrder(m_choices.yearEnd, m_exclude0);
    setTabOrder(m_exclude0, m_schedD);
}

void DlgBasisReportOpt::run(std::int16_t destination)
{
    // Kept even when the run is then refused.
    gbRemove0Sec = m_exclude0->isChecked();
    gsBasisYE = m_choices.yearEnd->shownText();
    // The Schedule D box chooses between BASIS_AND_SCHEDD_REPORT and BASIS_REPORT; the type and
    // scope values are narrowed to int16 for the run.
    RunBasisSchedDReport(m_schedD->isChecked() ? BASIS_AND_SCHEDD_REPORT : BASIS_REPORT,
                         std::int16_t(m_choices.reportType->value()),
                         std::int16_t(m_choices.reportOn->value()), gsBasisYE, destination);
}
