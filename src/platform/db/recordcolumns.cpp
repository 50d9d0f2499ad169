/*
 * Builds the column list of a recordset, from a table's own fields or from a prepared statement's
 * result columns, and indexes it by name. A statement column that SQLite traces to a field of a
 * known table takes that field's definition and a base, one base per table; any other column is
 * computed, typed Currency or Text by its name. A base not located by rowid is updatable only when
 * all its key fields are among the columns. ofQuery keeps its result on the connection so later
 * recordsets of the same text reuse it.
 */
#include "platform/db/recordcolumns.h"

#include "platform/db/lqerror.h"

#include <sqlite3.h>

namespace dbimpl {

namespace {

QString unbracketed(const QString& name)
{
    // Only one enclosing pair of brackets is stripped; a name with a lone bracket stays as it is.
    if (name.size() >= 2 && name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']'))) {
        return name.mid(1, name.size() - 2);
    }
    return name;
}

} // namespace

RecordColumns RecordColumns::ofTable(const TableMeta& meta)
{
    RecordColumns rc;
    Base b;
    b.meta = meta;
    b.byRowid = true;
    rc.m_bases.append(b);
    for (const FieldDef& f : meta.def.fields) {
        Column c;
        c.name = f.name;
        c.table = meta.def.name;
        c.origin = f.name;
        c.def = f;
        c.typed = true;
        c.base = 0;
        rc.m_cols.append(c);
    }
    rc.buildNameIndex();
    return rc;
}

RecordColumns RecordColumns::ofStatement(Connection& conn, sqlite3_stmt* h, int first, bool byRowid)
{
    RecordColumns rc;
    QList<Column>& cols = rc.m_cols;
    QList<Base>& bases = rc.m_bases;
    QHash<QString, int> baseOf;
    const int count = sqlite3_column_count(h);
    for (int i = first; i < count; ++i) {
        Column c;
        c.name = QString::fromUtf8(sqlite3_column_name(h, i));
        const char* tbl = sqlite3_column_table_name(h, i);
        const char* org = sqlite3_column_origin_name(h, i);
        const TableMeta* meta = tbl ? conn.table(QString::fromUtf8(tbl)) : nullptr;
        // An expression column has no table or origin name, so it stays untyped, with base -1, as
        // does one whose field the catalogue lacks.
        if (meta && org) {
            const int fi = meta->fieldIndex(QString::fromUtf8(org));
            if (fi >= 0) {
                c.table = meta->def.name;
                c.origin = meta->def.fields[fi].name;
                c.def = meta->def.fields[fi];
                c.typed = true;
                // Bases are keyed by the lower-cased table name, so columns of one table share one
                // base however they were spelled.
                const QString key = c.table.toLower();
                auto it = baseOf.find(key);
                if (it == baseOf.end()) {
                    Base b;
                    b.meta = *meta;
                    b.byRowid = byRowid;
                    it = baseOf.insert(key, int(bases.size()));
                    bases.append(b);
                }
                c.base = it.value();
            }
        }
        if (!c.typed) {
            c.def.name = c.name;
            c.money = conn.isMoneyName(c.name);
            c.def.type = c.money ? FieldType::Currency : FieldType::Text;
        }
        cols.append(c);
    }
    for (int b = 0; b < bases.size(); ++b) {
        if (bases[b].byRowid) {
            continue;
        }
        // Each key field is matched to the first column of this base that selects it.
        const QStringList keys = bases[b].meta.keyFields();
        QList<int> keyCols;
        for (const QString& k : keys) {
            for (int i = 0; i < cols.size(); ++i) {
                if (cols[i].base == b && cols[i].origin.compare(k, Qt::CaseInsensitive) == 0) {
                    keyCols << i;
                    break;
                }
            }
        }
        // A missing key field keeps nothing, which baseUpdatable reads as not updatable. Example:
        // key (A, B) with only A selected gives one column against two keys.
        if (!keys.isEmpty() && keyCols.size() == keys.size()) {
            bases[b].keyColumns = keyCols;
        }
    }
    rc.buildNameIndex();
    return rc;
}

RecordColumns RecordColumns::ofQuery(Connection& conn, const QString& text, sqlite3_stmt* h)
{
    // The kept columns share their EditTexts through a shared pointer, so recordsets of one text
    // build each edit text once.
    if (const auto kept = conn.queryColumns(text)) {
        return *kept;
    }
    // A query's bases are always located by key, never by rowid.
    auto columns = std::make_shared<const RecordColumns>(ofStatement(conn, h, 0, false));
    conn.keepQueryColumns(text, columns);
    return *columns;
}

void RecordColumns::buildNameIndex()
{
    m_byLowerName.clear();
    m_byExactName.clear();
    // The first column of a name wins.
    for (int i = int(m_cols.size()) - 1; i >= 0; --i) {
        // Example: columns 2 and 5 both named "Total": 5 is inserted first, then 2 overwrites it.
        // The "table.field" form is added only for columns that trace to a table.
        m_byLowerName.insert(m_cols[i].name.toLower(), i);
        if (!m_cols[i].table.isEmpty()) {
            m_byLowerName.insert((m_cols[i].table + QLatin1Char('.') + m_cols[i].origin).toLower(), i);
        }
    }
    for (const Column& c : m_cols) {
        // The exact spelling maps to what the folded lookup gives, so two columns that differ only
        // in case still resolve to the first.
        m_byExactName.insert(c.name, m_byLowerName.value(c.name.toLower()));
    }
}

int RecordColumns::indexOf(const QString& name) const
{
    // The exact hash is tried first; only a miss pays for unbracketing and folding the name.
    const auto exact = m_byExactName.find(name);
    if (exact != m_byExactName.end()) {
        return exact.value();
    }
    const auto it = m_byLowerName.find(unbracketed(name).toLower());
    if (it == m_byLowerName.end()) {
        throwError(Err::ItemNotFound, QStringLiteral("Item not found in this collection ('%1').").arg(name));
    }
    return it.value();
}

} // namespace dbimpl
