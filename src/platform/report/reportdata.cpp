/*
 * Looks up columns by name and copies whole tables out of a data file into ReportTables laid out
 * row after row.
 */
#include "platform/report/reportdata.h"

#include "platform/db/database.h"
#include "platform/db/lqerror.h"
#include "platform/db/recordset.h"
#include "platform/db/workspace.h"

namespace report {

int ReportTable::columnIndex(const QString& field) const
{
    for (int i = 0; i < columns.size(); ++i) {
        // The first column that matches without regard to case wins.
        if (columns.at(i).compare(field, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

std::vector<ReportTable> readTables(const QString& dataFile, const QStringList& tableNames)
{
    Workspace workspace(QStringLiteral("Report"));
    Database db = workspace.OpenDatabase(dataFile, false, true);
    std::vector<ReportTable> tables;
    tables.reserve(size_t(tableNames.size()));
    try {
        const QStringList present = db.TableNames();
        for (const QString& name : tableNames) {
            // Table names match without regard to case; a missing one stops the whole read with
            // InputTableNotFound, which Run turns into a definition fault.
            if (!present.contains(name, Qt::CaseInsensitive)) {
                throwError(Err::InputTableNotFound,
                           QStringLiteral("The data file has no table '%1'.").arg(name));
            }
            ReportTable table;
            table.name = name;
            Recordset rs = db.OpenRecordset(name, dbOpenSnapshot);
            const int n = rs.fieldCount();
            for (int i = 0; i < n; ++i) {
                table.columns << rs.fieldName(i);
            }
            // Cell (row, column) lands at row * n + column, where ReportTable::at reads it.
            table.cells.reserve(size_t(rs.RecordCount()) * size_t(n));
            if (!rs.Eof()) {
                rs.MoveFirst();
            }
            for (; !rs.Eof(); rs.MoveNext()) {
                for (int i = 0; i < n; ++i) {
                    table.cells.push_back(rs.Fields(i));
                }
            }
            rs.Close();
            tables.push_back(std::move(table));
        }
    } catch (...) {
        db.Close();
        throw;
    }
    db.Close();
    return tables;
}

} // namespace report
