#pragma once

// The program's template of a data file, from which the repair rebuilds a file and to which compress
// holds one, and how a value a file stores stands in a field of it. Internal to the database layer.

#include "platform/db/btreefile.h"
#include "platform/db/schema.h"
#include "platform/db/workspace.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace dbimpl {

struct TemplateTable
{
    TableDef def;
    // The table holding the file's version: a file without that row cannot be opened, so the
    // template's row stays when the damaged file's cannot be read.
    bool version = false;
};

struct Template
{
    QString path;
    std::vector<TemplateTable> tables;
    Value version; // the first field of its version table's first row
    // The damaged file's version row names another version than its tables are of: the template's row
    // stands for it.
    bool versionOfTables = false;
    std::vector<TableDef> otherKinds; // the tables of the other kinds of file

    // The table holding the file's version; none when the kind has none.
    const TemplateTable* versionTable() const;
};

Template readTemplate(const QString& path, const QString& versionTable);
QStringList tableNames(const Template& t);

// What a file shows of its kind and version, however the caller reads it.
struct TemplateEvidence
{
    // How many of the named tables the file holds.
    std::function<int(const QStringList& tables)> tablesHeld;
    // The first field of the first row of the version table, as the table's definition reads it; none
    // when no row of it reads.
    std::function<std::optional<Value>(const TableDef& versionTable)> versionTag;
    // How many rows of the file the template's tables keep.
    std::function<qsizetype(const Template&)> rowsKept;
};

// The template of the file's kind and version: the kind among rules whose tables it holds the most of,
// at the version its version row names. Where that row names another version than today's, the
// tables' own rows decide between the two: today's unless the older keeps more rows than today's, or,
// for a row that names a version, as many. A version row that names none (Null) is no evidence for
// the oldest version: on a tie it is today's. versionOfTables is set when today's template is taken
// against the row's word. The other kinds' tables go into otherKinds. None when the file holds no
// table of any kind.
std::optional<Template> chooseTemplate(const DBEngine::RepairRules& rules, const TemplateEvidence& evidence);

// Whether the stored value can stand in the field: one the readers take (FieldReadable), stored as the
// program stores the field's type (a whole number for the whole-number types, a number for money and
// floating fields, a text of UTF-8 within the field's size for texts and dates), and money within what
// can be entered. No field of the program holds a blob.
bool fieldReadable(const FieldDef& field, const btree::RawValue& v);
// A readable value as the layer loads it.
Value fieldValue(const FieldDef& field, const btree::RawValue& v);

// How a stored row stands in a table of the template.
struct RowRuling
{
    enum class Standing
    {
        Whole, // every field reads, and the rules take it
        ToCorrect, // kept as it is: a reader refuses a field, and the program's commands correct it
        Amended, // kept, but the file cannot hold a field as it is: a text over its bound is cut to it
        // A field the program finds the row by cannot be read, so that no command reaches it; or a text
        // holds a NUL byte, which no program writes: the record's bytes are damaged.
        Unreadable,
        NotOfTable // it does not have the table's number of values
    };
    Standing standing = Standing::Whole;
    QList<DBEngine::FieldFault> faults; // each field a reader refuses, once
    int decidedBy = -1; // the fault that decides the standing
    btree::Record values; // the row as the repaired file holds it, when Amended

    bool kept() const { return standing <= Standing::Amended; }
    QString why() const { return decidedBy < 0 ? QString() : faults.at(decidedBy).wrong; }
};

// The one rule by which a stored row stands in a table of the template: the repair keeps a row it
// keeps (amended where it says so) and leaves out the others, and compress refuses a file with a row
// the repair would leave out or amend, so that a repaired file compresses and compress points to no
// repair that would change nothing. A row kept as it is with a field to correct does not stop
// compress, which copies it unchanged; the readers name it, with the command that corrects it.
// The counter's column (the rowid's alias) is read as SQLite reads it, by the rowid, whatever it holds.
class RowRule
{
public:
    RowRule(const TableDef& def, const DBEngine::RepairRules& rules);

    RowRuling rule(const btree::Record& record) const;
    // The first fault the rules find in a row whose every field reads as its type; empty when none.
    QString rulesRefusal(const btree::Record& record) const;

private:
    QList<DBEngine::FieldFault> rulesFaults(const btree::Record& record,
                                            const std::vector<bool>& unread) const;

    TableDef m_def;
    std::vector<bool> m_identity; // by column
    std::function<QList<DBEngine::FieldFault>(const QString&, const DBEngine::RowValues&)> m_rowFaults;
};

// Why the file at path, which passed SQLite's full check, does not hold to the program's template of
// its kind and version (the kind whose tables it holds the most of, the version its version row
// names): a table of the template it lacks, or whose columns differ; a row the RowRule does not keep
// as it is; a row of the counters' table that is no counter of a table of the template. None when it
// holds to it, or when the rules know no kind.
// judged, when given, holds by table name in lower case the rowids of the rows a caller read and found
// kept as they are by the same RowRule, in order: the table's rowids as SQLite reads them must then be
// those, and no row is judged again.
using JudgedRows = std::map<QString, std::vector<qint64>>;
std::optional<QString> templateMismatch(const QString& path, const DBEngine::RepairRules& rules,
                                        const JudgedRows* judged = nullptr);

} // namespace dbimpl
