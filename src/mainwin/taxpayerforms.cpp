/*
 * Registers factories with Forms for the four taxpayer and portfolio dialogs, each lambda building
 * a new dialog whenever it is called. It then binds each Taxpayer and Portfolio command name to
 * the procedure that command runs.
 */
#include "mainwin/taxpayerforms.h"

#include "core/datafiles/db_clnt.h"
#include "core/dlgnewmodclientform.h"
#include "mainwin/db_port.h"
#include "mainwin/dlgnewmodclient.h"
#include "mainwin/dlgnewmodport.h"
#include "mainwin/dlgnewmodportform.h"
#include "mainwin/dlgopenclient.h"
#include "mainwin/dlgopenclientform.h"
#include "mainwin/dlgopendelport.h"
#include "mainwin/dlgopendelportform.h"
#include "mainwin/f_client.h"
#include "mainwin/f_nmport.h"
#include "mainwin/f_odport.h"
#include "mainwin/maincommands.h"
#include "platform/ui/forms.h"

void registerTaxpayerForms()
{
    Forms::Register(dlgNewModClientForm::form, [] { return std::make_unique<DlgNewModClient>(); });
    Forms::Register(dlgOpenClientForm::form, [] { return std::make_unique<DlgOpenClient>(); });
    Forms::Register(dlgNewModPortForm::form, [] { return std::make_unique<DlgNewModPort>(); });
    Forms::Register(dlgOpenDelPortForm::form, [] { return std::make_unique<DlgOpenDelPort>(); });

    MainCommands::Connect(QStringLiteral("mnuFileNewClient"), &ShowNewClient);
    // Opening and deleting a taxpayer share one procedure, so a lambda is needed to pass
    // ShowOpenClient the title for each; only that title differs between the two commands.
    MainCommands::Connect(QStringLiteral("mnuFileOpenClient"),
                          [] { ShowOpenClient(QStringLiteral("Open Taxpayer File")); });
    MainCommands::Connect(QStringLiteral("mnuFileCloseClient"), &CloseClientFile);
    MainCommands::Connect(QStringLiteral("mnuFileModifyClient"), &ShowModifyClient);
    MainCommands::Connect(QStringLiteral("mnuTaxpayerDel"),
                          [] { ShowOpenClient(QStringLiteral("Select Taxpayer to Delete")); });
    // Portfolio deletion has a procedure of its own, ShowDelPort, unlike taxpayer deletion above,
    // which reuses the open dialog.
    MainCommands::Connect(QStringLiteral("mnuPortfolioNew"), &ShowNewPort);
    MainCommands::Connect(QStringLiteral("mnuPortfolioOpen"), &ShowOpenPort);
    MainCommands::Connect(QStringLiteral("mnuPortfolioClose"), &ClosePort);
    MainCommands::Connect(QStringLiteral("mnuPortfolioDelete"), &ShowDelPort);
    MainCommands::Connect(QStringLiteral("mnuPortfolioModify"), &ShowModPort);
}
