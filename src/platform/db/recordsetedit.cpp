// The edits of a recordset: the buffer of AddNew and Edit, and the rows that Update and Delete write.

#include "platform/db/lqerror.h"
#include "platform/db/recordsetimpl.h"
#include "platform/db/sqliteutil.h"

using dbimpl::Column;
using sqlite::quoted;

namespace {

// Reads a column's default literal as a value of the field's type, or gives no value. Enclosing
// parentheses are stripped, so "((5))" reads as 5. NULL or nothing gives no default. A quoted
// literal becomes text, with each doubled quote made single, so 'it''s' reads as it's. An integer
// is read by the field type. Any other number reads as a double. Any other text, such as an
// expression, gives no default.
std::optional<Value> parseDefault(const QString& literal, FieldType type)
{
    QString t = literal.trimmed();
    while (t.startsWith(QLatin1Char('(')) && t.endsWith(QLatin1Char(')'))) {
        t = t.mid(1, t.size() - 2).trimmed();
    }
    if (t.isEmpty() || t.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0) {
        return std::nullopt;
    }
    // A lone "'" both starts and ends with a quote, so the size check keeps it from being cut to
    // text. It then fails both number reads and gives no default.
    if (t.startsWith(QLatin1Char('\'')) && t.endsWith(QLatin1Char('\'')) && t.size() >= 2) {
        return Value(t.mid(1, t.size() - 2).replace(QLatin1String("''"), QLatin1String("'")));
    }
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    if (ok) {
        switch (type) {
        // For a Currency field the integer is taken as Currency's raw value through fromRaw, not
        // as a count of whole units.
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
    // Only a literal that is not an integer gets here, for example "2.5". It stays a double
    // whatever the field type, and AddNew converts it afterwards.
    const double d = t.toDouble(&ok);
    if (ok) {
        return Value(d);
    }
    return std::nullopt;
}

} // namespace

// --- the edit buffer and its writes -----------------------------------------------------------

// Converts and checks a value for a column the way the engine checks a field.
Value Recordset::Impl::prepared(int col, const Value& v) const
{
    // Columns with no type (computed ones) pass through unchanged. The others are converted to the
    // field's type before the rules are checked. A required counter may be Null, since its number
    // comes from reserveCounter or from the insert itself.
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
        // A size of 0 sets no limit. Otherwise the length counts characters: with a size of 10, an
        // 11-character text raises "too small".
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

// The checks run in this order. A snapshot is refused as read-only even when its connection is
// closed. Only then does a closed connection give ObjectInvalid, and after that a read-only
// connection is refused.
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

// The next counter is one past the larger of the table's sqlite_sequence entry and its largest
// rowid. With seq 40 and max(rowid) 37 it gives 41. An empty table with no sequence row gives 1.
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
        // SQLite creates sqlite_sequence only once some table uses AUTOINCREMENT, so the query
        // first checks that it exists before reading from it.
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

// The WHERE text that locates a row in a base table, its values bound by bindKey.
QString Recordset::Impl::keyText(int b) const
{
    // The placeholders follow keyColumns in order, and bindKey binds the values in that same
    // order.
    if (cols.base(b).byRowid) {
        return QStringLiteral("rowid = ?");
    }
    QStringList parts;
    for (int col : cols.base(b).keyColumns) {
        parts << quoted(cols[col].origin) + QStringLiteral(" = ?");
    }
    return parts.join(QStringLiteral(" AND "));
}

// Binds the key values of a row to the places that follow the last bound.
void Recordset::Impl::bindKey(sqlite::Statement& st, int& bound, int b, int row) const
{
    // The key values come from the row as it is loaded. updateEdit binds them before it stores the
    // buffer into the row, so an edit that changes a key field still finds the row by its old key.
    if (cols.base(b).byRowid) {
        st.bind(++bound, Value(rows.rowid(row)));
        return;
    }
    for (int col : cols.base(b).keyColumns) {
        st.bind(++bound, rows.value(row, col));
    }
}

void Recordset::Impl::updateAdd()
{
    // A new row can go to one base table only. Fields set in two base tables raise "read-only". If
    // no field is set and the recordset has a single base table, the row goes there.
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
    // The columns the row sets, and -1 for the counter reserved at AddNew when it sets no other.
    std::vector<int> set;
    bool counterSet = false;
    for (int i = 0; i < ncols(); ++i) {
        if (buffer[size_t(i)] && cols[i].base == base) {
            set.push_back(i);
            // Field names in the file compare without regard to letter case. This lets a counter
            // the recordset holds be found among the set columns, so that it is not bound twice.
            counterSet = counterSet || cols[i].origin.compare(meta.counterField, Qt::CaseInsensitive) == 0;
        }
    }
    if (!meta.counterField.isEmpty() && !counterSet && reservedCounter) {
        set.push_back(-1);
    }
    const QString& text = cols.base(base).texts->insert.get(target.schema, set, [&] {
        if (set.empty()) {
            // This case is reached only when no field is set and no counter was reserved. The
            // table then fills every column from its own defaults.
            return QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(target.table(meta.def.name));
        }
        QStringList names;
        for (int i : set) {
            names << quoted(i < 0 ? meta.counterField : cols[i].origin);
        }
        return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(target.table(meta.def.name), names.join(QStringLiteral(", ")),
                 QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
    });
    {
        sqlite::Statement st(target.statements, text);
        int bound = 0;
        for (int i : set) {
            // Each value is bound in the order of set, which is the order in which the names were
            // listed. The -1 entry binds the reserved counter.
            st.bind(++bound, i < 0 ? Value(*reservedCounter) : *buffer[size_t(i)]);
        }
        st.exec();
    }
    const qint64 rowid = sqlite3_last_insert_rowid(target.db);

    // For a table recordset, LastModified is the new rowid. If the rows are already loaded, the
    // new row is read back through tableSelect and appended. If they are not loaded yet, it
    // arrives with the load.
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
    std::vector<int> colsOfBase;
    for (int i = 0; i < ncols(); ++i) {
        if (cols[i].base == base) {
            colsOfBase.push_back(i);
        }
    }
    // A dynaset appends the row itself. Fields of other base tables keep the values buffered for
    // them, because nothing was written there. The base table's fields are read back from the
    // file, so defaults the table filled in show in the row.
    const int row = rows.appendEmpty(byRowid() ? std::optional<qint64>(rowid) : std::nullopt);
    for (int i = 0; i < ncols(); ++i) {
        if (buffer[size_t(i)] && cols[i].base != base) {
            rows.store(row, i, *buffer[size_t(i)]);
        }
    }
    if (!colsOfBase.empty()) {
        const QString& text = cols.base(base).texts->readBack.get(target.schema, colsOfBase, [&] {
            QStringList fields;
            for (int i : colsOfBase) {
                fields << quoted(cols[i].origin);
            }
            return QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?")
                .arg(fields.join(QStringLiteral(", ")), target.table(meta.def.name));
        });
        sqlite::Statement back(target.statements, text);
        back.bind(1, Value(rowid));
        if (back.step()) {
            for (int k = 0; k < int(colsOfBase.size()); ++k) {
                Value v;
                // Each value is turned into a Value by its SQLite storage class. Integers and
                // reals keep their kind, and Null stays an empty Value. Every other class is read
                // as text.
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
                rows.store(row, colsOfBase[size_t(k)], v);
            }
        }
    }
    // For a dynaset, LastModified is the position of the appended row and not a rowid.
    lastModified = row;
}

void Recordset::Impl::updateEdit()
{
    // Each base table with set fields gets one UPDATE, and base tables with nothing set are
    // skipped. A set field in a base table that cannot be updated raises "read-only". When an
    // UPDATE changes no row, the row is gone from the file, and "record deleted" is raised.
    requireCurrent();
    const int row = int(pos);
    for (int b = 0; b < cols.bases().size(); ++b) {
        std::vector<int> set;
        for (int i = 0; i < ncols(); ++i) {
            if (buffer[size_t(i)] && cols[i].base == b) {
                set.push_back(i);
            }
        }
        if (set.empty()) {
            continue;
        }
        if (!cols.baseUpdatable(b)) {
            throwError(Err::ReadOnlyObject);
        }
        const dbimpl::Target target = conn->writeTarget();
        const QString& text = cols.base(b).texts->update.get(target.schema, set, [&] {
            QStringList sets;
            for (int i : set) {
                sets << quoted(cols[i].origin) + QStringLiteral(" = ?");
            }
            return QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                .arg(target.table(cols.base(b).meta.def.name), sets.join(QStringLiteral(", ")), keyText(b));
        });
        {
            sqlite::Statement st(target.statements, text);
            int bound = 0;
            for (int i : set) {
                st.bind(++bound, *buffer[size_t(i)]);
            }
            bindKey(st, bound, b, row);
            st.exec();
        }
        if (sqlite3_changes(target.db) == 0) {
            throwError(Err::RecordDeleted);
        }
    }
    // The buffered values go into the loaded row only after every write has succeeded.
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
    // The overload that takes an index checks its range. It raises "item not found" for any index
    // outside the columns.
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
    // During AddNew, a field of any base table can be set, even one that Edit could not update.
    // The value is converted and checked now, so a bad value fails at SetField rather than at
    // Update.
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
    // AddNew throws away any pending buffer and any reserved counter. One counter is reserved for
    // each AddNew, from the base table of the first counter column.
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
    // Edit starts with an empty buffer, so Update writes only the fields set after it.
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
    // If the write throws, the steps after it are skipped. EditMode and the buffer then stay as
    // they were, and the caller can retry or call CancelUpdate.
    dbimpl::SoloWrite solo(*i.conn);
    if (i.editMode == dbEditAdd) {
        i.updateAdd();
    } else {
        i.updateEdit();
    }
    solo.commit();
    i.editMode = dbEditNone;
    i.buffer.clear();
    i.reservedCounter.reset();
}

// A reserved counter is simply dropped. Nothing has been written, so the next AddNew may reserve
// the same number again.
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
    // The row is deleted from the first base table that can be updated, found in the order of the
    // bases. Other base tables are left untouched.
    for (int b = 0; b < i.cols.bases().size() && base < 0; ++b) {
        if (i.cols.baseUpdatable(b)) {
            base = b;
        }
    }
    if (base < 0) {
        throwError(Err::ReadOnlyObject);
    }
    dbimpl::SoloWrite solo(*i.conn);
    const dbimpl::Target target = i.conn->writeTarget();
    // The statement does not depend on which fields are set, so it is fetched with an empty column
    // set.
    const QString& text = i.cols.base(base).texts->remove.get(target.schema, {}, [&] {
        return QStringLiteral("DELETE FROM %1 WHERE %2")
            .arg(target.table(i.cols.base(base).meta.def.name), i.keyText(base));
    });
    {
        sqlite::Statement st(target.statements, text);
        int bound = 0;
        i.bindKey(st, bound, base, int(i.pos));
        st.exec();
    }
    solo.commit();
    // Once the delete is committed, the current row is marked as deleted in the loaded rows, not
    // removed from them.
    i.rows.markDeleted(int(i.pos));
}
