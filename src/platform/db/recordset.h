#pragma once

#include "platform/db/schema.h"
#include "platform/db/sqlstatement.h"
#include "platform/db/value.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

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

// One field of the current record, for reading and, while editing, for writing:
// rs["Usage Count"] = rs["Usage Count"].toLong() + 1;
class FieldRef
{
public:
    FieldRef(Recordset& rs, QString name)
        : m_rs(rs)
        , m_name(std::move(name))
    {
    }
    FieldRef& operator=(const Value& value);
    FieldRef& operator=(const FieldRef& other) { return *this = other.value(); }

    Value value() const;
    bool isNull() const { return value().isNull(); }
    QString toString() const { return value().toString(); }
    QString toStringOrEmpty() const { return value().toStringOrEmpty(); }
    std::int32_t toLong() const { return value().toLong(); }
    std::int16_t toInteger() const { return value().toInteger(); }
    std::uint8_t toByte() const { return value().toByte(); }
    double toDouble() const { return value().toDouble(); }
    Currency toCurrency() const { return value().toCurrency(); }
    QDate toDate() const { return value().toDate(); }
    QDateTime toDateTime() const { return value().toDateTime(); }
    bool toBool() const { return value().toBool(); }

private:
    Recordset& m_rs;
    QString m_name;
};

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

    Value Fields(int index);
    Value Fields(const QString& name);
    FieldRef operator[](const QString& name) { return FieldRef(*this, name); }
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
    struct Impl;
    explicit Recordset(std::unique_ptr<Impl> impl);
    Impl& d() const;
    std::unique_ptr<Impl> m_d;
};
