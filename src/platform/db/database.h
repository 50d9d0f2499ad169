#pragma once

#include "platform/db/querydef.h"
#include "platform/db/recordset.h"
#include "platform/db/schema.h"
#include "platform/db/sqlstatement.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace dbimpl {
class Connection;
}

// An open data file. Copies share the one open file; Close closes it for all of them.
class Database
{
public:
    Database() = default;
    explicit Database(std::shared_ptr<dbimpl::Connection> conn);

    bool isOpen() const;
    explicit operator bool() const { return isOpen(); }
    QString Name() const; // the file's full path
    bool isExclusive() const;
    bool isReadOnly() const;
    // True when the path no longer names the file this open file is: another program removed it,
    // renamed another file over it, or (found at a write) copied another owner's file over it.
    // Nothing written here since would reach the file the path names.
    bool isReplaced() const;
    // From now on every write to the file first makes sure, under its write lock, that the file
    // still holds this row, as a taxpayer's file holds its taxpayer's code: one that another program
    // copied over it in place fails the write as a removed or replaced one does (3051), with nothing
    // written. A write in a transaction looks once, when it first takes the file's lock.
    void RequireOwnerRow(const QString& table, const QString& field, const Value& value);
    // Raises, as every read of the file does, when the file is no longer the one opened (3051): for
    // what acts on rows a list read before.
    void ConfirmOpened();
    void Close();

    // A table (as a table recordset unless another kind is asked), a stored query without
    // parameters, or a statement's text.
    Recordset OpenRecordset(const QString& source, int type = 0);
    Recordset OpenRecordset(const SqlStatement& statement, int type = dbOpenDynaset);
    void Execute(const SqlStatement& statement);
    long RecordsAffected() const { return m_affected; }
    // Deleted rows of this file are left in the pages they free rather than overwritten. Only for
    // the program's own scratch files: it spares reading, journaling and writing again every page
    // that clearing a table frees. Every other file still overwrites what it deletes, also when it
    // is written through this file's connection.
    void LeaveDeletedContent();
    // Runs a check of the file's rows that raises when they fail it, unless it passed before on the
    // contents as they still are: nothing but this open file's own writes has changed them since.
    // Another instance, an outside tool or a write through another file's connection counts as a
    // change, as does closing the file; so a check may be remembered only for what the program's own
    // writes cannot break.
    void CheckOnce(const QString& name, const std::function<void()>& check);

    // Stored queries of the file's catalogue.
    QueryDef QueryDefs(const QString& name) const;
    bool hasQueryDef(const QString& name) const;
    QueryDef CreateQueryDef(const QString& name, const QString& sql, const QString& parameters = QString());
    void DeleteQueryDef(const QString& name);

    // The file's tables (kind 1) and stored queries (kind 5), in the order they were made.
    QList<CatalogEntry> ListObjects() const;
    QStringList TableNames() const;
    TableDef TableDefs(const QString& table) const;
    FieldDef FieldDefOf(const QString& table, const QString& field) const;

    // Schema changes; inside a workspace transaction they roll back with it.
    void CreateTable(const TableDef& def);
    void DropColumn(const QString& table, const QString& field);
    void SetAllowZeroLength(const QString& table, const QString& field, bool allow);

    std::shared_ptr<dbimpl::Connection> connection() const { return m_conn; }

private:
    dbimpl::Connection& conn() const;
    std::shared_ptr<dbimpl::Connection> m_conn;
    long m_affected = 0;
};
