#pragma once

#include "platform/db/value.h"

#include <QString>
#include <QStringList>

#include <initializer_list>
#include <memory>

class Database;

// Adds rows to one table through a statement prepared once, for fills that write many rows inside
// one transaction, where a table recordset's AddNew and Update would build the statement anew for
// every row. The fields are named when it is opened and each row gives one value per field, in
// that order. Values are converted to the fields' types and checked as Update checks them; a row
// that fails raises the engine's error and adds nothing. It writes on the file's own connection,
// as Database::Execute does.
class TableAppender
{
public:
    TableAppender();
    TableAppender(Database& db, const QString& table, const QStringList& fields);
    ~TableAppender();
    TableAppender(TableAppender&&) noexcept;
    TableAppender& operator=(TableAppender&&) noexcept;

    bool isOpen() const;
    void AddRow(std::initializer_list<Value> values);
    // The counter of the last row added (its row id when the table has no counter).
    qint64 LastModified() const;
    void Close();

private:
    struct Impl;
    std::unique_ptr<Impl> m_d;
};
