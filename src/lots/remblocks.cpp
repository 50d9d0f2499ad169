/*
 * Keeps the labels of removed blocks in gsRemovedBlocks, shows them in the Removed Blocks dialog,
 * and formats them for printing. The initializer of a namespace-scope constant hands
 * eraseRemovedBlocks to RegisterRunListEraser, so the list can be cleared with the program's run
 * lists.
 */
#include "lots/remblocks.h"

#include "core/errhndlr.h"
#include "core/shell/lq1.h"
#include "lots/dlgremblocksform.h"
#include "platform/db/lqerror.h"
#include "platform/ui/forms.h"

QStringList gsRemovedBlocks;

namespace {

void eraseRemovedBlocks()
{
    gsRemovedBlocks.clear();
}

// The list goes with the program: registered once this unit is part of it.
const bool registered = (RegisterRunListEraser(&eraseRemovedBlocks), true);

} // namespace

void ShowRemovedBlocks()
{
    using namespace dlgRemBlocksForm;
    try {
        // The dialog's grid receives the list through its Rows property before the form is shown.
        Forms::SetProperty(SSdgRemBlocks, "Rows", gsRemovedBlocks);
        Forms::ShowModal(form);
        Forms::Unload(form);
    } catch (const LqError& e) {
        // On an error the form is unloaded first, and then the error is reported under
        // ShowRemovedBlocks.
        Forms::Unload(form);
        ErrorExit(e, "ShowRemovedBlocks");
    }
}

QStringList RemovedBlocksListing(const QString& sClientName, const QString& sPortName,
                                 const QString& sSecName, const QStringList& blocks)
{
    // The captions are padded so the values line up. An empty block list still gives these five
    // lines.
    QStringList lines { QStringLiteral("Listing of Blocks that have been removed"),
                        QStringLiteral("Taxpayer Name: ") + sClientName,
                        QStringLiteral("Portfolio:     ") + sPortName,
                        QStringLiteral("Security:      ") + sSecName, QStringLiteral("Blocks:  ") };
    for (const QString& block : blocks) {
        lines << QStringLiteral("        ") + block;
    }
    return lines;
}
