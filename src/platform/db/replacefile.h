#pragma once

// The steps that compress and repair share: SQLite's check of a file, and the finished new file put
// in the original's place. Internal to the database layer.

#include "platform/db/fileops.h"
#include "platform/db/filetemplate.h"
#include "platform/db/workspace.h"

#include <QString>
#include <QStringList>

#include <optional>

struct sqlite3;

namespace dbimpl {

// What SQLite's check (the full "PRAGMA integrity_check" unless another is named) finds wrong with an
// open file: empty when it is whole.
QStringList integrityProblems(sqlite3* db, const char* check = "PRAGMA integrity_check");

// True when the file at path opens and passes SQLite's quick check of its pages.
bool passesQuickCheck(const QString& path);

// The first thing SQLite's full check of the file at path finds, unless only its indexes disagree with
// their tables, hold no row the tables lost, and rebuilt agree: a compacted copy's indexes are rebuilt,
// and a key one unique index holds for two rows cannot be. The copy is made from what the tables read:
// a row that only an index still knows of would be dropped without a word. None when it passes. path
// is a copy of the caller's own: its indexes are rebuilt in it.
std::optional<QString> integrityDamage(const QString& path);

// Why the file at path is not whole as compress takes a file, which also decides whether a repaired
// original may stand for the sound backup: integrityDamage, then why it does not hold to the program's
// template of its kind and version (templateMismatch). None when it is whole. path is a copy of the
// caller's own. Raises when the program's template cannot be read.
std::optional<QString> damageOf(const QString& path, const DBEngine::RepairRules& rules);

// Puts the finished new file in the original's place in one step, with the original's permissions.
// The journal files beside the original (a write-ahead log that SQLite could not bring into it when
// it was taken, its shared memory, a rollback journal) would be applied to the new file, so they go:
// they are set aside under the program's own leftover names first, and removed once the new file
// stands, so that a kill leaves the original with them or the new file without them. When the new
// file cannot take the original's place, the original and its journal files stay as they were and
// the error names it (75).
void replaceOriginal(FileOps::SiblingTemp& temp, const QString& path, DBEngine::ReplaceFile replace);

} // namespace dbimpl
