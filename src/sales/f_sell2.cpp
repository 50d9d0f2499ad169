/*
 * Posts a sale, and maps the sell method codes to their display names. AttemptSale runs inside the
 * caller's write transaction. It first checks that the security and every picked block are still
 * stored, then deletes the sale being replaced, if any. It then takes the picks, or chooses shares
 * oldest first with SelectSharesByFIFO. AddAllSales merges the shares by block, checks them with
 * refusalOf and the block rules, and writes one Sell row per block. Only then does AttemptSale
 * commit; any earlier return gives a box to show and commits nothing. SellMethodChange uses the
 * security list's current row and the panel's stored method: it commits a confirmed change with
 * its log line in a transaction of its own, then switches the dialog's controls.
 */
#include "sales/f_sell2.h"

#include "core/aux1.h"
#include "core/datafiles/db_clnt.h"
#include "core/datafiles/filenames.h"
#include "core/errhndlr.h"
#include "core/lockedpost.h"
#include "core/mainwindow.h"
#include "core/shell/lq1.h"
#include "lots/blockrules.h"
#include "lots/db_trans.h"
#include "mainwin/blockwalk.h"
#include "mainwin/datasource.h"
#include "mainwin/secdisp.h"
#include "platform/db/lqerror.h"
#include "platform/db/recordset.h"
#include "platform/db/sqlstatement.h"
#include "platform/db/workspace.h"
#include "platform/ui/forms.h"
#include "platform/ui/interaction.h"
#include "sales/db_meth.h"
#include "sales/dlgsellsharesform.h"
#include "sales/f_sell1.h"
#include "sales/f_selspc.h"
#include "sales/gaugesteps.h"

#include <QHash>
#include <QMetaObject>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// One row of the table that GetSellName and GetSellMethod both search, from either side.
struct MethodName
{
    std::int16_t code;
    const char* name;
};

// In the order GetSellMethod compares them.
const MethodName methodNames[] = {
    { SELL_NOT_SELECTED, "NOT SELECTED" },
    { SELL_SPECIFIC_ID, "Specific Identification" },
    { SELL_FIFO, "FIFO" },
    { SELL_AVERAGE_SINGLE, "Average Cost - Single Cat." },
    { SELL_AVERAGE_DOUBLE, "Average Cost - Double Cat." },
};

// The blocks of one sale, each once, in the order they were first listed.
QList<BlockShares> mergedByBlock(const QList<BlockShares>& list)
{
    // Example: blocks 7 (10 shares), 3 (5) and 7 (2.5) give 7 (12.5) and 3 (5). Block 7 keeps its
    // first place, and the sum is rounded to 5 places after each addition.
    QList<BlockShares> merged;
    // Maps a Block No to its index in merged, so that later entries of the same block are added to
    // the first one.
    QHash<std::int32_t, qsizetype> position;
    for (const BlockShares& entry : list) {
        const auto found = position.constFind(entry.BlockNo);
        if (found == position.constEnd()) {
            position.insert(entry.BlockNo, merged.size());
            merged << entry;
        } else {
            BlockShares& first = merged[found.value()];
            first.Shares = RoundDouble(first.Shares + entry.Shares, 5);
        }
    }
    return merged;
}

// The Sec ID is taken from column 2 of the security list's current row; storeMethodChange finds
// the symbol in column 0 of the same row.
std::int32_t selectedSecID()
{
    return dcSecList().Columns(2).toLong();
}

// Why a list of shares cannot be posted as the sale; none when it can.
struct Refusal
{
    QString title;
    QString text;
    int icon = vbExclamation;
};

// The rules every post keeps for the blocks it changes: here the blocks the sale takes from and, when
// it replaces a sale, those the old one took from, looked at as they stood before the old rows went.
std::optional<Refusal> blockRuleRefusal(const QList<BlockShares>& merged, const QDate& dtDate,
                                        const BlockReading& read, const SaleRows* pReplaced)
{
    // Each block the sale takes from gets one row that is not yet written (NewRowID). It is dated
    // on the sale day and holds the block's shares as a negative count.
    BlockChanges changes;
    for (const BlockShares& entry : merged) {
        changes[entry.BlockNo].added << DatedShares { dtDate, -entry.Shares, PREC_SELL, TransTable::Sell,
                                                      NewRowID };
    }
    std::optional<BlockReading> before;
    // Modify mode deletes the old rows before any reading is made, so those rows must be put back
    // for the rules to see the blocks as they stood.
    if (pReplaced && !pReplaced->isEmpty()) {
        QHash<std::int32_t, qsizetype> position = BlockPositions(read.blocks);
        const bool allRead = std::all_of(pReplaced->keyBegin(), pReplaced->keyEnd(),
                                         [&](std::int32_t blockNo) { return position.contains(blockNo); });
        // A block bought after the new sale's date is not in its reading.
        before = allRead ? read : ReadBlockTransactions(read.SecID, QDate());
        if (!allRead) {
            position = BlockPositions(before->blocks);
        }
        for (auto rows = pReplaced->constBegin(); rows != pReplaced->constEnd(); ++rows) {
            // The old rows count as taken out, so the rules judge the old sale's removal together
            // with the new one.
            changes[rows.key()].removed = rows.value();
            const auto at = position.constFind(rows.key());
            if (at != position.constEnd()) {
                QList<DatedShares>& stored = before->transactions[*at];
                // The old rows are merged back into the block's rows in block order, rebuilding
                // the block as it was before the delete.
                stored = InBlockOrder(stored + rows.value());
            }
        }
    }
    const std::optional<BlockRefusal> refusal
        = BlockChangesRefusal(QStringLiteral("sale"), before ? *before : read, changes);
    if (!refusal) {
        return std::nullopt;
    }
    return Refusal { refusal->title, refusal->text };
}

// A count beyond what the program reads back is never written.
std::optional<Refusal> countRefusal(const BlockBalance& block, double dShares)
{
    // The check is on the absolute value, so an out-of-range negative count is refused the same
    // way.
    if (std::fabs(dShares) <= MaxShareCount) {
        return std::nullopt;
    }
    return Refusal { QStringLiteral("Share count out of range"),
                     QStringLiteral("This sale would write a sale of ") + formatGeneralNumber(dShares)
                         + QStringLiteral(" shares in Block ") + block.BlockID
                         + QStringLiteral(". A share count must stay below 1,000,000,000,000 ")
                         + QLatin1Char('(') + QLatin1String(MaxShareCountText)
                         + QStringLiteral(" is the largest). Nothing was sold. ")
                         + QStringLiteral("Please sell these shares in smaller sales.") };
}

std::optional<Refusal> refusalOf(const QList<BlockShares>& merged, const SaleToPost& sale)
{
    if (merged.isEmpty()) {
        return Refusal { QStringLiteral("No Shares Selected"),
                         QStringLiteral("No shares have been chosen for this sale. Click on the 'Select' ")
                             + QStringLiteral("button to choose the shares to sell, or enter the Number ")
                             + QStringLiteral("of Shares again.") };
    }
    // The picked shares must add up to the sale's count at 5 decimal places. For example,
    // 10.000001 + 5 rounds to 15.00000 and matches a sale of 15.
    double total = 0;
    for (const BlockShares& entry : merged) {
        total += entry.Shares;
    }
    if (RoundDouble(total, 5) != RoundDouble(sale.totalShares, 5)) {
        return Refusal { QStringLiteral("Shares do not match"),
                         QStringLiteral("The shares chosen for this sale add up to ")
                             + formatGeneralNumber(RoundDouble(total, 5)) + QStringLiteral(", not the ")
                             + formatGeneralNumber(sale.totalShares)
                             + QStringLiteral(" shares of the sale. Please choose the shares again.") };
    }
    // Blocks are looked up with no date limit, so a block bought after the sale is still found. It
    // then gets the "bought after" refusal instead of "not of this security".
    QHash<std::int32_t, BlockBalance> blocks;
    for (const BlockBalance& b : ReadBlocks(sale.SecID, QDate())) {
        blocks.insert(b.BlockNo, b);
    }
    // What each block can give now, as the shares-left list and the choice oldest first add it up;
    // another program may have sold from it since the pick.
    const bool readHere = sale.read && sale.read->SecID == sale.SecID && sale.read->Latest == sale.date;
    std::optional<BlockReading> readNow;
    const BlockReading& read
        = readHere ? *sale.read : readNow.emplace(ReadBlockTransactions(sale.SecID, sale.date));
    QHash<std::int32_t, double> available;
    for (const BlockBalance& b : LargestBlockBalancesOf(read)) {
        available.insert(b.BlockNo, b.Shares);
    }
    for (const BlockShares& entry : merged) {
        const auto block = blocks.constFind(entry.BlockNo);
        // The test !(Shares > 0) refuses zero and negative counts, and a count that is not a
        // number.
        if (block == blocks.constEnd() || !(entry.Shares > 0)) {
            return Refusal { QStringLiteral("Shares do not match"),
                             QStringLiteral("The shares chosen for this sale are not shares of this ")
                                 + QStringLiteral("security. Please choose the shares again.") };
        }
        if (std::optional<Refusal> beyond = countRefusal(*block, entry.Shares)) {
            return beyond;
        }
        if (block->Date > sale.date) {
            return Refusal { QStringLiteral("Block bought after the sale"),
                             QStringLiteral("The Block ") + block->BlockID
                                 + QStringLiteral(" was bought after ") + formatUsDate(sale.date)
                                 + QStringLiteral(", the date of this sale, so no shares of it can be ")
                                 + QStringLiteral("sold on that date. Please check the date, or choose ")
                                 + QStringLiteral("the shares again.") };
        }
        // A block missing from the balances counts as giving 0, and a negative balance is raised
        // to 0.
        const double held = std::max(0.0, available.value(entry.BlockNo));
        if (entry.Shares > held) {
            return Refusal { QStringLiteral("Too many shares"), TooManySharesText(formatGeneralNumber(held)),
                             vbInformation };
        }
    }
    // Replaced rows are passed only when there are some, so a new sale skips the rebuilt reading.
    return blockRuleRefusal(merged, sale.date, read, sale.replaced.isEmpty() ? nullptr : &sale.replaced);
}

// The method and its line in the change log are kept together or not at all; false after a reported
// error, nothing kept.
bool storeMethodChange(std::int16_t iMethod, const QString& sDescription)
{
    // A log line cut to fit is told once the write lock is let go.
    std::optional<PostBox> logNotice;
    try {
        // The method and the log line are committed together; each return before Commit leaves
        // both uncommitted.
        WriteTransaction trans(*gwsMain, gdbClient);
        ModSellMethod(dcSecList().Columns(0).toString(), iMethod);
        logNotice = LogChange(frmMain().GetCurrPortInfo(QStringLiteral("[Port Name]")), selectedSecID(),
                              Today(), sDescription);
        // When the process has ended, false is returned before Commit.
        if (ProcessEnded()) {
            return false;
        }
        trans.Commit();
    } catch (const LqError& e) {
        ErrorExit(e, "SellMethodChange");
        return false;
    }
    // The panel's hidden field is updated only after the commit, so it never shows a method that
    // was not stored.
    SetStoredSellMethod(iMethod);
    if (logNotice) {
        // By this point the transaction's scope has closed, so the notice is shown after the write
        // lock is released.
        ShowPostBox(*logNotice);
    }
    return true;
}

PostBox boxOf(const Refusal& refusal)
{
    return PostBox { refusal.text, vbOKOnly + refusal.icon, refusal.title, QString() };
}

// The security, or a block the sale was picked from, that another program removed since the dialog
// read them; titled as every post's refusal of what another program removed.
std::optional<SaleAttempt> goneRefusal(const SaleEntry& sale)
{
    const QString RemovedTitle = QLatin1String(REMOVED_BY_OTHER_PROGRAM);
    // The security is checked first; if it is gone, its blocks are not looked at.
    if (!SecurityHeld(sale.SecID)) {
        return SaleAttempt { SaleStep::SecurityGone,
                             PostBox { QStringLiteral("The security ") + sale.security
                                           + QStringLiteral(" is no longer in this portfolio: another ")
                                           + QStringLiteral("program removed it. Nothing was sold. The sale ")
                                           + QStringLiteral("window closes and the list of securities is ")
                                           + QStringLiteral("read again."),
                                       vbOKOnly + vbExclamation, RemovedTitle, QString() } };
    }
    // Blocks are read only when there are picks; a sale that chooses oldest first has none.
    const QHash<std::int32_t, qsizetype> held = sale.picks.isEmpty()
        ? QHash<std::int32_t, qsizetype>()
        : BlockPositions(ReadBlocks(sale.SecID, QDate()));
    for (const BlockShares& pick : sale.picks) {
        // A block of another security is no removed one: the pick is refused as not of this security.
        if (!held.contains(pick.BlockNo) && !BlockStored(pick.BlockNo)) {
            // A pick with an empty Block ID is named in generic words.
            const QString block = pick.BlockID.isEmpty()
                ? QStringLiteral("A block the shares were picked from")
                : QStringLiteral("The Block ") + pick.BlockID;
            return SaleAttempt { SaleStep::BlockGone,
                                 PostBox { block + QStringLiteral(" is no longer in this security: another ")
                                               + QStringLiteral("program removed it. Nothing was sold. The ")
                                               + QStringLiteral("blocks are read again; please click ")
                                               + QStringLiteral("'Select' and choose the shares to sell ")
                                               + QStringLiteral("again."),
                                           vbOKOnly + vbExclamation, RemovedTitle, QString() } };
        }
    }
    return std::nullopt;
}

// Deletes the security's sale of the day and gives its rows as they were stored.
SaleRows deleteEntireSell(std::int32_t lSecID, const QDate& dtDate)
{
    namespace F = ClientFile::Field;
    // Rows are keyed by Block No. Each keeps its Unique ID, so that the block rules can recognise
    // them as rows taken out.
    SaleRows rows;
    {
        QueryDef get = gdbClient.QueryDefs(QStringLiteral("Get Entire Sell"));
        get.setParameter(QStringLiteral("lSecID"), Value(lSecID));
        get.setParameter(QStringLiteral("dtDate"), Value(dtDate));
        // The snapshot is read in full and closed at the end of this scope, before the delete
        // runs.
        for (Recordset rs = get.OpenRecordset(dbOpenSnapshot); !rs.Eof(); rs.MoveNext()) {
            rows[rs[F::BlockNo].toLong()] << DatedShares { dtDate, rs[F::Shares].toShareCount(), PREC_SELL,
                                                           TransTable::Sell, rs[F::UniqueID].toLong() };
        }
    }
    QueryDef qd = gdbClient.QueryDefs(QStringLiteral("Delete Entire Sell"));
    qd.setParameter(QStringLiteral("lSecID"), Value(lSecID));
    qd.setParameter(QStringLiteral("dtDate"), Value(dtDate));
    qd.Execute();
    qd.Close();
    // The result is empty when the day had no sale rows; AttemptSale reports that as the sale
    // being gone.
    return rows;
}

} // namespace

QString GetSellName(std::int16_t iMethod)
{
    // The table is searched in order and the first row with that code wins.
    for (const MethodName& m : methodNames) {
        if (m.code == iMethod) {
            return QLatin1String(m.name);
        }
    }
    MsgBox(QStringLiteral("Incorrect parameter passed to GetSellName"), vbOKOnly + vbCritical,
           QStringLiteral("Error!"));
    return QString();
}

std::int16_t GetSellMethod(const QString& sName)
{
    for (const MethodName& m : methodNames) {
        // A name that differs only in case does not match.
        if (sName.compare(QLatin1String(m.name), Qt::CaseSensitive) == 0) {
            return m.code;
        }
    }
    MsgBox(QStringLiteral("Incorrect parameter passed to GetSellMethod"), vbOKOnly + vbCritical,
           QStringLiteral("Error!"));
    return SELL_NOT_SELECTED;
}

FifoSelection SelectSharesByFIFO(std::int32_t lSecID, double dShares, const QDate& dtDate)
{
    HourglassGuard hourglass;
    const HelpBarText helpBar(QStringLiteral("Selecting shares for the sale"));
    GaugeGuard gauge;
    FifoSelection selection;
    // The reading is kept in the result, so that AddAllSales can check availability without
    // reading again under the same lock.
    selection.read = ReadBlockTransactions(lSecID, dtDate);
    // The oldest-first choice rounds each transaction, while the shares-left list rounds only the
    // final balance.
    const QList<BlockBalance> blocks = BlockBalancesOf(selection.read, BalanceRounding::EachTransaction);
    // The gauge shows 50 once the balances are computed and 100 once the choice is made.
    frmMain().GaugePercent(50);
    const FifoChoice choice = ChooseSharesByFIFO(blocks, dShares, dtDate);
    frmMain().GaugePercent(100);
    switch (choice.outcome) {
    case FifoChoice::Outcome::Selected:
        selection.selected = true;
        selection.sold = choice.sold;
        break;
    case FifoChoice::Outcome::Shortfall:
        selection.refusal
            = PostBox { QStringLiteral("There are ") + formatGeneralNumber(choice.available)
                            + QStringLiteral(" shares in this ")
                            + QStringLiteral("security. There are not enough shares to make the sale. ")
                            + QStringLiteral("If you think this is incorrect, please review your ")
                            + QStringLiteral("security for any incorrect, or missing transactions."),
                        vbOKOnly + vbExclamation, QStringLiteral("Not enough shares"), QString() };
        break;
    case FifoChoice::Outcome::NoShares:
        selection.refusal
            = PostBox { QStringLiteral("This sale can't be made. There are no shares in this ")
                            + QStringLiteral("Security. If you think this is incorrect, please ")
                            + QStringLiteral("review your security for any incorrect, or ")
                            + QStringLiteral("missing transactions."),
                        vbOKOnly + vbInformation, QStringLiteral("No Shares"), QString() };
        break;
    }
    return selection;
}

std::optional<PostBox> AddAllSales(const SaleToPost& sale)
{
    HourglassGuard hourglass;
    const HelpBarText helpBar(QStringLiteral("Adding Sales, Please wait"));
    const QList<BlockShares> merged = mergedByBlock(sale.shares);
    // Every check runs before any question or write, so a refused sale writes nothing.
    if (const std::optional<Refusal> refusal = refusalOf(merged, sale)) {
        return boxOf(*refusal);
    }
    for (const BlockShares& entry : merged) {
        // Questions are asked block by block, and only the first one not yet answered Yes comes
        // back. The post is then tried again with that answer.
        if (std::optional<PostBox> question
            = SameDateQuestion(SameDateRow::Sale, entry.BlockNo, sale.date, sale.yes)) {
            return question;
        }
    }
    QList<double> shares;
    for (const BlockShares& entry : merged) {
        shares << entry.Shares;
    }
    // The price and the fee are each shared out over the blocks by their share counts, index for
    // index with merged.
    const QList<Currency> prices = ShareOutAmount(sale.salePrice, shares, sale.totalShares);
    const QList<Currency> fees = ShareOutAmount(sale.fee, shares, sale.totalShares);
    GaugeGuard gauge;
    GaugeSteps steps;
    for (qsizetype i = 0; i < merged.size(); ++i) {
        AddSell(merged[i].BlockNo, sale.date, -merged[i].Shares, prices[i], fees[i], sale.notes);
        // Progress goes from 0 to 100; for example, 3 blocks show 0, 50 and 100. A single block
        // shows 100 at once.
        steps.show(merged.size() > 1 ? float(i) / float(merged.size() - 1) * 100 : 100);
    }
    return std::nullopt;
}

SaleAttempt AttemptSale(WriteTransaction& post, const PostAnswers& yes, const SaleEntry& sale)
{
    if (std::optional<SaleAttempt> gone = goneRefusal(sale)) {
        return *gone;
    }
    SaleToPost rows { .SecID = sale.SecID,
                      .shares = sale.picks,
                      .date = sale.date,
                      .totalShares = sale.shares,
                      .salePrice = sale.salePrice,
                      .fee = sale.fee,
                      .notes = sale.notes,
                      .yes = yes,
                      .read = std::nullopt,
                      .replaced = SaleRows() };
    if (sale.replacing) {
        // The old sale is deleted before the shares are chosen, so that its shares count as free
        // again for the new sale.
        rows.replaced = deleteEntireSell(sale.SecID, *sale.replacing);
        // Without the sale it replaces, the new one would go in as another sale.
        if (rows.replaced.isEmpty()) {
            return SaleAttempt { SaleStep::SaleGone,
                                 RemovedByOtherProgram(QStringLiteral("The Sale of ")
                                                           + formatUsDate(*sale.replacing),
                                                       QStringLiteral("transactions")) };
        }
    }
    if (!PicksByHand(sale.method)) {
        // The choice reads the blocks under this transaction's lock; the check of what each block can
        // give uses that reading rather than a second one.
        FifoSelection choice = SelectSharesByFIFO(sale.SecID, sale.shares, sale.date);
        if (!choice.selected) {
            // The shortfall or no-shares message is passed on, and nothing is committed.
            return SaleAttempt { SaleStep::SharesShort, std::move(choice.refusal) };
        }
        rows.shares = std::move(choice.sold);
        rows.read = std::move(choice.read);
    }
    if (std::optional<PostBox> box = AddAllSales(rows)) {
        return SaleAttempt { SaleStep::Stopped, std::move(box) };
    }
    // The method is written in the same transaction as the rows, so it is kept only when the sale
    // is kept.
    if (sale.storeMethod) {
        ModSellMethod(sale.symbol, sale.method);
    }
    // This is the only commit here; every other return leaves the caller's transaction open, to be
    // rolled back.
    post.Commit();
    return SaleAttempt { SaleStep::Posted, std::nullopt };
}

void SellMethodChange()
{
    using namespace dlgSellSharesForm;
    HourglassGuard hourglass;
    try {
        std::int16_t method = GetSellMethod(Forms::Caption(SScboSellMethod));
        // 255 (not selected) means no method was stored yet: a first choice is then accepted
        // without a question and stored only with the sale.
        const std::int16_t old = StoredSellMethod();
        if (old != SELL_NOT_SELECTED && method != old) {
            // A change back to NOT SELECTED is never asked about; it counts as not confirmed, and
            // the old method is restored.
            const bool confirmed = method != SELL_NOT_SELECTED
                && MsgBox(QStringLiteral("You have changed the Sell Method for this Security. Once ")
                              + QStringLiteral("a Sell Method is used to sell shares, it must be ")
                              + QStringLiteral("used for all additional sales from that security. ")
                              + QLatin1Char('\n') + QStringLiteral("Are you sure you want to change the ")
                              + QStringLiteral("Sell Method for this security?"),
                          vbYesNo + vbQuestion, QStringLiteral("Sell Method changed!"))
                    == vbYes;
            bool stored = false;
            if (confirmed) {
                const QString description = QStringLiteral("Sell Method changed from ") + QLatin1Char('\n')
                    + GetSellName(old) + QLatin1Char('\n') + QStringLiteral(" to ") + QLatin1Char('\n')
                    + GetSellName(method) + QLatin1Char('.');
                MsgBox(description, vbOKOnly + vbInformation, QStringLiteral("Sell Method Changed"));
                stored = storeMethodChange(method, description);
                if (ProcessEnded()) {
                    return;
                }
            }
            // The box is set back to the old method whenever the change was declined or could not
            // be stored.
            if (!stored) {
                Forms::SetCaption(SScboSellMethod, GetSellName(old));
                method = old;
            }
        }
        // When picking by hand, the count is set by the pick and not typed, so it is reset to 0
        // and made read-only.
        if (PicksByHand(method)) {
            Forms::SetEnabled(btnSelect, true);
            Forms::SetReadOnly(DblNumShares, true);
            Forms::SetText(DblNumShares, SaleSharesText(0));
            QMetaObject::invokeMethod(Forms::Find(btnSelect), "setFocus");
        } else {
            Forms::SetEnabled(btnSelect, false);
            Forms::SetReadOnly(DblNumShares, false);
            // A count to be typed is reached with Tab too.
            Forms::SetTabStop(DblNumShares, true);
            QMetaObject::invokeMethod(Forms::Find(DblNumShares), "setFocus");
        }
    } catch (const LqError& e) {
        ErrorExit(e, "SellMethodChange");
    }
}
