#include "sales/salesforms.h"

#include "core/datafiles/filenames.h"
#include "core/datafiles/transrows.h"
#include "core/errhndlr.h"
#include "mainwin/datasource.h"
#include "mainwin/maincommands.h"
#include "platform/db/lqerror.h"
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

// The sale whose row the transaction list has selected, in the security the list has selected; its
// date is read from its row, so that a date that cannot be read is named.
void mnuModEntireSell_Click()
{
    try {
        const DataSource& transactions = dcTransactions();
        const bool sale
            = transactions.hasCurrent() && transactions.Columns(1).toStringOrEmpty() == QLatin1String("Sell");
        const QDate date = sale ? TransactionDate(ClientFile::Table::Sell, transactions.Columns(7)) : QDate();
        ShowModEntireSell(dcSecList().Columns(2).toLong(), date);
    } catch (const LqError& e) {
        ErrorExit(e, "mnuModEntireSell_Click");
    }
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
