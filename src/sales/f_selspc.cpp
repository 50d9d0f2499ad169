/*
 * Keeps the lists behind the specific-identification pick, and reads a security's blocks and their
 * transaction rows. There are two shared lists, the shares left in each block and the shares
 * picked for the sale. Each has a flag that, while set, makes the list count as empty whatever it
 * holds. ResetShareLists (through BuildSharesLeftList) fills the left list from the block
 * balances, which come from ReadBlockTransactions. That function reads four transaction tables,
 * sorts them and merges their rows block by block. Add and Remove move shares between the two
 * lists through a count prompt, and the grids are rewritten from the lists each time. The pick's
 * OK writes the picked total into the sale dialog's share count; Cancel sets both flags, so the
 * next showing reads the blocks again.
 */
#include "sales/f_selspc.h"

#include "core/aux1.h"
#include "core/boxwarning.h"
#include "core/datafiles/transrows.h"
#include "core/errhndlr.h"
#include "core/mainwindow.h"
#include "core/shell/lq1.h"
#include "mainwin/blockwalk.h"
#include "mainwin/datasource.h"
#include "platform/db/lqerror.h"
#include "platform/db/recordset.h"
#include "platform/db/value.h"
#include "platform/ui/forms.h"
#include "platform/ui/interaction.h"
#include "sales/dlgpicksharesform.h"
#include "sales/dlgsellsharesform.h"
#include "sales/gaugesteps.h"
#include "sales/salemath.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <iterator>
#include <optional>
#include <tuple>
#include <vector>

// Shares still free in each block, one entry per block with a positive balance, in the order of
// ReadBlocks.
QList<BlockShares> gaSharesLeft;
// While true, gaSharesLeft counts as empty; its old entries stay until the next append clears
// them.
bool gbSharesLeftEmpty = true;
// Shares picked for the sale, with the same flag rule as gaSharesLeft.
QList<BlockShares> gaSharesSold;
bool gbSharesSoldEmpty = true;

namespace {

void eraseShareLists()
{
    EraseBlockShares(gaSharesLeft, gbSharesLeftEmpty);
    EraseBlockShares(gaSharesSold, gbSharesSoldEmpty);
}

// The lists go with the program: registered once this unit is part of it.
const bool registered = (RegisterRunListEraser(&eraseShareLists), true);

} // namespace

// The clear is deferred until here. For example, a flagged list with 3 stale entries holds 1 entry
// after this call.
void AppendBlockShares(QList<BlockShares>& list, bool& bEmpty, const BlockShares& entry)
{
    if (bEmpty) {
        list.clear();
    }
    list.append(entry);
    bEmpty = false;
}

void EraseBlockShares(QList<BlockShares>& list, bool& bEmpty)
{
    list.clear();
    bEmpty = true;
}

qsizetype BlockSharesCount(const QList<BlockShares>& list, bool bEmpty)
{
    // Callers must use this count rather than list.size(), which still counts stale entries while
    // the list is flagged.
    return bEmpty ? 0 : list.size();
}

namespace {

// A block whose date is no date is kept, so that reading it names it rather than leaving it out.
QString onOrBefore(const QDate& dtLatest, const char* blocks)
{
    // Both sides go through date(), so a time of day stored with a date does not move a block past
    // the limit.
    return dtLatest.isValid()
        ? QStringLiteral(" AND (date(%1.[Date]) <= date(:dtLatest) OR date(%1.[Date]) IS NULL)")
              .arg(QLatin1String(blocks))
        : QString();
}

SqlStatement bound(QString sql, std::int32_t lSecID, const QDate& dtLatest)
{
    SqlStatement st(std::move(sql));
    st.bind(QStringLiteral("lSecID"), Value(lSecID));
    // The parameter is bound only when onOrBefore has put :dtLatest in the text.
    if (dtLatest.isValid()) {
        st.bind(QStringLiteral("dtLatest"), Value(dtLatest));
    }
    return st;
}

// In the order of TransTable.
const char* const transTables[] = { "Buy", "Adjust", "Sell", "Split" };

// The condition that keeps the blocks given, if any, their numbers bound.
QString ofBlocks(SqlStatement& st, const std::optional<QSet<std::int32_t>>& blocks, const char* alias)
{
    if (!blocks) {
        return {};
    }
    QStringList names;
    // Each block number gets its own named parameter, b0, b1 and so on, bound on the statement
    // that the condition is appended to.
    for (const std::int32_t blockNo : *blocks) {
        const QString name = QStringLiteral("b%1").arg(names.size());
        st.bind(name, Value(blockNo));
        names << QLatin1Char(':') + name;
    }
    return QStringLiteral(" AND %1.[Block No] IN (%2)")
        .arg(QLatin1String(alias), names.join(QLatin1Char(',')));
}

// One statement per transaction table, so that a row that cannot be read is named by its table.
SqlStatement sharesRows(const char* table, std::int32_t lSecID, const QDate& dtLatest,
                        const std::optional<QSet<std::int32_t>>& blocks)
{
    // The date limit applies to the block's date, not to the row's date. A block bought on or
    // before dtLatest therefore gives all of its rows, later ones included.
    SqlStatement st = bound(
        QStringLiteral("SELECT t.[Block No], t.[Date], t.[Prec Sort], t.[Unique ID], t.[Shares] FROM "
                       "[Blocks] b INNER JOIN [%1] t ON t.[Block No] = b.[Block No] WHERE b.[Sec ID] = "
                       ":lSecID")
                .arg(QLatin1String(table))
            + onOrBefore(dtLatest, "b"),
        lSecID, dtLatest);
    // ofBlocks binds its numbers on st itself, so its text must be added to this same statement.
    st.text += ofBlocks(st, blocks, "b") + QLatin1Char(';');
    return st;
}

// One transaction row as it is read, before it is turned into a DatedShares in its block's list.
struct SharesRow
{
    std::int32_t BlockNo = 0;
    BlockRowOrder Order;
    double Shares = 0;
};

// Block by block, each block's rows in their one order.
bool listedBefore(const SharesRow& x, const SharesRow& y)
{
    // The order within a block is BlockRowOrder's own comparison, the one the merge below also
    // uses.
    return std::tie(x.BlockNo, x.Order) < std::tie(y.BlockNo, y.Order);
}

// The day of a stored date; a time of day it may hold is passed over.
qint64 readDay(Recordset& rs, int field)
{
    qint64 day = 0;
    int msecs = 0;
    // The day is used directly only when the stored time lies within one day; otherwise the value
    // is read as a date-time and its date taken.
    if (rs.FieldValue(field).dayAndTime(&day, &msecs) && msecs >= 0 && msecs < 86400000) {
        return day;
    }
    return rs.Fields(field).toDateTime().date().toJulianDay();
}

// A row a post takes out is read whatever it holds: a date or a count that cannot be read counts for
// nothing (a row without a date has no place in its block, an invalid day, and no shares), so that
// the row can go while the rest of its block is checked.
template <typename Read> auto readOrNone(Read read) -> std::optional<decltype(read())>
{
    try {
        return read();
    } catch (const LqError& e) {
        // Only the unreadable-row error is absorbed; any other error is thrown again.
        if (!e.isUnreadableRow()) {
            throw;
        }
        return std::nullopt;
    }
}

void readTakenOut(Recordset& rs, SharesRow& row)
{
    const std::optional<qint64> day = readOrNone([&] { return readDay(rs, 1); });
    // A day that cannot be read becomes the Julian day of an invalid QDate.
    row.Order.Day = day.value_or(QDate().toJulianDay());
    row.Order.PrecSort = readOrNone([&] { return rs.Fields(2).toWholeInteger(); }).value_or(0);
    // Shares are read only when the day was read; a row with no date counts 0 shares.
    row.Shares = day ? readOrNone([&] { return rs.Fields(4).toDouble(); }).value_or(0) : 0;
}

} // namespace

QList<BlockBalance> ReadBlocks(std::int32_t lSecID, const QDate& dtLatest,
                               const std::optional<QSet<std::int32_t>>& datedBlocks)
{
    QList<BlockBalance> blocks;
    // Blocks are ordered by the first 10 characters of their date, then by Block ID, then by Block
    // No.
    Recordset rs = gdbClient.OpenRecordset(
        bound(
            QStringLiteral("SELECT [Block No], [Block ID], [Date] FROM [Blocks] b WHERE b.[Sec ID] = :lSecID")
                + onOrBefore(dtLatest, "b")
                + QStringLiteral(" ORDER BY substr([Date], 1, 10), [Block ID], [Block No];"),
            lSecID, dtLatest),
        dbOpenSnapshot);
    for (; !rs.Eof(); rs.MoveNext()) {
        BlockBalance block;
        block.BlockNo = rs.Fields(0).toWholeLong();
        block.BlockID = rs.Fields(1).toStringOrEmpty();
        // When datedBlocks is given, only those blocks get a date; the others keep an invalid one.
        if (!datedBlocks || datedBlocks->contains(block.BlockNo)) {
            block.Date = rs.Fields(2).toDate();
        }
        blocks << block;
    }
    rs.Close();
    return blocks;
}

QHash<std::int32_t, qsizetype> BlockPositions(const QList<BlockBalance>& blocks)
{
    QHash<std::int32_t, qsizetype> position;
    position.reserve(blocks.size());
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        position.insert(blocks[i].BlockNo, i);
    }
    return position;
}

quint64 TransRowKey(TransTable table, std::int32_t uniqueID)
{
    // The table goes in the upper 32 bits and the Unique ID in the lower 32. For example, table
    // value t and ID 5 give t·2^32 + 5, so equal IDs in different tables never collide.
    return (quint64(quint16(table)) << 32) | quint32(uniqueID);
}

QSet<quint64> TransRowKeys(const QList<DatedShares>& rows)
{
    QSet<quint64> keys;
    keys.reserve(rows.size());
    for (const DatedShares& row : rows) {
        keys.insert(TransRowKey(row.Table, row.UniqueID));
    }
    return keys;
}

BlockReading ReadBlockTransactions(std::int32_t lSecID, const QDate& dtLatest, const QSet<quint64>& takenOut,
                                   const std::optional<QSet<std::int32_t>>& changedBlocks)
{
    // A row that names no block of the file might be one of these blocks' own.
    RequireRowsInBlocks();
    BlockReading read;
    read.SecID = lSecID;
    read.Latest = dtLatest;
    read.blocks = ReadBlocks(lSecID, dtLatest, changedBlocks);
    const QHash<std::int32_t, qsizetype> position = BlockPositions(read.blocks);
    // A share count or date that cannot be read is an error, as it is for every walk over the blocks.
    // Each table's rows are kept apart, each in one allocation, and merged block by block.
    std::array<std::vector<SharesRow>, std::size(transTables)> tables;
    for (std::size_t kind = 0; kind < tables.size(); ++kind) {
        Recordset rs = gdbClient.OpenRecordset(sharesRows(transTables[kind], lSecID, dtLatest, changedBlocks),
                                               dbOpenSnapshot);
        std::vector<SharesRow>& rows = tables[kind];
        // Space is reserved from the record count, so each table's rows live in one allocation.
        rows.reserve(rs.RecordCount());
        for (; !rs.Eof(); rs.MoveNext()) {
            SharesRow& row = rows.emplace_back();
            row.BlockNo = rs.Fields(0).toWholeLong();
            row.Order.Table = TransTable(kind);
            row.Order.UniqueID = rs.Fields(3).toWholeLong();
            // A row listed in takenOut is read leniently, so that an unreadable row being removed
            // does not stop the reading.
            if (takenOut.contains(TransRowKey(TransTable(kind), row.Order.UniqueID))) {
                readTakenOut(rs, row);
                continue;
            }
            row.Order.Day = readDay(rs, 1);
            row.Order.PrecSort = rs.Fields(2).toWholeInteger();
            row.Shares = rs.Fields(4).toShareCount();
        }
        rs.Close();
        // Each table is sorted block by block, which the merge below relies on.
        std::sort(rows.begin(), rows.end(), listedBefore);
    }
    // Each block's transactions in the order its transaction list shows them.
    read.transactions.resize(read.blocks.size());
    std::array<std::vector<SharesRow>::const_iterator, std::size(transTables)> next;
    std::array<std::vector<SharesRow>::const_iterator, std::size(transTables)> blockEnd;
    for (std::size_t t = 0; t < tables.size(); ++t) {
        next[t] = tables[t].cbegin();
    }
    for (;;) {
        std::optional<std::int32_t> blockNo;
        // The next block to merge is the smallest Block No at the head of any table.
        for (std::size_t t = 0; t < tables.size(); ++t) {
            if (next[t] != tables[t].cend() && (!blockNo || next[t]->BlockNo < *blockNo)) {
                blockNo = next[t]->BlockNo;
            }
        }
        if (!blockNo) {
            break;
        }
        qsizetype count = 0;
        for (std::size_t t = 0; t < tables.size(); ++t) {
            // Since each table is sorted, the block's rows in that table form one run starting at
            // next[t].
            blockEnd[t] = std::find_if(next[t], tables[t].cend(),
                                       [&](const SharesRow& row) { return row.BlockNo != *blockNo; });
            count += blockEnd[t] - next[t];
        }
        // The rows go to the block's slot in read.blocks, found through position.
        QList<DatedShares>& transactions = read.transactions[position.value(*blockNo)];
        transactions.reserve(transactions.size() + count);
        // Each round takes the table whose head row comes first, which yields the block's rows
        // from all four tables in one order.
        for (; count > 0; --count) {
            std::size_t first = tables.size();
            for (std::size_t t = 0; t < tables.size(); ++t) {
                if (next[t] != blockEnd[t]
                    && (first == tables.size() || listedBefore(*next[t], *next[first]))) {
                    first = t;
                }
            }
            const SharesRow& row = *next[first];
            transactions << DatedShares { QDate::fromJulianDay(row.Order.Day), row.Shares, row.Order.PrecSort,
                                          row.Order.Table, row.Order.UniqueID };
            ++next[first];
        }
    }
    for (qsizetype i = 0; i < read.blocks.size(); ++i) {
        const QList<DatedShares>& rows = read.transactions[i];
        // A block with rows but no Buy row is reported through FailBlockWithoutPurchase; a block
        // with no rows at all passes.
        if (!rows.isEmpty() && std::none_of(rows.cbegin(), rows.cend(), [](const DatedShares& row) {
                return row.Table == TransTable::Buy;
            })) {
            FailBlockWithoutPurchase(read.blocks[i].BlockNo);
        }
    }
    return read;
}

QList<BlockBalance> ReadBlockBalances(std::int32_t lSecID, const QDate& dtLatest, BalanceRounding rounding)
{
    return BlockBalancesOf(ReadBlockTransactions(lSecID, dtLatest), rounding);
}

QString TooManySharesText(const QString& held)
{
    return QStringLiteral("The Block you are selecting shares from only has ") + held
        + QStringLiteral(" shares in it. The number you select must be less than this amount. ")
        + QStringLiteral("Please re-enter the number of shares");
}

std::int16_t BuildSharesLeftList(const QDate& dtLatest)
{
    HourglassGuard hourglass;
    // The flag is set before reading, so a failure leaves the left list empty.
    gbSharesLeftEmpty = true;
    try {
        GaugeGuard gauge;
        const QList<BlockBalance> blocks
            = ReadBlockBalances(dcSecList().Columns(2).toLong(), dtLatest, BalanceRounding::AtTheEnd);
        GaugeSteps steps;
        for (qsizetype i = 0; i < blocks.size(); ++i) {
            const BlockBalance& block = blocks[i];
            // Blocks with no shares, or a negative balance, are left out of the pick.
            if (block.Shares > 0) {
                AppendBlockShares(gaSharesLeft, gbSharesLeftEmpty,
                                  { block.BlockID, block.BlockNo, block.Shares });
            }
            if (blocks.size() > 1) {
                // Reading the blocks takes the gauge up to 95, and the end sets it to 100; with
                // one block, only the 100 is shown.
                steps.show(float(i) / float(blocks.size() - 1) * 95);
            }
        }
        frmMain().GaugePercent(100);
        return std::int16_t(BlockSharesCount(gaSharesLeft, gbSharesLeftEmpty));
    } catch (...) {
        gbSharesLeftEmpty = true;
        ErrorExit("BuildSharesLeftList");
    }
    // -1 is returned only after ErrorExit has reported the failure.
    return -1;
}

QString BlockSharesRow(const BlockShares& entry)
{
    // The grid row holds Block ID, shares and Block No, separated by tabs.
    return entry.BlockID + QLatin1Char('\t') + formatGeneralNumber(entry.Shares) + QLatin1Char('\t')
        + QString::number(entry.BlockNo);
}

namespace {

namespace P = dlgSellSpecificForm;
namespace N = dlgNumSharesForm;
namespace S = dlgSellSharesForm;

// A grid mirrors its list: one row per valid entry, in list order.
void showList(const Forms::Plain& grid, const QList<BlockShares>& list, bool bEmpty)
{
    QStringList rows;
    // A flagged list shows no rows, even if it still holds old entries.
    if (!bEmpty) {
        for (const BlockShares& entry : list) {
            rows << BlockSharesRow(entry);
        }
    }
    Forms::SetProperty(grid, "rows", rows);
}

int selectedRow(const Forms::Plain& grid)
{
    return Forms::Property(grid, "row").toInt();
}

void selectRow(const Forms::Plain& grid, qsizetype row)
{
    Forms::SetProperty(grid, "row", int(row));
}

void setSaleShares(const QString& shown)
{
    Forms::SetText(S::DblNumShares, shown);
}

void hidePick()
{
    Forms::SetVisible(P::form, false);
}

// The sale dialog's date, when it holds one: the pick offers no block bought after it.
QDate saleDate()
{
    // When there is no dialog or no readable date, the invalid date removes the date limit from
    // the block reading.
    if (!Forms::IsLoaded(S::form)) {
        return QDate();
    }
    return readDate(Forms::Text(S::dtDate)).value_or(QDate());
}

// Asks for a number of shares up to the maximum; 0 when the prompt was cancelled.
double askNumShares(const QString& mode, const QString& request, double maximum)
{
    struct UnloadPrompt
    {
        // The prompt is unloaded on every way out of askNumShares, a thrown error included.
        ~UnloadPrompt() { Forms::Unload(N::form); }
    } unload;
    Forms::Load(N::form);
    const QString shown = formatGeneralNumber(maximum);
    Forms::SetCaption(N::form, mode);
    Forms::SetCaption(N::lblNote,
                      request + QLatin1Char('\n') + QStringLiteral("(0 - ") + shown + QLatin1Char(')'));
    Forms::SetCaption(N::lblMaxShares, shown);
    Forms::ShowModal(N::form);
    // NumShares_Cancel leaves 0 in the box, so a cancel returns 0.
    return ReadSaleShares(Forms::Text(N::DblNumShares));
}

void showTotals()
{
    ComputeSharesLeft();
    ComputeSharesSold();
}

} // namespace

void ComputeSharesLeft()
{
    HourglassGuard hourglass;
    try {
        Forms::SetCaption(P::pnlSharesLeft,
                          formatGeneralNumber(SharesTotal(gaSharesLeft, gbSharesLeftEmpty)));
    } catch (const LqError& e) {
        ErrorExit(e, "ComputeSharesLeft");
    }
}

void ComputeSharesSold()
{
    HourglassGuard hourglass;
    try {
        Forms::SetCaption(P::pnlSharesSold,
                          formatGeneralNumber(SharesTotal(gaSharesSold, gbSharesSoldEmpty)));
    } catch (const LqError& e) {
        ErrorExit(e, "ComputeSharesSold");
    }
}

std::int16_t ResetShareLists()
{
    HourglassGuard hourglass;
    try {
        const HelpBarText helpBar(
            QStringLiteral("Please be patient, it may take a while to calculate the blocks"));
        // Both lists are flagged before the sold grid is redrawn, so the grid is shown empty
        // before the blocks are read.
        gbSharesLeftEmpty = true;
        gbSharesSoldEmpty = true;
        showList(P::SSdgSharesSold, gaSharesSold, gbSharesSoldEmpty);
        // A failed build returns -1 after its own error box, and the lists are still shown, empty.
        const std::int16_t count = BuildSharesLeftList(saleDate());
        showList(P::SSdgSharesLeft, gaSharesLeft, gbSharesLeftEmpty);
        // The pick shows the same security caption as the sale dialog.
        Forms::SetCaption(P::pnlSecurity, Forms::Caption(S::pnlSecurity));
        showTotals();
        return count;
    } catch (const LqError& e) {
        ErrorExit(e, "ResetShareLists");
    }
    return -1;
}

void PrepareSellSpecific(const QString& sSecurity)
{
    // This shows the lists as they stand, without reading the blocks again.
    Forms::Load(P::form);
    Forms::SetCaption(P::pnlSecurity, sSecurity);
    showList(P::SSdgSharesLeft, gaSharesLeft, gbSharesLeftEmpty);
    showList(P::SSdgSharesSold, gaSharesSold, gbSharesSoldEmpty);
    showTotals();
}

void ShowSellSpecific()
{
    try {
        {
            HourglassGuard hourglass;
            Forms::Load(P::form);
            // The blocks are read again only when both lists are flagged, as they are after
            // Cancel. Otherwise the picks made earlier are shown again.
            if (gbSharesLeftEmpty && gbSharesSoldEmpty) {
                const std::int16_t offered = ResetShareLists();
                if (offered < 0) {
                    return; // what kept the blocks from being read was told
                }
                // With no shares to offer, the pick is loaded but never shown.
                if (offered == 0) {
                    MsgBox(QStringLiteral("There are no shares in this security to sell. You may want ")
                               + QStringLiteral("to verify your transactions for this security if you ")
                               + QStringLiteral("think this is a mistake. You will not be able to make ")
                               + QStringLiteral("a sale."),
                           vbOKOnly + vbExclamation, QStringLiteral("No shares"));
                    return;
                }
            } else {
                showList(P::SSdgSharesLeft, gaSharesLeft, gbSharesLeftEmpty);
                showList(P::SSdgSharesSold, gaSharesSold, gbSharesSoldEmpty);
                showTotals();
            }
            // The sale dialog's count is set to "1" while the pick is open. The pick's OK or
            // Cancel replaces it.
            setSaleShares(QStringLiteral("1"));
        }
        // The hourglass scope has closed, so the normal cursor shows while the pick is open.
        Forms::ShowModal(P::form);
        DoEvents();
    } catch (const LqError& e) {
        ErrorExit(e, "ShowSellSpecific");
    }
}

void SellSpecific_Add()
{
    try {
        if (BlockSharesCount(gaSharesLeft, gbSharesLeftEmpty) == 0) {
            MsgBox(QStringLiteral("There are no more Blocks to sell shares from."), vbOKOnly + vbInformation,
                   QStringLiteral("No more Blocks"));
            return;
        }
        HourglassGuard hourglass;
        // A negative row (no selection) is taken as the first row.
        const qsizetype i = std::max(0, selectedRow(P::SSdgSharesLeft));
        if (gaSharesLeft[i].Shares == 0) {
            MsgBox(QStringLiteral("There are no more shares in this block. Please select ")
                       + QStringLiteral("another block to sell shares from."),
                   vbOKOnly + vbInformation, QStringLiteral("No shares"));
            return;
        }
        const double n = askNumShares(QStringLiteral("Add Shares"),
                                      QStringLiteral("Enter the number of shares you want to Add"),
                                      gaSharesLeft[i].Shares);
        // A count of 0 means the prompt was cancelled, or 0 was entered; nothing moves.
        if (n == 0) {
            return;
        }
        // k is the row of the sold list that received the shares; it is selected so the user sees
        // where they went.
        const qsizetype k = AddPickedShares(gaSharesLeft, i, gaSharesSold, gbSharesSoldEmpty, n);
        showList(P::SSdgSharesLeft, gaSharesLeft, gbSharesLeftEmpty);
        showList(P::SSdgSharesSold, gaSharesSold, gbSharesSoldEmpty);
        selectRow(P::SSdgSharesLeft, i);
        selectRow(P::SSdgSharesSold, k);
        showTotals();
    } catch (const LqError& e) {
        ErrorExit(e, "SellSpecific_Add");
    }
}

void SellSpecific_Remove()
{
    try {
        if (BlockSharesCount(gaSharesSold, gbSharesSoldEmpty) == 0) {
            MsgBox(QStringLiteral("There are no shares to remove from the sale. To add shares ")
                       + QStringLiteral("to the sale select a Block and then click on the ")
                       + QStringLiteral("'Add' button."),
                   vbOKOnly + vbInformation, QStringLiteral("Can't remove shares"));
            return;
        }
        HourglassGuard hourglass;
        const qsizetype k = std::max(0, selectedRow(P::SSdgSharesSold));
        const double n
            = askNumShares(QStringLiteral("Remove Shares"),
                           QStringLiteral("Enter the number of shares to remove"), gaSharesSold[k].Shares);
        if (n == 0) {
            return;
        }
        const qsizetype i
            = RemovePickedShares(gaSharesSold, gbSharesSoldEmpty, k, gaSharesLeft, gbSharesLeftEmpty, n);
        showList(P::SSdgSharesLeft, gaSharesLeft, gbSharesLeftEmpty);
        showList(P::SSdgSharesSold, gaSharesSold, gbSharesSoldEmpty);
        selectRow(P::SSdgSharesLeft, i);
        // When the last row was emptied, the selection moves to the new last row, or to -1 once
        // the list is empty.
        selectRow(P::SSdgSharesSold, std::min(k, BlockSharesCount(gaSharesSold, gbSharesSoldEmpty) - 1));
        showTotals();
    } catch (const LqError& e) {
        ErrorExit(e, "SellSpecific_Remove");
    }
}

void SellSpecific_OK()
{
    try {
        const QString total = Forms::Caption(P::pnlSharesSold);
        // The total is read from the panel that showTotals filled, not from the list.
        const double shares = ReadSaleShares(total);
        if (shares == 0
            && MsgBox(QStringLiteral("You have not selected any shares to sell. This could be ")
                          + QStringLiteral("a mistake.") + QLatin1Char('\n')
                          + QStringLiteral("Do you still want to exit?"),
                      vbYesNo + vbQuestion, QStringLiteral("No shares selected"))
                == vbNo) {
            return;
        }
        setSaleShares(SaleSharesText(shares));
        // The pick is hidden and not unloaded, and the lists keep their picks for the post and for
        // the next showing.
        hidePick();
    } catch (const LqError& e) {
        ErrorExit(e, "SellSpecific_OK");
    }
}

void SellSpecific_Cancel()
{
    try {
        // Flagging both lists discards the picks and makes the next showing read the blocks again.
        gbSharesLeftEmpty = true;
        gbSharesSoldEmpty = true;
        setSaleShares(SaleSharesText(0));
        hidePick();
    } catch (const LqError& e) {
        ErrorExit(e, "SellSpecific_Cancel");
    }
}

void NumShares_OK()
{
    try {
        const QString shown = Forms::Text(N::DblNumShares);
        // The range check runs first, so CheckPickedCount only ever gets a count within range.
        if (const std::optional<QString> beyond
            = SharesShownRangeRefusal(shown, QStringLiteral("number of shares"))) {
            RefuseBoxValue(N::DblNumShares, *beyond, vbOKOnly + vbInformation,
                           QStringLiteral("Invalid number of shares"));
            return;
        }
        const double number = ReadSaleShares(shown);
        const QString maximum = Forms::Caption(N::lblMaxShares);
        // The maximum is read back from the label that askNumShares wrote.
        switch (CheckPickedCount(number, maximum.toDouble())) {
        case PickedCount::Negative:
            RefuseBoxValue(N::DblNumShares,
                           QStringLiteral("You cannot sell a negative number of shares. Please enter ")
                               + QStringLiteral("the number of shares as a positive number."),
                           vbOKOnly + vbInformation, QStringLiteral("Invalid number of shares"));
            break;
        case PickedCount::Accepted:
            // Hiding the prompt ends its modal showing, and askNumShares then reads the count;
            // every refusal keeps the prompt open.
            Forms::SetVisible(N::form, false);
            break;
        case PickedCount::TooMany:
            RefuseBoxValue(N::DblNumShares, TooManySharesText(maximum), vbOKOnly + vbInformation,
                           QStringLiteral("Too many shares"));
            break;
        }
    } catch (const LqError& e) {
        ErrorExit(e, "NumShares_OK");
    }
}

void NumShares_Cancel()
{
    try {
        // A 0 in the box makes the caller treat the prompt as cancelled.
        Forms::SetText(N::DblNumShares, SaleSharesText(0));
        Forms::SetVisible(N::form, false);
    } catch (const LqError& e) {
        ErrorExit(e, "NumShares_Cancel");
    }
}
