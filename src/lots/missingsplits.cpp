/*
 * Finds the stock splits and dividends that other blocks of a security hold and a given block
 * lacks, and tells the user. NoticeMissingSplitDivs looks the block up by number or label through
 * noticeFor, then reads the block's transactions and the security's Split rows from gdbClient. It
 * passes them to MissingSplitDivs and shows a message built by MissingSplitDivsText when anything
 * is missing. MissingSplitDivs reads no file itself and works only on the lists it is given.
 */
#include "lots/missingsplits.h"

#include "core/datafiles/filenames.h"
#include "core/datafiles/query.h"
#include "core/errhndlr.h"
#include "core/shell/lq1.h"
#include "lots/closings.h"
#include "lots/db_trans.h"
#include "lots/f_sptdiv.h"
#include "platform/db/lqerror.h"
#include "platform/db/recordset.h"
#include "platform/db/workspace.h"
#include "platform/ui/interaction.h"

#include <algorithm>
#include <optional>
#include <tuple>
#include <variant>

namespace {

namespace F = ClientFile::Field;

// One event: its day, its type and its ratio; a day's dividend (Prec Sort 50) comes before its split.
auto eventKey(const SplitDivRow& row)
{
    // Two rows are the same event when all four parts are equal. The second part sorts a day's
    // dividend (0) before its split (1), and the ratios compare as exact doubles.
    return std::make_tuple(row.Date, row.Type == TYPE_DIVIDEND ? 0 : 1, row.PreRatio, row.PostRatio);
}

QString ratioPart(double d)
{
    return formatGeneralNumber(d);
}

struct BlockOfSecurity
{
    std::int32_t BlockNo = 0;
    QString BlockID;
    QDate Date;
};

// The security's block given by its number or its label; none when it is not there any more.
std::optional<BlockOfSecurity> findBlock(std::int32_t lSecID,
                                         const std::variant<std::int32_t, QString>& which)
{
    // The snapshot is read until the first block whose number or label matches, whichever the
    // variant holds. A label compares exactly, case included.
    Recordset rs = gdbClient.OpenRecordset(Query_GetBlocksInSec(lSecID), dbOpenSnapshot);
    for (; !rs.Eof(); rs.MoveNext()) {
        const BlockOfSecurity block { rs.Fields(F::BlockNo).toWholeLong(),
                                      rs.Fields(F::BlockID).toStringOrEmpty(), rs.Fields(F::Date).toDate() };
        if (std::holds_alternative<std::int32_t>(which) ? block.BlockNo == std::get<std::int32_t>(which)
                                                        : block.BlockID == std::get<QString>(which)) {
            return block;
        }
    }
    return std::nullopt;
}

QList<DayShares> readBlockRows(std::int32_t lBlockNo)
{
    QList<DayShares> rows;
    // Each of the block's transactions becomes its date and share count, in the query's order, for
    // SharesAtCloseOf to total.
    Recordset rs = gdbClient.OpenRecordset(Query_TransInBlock(lBlockNo, 0), dbOpenSnapshot);
    for (; !rs.Eof(); rs.MoveNext()) {
        rows << DayShares { rs.Fields(F::Date).toDate(), rs.Fields(F::Shares).toShareCount() };
    }
    return rows;
}

QList<SplitDivRow> readSplitDivs(std::int32_t lSecID)
{
    QList<SplitDivRow> rows;
    Recordset rs = gdbClient.OpenRecordset(Query_SplitDivsInSec(lSecID), dbOpenSnapshot);
    for (; !rs.Eof(); rs.MoveNext()) {
        // Every Split row of the security is read, the block's own included, since
        // MissingSplitDivs needs both kinds to tell which events the block already has.
        rows << SplitDivRow { rs.Fields(F::BlockNo).toWholeLong(), rs.Fields(F::Date).toDate(),
                              rs.Fields(F::Type).toWholeInteger(), rs.Fields(F::PreRatio).toDouble(),
                              rs.Fields(F::PostRatio).toDouble() };
    }
    return rows;
}

void noticeFor(std::int32_t lSecID, const std::variant<std::int32_t, QString>& which, const QString& sDone)
{
    try {
        const std::optional<BlockOfSecurity> block = findBlock(lSecID, which);
        // A block deleted or relabelled since the post finds nothing, and no message is shown.
        if (!block) {
            return;
        }
        const QList<SplitDivRow> missing = MissingSplitDivs(
            block->BlockNo, block->Date, readBlockRows(block->BlockNo), readSplitDivs(lSecID));
        if (!missing.isEmpty()) {
            MsgBox(MissingSplitDivsText(block->BlockID, block->Date, missing), vbOKOnly + vbInformation,
                   QLatin1String(MISSING_SPLITS_TITLE));
        }
    } catch (const LqError& e) {
        // A read error is reported through ErrorExitAfterPost together with sDone, the text of
        // what the post stored.
        ErrorExitAfterPost(e, "NoticeMissingSplitDivs", sDone);
    }
}

} // namespace

QList<SplitDivRow> MissingSplitDivs(std::int32_t lBlockNo, const QDate& dtPurchase,
                                    const QList<DayShares>& blockRows, const QList<SplitDivRow>& securityRows)
{
    // True when the block itself already has a row of the same event.
    auto heldByBlock = [&](const SplitDivRow& event) {
        return std::any_of(securityRows.cbegin(), securityRows.cend(), [&](const SplitDivRow& row) {
            return row.BlockNo == lBlockNo && eventKey(row) == eventKey(event);
        });
    };
    QList<SplitDivRow> missing;
    for (const SplitDivRow& row : securityRows) {
        // A row is skipped when it is the block's own, dated before the purchase, already held by
        // the block, or falls on a day at whose close the block holds no shares. Example: a block
        // bought 03/01 that still holds shares, and another block's 3:2 split on 06/01, give one
        // missing row. The same split dated 02/01 is skipped.
        if (row.BlockNo == lBlockNo || row.Date < dtPurchase || heldByBlock(row)
            || !HoldsShares(SharesAtCloseOf(blockRows, row.Date))) {
            continue;
        }
        // Several other blocks may hold the same event, so a second row of the same day, type and
        // ratio is dropped.
        const bool listed = std::any_of(missing.cbegin(), missing.cend(),
                                        [&](const SplitDivRow& m) { return eventKey(m) == eventKey(row); });
        if (!listed) {
            // The copy carries the checked block's number, so each result reads as the row that
            // block lacks.
            missing << SplitDivRow { lBlockNo, row.Date, row.Type, row.PreRatio, row.PostRatio };
        }
    }
    // The order is by day, then a day's dividend before its split, then by ratio.
    std::sort(missing.begin(), missing.end(),
              [](const SplitDivRow& a, const SplitDivRow& b) { return eventKey(a) < eventKey(b); });
    return missing;
}

QString SplitDivLine(const SplitDivRow& event)
{
    // Any type other than the dividend type is called a split.
    return formatUsDate(event.Date) + QLatin1Char(' ') + ratioPart(event.PreRatio) + QLatin1Char(':')
        + ratioPart(event.PostRatio)
        + (event.Type == TYPE_DIVIDEND ? QStringLiteral(" dividend") : QStringLiteral(" split"));
}

QString MissingSplitDivsText(const QString& sBlockID, const QDate& dtPurchase,
                             const QList<SplitDivRow>& missing)
{
    QStringList lines;
    for (const SplitDivRow& event : missing) {
        lines << SplitDivLine(event);
    }
    // arg fills %1 with the label and %2 with the date in one pass, so a label that contains "%2"
    // is not replaced again. The events follow after a blank line, one per line.
    return QStringLiteral("Block %1 was bought on %2, before these stock splits and stock dividends that "
                          "other blocks of this security hold and this block does not:")
               .arg(sBlockID, formatUsDate(dtPurchase))
        + QStringLiteral("\n\n") + lines.join(QLatin1Char('\n')) + QStringLiteral("\n\n")
        + QStringLiteral("If they apply to this block, its number of shares after them is wrong until it "
                         "has them. For each one, select this block, choose Stock Split (or Stock Dividend) "
                         "from the Actions menu, enter its date and ratio, and choose This Block.");
}

void NoticeMissingSplitDivs(std::int32_t lSecID, std::int32_t lBlockNo, const QString& sDone)
{
    // Both overloads go through noticeFor, and the variant's alternative decides whether findBlock
    // matches by number or by label.
    noticeFor(lSecID, lBlockNo, sDone);
}

void NoticeMissingSplitDivs(std::int32_t lSecID, const QString& sBlockID, const QString& sDone)
{
    noticeFor(lSecID, sBlockID, sDone);
}
