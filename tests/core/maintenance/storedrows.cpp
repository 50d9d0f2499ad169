/*
 * Reads data files through SQLite directly, apart from the program's own layer. RawFile owns a
 * connection (read-only unless other flags are given). Statement prepares against that
 * connection's handle, so the RawFile must outlive it. Stored keeps each value with its storage
 * class. readTable, column and FileState are built on these. A file that fails to open leaves a
 * null handle, so its Statements stay unprepared and every step returns SQLITE_ERROR; callers then
 * see the error as text rather than a crash.
 */
#include "storedrows.h"

#include <QDir>
#include <QFile>

namespace StoredRows {

RawFile::RawFile(const QString& path, int flags)
{
    // SQLite can hand back a connection even when opening fails, so it is closed here and the
    // handle cleared; handle() is null exactly when the file did not open.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags, nullptr) != SQLITE_OK) {
        sqlite3_close(m_db);
        m_db = nullptr;
    }
}

QString RawFile::error() const
{
    return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("it does not open");
}

QString RawFile::exec(const QString& sql) const
{
    if (!m_db) {
        return error();
    }
    char* message = nullptr;
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message) == SQLITE_OK) {
        return {};
    }
    const QString text = QString::fromUtf8(message);
    sqlite3_free(message);
    // A failure that comes without a message falls back to the connection's error, so a non-empty
    // result always means failure, which mustRun relies on.
    return text.isEmpty() ? error() : text;
}

void RawFile::mustRun(const QString& sql) const
{
    const QString failed = exec(sql);
    if (!failed.isEmpty()) {
        qFatal("%s: %s", qPrintable(sql), qPrintable(failed));
    }
}

Statement::Statement(const RawFile& file, const QString& sql)
{
    if (file.handle()) {
        // When prepare fails, m_st stays null, so prepared() reports it and step() returns
        // SQLITE_ERROR instead of touching a null statement.
        sqlite3_prepare_v2(file.handle(), sql.toUtf8().constData(), -1, &m_st, nullptr);
    }
}

int Statement::run(const QVariantList& values)
{
    // Resetting and clearing first keeps the last run's bindings from carrying over. Slots are
    // 1-based, so values[0] goes to slot 1.
    sqlite3_reset(m_st);
    sqlite3_clear_bindings(m_st);
    for (int i = 0; i < values.size(); ++i) {
        bind(i + 1, values[i]);
    }
    const int rc = step();
    // Reset again after the single step so the next run starts from a clean statement.
    sqlite3_reset(m_st);
    return rc;
}

QString Statement::text(int column) const
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_st, column)));
}

void Statement::bind(int slot, const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::UnknownType:
        sqlite3_bind_null(m_st, slot);
        break;
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
        sqlite3_bind_int64(m_st, slot, v.toLongLong());
        break;
    case QMetaType::Double:
        sqlite3_bind_double(m_st, slot, v.toDouble());
        break;
    default: {
        const QByteArray text = v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because text goes out of
        // scope when this block ends.
        sqlite3_bind_text(m_st, slot, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    }
}

Stored Stored::of(sqlite3_stmt* st, int column)
{
    Stored v;
    // The storage class is read before any accessor that could convert the value.
    v.type = sqlite3_column_type(st, column);
    if (v.type == SQLITE_INTEGER) {
        v.integer = sqlite3_column_int64(st, column);
    } else if (v.type == SQLITE_FLOAT) {
        v.real = sqlite3_column_double(st, column);
    } else if (v.type == SQLITE_TEXT || v.type == SQLITE_BLOB) {
        // The text pointer is fetched before sqlite3_column_bytes, so the length counted is that
        // of the UTF-8 form.
        const void* data = v.type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_column_text(st, column))
                                                 : sqlite3_column_blob(st, column);
        v.bytes = QByteArray(static_cast<const char*>(data), sqlite3_column_bytes(st, column));
    }
    return v;
}

QString Stored::shown() const
{
    switch (type) {
    case SQLITE_INTEGER:
        return QString::number(integer);
    case SQLITE_FLOAT:
        // Seventeen significant digits keep the double's exact value, and the suffix tells a real
        // apart from an integer: 3.0 shows as "3 (real)" while the integer 3 shows as "3".
        return QString::number(real, 'g', 17) + QStringLiteral(" (real)");
    case SQLITE_TEXT: {
        // Control characters, a damaged text's zeros among them, as escapes: a zero would end the
        // message it goes into.
        QString text;
        for (const QChar c : QString::fromUtf8(bytes)) {
            text += c.unicode() < 0x20 ? QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'))
                                       : QString(c);
        }
        return QLatin1Char('\'') + text + QLatin1Char('\'');
    }
    case SQLITE_BLOB:
        // Hex keeps blob bytes readable; bytes 01 FF show as x'01ff'.
        return QStringLiteral("x'%1'").arg(QString::fromLatin1(bytes.toHex()));
    default:
        return QStringLiteral("NULL");
    }
}

QString shown(const Row& row)
{
    QStringList cells;
    for (const Stored& v : row) {
        cells << v.shown();
    }
    return cells.join(QStringLiteral(" | "));
}

std::optional<Rows> readTable(const RawFile& file, const QString& table, QString* error)
{
    // The rowid is selected first, so column 0 is the map key and the table's own columns start at
    // 1.
    Statement st(file, QStringLiteral("SELECT rowid, * FROM \"%1\" ORDER BY rowid").arg(table));
    Rows rows;
    // rc starts as an error, so an unprepared statement counts as a failed read. Any stop other
    // than SQLITE_DONE means the table was not read whole. The caller's error pointer must be
    // non-null.
    int rc = SQLITE_ERROR;
    if (st.prepared()) {
        const int columns = sqlite3_column_count(st.handle());
        while ((rc = st.step()) == SQLITE_ROW) {
            Row row;
            for (int c = 1; c < columns; ++c) {
                row.push_back(Stored::of(st.handle(), c));
            }
            rows.emplace(sqlite3_column_int64(st.handle(), 0), std::move(row));
        }
    }
    if (rc != SQLITE_DONE) {
        *error = table + QStringLiteral(": ") + file.error();
        return std::nullopt;
    }
    return rows;
}

QStringList column(const RawFile& file, const QString& sql)
{
    Statement st(file, sql);
    QStringList values;
    // When the statement cannot be prepared, its error is the only line returned.
    if (!st.prepared()) {
        return { file.error() };
    }
    int rc = SQLITE_ROW;
    while ((rc = st.step()) == SQLITE_ROW) {
        values << st.text(0);
    }
    if (rc != SQLITE_DONE) {
        values << file.error();
    }
    return values;
}

QStringList column(const QString& path, const QString& sql)
{
    return column(RawFile(path), sql);
}

QString integrityOf(const RawFile& file, const char* check)
{
    // A whole file gives the single line "ok". Otherwise each problem SQLite reports becomes one
    // line.
    return column(file, QStringLiteral("PRAGMA %1").arg(QLatin1String(check))).join(QLatin1Char('\n'));
}

FileState::FileState(const QString& path, const QStringList& tables, bool checked)
{
    const RawFile file(path);
    FileRows all;
    for (const QString& table : tables) {
        std::optional<Rows> read = readTable(file, table, &error);
        if (!read) {
            // The first table that cannot be read stops the loop. Its message stays in error, and
            // rows is left empty even for the tables read before it.
            break;
        }
        all.emplace(table, std::move(*read));
    }
    if (error.isEmpty()) {
        rows = std::move(all);
    }
    Statement st(file, QStringLiteral("SELECT name, seq FROM sqlite_sequence"));
    // A file without sqlite_sequence fails to prepare, which leaves counters empty.
    while (st.prepared() && st.step() == SQLITE_ROW) {
        counters[st.text(0).toLower()] = sqlite3_column_int64(st.handle(), 1);
    }
    schema = column(file,
                    QStringLiteral("SELECT type || ' ' || name || ' on ' || tbl_name || ': ' || "
                                   "ifnull(sql, '') FROM sqlite_master"));
    // Sorting makes the comparison independent of sqlite_master's order. rootpage is left out, so
    // moved pages do not count as a change.
    schema.sort();
    if (checked) {
        integrity = integrityOf(file, "integrity_check");
    }
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // A short write is as fatal as a failed open.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        qFatal("cannot write %s", qPrintable(path));
    }
}

void clearFolder(const QString& folder)
{
    // The folder ends up existing and empty, whether or not it existed before.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
}

} // namespace StoredRows
