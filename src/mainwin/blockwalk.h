#pragma once

// A walk over the blocks of the displayed security through the main window's own block grid and
// transaction list, as the split post and the rollback visit them: each block is selected in turn
// and its transactions of every kind are loaded. The transaction grid does not repaint meanwhile,
// and the block and filter the user had chosen come back at the end, on every way out.

#include <QString>

#include <cstdint>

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
    // True when the selected block lists no transaction. The counts read the stored rows, not the
    // list, so that a row that cannot be read is named.
    bool ListsNone() const;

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
