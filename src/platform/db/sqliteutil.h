#pragma once

// The layer's own wrapper of the SQLite C API; nothing outside src/platform/db includes it.

#include "platform/db/lqerror.h"
#include "platform/db/sqlstatement.h"
#include "platform/db/value.h"

#include <QHash>
#include <QString>

#include <memory>

#include <sqlite3.h>

namespace sqlite {

class Statement;

// The prepared statements of one connection, kept for reuse and keyed by their text. A statement in
// use is out of the cache: a second use of the same text meanwhile (a nested read) prepares its own.
// Emptied whenever what a text means may have changed (the schema, the files attached) and when its
// connection closes; a statement in use then is finalized when it is done with.
class StatementCache
{
public:
    explicit StatementCache(sqlite3* db);
    ~StatementCache();
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    void clear();
    // Before the connection closes: nothing is kept or prepared from then on.
    void close();
    sqlite3* db() const { return m_db; }

private:
    friend class Statement;
    struct Entry
    {
        sqlite3_stmt* stmt = nullptr;
        quint64 lastUse = 0;
    };
    static constexpr int Capacity = 128;

    sqlite3_stmt* take(const QString& sql);
    void give(const QString& sql, sqlite3_stmt* stmt, quint64 generation);

    sqlite3* m_db;
    QHash<QString, Entry> m_idle;
    quint64 m_generation = 0;
    quint64 m_uses = 0;
};

// Raises the LqError that the engine reports for a SQLite result. The context names the file or
// object for the message.
[[noreturn]] void raise(sqlite3* db, int rc, const QString& context = QString());
int mapResult(sqlite3* db, int rc, QString* text, const QString& context = QString());
// The LqError that raise throws.
LqError errorOf(sqlite3* db, int rc, const QString& context = QString());
// The engine's "cannot open" (3051) for a write to a file another program removed, renamed another
// file over, or copied another's contents over, since it was opened.
[[noreturn]] void raiseReplaced(const QString& path);

// Double-quotes an identifier for SQL text.
QString quoted(const QString& identifier);
// Single-quotes a text for SQL text; only for the layer's own schema texts, never for user input.
QString literal(const QString& text);

// A prepared statement, finalized on every way out.
class Statement
{
public:
    Statement(sqlite3* db, const QString& sql);
    // A statement of the cache's connection, reused when the cache holds its text; given back, reset
    // and cleared of its bindings, when it goes.
    Statement(const std::shared_ptr<StatementCache>& cache, const QString& sql);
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
    void prepare(const QString& sql);

    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
    std::shared_ptr<StatementCache> m_cache;
    QString m_sql; // the cache's key, when it came from one
    quint64 m_generation = 0;
};

// Runs statements without results.
void exec(sqlite3* db, const QString& sql);

} // namespace sqlite
