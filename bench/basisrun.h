#pragma once

// bench_basis run: the basis fill with a taxpayer file open, its portfolio or security chosen and
// the sell method prompt answered from the command line (see bench_basis.cpp).

#include <QStringList>

// The exit code when the command line is wrong.
inline constexpr int RunUsage = 2;

// TAXPAYER REPORT --scope 0|1|2 --year-end YYYY-MM-DD --kind 1|2|3 [--port NAME] [--symbol SYMBOL]
// [--answer SYMBOL=METHOD[,all]]...: leaves the scratch report file at REPORT and prints the result,
// the fill time and the rows written. 0 when the fill was committed, 1 when not, RunUsage for a
// wrong command line.
int RunFill(const QStringList& args);
