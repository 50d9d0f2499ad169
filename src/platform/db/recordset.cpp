/*
 * Implements Recordset over an Impl holding the columns, the loaded rows and a current position,
 * together with FieldRef, which reads one field and rewords conversion failures so that they name
 * the row. A table-type recordset loads its rows only when first needed, and setBookmark before
 * that loads one row alone (Partial); other recordsets load all their rows when opened. Each move
 * first calls ensureFull and skips deleted rows. FieldPlace gathers the file, table and row-naming
 * columns for such messages, and PlaceText turns them into text.
 */
#include "platform/db/recordset.h"

#include "platform/db/lqerror.h"
#include "platform/db/recordsetimpl.h"
#include "platform/db/sqliteutil.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>

using dbimpl::Connection;
using dbimpl::TableMeta;
using sqlite::quoted;

namespace {

const QRegularExpression& compoundPattern()
{
    // The pattern is built once; word bounds keep a keyword inside a longer word such as REUNIONS
    // from matching.
    static const QRegularExpression pattern(QStringLiteral("\\b(UNION|INTERSECT|EXCEPT)\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// The fields that name a row in a message: its table's key, and the "... ID" fields by which the
// program's windows show rows.
bool isRowName(const QString& field, const QStringList& keys)
{
    // Example: with keys {"Code"}, "code" and "Account ID" name a row, "Name" does not.
    return keys.contains(field, Qt::CaseInsensitive)
        || field.endsWith(QLatin1String(" ID"), Qt::CaseInsensitive);
}

} // namespace

// --- loading ---------------------------------------------------------------------------------

void Recordset::Impl::setColumns(dbimpl::RecordColumns columns)
{
    cols = std::move(columns);
    std::vector<dbimpl::CellReading> readings;
    readings.reserve(size_t(cols.size()));
    for (int i = 0; i < cols.size(); ++i) {
        // Each reading pairs whether the column has a type to apply, a field's or Currency for a
        // money column, with that type.
        readings.push_back({ cols[i].typed || cols[i].money, cols[i].def.type });
    }
    // A recordset without a connection gets no row memory.
    rows.setMemory(conn ? conn->rowMemory() : nullptr);
    rows.setColumns(std::move(readings));
}

QString Recordset::Impl::tableSelect(const dbimpl::Target& target, const QString& where) const
{
    // rowid is selected before the fields, so each table row carries its rowid with them.
    QString sql = QStringLiteral("SELECT rowid, * FROM ") + target.table(tableName);
    if (!where.isEmpty()) {
        sql += QStringLiteral(" WHERE ") + where;
    }
    return sql;
}

QString Recordset::Impl::orderClause(bool descending) const
{
    QStringList parts;
    for (const QString& f : indexFields) {
        parts << quoted(f) + (descending ? QStringLiteral(" DESC") : QString());
    }
    // rowid closes the order, so rows equal on every index field still come in a fixed order.
    // Example: index fields (Name) give ORDER BY the quoted Name, then rowid.
    parts << (descending ? QStringLiteral("rowid DESC") : QStringLiteral("rowid"));
    return QStringLiteral(" ORDER BY ") + parts.join(QStringLiteral(", "));
}

void Recordset::Impl::loadAll()
{
    rows.clear();
    if (fromTable) {
        const dbimpl::Target target = conn->readTarget();
        sqlite::Statement st(target.statements,
                             tableSelect(target) + (type == dbOpenTable ? orderClause() : QString()));
        while (st.step()) {
            rows.append(st.handle(), true);
        }
    } else {
        conn->requireOwnRead();
        sqlite::Statement st(conn->statements(), source.text);
        st.bindAll(source);
        while (st.step()) {
            // A statement's rows keep rowids only when the recordset locates its rows by rowid.
            rows.append(st.handle(), byRowid());
        }
    }
    load = Load::Loaded;
}

// A table recordset loads its rows when first needed; a Seek before that loads the one row found.
void Recordset::Impl::ensureFull()
{
    if (load == Load::Loaded) {
        return;
    }
    std::optional<qint64> current;
    // Under Partial the single loaded row's rowid is kept so that the position survives the full
    // load.
    if (load == Load::Partial && pos >= 0 && pos < nrows()) {
        current = rows.rowid(int(pos));
    }
    const bool fromStart = load == Load::Unloaded;
    loadAll();
    if (fromStart) {
        pos = rows.firstLive();
    } else {
        // Example: setBookmark loaded rowid 42 alone at pos 0; the full load finds 42 at, say, 17
        // and pos becomes 17. If 42 has gone, pos is put at nrows, which is EOF.
        pos = current ? rows.rowOf(*current) : nrows();
        if (pos < 0) {
            pos = nrows();
        }
    }
}

// Loads the one row of a rowid when the table is not loaded yet.
bool Recordset::Impl::loadSingle(qint64 rowid)
{
    const dbimpl::Target target = conn->readTarget();
    sqlite::Statement st(target.statements, tableSelect(target, QStringLiteral("rowid = :r")));
    st.bind(":r", Value(rowid));
    // Rows are cleared and the state set before the step, so a miss leaves an empty Partial set
    // with pos 0, which requireCurrent reports as no current record.
    rows.clear();
    load = Load::Partial;
    pos = 0;
    if (!st.step()) {
        return false;
    }
    rows.append(st.handle(), true);
    return true;
}

void Recordset::Impl::requireCurrent()
{
    // Only Unloaded triggers a load here: a Partial set keeps its single row current without
    // loading the rest.
    if (load == Load::Unloaded) {
        ensureFull();
    }
    if (pos < 0 || pos >= nrows()) {
        throwError(Err::NoCurrentRecord);
    }
    if (rows.isDeleted(int(pos))) {
        throwError(Err::RecordDeleted);
    }
}

Value Recordset::Impl::read(int col)
{
    if (col < 0 || col >= ncols()) {
        throwError(Err::ItemNotFound);
    }
    // While editing, a value set in the buffer wins; a new row reads Null for every field not set,
    // with no current row needed.
    if (editMode != dbEditNone && buffer[size_t(col)]) {
        return *buffer[size_t(col)];
    }
    if (editMode == dbEditAdd) {
        return {};
    }
    requireCurrent();
    return rows.value(int(pos), col);
}

// --- FieldRef --------------------------------------------------------------------------------

FieldRef& FieldRef::operator=(const Value& value)
{
    if (m_index >= 0) {
        m_rs.SetField(m_index, value);
    } else {
        m_rs.SetField(m_name, value);
    }
    // The cached read is dropped so the next value() fetches what was just set.
    m_read.reset();
    return *this;
}

Value FieldRef::value() const
{
    if (m_read) {
        return *m_read;
    }
    return m_index >= 0 ? m_rs.FieldValue(m_index) : m_rs.FieldValue(m_name);
}

template <typename Convert> auto FieldRef::converted(Convert convert) const
{
    std::optional<Value> fetched;
    // The cached value is used by reference; otherwise fetched holds the fresh value while the
    // conversion runs.
    const Value& v = m_read ? *m_read : fetched.emplace(value());
    try {
        return convert(v);
    } catch (const LqError& e) {
        // Only Null, type mismatch and overflow failures are reworded with the row's place; any
        // other error passes through unchanged.
        if (e.number() != Err::InvalidUseOfNull && e.number() != Err::TypeMismatch
            && e.number() != Err::Overflow) {
            throw;
        }
        throw unreadable(e.number(), e.text());
    }
}

LqError FieldRef::unreadable(int number, const QString& text) const
{
    const int index = m_index >= 0 ? m_index : m_rs.fieldIndex(m_name);
    RowPlace place = m_rs.FieldPlace(index);
    const QString placed = text + QStringLiteral(" (") + PlaceText(place) + QLatin1Char(')');
    return LqError::unreadableRow(number, placed, std::move(place));
}

namespace {

// A whole number as the conversion gives it, once the value has shown it has no fraction.
template <typename Whole> Whole wholeOf(const Value& v, Whole (Value::*convert)() const)
{
    const double d = v.toDouble();
    // Example: 3.0 converts, 3.5 raises TypeMismatch before the conversion is reached. Infinity
    // and NaN pass this check and are left to the conversion.
    if (std::isfinite(d) && d != std::trunc(d)) {
        throwError(Err::TypeMismatch);
    }
    return (v.*convert)();
}

} // namespace

QString FieldRef::toString() const
{
    return converted([](const Value& v) { return v.toString(); });
}

std::int32_t FieldRef::toLong() const
{
    return converted([](const Value& v) { return v.toLong(); });
}

std::int16_t FieldRef::toInteger() const
{
    return converted([](const Value& v) { return v.toInteger(); });
}

std::int32_t FieldRef::toWholeLong() const
{
    return converted([](const Value& v) { return wholeOf(v, &Value::toLong); });
}

std::int16_t FieldRef::toWholeInteger() const
{
    return converted([](const Value& v) { return wholeOf(v, &Value::toInteger); });
}

std::uint8_t FieldRef::toByte() const
{
    return converted([](const Value& v) { return v.toByte(); });
}

std::int64_t FieldRef::toInt64() const
{
    return converted([](const Value& v) { return v.toInt64(); });
}

double FieldRef::toDouble() const
{
    return converted([](const Value& v) { return v.toDouble(); });
}

double FieldRef::toShareCount() const
{
    const double shares = toDouble();
    // Not finite fails this too. Only such a row itself may go: the posts that take out rows read it.
    if (!(std::fabs(shares) <= MaxShareCount)) {
        // Raised here, outside converted(), but through unreadable so the message carries the
        // row's place like the others.
        throw unreadable(Err::Overflow, engineErrorText(Err::Overflow));
    }
    return shares;
}

Currency FieldRef::toCurrency() const
{
    return converted([](const Value& v) { return v.toCurrency(); });
}

// A date field reads as a date only in a form Value::fromStorageDate takes, which its loaded row
// holds as a date already: a number or another text in it is none, so that every reader and the
// repair tell the same rows apart.
const Value& FieldRef::storedDate(const Value& v) const
{
    if (!v.isNull()) {
        const int index = m_index >= 0 ? m_index : m_rs.fieldIndex(m_name);
        const Recordset::Impl& i = m_rs.d();
        // Only a column that traces to a Date field is checked; Null and computed columns pass
        // unchanged.
        if (index >= 0 && index < i.ncols() && i.cols[index].typed
            && i.cols[index].def.type == FieldType::Date && !FieldReadable(i.cols[index].def, v)) {
            throwError(Err::TypeMismatch);
        }
    }
    return v;
}

QDate FieldRef::toDate() const
{
    // The check runs inside converted(), so its TypeMismatch is reported with the row's place.
    return converted([this](const Value& v) { return storedDate(v).toDate(); });
}

QDateTime FieldRef::toDateTime() const
{
    return converted([this](const Value& v) { return storedDate(v).toDateTime(); });
}

bool FieldRef::toBool() const
{
    return converted([](const Value& v) { return v.toBool(); });
}

// --- Recordset -------------------------------------------------------------------------------

Recordset::Recordset() = default;
Recordset::~Recordset() = default;
Recordset::Recordset(Recordset&&) noexcept = default;
Recordset& Recordset::operator=(Recordset&&) noexcept = default;
Recordset::Recordset(std::unique_ptr<Impl> impl)
    : m_d(std::move(impl))
{
}

Recordset::Impl& Recordset::d() const
{
    // Every member goes through d(), so a closed or moved-from recordset raises ObjectInvalid
    // instead of reaching a null pointer.
    if (!m_d) {
        throwError(Err::ObjectInvalid);
    }
    return *m_d;
}

Recordset Recordset::openTable(std::shared_ptr<Connection> conn, const QString& table, int type)
{
    auto impl = std::make_unique<Impl>();
    impl->conn = std::move(conn);
    impl->conn->prepareRead();
    const TableMeta& meta = impl->conn->requireTable(table);
    impl->type = type;
    // The catalogue's spelling of the table name is kept, not the caller's.
    impl->tableName = meta.def.name;
    impl->fromTable = true;
    impl->setColumns(dbimpl::RecordColumns::ofTable(meta));
    // A table-type recordset loads nothing yet; pos 0 stands until ensureFull or setBookmark sets
    // it.
    if (type == dbOpenTable) {
        impl->load = Impl::Load::Unloaded;
        impl->pos = 0;
    } else {
        impl->loadAll();
        impl->pos = impl->rows.firstLive();
    }
    return Recordset(std::move(impl));
}

Recordset Recordset::openStatement(std::shared_ptr<Connection> conn, const SqlStatement& statement, int type)
{
    if (type == dbOpenTable) {
        throwError(Err::InvalidArgument, QStringLiteral("A table recordset opens a table, not a query."));
    }
    auto impl = std::make_unique<Impl>();
    impl->conn = std::move(conn);
    impl->conn->prepareRead();
    impl->type = type;
    impl->source = statement;
    impl->conn->requireOwnRead();
    {
        sqlite::Statement st(impl->conn->statements(), statement.text);
        // sqlite3_stmt_readonly gives 0 for a statement that may write; such a statement is
        // refused before anything is bound or stepped.
        if (sqlite3_stmt_readonly(st.handle()) == 0) {
            throwError(Err::InvalidArgument,
                       QStringLiteral("An action query cannot be opened as a recordset."));
        }
        st.bindAll(statement);
        // Columns come from the prepared statement before the first step; ofQuery may give the
        // ones kept for this text instead.
        impl->setColumns(dbimpl::RecordColumns::ofQuery(*impl->conn, statement.text, st.handle()));
        while (st.step()) {
            // Statement rows are appended with false, so no rowid is taken from them.
            impl->rows.append(st.handle(), false);
        }
    }
    impl->load = Impl::Load::Loaded;
    impl->pos = impl->rows.firstLive();
    return Recordset(std::move(impl));
}

bool Recordset::isOpen() const
{
    return m_d != nullptr;
}

void Recordset::Close()
{
    m_d.reset();
}

int Recordset::Type() const
{
    return d().type;
}

bool Recordset::Updatable() const
{
    const Impl& i = d();
    // Snapshots and read-only connections never update; otherwise one updatable base is enough,
    // even when other columns come from bases that are not.
    if (i.type == dbOpenSnapshot || i.conn->readOnly()) {
        return false;
    }
    for (int b = 0; b < i.cols.bases().size(); ++b) {
        if (i.cols.baseUpdatable(b)) {
            return true;
        }
    }
    return false;
}

bool Recordset::Eof()
{
    Impl& i = d();
    i.ensureFull();
    // Every row deleted counts as EOF whatever pos is; Bof below reads the same way.
    return i.pos >= i.nrows() || i.rows.liveCount() == 0;
}

bool Recordset::Bof()
{
    Impl& i = d();
    i.ensureFull();
    return i.pos < 0 || i.rows.liveCount() == 0;
}

long Recordset::RecordCount()
{
    Impl& i = d();
    i.ensureFull();
    return i.rows.liveCount();
}

void Recordset::MoveFirst()
{
    Impl& i = d();
    i.ensureFull();
    const long p = i.rows.firstLive();
    // firstLive gives a position at or past nrows when no row is live, as lastLive gives one below
    // 0.
    if (p >= i.nrows()) {
        throwError(Err::NoCurrentRecord);
    }
    i.pos = p;
}

void Recordset::MoveLast()
{
    Impl& i = d();
    i.ensureFull();
    const long p = i.rows.lastLive();
    if (p < 0) {
        throwError(Err::NoCurrentRecord);
    }
    i.pos = p;
}

void Recordset::MoveNext()
{
    Impl& i = d();
    i.ensureFull();
    // Moving on from EOF is an error, but from BOF (pos -1) it steps to the first live row.
    // Example: row 1 deleted, pos 0 moves to 2; with no live row after, pos stops at nrows, which
    // is EOF.
    if (i.pos >= i.nrows()) {
        throwError(Err::NoCurrentRecord);
    }
    do {
        ++i.pos;
    } while (i.pos < i.nrows() && i.rows.isDeleted(int(i.pos)));
}

void Recordset::MovePrevious()
{
    Impl& i = d();
    i.ensureFull();
    // The mirror of MoveNext: from BOF it is an error, and the loop may stop at -1, which is BOF.
    if (i.pos < 0) {
        throwError(Err::NoCurrentRecord);
    }
    do {
        --i.pos;
    } while (i.pos >= 0 && i.rows.isDeleted(int(i.pos)));
}

int Recordset::fieldCount() const
{
    return d().ncols();
}

QString Recordset::fieldName(int index) const
{
    const Impl& i = d();
    if (index < 0 || index >= i.ncols()) {
        throwError(Err::ItemNotFound);
    }
    return i.cols[index].name;
}

FieldDef Recordset::fieldDef(int index) const
{
    const Impl& i = d();
    if (index < 0 || index >= i.ncols()) {
        throwError(Err::ItemNotFound);
    }
    return i.cols[index].def;
}

FieldDef Recordset::fieldDef(const QString& name) const
{
    return fieldDef(d().cols.indexOf(name));
}

Value Recordset::FieldValue(int index)
{
    Impl& i = d();
    // The common case, reading a loaded row, goes straight to the cell.
    if (i.editMode == dbEditNone && i.load == Impl::Load::Loaded && i.pos >= 0 && i.pos < i.nrows()
        && !i.rows.isDeleted(int(i.pos)) && index >= 0 && index < i.ncols()) {
        // Any other case goes through read(), which loads, checks for a current row and honours
        // the edit buffer.
        return i.rows.value(int(i.pos), index);
    }
    return i.read(index);
}

Value Recordset::FieldValue(const QString& name)
{
    Impl& i = d();
    return i.read(i.cols.indexOf(name));
}

int Recordset::fieldIndex(const QString& name) const
{
    return d().cols.indexOf(name);
}

RowPlace Recordset::FieldPlace(int index)
{
    Impl& i = d();
    if (index < 0 || index >= i.ncols()) {
        throwError(Err::ItemNotFound);
    }
    const dbimpl::Column& col = i.cols[index];
    RowPlace place;
    // Only the file's name goes in the message, not its directory.
    place.file = QFileInfo(i.conn->path()).fileName();
    // A compound statement's columns name the first part's table, whatever part a row came from:
    // its table stays unnamed, and its row is named by the "... ID" columns alone.
    const bool compound = !i.fromTable && compoundPattern().match(i.source.text).hasMatch();
    if (!compound) {
        place.table = col.table;
    }
    QList<QPair<QString, QString>>& row = place.row;
    const auto nameBy = [&i, &row](const QString& name, int c) {
        const Value v = i.read(c);
        row.append({ name, v.isNull() ? QStringLiteral("Null") : v.toString() });
    };
    for (int c = 0; c < i.ncols(); ++c) {
        const dbimpl::Column& other = i.cols[c];
        // In a compound statement only "... ID" columns name the row, by their result names;
        // otherwise a column names it when it comes from the same table and is one of that table's
        // key fields or an "... ID" field. The field itself is skipped here.
        const bool names = compound ? isRowName(other.name, {})
                                    : !other.table.isEmpty() && other.table == col.table
                && isRowName(other.origin,
                             other.base >= 0 ? i.cols.base(other.base).meta.keyFields() : QStringList());
        if (!names || c == index) {
            continue;
        }
        nameBy(compound ? other.name : other.origin, c);
    }
    // A table joined on its key: the key as another table's column gives it.
    const QStringList keys = col.base >= 0 ? i.cols.base(col.base).meta.keyFields() : QStringList();
    // Tried only when nothing named the row yet: a column from any table whose field bears the
    // name of a key field of this one gives the key.
    for (int c = 0; row.isEmpty() && !compound && c < i.ncols(); ++c) {
        const dbimpl::Column& other = i.cols[c];
        if (c != index && keys.contains(other.origin, Qt::CaseInsensitive)) {
            nameBy(other.origin, c);
        }
    }
    // The rowid is used only for a current row within the loaded rows.
    if (row.isEmpty() && i.byRowid() && i.pos >= 0 && i.pos < i.nrows()) {
        row.append({ QStringLiteral("rowid"), QString::number(i.rows.rowid(int(i.pos))) });
    }
    // Nothing else names the row: the field does, when it is the one that names rows (a Unique ID
    // that is Null or shared).
    if (row.isEmpty() && !compound && isRowName(col.origin, keys)) {
        nameBy(col.origin, index);
    }
    // A compound or computed column is named by its result name, any other by its field's name.
    place.field = compound || col.origin.isEmpty() ? col.name : col.origin;
    return place;
}

QString PlaceText(const RowPlace& place)
{
    // Example: file a.db, table T, row [(Code, 7)], field Name gives "file a.db, table T, row Code
    // 7, field Name".
    QStringList parts { QStringLiteral("file ") + place.file };
    if (!place.table.isEmpty()) {
        parts << QStringLiteral("table ") + place.table;
    }
    QStringList row;
    for (const auto& [name, value] : place.row) {
        row << name + QLatin1Char(' ') + value;
    }
    if (!row.isEmpty()) {
        parts << QStringLiteral("row ") + row.join(QStringLiteral(", "));
    }
    parts << QStringLiteral("field ") + place.field;
    return parts.join(QStringLiteral(", "));
}

int Recordset::EditMode() const
{
    return d().editMode;
}

qint64 Recordset::Bookmark()
{
    Impl& i = d();
    i.requireCurrent();
    // A table-type bookmark is a rowid, so it outlives a reload and can load its row alone; any
    // other is a position in the loaded rows.
    return i.type == dbOpenTable ? i.rows.rowid(int(i.pos)) : i.pos;
}

void Recordset::setBookmark(qint64 bookmark)
{
    Impl& i = d();
    if (i.type == dbOpenTable) {
        if (i.load == Impl::Load::Loaded) {
            const int row = i.rows.rowOf(bookmark);
            if (row < 0) {
                throwError(Err::InvalidArgument, QStringLiteral("Not a valid bookmark."));
            }
            i.pos = row;
        } else if (!i.loadSingle(bookmark)) {
            throwError(Err::InvalidArgument, QStringLiteral("Not a valid bookmark."));
        }
        return;
    }
    // Any position inside the rows is taken, deleted or not; reading a deleted one later raises
    // RecordDeleted.
    if (bookmark < 0 || bookmark >= i.nrows()) {
        throwError(Err::InvalidArgument, QStringLiteral("Not a valid bookmark."));
    }
    i.pos = long(bookmark);
}

qint64 Recordset::LastModified() const
{
    return d().lastModified;
}

void Recordset::Requery()
{
    Impl& i = d();
    i.conn->confirmForRead();
    // An edit in progress is dropped; all rows load anew, even for a table-type recordset, and the
    // position returns to the first live row.
    i.editMode = dbEditNone;
    i.loadAll();
    i.pos = i.rows.firstLive();
}
