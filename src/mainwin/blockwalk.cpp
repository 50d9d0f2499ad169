#include "mainwin/blockwalk.h"

#include "core/mainwindow.h"
#include "mainwin/datasource.h"
#include "mainwin/secdisp.h"
#include "platform/db/lqerror.h"

BlockWalk::BlockWalk()
{
    const DataSource& blocks = dcBlocks();
    m_bookmark = blocks.hasCurrent() ? blocks.Bookmark() : -1;
    m_filter = DisplayTransIndex();
    dcTransactions().setRedraw(false);
}

BlockWalk::~BlockWalk()
{
    try {
        if (!m_restored) {
            Restore();
        }
        dcTransactions().setRedraw(true);
    } catch (const LqError&) {
        // The walk's own error is the one reported; the main window shows what it can.
    }
}

int BlockWalk::count() const
{
    return dcBlocks().RecordCount();
}

void BlockWalk::Select(qint64 bookmark)
{
    dcBlocks().setBookmark(bookmark);
    UpdateTransInBlock(0);
}

QString BlockWalk::BlockID() const
{
    return dcBlocks().Columns(0).toStringOrEmpty();
}

std::int32_t BlockWalk::BlockNo() const
{
    return dcBlocks().Columns(1).toLong();
}

QList<ListedShares> BlockWalk::Listed() const
{
    const DataSource& transactions = dcTransactions();
    QList<ListedShares> rows;
    rows.reserve(transactions.RecordCount());
    for (int row = 0; row < transactions.RecordCount(); ++row) {
        const Value date = transactions.rowField(row, QStringLiteral("Date"));
        rows.append({ date.isNull() ? QDate() : date.toDate(),
                      transactions.rowField(row, QStringLiteral("Shares")).toDouble() });
    }
    return rows;
}

void BlockWalk::Restore()
{
    m_restored = true;
    DataSource& blocks = dcBlocks();
    if (m_bookmark >= 0 && m_bookmark < blocks.RecordCount()) {
        blocks.setBookmark(m_bookmark);
    }
    UpdateTransInBlock(m_filter);
    dcTransactions().setRedraw(true);
}

GaugeGuard::GaugeGuard()
{
    frmMain().StartHelpBarGauge();
}

GaugeGuard::~GaugeGuard()
{
    try {
        frmMain().StopHelpBarGauge();
    } catch (const LqError&) {
        // A main window that cannot say so keeps no gauge either.
    }
}

double SumShares(const QList<ListedShares>& rows)
{
    double sum = 0;
    for (const ListedShares& row : rows) {
        sum += row.shares;
    }
    return sum;
}

double SumSharesOnOrBefore(const QList<ListedShares>& rows, const QDate& day)
{
    double sum = 0;
    for (const ListedShares& row : rows) {
        if (row.date.isValid() && row.date <= day) {
            sum += row.shares;
        }
    }
    return sum;
}
