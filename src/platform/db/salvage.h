#pragma once

// The rows of a damaged file that can still be read, for the repair: what its schema says of where
// each table's rows lie, and the rows of each table of the program's template that the file's pages
// still hold, each one checked. Internal to the database layer.

#include "platform/db/cellreader.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace dbimpl {

// One entry of a file's schema as its pages hold it. Nothing of it is run: it only says where a
// table's or an index's rows may be found.
struct SchemaEntry
{
    QString type;
    QString name;
    QString tableName;
    // The names its SQL text gives: the object's, and for an index the table's after ON.
    QString sqlName;
    QString sqlTable;
    quint32 root = 0;
};

// The file's schema, read from page 1's tree; none when not even that can be read.
std::optional<std::vector<SchemaEntry>> readSchema(CellReader& cells);

// A table the salvage reads rows of, as the program's template has it.
struct SalvageTable
{
    QString name;
    int columns = 0;
    QStringList columnNames; // what a lost row is told by, where they are known
    int rowidAlias = -1; // the column that stands for the rowid (stored empty), if any
    struct Index
    {
        QString name; // as SQLite names it
        std::vector<int> columns; // the table's columns it holds, in order
        bool unique = false; // no two rows hold one key in it
    };
    std::vector<Index> indexes;
    // Whether one value can stand in the column, and why a row of values that each can cannot stand
    // (empty when it can): the whole rows, by which a page or a cell is judged to be the table's.
    std::function<bool(int column, const btree::RawValue&)> valueReadable;
    std::function<QString(qint64 rowid, const btree::Record&)> rowRefusal;
    // Whether a row of the table's columns that those refuse is still kept, its fields to be corrected:
    // its identity reads. Only a row the table's own evidence places there is; none without it.
    std::function<bool(const btree::Record&)> keptToCorrect;
    // The highest rowid the table can ever have given, when known (its counter): a bound on what a
    // damaged end of its tree can have held.
    std::optional<qint64> highestPossible;
};

// What the file gives of one table. The records kept are those the CellReader read and holds.
struct TableSalvage
{
    std::map<qint64, const btree::Record*> rows; // the rows kept
    std::set<qint64> toCorrect; // those of them kept with fields that do not stand (keptToCorrect)
    // Rows the file shows were there that are not kept: their cell was read but refused (the record
    // and why), or only an index still names them (what the index holds, by column).
    struct Lost
    {
        std::optional<btree::Record> record;
        QString refusal;
        std::map<int, btree::RawValue> indexed;
    };
    std::map<qint64, Lost> lost;
    // The table's tree was damaged where rows may have been that nothing shows: then rows may be lost
    // beyond those known, at least leastUnknown of them, and at most mostUnknown when every such
    // place is bounded.
    bool damaged = false;
    qint64 leastUnknown = 0;
    std::optional<qint64> mostUnknown;
    // The highest rowid any page or index of the file names for the table.
    qint64 highestRowid = 0;
};

// Reads every table of tables from the file, each by the schema entries that name it (by at least two
// of its name, its table's name and its SQL text's name). A page that several tables' trees reach goes
// to the table whose rows it fits; a row outside its place in its tree is not kept, nor is one the
// table's own intact index contradicts that fits another table of tables or of strangers (the tables
// of other kinds of file); a row refused by its table's checks is kept only where the table's own
// evidence places it and its identity reads (keptToCorrect; it is then among toCorrect); kept rows
// hold the unique keys. Each
// page is read once for a table or an index, however many schema entries lead to it. The results are
// in the order of tables.
std::vector<TableSalvage> salvageTables(CellReader& cells, const std::vector<SchemaEntry>& schema,
                                        const std::vector<SalvageTable>& tables,
                                        const std::vector<SalvageTable>& strangers = {});

// How many of the schema's tables are among the names: what tells which kind of file it was.
int matchingTables(const std::vector<SchemaEntry>& schema, const QStringList& names);

} // namespace dbimpl
