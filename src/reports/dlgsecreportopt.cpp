/*
 * Builds the Security Listing options dialog: two framed option lists, one for the scope and one
 * for the order, stacked in a plain body widget. Only the order is remembered, in giSecOrder; the
 * scope starts at the taxpayer each time the dialog is built. View or Print stores the order, then
 * runs the security report with both values narrowed to int16.
 */
#include "reports/dlgsecreportopt.h"

#include "core/dialoghints.h"
#include "core/shell/lq1.h"
#include "reports/dlgsecreportoptform.h"
#include "reports/rpt_sec.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QRadioButton>

DlgSecReportOpt::DlgSecReportOpt()
    : ReportOptionDialog({ dlgSecReportOptForm::form, dlgSecReportOptForm::pnlMain,
                           dlgSecReportOptForm::btnView, dlgSecReportOptForm::btnPrint,
                           dlgSecReportOptForm::btnCancel },
                         QStringLiteral("Security Listing Options"), true)
{
    m_listFrom
        = new OptionList({ QStringLiteral("this &Taxpayer"), QStringLiteral("this &Portfolio") }, panel());
    Forms::Name(m_listFrom, dlgSecReportOptForm::CSoptListFrom);
    // Always the first choice, this Taxpayer, however the previous run was scoped.
    m_listFrom->setValue(0);
    m_sortBy
        = new OptionList({ QStringLiteral("Security &Name"), QStringLiteral("Security &Symbol") }, panel());
    Forms::Name(m_sortBy, dlgSecReportOptForm::CSoptSortBy);
    // Any nonzero stored order shows as the second choice, Security Symbol, so a value other than
    // 0 or 1 still selects a button.
    m_sortBy->setValue(giSecOrder == 0 ? 0 : 1);
    QGroupBox* fraListFrom
        = frame(dlgSecReportOptForm::fraListFrom, QStringLiteral("List Securities for"), m_listFrom);
    QGroupBox* fraBlocks = frame(dlgSecReportOptForm::fraBlocks, QStringLiteral("Sort By:"), m_sortBy);

    // Each hint is set twice: on the buttons for focus and on the frame for the mouse, as in the
    // other option dialogs.
    const QString scopeHint
        = QStringLiteral("Select whether Listing includes the entire Taxpayer File or the current Portfolio");
    const QString orderHint = QStringLiteral("Select how the Securities should be sorted");
    for (QRadioButton* b : m_listFrom->buttons()) {
        hints()->set(b, scopeHint, DialogHints::FocusOnly);
    }
    for (QRadioButton* b : m_sortBy->buttons()) {
        hints()->set(b, orderHint, DialogHints::FocusOnly);
    }
    hints()->set(fraListFrom, scopeHint, DialogHints::MouseOnly);
    hints()->set(fraBlocks, orderHint, DialogHints::MouseOnly);

    // finish takes a single widget, so this body stacks the two frames with no margin of its own.
    auto* body = new QWidget(panel());
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(fraListFrom);
    layout->addWidget(fraBlocks);
    finish(body, QStringLiteral("Click here to view the Report"),
           QStringLiteral("Click here to print the Report"),
           QStringLiteral("Click here to cancel the Report"));
}

void DlgSecReportOpt::run(std::int16_t destination)
{
    // The order is stored before the run starts, so the setting changes even if the report then
    // shows nothing.
    giSecOrder = std::int16_t(m_sortBy->value());
    RunSecReport(destination, std::int16_t(m_listFrom->value()), giSecOrder);
}
