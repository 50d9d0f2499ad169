// Schema, catalogue, relations and transactions of the database layer over the real templates.

#include "platform/db/lqerror.h"
#include "platform/db/workspace.h"
#include "support/testsupport.h"

#include <QTest>

// Qt Test fixture for the schema layer: every slot runs against its own copy of the client
// template, opened in a new workspace by init and released by cleanup, so no test sees another
// test's rows, queries or dropped columns.
class TestDbSchema : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void catalogueListsTablesAndQueries();
    void createReplaceDeleteQueries();
    void transactionRollsBackSchemaWork();
    void transactionCommitsAcrossFiles();
    void nestedTransactions();
    void sizeAndZeroLength_data();
    void sizeAndZeroLength();
    void allowZeroLengthIsSettable();
    void caseInsensitiveKeys();
    void cascadingDeletesAndUpdates();
    void fieldDefinitions();
    void quotesInNames();

private:
    // Runs an action statement on the fixture database, binding each named parameter to the
    // placeholder of the same name (":v" is bound by "v"); a failure propagates to the caller,
    // where tests catch it through errorOf.
    void exec(const QString& sql, const QList<QPair<QString, Value>>& params = {})
    {
        m_db.Execute(SqlStatement(sql, params));
    }

    // Destroyed in reverse order by cleanup: the database is closed first, then the workspace,
    // then the directory, so the copied file is no longer held open when the directory is removed.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Workspace> m_ws;
    Database m_db;
};

void TestDbSchema::init()
{
    // A fresh directory per test keeps the copies of different tests apart.
    m_dir = std::make_unique<QTemporaryDir>();
    m_ws = std::make_unique<Workspace>();
    // copyTemplate copies the template into the temporary directory and returns the copy's path,
    // so every write in these tests lands on the copy only.
    m_db = m_ws->OpenDatabase(
        TestProgramFolder::copyTemplate(QStringLiteral("LQ_CLNT.MDB"), m_dir->filePath("t.mdb")));
}

void TestDbSchema::cleanup()
{
    // Closing before the workspace and directory go away releases the file handle first.
    m_db.Close();
    m_ws.reset();
    m_dir.reset();
}

void TestDbSchema::catalogueListsTablesAndQueries()
{
    // Each catalogue entry must be a table or a query; tables and queries are gathered separately
    // so each expected name is looked for in the right list.
    const QList<CatalogEntry> entries = m_db.ListObjects();
    QStringList tables;
    QStringList queries;
    for (const CatalogEntry& e : entries) {
        (e.tableType == CatalogEntry::Table ? tables : queries) << e.name;
        QVERIFY(e.tableType == CatalogEntry::Table || e.tableType == CatalogEntry::Query);
    }
    // Every one of these tables must be listed, including names with spaces such as "Sell Method".
    for (const char* t : { "Client", "Portfolio", "Security", "Sell Method", "Blocks", "Buy", "Sell", "Split",
                           "Adjust", "Change", "Version" }) {
        QVERIFY2(tables.contains(QLatin1String(t)), t);
    }
    for (const char* q : { "All Secs", "Distinct Secs", "Get a Security", "Secs In Port", "Get Ports For Sec",
                           "Total Shares Per Table", "Get Entire Sell", "Delete Entire Sell",
                           "Get Entire SplitDiv", "Delete Entire SplitDiv" }) {
        QVERIFY2(queries.contains(QLatin1String(q)), q);
    }
    // The listing must not expose internal tables: no name may begin with "sqlite_" or "lq_".
    for (const QString& t : tables) {
        QVERIFY2(!t.startsWith(QLatin1String("sqlite_")) && !t.startsWith(QLatin1String("lq_")),
                 qPrintable(t));
    }
}

void TestDbSchema::createReplaceDeleteQueries()
{
    // The parameter declaration text is stored as given and read back unchanged by ParametersText.
    QueryDef qd = m_db.CreateQueryDef(QStringLiteral("Ports Named"),
                                      QStringLiteral("SELECT * FROM Portfolio WHERE [Port Name] = :sName"),
                                      QStringLiteral("sName Text"));
    QCOMPARE(qd.ParametersText(), QStringLiteral("sName Text"));
    // Query names compare without regard to case, so "ports named" collides with "Ports Named" and
    // fails with ObjectExists.
    QCOMPARE(errorOf([&] { m_db.CreateQueryDef(QStringLiteral("ports named"), QStringLiteral("SELECT 1")); }),
             Err::ObjectExists);
    // The SQL is checked when the query is created: a reference to a table that does not exist
    // fails with InputTableNotFound, and the next line shows the failed definition was not kept.
    QCOMPARE(errorOf([&] {
                 m_db.CreateQueryDef(QStringLiteral("Broken"), QStringLiteral("SELECT * FROM Nowhere"));
             }),
             Err::InputTableNotFound);
    QVERIFY(!m_db.hasQueryDef(QStringLiteral("Broken")));

    // A lookup in upper case finds the same query; setSQL replaces its text and parameters, and a
    // second, separate lookup shows the new text.
    QueryDef again = m_db.QueryDefs(QStringLiteral("PORTS NAMED"));
    again.setSQL(QStringLiteral("SELECT [Port Name] FROM Portfolio WHERE [Port Name] <> :sName"),
                 QStringLiteral("sName Text"));
    QCOMPARE(m_db.QueryDefs(QStringLiteral("Ports Named")).SQL(), again.SQL());

    // After the delete, both a lookup and a repeated delete fail with ItemNotFound.
    m_db.DeleteQueryDef(QStringLiteral("Ports Named"));
    QCOMPARE(errorOf([&] { m_db.QueryDefs(QStringLiteral("Ports Named")); }), Err::ItemNotFound);
    QCOMPARE(errorOf([&] { m_db.DeleteQueryDef(QStringLiteral("Ports Named")); }), Err::ItemNotFound);
}

void TestDbSchema::transactionRollsBackSchemaWork()
{
    // Seeded rows let the test show later that data survives a rollback of schema work.
    exec(QStringLiteral("INSERT INTO Portfolio ([Port Name]) VALUES ('P')"));
    exec(QStringLiteral("INSERT INTO Security ([Sec Symbol], [Port Name]) VALUES ('ABC', 'P')"));
    // Catalogue before the transaction, compared by count once the transaction is undone.
    const QList<CatalogEntry> before = m_db.ListObjects();
    {
        // Scoped transaction covering every kind of schema change below: a query created, one
        // deleted, one rewritten, a table created and a column dropped.
        Transaction trans(*m_ws);
        m_db.CreateQueryDef(QStringLiteral("New One"), QStringLiteral("SELECT 1 AS x"));
        m_db.DeleteQueryDef(QStringLiteral("All Secs"));
        m_db.QueryDefs(QStringLiteral("Distinct Secs")).setSQL(QStringLiteral("SELECT 2 AS y"), QString());
        // New table of a single field of size 10; every other field setting keeps its default.
        TableDef def;
        def.name = QStringLiteral("Extra");
        FieldDef name;
        name.name = QStringLiteral("Name");
        name.size = 10;
        def.fields = { name };
        m_db.CreateTable(def);
        // The drop takes effect inside the transaction: the next line no longer finds the column.
        m_db.DropColumn(QStringLiteral("Security"), QStringLiteral("2nd Line"));
        QVERIFY(!m_db.TableDefs(QStringLiteral("Security")).field(QStringLiteral("2nd Line")));
        // Leaving the scope without a commit undoes it all.
    }
    // Once the scope ends without a commit, every change is undone: the catalogue has its old
    // size, the new query is gone, the deleted one is back and the dropped column is restored.
    QCOMPARE(m_db.ListObjects().size(), before.size());
    QVERIFY(!m_db.hasQueryDef(QStringLiteral("New One")));
    QVERIFY(m_db.hasQueryDef(QStringLiteral("All Secs")));
    // The restored text of "Distinct Secs" still names "Sell Method", while its replacement
    // "SELECT 2 AS y" did not.
    QVERIFY(m_db.QueryDefs(QStringLiteral("Distinct Secs")).SQL().contains(QLatin1String("Sell Method")));
    QVERIFY(m_db.TableDefs(QStringLiteral("Security")).field(QStringLiteral("2nd Line")));
    // The row inserted before the transaction is still readable after the rollback.
    Recordset rs = m_db.OpenRecordset(QStringLiteral("Security"), dbOpenSnapshot);
    QCOMPARE(rs["Sec Symbol"].toString(), QStringLiteral("ABC"));

    // Committed, the dropped column is gone and its checks go with it.
    Transaction trans(*m_ws);
    m_db.DropColumn(QStringLiteral("Security"), QStringLiteral("2nd Line"));
    // With Commit called, the end of the scope no longer rolls back, so the drop stays.
    trans.Commit();
    QVERIFY(!m_db.TableDefs(QStringLiteral("Security")).field(QStringLiteral("2nd Line")));
    // This insert names only columns that still exist and must succeed after the drop.
    exec(QStringLiteral("INSERT INTO Security ([Sec Symbol], [Port Name]) VALUES ('XYZ', 'P')"));
}

void TestDbSchema::transactionCommitsAcrossFiles()
{
    // The report template is opened in the same workspace, so the workspace's transaction calls
    // span both files.
    Database second = m_ws->OpenDatabase(
        TestProgramFolder::copyTemplate(QStringLiteral("LQ_REPRT.MDB"), m_dir->filePath("r.mdb")));
    // Baseline count, because the template copy may already hold Usage rows.
    const long usageRows = second.OpenRecordset(QStringLiteral("Usage"), dbOpenSnapshot).RecordCount();
    // Writes through a table recordset, so the transaction is tested for recordset writes as well
    // as for statements.
    auto addUsage = [&] {
        Recordset usage = second.OpenRecordset(QStringLiteral("Usage"), dbOpenTable);
        usage.AddNew();
        usage["Usage Count"] = 7;
        usage.Update();
    };
    m_ws->BeginTrans();
    exec(QStringLiteral("INSERT INTO Portfolio ([Port Name]) VALUES ('P')"));
    addUsage();
    // One rollback undoes the writes to both files: Portfolio is empty again and Usage is back at
    // its baseline.
    m_ws->Rollback();
    QCOMPARE(m_db.OpenRecordset(QStringLiteral("Portfolio"), dbOpenSnapshot).RecordCount(), 0L);
    QCOMPARE(second.OpenRecordset(QStringLiteral("Usage"), dbOpenSnapshot).RecordCount(), usageRows);

    m_ws->BeginTrans();
    exec(QStringLiteral("INSERT INTO Portfolio ([Port Name]) VALUES ('P')"));
    addUsage();
    // One commit keeps the writes to both files.
    m_ws->CommitTrans();
    QCOMPARE(m_db.OpenRecordset(QStringLiteral("Portfolio"), dbOpenSnapshot).RecordCount(), 1L);
    QVERIFY(second.OpenRecordset(QStringLiteral("Usage"), dbOpenSnapshot).RecordCount() >= 1);
    // With no transaction open, CommitTrans fails with NoTransaction.
    QCOMPARE(errorOf([&] { m_ws->CommitTrans(); }), Err::NoTransaction);
    // Only this second database needs closing here; cleanup closes the fixture database.
    second.Close();
}

void TestDbSchema::nestedTransactions()
{
    // Two levels: the inner Rollback undoes only the 'Inner' row, and the outer CommitTrans keeps
    // 'Outer'.
    m_ws->BeginTrans();
    exec(QStringLiteral("INSERT INTO Portfolio ([Port Name]) VALUES ('Outer')"));
    m_ws->BeginTrans();
    exec(QStringLiteral("INSERT INTO Portfolio ([Port Name]) VALUES ('Inner')"));
    m_ws->Rollback();
    m_ws->CommitTrans();
    Recordset rs = m_db.OpenRecordset(QStringLiteral("Portfolio"), dbOpenSnapshot);
    QCOMPARE(rs.RecordCount(), 1L);
    QCOMPARE(rs["Port Name"].toString(), QStringLiteral("Outer"));
    // After one commit and one rollback, the level is back to zero.
    QCOMPARE(m_ws->transactionLevel(), 0);
}

void TestDbSchema::sizeAndZeroLength_data()
{
    // Each row gives a field, a value and the error expected from writing it, 0 meaning the write
    // succeeds.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("error");
    const int size = 50; // Portfolio names and optional lines hold 50 characters
    // Exactly 50 characters fit; 51 fail with TooSmall, for both fields.
    QTest::newRow("at size") << "Port Name" << QString(size, QLatin1Char('x')) << 0;
    QTest::newRow("over size") << "Port Name" << QString(size + 1, QLatin1Char('x')) << Err::TooSmall;
    // Port Name refuses an empty text, while 2nd Line accepts one.
    QTest::newRow("zero-length refused") << "Port Name" << QString("") << Err::ZeroLength;
    QTest::newRow("zero-length allowed") << "2nd Line" << QString("") << 0;
    QTest::newRow("optional line over size")
        << "2nd Line" << QString(size + 1, QLatin1Char('y')) << Err::TooSmall;
}

// Each row is checked along two paths, a recordset and an action statement, and both must give the
// same error.
void TestDbSchema::sizeAndZeroLength()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(int, error);
    // Through a recordset the layer checks before writing.
    Recordset rs = m_db.OpenRecordset(QStringLiteral("Portfolio"), dbOpenTable);
    rs.AddNew();
    // A Portfolio row is given a valid Port Name when another field is under test, so only that
    // field can fail.
    if (field != QLatin1String("Port Name")) {
        rs["Port Name"] = QStringLiteral("P");
    }
    // Assignment and Update run in one call, so the expected error may come from either of them.
    QCOMPARE(errorOf([&] {
                 rs[field] = value;
                 rs.Update();
             }),
             error);
    // A failed Update can leave the new row pending; cancelling it drops that row before the table
    // is cleared.
    if (rs.EditMode() != dbEditNone) {
        rs.CancelUpdate();
    }
    // Through an action statement the file's own checks refuse the same.
    exec(QStringLiteral("DELETE FROM Portfolio"));
    // For the 2nd Line cases, 'Q' is a fixed valid key, so only the bound value can fail.
    const QString sql = field == QLatin1String("Port Name")
        ? QStringLiteral("INSERT INTO Portfolio ([Port Name]) VALUES (:v)")
        : QStringLiteral("INSERT INTO Portfolio ([Port Name], [2nd Line]) VALUES ('Q', :v)");
    QCOMPARE(errorOf([&] { exec(sql, { { "v", Value(value) } }); }), error);
}

void TestDbSchema::allowZeroLengthIsSettable()
{
    // Turning the setting off is reflected in the field definition and enforced on the next insert
    // of an empty text.
    m_db.SetAllowZeroLength(QStringLiteral("Portfolio"), QStringLiteral("Client Code"), false);
    QVERIFY(!m_db.FieldDefOf(QStringLiteral("Portfolio"), QStringLiteral("Client Code")).allowZeroLength);
    QCOMPARE(errorOf([&] {
                 exec(QStringLiteral("INSERT INTO Portfolio ([Port Name], [Client Code]) VALUES ('P', '')"));
             }),
             Err::ZeroLength);
    // Set twice to the same value: a repeated call must not fail, and the empty text is then
    // accepted.
    m_db.SetAllowZeroLength(QStringLiteral("Portfolio"), QStringLiteral("Client Code"), true);
    m_db.SetAllowZeroLength(QStringLiteral("Portfolio"), QStringLiteral("Client Code"), true);
    exec(QStringLiteral("INSERT INTO Portfolio ([Port Name], [Client Code]) VALUES ('P', '')"));
    QVERIFY(m_db.FieldDefOf(QStringLiteral("Portfolio"), QStringLiteral("Client Code")).allowZeroLength);
}

void TestDbSchema::caseInsensitiveKeys()
{
    // Keys compare without regard to case: 'GROWTH' duplicates 'Growth', and a bound 'gRoWtH'
    // finds the one row.
    exec(QStringLiteral("INSERT INTO Portfolio ([Port Name]) VALUES ('Growth')"));
    QCOMPARE(errorOf([&] { exec(QStringLiteral("INSERT INTO Portfolio ([Port Name]) VALUES ('GROWTH')")); }),
             Err::DuplicateKey);
    Recordset rs
        = m_db.OpenRecordset(SqlStatement(QStringLiteral("SELECT * FROM Portfolio WHERE [Port Name] = :n"),
                                          { { "n", Value("gRoWtH") } }),
                             dbOpenSnapshot);
    QCOMPARE(rs.RecordCount(), 1L);
    // Wildcards and quotes in a bound value match only themselves.
    exec(QStringLiteral("INSERT INTO Portfolio ([Port Name]) VALUES (:n)"),
         { { "n", Value("G*[#?]\"'%_&") } });
    // Differs from the stored value only in the case of its first letter, so every other
    // character, wildcard or quote, is compared as itself.
    Recordset exact
        = m_db.OpenRecordset(SqlStatement(QStringLiteral("SELECT * FROM Portfolio WHERE [Port Name] = :n"),
                                          { { "n", Value("g*[#?]\"'%_&") } }),
                             dbOpenSnapshot);
    QCOMPARE(exact.RecordCount(), 1L);
    // Read as a pattern, "G*" would match the rows beginning with G; bound as a value, it matches
    // none.
    Recordset none
        = m_db.OpenRecordset(SqlStatement(QStringLiteral("SELECT * FROM Portfolio WHERE [Port Name] = :n"),
                                          { { "n", Value("G*") } }),
                             dbOpenSnapshot);
    QCOMPARE(none.RecordCount(), 0L);
}

void TestDbSchema::cascadingDeletesAndUpdates()
{
    exec(QStringLiteral("INSERT INTO Portfolio ([Port Name]) VALUES ('Old Name')"));
    exec(QStringLiteral("INSERT INTO Security ([Sec Symbol], [Port Name]) VALUES ('ABC', 'Old Name')"));
    // Sec ID 1 and Block No 1 assume the counters of the fresh copy start at 1 for the rows
    // inserted here.
    exec(QStringLiteral(
        "INSERT INTO Blocks ([Sec ID], [Block ID], Date) VALUES (1, '01/05/2005-1', '2005-01-05')"));
    // One row in each of the four transaction tables, all tied to block 1.
    for (const char* t : { "Buy", "Sell", "Split", "Adjust" }) {
        exec(QStringLiteral("INSERT INTO [%1] ([Block No], Date, Shares) VALUES (1, '2005-01-05', 1)")
                 .arg(QLatin1String(t)));
    }
    // The change log row records the old portfolio name.
    exec(QStringLiteral("INSERT INTO Change (Date, [Port Name], [Sec ID], Description) VALUES ('2005-01-05', "
                        "'Old Name', 1, 'x')"));

    // Renaming the portfolio key carries the new name to its Security row.
    exec(QStringLiteral("UPDATE Portfolio SET [Port Name] = 'New Name'"));
    Recordset sec = m_db.OpenRecordset(QStringLiteral("Security"), dbOpenSnapshot);
    QCOMPARE(sec["Port Name"].toString(), QStringLiteral("New Name"));

    // A child without its parent is refused.
    QCOMPARE(
        errorOf([&] {
            exec(QStringLiteral("INSERT INTO Security ([Sec Symbol], [Port Name]) VALUES ('X', 'Nobody')"));
        }),
        Err::RelatedRecordRequired);

    // Deleting the portfolio deletes down the chain: Security, Blocks and the four transaction
    // tables all end up empty.
    exec(QStringLiteral("DELETE FROM Portfolio"));
    for (const char* t : { "Security", "Blocks", "Buy", "Sell", "Split", "Adjust" }) {
        QCOMPARE(m_db.OpenRecordset(QLatin1String(t), dbOpenSnapshot).RecordCount(), 0L);
    }
    // The change log keeps its rows: it has no relation.
    Recordset change = m_db.OpenRecordset(QStringLiteral("Change"), dbOpenSnapshot);
    // The change log still reads 'Old Name': neither the rename nor the delete touched it.
    QCOMPARE(change["Port Name"].toString(), QStringLiteral("Old Name"));
}

void TestDbSchema::fieldDefinitions()
{
    // FieldDefOf reports type, size, zero-length setting and counter flag from the file's
    // definition.
    const FieldDef description = m_db.FieldDefOf(QStringLiteral("Change"), QStringLiteral("Description"));
    QCOMPARE(description.type, FieldType::Text);
    QVERIFY(description.size > 0);
    QVERIFY(description.allowZeroLength);
    Recordset rs = m_db.OpenRecordset(QStringLiteral("Change"), dbOpenTable);
    // A recordset's own field definition agrees with the database's on the size.
    QCOMPARE(rs.fieldDef(QStringLiteral("Description")).size, description.size);
    QCOMPARE(m_db.FieldDefOf(QStringLiteral("Buy"), QStringLiteral("Cost")).type, FieldType::Currency);
    QCOMPARE(m_db.FieldDefOf(QStringLiteral("Sell Method"), QStringLiteral("Sell Method")).type,
             FieldType::Byte);
    QVERIFY(m_db.FieldDefOf(QStringLiteral("Blocks"), QStringLiteral("Block No")).counter);
    // A missing table reached by name fails with ObjectNotFound, while one named inside SQL fails
    // with InputTableNotFound.
    QCOMPARE(errorOf([&] { m_db.TableDefs(QStringLiteral("Nope")); }), Err::ObjectNotFound);
    QCOMPARE(errorOf([&] { m_db.OpenRecordset(QStringLiteral("Nope"), dbOpenTable); }), Err::ObjectNotFound);
    QCOMPARE(errorOf([&] { m_db.OpenRecordset(QStringLiteral("SELECT * FROM Nope"), dbOpenSnapshot); }),
             Err::InputTableNotFound);
}

// A name with double quotes or an apostrophe in it is quoted whole wherever the layer writes SQL
// for it, its size check included.
void TestDbSchema::quotesInNames()
{
    TableDef def;
    def.name = QStringLiteral("Say \"Hi\"");
    FieldDef field;
    field.name = QStringLiteral("The \"Name\"");
    field.size = 20;
    FieldDef owner;
    owner.name = QStringLiteral("Owner's");
    // Five characters, so "too long" (eight) must fail with TooSmall.
    owner.size = 5;
    def.fields = { field, owner };
    m_db.CreateTable(def);
    // The expected error is TooSmall, which shows the size check ran on the field whose name holds
    // an apostrophe.
    QCOMPARE(errorOf([&] {
                 Recordset rs = m_db.OpenRecordset(def.name, dbOpenTable);
                 rs.AddNew();
                 rs[owner.name] = QStringLiteral("too long");
                 rs.Update();
             }),
             Err::TooSmall);
    {
        // Add, then edit the same row in place, writing a value that itself holds double quotes.
        Recordset rs = m_db.OpenRecordset(def.name, dbOpenTable);
        rs.AddNew();
        rs[field.name] = QStringLiteral("first");
        rs.Update();
        rs.MoveFirst();
        rs.Edit();
        rs[field.name] = QStringLiteral("\"edited\"");
        rs.Update();
    }
    // One row only: the failed add left nothing behind, and the edit replaced the value instead of
    // adding a row.
    Recordset rs = m_db.OpenRecordset(def.name, dbOpenSnapshot);
    QCOMPARE(rs.RecordCount(), 1L);
    QCOMPARE(rs[field.name].toString(), QStringLiteral("\"edited\""));
}

// Test entry point that runs without a GUI application object.
QTEST_GUILESS_MAIN(TestDbSchema)
#include "test_dbschema.moc"
