/*
 * Builds the Transaction Listing options dialog: a framed scope list and two date boxes in a form
 * layout, seeded from giXactScope, gsXactStart and gsXactEnd. An event filter on the ending date
 * box checks the range whenever that box loses focus inside the visible dialog. View or Print
 * writes the scope and both dates, as shown text, back to those settings, then runs the
 * transaction listing with them.
 */
#include "reports/dlgtranslisting.h"

#include "core/dialoghints.h"
#include "core/entryboxes.h"
#include "core/shell/lq1.h"
#include "reports/dlgtranslistingform.h"
#include "reports/rpt_trns.h"

#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

DlgTransListing::DlgTransListing()
    : ReportOptionDialog({ dlgTransListingForm::form, dlgTransListingForm::pnlMain,
                           dlgTransListingForm::btnView, dlgTransListingForm::btnPrint,
                           dlgTransListingForm::btnCancel },
                         QStringLiteral("Transaction Listing Options"), true)
{
    m_select = new OptionList(
        { QStringLiteral("&Taxpayer"), QStringLiteral("&Portfolio"), QStringLiteral("&Security") }, panel());
    Forms::Name(m_select, dlgTransListingForm::CSoptSelect);
    m_select->setValue(giXactScope);
    QGroupBox* fraSelect
        = frame(dlgTransListingForm::fraSelect, QStringLiteral("Transactions for:"), m_select);

    m_begDate = Forms::Named(new DateBox(panel()), dlgTransListingForm::CSdtBegDate);
    // Dates are kept as the text shown in the boxes, not as parsed dates, so the next opening
    // restores exactly what was shown.
    m_begDate->setShownText(gsXactStart);
    m_endDate = Forms::Named(new DateBox(panel()), dlgTransListingForm::CSdtEndDate);
    m_endDate->setShownText(gsXactEnd);
    auto* lblBegDate = Forms::Named(new QLabel(QStringLiteral("Beginning Date:"), panel()),
                                    dlgTransListingForm::lblBegDate);
    lblBegDate->setBuddy(m_begDate);
    auto* lblEndDate
        = Forms::Named(new QLabel(QStringLiteral("Ending Date:"), panel()), dlgTransListingForm::lblEndDate);
    lblEndDate->setBuddy(m_endDate);
    // The dialog filters the box's own events; eventFilter below performs the range check.
    m_endDate->installEventFilter(this);

    for (QRadioButton* b : m_select->buttons()) {
        hints()->set(b, QStringLiteral("Select what transactions you want listed"), DialogHints::FocusOnly);
    }
    hints()->set(fraSelect, QStringLiteral("Select what transactions you want listed."),
                 DialogHints::MouseOnly);
    hints()->set(m_begDate, QStringLiteral("Enter the first date to list transactions from"));
    hints()->set(m_endDate, QStringLiteral("Enter the last date to list transactions from"));

    auto* body = new QWidget(panel());
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(fraSelect);
    auto* dates = new QFormLayout;
    dates->addRow(lblBegDate, m_begDate);
    dates->addRow(lblEndDate, m_endDate);
    layout->addLayout(dates);
    finish(body, QStringLiteral("Click here to view the report"),
           QStringLiteral("Click here to print the report"),
           QStringLiteral("Click here to cancel the report"));
    // Tab goes from the last scope button to the beginning date, then to the ending date.
    setTabOrder(m_select->buttons().last(), m_begDate);
    setTabOrder(m_begDate, m_endDate);
}

bool DlgTransListing::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving the Ending Date box checks the range, to tell the user at once.
    if (watched == m_endDate && event->type() == QEvent::FocusOut && isVisible()
        && static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason
        && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
        // Both dates are read at the moment of leaving, so an earlier edit to the beginning date
        // is taken into account.
        VerifyDatesTL(m_begDate->shownText(), m_endDate->shownText());
    }
    // The event is always passed on to the base filter and never consumed, so the box still loses
    // focus as usual.
    return ReportOptionDialog::eventFilter(watched, event);
}

void DlgTransListing::run(std::int16_t destination)
{
    // All three settings are written before the run, so they are kept whatever the run then does.
    giXactScope = std::int16_t(m_select->value());
    gsXactStart = m_begDate->shownText();
    gsXactEnd = m_endDate->shownText();
    RunTransListRpt(giXactScope, gsXactStart, gsXactEnd, destination);
}
