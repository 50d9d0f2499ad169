#pragma once

#include "platform/db/value.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

// The rows a report reads, copied out of its data file when the report runs. A report keeps its
// own copy, so the file is neither held open nor locked while the report is shown, and a later
// refill of the file does not change a report already shown.
namespace report {

struct ReportTable
{
    QString name; // as the data file names it
    QStringList columns;
    std::vector<Value> cells; // row after row, one value per column

    size_t rowCount() const { return columns.isEmpty() ? 0 : cells.size() / size_t(columns.size()); }
    const Value& at(size_t row, int column) const
    {
        return cells[row * size_t(columns.size()) + size_t(column)];
    }

    // The column's index, letter case aside; -1 when the table has no such column.
    int columnIndex(const QString& field) const;
};

// Reads the named tables of the data file, read-only, and closes it again. A missing file, a file
// that is no data file and a missing table raise the database layer's errors.
std::vector<ReportTable> readTables(const QString& dataFile, const QStringList& tableNames);

} // namespace report
