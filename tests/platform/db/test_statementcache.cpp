// The prepared statements each connection keeps for reuse: the same rows as a fresh statement, no
// binding carried over, a nested use of a text served on its own, nothing kept past its connection or
// past a change of what a text means, and a transaction's statements still reaching only its file.

#include "platform/db/connection.h"
#include "platform/db/lqerror.h"
#include "platform/db/sqliteutil.h"
#include "platform/db/workspace.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

namespace {

QStringList namesOf(Recordset rs)
{
    QStringList names;
    for (int i = 0; i < rs.fieldCount(); ++i) {
        names << rs.fieldName(i);
    }
    return names;
}

// How many descriptors of this process have the file open.
int openDescriptors(const QString& path)
{
    const QString file = QFileInfo(path).canonicalFilePath();
    int count = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::Files | QDir::System)) {
        if (QFileInfo(fds.filePath(fd)).canonicalFilePath() == file) {
            ++count;
        }
    }
    return count;
}

const QString SecuritiesOf = QStringLiteral("SELECT [Sec Symbol] FROM Security WHERE [Port Name] = :p "
                                            "ORDER BY [Sec Symbol]");

} // namespace

class TestStatementCache : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void reuseGivesTheRowsOfAFreshStatement();
    void reuseStartsWithoutBindings();
    void nestedUseOfOneText();
    void noStatementOutlivesItsConnection();
    void textsReadWhatTheyMeanAfterAChange_data();
    void textsReadWhatTheyMeanAfterAChange();
    void tableRecreatedShowsItsNewColumns();
    void transactionReadsOnlyThroughItsAnchor();

private:
    QString copy(const char* templateName, const QString& name)
    {
        return TestProgramFolder::copyTemplate(QLatin1String(templateName), m_dir->filePath(name));
    }
    // A taxpayer file of two portfolios of two securities each.
    Database openFilled(Workspace& ws, const QString& name = QStringLiteral("t.mdb"))
    {
        Database db = ws.OpenDatabase(copy("LQ_CLNT.MDB", name));
        for (const char* port : { "Growth", "Income" }) {
            db.Execute(SqlStatement(QStringLiteral("INSERT INTO Portfolio ([Port Name]) VALUES (:p)"),
                                    { { QStringLiteral("p"), Value(QString::fromLatin1(port)) } }));
        }
        const QList<QPair<const char*, const char*>> securities
            = { { "ALPH", "Growth" }, { "BETA", "Growth" }, { "GAMM", "Income" }, { "DELT", "Income" } };
        for (const auto& [symbol, port] : securities) {
            db.Execute(SqlStatement(
                QStringLiteral("INSERT INTO Security ([Sec Symbol], [Port Name]) VALUES (:s, :p)"),
                { { QStringLiteral("s"), Value(QString::fromLatin1(symbol)) },
                  { QStringLiteral("p"), Value(QString::fromLatin1(port)) } }));
        }
        return db;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestStatementCache::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
}

void TestStatementCache::cleanup()
{
    m_dir.reset();
}

// The same text again and again, with other values and after a failed run, reads what a statement
// prepared on a connection of its own reads.
void TestStatementCache::reuseGivesTheRowsOfAFreshStatement()
{
    Workspace ws;
    Database db = openFilled(ws);
    sqlite3* fresh = nullptr;
    QCOMPARE(sqlite3_open_v2(db.Name().toUtf8().constData(), &fresh, SQLITE_OPEN_READONLY, nullptr),
             SQLITE_OK);
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> guard(fresh, sqlite3_close);
    auto freshRows = [&](const QString& port) {
        sqlite::Statement st(fresh, SecuritiesOf);
        st.bind(":p", port);
        QStringList rows;
        while (st.step()) {
            rows << st.text(0);
        }
        return rows;
    };

    for (const QString port : { "Growth", "Income", "Growth", "None", "Income" }) {
        QCOMPARE(joinedRows(db, SqlStatement(SecuritiesOf, { { QStringLiteral("p"), Value(port) } })),
                 freshRows(port));
    }
    QCOMPARE(errorOf([&] {
                 db.Execute(SqlStatement(QStringLiteral("INSERT INTO Portfolio ([Port Name]) "
                                                        "VALUES (:p)"),
                                         { { QStringLiteral("p"), Value(QStringLiteral("Growth")) } }));
             }),
             int(Err::DuplicateKey));
    db.Execute(SqlStatement(QStringLiteral("INSERT INTO Portfolio ([Port Name]) VALUES (:p)"),
                            { { QStringLiteral("p"), Value(QStringLiteral("Bonds")) } }));
    db.Execute(
        SqlStatement(QStringLiteral("INSERT INTO Security ([Sec Symbol], [Port Name]) VALUES (:s, :p)"),
                     { { QStringLiteral("s"), Value(QStringLiteral("EPSI")) },
                       { QStringLiteral("p"), Value(QStringLiteral("Bonds")) } }));
    QCOMPARE(joinedRows(
                 db, SqlStatement(SecuritiesOf, { { QStringLiteral("p"), Value(QStringLiteral("Bonds")) } })),
             QStringList { QStringLiteral("EPSI") });
    QCOMPARE(freshRows(QStringLiteral("Bonds")), QStringList { QStringLiteral("EPSI") });
}

// A value bound for one use is gone at the next: a missing parameter is reported, never filled in.
void TestStatementCache::reuseStartsWithoutBindings()
{
    Workspace ws;
    Database db = openFilled(ws);
    const auto cache = db.connection()->statements();
    const QString text = QStringLiteral("SELECT :v");
    {
        sqlite::Statement st(cache, text);
        st.bind(":v", Value(qint64(42)));
        QVERIFY(st.step());
        QCOMPARE(st.int64(0), qint64(42));
    }
    {
        sqlite::Statement st(cache, text);
        QVERIFY(st.step());
        QVERIFY(st.isNull(0));
    }
    QCOMPARE(errorOf([&] { db.OpenRecordset(SqlStatement(SecuritiesOf), dbOpenSnapshot); }),
             int(Err::TooFewParameters));
}

// A statement in use is out of the cache: the same text inside its loop gets its own, and both read
// all their rows.
void TestStatementCache::nestedUseOfOneText()
{
    Workspace ws;
    Database db = openFilled(ws);
    const auto cache = db.connection()->statements();
    const QString ports = QStringLiteral("SELECT [Port Name] FROM Portfolio WHERE [Port Name] >= :from "
                                         "ORDER BY [Port Name]");
    QStringList pairs;
    {
        sqlite::Statement outer(cache, ports);
        outer.bind(":from", Value(QStringLiteral("A")));
        while (outer.step()) {
            sqlite::Statement inner(cache, ports);
            QVERIFY(inner.handle() != outer.handle());
            inner.bind(":from", Value(outer.text(0)));
            while (inner.step()) {
                pairs << outer.text(0) + QLatin1Char('>') + inner.text(0);
            }
            // The layer's own reads of the same text inside the loop, too.
            QCOMPARE(joinedRows(db, SqlStatement(ports, { { QStringLiteral("from"), Value(outer.text(0)) } }))
                         .size(),
                     outer.text(0) == QLatin1String("Growth") ? 2 : 1);
        }
    }
    QCOMPARE(pairs,
             (QStringList { QStringLiteral("Growth>Growth"), QStringLiteral("Growth>Income"),
                            QStringLiteral("Income>Income") }));
    // Given back, the text is kept once.
    sqlite::Statement again(cache, ports);
    again.bind(":from", Value(QStringLiteral("H")));
    QVERIFY(again.step());
    QCOMPARE(again.text(0), QStringLiteral("Income"));
}

void TestStatementCache::noStatementOutlivesItsConnection()
{
    // On a connection of its own: once the cache has closed and its last statement in use is given
    // back, the connection closes with nothing left prepared on it.
    {
        sqlite3* raw = nullptr;
        QCOMPARE(sqlite3_open_v2(m_dir->filePath(QStringLiteral("raw.db")).toUtf8().constData(), &raw,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
                 SQLITE_OK);
        auto cache = std::make_shared<sqlite::StatementCache>(raw);
        {
            sqlite::Statement kept(cache, QStringLiteral("SELECT 1"));
        }
        auto inUse = std::make_unique<sqlite::Statement>(cache, QStringLiteral("SELECT 2"));
        cache->close();
        // What was kept is gone; the statement in use still runs.
        QCOMPARE(sqlite3_next_stmt(raw, nullptr), inUse->handle());
        QCOMPARE(sqlite3_next_stmt(raw, inUse->handle()), nullptr);
        QCOMPARE(errorOf([&] { sqlite::Statement late(cache, QStringLiteral("SELECT 1")); }),
                 int(Err::ObjectInvalid));
        QVERIFY(inUse->step());
        inUse.reset();
        QCOMPARE(sqlite3_next_stmt(raw, nullptr), nullptr);
        QCOMPARE(sqlite3_close(raw), SQLITE_OK);
    }
    // Through the layer: a closed file is let go of once the statement still in use is done with,
    // and opened again it reads through statements of its new connection only.
    Workspace ws;
    const QString path = m_dir->filePath(QStringLiteral("t.mdb"));
    Database db = openFilled(ws);
    const auto cache = db.connection()->statements();
    const SqlStatement growth(SecuritiesOf, { { QStringLiteral("p"), Value(QStringLiteral("Growth")) } });
    const QStringList before = joinedRows(db, growth);
    auto inUse = std::make_unique<sqlite::Statement>(cache, SecuritiesOf);
    inUse->bind(":p", Value(QStringLiteral("Income")));
    QVERIFY(inUse->step());
    QCOMPARE(inUse->text(0), QStringLiteral("DELT"));
    db.Close();
    QCOMPARE(errorOf([&] { sqlite::Statement late(cache, SecuritiesOf); }), int(Err::ObjectInvalid));
    QVERIFY(openDescriptors(path) > 0);
    inUse.reset();
    QCOMPARE(openDescriptors(path), 0);
    Database again = ws.OpenDatabase(path);
    QVERIFY(again.connection()->statements() != cache);
    QCOMPARE(joinedRows(again, growth), before);
}

void TestStatementCache::textsReadWhatTheyMeanAfterAChange_data()
{
    QTest::addColumn<QString>("change");

    QTest::newRow("a file attached") << "attach";
    QTest::newRow("a file detached") << "detach";
    QTest::newRow("a table created") << "create table";
    QTest::newRow("a column dropped") << "drop column";
    QTest::newRow("the schema changed by a statement's text") << "text";
    QTest::newRow("the schema changed by another program") << "elsewhere";
}

void TestStatementCache::textsReadWhatTheyMeanAfterAChange()
{
    QFETCH(QString, change);

    Workspace ws;
    Database central = ws.OpenDatabase(copy("LQ_CENT.MDB", QStringLiteral("CENTRAL.MDB")));
    Database client = openFilled(ws);
    const bool onCentral = change == QLatin1String("attach") || change == QLatin1String("detach");
    Database& changed = onCentral ? central : client;
    auto write = [&] {
        // The central file first: the taxpayer file is then written through the central connection.
        Transaction both(ws);
        central.Execute(SqlStatement(QStringLiteral("UPDATE Usage SET [Usage Count] = 5")));
        Recordset rs = client.OpenRecordset(QStringLiteral("Portfolio"), dbOpenTable);
        rs.AddNew();
        rs["Port Name"] = QStringLiteral("Bonds");
        rs.Update();
        both.Commit();
    };
    if (change == QLatin1String("detach")) {
        write();
        client.Close();
    }
    const QString probe = onCentral ? QStringLiteral("SELECT count(*) FROM Clients")
                                    : QStringLiteral("SELECT count(*) FROM Portfolio");
    const QStringList before = joinedRows(changed, SqlStatement(probe));
    const SqlStatement everything(onCentral ? QStringLiteral("SELECT * FROM Clients")
                                            : QStringLiteral("SELECT * FROM Security"));
    QStringList columns = namesOf(changed.OpenRecordset(everything, dbOpenSnapshot));

    if (change == QLatin1String("attach")) {
        write();
    } else if (change == QLatin1String("detach")) {
        // A transaction's start lets go of files closed since.
        ws.BeginTrans();
        ws.CommitTrans();
    } else if (change == QLatin1String("create table")) {
        TableDef extra;
        extra.name = QStringLiteral("Extra");
        FieldDef name;
        name.name = QStringLiteral("Name");
        name.size = 10;
        extra.fields << name;
        client.CreateTable(extra);
    } else if (change == QLatin1String("drop column")) {
        client.DropColumn(QStringLiteral("Security"), QStringLiteral("2nd Line"));
    } else {
        if (change == QLatin1String("text")) {
            client.Execute(SqlStatement(QStringLiteral("CREATE TABLE Extra (Name TEXT)")));
        } else {
            Workspace other(QStringLiteral("Other"));
            Database elsewhere = other.OpenDatabase(client.Name());
            elsewhere.Execute(SqlStatement(QStringLiteral("CREATE TABLE Extra (Name TEXT)")));
        }
        QVERIFY(client.TableNames().contains(QStringLiteral("Extra")));
    }
    QCOMPARE(joinedRows(changed, SqlStatement(probe)), before);
    if (change == QLatin1String("drop column")) {
        QVERIFY(columns.removeOne(QStringLiteral("2nd Line")));
    }
    QCOMPARE(namesOf(changed.OpenRecordset(everything, dbOpenSnapshot)), columns);
}

// A table dropped and made again with other columns reads as it is now, through the same text.
void TestStatementCache::tableRecreatedShowsItsNewColumns()
{
    Workspace ws;
    Database db = openFilled(ws);
    const SqlStatement all(QStringLiteral("SELECT * FROM Scratch"));
    db.Execute(SqlStatement(QStringLiteral("CREATE TABLE Scratch (A INTEGER, B TEXT)")));
    db.Execute(SqlStatement(QStringLiteral("INSERT INTO Scratch VALUES (1, 'one')")));
    QCOMPARE(namesOf(db.OpenRecordset(all, dbOpenSnapshot)), (QStringList { "A", "B" }));
    QCOMPARE(joinedRows(db, all), QStringList { QStringLiteral("1|one") });

    db.Execute(SqlStatement(QStringLiteral("DROP TABLE Scratch")));
    db.Execute(SqlStatement(QStringLiteral("CREATE TABLE Scratch (C TEXT, D INTEGER, E INTEGER)")));
    db.Execute(SqlStatement(QStringLiteral("INSERT INTO Scratch VALUES ('x', 2, 3)")));
    QCOMPARE(namesOf(db.OpenRecordset(all, dbOpenSnapshot)), (QStringList { "C", "D", "E" }));
    QCOMPARE(joinedRows(db, all), QStringList { QStringLiteral("x|2|3") });
    Recordset table = db.OpenRecordset(QStringLiteral("Scratch"), dbOpenTable);
    QCOMPARE(namesOf(std::move(table)), (QStringList { "C", "D", "E" }));
}

// A file's reads kept on its own connection are not what a transaction that writes it through
// another file's connection reads: inside, the rows it added show; after a rollback, they are gone.
void TestStatementCache::transactionReadsOnlyThroughItsAnchor()
{
    Workspace ws;
    Database central = ws.OpenDatabase(copy("LQ_CENT.MDB", QStringLiteral("CENTRAL.MDB")));
    Database client = openFilled(ws);
    auto portfolios = [&] {
        return joinedRows(client.OpenRecordset(QStringLiteral("Portfolio"), dbOpenDynaset)).size();
    };
    QCOMPARE(portfolios(), 2);
    QCOMPARE(portfolios(), 2);
    {
        Transaction both(ws);
        central.Execute(SqlStatement(QStringLiteral("UPDATE Usage SET [Usage Count] = 5")));
        Recordset rs = client.OpenRecordset(QStringLiteral("Portfolio"), dbOpenTable);
        rs.AddNew();
        rs["Port Name"] = QStringLiteral("Bonds");
        rs.Update();
        QCOMPARE(portfolios(), 3);
        QCOMPARE(portfolios(), 3);
        // A statement's text for the file written elsewhere is still refused.
        QCOMPARE(
            errorOf([&] { joinedRows(client, SqlStatement(QStringLiteral("SELECT * FROM Portfolio"))); }),
            int(Err::NotSupported));
    }
    QCOMPARE(portfolios(), 2);
    QCOMPARE(joinedRows(client, SqlStatement(QStringLiteral("SELECT count(*) FROM Portfolio"))),
             QStringList { QStringLiteral("2") });
}

QTEST_GUILESS_MAIN(TestStatementCache)
#include "test_statementcache.moc"
