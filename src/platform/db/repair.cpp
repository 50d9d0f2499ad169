// The repair of a damaged data file: rebuilt from the program's own template of its kind and version,
// with every row of the template's tables that the damaged file still holds where that table's rows
// belong and whose identity reads (RowRule): a field a reader refuses stays as it was for its command
// to correct, and only what the file cannot hold is amended.

#include "platform/db/btreefile.h"
#include "platform/db/connection.h"
#include "platform/db/fileops.h"
#include "platform/db/filetemplate.h"
#include "platform/db/lqerror.h"
#include "platform/db/rawsqlite.h"
#include "platform/db/replacefile.h"
#include "platform/db/salvage.h"
#include "platform/db/sqliteutil.h"
#include "platform/db/workspace.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <functional>
#include <future>
#include <limits>
#include <memory>
#include <new>

#include <sqlite3.h>

using dbimpl::fieldReadable;
using dbimpl::fieldValue;
using dbimpl::readTemplate;
using dbimpl::tableNames;
using dbimpl::Template;
using dbimpl::TemplateTable;
using dbimpl::btree::RawValue;
using dbimpl::btree::Record;

Value DBEngine::RowValues::field(QLatin1StringView name) const
{
    for (int i = 0; i < m_fields.size() && i < int(m_values.size()); ++i) {
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0) {
            return m_values[size_t(i)];
        }
    }
    return {};
}

namespace {

[[noreturn]] void cannotRepair(const QString& path, const QString& why)
{
    throwError(Err::CannotRepair, QStringLiteral("Couldn't repair the database '%1': %2.").arg(path, why));
}

// Why a file of which no table's list can be read is no database the repair can read.
QString unreadableCause(const QString& copy, const dbimpl::btree::PageFile& pages)
{
    if (QFileInfo(copy).size() == 0) {
        return QStringLiteral("the file is empty");
    }
    if (!dbimpl::isDatabaseFile(copy)) {
        return QStringLiteral("its first page is no database's");
    }
    if (!pages.valid()) {
        return QStringLiteral("its header gives a page size that no database has");
    }
    return QStringLiteral("its list of tables cannot be read on the pages its header gives (%1 bytes each)")
        .arg(pages.pageSize());
}

// Whether the original is whole as compress takes a file: only a whole file may stand for the sound
// backup. SQLite's full check of it (integrityDamage) copies it and reads the copy beside the salvage
// from the start, on another thread: the two share nothing but the original they read. The template's check
// follows once the salvage has judged every row it kept by the template's rule, so that what compress would
// judge again is only that SQLite reads those rows. A journal left beside the original holds changes
// that file alone lacks: it is not whole then.
class OriginalCheck
{
public:
    explicit OriginalCheck(const QString& path)
        : m_copy(path)
    {
        for (const char* suffix : { "-wal", "-journal" }) {
            if (QFileInfo::exists(path + QLatin1String(suffix))) {
                return;
            }
        }
        m_integrity = std::async(std::launch::async, [this, path]() -> std::optional<QString> {
            try {
                m_copy.copyToRead(path);
            } catch (const LqError& e) {
                return e.text(); // not known to be whole
            }
            return dbimpl::integrityDamage(m_copy.path());
        });
    }
    ~OriginalCheck()
    {
        if (m_integrity.valid()) {
            m_integrity.wait(); // before its copy goes
        }
    }
    OriginalCheck(const OriginalCheck&) = delete;
    OriginalCheck& operator=(const OriginalCheck&) = delete;

    bool whole(const DBEngine::RepairRules& rules, const dbimpl::JudgedRows& judged)
    {
        if (!m_integrity.valid()) {
            return false;
        }
        try {
            return !m_integrity.get() && !dbimpl::templateMismatch(m_copy.path(), rules, &judged);
        } catch (const LqError&) {
            return false;
        } catch (const std::bad_alloc&) {
            return false;
        }
    }

private:
    FileOps::SiblingTemp m_copy;
    std::future<std::optional<QString>> m_integrity;
};

// --- the damaged file, read from a copy of its own ----------------------------------------------

// The damaged file's bytes in a private copy beside it, with what a write-ahead log left beside it
// brought in where SQLite can, and its text encoding taken as the UTF-8 the program writes: a damaged
// header that claims another makes SQLite read every text as garbage.
class WorkingCopy
{
public:
    explicit WorkingCopy(const QString& path)
        : m_copy(path)
    {
        m_copy.copyToRead(path);
        const QString wal = path + QStringLiteral("-wal");
        if (QFileInfo::exists(wal)) {
            takeUtf8();
            FileOps::SiblingTemp log(FileOps::SiblingTemp::Exact { m_copy.path() + QStringLiteral("-wal") });
            log.copyToRead(wal);
            log.keep();
            {
                const dbimpl::RawConnection raw(m_copy.path(), SQLITE_OPEN_READWRITE);
                if (raw.open()) {
                    dbimpl::bringInLog(raw.handle());
                }
            }
            for (const char* suffix : { "-wal", "-shm", "-journal" }) {
                FileOps::remove(m_copy.path() + QLatin1String(suffix));
            }
        }
        takeUtf8();
    }

    const QString& path() const { return m_copy.path(); }

private:
    void takeUtf8()
    {
        QFile f(m_copy.path());
        if (f.size() >= dbimpl::btree::Format::HeaderSize && f.open(QIODevice::ReadWrite)
            && f.seek(dbimpl::btree::Format::EncodingAt)) {
            f.write(QByteArray("\0\0\0\1", 4));
        }
    }

    FileOps::SiblingTemp m_copy;
};

// --- the template ---------------------------------------------------------------------------------

dbimpl::SalvageTable salvageShape(const TableDef& def, const DBEngine::RepairRules& rules)
{
    dbimpl::SalvageTable shape;
    shape.name = def.name;
    shape.columns = int(def.fields.size());
    for (int i = 0; i < def.fields.size(); ++i) {
        if (def.fields[i].counter) {
            shape.rowidAlias = i;
        }
    }
    for (const FieldDef& field : def.fields) {
        shape.columnNames << field.name;
    }
    for (const IndexDef& index : def.indexes) {
        dbimpl::SalvageTable::Index ix;
        ix.name = def.name + QLatin1Char('.') + index.name;
        ix.unique = index.unique || index.primary;
        for (const QString& field : index.fields) {
            for (int i = 0; i < def.fields.size(); ++i) {
                if (def.fields[i].name.compare(field, Qt::CaseInsensitive) == 0) {
                    ix.columns.push_back(i);
                }
            }
        }
        if (ix.columns.size() == size_t(index.fields.size())) {
            shape.indexes.push_back(std::move(ix));
        }
    }
    // The rows are judged by the one rule compress holds a file to: a whole row is the table's, and a
    // row its own evidence places in the table is kept where the rule keeps it.
    const QList<FieldDef> fields = def.fields;
    shape.valueReadable = [fields](int column, const RawValue& v) {
        return fieldReadable(fields[column], v);
    };
    if (rules.rowFaults || rules.identityFields) {
        const auto rule = std::make_shared<const dbimpl::RowRule>(def, rules);
        shape.rowRefusal = [rule](qint64, const Record& record) {
            return rule->rulesRefusal(record);
        };
        shape.keptToCorrect = [rule](const Record& record) {
            return rule->rule(record).kept();
        };
    }
    return shape;
}

// The counters of the damaged file's tables, as its sqlite_sequence still holds them, by table in
// lower case.
std::map<QString, qint64> damagedCounters(dbimpl::CellReader& file,
                                          const std::vector<dbimpl::SchemaEntry>& schema)
{
    dbimpl::SalvageTable sequence;
    sequence.name = QStringLiteral("sqlite_sequence");
    sequence.columns = 2;
    sequence.valueReadable = [](int column, const RawValue& v) {
        return column == 0 ? v.kind == RawValue::Text : v.kind == RawValue::Integer && v.integer >= 0;
    };
    const std::vector<dbimpl::SalvageTable> tables { sequence };
    std::map<QString, qint64> counters;
    const std::vector<dbimpl::TableSalvage> read = dbimpl::salvageTables(file, schema, tables);
    for (const auto& [rowid, row] : read[0].rows) {
        qint64& seq = counters[QString::fromUtf8((*row)[0].bytes).toLower()];
        seq = std::max(seq, (*row)[1].integer);
    }
    return counters;
}

// --- the repair's steps ---------------------------------------------------------------------------

// How many rows of the damaged file the template's tables keep.
qsizetype rowsKept(dbimpl::CellReader& file, const std::vector<dbimpl::SchemaEntry>& schema,
                   const Template& t, const DBEngine::RepairRules& rules)
{
    std::vector<dbimpl::SalvageTable> shapes;
    for (const TemplateTable& table : t.tables) {
        shapes.push_back(salvageShape(table.def, rules));
    }
    qsizetype rows = 0;
    for (const dbimpl::TableSalvage& table : dbimpl::salvageTables(file, schema, shapes)) {
        rows += qsizetype(table.rows.size());
    }
    return rows;
}

// The template of the damaged file's kind and version, from what the salvage reads of it.
Template templateOf(const QString& path, dbimpl::CellReader& file,
                    const std::vector<dbimpl::SchemaEntry>& schema, const DBEngine::RepairRules& rules)
{
    dbimpl::TemplateEvidence evidence;
    evidence.tablesHeld = [&](const QStringList& names) {
        return dbimpl::matchingTables(schema, names);
    };
    evidence.versionTag = [&](const TableDef& version) -> std::optional<Value> {
        const std::vector<dbimpl::SalvageTable> shapes { salvageShape(version, DBEngine::RepairRules {}) };
        const dbimpl::TableSalvage read = dbimpl::salvageTables(file, schema, shapes)[0];
        if (read.rows.empty()) {
            return std::nullopt;
        }
        return fieldValue(version.fields.value(0), read.rows.begin()->second->at(0));
    };
    evidence.rowsKept = [&](const Template& t) {
        return rowsKept(file, schema, t, rules);
    };
    std::optional<Template> t = dbimpl::chooseTemplate(rules, evidence);
    if (!t) {
        cannotRepair(path, QStringLiteral("it holds no table of the program's files"));
    }
    return std::move(*t);
}

// The shapes the salvage reads the damaged file by: each table of the template in its order, then
// SQLite's table of counters, whose rows only name the template's tables with counters; and the
// tables of the other kinds of file, whose rows are no rows of these.
struct Shapes
{
    std::vector<dbimpl::SalvageTable> tables;
    std::vector<dbimpl::SalvageTable> strangers;
};

Shapes salvageShapes(const Template& t, const DBEngine::RepairRules& rules,
                     const std::map<QString, qint64>& counters)
{
    Shapes shapes;
    QStringList counted;
    for (const TemplateTable& table : t.tables) {
        dbimpl::SalvageTable shape = salvageShape(table.def, rules);
        if (const auto it = counters.find(table.def.name.toLower()); it != counters.end()) {
            shape.highestPossible = it->second;
        }
        shapes.tables.push_back(std::move(shape));
        if (std::any_of(table.def.fields.begin(), table.def.fields.end(),
                        [](const FieldDef& f) { return f.counter; })) {
            counted << table.def.name;
        }
    }
    dbimpl::SalvageTable sequence;
    sequence.name = QStringLiteral("sqlite_sequence");
    sequence.columns = 2;
    sequence.valueReadable = [counted](int column, const RawValue& v) {
        return column == 0
            ? v.kind == RawValue::Text && counted.contains(QString::fromUtf8(v.bytes), Qt::CaseInsensitive)
            : v.kind == RawValue::Integer && v.integer >= 0;
    };
    shapes.tables.push_back(std::move(sequence));
    for (const TableDef& def : t.otherKinds) {
        shapes.strangers.push_back(salvageShape(def, rules));
    }
    return shapes;
}

// The fields of a row that read, by name, with its counter's the rowid: what names it in a report.
QMap<QString, Value> readableFields(const TableDef& def, qint64 rowid, const Record& record)
{
    QMap<QString, Value> fields;
    for (int i = 0; i < def.fields.size() && size_t(i) < record.size(); ++i) {
        if (def.fields[i].counter) {
            fields.insert(def.fields[i].name, Value(static_cast<long long>(rowid)));
        } else if (fieldReadable(def.fields[i], record[size_t(i)])) {
            fields.insert(def.fields[i].name, fieldValue(def.fields[i], record[size_t(i)]));
        }
    }
    return fields;
}

// The rows kept with fields to correct, each as the rule finds it: the values the new file holds for
// it where it cannot hold its own, and what the report tells of it.
using Corrections = std::vector<std::map<qint64, dbimpl::RowRuling>>;

Corrections correctionsOf(const std::vector<dbimpl::RowRule>& rules,
                          const std::vector<dbimpl::TableSalvage>& read)
{
    Corrections corrections(rules.size());
    for (size_t i = 0; i < rules.size(); ++i) {
        for (const qint64 rowid : read[i].toCorrect) {
            dbimpl::RowRuling ruling = rules[i].rule(*read[i].rows.at(rowid));
            // A row kept on its table's evidence that only its counter's column refused is whole.
            if (!ruling.faults.isEmpty()) {
                corrections[i].emplace(rowid, std::move(ruling));
            }
        }
    }
    return corrections;
}

// What one table of the repair tells: the rows kept, those with fields to correct, and what is known
// of those not kept.
DBEngine::TableRepair reportOf(const TableDef& def, const dbimpl::RowRule& rule,
                               const dbimpl::TableSalvage& read,
                               const std::map<qint64, dbimpl::RowRuling>& corrected)
{
    DBEngine::TableRepair table;
    table.table = def.name;
    table.rowsRecovered = long(read.rows.size());
    const long known = long(read.lost.size());
    table.rowsLost = known + long(read.leastUnknown);
    table.rowsLostAtMost = !read.damaged ? known
        : read.mostUnknown
        ? long(std::min<qint64>(known + *read.mostUnknown, std::numeric_limits<long>::max()))
        : -1;
    for (const auto& [rowid, lost] : read.lost) {
        DBEngine::LostRow row;
        row.rowid = rowid;
        row.refusal = lost.refusal;
        if (lost.record && lost.record->size() == size_t(def.fields.size())) {
            // A row the rule leaves out is told by the field that leaves it out.
            if (const dbimpl::RowRuling ruling = rule.rule(*lost.record); !ruling.kept()) {
                row.refusal = ruling.why();
            }
        }
        for (int i = 0; i < def.fields.size(); ++i) {
            // What an index holds of the row is what it was; its record may be damaged there.
            const RawValue* v = nullptr;
            if (const auto it = lost.indexed.find(i); it != lost.indexed.end()) {
                v = &it->second;
            } else if (lost.record && size_t(i) < lost.record->size()) {
                v = &(*lost.record)[size_t(i)];
            }
            if (def.fields[i].counter) {
                row.fields.insert(def.fields[i].name, Value(static_cast<long long>(rowid)));
            } else if (v && fieldReadable(def.fields[i], *v)) {
                row.fields.insert(def.fields[i].name, fieldValue(def.fields[i], *v));
            }
        }
        table.lostRows.push_back(std::move(row));
    }
    for (const auto& [rowid, ruling] : corrected) {
        table.keptRows.push_back(
            DBEngine::KeptRow { rowid, readableFields(def, rowid, *read.rows.at(rowid)), ruling.faults });
    }
    return table;
}

void bindRaw(sqlite3_stmt* st, int slot, const RawValue& v)
{
    switch (v.kind) {
    case RawValue::Null:
        sqlite3_bind_null(st, slot);
        break;
    case RawValue::Integer:
        sqlite3_bind_int64(st, slot, v.integer);
        break;
    case RawValue::Real:
        sqlite3_bind_double(st, slot, v.real);
        break;
    case RawValue::Text:
        sqlite3_bind_text(st, slot, v.bytes.constData(), int(v.bytes.size()), SQLITE_TRANSIENT);
        break;
    case RawValue::Blob:
        sqlite3_bind_blob(st, slot, v.bytes.constData(), int(v.bytes.size()), SQLITE_TRANSIENT);
        break;
    }
}

// Why the new file's keys refuse a row whose insert met a constraint: the first unique index of its
// table whose key a row kept before holds too, or SQLite's word.
QString clashOf(sqlite3* db, const TableDef& def, const Record& record)
{
    const QString sqliteWord = QString::fromUtf8(sqlite3_errmsg(db));
    const auto column = [&](const QString& field) {
        for (int i = 0; i < def.fields.size(); ++i) {
            if (def.fields[i].name.compare(field, Qt::CaseInsensitive) == 0) {
                return i;
            }
        }
        return -1;
    };
    for (const IndexDef& index : def.indexes) {
        if (!index.unique && !index.primary) {
            continue;
        }
        QStringList terms;
        QStringList keys;
        std::vector<int> columns;
        for (const QString& field : index.fields) {
            const int c = column(field);
            if (c < 0 || def.fields[c].counter) {
                break;
            }
            columns.push_back(c);
            terms << sqlite::quoted(field) + QStringLiteral(" IS ?");
            keys << field + QLatin1Char(' ') + fieldValue(def.fields[c], record[size_t(c)]).toStringOrEmpty();
        }
        if (columns.size() != size_t(index.fields.size())) {
            continue;
        }
        sqlite::Statement find(db,
                               QStringLiteral("SELECT rowid FROM %1 WHERE %2 LIMIT 1")
                                   .arg(sqlite::quoted(def.name), terms.join(QStringLiteral(" AND "))));
        for (size_t k = 0; k < columns.size(); ++k) {
            bindRaw(find.handle(), int(k) + 1, record[size_t(columns[k])]);
        }
        if (find.step()) {
            return QStringLiteral("its %1 is that of row %2 too, which was kept")
                .arg(keys.join(QStringLiteral(", ")))
                .arg(find.int64(0));
        }
    }
    return sqliteWord;
}

// The new file: the template's own, its tables holding the rows kept in place of the template's rows
// (but for the version row a file must have, when the damaged file's was lost), and each counter at
// least as high as any number the damaged file shows was given. A row the template's keys refuse (a
// key another row kept holds too) is not kept: it is given back with why, by table and rowid. Any
// other failure raises, and the new file is not used.
std::vector<std::map<qint64, QString>> fillNewFile(const QString& path, const Template& t,
                                                   const std::vector<dbimpl::TableSalvage>& read,
                                                   const Corrections& corrections,
                                                   const std::map<QString, qint64>& counters)
{
    const dbimpl::RawConnection raw(path, SQLITE_OPEN_READWRITE);
    if (!raw.open()) {
        throwError(Err::PathFileAccess, QStringLiteral("Path/File access error: '%1'.").arg(path));
    }
    sqlite3* db = raw.handle();
    dbimpl::harden(db, 0);
    int unused = 0;
    // The rows are the file's own as they were: a row whose parent was lost stays, and no check of
    // the layer's runs on a row the repair has checked already.
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, &unused);
    sqlite::exec(db, QStringLiteral("PRAGMA foreign_keys=OFF; BEGIN;"));
    std::vector<std::map<qint64, QString>> refused(t.tables.size());
    for (size_t i = 0; i < t.tables.size(); ++i) {
        const TableDef& def = t.tables[i].def;
        const dbimpl::TableSalvage& rows = read[i];
        if (t.tables[i].version && (rows.rows.empty() || t.versionOfTables)) {
            continue;
        }
        sqlite::exec(db, QStringLiteral("DELETE FROM %1").arg(sqlite::quoted(def.name)));
        QStringList columns;
        QStringList marks { QStringLiteral("?") };
        for (const FieldDef& f : def.fields) {
            columns << sqlite::quoted(f.name);
            marks << QStringLiteral("?");
        }
        sqlite::Statement insert(db,
                                 QStringLiteral("INSERT INTO %1 (rowid, %2) VALUES (%3)")
                                     .arg(sqlite::quoted(def.name), columns.join(QStringLiteral(", ")),
                                          marks.join(QStringLiteral(", "))));
        for (const auto& [rowid, kept] : rows.rows) {
            // A row the file cannot hold as it is goes in as the rule amends it.
            const auto amended = corrections[i].find(rowid);
            const Record& record = amended != corrections[i].end() && !amended->second.values.empty()
                ? amended->second.values
                : *kept;
            insert.reset();
            sqlite3_bind_int64(insert.handle(), 1, rowid);
            for (int c = 0; c < def.fields.size(); ++c) {
                if (def.fields[c].counter) {
                    sqlite3_bind_int64(insert.handle(), c + 2, rowid);
                } else {
                    bindRaw(insert.handle(), c + 2, record[size_t(c)]);
                }
            }
            const int rc = sqlite3_step(insert.handle());
            if ((rc & 0xff) == SQLITE_CONSTRAINT) {
                refused[i][rowid] = clashOf(db, def, record);
            } else if (rc != SQLITE_DONE) {
                sqlite::raise(db, rc, path);
            }
        }
    }
    for (size_t i = 0; i < t.tables.size(); ++i) {
        const TableDef& def = t.tables[i].def;
        if (std::none_of(def.fields.begin(), def.fields.end(), [](const FieldDef& f) { return f.counter; })) {
            continue;
        }
        const QString key = def.name.toLower();
        // The new file is the template's copy, whose own counters stay where they are higher.
        qint64 seq = read[i].highestRowid;
        if (const auto it = counters.find(key); it != counters.end()) {
            seq = std::max(seq, it->second);
        }
        if (seq <= 0) {
            continue;
        }
        // The template of a file with counters holds SQLite's table of them.
        for (const char* step : { "UPDATE sqlite_sequence SET seq = :s WHERE name = :n AND seq < :s",
                                  "INSERT INTO sqlite_sequence (name, seq) SELECT :n, :s WHERE NOT EXISTS "
                                  "(SELECT 1 FROM sqlite_sequence WHERE name = :n)" }) {
            sqlite::Statement st(db, QString::fromLatin1(step));
            st.bind(":n", Value(def.name));
            st.bind(":s", Value(static_cast<long long>(seq)));
            st.exec();
        }
    }
    sqlite::exec(db, QStringLiteral("COMMIT;"));
    return refused;
}

// The rows the new file refused are lost rows of their tables, read and refused with why.
void takeOutRefused(std::vector<dbimpl::TableSalvage>& read, Corrections& corrections,
                    const std::vector<std::map<qint64, QString>>& refused)
{
    for (size_t i = 0; i < refused.size(); ++i) {
        for (const auto& [rowid, why] : refused[i]) {
            const auto kept = read[i].rows.find(rowid);
            if (kept == read[i].rows.end()) {
                continue;
            }
            dbimpl::TableSalvage::Lost& lost = read[i].lost[rowid];
            lost.record = *kept->second;
            lost.refusal = why;
            read[i].rows.erase(kept);
            read[i].toCorrect.erase(rowid);
            corrections[i].erase(rowid);
        }
    }
}

// How the held file is checked and replaced: only while it is the file taken.
struct HeldFile
{
    std::function<void()> require;
    std::function<void(FileOps::SiblingTemp&)> replaceWith;
};

// The rowids of the rows of each table, by table name in lower case, each kept as it is; none when a
// row was amended.
std::optional<dbimpl::JudgedRows> keptAsTheyAre(const Template& t,
                                                const std::vector<dbimpl::TableSalvage>& read,
                                                const Corrections& corrections)
{
    dbimpl::JudgedRows judged;
    for (size_t i = 0; i < t.tables.size(); ++i) {
        if (std::any_of(corrections[i].begin(), corrections[i].end(),
                        [](const auto& ruling) { return !ruling.second.values.empty(); })) {
            return std::nullopt;
        }
        std::vector<qint64>& rowids = judged[t.tables[i].def.name.toLower()];
        rowids.reserve(read[i].rows.size());
        for (const auto& row : read[i].rows) {
            rowids.push_back(row.first);
        }
    }
    return judged;
}

// The repair's steps, from the damaged file's own copy to the new file in its place.
DBEngine::RepairReport repaired(const QString& path, const DBEngine::RepairRules& rules, const HeldFile& held,
                                const DBEngine::BeforeReplace& beforeReplace)
{
    OriginalCheck original(path);
    const WorkingCopy copy(path);
    dbimpl::btree::PageFile pages(copy.path());
    dbimpl::CellReader file(pages);
    const std::optional<std::vector<dbimpl::SchemaEntry>> schema = dbimpl::readSchema(file);
    if (!schema || schema->empty()) {
        cannotRepair(path, unreadableCause(copy.path(), pages));
    }
    const Template t = templateOf(path, file, *schema, rules);

    // Each table of the template, read where the damaged schema says its rows lie.
    const std::map<QString, qint64> counters = damagedCounters(file, *schema);
    const Shapes shapes = salvageShapes(t, rules, counters);
    std::vector<dbimpl::TableSalvage> read
        = dbimpl::salvageTables(file, *schema, shapes.tables, shapes.strangers);
    std::vector<dbimpl::RowRule> rowRules;
    for (const TemplateTable& table : t.tables) {
        rowRules.emplace_back(table.def, rules);
    }
    Corrections corrections = correctionsOf(rowRules, read);
    // The new file beside the original, which stays as it was until the new one is whole.
    FileOps::SiblingTemp temp(path);
    try {
        temp.copyFrom(t.path);
        takeOutRefused(read, corrections, fillNewFile(temp.path(), t, read, corrections, counters));
        FileOps::syncFile(temp.path());
    } catch (const LqError& e) {
        // A full disk, an error of SQLite: the repair is refused, never the program ended.
        throwError(
            Err::CannotRepair,
            QStringLiteral("Couldn't repair the database '%1': the repaired file could not be made (%2).")
                .arg(path, e.text()));
    }
    if (!dbimpl::passesQuickCheck(temp.path())) {
        cannotRepair(path, QStringLiteral("the repaired file did not pass SQLite's check of its pages"));
    }

    DBEngine::RepairReport report;
    for (size_t i = 0; i < t.tables.size(); ++i) {
        report.tables.push_back(reportOf(t.tables[i].def, rowRules[i], read[i], corrections[i]));
    }
    if (!report.rowsLost()) {
        if (const std::optional<dbimpl::JudgedRows> judged = keptAsTheyAre(t, read, corrections)) {
            report.originalWhole = original.whole(rules, *judged);
        }
    }
    if (report.rowsRecovered() == 0 && report.rowsLost()
        && std::all_of(read.begin(), read.end(), [](const auto& table) { return table.lost.empty(); })) {
        // Nothing of the file could be read where it had rows: a file of empty tables would stand for
        // it without a word.
        cannotRepair(path, QStringLiteral("no row of it could be read"));
    }
    held.require(); // before its copies are made from it
    if (beforeReplace) {
        beforeReplace(report);
    }
    held.replaceWith(temp);
    return report;
}

} // namespace

namespace DBEngine {

RepairReport FileHold::Repair(const RepairRules& rules, ReplaceFile replace,
                              const BeforeReplace& beforeReplace)
{
    try {
        const HeldFile held { [this] { requireHeldFile(); },
                              [this, replace](FileOps::SiblingTemp& temp) {
                                  replaceHeld(temp, replace);
                              } };
        return repaired(m_path, rules, held, beforeReplace);
    } catch (const std::bad_alloc&) {
        throwError(
            Err::CannotRepair,
            QStringLiteral("Couldn't repair the database '%1': there is not enough memory.").arg(m_path));
    }
}

RepairReport RepairDatabase(const QString& path, const RepairRules& rules, ReplaceFile replace)
{
    FileHold hold(path);
    return hold.Repair(rules, replace);
}

} // namespace DBEngine
