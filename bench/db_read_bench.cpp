// Reads 100,000 rows through a snapshot recordset and through a plain sqlite3_step loop, in one run,
// and prints the median times and their ratio.

#include "platform/db/recordset.h"
#include "platform/db/templatebuilder.h"
#include "platform/db/workspace.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <sqlite3.h>

namespace {

constexpr int Rows = 100000;
constexpr int Runs = 7;

const char* const Schema = R"(
CREATE TABLE "Trans" (
  "Unique ID" COUNTER,
  "Block No" LONG NOT NULL,
  "Date" DATETIME,
  "Cost" CURRENCY,
  "Shares" DOUBLE,
  "Notes" TEXT ZEROLENGTH(50)
);
)";

void fill(const QString& path)
{
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO Trans ([Block No], Date, Cost, Shares, Notes) VALUES (?, ?, ?, ?, ?)",
                       -1, &st, nullptr);
    for (int i = 0; i < Rows; ++i) {
        // Block numbers rise by one every 20 rows: rows 0 to 19 get 0, row 20 gets 1, and the last
        // row, 99,999, gets 4,999.
        sqlite3_bind_int(st, 1, i / 20);
        // Dates repeat every 3,000 rows, counting days from 2000-01-01, so row 3,001 gets
        // 2000-01-02. They are stored as ISO text.
        const QByteArray date = QDate(2000, 1, 1).addDays(i % 3000).toString(Qt::ISODate).toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the text, because the QByteArray is destroyed at the
        // end of each pass.
        sqlite3_bind_text(st, 2, date.constData(), -1, SQLITE_TRANSIENT);
        // Cost is stored as a raw integer, which both readers turn back into money through
        // Currency.
        sqlite3_bind_int64(st, 3, qint64(i) * 1234);
        sqlite3_bind_double(st, 4, i * 0.125);
        const QByteArray notes = QStringLiteral("Reinvested dividend %1").arg(i).toUtf8();
        sqlite3_bind_text(st, 5, notes.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(st);
        // Resetting lets the one prepared statement take the next row's bindings; all inserts
        // commit together at COMMIT.
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// The raw loop reads every column into the program's own types, as every caller must: whole
// numbers, money, a date, a double and a text.
double rawLoop(const QString& path, double* checksum)
{
    QElapsedTimer t;
    t.start();
    sqlite3* db = nullptr;
    // The connection is opened and the statement prepared inside the timed span, so the raw figure
    // includes setup, as the snapshot's figure includes OpenRecordset.
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM Trans", -1, &st, nullptr);
    double sum = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        sum += double(sqlite3_column_int64(st, 0)) + double(sqlite3_column_int64(st, 1));
        // The explicit byte count keeps QString from scanning the text for a terminator.
        const QDate date
            = dateFromStorage(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)),
                                                sqlite3_column_bytes(st, 2)))
                  .date();
        sum += Currency::fromRaw(sqlite3_column_int64(st, 3)).toDouble() + sqlite3_column_double(st, 4);
        const QString notes = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 5)),
                                                sqlite3_column_bytes(st, 5));
        // The day and the text length go into the sum, so the date and text conversions affect the
        // checksum.
        sum += double(date.day() + notes.size());
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    *checksum = sum;
    // Nanoseconds are converted to milliseconds.
    return double(t.nsecsElapsed()) / 1e6;
}

double snapshot(Database& db, double* checksum)
{
    QElapsedTimer t;
    t.start();
    Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM Trans"), dbOpenSnapshot);
    double sum = 0;
    for (; !rs.Eof(); rs.MoveNext()) {
        sum += double(rs.Fields(0).toLong()) + double(rs.Fields(1).toLong());
        const QDate date = rs.Fields(2).toDate();
        sum += rs.Fields(3).toCurrency().toDouble() + rs.Fields(4).toDouble();
        const QString notes = rs.Fields(5).toString();
        sum += double(date.day() + notes.size());
    }
    *checksum = sum;
    return double(t.nsecsElapsed()) / 1e6;
}

// The vector is taken by value, so the caller's list keeps its run order. With 7 times the element
// at index 3 is used, the middle one.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    DBEngine::Start();
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.mdb"));
    buildDataFile(QString::fromLatin1(Schema), path);
    fill(path);

    Workspace ws;
    // This one Database serves every snapshot run, while rawLoop opens its own connection each
    // run.
    Database db = ws.OpenDatabase(path, false, true);
    std::vector<double> raw;
    std::vector<double> layer;
    double rawSum = 0;
    double layerSum = 0;
    // The two readers alternate within each run, so drift in the machine's speed falls on both
    // alike.
    for (int i = 0; i < Runs; ++i) {
        raw.push_back(rawLoop(path, &rawSum));
        layer.push_back(snapshot(db, &layerSum));
    }
    const double r = median(raw);
    const double l = median(layer);
    std::printf("rows: %d, runs: %d\n", Rows, Runs);
    std::printf("plain sqlite3_step loop: %.1f ms (median)\n", r);
    std::printf("snapshot recordset:      %.1f ms (median)\n", l);
    std::printf("ratio: %.2f (target: at most 1.40)\n", l / r);
    // The sums are compared exactly: both add the same terms in the same order, so equal reads
    // give the same double.
    std::printf("checksums agree: %s\n", rawSum == layerSum ? "yes" : "NO");
    return rawSum == layerSum ? 0 : 1;
}
