#pragma once

// Moves the help bar's gauge as a long piece of work goes on: to whole percentages only, and no
// more often than the eye can follow, so that the repaints each move lets through do not slow down
// the work they show. The first step and 100 percent are always shown.

#include "core/mainwindow.h"

#include <QElapsedTimer>

class GaugeSteps
{
public:
    void show(float percent)
    {
        const int whole = int(percent);
        if (whole == m_shown || (m_since.isValid() && whole < 100 && m_since.elapsed() < Interval)) {
            return;
        }
        m_shown = whole;
        m_since.start();
        frmMain().GaugePercent(percent);
    }

private:
    static constexpr qint64 Interval = 40; // milliseconds
    int m_shown = -1;
    QElapsedTimer m_since;
};
