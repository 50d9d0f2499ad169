/*
 * Builds seeded taxpayer and central files from the program's templates, filled with rows like
 * years of use and then edited and partly deleted so that pages hold free space and the file has
 * free pages. Each is kept as a BaseFile: its bytes, its bytes before the edits, its rows and
 * counters, and a Layout read from sqlite_master and dbstat that names the owner of every page.
 * Each damage function takes a BaseFile, a path, a Dice and a round and returns a Damaged with a
 * description and a flag. Most write base.bytes with one change to path, while the schema ones
 * edit the file at path through SQLite. The round picks the variant and the dice the places; byte
 * helpers read SQLite's big-endian fields, varints, cells and records.
 */
#include "damagedfiles.h"

#include "core/datafiles/transrows.h"
#include "maintenance.h"
#include "support/testsupport.h"

#include <QDate>
#include <QFile>

#include <algorithm>
#include <functional>
#include <iterator>
#include <limits>
#include <set>

using namespace StoredRows;

namespace RandomDamage {

// Reads a 2-byte big-endian value, the form of SQLite's 2-byte page header fields: bytes 0x01 0x02
// give 258.
int u16(const QByteArray& b, qint64 at)
{
    return uchar(b.at(at)) << 8 | uchar(b.at(at + 1));
}

// Reads a 4-byte big-endian value from two 2-byte halves, the form of page numbers and the
// database header's 4-byte fields.
quint32 u32(const QByteArray& b, qint64 at)
{
    return quint32(u16(b, at)) << 16 | quint32(u16(b, at + 2));
}

// Writes v big-endian over 2 bytes, keeping only its low 16 bits, and describes the change with
// the old value for the damage report.
QString put16(QByteArray& b, qint64 at, int v)
{
    const QString was = QString::number(u16(b, at));
    b[at] = char(v >> 8 & 0xFF);
    b[at + 1] = char(v & 0xFF);
    return QStringLiteral("the 2 bytes at %1 from %2 to %3").arg(at).arg(was).arg(v);
}

// Writes v big-endian over 4 bytes, most significant byte first, and describes the change with the
// old value.
QString put32(QByteArray& b, qint64 at, quint32 v)
{
    const QString was = QString::number(u32(b, at));
    for (int i = 0; i < 4; ++i) {
        b[at + i] = char(v >> (8 * (3 - i)) & 0xFF);
    }
    return QStringLiteral("the 4 bytes at %1 from %2 to %3").arg(at).arg(was).arg(v);
}

// Page 1 starts with the 100-byte database header, so its page header lies at 100; on any other
// page it starts at 0.
int headerAt(quint32 page)
{
    return page == 1 ? 100 : 0;
}

// Reads SQLite's variable-length integer: up to eight bytes give 7 bits each while their high bit
// is set, and a ninth gives all 8; bytes 0x81 0x05 give 1 << 7 | 5 = 133 and the position after
// them.
std::pair<qint64, int> varint(const QByteArray& b, int at)
{
    qint64 v = 0;
    for (int i = 0; i < 9 && at + i < b.size(); ++i) {
        const uchar c = uchar(b.at(at + i));
        if (i == 8) {
            return { v << 8 | c, at + 9 };
        }
        v = v << 7 | (c & 0x7F);
        if (c < 0x80) {
            return { v, at + i + 1 };
        }
    }
    // Ran off the end before a byte without the high bit: -1 marks no value, and the position is
    // the end, so callers' loops stop.
    return { -1, int(b.size()) };
}

// Random bytes from the seeded dice, so a given seed gives the same garbage.
QByteArray Dice::bytes(int n)
{
    QByteArray b(n, '\0');
    for (char& c : b) {
        c = char(below(256));
    }
    return b;
}

namespace {

// --- the files: filled like real ones, the same for the same seed -----------------------------------

const QStringList Words
    = { "Growth", "Income",   "Value",     "Index",    "Bond",      "Equity", "Capital",  "Global",
        "Select", "Balanced", "Municipal", "Treasury", "Dividend",  "Small",  "Cap",      "International",
        "Realty", "Granite",  "Prairie",   "Lakeside", "Total",     "Market", "Emerging", "Short",
        "Term",   "High",     "Yield",     "Trust",    "réinvesti", "Zürich", "€ 1.000",  "Ørsted",
        "naïve",  "Fund",     "Class A",   "Maple" };

// Draws a length, joins random Words with spaces until the text reaches it, then cuts; the cut may
// split a word, and trimming a trailing space can leave the text one shorter than drawn.
QString words(Dice& dice, int least, int most)
{
    const int length = dice.between(least, most);
    QString text;
    while (text.size() < length) {
        text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + dice.pick(Words);
    }
    return text.left(length).trimmed();
}

// n random capital letters, A to Z.
QString letters(Dice& dice, int n)
{
    QString s;
    for (int i = 0; i < n; ++i) {
        s += QChar(u'A' + dice.below(26));
    }
    return s;
}

QString isoDate(const QDate& date)
{
    return date.toString(Qt::ISODate);
}

// A day within years times 365 days of 1 January of fromYear; leap days mean it can stop short of
// the last year's end.
QDate someDate(Dice& dice, int fromYear, int years)
{
    return QDate(fromYear, 1, 1).addDays(dice.below(365 * years));
}

// A note as users write them: mostly short, sometimes none or empty.
QVariant note(Dice& dice)
{
    const int kind = dice.below(10);
    if (kind == 0) {
        return {};
    }
    // An empty text, unlike the Null above, is a stored value of length zero.
    if (kind == 1) {
        return QString();
    }
    return words(dice, 4, 50);
}

// Whole dollars up to mostDollars plus cents, in units of one ten-thousandth: 12 dollars and 34
// cents give 120000 + 3400 = 123400.
qint64 money(Dice& dice, int mostDollars)
{
    return qint64(dice.between(0, mostDollars)) * 10000 + dice.below(100) * 100;
}

// Thousandths of a share, from 0.001 up to most.
double shares(Dice& dice, int most)
{
    return dice.between(1, most * 1000) / 1000.0;
}

// A taxpayer's file: portfolios, securities (some symbols in two portfolios), their sell methods,
// blocks each with its purchase, sales, splits and dividends, adjustments and the change log; then
// edits and deletions as years of use leave them, so that pages hold free space and the file free
// pages. older takes the file as it was before the edits.
void fillTaxpayer(const QString& path, Dice& dice, bool secureDelete, QByteArray* older)
{
    const RawFile db(path, SQLITE_OPEN_READWRITE);
    // Foreign keys act on the deletions below; secure_delete decides whether SQLite zeroes freed
    // content; all inserts share one transaction.
    db.mustRun(
        QStringLiteral("PRAGMA foreign_keys=ON; PRAGMA secure_delete=%1; BEGIN;").arg(secureDelete ? 1 : 0));
    // The one client, whose code A1 every portfolio row names.
    Statement(db, QStringLiteral("INSERT INTO Client VALUES (?, ?, ?, ?, ?)"))
        .run({ QStringLiteral("Able, Tom"), QStringLiteral("Able, Tom"), QStringLiteral("A1"),
               QStringLiteral("and Ann Able"), isoDate(QDate(2005, 12, 31)) });
    const QStringList portfolios = { QStringLiteral("Main"), QStringLiteral("IRA Rollover"),
                                     QStringLiteral("Joint with Ann"), QStringLiteral("Trust for Emma") };
    Statement portfolio(db, QStringLiteral("INSERT INTO Portfolio VALUES (?, ?, 'A1')"));
    for (const QString& name : portfolios) {
        // Half the portfolios get text in their second column, the rest Null.
        portfolio.run({ name, dice.chance(50) ? QVariant(words(dice, 5, 40)) : QVariant() });
    }
    std::set<QString> symbols;
    // Twenty distinct symbols of three or four letters ending in X; the set keeps them sorted and
    // unique, so the list below is the same for the same seed.
    while (symbols.size() < 20) {
        symbols.insert(letters(dice, dice.between(3, 4)) + QStringLiteral("X"));
    }
    const std::vector<QString> symbolList(symbols.begin(), symbols.end());
    Statement security(db,
                       QStringLiteral("INSERT INTO Security ([Sec Symbol], [Port Name], [2nd Line]) "
                                      "VALUES (?, ?, ?)"));
    // OR IGNORE keeps the first method given for a symbol held in several portfolios.
    Statement method(db, QStringLiteral("INSERT OR IGNORE INTO [Sell Method] VALUES (?, ?)"));
    Statement block(db, QStringLiteral("INSERT INTO Blocks ([Sec ID], [Block ID], [Date]) VALUES (?, ?, ?)"));
    Statement buy(db,
                  QStringLiteral("INSERT INTO Buy ([Block No], [Date], [Type], [Cost], [Shares], [Fee], "
                                 "[Notes], [Prec Sort]) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    Statement sell(db,
                   QStringLiteral("INSERT INTO Sell ([Block No], [Date], [Sale Price], [Fee], [Shares], "
                                  "[Notes], [Prec Sort]) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    Statement split(db,
                    QStringLiteral("INSERT INTO Split ([Block No], [Date], [Type], [Pre Ratio], "
                                   "[Post Ratio], [Shares], [Notes], [Prec Sort]) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    Statement adjust(db,
                     QStringLiteral("INSERT INTO Adjust ([Block No], [Date], [Shares], [Cost], [Notes], "
                                    "[Prec Sort]) VALUES (?, ?, ?, ?, ?, ?)"));
    // Pairs already held; the next security's portfolio follows how many are held, so a duplicate
    // pick retries the same portfolio with another symbol until 14 distinct securities exist.
    std::set<std::pair<QString, QString>> held;
    std::vector<qint64> securities;
    while (held.size() < 14) {
        const QString port = portfolios.at(int(held.size() % 4));
        const QString symbol = dice.pick(symbolList);
        if (!held.insert({ port, symbol }).second) {
            continue;
        }
        security.run({ symbol, port, dice.chance(30) ? QVariant(words(dice, 5, 50)) : QVariant() });
        // The new security's rowid, used as the Sec ID of its blocks and in the change log.
        const qint64 secId = sqlite3_last_insert_rowid(db.handle());
        securities.push_back(secId);
        method.run({ symbol, dice.below(4) });
        // Counts blocks per purchase date to label them: two bought on 4 March 1995 get
        // "03/04/1995-1" and "03/04/1995-2".
        std::map<QDate, int> onDate;
        for (int b = 0, blocks = dice.between(8, 14); b < blocks; ++b) {
            const QDate date = someDate(dice, 1990, 15);
            const QString label
                = date.toString(QStringLiteral("MM/dd/yyyy-")) + QString::number(++onDate[date]);
            block.run({ secId, label, isoDate(date) });
            const qint64 blockNo = sqlite3_last_insert_rowid(db.handle());
            const bool reinvested = dice.chance(30);
            const double bought = shares(dice, 5000);
            // Cost is the shares times a whole-dollar price of 5 to 200, in the same
            // ten-thousandth units as money; reinvested purchases take the reinvest type and sort
            // order.
            buy.run({ blockNo, isoDate(date), reinvested ? TYPE_REINVEST : TYPE_BUY,
                      qint64(bought * dice.between(5, 200)) * 10000, bought,
                      dice.chance(50) ? 0 : money(dice, 50), note(dice),
                      reinvested ? PREC_REINVEST : PREC_BUY });
            // Just over half the blocks get one to three sales, each at most a quarter of the
            // shares bought, so the sales never exceed the block; shares sold are stored negative.
            for (int s = 0, sales = dice.chance(55) ? dice.between(1, 3) : 0; s < sales; ++s) {
                const double sold = std::min(bought / 4, shares(dice, 1000));
                sell.run({ blockNo, isoDate(date.addDays(dice.between(30, 3000))),
                           qint64(sold * dice.between(5, 300)) * 10000, money(dice, 40), -sold, note(dice),
                           PREC_SELL });
            }
            // Three blocks in five get a split or a dividend: a split of 1 to 2 or 3 over all
            // shares bought, or a dividend ratio of 1.001 to 1.05 on up to 100 shares.
            if (dice.chance(60)) {
                const bool isSplit = dice.chance(50);
                split.run({ blockNo, isoDate(date.addDays(dice.between(30, 3000))),
                            isSplit ? TYPE_SPLIT : TYPE_DIVIDEND, 1.0,
                            isSplit ? double(dice.between(2, 3)) : 1.0 + dice.between(1, 50) / 1000.0,
                            isSplit ? bought : shares(dice, 100), note(dice),
                            isSplit ? PREC_SPLIT : PREC_DIVIDEND });
            }
            // Shares move by up to 5 either way, and cost is money up to 2000 dollars less 1000
            // dollars, so it runs from -1000 to about +1000 dollars.
            if (dice.chance(60)) {
                adjust.run({ blockNo, isoDate(date.addDays(dice.between(1, 2000))),
                             dice.between(-5000, 5000) / 1000.0, money(dice, 2000) - 10000000, note(dice),
                             PREC_ADJUST });
            }
        }
    }
    Statement change(db, QStringLiteral("INSERT INTO Change VALUES (?, ?, ?, ?)"));
    // 400 change rows, half with a time of day, nine in ten naming a security.
    for (int i = 0; i < 400; ++i) {
        const QDate date = someDate(dice, 2000, 7);
        change.run({ dice.chance(50) ? isoDate(date)
                                     : isoDate(date)
                             + QStringLiteral(" %1:%2:07")
                                   .arg(dice.below(24), 2, 10, QLatin1Char('0'))
                                   .arg(dice.below(60), 2, 10, QLatin1Char('0')),
                     portfolios.at(dice.below(4)),
                     dice.chance(90) ? QVariant(dice.pick(securities)) : QVariant(), words(dice, 20, 255) });
    }
    db.mustRun(QStringLiteral("COMMIT"));
    *older = bytesOf(path);
    // Edits after the snapshot free cells inside pages, rewrite notes and drop the last rows of
    // Blocks and Adjust, leaving old copies for oldCells and older page contents for tornPage.
    db.mustRun(QStringLiteral("BEGIN; "
                              "DELETE FROM Sell WHERE rowid % 11 = 4; "
                              "DELETE FROM Sell WHERE rowid % 11 = 3; "
                              "DELETE FROM Security WHERE [Sec ID] = %1; "
                              "UPDATE Buy SET Notes = 'corrected after the broker''s statement of 2005' "
                              "WHERE rowid % 13 = 5; "
                              "DELETE FROM Blocks WHERE rowid > (SELECT max(rowid) - 2 FROM Blocks); "
                              "UPDATE Adjust SET Notes = 'checked against the statement of 2005' "
                              "WHERE rowid BETWEEN (SELECT max(rowid) - 5 FROM Adjust) AND (SELECT "
                              "max(rowid) - 3 FROM Adjust); "
                              "DELETE FROM Adjust WHERE rowid IN ((SELECT max(rowid) - 5 FROM Adjust), "
                              "(SELECT max(rowid) FROM Adjust)); "
                              // Last, so that no later change takes the pages it frees.
                              "DELETE FROM Change WHERE rowid BETWEEN 100 AND 200 OR rowid % 7 = 0; "
                              "COMMIT;")
                   .arg(dice.pick(securities)));
}

// A central file: the taxpayers' index and several hundred securities, with deletions as years of use
// leave them; older takes the file as it was before them.
void fillCentral(const QString& path, Dice& dice, bool secureDelete, QByteArray* older)
{
    const RawFile db(path, SQLITE_OPEN_READWRITE);
    // Uses secure_delete as fillTaxpayer does, and sets Usage's count to 57 in the same
    // transaction.
    db.mustRun(QStringLiteral("PRAGMA secure_delete=%1; BEGIN; UPDATE Usage SET [Usage Count] = 57;")
                   .arg(secureDelete ? 1 : 0));
    Statement client(db, QStringLiteral("INSERT INTO Clients VALUES (?, ?, ?, ?)"));
    // 150 clients: names from Words, codes C0000 to C0149 and file names of four letters and the
    // same number.
    for (int i = 0; i < 150; ++i) {
        const QString last = Words.at(dice.below(int(Words.size()))).left(20);
        const QString first = letters(dice, 1) + QStringLiteral("ann");
        client.run({ last + QStringLiteral(", ") + first, last + QStringLiteral(", ") + first,
                     QStringLiteral("C%1").arg(i, 4, 10, QLatin1Char('0')),
                     letters(dice, 4) + QStringLiteral("%1.mdb").arg(i, 4, 10, QLatin1Char('0')) });
    }
    // OR IGNORE skips a symbol already drawn, so fewer than 700 securities may result.
    Statement security(db, QStringLiteral("INSERT OR IGNORE INTO Securities VALUES (?, ?, ?)"));
    for (int i = 0; i < 700; ++i) {
        const int cusip = dice.below(10);
        // One in ten gets the text NO CUSIP, one in ten an empty text, the rest three letters and
        // six digits.
        security.run({ letters(dice, dice.between(3, 6)) + QString::number(i % 10), words(dice, 6, 45),
                       cusip == 0       ? QStringLiteral("NO CUSIP")
                           : cusip == 1 ? QString()
                                        : letters(dice, 3) + QString::number(dice.between(100000, 999999)) });
    }
    db.mustRun(QStringLiteral("COMMIT"));
    *older = bytesOf(path);
    // Deletes spread rows, the rowids 200 to 400 and the last rows of both tables, then lengthens
    // some names so their cells grow.
    db.mustRun(
        QStringLiteral("BEGIN; "
                       "DELETE FROM Securities WHERE rowid % 17 = 5; "
                       "DELETE FROM Securities WHERE rowid % 17 = 4 OR rowid BETWEEN 200 AND 400 "
                       "OR rowid = (SELECT max(rowid) FROM Securities); "
                       "DELETE FROM Clients WHERE rowid % 9 = 2 OR rowid = (SELECT max(rowid) FROM Clients); "
                       "UPDATE Securities SET [Sec Name] = [Sec Name] || ' Class A' "
                       "WHERE rowid % 23 = 1 AND length([Sec Name]) < 70; "
                       "COMMIT;"));
}

// The tables whose last rows the fill deletes: the pointers after the last one of their last leaf may
// still lead to those rows.
QStringList deletedLast(Kind kind)
{
    return kind == Kind::Taxpayer ? QStringList { "Blocks", "Buy", "Adjust" }
                                  : QStringList { "Securities", "Clients" };
}

// Tables whose rows look alike: where a damaged pointer most likely leads a reader astray.
QString lookalike(Kind kind, const QString& table)
{
    static const std::map<QString, QString> taxpayer
        = { { "Buy", "Split" },           { "Split", "Buy" },          { "Sell", "Adjust" },
            { "Adjust", "Sell" },         { "Blocks", "Buy" },         { "Change", "Sell" },
            { "Security", "Blocks" },     { "Client", "Portfolio" },   { "Portfolio", "Client" },
            { "Sell Method", "Version" }, { "Version", "Sell Method" } };
    static const std::map<QString, QString> central = { { "Securities", "Clients" },
                                                        { "Clients", "Securities" },
                                                        { "Usage", "Version" },
                                                        { "Version", "Usage" } };
    // Empty text when the table has no partner; callers then pick another table at random.
    const auto& pairs = kind == Kind::Taxpayer ? taxpayer : central;
    const auto it = pairs.find(table);
    return it == pairs.end() ? QString() : it->second;
}

Layout layoutOf(const QString& path)
{
    Layout layout;
    layout.pageSize = column(path, QStringLiteral("PRAGMA page_size")).value(0).toInt();
    layout.pages = column(path, QStringLiteral("PRAGMA page_count")).value(0).toUInt();
    const RawFile file(path);
    {
        // Every schema row, its sql kept as stored bytes so damage can rewrite it exactly and
        // describe can show it.
        Statement st(file,
                     QStringLiteral("SELECT rowid, type, name, tbl_name, rootpage, sql FROM sqlite_master"));
        while (st.step() == SQLITE_ROW) {
            SchemaRow row;
            row.rowid = sqlite3_column_int64(st.handle(), 0);
            row.type = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.handle(), 1)));
            row.name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.handle(), 2)));
            row.table = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.handle(), 3)));
            row.root = sqlite3_column_int64(st.handle(), 4);
            row.sql = Stored::of(st.handle(), 5).bytes;
            layout.schema.push_back(row);
        }
    }
    // In the order of each tree, left to right.
    Statement st(file, QStringLiteral("SELECT name, pageno, pagetype FROM dbstat ORDER BY name, path"));
    // dbstat is a compile-time option of SQLite; without it no layout can be built, so the run
    // stops.
    if (!st.prepared()) {
        qFatal("no dbstat: %s", qPrintable(file.error()));
    }
    while (st.step() == SQLITE_ROW) {
        const QString name
            = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.handle(), 0)));
        const quint32 page = quint32(sqlite3_column_int64(st.handle(), 1));
        const QByteArray type = reinterpret_cast<const char*>(sqlite3_column_text(st.handle(), 2));
        // Every page of every tree gets its owner, overflow pages included; only leaf and internal
        // pages are listed as such.
        layout.owner[page] = name;
        if (type == "leaf") {
            layout.leaves[name].push_back(page);
        } else if (type == "internal") {
            layout.interiors[name].push_back(page);
        }
    }
    // Pages from 2 on that no tree claims are counted free; page 1 is the schema's root.
    for (quint32 page = 2; page <= layout.pages; ++page) {
        if (!layout.owner.count(page)) {
            layout.freePages.push_back(page);
        }
    }
    return layout;
}

// The cells of deleted rows that still lie whole in the free space of the tables' leaves: freeing a
// cell writes over the first bytes of its free block only, moving cells leaves their old copies in
// the unused middle of the page, and SQLite's upstream build zeroes neither.
std::vector<BaseFile::OldCell> oldCells(const BaseFile& base)
{
    std::vector<BaseFile::OldCell> found;
    for (const QString& table : base.tables) {
        const Rows& rows = base.rows.at(table);
        const QString key = table.toLower();
        // The highest rowid the table has had: its sqlite_sequence counter (keyed in lower case)
        // or its highest live row, whichever is larger; a candidate above it cannot be a deleted
        // row.
        const qint64 highest = std::max(base.counters.count(key) ? base.counters.at(key) : 0,
                                        rows.empty() ? 0 : rows.rbegin()->first);
        for (const quint32 page :
             base.layout.leaves.count(table) ? base.layout.leaves.at(table) : std::vector<quint32>()) {
            const QByteArray b = base.bytes.mid(base.pageStart(page), base.layout.pageSize);
            const int header = headerAt(page);
            // The free stretches: between the cell pointers and the cells, and each free block.
            std::vector<std::pair<int, int>> free { { header + 8 + 2 * u16(b, header + 3),
                                                      u16(b, header + 5) } };
            // Follows the free block chain from the header's first free block; each block's first
            // 4 bytes hold the next block's offset and its own size and are skipped, and 100 steps
            // stop a looping chain.
            for (int block = u16(b, header + 1), steps = 0; block > 0 && block + 4 <= b.size() && steps < 100;
                 block = u16(b, block), ++steps) {
                free.emplace_back(block + 4, std::min<int>(block + u16(b, block + 2), int(b.size())));
            }
            for (const auto& [from, end] : free) {
                // Each byte of a stretch is tried as a cell start: payload size, then rowid.
                for (int at = from; at < end; ++at) {
                    const auto [size, afterSize] = varint(b, at);
                    const auto [rowid, afterRowid] = varint(b, afterSize);
                    // Rejected: rowids no row could have had, rows still live, payloads under 2
                    // bytes and cells running past the stretch.
                    if (rowid < 1 || rowid > highest || rows.count(rowid) || size < 2
                        || afterRowid + size > end) {
                        continue;
                    }
                    // A whole record: as many values as the table has columns, filling the payload.
                    const auto [recordHeader, afterHeader] = varint(b, afterRowid);
                    int columns = 0;
                    qint64 body = 0;
                    for (int t = afterHeader; t < afterRowid + recordHeader && t < end;) {
                        const auto [type, next] = varint(b, t);
                        // Content sizes of serial types 0 to 9 in SQLite's record format; types 10
                        // and 11 are reserved, and from 12 on a blob or text takes (type - 12) / 2
                        // bytes.
                        static const int sizes[] = { 0, 1, 2, 3, 4, 6, 8, 8, 0, 0 };
                        if (type < 0 || type == 10 || type == 11) {
                            // A negative body makes the check below fail.
                            body = -size; // no record
                            break;
                        }
                        body += type < 10 ? sizes[type] : (type - 12) / 2;
                        ++columns;
                        t = next;
                    }
                    // Accepted only when header and body fill the payload exactly with one value
                    // per column: a header of 3 with types 1 and 17 gives 1 + 2 body bytes,
                    // matching a payload of 6 for a two-column table.
                    if (recordHeader > 1 && recordHeader + body == size
                        && columns == base.columns.at(table).size()) {
                        found.push_back({ page, at, table, rowid });
                    }
                }
            }
        }
    }
    return found;
}

// Writes one row of the file's schema as a stray write would leave it.
void rewriteSchemaRow(const QString& path, const SchemaRow& row)
{
    const RawFile db(path, SQLITE_OPEN_READWRITE);
    // Lets the UPDATE below write to sqlite_master.
    db.mustRun(QStringLiteral("PRAGMA writable_schema=ON"));
    Statement st(db,
                 QStringLiteral("UPDATE sqlite_master SET name = ?, tbl_name = ?, rootpage = ?, sql = ? "
                                "WHERE rowid = ?"));
    // Matched by rowid, so the row keeps its place while any field may change; a failure stops the
    // run.
    if (st.run({ row.name, row.table, row.root, row.sql, row.rowid }) != SQLITE_DONE) {
        qFatal("cannot damage the schema of %s: %s", qPrintable(path), qPrintable(db.error()));
    }
}

QString describe(const SchemaRow& row)
{
    // One line per row: newlines in the sql are shown as a backslash and n.
    return QStringLiteral("sqlite_master row %1 now: type '%2', name '%3', tbl_name '%4', rootpage %5, "
                          "sql '%6'")
        .arg(row.rowid)
        .arg(row.type, row.name, row.table)
        .arg(row.root)
        .arg(QString::fromUtf8(row.sql).replace(QLatin1Char('\n'), QLatin1String("\\n")));
}

// One letter of a name changed to another.
QString misspelt(const QString& name, Dice& dice)
{
    // Only ASCII letters are candidates, so the name needs at least one; the new letter differs
    // from the old one even ignoring case, and the old case is kept.
    std::vector<int> at;
    for (int i = 0; i < name.size(); ++i) {
        if (name[i].isLetter() && name[i].unicode() < 128) {
            at.push_back(i);
        }
    }
    QString damaged = name;
    const int i = dice.pick(at);
    QChar other;
    do {
        other = QChar(u'a' + dice.below(26));
    } while (other == name[i].toLower());
    damaged[i] = name[i].isUpper() ? other.toUpper() : other;
    return damaged;
}

// Where a CREATE statement gives the object's name: [start, end).
std::pair<int, int> nameInSql(const QByteArray& sql)
{
    // A quote before the first parenthesis marks a quoted name, taken between the quotes;
    // otherwise the name runs from after "TABLE " to the parenthesis, as in CREATE TABLE
    // sqlite_sequence(name,seq).
    const int quote = sql.indexOf('"');
    const int paren = sql.indexOf('(');
    if (quote >= 0 && (paren < 0 || quote < paren)) {
        return { quote + 1, int(sql.indexOf('"', quote + 1)) };
    }
    const int start = sql.indexOf("TABLE ") + 6;
    return { start, paren };
}

// Pointers into base.layout.schema, valid as long as base is.
std::vector<const SchemaRow*> entries(const BaseFile& base,
                                      const std::function<bool(const SchemaRow&)>& which)
{
    std::vector<const SchemaRow*> found;
    for (const SchemaRow& row : base.layout.schema) {
        if (which(row)) {
            found.push_back(&row);
        }
    }
    return found;
}

const SchemaRow& programTable(const BaseFile& base, Dice& dice)
{
    // A schema row of one of the program's tables: not an index, an lq_ table or one of SQLite's
    // own.
    return *dice.pick(entries(base, [&](const SchemaRow& r) { return base.tables.contains(r.name); }));
}

// One cell pointer of a page set out of range, into the pointer array, to the page's last byte, or to
// another cell's offset.
QString damagePointer(const BaseFile& base, QByteArray& bytes, quint32 page, Dice& dice, int variant)
{
    const qint64 start = base.pageStart(page);
    const int header = headerAt(page);
    // Interior pages of tables (0x05) and indexes (0x02) have a 12-byte header, leaves an 8-byte
    // one, and the cell pointer array follows it.
    const bool interior = bytes.at(start + header) == 0x05 || bytes.at(start + header) == 0x02;
    const int pointers = header + (interior ? 12 : 8);
    const int cells = u16(bytes, start + header + 3);
    // The page needs at least one cell; pointer k is the one damaged.
    const int k = dice.below(cells);
    int to = 0;
    QString what;
    switch (variant % 4) {
    case 0:
        // Past the page: an offset from the page size up to 65535.
        to = dice.between(base.layout.pageSize, 65535);
        what = QStringLiteral("out of range");
        break;
    case 1:
        // Onto one of the page's own 2-byte pointers.
        to = pointers + 2 * dice.below(cells);
        what = QStringLiteral("into the pointer array");
        break;
    case 2:
        to = base.layout.pageSize - 1;
        what = QStringLiteral("to the page's last byte");
        break;
    default:
        // Pointer k takes pointer k+1's offset, wrapping to the first, so two pointers share one
        // cell: with 5 cells, pointer 4 gets pointer 0's offset. A page of one cell falls back to
        // its last byte.
        to = cells > 1 ? u16(bytes, start + pointers + 2 * ((k + 1) % cells)) : base.layout.pageSize - 1;
        what = cells > 1 ? QStringLiteral("to another cell") : QStringLiteral("to the page's last byte");
    }
    return QStringLiteral("%1, cell pointer %2 of %3 %4: ")
               .arg(base.pageName(page))
               .arg(k)
               .arg(cells)
               .arg(what)
        + put16(bytes, start + pointers + 2 * k, to);
}

// The bytes of a page that hold cells, as the header's count of reserved bytes leaves them.
int usableSize(const QByteArray& bytes)
{
    // Page size from header byte 16 minus the reserved bytes counted at byte 20.
    return u16(bytes, 16) - uchar(bytes.at(20));
}

// A cell of a table's leaf: its row's number, where it lies on the page and where its record starts.
struct LeafCell
{
    qint64 rowid = 0;
    // start is the cell's first byte on the page and end one past its last, capped at the page's
    // size.
    int start = 0;
    int end = 0;
    // Where the record header begins, after the payload size and rowid varints.
    int record = 0;
};

// The cells of a table's leaf as its pointers give them; none when the page is no table's leaf. A
// payload too long for the page ends with the number of its first overflow page, as SQLite keeps it.
std::vector<LeafCell> leafCells(const QByteArray& page, quint32 number, int usable)
{
    std::vector<LeafCell> cells;
    const int header = headerAt(number);
    // 0x0D marks a table leaf; any other page gives no cells.
    if (page.size() < header + 8 || page.at(header) != 0x0D) {
        return cells;
    }
    // SQLite's largest and smallest local payloads on a table leaf: with 4096 usable bytes, 4061
    // and 489.
    const int maxLocal = usable - 35;
    const int minLocal = (usable - 12) * 32 / 255 - 23;
    // Stops at the page's end even if the count is damaged.
    for (int k = 0, count = u16(page, header + 3); k < count && header + 9 + 2 * k < page.size(); ++k) {
        const int start = u16(page, header + 8 + 2 * k);
        // Pointers into the header or past the page are skipped.
        if (start < header + 8 || start >= page.size()) {
            continue;
        }
        const auto [payload, afterSize] = varint(page, start);
        const auto [rowid, record] = varint(page, afterSize);
        if (payload < 0) {
            continue;
        }
        qint64 local = payload;
        if (payload > maxLocal) {
            // An overflowing payload keeps minLocal plus its remainder over an overflow page's
            // capacity when that fits, else minLocal: with 4096 usable bytes, 5000 keeps 489 +
            // 4511 % 4092 = 908 bytes, then a 4-byte page number.
            const qint64 fit = minLocal + (payload - minLocal) % (usable - 4);
            local = fit <= maxLocal ? fit : minLocal;
        }
        const qint64 end = record + local + (local < payload ? 4 : 0);
        cells.push_back({ rowid, start, int(std::min<qint64>(end, page.size())), record });
    }
    return cells;
}

// Where a field of the record at b[at] lies and how long it is; {-1, 0} when it has no such field.
std::pair<int, int> fieldOf(const QByteArray& b, int at, int field)
{
    const auto [headerSize, first] = varint(b, at);
    // Values begin after the header, and each serial type's size moves the offset on: header 3
    // with types 1 and 17 puts field 1 at at + 4, 2 bytes long.
    int offset = at + int(headerSize);
    for (int t = first, i = 0; t < at + headerSize;) {
        const auto [type, next] = varint(b, t);
        static const int sizes[] = { 0, 1, 2, 3, 4, 6, 8, 8, 0, 0, 0, 0 };
        const int size = type < 0 ? 0 : type < 12 ? sizes[type] : int(type - 12) / 2;
        if (i++ == field) {
            return { offset, size };
        }
        offset += size;
        t = next;
    }
    return { -1, 0 };
}

// The rows whose cells on the leaves of the tables and of the counters differ between the base file
// and bytes, by table: the numbers the base file's cells give and those the changed cells
// now give.
std::map<QString, std::set<qint64>> changedRows(const BaseFile& base, const QByteArray& bytes)
{
    std::map<QString, std::set<qint64>> changed;
    const int pageSize = base.layout.pageSize;
    for (const auto& [table, leaves] : base.layout.leaves) {
        // Only the program's tables, its lq_ tables and the counters are compared.
        if (!base.tables.contains(table) && !base.ownTables.contains(table)
            && table != QLatin1String("sqlite_sequence")) {
            continue;
        }
        for (const quint32 page : leaves) {
            const QByteArray was = base.bytes.mid(base.pageStart(page), pageSize);
            const QByteArray now = bytes.mid(base.pageStart(page), pageSize);
            // Unchanged pages are skipped.
            if (was == now) {
                continue;
            }
            // Cells as the base page places them; a changed cell gives both its old rowid and the
            // rowid its new bytes read at the same place, since damage there may turn one row into
            // another.
            for (const LeafCell& cell : leafCells(was, page, usableSize(base.bytes))) {
                const int length = cell.end - cell.start;
                if (was.mid(cell.start, length) != now.mid(cell.start, length)) {
                    changed[table].insert(cell.rowid);
                    changed[table].insert(varint(now, varint(now, cell.start).second).first);
                }
            }
        }
    }
    return changed;
}

// The pages of the file's trees but the schema's first.
std::vector<quint32> treePages(const Layout& layout)
{
    std::vector<quint32> pages;
    for (const auto& [page, owner] : layout.owner) {
        if (page != 1) {
            pages.push_back(page);
        }
    }
    return pages;
}

QString swapPages(const BaseFile& base, QByteArray& bytes, quint32 a, quint32 b)
{
    const int size = base.layout.pageSize;
    // The first page is copied before it is overwritten.
    const QByteArray first = bytes.mid(base.pageStart(a), size);
    bytes.replace(base.pageStart(a), size, bytes.mid(base.pageStart(b), size));
    bytes.replace(base.pageStart(b), size, first);
    return QStringLiteral("%1 and %2 swapped").arg(base.pageName(a), base.pageName(b));
}

quint32 rootOf(const BaseFile& base, const QString& name)
{
    // The name must have a schema row.
    return quint32(base.layout.entry(name)->root);
}

} // namespace

QString kindName(Kind kind)
{
    return kind == Kind::Taxpayer ? QStringLiteral("taxpayer file") : QStringLiteral("central file");
}

QString fileNameOf(Kind kind)
{
    return kind == Kind::Taxpayer ? QStringLiteral("ABLE0101.mdb") : QStringLiteral("CENTRAL.MDB");
}

QString templateOf(Kind kind)
{
    return kind == Kind::Taxpayer ? QStringLiteral("LQ_CLNT.MDB") : QStringLiteral("LQ_CENT.MDB");
}

const SchemaRow* Layout::entry(const QString& name) const
{
    // The first schema row of that name, or null when there is none.
    const auto it
        = std::find_if(schema.begin(), schema.end(), [&](const SchemaRow& r) { return r.name == name; });
    return it == schema.end() ? nullptr : &*it;
}

QString BaseFile::pageName(quint32 page) const
{
    // Pages no tree owns are named free; an owned page not among its owner's interiors is named a
    // leaf.
    const auto it = layout.owner.find(page);
    if (it == layout.owner.end()) {
        return QStringLiteral("page %1 (free)").arg(page);
    }
    const auto& interiors = layout.interiors;
    const bool interior = interiors.count(it->second)
        && std::count(interiors.at(it->second).begin(), interiors.at(it->second).end(), page);
    return QStringLiteral("page %1 (%2 of %3)")
        .arg(page)
        .arg(interior ? QStringLiteral("an interior page") : QStringLiteral("a leaf"), it->second);
}

// The program's tables, in their order, that appear in pages and hold rows, so picks from it never
// land on an empty table.
std::vector<QString> BaseFile::tablesWith(const std::map<QString, std::vector<quint32>>& pages) const
{
    std::vector<QString> names;
    for (const QString& t : tables) {
        if (pages.count(t) && !rows.at(t).empty()) {
            names.push_back(t);
        }
    }
    return names;
}

QStringList tableNames(const QString& path, bool own)
{
    // ESCAPE makes "_" literal, so SQLite's own tables drop out and own selects tables named lq_
    // in any case; ORDER BY rowid keeps the schema's order.
    return column(
        path,
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                       "'sqlite!_%' ESCAPE '!' AND (name LIKE 'lq!_%' ESCAPE '!') = %1 ORDER BY rowid")
            .arg(own ? 1 : 0));
}

BaseFile makeBase(Kind kind, quint32 seed, const QString& folder)
{
    BaseFile base;
    base.kind = kind;
    base.seed = seed;
    // One file per kind and seed in folder.
    const QString path = folder + QStringLiteral("/base %1 %2").arg(int(kind)).arg(seed);
    TestProgramFolder::copyTemplate(templateOf(kind), path);
    Dice dice(seed);
    // One of each kind as SQLite's upstream build leaves deleted rows on their pages, one as Debian's
    // build zeroes them.
    const bool secureDelete = seed % 2 == 0;
    // Fills the copy and keeps its bytes from before the final edits in base.older.
    kind == Kind::Taxpayer ? fillTaxpayer(path, dice, secureDelete, &base.older)
                           : fillCentral(path, dice, secureDelete, &base.older);
    base.tables = tableNames(path, false);
    base.ownTables = tableNames(path, true);
    for (const QString& table : base.tables) {
        // Column names in declared order, the order records store their values in.
        base.columns[table]
            = column(path, QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(table));
    }
    // Rows and counters as FileState reads them: the base that damaged files are judged against.
    FileState state(path, base.tables + base.ownTables);
    base.rows = std::move(*state.rows);
    base.counters = state.counters;
    const RawFile file(path);
    Statement st(file, QStringLiteral("SELECT rowid, name FROM sqlite_sequence"));
    // Only where the file has sqlite_sequence; its rowids map to the tables they count.
    while (st.prepared() && st.step() == SQLITE_ROW) {
        base.counterRows[sqlite3_column_int64(st.handle(), 0)]
            = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.handle(), 1)));
    }
    base.layout = layoutOf(path);
    base.bytes = bytesOf(path);
    // Last, since it needs the rows, counters, columns, layout and bytes set above.
    base.oldCells = oldCells(base);
    return base;
}

Damaged noDamage(const BaseFile&, const QString&, Dice&, int)
{
    return { QStringLiteral("none"), true };
}

Damaged schemaName(const BaseFile& base, const QString& path, Dice& dice, int round)
{
    // Three times in four a program table; otherwise any row with sql other than a trigger,
    // indexes and the counters' table included.
    const SchemaRow& chosen
        = dice.chance(75) ? programTable(base, dice) : *dice.pick(entries(base, [](const SchemaRow& r) {
              return r.type != QLatin1String("trigger") && !r.sql.isEmpty();
          }));
    SchemaRow row = chosen;
    // Round mod 4: 0 misspells the name, 1 the tbl_name, 2 the name inside the CREATE text, 3 both
    // name and tbl_name.
    const int which = round % 4;
    if (which == 0 || which == 3) {
        row.name = misspelt(row.name, dice);
    }
    if (which == 1 || which == 3) {
        row.table = misspelt(row.table, dice);
    }
    if (which == 2) {
        const auto [start, end] = nameInSql(row.sql);
        const QString name = QString::fromUtf8(row.sql.mid(start, end - start));
        row.sql.replace(start, end - start, misspelt(name, dice).toUtf8());
    }
    rewriteSchemaRow(path, row);
    // A table that lost two of its three names is lost whole; an index or the counters only as
    // evidence.
    const bool tableLost = which == 3 && base.tables.contains(chosen.name);
    return { describe(row), !tableLost };
}

Damaged schemaAppend(const BaseFile& base, const QString& path, Dice& dice, int)
{
    // Appends a second statement after a row's CREATE text: a new table with a row, an insert, a
    // delete, a drop, a trigger or an index, aimed at a program table.
    SchemaRow row = *dice.pick(entries(base, [](const SchemaRow& r) { return !r.sql.isEmpty(); }));
    const QString table = programTable(base, dice).name;
    const QStringList tails = {
        QStringLiteral(
            "; CREATE TABLE \"Intruder\" (\"Text\" TEXT); INSERT INTO \"Intruder\" VALUES ('made up')"),
        QStringLiteral("; INSERT INTO \"%1\" DEFAULT VALUES").arg(table),
        QStringLiteral("; DELETE FROM \"%1\"").arg(table),
        QStringLiteral("; DROP TABLE \"%1\"").arg(table),
        QStringLiteral("; CREATE TRIGGER \"Intruder\" AFTER INSERT ON \"%1\" BEGIN DELETE FROM \"%1\"; END")
            .arg(table),
        QStringLiteral("; CREATE INDEX \"Intruder\" ON \"%1\" (rowid); PRAGMA writable_schema=ON").arg(table),
    };
    row.sql += dice.pick(tails).toUtf8();
    rewriteSchemaRow(path, row);
    return { describe(row), true };
}

Damaged columnBit(const BaseFile& base, const QString& path, Dice& dice, int)
{
    SchemaRow row = programTable(base, dice);
    const QString name = dice.pick(base.columns.at(row.name));
    // The column's quoted name followed by a space, searched after the first parenthesis; the +1
    // steps past the opening quote.
    const int at = int(row.sql.indexOf('"' + name.toUtf8() + "\" ", row.sql.indexOf('('))) + 1;
    const int i = at + dice.below(int(name.toUtf8().size()));
    // Flips one of the low seven bits of a byte of the name, so an ASCII character stays ASCII.
    row.sql[i] = char(row.sql[i] ^ (1 << dice.below(7)));
    rewriteSchemaRow(path, row);
    return { QStringLiteral("column %1 of %2: ").arg(name, row.name) + describe(row), true };
}

Damaged encoding(const BaseFile& base, const QString& path, Dice&, int round)
{
    QByteArray bytes = base.bytes;
    // Header byte 56 holds the text encoding: 2 and 3 name the UTF-16 encodings, 7 and 255 none
    // that SQLite knows.
    const quint32 values[] = { 2, 3, 7, 255 };
    const QString how = put32(bytes, 56, values[round % 4]);
    writeFile(path, bytes);
    return { QStringLiteral("the text encoding: ") + how, true };
}

Damaged triggerText(const BaseFile& base, const QString& path, Dice& dice, int)
{
    SchemaRow row
        = *dice.pick(entries(base, [](const SchemaRow& r) { return r.type == QLatin1String("trigger"); }));
    const int i = dice.below(int(row.sql.size()));
    const QByteArray printable = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ()'\";,.";
    char c = row.sql[i];
    // Draws until the new character differs from the old.
    while (c == row.sql[i]) {
        c = printable[dice.below(int(printable.size()))];
    }
    row.sql[i] = c;
    rewriteSchemaRow(path, row);
    return { QStringLiteral("character %1: ").arg(i) + describe(row), true };
}

Damaged rootSwap(const BaseFile& base, const QString& path, Dice& dice, int)
{
    SchemaRow row = programTable(base, dice);
    QString other = lookalike(base.kind, row.name);
    // Six times in ten the lookalike table when there is one; otherwise any other table, lq_ ones
    // included.
    if (other.isEmpty() || dice.chance(40)) {
        do {
            other = dice.pick(base.tables + base.ownTables);
        } while (other == row.name);
    }
    row.root = base.layout.entry(other)->root;
    rewriteSchemaRow(path, row);
    return { QStringLiteral("the root of %1 set to that of %2: ").arg(row.name, other) + describe(row),
             false };
}

// One child pointer of an interior page of some table: cell k's, or the right-most one when k is the
// page's cell count.
struct ChildPointer
{
    QString table;
    quint32 page = 0;
    int cells = 0;
    int k = 0;
    qint64 at = 0; // where the pointer lies in the file
};

ChildPointer anyChildPointer(const BaseFile& base, Dice& dice)
{
    ChildPointer c;
    c.table = dice.pick(base.tablesWith(base.layout.interiors));
    c.page = dice.pick(base.layout.interiors.at(c.table));
    const qint64 start = base.pageStart(c.page);
    // Page 1 is the schema's root, never a program table's interior page, so the page header
    // starts at offset 0.
    c.cells = u16(base.bytes, start + 3);
    // k runs from 0 to the cell count; k equal to the count picks the right-most pointer at header
    // byte 8.
    c.k = dice.below(c.cells + 1);
    // An interior table cell starts with its 4-byte left child pointer, so the cell's offset is
    // the pointer's.
    c.at = start + (c.k < c.cells ? u16(base.bytes, start + 12 + 2 * c.k) : 8);
    return c;
}

Damaged interiorChild(const BaseFile& base, const QString& path, Dice& dice, int)
{
    const Layout& layout = base.layout;
    const auto [table, page, cells, k, at] = anyChildPointer(base, dice);
    QByteArray bytes = base.bytes;
    QString other = lookalike(base.kind, table);
    // Six times in ten the lookalike's leaf when it has leaves; otherwise a leaf of another table
    // with rows.
    if (other.isEmpty() || !layout.leaves.count(other) || dice.chance(40)) {
        const std::vector<QString> withLeaves = base.tablesWith(layout.leaves);
        do {
            other = dice.pick(withLeaves);
        } while (other == table);
    }
    const quint32 leaf = dice.pick(layout.leaves.at(other));
    const QString how = put32(bytes, at, leaf);
    writeFile(path, bytes);
    return { QStringLiteral("%1, child %2 of %3 set to %4: ")
                     .arg(base.pageName(page))
                     .arg(k)
                     .arg(cells)
                     .arg(base.pageName(leaf))
                 + how,
             false };
}

Damaged cellCount(const BaseFile& base, const QString& path, Dice& dice, int round)
{
    // Every fourth round takes the last leaf of a table whose last rows the fill deleted, in turn:
    // for a taxpayer file round 0 takes Blocks, round 4 Buy, round 8 Adjust.
    const bool last = round % 4 == 0;
    const QStringList lastDeleted = deletedLast(base.kind);
    const QString table = last ? lastDeleted.at(round / 4 % lastDeleted.size())
                               : dice.pick(base.tablesWith(base.layout.leaves));
    const std::vector<quint32>& leaves = base.layout.leaves.at(table);
    const quint32 page = last ? leaves.back() : dice.pick(leaves);
    QByteArray bytes = base.bytes;
    const qint64 at = base.pageStart(page) + headerAt(page) + 3;
    const int cells = u16(bytes, at);
    // The change by round mod 8, clamped to 0..65535; -cells empties the page and 500 runs far
    // past its cells.
    const int deltas[] = { 1, -1, 2, -3, 1, 500, -cells, -2 };
    int count = std::clamp(cells + deltas[round % 8], 0, 65535);
    // A change that clamps to none becomes +1: with 0 cells and the delta -cells, the count
    // becomes 1.
    if (count == cells) {
        count = cells + 1;
    }
    const QString how = put16(bytes, at, count);
    writeFile(path, bytes);
    return { QStringLiteral("%1, its count of cells: ").arg(base.pageName(page)) + how, false };
}

Damaged cellPointer(const BaseFile& base, const QString& path, Dice& dice, int round)
{
    if (round % 5 == 4 && !base.oldCells.empty()) {
        // The pointer of the first row after a deleted one set to where the deleted row's cell still lies
        // whole: in the order of the page's rows, it takes the place of the row it hides.
        const BaseFile::OldCell& old = dice.pick(base.oldCells);
        QByteArray bytes = base.bytes;
        const qint64 start = base.pageStart(old.page);
        const int pointers = headerAt(old.page) + 8;
        const int cells = u16(bytes, start + headerAt(old.page) + 3);
        int k = 0;
        // Finds the first pointer whose row lies above the deleted one, or else the last pointer.
        while (k + 1 < cells) {
            const int cell = u16(bytes, start + pointers + 2 * k);
            const QByteArray page = bytes.mid(start, base.layout.pageSize);
            if (varint(page, varint(page, cell).second).first > old.rowid) {
                break;
            }
            ++k;
        }
        const QString how
            = QStringLiteral("%1, cell pointer %2 of %3 set to the old cell of its deleted row %4: ")
                  .arg(base.pageName(old.page))
                  .arg(k)
                  .arg(cells)
                  .arg(old.rowid)
            + put16(bytes, start + pointers + 2 * k, old.offset);
        writeFile(path, bytes);
        return { how, false };
    }
    const Layout& layout = base.layout;
    const QString table = dice.pick(base.tablesWith(layout.leaves));
    const bool interior = layout.interiors.count(table) && dice.chance(25);
    const quint32 page = dice.pick((interior ? layout.interiors : layout.leaves).at(table));
    QByteArray bytes = base.bytes;
    // A page with no cells has no pointer to damage, so the round passes undamaged.
    if (u16(bytes, base.pageStart(page) + headerAt(page) + 3) == 0) {
        return noDamage(base, path, dice, round);
    }
    const QString how = damagePointer(base, bytes, page, dice, round);
    writeFile(path, bytes);
    return { how, false };
}

Damaged garbageHeader(const BaseFile& base, const QString& path, Dice& dice, int)
{
    std::vector<quint32> pages;
    for (const auto& [page, owner] : base.layout.owner) {
        if (page != 1) {
            pages.push_back(page);
        }
    }
    // Any tree page but the schema's first.
    const quint32 page = dice.pick(pages);
    const int n = dice.between(4, 200);
    // A quarter of the time all 0xFF bytes, otherwise random ones; either way the page header is
    // overwritten.
    const QByteArray garbage = dice.chance(25) ? QByteArray(n, '\xFF') : dice.bytes(n);
    QByteArray bytes = base.bytes;
    bytes.replace(base.pageStart(page), n, garbage);
    writeFile(path, bytes);
    return { QStringLiteral("%1: %2 bytes of garbage at its start, %3")
                 .arg(base.pageName(page))
                 .arg(n)
                 .arg(QString::fromLatin1(garbage.toHex())),
             false };
}

Damaged garbagePage(const BaseFile& base, const QString& path, Dice& dice, int)
{
    // Page 1 eight times in a hundred, otherwise any page, free ones included.
    const quint32 page = dice.chance(8) ? 1 : quint32(dice.between(2, int(base.layout.pages)));
    QByteArray bytes = base.bytes;
    bytes.replace(base.pageStart(page), base.layout.pageSize, dice.bytes(base.layout.pageSize));
    writeFile(path, bytes);
    return { QStringLiteral("%1: all garbage (from the round's seed)")
                 .arg(page == 1 ? QStringLiteral("page 1 (the schema)") : base.pageName(page)),
             false };
}

Damaged cutShort(const BaseFile& base, const QString& path, Dice& dice, int round)
{
    const int pageSize = base.layout.pageSize;
    // At least two pages, at most one byte short of the whole file.
    qint64 size = dice.between(2 * pageSize, int(base.bytes.size()) - 1);
    if (round % 2 == 0) {
        // Even rounds cut at a page boundary: with 4096-byte pages, 10000 becomes 8192.
        size -= size % pageSize;
    }
    writeFile(path, base.bytes.left(size));
    return { QStringLiteral("cut short to %1 of its %2 bytes").arg(size).arg(base.bytes.size()), false };
}

Damaged zeroed(const BaseFile& base, const QString& path, Dice& dice, int round)
{
    std::vector<quint32> pages;
    for (const auto& [page, owner] : base.layout.owner) {
        if (page != 1) {
            pages.push_back(page);
        }
    }
    const quint32 page = dice.pick(pages);
    const int pageSize = base.layout.pageSize;
    int from = 0;
    int n = pageSize;
    // Round mod 3: 0 zeroes the whole page, 1 its first 1 to 64 bytes, 2 up to 256 bytes from an
    // offset at least 64 from either end.
    if (round % 3 == 1) {
        n = dice.between(1, 64);
    } else if (round % 3 == 2) {
        from = dice.between(64, pageSize - 64);
        n = dice.between(1, 256);
    }
    // Capped at the page's end: from 4000 on a 4096-byte page, 200 becomes 96.
    n = std::min(n, pageSize - from);
    QByteArray bytes = base.bytes;
    bytes.replace(base.pageStart(page) + from, n, QByteArray(n, '\0'));
    writeFile(path, bytes);
    return { QStringLiteral("%1: %2 bytes zeroed from its byte %3").arg(base.pageName(page)).arg(n).arg(from),
             false };
}

Damaged cycle(const BaseFile& base, const QString& path, Dice& dice, int round)
{
    const Layout& layout = base.layout;
    const auto [table, page, cells, k, at] = anyChildPointer(base, dice);
    QByteArray bytes = base.bytes;
    // Even rounds point the child at its tree's root, odd rounds at the interior page itself, so
    // following it loops.
    const quint32 to = round % 2 == 0 ? quint32(layout.entry(table)->root) : page;
    const QString how = put32(bytes, at, to);
    writeFile(path, bytes);
    return { QStringLiteral("%1, child %2 of %3 leads back to page %4: ")
                     .arg(base.pageName(page))
                     .arg(k)
                     .arg(cells)
                     .arg(to)
                 + how,
             false };
}

Damaged layoutBit(const BaseFile& base, const QString& path, Dice& dice, int round)
{
    const Layout& layout = base.layout;
    const QString table = dice.pick(base.tablesWith(layout.leaves));
    const bool interior = layout.interiors.count(table) && dice.chance(25);
    const quint32 page = dice.pick((interior ? layout.interiors : layout.leaves).at(table));
    QByteArray bytes = base.bytes;
    const qint64 start = base.pageStart(page) + headerAt(page);
    // The header's length; start already allows for page 1's 100-byte offset.
    const int header = interior ? 12 : 8;
    const int cells = u16(bytes, start + 3);
    // Half of the flips fall in the header's fields after its type, the others among the pointers.
    const int at
        = round % 2 == 0 || cells == 0 ? dice.between(1, header - 1) : header + dice.below(2 * cells);
    const int bit = dice.below(8);
    bytes[start + at] = char(bytes.at(start + at) ^ (1 << bit));
    writeFile(path, bytes);
    return { QStringLiteral("%1, bit %2 of its byte %3 flipped").arg(base.pageName(page)).arg(bit).arg(at),
             false };
}

Damaged sequencePointer(const BaseFile& base, const QString& path, Dice& dice, int round)
{
    const quint32 page = quint32(base.layout.entry(QStringLiteral("sqlite_sequence"))->root);
    QByteArray bytes = base.bytes;
    QString how;
    // Rounds 0 to 2 mod 5 damage a pointer of the counters' root with damagePointer's first three
    // variants; 3 lowers its cell count, 4 raises it by 1 to 3.
    if (round % 5 < 3) {
        how = damagePointer(base, bytes, page, dice, round % 5);
    } else {
        // sqlite_sequence is never page 1, so its page header starts at offset 0.
        const qint64 at = base.pageStart(page) + 3;
        const int cells = u16(bytes, at);
        how = base.pageName(page) + QStringLiteral(", its count of cells: ")
            + put16(bytes, at, round % 5 == 3 ? dice.between(0, cells - 1) : cells + dice.between(1, 3));
    }
    writeFile(path, bytes);
    return { how, true };
}

Damaged freelist(const BaseFile& base, const QString& path, Dice& dice, int round)
{
    QByteArray bytes = base.bytes;
    // Header byte 32 holds the first free list trunk page; a trunk holds the next trunk's number,
    // its count of free pages, then their numbers.
    const quint32 trunk = u32(bytes, 32);
    const qint64 trunkAt = base.pageStart(trunk);
    const std::vector<QString> tables = base.tablesWith(base.layout.leaves);
    const auto someLeaf = [&] {
        return dice.pick(base.layout.leaves.at(dice.pick(tables)));
    };
    QString how;
    // Round mod 6: 0 points the header at a leaf, 1 makes the trunk its own successor, 2 chains it
    // into a tree, 3 claims 0xFFFFFFFF free pages, 4 replaces up to 8 listed pages with leaves, 5
    // changes the free page count at byte 36.
    switch (round % 6) {
    case 0:
        how = QStringLiteral("the first trunk page: ") + put32(bytes, 32, someLeaf());
        break;
    case 1:
        how = QStringLiteral("trunk page %1 leads to itself: ").arg(trunk) + put32(bytes, trunkAt, trunk);
        break;
    case 2:
        how = QStringLiteral("trunk page %1 leads into a tree: ").arg(trunk)
            + put32(bytes, trunkAt, someLeaf());
        break;
    case 3:
        how = QStringLiteral("trunk page %1's count of pages: ").arg(trunk)
            + put32(bytes, trunkAt + 4, 0xFFFFFFFF);
        break;
    case 4:
        for (int i = 0, n = std::min<int>(dice.between(1, 8), int(u32(bytes, trunkAt + 4))); i < n; ++i) {
            how += QStringLiteral("trunk page %1's free page %2: ").arg(trunk).arg(i)
                + put32(bytes, trunkAt + 8 + 4 * i, someLeaf()) + QStringLiteral("; ");
        }
        break;
    default:
        how = QStringLiteral("the count of free pages: ")
            + put32(bytes, 36, quint32(dice.between(1, 1000000)));
    }
    writeFile(path, bytes);
    return { how, true };
}

Damaged pageSize(const BaseFile& base, const QString& path, Dice&, int round)
{
    QByteArray bytes = base.bytes;
    // Round mod 11 picks the value written over header byte 16; some are sizes SQLite accepts,
    // others, such as 1000 and 4097, are not powers of two.
    const int sizes[] = { 512, 1024, 2048, 8192, 16384, 32768, 1, 1000, 0, 4097, 12288 };
    const QString how = put16(bytes, 16, sizes[round % 11]);
    writeFile(path, bytes);
    return { QStringLiteral("the page size: ") + how, false };
}

Damaged pagesSwapped(const BaseFile& base, const QString& path, Dice& dice, int round)
{
    const Layout& layout = base.layout;
    const std::vector<QString> tables = base.tablesWith(layout.leaves);
    quint32 a = 0;
    quint32 b = 0;
    // Round mod 4: 0 the counters' root with one small table, 1 a table's root with its
    // lookalike's, 2 leaves of two tables, 3 two leaves of one table.
    switch (round % 4) {
    case 0: {
        // Every other time with a table of one page whose rows may pass for the counters'.
        a = base.kind == Kind::Taxpayer ? rootOf(base, QStringLiteral("sqlite_sequence"))
                                        : rootOf(base, QStringLiteral("Usage"));
        std::vector<QString> small;
        std::copy_if(tables.begin(), tables.end(), std::back_inserter(small),
                     [&](const QString& t) { return !layout.interiors.count(t) && rootOf(base, t) != a; });
        // Rounds 4 mod 8 take any one-page table, the others the fixed partner: round 0 Sell
        // Method or Version, round 4 a random one, round 8 the fixed one again.
        const QString other = round % 8 == 4 ? dice.pick(small)
            : base.kind == Kind::Taxpayer    ? QStringLiteral("Sell Method")
                                             : QStringLiteral("Version");
        b = rootOf(base, other);
        break;
    }
    case 1: {
        QString table;
        QString other;
        do {
            table = dice.pick(tables);
            other = lookalike(base.kind, table);
        } while (other.isEmpty() || base.rows.at(other).empty());
        a = rootOf(base, table);
        b = rootOf(base, other);
        break;
    }
    case 2: {
        const QString table = dice.pick(tables);
        QString other;
        do {
            other = dice.pick(tables);
        } while (other == table);
        a = dice.pick(layout.leaves.at(table));
        b = dice.pick(layout.leaves.at(other));
        break;
    }
    default: {
        std::vector<QString> several;
        // Only tables with more than one leaf can give two different leaves.
        std::copy_if(tables.begin(), tables.end(), std::back_inserter(several),
                     [&](const QString& t) { return layout.leaves.at(t).size() > 1; });
        const std::vector<quint32>& leaves = layout.leaves.at(dice.pick(several));
        a = dice.pick(leaves);
        do {
            b = dice.pick(leaves);
        } while (b == a);
    }
    }
    QByteArray bytes = base.bytes;
    const QString how = swapPages(base, bytes, a, b);
    writeFile(path, bytes);
    return { how, false };
}

Damaged tornPage(const BaseFile& base, const QString& path, Dice& dice, int round)
{
    const int pageSize = base.layout.pageSize;
    const bool zeros = round % 2 == 1;
    // Rounds divisible by 3 tear at the half page, others at a 512-byte boundary inside it: with
    // 4096-byte pages, 512 to 3584.
    const int split = round % 3 == 0 ? pageSize / 2 : 512 * dice.between(1, pageSize / 512 - 1);
    const auto rest = [&](quint32 page) {
        // The rest as the older file had it, padded with zeros where that file was shorter, or all
        // zeros on odd rounds.
        const QByteArray older = base.older.mid(base.pageStart(page) + split, pageSize - split);
        return zeros ? QByteArray(pageSize - split, '\0')
                     : older + QByteArray(pageSize - split - older.size(), '\0');
    };
    // Pages whose rest the tear changes, a leaf of the program's tables three times in four.
    std::vector<quint32> changed;
    std::vector<quint32> leaves;
    for (const quint32 page : treePages(base.layout)) {
        // Only pages whose rest would change, so the tear alters the page it picks.
        if (base.bytes.mid(base.pageStart(page) + split, pageSize - split) != rest(page)) {
            changed.push_back(page);
            const QString& owner = base.layout.owner.at(page);
            const auto& ofOwner
                = base.layout.leaves.count(owner) ? base.layout.leaves.at(owner) : std::vector<quint32>();
            if (base.tables.contains(owner) && std::count(ofOwner.begin(), ofOwner.end(), page)) {
                leaves.push_back(page);
            }
        }
    }
    // Three times in four a program table's leaf when there is one.
    const quint32 page = dice.pick(!leaves.empty() && dice.chance(75) ? leaves : changed);
    QByteArray bytes = base.bytes;
    bytes.replace(base.pageStart(page) + split, pageSize - split, rest(page));
    writeFile(path, bytes);
    Damaged damaged { QStringLiteral("%1 torn: its first %2 bytes new, the rest %3")
                          .arg(base.pageName(page))
                          .arg(split)
                          .arg(zeros ? QStringLiteral("zeros")
                                     : QStringLiteral("as before the file's last edits")),
                      false };
    // The rows whose cells the tear changed.
    damaged.altered = changedRows(base, bytes);
    return damaged;
}

Damaged indexRoot(const BaseFile& base, const QString& path, Dice& dice, int round)
{
    // Indexes of the program's tables only.
    const auto indexes = entries(base, [&](const SchemaRow& r) {
        return r.type == QLatin1String("index") && base.tables.contains(r.table);
    });
    SchemaRow row = *dice.pick(indexes);
    const auto sameTable = entries(base, [&](const SchemaRow& r) {
        return r.type == QLatin1String("index") && r.table == row.table && r.name != row.name;
    });
    const auto otherTables = entries(base, [&](const SchemaRow& r) {
        return r.type == QLatin1String("index") && base.tables.contains(r.table) && r.table != row.table;
    });
    int variant = round % 4;
    // A table with a single index cannot take variant 0 and falls to 1.
    if (variant == 0 && sameTable.empty()) {
        variant = 1;
    }
    QString to;
    // Variant 2 points the index at a table's root or at one of its leaves.
    if (variant == 2) {
        const QString table = dice.pick(base.tablesWith(base.layout.leaves));
        const bool leaf = dice.chance(50);
        row.root = leaf ? dice.pick(base.layout.leaves.at(table)) : rootOf(base, table);
        to = leaf ? base.pageName(quint32(row.root)) : QStringLiteral("the root of ") + table;
    } else {
        // Another table's index: where rows look alike, its index, as often as not.
        const QString alike = lookalike(base.kind, row.table);
        const auto alikes = entries(
            base, [&](const SchemaRow& r) { return r.type == QLatin1String("index") && r.table == alike; });
        // Variant 0 takes another index of its table; 1 and 3 an index of another table, half the
        // time its lookalike's when that has one.
        const SchemaRow& target = *dice.pick(variant == 0                             ? sameTable
                                                 : !alikes.empty() && dice.chance(50) ? alikes
                                                                                      : otherTables);
        row.root = target.root;
        to = QStringLiteral("the root of ") + target.name;
    }
    rewriteSchemaRow(path, row);
    QString how = QStringLiteral("the root of %1 moved to %2: ").arg(row.name, to) + describe(row);
    // Variant 3 also zeroes the last leaf of the index's table, losing its rows, and only then is
    // the flag false.
    if (variant == 3) {
        const quint32 last = base.layout.leaves.at(row.table).back();
        QByteArray bytes = bytesOf(path);
        bytes.replace(base.pageStart(last), base.layout.pageSize, QByteArray(base.layout.pageSize, '\0'));
        writeFile(path, bytes);
        how += QStringLiteral("; %1 zeroed").arg(base.pageName(last));
    }
    return { how, variant != 3 };
}

Damaged otherKindPage(const BaseFile& base, const QString& path, Dice& dice, int round)
{
    // Needs base.otherKind set to a base of the other kind; both must share a page size for a page
    // to be copied whole.
    const BaseFile& other = *base.otherKind;
    if (other.layout.pageSize != base.layout.pageSize) {
        qFatal("the two kinds of file have pages of different sizes");
    }
    quint32 target = 0;
    quint32 source = 0;
    // Even rounds pair tables whose rows look alike, taking the pairs in turn by round / 2; odd
    // rounds take any tree pages.
    if (round % 2 == 0) {
        // This file's table, and the other file's whose rows look most like its own.
        static const std::vector<std::pair<QString, QString>> taxpayer
            = { { "Client", "Clients" },
                { "Security", "Securities" },
                { "Sell Method", "Securities" },
                { "sqlite_sequence", "Securities" } };
        static const std::vector<std::pair<QString, QString>> central = { { "Clients", "Client" },
                                                                          { "Clients", "Portfolio" },
                                                                          { "Securities", "Sell Method" },
                                                                          { "Securities", "Security" } };
        const auto& pairs = base.kind == Kind::Taxpayer ? taxpayer : central;
        const auto& [mine, theirs] = pairs.at(size_t(round / 2 % int(pairs.size())));
        target = dice.pick(base.layout.leaves.at(mine));
        source = dice.pick(other.layout.leaves.at(theirs));
    } else {
        target = dice.pick(treePages(base.layout));
        source = dice.pick(treePages(other.layout));
    }
    QByteArray bytes = base.bytes;
    bytes.replace(base.pageStart(target), base.layout.pageSize,
                  other.bytes.mid(other.pageStart(source), other.layout.pageSize));
    writeFile(path, bytes);
    return { QStringLiteral("%1 of the %2 over %3")
                 .arg(other.pageName(source), kindName(other.kind), base.pageName(target)),
             false };
}

Damaged duplicateKey(const BaseFile& base, const QString& path, Dice& dice, int round)
{
    const bool taxpayer = base.kind == Kind::Taxpayer;
    const bool second = round % 3 == 2;
    // Rounds 2 mod 3 use Portfolio's Port Name or Clients' Client Code, the others Sec Symbol of
    // Sell Method or Securities.
    const QString table = taxpayer ? (second ? QStringLiteral("Portfolio") : QStringLiteral("Sell Method"))
                                   : (second ? QStringLiteral("Clients") : QStringLiteral("Securities"));
    const QString field = !second ? QStringLiteral("Sec Symbol")
        : taxpayer                ? QStringLiteral("Port Name")
                                  : QStringLiteral("Client Code");
    const int column = int(base.columns.at(table).indexOf(field));
    struct Key
    {
        qint64 rowid = 0;
        qint64 at = 0;
        QByteArray bytes;
    };
    std::vector<Key> keys;
    // The key field's bytes and file offset for every cell on the table's leaves.
    for (const quint32 page : base.layout.leaves.at(table)) {
        const QByteArray b = base.bytes.mid(base.pageStart(page), base.layout.pageSize);
        for (const LeafCell& cell : leafCells(b, page, usableSize(base.bytes))) {
            const auto [at, size] = fieldOf(b, cell.record, column);
            keys.push_back({ cell.rowid, base.pageStart(page) + at, b.mid(at, size) });
        }
    }
    // The pairs of keys of one length that differ in the fewest bytes.
    std::vector<std::pair<size_t, size_t>> closest;
    qsizetype fewest = std::numeric_limits<qsizetype>::max();
    for (size_t i = 0; i < keys.size(); ++i) {
        for (size_t j = 0; j < keys.size(); ++j) {
            if (i == j || keys[i].bytes.size() != keys[j].bytes.size()) {
                continue;
            }
            qsizetype differ = 0;
            for (qsizetype c = 0; c < keys[i].bytes.size(); ++c) {
                differ += keys[i].bytes[c] != keys[j].bytes[c] ? 1 : 0;
            }
            // Identical keys are skipped; a closer pair drops those found so far, so ABCX and
            // ABDX, one byte apart, beat any pair two bytes apart.
            if (differ > 0 && differ < fewest) {
                closest.clear();
                fewest = differ;
            }
            if (differ == fewest) {
                closest.emplace_back(i, j);
            }
        }
    }
    if (closest.empty()) {
        // No pair means nothing to duplicate, so the run stops.
        qFatal("no two keys of %s have one length", qPrintable(table));
    }
    const auto [changed, kept] = dice.pick(closest);
    QByteArray bytes = base.bytes;
    // Copying the kept key over the changed one keeps the record's lengths and header valid while
    // two rows now share a key.
    bytes.replace(keys[changed].at, keys[kept].bytes.size(), keys[kept].bytes);
    writeFile(path, bytes);
    return { QStringLiteral("%1 row %2's %3 '%4' made '%5', row %6's, in %7 bytes at %8")
                 .arg(table)
                 .arg(keys[changed].rowid)
                 .arg(field, QString::fromUtf8(keys[changed].bytes), QString::fromUtf8(keys[kept].bytes))
                 .arg(keys[kept].rowid)
                 .arg(fewest)
                 .arg(keys[changed].at),
             false };
}

Damaged reservedBytes(const BaseFile& base, const QString& path, Dice&, int round)
{
    QByteArray bytes = base.bytes;
    const int values[] = { 8, 64, 1, 16, 32, 100, 255, 4 };
    const int value = values[round % 8];
    // Header byte 20 counts the bytes reserved at each page's end, shrinking the space SQLite
    // reads cells from.
    bytes[20] = char(value);
    writeFile(path, bytes);
    return { QStringLiteral("the bytes reserved at the end of each page: from 0 to %1").arg(value), false };
}

Damaged byteMutations(const BaseFile& base, const QString& path, Dice& dice, int round)
{
    QByteArray bytes = base.bytes;
    const std::vector<quint32> pages = treePages(base.layout);
    QStringList how;
    // 1 + 2 × (round mod 4) changes plus up to one more: round 0 makes 1 or 2, round 3 makes 7 or
    // 8.
    for (int i = 0, n = 1 + round % 4 * 2 + dice.below(2); i < n; ++i) {
        // Eight in ten land on a tree page, the rest anywhere in the file, headers and free pages
        // included.
        const qint64 at = dice.chance(80)
            ? base.pageStart(dice.pick(pages)) + dice.below(base.layout.pageSize)
            : dice.below(int(bytes.size()));
        const char was = bytes.at(at);
        char now = char(was ^ (1 << dice.below(8)));
        // Half the changes replace the flipped byte with a random different one.
        if (dice.chance(50)) {
            do {
                now = char(dice.below(256));
            } while (now == was);
        }
        bytes[at] = now;
        how << QStringLiteral("byte %1 of %2 from %3 to %4")
                   .arg(at % base.layout.pageSize)
                   .arg(base.pageName(quint32(at / base.layout.pageSize + 1)))
                   .arg(uchar(was))
                   .arg(uchar(now));
    }
    writeFile(path, bytes);
    Damaged damaged { how.join(QStringLiteral("; ")), false };
    // The rows whose cells the changes touched.
    damaged.altered = changedRows(base, bytes);
    return damaged;
}

Damaged schemaBloat(const BaseFile& base, const QString& path, bool table, int count)
{
    const bool taxpayer = base.kind == Kind::Taxpayer;
    const QString tableName = taxpayer ? QStringLiteral("Buy") : QStringLiteral("Securities");
    const QString name = table ? tableName
        : taxpayer             ? QStringLiteral("Buy.Block No")
                               : QStringLiteral("Securities.PrimaryKey");
    const SchemaRow& row = *base.layout.entry(name);
    const QString other = lookalike(base.kind, tableName);
    // Starts from the base bytes, since the rows below are added through SQLite to the file at
    // path.
    writeFile(path, base.bytes);
    {
        const RawFile db(path, SQLITE_OPEN_READWRITE);
        // writable_schema allows the inserts into sqlite_master, all in one transaction.
        db.mustRun(QStringLiteral("PRAGMA writable_schema=ON; BEGIN"));
        Statement st(db,
                     QStringLiteral("INSERT INTO sqlite_master (type, name, tbl_name, rootpage, sql) "
                                    "VALUES (?, ?, ?, ?, ?)"));
        for (int i = 0; i < count; ++i) {
            // When the table's row is copied, even copies point at the lookalike's root: for a
            // taxpayer file, Buy rows alternate with Split's root.
            const qint64 root = table && i % 2 == 0 ? qint64(rootOf(base, other)) : row.root;
            if (st.run({ row.type, row.name, row.table, root, row.sql }) != SQLITE_DONE) {
                qFatal("cannot add to the schema of %s: %s", qPrintable(path), qPrintable(db.error()));
            }
        }
        db.mustRun(QStringLiteral("COMMIT"));
    }
    return { QStringLiteral("%1 more schema rows naming %2%3")
                 .arg(count)
                 .arg(name,
                      table ? QStringLiteral(", every other one with the root of ") + other : QString()),
             true };
}

} // namespace RandomDamage
