#pragma once

// The state of an open recordset, shared by its units: the row store and its loading
// (recordset.cpp), the edits (recordsetedit.cpp) and the searches (recordsetsearch.cpp).
// Internal to the database layer.

#include "platform/db/connection.h"
#include "platform/db/recordcolumns.h"
#include "platform/db/recordset.h"
#include "platform/db/rowstore.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace sqlite {
class Statement;
}

struct Recordset::Impl
{
    enum class Load
    {
        Unloaded,
        Partial,
        Loaded
    };

    std::shared_ptr<dbimpl::Connection> conn;
    int type = dbOpenSnapshot;
    SqlStatement source;
    QString tableName; // rows carry the rowid of this table
    bool fromTable = false; // opened on a table, not a statement
    dbimpl::RecordColumns cols;
    dbimpl::RowStore rows;
    Load load = Load::Loaded;
    long pos = -1;
    bool noMatch = false;

    QString indexName;
    QStringList indexFields;

    int editMode = dbEditNone;
    std::vector<std::optional<Value>> buffer;
    std::optional<qint64> reservedCounter;
    qint64 lastModified = -1;

    bool byRowid() const { return !tableName.isEmpty(); }
    int ncols() const { return cols.size(); }
    int nrows() const { return rows.rowCount(); }
    void setColumns(dbimpl::RecordColumns columns);

    // Loading (recordset.cpp).
    QString tableSelect(const dbimpl::Target& target, const QString& where = QString()) const;
    QString orderClause(bool descending = false) const;
    void loadAll();
    void ensureFull();
    bool loadSingle(qint64 rowid);
    void requireCurrent();
    Value read(int col);

    // Edits (recordsetedit.cpp).
    Value prepared(int col, const Value& v) const;
    void requireWritable() const;
    qint64 reserveCounter(const dbimpl::TableMeta& meta);
    QString keyText(int b) const;
    void bindKey(sqlite::Statement& st, int& bound, int b, int row) const;
    void updateAdd();
    void updateEdit();

    // Searches (recordsetsearch.cpp).
    void find(const std::function<bool(int)>& match, int from, int step);
};
