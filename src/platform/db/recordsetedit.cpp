// The edits of a recordset: the buffer of AddNew and Edit, and the rows that Update and Delete write.

#include "platform/db/lqerror.h"
#include "platform/db/recordsetimpl.h"
#include "platform/db/sqliteutil.h"

using dbimpl::Column;
using sqlite::quoted;

namespace {

std::optional<Value> parseDefault(const QString& literal, FieldType type)
{
    QString t = literal.trimmed();
    while (t.startsWith(QLatin1Char('(')) && t.endsWith(QLatin1Char(')'))) {
        t = t.mid(1, t.size() - 2).trimmed();
    }
    if (t.isEmpty() || t.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0) {
        return std::nullopt;
    }
    if (t.startsWith(QLatin1Char('\'')) && t.endsWith(QLatin1Char('\'')) && t.size() >= 2) {
        return Value(t.mid(1, t.size() - 2).replace(QLatin1String("''"), QLatin1String("'")));
    }
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    if (ok) {
        switch (type) {
        case FieldType::Currency:
            return Value(Currency::fromRaw(n));
        case FieldType::Boolean:
            return Value(n != 0);
        case FieldType::Double:
        case FieldType::Single:
            return Value(double(n));
        default:
            return Value(n);
        }
    }
    const double d = t.toDouble(&ok);
    if (ok) {
        return Value(d);
    }
    return std::nullopt;
}

void run(const dbimpl::Target& target, const SqlStatement& s)
{
    sqlite::Statement st(target.statements, s.text);
    st.bindAll(s);
    st.exec();
}

} // namespace

// --- the edit buffer and its writes -----------------------------------------------------------

// Converts and checks a value for a column the way the engine checks a field.
Value Recordset::Impl::prepared(int col, const Value& v) const
{
    const Column& c = cols[col];
    if (!c.typed) {
        return v;
    }
    const Value conv = v.convertedTo(c.def.type);
    if (conv.isNull()) {
        if (c.def.required && !c.def.counter) {
            throwError(Err::Required,
                       QStringLiteral("The field '%1' can't contain a Null value because the "
                                      "Required property for this field is set to True.")
                           .arg(c.def.name));
        }
        return conv;
    }
    if (c.def.type == FieldType::Text || c.def.type == FieldType::Memo) {
        const QString s = conv.toString();
        if (c.def.size > 0 && s.size() > c.def.size) {
            throwError(Err::TooSmall,
                       QStringLiteral("The field '%1' is too small to accept the amount of data "
                                      "you attempted to add.  Try inserting or pasting less data.")
                           .arg(c.def.name));
        }
        if (s.isEmpty() && !c.def.allowZeroLength) {
            throwError(Err::ZeroLength,
                       QStringLiteral("Field '%1' cannot be a zero-length string.").arg(c.def.name));
        }
    }
    return conv;
}

void Recordset::Impl::requireWritable() const
{
    if (type == dbOpenSnapshot) {
        throwError(Err::ReadOnlyObject);
    }
    if (!conn->isOpen()) {
        throwError(Err::ObjectInvalid);
    }
    if (conn->readOnly()) {
        throwError(Err::ReadOnlyObject);
    }
}

qint64 Recordset::Impl::reserveCounter(const dbimpl::TableMeta& meta)
{
    // The next counter is read from the file: inside a transaction the write lock comes first, so
    // that no other program takes the same number before this row is written.
    if (conn->inWorkspaceTransaction()) {
        conn->lockForWrite();
    }
    const dbimpl::Target target = conn->writeTarget();
    qint64 seq = 0;
    {
        sqlite::Statement has(target.statements,
                              QStringLiteral("SELECT 1 FROM %1 WHERE name = 'sqlite_sequence'")
                                  .arg(target.table(QStringLiteral("sqlite_master"))));
        if (has.step()) {
            sqlite::Statement st(target.statements,
                                 QStringLiteral("SELECT seq FROM %1 WHERE name = :t")
                                     .arg(target.table(QStringLiteral("sqlite_sequence"))));
            st.bind(":t", meta.def.name);
            if (st.step()) {
                seq = st.int64(0);
            }
        }
    }
    sqlite::Statement mx(target.statements,
                         QStringLiteral("SELECT ifnull(max(rowid), 0) FROM ") + target.table(meta.def.name));
    mx.step();
    return std::max(seq, mx.int64(0)) + 1;
}

// The WHERE text and values that locate the current row in a base table.
QString Recordset::Impl::keyWhere(int b, SqlStatement& st, int row) const
{
    if (cols.base(b).byRowid) {
        st.bind(QStringLiteral("k_rowid"), Value(rows.rowid(row)));
        return QStringLiteral("rowid = :k_rowid");
    }
    QStringList parts;
    int i = 0;
    for (int col : cols.base(b).keyColumns) {
        const QString p = QStringLiteral("k%1").arg(i++);
        parts << quoted(cols[col].origin) + QStringLiteral(" = :") + p;
        st.bind(p, rows.value(row, col));
    }
    return parts.join(QStringLiteral(" AND "));
}

void Recordset::Impl::updateAdd()
{
    int base = -1;
    for (int i = 0; i < ncols(); ++i) {
        if (buffer[size_t(i)] && cols[i].base >= 0) {
            if (base >= 0 && cols[i].base != base) {
                throwError(Err::ReadOnlyObject);
            }
            base = cols[i].base;
        }
    }
    if (base < 0 && cols.bases().size() == 1) {
        base = 0;
    }
    if (base < 0) {
        throwError(Err::ReadOnlyObject);
    }
    const dbimpl::TableMeta& meta = cols.base(base).meta;
    const dbimpl::Target target = conn->writeTarget();
    SqlStatement st;
    QStringList names;
    QStringList marks;
    int p = 0;
    bool counterSet = false;
    for (int i = 0; i < ncols(); ++i) {
        if (!buffer[size_t(i)] || cols[i].base != base) {
            continue;
        }
        const QString mark = QLatin1Char('v') + QString::number(p++);
        names << quoted(cols[i].origin);
        marks << QLatin1Char(':') + mark;
        st.bind(mark, *buffer[size_t(i)]);
        counterSet = counterSet || cols[i].origin.compare(meta.counterField, Qt::CaseInsensitive) == 0;
    }
    if (!meta.counterField.isEmpty() && !counterSet && reservedCounter) {
        names << quoted(meta.counterField);
        marks << QStringLiteral(":v_counter");
        st.bind(QStringLiteral("v_counter"), Value(*reservedCounter));
    }
    st.text = names.isEmpty()
        ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(target.table(meta.def.name))
        : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
              .arg(target.table(meta.def.name), names.join(QStringLiteral(", ")),
                   marks.join(QStringLiteral(", ")));
    run(target, st);
    const qint64 rowid = sqlite3_last_insert_rowid(target.db);

    if (type == dbOpenTable) {
        lastModified = rowid;
        if (load == Load::Loaded) {
            sqlite::Statement back(target.statements, tableSelect(target, QStringLiteral("rowid = :r")));
            back.bind(":r", Value(rowid));
            if (back.step()) {
                rows.append(back.handle(), true);
            }
        }
        return;
    }
    // Dynaset: the new row joins the set with what its base table now holds.
    QStringList fields;
    QList<int> colsOfBase;
    for (int i = 0; i < ncols(); ++i) {
        if (cols[i].base == base) {
            fields << quoted(cols[i].origin);
            colsOfBase << i;
        }
    }
    const int row = rows.appendEmpty(byRowid() ? std::optional<qint64>(rowid) : std::nullopt);
    for (int i = 0; i < ncols(); ++i) {
        if (buffer[size_t(i)] && cols[i].base != base) {
            rows.store(row, i, *buffer[size_t(i)]);
        }
    }
    if (!fields.isEmpty()) {
        sqlite::Statement back(target.statements,
                               QStringLiteral("SELECT %1 FROM %2 WHERE rowid = :r")
                                   .arg(fields.join(QStringLiteral(", ")), target.table(meta.def.name)));
        back.bind(":r", Value(rowid));
        if (back.step()) {
            for (int k = 0; k < colsOfBase.size(); ++k) {
                Value v;
                switch (back.columnType(k)) {
                case SQLITE_INTEGER:
                    v = Value(back.int64(k));
                    break;
                case SQLITE_FLOAT:
                    v = Value(back.real(k));
                    break;
                case SQLITE_NULL:
                    break;
                default:
                    v = Value(back.text(k));
                    break;
                }
                rows.store(row, colsOfBase[k], v);
            }
        }
    }
    lastModified = row;
}

void Recordset::Impl::updateEdit()
{
    requireCurrent();
    const int row = int(pos);
    for (int b = 0; b < cols.bases().size(); ++b) {
        SqlStatement st;
        QStringList sets;
        int p = 0;
        for (int i = 0; i < ncols(); ++i) {
            if (buffer[size_t(i)] && cols[i].base == b) {
                const QString mark = QLatin1Char('v') + QString::number(p++);
                sets << quoted(cols[i].origin) + QStringLiteral(" = :") + mark;
                st.bind(mark, *buffer[size_t(i)]);
            }
        }
        if (sets.isEmpty()) {
            continue;
        }
        if (!cols.baseUpdatable(b)) {
            throwError(Err::ReadOnlyObject);
        }
        const QString where = keyWhere(b, st, row);
        const dbimpl::Target target = conn->writeTarget();
        st.text = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                      .arg(target.table(cols.base(b).meta.def.name), sets.join(QStringLiteral(", ")), where);
        run(target, st);
        if (sqlite3_changes(target.db) == 0) {
            throwError(Err::RecordDeleted);
        }
    }
    for (int i = 0; i < ncols(); ++i) {
        if (buffer[size_t(i)]) {
            rows.store(row, i, *buffer[size_t(i)]);
        }
    }
    lastModified = type == dbOpenTable ? rows.rowid(row) : row;
}

// --- Recordset ---------------------------------------------------------------------------------

void Recordset::SetField(const QString& name, const Value& value)
{
    SetField(d().cols.indexOf(name), value);
}

void Recordset::SetField(int index, const Value& value)
{
    Impl& i = d();
    if (i.editMode == dbEditNone) {
        throwError(Err::UpdateWithoutAddNew);
    }
    if (index < 0 || index >= i.ncols()) {
        throwError(Err::ItemNotFound);
    }
    if (!i.cols.baseUpdatable(i.cols[index].base) && !(i.editMode == dbEditAdd && i.cols[index].base >= 0)) {
        throwError(Err::ReadOnlyObject,
                   QStringLiteral("Field '%1' is not updatable.").arg(i.cols[index].name));
    }
    i.buffer[size_t(index)] = i.prepared(index, value);
}

void Recordset::AddNew()
{
    Impl& i = d();
    i.requireWritable();
    i.buffer.assign(size_t(i.ncols()), std::nullopt);
    i.reservedCounter.reset();
    for (int c = 0; c < i.ncols(); ++c) {
        const Column& col = i.cols[c];
        if (!col.typed) {
            continue;
        }
        if (col.def.counter) {
            if (!i.reservedCounter) {
                i.reservedCounter = i.reserveCounter(i.cols.base(col.base).meta);
            }
            continue;
        }
        if (const auto v = parseDefault(col.def.defaultValue, col.def.type)) {
            i.buffer[size_t(c)] = v->convertedTo(col.def.type);
        }
    }
    // The counter reads back before the row is written, as the engine assigns it at AddNew.
    for (int c = 0; c < i.ncols(); ++c) {
        if (i.cols[c].typed && i.cols[c].def.counter && i.reservedCounter) {
            i.buffer[size_t(c)] = Value(*i.reservedCounter);
        }
    }
    i.editMode = dbEditAdd;
}

void Recordset::Edit()
{
    Impl& i = d();
    i.requireWritable();
    i.requireCurrent();
    i.buffer.assign(size_t(i.ncols()), std::nullopt);
    i.editMode = dbEditInProgress;
}

void Recordset::Update()
{
    Impl& i = d();
    if (i.editMode == dbEditNone) {
        throwError(Err::UpdateWithoutAddNew);
    }
    i.requireWritable();
    if (i.editMode == dbEditAdd) {
        i.updateAdd();
    } else {
        i.updateEdit();
    }
    i.editMode = dbEditNone;
    i.buffer.clear();
    i.reservedCounter.reset();
}

void Recordset::CancelUpdate()
{
    Impl& i = d();
    if (i.editMode == dbEditNone) {
        throwError(Err::UpdateWithoutAddNew);
    }
    i.editMode = dbEditNone;
    i.buffer.clear();
    i.reservedCounter.reset();
}

void Recordset::Delete()
{
    Impl& i = d();
    i.requireWritable();
    i.requireCurrent();
    int base = -1;
    for (int b = 0; b < i.cols.bases().size() && base < 0; ++b) {
        if (i.cols.baseUpdatable(b)) {
            base = b;
        }
    }
    if (base < 0) {
        throwError(Err::ReadOnlyObject);
    }
    SqlStatement st;
    const QString where = i.keyWhere(base, st, int(i.pos));
    const dbimpl::Target target = i.conn->writeTarget();
    st.text
        = QStringLiteral("DELETE FROM %1 WHERE %2").arg(target.table(i.cols.base(base).meta.def.name), where);
    run(target, st);
    i.rows.markDeleted(int(i.pos));
}
