// Repair and compress of files damaged in the ways that once fooled them: a schema that describes
// itself wrongly, pages of one table reached from another's tree, cells that make rows up or hide
// them, counters, a damaged index the compaction would have dropped, and journals left beside.

#include "core/datafiles/repairrules.h"
#include "core/datafiles/update.h"
#include "core/maintenance/comp_rep.h"
#include "core/maintenance/keptcopies.h"
#include "maintenance.h"
#include "storedrows.h"
#include "support/oldfiles.h"

#include <QRegularExpression>
#include <QTest>

#include <limits>

#include <sqlite3.h>

namespace {

constexpr qint64 Page = 4096;

// Every row of a table as SQLite alone reads it, by rowid: each value with its storage class, so
// that a text and a number of the same digits differ. The rows read before an error are kept.
QMap<qint64, QString> rawRows(const QString& path, const QString& table)
{
    const StoredRows::RawFile file(path);
    StoredRows::Statement st(file, QStringLiteral("SELECT rowid, * FROM \"%1\"").arg(table));
    QMap<qint64, QString> rows;
    while (st.step() == SQLITE_ROW) {
        StoredRows::Row row;
        for (int i = 1; i < sqlite3_column_count(st.handle()); ++i) {
            row.push_back(StoredRows::Stored::of(st.handle(), i));
        }
        rows.insert(sqlite3_column_int64(st.handle(), 0), StoredRows::shown(row));
    }
    return rows;
}

// The first column of each row of a statement run on the file through SQLite alone.
QList<qint64> numbers(const QString& path, const QString& sql)
{
    const StoredRows::RawFile file(path);
    StoredRows::Statement st(file, sql);
    QList<qint64> values;
    while (st.step() == SQLITE_ROW) {
        values << sqlite3_column_int64(st.handle(), 0);
    }
    return values;
}

// The schema's rows changed as only a damaged page could change them.
void editSchema(const QString& path, const QString& update)
{
    Damage::sql(path, QStringLiteral("PRAGMA writable_schema = ON; ") + update);
}

// The pages of a table's tree of a kind ("leaf", "internal"), in order.
QList<qint64> pagesOf(const QString& path, const QString& table, const char* kind)
{
    return numbers(
        path,
        QStringLiteral("SELECT pageno FROM dbstat WHERE name = '%1' AND pagetype = '%2' ORDER BY pageno")
            .arg(table, QLatin1String(kind)));
}

qint64 rootOf(const QString& path, const QString& table)
{
    return numbers(path, QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = '%1'").arg(table))
        .value(0);
}

int u16At(const QByteArray& b, qint64 at)
{
    return uchar(b[at]) << 8 | uchar(b[at + 1]);
}

QByteArray u16(int v)
{
    QByteArray b(2, '\0');
    b[0] = char(v >> 8);
    b[1] = char(v);
    return b;
}

QByteArray u32(quint32 v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i) {
        b[i] = char(v >> (24 - 8 * i));
    }
    return b;
}

// A taxpayer file whose tables span many pages: FMAGX and VFINX in Main, 400 blocks each with its
// purchase, a split and an adjustment, a sale from every fourth, and 300 change log rows.
QString ledger(Maintenance& m)
{
    m.addTaxpayer(QStringLiteral("Able, Tom"), QStringLiteral("A1"), QStringLiteral("ABLE0101.mdb"), false);
    const QString path = m.taxpayerFile(QStringLiteral("ABLE0101.mdb"));
    TestProgramFolder::copyTemplate(QStringLiteral("LQ_CLNT.MDB"), path);
    Workspace ws(QStringLiteral("Fill"));
    Database db = ws.OpenDatabase(path);
    Transaction t(ws);
    const auto run = [&](const QString& sql, const QList<QPair<QString, Value>>& values = {}) {
        db.Execute(SqlStatement(sql, values));
    };
    run(QStringLiteral("INSERT INTO [Portfolio] ([Port Name]) VALUES ('Main')"));
    for (const char* symbol : { "FMAGX", "VFINX" }) {
        run(QStringLiteral("INSERT INTO [Security] ([Sec Symbol], [Port Name]) VALUES (:s, 'Main')"),
            { { QStringLiteral("s"), Value(symbol) } });
        run(QStringLiteral("INSERT INTO [Sell Method] ([Sec Symbol], [Sell Method]) VALUES (:s, 0)"),
            { { QStringLiteral("s"), Value(symbol) } });
    }
    for (int i = 1; i <= 400; ++i) {
        const QDate date = QDate(2001, 1, 2).addDays(i);
        const Value block(static_cast<std::int32_t>(i));
        run(QStringLiteral("INSERT INTO [Blocks] ([Sec ID], [Block ID], [Date]) VALUES (:s, :b, :d)"),
            { { QStringLiteral("s"), Value(static_cast<std::int32_t>(1 + i % 2)) },
              { QStringLiteral("b"), Value(date.toString(QStringLiteral("MM/dd/yyyy-1"))) },
              { QStringLiteral("d"), Value(date) } });
        run(QStringLiteral("INSERT INTO [Buy] ([Block No], [Date], [Type], [Cost], [Shares], [Fee], [Notes], "
                           "[Prec Sort]) VALUES (:n, :d, 10, :c, 100, 5, 'bought for the long run', 10)"),
            { { QStringLiteral("n"), block },
              { QStringLiteral("d"), Value(date) },
              { QStringLiteral("c"), Value(Currency::fromRaw(10000000 + i)) } });
        run(QStringLiteral(
                "INSERT INTO [Split] ([Block No], [Date], [Type], [Pre Ratio], [Post Ratio], [Shares], "
                "[Notes], [Prec Sort]) VALUES (:n, :d, 11, 1, 2, 100, 'two for one', 60)"),
            { { QStringLiteral("n"), block }, { QStringLiteral("d"), Value(date.addDays(30)) } });
        run(QStringLiteral(
                "INSERT INTO [Adjust] ([Block No], [Date], [Shares], [Cost], [Notes], [Prec Sort]) "
                "VALUES (:n, :d, 1, 0, 'rounding', 30)"),
            { { QStringLiteral("n"), block }, { QStringLiteral("d"), Value(date.addDays(40)) } });
        if (i % 4 == 0) {
            run(QStringLiteral(
                    "INSERT INTO [Sell] ([Block No], [Date], [Sale Price], [Fee], [Shares], [Notes], "
                    "[Prec Sort]) VALUES (:n, :d, :p, 0, -10, 'sold some', 40)"),
                { { QStringLiteral("n"), block },
                  { QStringLiteral("d"), Value(date.addDays(50)) },
                  { QStringLiteral("p"), Value(Currency::fromRaw(1250000)) } });
        }
    }
    for (int i = 0; i < 300; ++i) {
        run(QStringLiteral(
                "INSERT INTO [Change] ([Date], [Port Name], [Sec ID], [Description]) VALUES (:d, 'Main', "
                ":i, :s)"),
            { { QStringLiteral("d"), Value(QDate(2002, 1, 1).addDays(i)) },
              { QStringLiteral("i"), Value(static_cast<std::int32_t>(1 + i % 2)) },
              { QStringLiteral("s"), Value(QStringLiteral("Change number %1 of the ledger").arg(i)) } });
    }
    t.Commit();
    db.Close();
    return path;
}

const QStringList& ledgerTables()
{
    static const QStringList tables = { "Client", "Portfolio", "Security", "Sell Method", "Blocks", "Buy",
                                        "Sell",   "Split",     "Adjust",   "Change",      "Version" };
    return tables;
}

// A central file whose tables span many pages: 300 taxpayers and 1,500 securities.
QString centralLedger(Maintenance& m)
{
    const QString path = m.taxpayerFile(QStringLiteral("CENTRAL COPY.MDB"));
    TestProgramFolder::copyTemplate(QStringLiteral("LQ_CENT.MDB"), path);
    Workspace ws(QStringLiteral("Fill"));
    Database db = ws.OpenDatabase(path);
    Transaction t(ws);
    for (int i = 1; i <= 300; ++i) {
        db.Execute(
            SqlStatement(QStringLiteral("INSERT INTO [Clients] ([Client Name], [Sort Name], [Client Code], "
                                        "[File Name]) VALUES (:n, :n, :c, :f)"),
                         { { QStringLiteral("n"), Value(QStringLiteral("Taxpayer number %1").arg(i)) },
                           { QStringLiteral("c"), Value(QStringLiteral("C%1").arg(i)) },
                           { QStringLiteral("f"), Value(QStringLiteral("TAX%1.MDB").arg(i)) } }));
    }
    for (int i = 1; i <= 1500; ++i) {
        db.Execute(SqlStatement(
            QStringLiteral(
                "INSERT INTO [Securities] ([Sec Symbol], [Sec Name], [Cusip]) VALUES (:s, :n, :c)"),
            { { QStringLiteral("s"), Value(QStringLiteral("S%1").arg(i, 4, 10, QLatin1Char('0'))) },
              { QStringLiteral("n"), Value(QStringLiteral("Fund number %1 of the list").arg(i)) },
              { QStringLiteral("c"), Value(QStringLiteral("CUSIP%1").arg(i)) } }));
    }
    t.Commit();
    db.Close();
    return path;
}

const QStringList& centralTables()
{
    static const QStringList tables = { "Clients", "Securities", "Usage", "Version" };
    return tables;
}

// What a repair told of one table.
const DBEngine::TableRepair* tableOf(const DBEngine::RepairReport& report, const QString& table)
{
    for (const DBEngine::TableRepair& t : report.tables) {
        if (t.table == table) {
            return &t;
        }
    }
    return nullptr;
}

DBEngine::RepairReport repair(const QString& path)
{
    DBEngine::FileHold hold(path);
    const DataFileRepair rules(path);
    return hold.Repair(rules.rules());
}

// Every row the repaired file holds is the row of that rowid of its table before the damage; the
// rows lost of each table are within what the repair told of it.
void requireTrueRepair(const QString& path, const QMap<QString, QMap<qint64, QString>>& before,
                       const DBEngine::RepairReport& report)
{
    for (auto it = before.begin(); it != before.end(); ++it) {
        const QMap<qint64, QString> after = rawRows(path, it.key());
        for (auto row = after.begin(); row != after.end(); ++row) {
            QVERIFY2(
                it.value().value(row.key()) == row.value(),
                qPrintable(QStringLiteral("%1 row %2: %3").arg(it.key()).arg(row.key()).arg(row.value())));
        }
        const long lost = long(it.value().size() - after.size());
        const DBEngine::TableRepair* told = tableOf(report, it.key());
        QVERIFY2(told, qPrintable(it.key()));
        const QString counts = QStringLiteral("%1: lost %2, told at least %3 and at most %4")
                                   .arg(it.key())
                                   .arg(lost)
                                   .arg(told->rowsLost)
                                   .arg(told->rowsLostAtMost);
        QVERIFY2(told->rowsLost <= lost && (told->rowsLostAtMost < 0 || lost <= told->rowsLostAtMost),
                 qPrintable(counts));
        QVERIFY2((told->loss() == DBEngine::TableRepair::Loss::None) == (lost == 0), qPrintable(counts));
    }
    QCOMPARE(Damage::sql(path, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
}

QMap<QString, QMap<qint64, QString>> rowsOfTables(const QString& path,
                                                  const QStringList& tables = ledgerTables())
{
    QMap<QString, QMap<qint64, QString>> rows;
    for (const QString& table : tables) {
        rows.insert(table, rawRows(path, table));
    }
    return rows;
}

// Each table's columns as SQLite reads them, "table.column", in order.
QStringList columnsOf(const QString& path)
{
    return Damage::sql(
               path,
               QStringLiteral("SELECT group_concat(m.name || '.' || c.name, '|') FROM sqlite_master AS m, "
                              "pragma_table_info(m.name) AS c WHERE m.type = 'table'"))
        .split(QLatin1Char('|'));
}

QStringList tablesOf(const QString& path)
{
    QStringList names;
    for (const QString& name :
         Damage::sql(path,
                     QStringLiteral("SELECT group_concat(name, '|') FROM sqlite_master WHERE type = 'table'"))
             .split(QLatin1Char('|'))) {
        names << name;
    }
    names.sort();
    return names;
}

// A file of the kind: the taxpayer's ledger, or a central file of its own beside it whose securities
// and taxpayers fill one page each.
QString fileOfKind(Maintenance& m, const QString& kind)
{
    if (kind == QLatin1String("taxpayer")) {
        return ledger(m);
    }
    const QString path = m.taxpayerFile(QStringLiteral("CENTCOPY.mdb"));
    TestProgramFolder::copyTemplate(QStringLiteral("LQ_CENT.MDB"), path);
    QString fill;
    for (char c = 'A'; c <= 'T'; ++c) {
        fill += QStringLiteral("INSERT INTO Securities VALUES ('S%1', 'Fund %1', 'NO CUSIP'); ")
                    .arg(QLatin1Char(c));
    }
    for (int i = 1; i <= 3; ++i) {
        fill += QStringLiteral("INSERT INTO Clients VALUES ('Client %1', 'Client %1', 'C%1', 'CLNT%1.mdb'); ")
                    .arg(i);
    }
    Damage::sql(path, fill);
    return path;
}

// The first place of `from` on the page overwritten with `to`, as one changed byte of a disk would.
void replaceOnPage(const QString& path, qint64 page, const QByteArray& from, const QByteArray& to)
{
    const QByteArray bytes = bytesOf(path);
    const qint64 at = bytes.indexOf(from, (page - 1) * Page);
    QVERIFY2(at >= 0 && at < page * Page, from.constData());
    overwriteBytes(path, at, to);
}

QMap<QString, qint64> countersOf(const QString& path)
{
    QMap<QString, qint64> counters;
    const StoredRows::RawFile file(path);
    StoredRows::Statement st(file, QStringLiteral("SELECT name, seq FROM sqlite_sequence"));
    while (st.step() == SQLITE_ROW) {
        counters.insert(st.text(0), sqlite3_column_int64(st.handle(), 1));
    }
    return counters;
}

// A field of a row of the file, as text; a date as its day.
QString fieldOf(const QString& path, const QString& table, qint64 rowid, const QString& field)
{
    const QString column
        = field == QLatin1String("Date") ? QStringLiteral("date([Date])") : QStringLiteral("[%1]").arg(field);
    return Damage::sql(path,
                       QStringLiteral("SELECT %1 FROM [%2] WHERE rowid = %3").arg(column, table).arg(rowid));
}

QString toldField(const DBEngine::LostRow& row, const QString& field)
{
    const Value v = row.fields.value(field);
    return field == QLatin1String("Date") ? v.toDate().toString(Qt::ISODate) : v.toStringOrEmpty();
}

// Each row of the table that the undamaged file (original) held and the repaired file does not is
// named as lost (when allNamed), with the key field the undamaged file gives it; no other row is
// named.
void requireLostRowsNamed(const QString& original, const QString& path, const QString& table,
                          const QString& key, const DBEngine::RepairReport& report, bool allNamed = true)
{
    const QMap<qint64, QString> before = rawRows(original, table);
    const QMap<qint64, QString> after = rawRows(path, table);
    const DBEngine::TableRepair* told = tableOf(report, table);
    QVERIFY2(told, qPrintable(table));
    QMap<qint64, const DBEngine::LostRow*> named;
    for (const DBEngine::LostRow& row : told->lostRows) {
        named.insert(row.rowid, &row);
        QVERIFY2(before.contains(row.rowid) && !after.contains(row.rowid),
                 qPrintable(QStringLiteral("%1 row %2 is named as lost").arg(table).arg(row.rowid)));
    }
    for (auto it = before.begin(); it != before.end(); ++it) {
        if (after.contains(it.key())) {
            continue;
        }
        const DBEngine::LostRow* row = named.value(it.key());
        QVERIFY2(row || !allNamed,
                 qPrintable(QStringLiteral("%1 row %2 is not named as lost").arg(table).arg(it.key())));
        if (row) {
            QCOMPARE(toldField(*row, key), fieldOf(original, table, it.key(), key));
        }
    }
}

// The page at page, of the pages a table's or an index's tree holds: its root when it is its only one.
qint64 leafOf(const QString& path, const QString& name, int which)
{
    const QList<qint64> leaves = pagesOf(path, name, "leaf");
    return leaves.isEmpty() ? rootOf(path, name) : leaves.value(which < 0 ? leaves.size() + which : which);
}

// Where the text first lies in the pages of a table's tree.
qint64 textIn(const QString& path, const QString& table, const QByteArray& text)
{
    const QByteArray bytes = bytesOf(path);
    QList<qint64> pages = pagesOf(path, table, "leaf");
    if (pages.isEmpty()) {
        pages << rootOf(path, table);
    }
    for (const qint64 page : pages) {
        const qint64 at = bytes.indexOf(text, (page - 1) * Page);
        if (at >= 0 && at < page * Page) {
            return at;
        }
    }
    return -1;
}

std::pair<qint64, int> varintAt(const QByteArray& b, qint64 at)
{
    qint64 v = 0;
    for (int i = 0; i < 9; ++i) {
        const uchar c = uchar(b[at + i]);
        if (i == 8) {
            return { (v << 8) | c, 9 };
        }
        v = (v << 7) | (c & 0x7F);
        if (!(c & 0x80)) {
            return { v, i + 1 };
        }
    }
    return { v, 9 };
}

// Where each value of the record at b[record] lies, with its serial type, in the record's order.
std::vector<std::pair<qint64, qint64>> valuesOf(const QByteArray& b, qint64 record)
{
    static const int widths[] = { 0, 1, 2, 3, 4, 6, 8, 8, 0, 0 };
    std::vector<std::pair<qint64, qint64>> values;
    const auto [headerSize, headerBytes] = varintAt(b, record);
    qint64 body = record + headerSize;
    for (qint64 h = record + headerBytes; h < record + headerSize;) {
        const auto [type, n] = varintAt(b, h);
        h += n;
        values.emplace_back(body, type);
        body += type >= 12 ? (type - 12) / 2 : widths[type];
    }
    return values;
}

// Where an index entry's rowid lies in the leaves of the index, when it takes two bytes; -1 when no
// such entry names it.
qint64 indexEntryRowid(const QString& path, const QString& index, qint64 rowid)
{
    const QByteArray b = bytesOf(path);
    for (const qint64 page : pagesOf(path, index, "leaf")) {
        const qint64 start = (page - 1) * Page;
        for (int i = 0; i < u16At(b, start + 3); ++i) {
            const qint64 cell = start + u16At(b, start + 8 + 2 * i);
            const auto values = valuesOf(b, cell + varintAt(b, cell).second);
            if (!values.empty() && values.back().second == 2 && u16At(b, values.back().first) == rowid) {
                return values.back().first;
            }
        }
    }
    return -1;
}

// The rows of a table SQLite alone reads from the file as they were (was): those a scan gives, and
// those a look-up by rowid gives.
QMap<qint64, QString> rowsSqliteReadsAsTheyWere(const QString& path, const QString& table,
                                                const QMap<qint64, QString>& was)
{
    const StoredRows::RawFile file(path);
    QMap<qint64, QString> read;
    const auto take = [&](StoredRows::Statement& st) {
        while (st.step() == SQLITE_ROW) {
            StoredRows::Row row;
            for (int i = 1; i < sqlite3_column_count(st.handle()); ++i) {
                row.push_back(StoredRows::Stored::of(st.handle(), i));
            }
            const qint64 rowid = sqlite3_column_int64(st.handle(), 0);
            if (was.contains(rowid) && was.value(rowid) == StoredRows::shown(row)) {
                read.insert(rowid, was.value(rowid));
            }
        }
    };
    StoredRows::Statement scan(file, QStringLiteral("SELECT rowid, * FROM \"%1\"").arg(table));
    take(scan);
    for (auto it = was.begin(); it != was.end(); ++it) {
        StoredRows::Statement one(
            file, QStringLiteral("SELECT rowid, * FROM \"%1\" WHERE rowid = %2").arg(table).arg(it.key()));
        take(one);
    }
    return read;
}

// One cell of a table's leaf: where it lies in the file, its rowid, and where that rowid's varint lies.
struct LeafCell
{
    qint64 at = 0;
    qint64 rowid = 0;
    qint64 rowidAt = 0;
    int rowidSize = 0;
};

// The cells of a table's leaf, in the order of its pointers.
std::vector<LeafCell> leafCells(const QByteArray& b, qint64 page)
{
    std::vector<LeafCell> cells;
    const qint64 start = (page - 1) * Page + (page == 1 ? 100 : 0);
    for (int i = 0; i < u16At(b, start + 3); ++i) {
        const qint64 cell = (page - 1) * Page + u16At(b, start + 8 + 2 * i);
        const qint64 rowidAt = cell + varintAt(b, cell).second;
        const auto [rowid, size] = varintAt(b, rowidAt);
        cells.push_back({ cell, rowid, rowidAt, size });
    }
    return cells;
}

// A number as a varint of the given size, when it fits one.
QByteArray varintOf(qint64 v, int size)
{
    QByteArray b(size, '\0');
    for (int i = size - 1; i >= 0; --i) {
        b[i] = char((v & 0x7F) | (i == size - 1 ? 0 : 0x80));
        v >>= 7;
    }
    return b;
}

// How many bytes the cell of a table's leaf at b[at] takes, its payload all on its page.
int leafCellSize(const QByteArray& b, qint64 at)
{
    const auto [payload, payloadSize] = varintAt(b, at);
    return payloadSize + varintAt(b, at + payloadSize).second + int(payload);
}

// Runs the statements as another tool that knows nothing of the program's checks: its triggers do not
// run, so that a text longer than its field's size is written too.
void writeAsAnotherTool(const QString& path, const QString& sql)
{
    const StoredRows::RawFile file(path, SQLITE_OPEN_READWRITE);
    QCOMPARE(sqlite3_db_config(file.handle(), SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr), SQLITE_OK);
    file.mustRun(sql);
}

// A value of a row as SQLite alone reads it, as an SQL literal: 'text', 12, NULL.
QString storedValue(const QString& path, const QString& table, qint64 rowid, const QString& field)
{
    return Damage::sql(
        path, QStringLiteral("SELECT quote([%1]) FROM [%2] WHERE rowid = %3").arg(field, table).arg(rowid));
}

// Where the record of the table's row lies in the file: the first byte of its header of types, and of
// that the type of its first column. -1 when no leaf of the table holds the row.
qint64 recordOf(const QString& path, const QString& table, qint64 rowid)
{
    const QByteArray b = bytesOf(path);
    QList<qint64> leaves = pagesOf(path, table, "leaf");
    if (leaves.isEmpty()) {
        leaves << rootOf(path, table);
    }
    for (const qint64 page : leaves) {
        for (const LeafCell& cell : leafCells(b, page)) {
            if (cell.rowid == rowid) {
                return cell.rowidAt + cell.rowidSize;
            }
        }
    }
    return -1;
}

} // namespace

class TestRepairFaults : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void schemaNamesOutvoted_data();
    void schemaNamesOutvoted();
    void schemaTextIsNeverRun();
    void claimedEncoding_data();
    void claimedEncoding();
    void rowsOfAnotherTable_data();
    void rowsOfAnotherTable();
    void noRowIsMadeUp_data();
    void noRowIsMadeUp();
    void lossesToldTrue_data();
    void lossesToldTrue();
    void countersNeverGoDown();
    void compressChecksTheOriginal();
    void journalsBesideGo();
    void oneCellManyPointers();
    void uniqueKeyHeldTwice_data();
    void uniqueKeyHeldTwice();
    void rowRules_data();
    void rowRules();
    void fieldsToCorrectKept_data();
    void fieldsToCorrectKept();
    void rowidAliasValueIgnored_data();
    void rowidAliasValueIgnored();
    void compressHoldsToTheTemplate_data();
    void compressHoldsToTheTemplate();
    void compressTellsWhatRecoveryDid();
    void compressTakesEveryVersion_data();
    void compressTakesEveryVersion();
    void evidenceDecidesTable_data();
    void evidenceDecidesTable();
    void pageOfOtherKind_data();
    void pageOfOtherKind();
    void uniqueKeysHeld_data();
    void uniqueKeysHeld();
    void rowsSqliteReads_data();
    void rowsSqliteReads();
    void lossNeedsEvidence_data();
    void lossNeedsEvidence();
    void rowidClaimedTwice_data();
    void rowidClaimedTwice();
    void lossBoundsOfExtremeKeys_data();
    void lossBoundsOfExtremeKeys();
    void tablesSayTheVersion_data();
    void tablesSayTheVersion();
    void nullVersionIsToday_data();
    void nullVersionIsToday();
};

void TestRepairFaults::init()
{
    failOnQtWarnings();
}

void TestRepairFaults::schemaNamesOutvoted_data()
{
    QTest::addColumn<QString>("update");
    // One of a table's three names in the schema changed by a byte: the other two still name it.
    QTest::newRow("its name") << "UPDATE sqlite_master SET name = 'Selk' WHERE name = 'Sell'";
    QTest::newRow("its table's name") << "UPDATE sqlite_master SET tbl_name = 'Selk' WHERE name = 'Sell'";
    QTest::newRow("its SQL text's name")
        << "UPDATE sqlite_master SET sql = replace(sql, '\"Sell\"', '\"Selk\"') WHERE name = 'Sell'";
    // A column's name in the text flipped: the template's columns stand, and no literal fills them.
    QTest::newRow("a column's name in its text")
        << "UPDATE sqlite_master SET sql = replace(sql, '\"Description\"', '\"Descriptinn\"') WHERE name = "
           "'Change'";
    // Two of them: SQLite goes by the text, and so does the repair where nothing else names the table.
    QTest::newRow("its name and its table's name")
        << "UPDATE sqlite_master SET name = 'Portfolia', tbl_name = 'Portfolia' WHERE name = 'Portfolio'";
    QTest::newRow("a trigger's text")
        << "UPDATE sqlite_master SET sql = replace(sql, 'BEGIN', 'BEGIM') WHERE type = 'trigger'";
}

// A schema whose text or names a damaged page changed rebuilds no table of its own and loses no row.
void TestRepairFaults::schemaNamesOutvoted()
{
    QFETCH(QString, update);
    Maintenance m;
    const QString path = ledger(m);
    const auto before = rowsOfTables(path);
    const QStringList tables = tablesOf(path);
    const QStringList columns = columnsOf(path);
    editSchema(path, update);

    QString loss;
    QCOMPARE(int(RepairFile(path, nullptr, &loss)), 0);
    QCOMPARE(loss, QString());
    QCOMPARE(m.script.mismatches(), QString());
    QCOMPARE(tablesOf(path), tables);
    QCOMPARE(columnsOf(path), columns);
    QCOMPARE(rowsOfTables(path), before);
    QCOMPARE(rawRows(path, QStringLiteral("lq_fields")),
             rawRows(TestProgramFolder::builtProgramFolder() + QStringLiteral("/LQ_CLNT.MDB"),
                     QStringLiteral("lq_fields")));
}

// Statements added to a schema's text add nothing to the repaired file.
void TestRepairFaults::schemaTextIsNeverRun()
{
    Maintenance m;
    const QString path = ledger(m);
    const auto before = rowsOfTables(path);
    const QStringList tables = tablesOf(path);
    editSchema(
        path,
        QStringLiteral("UPDATE sqlite_master SET sql = sql || '; CREATE TABLE \"Extra\" (x); INSERT INTO "
                       "\"Portfolio\" (\"Port Name\") VALUES (''Planted'')' WHERE name = 'Sell'"));
    QCOMPARE(int(RepairFile(path)), 0);
    QCOMPARE(tablesOf(path), tables);
    QCOMPARE(rowsOfTables(path), before);
}

void TestRepairFaults::claimedEncoding_data()
{
    QTest::addColumn<int>("encoding");
    QTest::newRow("UTF-16le") << 2;
    QTest::newRow("UTF-16be") << 3;
    QTest::newRow("7") << 7;
    QTest::newRow("255") << 255;
}

// A header that claims another text encoding than the UTF-8 the program writes: every row is read
// as written, the file does not become empty, and a second repair loses nothing either.
void TestRepairFaults::claimedEncoding()
{
    QFETCH(int, encoding);
    Maintenance m;
    const QString path = ledger(m);
    const auto before = rowsOfTables(path);
    overwriteBytes(path, 56, u32(quint32(encoding)));
    const QByteArray damaged = bytesOf(path);

    QString loss;
    QCOMPARE(int(RepairFile(path, nullptr, &loss)), 0);
    QCOMPARE(loss, QString());
    QCOMPARE(rowsOfTables(path), before);
    QCOMPARE(bytesOf(m.taxpayerFile(QStringLiteral("ABLE0101 damaged 2006-07-31.bak"))), damaged);
    QCOMPARE(int(RepairFile(path, nullptr, &loss)), 0);
    QCOMPARE(rowsOfTables(path), before);
    QCOMPARE(bytesOf(m.taxpayerFile(QStringLiteral("ABLE0101 damaged 2006-07-31.bak"))), damaged);
}

void TestRepairFaults::rowsOfAnotherTable_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("table"); // that loses rows
    QTest::addColumn<QString>("other"); // whose rows must not land in it
    QTest::newRow("the purchases' root set to the splits'") << "root"
                                                            << "Buy"
                                                            << "Split";
    QTest::newRow("a purchases' interior page leads to a leaf of the splits") << "interior"
                                                                              << "Buy"
                                                                              << "Split";
    QTest::newRow("an adjustments' interior page leads to the leaf of the sales") << "interior"
                                                                                  << "Adjust"
                                                                                  << "Sell";
}

// Rows that a damaged pointer shows under another table stay their own table's: none lands in the
// table the pointer led from, the table they belong to keeps them, and what the other lost is told.
void TestRepairFaults::rowsOfAnotherTable()
{
    QFETCH(QString, damage);
    QFETCH(QString, table);
    QFETCH(QString, other);
    Maintenance m;
    const QString path = ledger(m);
    const auto before = rowsOfTables(path);
    if (damage == QLatin1String("root")) {
        editSchema(path,
                   QStringLiteral("UPDATE sqlite_master SET rootpage = %1 WHERE name = '%2'")
                       .arg(rootOf(path, other))
                       .arg(table));
    } else {
        const qint64 interior = pagesOf(path, table, "internal").value(0);
        const qint64 leaf = pagesOf(path, other, "leaf").value(0);
        QVERIFY(interior > 0 && leaf > 0);
        const QByteArray bytes = bytesOf(path);
        const qint64 at = (interior - 1) * Page;
        overwriteBytes(path, at + u16At(bytes, at + 12), u32(quint32(leaf))); // its first child
    }

    const DBEngine::RepairReport report = repair(path);
    requireTrueRepair(path, before, report);
    QCOMPARE(rawRows(path, other), before.value(other));
    const DBEngine::TableRepair* told = tableOf(report, table);
    QVERIFY(told->rowsLost > 0);
}

void TestRepairFaults::noRowIsMadeUp_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("a leaf's cell count raised by one") << "count raised";
    QTest::newRow("a cell pointer into the pointer array") << "pointer array";
    QTest::newRow("a cell pointer to the page's last byte") << "last byte";
    QTest::newRow("200 bytes of garbage over a purchases' page") << "garbage";
    QTest::newRow("the file cut short amid a page") << "cut short";
}

// Bytes that only look like a row, or a row with garbage in it, are never kept: every row of the
// repaired file is a row of the file before, and what was lost is told truly.
void TestRepairFaults::noRowIsMadeUp()
{
    QFETCH(QString, damage);
    Maintenance m;
    const QString path = ledger(m);
    const auto before = rowsOfTables(path);
    const qint64 leaf = pagesOf(path, QStringLiteral("Buy"), "leaf").value(2);
    const qint64 at = (leaf - 1) * Page;
    const QByteArray bytes = bytesOf(path);
    const int cells = u16At(bytes, at + 3);
    if (damage == QLatin1String("count raised")) {
        overwriteBytes(path, at + 3, u16(cells + 1));
    } else if (damage == QLatin1String("pointer array")) {
        overwriteBytes(path, at + 8 + 2 * 3, u16(8 + 2));
    } else if (damage == QLatin1String("last byte")) {
        overwriteBytes(path, at + 8 + 2 * 3, u16(int(Page) - 1));
    } else if (damage == QLatin1String("garbage")) {
        QByteArray garbage(200, '\0');
        quint32 x = 39;
        for (char& c : garbage) {
            x = x * 1103515245u + 12345u;
            c = char(x >> 16);
        }
        overwriteBytes(path, at + Page / 2, garbage);
    } else {
        truncateFile(path, QFileInfo(path).size() - 2 * Page - 1000);
    }

    const DBEngine::RepairReport report = repair(path);
    requireTrueRepair(path, before, report);
}

void TestRepairFaults::lossesToldTrue_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("table");
    QTest::addColumn<bool>("lost");
    // The hidden rows are still on their page: they come back.
    QTest::newRow("a change log leaf's count lowered by 3") << "count lowered"
                                                            << "Change" << false;
    // Tables with no index of their own lose rows only where the pages say so.
    QTest::newRow("a change log interior pointer out of the file") << "interior"
                                                                   << "Change" << true;
    QTest::newRow("a change log leaf of garbage") << "leaf garbage"
                                                  << "Change" << true;
    QTest::newRow("a block's leaf of garbage") << "leaf garbage"
                                               << "Blocks" << true;
    QTest::newRow("the securities' leaf count raised by one") << "count raised"
                                                              << "Security" << false;
}

// What a repair says a table lost is true of it, for tables with indexes and without.
void TestRepairFaults::lossesToldTrue()
{
    QFETCH(QString, damage);
    QFETCH(QString, table);
    QFETCH(bool, lost);
    Maintenance m;
    const QString path = ledger(m);
    const auto before = rowsOfTables(path);
    const QList<qint64> leaves = pagesOf(path, table, "leaf");
    const qint64 leaf = leaves.isEmpty() ? rootOf(path, table) : leaves.value(leaves.size() / 2);
    const qint64 at = (leaf - 1) * Page;
    const QByteArray bytes = bytesOf(path);
    if (damage == QLatin1String("count lowered")) {
        overwriteBytes(path, at + 3, u16(u16At(bytes, at + 3) - 3));
    } else if (damage == QLatin1String("count raised")) {
        overwriteBytes(path, at + 3, u16(u16At(bytes, at + 3) + 1));
    } else if (damage == QLatin1String("interior")) {
        const qint64 interior = (rootOf(path, table) - 1) * Page;
        overwriteBytes(path, interior + u16At(bytes, interior + 12), u32(0x7FFFFFF0));
    } else {
        overwriteBytes(path, at, QByteArray(int(Page), '\xA5'));
    }

    const DBEngine::RepairReport report = repair(path);
    requireTrueRepair(path, before, report);
    QCOMPARE(tableOf(report, table)->loss() != DBEngine::TableRepair::Loss::None, lost);
}

// A damaged row of SQLite's table of counters lowers no counter: each goes on from at least where
// the damaged file's rows show it was.
void TestRepairFaults::countersNeverGoDown()
{
    Maintenance m;
    const QString path = ledger(m);
    const QMap<qint64, QString> counters = rawRows(path, QStringLiteral("sqlite_sequence"));
    // The last purchases and sales deleted, so that their counters lie above the rows left.
    Damage::sql(path, QStringLiteral("DELETE FROM Buy WHERE rowid > 395; DELETE FROM Sell WHERE rowid > 95"));
    const qint64 leaf = rootOf(path, QStringLiteral("sqlite_sequence"));
    const qint64 at = (leaf - 1) * Page;
    overwriteBytes(path, at + 8 + 2, u16(0xFFF0)); // the pointer of its second row

    QCOMPARE(int(RepairFile(path)), 0);
    const QMap<qint64, QString> after = rawRows(path, QStringLiteral("sqlite_sequence"));
    QCOMPARE(after.size(), counters.size());
    const auto seqOf = [](const QMap<qint64, QString>& rows, const QString& table) {
        for (const QString& row : rows) {
            const QStringList parts = row.split(QLatin1Char('|'));
            if (parts.value(0).endsWith(QLatin1Char(':') + table)) {
                return parts.value(1).section(QLatin1Char(':'), 1).toLongLong();
            }
        }
        return -1LL;
    };
    for (const char* table : { "Blocks", "Buy", "Sell", "Split", "Adjust", "Security" }) {
        QVERIFY2(seqOf(after, table) >= seqOf(counters, table), qPrintable(table));
    }
}

// A file whose index knows of a row its table hides is not compressed: the compaction would drop the
// row without a word. The refusal names the file and points to Repair; the program goes on.
void TestRepairFaults::compressChecksTheOriginal()
{
    Maintenance m;
    const QString path = ledger(m);
    const qint64 leaf = rootOf(path, QStringLiteral("Client"));
    // The one taxpayer row hidden by its leaf's count; its index still holds it.
    Damage::sql(
        path, QStringLiteral("INSERT INTO Client ([Client Name], [Client Code]) VALUES ('Able, Tom', 'A1')"));
    const QByteArray bytes = bytesOf(path);
    const qint64 at = (leaf - 1) * Page;
    overwriteBytes(path, at + 3, u16(u16At(bytes, at + 3) - 1));
    QVERIFY(Damage::sql(
                path, QStringLiteral("SELECT group_concat(integrity_check, ' ') FROM pragma_integrity_check"))
                .contains(QLatin1String("wrong # of entries in index Client.PrimaryKey")));
    const QByteArray damaged = bytesOf(path);

    QString refusal;
    QCOMPARE(int(CompressFile(path, nullptr, &refusal)), int(Err::UnrecognizedFormat));
    QCOMPARE(m.script.endProcessCalls(), 0);
    QVERIFY2(refusal.contains(path) && refusal.contains(QLatin1String("Repair Files")), qPrintable(refusal));
    QCOMPARE(bytesOf(path), damaged);
    // Repair brings the hidden row back; then the file compresses.
    QCOMPARE(int(RepairFile(path)), 0);
    QCOMPARE(rawRows(path, QStringLiteral("Client")).size(), 1);
    QCOMPARE(int(CompressFile(path)), 0);
    QCOMPARE(rawRows(path, QStringLiteral("Client")).size(), 1);
}

// A write-ahead log another program left beside a file is read with it, and none of its journal
// files stays beside the repaired or compressed file to be applied to it.
void TestRepairFaults::journalsBesideGo()
{
    for (const bool compress : { false, true }) {
        Maintenance m;
        const QString path = ledger(m);
        const QString copy = m.taxpayerFile(QStringLiteral("COPY.mdb"));
        {
            // Another program's connection in the log's mode, its last change still only in the log.
            sqlite3* other = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &other), SQLITE_OK);
            QCOMPARE(sqlite3_exec(other,
                                  "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0; INSERT INTO "
                                  "Portfolio ([Port Name]) VALUES ('From the log')",
                                  nullptr, nullptr, nullptr),
                     SQLITE_OK);
            QVERIFY(QFile::copy(path, copy));
            QVERIFY(QFile::copy(path + QStringLiteral("-wal"), copy + QStringLiteral("-wal")));
            sqlite3_close(other);
        }
        QVERIFY(QFileInfo::exists(copy + QStringLiteral("-wal")));
        // Garbage beside it too, where SQLite keeps the log's index.
        overwriteBytes(copy + QStringLiteral("-shm"), 0, QByteArray(32768, '\x5A'));

        QString note;
        const int result = compress ? CompressFile(copy, nullptr, &note) : RepairFile(copy, nullptr, &note);
        QCOMPARE(result, 0);
        QCOMPARE(m.script.endProcessCalls(), 0);
        for (const char* suffix : { "-wal", "-shm", "-journal" }) {
            QVERIFY2(!QFileInfo::exists(copy + QLatin1String(suffix)), suffix);
        }
        QCOMPARE(Damage::sql(copy, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        QCOMPARE(
            Damage::sql(copy,
                        QStringLiteral("SELECT count(*) FROM Portfolio WHERE [Port Name] = 'From the log'")),
            QStringLiteral("1"));
    }
}

// A leaf whose every pointer leads to one cell that claims a payload over a long overflow chain:
// the chain is read once, and the one cell is no row.
void TestRepairFaults::oneCellManyPointers()
{
    Maintenance m;
    const QString path = ledger(m);
    const auto before = rowsOfTables(path);
    QByteArray bytes = bytesOf(path);
    const qint64 leaf = pagesOf(path, QStringLiteral("Change"), "leaf").value(1);
    const qint64 at = (leaf - 1) * Page;
    const int pages = int(bytes.size() / Page);
    const int chain = pages / 2;
    const int local = int((Page - 12) * 32 / 255 - 23);
    const qint64 payload = local + qint64(chain) * (Page - 4);
    QByteArray head;
    for (int shift = 28; shift >= 0; shift -= 7) {
        head += char(((payload >> shift) & 0x7F) | (shift ? 0x80 : 0));
    }
    head += char(1);
    const int cell = int(Page) - (int(head.size()) + local + 4);
    bytes.replace(at + cell, head.size(), head);
    bytes.replace(at + cell + head.size() + local, 4, u32(quint32(pages - chain + 1)));
    for (int p = pages - chain + 1; p < pages; ++p) {
        bytes.replace(qint64(p - 1) * Page, 4, u32(quint32(p + 1)));
    }
    const int pointers = (cell - 8) / 2;
    bytes.replace(at + 3, 2, u16(pointers));
    bytes.replace(at + 5, 2, u16(cell));
    for (int i = 0; i < pointers; ++i) {
        bytes.replace(at + 8 + 2 * i, 2, u16(cell));
    }
    overwriteBytes(path, 0, bytes);

    const DBEngine::RepairReport report = repair(path);
    requireTrueRepair(path, before, report);
}

void TestRepairFaults::uniqueKeyHeldTwice_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("fill"); // run on the file first
    QTest::addColumn<QString>("table"); // on whose page one key becomes another's
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<QStringList>("told");

    QTest::newRow("a sell method's symbol read as another's")
        << "taxpayer" << QString() << "Sell Method" << QByteArray("VFINX") << QByteArray("FMAGX")
        << QStringList {
               "could not read 1 of the 2 rows of the table Sell Method;",
               " The sell method of VFINX was lost; Change Sell Method on the Security menu sets it "
               "again. Missing: Sell Method row 2 ("
           };
    QTest::newRow("a portfolio's name read as another's")
        << "taxpayer"
        << "INSERT INTO Portfolio ([Port Name]) VALUES ('Maim')"
        << "Portfolio" << QByteArray("Maim") << QByteArray("Main")
        << QStringList {
               "could not read 1 of the 2 rows of the table Portfolio;",
               "Missing: Portfolio row 2 (Maim): its Port Name Main is that of row 1 too, which was "
               "kept."
           };
    QTest::newRow("a security symbol of the central file read as another's")
        << "central" << QString() << "Securities" << QByteArray("SDFund D") << QByteArray("SCFund D")
        << QStringList { "could not read 1 of the 20 rows of the table Securities;",
                         "Missing: Securities row 4 (SD): its Sec Symbol SC is that of row 3 too, which was "
                         "kept." };
}

// Two rows with one unique key, as one changed byte of a key leaves them: the repair keeps the one the
// intact index gives the key, tells the other by the key the index gives it, and never ends the program.
void TestRepairFaults::uniqueKeyHeldTwice()
{
    QFETCH(QString, kind);
    QFETCH(QString, fill);
    QFETCH(QString, table);
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(QStringList, told);
    Maintenance m;
    const QString path = fileOfKind(m, kind);
    if (!fill.isEmpty()) {
        Damage::sql(path, fill);
    }
    const QMap<qint64, QString> rows = rawRows(path, table);
    // The last sound backup, which a file with a key held twice passes SQLite's quick check but is not.
    const QString backup = BackupName(path);
    const QByteArray sound = bytesOf(path);
    StoredRows::writeFile(backup, sound);
    replaceOnPage(path, rootOf(path, table), from, to);
    const QByteArray damaged = bytesOf(path);

    QString loss;
    QCOMPARE(int(RepairFile(path, nullptr, &loss)), 0);
    QVERIFY2(!loss.contains(QStringLiteral("was made again")), qPrintable(loss));
    QCOMPARE(bytesOf(backup), sound);
    QCOMPARE(m.script.mismatches(), QString());
    QCOMPARE(m.script.endProcessCalls(), 0);
    for (const QString& part : told) {
        QVERIFY2(loss.contains(part), qPrintable(loss));
    }
    QVERIFY2(loss.endsWith(QStringLiteral(" is kept as %1.")
                               .arg(m.taxpayerFile(QFileInfo(path).completeBaseName()
                                                   + QStringLiteral(" damaged 2006-07-31.bak")))),
             qPrintable(loss));
    QCOMPARE(bytesOf(m.taxpayerFile(QFileInfo(path).completeBaseName()
                                    + QStringLiteral(" damaged 2006-07-31.bak"))),
             damaged);
    const QMap<qint64, QString> after = rawRows(path, table);
    QCOMPARE(after.size(), rows.size() - 1);
    for (auto row = after.begin(); row != after.end(); ++row) {
        QCOMPARE(row.value(), rows.value(row.key()));
    }
    QCOMPARE(Damage::sql(path, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
}

void TestRepairFaults::rowRules_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("write"); // another program's row
    QTest::addColumn<QString>("told"); // of the row the repair leaves out

    QTest::newRow("Security: a symbol with a tab")
        << "taxpayer"
        << "UPDATE Security SET [Sec Symbol] = 'VF' || char(9) WHERE [Sec ID] = 2"
        << "Missing: Security row 2 (Main): its Sec Symbol names nothing.";
    QTest::newRow("Portfolio: a name with a control character")
        << "taxpayer"
        << "INSERT INTO Portfolio ([Port Name]) VALUES ('Side' || char(7))"
        << "Missing: Portfolio row 2: its Port Name names nothing.";
    QTest::newRow("Client: a code with an escape")
        << "taxpayer"
        << "INSERT INTO Client ([Client Name], [Client Code]) VALUES ('Able, Tom', 'A' || char(27))"
        << "Missing: Client row 1: its Client Code names nothing.";
    QTest::newRow("Buy: a block number that is a text")
        << "taxpayer"
        << "UPDATE Buy SET [Block No] = 'fourteen' WHERE rowid = 14"
        << "Missing: Buy row 14: its Block No 'fourteen' cannot be read.";
    QTest::newRow("Clients: a code with a carriage return")
        << "central"
        << "UPDATE Clients SET [Client Code] = 'C' || char(13) WHERE rowid = 2"
        << "Missing: Clients row 2 (Client 2): its Client Code names nothing.";
    QTest::newRow("Securities: a symbol with a line feed")
        << "central"
        << "UPDATE Securities SET [Sec Symbol] = 'S' || char(10) WHERE rowid = 5"
        << "Missing: Securities row 5: its Sec Symbol names nothing.";
}

// The rows another program wrote whose identity, by which the program finds them, does not read, in
// each kind of file: the repair leaves each out and says why; compress refuses the file and points to
// Repair.
void TestRepairFaults::rowRules()
{
    QFETCH(QString, kind);
    QFETCH(QString, write);
    QFETCH(QString, told);
    Maintenance m;
    const QString path = fileOfKind(m, kind);
    QCOMPARE(executeAsOtherProgram(path, write), QString());
    const QByteArray written = bytesOf(path);

    QString refusal;
    QCOMPARE(int(CompressFile(path, nullptr, &refusal)), int(Err::UnrecognizedFormat));
    QVERIFY2(refusal.contains(QLatin1String("is damaged")) && refusal.contains(QLatin1String("Repair Files")),
             qPrintable(refusal));
    QCOMPARE(bytesOf(path), written);

    QString loss;
    QCOMPARE(int(RepairFile(path, nullptr, &loss)), 0);
    QVERIFY2(loss.contains(told), qPrintable(loss));
    QCOMPARE(int(CompressFile(path)), 0);
    QCOMPARE(m.script.endProcessCalls(), 0);
}

void TestRepairFaults::fieldsToCorrectKept_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("table");
    QTest::addColumn<qint64>("rowid");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value"); // another tool writes, as SQL
    QTest::addColumn<QString>("kept"); // the repaired file holds, as SQLite quotes it
    QTest::addColumn<QString>("told"); // of the row, among those kept with a field to correct

    const QString modify = QStringLiteral(
        " (Modify Transaction on the Security menu corrects it, or Delete Transaction takes it out)");
    const QString remove = QStringLiteral(" (Delete Transaction on the Security menu takes it out)");
    const QString notes = QString(60, QChar(0xE9)); // é, two bytes each
    const QString cutNotes = QStringLiteral("'%1'").arg(QString(50, QChar(0xE9)));
    const QString description = QString(254, QLatin1Char('a')) + QString(10, QChar(0xFC));
    const QString cutDescription = QStringLiteral("'%1'").arg(QString(254, QLatin1Char('a')) + QChar(0xFC));
    const QString cutNotesTold
        = QStringLiteral("its Notes is longer than 50 characters, now cut to 50 characters");
    struct Case
    {
        const char* name;
        const char* table;
        qint64 rowid;
        const char* field;
        QString value;
        QString kept;
        QString told;
    };
    const QString buy = QStringLiteral("Buy row 14 (block 01/16/2001-1 of FMAGX in Main): ");
    const QString sell = QStringLiteral("Sell row 14 (block 02/27/2001-1 of FMAGX in Main): ");
    const QString split = QStringLiteral("Split row 14 (block 01/16/2001-1 of FMAGX in Main): ");
    const QString adjust = QStringLiteral("Adjust row 14 (block 01/16/2001-1 of FMAGX in Main): ");
    const std::vector<Case> taxpayer = {
        { "an empty Fee", "Buy", 14, "Fee", "NULL", "NULL", buy + "its Fee is empty" + modify },
        { "a text in Cost", "Buy", 14, "Cost", "'abc'", "'abc'",
          buy + "its Cost 'abc' cannot be read" + modify },
        { "a date in no form", "Buy", 14, "Date", "'someday'", "'someday'",
          "Buy row 14 (block 01/16/2001-1 of FMAGX in Main): its Date 'someday' is a date in no known form"
              + modify },
        { "a note over its bound", "Buy", 14, "Notes", "'" + notes + "'", cutNotes,
          buy + cutNotesTold + modify },
        { "a type of no kind", "Buy", 14, "Type", "33", "33",
          buy + "its Type 33 is no purchase's or reinvestment's" + remove },
        { "an empty Fee", "Sell", 14, "Fee", "NULL", "NULL", sell + "its Fee is empty" + modify },
        { "a text in Sale Price", "Sell", 14, "Sale Price", "'abc'", "'abc'",
          sell + "its Sale Price 'abc' cannot be read" + modify },
        { "a date in no form", "Sell", 14, "Date", "'someday'", "'someday'",
          sell + "its Date 'someday' is a date in no known form" + modify },
        { "a note over its bound", "Sell", 14, "Notes", "'" + notes + "'", cutNotes,
          sell + cutNotesTold + modify },
        { "empty Shares", "Split", 14, "Shares", "NULL", "NULL", split + "its Shares is empty" + remove },
        { "a text in Pre Ratio", "Split", 14, "Pre Ratio", "'abc'", "'abc'",
          split + "its Pre Ratio 'abc' cannot be read" + remove },
        { "a date in no form", "Split", 14, "Date", "'someday'", "'someday'",
          split + "its Date 'someday' is a date in no known form" + remove },
        { "a note over its bound", "Split", 14, "Notes", "'" + notes + "'", cutNotes,
          split + cutNotesTold + modify },
        { "a type of no kind", "Split", 14, "Type", "33", "33",
          split + "its Type 33 is no split's or dividend's" + remove },
        { "an empty Cost", "Adjust", 14, "Cost", "NULL", "NULL", adjust + "its Cost is empty" + modify },
        { "a text in Shares", "Adjust", 14, "Shares", "'abc'", "'abc'",
          adjust + "its Shares 'abc' cannot be read" + modify },
        { "a date in no form", "Adjust", 14, "Date", "'someday'", "'someday'",
          adjust + "its Date 'someday' is a date in no known form" + modify },
        { "a note over its bound", "Adjust", 14, "Notes", "'" + notes + "'", cutNotes,
          adjust + cutNotesTold + modify },
        { "a text in Sec ID", "Change", 14, "Sec ID", "'abc'", "'abc'",
          "Change row 14: its Sec ID 'abc' cannot be read." },
        { "a date in no form", "Change", 14, "Date", "'someday'", "'someday'",
          "Change row 14: its Date 'someday' is a date in no known form." },
        { "a Description over its bound", "Change", 14, "Description", "'" + description + "'",
          cutDescription,
          "Change row 14: its Description is longer than 255 characters, now cut to 255 characters." },
        // The last row of a table with neither index nor counter: nothing but its cell tells of it.
        { "the last row's Description over its bound", "Change", 300, "Description", "'" + description + "'",
          cutDescription,
          "Change row 300: its Description is longer than 255 characters, now cut to 255 characters." },
        { "a method no method has", "Sell Method", 2, "Sell Method", "9", "9",
          "Sell Method row 2 (VFINX): its Sell Method 9 is no method's (Change Sell Method on the Security "
          "menu "
          "sets it again)" },
        { "no method", "Sell Method", 2, "Sell Method", "NULL", "NULL",
          "Sell Method row 2 (VFINX): its Sell Method is empty (Change Sell Method on the Security menu sets "
          "it "
          "again)" },
    };
    for (const Case& c : taxpayer) {
        QTest::addRow("%s: %s", c.table, c.name)
            << "taxpayer" << QString::fromLatin1(c.table) << c.rowid << QString::fromLatin1(c.field)
            << c.value << c.kept << c.told;
    }
    QTest::newRow("Usage: a count below 0") << "central"
                                            << "Usage" << qint64(1) << "Usage Count"
                                            << "-3"
                                            << "-3"
                                            << "Usage row 1: its Usage Count -3 is below 0.";
}

// A row another tool wrote with one field a reader refuses, whose identity reads: the repair keeps it,
// as it was or with a text over its bound cut to it (never half a character), names it with what is
// wrong and the command that corrects it, and loses nothing; compress copies a row the repair keeps as
// it is, refuses one it would amend, and takes the repaired file.
void TestRepairFaults::fieldsToCorrectKept()
{
    QFETCH(QString, kind);
    QFETCH(QString, table);
    QFETCH(qint64, rowid);
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, kept);
    QFETCH(QString, told);
    Maintenance m;
    const QString path = fileOfKind(m, kind);
    const QStringList tables = kind == QLatin1String("taxpayer") ? ledgerTables() : centralTables();
    writeAsAnotherTool(
        path,
        QStringLiteral("UPDATE [%1] SET [%2] = %3 WHERE rowid = %4").arg(table, field, value).arg(rowid));
    const QString written = storedValue(path, table, rowid, field);
    QVERIFY(written != QLatin1String(""));
    auto before = rowsOfTables(path, tables);
    const bool amended = written != kept;
    const QString copy = m.taxpayerFile(QStringLiteral("COPY.mdb"));
    QVERIFY(QFile::copy(path, copy));
    QString refusal;
    QCOMPARE(int(CompressFile(copy, nullptr, &refusal)), amended ? int(Err::UnrecognizedFormat) : 0);

    QString loss;
    QString note;
    QCOMPARE(int(RepairFile(path, nullptr, &loss, &note)), 0);
    QCOMPARE(loss, QString());
    QVERIFY2(note.contains(QStringLiteral(" Kept with a field to correct: ") + told), qPrintable(note));
    QCOMPARE(storedValue(path, table, rowid, field), kept);
    auto after = rowsOfTables(path, tables);
    if (amended) {
        before[table].remove(rowid);
        after[table].remove(rowid);
    }
    QCOMPARE(after, before);
    QCOMPARE(int(CompressFile(path, nullptr, &refusal)), 0);
    QCOMPARE(m.script.endProcessCalls(), 0);
}

void TestRepairFaults::rowidAliasValueIgnored_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<qint64>("rowid");
    QTest::newRow("a purchase") << "Buy" << qint64(114);
    QTest::newRow("a security, whose blocks stand on it") << "Security" << qint64(2);
}

// One flipped bit makes the stored value of a row's counter (the rowid's alias, stored as Null) the
// integer 0. SQLite reads the row by its rowid as it was: compress takes the file, and the repair keeps
// every row, the security's blocks with their security.
void TestRepairFaults::rowidAliasValueIgnored()
{
    QFETCH(QString, table);
    QFETCH(qint64, rowid);
    Maintenance m;
    const QString path = ledger(m);
    const auto before = rowsOfTables(path);
    const qint64 record = recordOf(path, table, rowid);
    QVERIFY(record > 0);
    QCOMPARE(int(uchar(bytesOf(path)[record + 1])), 0); // the first column's type: Null
    overwriteBytes(path, record + 1, QByteArray(1, char(8))); // the integer 0
    QCOMPARE(rowsOfTables(path), before);
    QCOMPARE(Damage::sql(path, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    const QString copy = m.taxpayerFile(QStringLiteral("COPY.mdb"));
    QVERIFY(QFile::copy(path, copy));
    QString refusal;
    QCOMPARE(int(CompressFile(copy, nullptr, &refusal)), 0);
    QCOMPARE(refusal, QString());

    QString loss;
    QCOMPARE(int(RepairFile(path, nullptr, &loss)), 0);
    QCOMPARE(loss, QString());
    QCOMPARE(rowsOfTables(path), before);
    QCOMPARE(Damage::sql(path,
                         QStringLiteral("SELECT count(*) FROM Blocks JOIN Security USING ([Sec ID]) "
                                        "WHERE [Sec ID] = 2")),
             QStringLiteral("200"));
}

void TestRepairFaults::compressHoldsToTheTemplate_data()
{
    QTest::addColumn<QString>("damage"); // a page written over another, or another program's change
    QTest::addColumn<QString>("why"); // what the compress found
    QTest::newRow("a central file's taxpayers page over the taxpayer's own row")
        << "clients"
        << "row 1 of the table Client: it holds 4 values, not the table's 5";
    QTest::newRow("a central file's securities page over the counters")
        << "sequence"
        << "row 1 of the counters' table is no counter of its tables";
    // A purchase's block is how the program finds it.
    QTest::newRow("a text in a purchase's block number")
        << "UPDATE Buy SET [Block No] = 'three' WHERE rowid = 3"
        << "row 3 of the table Buy: its Block No 'three' cannot be read";
    // SQLite's check reads a trigger's text only as far as it parses.
    QTest::newRow("a trigger's text changed")
        << "UPDATE sqlite_master SET sql = replace(sql, '> 50', '> 500') WHERE name = 'Client.lq_insert'"
        << "its trigger client.lq_insert is not the program's";
    QTest::newRow("an index the program's files do not have")
        << "CREATE INDEX \"Buy.Extra\" ON Buy (Notes)"
        << "the program's files have no index buy.extra";
    // The repair would cut it to its bound.
    QTest::newRow("a purchase's note longer than its bound")
        << "UPDATE Buy SET Notes = Notes || Notes || Notes WHERE rowid = 3"
        << "row 3 of the table Buy: its Notes is longer than 50 characters";
}

// Pages whose rows fit the cells of the page they were written over pass SQLite's check: compress
// holds each table to the program's template too, and refuses a file that does not hold to it,
// changing nothing and pointing to Repair.
void TestRepairFaults::compressHoldsToTheTemplate()
{
    QFETCH(QString, damage);
    QFETCH(QString, why);
    Maintenance m;
    const QString path = ledger(m);
    Damage::sql(
        path, QStringLiteral("INSERT INTO Client ([Client Name], [Client Code]) VALUES ('Able, Tom', 'A1')"));
    const QString central = fileOfKind(m, QStringLiteral("central"));
    if (damage.contains(QLatin1String("sqlite_master"))) {
        editSchema(path, damage);
    } else if (damage.startsWith(QLatin1String("UPDATE")) || damage.startsWith(QLatin1String("CREATE"))) {
        writeAsAnotherTool(path, damage);
    } else {
        const bool clients = damage == QLatin1String("clients");
        const qint64 from
            = rootOf(central, clients ? QStringLiteral("Clients") : QStringLiteral("Securities"));
        const qint64 over
            = rootOf(path, clients ? QStringLiteral("Client") : QStringLiteral("sqlite_sequence"));
        overwriteBytes(path, (over - 1) * Page, bytesOf(central).mid((from - 1) * Page, Page));
    }
    const QByteArray damaged = bytesOf(path);
    QString refusal;
    QCOMPARE(int(CompressFile(path, nullptr, &refusal)), int(Err::UnrecognizedFormat));
    QCOMPARE(m.script.mismatches(), QString());
    QCOMPARE(m.script.endProcessCalls(), 0);
    QVERIFY2(refusal.contains(QLatin1String("is damaged, and compressing it would keep the damage.")),
             qPrintable(refusal));
    QCOMPARE(bytesOf(path), damaged);
    QVERIFY(!QFileInfo::exists(m.taxpayerFile(QStringLiteral("ABLE0101.bak"))));
    std::optional<LqError> found;
    {
        DBEngine::FileHold hold(path);
        const DataFileRepair rules(path);
        found = hold.Compact(rules.rules());
    }
    QVERIFY(found);
    QVERIFY2(found->text().contains(why), qPrintable(found->text()));
}

// A change a stopped program left unfinished is rolled back when compress takes the file, as every
// opening does; a compress refused then says so rather than that the file was left as it was.
void TestRepairFaults::compressTellsWhatRecoveryDid()
{
    Maintenance m;
    const QString path = m.holdingsTaxpayer();
    Damage::apply(path, QStringLiteral("sale"));
    // The file as the rollback leaves it: as it was before the change began.
    const QByteArray rolledBack = bytesOf(path);
    leaveUnfinishedChange(path);
    QVERIFY(bytesOf(path) != rolledBack);

    QString refusal;
    QCOMPARE(int(CompressFile(path, nullptr, &refusal)), int(Err::UnrecognizedFormat));
    QVERIFY2(refusal.contains(
                 QLatin1String("A change that a program left unfinished in it was rolled back first, "
                               "as every opening of the file does; otherwise it was left as it was.")),
             qPrintable(refusal));
    QVERIFY(!QFileInfo::exists(path + QStringLiteral("-journal")));
    QCOMPARE(bytesOf(path), rolledBack);
}

void TestRepairFaults::compressTakesEveryVersion_data()
{
    QTest::addColumn<bool>("central");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<bool>("upgraded");
    for (const bool central : { false, true }) {
        for (const char* tag : { "LQ95.10", "LQ96.13", "LQ2000.20" }) {
            for (const bool upgraded : { false, true }) {
                QTest::addRow("%s file of %s%s", central ? "a central" : "a taxpayer", tag,
                              upgraded ? ", brought up to date" : "")
                    << central << QString::fromLatin1(tag) << upgraded;
            }
        }
    }
}

// A file of an older version, and one the version chain brought up to date, holds to the program's
// template of its version: compress takes it.
void TestRepairFaults::compressTakesEveryVersion()
{
    QFETCH(bool, central);
    QFETCH(QString, tag);
    QFETCH(bool, upgraded);
    Maintenance m;
    const QString path = m.taxpayerFile(QStringLiteral("OLD.mdb"));
    if (central) {
        OldFiles::makeCentral(path, tag);
    } else {
        OldFiles::makeTaxpayer(path, tag);
    }
    if (upgraded) {
        Database& db = central ? gdbCentral : gdbClient;
        if (central) {
            CloseCDB();
        }
        db = gwsMain->OpenDatabase(path);
        QVERIFY(central ? UpdateCentralDB(false) : UpdateCurrClientDB(false));
        db.Close();
    }
    QString refusal;
    QCOMPARE(int(CompressFile(path, nullptr, &refusal)), 0);
    QCOMPARE(refusal, QString());
    QCOMPARE(m.script.mismatches(), QString());
}

void TestRepairFaults::evidenceDecidesTable_data()
{
    QTest::addColumn<bool>("central");
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("table"); // each of whose lost rows it names, it names by its key
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("allNamed"); // and it names each one
    QTest::newRow("the counters' and the sell methods' roots swapped") << false << "swap counters"
                                                                       << "Sell Method"
                                                                       << "Sec Symbol" << true;
    QTest::newRow("the sell methods' root moved onto the counters' leaf") << false << "onto counters"
                                                                          << "Sell Method"
                                                                          << "Sec Symbol" << true;
    QTest::newRow("the purchases' and the splits' roots swapped") << false << "swap purchases"
                                                                  << "Split"
                                                                  << "Date" << true;
    // Nothing names the rows of the zeroed leaf any more: the adjustments' index must not.
    QTest::newRow("the purchases' index moved to the adjustments', their last leaf zeroed")
        << false << "purchases' index"
        << "Buy"
        << "Date" << false;
    QTest::newRow("the taxpayers' key index moved to the securities'") << true << "taxpayers' index"
                                                                       << "Clients"
                                                                       << "Client Code" << true;
}

// Rows that a damaged schema shows under another table are no rows of it, and what it lost is told
// from its own evidence: each row it lost, named by the key its intact index gives.
void TestRepairFaults::evidenceDecidesTable()
{
    QFETCH(bool, central);
    QFETCH(QString, damage);
    QFETCH(QString, table);
    QFETCH(QString, key);
    QFETCH(bool, allNamed);
    Maintenance m;
    const QString path = central ? centralLedger(m) : ledger(m);
    const QStringList tables = central ? centralTables() : ledgerTables();
    const auto before = rowsOfTables(path, tables);
    const QString original = m.taxpayerFile(QStringLiteral("ORIGINAL.MDB"));
    QVERIFY(QFile::copy(path, original));
    const auto root = [&](const QString& name) {
        return rootOf(path, name);
    };
    const auto setRoot = [&](const QString& name, qint64 page) {
        editSchema(
            path,
            QStringLiteral("UPDATE sqlite_master SET rootpage = %1 WHERE name = '%2'").arg(page).arg(name));
    };
    if (damage == QLatin1String("swap counters") || damage == QLatin1String("swap purchases")) {
        const QString a = damage == QLatin1String("swap counters") ? QStringLiteral("sqlite_sequence")
                                                                   : QStringLiteral("Buy");
        const QString b = damage == QLatin1String("swap counters") ? QStringLiteral("Sell Method")
                                                                   : QStringLiteral("Split");
        const qint64 ra = root(a);
        const qint64 rb = root(b);
        setRoot(a, rb);
        setRoot(b, ra);
    } else if (damage == QLatin1String("onto counters")) {
        setRoot(QStringLiteral("Sell Method"), root(QStringLiteral("sqlite_sequence")));
    } else if (damage == QLatin1String("purchases' index")) {
        const qint64 last = leafOf(path, QStringLiteral("Buy"), -1);
        setRoot(QStringLiteral("Buy.Block No"), root(QStringLiteral("Adjust.Block No")));
        overwriteBytes(path, (last - 1) * Page, QByteArray(int(Page), '\0'));
    } else {
        setRoot(QStringLiteral("Clients.PrimaryKey"), root(QStringLiteral("Securities.PrimaryKey")));
    }

    const DBEngine::RepairReport report = repair(path);
    requireTrueRepair(path, before, report);
    if (QTest::currentTestFailed()) {
        return;
    }
    requireLostRowsNamed(original, path, table, key, report, allNamed);
}

void TestRepairFaults::pageOfOtherKind_data()
{
    QTest::addColumn<bool>("intoCentral");
    QTest::addColumn<QString>(
        "target"); // the table of the file whose first leaf (an index's root) is overwritten
    QTest::addColumn<QString>(
        "source"); // the table of the other file whose first leaf (an index's root) lands there
    QTest::newRow("a central file's securities over the portfolios") << false << "Portfolio"
                                                                     << "Securities";
    QTest::newRow("a central file's taxpayers over the change log") << false << "Change"
                                                                    << "Clients";
    QTest::newRow("a taxpayer's portfolios over the securities") << true << "Securities"
                                                                 << "Portfolio";
    QTest::newRow("a central file's securities key index over the sell methods'")
        << false << "Sell Method.PrimaryKey"
        << "Securities.PrimaryKey";
}

// A page of the other kind of file copied over a leaf: its rows stand in for none of the table's, and
// the table's loss is told from its own evidence.
void TestRepairFaults::pageOfOtherKind()
{
    QFETCH(bool, intoCentral);
    QFETCH(QString, target);
    QFETCH(QString, source);
    Maintenance m;
    const QString taxpayer = ledger(m);
    const QString central = centralLedger(m);
    const QString path = intoCentral ? central : taxpayer;
    const QString other = intoCentral ? taxpayer : central;
    const auto before = rowsOfTables(path, intoCentral ? centralTables() : ledgerTables());
    // An index's root: the securities' key index has pages under it.
    const qint64 from = source.contains(QLatin1Char('.')) ? rootOf(other, source) : leafOf(other, source, 0);
    const qint64 to = target.contains(QLatin1Char('.')) ? rootOf(path, target) : leafOf(path, target, 0);
    overwriteBytes(path, (to - 1) * Page, bytesOf(other).mid((from - 1) * Page, Page));

    const DBEngine::RepairReport report = repair(path);
    requireTrueRepair(path, before, report);
}

void TestRepairFaults::uniqueKeysHeld_data()
{
    QTest::addColumn<bool>("central");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("from"); // a key, read as another row's
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("indexLost");
    QTest::addColumn<QString>("toldKey"); // of the row told as lost
    QTest::newRow("a sell method's symbol read as another's") << false << "Sell Method"
                                                              << "VFINX"
                                                              << "FMAGX" << false << "VFINX";
    QTest::newRow("a sell method's symbol read as another's, the index lost") << false << "Sell Method"
                                                                              << "VFINX"
                                                                              << "FMAGX" << true << "FMAGX";
    QTest::newRow("a security's symbol read as another's") << true << "Securities"
                                                           << "S0100"
                                                           << "S0099" << false << "S0100";
    QTest::newRow("a security's symbol read as another's, the index lost") << true << "Securities"
                                                                           << "S0100"
                                                                           << "S0099" << true << "S0099";
}

// Two rows that a damaged byte gives one unique key: the repair keeps the row the intact index gives
// that key, or the first when no index can tell, and tells the other as lost, by the key the index
// gives it or else by its own values.
void TestRepairFaults::uniqueKeysHeld()
{
    QFETCH(bool, central);
    QFETCH(QString, table);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(bool, indexLost);
    QFETCH(QString, toldKey);
    Maintenance m;
    const QString path = central ? centralLedger(m) : ledger(m);
    const auto before = rowsOfTables(path, central ? centralTables() : ledgerTables());
    const QString index = table + QStringLiteral(".PrimaryKey");
    const QList<qint64> indexPages = pagesOf(path, index, "leaf") + pagesOf(path, index, "internal");
    const qint64 at = textIn(path, table, from.toLatin1());
    QVERIFY(at > 0);
    overwriteBytes(path, at, to.toLatin1());
    if (indexLost) {
        for (const qint64 page : indexPages.isEmpty() ? QList<qint64> { rootOf(path, index) } : indexPages) {
            overwriteBytes(path, (page - 1) * Page, QByteArray(int(Page), '\0'));
        }
    }

    const DBEngine::RepairReport report = repair(path);
    requireTrueRepair(path, before, report);
    const DBEngine::TableRepair* told = tableOf(report, table);
    QCOMPARE(told->lostRows.size(), 1);
    QCOMPARE(toldField(told->lostRows.first(), QStringLiteral("Sec Symbol")), toldKey);
}

void TestRepairFaults::rowsSqliteReads_data()
{
    QTest::addColumn<bool>("central");
    QTest::addColumn<QString>("damage");
    QTest::newRow("reserved bytes said to be 64") << false << "reserved 64";
    QTest::newRow("reserved bytes said to be 8") << false << "reserved 8";
    QTest::newRow("reserved bytes said to be 64, central file") << true << "reserved 64";
    QTest::newRow("cut amid the last leaf's rows") << false << "cut 2";
    QTest::newRow("cut a byte into the last leaf's rows") << false << "cut 1";
    QTest::newRow("cut amid the last leaf's rows, central file") << true << "cut 2";
    QTest::newRow("two block leaves swapped") << false << "swap leaves";
    QTest::newRow("an interior page's first cell pointer led to its last cell") << false << "interior bit";
    QTest::newRow("a change log leaf's count of cells raised by 500") << false << "count 500";
    QTest::newRow("a portfolio's key index entry one byte off") << false << "index byte";
    QTest::newRow("a purchases' leaf torn, the rest zeros") << false << "torn zeros";
    QTest::newRow("a purchases' leaf torn, the rest older") << false << "torn older";
    QTest::newRow("a purchases' leaf torn, a row's stale cell in the part older") << false << "torn stale";
}

// Every row SQLite still reads from the damaged file as it was is kept, and no counter goes down.
void TestRepairFaults::rowsSqliteReads()
{
    QFETCH(bool, central);
    QFETCH(QString, damage);
    Maintenance m;
    const QString path = central ? centralLedger(m) : ledger(m);
    const QStringList tables = central ? centralTables() : ledgerTables();
    const auto before = rowsOfTables(path, tables);
    const QMap<QString, qint64> counters = countersOf(path);
    auto undamaged = before;
    if (damage.startsWith(QLatin1String("reserved"))) {
        overwriteBytes(path, 20, QByteArray(1, char(damage.section(QLatin1Char(' '), 1).toInt())));
    } else if (damage.startsWith(QLatin1String("cut"))) {
        // Within the last leaf of a table, whose tree's other pages lie before it.
        const qint64 leaf = numbers(path,
                                    QStringLiteral("SELECT max(pageno) FROM dbstat WHERE pagetype = 'leaf' "
                                                   "AND name IN ('%1')")
                                        .arg(tables.join(QStringLiteral("', '"))))
                                .value(0);
        QVERIFY(leaf > 2);
        // A byte into its rows, or half way through them.
        const int content = u16At(bytesOf(path), (leaf - 1) * Page + 5);
        const int part = damage.section(QLatin1Char(' '), 1).toInt();
        truncateFile(path, (leaf - 1) * Page + content + (part == 2 ? (Page - content) / 2 : 1));
    } else if (damage == QLatin1String("swap leaves")) {
        const qint64 a = leafOf(path, QStringLiteral("Blocks"), 0);
        const qint64 b = leafOf(path, QStringLiteral("Blocks"), 1);
        const QByteArray bytes = bytesOf(path);
        overwriteBytes(path, (a - 1) * Page, bytes.mid((b - 1) * Page, Page));
        overwriteBytes(path, (b - 1) * Page, bytes.mid((a - 1) * Page, Page));
    } else if (damage == QLatin1String("interior bit")) {
        // The purchases' root's first pointer leads to its last cell: SQLite reads that cell's rows twice.
        const qint64 start = (rootOf(path, QStringLiteral("Buy")) - 1) * Page;
        const QByteArray bytes = bytesOf(path);
        QCOMPARE(int(uchar(bytes[start])), 0x05);
        overwriteBytes(path, start + 12, bytes.mid(start + 12 + 2 * (u16At(bytes, start + 3) - 1), 2));
    } else if (damage == QLatin1String("count 500")) {
        const qint64 at = (leafOf(path, QStringLiteral("Change"), 2) - 1) * Page + 3;
        overwriteBytes(path, at, u16(u16At(bytesOf(path), at) + 500));
    } else if (damage == QLatin1String("index byte")) {
        const qint64 at = textIn(path, QStringLiteral("Portfolio.PrimaryKey"), "Main");
        QVERIFY(at > 0);
        overwriteBytes(path, at + 3, "m");
    } else if (damage == QLatin1String("torn stale")) {
        // The first row of the purchases' last leaf, made longer, moves into the page's free room; the
        // row after it, made shorter and then as it was, ends in its old place. The page is then written
        // only up to that place: there the first row's stale cell lies where the pointer to the second
        // leads.
        const qint64 start = (leafOf(path, QStringLiteral("Buy"), -1) - 1) * Page;
        const QByteArray older = bytesOf(path).mid(start, Page);
        const std::vector<LeafCell> cells = leafCells(bytesOf(path), start / Page + 1);
        QVERIFY(cells.size() >= 3);
        const qint64 row = cells[0].rowid;
        QCOMPARE(cells[1].rowid, row + 1);
        Damage::sql(
            path,
            QStringLiteral("UPDATE Buy SET Notes = 'bought for the long run, and kept' WHERE rowid = %1; "
                           "UPDATE Buy SET Notes = 'sold' WHERE rowid = %2; "
                           "UPDATE Buy SET Notes = 'bought for the long run' WHERE rowid = %2;")
                .arg(row)
                .arg(row + 1));
        undamaged = rowsOfTables(path, tables);
        const QByteArray now = bytesOf(path);
        const std::vector<LeafCell> written = leafCells(now, start / Page + 1);
        QCOMPARE(written[1].at, cells[0].at);
        const qint64 tear = start + (cells[0].at - start) / 512 * 512;
        QVERIFY(written[0].at + leafCellSize(now, written[0].at) <= tear);
        overwriteBytes(path, tear, older.mid(int(tear - start)));
    } else {
        const qint64 leaf = leafOf(path, QStringLiteral("Buy"), 2);
        const QByteArray older = bytesOf(path).mid((leaf - 1) * Page, Page);
        Damage::sql(path,
                    QStringLiteral("UPDATE Buy SET Notes = 'sold' WHERE rowid % 3 = 0; "
                                   "UPDATE Buy SET Notes = 'kept for the grandchildren, every share' "
                                   "WHERE rowid % 3 = 1"));
        undamaged = rowsOfTables(path, tables);
        const QByteArray rest
            = damage == QLatin1String("torn zeros") ? QByteArray(int(Page / 2), '\0') : older.mid(Page / 2);
        overwriteBytes(path, (leaf - 1) * Page + Page / 2, rest);
    }
    // The rows SQLite reads from the damaged file as they were before the damage.
    QMap<QString, QMap<qint64, QString>> readable;
    for (const QString& table : tables) {
        readable.insert(table, rowsSqliteReadsAsTheyWere(path, table, undamaged.value(table)));
    }

    const DBEngine::RepairReport report = repair(path);
    for (const QString& table : tables) {
        const QMap<qint64, QString> after = rawRows(path, table);
        const QMap<qint64, QString> rows = readable.value(table);
        for (auto it = rows.begin(); it != rows.end(); ++it) {
            QVERIFY2(after.value(it.key()) == it.value(),
                     qPrintable(QStringLiteral("%1 row %2: %3").arg(table).arg(it.key()).arg(it.value())));
        }
    }
    const QMap<QString, qint64> now = countersOf(path);
    for (auto it = counters.begin(); it != counters.end(); ++it) {
        QVERIFY2(now.value(it.key()) >= it.value(), qPrintable(it.key()));
    }
    if (damage.startsWith(QLatin1String("reserved"))) {
        QCOMPARE(rowsOfTables(path, tables), before);
    }
}

void TestRepairFaults::lossNeedsEvidence_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("key");
    QTest::newRow("a split's last cell garbled under a number above the counter") << "above counter"
                                                                                  << "Split"
                                                                                  << "Date";
    QTest::newRow("a split's index entry naming a row above the counter") << "entry above"
                                                                          << "Split"
                                                                          << "Date";
    QTest::newRow("a split's index entry naming a negative row") << "entry negative"
                                                                 << "Split"
                                                                 << "Date";
    QTest::newRow("a sell method's symbol unreadable") << "symbol"
                                                       << "Sell Method"
                                                       << "Sec Symbol";
}

// A loss is told only where evidence beyond the damaged cell shows the row was there, and a lost row
// carries the key its index gives; no number a damaged cell or entry shows raises a counter.
void TestRepairFaults::lossNeedsEvidence()
{
    QFETCH(QString, damage);
    QFETCH(QString, table);
    QFETCH(QString, key);
    Maintenance m;
    const QString path = ledger(m);
    const auto before = rowsOfTables(path);
    const QMap<QString, qint64> counters = countersOf(path);
    const QString original = m.taxpayerFile(QStringLiteral("ORIGINAL.MDB"));
    QVERIFY(QFile::copy(path, original));
    if (damage == QLatin1String("above counter")) {
        // The last split, row 400: its rowid 400 (2 bytes) made 8473, and its Type 11 made 33.
        const qint64 leaf = leafOf(path, QStringLiteral("Split"), -1);
        const QByteArray b = bytesOf(path);
        const qint64 start = (leaf - 1) * Page;
        const int cells = u16At(b, start + 3);
        const qint64 cell = start + u16At(b, start + 8 + 2 * (cells - 1));
        const qint64 rowidAt = cell + varintAt(b, cell).second;
        QCOMPARE(varintAt(b, rowidAt), std::make_pair(qint64(400), 2));
        overwriteBytes(path, rowidAt, QByteArray("\xC2\x19", 2));
        const qint64 type = valuesOf(b, rowidAt + 2).at(3).first;
        QCOMPARE(int(uchar(b[type])), 11);
        overwriteBytes(path, type, QByteArray(1, char(33)));
    } else if (damage.startsWith(QLatin1String("entry"))) {
        const qint64 at = indexEntryRowid(path, QStringLiteral("Split.Block No"), 300);
        QVERIFY(at > 0);
        overwriteBytes(path, at, u16(damage == QLatin1String("entry above") ? 8473 : 0x10000 - 25186));
    } else {
        const qint64 at = textIn(path, table, "FMAGX");
        QVERIFY(at > 0);
        overwriteBytes(path, at, QByteArray("\xFF", 1));
    }

    const DBEngine::RepairReport report = repair(path);
    requireTrueRepair(path, before, report);
    if (QTest::currentTestFailed()) {
        return;
    }
    requireLostRowsNamed(original, path, table, key, report);
    QCOMPARE(countersOf(path), counters);
}

void TestRepairFaults::rowidClaimedTwice_data()
{
    QTest::addColumn<bool>("central");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("key"); // that a lost row is told by
    QTest::addColumn<QString>("claim"); // the rowid a cell amid a leaf reads instead of its own
    QTest::addColumn<bool>("entriesLost"); // and its index entries name no row any more

    QTest::newRow("a purchase read as the previous cell's") << false << "Buy"
                                                            << "Block No"
                                                            << "previous" << false;
    QTest::newRow("a purchase read as the next cell's") << false << "Buy"
                                                        << "Block No"
                                                        << "next" << false;
    QTest::newRow("a purchase read as a far cell's") << false << "Buy"
                                                     << "Block No"
                                                     << "far" << false;
    QTest::newRow("a purchase read past every other") << false << "Buy"
                                                      << "Block No"
                                                      << "past" << false;
    QTest::newRow("a purchase read as a deleted row's") << false << "Buy"
                                                        << "Block No"
                                                        << "deleted" << false;
    QTest::newRow("a purchase read as the previous cell's, its index entry lost") << false << "Buy"
                                                                                  << "Block No"
                                                                                  << "previous" << true;
    QTest::newRow("a security read as the previous cell's") << false << "Security"
                                                            << "Sec Symbol"
                                                            << "previous" << false;
    QTest::newRow("a security read as the next cell's") << false << "Security"
                                                        << "Sec Symbol"
                                                        << "next" << false;
    QTest::newRow("a security read past every other") << false << "Security"
                                                      << "Sec Symbol"
                                                      << "past" << false;
    QTest::newRow("a sale read as the next cell's") << false << "Sell"
                                                    << "Block No"
                                                    << "next" << false;
    QTest::newRow("a sale read as a far cell's") << false << "Sell"
                                                 << "Block No"
                                                 << "far" << false;
    QTest::newRow("a split read as the previous cell's") << false << "Split"
                                                         << "Block No"
                                                         << "previous" << false;
    QTest::newRow("a split read past every other") << false << "Split"
                                                   << "Block No"
                                                   << "past" << false;
    QTest::newRow("a taxpayer read as the previous cell's") << true << "Clients"
                                                            << "Client Code"
                                                            << "previous" << false;
    QTest::newRow("a taxpayer read as a far cell's") << true << "Clients"
                                                     << "Client Code"
                                                     << "far" << false;
    QTest::newRow("a taxpayer read past every other") << true << "Clients"
                                                      << "Client Code"
                                                      << "past" << false;
    QTest::newRow("a taxpayer read as the next cell's, its index entries lost") << true << "Clients"
                                                                                << "Client Code"
                                                                                << "next" << true;
    QTest::newRow("a central security read as the previous cell's") << true << "Securities"
                                                                    << "Sec Symbol"
                                                                    << "previous" << false;
    QTest::newRow("a central security read as the next cell's") << true << "Securities"
                                                                << "Sec Symbol"
                                                                << "next" << false;
    QTest::newRow("a central security read as a far cell's") << true << "Securities"
                                                             << "Sec Symbol"
                                                             << "far" << false;
    QTest::newRow("a central security read as a deleted row's") << true << "Securities"
                                                                << "Sec Symbol"
                                                                << "deleted" << false;
}

// One damaged rowid: a cell amid a leaf reads the rowid of another cell of the leaf, of a row deleted,
// or one past every row. The row the table's intact index names under a rowid stays under it; the
// damaged cell's row goes back under the rowid its index gives its key, or, where no index names it
// any more, is told lost by its own values. No row is kept under a number not its own, and every row
// SQLite reads from the damaged file as it was is kept.
void TestRepairFaults::rowidClaimedTwice()
{
    QFETCH(bool, central);
    QFETCH(QString, table);
    QFETCH(QString, key);
    QFETCH(QString, claim);
    QFETCH(bool, entriesLost);
    Maintenance m;
    const QString path = central ? centralLedger(m) : ledger(m);
    const QStringList tables = central ? centralTables() : ledgerTables();
    const QList<qint64> leaves = pagesOf(path, table, "leaf");
    const qint64 leaf = leaves.isEmpty() ? rootOf(path, table) : leaves.value(leaves.size() / 2);
    std::vector<LeafCell> cells = leafCells(bytesOf(path), leaf);
    QVERIFY(cells.size() >= 2);
    const size_t far = 10;
    size_t i = cells.size() / 2;
    if (claim == QLatin1String("previous")) {
        i = std::max<size_t>(i, 1);
    } else if (claim == QLatin1String("far")) {
        QVERIFY(cells.size() > far + 1);
        i = 1;
    } else if (claim != QLatin1String("past")) {
        i = std::min(i, cells.size() - 2);
    }
    const LeafCell cell = cells[i];
    qint64 claimed = 0;
    if (claim == QLatin1String("previous")) {
        claimed = cells[i - 1].rowid;
    } else if (claim == QLatin1String("next")) {
        claimed = cells[i + 1].rowid;
    } else if (claim == QLatin1String("far")) {
        claimed = cells[i + far].rowid;
    } else if (claim == QLatin1String("deleted")) {
        claimed = cells[i + 1].rowid;
        Damage::sql(path, QStringLiteral("DELETE FROM \"%1\" WHERE rowid = %2").arg(table).arg(claimed));
        QCOMPARE(leafCells(bytesOf(path), leaf)[i].rowid, cell.rowid);
    } else {
        claimed = cell.rowidSize == 1 ? 127 : cell.rowid + 8192;
    }
    QCOMPARE(varintAt(varintOf(claimed, cell.rowidSize), 0), std::make_pair(claimed, cell.rowidSize));
    const auto before = rowsOfTables(path, tables);
    const QMap<qint64, QString> was = before.value(table);
    const QString original = m.taxpayerFile(QStringLiteral("ORIGINAL.MDB"));
    QVERIFY(QFile::copy(path, original));
    if (entriesLost) {
        const QStringList indexes
            = Damage::sql(path,
                          QStringLiteral("SELECT group_concat(name, '|') FROM sqlite_master WHERE type = "
                                         "'index' AND tbl_name = '%1'")
                              .arg(table))
                  .split(QLatin1Char('|'));
        for (const QString& index : indexes) {
            const qint64 at = indexEntryRowid(path, index, cell.rowid);
            QVERIFY2(at > 0, qPrintable(index));
            overwriteBytes(path, at, u16(0x10000 - 25186)); // a number no row has
        }
    }
    overwriteBytes(path, cell.rowidAt, varintOf(claimed, cell.rowidSize));
    const QMap<qint64, QString> readable = rowsSqliteReadsAsTheyWere(path, table, was);

    const DBEngine::RepairReport report = repair(path);
    const QMap<qint64, QString> after = rawRows(path, table);
    for (auto it = after.begin(); it != after.end(); ++it) {
        QVERIFY2(was.value(it.key()) == it.value(),
                 qPrintable(QStringLiteral("row %1 kept as %2").arg(it.key()).arg(it.value())));
    }
    for (auto it = readable.begin(); it != readable.end(); ++it) {
        QVERIFY2(after.value(it.key()) == it.value(),
                 qPrintable(QStringLiteral("row %1 lost").arg(it.key())));
    }
    if (was.contains(claimed)) {
        QCOMPARE(after.value(claimed), was.value(claimed));
    }
    if (entriesLost) {
        QVERIFY(!after.contains(cell.rowid));
        const DBEngine::TableRepair* told = tableOf(report, table);
        const auto named
            = std::find_if(told->lostRows.begin(), told->lostRows.end(),
                           [&](const DBEngine::LostRow& row) { return row.rowid == cell.rowid; });
        QVERIFY2(named != told->lostRows.end(), qPrintable(QString::number(cell.rowid)));
        QCOMPARE(toldField(*named, key), fieldOf(original, table, cell.rowid, key));
    } else {
        QCOMPARE(after.value(cell.rowid), was.value(cell.rowid));
    }
    requireTrueRepair(path, before, report);
}

void TestRepairFaults::lossBoundsOfExtremeKeys_data()
{
    QTest::addColumn<bool>("greatest");
    QTest::newRow("the first key the least number there is") << false;
    QTest::newRow("the first key the least number, the last the greatest") << true;
}

// The change log's interior page holds keys as far apart as numbers go, and the leaves above the
// least and below the greatest are lost: what the repair tells of the loss is true, and reckoning
// how many rows those places held overflows nothing.
void TestRepairFaults::lossBoundsOfExtremeKeys()
{
    QFETCH(bool, greatest);
    Maintenance m;
    const QString path = ledger(m);
    const auto before = rowsOfTables(path);
    const QByteArray bytes = bytesOf(path);
    const qint64 start = (rootOf(path, QStringLiteral("Change")) - 1) * Page;
    QCOMPARE(int(uchar(bytes[start])), 0x05);
    const int count = u16At(bytes, start + 3);
    QVERIFY(count >= 3);
    std::vector<std::pair<quint32, qint64>> cells; // each child and its key
    for (int i = 0; i < count; ++i) {
        const qint64 cell = start + u16At(bytes, start + 12 + 2 * i);
        cells.emplace_back(quint32(u16At(bytes, cell)) << 16 | quint32(u16At(bytes, cell + 2)),
                           varintAt(bytes, cell + 4).first);
    }
    cells.front().second = std::numeric_limits<qint64>::min();
    if (greatest) {
        cells.back().second = std::numeric_limits<qint64>::max();
    }
    // The page written anew, each key in a varint of nine bytes.
    QByteArray page(int(Page), '\0');
    page[0] = char(0x05);
    page.replace(3, 2, u16(count));
    page.replace(8, 4, bytes.mid(start + 8, 4));
    int content = int(Page);
    for (int i = 0; i < count; ++i) {
        QByteArray cell = u32(cells[size_t(i)].first);
        quint64 v = quint64(cells[size_t(i)].second);
        QByteArray varint(9, '\0');
        varint[8] = char(v & 0xFF);
        v >>= 8;
        for (int b = 7; b >= 0; --b) {
            varint[b] = char((v & 0x7F) | 0x80);
            v >>= 7;
        }
        cell += varint;
        content -= int(cell.size());
        page.replace(content, cell.size(), cell);
        page.replace(12 + 2 * i, 2, u16(content));
    }
    page.replace(5, 2, u16(content));
    overwriteBytes(path, start, page);
    overwriteBytes(path, (cells[1].first - 1) * Page, QByteArray(int(Page), '\0'));
    if (greatest) {
        overwriteBytes(path, (cells.back().first - 1) * Page, QByteArray(int(Page), '\0'));
    }

    const DBEngine::RepairReport report = repair(path);
    requireTrueRepair(path, before, report);
}

void TestRepairFaults::tablesSayTheVersion_data()
{
    QTest::addColumn<QString>("tag");
    QTest::newRow("a Null version") << "NULL";
    QTest::newRow("the tag of a version before the sell methods' table") << "'LQ96.10'";
}

// A file whose version row is damaged while its tables are today's is rebuilt on today's template:
// every row is kept, and its version is the template's.
void TestRepairFaults::tablesSayTheVersion()
{
    QFETCH(QString, tag);
    Maintenance m;
    const QString path = ledger(m);
    const auto before = rowsOfTables(path);
    Damage::sql(path, QStringLiteral("UPDATE Version SET Version = %1").arg(tag));

    const DBEngine::RepairReport report = repair(path);
    QCOMPARE(rowsOfTables(path), before);
    QCOMPARE(tablesOf(path),
             tablesOf(TestProgramFolder::builtProgramFolder() + QStringLiteral("/LQ_CLNT.MDB")));
    for (const DBEngine::TableRepair& t : report.tables) {
        QVERIFY2(t.table == QLatin1String("Version") || t.loss() == DBEngine::TableRepair::Loss::None,
                 qPrintable(t.table));
    }
}

void TestRepairFaults::nullVersionIsToday_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("templateName");
    QTest::newRow("a taxpayer file without securities") << "empty taxpayer"
                                                        << "LQ_CLNT.MDB";
    QTest::newRow("a central file") << "central"
                                    << "LQ_CENT.MDB";
}

// A Version row that reads Null names no version, and rows that every version's tables keep alike do
// not make the file the oldest version's: compress refuses it, and the repair rebuilds it on today's
// template with today's version, every row kept.
void TestRepairFaults::nullVersionIsToday()
{
    QFETCH(QString, kind);
    QFETCH(QString, templateName);
    Maintenance m;
    QString path;
    if (kind == QLatin1String("central")) {
        path = fileOfKind(m, kind);
    } else {
        path = m.taxpayerFile(QStringLiteral("EMPTY0101.mdb"));
        TestProgramFolder::copyTemplate(templateName, path);
        Damage::sql(path, QStringLiteral("INSERT INTO [Portfolio] ([Port Name]) VALUES ('Main')"));
    }
    const QString model = TestProgramFolder::builtProgramFolder() + QLatin1Char('/') + templateName;
    const QString today = Damage::sql(model, QStringLiteral("SELECT Version FROM Version"));
    QVERIFY(!today.isEmpty());
    Damage::sql(path, QStringLiteral("UPDATE Version SET Version = NULL"));
    QStringList tables = tablesOf(path);
    tables.removeAll(QStringLiteral("Version"));
    const auto before = rowsOfTables(path, tables);

    QString refusal;
    QCOMPARE(int(CompressFile(path, nullptr, &refusal)), int(Err::UnrecognizedFormat));
    QVERIFY2(refusal.contains(QStringLiteral("is damaged")), qPrintable(refusal));

    QString loss;
    QCOMPARE(int(RepairFile(path, nullptr, &loss)), 0);
    QCOMPARE(loss, QString());
    QCOMPARE(Damage::sql(path, QStringLiteral("SELECT Version FROM Version")), today);
    QCOMPARE(tablesOf(path), tablesOf(model));
    QCOMPARE(rowsOfTables(path, tables), before);
    QCOMPARE(int(CompressFile(path)), 0);
    QCOMPARE(m.script.endProcessCalls(), 0);
}

QTEST_GUILESS_MAIN(TestRepairFaults)
#include "test_repairfaults.moc"
