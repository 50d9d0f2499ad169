#pragma once

// Data files filled as years of use leave them, the same for the same seed, and the families of damage
// a failing disk or a stray write does to copies of them. Each family damages a file that nothing
// holds open and says how, so that a failing case can be built again.
//
// Left out is damage that changes a stored value and leaves it readable, such as a flipped bit inside a
// row's number: SQLite keeps no checksums, so no reader can tell such a row from a sound one.

#include "storedrows.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace RandomDamage {

// --- the file format's numbers, big-endian; a write says what it changed ---------------------------

int u16(const QByteArray& b, qint64 at);
quint32 u32(const QByteArray& b, qint64 at);
QString put16(QByteArray& b, qint64 at, int v);
QString put32(QByteArray& b, qint64 at, quint32 v);
// Where a b-tree page's header starts: after the file's header on page 1.
int headerAt(quint32 page);
// A varint at b[at]: its value, and where it ends.
std::pair<qint64, int> varint(const QByteArray& b, int at);

// Chance, the same for the same seed with every standard library.
class Dice
{
public:
    explicit Dice(quint32 seed)
        : m_random(seed)
    {
    }
    int below(int n) { return n <= 0 ? 0 : int(m_random() % quint32(n)); }
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    bool chance(int percent) { return below(100) < percent; }
    template <typename T> const T& pick(const std::vector<T>& items)
    {
        return items[size_t(below(int(items.size())))];
    }
    QString pick(const QStringList& items) { return items.at(below(int(items.size()))); }
    QByteArray bytes(int n);

private:
    std::mt19937 m_random;
};

// --- the files -----------------------------------------------------------------------------------------

enum class Kind
{
    Taxpayer,
    Central
};

QString kindName(Kind kind);
// The name a file of the kind has in the program's folders, and its template's.
QString fileNameOf(Kind kind);
QString templateOf(Kind kind);

struct SchemaRow
{
    qint64 rowid = 0;
    QString type;
    QString name;
    QString table;
    qint64 root = 0;
    QByteArray sql;
};

// Where a file's trees lie, page by page, as SQLite's own page statistics give it.
struct Layout
{
    int pageSize = 0;
    quint32 pages = 0;
    std::vector<SchemaRow> schema;
    std::map<quint32, QString> owner; // every page of a tree, by the name of its table or index
    std::map<QString, std::vector<quint32>> leaves; // in the order of the tree, left to right
    std::map<QString, std::vector<quint32>> interiors;
    std::vector<quint32> freePages;

    const SchemaRow* entry(const QString& name) const;
};

// A file before its damage, with what it holds.
struct BaseFile
{
    Kind kind = Kind::Taxpayer;
    quint32 seed = 0;
    QByteArray bytes;
    QStringList tables; // the program's tables, each of which a repair tells of
    QStringList ownTables; // the layer's own, which a repair takes whole from the template
    std::map<QString, QStringList> columns;
    StoredRows::FileRows rows; // of both
    std::map<QString, qint64> counters; // by table in lower case
    std::map<qint64, QString> counterRows; // sqlite_sequence's rows: their rowids and tables
    Layout layout;
    // The cells of deleted rows that still lie whole in the free space of the tables' leaves.
    struct OldCell
    {
        quint32 page = 0;
        int offset = 0;
        QString table;
        qint64 rowid = 0;
    };
    std::vector<OldCell> oldCells;
    QByteArray older; // the file as it was before its edits and deletions
    const BaseFile* otherKind = nullptr; // a file of the other kind, for pages of one in the other

    // "page 37 (a leaf of Buy)"
    QString pageName(quint32 page) const;
    qint64 pageStart(quint32 page) const { return qint64(page - 1) * layout.pageSize; }
    // The program's tables with rows that have pages of the kind.
    std::vector<QString> tablesWith(const std::map<QString, std::vector<quint32>>& pages) const;
};

// The tables of the file at path in the order of its schema: the program's, or the layer's own.
QStringList tableNames(const QString& path, bool own);

// A file of the kind filled from the program's template in the folder: a taxpayer's portfolios,
// securities, blocks, purchases, sales, splits, dividends, adjustments and change log, or the central
// file's taxpayers and securities; then edited and partly deleted, so that pages hold free space and
// the file free pages. Seeds of one parity leave deleted rows on their pages as SQLite's upstream build
// does, the others zero them as Debian's build does.
BaseFile makeBase(Kind kind, quint32 seed, const QString& folder);

// --- the families of damage --------------------------------------------------------------------------

// What a family did to the file, and whether every page of rows stayed as it was (then nothing may be
// lost).
struct Damaged
{
    Damaged() = default;
    Damaged(QString how_, bool rowsIntact_)
        : how(std::move(how_))
        , rowsIntact(rowsIntact_)
    {
    }

    QString how;
    bool rowsIntact = false;
    // Rows whose cells the damage changed in place, by table (SQLite's table of counters too): read as
    // they now are, their values may still look sound, and no reader can tell them from the rows they
    // were. A repair may keep them as it reads them, or lose them.
    std::map<QString, std::set<qint64>> altered;
};

// Each writes the base file's bytes, damaged, to path; round picks among a family's variants.
using DamageFamily = Damaged (*)(const BaseFile& base, const QString& path, Dice& dice, int round);

Damaged noDamage(const BaseFile& base, const QString& path, Dice& dice, int round);
// One name of a table's or an index's schema entry changed by a letter: its name, the table it
// belongs to, or the name its SQL text gives; every fourth round both its name and its table's.
Damaged schemaName(const BaseFile& base, const QString& path, Dice& dice, int round);
// Statements appended to the SQL text of a schema entry.
Damaged schemaAppend(const BaseFile& base, const QString& path, Dice& dice, int round);
// One bit of a column's name flipped where a table's SQL text declares it.
Damaged columnBit(const BaseFile& base, const QString& path, Dice& dice, int round);
// The header's text encoding says UTF-16 or nothing SQLite knows.
Damaged encoding(const BaseFile& base, const QString& path, Dice& dice, int round);
// One character of a trigger's text changed.
Damaged triggerText(const BaseFile& base, const QString& path, Dice& dice, int round);
// A table's root page in the schema set to another table's root, often one whose rows look alike.
Damaged rootSwap(const BaseFile& base, const QString& path, Dice& dice, int round);
// A child pointer of a table's interior page set to a leaf of another table, often one whose rows
// look alike.
Damaged interiorChild(const BaseFile& base, const QString& path, Dice& dice, int round);
// A table leaf's count of cells raised or lowered. Every fourth round it is the last leaf of a table
// whose last rows were deleted that gains a cell: the pointer after its last one may still lead to a
// deleted row.
Damaged cellCount(const BaseFile& base, const QString& path, Dice& dice, int round);
// One cell pointer of a table's page set out of range, into the pointer array, to the page's last
// byte, or to another cell; every fifth round, where deleted rows still lie whole, one set to such a
// row in the place of a row it hides.
Damaged cellPointer(const BaseFile& base, const QString& path, Dice& dice, int round);
// Garbage over the start of a page of some tree: its header and pointers.
Damaged garbageHeader(const BaseFile& base, const QString& path, Dice& dice, int round);
// A whole page of garbage, now and then the schema's.
Damaged garbagePage(const BaseFile& base, const QString& path, Dice& dice, int round);
Damaged cutShort(const BaseFile& base, const QString& path, Dice& dice, int round);
// Zeros over a page of some tree: all of it, or a stretch from its start or amid its cells.
Damaged zeroed(const BaseFile& base, const QString& path, Dice& dice, int round);
// A child pointer of a table's interior page leads back up its tree: to its root or to the page itself.
Damaged cycle(const BaseFile& base, const QString& path, Dice& dice, int round);
// One bit flipped where a table's page keeps its layout: its header (free blocks, count of cells,
// content start, fragments, right child) or its cell pointers.
Damaged layoutBit(const BaseFile& base, const QString& path, Dice& dice, int round);
// The leaf of SQLite's table of counters: a cell pointer damaged, or its count of cells changed.
Damaged sequencePointer(const BaseFile& base, const QString& path, Dice& dice, int round);
// The list of free pages damaged: in the header, in a trunk page, or leading into the trees.
Damaged freelist(const BaseFile& base, const QString& path, Dice& dice, int round);
Damaged pageSize(const BaseFile& base, const QString& path, Dice& dice, int round);
// Two pages exchanged: the roots of SQLite's table of counters and Sell Method (of Usage and Version in
// a central file) or another table of one page, the roots of two tables whose rows look alike, leaves
// of two tables, or two leaves of one table.
Damaged pagesSwapped(const BaseFile& base, const QString& path, Dice& dice, int round);
// A page written only in part: its first sectors new, the rest as the file held it before its last
// edits and deletions, or zeros.
Damaged tornPage(const BaseFile& base, const QString& path, Dice& dice, int round);
// An index's root page in the schema set to another index's root of its table or of another table, or
// to a page of a table; every fourth round the index's table also loses its last leaf to zeros.
Damaged indexRoot(const BaseFile& base, const QString& path, Dice& dice, int round);
// A page of a file of the other kind over a page of this one: over a leaf of the table whose rows look
// most like its own, over the counters, or anywhere.
Damaged otherKindPage(const BaseFile& base, const QString& path, Dice& dice, int round);
// One row's key of a unique index changed into another row's key of the same length, in as few bytes
// as the file's keys allow: Sell Method's or Portfolio's, the central file's Securities' or Clients'.
Damaged duplicateKey(const BaseFile& base, const QString& path, Dice& dice, int round);
// The header's count of bytes reserved at the end of each page.
Damaged reservedBytes(const BaseFile& base, const QString& path, Dice& dice, int round);
// A few bytes anywhere in the file set to other values, most on the pages of its trees.
Damaged byteMutations(const BaseFile& base, const QString& path, Dice& dice, int round);
// Extra rows in the schema: count rows naming one index of the file's biggest table with its root, or
// naming the table itself with its own root and another table's by turns.
Damaged schemaBloat(const BaseFile& base, const QString& path, bool table, int count);

} // namespace RandomDamage
