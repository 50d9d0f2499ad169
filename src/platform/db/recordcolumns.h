#pragma once

// The columns of a recordset: where each one comes from, the base tables that its edits go to, and
// the lookup of a column by its name. Internal to the database layer.

#include "platform/db/connection.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

struct sqlite3_stmt;

namespace dbimpl {

struct Column
{
    QString name;
    QString table; // empty for a computed column
    QString origin;
    FieldDef def;
    bool typed = false;
    bool money = false; // a computed column that holds money, by its name
    int base = -1;
};

// The text of a statement that writes a base table, kept for the next row written the same way.
struct KeptText
{
    QString schema; // where it runs: on the file's own connection, or attached to another
    std::vector<int> columns; // the columns it sets or reads
    QString text;

    // The text kept when it was built for the same place and columns, else the one built now.
    template <typename Build>
    const QString& get(const QString& where, const std::vector<int>& cols, Build build)
    {
        if (text.isEmpty() || schema != where || columns != cols) {
            text = build();
            schema = where;
            columns = cols;
        }
        return text;
    }
};

struct EditTexts
{
    KeptText insert;
    KeptText update;
    KeptText remove;
    KeptText readBack;
};

struct Base
{
    TableMeta meta;
    QList<int> keyColumns; // empty and !byRowid: not updatable
    bool byRowid = false;
    // Shared by every copy of the columns: the recordsets of one query text keep them alike.
    std::shared_ptr<EditTexts> texts = std::make_shared<EditTexts>();
};

class RecordColumns
{
public:
    // Every field of a table, in its order; rows are located by rowid.
    static RecordColumns ofTable(const TableMeta& meta);
    // The result columns of a prepared statement from column `first` on. A base table's rows are
    // located by rowid when byRowid, else by its key, which must be among the columns.
    static RecordColumns ofStatement(Connection& conn, sqlite3_stmt* statement, int first, bool byRowid);
    // The columns of a query's statement, its base tables located by their keys; what was learned of
    // a text is kept by the connection until its schema changes.
    static RecordColumns ofQuery(Connection& conn, const QString& text, sqlite3_stmt* statement);

    int size() const { return int(m_cols.size()); }
    const Column& operator[](int index) const { return m_cols[index]; }
    const QList<Base>& bases() const { return m_bases; }
    const Base& base(int index) const { return m_bases[index]; }
    bool baseUpdatable(int b) const
    {
        return b >= 0 && (m_bases[b].byRowid || !m_bases[b].keyColumns.isEmpty());
    }

    // A column by its name or "table.field", in brackets or not, in any letter case; raises
    // "Item not found in this collection" (3265) otherwise.
    int indexOf(const QString& name) const;

private:
    void buildNameIndex();

    QList<Column> m_cols;
    QList<Base> m_bases;
    QHash<QString, int> m_byLowerName;
    // The names as the columns spell them, so that the usual lookup needs no folded copy.
    QHash<QString, int> m_byExactName;
};

} // namespace dbimpl
