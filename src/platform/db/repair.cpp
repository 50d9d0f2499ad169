// The repair of a damaged data file: rebuilt from the program's own template of its kind and version,
// with every row of the template's tables that the damaged file still holds where that table's rows
// belong and that the program can read.

#include "platform/db/btreefile.h"
#include "platform/db/connection.h"
#include "platform/db/fileops.h"
#include "platform/db/lqerror.h"
#include "platform/db/replacefile.h"
#include "platform/db/salvage.h"
#include "platform/db/sqliteutil.h"
#include "platform/db/workspace.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <limits>

#include <sqlite3.h>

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

using Sqlite = std::unique_ptr<sqlite3, int (*)(sqlite3*)>;

[[noreturn]] void cannotRepair(const QString& path)
{
    throwError(Err::CannotRepair, QStringLiteral("Couldn't repair the database '%1'.").arg(path));
}

Sqlite openRaw(const QString& path, int flags)
{
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr);
    Sqlite guard(db, sqlite3_close);
    if (rc != SQLITE_OK) {
        throwError(Err::PathFileAccess, QStringLiteral("Path/File access error: '%1'.").arg(path));
    }
    return guard;
}

// --- what the program's readers take -----------------------------------------------------------

qsizetype characters(QByteArrayView utf8)
{
    return std::count_if(utf8.begin(), utf8.end(), [](char c) { return (uchar(c) & 0xC0) != 0x80; });
}

bool integerIn(const RawValue& v, qint64 lo, qint64 hi)
{
    return v.kind == RawValue::Integer && v.integer >= lo && v.integer <= hi;
}

// Whether the value can stand in the field as the layer reads it: a value of the field's type in its
// range, a date the files' form gives, a text of UTF-8 within its size and without a NUL; Null only
// where the field is not required. No field of the program holds a blob.
bool fieldReadable(const FieldDef& field, const RawValue& v)
{
    if (v.kind == RawValue::Null) {
        return !field.required;
    }
    switch (field.type) {
    case FieldType::Boolean:
        return integerIn(v, -1, 1);
    case FieldType::Byte:
        return integerIn(v, 0, 255);
    case FieldType::Integer:
        return integerIn(v, std::numeric_limits<std::int16_t>::min(),
                         std::numeric_limits<std::int16_t>::max());
    case FieldType::Long:
        return integerIn(v, std::numeric_limits<std::int32_t>::min(),
                         std::numeric_limits<std::int32_t>::max());
    case FieldType::Currency:
        // Ten-thousandths, as a whole number or as another program may have written them.
        return integerIn(v, -MaxEntryMoney.raw(), MaxEntryMoney.raw())
            || (v.kind == RawValue::Real && std::fabs(v.real) <= double(MaxEntryMoney.raw()));
    case FieldType::Single:
    case FieldType::Double:
        return v.kind == RawValue::Integer || (v.kind == RawValue::Real && std::isfinite(v.real));
    case FieldType::Date: {
        bool ok = false;
        return v.kind == RawValue::Text
            && (Value::fromStorageDate(v.bytes.constData(), v.bytes.size(), &ok), ok);
    }
    case FieldType::Text:
    case FieldType::Memo:
        return v.kind == RawValue::Text && !v.bytes.contains('\0') && v.bytes.isValidUtf8()
            && (field.size <= 0 || characters(v.bytes) <= field.size);
    }
    return false;
}

// A readable value as the layer gives it.
Value fieldValue(const FieldDef& field, const RawValue& v)
{
    switch (v.kind) {
    case RawValue::Null:
    case RawValue::Blob:
        return {};
    case RawValue::Integer:
        if (field.type == FieldType::Currency) {
            return Value(Currency::fromRaw(v.integer));
        }
        if (field.type == FieldType::Single || field.type == FieldType::Double) {
            return Value(double(v.integer));
        }
        return Value(static_cast<long long>(v.integer));
    case RawValue::Real:
        return field.type == FieldType::Currency ? Value(Currency::fromRaw(std::llround(v.real)))
                                                 : Value(v.real);
    case RawValue::Text:
        if (field.type == FieldType::Date) {
            return Value::fromStorageDate(v.bytes.constData(), v.bytes.size());
        }
        return Value(QString::fromUtf8(v.bytes));
    }
    return {};
}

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
        m_copy.copyFrom(path);
        const QString wal = path + QStringLiteral("-wal");
        if (QFileInfo::exists(wal)) {
            takeUtf8();
            FileOps::SiblingTemp log(FileOps::SiblingTemp::Exact { m_copy.path() + QStringLiteral("-wal") });
            log.copyFrom(wal);
            log.keep();
            sqlite3* db = nullptr;
            if (sqlite3_open_v2(QFile::encodeName(m_copy.path()).constData(), &db, SQLITE_OPEN_READWRITE,
                                nullptr)
                == SQLITE_OK) {
                // Leaving the log's mode brings its changes in and removes it; a log SQLite
                // refuses changes nothing.
                sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
            }
            sqlite3_close(db);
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

struct TemplateTable
{
    TableDef def;
    // The table holding the file's version: a file without that row cannot be opened, so the
    // template's row stays when the damaged file's cannot be read.
    bool version = false;
};

struct Template
{
    QString path;
    std::vector<TemplateTable> tables;
    Value version; // the first field of its version table's first row
    // The damaged file's version row names another version than its tables are of: the template's row
    // stands for it.
    bool versionOfTables = false;
    std::vector<TableDef> otherKinds; // the tables of the other kinds of file
};

Template readTemplate(const QString& path, const QString& versionTable)
{
    Template t;
    t.path = path;
    {
        Workspace ws(QStringLiteral("Template"));
        Database db = ws.OpenDatabase(path, false, true);
        for (const QString& name : db.TableNames()) {
            TemplateTable table;
            table.def = db.TableDefs(name);
            table.version = name.compare(versionTable, Qt::CaseInsensitive) == 0;
            if (table.version) {
                Recordset rs = db.OpenRecordset(name, dbOpenSnapshot);
                t.version = rs.Eof() ? Value() : rs.Fields(0).value();
            }
            t.tables.push_back(std::move(table));
        }
    }
    return t;
}

QStringList tableNames(const Template& t)
{
    QStringList names;
    for (const TemplateTable& table : t.tables) {
        names << table.def.name;
    }
    return names;
}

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
    const QList<FieldDef> fields = def.fields;
    shape.valueReadable = [fields](int column, const RawValue& v) {
        return fieldReadable(fields[column], v);
    };
    if (rules.rowRefusal) {
        shape.rowRefusal
            = [fields, rowRefusal = rules.rowRefusal, table = def.name](qint64, const Record& record) {
                  std::vector<Value> values;
                  for (int i = 0; i < fields.size(); ++i) {
                      values.push_back(fieldValue(fields[i], record[size_t(i)]));
                  }
                  return rowRefusal(table, DBEngine::RowValues(fields, std::move(values)));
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

// The kind of file the damaged schema names the most tables of, and the template of the version its
// version row holds; the current template when that row cannot be read. Where the row names another
// version than the current one, the tables' own rows say which of the two the file is: a damaged
// version row must not rebuild today's tables on an older version's.
Template templateOf(const QString& path, dbimpl::CellReader& file,
                    const std::vector<dbimpl::SchemaEntry>& schema, const DBEngine::RepairRules& rules)
{
    const DBEngine::RepairKind* kind = nullptr;
    std::optional<Template> current;
    std::vector<Template> others;
    int best = 0;
    for (const DBEngine::RepairKind& k : rules.kinds) {
        Template t = readTemplate(k.currentTemplate, k.versionTable);
        const int matches = dbimpl::matchingTables(schema, tableNames(t));
        if (matches > best) {
            best = matches;
            kind = &k;
            if (current) {
                others.push_back(std::move(*current));
            }
            current = std::move(t);
        } else {
            others.push_back(std::move(t));
        }
    }
    if (!kind) {
        cannotRepair(path);
    }
    for (const Template& other : others) {
        for (const TemplateTable& table : other.tables) {
            current->otherKinds.push_back(table.def);
        }
    }
    const auto version = std::find_if(current->tables.begin(), current->tables.end(),
                                      [](const TemplateTable& t) { return t.version; });
    if (version == current->tables.end() || !kind->templateOfVersion) {
        return *current;
    }
    const std::vector<dbimpl::SalvageTable> shapes { salvageShape(version->def, DBEngine::RepairRules {}) };
    const dbimpl::TableSalvage read = dbimpl::salvageTables(file, schema, shapes)[0];
    if (read.rows.empty()) {
        return *current;
    }
    const Value tag = fieldValue(version->def.fields.value(0), read.rows.begin()->second->at(0));
    if (tag == current->version) {
        return *current;
    }
    const QString other = kind->templateOfVersion(tag);
    if (other == current->path) {
        return *current;
    }
    Template older = readTemplate(other, kind->versionTable);
    older.otherKinds = current->otherKinds;
    if (rowsKept(file, schema, *current, rules) > rowsKept(file, schema, older, rules)) {
        current->versionOfTables = true;
        return *current;
    }
    return older;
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

// What one table of the repair tells: the rows kept, and what is known of those not kept.
DBEngine::TableRepair reportOf(const TableDef& def, const dbimpl::TableSalvage& read)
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

// The new file: the template's own, its tables holding the rows kept in place of the template's rows
// (but for the version row a file must have, when the damaged file's was lost), and each counter at
// least as high as any number the damaged file shows was given.
void fillNewFile(const QString& path, const Template& t, const std::vector<dbimpl::TableSalvage>& read,
                 const std::map<QString, qint64>& counters)
{
    const Sqlite guard = openRaw(path, SQLITE_OPEN_READWRITE);
    sqlite3* db = guard.get();
    dbimpl::harden(db, 0);
    int unused = 0;
    // The rows are the file's own as they were: a row whose parent was lost stays, and no check of
    // the layer's runs on a row the repair has checked already.
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, &unused);
    sqlite::exec(db, QStringLiteral("PRAGMA foreign_keys=OFF; BEGIN;"));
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
        for (const auto& [rowid, record] : rows.rows) {
            insert.reset();
            sqlite3_bind_int64(insert.handle(), 1, rowid);
            for (int c = 0; c < def.fields.size(); ++c) {
                if (def.fields[c].counter) {
                    sqlite3_bind_int64(insert.handle(), c + 2, rowid);
                } else {
                    bindRaw(insert.handle(), c + 2, (*record)[size_t(c)]);
                }
            }
            insert.exec();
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
}

} // namespace

namespace DBEngine {

RepairReport FileHold::Repair(const RepairRules& rules, ReplaceFile replace,
                              const BeforeReplace& beforeReplace)
{
    const QString& path = m_path;
    const WorkingCopy copy(path);
    dbimpl::btree::PageFile pages(copy.path());
    dbimpl::CellReader file(pages);
    const std::optional<std::vector<dbimpl::SchemaEntry>> schema = dbimpl::readSchema(file);
    if (!schema || schema->empty()) {
        cannotRepair(path);
    }
    const Template t = templateOf(path, file, *schema, rules);

    // Each table of the template, read where the damaged schema says its rows lie.
    const std::map<QString, qint64> counters = damagedCounters(file, *schema);
    const Shapes shapes = salvageShapes(t, rules, counters);
    const std::vector<dbimpl::TableSalvage> read
        = dbimpl::salvageTables(file, *schema, shapes.tables, shapes.strangers);

    RepairReport report;
    report.originalWhole = dbimpl::passesQuickCheck(path);
    for (size_t i = 0; i < t.tables.size(); ++i) {
        report.tables.push_back(reportOf(t.tables[i].def, read[i]));
    }
    if (report.rowsRecovered() == 0 && report.rowsLost()) {
        // Nothing of the file could be read where it had rows: a file of empty tables would stand for
        // it without a word.
        bool anyRows = false;
        for (const auto& table : read) {
            anyRows = anyRows || !table.lost.empty();
        }
        if (!anyRows) {
            cannotRepair(path);
        }
    }

    FileOps::SiblingTemp temp(path);
    temp.copyFrom(t.path);
    fillNewFile(temp.path(), t, read, counters);
    FileOps::syncFile(temp.path());
    if (!dbimpl::passesQuickCheck(temp.path())) {
        cannotRepair(path);
    }
    if (beforeReplace) {
        beforeReplace(report);
    }
    dbimpl::replaceOriginal(temp, path, replace);
    return report;
}

RepairReport RepairDatabase(const QString& path, const RepairRules& rules, ReplaceFile replace)
{
    FileHold hold(path);
    return hold.Repair(rules, replace);
}

} // namespace DBEngine
