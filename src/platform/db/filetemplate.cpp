#include "platform/db/filetemplate.h"

#include "platform/db/cellreader.h"
#include "platform/db/database.h"
#include "platform/db/lqerror.h"
#include "platform/db/rawsqlite.h"
#include "platform/db/recordset.h"
#include "platform/db/sqliteutil.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory_resource>
#include <unordered_set>

#include <sqlite3.h>

namespace dbimpl {

using btree::RawValue;

Template readTemplate(const QString& path, const QString& versionTable)
{
    Template t;
    t.path = path;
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

namespace {

qsizetype characters(QByteArrayView utf8)
{
    return std::count_if(utf8.begin(), utf8.end(), [](char c) { return (uchar(c) & 0xC0) != 0x80; });
}

// Whether the value is stored as the program stores a value of the field's type.
bool storedAsTheProgramStores(const FieldDef& field, const RawValue& v)
{
    switch (v.kind) {
    case RawValue::Null:
        return true;
    case RawValue::Blob:
        return false;
    case RawValue::Integer:
    case RawValue::Real:
        switch (field.type) {
        case FieldType::Boolean:
            return v.kind == RawValue::Integer && v.integer >= -1 && v.integer <= 1;
        case FieldType::Byte:
        case FieldType::Integer:
        case FieldType::Long:
            return v.kind == RawValue::Integer;
        case FieldType::Currency:
            // Ten-thousandths, as a whole number or as another program may have written them.
            return v.kind == RawValue::Integer
                ? v.integer >= -MaxEntryMoney.raw() && v.integer <= MaxEntryMoney.raw()
                : std::fabs(v.real) <= double(MaxEntryMoney.raw());
        case FieldType::Single:
        case FieldType::Double:
            return true;
        default:
            return false;
        }
    case RawValue::Text:
        if (field.type == FieldType::Date) {
            return true;
        }
        return (field.type == FieldType::Text || field.type == FieldType::Memo) && v.bytes.isValidUtf8()
            && (field.size <= 0 || characters(v.bytes) <= field.size);
    }
    return false;
}

// Each row of a table's tree from its root, each page once: false when some page of it is no page of
// a table's tree or a cell of it cannot be read, or when row says to stop. The file passed SQLite's
// check: a row whose payload its page holds whole is read where it lies, and only one that goes on
// over overflow pages is put together.
bool forEachRow(btree::PageFile& file, quint32 root,
                const std::function<bool(qint64 rowid, const btree::Record&)>& row)
{
    CellReader overflowing(file);
    std::vector<quint32> pending { root };
    std::unordered_set<quint32> seen;
    std::pmr::monotonic_buffer_resource memory;
    while (!pending.empty()) {
        const quint32 number = pending.back();
        pending.pop_back();
        const std::optional<btree::PageHeader> header
            = seen.insert(number).second ? file.header(number) : std::nullopt;
        if (!header || !header->table()) {
            return false;
        }
        for (const int offset : file.cellOffsets(number, *header)) {
            if (offset == 0) {
                return false;
            }
            const btree::CellBytes bytes = file.cellBytes(number, *header, offset);
            if (bytes.sizeOnPage == 0) {
                return false;
            }
            if (header->interior()) {
                pending.push_back(bytes.child);
                continue;
            }
            const std::optional<btree::Record> record = bytes.local.size() == bytes.payloadSize
                ? btree::decodeRecord(bytes.local, &memory)
                : overflowing.cell(number, *header, offset).record;
            if (!record || !row(bytes.rowid, *record)) {
                return false;
            }
        }
        memory.release();
        if (header->interior()) {
            pending.push_back(header->rightChild);
        }
    }
    return true;
}

struct FileTable
{
    QString name;
    quint32 root = 0;
    QStringList columns;
};

// The file's tables by their names in lower case, as SQLite reads its schema.
std::map<QString, FileTable> tablesOf(sqlite3* db)
{
    std::map<QString, FileTable> tables;
    sqlite::Statement st(db, QStringLiteral("SELECT name, rootpage FROM sqlite_master WHERE type = 'table'"));
    while (st.step()) {
        FileTable table;
        table.name = st.text(0);
        table.root = quint32(st.int64(1));
        sqlite::Statement columns(db, QStringLiteral("SELECT name FROM pragma_table_info(?)"));
        columns.bind(1, Value(table.name));
        while (columns.step()) {
            table.columns << columns.text(0);
        }
        tables[table.name.toLower()] = std::move(table);
    }
    return tables;
}

// The schema's objects as "type name", in lower case, each with its SQL text in lower case and with
// its runs of blanks taken as one: what tells the program's own indexes and triggers apart from
// another's, whatever the letter case and the layout of their text. Tables give no text: their
// columns are compared by name.
std::map<QString, QString> schemaObjects(sqlite3* db)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    std::map<QString, QString> objects;
    sqlite::Statement st(db, QStringLiteral("SELECT type, name, sql FROM sqlite_master"));
    while (st.step()) {
        const QString type = st.text(0).toLower();
        objects[type + QLatin1Char(' ') + st.text(1).toLower()] = type == QLatin1String("table")
            ? QString()
            : st.text(2).toLower().replace(blanks, QStringLiteral(" ")).trimmed();
    }
    return objects;
}

// What differs between the file's schema objects and the template's: one the file lacks, has besides,
// or whose text is another.
std::optional<QString> schemaDifference(const std::map<QString, QString>& file,
                                        const std::map<QString, QString>& model)
{
    for (const auto& [object, text] : model) {
        const auto it = file.find(object);
        if (it == file.end()) {
            return QStringLiteral("it has no %1").arg(object);
        }
        if (it->second != text) {
            return QStringLiteral("its %1 is not the program's").arg(object);
        }
    }
    for (const auto& [object, text] : file) {
        if (!model.count(object)) {
            return QStringLiteral("the program's files have no %1").arg(object);
        }
    }
    return std::nullopt;
}

// The template of the file's kind and version; none when it holds no table of any kind.
std::optional<Template> templateOfFile(sqlite3* db, const std::map<QString, FileTable>& tables,
                                       const DBEngine::RepairRules& rules)
{
    const DBEngine::RepairKind* kind = nullptr;
    std::optional<Template> current;
    int best = 0;
    for (const DBEngine::RepairKind& k : rules.kinds) {
        Template t = readTemplate(k.currentTemplate, k.versionTable);
        const int held = int(std::count_if(t.tables.begin(), t.tables.end(), [&](const TemplateTable& table) {
            return tables.count(table.def.name.toLower()) > 0;
        }));
        if (held > best) {
            best = held;
            kind = &k;
            current = std::move(t);
        }
    }
    if (!kind || !kind->templateOfVersion || !tables.count(kind->versionTable.toLower())) {
        return current;
    }
    sqlite::Statement st(
        db,
        QStringLiteral("SELECT * FROM %1 ORDER BY rowid LIMIT 1").arg(sqlite::quoted(kind->versionTable)));
    const Value tag = st.step() && st.columnCount() > 0 && !st.isNull(0) ? Value(st.text(0)) : Value();
    if (tag == current->version) {
        return current;
    }
    const QString other = kind->templateOfVersion(tag);
    return other == current->path ? current
                                  : std::optional<Template>(readTemplate(other, kind->versionTable));
}

} // namespace

bool fieldReadable(const FieldDef& field, const RawValue& v)
{
    if (!storedAsTheProgramStores(field, v)) {
        return false;
    }
    if (v.kind == RawValue::Text && field.type != FieldType::Date) {
        // FieldReadable's rule for a text, a text without a NUL, read from its bytes: a file holds very
        // many texts, and each would otherwise be made a string first.
        return !v.bytes.contains('\0');
    }
    return FieldReadable(field, fieldValue(field, v));
}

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
            // A text in no date's form stays a text, as the layer loads it.
            bool ok = false;
            const Value date = Value::fromStorageDate(v.bytes.constData(), v.bytes.size(), &ok);
            if (ok) {
                return date;
            }
        }
        return Value(QString::fromUtf8(v.bytes));
    }
    return {};
}

std::optional<QString> templateMismatch(const QString& path, const DBEngine::RepairRules& rules)
{
    if (rules.kinds.empty()) {
        return std::nullopt;
    }
    const RawConnection raw(path, SQLITE_OPEN_READONLY);
    if (!raw.open()) {
        return raw.error();
    }
    const std::map<QString, FileTable> tables = tablesOf(raw.handle());
    const std::optional<Template> t = templateOfFile(raw.handle(), tables, rules);
    if (!t) {
        return QStringLiteral("it holds no table of the program's files");
    }
    {
        const RawConnection model(t->path, SQLITE_OPEN_READONLY);
        if (!model.open()) {
            throwError(Err::PathFileAccess, QStringLiteral("Path/File access error: '%1'.").arg(t->path));
        }
        if (const std::optional<QString> difference
            = schemaDifference(schemaObjects(raw.handle()), schemaObjects(model.handle()))) {
            return difference;
        }
    }
    btree::PageFile file(path);
    std::optional<QString> mismatch;
    for (const TemplateTable& table : t->tables) {
        const TableDef& def = table.def;
        const auto it = tables.find(def.name.toLower());
        if (it == tables.end()) {
            return QStringLiteral("it has no table %1").arg(def.name);
        }
        QStringList columns;
        for (const FieldDef& field : def.fields) {
            columns << field.name.toLower();
        }
        QStringList held;
        for (const QString& column : it->second.columns) {
            held << column.toLower();
        }
        if (held != columns) {
            return QStringLiteral("the table %1 has other columns than the program's").arg(def.name);
        }
        const bool whole = forEachRow(file, it->second.root, [&](qint64 rowid, const btree::Record& record) {
            // Named only when it fails: compress walks every row of the file.
            const auto row = [&] {
                return QStringLiteral("row %1 of the table %2").arg(rowid).arg(def.name);
            };
            if (record.size() != size_t(def.fields.size())) {
                mismatch = QStringLiteral("%1 holds %2 values, not the table's %3")
                               .arg(row())
                               .arg(record.size())
                               .arg(def.fields.size());
                return false;
            }
            std::vector<Value> values;
            for (int i = 0; i < def.fields.size(); ++i) {
                const FieldDef& field = def.fields[i];
                const RawValue& v = record[size_t(i)];
                if (field.counter ? v.kind != RawValue::Null : !fieldReadable(field, v)) {
                    mismatch = QStringLiteral("the %1 of %2 cannot be read").arg(field.name, row());
                    return false;
                }
                values.push_back(field.counter ? Value(static_cast<long long>(rowid)) : fieldValue(field, v));
            }
            if (rules.rowRefusal) {
                const QString refusal
                    = rules.rowRefusal(def.name, DBEngine::RowValues(def.fields, std::move(values)));
                if (!refusal.isEmpty()) {
                    mismatch = row() + QStringLiteral(": ") + refusal;
                    return false;
                }
            }
            return true;
        });
        if (!whole) {
            return mismatch ? *mismatch : QStringLiteral("the table %1 cannot be read").arg(def.name);
        }
    }
    // The counters' table holds a counter of a table of the template with a counter, and nothing else.
    QStringList counted;
    for (const TemplateTable& table : t->tables) {
        if (std::any_of(table.def.fields.begin(), table.def.fields.end(),
                        [](const FieldDef& f) { return f.counter; })) {
            counted << table.def.name.toLower();
        }
    }
    const auto sequence = tables.find(QStringLiteral("sqlite_sequence"));
    if (sequence == tables.end()) {
        return std::nullopt;
    }
    const bool whole = forEachRow(
        file, sequence->second.root, [&](qint64 rowid, const btree::Record& record) {
            if (record.size() != 2 || record[0].kind != RawValue::Text || record[1].kind != RawValue::Integer
                || record[1].integer < 0 || !counted.contains(QString::fromUtf8(record[0].bytes).toLower())) {
                mismatch
                    = QStringLiteral("row %1 of the counters' table is no counter of its tables").arg(rowid);
                return false;
            }
            return true;
        });
    if (!whole) {
        return mismatch ? *mismatch : QStringLiteral("the counters' table cannot be read");
    }
    return std::nullopt;
}

} // namespace dbimpl
