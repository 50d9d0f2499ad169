#include "platform/db/appender.h"

#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/lqerror.h"
#include "platform/db/sqliteutil.h"

#include <array>
#include <vector>

namespace {

// True when a value of this kind is stored as the field's type already, so that converting it
// would only copy it.
bool storedAsIs(Value::Kind kind, FieldType type)
{
    using K = Value::Kind;
    switch (type) {
    case FieldType::Currency:
        return kind == K::Currency;
    case FieldType::Single:
    case FieldType::Double:
        return kind == K::Real;
    case FieldType::Date:
        return kind == K::Date;
    case FieldType::Text:
    case FieldType::Memo:
        return kind == K::Text;
    default:
        return false;
    }
}

// Room for one parameter's text that a row binds in place.
using BindBuffer = std::array<char, 128>;

// Binds a value the way the layer binds it, without the detours a general binding takes for the
// kinds a fill writes by the hundred thousand: a date without a time of day and a short plain text
// are written into the parameter's own buffer, which stays as it is until the row is added, so
// SQLite need not copy them.
void bindFast(sqlite::Statement& st, int index, const Value& v, BindBuffer& buffer)
{
    using K = Value::Kind;
    const auto bindText = [&](int length) {
        if (const int rc = sqlite3_bind_text(st.handle(), index, buffer.data(), length, SQLITE_STATIC);
            rc != SQLITE_OK) {
            sqlite::raise(st.db(), rc);
        }
    };
    if (v.kind() == K::Date) {
        qint64 julianDay = 0;
        int msecs = 0;
        int year = 0;
        int month = 0;
        int day = 0;
        if (v.dayAndTime(&julianDay, &msecs) && msecs == 0) {
            QDate::fromJulianDay(julianDay).getDate(&year, &month, &day);
        }
        if (year >= 1 && year <= 9999) {
            const auto put = [&buffer](int at, int width, int n) {
                for (int i = width - 1; i >= 0; --i, n /= 10) {
                    buffer[size_t(at + i)] = char('0' + n % 10);
                }
            };
            put(0, 4, year);
            buffer[4] = '-';
            put(5, 2, month);
            buffer[7] = '-';
            put(8, 2, day);
            bindText(10);
            return;
        }
    } else if (v.kind() == K::Text) {
        const QString text = v.toString();
        if (text.size() <= qsizetype(buffer.size())) {
            qsizetype i = 0;
            for (; i < text.size() && text[i].unicode() < 0x80; ++i) {
                buffer[size_t(i)] = char(text[i].unicode());
            }
            if (i == text.size()) {
                bindText(int(i));
                return;
            }
        }
    }
    st.bind(index, v);
}

} // namespace

struct TableAppender::Impl
{
    std::shared_ptr<dbimpl::Connection> conn;
    std::unique_ptr<sqlite::Statement> insert;
    std::vector<FieldDef> fields;
    std::vector<BindBuffer> buffers; // one for each field
    qint64 lastModified = -1;
};

TableAppender::TableAppender() = default;
TableAppender::~TableAppender() = default;
TableAppender::TableAppender(TableAppender&&) noexcept = default;
TableAppender& TableAppender::operator=(TableAppender&&) noexcept = default;

TableAppender::TableAppender(Database& db, const QString& table, const QStringList& fields)
    : m_d(std::make_unique<Impl>())
{
    m_d->conn = db.connection();
    if (!m_d->conn || !m_d->conn->isOpen()) {
        throwError(Err::ObjectInvalid);
    }
    if (m_d->conn->readOnly()) {
        throwError(Err::ReadOnlyObject);
    }
    const dbimpl::TableMeta& meta = m_d->conn->requireTable(table);
    QStringList names;
    QStringList marks;
    for (const QString& name : fields) {
        const int i = meta.fieldIndex(name);
        if (i < 0) {
            throwError(Err::ItemNotFound,
                       QStringLiteral("Item not found in this collection ('%1').").arg(name));
        }
        m_d->fields.push_back(meta.def.fields[i]);
        m_d->buffers.emplace_back();
        names << sqlite::quoted(meta.def.fields[i].name);
        marks << QStringLiteral("?");
    }
    m_d->insert = std::make_unique<sqlite::Statement>(m_d->conn->handle(),
                                                      QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                          .arg(sqlite::quoted(meta.def.name),
                                                               names.join(QStringLiteral(", ")),
                                                               marks.join(QStringLiteral(", "))));
}

bool TableAppender::isOpen() const
{
    return m_d && m_d->insert && m_d->conn->isOpen();
}

void TableAppender::AddRow(std::initializer_list<Value> values)
{
    if (!isOpen()) {
        throwError(Err::ObjectInvalid);
    }
    Impl& d = *m_d;
    if (values.size() != d.fields.size()) {
        throwError(Err::InvalidArgument,
                   QStringLiteral("%1 values given for %2 fields.").arg(values.size()).arg(d.fields.size()));
    }
    sqlite::Statement& st = *d.insert;
    // Leaves the statement ready for the next row however this one ends; the next row binds every
    // parameter again.
    struct Reset
    {
        sqlite3_stmt* stmt;
        ~Reset() { sqlite3_reset(stmt); }
    } reset { st.handle() };
    int index = 1;
    for (const Value& v : values) {
        const FieldDef& f = d.fields[size_t(index - 1)];
        if (v.isNull() && f.required && !f.counter) {
            throwError(Err::Required,
                       QStringLiteral("The field '%1' can't contain a Null value because the Required "
                                      "property for this field is set to True.")
                           .arg(f.name));
        }
        BindBuffer& buffer = d.buffers[size_t(index - 1)];
        if (storedAsIs(v.kind(), f.type)) {
            bindFast(st, index, v, buffer);
        } else {
            bindFast(st, index, v.convertedTo(f.type), buffer);
        }
        ++index;
    }
    st.exec();
    d.lastModified = sqlite3_last_insert_rowid(st.db());
}

qint64 TableAppender::LastModified() const
{
    if (!m_d || m_d->lastModified < 0) {
        throwError(Err::NoCurrentRecord);
    }
    return m_d->lastModified;
}

void TableAppender::Close()
{
    m_d.reset();
}
