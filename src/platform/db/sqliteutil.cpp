/*
 * Turns SQLite result codes into the engine's LqError numbers and texts, and wraps prepared
 * statements so that each runs exactly one statement, binds the layer's Value kinds and throws on
 * failure. mapResult picks the number and message from the primary code, the connection's extended
 * code and its message. errorOf wraps that result in an LqError, and raise throws it. A Statement
 * either prepares its text itself or takes an idle one from a StatementCache; when it is destroyed
 * it gives a cached statement back or finalizes it. The cache's generation counter rises on every
 * clear, so a statement taken before a clear is finalized when it comes back instead of being
 * kept.
 */
#include "platform/db/sqliteutil.h"

#include "platform/db/lqerror.h"

#include <QFileInfo>

namespace sqlite {

namespace {

// Appends the context in quotes and brackets: "text" with "a.db" gives "text ('a.db')". An empty
// context leaves the text unchanged.
QString withContext(const QString& text, const QString& context)
{
    return context.isEmpty() ? text : text + QStringLiteral(" ('%1')").arg(context);
}

// Shared by mapResult, for a moved file seen through a connection, and by raiseReplaced.
QString replacedText()
{
    return QStringLiteral("The file was removed or replaced by another program since it was opened; "
                          "nothing was written to it.");
}

// Messages raised by the layer's own check triggers: "LQ<number> <field>".
bool parseCheckMessage(const QString& msg, int* number, QString* field)
{
    if (!msg.startsWith(QLatin1String("LQ"))) {
        return false;
    }
    const int space = msg.indexOf(QLatin1Char(' '));
    bool ok = false;
    // The number runs from after "LQ" to the first space, or to the end when there is no space.
    // "LQ12 Name" gives 12 and "Name", and "LQ12" gives 12 and an empty field. "LQx Name" fails
    // toInt, so the extended code decides instead.
    const int n = msg.mid(2, space < 0 ? -1 : space - 2).toInt(&ok);
    if (!ok) {
        return false;
    }
    *number = n;
    *field = space < 0 ? QString() : msg.mid(space + 1);
    return true;
}

// True when the text after a statement is more than blanks, semicolons and comments: one statement
// runs at a time, and nothing of a text is ever passed over unseen.
bool holdsStatement(sqlite3* db, const char* tail, const char* end)
{
    while (tail < end) {
        sqlite3_stmt* next = nullptr;
        const char* rest = nullptr;
        // Each remaining piece is compiled in turn. A prepare error counts as text that holds
        // something. Success with a null statement means only blanks, semicolons or comments came
        // before rest.
        const int rc = sqlite3_prepare_v2(db, tail, int(end - tail), &next, &rest);
        // The statement is only compiled to test it, never run, so it is finalized at once,
        // whether or not it is null.
        sqlite3_finalize(next);
        if (rc != SQLITE_OK || next) {
            return true;
        }
        // If rest did not move forward, the loop would never end, so the remainder is taken as
        // empty.
        if (!rest || rest <= tail) {
            return false;
        }
        tail = rest;
    }
    return false;
}

// The text between two marks, each mark inside it doubled.
QString enclosed(const QString& text, QChar mark)
{
    // Example: a"b with the mark " gives "a""b".
    QString s = text;
    s.replace(mark, QString(2, mark));
    return mark + s + mark;
}

} // namespace

int mapResult(sqlite3* db, int rc, QString* text, const QString& context)
{
    // Without a connection only rc is known, so it serves as the extended code and sqlite3_errstr
    // supplies a generic message.
    const int ext = db ? sqlite3_extended_errcode(db) : rc;
    const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    // The low byte of an extended code is its primary code. For example, SQLITE_CONSTRAINT_UNIQUE
    // (2067) gives SQLITE_CONSTRAINT (19).
    const int primary = rc & 0xff;
    // Every branch returns through this lambda, which stores the message in *text and returns the
    // number; text must not be null.
    auto set = [&](int number, const QString& t) {
        *text = t;
        return number;
    };
    switch (primary) {
    case SQLITE_CONSTRAINT: {
        int number = 0;
        QString field;
        // A message from the layer's own check triggers wins over the extended code. Only the
        // too-small and zero-length numbers get a message naming the field.
        if (parseCheckMessage(msg, &number, &field)) {
            if (number == Err::TooSmall) {
                return set(number,
                           QStringLiteral("The field '%1' is too small to accept the amount of data you "
                                          "attempted to add.  Try inserting or pasting less data.")
                               .arg(field));
            }
            if (number == Err::ZeroLength) {
                return set(number, QStringLiteral("Field '%1' cannot be a zero-length string.").arg(field));
            }
            return set(number, engineErrorText(number));
        }
        // Other constraint failures are told apart by the extended code. Any code not listed, such
        // as a CHECK failure, becomes a validation-rule error.
        switch (ext) {
        case SQLITE_CONSTRAINT_UNIQUE:
        case SQLITE_CONSTRAINT_PRIMARYKEY:
        case SQLITE_CONSTRAINT_ROWID:
            return set(Err::DuplicateKey, engineErrorText(Err::DuplicateKey));
        case SQLITE_CONSTRAINT_NOTNULL:
            // SQLite's own message, which names the column, is appended here instead of the
            // caller's context.
            return set(Err::Required, withContext(engineErrorText(Err::Required), msg));
        case SQLITE_CONSTRAINT_FOREIGNKEY:
            return set(Err::RelatedRecordRequired, engineErrorText(Err::RelatedRecordRequired));
        default:
            return set(Err::ValidationRule, engineErrorText(Err::ValidationRule));
        }
    }
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return set(
            Err::ReservedError,
            withContext(QStringLiteral("Reserved error (-8194); the file is in use or locked."), context));
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        // With a context, the message names that file; without one, the engine's generic text is
        // used.
        return set(Err::UnrecognizedFormat,
                   context.isEmpty() ? engineErrorText(Err::UnrecognizedFormat)
                                     : QStringLiteral("Unrecognized database format '%1'.").arg(context));
    case SQLITE_FULL:
        return set(Err::ResourceExceeded, engineErrorText(Err::ResourceExceeded));
    case SQLITE_READONLY:
        // A moved or replaced file gets the same number as other read-only failures but its own
        // message.
        if (ext == SQLITE_READONLY_DBMOVED) {
            return set(Err::CannotOpen, withContext(replacedText(), context));
        }
        return set(Err::CannotOpen, withContext(engineErrorText(Err::CannotOpen), context));
    case SQLITE_CANTOPEN:
        // A cannot-open result on a path that does not exist is reported as a missing file. An
        // empty context skips this check.
        if (!context.isEmpty() && !QFileInfo::exists(context)) {
            return set(Err::FileNotFoundDb, QStringLiteral("Could not find file '%1'.").arg(context));
        }
        return set(Err::CannotOpen, withContext(engineErrorText(Err::CannotOpen), context));
    case SQLITE_NOMEM:
        return set(Err::OutOfMemory, engineErrorText(Err::OutOfMemory));
    case SQLITE_IOERR:
        return set(Err::DiskError, withContext(engineErrorText(Err::DiskError), context));
    case SQLITE_AUTH:
    case SQLITE_PERM:
        return set(Err::NoPermission, engineErrorText(Err::NoPermission));
    case SQLITE_TOOBIG:
        return set(Err::TooSmall, engineErrorText(Err::TooSmall));
    case SQLITE_MISMATCH:
        return set(Err::TypeMismatch, engineErrorText(Err::TypeMismatch));
    case SQLITE_RANGE:
        return set(Err::TooFewParameters, engineErrorText(Err::TooFewParameters));
    default:
        break;
    }
    // Codes not handled above, such as SQLITE_ERROR, are told apart by SQLite's message text.
    // Everything after the first colon is quoted, so "no such table: Orders" gives "Orders".
    if (msg.startsWith(QLatin1String("no such table"))) {
        return set(Err::InputTableNotFound,
                   QStringLiteral("The input table or query '%1' could not be found.")
                       .arg(msg.section(QLatin1Char(':'), 1).trimmed()));
    }
    if (msg.startsWith(QLatin1String("no such column"))) {
        return set(Err::TooFewParameters,
                   QStringLiteral("Too few parameters. Unknown name '%1'.")
                       .arg(msg.section(QLatin1Char(':'), 1).trimmed()));
    }
    if (msg.startsWith(QLatin1String("no such function"))) {
        return set(Err::UndefinedFunction, engineErrorText(Err::UndefinedFunction));
    }
    // These two tests use contains, so a match anywhere in the message counts.
    if (msg.contains(QLatin1String("already exists"))) {
        return set(Err::ObjectExists, withContext(engineErrorText(Err::ObjectExists), msg));
    }
    if (msg.contains(QLatin1String("syntax error"))) {
        return set(Err::SyntaxError, withContext(engineErrorText(Err::SyntaxError), msg));
    }
    // Anything else is the engine's general error; its text carries SQLite's own words.
    return set(Err::ReservedError, QStringLiteral("Reserved error: %1").arg(msg));
}

LqError errorOf(sqlite3* db, int rc, const QString& context)
{
    QString text;
    // Called first so that the text is always computed; for a moved file the number is not used.
    const int number = mapResult(db, rc, &text, context);
    // A moved file is recognized either from rc itself, when it is already an extended code, or
    // from the connection's extended code.
    if ((rc & 0xff) == SQLITE_READONLY
        && (rc == SQLITE_READONLY_DBMOVED
            || (db && sqlite3_extended_errcode(db) == SQLITE_READONLY_DBMOVED))) {
        // Through another file's connection the context may name that file: which file went is
        // left for the caller to find.
        return LqError::fileReplaced(QString(), text);
    }
    return LqError(number, text);
}

void raise(sqlite3* db, int rc, const QString& context)
{
    throw errorOf(db, rc, context);
}

void raiseReplaced(const QString& path)
{
    // Unlike errorOf, the path is known here, so it goes both into the error and into its message.
    throw LqError::fileReplaced(path, withContext(replacedText(), path));
}

QString quoted(const QString& identifier)
{
    return enclosed(identifier, QLatin1Char('"'));
}

QString literal(const QString& text)
{
    return enclosed(text, QLatin1Char('\''));
}

StatementCache::StatementCache(sqlite3* db)
    : m_db(db)
{
}

StatementCache::~StatementCache()
{
    clear();
}

void StatementCache::clear()
{
    // Only idle statements are finalized here. Those held by a Statement stay valid until that
    // Statement's destructor gives them back.
    for (const Entry& e : std::as_const(m_idle)) {
        sqlite3_finalize(e.stmt);
    }
    m_idle.clear();
    ++m_generation; // statements in use now are finalized when given back
}

void StatementCache::close()
{
    clear();
    // With m_db null, give finalizes every statement that comes back, and a new Statement built on
    // this cache gets a null connection, so prepare throws ObjectInvalid.
    m_db = nullptr;
}

sqlite3_stmt* StatementCache::take(const QString& sql)
{
    // The entry is removed so that a statement belongs to one Statement at a time. A second use of
    // the same text in the meantime finds nothing here and prepares its own.
    const auto it = m_idle.find(sql);
    if (it == m_idle.end()) {
        return nullptr;
    }
    sqlite3_stmt* stmt = it->stmt;
    m_idle.erase(it);
    return stmt;
}

void StatementCache::give(const QString& sql, sqlite3_stmt* stmt, quint64 generation)
{
    // A returned statement is finalized when the cache is closed, when it was cleared after the
    // statement was taken, or when an idle one of the same text came back first, as with the inner
    // of two nested uses.
    if (!m_db || generation != m_generation || m_idle.contains(sql)) {
        sqlite3_finalize(stmt);
        return;
    }
    // Reset and cleared so that the next taker starts with no row pending and no values bound.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    // At Capacity, the entry with the smallest lastUse, the one given back longest ago, is
    // finalized. The scan is linear over at most 128 entries.
    if (m_idle.size() >= Capacity) {
        auto oldest = m_idle.begin();
        for (auto it = m_idle.begin(); it != m_idle.end(); ++it) {
            if (it->lastUse < oldest->lastUse) {
                oldest = it;
            }
        }
        sqlite3_finalize(oldest->stmt);
        m_idle.erase(oldest);
    }
    // m_uses rises on every give, so lastUse orders entries by when they came back.
    m_idle.insert(sql, { stmt, ++m_uses });
}

Statement::Statement(sqlite3* db, const QString& sql)
    : m_db(db)
{
    // Without a cache, the statement is always prepared here and finalized by the destructor.
    prepare(sql);
}

Statement::Statement(const std::shared_ptr<StatementCache>& cache, const QString& sql)
    : m_db(cache ? cache->db() : nullptr)
{
    // A closed cache yields a null connection, so nothing is taken and prepare then throws
    // ObjectInvalid.
    if (m_db) {
        m_stmt = cache->take(sql);
    }
    if (!m_stmt) {
        prepare(sql);
    }
    m_cache = cache;
    m_sql = sql;
    // give compares against the generation recorded here, so a clear while this Statement lives
    // makes its statement be finalized on return.
    m_generation = cache->m_generation;
}

void Statement::prepare(const QString& sql)
{
    if (!m_db) {
        throwError(Err::ObjectInvalid);
    }
    const QByteArray utf8 = sql.toUtf8();
    const char* tail = nullptr;
    // sqlite3_prepare_v2 compiles only the first statement of the text and points tail just after
    // it.
    const int rc = sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &m_stmt, &tail);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        // Finalized and nulled before throwing, so no compiled statement is left behind when the
        // constructor throws.
        raise(m_db, rc);
    }
    // Text made only of blanks or comments compiles with success to a null statement.
    if (!m_stmt) {
        throwError(Err::SyntaxError, QStringLiteral("The statement is empty."));
    }
    // Example: "SELECT 1; -- done" passes, but "SELECT 1; SELECT 2" throws, with the trimmed
    // "SELECT 2" quoted in the message.
    if (tail && holdsStatement(m_db, tail, utf8.constData() + utf8.size())) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        throwError(Err::CharactersAfterEnd,
                   engineErrorText(Err::CharactersAfterEnd)
                       + QStringLiteral(" ('%1')").arg(QString::fromUtf8(tail).trimmed()));
    }
}

Statement::~Statement()
{
    // Only a statement that came from a cache is given back; any other, including a null one, is
    // finalized.
    if (m_cache && m_stmt) {
        m_cache->give(m_sql, m_stmt, m_generation);
    } else {
        sqlite3_finalize(m_stmt);
    }
}

void Statement::bind(int index, const Value& value)
{
    int rc = SQLITE_OK;
    switch (value.kind()) {
    case Value::Kind::Null:
        rc = sqlite3_bind_null(m_stmt, index);
        break;
    case Value::Kind::Integer:
        rc = sqlite3_bind_int64(m_stmt, index, value.toInt64());
        break;
    case Value::Kind::Real:
        rc = sqlite3_bind_double(m_stmt, index, value.toDouble());
        break;
    case Value::Kind::Currency:
        // Currency is stored as its raw integer and not as a floating-point number.
        rc = sqlite3_bind_int64(m_stmt, index, value.toCurrency().raw());
        break;
    case Value::Kind::Boolean:
        // True is stored as -1 and false as 0.
        rc = sqlite3_bind_int64(m_stmt, index, value.toBool() ? -1 : 0);
        break;
    case Value::Kind::Date: {
        const QByteArray t = dateToStorage(value.toDateTime()).toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, since t is destroyed at the end of this
        // case.
        rc = sqlite3_bind_text(m_stmt, index, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        break;
    }
    case Value::Kind::Text: {
        const QByteArray t = value.toString().toUtf8();
        rc = sqlite3_bind_text(m_stmt, index, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        break;
    }
    }
    if (rc != SQLITE_OK) {
        raise(m_db, rc);
    }
}

void Statement::bind(const char* name, const Value& value)
{
    // The name must include its prefix, as in ":t". SQLite returns 0 for a name the text does not
    // hold.
    const int index = sqlite3_bind_parameter_index(m_stmt, name);
    if (index == 0) {
        throwError(Err::ItemNotFound, QStringLiteral("Unknown parameter '%1'.").arg(QString::fromUtf8(name)));
    }
    bind(index, value);
}

void Statement::bindAll(const SqlStatement& statement)
{
    const int n = sqlite3_bind_parameter_count(m_stmt);
    int missing = 0;
    QString firstMissing;
    for (int i = 1; i <= n; ++i) {
        // SQLite gives no name for a nameless parameter such as "?", so a text holding one cannot
        // be bound by name and raises at once.
        const char* raw = sqlite3_bind_parameter_name(m_stmt, i);
        if (!raw) {
            throwError(Err::TooFewParameters, QStringLiteral("Too few parameters. Expected %1.").arg(n));
        }
        // raw + 1 drops the one-character prefix, so ":customer" is looked up as "customer".
        const QString name = QString::fromUtf8(raw + 1);
        if (const Value* v = statement.param(name)) {
            bind(i, *v);
        } else {
            // Every parameter is tried before failing. The message gives the count of missing ones
            // and the first missing name: ":a" and ":b" with only "a" given yields "Expected 1
            // (b)".
            if (missing++ == 0) {
                firstMissing = name;
            }
        }
    }
    if (missing > 0) {
        throwError(Err::TooFewParameters,
                   QStringLiteral("Too few parameters. Expected %1 (%2).").arg(missing).arg(firstMissing));
    }
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) {
        return true;
    }
    if (rc == SQLITE_DONE) {
        return false;
    }
    // Any result other than a row or done raises, and raise never returns.
    raise(m_db, rc);
}

void Statement::reset()
{
    sqlite3_reset(m_stmt);
}

void Statement::exec()
{
    // Steps to completion and drops any rows; an error raises through step.
    while (step()) { }
}

QString Statement::text(int i) const
{
    // sqlite3_column_text is called before sqlite3_column_bytes, so the byte count is that of the
    // UTF-8 text. A SQL NULL gives a null QString.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, i)) : QString();
}

void exec(sqlite3* db, const QString& sql)
{
    char* err = nullptr;
    // Unlike Statement, sqlite3_exec runs every statement of the text in turn.
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err);
    // The error text is freed at once, because raise reads the message from the connection
    // instead.
    sqlite3_free(err);
    if (rc != SQLITE_OK) {
        raise(db, rc);
    }
}

} // namespace sqlite
