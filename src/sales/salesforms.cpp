#include "sales/salesforms.h"

#include "mainwin/datasource.h"
#include "mainwin/maincommands.h"
#include "platform/ui/forms.h"
#include "sales/dlgmethod.h"
#include "sales/dlgmethodform.h"
#include "sales/dlgnumshares.h"
#include "sales/dlgpickshares.h"
#include "sales/dlgpicksharesform.h"
#include "sales/dlgsellshares.h"
#include "sales/dlgsellsharesform.h"
#include "sales/f_sell1.h"
#include "sales/sellmeth.h"

namespace {

// The sale whose row the transaction list has selected, in the security the list has selected.
void mnuModEntireSell_Click()
{
    ShowModEntireSell(dcSecList().Columns(2).toLong(), dcTransactions().Columns(0).toDate());
}

} // namespace

void registerSalesForms()
{
    Forms::Register(dlgSellSharesForm::form, [] { return std::make_unique<DlgSellShares>(); });
    Forms::Register(dlgSellSpecificForm::form, [] { return std::make_unique<DlgSellSpecific>(); });
    Forms::Register(dlgNumSharesForm::form, [] { return std::make_unique<DlgNumShares>(); });
    Forms::Register(dlgMethodForm::form, [] { return std::make_unique<DlgMethod>(); });
    MainCommands::Connect(QStringLiteral("mnuSellShares"), &ShowSellShares);
    MainCommands::Connect(QStringLiteral("mnuModEntireSell"), &mnuModEntireSell_Click);
    MainCommands::Connect(QStringLiteral("mnuChangeMethod"), &SetNewSellMethod);
}
