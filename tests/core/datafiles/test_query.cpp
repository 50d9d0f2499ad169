/*
 * Tests the SQL builders of core/datafiles/query.h by running each built SqlStatement against a
 * freshly filled taxpayer file or the central database and comparing the columns that come back.
 * Each test function constructs its own Fixture, which opens the central database, copies a
 * template taxpayer file and fills it with portfolios, one security per portfolio, clients (also
 * written as central rows) and four blocks on one security. Names and codes full of quotes and
 * pattern characters check that lookups match literally. Rows stamped with a time of day check
 * that date filters and orderings work on the day alone.
 */
#include "core/datafiles/query.h"
#include "datafiles.h"
#include "support/taxpayerfiles.h"

#include <QTest>

namespace {

// Three consecutive days; the fixture's blocks use only the first two, so a block query for Jan6
// must come back empty.
const QDate Jan4(2005, 1, 4);
const QDate Jan5(2005, 1, 5);
const QDate Jan6(2005, 1, 6);

// A taxpayer file with portfolios and codes full of quotes and pattern characters, blocks that share
// a purchase date, and one block holding every kind of transaction.
struct Fixture : DataFiles
{
    // The central database is opened first, since the client loop below also writes rows there
    // through TaxpayerFiles::addCentralRow.
    Fixture()
    {
        openCentral();
        // Each fixture starts from an untouched copy of the template, so rows left by one data row
        // cannot leak into the next.
        TestProgramFolder::copyTemplate(QStringLiteral("LQ_CLNT.MDB"), taxpayerFile(QStringLiteral("q.mdb")));
        db = gwsMain->OpenDatabase(taxpayerFile(QStringLiteral("q.mdb")));
        // One security per portfolio, with symbol "S" plus the portfolio's index, e.g. "A_B" at
        // index 10 gets "S10".
        for (const QString& port : ports) {
            insert(QStringLiteral("Portfolio"), { { "Port Name", port } });
            insert(QStringLiteral("Security"), { { "Sec Symbol", symbolOf(port) }, { "Port Name", port } });
        }
        // Codes, names and sort names each sort differently.
        const QStringList names = { "Zed", "Yan", "Xu", "Will" };
        const QStringList sortNames = { "S2", "S0", "S3", "S1" };
        for (int i = 0; i < codes.size(); ++i) {
            insert(QStringLiteral("Client"), { { "Client Code", codes[i] }, { "Client Name", names[i] } });
            TaxpayerFiles::addCentralRow(codes[i], names[i], sortNames[i], QStringLiteral("f%1.mdb").arg(i));
        }
        // idOf reads the last Security row, the one of portfolio "*" (symbol S14), so every block
        // below belongs to that portfolio's security.
        secID = idOf(QStringLiteral("Security"), QStringLiteral("Sec ID"));
        // Labels of one date sort as text: -1, -10, -2.
        for (const auto& [date, label] :
             { std::pair { Jan5, "01/05/2005-2" }, std::pair { Jan5, "01/05/2005-10" },
               std::pair { Jan4, "01/04/2005-1" }, std::pair { Jan5, "01/05/2005-1" } }) {
            // All four blocks go on secID in this order, so the last one written is
            // "01/05/2005-1".
            insert(QStringLiteral("Blocks"),
                   { { "Sec ID", secID }, { "Block ID", QLatin1String(label) }, { "Date", date } });
        }
        // block is the Jan 5 block "01/05/2005-1"; otherBlock, one counter step back, is the Jan 4
        // block "01/04/2005-1", which holds the rows that a block-scoped query must ignore.
        block = idOf(QStringLiteral("Blocks"), QStringLiteral("Block No"));
        otherBlock = block - 1;
    }

    using Row = QList<QPair<const char*, Value>>;
    // Adds one row through a table recordset; fields not named in row keep the table's own
    // defaults.
    void insert(const QString& table, const Row& row)
    {
        Recordset rs = db.OpenRecordset(table, dbOpenTable);
        rs.AddNew();
        for (const auto& [field, value] : row) {
            rs[QLatin1String(field)] = value;
        }
        rs.Update();
    }
    // Returns the counter of the last row in table order, which here is the row just appended by
    // insert.
    std::int32_t idOf(const QString& table, const QString& counter)
    {
        Recordset rs = db.OpenRecordset(table, dbOpenTable);
        rs.MoveLast();
        return rs[counter].toLong();
    }
    // A name outside ports gets index -1 and so "S-1", which no security has.
    static QString symbolOf(const QString& port) { return QStringLiteral("S%1").arg(ports.indexOf(port)); }

    // Besides quotes, these hold the pattern characters * ? # [ ] _ %, next to plain names a
    // pattern would also catch: "A?" read as a pattern would match "AB", "Ax", "A1" and more,
    // "A_B" would match "AxB", and "5%" would match "5x".
    static inline const QStringList ports
        = { QStringLiteral("Q\"uote"), QStringLiteral("O'Brien"), QStringLiteral("A*"),
            QStringLiteral("A?"),      QStringLiteral("A#"),      QStringLiteral("A[1]"),
            QStringLiteral("R&D"),     QStringLiteral("AB"),      QStringLiteral("Ax"),
            QStringLiteral("A1"),      QStringLiteral("A_B"),     QStringLiteral("AxB"),
            QStringLiteral("5%"),      QStringLiteral("5x"),      QStringLiteral("*") };
    // "DOE*" read as a pattern would match all four codes, and "DOE" is a prefix of the other
    // three.
    static inline const QStringList codes = { QStringLiteral("DOE\"1"), QStringLiteral("DOE'1"),
                                              QStringLiteral("DOE*"), QStringLiteral("DOE") };

    // The copied taxpayer file; insert and idOf work on it, and the tests run their queries
    // against it.
    Database db;
    std::int32_t secID = 0;
    std::int32_t block = 0;
    std::int32_t otherBlock = 0;
};

} // namespace

class TestQuery : public QObject
{
    Q_OBJECT

private slots:
    void namesMatchOnlyThemselves_data();
    void namesMatchOnlyThemselves();
    void codesMatchOnlyThemselves_data();
    void codesMatchOnlyThemselves();
    void rollBack_data();
    void rollBack();
    void blocksInLabelOrder();
    void transactionsOfABlock_data();
    void transactionsOfABlock();
    void deletesByTextFormValues();
    void clientsInOrder_data();
    void clientsInOrder();
};

// Each row gives a portfolio name and the exact portfolios and security symbols that the name must
// select.
void TestQuery::namesMatchOnlyThemselves_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("ports");
    QTest::addColumn<QStringList>("symbols");
    QTest::newRow("double quote") << "Q\"uote" << QStringList { "Q\"uote" } << QStringList { "S0" };
    // A lower-case name still finds "O'Brien", so portfolio matching ignores case.
    QTest::newRow("apostrophe, other case") << "o'brien" << QStringList { "O'Brien" } << QStringList { "S1" };
    QTest::newRow("asterisk") << "A*" << QStringList { "A*" } << QStringList { "S2" };
    QTest::newRow("question mark") << "A?" << QStringList { "A?" } << QStringList { "S3" };
    QTest::newRow("number sign") << "A#" << QStringList { "A#" } << QStringList { "S4" };
    QTest::newRow("bracket") << "A[1]" << QStringList { "A[1]" } << QStringList { "S5" };
    QTest::newRow("ampersand") << "R&D" << QStringList { "R&D" } << QStringList { "S6" };
    QTest::newRow("underscore") << "A_B" << QStringList { "A_B" } << QStringList { "S10" };
    QTest::newRow("percent sign") << "5%" << QStringList { "5%" } << QStringList { "S12" };
    // Nine portfolios start with "A", yet "A" alone must match none of them.
    QTest::newRow("no such portfolio") << "A" << QStringList {} << QStringList {};
    // The quotes in this name must stay text inside the query, so the condition cannot turn true
    // for every row.
    QTest::newRow("SQL in a name") << "x' OR '1'='1" << QStringList {} << QStringList {};
    // "*" stands for every portfolio, the one named "*" first; its securities are its own.
    QStringList all = Fixture::ports;
    all.removeLast();
    all.sort();
    all.prepend("*");
    QTest::newRow("star") << "*" << all << QStringList { "S14" };
}

void TestQuery::namesMatchOnlyThemselves()
{
    QFETCH(QString, name);
    QFETCH(QStringList, ports);
    QFETCH(QStringList, symbols);
    Fixture f;
    QStringList got = columnOf(f.db, Query_GetPort(name), QStringLiteral("Port Name"));
    // Only rows after the first are sorted, so "*" must come first while the rest may come in any
    // order; the size guard keeps begin() + 1 within the list.
    if (got.size() > 1) {
        std::sort(got.begin() + 1, got.end());
    }
    QCOMPARE(got, ports);
    QCOMPARE(columnOf(f.db, Query_SecsInPort(name), QStringLiteral("Sec Symbol")), symbols);
}

// Each row gives a client code and the exact codes it must select.
void TestQuery::codesMatchOnlyThemselves_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("codes");
    QTest::newRow("double quote") << "DOE\"1" << QStringList { "DOE\"1" };
    QTest::newRow("apostrophe") << "DOE'1" << QStringList { "DOE'1" };
    // "doe*" finds only "DOE*", so the asterisk is literal and case is ignored.
    QTest::newRow("asterisk, other case") << "doe*" << QStringList { "DOE*" };
    QTest::newRow("plain") << "DOE" << QStringList { "DOE" };
    QTest::newRow("none") << "DO" << QStringList {};
}

// The same code is looked up in the taxpayer file's Client table and in the central database, and
// the two results must match.
void TestQuery::codesMatchOnlyThemselves()
{
    QFETCH(QString, code);
    QFETCH(QStringList, codes);
    Fixture f;
    QCOMPARE(columnOf(f.db, Query_GetClient(code), QStringLiteral("Client Code")), codes);
    QCOMPARE(columnOf(gdbCentral, Query_GetClientCDB(code), QStringLiteral("Client Code")), codes);
}

// Type 99 stands for any type. Each expected entry is the row's date, then its type when the table
// has one, in the text order of the test's ORDER BY.
void TestQuery::rollBack_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("left"); // date and type of the rows that stay
    // Rows: Jan 4 type 10, Jan 5 type 10 and 20, Jan 5 at 10:30 type 10, Jan 6 type 10 and 20, Jan 6 at
    // 00:00:01 type 10, and another block's Jan 6.
    QTest::newRow("buys of type 10") << "Buy" << 10
                                     << QStringList { "2005-01-04 10",          "2005-01-05 10",
                                                      "2005-01-05 10:30:00 10", "2005-01-05 20",
                                                      "2005-01-06 10",          "2005-01-06 20" };
    // Type 99 also removes the Jan 6 type-20 row, so six rows shrink to five.
    QTest::newRow("buys of any type")
        << "Buy" << 99
        << QStringList { "2005-01-04 10", "2005-01-05 10", "2005-01-05 10:30:00 10", "2005-01-05 20",
                         "2005-01-06 10" };
    // Sell rows carry no type, so only dates are compared; both Jan 6 rows of the block go and the
    // other block's Jan 6 row stays.
    QTest::newRow("sells, no type") << "Sell" << 99
                                    << QStringList { "2005-01-04", "2005-01-05", "2005-01-05 10:30:00",
                                                     "2005-01-06" };
}

// Buy rows get a Type; for any other table the type-20 rows are skipped, so each date occurs once
// for this block.
void TestQuery::rollBack()
{
    QFETCH(QString, table);
    QFETCH(int, type);
    QFETCH(QStringList, left);
    Fixture f;
    const bool typed = table == QLatin1String("Buy");
    struct Tx
    {
        QDateTime date;
        int type;
        bool other;
    };
    // A time of day, as an outside tool may write one.
    const QDateTime jan5At1030(Jan5, QTime(10, 30));
    const QDateTime jan6At1s(Jan6, QTime(0, 0, 1));
    for (const Tx& t : { Tx { jan5At1030, 10, false }, Tx { jan6At1s, 10, false },
                         Tx { Jan4.startOfDay(), 10, false }, Tx { Jan5.startOfDay(), 10, false },
                         Tx { Jan5.startOfDay(), 20, false }, Tx { Jan6.startOfDay(), 10, false },
                         Tx { Jan6.startOfDay(), 20, false }, Tx { Jan6.startOfDay(), 10, true } }) {
        // Without a type column a type-20 row would just duplicate a date, so it is left out.
        if (!typed && t.type == 20) {
            continue;
        }
        Fixture::Row row
            = { { "Block No", t.other ? f.otherBlock : f.block }, { "Date", t.date }, { "Prec Sort", 10 } };
        if (typed) {
            row.append({ "Type", t.type });
        }
        f.insert(table, row);
    }
    // The rollback runs on its block only, and keeps the rows of its very day, whatever their time.
    // It looks at every row of its block and type, whose dates it reads itself.
    QCOMPARE(
        columnOf(f.db, Query_RollBackRows(table, std::int16_t(type), f.block), QStringLiteral("Date")).size(),
        type == 99 && typed ? 7 : 5);
    // Rolling back from Jan 5 on block removes that block's matching rows dated after Jan 5. For
    // type 10 these are the Jan 6 and Jan 6 00:00:01 rows; the Jan 5 10:30 row stays.
    f.db.Execute(Query_RollBack(table, std::int16_t(type), f.block, Jan5));
    // Concatenation turns x into text for both tables, so rows sort as strings: "2005-01-05 10"
    // before "2005-01-05 10:30:00 10" before "2005-01-05 20".
    const QString rest = typed ? QStringLiteral(" || ' ' || Type") : QStringLiteral(" || ''");
    QCOMPARE(
        columnOf(f.db,
                 SqlStatement(QStringLiteral("SELECT [Date]%1 AS x FROM \"%2\" ORDER BY x").arg(rest, table)),
                 QStringLiteral("x")),
        left);
}

// Adds a "-3" block at 10:30 and an "-11" block at 23:59:59 on Jan 5, then checks that three block
// queries order by day and then by label text.
void TestQuery::blocksInLabelOrder()
{
    Fixture f;
    // Blocks of Jan 5 at a time of day, as an outside tool may write them, are of that day and take
    // their places among its blocks by label, whatever the time.
    f.insert(QStringLiteral("Blocks"),
             { { "Sec ID", f.secID },
               { "Block ID", QStringLiteral("01/05/2005-3") },
               { "Date", QDateTime(Jan5, QTime(10, 30)) } });
    f.insert(QStringLiteral("Blocks"),
             { { "Sec ID", f.secID },
               { "Block ID", QStringLiteral("01/05/2005-11") },
               { "Date", QDateTime(Jan5, QTime(23, 59, 59)) } });
    const QStringList jan5
        = { "01/05/2005-1", "01/05/2005-10", "01/05/2005-11", "01/05/2005-2", "01/05/2005-3" };
    // By label text "-11" comes before "-2" even though its time is later than every other Jan 5
    // block.
    QCOMPARE(columnOf(f.db, Query_GetBlocksInSec(f.secID), QStringLiteral("Block ID")),
             QStringList { "01/04/2005-1" } + jan5);
    // With two null scope values every block of the file is returned, in the same order as for the
    // security.
    QCOMPARE(columnOf(f.db, Query_BlocksInScope(Value(), Value()), QStringLiteral("Block ID")),
             QStringList { "01/04/2005-1" } + jan5);
    // The date filter keeps all five Jan 5 blocks, including those written with a time of day.
    QCOMPARE(columnOf(f.db, Query_GetBlocksInSecWithDate(f.secID, Jan5), QStringLiteral("Block ID")), jan5);
    QCOMPARE(columnOf(f.db, Query_GetBlocksInSecWithDate(f.secID, Jan6), QStringLiteral("Block ID")),
             QStringList());
}

// kind 0 asks for every transaction; each expected row is the Transaction text, Cost, Sale Price
// and Fee, in the order the query must produce.
void TestQuery::transactionsOfABlock_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("rows"); // Transaction, Cost, Sale Price, Fee
    const QStringList all = {
        "Buy 100 0 1",
        "Reinvestment 20 0 2",
        "Adjustment -5 0 0",
        "Sell 0 70 3",
        "Stock Div. (5 per 100) 0 0 0",
        "Stock Split (1.5 to 1) 0 0 0",
        "Stock Split (2 to 1) 0 0 0",
    };
    // Seven rows of six kinds: the two split rows are both stock splits.
    QTest::newRow("all six kinds") << 0 << all;
    QTest::newRow("buy") << 1 << QStringList { all[0] };
    QTest::newRow("reinvestment") << 2 << QStringList { all[1] };
    QTest::newRow("sell") << 3 << QStringList { all[3] };
    QTest::newRow("stock split") << 4 << QStringList { all[5], all[6] };
    QTest::newRow("stock dividend") << 5 << QStringList { all[4] };
    QTest::newRow("adjustment") << 6 << QStringList { all[2] };
    // Kind 7 is not one of the listed kinds, so opening its query must throw; the "fails" marker
    // routes the row to that check.
    QTest::newRow("no such kind fails when run") << 7 << QStringList { "fails" };
}

void TestQuery::transactionsOfABlock()
{
    QFETCH(int, kind);
    QFETCH(QStringList, rows);
    Fixture f;
    // Whole currency units, so money(70) prints back as "70" in the expected rows.
    const auto money = [](int units) {
        return Value(Currency::fromWhole(units));
    };
    // Written latest first, so only the ordering can put them right: by the day, whatever time of day
    // an outside tool wrote, then Prec Sort, then the table, then Unique ID.
    f.insert("Split",
             { { "Block No", f.block },
               { "Date", Jan6 },
               { "Type", 11 },
               { "Pre Ratio", 2.0 },
               { "Post Ratio", 1.0 },
               { "Shares", 10.0 },
               { "Prec Sort", 60 } });
    f.insert("Split",
             { { "Block No", f.block },
               { "Date", Jan5 },
               { "Type", 11 },
               { "Pre Ratio", 1.5 },
               { "Post Ratio", 1.0 },
               { "Shares", 5.0 },
               { "Prec Sort", 60 } });
    f.insert("Split",
             { { "Block No", f.block },
               { "Date", Jan5 },
               { "Type", 21 },
               { "Pre Ratio", 5.0 },
               { "Post Ratio", 100.0 },
               { "Shares", 1.0 },
               { "Prec Sort", 50 } });
    f.insert("Sell",
             { { "Block No", f.block },
               { "Date", QDateTime(Jan5, QTime(0, 0, 1)) },
               { "Sale Price", money(70) },
               { "Shares", -2.0 },
               { "Fee", money(3) },
               { "Prec Sort", 40 } });
    // The adjustment shares the sale's Prec Sort and comes later in its table than the sale in its own:
    // the table puts it first.
    f.insert("Adjust",
             { { "Block No", f.otherBlock }, { "Date", Jan4 }, { "Shares", 0.0 }, { "Prec Sort", 30 } });
    f.insert("Adjust",
             { { "Block No", f.block },
               { "Date", QDateTime(Jan5, QTime(23, 0)) },
               { "Cost", money(-5) },
               { "Shares", 0.0 },
               { "Prec Sort", 40 } });
    f.insert("Buy",
             { { "Block No", f.block },
               { "Date", Jan5 },
               { "Type", 20 },
               { "Cost", money(20) },
               { "Shares", 1.0 },
               { "Fee", money(2) },
               { "Prec Sort", 20 } });
    f.insert("Buy",
             { { "Block No", f.block },
               { "Date", Jan4 },
               { "Type", 10 },
               { "Cost", money(100) },
               { "Shares", 10.0 },
               { "Fee", money(1) },
               { "Prec Sort", 10 } });
    // A buy on otherBlock with the same date and Prec Sort as the block's first buy; it must not
    // show up in any result.
    f.insert("Buy",
             { { "Block No", f.otherBlock },
               { "Date", Jan4 },
               { "Type", 10 },
               { "Cost", money(9) },
               { "Shares", 1.0 },
               { "Fee", money(1) },
               { "Prec Sort", 10 } });

    // Building the query for an unknown kind does not throw; the failure shows only when the
    // recordset is opened.
    if (rows == QStringList { "fails" }) {
        QVERIFY_THROWS_EXCEPTION(LqError,
                                 f.db.OpenRecordset(Query_TransInBlock(f.block, std::int16_t(kind))));
        return;
    }
    QStringList got;
    Recordset rs = f.db.OpenRecordset(Query_TransInBlock(f.block, std::int16_t(kind)), dbOpenSnapshot);
    // Every kind returns the same eleven columns, whichever tables feed the rows.
    QCOMPARE(rs.fieldCount(), 11);
    for (; !rs.Eof(); rs.MoveNext()) {
        got << QStringLiteral("%1 %2 %3 %4")
                   .arg(rs[QStringLiteral("Transaction")].toString(),
                        rs[QStringLiteral("Cost")].toCurrency().toString(),
                        rs[QStringLiteral("Sale Price")].toCurrency().toString(),
                        rs[QStringLiteral("Fee")].toCurrency().toString());
    }
    QCOMPARE(got, rows);
}

// Builds a Buy row, then checks that lookups and deletes accept ids given as text as well as
// numbers, and that ClearTable empties a table.
void TestQuery::deletesByTextFormValues()
{
    Fixture f;
    f.insert("Buy", { { "Block No", f.block }, { "Date", Jan4 }, { "Type", 10 }, { "Prec Sort", 10 } });
    const std::int32_t unique = f.idOf(QStringLiteral("Buy"), QStringLiteral("Unique ID"));

    // The Unique ID is passed as its decimal text, and the query must still find exactly that row.
    QCOMPARE(columnOf(f.db, Query_GetTransaction(QStringLiteral("Buy"), QString::number(unique)),
                      QStringLiteral("Unique ID")),
             QStringList { QString::number(unique) });
    // Deleting otherBlock and block, the Jan 4 block and "01/05/2005-1", leaves "-10" and "-2",
    // listed in text order.
    f.db.Execute(Query_DeleteBlock(QString::number(f.otherBlock)));
    f.db.Execute(Query_DeleteTrans(QStringLiteral("Buy"), unique));
    f.db.Execute(Query_DeleteBlock(f.block));
    QCOMPARE(columnOf(f.db, SqlStatement(QStringLiteral("SELECT [Block ID] FROM Blocks ORDER BY [Block ID]")),
                      QStringLiteral("Block ID")),
             (QStringList { "01/05/2005-10", "01/05/2005-2" }));
    // DeleteTrans removed the only Buy row, so the count is zero.
    QCOMPARE(
        columnOf(f.db, SqlStatement(QStringLiteral("SELECT count(*) AS n FROM Buy")), QStringLiteral("n")),
        QStringList { "0" });

    f.db.Execute(Query_ClearTable(QStringLiteral("Blocks")));
    QCOMPARE(
        columnOf(f.db, SqlStatement(QStringLiteral("SELECT count(*) AS n FROM Blocks")), QStringLiteral("n")),
        QStringList { "0" });
}

// Orders 0 to 2 pick the column that must come back sorted; order 3 is invalid, and the empty
// column marks it as the error case.
void TestQuery::clientsInOrder_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<QString>("column");
    QTest::newRow("by name") << 0 << "Client Name";
    QTest::newRow("by sort name") << 1 << "Sort Name";
    QTest::newRow("by code") << 2 << "Client Code";
    QTest::newRow("no such order") << 3 << QString();
}

// By sort name, for example, the Sort Name column must read S0, S1, S2, S3, which lists the
// clients as Yan, Will, Zed, Xu, an order unlike both name and code.
void TestQuery::clientsInOrder()
{
    QFETCH(int, order);
    QFETCH(QString, column);
    Fixture f;
    // For an invalid order the message box must show while the query is built, before anything
    // runs; opening the statement afterwards must throw.
    if (column.isEmpty()) {
        f.script.expectMsgBox(QStringLiteral("Error"), QStringLiteral("Incorrect value to Sort Clients by"),
                              vbOKOnly + vbCritical, vbOK);
        const SqlStatement st = Query_GetClientsCDB(std::int16_t(order));
        QCOMPARE(f.script.mismatches(), QString());
        QVERIFY_THROWS_EXCEPTION(LqError, gdbCentral.OpenRecordset(st, dbOpenSnapshot));
        return;
    }
    const QStringList got = columnOf(gdbCentral, Query_GetClientsCDB(std::int16_t(order)), column);
    QStringList sorted = got;
    // The query's order must match a case-insensitive sort of its own result.
    std::sort(sorted.begin(), sorted.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    // Comparing the count with the four codes keeps an empty result from passing the sort check.
    QCOMPARE(got.size(), Fixture::codes.size());
    QCOMPARE(got, sorted);
    QCOMPARE(f.script.mismatches(), QString());
}

QTEST_GUILESS_MAIN(TestQuery)
#include "test_query.moc"
