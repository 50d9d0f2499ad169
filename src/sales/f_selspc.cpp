#include "sales/f_selspc.h"

#include "core/errhndlr.h"
#include "core/mainwindow.h"
#include "core/shell/lq1.h"
#include "mainwin/blockwalk.h"
#include "platform/db/lqerror.h"
#include "platform/db/value.h"
#include "platform/ui/interaction.h"

QList<BlockShares> gaSharesLeft;
bool gbSharesLeftEmpty = true;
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
    return bEmpty ? 0 : list.size();
}

std::int16_t BuildSharesLeftList()
{
    HourglassGuard hourglass;
    try {
        BlockWalk walk;
        gbSharesLeftEmpty = true;
        GaugeGuard gauge;
        std::int16_t count = 0;
        const int last = walk.count() - 1;
        for (int i = 0; i <= last; ++i) {
            walk.Select(i);
            const double sum = SumShares(walk.Listed());
            if (sum > 0) {
                AppendBlockShares(gaSharesLeft, gbSharesLeftEmpty, { walk.BlockID(), walk.BlockNo(), sum });
                ++count;
            }
            if (last != 0) {
                frmMain().GaugePercent(float(i) / float(last) * 95);
            }
        }
        walk.Restore();
        frmMain().GaugePercent(100);
        return gbSharesLeftEmpty ? 0 : std::int16_t(gaSharesLeft.size());
    } catch (...) {
        ErrorExit("BuildSharesLeftList");
    }
    return 0;
}

QString BlockSharesRow(const BlockShares& entry)
{
    return entry.BlockID + QLatin1Char('\t') + formatGeneralNumber(entry.Shares) + QLatin1Char('\t')
        + QString::number(entry.BlockNo);
}
