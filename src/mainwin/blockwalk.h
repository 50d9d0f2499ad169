#pragma once

// The help bar's gauge over a post's work on the blocks of the displayed security. The posts read
// those blocks from the file under their write lock, never from the main window's block grid, which
// may not hold a block another program has added since it was loaded.

// The help bar's gauge for the guard's lifetime: started at 0 and stopped on every way out.
class GaugeGuard
{
public:
    GaugeGuard();
    ~GaugeGuard();
    GaugeGuard(const GaugeGuard&) = delete;
    GaugeGuard& operator=(const GaugeGuard&) = delete;
};
