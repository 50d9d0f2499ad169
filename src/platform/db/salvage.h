#pragma once

// The rows of a damaged table that can still be read, for the repair.

#include "platform/db/workspace.h"

#include <sqlite3.h>

#include <QString>

namespace dbimpl {

// Copies every row of the table in the file at path (open read-only as from) that any sound way of
// reading gives into the same table of to, which has the table's schema and no rows: SQLite's scans
// forward and backward and by rowid ranges around the damage, then the cells of the table's own
// b-tree read from the file's pages. Counts the rows the file held that none of these read, and
// takes from the table's indexes what they still hold of them.
DBEngine::TableRepair salvageTable(const QString& path, sqlite3* from, sqlite3* to, const QString& table,
                                   int rootPage, const QStringList& indexes);

} // namespace dbimpl
