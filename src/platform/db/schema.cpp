/*
 * Maps the type names of data files and stored queries to field types and back, reads and writes a
 * stored query's parameter list, finds a table's field by name, and decides whether a loaded value
 * reads as its field's type. A name is looked up in the type table first and then in the engine's
 * synonyms, but a type is named only from the type table, so a synonym comes back under the
 * table's name: "Integer" reads as FieldType::Integer, which is written back as "Short".
 * parseParameters and formatParameters go through these two lookups, so parsing a formatted list
 * gives the same names and types.
 */
#include "platform/db/schema.h"

#include "platform/db/lqerror.h"

#include <cmath>

namespace {

struct TypeName
{
    FieldType type;
    const char* name;
};

// Parameter and field type names, as the data files and their stored queries write them.
constexpr TypeName typeNames[] = {
    { FieldType::Text, "Text" },     { FieldType::Byte, "Byte" },         { FieldType::Integer, "Short" },
    { FieldType::Long, "Long" },     { FieldType::Currency, "Currency" }, { FieldType::Single, "Single" },
    { FieldType::Double, "Double" }, { FieldType::Date, "DateTime" },     { FieldType::Boolean, "YesNo" },
    { FieldType::Memo, "Memo" },
};

} // namespace

// Compares names without regard to case and returns the first match, or null when no field has the
// name.
const FieldDef* TableDef::field(const QString& fieldName) const
{
    for (const FieldDef& f : fields) {
        if (f.name.compare(fieldName, Qt::CaseInsensitive) == 0) {
            return &f;
        }
    }
    return nullptr;
}

// An unknown name gives Text with *ok false. A caller that passes no ok cannot tell it from a real
// "Text".
FieldType fieldTypeFromName(const QString& name, bool* ok)
{
    for (const TypeName& t : typeNames) {
        if (name.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0) {
            if (ok) {
                *ok = true;
            }
            return t.type;
        }
    }
    // The names the engine's own dialect also accepts.
    static const QList<QPair<QString, FieldType>> synonyms = {
        { QStringLiteral("Integer"), FieldType::Integer }, { QStringLiteral("Date"), FieldType::Date },
        { QStringLiteral("Boolean"), FieldType::Boolean }, { QStringLiteral("Bit"), FieldType::Boolean },
        { QStringLiteral("Money"), FieldType::Currency },
    };
    for (const auto& s : synonyms) {
        if (name.compare(s.first, Qt::CaseInsensitive) == 0) {
            if (ok) {
                *ok = true;
            }
            return s.second;
        }
    }
    if (ok) {
        *ok = false;
    }
    return FieldType::Text;
}

// Names a type by the first table entry that has it, and falls back to "Text" for a type the table
// lacks.
QString fieldTypeName(FieldType type)
{
    for (const TypeName& t : typeNames) {
        if (t.type == type) {
            return QLatin1String(t.name);
        }
    }
    return QStringLiteral("Text");
}

QList<QueryParameter> parseParameters(const QString& text)
{
    QList<QueryParameter> result;
    // Empty parts are skipped, so "a Text,,b Long" and a trailing comma give two parameters.
    const QStringList parts = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        // simplified() trims and collapses runs of blanks, so "  sX   Text " splits into exactly
        // ["sX", "Text"]. A part of only blanks splits into one empty word and is refused.
        const QStringList words = part.simplified().split(QLatin1Char(' '));
        if (words.size() != 2) {
            throwError(Err::InvalidArgument, QStringLiteral("Invalid parameter declaration '%1'.").arg(part));
        }
        bool ok = false;
        const FieldType type = fieldTypeFromName(words[1], &ok);
        if (!ok) {
            throwError(Err::InvalidArgument, QStringLiteral("Unknown parameter type '%1'.").arg(words[1]));
        }
        result.append({ words[0], type });
    }
    return result;
}

QString formatParameters(const QList<QueryParameter>& parameters)
{
    QStringList parts;
    for (const QueryParameter& p : parameters) {
        parts << p.name + QLatin1Char(' ') + fieldTypeName(p.type);
    }
    return parts.join(QStringLiteral(", "));
}

// A conversion is called only for whether it throws, and its value is discarded by the comma. Any
// LqError it raises falls through to false.
bool FieldReadable(const FieldDef& field, const Value& v)
{
    if (v.isNull()) {
        return !field.required;
    }
    try {
        switch (field.type) {
        case FieldType::Boolean:
            return (v.toBool(), true);
        case FieldType::Byte:
            return (v.toByte(), true);
        case FieldType::Integer:
            return (v.toInteger(), true);
        case FieldType::Long:
            return (v.toLong(), true);
        case FieldType::Currency:
            return (v.toCurrency(), true);
        case FieldType::Single:
        case FieldType::Double:
            // NaN and the infinities are refused, even when the conversion itself accepts them.
            return std::isfinite(v.toDouble());
        case FieldType::Date:
            // Only a value already held as a date passes. A text that looks like a date does not.
            return v.kind() == Value::Kind::Date;
        case FieldType::Text:
        case FieldType::Memo:
            return !v.toString().contains(QChar(0));
        }
    } catch (const LqError&) {
    }
    return false;
}
