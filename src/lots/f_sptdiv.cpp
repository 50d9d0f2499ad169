#include "lots/f_sptdiv.h"

#include "core/aux1.h"
#include "core/datafiles/filenames.h"
#include "core/errhndlr.h"
#include "core/mainwindow.h"
#include "core/shell/lq1.h"
#include "lots/db_trans.h"
#include "mainwin/blockwalk.h"
#include "mainwin/datasource.h"
#include "platform/db/lqerror.h"
#include "platform/db/workspace.h"
#include "platform/ui/interaction.h"
#include "sales/f_selspc.h"

#include <QSet>

std::int32_t glModSplitSecID = 0;
QDate gdtModSplitDate;

namespace {

namespace F = ClientFile::Field;

QueryDef entireSplitDiv(const char* query, const SplitDivEvent& event)
{
    QueryDef qd = gdbClient.QueryDefs(QLatin1String(query));
    qd.setParameter(QStringLiteral("lSecID"), Value(event.lSecID));
    qd.setParameter(QStringLiteral("dtDate"), Value(event.dtDate));
    qd.setParameter(QStringLiteral("nType"), Value(int(event.iType)));
    return qd;
}

// Deletes the event's rows and gives the blocks that held them.
QSet<std::int32_t> removeEvent(const SplitDivEvent& event)
{
    QSet<std::int32_t> blocks;
    Recordset rs = entireSplitDiv("Get Entire SplitDiv", event).OpenRecordset(dbOpenSnapshot);
    for (; !rs.Eof(); rs.MoveNext()) {
        blocks.insert(rs.Fields(F::BlockNo).toLong());
    }
    rs.Close();
    entireSplitDiv("Delete Entire SplitDiv", event).Execute();
    return blocks;
}

// The block grid's rows the post visits, as bookmarks, in grid order.
QList<qint64> blocksToVisit(std::int16_t iScope, qint64 vBookmark, const QSet<std::int32_t>& replacedBlocks)
{
    const DataSource& blocks = dcBlocks();
    QList<qint64> rows;
    if (!replacedBlocks.isEmpty()) {
        for (int row = 0; row < blocks.RecordCount(); ++row) {
            if (replacedBlocks.contains(blocks.cell(row, 1).toLong())) {
                rows << row;
            }
        }
    } else if (iScope == 1) {
        for (int row = 0; row < blocks.RecordCount(); ++row) {
            rows << row;
        }
    } else {
        rows << vBookmark;
    }
    return rows;
}

// The holding list goes on every way out of the post.
struct HoldingList
{
    HoldingList() { EraseBlockShares(gaSharesSold, gbSharesSoldEmpty); }
    ~HoldingList() { EraseBlockShares(gaSharesSold, gbSharesSoldEmpty); }
    HoldingList(const HoldingList&) = delete;
    HoldingList& operator=(const HoldingList&) = delete;
};

} // namespace

double SplitDivShares(std::int16_t iType, double dPreRatio, double dPostRatio, double S)
{
    if (dPostRatio == 0) {
        return 0;
    }
    const double added = dPreRatio / dPostRatio * S;
    return iType == TYPE_DIVIDEND ? RoundDouble(added, 5) : RoundDouble(RoundDouble(added - S, 5), 5);
}

bool HoldsShares(double S)
{
    return RoundDouble(S, 5) > 0;
}

bool AddAllSplitDivs(std::int16_t iType, const QDate& dtDate, double dPreRatio, double dPostRatio,
                     const QString& sNotes, std::int16_t iScope, qint64 vBookmark,
                     const std::optional<SplitDivEvent>& replaced)
{
    HourglassGuard hourglass;
    bool posted = false;
    int added = 0;
    try {
        frmMain().SetHelpBar(iType == TYPE_SPLIT ? QStringLiteral("Calculating and adding Stock Split")
                                                 : QStringLiteral("Calculating and adding Stock Dividend"));
        BlockWalk walk;
        HoldingList holding;
        GaugeGuard gauge;
        {
            Transaction trans(*gwsMain);
            LockClientFile();
            const QSet<std::int32_t> replacedBlocks = replaced ? removeEvent(*replaced) : QSet<std::int32_t>();
            const QList<qint64> rows = blocksToVisit(iScope, vBookmark, replacedBlocks);
            const auto n = rows.size();
            for (qsizetype i = 0; i < n; ++i) {
                walk.Select(rows[i]);
                AppendBlockShares(gaSharesSold, gbSharesSoldEmpty,
                                  { QString(), walk.BlockNo(), SumSharesOnOrBefore(walk.Listed(), dtDate) });
                if (n > 1) {
                    frmMain().GaugePercent(float(i) / float(n - 1) * 50);
                }
            }
            bool failed = false;
            for (qsizetype i = 0; i < BlockSharesCount(gaSharesSold, gbSharesSoldEmpty) && !failed; ++i) {
                const BlockShares& block = gaSharesSold[i];
                if (HoldsShares(block.Shares)) {
                    failed = !AddSplit(block.BlockNo, dtDate, iType, dPreRatio, dPostRatio,
                                       SplitDivShares(iType, dPreRatio, dPostRatio, block.Shares), sNotes);
                    added += failed ? 0 : 1;
                }
                frmMain().GaugePercent(n > 1 ? float(i) / float(n - 1) * 50 + 50 : 50);
            }
            frmMain().GaugePercent(100);
            if (!failed) {
                trans.Commit();
                posted = true;
            }
        }
        walk.Restore();
    } catch (const LqError& e) {
        ErrorExit(e, "AddAllSplitDivs");
        return false;
    }
    if (added == 0) {
        MsgBox(QStringLiteral("No Stock Splits (or Dividends) were added. If you think this ")
                   + QStringLiteral("is incorrect you should check your data, and try this ") + QStringLiteral("again."),
               vbOKOnly + vbInformation, QStringLiteral("Please Note!"));
    }
    return posted;
}
