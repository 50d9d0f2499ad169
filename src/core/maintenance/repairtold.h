#pragma once

// What compress and repair tell of a file beside their result: what a repair lost or kept, why a file
// was not done, and what SQLite's recovery did to it first.

#include "platform/db/workspace.h"

#include <QString>

// What a repair that lost rows tells: which file, which tables, how many rows, which rows, the symbols
// whose sell method was lost, the rows kept with a field to correct (what is wrong, and the command
// that corrects it), whose totals to check, and where the file as it was is kept.
QString RepairLossText(const QString& P, const DBEngine::RepairReport& report, const QString& keptAs);

// What a repair that kept every row tells: that the file was damaged and where it is kept as it was
// (when keptAs names a copy), and each row kept with a field to correct; empty for a whole file whose
// rows all stand.
QString RepairKeptAllText(const QString& P, const DBEngine::RepairReport& report, const QString& keptAs);

// How a file that was not done was left: as it was, or as SQLite's recovery left it when it was taken.
QString LeftAsItWas(DBEngine::FileHold::Recovered recovered);

// Why a file in use was not done (70), for `verb` "compress" or "repair".
QString InUseText(const QString& P, const QString& verb);
