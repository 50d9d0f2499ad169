#pragma once

// The figures a benchmark reports of its timed runs.

#include <algorithm>
#include <vector>

struct Figures
{
    double median;
    double fastest;
    double slowest;
};

inline Figures figures(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return { ms[ms.size() / 2], ms.front(), ms.back() };
}
