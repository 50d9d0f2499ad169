#pragma once

// What the maintenance tests share: a program folder with an open central file, the scripted seam,
// a stand-in main window whose clock moves on with each file worked on, and files to fill and read.

#include "core/datafiles/db_cent.h"
#include "core/shell/lq1.h"
#include "platform/db/database.h"
#include "platform/db/workspace.h"
#include "platform/ui/app.h"
#include "platform/ui/forms.h"
#include "support/fakemainwindow.h"
#include "support/programfiles.h"
#include "support/programglobals.h"
#include "support/scriptedinteraction.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

// Each file that compress or repair takes up puts the clock on by 65 seconds.
class ClockWindow : public FakeMainWindow
{
public:
    explicit ClockWindow(ScriptedInteraction& script)
        : m_script(script)
    {
    }
    void SetHelpBar(const QString& text) override
    {
        FakeMainWindow::SetHelpBar(text);
        if (text.startsWith(QLatin1String("Compressing ")) || text.startsWith(QLatin1String("Repairing "))) {
            m_script.setNow(m_script.now().addSecs(65));
        }
    }

private:
    ScriptedInteraction& m_script;
};

struct Maintenance
{
    Maintenance()
    {
        ProgramFiles::setUp(folder);
        gsCentralName = QStringLiteral("CENTRAL.MDB");
        OpenCDB(ProgramFiles::makeCentral());
        window.helpBar.clear();
    }
    Maintenance(const Maintenance&) = delete;
    Maintenance& operator=(const Maintenance&) = delete;

    // A taxpayer's row in the central file and, unless told otherwise, its file with some records.
    void addTaxpayer(const QString& name, const QString& code, const QString& fileName, bool withFile = true)
    {
        gdbCentral.Execute(SqlStatement(
            QStringLiteral("INSERT INTO [Clients] ([Client Name], [Sort Name], [Client Code], [File Name]) "
                           "VALUES (:n, :n, :c, :f)"),
            { { QStringLiteral("n"), Value(name) },
              { QStringLiteral("c"), Value(code) },
              { QStringLiteral("f"), Value(fileName) } }));
        if (withFile) {
            fillWithChanges(ProgramFiles::makeTaxpayer(fileName), 400);
        }
    }

    // Change log rows, half of them deleted again, so that the file has room to give back.
    static void fillWithChanges(const QString& path, int rows)
    {
        Workspace ws(QStringLiteral("Fill"));
        Database db = ws.OpenDatabase(path);
        Transaction t(ws);
        for (int i = 0; i < rows; ++i) {
            db.Execute(SqlStatement(
                QStringLiteral("INSERT INTO [Change] ([Date], [Port Name], [Sec ID], [Description]) "
                               "VALUES (:d, :p, :i, :s)"),
                { { QStringLiteral("d"), Value(QDate(2006, 1, 1).addDays(i)) },
                  { QStringLiteral("p"), Value(QStringLiteral("Portfolio %1").arg(i % 7)) },
                  { QStringLiteral("i"), Value(static_cast<std::int32_t>(i)) },
                  { QStringLiteral("s"), Value(QStringLiteral("Change number %1 ").arg(i).repeated(8)) } }));
        }
        db.Execute(SqlStatement(QStringLiteral("DELETE FROM [Change] WHERE [Sec ID] % 2 = 1")));
        t.Commit();
    }

    QString taxpayerFile(const QString& name) const { return gsTaxpayerPath + name; }

    // Able, Tom, the one taxpayer, whose file holds FMAGX in Main (fillHoldings); its path.
    QString holdingsTaxpayer();

    TestProgramFolder folder;
    ProgramGlobals globals { folder.path() };
    ScriptedInteraction script;
    ScopedInteraction installed { script };
    ClockWindow window { script };
};

inline QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every row of every table, read through a workspace of its own; empty when the file does not open.
inline QStringList rowsOf(const QString& path)
{
    QStringList lines;
    Workspace ws(QStringLiteral("Inspect"));
    Database db = ws.OpenDatabase(path, false, true);
    for (const QString& table : db.TableNames()) {
        Recordset rs = db.OpenRecordset(table, dbOpenSnapshot);
        for (; !rs.Eof(); rs.MoveNext()) {
            QStringList cells;
            for (int i = 0; i < rs.fieldCount(); ++i) {
                const Value v = rs.Fields(i);
                cells << (v.isNull() ? QStringLiteral("<Null>") : v.toString());
            }
            lines << table + QStringLiteral(": ") + cells.join(QStringLiteral(" | "));
        }
    }
    return lines;
}

// The names in a folder, hidden ones too.
inline QStringList namesIn(const QString& folder)
{
    QStringList names
        = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

// A taxpayer's holding of FMAGX in the portfolio Main: 12 blocks, each with its purchase, and 4 sales
// from the first block; VFINX in Main too, with no blocks. Each symbol has its sell method.
inline void fillHoldings(const QString& path)
{
    Workspace ws(QStringLiteral("Fill"));
    Database db = ws.OpenDatabase(path);
    Transaction t(ws);
    db.Execute(SqlStatement(QStringLiteral("INSERT INTO [Portfolio] ([Port Name]) VALUES ('Main')")));
    db.Execute(SqlStatement(
        QStringLiteral("INSERT INTO [Security] ([Sec Symbol], [Port Name]) VALUES ('FMAGX', 'Main')")));
    db.Execute(SqlStatement(
        QStringLiteral("INSERT INTO [Sell Method] ([Sec Symbol], [Sell Method]) VALUES ('FMAGX', 0)")));
    db.Execute(SqlStatement(
        QStringLiteral("INSERT INTO [Security] ([Sec Symbol], [Port Name]) VALUES ('VFINX', 'Main')")));
    db.Execute(SqlStatement(
        QStringLiteral("INSERT INTO [Sell Method] ([Sec Symbol], [Sell Method]) VALUES ('VFINX', 1)")));
    for (int i = 1; i <= 12; ++i) {
        const QDate date = QDate(2004, 1, 5).addMonths(i);
        db.Execute(SqlStatement(
            QStringLiteral("INSERT INTO [Blocks] ([Sec ID], [Block ID], [Date]) VALUES (1, :b, :d)"),
            { { QStringLiteral("b"), Value(date.toString(QStringLiteral("MM/dd/yyyy-1"))) },
              { QStringLiteral("d"), Value(date) } }));
        db.Execute(SqlStatement(
            QStringLiteral("INSERT INTO [Buy] ([Block No], [Date], [Type], [Cost], [Shares], [Fee], [Notes], "
                           "[Prec Sort]) VALUES (:n, :d, 10, :c, 100, 0, 'bought', 10)"),
            { { QStringLiteral("n"), Value(static_cast<std::int32_t>(i)) },
              { QStringLiteral("d"), Value(date) },
              { QStringLiteral("c"), Value(1000.0 + i) } }));
    }
    for (int i = 1; i <= 4; ++i) {
        db.Execute(SqlStatement(
            QStringLiteral("INSERT INTO [Sell] ([Block No], [Date], [Sale Price], [Fee], [Shares], [Notes], "
                           "[Prec Sort]) VALUES (1, :d, 12.5, 0, -10, 'sold', 40)"),
            { { QStringLiteral("d"), Value(QDate(2005, 3, 1).addDays(i)) } }));
    }
    t.Commit();
}

// Damage made on purpose, byte by byte, as a failing disk or a stray write would leave it. Each works
// on a file nothing holds open.
namespace Damage {

// Runs SQL on the file through SQLite alone; the first column of the first row, if any.
inline QString sql(const QString& path, const QString& text)
{
    sqlite3* db = nullptr;
    QString result;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        const QByteArray utf8 = text.toUtf8();
        const char* tail = utf8.constData();
        while (tail && *tail && sqlite3_prepare_v2(db, tail, -1, &st, &tail) == SQLITE_OK && st) {
            if (sqlite3_step(st) == SQLITE_ROW && result.isEmpty()) {
                result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            }
            sqlite3_finalize(st);
            st = nullptr;
        }
    }
    sqlite3_close(db);
    return result;
}

// Where the cell pointers of a table's root page start; the root must be its one leaf.
inline qint64 cellPointers(const QString& path, const QString& table)
{
    const qint64 root
        = sql(path, QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = '%1'").arg(table))
              .toLongLong();
    const qint64 pageSize = sql(path, QStringLiteral("PRAGMA page_size")).toLongLong();
    const qint64 page = (root - 1) * pageSize + (root == 1 ? 100 : 0);
    return bytesOf(path).at(int(page)) == 0x0D ? page + 8 : -1;
}

// One cell pointer of the table's leaf points outside the page: its row is still on the page.
inline void cellPointerOutOfRange(const QString& path, const QString& table, int cell)
{
    overwriteBytes(path, cellPointers(path, table) + 2 * cell, QByteArray("\xFF\xF0", 2));
}

// The start of one cell of the table's leaf overwritten: its row can no longer be read, where its
// pointer leads or anywhere else.
inline void garbleCell(const QString& path, const QString& table, int cell)
{
    const QByteArray bytes = bytesOf(path);
    const qint64 pointers = cellPointers(path, table);
    const qint64 page = pointers - 8; // never the first page: that is the schema's
    const qint64 at = page
        + (uchar(bytes.at(int(pointers + 2 * cell))) << 8 | uchar(bytes.at(int(pointers + 2 * cell + 1))));
    overwriteBytes(path, at, QByteArray(6, '\xFF'));
}

// The table's leaf says it holds one cell fewer than it does: its last row is no longer read, and
// nothing reading the table sees an error.
inline void cellCountOneShort(const QString& path, const QString& table)
{
    const qint64 count = cellPointers(path, table) - 5;
    const QByteArray bytes = bytesOf(path);
    const int cells = uchar(bytes.at(int(count))) << 8 | uchar(bytes.at(int(count + 1)));
    QByteArray shorter(2, '\0');
    shorter[0] = char((cells - 1) >> 8);
    shorter[1] = char((cells - 1) & 0xFF);
    overwriteBytes(path, count, shorter);
}

// One bit of a row's record header flipped: the type of the column at the index grows by 64.
inline void flipTypeBit(const QString& path, const QString& table, int cell, int column)
{
    const QByteArray bytes = bytesOf(path);
    const qint64 pointers = cellPointers(path, table);
    const qint64 page = pointers - 8; // never the first page: that is the schema's
    const qint64 at = page
        + (uchar(bytes.at(int(pointers + 2 * cell))) << 8 | uchar(bytes.at(int(pointers + 2 * cell + 1))));
    // Payload size and rowid, each one byte for a small row; then the record's header size.
    const qint64 type = at + 2 + 1 + column;
    overwriteBytes(path, type, QByteArray(1, char(bytes.at(int(type)) ^ 0x40)));
}

// The index no longer holds the row of that rowid, while its table does.
inline void dropIndexEntry(const QString& path, const QString& index, const QString& table, qint64 rowid)
{
    const QString ddl
        = sql(path, QStringLiteral("SELECT sql FROM sqlite_master WHERE name = '%1'").arg(index));
    QString partial = ddl;
    partial += QStringLiteral(" WHERE rowid <> %1").arg(rowid);
    QString quotedDdl = ddl;
    quotedDdl.replace(QLatin1Char('\''), QStringLiteral("''"));
    sql(path,
        QStringLiteral("DROP INDEX \"%1\"; %2; PRAGMA writable_schema = ON; "
                       "UPDATE sqlite_master SET sql = '%3' WHERE name = '%1' AND tbl_name = '%4';")
            .arg(index, partial, quotedDdl, table));
}

// The damage of a case by its name: "sale" the second sale's cell overwritten, "sale pointer" its
// cell pointer out of range, "purchase" one bit flipped in the fifth purchase's record, "table name"
// the sales' name changed in the schema, "encoding" a header claiming UTF-16, "root" the purchases'
// root set to the sales', "count raised" the sales' leaf saying it holds one cell more,
// "sequence" a row of the counters' table pointed away, "log" a garbage write-ahead log beside, "index" row 5
// of Blocks missing from its index, "sale index" the third sale missing from its index, "sale count" the last
// sale hidden by its leaf's count of cells, "sell method key" VFINX's sell method read as FMAGX's,
// "central clients" the open central file's page of taxpayers written over the taxpayer's own row, "change
// page" a page of garbage amid the change log.
inline void apply(const QString& path, const QString& kind)
{
    const auto rootPage = [](const QString& file, const QString& table) {
        return sql(file, QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = '%1'").arg(table))
            .toLongLong();
    };
    if (kind == QLatin1String("sell method key")) {
        const qint64 page = (rootPage(path, QStringLiteral("Sell Method")) - 1) * 4096;
        overwriteBytes(path, bytesOf(path).indexOf("VFINX", page), QByteArray("FMAGX"));
        return;
    }
    if (kind == QLatin1String("central clients")) {
        const qint64 from = (rootPage(gsCentralFile, QStringLiteral("Clients")) - 1) * 4096;
        overwriteBytes(path, (rootPage(path, QStringLiteral("Client")) - 1) * 4096,
                       bytesOf(gsCentralFile).mid(from, 4096));
        return;
    }
    if (kind == QLatin1String("sale")) {
        garbleCell(path, QStringLiteral("Sell"), 1);
    } else if (kind == QLatin1String("sale pointer")) {
        cellPointerOutOfRange(path, QStringLiteral("Sell"), 1);
    } else if (kind == QLatin1String("purchase")) {
        flipTypeBit(path, QStringLiteral("Buy"), 4, 7); // the type of its notes
    } else if (kind == QLatin1String("index")) {
        dropIndexEntry(path, QStringLiteral("Blocks.Sec ID"), QStringLiteral("Blocks"), 5);
    } else if (kind == QLatin1String("sale count")) {
        cellCountOneShort(path, QStringLiteral("Sell"));
    } else if (kind == QLatin1String("sale index")) {
        dropIndexEntry(path, QStringLiteral("Sell.Block No"), QStringLiteral("Sell"), 3);
    } else if (kind == QLatin1String("table name")) {
        sql(path,
            QStringLiteral(
                "PRAGMA writable_schema = ON; UPDATE sqlite_master SET name = 'Selk' WHERE name = 'Sell'"));
    } else if (kind == QLatin1String("encoding")) {
        overwriteBytes(path, 56, QByteArray("\0\0\0\2", 4));
    } else if (kind == QLatin1String("root")) {
        sql(path,
            QStringLiteral(
                "PRAGMA writable_schema = ON; UPDATE sqlite_master SET rootpage = (SELECT rootpage "
                "FROM sqlite_master WHERE name = 'Sell') WHERE name = 'Buy'"));
    } else if (kind == QLatin1String("count raised")) {
        const qint64 count = cellPointers(path, QStringLiteral("Sell")) - 5;
        const QByteArray bytes = bytesOf(path);
        const int cells = uchar(bytes.at(int(count))) << 8 | uchar(bytes.at(int(count + 1)));
        overwriteBytes(path, count, QByteArray(1, char((cells + 1) >> 8)) + char((cells + 1) & 0xFF));
    } else if (kind == QLatin1String("sequence")) {
        cellPointerOutOfRange(path, QStringLiteral("sqlite_sequence"), 1);
    } else if (kind == QLatin1String("log")) {
        overwriteBytes(path + QStringLiteral("-wal"), 0, QByteArray(8192, '\x5A'));
        overwriteBytes(path + QStringLiteral("-shm"), 0, QByteArray(32768, '\x5A'));
    } else {
        const qint64 size = QFileInfo(path).size();
        overwriteBytes(path, (size / 4096 / 2) * 4096, QByteArray(4096, '\xA5'));
    }
}

} // namespace Damage

inline QString Maintenance::holdingsTaxpayer()
{
    addTaxpayer(QStringLiteral("Able, Tom"), QStringLiteral("A1"), QStringLiteral("ABLE0101.mdb"), false);
    const QString path = taxpayerFile(QStringLiteral("ABLE0101.mdb"));
    TestProgramFolder::copyTemplate(QStringLiteral("LQ_CLNT.MDB"), path);
    fillHoldings(path);
    return path;
}
