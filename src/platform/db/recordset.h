#pragma once

#include "platform/db/lqerror.h"
#include "platform/db/schema.h"
#include "platform/db/sqlstatement.h"
#include "platform/db/value.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace dbimpl {
class Connection;
}

// Recordset kinds and edit modes, numbered as the engine numbers them.
constexpr int dbOpenTable = 1;
constexpr int dbOpenDynaset = 2;
constexpr int dbOpenSnapshot = 4;

constexpr int dbEditNone = 0;
constexpr int dbEditInProgress = 1;
constexpr int dbEditAdd = 2;

class Recordset;

// The largest share count, either way, that a stored row may hold: a count stays below
// 1,000,000,000,000, as an amount of money has at most twelve whole digits. 999,999,999,999.99999
// reads as the double 1e12 itself, so the bound is the largest double below it. Its money at a basis
// of up to $922 a share fits Currency; beyond that the money is checked where it is figured.
inline constexpr double MaxShareCount = 1e12 - 0x1p-13;
static_assert(MaxShareCount < 1e12 && MaxShareCount + 0x1p-13 == 1e12);
// The largest count as the user reads it, in the messages that name it.
inline constexpr const char* MaxShareCountText = "999,999,999,999.99999";

// One field of the current record, for reading and, while editing, for writing:
// rs["Usage Count"] = rs["Usage Count"].toLong() + 1;
// A conversion the stored value cannot give (Null, a text or blob where a number or a date belongs,
// or a number out of the type's range) raises its error (94, 13, 6) with the file, the table, the
// row and the field in its text, so that whoever reports it can say where the damage is.
class FieldRef
{
public:
    FieldRef(Recordset& rs, QString name)
        : m_rs(rs)
        , m_name(std::move(name))
    {
    }
    // A field read at once, as Fields reads it.
    FieldRef(Recordset& rs, int index, Value read)
        : m_rs(rs)
        , m_index(index)
        , m_read(std::move(read))
    {
    }
    FieldRef& operator=(const Value& value);
    FieldRef& operator=(const FieldRef& other) { return *this = other.value(); }
    operator Value() const { return value(); }

    Value value() const;
    bool isNull() const { return value().isNull(); }
    Value::Kind kind() const { return value().kind(); }
    QString toString() const;
    QString toStringOrEmpty() const { return value().toStringOrEmpty(); }
    std::int32_t toLong() const;
    std::int16_t toInteger() const;
    // For a key or a code, which rounding would make another row's: a fraction raises "Type
    // mismatch" (13).
    std::int32_t toWholeLong() const;
    std::int16_t toWholeInteger() const;
    std::uint8_t toByte() const;
    std::int64_t toInt64() const;
    double toDouble() const;
    // A share count: a number beyond MaxShareCount either way raises "Overflow" (6).
    double toShareCount() const;
    Currency toCurrency() const;
    QDate toDate() const;
    QDateTime toDateTime() const;
    bool toBool() const;
    Value convertedTo(FieldType type) const { return value().convertedTo(type); }
    // The error of a value that reads but cannot stand where it is (a key that names no row, or
    // one that several rows share), with the place of the field in its text, marked as a
    // failed conversion marks it.
    LqError unreadable(int number, const QString& text) const;

private:
    template <typename Convert> auto converted(Convert convert) const;
    const Value& storedDate(const Value& v) const;

    Recordset& m_rs;
    QString m_name;
    int m_index = -1;
    std::optional<Value> m_read;
};

// A place as an error's text tells it: "file SMIT0101.mdb, table Buy, row Unique ID 17, field Shares".
QString PlaceText(const RowPlace& place);

// The rows of a table, a stored query or a statement, loaded when opened (a table's rows when first
// needed); no SQLite statement stays open between calls. Table and dynaset recordsets write their
// changes through to each row's base table, located by its key.
class Recordset
{
public:
    Recordset();
    ~Recordset();
    Recordset(Recordset&&) noexcept;
    Recordset& operator=(Recordset&&) noexcept;

    // Opened by Database and QueryDef.
    static Recordset openTable(std::shared_ptr<dbimpl::Connection> conn, const QString& table, int type);
    static Recordset openStatement(std::shared_ptr<dbimpl::Connection> conn, const SqlStatement& statement,
                                   int type);

    bool isOpen() const;
    void Close();
    int Type() const;
    bool Updatable() const;

    bool Eof();
    bool Bof();
    long RecordCount();
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();

    // Table recordsets: the index that orders the rows and that Seek searches.
    void setIndex(const QString& indexName);
    QString Index() const;
    // comparison is "=", ">=", ">", "<=" or "<"; keys are the leading fields of the index.
    void Seek(const QString& comparison, const QList<Value>& keys);
    void Seek(const QString& comparison, const Value& key) { Seek(comparison, QList<Value> { key }); }
    bool NoMatch() const;

    // Finds by one field's value; text compares without regard to letter case, Null never matches.
    void FindFirst(const QString& field, const Value& value);
    void FindNext(const QString& field, const Value& value);
    void FindLast(const QString& field, const Value& value);
    void FindPrevious(const QString& field, const Value& value);
    void FindFirst(const std::function<bool(Recordset&)>& match);

    int fieldCount() const;
    QString fieldName(int index) const;
    // The field's definition in its base table (size, type); a computed column gets its kind only.
    FieldDef fieldDef(const QString& name) const;
    FieldDef fieldDef(int index) const;

    FieldRef Fields(int index) { return FieldRef(*this, index, FieldValue(index)); }
    FieldRef Fields(const QString& name)
    {
        const int index = fieldIndex(name);
        return FieldRef(*this, index, FieldValue(index));
    }
    FieldRef operator[](const QString& name) { return FieldRef(*this, name); }
    // The stored value of a field of the current record.
    Value FieldValue(int index);
    Value FieldValue(const QString& name);
    // The place of a field of the current record, for an error (PlaceText). The row is named by the
    // fields of its table that the recordset holds among the table's key and its "... ID" fields.
    RowPlace FieldPlace(int index);
    int fieldIndex(const QString& name) const;
    void SetField(const QString& name, const Value& value);
    void SetField(int index, const Value& value);

    void AddNew();
    void Edit();
    void Update();
    void CancelUpdate();
    void Delete();
    int EditMode() const;

    // Bookmarks of rows, valid for this recordset.
    qint64 Bookmark();
    void setBookmark(qint64 bookmark);
    qint64 LastModified() const;

    void Requery();

private:
    friend class FieldRef;
    struct Impl;
    explicit Recordset(std::unique_ptr<Impl> impl);
    Impl& d() const;
    std::unique_ptr<Impl> m_d;
};
