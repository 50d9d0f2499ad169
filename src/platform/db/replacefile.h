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
// True when every problem SQLite's check found is an index that disagrees with its table.
bool onlyIndexesDisagree(const QStringList& problems);

// Why the file at path is not whole as compress takes a file, which also decides whether a repaired
// original may stand for the sound backup: the first thing SQLite's full check finds, unless only
// indexes disagree with their tables and hold no row the tables lost (a compacted copy rebuilds them);
// else why it does not hold to the program's template of its kind and version (templateMismatch).
// None when it is whole. path must be a copy of the caller's own: the template's reading maps it.
// Raises when the program's template cannot be read. A caller that judged the rows already by the same
// rule gives them (templateMismatch).
std::optional<QString> damageOf(const QString& path, const DBEngine::RepairRules& rules,
                                const JudgedRows* judged = nullptr);

// Puts the finished new file in the original's place in one step, with the original's permissions.
// The journal files beside the original (a write-ahead log that SQLite could not bring into it when
// it was taken, its shared memory, a rollback journal) would be applied to the new file, so they go:
// they are set aside under the program's own leftover names first, and removed once the new file
// stands, so that a kill leaves the original with them or the new file without them. When the new
// file cannot take the original's place, the original and its journal files stay as they were and
// the error names it (75).
void replaceOriginal(FileOps::SiblingTemp& temp, const QString& path, DBEngine::ReplaceFile replace);

} // namespace dbimpl
