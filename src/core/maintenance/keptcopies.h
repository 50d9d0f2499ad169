#pragma once

// The copies that compress and repair keep beside a data file: its backup "<name>.bak", which each run
// makes again, and the damaged files that repairs keep under names of their own, which nothing
// overwrites.

#include "platform/db/workspace.h"

#include <QString>

QString BackupName(const QString& P);

// The name the file at P would be kept under as a damaged file now: that of a copy kept before that
// holds the file as it is, else the first free one of the day, "<name> damaged <yyyy-mm-dd>.bak", then
// with " (2)" and on.
QString DamagedCopyName(const QString& P);

// The held file kept as a damaged file under that name, unless a copy kept before holds it as it is;
// the copy's name.
QString KeepDamaged(DBEngine::FileHold& hold, const QString& P);
