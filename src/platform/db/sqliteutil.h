#pragma once

// The layer's own wrapper of the SQLite C API; nothing outside src/platform/db includes it.

#include "platform/db/sqlstatement.h"
#include "platform/db/value.h"

#include <QString>

#include <sqlite3.h>

namespace sqlite {

// Raises the LqError that the engine reports for a SQLite result. The context names the file or
// object for the message.
[[noreturn]] void raise(sqlite3* db, int rc, const QString& context = QString());
int mapResult(sqlite3* db, int rc, QString* text, const QString& context = QString());

// Double-quotes an identifier for SQL text.
QString quoted(const QString& identifier);
// Single-quotes a text for SQL text; only for the layer's own schema texts, never for user input.
QString literal(const QString& text);

// A prepared statement, finalized on every way out.
class Statement
{
public:
    Statement(sqlite3* db, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Binds each ":name" of the text from the statement's values; a missing one raises
    // "Too few parameters".
    void bindAll(const SqlStatement& statement);
    void bind(int index, const Value& value);
    void bind(const char* name, const Value& value);

    // One step: true while a row is at hand.
    bool step();
    void reset();
    void exec();

    int columnCount() const { return sqlite3_column_count(m_stmt); }
    int columnType(int i) const { return sqlite3_column_type(m_stmt, i); }
    qint64 int64(int i) const { return sqlite3_column_int64(m_stmt, i); }
    double real(int i) const { return sqlite3_column_double(m_stmt, i); }
    QString text(int i) const;
    bool isNull(int i) const { return columnType(i) == SQLITE_NULL; }
    sqlite3_stmt* handle() const { return m_stmt; }
    sqlite3* db() const { return m_db; }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

// Runs statements without results.
void exec(sqlite3* db, const QString& sql);

} // namespace sqlite
