// The searches of a recordset: Seek on a table's index, and the Find family over the loaded rows.

#include "platform/db/lqerror.h"
#include "platform/db/recordsetimpl.h"
#include "platform/db/sqliteutil.h"

#include <algorithm>

using dbimpl::TableMeta;
using sqlite::quoted;

namespace {

// Compares two strings code unit by code unit, upper-casing only a to z on each side. For example,
// "Ab" matches "aB" but "é" does not match "É". Strings of different length never match.
bool textEqualNoCase(const QString& a, const QString& b)
{
    // The same folding as the files' NOCASE collation: ASCII letters only.
    if (a.size() != b.size()) {
        return false;
    }
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode();
        char16_t y = b[i].unicode();
        if (x >= 'a' && x <= 'z') {
            x = char16_t(x - 32);
        }
        if (y >= 'a' && y <= 'z') {
            y = char16_t(y - 32);
        }
        if (x != y) {
            return false;
        }
    }
    return true;
}

// A null on either side matches nothing, not even another null. Two texts compare without case,
// and two currencies compare exactly. When either side is a date, both compare as dates, and a
// conversion that fails counts as no match.
bool valuesMatch(const Value& a, const Value& b)
{
    if (a.isNull() || b.isNull()) {
        return false;
    }
    using K = Value::Kind;
    if (a.kind() == K::Text && b.kind() == K::Text) {
        return textEqualNoCase(a.toString(), b.toString());
    }
    if (a.kind() == K::Currency && b.kind() == K::Currency) {
        return a.toCurrency() == b.toCurrency();
    }
    if (a.kind() == K::Date || b.kind() == K::Date) {
        try {
            return a.toDateTime() == b.toDateTime();
        } catch (const LqError&) {
            return false;
        }
    }
    // A text against a number compares numerically when the text converts, so "12" matches 12.0.
    // When it does not convert, both sides compare as text.
    if (a.kind() == K::Text || b.kind() == K::Text) {
        try {
            return a.toDouble() == b.toDouble();
        } catch (const LqError&) {
            return textEqualNoCase(a.toString(), b.toString());
        }
    }
    return a.toDouble() == b.toDouble();
}

} // namespace

// Steps from `from` by `step` (1 or -1) until it leaves [0, nrows), skipping deleted rows. The
// first match becomes the current row. With no match, noMatch is set and pos is left where it was.
void Recordset::Impl::find(const std::function<bool(int)>& match, int from, int step)
{
    // Loads the full row set first, so the walk covers every row and not only what a Seek loaded.
    ensureFull();
    noMatch = true;
    for (int i = from; i >= 0 && i < nrows(); i += step) {
        if (!rows.isDeleted(i) && match(i)) {
            pos = i;
            noMatch = false;
            return;
        }
    }
}

// --- Recordset ---------------------------------------------------------------------------------

void Recordset::setIndex(const QString& indexName)
{
    Impl& i = d();
    // The index name is checked against the table's definition. The stored name takes the
    // definition's spelling.
    if (i.type != dbOpenTable) {
        throwError(Err::NotSupported);
    }
    const IndexDef* ix = i.cols.base(0).meta.index(indexName);
    if (!ix) {
        throwError(Err::ItemNotFound, QStringLiteral("'%1' is not an index in this table.").arg(indexName));
    }
    i.indexName = ix->name;
    i.indexFields = ix->fields;
    // Emptying the rows and marking them Unloaded makes the next load read them again in the new
    // index's order.
    i.rows.clear();
    i.load = Impl::Load::Unloaded;
    i.pos = 0;
}

QString Recordset::Index() const
{
    return d().indexName;
}

void Recordset::Seek(const QString& comparison, const QList<Value>& keys)
{
    Impl& i = d();
    if (i.type != dbOpenTable) {
        throwError(Err::NotSupported);
    }
    // Seek needs a current index chosen by setIndex first.
    if (i.indexFields.isEmpty()) {
        throwError(Err::NotSupported, QStringLiteral("Operation invalid without a current index."));
    }
    static const QStringList ops = { QStringLiteral("="), QStringLiteral(">="), QStringLiteral(">"),
                                     QStringLiteral("<="), QStringLiteral("<") };
    const QString op = comparison.trimmed();
    // The keys may cover a leading part of the index. Two keys on a three-field index compare only
    // its first two fields.
    if (!ops.contains(op) || keys.isEmpty() || keys.size() > i.indexFields.size()) {
        throwError(Err::InvalidArgument);
    }
    const TableMeta& meta = i.cols.base(0).meta;
    SqlStatement st;
    QStringList lhs;
    QStringList rhs;
    for (int k = 0; k < keys.size(); ++k) {
        const FieldDef* f = meta.def.field(i.indexFields[k]);
        const QString mark = QStringLiteral("s%1").arg(k);
        lhs << quoted(i.indexFields[k]);
        rhs << QLatin1Char(':') + mark;
        // Each key is converted to its field's type so SQLite compares like with like. A field the
        // table lacks gets its key bound unchanged.
        st.bind(mark, f ? keys[k].convertedTo(f->type) : keys[k]);
    }
    // Several keys form row values, for example ("a", "b") >= (:s0, :s1), which SQLite compares
    // left to right.
    const QString left
        = keys.size() == 1 ? lhs[0] : QLatin1Char('(') + lhs.join(QStringLiteral(", ")) + QLatin1Char(')');
    const QString right
        = keys.size() == 1 ? rhs[0] : QLatin1Char('(') + rhs.join(QStringLiteral(", ")) + QLatin1Char(')');
    // For < and <=, descending order makes LIMIT 1 return the nearest row below the key. For =, >=
    // and >, ascending order returns the nearest row at or above it.
    const bool descending = op.startsWith(QLatin1Char('<'));
    const dbimpl::Target target = i.conn->readTarget();
    st.text = QStringLiteral("SELECT rowid FROM %1 WHERE %2 %3 %4")
                  .arg(target.table(i.tableName), left, op, right)
        + i.orderClause(descending) + QStringLiteral(" LIMIT 1");
    sqlite::Statement q(target.statements, st.text);
    q.bindAll(st);
    // With no row found, a fully loaded set moves pos past its last row. Otherwise the store is
    // emptied and marked Partial.
    if (!q.step()) {
        i.noMatch = true;
        if (i.load == Impl::Load::Loaded) {
            i.pos = i.nrows();
        } else {
            i.rows.clear();
            i.load = Impl::Load::Partial;
            i.pos = 0;
        }
        return;
    }
    const qint64 rowid = q.int64(0);
    i.noMatch = false;
    // A fully loaded set reuses the row it already holds. Any other case loads just that row by
    // rowid.
    if (i.load == Impl::Load::Loaded) {
        const int row = i.rows.rowOf(rowid);
        if (row >= 0) {
            i.pos = row;
            return;
        }
    }
    i.loadSingle(rowid);
}

bool Recordset::NoMatch() const
{
    return d().noMatch;
}

void Recordset::FindFirst(const QString& field, const Value& value)
{
    Impl& i = d();
    const int col = i.cols.indexOf(field);
    i.find([&](int row) { return valuesMatch(i.rows.value(row, col), value); }, 0, 1);
}

void Recordset::FindNext(const QString& field, const Value& value)
{
    Impl& i = d();
    const int col = i.cols.indexOf(field);
    i.ensureFull();
    // The search starts after the current row. A pos of -1, before the first row, clamps to 0.
    i.find([&](int row) { return valuesMatch(i.rows.value(row, col), value); }, int(std::max(0L, i.pos + 1)),
           1);
}

void Recordset::FindLast(const QString& field, const Value& value)
{
    Impl& i = d();
    const int col = i.cols.indexOf(field);
    i.ensureFull();
    i.find([&](int row) { return valuesMatch(i.rows.value(row, col), value); }, i.nrows() - 1, -1);
}

void Recordset::FindPrevious(const QString& field, const Value& value)
{
    Impl& i = d();
    const int col = i.cols.indexOf(field);
    i.ensureFull();
    // Clamping pos to nrows lets a position past the end start at the last row. A pos of 0 starts
    // at -1 and finds nothing.
    i.find([&](int row) { return valuesMatch(i.rows.value(row, col), value); },
           int(std::min<long>(i.pos, i.nrows()) - 1), -1);
}

void Recordset::FindFirst(const std::function<bool(Recordset&)>& match)
{
    Impl& i = d();
    const long saved = i.pos;
    // The callback reads each candidate through the Recordset, so pos is moved to that row before
    // the call. The saved pos is restored when nothing matches.
    i.find(
        [&](int row) {
            i.pos = row;
            return match(*this);
        },
        0, 1);
    if (i.noMatch) {
        i.pos = saved;
    }
}
