/*
 * Wires the lots dialogs into the program. registerLotsForms gives Forms a factory for each dialog
 * class and connects the main window's menu commands to the procedures that show those dialogs or
 * delete entries. Both Modify Entire commands go through modifyEntire. It takes a date from the
 * transaction grid's current row only when that row is of the requested kind, and reports an
 * LqError through ErrorExit under the command's name.
 */
#include "lots/lotsforms.h"

#include "core/datafiles/filenames.h"
#include "core/datafiles/transrows.h"
#include "core/errhndlr.h"
#include "lots/blocks.h"
#include "lots/db_trans.h"
#include "lots/dlgadjustblock.h"
#include "lots/dlgadjustblockform.h"
#include "lots/dlgbuyreinvest.h"
#include "lots/dlgbuyreinvestform.h"
#include "lots/dlgmodifytrans.h"
#include "lots/dlgmodifytransform.h"
#include "lots/dlgremblocks.h"
#include "lots/dlgremblocksform.h"
#include "lots/dlgrollback.h"
#include "lots/dlgrollbackform.h"
#include "lots/dlgsplitdiv.h"
#include "lots/dlgsplitdivform.h"
#include "lots/f_adjst.h"
#include "lots/f_buyrnv.h"
#include "lots/f_mtrns.h"
#include "lots/f_rollbk.h"
#include "lots/f_sptdiv.h"
#include "lots/lotsdialogs.h"
#include "mainwin/datasource.h"
#include "mainwin/maincommands.h"
#include "platform/db/lqerror.h"

namespace {

// The Modify Entire items: the selected security and the date of the selected split or dividend,
// read from its row so that a date that cannot be read is named.
void modifyEntire(std::int16_t iType, const char* location)
{
    try {
        const DataSource& transactions = dcTransactions();
        // The row counts only when the grid has a current row whose column 1 text starts with the
        // caption of the requested type. A split command on a dividend row therefore gets no date.
        const bool listed = transactions.hasCurrent()
            && transactions.Columns(1).toStringOrEmpty().startsWith(
                iType == TYPE_SPLIT ? QLatin1String("Stock Split") : QLatin1String("Stock Div."));
        // With no matching row the date is an invalid QDate, which is passed on to
        // ShowModEntSplitDiv as it is. Otherwise column 7 is read through TransactionDate as a
        // Split-table date.
        const QDate date
            = listed ? TransactionDate(ClientFile::Table::Split, transactions.Columns(7)) : QDate();
        ShowModEntSplitDiv(iType, SelectedSecID(), date);
    } catch (const LqError& e) {
        // The location names the menu command, so the report tells which of the two items failed.
        ErrorExit(e, location);
    }
}

} // namespace

void registerLotsForms()
{
    // Each registration pairs a form descriptor with a factory that builds a new dialog of the
    // matching class.
    Forms::Register(dlgBuyReinvestForm::form, [] { return std::make_unique<DlgBuyReinvest>(); });
    Forms::Register(dlgAdjustBlockForm::form, [] { return std::make_unique<DlgAdjustBlock>(); });
    Forms::Register(dlgModifyTransForm::form, [] { return std::make_unique<DlgModifyTrans>(); });
    Forms::Register(dlgSplitDivForm::form, [] { return std::make_unique<DlgSplitDiv>(); });
    Forms::Register(dlgRollbackForm::form, [] { return std::make_unique<DlgRollback>(); });
    Forms::Register(dlgRemBlocksForm::form, [] { return std::make_unique<DlgRemBlocks>(); });

    MainCommands::Connect(QStringLiteral("mnuBuyShares"), &ShowBuyShares);
    MainCommands::Connect(QStringLiteral("mnuReinvest"), &ShowReinvest);
    MainCommands::Connect(QStringLiteral("mnuAdjustBlock"), &ShowAdjustBlock);
    // Stock split and stock dividend share ShowSplit and are told apart only by the caption string
    // it receives.
    MainCommands::Connect(QStringLiteral("mnuStockSplit"), [] { ShowSplit(QLatin1String(STOCK_SPLIT)); });
    MainCommands::Connect(QStringLiteral("mnuStockDividend"),
                          [] { ShowSplit(QLatin1String(STOCK_DIVIDEND)); });
    MainCommands::Connect(QStringLiteral("mnuModEntSplit"),
                          [] { modifyEntire(TYPE_SPLIT, "mnuModEntSplit_Click"); });
    MainCommands::Connect(QStringLiteral("mnuModEntSDiv"),
                          [] { modifyEntire(TYPE_DIVIDEND, "mnuModEntSDiv_Click"); });
    MainCommands::Connect(QStringLiteral("mnuModifyTrans"), &ShowModifyTrans);
    MainCommands::Connect(QStringLiteral("mnuDeleteTrans"), &DeleteTransaction);
    MainCommands::Connect(QStringLiteral("mnuDeleteBlock"), &DeleteBlock);
    MainCommands::Connect(QStringLiteral("mnuRollback"), &ShowRollBack);
}
