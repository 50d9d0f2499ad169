/*
 * Connects the reports to the rest of the program. registerReports installs the window output,
 * closes the viewers when the application is about to quit, and does everything
 * registerReportForms does. registerReportForms registers the five option dialogs with Forms and
 * binds the menu commands.
 */
#include "reports/registerreports.h"

#include "mainwin/maincommands.h"
#include "platform/ui/forms.h"
#include "reports/dlgbasisreportopt.h"
#include "reports/dlgbasisreportoptform.h"
#include "reports/dlgclientreportopt.h"
#include "reports/dlgclientreportoptform.h"
#include "reports/dlgscheddopt.h"
#include "reports/dlgscheddoptform.h"
#include "reports/dlgsecreportopt.h"
#include "reports/dlgsecreportoptform.h"
#include "reports/dlgtranslisting.h"
#include "reports/dlgtranslistingform.h"
#include "reports/frmviewer.h"
#include "reports/prnsetup.h"

#include <QCoreApplication>
#include <QWidget>

namespace {

// Shows an option dialog modeless; one already open comes to the front as it is.
void showOptions(const Forms::Form& form)
{
    // Load gives the dialog already loaded under the form's name, if there is one.
    auto* dialog = qobject_cast<QWidget*>(Forms::Load(form));
    dialog->show();
    dialog->activateWindow();
}

} // namespace

void registerReports()
{
    // Static so that the pointer handed to setReportOutput stays valid for the rest of the run.
    static WindowReportOutput output;
    setReportOutput(&output);
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [] { CloseAllViewers(); });
    registerReportForms();
}

void registerReportForms()
{
    // Each factory makes a new dialog, so a dialog unloaded on Cancel can be loaded again later.
    Forms::Register(dlgClientReportOptForm::form, [] { return std::make_unique<DlgClientReportOpt>(); });
    Forms::Register(dlgSecReportOptForm::form, [] { return std::make_unique<DlgSecReportOpt>(); });
    Forms::Register(dlgTransListingForm::form, [] { return std::make_unique<DlgTransListing>(); });
    Forms::Register(dlgBasisReportOptForm::form, [] { return std::make_unique<DlgBasisReportOpt>(); });
    Forms::Register(dlgSchedDOptForm::form, [] { return std::make_unique<DlgSchedDOpt>(); });

    // Printer Setup runs its dialog directly; each report command only opens that report's option
    // dialog.
    MainCommands::Connect(QStringLiteral("mnuFilePrintSetup"), &PrintSetup);
    MainCommands::Connect(QStringLiteral("mnuTaxPayerReport"),
                          [] { showOptions(dlgClientReportOptForm::form); });
    MainCommands::Connect(QStringLiteral("mnuSecListing"), [] { showOptions(dlgSecReportOptForm::form); });
    MainCommands::Connect(QStringLiteral("mnuTransListing"), [] { showOptions(dlgTransListingForm::form); });
    MainCommands::Connect(QStringLiteral("mnuBasisAnalysis"),
                          [] { showOptions(dlgBasisReportOptForm::form); });
    MainCommands::Connect(QStringLiteral("mnuScheduleD"), [] { showOptions(dlgSchedDOptForm::form); });
}
