#pragma once

// A data file as SQLite alone reads it, for tests that compare files value by value: each row by its
// rowid, each value with its storage class, through a connection that is none of the program's.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <map>
#include <optional>
#include <vector>

#include <sqlite3.h>

namespace StoredRows {

class RawFile
{
public:
    explicit RawFile(const QString& path, int flags = SQLITE_OPEN_READONLY);
    ~RawFile() { sqlite3_close(m_db); }
    RawFile(const RawFile&) = delete;
    RawFile& operator=(const RawFile&) = delete;

    sqlite3* handle() const { return m_db; }
    QString error() const;
    // Runs the statements; SQLite's error, empty when they all ran.
    QString exec(const QString& sql) const;
    // The same, for statements that must run: the files are built by the test itself.
    void mustRun(const QString& sql) const;

private:
    sqlite3* m_db = nullptr;
};

class Statement
{
public:
    Statement(const RawFile& file, const QString& sql);
    ~Statement() { sqlite3_finalize(m_st); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool prepared() const { return m_st != nullptr; }
    sqlite3_stmt* handle() const { return m_st; }
    int step() { return m_st ? sqlite3_step(m_st) : SQLITE_ERROR; }
    // Binds the values in order (a null QVariant as Null, a QByteArray as its bytes of text), steps
    // once and is ready for more; the step's result.
    int run(const QVariantList& values);
    QString text(int column) const;

private:
    void bind(int slot, const QVariant& v);

    sqlite3_stmt* m_st = nullptr;
};

// A value as the file stores it: its storage class and its value.
struct Stored
{
    int type = SQLITE_NULL;
    qint64 integer = 0;
    double real = 0;
    QByteArray bytes;

    friend bool operator==(const Stored&, const Stored&) = default;

    static Stored of(sqlite3_stmt* st, int column);
    QString shown() const;
};

using Row = std::vector<Stored>;
using Rows = std::map<qint64, Row>; // by rowid
using FileRows = std::map<QString, Rows>; // by table

QString shown(const Row& row);

// Every row of the table by rowid, each column as stored; none when it cannot be read whole.
std::optional<Rows> readTable(const RawFile& file, const QString& table, QString* error);

// The rows of a statement's first column, as text; SQLite's error last when it stopped on one.
QStringList column(const RawFile& file, const QString& sql);
QStringList column(const QString& path, const QString& sql);

// SQLite's check ("quick_check", "integrity_check") of the file: "ok" when it is whole.
QString integrityOf(const RawFile& file, const char* check);

// What a file holds, read through one connection: every row of the tables, its counters by table in
// lower case, and its schema as its objects and their SQL, without where their pages lie.
struct FileState
{
    std::optional<FileRows> rows; // none when a table cannot be read whole
    QString error;
    std::map<QString, qint64> counters;
    QStringList schema;
    QString integrity; // SQLite's integrity_check, when asked for

    FileState(const QString& path, const QStringList& tables, bool checked = false);
};

void writeFile(const QString& path, const QByteArray& bytes);
// The folder, empty.
void clearFolder(const QString& folder);

} // namespace StoredRows
