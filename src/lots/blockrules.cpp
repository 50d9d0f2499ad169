/*
 * Turns a proposed change to a block's transaction rows into the message that refuses it, or into
 * none. BlockChangeRefusal asks CheckBlockChange for the broken rule and words it for the user
 * with sWhat and the block label. When that check finds nothing, it checks that no row ends up
 * before the block's purchase. BlockChangesRefusal applies this to the changed blocks of a
 * reading, in the reading's order, and stops at the first refusal. StoredBlockChangeRefusal first
 * reads the one block from the open taxpayer file. BlockRefusalBox turns a refusal into an OK box
 * with the exclamation icon.
 */
#include "lots/blockrules.h"

#include "core/aux1.h"
#include "core/datafiles/filenames.h"
#include "lots/db_trans.h"
#include "platform/db/recordset.h"
#include "platform/db/value.h"
#include "platform/ui/interaction.h"

#include <algorithm>

namespace {

// A row's kind as the user reads it, with its article.
QString kindOf(const DatedShares& row)
{
    // The Split case, and any value outside the four, falls through to the final return.
    switch (row.Table) {
    case TransTable::Buy:
        return QStringLiteral("a purchase");
    case TransTable::Adjust:
        return QStringLiteral("an Adjustment");
    case TransTable::Sell:
        return QStringLiteral("a Sale");
    case TransTable::Split:
        break;
    }
    // A Split-table row whose PrecSort is PREC_DIVIDEND is named a stock dividend; every other one
    // is named a split.
    return row.PrecSort == PREC_DIVIDEND ? QStringLiteral("a Stock Dividend")
                                         : QStringLiteral("a Stock Split");
}

// No row of a block comes before its purchase, which gives the others their cost and their date. Only
// what the change puts in is looked at: a row put in before the purchase, or the purchase put in after
// rows it keeps.
std::optional<BlockRefusal> beforePurchaseRefusal(const QString& sWhat, const QString& sBlockID,
                                                  const QList<DatedShares>& stored, const BlockChange& change)
{
    // The block as the change would leave it: stored rows minus those removed, matched by table
    // and Unique ID, plus those added. A modification passes its old row as removed and its new
    // row as added, so the row counts once, in its new place.
    const QSet<quint64> removed = TransRowKeys(change.removed);
    QList<DatedShares> after;
    for (const DatedShares& row : stored) {
        if (!removed.contains(TransRowKey(row.Table, row.UniqueID))) {
            after << row;
        }
    }
    after += change.added;
    // In block order, the first Buy row is the purchase. A block with no Buy row passes this
    // check.
    after = InBlockOrder(after);
    const auto purchase = std::find_if(after.cbegin(), after.cend(),
                                       [](const DatedShares& row) { return row.Table == TransTable::Buy; });
    if (purchase == after.cend()) {
        return std::nullopt;
    }
    const QSet<quint64> put = TransRowKeys(change.added);
    const auto added = [&](const DatedShares& row) {
        return put.contains(TransRowKey(row.Table, row.UniqueID));
    };
    // If the purchase itself was added, any row before it refuses the change. Otherwise only an
    // added row before it does. Example: a purchase on 3/1 and a sale on 3/5; moving the purchase
    // to 3/10 puts the stored sale first and is refused. An untouched row already before an
    // untouched purchase is passed over.
    const bool purchaseMoved = added(*purchase);
    for (auto row = after.cbegin(); row != purchase; ++row) {
        if (!purchaseMoved && !added(*row)) {
            continue;
        }
        const QString kind = kindOf(*row);
        // kindOf gives, for example, "a Stock Split". section(' ', 1) drops the article, giving
        // "Stock Split" for the advice on how to re-date the purchase.
        const QString rowNamed = kind + QStringLiteral(" of ") + formatUsDate(row->Date);
        return BlockRefusal {
            QStringLiteral("Before the Block's purchase"),
            QStringLiteral("After this ") + sWhat + QStringLiteral(", Block ") + sBlockID
                + QStringLiteral(" would hold ") + rowNamed + QStringLiteral(" before its purchase of ")
                + formatUsDate(purchase->Date)
                + QStringLiteral(", and no transaction of a block may come before its purchase. ")
                + (purchaseMoved ? QStringLiteral("Please check the date. To date the purchase after that ")
                           + kind.section(QLatin1Char(' '), 1)
                           + QStringLiteral(", change its date or delete it first.")
                                 : QStringLiteral("Please check the date."))
        };
    }
    return std::nullopt;
}

} // namespace

// The before-purchase check runs only when CheckBlockChange finds no breach, so a change that
// breaks both kinds of rule gets the CheckBlockChange message.
std::optional<BlockRefusal> BlockChangeRefusal(const QString& sWhat, const QString& sBlockID,
                                               const QList<DatedShares>& stored, const BlockChange& change)
{
    const BlockBreach breach = CheckBlockChange(stored, change);
    switch (breach.rule) {
    case BlockBreach::Rule::None:
        return beforePurchaseRefusal(sWhat, sBlockID, stored, change);
    case BlockBreach::Rule::LaterSplit: {
        // The event is named from the split row's PrecSort, as kindOf names it.
        const QString event = breach.split.PrecSort == PREC_DIVIDEND ? QStringLiteral("Stock Dividend")
                                                                     : QStringLiteral("Stock Split");
        return BlockRefusal { QStringLiteral("Later ") + event,
                              QStringLiteral("The ") + event + QStringLiteral(" of ")
                                  + formatUsDate(breach.split.Date) + QStringLiteral(" in Block ") + sBlockID
                                  + QStringLiteral(" holds shares figured from what the block held on that ")
                                  + QStringLiteral("date, and this ") + sWhat
                                  + QStringLiteral(" would change that. To make this ") + sWhat
                                  + QStringLiteral(", delete that ") + event
                                  + QStringLiteral(" first, then make this ") + sWhat
                                  + QStringLiteral(", and enter that ") + event + QStringLiteral(" again.") };
    }
    // A count refusal. The shortfall is shown twice, the second time negated: a shortfall of 25
    // reads "short by 25 shares" and then "would hold -25 shares".
    case BlockBreach::Rule::BelowZero:
        return BlockRefusal { QStringLiteral("Not enough shares in the Block"),
                              QStringLiteral("After this ") + sWhat + QStringLiteral(", Block ") + sBlockID
                                  + QStringLiteral(" would be short by ") + plainDecimal(breach.shortfall)
                                  + QStringLiteral(" shares on ") + formatUsDate(breach.date)
                                  + QStringLiteral(": it would hold ") + plainDecimal(-breach.shortfall)
                                  + QStringLiteral(" shares at the end of that day. Please check the ")
                                  + QStringLiteral("number of shares and the date."),
                              true };
    case BlockBreach::Rule::BeyondBound: {
        const QString count = plainDecimal(breach.count);
        return BlockRefusal { QStringLiteral("Share count out of range"),
                              (breach.row
                                   ? QStringLiteral("This ") + sWhat + QStringLiteral(" would give Block ")
                                       + sBlockID + QStringLiteral(" a row of ") + count
                                       + QStringLiteral(" shares on ") + formatUsDate(breach.date)
                                   : QStringLiteral("After this ") + sWhat + QStringLiteral(", Block ")
                                       + sBlockID + QStringLiteral(" would hold ") + count
                                       + QStringLiteral(" shares at the end of ") + formatUsDate(breach.date))
                                  + QStringLiteral(", beyond the largest count the program keeps (")
                                  + QLatin1String(MaxShareCountText)
                                  + QStringLiteral(" either way). Nothing was written. Please check the ")
                                  + QStringLiteral("numbers entered."),
                              true };
    }
    case BlockBreach::Rule::NoPurchase:
        return BlockRefusal { QStringLiteral("The Block's purchase"),
                              QStringLiteral("After this ") + sWhat + QStringLiteral(", Block ") + sBlockID
                                  + QStringLiteral(" would keep transactions without the purchase they ")
                                  + QStringLiteral("count from. Delete those transactions first, or delete ")
                                  + QStringLiteral("the whole Block with Delete Block.") };
    }
    // Reached only for a rule value outside the listed cases.
    return std::nullopt;
}

std::optional<BlockRefusal> BlockChangesRefusal(const QString& sWhat, const BlockReading& read,
                                                const BlockChanges& changes)
{
    // read.blocks and read.transactions run in parallel, so transactions[i] holds the rows of
    // blocks[i]. The loop stops at the shorter list.
    for (qsizetype i = 0; i < read.blocks.size() && i < read.transactions.size(); ++i) {
        const auto change = changes.constFind(read.blocks[i].BlockNo);
        // A block with no change is passed over, and a change for a block the reading does not
        // hold is never looked at.
        if (change == changes.constEnd()) {
            continue;
        }
        if (std::optional<BlockRefusal> refusal
            = BlockChangeRefusal(sWhat, read.blocks[i].BlockID, read.transactions[i], *change)) {
            return refusal;
        }
    }
    return std::nullopt;
}

std::optional<BlockRefusal> StoredBlockChangeRefusal(const QString& sWhat, std::int32_t lSecID,
                                                     std::int32_t lBlockNo, const BlockChange& change)
{
    // The change's removed rows are passed to the reading by their keys. The one change is filed
    // under lBlockNo, so if the reading no longer holds that block, no refusal comes back.
    return BlockChangesRefusal(
        sWhat, ReadBlockTransactions(lSecID, QDate(), TransRowKeys(change.removed), QSet { lBlockNo }),
        { { lBlockNo, change } });
}

// True when any block of the reading has that Block No.
bool BlockHeld(const BlockReading& read, std::int32_t lBlockNo)
{
    return std::any_of(read.blocks.cbegin(), read.blocks.cend(),
                       [&](const BlockBalance& block) { return block.BlockNo == lBlockNo; });
}

PostBox BlockRefusalBox(const BlockRefusal& refusal)
{
    // The fourth field is empty: unlike a same-date question, a refusal has no answer key to
    // remember.
    return { refusal.text, vbOKOnly + vbExclamation, refusal.title, QString() };
}
