// Repairs of data files damaged at random in the ways a failing disk or a stray write damages them
// (damagedfiles.h): each family of damage many times, with fixed seeds, on taxpayer files and central
// files filled like real ones. For every repair: nothing escapes it and the program goes on, each row
// it keeps is the undamaged file's row of that number, every row SQLite alone still reads from the
// damaged file is kept, the loss it tells is true, no counter that could still be read went down, the
// repaired file checks whole and opens, and a compress of it refuses or keeps every row; through the
// run's own steps, the originals are kept where they belong and a second repair finds nothing to tell.
// A compress of the damaged file itself refuses and changes nothing, or keeps every row as it was.
// Extra schema rows naming one tree many times cost the repair little more time than none.
//
// A failing round names its family, its file and its seed and says how the file was damaged. With
// QUILLON_KEEP_DAMAGED naming a folder, the damaged file of each failing round is kept there as well.

#include "core/datafiles/repairrules.h"
#include "core/maintenance/comp_rep.h"
#include "damagedfiles.h"
#include "maintenance.h"
#include "platform/db/lqerror.h"
#include "storedrows.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>

using namespace RandomDamage;
using namespace StoredRows;

namespace {

struct Family
{
    const char* name;
    DamageFamily damage;
    int rounds;
    bool taxpayerOnly = false;
};

// Some 360 files in all: the repair under the sanitizers takes most of the test's time.
constexpr int Rounds = 7;

const Family Families[] = {
    { "no damage", noDamage, 2 },
    { "a name in the schema", schemaName, Rounds },
    { "statements appended to a schema text", schemaAppend, Rounds },
    { "a column name's bit", columnBit, Rounds },
    { "the text encoding", encoding, Rounds },
    { "a trigger's text", triggerText, Rounds },
    { "a root page of another table", rootSwap, Rounds },
    { "an interior page's child", interiorChild, Rounds },
    { "a leaf's count of cells", cellCount, Rounds },
    { "a cell pointer", cellPointer, Rounds },
    { "garbage over a page's start", garbageHeader, Rounds },
    { "a page of garbage", garbagePage, Rounds },
    { "cut short", cutShort, Rounds },
    { "zeros over a page", zeroed, Rounds },
    { "a child leading back up its tree", cycle, Rounds },
    { "a bit of a page's layout", layoutBit, Rounds },
    { "a cell of the counters", sequencePointer, Rounds, true },
    { "the free pages", freelist, Rounds },
    { "the page size", pageSize, Rounds },
    { "two pages swapped", pagesSwapped, Rounds },
    { "a torn page", tornPage, Rounds },
    { "an index's root moved", indexRoot, Rounds },
    { "a page of the other kind of file", otherKindPage, Rounds },
    { "a unique key held twice", duplicateKey, Rounds },
    { "the reserved bytes", reservedBytes, Rounds },
    { "bytes mutated", byteMutations, 2 * Rounds },
};

// --- what a repair told -----------------------------------------------------------------------------

// What a repair told of one table's loss: at least least rows, at most most (-1 when no bound is
// given), and whether it told a loss at all.
struct Told
{
    long least = 0;
    long most = 0;
    bool any = false;
    long of = -1; // the rows the table had, when an exact count gives it
    std::vector<qint64> rows; // the rows it names as lost
};

Told toldLoss(long least, long most, long of = -1)
{
    Told t;
    t.least = least;
    t.most = most;
    t.any = true;
    t.of = of;
    return t;
}

std::map<QString, Told> toldIn(const DBEngine::RepairReport& report)
{
    std::map<QString, Told> told;
    for (const DBEngine::TableRepair& t : report.tables) {
        told[t.table] = toldLoss(t.rowsLost, t.rowsLostAtMost);
        told[t.table].any = t.loss() != DBEngine::TableRepair::Loss::None;
        for (const DBEngine::LostRow& row : t.lostRows) {
            told[t.table].rows.push_back(row.rowid);
        }
    }
    return told;
}

// The same, from the text RepairFile gives; none when the text says it in no way known.
std::optional<std::map<QString, Told>> toldIn(const QString& loss, const QString& path)
{
    std::map<QString, Told> told;
    if (loss.isEmpty()) {
        return told;
    }
    const QString start = QStringLiteral("The repair of %1 could not read ").arg(path);
    const QString end = QStringLiteral("; they are missing from the repaired file.");
    const qsizetype stop = loss.indexOf(end);
    if (!loss.startsWith(start) || stop < 0) {
        return std::nullopt;
    }
    static const QRegularExpression exact(QStringLiteral("^(\\d+) of the (\\d+) rows? of the table (.+)$"));
    static const QRegularExpression between(
        QStringLiteral("^at least (\\d+) and at most (\\d+) rows? of the table (.+)$"));
    static const QRegularExpression atMost(QStringLiteral("^at most (\\d+) rows? of the table (.+)$"));
    static const QRegularExpression atLeast(QStringLiteral("^at least (\\d+) rows? of the table (.+)$"));
    static const QRegularExpression unknown(QStringLiteral("^an unknown number of rows of the table (.+)$"));
    static const QRegularExpression noneHeld(
        QStringLiteral("^any row of the table (.+), which held at least (\\d+) rows?$"));
    static const QRegularExpression noneUnknown(
        QStringLiteral("^any row of the table (.+), whose number of rows is not known$"));
    const QString tables = loss.mid(start.size(), stop - start.size());
    for (const QString& part : tables.split(QStringLiteral("; "))) {
        if (const auto m = exact.match(part); m.hasMatch()) {
            told[m.captured(3)]
                = toldLoss(m.captured(1).toLong(), m.captured(1).toLong(), m.captured(2).toLong());
        } else if (const auto m = between.match(part); m.hasMatch()) {
            told[m.captured(3)] = toldLoss(m.captured(1).toLong(), m.captured(2).toLong());
        } else if (const auto m = atMost.match(part); m.hasMatch()) {
            told[m.captured(2)] = toldLoss(0, m.captured(1).toLong());
        } else if (const auto m = atLeast.match(part); m.hasMatch()) {
            told[m.captured(2)] = toldLoss(m.captured(1).toLong(), -1);
        } else if (const auto m = unknown.match(part); m.hasMatch()) {
            told[m.captured(1)] = toldLoss(0, -1);
        } else if (const auto m = noneHeld.match(part); m.hasMatch()) {
            told[m.captured(1)] = toldLoss(m.captured(2).toLong(), -1);
        } else if (const auto m = noneUnknown.match(part); m.hasMatch()) {
            told[m.captured(1)] = toldLoss(0, -1);
        } else {
            return std::nullopt;
        }
    }
    // The rows it names: "Missing: Sell row 2 (block 02/05/2004-1 of FMAGX in Main): why; ...; 3 more."
    const QString missing = QStringLiteral(" Missing: ");
    if (const qsizetype from = loss.indexOf(missing, stop); from >= 0) {
        qsizetype to = -1;
        for (const char* next : { ". Kept with a field to correct: ", ". The totals of ",
                                  ". The file as it was before the repair" }) {
            if (to < 0) {
                to = loss.indexOf(QLatin1String(next), from);
            }
        }
        static const QRegularExpression named(QStringLiteral("^(.+?) row (-?\\d+)( \\(.*\\))?(: .*)?$"));
        for (const QString& entry :
             loss.mid(from + missing.size(), to - from - missing.size()).split(QStringLiteral("; "))) {
            if (const auto m = named.match(entry); m.hasMatch()) {
                told[m.captured(1)].rows.push_back(m.captured(2).toLongLong());
            } else if (!entry.endsWith(QLatin1String(" more"))) {
                return std::nullopt;
            }
        }
    }
    return told;
}

// What SQLite alone still reads of a damaged file. Its texts are read as UTF-8 whatever the header
// claims, as the program writes them and its repair reads them (through a copy at probe when the header
// claims otherwise), and a schema SQLite cannot parse does not stop it.
struct Readable
{
    std::map<QString, qint64> counters; // by table in lower case
    FileRows rows; // the undamaged file's rows, each as it was
};

// The counters: each row of the table of counters found by a scan or looked up by its rowid.
std::map<QString, qint64> readableCounters(const BaseFile& base, const RawFile& db)
{
    std::map<QString, qint64> found;
    if (base.counterRows.empty()) {
        return found;
    }
    const auto take = [&](Statement& st) {
        while (st.prepared() && st.step() == SQLITE_ROW) {
            const Stored name = Stored::of(st.handle(), 0);
            const Stored seq = Stored::of(st.handle(), 1);
            if (name.type == SQLITE_TEXT && seq.type == SQLITE_INTEGER) {
                qint64& value
                    = found.emplace(QString::fromUtf8(name.bytes).toLower(), seq.integer).first->second;
                value = std::max(value, seq.integer);
            }
        }
    };
    Statement scan(db, QStringLiteral("SELECT name, seq FROM sqlite_sequence"));
    take(scan);
    for (const auto& [rowid, table] : base.counterRows) {
        Statement one(db,
                      QStringLiteral("SELECT name, seq FROM sqlite_sequence WHERE rowid = %1").arg(rowid));
        take(one);
    }
    return found;
}

// The rows: each row of the undamaged file that a scan of its table finds before the scan fails, or that
// a look-up by its rowid finds, with every value as it was.
FileRows readableRows(const BaseFile& base, const RawFile& db)
{
    FileRows found;
    for (const QString& table : base.tables) {
        const Rows& before = base.rows.at(table);
        Rows& rows = found[table];
        const auto take = [&](Statement& st) {
            while (st.prepared() && st.step() == SQLITE_ROW) {
                Row row;
                for (int c = 1; c < sqlite3_column_count(st.handle()); ++c) {
                    row.push_back(Stored::of(st.handle(), c));
                }
                const qint64 rowid = sqlite3_column_int64(st.handle(), 0);
                if (const auto was = before.find(rowid); was != before.end() && was->second == row) {
                    rows.emplace(rowid, std::move(row));
                }
            }
        };
        Statement scan(db, QStringLiteral("SELECT rowid, * FROM \"%1\"").arg(table));
        take(scan);
        Statement one(db, QStringLiteral("SELECT rowid, * FROM \"%1\" WHERE rowid = ?").arg(table));
        for (const auto& [rowid, row] : before) {
            if (one.prepared() && !rows.count(rowid)) {
                sqlite3_reset(one.handle());
                sqlite3_bind_int64(one.handle(), 1, rowid);
                take(one);
            }
        }
    }
    return found;
}

Readable readableOf(const BaseFile& base, const QString& path, const QString& probe)
{
    QByteArray bytes = bytesOf(path);
    const bool utf8 = bytes.size() < 100 || u32(bytes, 56) == 1;
    if (!utf8) {
        put32(bytes, 56, 1);
        writeFile(probe, bytes);
    }
    const RawFile db(utf8 ? path : probe);
    db.exec(QStringLiteral("PRAGMA writable_schema=ON"));
    return { readableCounters(base, db), readableRows(base, db) };
}

long rowCount(const FileRows& rows)
{
    long n = 0;
    for (const auto& [table, ofTable] : rows) {
        n += long(ofTable.size());
    }
    return n;
}

// --- one round: a damaged file, its repair and what follows -----------------------------------------

struct Tally
{
    int files = 0;
    int notRepaired = 0;
    int lossTold = 0;
    int compressRefused = 0;
    int damagedCompressed = 0;
    int viaRun = 0;
    qint64 rowsLost = 0;
};

class RoundCheck
{
public:
    RoundCheck(Maintenance& m, const BaseFile& base, const FileRows& templateRows,
               const QStringList& templateSchema, const QString& folder)
        : m_m(m)
        , m_base(base)
        , m_templateRows(templateRows)
        , m_templateSchema(templateSchema)
        , m_folder(folder + QStringLiteral("/work"))
        , m_probe(folder + QStringLiteral("/probe.db"))
        , m_compressFolder(folder + QStringLiteral("/compress"))
        , m_path(m_folder + QLatin1Char('/') + fileNameOf(base.kind))
    {
    }

    // Writes the damaged file at the path it is given.
    using Damage = std::function<Damaged(const QString& path, Dice& dice)>;

    // Damages a copy of the base file, repairs it and checks all that follows; what differed from what
    // should be, one line each. name and round name the damage where a failing file is kept.
    QStringList run(const QString& name, const Damage& damageOf, int round, quint32 seed, Tally& tally,
                    QString* how)
    {
        clearFolder(m_folder);
        writeFile(m_path, m_base.bytes);
        Dice dice(seed);
        m_damage = damageOf(m_path, dice);
        const Damaged& damage = m_damage;
        *how = damage.how;
        m_damaged = bytesOf(m_path);
        m_problems.clear();
        ++tally.files;
        const QStringList namesBefore = namesIn(m_folder);
        const Readable readable = readableOf(m_base, m_path, m_probe);
        const bool whole = integrityOf(RawFile(m_path), "quick_check") == QLatin1String("ok");
        // A third of the files goes through the run's own steps, which keep the copies and tell the loss,
        // and is repaired a second time after its compress, as a user would; the others' repair is the
        // layer's alone, and their compress too.
        const bool viaRun = round % 3 == 2;
        tally.viaRun += viaRun ? 1 : 0;
        const qsizetype asked = m_m.script.asked().size();
        const int ended = m_m.script.endProcessCalls();

        compressDamaged(tally);
        QElapsedTimer clock;
        clock.start();
        const Outcome outcome = repair(viaRun);
        m_repairMs = clock.elapsed();
        if (!outcome.escaped.isEmpty()) {
            fail(QStringLiteral("the repair let an exception escape: ") + outcome.escaped);
        } else if (outcome.result != 0) {
            ++tally.notRepaired;
            checkNotRepaired(outcome, damage, namesBefore, readable);
        } else {
            std::map<QString, Told> told;
            if (outcome.report) {
                told = toldIn(*outcome.report);
                checkReportTables(*outcome.report);
            } else if (const auto text = toldIn(outcome.loss, m_path)) {
                told = *text;
            } else {
                fail(QStringLiteral("the loss is told in a way this test cannot read: ") + outcome.loss);
            }
            tally.lossTold
                += std::any_of(told.begin(), told.end(), [](const auto& t) { return t.second.any; }) ? 1 : 0;
            const FileState state(m_path, m_base.tables + m_base.ownTables, true);
            checkRepaired(state, told, outcome.report, readable, viaRun, tally);
            if (outcome.report && outcome.report->originalWhole && !whole) {
                fail(QStringLiteral("the report takes the original for whole, but SQLite's quick_check of it "
                                    "says otherwise"));
            }
            if (viaRun) {
                checkCopies(outcome.loss, whole);
            }
            if (state.rows) {
                compressAndRepairAgain(state, viaRun, tally);
            }
        }
        if (m_m.script.asked().size() != asked) {
            fail(QStringLiteral("the user was asked: ")
                 + m_m.script.asked().mid(asked).join(QStringLiteral(" / ")));
        }
        if (m_m.script.endProcessCalls() != ended) {
            fail(QStringLiteral("the program was ended"));
        }
        if (!m_problems.isEmpty()) {
            keepDamaged(name, round);
        }
        return m_problems;
    }

    // How long the last round's repair took.
    qint64 repairMs() const { return m_repairMs; }

private:
    void fail(const QString& problem) { m_problems << problem; }

    struct Outcome
    {
        int result = 0;
        QString error;
        std::optional<DBEngine::RepairReport> report; // the layer's
        QString loss; // the run's
        QString escaped; // what escaped either
    };

    // The repair through the run's RepairFile, or the layer's own with the program's rules.
    Outcome repair(bool viaRun) const
    {
        Outcome outcome;
        try {
            if (viaRun) {
                outcome.result = RepairFile(m_path, nullptr, &outcome.loss);
                return outcome;
            }
            try {
                DBEngine::FileHold hold(m_path);
                const DataFileRepair repair(m_path);
                outcome.report = hold.Repair(repair.rules());
            } catch (const LqError& e) {
                outcome.result = e.number();
                outcome.error = e.text();
            }
        } catch (const std::exception& e) {
            outcome.escaped = QString::fromLocal8Bit(e.what());
        } catch (...) {
            outcome.escaped = QStringLiteral("an exception of no standard kind");
        }
        return outcome;
    }

    // A repair that fails says it could not repair, and leaves the file and what lies beside it as they
    // were; a file whose pages of rows are all whole, or of which SQLite still reads rows, it repairs.
    void checkNotRepaired(const Outcome& outcome, const Damaged& damage, const QStringList& namesBefore,
                          const Readable& readable)
    {
        if (outcome.result != Err::CannotRepair) {
            fail(QStringLiteral("the repair failed with %1 %2").arg(outcome.result).arg(outcome.error));
        } else if (damage.rowsIntact) {
            fail(QStringLiteral("the repair could not repair a file whose every page of rows is whole"));
        } else if (const long rows = rowCount(readable.rows); rows > 0) {
            fail(QStringLiteral("the repair could not repair a file of which SQLite still reads %1 rows")
                     .arg(rows));
        }
        if (bytesOf(m_path) != m_damaged) {
            fail(QStringLiteral("a repair that failed changed the file"));
        }
        if (namesIn(m_folder) != namesBefore) {
            fail(QStringLiteral("a repair that failed left beside the file: %1")
                     .arg(namesIn(m_folder).join(QStringLiteral(", "))));
        }
    }

    // The report names each table of the program's template once, in its order.
    void checkReportTables(const DBEngine::RepairReport& report)
    {
        QStringList named;
        for (const DBEngine::TableRepair& t : report.tables) {
            named << t.table;
        }
        if (named != m_base.tables) {
            fail(QStringLiteral("the report names the tables %1, not %2")
                     .arg(named.join(QStringLiteral(", ")), m_base.tables.join(QStringLiteral(", "))));
        }
    }

    // The rows of the repaired table that came from the damaged file: none when it holds only what the
    // template holds (the version row a file must have) and the repair says it kept none of them or
    // that it lost rows of the table.
    Rows keptRows(const QString& table, const Rows& inFile,
                  const std::optional<DBEngine::RepairReport>& report, const Told& told) const
    {
        const Rows& fromTemplate = m_templateRows.at(table);
        if (fromTemplate.empty() || inFile != fromTemplate) {
            return inFile;
        }
        if (report) {
            const auto it = std::find_if(report->tables.begin(), report->tables.end(),
                                         [&](const DBEngine::TableRepair& t) { return t.table == table; });
            return it != report->tables.end() && it->rowsRecovered == 0 ? Rows() : inFile;
        }
        return told.any ? Rows() : inFile;
    }

    // The repaired file: each table's rows and counter against the undamaged file's and what the repair
    // told, then the file as a whole.
    void checkRepaired(const FileState& state, const std::map<QString, Told>& told,
                       const std::optional<DBEngine::RepairReport>& report, const Readable& readable,
                       bool readAll, Tally& tally)
    {
        if (!state.rows) {
            fail(QStringLiteral("the repaired file's rows cannot be read: ") + state.error);
            return;
        }
        for (const auto& [table, t] : told) {
            if (!m_base.tables.contains(table)) {
                fail(QStringLiteral("a loss is told of %1, which is no table of the file").arg(table));
            }
        }
        for (const QString& table : m_base.tables) {
            const Told t = told.count(table) ? told.at(table) : Told();
            const Rows kept = keptRows(table, state.rows->at(table), report, t);
            const long lost = checkKept(table, kept);
            tally.rowsLost += lost;
            checkTold(table, t, kept, lost);
            checkReadableKept(table, state.rows->at(table), readable.rows.at(table));
            if (m_damage.rowsIntact && lost > 0) {
                fail(QStringLiteral("%1 lost %2 rows, though every page of rows is whole")
                         .arg(table)
                         .arg(lost));
            }
            if (report) {
                checkRecovered(*report, table, kept);
            }
            checkCounter(table, kept, state.counters, readable.counters);
        }
        for (const QString& table : m_base.ownTables) {
            if (state.rows->at(table) != m_base.rows.at(table)) {
                fail(QStringLiteral("the layer's table %1 is not as the program made it").arg(table));
            }
        }
        checkWhole(state, readAll);
    }

    // The rows of the table whose cells the damage changed in place.
    const std::set<qint64>& altered(const QString& table) const
    {
        static const std::set<qint64> none;
        const auto it = m_damage.altered.find(table);
        return it == m_damage.altered.end() ? none : it->second;
    }

    // Each row kept is the undamaged file's row of its number, every column of the same type and value,
    // unless the damage changed its cell; how many of the undamaged file's rows are not kept.
    long checkKept(const QString& table, const Rows& kept)
    {
        const Rows& before = m_base.rows.at(table);
        const std::set<qint64>& changed = altered(table);
        int strays = 0;
        for (const auto& [rowid, row] : kept) {
            if (changed.count(rowid)) {
                continue;
            }
            const auto was = before.find(rowid);
            if ((was == before.end() || was->second != row) && ++strays <= 4) {
                fail(was == before.end()
                         ? QStringLiteral("%1 row %2 is kept, but the undamaged file has no such row: %3")
                               .arg(table)
                               .arg(rowid)
                               .arg(shown(row))
                         : QStringLiteral("%1 row %2 is kept as %3, but the undamaged file holds %4")
                               .arg(table)
                               .arg(rowid)
                               .arg(shown(row), shown(was->second)));
            }
        }
        if (strays > 4) {
            fail(QStringLiteral("%1: %2 more rows kept that the undamaged file does not hold")
                     .arg(table)
                     .arg(strays - 4));
        }
        return long(std::count_if(before.begin(), before.end(), [&](const auto& row) {
            const auto now = kept.find(row.first);
            return now == kept.end() || (now->second != row.second && !changed.count(row.first));
        }));
    }

    // Every row SQLite alone still reads from the damaged file, as it was, is in the repaired file.
    void checkReadableKept(const QString& table, const Rows& kept, const Rows& readable)
    {
        QStringList dropped;
        for (const auto& [rowid, row] : readable) {
            if (const auto now = kept.find(rowid); now == kept.end() || now->second != row) {
                dropped << QString::number(rowid);
            }
        }
        if (!dropped.isEmpty()) {
            fail(QStringLiteral("%1 of the %2 rows of %3 that SQLite still reads from the damaged file are "
                                "not kept, such as rows %4")
                     .arg(dropped.size())
                     .arg(readable.size())
                     .arg(table, dropped.mid(0, 5).join(QStringLiteral(", "))));
        }
    }

    // The loss told is true of the table, and each row it names as lost was a row of the table that is
    // not kept.
    void checkTold(const QString& table, const Told& t, const Rows& kept, long lost)
    {
        const Rows& before = m_base.rows.at(table);
        if (t.least > lost || (t.most >= 0 && lost > t.most) || (!t.any && lost > 0)
            || (t.of >= 0 && t.of != long(before.size()))) {
            fail(QStringLiteral("%1 lost %2 of its %3 rows, but the repair told at least %4, at most %5%6%7")
                     .arg(table)
                     .arg(lost)
                     .arg(before.size())
                     .arg(t.least)
                     .arg(t.most)
                     .arg(t.of >= 0 ? QStringLiteral(" of %1 rows").arg(t.of) : QString(),
                          t.any ? QString() : QStringLiteral(", no loss")));
        }
        for (const qint64 rowid : t.rows) {
            const auto was = before.find(rowid);
            const auto now = kept.find(rowid);
            if (was == before.end() || (now != kept.end() && now->second == was->second)) {
                fail(QStringLiteral("%1 row %2 is told as lost, but the undamaged file %3")
                         .arg(table)
                         .arg(rowid)
                         .arg(was == before.end() ? QStringLiteral("has no such row")
                                                  : QStringLiteral("holds it and so does the repaired one")));
            }
        }
    }

    // Counters never go down: below no number kept, nor below what the damaged file still shows of them.
    void checkCounter(const QString& table, const Rows& kept, const std::map<QString, qint64>& counters,
                      const std::map<QString, qint64>& readable)
    {
        const QString key = table.toLower();
        if (!m_base.counters.count(key)) {
            return;
        }
        const qint64 now = counters.count(key) ? counters.at(key) : 0;
        const qint64 highest = kept.empty() ? 0 : kept.rbegin()->first;
        if (now < highest) {
            fail(QStringLiteral("the counter of %1 is %2, below its row %3 kept")
                     .arg(table)
                     .arg(now)
                     .arg(highest));
        }
        if (readable.count(key) && now < m_base.counters.at(key) && !counterAltered(key)) {
            fail(QStringLiteral("the counter of %1 went down from %2 to %3, though the damaged file still "
                                "gives it (as %4)")
                     .arg(table)
                     .arg(m_base.counters.at(key))
                     .arg(now)
                     .arg(readable.at(key)));
        }
    }

    // The damage changed the cell of the table's counter.
    bool counterAltered(const QString& key) const
    {
        for (const qint64 rowid : altered(QStringLiteral("sqlite_sequence"))) {
            const auto it = m_base.counterRows.find(rowid);
            if (it != m_base.counterRows.end() && it->second.toLower() == key) {
                return true;
            }
        }
        return false;
    }

    // The repaired file has the template's schema, passes SQLite's check and opens through the
    // program's layer; a share of the files the layer reads whole, as the program's readers do.
    void checkWhole(const FileState& state, bool readAll)
    {
        if (state.schema != m_templateSchema) {
            QStringList extra = state.schema;
            for (const QString& entry : m_templateSchema) {
                extra.removeOne(entry);
            }
            fail(QStringLiteral("the repaired file's schema is not the template's; beyond it: ")
                 + extra.join(QStringLiteral(" / ")));
        }
        if (state.integrity != QLatin1String("ok")) {
            fail(QStringLiteral("the repaired file fails SQLite's integrity_check: ")
                 + state.integrity.left(300));
        }
        try {
            if (readAll) {
                rowsOf(m_path);
            } else {
                Workspace ws(QStringLiteral("Inspect"));
                ws.OpenDatabase(m_path, false, true).TableNames();
            }
        } catch (const LqError& e) {
            fail(QStringLiteral("the repaired file does not open through the program: %1 %2")
                     .arg(e.number())
                     .arg(e.text()));
        }
    }

    // The report agrees with the file: the rows it recovered are those kept.
    void checkRecovered(const DBEngine::RepairReport& report, const QString& table, const Rows& kept)
    {
        const auto it = std::find_if(report.tables.begin(), report.tables.end(),
                                     [&](const DBEngine::TableRepair& t) { return t.table == table; });
        if (it == report.tables.end()) {
            return;
        }
        if (it->rowsRecovered != long(kept.size())) {
            fail(QStringLiteral("the report says %1 rows of %2 were recovered, but the file holds %3")
                     .arg(it->rowsRecovered)
                     .arg(table)
                     .arg(kept.size()));
        }
    }

    // The run keeps the original: a whole one as the backup, a damaged one or one whose rows were not
    // all read under a name of its own; nothing else takes either.
    void checkCopies(const QString& loss, bool whole)
    {
        const QString backup = m_path.chopped(4) + QStringLiteral(".bak");
        const QString kept = m_path.chopped(4) + QStringLiteral(" damaged 2006-07-31.bak");
        if (QFileInfo::exists(backup) && (!whole || bytesOf(backup) != m_damaged)) {
            fail(QStringLiteral("the backup holds %1")
                     .arg(whole ? QStringLiteral("another file than the original")
                                : QStringLiteral("the damaged original")));
        }
        if ((!whole || !loss.isEmpty()) && bytesOf(kept) != m_damaged) {
            fail(QStringLiteral("the original (%1) is not kept as %2")
                     .arg(whole ? QStringLiteral("whole, with rows lost") : QStringLiteral("damaged"), kept));
        }
        if (!loss.isEmpty() && !loss.endsWith(QStringLiteral(" is kept as %1.").arg(kept))) {
            fail(QStringLiteral("the loss does not name the kept original: ") + loss.right(200));
        }
    }

    // A compress of the repaired file refuses or keeps every row; through the run, a second repair then
    // finds nothing to tell and keeps every row too.
    void compressAndRepairAgain(const FileState& repaired, bool viaRun, Tally& tally)
    {
        const QStringList all = m_base.tables + m_base.ownTables;
        const QByteArray bytes = bytesOf(m_path);
        bool refused = false;
        QString why;
        if (viaRun) {
            const int result = CompressFile(m_path, nullptr, &why);
            refused = result == Err::UnrecognizedFormat && !why.isEmpty();
            if (result != 0 && !refused) {
                fail(QStringLiteral("the compress of the repaired file failed with %1 %2")
                         .arg(result)
                         .arg(why));
                return;
            }
        } else {
            try {
                const std::optional<LqError> refusal = DBEngine::CompactInPlace(m_path);
                refused = refusal.has_value();
                why = refusal ? refusal->text() : QString();
            } catch (const LqError& e) {
                fail(QStringLiteral("the compress of the repaired file raised %1 %2")
                         .arg(e.number())
                         .arg(e.text()));
                return;
            }
        }
        if (refused) {
            ++tally.compressRefused;
            if (bytesOf(m_path) != bytes) {
                fail(QStringLiteral("a compress that refused (%1) changed the file").arg(why));
            }
        } else if (const FileState compressed(m_path, all);
                   compressed.rows != repaired.rows || compressed.counters != repaired.counters) {
            fail(QStringLiteral("the compress of the repaired file changed its rows or counters"));
        }

        if (!viaRun) {
            return;
        }
        QString loss;
        const int result = RepairFile(m_path, nullptr, &loss);
        if (result != 0 || !loss.isEmpty()) {
            fail(QStringLiteral("a second repair gave %1: %2").arg(result).arg(loss));
        }
        const FileState again(m_path, all);
        if (again.rows != repaired.rows) {
            fail(QStringLiteral("a second repair changed the rows"));
        }
        for (const auto& [table, seq] : repaired.counters) {
            const std::map<QString, qint64>& now = again.counters;
            if (!now.count(table) || now.at(table) < seq) {
                fail(QStringLiteral("a second repair lowered the counter of %1 from %2").arg(table).arg(seq));
            }
        }
    }

    // The program's compress of a copy of the damaged file refuses and leaves the file and what lies
    // beside it as they were, or takes the file for sound: then it holds every row of the undamaged file
    // as it was (but rows whose cells the damage changed in place), the template's schema (its tables'
    // columns, the triggers that hold their values, the indexes the program seeks on; the program takes
    // names in any case) and counters no lower, and opens through the program.
    void compressDamaged(Tally& tally)
    {
        clearFolder(m_compressFolder);
        const QString path = m_compressFolder + QLatin1Char('/') + fileNameOf(m_base.kind);
        writeFile(path, m_damaged);
        const QStringList namesBefore = namesIn(m_compressFolder);
        QString why;
        int result = 0;
        try {
            result = CompressFile(path, nullptr, &why);
        } catch (const LqError& e) {
            fail(QStringLiteral("the compress of the damaged file raised %1 %2")
                     .arg(e.number())
                     .arg(e.text()));
            return;
        } catch (const std::exception& e) {
            fail(QStringLiteral("the compress of the damaged file let an exception escape: ")
                 + QString::fromLocal8Bit(e.what()));
            return;
        } catch (...) {
            fail(QStringLiteral(
                "the compress of the damaged file let an exception of no standard kind escape"));
            return;
        }
        if (result != 0) {
            if (result != Err::UnrecognizedFormat || why.isEmpty()) {
                fail(QStringLiteral("the compress of the damaged file failed with %1 %2")
                         .arg(result)
                         .arg(why));
            }
            if (bytesOf(path) != m_damaged) {
                fail(QStringLiteral("a compress of the damaged file that refused (%1) changed it").arg(why));
            }
            if (namesIn(m_compressFolder) != namesBefore) {
                fail(QStringLiteral("a compress of the damaged file that refused (%1) left beside it: %2")
                         .arg(why, namesIn(m_compressFolder).join(QStringLiteral(", "))));
            }
            return;
        }
        ++tally.damagedCompressed;
        const QString accepted = QStringLiteral("the compress took the damaged file for sound, but ");
        const FileState state(path, m_base.tables + m_base.ownTables);
        if (!state.rows) {
            fail(accepted + QStringLiteral("its rows cannot be read: ") + state.error);
            return;
        }
        for (const QString& table : m_base.tables + m_base.ownTables) {
            const Rows& before = m_base.rows.at(table);
            const Rows& now = state.rows->at(table);
            const std::set<qint64>& changed = altered(table);
            QStringList differ;
            for (const auto& [rowid, row] : before) {
                const auto it = now.find(rowid);
                if (!changed.count(rowid) && (it == now.end() || it->second != row)) {
                    differ << (it == now.end() ? QStringLiteral("row %1 is gone").arg(rowid)
                                               : QStringLiteral("row %1 is %2, not %3")
                                                     .arg(rowid)
                                                     .arg(shown(it->second), shown(row)));
                }
            }
            for (const auto& [rowid, row] : now) {
                if (!before.count(rowid) && !changed.count(rowid)) {
                    differ << QStringLiteral("row %1 is new: %2").arg(rowid).arg(shown(row));
                }
            }
            if (!differ.isEmpty()) {
                fail(accepted
                     + QStringLiteral("in %1 %2 of its rows differ: %3")
                           .arg(table)
                           .arg(differ.size())
                           .arg(differ.mid(0, 3).join(QStringLiteral("; "))));
            }
        }
        const auto folded = [](QStringList schema) {
            for (QString& entry : schema) {
                entry = entry.toLower();
            }
            schema.sort();
            return schema;
        };
        if (folded(state.schema) != folded(m_templateSchema)) {
            QStringList extra = folded(state.schema);
            for (const QString& entry : folded(m_templateSchema)) {
                extra.removeOne(entry);
            }
            fail(accepted + QStringLiteral("its schema is not the template's; beyond it: ")
                 + extra.join(QStringLiteral(" / ")).left(300));
        }
        for (const auto& [key, seq] : m_base.counters) {
            const auto it = state.counters.find(key);
            if (!counterAltered(key) && (it == state.counters.end() || it->second < seq)) {
                fail(accepted + QStringLiteral("the counter of %1 went down from %2").arg(key).arg(seq));
            }
        }
        try {
            Workspace ws(QStringLiteral("Inspect"));
            ws.OpenDatabase(path, false, true).TableNames();
        } catch (const LqError& e) {
            fail(accepted
                 + QStringLiteral("it does not open through the program: %1 %2")
                       .arg(e.number())
                       .arg(e.text()));
        }
    }

    void keepDamaged(const QString& name, int round) const
    {
        const QString folder = qEnvironmentVariable("QUILLON_KEEP_DAMAGED");
        if (folder.isEmpty()) {
            return;
        }
        QDir().mkpath(folder);
        writeFile(
            QStringLiteral("%1/%2, %3, round %4.mdb").arg(folder, kindName(m_base.kind), name).arg(round),
            m_damaged);
    }

    Maintenance& m_m;
    const BaseFile& m_base;
    const FileRows& m_templateRows;
    const QStringList& m_templateSchema;
    const QString m_folder;
    const QString m_probe;
    const QString m_compressFolder;
    const QString m_path;
    Damaged m_damage;
    QByteArray m_damaged;
    QStringList m_problems;
    qint64 m_repairMs = 0;
};

} // namespace

class TestRepairDamage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void taxpayerFiles_data();
    void taxpayerFiles();
    void centralFiles_data();
    void centralFiles();
    void foundRounds_data();
    void foundRounds();
    void extraSchemaRows_data();
    void extraSchemaRows();

private:
    void families(Kind kind);
    void rounds(Kind kind);
    QString runRound(Kind kind, int family, int round, Tally& tally);

    std::unique_ptr<Maintenance> m_m;
    std::vector<BaseFile> m_bases; // two of each kind
    std::map<Kind, FileRows> m_templateRows;
    std::map<Kind, QStringList> m_templateSchema;
    QElapsedTimer m_clock;
};

void TestRepairDamage::initTestCase()
{
    m_clock.start();
    m_m = std::make_unique<Maintenance>();
    const QString folder = m_m->folder.file(QStringLiteral("BASE"));
    QDir().mkpath(folder);
    m_bases.reserve(4);
    for (const Kind kind : { Kind::Taxpayer, Kind::Central }) {
        const QString path = m_m->folder.file(templateOf(kind));
        const FileState state(path, tableNames(path, false) + tableNames(path, true));
        m_templateRows[kind] = *state.rows;
        m_templateSchema[kind] = state.schema;
        for (const quint32 seed : { 1u, 2u }) {
            m_bases.push_back(makeBase(kind, seed, folder));
            const BaseFile& base = m_bases.back();
            // Most tables span several pages under an interior page, and the file has free pages.
            const QStringList big = kind == Kind::Taxpayer
                ? QStringList { "Blocks", "Buy", "Sell", "Split", "Adjust", "Change" }
                : QStringList { "Clients", "Securities" };
            for (const QString& table : big) {
                QVERIFY2(base.layout.interiors.count(table), qPrintable(table));
            }
            QVERIFY(!base.layout.freePages.empty());
            qInfo("%s of seed %u: %lld bytes, %u pages", qPrintable(kindName(kind)), seed,
                  qint64(base.bytes.size()), base.layout.pages);
        }
    }
    for (size_t i = 0; i < m_bases.size(); ++i) {
        m_bases[i].otherKind = &m_bases[(i + 2) % m_bases.size()];
    }
    qInfo("files built in %lld ms", m_clock.elapsed());
}

void TestRepairDamage::cleanupTestCase()
{
    qInfo("whole run: %lld ms", m_clock.elapsed());
}

void TestRepairDamage::families(Kind kind)
{
    QTest::addColumn<int>("family");
    for (int f = 0; f < int(std::size(Families)); ++f) {
        if (kind == Kind::Taxpayer || !Families[f].taxpayerOnly) {
            QTest::newRow(Families[f].name) << f;
        }
    }
}

void TestRepairDamage::taxpayerFiles_data()
{
    families(Kind::Taxpayer);
}

void TestRepairDamage::taxpayerFiles()
{
    rounds(Kind::Taxpayer);
}

void TestRepairDamage::centralFiles_data()
{
    families(Kind::Central);
}

void TestRepairDamage::centralFiles()
{
    rounds(Kind::Central);
}

// Every round of a family runs, and what went wrong in any of them is told together at the end.
void TestRepairDamage::rounds(Kind kind)
{
    QFETCH(int, family);
    const Family& f = Families[family];
    QElapsedTimer clock;
    clock.start();
    Tally tally;
    QStringList failures;
    for (int round = 0; round < f.rounds; ++round) {
        if (const QString failure = runRound(kind, family, round, tally); !failure.isEmpty()) {
            failures << failure;
        }
    }
    qInfo("%s: %d files, %d not repaired, %d with a loss told, %lld rows lost, %d through the run, "
          "%d compresses refused, %d damaged files compressed, %lld ms",
          qPrintable(kindName(kind) + QStringLiteral(", ") + QLatin1String(f.name)), tally.files,
          tally.notRepaired, tally.lossTold, tally.rowsLost, tally.viaRun, tally.compressRefused,
          tally.damagedCompressed, clock.elapsed());
    if (!failures.isEmpty()) {
        QFAIL(qPrintable(QStringLiteral("%1 of %2 rounds went wrong:\n").arg(failures.size()).arg(f.rounds)
                         + failures.join(QLatin1Char('\n'))));
    }
}

// One round of a family: what went wrong, or nothing.
QString TestRepairDamage::runRound(Kind kind, int family, int round, Tally& tally)
{
    const Family& f = Families[family];
    const BaseFile& base = m_bases[size_t(2 * int(kind) + round % 2)];
    const quint32 seed = 7919u * quint32(family + 1) + 104729u * quint32(kind) + quint32(round);
    RoundCheck check(*m_m, base, m_templateRows[kind], m_templateSchema[kind],
                     m_m->folder.file(QStringLiteral("ROUND")));
    QString how;
    const QStringList problems = check.run(
        QLatin1String(f.name),
        [&](const QString& path, Dice& dice) { return f.damage(base, path, dice, round); }, round, seed,
        tally, &how);
    if (problems.isEmpty()) {
        return {};
    }
    return QStringLiteral("%1, %2, round %3 (base file of seed %4, damage seed %5): %6\n    %7")
        .arg(kindName(kind), QLatin1String(f.name))
        .arg(round)
        .arg(base.seed)
        .arg(seed)
        .arg(how, problems.join(QStringLiteral("\n    ")));
}

// Rounds beyond those every run takes that once went wrong: a cell pointer moved by one byte into the
// one row of its leaf, a content start past the end of its page, a file cut short where SQLite still
// reads rows, the interior roots of Buy and Split swapped, a page of one kind of file over another's
// index or table, a schema page of garbage, whose compress must still say why it refuses, and zeros
// over an index's entry, which must make up no lost row.
void TestRepairDamage::foundRounds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("round");
    QTest::newRow("taxpayer file, a bit of a page's layout, round 37")
        << int(Kind::Taxpayer) << QStringLiteral("a bit of a page's layout") << 37;
    QTest::newRow("central file, a bit of a page's layout, round 52")
        << int(Kind::Central) << QStringLiteral("a bit of a page's layout") << 52;
    QTest::newRow("taxpayer file, cut short, round 15")
        << int(Kind::Taxpayer) << QStringLiteral("cut short") << 15;
    QTest::newRow("taxpayer file, two pages swapped, round 9")
        << int(Kind::Taxpayer) << QStringLiteral("two pages swapped") << 9;
    QTest::newRow("taxpayer file, a page of the other kind of file, round 29")
        << int(Kind::Taxpayer) << QStringLiteral("a page of the other kind of file") << 29;
    QTest::newRow("central file, a page of the other kind of file, round 7")
        << int(Kind::Central) << QStringLiteral("a page of the other kind of file") << 7;
    QTest::newRow("taxpayer file, a page of garbage, round 10")
        << int(Kind::Taxpayer) << QStringLiteral("a page of garbage") << 10;
    QTest::newRow("taxpayer file, zeros over a page, round 17")
        << int(Kind::Taxpayer) << QStringLiteral("zeros over a page") << 17;
}

void TestRepairDamage::foundRounds()
{
    QFETCH(int, kind);
    QFETCH(QString, family);
    QFETCH(int, round);
    const auto f = std::find_if(std::begin(Families), std::end(Families),
                                [&](const Family& each) { return family == QLatin1String(each.name); });
    QVERIFY(f != std::end(Families));
    Tally tally;
    const QString failure = runRound(Kind(kind), int(f - std::begin(Families)), round, tally);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

// A schema that names one index, or one table with roots by turns, two thousand times over: every check
// of a round holds, and the repair takes little longer than that of the undamaged file, as it reads
// each page once however many schema rows name it. The file is small, so a repair that walks a tree
// once for each schema row shows only many times slower; the bound leaves room for a loaded machine.
void TestRepairDamage::extraSchemaRows_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("table");
    QTest::addColumn<int>("count");
    QTest::newRow("taxpayer file, Buy.Block No") << int(Kind::Taxpayer) << false << 2000;
    QTest::newRow("taxpayer file, Buy with its root and Split's") << int(Kind::Taxpayer) << true << 2000;
    QTest::newRow("central file, Securities.PrimaryKey") << int(Kind::Central) << false << 2000;
    QTest::newRow("central file, Securities with its root and Clients'")
        << int(Kind::Central) << true << 2000;
}

void TestRepairDamage::extraSchemaRows()
{
    QFETCH(int, kind);
    QFETCH(bool, table);
    QFETCH(int, count);
    const BaseFile& base = m_bases[size_t(2 * kind)];
    RoundCheck check(*m_m, base, m_templateRows[Kind(kind)], m_templateSchema[Kind(kind)],
                     m_m->folder.file(QStringLiteral("ROUND")));
    Tally tally;
    QString how;
    // Through the layer (round 0), where nothing but the repair itself takes the time.
    const QStringList plain = check.run(
        QStringLiteral("no damage"),
        [&](const QString& path, Dice& dice) { return noDamage(base, path, dice, 0); }, 0, 1, tally, &how);
    QVERIFY2(plain.isEmpty(), qPrintable(plain.join(QLatin1Char('\n'))));
    const qint64 yardstick = check.repairMs();
    const QStringList problems = check.run(
        QStringLiteral("extra schema rows"),
        [&](const QString& path, Dice&) { return schemaBloat(base, path, table, count); }, 0, 1, tally, &how);
    qInfo("%s: the repair took %lld ms, that of the undamaged file %lld ms", qPrintable(how),
          check.repairMs(), yardstick);
    QVERIFY2(problems.isEmpty(),
             qPrintable(how + QStringLiteral(":\n    ") + problems.join(QStringLiteral("\n    "))));
    QVERIFY2(check.repairMs() <= 3 * yardstick + 1000,
             qPrintable(QStringLiteral("%1: the repair took %2 ms, that of the undamaged file %3 ms")
                            .arg(how)
                            .arg(check.repairMs())
                            .arg(yardstick)));
}

QTEST_GUILESS_MAIN(TestRepairDamage)
#include "test_repairdamage.moc"
