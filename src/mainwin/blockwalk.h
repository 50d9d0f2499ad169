#pragma once

// A walk over the blocks of the displayed security through the main window's own block grid and
// transaction list, as the share counts of the sale and split posts and the rollback read them:
// each block is selected in turn and its transactions of every kind are loaded. The transaction
// grid does not repaint meanwhile, and the block and filter the user had chosen come back at the
// end, on every way out.

#include <QDate>
#include <QList>
#include <QString>

#include <cstdint>

// One listed transaction's date and signed share count.
struct ListedShares
{
    QDate date;
    double shares = 0;
};

class BlockWalk
{
public:
    BlockWalk();
    // Puts the saved block and filter back unless Restore has done so.
    ~BlockWalk();
    BlockWalk(const BlockWalk&) = delete;
    BlockWalk& operator=(const BlockWalk&) = delete;

    // The block grid's rows, and the saved row (-1 when no block was selected).
    int count() const;
    qint64 savedBookmark() const { return m_bookmark; }
    std::int16_t savedFilter() const { return m_filter; }

    // Selects the block grid's row and lists all its transactions.
    void Select(qint64 bookmark);
    // The selected block's label and number, from the grid's first two columns.
    QString BlockID() const;
    std::int32_t BlockNo() const;
    // The transactions listed for the selected block. A share count that cannot be read raises
    // "Invalid use of Null" (94).
    QList<ListedShares> Listed() const;

    // Selects the saved row again, reloads it with the saved filter and lets the grid repaint.
    void Restore();
    // For a walk that leaves the main window to a later refresh of its own: only the repainting
    // comes back at the end.
    void KeepSelection() { m_restored = true; }

private:
    qint64 m_bookmark = -1;
    std::int16_t m_filter = 0;
    bool m_restored = false;
};

// The help bar's gauge for the guard's lifetime: started at 0 and stopped on every way out.
class GaugeGuard
{
public:
    GaugeGuard();
    ~GaugeGuard();
    GaugeGuard(const GaugeGuard&) = delete;
    GaugeGuard& operator=(const GaugeGuard&) = delete;
};

// The sum of the share counts, and of those dated on or before the day.
double SumShares(const QList<ListedShares>& rows);
double SumSharesOnOrBefore(const QList<ListedShares>& rows, const QDate& day);
