// The schema entries of a damaged file: read from page 1's tree as any table's rows are, and the
// names each gives of the table or index it stands for.

#include "platform/db/salvagesteps.h"

namespace dbimpl {

namespace {

using btree::RawValue;
using btree::Record;

// An object's name as a CREATE statement gives it: quoted in any of SQLite's ways, or bare.
QString identifierAt(const QString& sql, int* at)
{
    // Skips leading blanks. At the end of the text the name is empty and *at stays at the end.
    while (*at < sql.size() && sql[*at].isSpace()) {
        ++*at;
    }
    if (*at >= sql.size()) {
        return {};
    }
    const QChar open = sql[*at];
    const QChar close = open == u'[' ? u']' : open;
    // A bracket closes with "]", while every other quote closes with itself. Inside these other
    // quotes a doubled closing quote stands for one, so "a""b" gives a"b.
    if (open == u'"' || open == u'[' || open == u'`' || open == u'\'') {
        QString name;
        for (int i = *at + 1; i < sql.size(); ++i) {
            if (sql[i] == close) {
                if (close != u']' && i + 1 < sql.size() && sql[i + 1] == close) {
                    name += close;
                    ++i;
                    continue;
                }
                *at = i + 1;
                return name;
            }
            name += sql[i];
        }
        // An unclosed quote gives an empty name and leaves *at on the quote.
        return {};
    }
    // A bare name runs over letters, digits and underscores, so "t1(" gives "t1". Any other first
    // character gives an empty name.
    const int start = *at;
    while (*at < sql.size() && (sql[*at].isLetterOrNumber() || sql[*at] == u'_')) {
        ++*at;
    }
    return sql.mid(start, *at - start);
}

// Skips the words, in order and in any case; false when the text does not go on with them.
bool skipWords(const QString& sql, int* at, std::initializer_list<const char*> words)
{
    // *at moves past each word as it matches, so a failure partway leaves it after the words
    // already matched. Callers therefore try optional words on a copy (probe), and restart from 0
    // after a failed CREATE TABLE.
    for (const char* word : words) {
        int probe = *at;
        while (probe < sql.size() && sql[probe].isSpace()) {
            ++probe;
        }
        const QLatin1StringView w(word);
        if (sql.mid(probe, w.size()).compare(w, Qt::CaseInsensitive) != 0) {
            return false;
        }
        *at = probe + int(w.size());
    }
    return true;
}

// Reads "CREATE TABLE [IF NOT EXISTS] name" or "CREATE [UNIQUE] INDEX [IF NOT EXISTS] name ON
// table". Any other text leaves the SQL names empty.
void namesFromSql(const QString& sql, SchemaEntry* entry)
{
    int at = 0;
    if (skipWords(sql, &at, { "CREATE", "TABLE" })) {
        int probe = at;
        if (skipWords(sql, &probe, { "IF", "NOT", "EXISTS" })) {
            at = probe;
        }
        entry->sqlName = identifierAt(sql, &at);
        return;
    }
    at = 0;
    if (!skipWords(sql, &at, { "CREATE" })) {
        return;
    }
    int probe = at;
    if (skipWords(sql, &probe, { "UNIQUE" })) {
        at = probe;
    }
    if (!skipWords(sql, &at, { "INDEX" })) {
        return;
    }
    probe = at;
    if (skipWords(sql, &probe, { "IF", "NOT", "EXISTS" })) {
        at = probe;
    }
    entry->sqlName = identifierAt(sql, &at);
    if (skipWords(sql, &at, { "ON" })) {
        entry->sqlTable = identifierAt(sql, &at);
    }
}

// An empty name never matches, so an unreadable name casts no vote.
bool sameName(const QString& a, const QString& b)
{
    return !a.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

namespace salvage {

// A table entry needs two votes, and any other entry needs all three. For example, a table entry
// with a damaged name but tbl_name and SQL both naming "Orders" still counts for Orders. The
// SQL-only fallback is used only when no entry qualifies at all.
std::vector<const SchemaEntry*> entriesOfTable(const std::vector<SchemaEntry>& schema, const QString& table)
{
    std::vector<const SchemaEntry*> entries;
    for (const SchemaEntry& e : schema) {
        const int votes = int(sameName(e.name, table)) + int(sameName(e.tableName, table))
            + int(sameName(e.sqlName, table));
        if ((e.type == QLatin1String("table") && votes >= 2) || votes == 3) {
            entries.push_back(&e);
        }
    }
    if (entries.empty()) {
        for (const SchemaEntry& e : schema) {
            if (e.type == QLatin1String("table") && sameName(e.sqlName, table)) {
                entries.push_back(&e);
            }
        }
    }
    return entries;
}

// Either of the index's two names may match, and so may either of its table's names.
bool entryNamesIndex(const SchemaEntry& e, const QString& index, const QString& table)
{
    return e.type == QLatin1String("index") && (sameName(e.name, index) || sameName(e.sqlName, index))
        && (sameName(e.tableName, table) || sameName(e.sqlTable, table));
}

} // namespace salvage

namespace {

// A value that is not text gives an empty name, which sameName treats as no name.
QString textOf(const RawValue& v)
{
    return v.kind == RawValue::Text ? QString::fromUtf8(v.bytes) : QString();
}

// These are the five columns of sqlite_master: type, name, tbl_name, rootpage and sql. rootpage
// may be an integer or null, sql may be text or null, and the other three must be text.
SalvageTable schemaTable()
{
    SalvageTable t;
    t.name = QStringLiteral("sqlite_master");
    t.columns = 5;
    t.valueReadable = [](int column, const RawValue& v) {
        switch (column) {
        case 3:
            return v.kind == RawValue::Integer || v.kind == RawValue::Null;
        case 4:
            return v.kind == RawValue::Text || v.kind == RawValue::Null;
        default:
            return v.kind == RawValue::Text;
        }
    };
    return t;
}

} // namespace

std::optional<std::vector<SchemaEntry>> readSchema(CellReader& cells)
{
    // Gives no schema at all when the file or page 1's header cannot be read.
    if (!cells.file().valid() || !cells.file().header(1)) {
        return std::nullopt;
    }
    const std::vector<SalvageTable> tables { schemaTable() };
    salvage::Evidence evidence(cells, tables);
    // The tree rooted at page 1 is walked as the rows of one table, with its leaves settled, and
    // no index or row judging follows.
    salvage::walkTable(evidence, 0, { 1 });
    salvage::settleLeaves(evidence);
    const TableSalvage& read = evidence.of[0].out;
    std::vector<SchemaEntry> schema;
    for (const auto& [rowid, record] : read.rows) {
        const Record& row = *record;
        SchemaEntry e;
        e.type = textOf(row[0]);
        e.name = textOf(row[1]);
        e.tableName = textOf(row[2]);
        const qint64 root = row[3].kind == RawValue::Integer ? row[3].integer : 0;
        // A root is kept only as an integer from 1 to the page count. With 10 pages, a root of 12
        // becomes 0, which salvageTables counts as damage.
        e.root = root > 0 && root <= qint64(cells.file().pageCount()) ? quint32(root) : 0;
        namesFromSql(textOf(row[4]), &e);
        schema.push_back(std::move(e));
    }
    return schema;
}

// A name counts at most once, and only when some entry naming it has a root that reads.
int matchingTables(const std::vector<SchemaEntry>& schema, const QStringList& names)
{
    int matches = 0;
    for (const QString& name : names) {
        const std::vector<const SchemaEntry*> entries = salvage::entriesOfTable(schema, name);
        matches
            += std::any_of(entries.begin(), entries.end(), [](const SchemaEntry* e) { return e->root != 0; })
            ? 1
            : 0;
    }
    return matches;
}

} // namespace dbimpl
