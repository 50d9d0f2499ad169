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

const TemplateTable* Template::versionTable() const
{
    const auto it
        = std::find_if(tables.begin(), tables.end(), [](const TemplateTable& t) { return t.version; });
    return it == tables.end() ? nullptr : &*it;
}

QStringList tableNames(const Template& t)
{
    QStringList names;
    for (const TemplateTable& table : t.tables) {
        names << table.def.name;
    }
    return names;
}

std::optional<Template> chooseTemplate(const DBEngine::RepairRules& rules, const TemplateEvidence& evidence)
{
    const DBEngine::RepairKind* kind = nullptr;
    std::optional<Template> current;
    std::vector<Template> others;
    int best = 0;
    for (const DBEngine::RepairKind& k : rules.kinds) {
        Template t = readTemplate(k.currentTemplate, k.versionTable);
        const int held = evidence.tablesHeld(tableNames(t));
        if (held > best) {
            best = held;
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
        return std::nullopt;
    }
    for (const Template& other : others) {
        for (const TemplateTable& table : other.tables) {
            current->otherKinds.push_back(table.def);
        }
    }
    const TemplateTable* version = current->versionTable();
    if (!version || !kind->templateOfVersion) {
        return current;
    }
    const std::optional<Value> tag = evidence.versionTag(version->def);
    if (!tag || *tag == current->version) {
        return current;
    }
    const QString other = kind->templateOfVersion(*tag);
    if (other == current->path) {
        return current;
    }
    Template older = readTemplate(other, kind->versionTable);
    older.otherKinds = current->otherKinds;
    const qsizetype keptToday = evidence.rowsKept(*current);
    const qsizetype keptOlder = evidence.rowsKept(older);
    if (keptToday > keptOlder || (tag->isNull() && keptToday == keptOlder)) {
        current->versionOfTables = true;
        return current;
    }
    return older;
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

// The template of the file's kind and version, from what SQLite reads of it; none when it holds no
// table of any kind.
std::optional<Template> templateOfFile(btree::PageFile& file, sqlite3* db,
                                       const std::map<QString, FileTable>& tables,
                                       const DBEngine::RepairRules& rules)
{
    TemplateEvidence evidence;
    evidence.tablesHeld = [&](const QStringList& names) {
        return int(std::count_if(names.begin(), names.end(),
                                 [&](const QString& name) { return tables.count(name.toLower()) > 0; }));
    };
    evidence.versionTag = [&](const TableDef& version) -> std::optional<Value> {
        if (!tables.count(version.name.toLower())) {
            return std::nullopt;
        }
        sqlite::Statement st(
            db, QStringLiteral("SELECT * FROM %1 ORDER BY rowid LIMIT 1").arg(sqlite::quoted(version.name)));
        if (!st.step() || st.columnCount() == 0) {
            return std::nullopt;
        }
        return st.isNull(0) ? Value() : Value(st.text(0));
    };
    evidence.rowsKept = [&](const Template& t) {
        qsizetype kept = 0;
        for (const TemplateTable& table : t.tables) {
            const auto it = tables.find(table.def.name.toLower());
            if (it == tables.end()) {
                continue;
            }
            const RowRule rule(table.def, rules);
            forEachRow(file, it->second.root, [&](qint64, const btree::Record& record) {
                kept += rule.rule(record).kept() ? 1 : 0;
                return true;
            });
        }
        return kept;
    };
    return chooseTemplate(rules, evidence);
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

namespace {

// A stored value as a fault names it: a text in quotes, cut short when long.
QString shownValue(const RawValue& v)
{
    switch (v.kind) {
    case RawValue::Null:
        return {};
    case RawValue::Integer:
        return QString::number(v.integer);
    case RawValue::Real:
        return QString::number(v.real, 'g', 17);
    case RawValue::Text: {
        const QString text = QString::fromUtf8(v.bytes);
        return QLatin1Char('\'') + (text.size() > 30 ? text.left(30) + QStringLiteral("...") : text)
            + QLatin1Char('\'');
    }
    case RawValue::Blob:
        return QStringLiteral("(a blob)");
    }
    return {};
}

// The first characters of a UTF-8 text, never half of one.
QByteArrayView firstCharacters(QByteArrayView utf8, qsizetype count)
{
    qsizetype seen = 0;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        if ((uchar(utf8[i]) & 0xC0) != 0x80 && seen++ == count) {
            return utf8.first(i);
        }
    }
    return utf8;
}

// What is wrong with a stored value that a reader refuses in a field.
struct ValueFault
{
    DBEngine::FieldFault fault;
    RawValue held; // what the repaired file holds instead, where it cannot hold the value (fault.amended)
    bool damage = false; // bytes no program writes as a value: the record's own bytes are damaged
};

// A NUL byte in a text is no character any program takes from its user: zeros where a record was cut
// short or a page zeroed.
bool holdsNul(const RawValue& v)
{
    return v.kind == RawValue::Text && v.bytes.contains('\0');
}

std::optional<ValueFault> valueFault(const FieldDef& field, const RawValue& v)
{
    if (fieldReadable(field, v)) {
        return std::nullopt;
    }
    ValueFault f { { field.name, {}, {} }, v, holdsNul(v) };
    const bool text = field.type == FieldType::Text || field.type == FieldType::Memo;
    if (v.kind == RawValue::Null) {
        // Only a field the file declares NOT NULL refuses a Null.
        f.fault.wrong = QStringLiteral("its %1 is empty").arg(field.name);
        f.held.kind = text ? RawValue::Text : RawValue::Integer;
        f.held.integer = 0;
        f.held.bytes = QByteArrayView("", 0);
        f.fault.amended = text ? QStringLiteral("made an empty text") : QStringLiteral("made 0");
    } else if (v.kind == RawValue::Text && text && field.size > 0 && characters(v.bytes) > field.size) {
        f.held.bytes = firstCharacters(v.bytes, field.size);
        f.fault.wrong
            = QStringLiteral("its %1 is longer than %2 characters%3")
                  .arg(field.name)
                  .arg(field.size)
                  .arg(fieldReadable(field, f.held) ? QString() : QStringLiteral(" and cannot be read"));
        f.fault.amended = QStringLiteral("cut to %1 characters").arg(field.size);
    } else if (field.type == FieldType::Date && v.kind == RawValue::Text) {
        f.fault.wrong = QStringLiteral("its %1 %2 is a date in no known form").arg(field.name, shownValue(v));
    } else {
        f.fault.wrong = QStringLiteral("its %1 %2 cannot be read").arg(field.name, shownValue(v));
    }
    return f;
}

} // namespace

RowRule::RowRule(const TableDef& def, const DBEngine::RepairRules& rules)
    : m_def(def)
    , m_rowFaults(rules.rowFaults)
{
    const QStringList identity = rules.identityFields ? rules.identityFields(def.name) : QStringList();
    for (const FieldDef& field : m_def.fields) {
        m_identity.push_back(identity.contains(field.name, Qt::CaseInsensitive));
    }
}

RowRuling RowRule::rule(const btree::Record& record) const
{
    RowRuling ruling;
    const QList<FieldDef>& fields = m_def.fields;
    if (record.size() != size_t(fields.size())) {
        ruling.standing = RowRuling::Standing::NotOfTable;
        ruling.faults << DBEngine::FieldFault {
            {},
            QStringLiteral("it holds %1 values, not the table's %2").arg(record.size()).arg(fields.size()),
            {}
        };
        ruling.decidedBy = 0;
        return ruling;
    }
    // The fault that decides how the row stands: the first that leaves it out, else the first that
    // amends it, else the first.
    int unreadable = -1;
    int amended = -1;
    std::vector<bool> unread(record.size(), false);
    for (int i = 0; i < fields.size(); ++i) {
        if (fields[i].counter) {
            continue; // read by the rowid, as SQLite reads it
        }
        std::optional<ValueFault> f = valueFault(fields[i], record[size_t(i)]);
        if (!f) {
            continue;
        }
        unread[size_t(i)] = true;
        if (unreadable < 0 && (f->damage || m_identity[size_t(i)])) {
            unreadable = int(ruling.faults.size());
        }
        if (!f->fault.amended.isEmpty()) {
            amended = amended < 0 ? int(ruling.faults.size()) : amended;
            if (ruling.values.empty()) {
                ruling.values.assign(record.begin(), record.end());
            }
            ruling.values[size_t(i)] = f->held;
        }
        ruling.faults << std::move(f->fault);
    }
    for (DBEngine::FieldFault& fault : rulesFaults(record, unread)) {
        const auto column = std::find_if(fields.begin(), fields.end(), [&](const FieldDef& f) {
            return f.name.compare(fault.field, Qt::CaseInsensitive) == 0;
        });
        if (unreadable < 0 && column != fields.end() && m_identity[size_t(column - fields.begin())]) {
            unreadable = int(ruling.faults.size());
        }
        ruling.faults << std::move(fault);
    }
    using Standing = RowRuling::Standing;
    ruling.standing = unreadable >= 0 ? Standing::Unreadable
        : amended >= 0                ? Standing::Amended
        : !ruling.faults.isEmpty()    ? Standing::ToCorrect
                                      : Standing::Whole;
    ruling.decidedBy = unreadable >= 0 ? unreadable
        : amended >= 0                 ? amended
        : ruling.faults.isEmpty()      ? -1
                                       : 0;
    return ruling;
}

QString RowRule::rulesRefusal(const btree::Record& record) const
{
    const QList<DBEngine::FieldFault> faults = rulesFaults(record, std::vector<bool>(record.size(), false));
    return faults.isEmpty() ? QString() : faults.first().wrong;
}

QList<DBEngine::FieldFault> RowRule::rulesFaults(const btree::Record& record,
                                                 const std::vector<bool>& unread) const
{
    if (!m_rowFaults) {
        return {};
    }
    const QList<FieldDef>& fields = m_def.fields;
    std::vector<Value> values;
    values.reserve(size_t(fields.size()));
    for (int i = 0; i < fields.size(); ++i) {
        values.push_back(unread[size_t(i)] || fields[i].counter ? Value()
                                                                : fieldValue(fields[i], record[size_t(i)]));
    }
    QList<DBEngine::FieldFault> faults
        = m_rowFaults(m_def.name, DBEngine::RowValues(fields, std::move(values)));
    // A field that does not read is told by what the layer found in it.
    faults.removeIf([&](const DBEngine::FieldFault& fault) {
        for (int i = 0; i < fields.size(); ++i) {
            if (unread[size_t(i)] && fields[i].name.compare(fault.field, Qt::CaseInsensitive) == 0) {
                return true;
            }
        }
        return false;
    });
    return faults;
}

namespace {

// The template's table as the file has it: none when its columns are the template's.
std::optional<QString> columnsDifference(const TableDef& def, const std::map<QString, FileTable>& tables)
{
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
    return std::nullopt;
}

// The first row of the table that the repair would not keep as it is: one it leaves out or amends.
std::optional<QString> rowsMismatch(btree::PageFile& file, quint32 root, const TableDef& def,
                                    const DBEngine::RepairRules& rules)
{
    const RowRule rule(def, rules);
    std::optional<QString> mismatch;
    const bool whole = forEachRow(file, root, [&](qint64 rowid, const btree::Record& record) {
        const RowRuling ruling = rule.rule(record);
        if (ruling.standing == RowRuling::Standing::Whole
            || ruling.standing == RowRuling::Standing::ToCorrect) {
            return true;
        }
        // Named only when it fails: compress walks every row of the file.
        mismatch = QStringLiteral("row %1 of the table %2: %3").arg(rowid).arg(def.name, ruling.why());
        return false;
    });
    if (!whole) {
        return mismatch ? *mismatch : QStringLiteral("the table %1 cannot be read").arg(def.name);
    }
    return std::nullopt;
}

// The table's rowids as SQLite reads them are those of the rows judged already.
std::optional<QString> rowidsMismatch(sqlite3* db, const TableDef& def, const std::vector<qint64>& judged)
{
    sqlite::Statement st(db,
                         QStringLiteral("SELECT rowid FROM %1 ORDER BY rowid").arg(sqlite::quoted(def.name)));
    auto next = judged.begin();
    while (st.step()) {
        if (next == judged.end() || *next != st.int64(0)) {
            return QStringLiteral("row %1 of the table %2 is not a row its rule kept")
                .arg(st.int64(0))
                .arg(def.name);
        }
        ++next;
    }
    if (next != judged.end()) {
        return QStringLiteral("row %1 of the table %2 cannot be read").arg(*next).arg(def.name);
    }
    return std::nullopt;
}

// The counters' table holds a counter of a table of the template with a counter, and nothing else.
std::optional<QString> countersMismatch(btree::PageFile& file, const std::map<QString, FileTable>& tables,
                                        const Template& t)
{
    const auto sequence = tables.find(QStringLiteral("sqlite_sequence"));
    if (sequence == tables.end()) {
        return std::nullopt;
    }
    QStringList counted;
    for (const TemplateTable& table : t.tables) {
        if (std::any_of(table.def.fields.begin(), table.def.fields.end(),
                        [](const FieldDef& f) { return f.counter; })) {
            counted << table.def.name.toLower();
        }
    }
    std::optional<QString> mismatch;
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

} // namespace

std::optional<QString> templateMismatch(const QString& path, const DBEngine::RepairRules& rules,
                                        const JudgedRows* judged)
{
    if (rules.kinds.empty()) {
        return std::nullopt;
    }
    const RawConnection raw(path, SQLITE_OPEN_READONLY);
    if (!raw.open()) {
        return raw.error();
    }
    const std::map<QString, FileTable> tables = tablesOf(raw.handle());
    btree::PageFile file(path);
    const std::optional<Template> t = templateOfFile(file, raw.handle(), tables, rules);
    if (!t) {
        return QStringLiteral("it holds no table of the program's files");
    }
    if (t->versionOfTables) {
        return QStringLiteral("its table %1 names another version than its tables are of")
            .arg(t->versionTable()->def.name);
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
    for (const TemplateTable& table : t->tables) {
        if (std::optional<QString> difference = columnsDifference(table.def, tables)) {
            return difference;
        }
        const QString key = table.def.name.toLower();
        const auto given = judged ? judged->find(key) : JudgedRows::const_iterator();
        if (std::optional<QString> mismatch = judged && given != judged->end()
                ? rowidsMismatch(raw.handle(), table.def, given->second)
                : rowsMismatch(file, tables.at(key).root, table.def, rules)) {
            return mismatch;
        }
    }
    return countersMismatch(file, tables, *t);
}

} // namespace dbimpl
