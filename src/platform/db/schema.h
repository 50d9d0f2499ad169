#pragma once

#include "platform/db/value.h"

#include <QList>
#include <QString>
#include <QStringList>

// A field of a table as the engine defines it.
struct FieldDef
{
    QString name;
    FieldType type = FieldType::Text;
    int size = 0; // characters for Text; 0 means the type's own size
    bool allowZeroLength = false;
    bool required = false;
    bool counter = false; // the table's counter, which is also its primary key
    QString defaultValue; // the stored SQL literal ("0", "'x'"; money in ten-thousandths), or empty
};

// An index of a table. Index names belong to their table.
struct IndexDef
{
    QString name;
    QStringList fields;
    bool primary = false;
    bool unique = false;
};

// A relation from a child field to its parent's key.
struct RelationDef
{
    QString field;
    QString parentTable;
    QString parentField;
    bool cascadeDelete = true;
    bool cascadeUpdate = false;
};

struct TableDef
{
    QString name;
    QList<FieldDef> fields;
    QList<IndexDef> indexes;
    QList<RelationDef> relations;

    const FieldDef* field(const QString& fieldName) const;
};

// A stored query's parameter: its name and the type its value is converted to.
struct QueryParameter
{
    QString name;
    FieldType type = FieldType::Text;
};

// One object of a file's listing: a table (kind 1) or a stored query (kind 5).
struct CatalogEntry
{
    static constexpr int Table = 1;
    static constexpr int Query = 5;

    QString name;
    int tableType = Table;
};

// "sX Text, lY Long" <-> parameters. Unknown type names raise InvalidArgument.
// Whether a value of the field, as the layer loads it from the file, reads as the field's type: the one
// rule of the readers and of the repair. Null only where the field is not required; for a whole-number,
// money or floating field a value its conversion takes (Value::toByte, toInteger, toLong, toCurrency;
// a finite number); for a date field a date, which the layer loads only from a text in the files' form
// (Value::fromStorageDate); for a text field a text without a NUL.
bool FieldReadable(const FieldDef& field, const Value& v);

QList<QueryParameter> parseParameters(const QString& text);
QString formatParameters(const QList<QueryParameter>& parameters);
FieldType fieldTypeFromName(const QString& name, bool* ok = nullptr);
QString fieldTypeName(FieldType type);
