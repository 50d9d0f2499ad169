/*
 * Loads the rows of a stored query or table into memory and serves them to a grid as a table
 * model, together with a current row. Refresh opens the database read-only for the read alone and
 * copies every field of every row. It then swaps the copy in under a model reset. field and
 * currentField read any field by name, while data shows only the bound columns.
 */
#include "mainwin/datacontrol.h"

#include "core/lq1.h"
#include "platform/db/database.h"
#include "platform/db/lqerror.h"
#include "platform/db/workspace.h"

DataControl::DataControl(QList<Column> columns, QObject* parent)
    : QAbstractTableModel(parent)
    , m_columns(std::move(columns))
{
}

void DataControl::Refresh()
{
    if (!gwsMain) {
        // Without the main workspace no database can be opened, so Refresh fails before touching
        // the old rows.
        throwError(Err::ObjectInvalid, QStringLiteral("The data files are not available."));
    }
    QStringList fields;
    QList<QList<Value>> rows;
    {
        // A connection of its own, read-only and closed again at once: the grid never holds the file.
        Database db = gwsMain->OpenDatabase(m_databaseName, false, true);
        // A name that is a stored query opens that query; any other name is handed to
        // OpenRecordset as it is.
        Recordset rs = db.hasQueryDef(m_recordSource)
            ? db.QueryDefs(m_recordSource).OpenRecordset(dbOpenSnapshot)
            : db.OpenRecordset(m_recordSource, dbOpenSnapshot);
        for (int i = 0; i < rs.fieldCount(); ++i) {
            fields << rs.fieldName(i);
        }
        for (; !rs.Eof(); rs.MoveNext()) {
            QList<Value> row;
            row.reserve(fields.size());
            for (int i = 0; i < fields.size(); ++i) {
                row << rs.Fields(i);
            }
            rows << row;
        }
        rs.Close();
        db.Close();
    }
    // The rows are swapped only after the read succeeds. An engine error thrown while reading
    // leaves the previous rows and current row unchanged.
    beginResetModel();
    m_fields = fields;
    m_rows = rows;
    m_current = m_rows.isEmpty() ? -1 : 0;
    endResetModel();
}

void DataControl::setCurrentRow(int row)
{
    // An index outside the rows, such as 5 in a list of 3, sets the current row to -1 rather than
    // keeping a bad one.
    m_current = row >= 0 && row < m_rows.size() ? row : -1;
}

Value DataControl::field(int row, const QString& name) const
{
    if (row < 0 || row >= m_rows.size()) {
        return Value();
    }
    for (int i = 0; i < m_fields.size(); ++i) {
        // Names compare case-insensitively and the first match wins, so a field named in different
        // case is still found.
        if (m_fields[i].compare(name, Qt::CaseInsensitive) == 0) {
            return m_rows[row][i];
        }
    }
    return Value();
}

int DataControl::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int DataControl::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DataControl::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || role != Qt::DisplayRole) {
        return QVariant();
    }
    // Each shown cell is the text of its column's bound field, looked up by name in the current
    // row list.
    return field(index.row(), m_columns[index.column()].field).toStringOrEmpty();
}

QVariant DataControl::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0
        || section >= m_columns.size()) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    return m_columns[section].caption;
}
