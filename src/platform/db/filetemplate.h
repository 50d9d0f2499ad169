#pragma once

// The program's template of a data file, from which the repair rebuilds a file and to which compress
// holds one, and how a value a file stores stands in a field of it. Internal to the database layer.

#include "platform/db/btreefile.h"
#include "platform/db/schema.h"
#include "platform/db/workspace.h"

#include <QString>
#include <QStringList>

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
};

Template readTemplate(const QString& path, const QString& versionTable);
QStringList tableNames(const Template& t);

// Whether the stored value can stand in the field: one the readers take (FieldReadable), stored as the
// program stores the field's type (a whole number for the whole-number types, a number for money and
// floating fields, a text of UTF-8 within the field's size for texts and dates), and money within what
// can be entered. No field of the program holds a blob.
bool fieldReadable(const FieldDef& field, const btree::RawValue& v);
// A readable value as the layer loads it.
Value fieldValue(const FieldDef& field, const btree::RawValue& v);

// Why the file at path, which passed SQLite's full check, does not hold to the program's template of
// its kind and version (the kind whose tables it holds the most of, the version its version row
// names): a table of the template it lacks, or whose columns differ; a row whose number of values is
// not its table's, whose values the program cannot read, or that the rules refuse; a row of the
// counters' table that is no counter of a table of the template. None when it holds to it, or when
// the rules know no kind.
std::optional<QString> templateMismatch(const QString& path, const DBEngine::RepairRules& rules);

} // namespace dbimpl
