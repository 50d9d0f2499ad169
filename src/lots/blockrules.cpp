#include "lots/blockrules.h"

#include "core/aux1.h"
#include "core/datafiles/filenames.h"
#include "lots/db_trans.h"
#include "platform/db/recordset.h"
#include "platform/db/value.h"
#include "platform/ui/interaction.h"

std::optional<BlockRefusal> BlockChangeRefusal(const QString& sWhat, const QString& sBlockID,
                                               const QList<DatedShares>& stored, const BlockChange& change)
{
    const BlockBreach breach = CheckBlockChange(stored, change);
    switch (breach.rule) {
    case BlockBreach::Rule::None:
        return std::nullopt;
    case BlockBreach::Rule::LaterSplit: {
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
    case BlockBreach::Rule::BelowZero:
        return BlockRefusal { QStringLiteral("Not enough shares in the Block"),
                              QStringLiteral("After this ") + sWhat + QStringLiteral(", Block ") + sBlockID
                                  + QStringLiteral(" would be short by ") + plainDecimal(breach.shortfall)
                                  + QStringLiteral(" shares on ") + formatUsDate(breach.date)
                                  + QStringLiteral(": it would hold ") + plainDecimal(-breach.shortfall)
                                  + QStringLiteral(" shares at the end of that day. Please check the ")
                                  + QStringLiteral("number of shares and the date.") };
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
                                  + QStringLiteral("numbers entered.") };
    }
    case BlockBreach::Rule::NoPurchase:
        return BlockRefusal { QStringLiteral("The Block's purchase"),
                              QStringLiteral("After this ") + sWhat + QStringLiteral(", Block ") + sBlockID
                                  + QStringLiteral(" would keep transactions without the purchase they ")
                                  + QStringLiteral("count from. Delete those transactions first, or delete ")
                                  + QStringLiteral("the whole Block with Delete Block.") };
    }
    return std::nullopt;
}

std::optional<BlockRefusal> BlockChangesRefusal(const QString& sWhat, const BlockReading& read,
                                                const BlockChanges& changes)
{
    for (qsizetype i = 0; i < read.blocks.size() && i < read.transactions.size(); ++i) {
        const auto change = changes.constFind(read.blocks[i].BlockNo);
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
    return BlockChangesRefusal(sWhat, ReadBlockTransactions(lSecID, QDate(), TransRowKeys(change.removed)),
                               { { lBlockNo, change } });
}

PostBox BlockRefusalBox(const BlockRefusal& refusal)
{
    return { refusal.text, vbOKOnly + vbExclamation, refusal.title, QString() };
}
