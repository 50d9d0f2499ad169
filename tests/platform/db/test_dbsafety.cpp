// What the database layer promises when a program stops half-way or another program works on the
// same files: unfinished changes rolled back before any look at a file, one commit over several files,
// locks taken before a read-modify-write, a held file for compress and repair, tests that never write,
// one statement per text, and the program's own leftovers swept.

#include "platform/db/fileops.h"
#include "platform/db/lqerror.h"
#include "platform/db/workspace.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// An unreadable or missing file gives an empty array, so comparing before and after still works
// when the path cannot be opened.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Truncates first. A failed open or a short write stops the whole run through qFatal instead of
// failing one row, because every later check would rest on the wrong bytes.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        qFatal("cannot write %s", qPrintable(path));
    }
}

// The name goes in brackets so names with spaces work. The count comes from the first field of a
// snapshot, read as a long.
long rowCount(Database& db, const QString& table)
{
    return db
        .OpenRecordset(SqlStatement(QStringLiteral("SELECT count(*) FROM [%1]").arg(table)), dbOpenSnapshot)
        .Fields(0)
        .toLong();
}

// Holds a read transaction on a file from another workspace, as another program reading it would.
struct Reader
{
    // Opens the file not exclusive and read-only, then reads Version inside a transaction begun
    // here. The tests expect that read to hold until the destructor's Rollback ends it.
    explicit Reader(const QString& path)
        : db(ws.OpenDatabase(path, false, true))
    {
        ws.BeginTrans();
        db.OpenRecordset(QStringLiteral("Version"), dbOpenSnapshot);
    }
    ~Reader() { ws.Rollback(); }
    // Declared before db, so it is built first even though db's initializer calls it. In the
    // destructor, Rollback runs before db and then ws are torn down.
    Workspace ws { QStringLiteral("Reader") };
    Database db;
};

} // namespace

// Each test copies template data files into a temporary directory of its own and checks both the
// files' contents and what else appears beside them.
class TestDbSafety : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void unfinishedChangeRolledBackFirst_data();
    void unfinishedChangeRolledBackFirst();
    void inUseTestNeverWrites_data();
    void inUseTestNeverWrites();
    void oneStatementPerText_data();
    void oneStatementPerText();
    void oneCommitOverTwoFiles_data();
    void oneCommitOverTwoFiles();
    void secondFileKeepsItsRules_data();
    void secondFileKeepsItsRules();
    void writeTransactionLocksBeforeReading();
    void heldFileKeepsOthersOut();
    void leftoversSwept_data();
    void leftoversSwept();

private:
    // Copies the named template into the test's temporary directory under the given name and
    // returns the new path.
    QString copy(const char* templateName, const QString& name)
    {
        return TestProgramFolder::copyTemplate(QLatin1String(templateName), m_dir->filePath(name));
    }

    // QTest runs init and cleanup around every data row, so each row starts in an empty directory.
    // The directory-listing checks depend on this.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestDbSafety::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
}

void TestDbSafety::cleanup()
{
    // Destroying the QTemporaryDir removes it and every file left in it.
    m_dir.reset();
}

void TestDbSafety::unfinishedChangeRolledBackFirst_data()
{
    QTest::addColumn<bool>("exclusive");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("cutShort"); // the file lacks pages its header counts already

    // The first row opens the file exclusive and read-only; the third row is read-only as well, so
    // rollback has to happen even when no writes are asked for.
    QTest::newRow("exclusive and read-only, as the start-up check opens it") << true << true << false;
    QTest::newRow("shared, read and write") << false << false << false;
    QTest::newRow("header counting pages the file does not hold yet") << false << true << true;
}

// Each row leaves a non-empty journal and a grown file behind, and checks both first so the test
// cannot pass without a change to undo. Whatever the open mode, the first read must leave no rows
// in Change, no journal and the old file size, and the integrity check must report "ok". The third
// row asks for this on a read-only open of a file whose header was also edited.
void TestDbSafety::unfinishedChangeRolledBackFirst()
{
    QFETCH(bool, exclusive);
    QFETCH(bool, readOnly);
    QFETCH(bool, cutShort);

    const QString path = copy("LQ_CLNT.MDB", QStringLiteral("t.mdb"));
    const qint64 sizeBefore = QFileInfo(path).size();
    leaveUnfinishedChange(path);
    QVERIFY(QFileInfo(path + QStringLiteral("-journal")).size() > 0);
    QVERIFY(QFileInfo(path).size() > sizeBefore);
    if (cutShort) {
        // Killed between the commit's write of page 1, which counts one page more, and the write of
        // that page: the header is current and names a page the file lacks.
        const QByteArray header = bytesOf(path).left(100);
        // The size is divided by 4096 and one is added, so a 40960-byte file gives 11, and 11 is
        // written big-endian as the bytes 0, 0, 0, 11.
        const quint32 pages = quint32(QFileInfo(path).size() / 4096 + 1);
        const char count[4] = { char(pages >> 24), char(pages >> 16), char(pages >> 8), char(pages) };
        overwriteBytes(path, 28, QByteArray(count, 4));
        // The bytes at offset 24 are taken from the header as it was before the edit at 28, and
        // are copied to offset 92.
        overwriteBytes(path, 92, header.mid(24, 4));
    }

    Workspace ws;
    Database db = ws.OpenDatabase(path, exclusive, readOnly);
    // This first read comes before the checks on the journal and the size, so the rollback has to
    // happen at open or at the first read.
    QCOMPARE(rowCount(db, QStringLiteral("Change")), 0L);
    QVERIFY(!QFileInfo::exists(path + QStringLiteral("-journal")));
    QCOMPARE(QFileInfo(path).size(), sizeBefore);
    Recordset check = db.OpenRecordset(
        SqlStatement(QStringLiteral("SELECT integrity_check FROM pragma_integrity_check")), dbOpenSnapshot);
    QCOMPARE(check.Fields(0).toString(), QStringLiteral("ok"));
}

void TestDbSafety::inUseTestNeverWrites_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: a data file
    QTest::addColumn<bool>("readerElsewhere");
    QTest::addColumn<bool>("inUse");

    // QByteArray("") is empty but not null, so this row writes a zero-byte file. The null
    // QByteArray() in the later rows selects a copied template instead.
    QTest::newRow("an empty file") << QByteArray("") << false << false;
    QTest::newRow("text") << QByteArray("not a database\n") << false << false;
    QTest::newRow("a data file") << QByteArray() << false << false;
    QTest::newRow("a data file another program reads") << QByteArray() << true << true;
}

// FileInUse must answer true only while the reader holds the file. The file must keep its bytes,
// and the listing, hidden files included, must still hold only f.mdb, so no journal or other
// sibling file may be made.
void TestDbSafety::inUseTestNeverWrites()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, readerElsewhere);
    QFETCH(bool, inUse);

    QString path;
    if (content.isNull()) {
        path = copy("LQ_CENT.MDB", QStringLiteral("f.mdb"));
    } else {
        path = m_dir->filePath(QStringLiteral("f.mdb"));
        writeBytes(path, content);
    }
    const QByteArray before = bytesOf(path);
    std::unique_ptr<Reader> reader;
    if (readerElsewhere) {
        // Held until the function returns, so it is still active when FileInUse is called.
        reader = std::make_unique<Reader>(path);
    }
    QCOMPARE(DBEngine::FileInUse(path), inUse);
    QCOMPARE(bytesOf(path), before);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden),
             QStringList { QStringLiteral("f.mdb") });
}

void TestDbSafety::oneStatementPerText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("error");

    // A closing semicolon, trailing blanks and a trailing comment are accepted. A second statement
    // or any other words after the first one are refused with CharactersAfterEnd.
    QTest::newRow("one statement") << "DELETE FROM Portfolio" << 0;
    QTest::newRow("its semicolon and blanks") << "DELETE FROM Portfolio ;  \n\t" << 0;
    QTest::newRow("a comment after it") << "DELETE FROM Portfolio; -- all of them" << 0;
    QTest::newRow("a second statement")
        << "DELETE FROM Portfolio; DELETE FROM Change" << int(Err::CharactersAfterEnd);
    QTest::newRow("words after it") << "DELETE FROM Portfolio; and more" << int(Err::CharactersAfterEnd);
}

void TestDbSafety::oneStatementPerText()
{
    QFETCH(QString, text);
    QFETCH(int, error);

    Workspace ws;
    Database db = ws.OpenDatabase(copy("LQ_CLNT.MDB", QStringLiteral("t.mdb")));
    // Seeds one row in each table so the counts below can tell which deletes ran.
    db.Execute(SqlStatement(QStringLiteral("INSERT INTO Portfolio ([Port Name]) VALUES ('P')")));
    db.Execute(SqlStatement(QStringLiteral("INSERT INTO Change ([Port Name]) VALUES ('P')")));
    QCOMPARE(errorOf([&] { db.Execute(SqlStatement(text)); }), error);
    // With "SELECT 1; " in front, every row's text becomes a second statement, so this call is
    // refused in all rows.
    QCOMPARE(
        errorOf([&] { db.OpenRecordset(SqlStatement(QStringLiteral("SELECT 1; ") + text), dbOpenSnapshot); }),
        int(Err::CharactersAfterEnd));
    // Nothing of a refused text ran.
    QCOMPARE(rowCount(db, QStringLiteral("Portfolio")), error ? 1L : 0L);
    // Change keeps its row in every row: neither the refused second DELETE nor the text appended
    // after SELECT 1 may run.
    QCOMPARE(rowCount(db, QStringLiteral("Change")), 1L);
}

void TestDbSafety::oneCommitOverTwoFiles_data()
{
    QTest::addColumn<QString>("ending");
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("committed");

    // "busy" puts the reader on the second file and "busy first" puts it on the first. "text"
    // sends statement text to the second file inside the transaction.
    QTest::newRow("commit") << "commit" << 0 << true;
    QTest::newRow("rollback") << "rollback" << 0 << false;
    QTest::newRow("the second file read elsewhere") << "busy" << int(Err::ReservedError) << false;
    QTest::newRow("the first file read elsewhere") << "busy first" << int(Err::ReservedError) << false;
    QTest::newRow("a statement's text for the second file") << "text" << int(Err::NotSupported) << false;
}

// The central row and the taxpayer's own row, changed in one transaction: both or neither.
void TestDbSafety::oneCommitOverTwoFiles()
{
    QFETCH(QString, ending);
    QFETCH(int, error);
    QFETCH(bool, committed);

    const QString centralPath = copy("LQ_CENT.MDB", QStringLiteral("CENTRAL.MDB"));
    const QString clientPath = copy("LQ_CLNT.MDB", QStringLiteral("Doe300.mdb"));
    Workspace ws;
    // A short busy timeout lets the busy rows fail in the commit instead of waiting long.
    ws.setBusyTimeout(100);
    Database central = ws.OpenDatabase(centralPath);
    Database client = ws.OpenDatabase(clientPath);
    std::unique_ptr<Reader> reader;

    // Stays 0 in the rollback row. The other endings set it from errorOf.
    int raised = 0;
    {
        // Leaving this block without a commit, as the text row and the failed commits do, must end
        // the transaction: the checks below expect level 0 and no rows.
        Transaction both(ws);
        Recordset c = central.OpenRecordset(QStringLiteral("Clients"), dbOpenTable);
        c.AddNew();
        c["Client Name"] = QStringLiteral("John Doe");
        c["Sort Name"] = QStringLiteral("Doe, John");
        c["Client Code"] = QStringLiteral("DOE01");
        c["File Name"] = QStringLiteral("Doe300.mdb");
        c.Update();
        Recordset own = client.OpenRecordset(QStringLiteral("Client"), dbOpenTable);
        own.AddNew();
        own["Client Name"] = QStringLiteral("John Doe");
        own["Client Code"] = QStringLiteral("DOE01");
        own.Update();
        if (ending == QLatin1String("text")) {
            raised = errorOf([&] { client.Execute(SqlStatement(QStringLiteral("DELETE FROM Portfolio"))); });
            // The OpenRecordset form is tried only when Execute raised nothing, so the row expects
            // NotSupported from whichever form comes first.
            raised = raised ? raised : errorOf([&] {
                client.OpenRecordset(SqlStatement(QStringLiteral("SELECT * FROM Client")));
            });
        } else if (ending == QLatin1String("rollback")) {
            both.Rollback();
        } else {
            if (ending.startsWith(QLatin1String("busy"))) {
                // The reader starts after both inserts and just before Commit, so the commit
                // itself meets the other workspace's read.
                reader = std::make_unique<Reader>(ending == QLatin1String("busy") ? clientPath : centralPath);
            }
            raised = errorOf([&] { both.Commit(); });
        }
    }
    // The reader goes before the counts so their reads do not meet its transaction.
    reader.reset();
    QCOMPARE(raised, error);
    QCOMPARE(ws.transactionLevel(), 0);
    QCOMPARE(rowCount(central, QStringLiteral("Clients")), committed ? 1L : 0L);
    QCOMPARE(rowCount(client, QStringLiteral("Client")), committed ? 1L : 0L);
    // No journal or other file may stay beside the two data files after any ending.
    const QStringList left = QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(left, (QStringList { QStringLiteral("CENTRAL.MDB"), QStringLiteral("Doe300.mdb") }));
    // The next transaction works as well.
    Transaction again(ws);
    Recordset own = client.OpenRecordset(QStringLiteral("Client"), dbOpenTable);
    own.AddNew();
    own["Client Code"] = QStringLiteral("X");
    own.Update();
    again.Commit();
}

void TestDbSafety::secondFileKeepsItsRules_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("portName");
    QTest::addColumn<int>("error");

    // 51 characters must be refused as TooSmall. The "p" row meets the 'P' inserted below, so keys
    // must compare regardless of case. "Nowhere" names no portfolio, so it is refused as
    // RelatedRecordRequired.
    QTest::newRow("text too long") << "Portfolio" << QString(51, QLatin1Char('P')) << int(Err::TooSmall);
    QTest::newRow("empty text") << "Portfolio"
                                << "" << int(Err::ZeroLength);
    QTest::newRow("a portfolio that exists twice") << "Portfolio"
                                                   << "p" << int(Err::DuplicateKey);
    QTest::newRow("a security of no portfolio") << "Security"
                                                << "Nowhere" << int(Err::RelatedRecordRequired);
    QTest::newRow("securities numbered on") << "Security"
                                            << "P" << 0;
}

// Written through the first file's connection, a second file still checks sizes, empty texts, keys
// and relations, and numbers its counters on from where they were.
void TestDbSafety::secondFileKeepsItsRules()
{
    QFETCH(QString, table);
    QFETCH(QString, portName);
    QFETCH(int, error);

    Workspace ws;
    Database central = ws.OpenDatabase(copy("LQ_CENT.MDB", QStringLiteral("CENTRAL.MDB")));
    Database client = ws.OpenDatabase(copy("LQ_CLNT.MDB", QStringLiteral("t.mdb")));
    client.Execute(SqlStatement(QStringLiteral("INSERT INTO Portfolio ([Port Name]) VALUES ('P')")));
    client.Execute(
        SqlStatement(QStringLiteral("INSERT INTO Security ([Sec Symbol], [Port Name]) VALUES ('OLD', 'P')")));
    // The highest Sec ID after the OLD security is inserted. The successful row expects its two
    // new rows to carry the next two values: if this is 7, they get 8 and 9.
    const qint64 lastCounter
        = client
              .OpenRecordset(SqlStatement(QStringLiteral("SELECT max([Sec ID]) FROM Security")),
                             dbOpenSnapshot)
              .Fields(0)
              .toInt64();
    const long rowsBefore = rowCount(client, table);

    Transaction both(ws);
    // The first file's write comes first in the transaction, so the second file's rows go through
    // the first file's connection.
    central.Execute(SqlStatement(QStringLiteral("UPDATE Usage SET [Usage Count] = 5")));
    Recordset rs = client.OpenRecordset(table, dbOpenTable);
    auto add = [&] {
        rs.AddNew();
        rs["Port Name"] = portName;
        // Only Security has a symbol field. Portfolio rows set just the name.
        if (table == QLatin1String("Security")) {
            rs["Sec Symbol"] = QStringLiteral("ABC");
        }
        rs.Update();
    };
    QCOMPARE(errorOf(add), error);
    if (error != 0) {
        // Discards the refused AddNew so the commit writes nothing of it. The commit must still
        // succeed, so one refused row does not spoil the transaction.
        rs.CancelUpdate();
    } else {
        add();
        rs.MoveLast();
        // MoveLast is taken to reach the row added last.
        QCOMPARE(rs["Sec ID"].value().toInt64(), lastCounter + 2);
    }
    both.Commit();
    // Two rows added only when no error was expected. A refused row leaves the count as it was.
    QCOMPARE(rowCount(client, table), rowsBefore + (error == 0 ? 2 : 0));
}

// A read-modify-write takes the file's lock first: a second one waits, and fails once its wait is over.
void TestDbSafety::writeTransactionLocksBeforeReading()
{
    const QString path = copy("LQ_CENT.MDB", QStringLiteral("CENTRAL.MDB"));
    Workspace first;
    Workspace second(QStringLiteral("Second"));
    // A short wait so the refused WriteTransaction below fails soon.
    second.setBusyTimeout(50);
    Database a = first.OpenDatabase(path);
    Database b = second.OpenDatabase(path);
    {
        // The lock is taken when this is built, before anything is read.
        WriteTransaction count(first, a);
        // Others still read the file; a second read-modify-write waits in vain.
        QCOMPARE(rowCount(b, QStringLiteral("Usage")), rowCount(a, QStringLiteral("Usage")));
        QString text;
        // Building a second WriteTransaction on the same file must fail once the wait runs out.
        // The error text must contain -8194.
        QCOMPARE(errorOf([&] { WriteTransaction other(second, b); }, &text), int(Err::ReservedError));
        QVERIFY(text.contains(QLatin1String("-8194")));
        // A failed WriteTransaction leaves no transaction open behind it.
        QCOMPARE(second.transactionLevel(), 0);
        count.Commit();
    }
    // Once the first one commits and goes out of scope, the second workspace gets the lock.
    WriteTransaction other(second, b);
    other.Commit();
    Database readOnly = first.OpenDatabase(path, false, true);
    // A WriteTransaction on a read-only open is refused outright, with no wait.
    QCOMPARE(errorOf([&] { WriteTransaction none(first, readOnly); }), int(Err::ReadOnlyObject));
}

// From the in-use test to the end of a compress or repair nothing else opens the file; what an
// earlier one left beside it goes first.
void TestDbSafety::heldFileKeepsOthersOut()
{
    const QString path = copy("LQ_CENT.MDB", QStringLiteral("CENTRAL.MDB"));
    // Named in the .~lq-…tmp form that leftoversSwept shows being removed as dead.
    const QString leftover = m_dir->filePath(QStringLiteral(".~lq-Ab3xY9.tmp"));
    writeBytes(leftover, "left by a compress that was killed");
    Workspace other(QStringLiteral("Other"));
    {
        DBEngine::FileHold hold(path);
        // The hold has already swept the leftover by the time its constructor returns.
        QVERIFY(!QFileInfo::exists(leftover));
        QString text;
        QCOMPARE(errorOf([&] { other.OpenDatabase(path); }, &text), int(Err::ReservedError));
        QVERIFY(text.contains(QLatin1String("-8194")));
        QVERIFY(DBEngine::FileInUse(path));
        // A second hold on the same file is refused, even from the same program.
        QCOMPARE(errorOf([&] { DBEngine::FileHold second(path); }), int(Err::PermissionDenied));
        hold.CopyTo(m_dir->filePath(QStringLiteral("CENTRAL.bak")));
        hold.Compact();
    }
    // The backup must equal the unchanged template byte for byte, so CopyTo copies the file as it
    // stands. It runs before Compact.
    QCOMPARE(bytesOf(m_dir->filePath(QStringLiteral("CENTRAL.bak"))),
             bytesOf(TestProgramFolder::builtProgramFolder() + QStringLiteral("/LQ_CENT.MDB")));
    // Once the hold is gone, the other workspace can open the file again.
    Database db = other.OpenDatabase(path);
    // With the file open in a workspace, a hold is refused.
    QCOMPARE(errorOf([&] { DBEngine::FileHold whileOpen(path); }), int(Err::PermissionDenied));
    QCOMPARE(errorOf([&] { DBEngine::FileHold missing(m_dir->filePath(QStringLiteral("none.mdb"))); }),
             int(Err::FileNotFoundDb));
}

void TestDbSafety::leftoversSwept_data()
{
    // Names starting ".~lq-" and ending ".tmp", their journals and -mj super-journals are
    // candidates. Taxpayer temporaries go only when keptFilesToo is set. Live or marked files
    // always stay, as do the last three names even with keptFilesToo.
    QTest::addColumn<QString>("name");
    // dead, live, child: a super-journal whose journal is there, marked: a file that was there before,
    // marked live
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("keptFilesToo");
    QTest::addColumn<bool>("removed");

    QTest::newRow("a temporary file") << ".~lq-Ab3xY9.tmp"
                                      << "dead" << false << true;
    QTest::newRow("its journal") << ".~lq-Ab3xY9.tmp-journal"
                                 << "dead" << false << true;
    QTest::newRow("a temporary file in use") << ".~lq-Ab3xY9.tmp"
                                             << "live" << false << false;
    QTest::newRow("a new taxpayer file, kept") << ".~lq-Doe300.mdb.tmp"
                                               << "dead" << false << false;
    QTest::newRow("a new taxpayer file, removed") << ".~lq-Doe300.mdb.tmp"
                                                  << "dead" << true << true;
    QTest::newRow("a taxpayer file set aside while its deletion runs") << ".~lq-Doe300.mdb.tmp"
                                                                       << "marked" << true << false;
    QTest::newRow("a super-journal no journal needs") << "CENTRAL.MDB-mj0A1B2C9FF"
                                                      << "dead" << false << true;
    QTest::newRow("a super-journal a journal needs") << "CENTRAL.MDB-mj0A1B2C9FF"
                                                     << "child" << false << false;
    QTest::newRow("another program's temporary file") << "~lq-Ab3xY9.tmp"
                                                      << "dead" << true << false;
    QTest::newRow("a name almost the program's") << ".~lq-Ab3xY9.tmp.old"
                                                 << "dead" << true << false;
    QTest::newRow("a data file's journal") << "Doe300.mdb-journal"
                                           << "dead" << true << false;
}

// Each row builds one file under the row's name, in the state its kind describes, then sweeps the
// directory and checks whether that file is gone.
void TestDbSafety::leftoversSwept()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(bool, keptFilesToo);
    QFETCH(bool, removed);

    const QString path = m_dir->filePath(name);
    std::unique_ptr<FileOps::SiblingTemp> live;
    if (kind == QLatin1String("live")) {
        // Created under a plain name and renamed while still held, so the file on disk is live
        // under the row's name.
        live = std::make_unique<FileOps::SiblingTemp>(m_dir->filePath(QStringLiteral("x")));
        QVERIFY(QFile::rename(live->path(), path)); // the same file, held, under the name of the row
    } else if (name.contains(QLatin1String("-mj"))) {
        const QString child = m_dir->filePath(QStringLiteral("Doe300.mdb-journal"));
        // The super-journal's content is the encoded path of one journal followed by a NUL. That
        // journal exists only in the child row.
        writeBytes(path, QFile::encodeName(child) + '\0');
        if (kind == QLatin1String("child")) {
            writeBytes(child, "journal");
        }
    } else {
        writeBytes(path, "left over");
    }
    // The optional keeps the mark alive across RemoveLeftovers and releases it at the end of the
    // function.
    std::optional<FileOps::LiveMark> marked;
    if (kind == QLatin1String("marked")) {
        marked.emplace(path);
        QVERIFY(FileOps::isLive(path));
    }
    DBEngine::RemoveLeftovers(m_dir->path(), keptFilesToo);
    QCOMPARE(!QFileInfo::exists(path), removed);
}

QTEST_GUILESS_MAIN(TestDbSafety)
#include "test_dbsafety.moc"
