// bench_repair: Repair and Compress of a large taxpayer file, whole and damaged in the ways that cost
// a salvage the most.
//
//   bench_repair [--transactions 100000] [--tiny-rows 150000] [--damage NAME] [--runs 1]
//
// Generates a taxpayer file of about that many transaction rows (as bench_basis bench does; 100,000
// make some 10 MB), then times CompressFile on a whole copy and RepairFile on copies damaged so:
//   whole         nothing wrong: every row is read and checked
//   garbage page  a page amid the purchases overwritten with random bytes
//   every leaf    the first 64 bytes of every other page overwritten: headers and cell pointers
//   one cell      a leaf whose every cell pointer leads to one cell, whose payload claims most of the
//                 file over an overflow chain through the file's last pages
//   one root      every table's root in the schema set to the purchases' root: each leaf is
//                 contested by every table
//   cycles        every child pointer of the purchases' interior pages set to their root
//   index x1000   1,000 more schema entries naming the purchases' index, each its copy
//   index x3000   3,000 of them
//   roots x3000   3,000 more schema entries naming the purchases, their roots by turns the purchases'
//                 and the splits'
// Then a taxpayer file of 64 KiB pages whose change log holds that many tiny rows (all but one field
// empty), thousands of cells to a leaf, repaired so:
//   tiny whole     nothing wrong
//   tiny reversed  every leaf's cell pointers in reverse order: each leaf's cells out of order
//   tiny freed     every other row deleted: each leaf holds thousands of free blocks
// Prints each time, the process's peak memory so far and what the repair told; --damage times only
// the damage of that name (so that the peak is its own), --runs times each that many times on fresh
// copies and prints the fastest and the median, as a shared machine's times scatter. Build it in
// Release (see README.md).

#include "basisgen.h"
#include "basissession.h"

#include "core/maintenance/comp_rep.h"
#include "core/shell/lq1.h"
#include "platform/db/workspace.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>

namespace {

constexpr int Usage = 2;

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        f.write(bytes);
    }
}

// The first column of each row the statement gives, run on the file through SQLite alone.
QList<qint64> numbers(const QString& path, const char* sql)
{
    QList<qint64> values;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr)
        == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW) {
                values << sqlite3_column_int64(st, 0);
            }
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return values;
}

void put32(QByteArray& b, qint64 at, quint32 v)
{
    b[at] = char(v >> 24);
    b[at + 1] = char(v >> 16);
    b[at + 2] = char(v >> 8);
    b[at + 3] = char(v);
}

void put16(QByteArray& b, qint64 at, int v)
{
    b[at] = char(v >> 8);
    b[at + 1] = char(v);
}

// Runs the statements on the file through SQLite alone; whether they all ran.
bool execute(const QString& path, const QByteArray& sql)
{
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    const int rc = sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return rc == SQLITE_OK;
}

// Copies of a schema entry added to the schema, as only a damaged page could add them; with otherRoot,
// every other copy's root is the splits'.
void copySchemaEntries(const QString& path, const char* name, int copies, bool otherRoot)
{
    const QByteArray sql
        = QStringLiteral(
              "PRAGMA writable_schema = ON; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
              "FROM n WHERE i < %1) INSERT INTO sqlite_master (type, name, tbl_name, rootpage, sql) "
              "SELECT m.type, m.name, m.tbl_name, CASE WHEN %2 AND i % 2 = 0 THEN (SELECT rootpage "
              "FROM sqlite_master WHERE name = 'Split') ELSE m.rootpage END, m.sql FROM n, "
              "sqlite_master AS m WHERE m.name = '%3';")
              .arg(copies)
              .arg(otherRoot ? 1 : 0)
              .arg(QLatin1String(name))
              .toUtf8();
    execute(path, sql);
}

struct Damage
{
    const char* name;
    std::function<void(const QString& path, QByteArray& bytes)> apply;
};

std::vector<Damage> damages()
{
    constexpr int page = 4096;
    return {
        { "whole",
          [](const QString&, QByteArray&) {
          } },
        { "garbage page",
          [](const QString& path, QByteArray& b) {
              const QList<qint64> leaves
                  = numbers(path, "SELECT pageno FROM dbstat WHERE name = 'Buy' AND pagetype = 'leaf'");
              std::mt19937 random(39);
              const qint64 at = (leaves.value(leaves.size() / 2) - 1) * page;
              for (int i = 0; i < page; ++i) {
                  b[at + i] = char(random());
              }
          } },
        { "every leaf",
          [](const QString&, QByteArray& b) {
              std::mt19937 random(40);
              for (qint64 at = 2 * page; at + page <= b.size(); at += 2 * page) {
                  for (int i = 0; i < 64; ++i) {
                      b[at + i] = char(random());
                  }
              }
          } },
        { "one cell",
          [](const QString& path, QByteArray& b) {
              const QList<qint64> leaves
                  = numbers(path, "SELECT pageno FROM dbstat WHERE name = 'Change' AND pagetype = 'leaf'");
              const qint64 at = (leaves.value(0, 2) - 1) * page;
              const int pages = int(b.size() / page);
              const int chain = pages / 2;
              // A payload that keeps its least on the page and fills the chain's pages to the end.
              const int local = (page - 12) * 32 / 255 - 23;
              const qint64 payload = local + qint64(chain) * (page - 4);
              QByteArray head;
              for (int shift = 28; shift >= 0; shift -= 7) {
                  head += char(((payload >> shift) & 0x7F) | (shift ? 0x80 : 0));
              }
              head += char(1); // the rowid
              const int cell = page - (int(head.size()) + local + 4);
              b.replace(at + cell, head.size(), head);
              put32(b, at + cell + head.size() + local, quint32(pages - chain + 1));
              for (int p = pages - chain + 1; p < pages; ++p) {
                  put32(b, qint64(p - 1) * page, quint32(p + 1));
              }
              // As many pointers to it as the page holds.
              const int pointers = (cell - 8) / 2;
              put16(b, at + 3, pointers);
              put16(b, at + 5, cell);
              for (int i = 0; i < pointers; ++i) {
                  put16(b, at + 8 + 2 * i, cell);
              }
          } },
        { "one root",
          [](const QString& path, QByteArray&) {
              execute(path,
                      "PRAGMA writable_schema = ON; UPDATE sqlite_master SET rootpage = (SELECT "
                      "rootpage FROM sqlite_master WHERE name = 'Buy') WHERE type = 'table';");
          } },
        { "index x1000",
          [](const QString& path, QByteArray&) {
              copySchemaEntries(path, "Buy.Block No", 1000, false);
          } },
        { "index x3000",
          [](const QString& path, QByteArray&) {
              copySchemaEntries(path, "Buy.Block No", 3000, false);
          } },
        { "roots x3000",
          [](const QString& path, QByteArray&) {
              copySchemaEntries(path, "Buy", 3000, true);
          } },
        { "cycles",
          [](const QString& path, QByteArray& b) {
              const QList<qint64> root
                  = numbers(path, "SELECT rootpage FROM sqlite_master WHERE name = 'Buy'");
              const QList<qint64> interior
                  = numbers(path, "SELECT pageno FROM dbstat WHERE name = 'Buy' AND pagetype = 'internal'");
              for (const qint64 p : interior) {
                  const qint64 at = (p - 1) * page;
                  const int cells = uchar(b[at + 3]) << 8 | uchar(b[at + 4]);
                  for (int i = 0; i < cells; ++i) {
                      const int cell = uchar(b[at + 12 + 2 * i]) << 8 | uchar(b[at + 13 + 2 * i]);
                      if (cell + 4 <= page) {
                          put32(b, at + cell, quint32(root.value(0)));
                      }
                  }
                  put32(b, at + 8, quint32(root.value(0)));
              }
          } },
    };
}

// A taxpayer file of 64 KiB pages whose change log holds rows of one small number each, their other
// fields empty: some 5,000 cells to a leaf.
bool tinyCells(const QString& path, long rows)
{
    if (!BasisSession::CreateTaxpayer(path)) {
        return false;
    }
    return execute(path,
                   QStringLiteral("PRAGMA page_size = 65536; VACUUM; WITH RECURSIVE n(i) AS (SELECT 1 "
                                  "UNION ALL SELECT i + 1 FROM n WHERE i < %1) INSERT INTO Change "
                                  "([Sec ID]) SELECT i % 100 FROM n;")
                       .arg(rows)
                       .toUtf8());
}

std::vector<Damage> tinyDamages()
{
    constexpr int page = 65536;
    return {
        { "tiny whole",
          [](const QString&, QByteArray&) {
          } },
        { "tiny reversed",
          [](const QString& path, QByteArray& b) {
              for (const qint64 p :
                   numbers(path, "SELECT pageno FROM dbstat WHERE name = 'Change' AND pagetype = 'leaf'")) {
                  const qint64 at = (p - 1) * page;
                  const int cells = uchar(b[at + 3]) << 8 | uchar(b[at + 4]);
                  for (int i = 0, j = cells - 1; i < j; ++i, --j) {
                      const QByteArray first = b.mid(at + 8 + 2 * i, 2);
                      b.replace(at + 8 + 2 * i, 2, b.mid(at + 8 + 2 * j, 2));
                      b.replace(at + 8 + 2 * j, 2, first);
                  }
              }
          } },
        { "tiny freed",
          [](const QString& path, QByteArray&) {
              execute(path, "DELETE FROM Change WHERE rowid % 2 = 0;");
          } },
    };
}

// The most memory the process has held so far.
double peakMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// The fastest and the median of runs timings of the step, each on a fresh copy of the bytes.
struct Timing
{
    double fastest = 0;
    double median = 0;
};

Timing timed(int runs, const QString& path, const QByteArray& bytes, const std::function<void()>& step)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QFile::remove(path);
        writeBytes(path, bytes);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        QElapsedTimer t;
        t.start();
        step();
        times.push_back(double(t.nsecsElapsed()) / 1e9);
    }
    std::sort(times.begin(), times.end());
    return { times.front(), times[times.size() / 2] };
}

// Times RepairFile on copies of the original, each damaged by one of the damages (or only by the one
// named).
void repairDamaged(const std::vector<Damage>& damages, const QString& original, const QString& path,
                   const QString& only, int runs)
{
    for (const Damage& damage : damages) {
        if (!only.isEmpty() && only != QLatin1String(damage.name)) {
            continue;
        }
        QFile::remove(path);
        QFile::copy(original, path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        QByteArray bytes = bytesOf(path);
        damage.apply(path, bytes);
        if (bytes == bytesOf(original)) {
            bytes = bytesOf(path); // damaged through SQLite
        }
        int result = 0;
        QString loss;
        const Timing t = timed(runs, path, bytes, [&] { result = RepairFile(path, nullptr, &loss); });
        std::printf("%-14s repair   %6.2f s (median %6.2f s), peak %5.0f MB, result %d: %s\n", damage.name,
                    t.fastest, t.median, peakMegabytes(), result, qPrintable(loss.left(300)));
        std::fflush(stdout);
    }
}

// The large taxpayer file: compressed whole, then repaired damaged each way (or only the way named).
bool runLarge(const QTemporaryDir& dir, long transactions, const QString& only, int runs)
{
    const QString original = dir.filePath(QStringLiteral("BENCH.mdb"));
    {
        if (!BasisSession::CreateTaxpayer(original)) {
            return false;
        }
        BasisSession session(original);
        if (!session.ok()) {
            return false;
        }
        const GeneratedFile file = GenerateTaxpayer(transactions);
        std::printf("%ld transactions, %ld blocks, %d securities\n", file.transactions, file.blocks,
                    file.securities);
        gdbClient.Close();
    }
    std::printf("file of %.1f MB\n", double(QFile(original).size()) / 1e6);
    const QString path = dir.filePath(QStringLiteral("DAMAGED.mdb"));
    if (only.isEmpty()) {
        int result = 0;
        const Timing t = timed(runs, path, bytesOf(original), [&] {
            QString refusal;
            result = CompressFile(path, nullptr, &refusal);
        });
        std::printf("%-14s compress %6.2f s (median %6.2f s), result %d\n", "whole", t.fastest, t.median,
                    result);
    }
    repairDamaged(damages(), original, path, only, runs);
    return true;
}

// The file of tiny rows, repaired damaged each way (or only the way named).
bool runTiny(const QTemporaryDir& dir, long rows, const QString& only, int runs)
{
    const QString tiny = dir.filePath(QStringLiteral("TINY.mdb"));
    if (!tinyCells(tiny, rows)) {
        return false;
    }
    std::printf("file of %.1f MB, %ld tiny rows on 64 KiB pages\n", double(QFile(tiny).size()) / 1e6, rows);
    repairDamaged(tinyDamages(), tiny, dir.filePath(QStringLiteral("DAMAGED.mdb")), only, runs);
    return true;
}

int run(long transactions, long tinyRows, const QString& only, int runs)
{
    QTemporaryDir dir;
    const bool tinyOnly = only.startsWith(QLatin1String("tiny"));
    if (!tinyOnly && !runLarge(dir, transactions, only, runs)) {
        return 1;
    }
    if ((only.isEmpty() || tinyOnly) && !runTiny(dir, tinyRows, only, runs)) {
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    DBEngine::Start();
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    long transactions = 100000;
    long tinyRows = 150000;
    QString only;
    int runs = 1;
    for (qsizetype i = 0; i < args.size(); i += 2) {
        bool ok = i + 1 < args.size();
        if (ok && args[i] == QLatin1String("--transactions")) {
            transactions = args[i + 1].toLong(&ok);
            ok = ok && transactions > 0;
        } else if (ok && args[i] == QLatin1String("--tiny-rows")) {
            tinyRows = args[i + 1].toLong(&ok);
            ok = ok && tinyRows > 0;
        } else if (ok && args[i] == QLatin1String("--damage")) {
            only = args[i + 1];
        } else if (ok && args[i] == QLatin1String("--runs")) {
            runs = args[i + 1].toInt(&ok);
            ok = ok && runs > 0;
        } else {
            ok = false;
        }
        if (!ok) {
            std::fputs("usage: bench_repair [--transactions 100000] [--tiny-rows 150000] [--damage NAME] "
                       "[--runs 1]\n",
                       stderr);
            return Usage;
        }
    }
    return run(transactions, tinyRows, only, runs);
}
