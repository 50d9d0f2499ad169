/*
 * Registers factories with Forms that build a new security symbol or add-and-modify-security
 * dialog on each call, and binds three main-window command names to the procedures that show those
 * dialogs or delete a security.
 */
#include "mainwin/securityforms.h"

#include "mainwin/dlgaddmodsec.h"
#include "mainwin/dlgaddmodsecform.h"
#include "mainwin/dlgsecsymbol.h"
#include "mainwin/dlgsecsymbolform.h"
#include "mainwin/f_amsec.h"
#include "mainwin/maincommands.h"
#include "mainwin/sec_sym.h"
#include "mainwin/seclist.h"
#include "platform/ui/forms.h"

void registerSecurityForms()
{
    Forms::Register(dlgSecSymbolForm::form, [] { return std::make_unique<DlgSecSymbol>(); });
    Forms::Register(dlgAddModSecForm::form, [] { return std::make_unique<DlgAddModSec>(); });
    MainCommands::Connect(QStringLiteral("mnuFileSecSymbol"), &ShowSecSymbol);
    MainCommands::Connect(QStringLiteral("mnuSecurityAdd"), &ShowAddSec);
    MainCommands::Connect(QStringLiteral("mnuSecurityDelete"), &SecList_Delete);
}
