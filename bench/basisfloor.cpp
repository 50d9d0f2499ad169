/*
 * Measures the least work a basis fill needs, using plain SQLite calls only. ReportRows::Read runs
 * first, on a report a fill has already written. It copies every row of the four basis tables into
 * typed cells, stored flat one row after another, and builds an INSERT sized to each table's
 * column count. RunFloor then reads every row of the taxpayer file's four transaction tables,
 * converting dates, notes and amounts into the program's types. Finally it writes the saved cells
 * into a fresh report inside one transaction.
 */
#include "basisfloor.h"
#include "rawsqlite.h"

#include "platform/db/currency.h"
#include "platform/db/value.h"

#include <QFile>

#include <cstdio>
#include <cstdlib>

#include <sqlite3.h>

namespace {

using RawSqlite::check;

// check is given the handle as well as the result, so a failed open is reported against that
// connection.
sqlite3* open(const QString& path, int flags)
{
    sqlite3* db = nullptr;
    check(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr), db);
    return db;
}

// Read copies these tables and RunFloor writes them back in this order; the names contain spaces,
// so the SQL built from them quotes each one.
const char* const BasisTables[] = { "BA Blocks", "BA Trans", "Sched D", "BA Secs" };

// Each transaction table's columns, read into what the program holds them as.
const char* const TransactionReads[] = {
    "SELECT [Block No], Date, Type, Cost, Shares, Fee, Notes, [Prec Sort], [Unique ID] FROM Buy",
    "SELECT [Block No], Date, 0, [Sale Price], Shares, Fee, Notes, [Prec Sort], [Unique ID] FROM Sell",
    "SELECT [Block No], Date, Type, [Pre Ratio], Shares, [Post Ratio], Notes, [Prec Sort], [Unique ID] FROM "
    "Split",
    "SELECT [Block No], Date, 0, Cost, Shares, 0, Notes, [Prec Sort], [Unique ID] FROM Adjust",
};

} // namespace

ReportRows ReportRows::Read(const QString& reportPath)
{
    ReportRows rows;
    sqlite3* db = open(reportPath, SQLITE_OPEN_READONLY);
    for (const char* name : BasisTables) {
        Table t;
        sqlite3_stmt* st = nullptr;
        // SELECT * lets the report's own schema decide the column count, and so the shape of the
        // INSERT built below.
        check(sqlite3_prepare_v2(db, (QByteArray("SELECT * FROM \"") + name + "\"").constData(), -1, &st,
                                 nullptr),
              db);
        t.columns = sqlite3_column_count(st);
        QByteArray marks;
        for (int i = 0; i < t.columns; ++i) {
            // With 3 columns this builds "?, ?, ?".
            marks += i ? ", ?" : "?";
        }
        t.insert = QByteArray("INSERT INTO \"") + name + "\" VALUES (" + marks + ")";
        // Cells are appended row by row, so column i of row r sits at r * columns + i; RunFloor
        // walks the cells by that layout.
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int i = 0; i < t.columns; ++i) {
                Cell c;
                c.type = sqlite3_column_type(st, i);
                if (c.type == SQLITE_INTEGER) {
                    c.i = sqlite3_column_int64(st, i);
                } else if (c.type == SQLITE_FLOAT) {
                    c.d = sqlite3_column_double(st, i);
                } else if (c.type != SQLITE_NULL) {
                    c.type = SQLITE_TEXT;
                    c.text = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                        sqlite3_column_bytes(st, i));
                }
                t.cells.push_back(std::move(c));
            }
        }
        sqlite3_finalize(st);
        rows.m_tables.push_back(std::move(t));
    }
    sqlite3_close(db);
    return rows;
}

long ReportRows::count() const
{
    // Rows in all tables: each table's cell count divided by its column count, so 90 cells over 9
    // columns count as 10 rows; max(1, …) keeps a zero-column table from dividing by zero.
    long n = 0;
    for (const Table& t : m_tables) {
        n += long(t.cells.size()) / std::max(1, t.columns);
    }
    return n;
}

void RunFloor(const QString& taxpayerPath, const QString& freshReportPath, const ReportRows& rows)
{
    // The taxpayer connection is read and closed before the report is opened for writing.
    sqlite3* client = open(taxpayerPath, SQLITE_OPEN_READONLY);
    double checksum = 0;
    for (const char* sql : TransactionReads) {
        sqlite3_stmt* st = nullptr;
        check(sqlite3_prepare_v2(client, sql, -1, &st, nullptr), client);
        while (sqlite3_step(st) == SQLITE_ROW) {
            // Columns follow each TransactionReads SELECT: 0 block, 1 date, 2 type, 3 cost, price
            // or ratio, 4 shares, 5 fee or ratio, 6 notes, 7 sort, 8 ID.
            const Value date = Value::fromStorageDate(
                reinterpret_cast<const char*>(sqlite3_column_text(st, 1)), sqlite3_column_bytes(st, 1));
            const QString notes = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 6)),
                                                    sqlite3_column_bytes(st, 6));
            // Every converted value feeds the checksum, so the conversions produce something used;
            // the literal 0 that Sell and Adjust select adds nothing.
            checksum += double(sqlite3_column_int64(st, 0) + sqlite3_column_int64(st, 2)
                               + sqlite3_column_int64(st, 7) + sqlite3_column_int64(st, 8))
                + Currency::fromRaw(sqlite3_column_int64(st, 3)).toDouble() + sqlite3_column_double(st, 4)
                + Currency::fromRaw(sqlite3_column_int64(st, 5)).toDouble() + double(notes.size())
                + (date.isNull() ? 0 : date.toDate().day());
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(client);

    sqlite3* report = open(freshReportPath, SQLITE_OPEN_READWRITE);
    // One BEGIN/COMMIT pair puts every insert of every table in a single transaction.
    check(sqlite3_exec(report, "BEGIN", nullptr, nullptr, nullptr), report);
    for (const ReportRows::Table& t : rows.m_tables) {
        sqlite3_stmt* st = nullptr;
        check(sqlite3_prepare_v2(report, t.insert.constData(), -1, &st, nullptr), report);
        // at advances one row of cells per pass; SQLite parameters are numbered from 1, hence i +
        // 1.
        for (size_t at = 0; at < t.cells.size(); at += size_t(t.columns)) {
            for (int i = 0; i < t.columns; ++i) {
                const ReportRows::Cell& c = t.cells[at + size_t(i)];
                switch (c.type) {
                case SQLITE_INTEGER:
                    sqlite3_bind_int64(st, i + 1, c.i);
                    break;
                case SQLITE_FLOAT:
                    sqlite3_bind_double(st, i + 1, c.d);
                    break;
                case SQLITE_TEXT:
                    // With SQLITE_STATIC SQLite does not copy the text; rows outlives st, so the
                    // bytes stay valid until finalize.
                    sqlite3_bind_text(st, i + 1, c.text.constData(), int(c.text.size()), SQLITE_STATIC);
                    break;
                default:
                    sqlite3_bind_null(st, i + 1);
                    break;
                }
            }
            check(sqlite3_step(st), report);
            // reset lets the same statement take the next row; every column is bound again each
            // row, so no stale value carries over.
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
    }
    check(sqlite3_exec(report, "COMMIT", nullptr, nullptr, nullptr), report);
    sqlite3_close(report);
    if (checksum == -1) {
        std::puts(""); // keeps the reads from being optimised away
    }
}
