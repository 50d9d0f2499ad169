#pragma once

// Plain SQLite for the benchmarks' file generators and floors, beside the program's own layer. Any
// failure ends the benchmark: its figures would mean nothing.

#include <QByteArray>

#include <cstdio>
#include <cstdlib>

#include <sqlite3.h>

namespace RawSqlite {

inline void check(int rc, sqlite3* db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
}

// A prepared statement run once per set of bindings.
struct Statement
{
    Statement(sqlite3* db, const char* sql)
        : db(db)
    {
        check(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), db);
    }
    ~Statement() { sqlite3_finalize(st); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int i, qint64 v)
    {
        sqlite3_bind_int64(st, i, v);
        return *this;
    }
    Statement& bind(int i, double v)
    {
        sqlite3_bind_double(st, i, v);
        return *this;
    }
    Statement& bind(int i, const QByteArray& v)
    {
        sqlite3_bind_text(st, i, v.constData(), int(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    void run()
    {
        check(sqlite3_step(st), db);
        sqlite3_reset(st);
    }

    sqlite3* db;
    sqlite3_stmt* st = nullptr;
};

// Opens a taxpayer file made from the template and begins its one transaction with the taxpayer John
// Smith and his portfolio Growth, which the generated securities go into.
inline sqlite3* beginSmithGrowth(const QByteArray& path)
{
    sqlite3* db = nullptr;
    check(sqlite3_open(path.constData(), &db), db);
    check(sqlite3_exec(db,
                       "BEGIN;"
                       "INSERT INTO Client ([Client Name], [Sort Name], [Client Code], [2nd Line]) "
                       "VALUES ('John Smith', 'Smith, John', 'SMITH', ' ');"
                       "INSERT INTO Portfolio ([Port Name], [2nd Line], [Client Code]) "
                       "VALUES ('Growth', ' ', 'SMITH');",
                       nullptr, nullptr, nullptr),
          db);
    return db;
}

} // namespace RawSqlite
