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

bool BlockWalk::ListsNone() const
{
    return dcTransactions().RecordCount() == 0;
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
