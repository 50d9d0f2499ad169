#pragma once

// Timing a piece of work by the wall clock and by the processor time the process used.

#include "reports/rpt_basd.h"

#include <QDate>
#include <QElapsedTimer>

#include <ctime>

// Seconds of processor time the process has used.
inline double cpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Wall-clock and processor seconds of a piece of work.
struct Timing
{
    double wall = 0;
    double cpu = 0;
};

template <typename Work> Timing timed(Work work)
{
    QElapsedTimer timer;
    timer.start();
    const double cpu = cpuSeconds();
    work();
    return { double(timer.nsecsElapsed()) / 1e9, cpuSeconds() - cpu };
}

// Runs the fill as the basis dialogs do, timed; the session is open.
inline bool timedFill(std::int16_t scope, const QDate& yearEnd, std::int16_t kind, Timing* timing)
{
    bool done = false;
    *timing = timed([&] { done = CalcBasisSchedDRpt(scope, yearEnd, kind); });
    return done;
}
