// Recordsets over the real taxpayer and central templates.

#include "platform/db/connection.h"
#include "platform/db/lqerror.h"
#include "platform/db/templatebuilder.h"
#include "platform/db/workspace.h"
#include "support/testsupport.h"

#include <QTest>

#include <optional>

// Fixture for recordsets over a fresh copy of the client template; its helpers add rows parent
// first (portfolio, security, block, buy), because child rows need their parent.
class TestRecordset : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void counterReadsBackAtAddNew();
    void defaultsAtAddNew();
    void navigationAndNoCurrentRecord();
    void seekOnNamedIndex_data();
    void seekOnNamedIndex();
    void seekWithoutLoadingThenWalk();
    void findIsCaseInsensitiveAndNullNeverMatches();
    void dynasetEditsThroughJoinByKey();
    void dynasetEditChangesKey();
    void dynasetWithoutKeyIsReadOnly();
    void snapshotRefusesWrites();
    void nullAwareReads();
    void moneyColumnsOfComputedQueries();
    void storedQueryParametersAreTypedAndBound();
    void deleteMarksRowAndCascades();
    void writesOfOneQueryKeepTheirFieldsAndFile();
    void closedDatabaseIsInvalid();
    void manyRowsReadBackWhole_data();
    void manyRowsReadBackWhole();
    void editsAfterDeletesAmongManyRows();
    void runsOfOneTextReadBackAfterEdits();
    void fieldsByName_data();
    void fieldsByName();

private:
    // Builds and fills a separate file of CellRows rows in the fixture directory.
    Database openCells();
    void addPortfolio(const QString& name);
    qint32 addSecurity(const QString& port, const QString& symbol);
    qint32 addBlock(qint32 secId, const QString& blockId, QDate date);
    // The type is also written to Prec Sort.
    void addBuy(qint32 blockNo, QDate date, double shares, Currency cost, int type = 10);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Workspace> m_ws;
    Database m_db;
};

void TestRecordset::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    const QString path
        = TestProgramFolder::copyTemplate(QStringLiteral("LQ_CLNT.MDB"), m_dir->filePath("t.mdb"));
    m_ws = std::make_unique<Workspace>();
    m_db = m_ws->OpenDatabase(path);
}

void TestRecordset::cleanup()
{
    m_db.Close();
    m_ws.reset();
    m_dir.reset();
}

// Adds a portfolio whose 2nd Line holds a single space and not Null.
void TestRecordset::addPortfolio(const QString& name)
{
    Recordset rs = m_db.OpenRecordset(QStringLiteral("Portfolio"), dbOpenTable);
    rs.AddNew();
    rs["Port Name"] = name;
    rs["2nd Line"] = QStringLiteral(" ");
    rs.Update();
}

// The counter is read after AddNew and before Update, so the id is known before the row is
// written.
qint32 TestRecordset::addSecurity(const QString& port, const QString& symbol)
{
    Recordset rs = m_db.OpenRecordset(QStringLiteral("Security"), dbOpenTable);
    rs.AddNew();
    rs["Port Name"] = port;
    rs["Sec Symbol"] = symbol;
    rs["2nd Line"] = QStringLiteral(" ");
    const qint32 id = rs["Sec ID"].toLong();
    rs.Update();
    // Adds a Sell Method row with value 255 only when none exists for the symbol, so a repeated
    // symbol does not duplicate its key.
    Recordset sm = m_db.OpenRecordset(QStringLiteral("Sell Method"), dbOpenTable);
    sm.setIndex(QStringLiteral("PrimaryKey"));
    sm.Seek(QStringLiteral("="), symbol);
    if (sm.NoMatch()) {
        sm.AddNew();
        sm["Sec Symbol"] = symbol;
        sm["Sell Method"] = 255;
        sm.Update();
    }
    return id;
}

// Returns the Block No counter read at AddNew, as addSecurity does for Sec ID.
qint32 TestRecordset::addBlock(qint32 secId, const QString& blockId, QDate date)
{
    Recordset rs = m_db.OpenRecordset(QStringLiteral("Blocks"), dbOpenTable);
    rs.AddNew();
    rs["Sec ID"] = secId;
    rs["Block ID"] = blockId;
    rs["Date"] = date;
    const qint32 no = rs["Block No"].toLong();
    rs.Update();
    return no;
}

// Sets every field explicitly, with Fee and Notes given default-constructed values.
void TestRecordset::addBuy(qint32 blockNo, QDate date, double shares, Currency cost, int type)
{
    Recordset rs = m_db.OpenRecordset(QStringLiteral("Buy"), dbOpenTable);
    rs.AddNew();
    rs["Block No"] = blockNo;
    rs["Date"] = date;
    rs["Type"] = type;
    rs["Cost"] = cost;
    rs["Shares"] = shares;
    rs["Fee"] = Currency();
    rs["Notes"] = QString();
    rs["Prec Sort"] = type;
    rs.Update();
}

void TestRecordset::counterReadsBackAtAddNew()
{
    addPortfolio(QStringLiteral("Growth"));
    const qint32 first = addSecurity(QStringLiteral("Growth"), QStringLiteral("ABC"));
    const qint32 second = addSecurity(QStringLiteral("Growth"), QStringLiteral("XYZ"));
    // Securities added one after the other get consecutive ids.
    QCOMPARE(second, first + 1);

    Recordset rs = m_db.OpenRecordset(QStringLiteral("Security"), dbOpenTable);
    rs.AddNew();
    const qint32 reserved = rs["Sec ID"].toLong();
    rs["Port Name"] = QStringLiteral("Growth");
    rs["Sec Symbol"] = QStringLiteral("QQQ");
    rs.Update();
    // The LastModified bookmark returns to the saved row, whose Sec ID equals the one shown at
    // AddNew.
    rs.setBookmark(rs.LastModified());
    QCOMPARE(rs["Sec ID"].toLong(), reserved);
    QCOMPARE(rs["Sec Symbol"].toString(), QStringLiteral("QQQ"));

    // A deleted last row's number is not handed out again.
    rs.Delete();
    // For example, if ABC got 1 and XYZ 2, then QQQ took 3 and was deleted, and RRR must get 4 and
    // not 3.
    const qint32 next = addSecurity(QStringLiteral("Growth"), QStringLiteral("RRR"));
    QCOMPARE(next, reserved + 1);
}

void TestRecordset::defaultsAtAddNew()
{
    // The temporary directory is local to the test and is removed once it returns, after central
    // is closed.
    QTemporaryDir dir;
    Database central = m_ws->OpenDatabase(
        TestProgramFolder::copyTemplate(QStringLiteral("LQ_CENT.MDB"), dir.filePath("c.mdb")));
    // Emptying Usage makes the recordset open at EOF and the added row the only one.
    central.Execute(SqlStatement(QStringLiteral("DELETE FROM Usage")));
    Recordset rs = central.OpenRecordset(QStringLiteral("Usage"));
    QVERIFY(rs.Eof());
    rs.AddNew();
    // Before Update, the new row already carries the field's default, 0, so it can be incremented
    // in place.
    QCOMPARE(rs["Usage Count"].toLong(), 0);
    rs["Usage Count"] = rs["Usage Count"].toLong() + 1;
    rs.Update();
    Recordset again = central.OpenRecordset(QStringLiteral("Usage"));
    again.MoveFirst();
    QCOMPARE(again["Usage Count"].toLong(), 1);
    central.Close();
}

void TestRecordset::navigationAndNoCurrentRecord()
{
    // An empty dynaset is at both EOF and BOF with a count of 0; a move or a field read then fails
    // with NoCurrentRecord.
    Recordset rs = m_db.OpenRecordset(QStringLiteral("Portfolio"), dbOpenDynaset);
    QVERIFY(rs.Eof());
    QVERIFY(rs.Bof());
    QCOMPARE(rs.RecordCount(), 0L);
    try {
        rs.MoveFirst();
        QFAIL("MoveFirst on no rows");
    } catch (const LqError& e) {
        QCOMPARE(e.number(), Err::NoCurrentRecord);
    }
    try {
        rs.Fields(QStringLiteral("Port Name"));
        QFAIL("read with no current record");
    } catch (const LqError& e) {
        QCOMPARE(e.number(), Err::NoCurrentRecord);
    }

    for (const char* n : { "A", "B", "C" }) {
        addPortfolio(QLatin1String(n));
    }
    // Reassigning rs replaces the empty dynaset with a snapshot in descending order.
    rs = m_db.OpenRecordset(QStringLiteral("SELECT * FROM Portfolio ORDER BY [Port Name] DESC"),
                            dbOpenSnapshot);
    QStringList seen;
    while (!rs.Eof()) {
        seen << rs["Port Name"].toString();
        rs.MoveNext();
    }
    QCOMPARE(seen, QStringList({ "C", "B", "A" }));
    // MovePrevious from EOF lands on the last row, "A".
    rs.MovePrevious();
    QCOMPARE(rs["Port Name"].toString(), QStringLiteral("A"));
    rs.MoveFirst();
    // MovePrevious from the first row gives BOF, where even a read by index fails.
    rs.MovePrevious();
    QVERIFY(rs.Bof());
    try {
        rs.Fields(0);
        QFAIL("read at BOF");
    } catch (const LqError& e) {
        QCOMPARE(e.number(), Err::NoCurrentRecord);
    }
}

void TestRecordset::seekOnNamedIndex_data()
{
    // An empty found means the seek must report NoMatch.
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("found"); // empty: no match
    QTest::newRow("= exact") << "="
                             << "MMM"
                             << "MMM";
    QTest::newRow("= other case") << "="
                                  << "mmm"
                                  << "MMM";
    QTest::newRow("= missing") << "="
                               << "NNN"
                               << "";
    // Seeded keys are AAA, MMM and ZZZ: ">= N" finds the next key, ZZZ; "<= N" finds MMM; "< AAA"
    // finds nothing.
    QTest::newRow(">= between") << ">="
                                << "N"
                                << "ZZZ";
    QTest::newRow("> equal") << ">"
                             << "MMM"
                             << "ZZZ";
    QTest::newRow("<= between") << "<="
                                << "N"
                                << "MMM";
    QTest::newRow("< first") << "<"
                             << "AAA"
                             << "";
}

void TestRecordset::seekOnNamedIndex()
{
    QFETCH(QString, op);
    QFETCH(QString, key);
    QFETCH(QString, found);
    // The rows are added in the order ZZZ, AAA, MMM, unlike key order, so a seek must go by the
    // index set afterwards.
    Recordset rs = m_db.OpenRecordset(QStringLiteral("Sell Method"), dbOpenTable);
    for (const char* s : { "ZZZ", "AAA", "MMM" }) {
        rs.AddNew();
        rs["Sec Symbol"] = QLatin1String(s);
        rs["Sell Method"] = 1;
        rs.Update();
    }
    rs.setIndex(QStringLiteral("PrimaryKey"));
    rs.Seek(op, key);
    // NoMatch must hold exactly when the row expects no match, and a match must land on the
    // expected key.
    QCOMPARE(rs.NoMatch(), found.isEmpty());
    if (!found.isEmpty()) {
        QCOMPARE(rs["Sec Symbol"].toString(), found);
    }
}

void TestRecordset::seekWithoutLoadingThenWalk()
{
    addPortfolio(QStringLiteral("P"));
    const qint32 sec = addSecurity(QStringLiteral("P"), QStringLiteral("ABC"));
    const qint32 b1 = addBlock(sec, QStringLiteral("01/05/2005-1"), QDate(2005, 1, 5));
    const qint32 b2 = addBlock(sec, QStringLiteral("01/05/2005-2"), QDate(2005, 1, 5));
    Recordset rs = m_db.OpenRecordset(QStringLiteral("Blocks"), dbOpenTable);
    rs.setIndex(QStringLiteral("PrimaryKey"));
    // The seek places the recordset on b1; MoveNext then continues in index order to b2 and then
    // to EOF.
    rs.Seek(QStringLiteral("="), b1);
    QVERIFY(!rs.NoMatch());
    QCOMPARE(rs["Block ID"].toString(), QStringLiteral("01/05/2005-1"));
    rs.MoveNext();
    QCOMPARE(rs["Block No"].toLong(), b2);
    rs.MoveNext();
    QVERIFY(rs.Eof());
    // After the walk, the count covers both blocks.
    QCOMPARE(rs.RecordCount(), 2L);
}

void TestRecordset::findIsCaseInsensitiveAndNullNeverMatches()
{
    addPortfolio(QStringLiteral("Smith & Co"));
    addPortfolio(QStringLiteral("O'Brien \"Fund\""));
    Recordset rs = m_db.OpenRecordset(QStringLiteral("Portfolio"), dbOpenDynaset);
    // FindFirst takes the field name with or without brackets and compares without regard to case;
    // ampersands, apostrophes and double quotes match only themselves.
    rs.FindFirst(QStringLiteral("Port Name"), QStringLiteral("smith & co"));
    QVERIFY(!rs.NoMatch());
    QCOMPARE(rs["Port Name"].toString(), QStringLiteral("Smith & Co"));
    rs.FindFirst(QStringLiteral("[Port Name]"), QStringLiteral("o'brien \"FUND\""));
    QVERIFY(!rs.NoMatch());
    const qint64 here = rs.Bookmark();
    // A Null value matches no row, even though Client Code is Null in both rows.
    rs.FindFirst(QStringLiteral("Client Code"), Value());
    QVERIFY(rs.NoMatch());
    QCOMPARE(rs.Bookmark(), here); // a failed find leaves the current row
    // FindNext searches only the rows after the current one, and Smith & Co is not among them.
    rs.FindNext(QStringLiteral("Port Name"), QStringLiteral("Smith & Co"));
    QVERIFY(rs.NoMatch());
}

void TestRecordset::dynasetEditsThroughJoinByKey()
{
    addPortfolio(QStringLiteral("P"));
    addSecurity(QStringLiteral("P"), QStringLiteral("ABC"));
    // The stored query's parameters are bound in lower case and still match 'P' and 'ABC'.
    QueryDef qd = m_db.QueryDefs(QStringLiteral("Get a Security"));
    qd.setParameter(QStringLiteral("sPortName"), QStringLiteral("p"));
    qd.setParameter(QStringLiteral("sSecSymbol"), QStringLiteral("abc"));
    Recordset rs = qd.OpenRecordset(dbOpenDynaset);
    QVERIFY(!rs.Eof());
    // The query joins in the Sell Method row that addSecurity wrote with 255.
    QCOMPARE(rs["Sell Method"].toLong(), 255);
    // The edit goes through the join by key to the Security row, keeping the trailing space, as
    // the separate snapshot shows.
    rs.Edit();
    rs["2nd Line"] = QStringLiteral("Second line ");
    rs.Update();
    QCOMPARE(rs["2nd Line"].toString(), QStringLiteral("Second line "));

    Recordset check = m_db.OpenRecordset(QStringLiteral("Security"), dbOpenSnapshot);
    QCOMPARE(check["2nd Line"].toString(), QStringLiteral("Second line "));
}

void TestRecordset::dynasetEditChangesKey()
{
    QTemporaryDir dir;
    Database central = m_ws->OpenDatabase(
        TestProgramFolder::copyTemplate(QStringLiteral("LQ_CENT.MDB"), dir.filePath("c.mdb")));
    // Two clients, AAA and BBB, in the central template copy.
    for (const char* code : { "AAA", "BBB" }) {
        Recordset t = central.OpenRecordset(QStringLiteral("Clients"), dbOpenTable);
        t.AddNew();
        t["Client Name"] = QLatin1String(code);
        t["Sort Name"] = QLatin1String(code);
        t["Client Code"] = QLatin1String(code);
        t["File Name"] = QLatin1String(code) + QStringLiteral(".mdb");
        t.Update();
    }
    // The bound 'aaa' finds AAA without regard to case.
    Recordset rs
        = central.OpenRecordset(SqlStatement(QStringLiteral("SELECT * FROM Clients WHERE [Client Code] = :c"),
                                             { { "c", Value("aaa") } }),
                                dbOpenDynaset);
    rs.Edit();
    rs["Client Code"] = QStringLiteral("CCC");
    rs.Update();
    // The row is found by its old key, and a key that another row holds is refused.
    rs.Edit();
    // 'bbb' collides with BBB without regard to case, so Update fails with DuplicateKey.
    rs["Client Code"] = QStringLiteral("bbb");
    try {
        rs.Update();
        QFAIL("duplicate code accepted");
    } catch (const LqError& e) {
        QCOMPARE(e.number(), Err::DuplicateKey);
    }
    // Cancelling drops the refused edit; the listing then shows BBB and CCC only, so AAA was
    // renamed and 'bbb' was never stored.
    rs.CancelUpdate();
    Recordset all = central.OpenRecordset(QStringLiteral("SELECT [Client Code] FROM Clients ORDER BY 1"),
                                          dbOpenSnapshot);
    QCOMPARE(all.Fields(0).toString(), QStringLiteral("BBB"));
    all.MoveNext();
    QCOMPARE(all.Fields(0).toString(), QStringLiteral("CCC"));
    central.Close();
}

void TestRecordset::dynasetWithoutKeyIsReadOnly()
{
    addPortfolio(QStringLiteral("P"));
    // The statement selects no key column, so the dynaset is not updatable: Edit is accepted but
    // assigning a field fails with ReadOnlyObject.
    Recordset rs = m_db.OpenRecordset(QStringLiteral("SELECT [2nd Line] FROM Portfolio"), dbOpenDynaset);
    QVERIFY(!rs.Updatable());
    rs.Edit();
    try {
        rs["2nd Line"] = QStringLiteral("x");
        QFAIL("write without a key");
    } catch (const LqError& e) {
        QCOMPARE(e.number(), Err::ReadOnlyObject);
    }
}

void TestRecordset::snapshotRefusesWrites()
{
    Recordset rs = m_db.OpenRecordset(QStringLiteral("Portfolio"), dbOpenSnapshot);
    try {
        // A snapshot refuses AddNew with ReadOnlyObject, even on an empty table.
        rs.AddNew();
        QFAIL("snapshot accepted AddNew");
    } catch (const LqError& e) {
        QCOMPARE(e.number(), Err::ReadOnlyObject);
    }
}

void TestRecordset::nullAwareReads()
{
    addPortfolio(QStringLiteral("P"));
    Recordset rs = m_db.OpenRecordset(QStringLiteral("Portfolio"), dbOpenDynaset);
    // A Null reads as Null, as an empty string through toStringOrEmpty, and fails with
    // InvalidUseOfNull when read as a number.
    QVERIFY(rs["Client Code"].isNull());
    QCOMPARE(rs["Client Code"].toStringOrEmpty(), QString());
    try {
        rs["Client Code"].toLong();
        QFAIL("Null read as a number");
    } catch (const LqError& e) {
        QCOMPARE(e.number(), Err::InvalidUseOfNull);
    }
    try {
        // An unknown field name fails with ItemNotFound.
        rs["No Such Field"].value();
        QFAIL("unknown field");
    } catch (const LqError& e) {
        QCOMPARE(e.number(), Err::ItemNotFound);
    }
}

void TestRecordset::moneyColumnsOfComputedQueries()
{
    addPortfolio(QStringLiteral("P"));
    const qint32 sec = addSecurity(QStringLiteral("P"), QStringLiteral("ABC"));
    const qint32 block = addBlock(sec, QStringLiteral("01/05/2005-1"), QDate(2005, 1, 5));
    // Money is given and compared as raw Currency values, so no conversion is involved.
    addBuy(block, QDate(2005, 1, 5), 10, Currency::fromRaw(1234500));
    Recordset sell = m_db.OpenRecordset(QStringLiteral("Sell"), dbOpenTable);
    sell.AddNew();
    sell["Block No"] = block;
    sell["Date"] = QDate(2005, 2, 1);
    sell["Sale Price"] = Currency::fromRaw(505000);
    // Sells carry negative shares, which is why the Sell total reads -4.
    sell["Shares"] = -4.0;
    sell["Fee"] = Currency::fromRaw(10000);
    sell["Prec Sort"] = 40;
    sell.Update();

    // A union whose first part has no money column of that name still reads money as money.
    const QString sql = QStringLiteral(
        "SELECT Date, 'Buy' AS [Transaction], Cost, 0 AS [Sale Price], Shares FROM Buy WHERE [Block No] = :b "
        "UNION ALL SELECT Date, 'Sell', 0, [Sale Price], Shares FROM Sell WHERE [Block No] = :b ORDER BY "
        "Date");
    // :b appears in both parts of the union and is bound once by name; rows come in date order,
    // the buy before the sell.
    Recordset rs = m_db.OpenRecordset(SqlStatement(sql, { { "b", Value(block) } }), dbOpenSnapshot);
    QCOMPARE(rs["Cost"].toCurrency(), Currency::fromRaw(1234500));
    QCOMPARE(rs["Date"].toDate(), QDate(2005, 1, 5));
    rs.MoveNext();
    QCOMPARE(rs["Sale Price"].toCurrency(), Currency::fromRaw(505000));
    QCOMPARE(rs["Shares"].toDouble(), -4.0);

    // One row per transaction table; tables without rows for the security sum to Null, recorded
    // here as "null".
    QueryDef totals = m_db.QueryDefs(QStringLiteral("Total Shares Per Table"));
    totals.setParameter(QStringLiteral("lSecID"), sec);
    Recordset t = totals.OpenRecordset(dbOpenSnapshot);
    QMap<QString, QString> sums;
    for (; !t.Eof(); t.MoveNext()) {
        sums.insert(t["Type"].toString(),
                    t["Total Shares"].isNull() ? QStringLiteral("null") : t["Total Shares"].toString());
    }
    QCOMPARE(sums.value("Buy"), QStringLiteral("10"));
    QCOMPARE(sums.value("Sell"), QStringLiteral("-4"));
    QCOMPARE(sums.value("Adjust"), QStringLiteral("null"));
    QCOMPARE(sums.value("Split"), QStringLiteral("null"));
}

void TestRecordset::storedQueryParametersAreTypedAndBound()
{
    addPortfolio(QStringLiteral("P"));
    const qint32 sec = addSecurity(QStringLiteral("P"), QStringLiteral("ABC"));
    const qint32 block = addBlock(sec, QStringLiteral("01/05/2005-1"), QDate(2005, 1, 5));
    Recordset sell = m_db.OpenRecordset(QStringLiteral("Sell"), dbOpenTable);
    // Two sells on 1 February and one on 2 February.
    for (int day : { 1, 1, 2 }) {
        sell.AddNew();
        sell["Block No"] = block;
        sell["Date"] = QDate(2005, 2, day);
        sell["Sale Price"] = Currency::fromWhole(5);
        sell["Shares"] = -1.0;
        sell["Fee"] = Currency();
        sell["Prec Sort"] = 40;
        sell.Update();
    }
    QueryDef del = m_db.QueryDefs(QStringLiteral("Delete Entire Sell"));
    try {
        // Executing without its parameters fails with TooFewParameters.
        del.Execute();
        QFAIL("ran without its parameters");
    } catch (const LqError& e) {
        QCOMPARE(e.number(), Err::TooFewParameters);
    }
    del.setParameter(QStringLiteral("lSecID"), QStringLiteral("%1").arg(sec)); // text converts to Long
    // Two rows are deleted, the two dated 1 February, so this text reads as month/day/year and the
    // 2 February row stays.
    del.setParameter(QStringLiteral("dtDate"), QStringLiteral("02/01/2005"));
    del.Execute();
    QCOMPARE(del.RecordsAffected(), 2L);
    // isAction tells the delete query apart from the select query.
    QVERIFY(del.isAction());
    QVERIFY(!m_db.QueryDefs(QStringLiteral("Get Entire Sell")).isAction());
}

void TestRecordset::deleteMarksRowAndCascades()
{
    addPortfolio(QStringLiteral("P"));
    const qint32 sec = addSecurity(QStringLiteral("P"), QStringLiteral("ABC"));
    const qint32 block = addBlock(sec, QStringLiteral("01/05/2005-1"), QDate(2005, 1, 5));
    addBuy(block, QDate(2005, 1, 5), 10, Currency::fromWhole(100));
    Recordset rs = m_db.OpenRecordset(QStringLiteral("Blocks"), dbOpenDynaset);
    // The dynaset opens on the one block; after Delete it stays on the deleted row, where reads
    // fail with RecordDeleted until it moves.
    rs.Delete();
    try {
        rs.Fields(0);
        QFAIL("read of a deleted row");
    } catch (const LqError& e) {
        QCOMPARE(e.number(), Err::RecordDeleted);
    }
    // The only row is gone, so MoveNext reaches EOF and the count is 0.
    rs.MoveNext();
    QVERIFY(rs.Eof());
    QCOMPARE(rs.RecordCount(), 0L);
    // The block's delete also removed its buy.
    Recordset buys = m_db.OpenRecordset(QStringLiteral("Buy"), dbOpenSnapshot);
    QCOMPARE(buys.RecordCount(), 0L);
}

// Recordsets of one query text write rows of other fields, and through another file's connection
// inside a transaction: each write sets the fields it was given, in the file's transaction.
void TestRecordset::writesOfOneQueryKeepTheirFieldsAndFile()
{
    // The central copy is opened in the same workspace, next to the taxpayer file.
    Database central = m_ws->OpenDatabase(
        TestProgramFolder::copyTemplate(QStringLiteral("LQ_CENT.MDB"), m_dir->filePath("CENTRAL.MDB")));
    // One statement object shared by every recordset below.
    const SqlStatement portfolios(QStringLiteral("SELECT * FROM Portfolio ORDER BY [Port Name]"));
    // Adds a portfolio, writing 2nd Line only when a value is given.
    auto add = [&](const QString& name, const std::optional<QString>& second) {
        Recordset rs = m_db.OpenRecordset(portfolios, dbOpenDynaset);
        rs.AddNew();
        rs["Port Name"] = name;
        if (second) {
            rs["2nd Line"] = *second;
        }
        rs.Update();
    };
    // Finds a portfolio by name, optionally renames its key, and always writes 2nd Line.
    auto edit = [&](const QString& name, const std::optional<QString>& newName, const QString& second) {
        Recordset rs = m_db.OpenRecordset(portfolios, dbOpenDynaset);
        rs.FindFirst(QStringLiteral("Port Name"), name);
        QVERIFY(!rs.NoMatch());
        rs.Edit();
        if (newName) {
            rs["Port Name"] = *newName;
        }
        rs["2nd Line"] = second;
        rs.Update();
    };
    // joinedRows gives each row as its fields joined by '|', as the expected lists show.
    const QString rows = QStringLiteral("SELECT [Port Name], [2nd Line] FROM Portfolio ORDER BY [Port Name]");

    // One is added without 2nd Line and edited later to set it; Two is renamed to Twin in the same
    // edit that sets its second line.
    add(QStringLiteral("One"), std::nullopt);
    add(QStringLiteral("Two"), QStringLiteral("second"));
    edit(QStringLiteral("One"), std::nullopt, QStringLiteral("first"));
    edit(QStringLiteral("Two"), QStringLiteral("Twin"), QStringLiteral("twice"));
    const QStringList before { QStringLiteral("One|first"), QStringLiteral("Twin|twice") };
    QCOMPARE(joinedRows(m_db, rows), before);
    {
        // The central file first: the taxpayer file is then written through the central connection.
        Transaction both(*m_ws);
        central.Execute(SqlStatement(QStringLiteral("UPDATE Usage SET [Usage Count] = 5")));
        Recordset rs = m_db.OpenRecordset(portfolios, dbOpenDynaset);
        rs.AddNew();
        rs["Port Name"] = QStringLiteral("Three");
        rs.Update();
        rs.FindFirst(QStringLiteral("Port Name"), QStringLiteral("One"));
        rs.Edit();
        rs["2nd Line"] = QStringLiteral("changed");
        rs.Update();
        rs.FindFirst(QStringLiteral("Port Name"), QStringLiteral("Twin"));
        rs.Delete();
        // Inside the transaction, the add of Three and the delete of Twin leave two rows, One and
        // Three.
        QCOMPARE(m_db.OpenRecordset(QStringLiteral("Portfolio"), dbOpenDynaset).RecordCount(), 2);
    }
    // After the rollback, the rows are as they were before the transaction.
    QCOMPARE(joinedRows(m_db, rows), before);
    // Writes made after the rollback go through as usual.
    add(QStringLiteral("Four"), QStringLiteral("fourth"));
    edit(QStringLiteral("One"), std::nullopt, QStringLiteral("last"));
    QCOMPARE(joinedRows(m_db, rows),
             (QStringList { QStringLiteral("Four|fourth"), QStringLiteral("One|last"),
                            QStringLiteral("Twin|twice") }));
}

void TestRecordset::closedDatabaseIsInvalid()
{
    Recordset rs = m_db.OpenRecordset(QStringLiteral("Portfolio"), dbOpenTable);
    // The copy shares the open state with m_db: closing it closes m_db, and every later use fails
    // with ObjectInvalid.
    Database copy = m_db;
    copy.Close();
    QVERIFY(!m_db.isOpen());
    QCOMPARE(errorOf([&] { m_db.OpenRecordset(SqlStatement(QStringLiteral("SELECT 1"))); }),
             Err::ObjectInvalid);
    QCOMPARE(errorOf([&] { m_db.OpenRecordset(QStringLiteral("Portfolio")); }), Err::ObjectInvalid);
    QCOMPARE(errorOf([&] { m_db.Execute(SqlStatement(QStringLiteral("DELETE FROM Portfolio"))); }),
             Err::ObjectInvalid);
    // A recordset opened before the close fails the same way.
    QCOMPARE(errorOf([&] { rs.AddNew(); }), Err::ObjectInvalid);
}

// A file of many rows with a field of every kind, some of them Null.
namespace {

// Row count of the cells file; IDs run from 1 to this value.
constexpr int CellRows = 1000;

// Expected values of one row; n and day are Values because they may be Null or hold text.
struct CellRow
{
    Value n;
    Currency amount;
    double ratio;
    Value day;
    bool flag;
    QString label;
};

// Mirrors the INSERT of openCells case by case, so checkRow can compare every row to it.
CellRow expectedRow(int i)
{
    CellRow r;
    // Null when i % 7 == 3, e.g. rows 3, 10 and 17.
    r.n = i % 7 == 3 ? Value() : Value(i);
    // Raw amount i * 101 - 5000, e.g. -4899 for row 1.
    r.amount = Currency::fromRaw(qint64(i) * 101 - 5000);
    r.ratio = i / 8.0;
    // Row 500 is tested first, so it holds the text even though it is a multiple of 5.
    if (i == 500) {
        r.day = Value(QStringLiteral("not a date"));
    } else if (i % 5 == 0) {
        r.day = Value(makeDateTime(QDate(2000, 1, 1).addDays(i), QTime(12, 30, 15)));
    } else {
        r.day = Value(QDate(2000, 1, 1).addDays(i));
    }
    // Odd rows are true; the file stores -1 for them and 0 for even rows.
    r.flag = i % 2 != 0;
    // Multiples of 11 are empty, other multiples of 13 get the non-ASCII label: 143 is empty, 637
    // is "Größe 637".
    r.label = i % 11 == 0 ? QString()
        : i % 13 == 0     ? QStringLiteral("Größe %1").arg(i)
                          : QStringLiteral("Label %1").arg(i);
    return r;
}

// Compares every column of the current row with expectedRow(i), including the ID.
void checkRow(Recordset& rs, int i)
{
    const CellRow want = expectedRow(i);
    QCOMPARE(rs["ID"].toLong(), i);
    QCOMPARE(rs["N"].value(), want.n);
    QCOMPARE(rs["Amount"].toCurrency(), want.amount);
    QCOMPARE(rs["Ratio"].toDouble(), want.ratio);
    QCOMPARE(rs["Day"].value(), want.day);
    QCOMPARE(rs["Flag"].toBool(), want.flag);
    QCOMPARE(rs["Label"].toString(), want.label);
}

} // namespace

Database TestRecordset::openCells()
{
    const QString path = m_dir->filePath(QStringLiteral("cells.mdb"));
    // Amount is NOT NULL, so any AddNew into Cells must set it; Label allows zero-length text of
    // up to 40 characters.
    buildDataFile(QStringLiteral(R"(
CREATE TABLE "Cells" (
  "ID" COUNTER,
  "N" LONG,
  "Amount" CURRENCY NOT NULL,
  "Ratio" DOUBLE,
  "Day" DATETIME,
  "Flag" YESNO,
  "Label" TEXT ZEROLENGTH(40)
);)"),
                  path);
    Database db = m_ws->OpenDatabase(path);
    // Rows are numbered from 1 so that the counter and the row number agree.
    db.Execute(SqlStatement(QStringLiteral(R"(
WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < :rows)
INSERT INTO Cells (ID, N, Amount, Ratio, Day, Flag, Label)
SELECT i, CASE WHEN i % 7 = 3 THEN NULL ELSE i END, i * 101 - 5000, i / 8.0,
       CASE WHEN i = 500 THEN 'not a date'
            WHEN i % 5 = 0 THEN date('2000-01-01', '+' || i || ' days') || ' 12:30:15'
            ELSE date('2000-01-01', '+' || i || ' days') END,
       CASE WHEN i % 2 = 1 THEN -1 ELSE 0 END,
       CASE WHEN i % 11 = 0 THEN '' WHEN i % 13 = 0 THEN 'Größe ' || i ELSE 'Label ' || i END
FROM k)"),
                            { { QStringLiteral("rows"), Value(CellRows) } }));
    return db;
}

void TestRecordset::manyRowsReadBackWhole_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("fromStatement");
    // After loads of other shapes on the same file, whose memory the rows are then loaded into.
    QTest::addColumn<bool>("afterOtherLoads");
    // Each of the four ways of opening is run both on a fresh file and after other loads.
    for (const bool after : { false, true }) {
        const char* const suffix = after ? ", after other loads" : "";
        QTest::addRow("snapshot of a statement%s", suffix) << dbOpenSnapshot << true << after;
        QTest::addRow("dynaset of a statement%s", suffix) << dbOpenDynaset << true << after;
        QTest::addRow("dynaset of the table%s", suffix) << dbOpenDynaset << false << after;
        QTest::addRow("the table%s", suffix) << dbOpenTable << false << after;
    }
}

void TestRecordset::manyRowsReadBackWhole()
{
    QFETCH(int, type);
    QFETCH(bool, fromStatement);
    QFETCH(bool, afterOtherLoads);
    Database db = openCells();
    if (afterOtherLoads) {
        // Texts where the rows hold numbers, numbers where they hold Nulls, and more columns than
        // they have: whatever of these lingers in reused memory shows in the rows.
        for (const char* sql :
             { "SELECT 'x' || ID || Label || Label || Label AS A, 7 AS B, 8.5 AS C, Label AS D, "
               "ID AS E, ID AS F, ID AS G, ID AS H, ID AS I FROM Cells",
               "SELECT ID * 3 AS N, 'text of ' || Label AS Day FROM Cells" }) {
            // MoveLast loads every row, so the count must be the full CellRows.
            Recordset other = db.OpenRecordset(SqlStatement(QString::fromLatin1(sql)), dbOpenSnapshot);
            other.MoveLast();
            QCOMPARE(other.RecordCount(), long(CellRows));
        }
        // The other loads must leave kept memory behind for the rows to reuse.
        QVERIFY(db.connection()->rowMemory()->keptBytes() > 0);
    }
    // Kept memory measured just before the rows under test are loaded.
    const size_t keptBefore = db.connection()->rowMemory()->keptBytes();
    Recordset rs = fromStatement
        ? db.OpenRecordset(SqlStatement(QStringLiteral("SELECT * FROM Cells ORDER BY ID")), type)
        : db.OpenRecordset(QStringLiteral("Cells"), type);
    int i = 0;
    // Every row must read back whole and in ID order; ++i numbers them from 1.
    for (; !rs.Eof(); rs.MoveNext()) {
        checkRow(rs, ++i);
    }
    QCOMPARE(i, CellRows);
    QCOMPARE(rs.RecordCount(), long(CellRows));
    if (afterOtherLoads) {
        // Kept memory fell, so the load drew on what the earlier loads left.
        QVERIFY(db.connection()->rowMemory()->keptBytes() < keptBefore);
    }

    rs.MoveLast();
    // Walking back from the last row meets every ID down to 1, and i ends at 0 at BOF.
    for (i = CellRows; !rs.Bof(); rs.MovePrevious(), --i) {
        QCOMPARE(rs["ID"].toLong(), i);
    }
    QCOMPARE(i, 0);

    rs.MoveFirst();
    // A case-insensitive find that also covers the non-ASCII ö.
    rs.FindFirst(QStringLiteral("Label"), Value(QStringLiteral("größe 637")));
    QVERIFY(!rs.NoMatch());
    const qint64 mark = rs.Bookmark();
    // Moving away first makes setBookmark the step that returns to row 637.
    rs.MoveFirst();
    rs.setBookmark(mark);
    checkRow(rs, 637);
}

// Rows in a run of one text share it once loaded: an edit of one of them changes that row alone.
void TestRecordset::runsOfOneTextReadBackAfterEdits()
{
    Database db = openCells();
    // Rows 10 to 20 get 'Run' and rows 21 to 25 get empty text; the others keep their labels.
    db.Execute(SqlStatement(QStringLiteral("UPDATE Cells SET Label = CASE WHEN ID BETWEEN 10 AND 20 THEN "
                                           "'Run' WHEN ID BETWEEN 21 AND 25 THEN '' ELSE Label END")));
    for (const int type : { dbOpenTable, dbOpenDynaset }) {
        Recordset rs = db.OpenRecordset(QStringLiteral("Cells"), type);
        rs.FindFirst(QStringLiteral("ID"), Value(15));
        QVERIFY(!rs.NoMatch());
        rs.Edit();
        // The edited label includes the type, so the two passes write different texts.
        rs["Label"] = QStringLiteral("Edited %1").arg(type);
        rs.Update();
        QStringList labels;
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
            const int id = rs["ID"].toLong();
            if (id >= 9 && id <= 26) {
                labels << rs["Label"].toString();
            }
        }
        // Rows 9 and 26 keep their original labels; only row 15 of the run changes, and 21 to 25
        // stay empty.
        QStringList want { expectedRow(9).label };
        for (int id = 10; id <= 20; ++id) {
            want << (id == 15 ? QStringLiteral("Edited %1").arg(type) : QStringLiteral("Run"));
        }
        want << QString() << QString() << QString() << QString() << QString() << expectedRow(26).label;
        QCOMPARE(labels, want);
        // Resets row 15 so the second pass starts from the same runs.
        db.Execute(SqlStatement(QStringLiteral("UPDATE Cells SET Label = 'Run' WHERE ID = 15")));
    }
}

void TestRecordset::editsAfterDeletesAmongManyRows()
{
    Database db = openCells();
    const QDateTime when = makeDateTime(QDate(2001, 2, 3), QTime(4, 5, 6));
    for (const int type : { dbOpenTable, dbOpenDynaset }) {
        Recordset rs = db.OpenRecordset(QStringLiteral("Cells"), type);
        // The last row and then the first are deleted; MoveNext from the deleted first row lands
        // on the next live row, which is edited.
        rs.MoveLast();
        const long before = rs.RecordCount();
        rs.Delete();
        rs.MoveFirst();
        rs.Delete();
        rs.MoveNext();
        rs.Edit();
        rs["Day"] = when;
        rs["Label"] = QStringLiteral("edited");
        rs.Update();
        rs.AddNew();
        // The new counter value is read at AddNew; N is left unset and must read back as Null.
        const qint32 id = rs["ID"].toLong();
        rs["Amount"] = Currency::fromWhole(7);
        rs["Day"] = QDate(2010, 10, 10);
        rs["Label"] = QStringLiteral("added");
        rs.Update();

        // Two rows deleted and one added: one fewer than before.
        QCOMPARE(rs.RecordCount(), before - 1);
        rs.setBookmark(rs.LastModified());
        QCOMPARE(rs["ID"].toLong(), id);
        QCOMPARE(rs["Day"].toDate(), QDate(2010, 10, 10));
        QVERIFY(rs["N"].isNull());
        // The first live row is now the one edited in this pass.
        rs.MoveFirst();
        QCOMPARE(rs["Day"].toDateTime(), when);
        QCOMPARE(rs["Label"].toString(), QStringLiteral("edited"));
        int live = 0;
        // Walking counts only live rows, so deleted ones must be skipped.
        for (; !rs.Eof(); rs.MoveNext()) {
            ++live;
        }
        QCOMPARE(long(live), before - 1);
    }
    // What the recordsets show is what the file holds.
    Recordset check = db.OpenRecordset(
        SqlStatement(
            QStringLiteral("SELECT Day, Label FROM Cells WHERE Label IN ('edited', 'added') ORDER BY ID")),
        dbOpenSnapshot);
    // The second pass deleted the rows that the first one edited and added.
    QCOMPARE(check.RecordCount(), 2L);
    // Ordered by ID: the row edited in the second pass comes first, and the row it added comes
    // last.
    QCOMPARE(check["Day"].toDateTime(), when);
    check.MoveLast();
    QCOMPARE(check["Day"].toDate(), QDate(2010, 10, 10));
}

void TestRecordset::fieldsByName_data()
{
    // Each row gives a lookup name and the value it must find in the single row.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("as spelt") << "Label"
                              << "first";
    QTest::newRow("other case") << "LABEL"
                                << "first";
    QTest::newRow("in brackets") << "[label]"
                                 << "first";
    // A name qualified by its table, in another case than the table's own name.
    QTest::newRow("table and field") << "cells.ID"
                                     << "1";
    QTest::newRow("alias") << "Second"
                           << "second";
    // Of two columns whose names differ in case only, the first answers to both.
    QTest::newRow("case twin, first") << "twin"
                                      << "lower";
    QTest::newRow("case twin, second") << "TWIN"
                                       << "lower";
}

void TestRecordset::fieldsByName()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    Database db = openCells();
    Recordset rs
        = db.OpenRecordset(SqlStatement(QStringLiteral(
                               "SELECT ID, 'first' AS Label, 'second' AS Second, 'lower' AS twin, 'upper' AS "
                               "TWIN FROM Cells WHERE ID = 1")),
                           dbOpenSnapshot);
    // Appending 'x' makes each name unknown, e.g. "cells.IDx", so it must fail with ItemNotFound.
    QCOMPARE(rs.Fields(name).toString(), expected);
    QCOMPARE(errorOf([&] { rs.Fields(name + QLatin1Char('x')); }), Err::ItemNotFound);
}

// Test entry point that runs without a GUI application object.
QTEST_GUILESS_MAIN(TestRecordset)
#include "test_recordset.moc"
