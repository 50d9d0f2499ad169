// Opening data files, "in use" detection, compact and repair, on real files.

#include "platform/db/lqerror.h"
#include "platform/db/workspace.h"
#include "support/testsupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <random>

#include <sqlite3.h>
#include <unistd.h>

namespace {

// SHA-256 of the whole file. It is compared before and after a step to show that the step left the
// file's bytes as they were.
QByteArray digest(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Gives an empty array when the file cannot be opened, for example after another program removed
// it.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList folderEntries(const QString& folder)
{
    // Hidden files are listed too, so a leftover journal or scratch file beside the data file
    // still shows. Sorting by name lets two listings compare equal.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Passed to CompactInPlace as its replace step. Reporting failure every time shows the original is
// kept when the compacted copy cannot take its place.
bool failingReplace(const QString&, const QString&)
{
    return false;
}

// Every connection opened while it lives starts with secure_delete off, as SQLite's upstream build
// has it, whatever the build this test runs on defaults to.
class SecureDeleteOffByDefault
{
public:
    // Registers turnOff as an SQLite auto extension, so each connection opened in this process
    // while the object lives runs it on open. The cast matches the void(*)() pointer type that
    // sqlite3_auto_extension takes.
    SecureDeleteOffByDefault() { sqlite3_auto_extension(reinterpret_cast<void (*)()>(&turnOff)); }
    // Cancels the registration, so connections opened after the guard is gone get the build's own
    // default again.
    ~SecureDeleteOffByDefault() { sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&turnOff)); }
    // Not copyable, so each object registers once and cancels once.
    SecureDeleteOffByDefault(const SecureDeleteOffByDefault&) = delete;
    SecureDeleteOffByDefault& operator=(const SecureDeleteOffByDefault&) = delete;

    static int secureDeleteOf(const QString& path)
    {
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA secure_delete", -1, &st, nullptr);
        const int on = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
        sqlite3_finalize(st);
        sqlite3_close(db);
        return on;
    }

private:
    static int turnOff(sqlite3* db, char**, const void*)
    {
        return sqlite3_exec(db, "PRAGMA secure_delete=OFF", nullptr, nullptr, nullptr);
    }
};

// The repair of files made from the taxpayer template, of its one version.
DBEngine::RepairRules taxpayerRules()
{
    // A single kind: files made from the built program's taxpayer template, whose version is read
    // from their Version table.
    DBEngine::RepairRules rules;
    DBEngine::RepairKind kind;
    kind.currentTemplate = TestProgramFolder::builtProgramFolder() + QStringLiteral("/LQ_CLNT.MDB");
    kind.versionTable = QStringLiteral("Version");
    rules.kinds.push_back(kind);
    return rules;
}

} // namespace

class TestDbFiles : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void badFilesAreRefusedUnchanged_data();
    void badFilesAreRefusedUnchanged();
    void exclusiveAndSharedOpens();
    void readOnlyOpenRefusesWrites();
    void replacedFileIsKnown_data();
    void replacedFileIsKnown();
    void writesRefuseAFileNotTheOneOpened_data();
    void writesRefuseAFileNotTheOneOpened();
    void readsRefuseAFileNotTheOneOpened_data();
    void readsRefuseAFileNotTheOneOpened();
    void commitRefusesAFileReplacedMeanwhile_data();
    void commitRefusesAFileReplacedMeanwhile();
    void lockedFileReportsEngineBusy();
    void attachIsRefused();
    void compactKeepsEverything();
    void compactReplaceFailureKeepsOriginal();
    void inUseFilesAreRefused();
    void repairSalvagesReadableRows_data();
    void repairSalvagesReadableRows();
    void repairOfUnreadableFileFails();
    void repairSurvivesRandomDamage();
    void deletedContentLeftOnlyByScratchFile_data();
    void deletedContentLeftOnlyByScratchFile();
    void checkRunsAgainAfterOutsideChanges_data();
    void checkRunsAgainAfterOutsideChanges();

private:
    QString makeClientFile(int blocks);

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestDbFiles::init()
{
    // A fresh temporary folder for every test function and data row. cleanup removes it together
    // with every file a test left in it.
    m_dir = std::make_unique<QTemporaryDir>();
}

void TestDbFiles::cleanup()
{
    m_dir.reset();
}

// A taxpayer file with one security of the given number of blocks.
QString TestDbFiles::makeClientFile(int blocks)
{
    // Named c.mdb, the one name that the folder listings in the compact and repair tests expect to
    // find.
    const QString path
        = TestProgramFolder::copyTemplate(QStringLiteral("LQ_CLNT.MDB"), m_dir->filePath("c.mdb"));
    Workspace ws;
    Database db = ws.OpenDatabase(path);
    // A single transaction around all the inserts, so the rows are written with one commit instead
    // of one per block.
    Transaction trans(ws);
    db.Execute(SqlStatement(QStringLiteral("INSERT INTO Portfolio ([Port Name]) VALUES ('P')")));
    db.Execute(
        SqlStatement(QStringLiteral("INSERT INTO Security ([Sec Symbol], [Port Name]) VALUES ('ABC', 'P')")));
    Recordset rs = db.OpenRecordset(QStringLiteral("Blocks"), dbOpenTable);
    // Each block points at Sec ID 1, meant as the security ABC added above. The Block IDs differ
    // only by their suffix: 01/05/2005-0, 01/05/2005-1, and so on.
    for (int i = 0; i < blocks; ++i) {
        rs.AddNew();
        rs["Sec ID"] = 1;
        rs["Block ID"] = QStringLiteral("01/05/2005-%1").arg(i);
        rs["Date"] = QDate(2005, 1, 5);
        rs.Update();
    }
    trans.Commit();
    // Closed before the path is returned, so a caller that compacts, repairs or damages the file
    // finds no connection to it.
    db.Close();
    return path;
}

void TestDbFiles::badFilesAreRefusedUnchanged_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("error");
    // The missing path and the folder each get their own error. Every file whose contents are not
    // a usable database, whatever they hold, is UnrecognizedFormat.
    QTest::newRow("missing") << "missing" << Err::FileNotFoundDb;
    QTest::newRow("folder") << "folder" << Err::InvalidPath;
    QTest::newRow("empty") << "empty" << Err::UnrecognizedFormat;
    QTest::newRow("text") << "text" << Err::UnrecognizedFormat;
    QTest::newRow("truncated") << "truncated" << Err::UnrecognizedFormat;
    QTest::newRow("bad header") << "bad header" << Err::UnrecognizedFormat;
}

void TestDbFiles::badFilesAreRefusedUnchanged()
{
    QFETCH(QString, kind);
    QFETCH(int, error);
    const QString path = m_dir->filePath("x.mdb");
    // Builds the bad file at path: a folder in its place, a zero-byte file, about 7 KB of repeated
    // settings text, half of a real taxpayer file, or a real file with its start overwritten.
    if (kind == QLatin1String("folder")) {
        QDir().mkpath(path);
    } else if (kind == QLatin1String("empty")) {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
    } else if (kind == QLatin1String("text")) {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray("[LQ Options]\nToolBar=-1\n").repeated(300));
    } else if (kind == QLatin1String("truncated")) {
        // 400 blocks make the file many pages long, so cutting it in half cuts through its data
        // rather than leaving only the header.
        makeClientFile(400);
        QFile::rename(m_dir->filePath("c.mdb"), path);
        truncateFile(path, QFileInfo(path).size() / 2);
    } else if (kind == QLatin1String("bad header")) {
        TestProgramFolder::copyTemplate(QStringLiteral("LQ_CENT.MDB"), path);
        // Sixteen bytes, the length of SQLite's header string, so only the file's signature is
        // destroyed.
        overwriteBytes(path, 0, QByteArray("Not a database!!"));
    }
    // Listing and digest are taken before any open. The hash stays empty for the missing and
    // folder cases, which skips the byte check at the end.
    const QStringList before = folderEntries(m_dir->path());
    const QByteArray hash = QFileInfo(path).isFile() ? digest(path) : QByteArray();
    Workspace ws;
    // Shared and exclusive opens must both be refused with the same error.
    for (bool exclusive : { false, true }) {
        QCOMPARE(errorOf([&] { ws.OpenDatabase(path, exclusive); }), error);
    }
    // The refused opens must leave no journal, lock or other file behind, and must not change an
    // existing file's bytes.
    QCOMPARE(folderEntries(m_dir->path()), before);
    if (!hash.isEmpty()) {
        QCOMPARE(digest(path), hash);
    }
}

void TestDbFiles::exclusiveAndSharedOpens()
{
    const QString path
        = TestProgramFolder::copyTemplate(QStringLiteral("LQ_CENT.MDB"), m_dir->filePath("CENTRAL.MDB"));
    Workspace ws;
    Workspace other;
    {
        Database shared = ws.OpenDatabase(path);
        // isFileOpen reports the path while any Database of the workspace holds it.
        QVERIFY(ws.isFileOpen(path));
        // An exclusive open is refused while a shared open exists, both from the same workspace
        // and from another.
        QCOMPARE(errorOf([&] { ws.OpenDatabase(path, true); }), Err::PermissionDenied);
        QCOMPARE(errorOf([&] { other.OpenDatabase(path, true); }), Err::PermissionDenied);
        // A second shared open from another workspace is allowed.
        Database second = other.OpenDatabase(path);
        QVERIFY(second.isOpen());
    }
    // Both Database objects went out of scope at the closing brace. Closing the workspaces leaves
    // the file open nowhere.
    ws.Close();
    other.Close();
    QVERIFY(!ws.isFileOpen(path));

    Database exclusive = ws.OpenDatabase(path, true);
    QString text;
    // While the file is held exclusively, a shared open elsewhere fails with ReservedError.
    // errorOf's second argument receives the error text, which carries -8194.
    QCOMPARE(errorOf([&] { other.OpenDatabase(path); }, &text), Err::ReservedError);
    QVERIFY(text.contains(QLatin1String("-8194")));
    exclusive.Close();
    // Once the exclusive holder closes, another workspace can open the file again.
    QVERIFY(other.OpenDatabase(path).isOpen());
}

void TestDbFiles::readOnlyOpenRefusesWrites()
{
    const QString path
        = TestProgramFolder::copyTemplate(QStringLiteral("LQ_CENT.MDB"), m_dir->filePath("CENTRAL.MDB"));
    const QByteArray hash = digest(path);
    Workspace ws;
    // Exclusive and read-only: both writing statements and recordset edits fail with
    // ReadOnlyObject.
    Database db = ws.OpenDatabase(path, true, true);
    QCOMPARE(errorOf([&] { db.Execute(SqlStatement(QStringLiteral("DELETE FROM Usage"))); }),
             Err::ReadOnlyObject);
    Recordset rs = db.OpenRecordset(QStringLiteral("Usage"), dbOpenTable);
    QCOMPARE(errorOf([&] { rs.AddNew(); }), Err::ReadOnlyObject);
    // Reads still work through a stored query, and here the query yields no rows.
    QVERIFY(db.QueryDefs(QStringLiteral("ClientInfo")).OpenRecordset(dbOpenSnapshot).Eof());
    db.Close();
    // After close, the file's bytes are identical, so the refused writes and the read left no
    // trace.
    QCOMPARE(digest(path), hash);
}

void TestDbFiles::replacedFileIsKnown_data()
{
    QTest::addColumn<QString>("meanwhile"); // what another program does to the open file
    // An empty string leaves the file untouched, as the control case.
    QTest::newRow("nothing") << "";
    QTest::newRow("removed") << "remove";
    QTest::newRow("replaced by a copy") << "replace";
}

// Another program removes the open file, or renames a copy over it: the open file knows, and a write
// to it fails, saying so, rather than going where no one will read it again.
void TestDbFiles::replacedFileIsKnown()
{
    QFETCH(QString, meanwhile);
    const QString path
        = TestProgramFolder::copyTemplate(QStringLiteral("LQ_CENT.MDB"), m_dir->filePath("CENTRAL.MDB"));
    Workspace ws;
    Database db = ws.OpenDatabase(path);
    const QString copy = m_dir->filePath("copy.mdb");
    // The copy is used only in the replace case. There, renaming it over path gives the path a new
    // file while db still holds the old one.
    QVERIFY(QFile::copy(path, copy));
    if (meanwhile == QLatin1String("remove")) {
        QVERIFY(QFile::remove(path));
    } else if (meanwhile == QLatin1String("replace")) {
        // On POSIX, rename over an existing name swaps it in one step, so the path now names the
        // copy's inode.
        QVERIFY(std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(path).constData()) == 0);
    }
    // The hash of whatever is now at path, used below to show that the failed write did not land
    // there either.
    const QByteArray hash = QFileInfo::exists(path) ? digest(path) : QByteArray();

    // isReplaced already knows before any write is tried.
    QCOMPARE(db.isReplaced(), !meanwhile.isEmpty());
    QString text;
    const int error = errorOf(
        [&] { db.Execute(SqlStatement(QStringLiteral("UPDATE Usage SET [Usage Count] = 7"))); }, &text);
    // In the control case the update succeeds, and errorOf gives 0.
    if (meanwhile.isEmpty()) {
        QCOMPARE(error, 0);
        return;
    }
    QCOMPARE(error, Err::CannotOpen);
    QVERIFY2(text.contains(QLatin1String("removed or replaced by another program")), qPrintable(text));
    // A removed file stays gone and is not recreated by the write. A replaced path still holds the
    // copy with its bytes unchanged.
    QCOMPARE(QFileInfo::exists(path), meanwhile == QLatin1String("replace"));
    if (!hash.isEmpty()) {
        QCOMPARE(digest(path), hash);
    }
    db.Close();
    // After Close the Database no longer reports itself as replaced.
    QVERIFY(!db.isReplaced());
}

namespace {

// A taxpayer's file from the template, holding its Client row and one portfolio.
QString taxpayerFileOf(const QString& path, const QString& code, const QString& portfolio)
{
    // The same code fills the Client row's name, sort name and code. The single-space 2nd Line
    // shows in portfoliosIn as "Growth| ".
    TestProgramFolder::copyTemplate(QStringLiteral("LQ_CLNT.MDB"), path);
    Workspace ws(QStringLiteral("Maker"));
    Database db = ws.OpenDatabase(path);
    db.Execute(SqlStatement(
        QStringLiteral("INSERT INTO Client ([Client Name], [Sort Name], [Client Code], [2nd Line]) "
                       "VALUES (:code, :code, :code, ' ')"),
        { { QStringLiteral("code"), Value(code) } }));
    db.Execute(SqlStatement(
        QStringLiteral(
            "INSERT INTO Portfolio ([Port Name], [2nd Line], [Client Code]) VALUES (:p, ' ', :code)"),
        { { QStringLiteral("p"), Value(portfolio) }, { QStringLiteral("code"), Value(code) } }));
    return path;
}

// DOE's file with its portfolio Growth, and OTH01's, which another program may copy over it.
struct TwoTaxpayers
{
    // Both files are made when the object is constructed, in the test's own temporary folder.
    explicit TwoTaxpayers(const QTemporaryDir& dir)
        : path(taxpayerFileOf(dir.filePath("Doe.mdb"), QStringLiteral("DOE"), QStringLiteral("Growth")))
        , others(taxpayerFileOf(dir.filePath("Other.mdb"), QStringLiteral("OTH01"), QStringLiteral("Other")))
    {
    }
    QString path;
    QString others;
};

// Each portfolio as "name|2nd line", sorted, read through a snapshot. A fresh DOE file gives
// {"Growth| "}.
QStringList portfoliosIn(Database& db)
{
    QStringList rows;
    for (Recordset rs
         = db.OpenRecordset(SqlStatement(QStringLiteral(
                                "SELECT [Port Name] || '|' || [2nd Line] FROM Portfolio ORDER BY 1")),
                            dbOpenSnapshot);
         !rs.Eof(); rs.MoveNext()) {
        rows << rs.Fields(0).toString();
    }
    return rows;
}

// What another program does to the open file at path: "remove" it, "replace" it by renaming a copy
// over it, or, keeping its inode, "copy over" it another taxpayer's file, "empty" it, or "overwrite"
// it with bytes that are no database.
void otherProgramTakes(const QString& path, const QString& how, const QString& othersFile)
{
    // The copy for "replace" sits beside the file, so renaming it over the path stays within one
    // folder.
    const QString copy = path + QStringLiteral(".copy");
    if (how == QLatin1String("remove")) {
        QVERIFY(QFile::remove(path));
    } else if (how == QLatin1String("replace")) {
        // The replacement holds the same rows as the original, so only the new inode, not the
        // content, shows it is another file.
        QVERIFY(QFile::copy(path, copy));
        QCOMPARE(std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(path).constData()), 0);
    } else if (!how.isEmpty()) {
        // Opening with Truncate keeps the inode, so the open connection sees the new content in
        // place. "empty" only truncates, to zero bytes.
        QFile target(path);
        QVERIFY(target.open(QIODevice::ReadWrite | QIODevice::Truncate));
        if (how == QLatin1String("copy over")) {
            QVERIFY(target.write(bytesOf(othersFile)) > 0);
        } else if (how == QLatin1String("overwrite")) {
            // Two 4096-byte pages of one letter, with no database header.
            QVERIFY(target.write(QByteArray(8192, 'x')) > 0);
        } else {
            // Any other word fails the test, which catches a mistyped data row.
            QCOMPARE(how, QStringLiteral("empty"));
        }
    }
}

// A second name of the file at path, which keeps the file the program opened whatever another
// program does to the path.
QString heldBy(const QString& path)
{
    // A POSIX hard link made before the taking. After a remove or rename, this name still reaches
    // the original inode, so its bytes can be checked. Gives an empty string if the link fails,
    // and callers check for that.
    const QString second = path + QStringLiteral(".held");
    return ::link(QFile::encodeName(path).constData(), QFile::encodeName(second).constData()) == 0
        ? second
        : QString();
}

// The five takings. Each read and write test row is run once with each of them, and once
// untouched.
const char* const Takings[] = { "remove", "replace", "copy over", "empty", "overwrite" };

// The first portfolio's line changed through a table recordset.
void changeFirstPortfolio(Database& db)
{
    // Edits the first row through a table recordset, so the write goes through the recordset's
    // edit path rather than a statement.
    Recordset rs = db.OpenRecordset(QStringLiteral("Portfolio"), dbOpenTable);
    rs.MoveFirst();
    rs.Edit();
    rs[QStringLiteral("2nd Line")] = QStringLiteral("changed");
    rs.Update();
}

// One write of the open taxpayer file db, by a path of the layer; central is another file of ws.
void writeBy(const QString& how, Workspace& ws, Database& db, Database& central)
{
    const SqlStatement change(QStringLiteral("UPDATE Portfolio SET [2nd Line] = 'changed'"));
    // Each branch is a different route by which the layer writes the taxpayer file. An unknown
    // name fails the test at the end.
    if (how == QLatin1String("add")) {
        Recordset rs = db.OpenRecordset(QStringLiteral("Portfolio"), dbOpenTable);
        rs.AddNew();
        rs[QStringLiteral("Port Name")] = QStringLiteral("New");
        rs[QStringLiteral("2nd Line")] = QStringLiteral(" ");
        rs.Update();
    } else if (how == QLatin1String("edit") || how == QLatin1String("delete")) {
        // A dynaset opened from a SELECT, so edit and delete go through a query recordset rather
        // than a table.
        Recordset rs
            = db.OpenRecordset(SqlStatement(QStringLiteral("SELECT * FROM Portfolio")), dbOpenDynaset);
        rs.MoveFirst();
        if (how == QLatin1String("delete")) {
            // A delete needs no Edit or Update and ends the write here.
            rs.Delete();
            return;
        }
        rs.Edit();
        rs[QStringLiteral("2nd Line")] = QStringLiteral("changed");
        rs.Update();
    } else if (how == QLatin1String("execute")) {
        db.Execute(change);
    } else if (how == QLatin1String("stored query")) {
        // A stored parameterized query, with sPortName bound to Growth before it runs.
        QueryDef qd = db.QueryDefs(QStringLiteral("DelPortfolio"));
        qd.setParameter(QStringLiteral("sPortName"), QStringLiteral("Growth"));
        qd.Execute();
    } else if (how == QLatin1String("in a transaction")) {
        // A single statement inside an explicit workspace transaction, so the replaced file is
        // found at commit or at the statement itself.
        Transaction both(ws);
        db.Execute(change);
        both.Commit();
    } else if (how == QLatin1String("through another file")) {
        // The central file written first carries the taxpayer file's rows in its commit.
        Transaction both(ws);
        central.Execute(SqlStatement(QStringLiteral("UPDATE Usage SET [Usage Count] = 7")));
        changeFirstPortfolio(db);
        both.Commit();
    } else if (how == QLatin1String("write transaction")) {
        // A write transaction tied to db, wrapping the same update.
        WriteTransaction post(ws, db);
        db.Execute(change);
        post.Commit();
    } else {
        QFAIL(qPrintable(how));
    }
}

} // namespace

void TestDbFiles::writesRefuseAFileNotTheOneOpened_data()
{
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<QString>("write");
    for (const char* write : { "add", "edit", "delete", "execute", "stored query", "in a transaction",
                               "through another file", "write transaction" }) {
        // Eight writes times one untouched row plus five takings makes 48 rows.
        QTest::addRow("nothing: %s", write) << "" << write;
        for (const char* meanwhile : Takings) {
            QTest::addRow("%s: %s", meanwhile, write) << meanwhile << write;
        }
    }
}

// A taxpayer's file whose opener asked for its owner's row: another program removes it, renames a
// copy over it, copies another taxpayer's file over it in place, empties it or overwrites it with
// bytes that are no database. Whatever path of the layer a write takes, it fails as a write to a
// replaced file, naming it, with nothing written to either file, and the open file counts as
// replaced from then on.
void TestDbFiles::writesRefuseAFileNotTheOneOpened()
{
    QFETCH(QString, meanwhile);
    QFETCH(QString, write);
    // Doe.mdb holds DOE with Growth, and Other.mdb holds OTH01, whose bytes "copy over" writes
    // into Doe.mdb.
    const TwoTaxpayers files(*m_dir);
    const QString& path = files.path;
    const QString centralPath
        = TestProgramFolder::copyTemplate(QStringLiteral("LQ_CENT.MDB"), m_dir->filePath("CENTRAL.MDB"));
    Workspace ws;
    Database central = ws.OpenDatabase(centralPath);
    Database db = ws.OpenDatabase(path);
    // With the owner's row required, a file whose Client row is not DOE counts as another file
    // even when it is a valid database.
    db.RequireOwnerRow(QStringLiteral("Client"), QStringLiteral("Client Code"), Value("DOE"));
    // The list before any write, used in the control case to show that the write really changed
    // something.
    const QStringList opened = portfoliosIn(db);
    // Linked before the taking, so held keeps naming the file that db opened.
    const QString held = heldBy(path);
    QVERIFY(!held.isEmpty());
    otherProgramTakes(path, meanwhile, files.others);
    // Hashes taken after the taking and before the write, so any change found later was made by
    // the write.
    const QByteArray atPath = QFileInfo::exists(path) ? digest(path) : QByteArray();
    const QByteArray centralBytes = digest(centralPath);
    const QByteArray heldBytes = digest(held);

    // The error is caught, not left to fail the test, so the checks below can inspect it. In the
    // control case it must stay empty.
    std::optional<LqError> failure;
    try {
        writeBy(write, ws, db, central);
    } catch (const LqError& e) {
        failure = e;
    }
    // Every route, failed or not, leaves no transaction open in the workspace.
    QCOMPARE(ws.transactionLevel(), 0);
    if (meanwhile.isEmpty()) {
        QVERIFY2(!failure, failure ? qPrintable(failure->text()) : "");
        // Untouched, every route succeeds and changes the portfolio list.
        QVERIFY(portfoliosIn(db) != opened);
        return;
    }
    QVERIFY(failure);
    // The failure is the replaced-file kind with CannotOpen, and it names the taxpayer file, even
    // when the write went through central first.
    QVERIFY2(failure->isFileReplaced(), qPrintable(failure->text()));
    QCOMPARE(failure->number(), Err::CannotOpen);
    QCOMPARE(failure->replacedPath(), path);
    // Nothing was written to the original (reached through held), to what now sits at path, or to
    // central.
    QCOMPARE(digest(held), heldBytes);
    if (!atPath.isEmpty()) {
        QCOMPARE(digest(path), atPath);
    }
    QCOMPARE(digest(centralPath), centralBytes);
    // Once found, the replacement is remembered on db.
    QVERIFY(db.isReplaced());
}

void TestDbFiles::readsRefuseAFileNotTheOneOpened_data()
{
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<bool>("owner"); // the opener asked for the file's owner's row
    QTest::addColumn<QString>("read");
    // Five reads times two owner settings times six makes 60 rows.
    for (const char* read : { "table", "statement", "stored query", "requery", "table names" }) {
        for (const bool owner : { true, false }) {
            const char* whose = owner ? "a taxpayer's file" : "a file without an owner's row";
            QTest::addRow("%s, nothing: %s", whose, read) << "" << owner << read;
            for (const char* meanwhile : Takings) {
                QTest::addRow("%s, %s: %s", whose, meanwhile, read) << meanwhile << owner << read;
            }
        }
    }
}

// The same for every read: it fails as a read of a replaced file, naming it, rather than showing what
// another file holds or failing as a missing table or a damaged file. Only another owner's file
// copied over a file that has no owner's row to tell it by reads on.
void TestDbFiles::readsRefuseAFileNotTheOneOpened()
{
    QFETCH(QString, meanwhile);
    QFETCH(bool, owner);
    QFETCH(QString, read);
    const TwoTaxpayers files(*m_dir);
    const QString& path = files.path;
    Workspace ws;
    Database db = ws.OpenDatabase(path);
    if (owner) {
        db.RequireOwnerRow(QStringLiteral("Client"), QStringLiteral("Client Code"), Value("DOE"));
    }
    // Opened before the taking, so "requery" re-reads through a recordset that already existed
    // rather than opening a new one.
    Recordset kept = db.OpenRecordset(QStringLiteral("Portfolio"), dbOpenDynaset);
    // Checks the starting state before the file is taken.
    QCOMPARE(portfoliosIn(db), QStringList { "Growth| " });
    otherProgramTakes(path, meanwhile, files.others);

    QStringList seen;
    std::optional<LqError> failure;
    try {
        if (read == QLatin1String("table")) {
            Recordset rs = db.OpenRecordset(QStringLiteral("Portfolio"), dbOpenTable);
            for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
                seen << rs[QStringLiteral("Port Name")].toString();
            }
        } else if (read == QLatin1String("statement")) {
            seen = portfoliosIn(db);
        } else if (read == QLatin1String("stored query")) {
            for (Recordset rs = db.QueryDefs(QStringLiteral("dlgOpenDelPort")).OpenRecordset(dbOpenSnapshot);
                 !rs.Eof(); rs.MoveNext()) {
                seen << rs[QStringLiteral("Port Name")].toString();
            }
        } else if (read == QLatin1String("requery")) {
            kept.Requery();
            for (; !kept.Eof(); kept.MoveNext()) {
                seen << kept[QStringLiteral("Port Name")].toString();
            }
        } else {
            seen = db.TableNames().filter(QStringLiteral("Portfolio"));
        }
    } catch (const LqError& e) {
        failure = e;
    }
    // Untouched reads succeed. A copied-over file without a required owner's row is a valid
    // database with a Portfolio table, so reads succeed and show OTH01's rows.
    if (meanwhile.isEmpty() || (!owner && meanwhile == QLatin1String("copy over"))) {
        QVERIFY2(!failure, failure ? qPrintable(failure->text()) : "");
        QVERIFY(!seen.isEmpty());
        return;
    }
    // If the read unexpectedly succeeds, the failure message shows what it read.
    QVERIFY2(failure, qPrintable(seen.join(u',')));
    QVERIFY2(failure->isFileReplaced(), qPrintable(failure->text()));
    QCOMPARE(failure->number(), Err::CannotOpen);
    QCOMPARE(failure->replacedPath(), path);
}

void TestDbFiles::commitRefusesAFileReplacedMeanwhile_data()
{
    QTest::addColumn<bool>("throughAnother"); // the central file written first carries it
    QTest::newRow("its own transaction") << false;
    QTest::newRow("through another file") << true;
}

// A copy renamed over the file after a transaction wrote it, before its commit: the commit is refused
// and undone in both files, rather than storing the rows where no one will read them.
void TestDbFiles::commitRefusesAFileReplacedMeanwhile()
{
    QFETCH(bool, throughAnother);
    const QString path
        = taxpayerFileOf(m_dir->filePath("Doe.mdb"), QStringLiteral("DOE"), QStringLiteral("Growth"));
    const QString centralPath
        = TestProgramFolder::copyTemplate(QStringLiteral("LQ_CENT.MDB"), m_dir->filePath("CENTRAL.MDB"));
    const QByteArray centralBytes = digest(centralPath);
    Workspace ws;
    Database central = ws.OpenDatabase(centralPath);
    Database db = ws.OpenDatabase(path);
    // The list read before the transaction. After the refused commit, the original must still show
    // exactly this.
    const QStringList opened = portfoliosIn(db);
    const QString held = heldBy(path);
    QVERIFY(!held.isEmpty());
    std::optional<LqError> failure;
    try {
        // Inside the try, so if Commit throws, the transaction is destroyed during unwinding. The
        // level check below shows nothing stays open.
        Transaction both(ws);
        if (throughAnother) {
            central.Execute(SqlStatement(QStringLiteral("UPDATE Usage SET [Usage Count] = 7")));
        }
        changeFirstPortfolio(db);
        // The swap happens after the rows were written but before Commit, so only the commit can
        // catch it.
        otherProgramTakes(path, QStringLiteral("replace"), QString());
        both.Commit();
    } catch (const LqError& e) {
        failure = e;
    }
    QVERIFY(failure);
    QVERIFY2(failure->isFileReplaced(), qPrintable(failure->text()));
    QCOMPARE(failure->replacedPath(), path);
    QCOMPARE(ws.transactionLevel(), 0);
    Workspace reader(QStringLiteral("Reader"));
    // Reads the original through its held name in a separate, read-only workspace. Its rows match
    // the list from before the transaction, so the change was undone. Central's bytes are
    // unchanged too, even when it was written first.
    Database heldFile = reader.OpenDatabase(held, false, true);
    QCOMPARE(portfoliosIn(heldFile), opened);
    QCOMPARE(digest(centralPath), centralBytes);
}

void TestDbFiles::lockedFileReportsEngineBusy()
{
    const QString path
        = TestProgramFolder::copyTemplate(QStringLiteral("LQ_CENT.MDB"), m_dir->filePath("CENTRAL.MDB"));
    Workspace writer;
    Workspace blocked;
    // A short busy timeout, so the blocked write gives up quickly rather than waiting for the
    // writer's lock.
    blocked.setBusyTimeout(50);
    Database a = writer.OpenDatabase(path);
    Database b = blocked.OpenDatabase(path);
    // The open transaction keeps the write lock after the update until CommitTrans.
    writer.BeginTrans();
    a.Execute(SqlStatement(QStringLiteral("UPDATE Usage SET [Usage Count] = 5")));
    QString text;
    // The blocked write fails with ReservedError and -8194 in its text, the same number as an open
    // refused by an exclusive holder.
    QCOMPARE(errorOf([&] { b.Execute(SqlStatement(QStringLiteral("UPDATE Usage SET [Usage Count] = 6"))); },
                     &text),
             Err::ReservedError);
    QVERIFY(text.contains(QLatin1String("-8194")));
    // Once the writer commits, the same write from the other workspace goes through.
    writer.CommitTrans();
    b.Execute(SqlStatement(QStringLiteral("UPDATE Usage SET [Usage Count] = 6")));
}

void TestDbFiles::attachIsRefused()
{
    const QString path
        = TestProgramFolder::copyTemplate(QStringLiteral("LQ_CENT.MDB"), m_dir->filePath("CENTRAL.MDB"));
    Workspace ws;
    Database db = ws.OpenDatabase(path);
    const QString other = m_dir->filePath("other.mdb");
    QCOMPARE(
        errorOf([&] {
            // ATTACH is refused with NoPermission, and the file it names is not created.
            db.Execute(SqlStatement(QStringLiteral("ATTACH DATABASE :f AS x"), { { "f", Value(other) } }));
        }),
        Err::NoPermission);
    QVERIFY(!QFileInfo::exists(other));
}

void TestDbFiles::compactKeepsEverything()
{
    // After the delete, only blocks numbered 10 or less remain: 10 of the 2000.
    const QString path = makeClientFile(2000);
    {
        Workspace ws;
        Database db = ws.OpenDatabase(path);
        // The scope closes db before compacting, because compaction refuses a file in use.
        db.Execute(SqlStatement(QStringLiteral("DELETE FROM Blocks WHERE [Block No] > 10")));
    }
    const qint64 before = QFileInfo(path).size();
    // Compacting in place shrinks the file and leaves only c.mdb in the folder, with no temporary
    // copy.
    DBEngine::CompactInPlace(path);
    QVERIFY(QFileInfo(path).size() < before);
    QCOMPARE(folderEntries(m_dir->path()), QStringList { "c.mdb" });
    Workspace ws;
    Database db = ws.OpenDatabase(path);
    QCOMPARE(db.OpenRecordset(QStringLiteral("Blocks"), dbOpenSnapshot).RecordCount(), 10L);
    // The stored queries and field properties such as allowZeroLength survive the compaction.
    QVERIFY(db.hasQueryDef(QStringLiteral("Get Entire Sell")));
    QVERIFY(db.FieldDefOf(QStringLiteral("Change"), QStringLiteral("Description")).allowZeroLength);
    // The counter goes on from where it was, not from the rows left.
    Recordset rs = db.OpenRecordset(QStringLiteral("Blocks"), dbOpenTable);
    rs.AddNew();
    // The counter gives 2001, one past the 2000 rows ever added, not 11. CancelUpdate discards the
    // row so nothing is written.
    QCOMPARE(rs["Block No"].toLong(), 2001);
    rs.CancelUpdate();

    const QString copy = m_dir->filePath("copy.mdb");
    // Closed first, because CompactDatabase also refuses a file in use.
    db.Close();
    DBEngine::CompactDatabase(path, copy);
    // Compacting to a path that already exists is refused with ObjectExists rather than
    // overwriting the earlier copy.
    QCOMPARE(errorOf([&] { DBEngine::CompactDatabase(path, copy); }), Err::ObjectExists);
    QVERIFY(ws.OpenDatabase(copy).isOpen());
}

void TestDbFiles::compactReplaceFailureKeepsOriginal()
{
    const QString path = makeClientFile(50);
    const QByteArray hash = digest(path);
    // When the replace step fails, the error is PathFileAccess. The original bytes are unchanged,
    // no temporary file is left, and all 50 rows remain.
    QCOMPARE(errorOf([&] { DBEngine::CompactInPlace(path, failingReplace); }), Err::PathFileAccess);
    QCOMPARE(digest(path), hash);
    QCOMPARE(folderEntries(m_dir->path()), QStringList { "c.mdb" });
    Workspace ws;
    QCOMPARE(ws.OpenDatabase(path).OpenRecordset(QStringLiteral("Blocks"), dbOpenSnapshot).RecordCount(),
             50L);
}

void TestDbFiles::inUseFilesAreRefused()
{
    const QString path = makeClientFile(5);
    const QByteArray hash = digest(path);
    // A closed file is not in use, so the three operations below are refused only because of the
    // open below.
    QVERIFY(!DBEngine::FileInUse(path));
    {
        Workspace ws;
        Database db = ws.OpenDatabase(path);
        QVERIFY(DBEngine::FileInUse(path));
        // While any connection holds the file, compacting in place, repairing and compacting to a
        // copy are each refused with PermissionDenied.
        QCOMPARE(errorOf([&] { DBEngine::CompactInPlace(path); }), Err::PermissionDenied);
        QCOMPARE(errorOf([&] { DBEngine::RepairDatabase(path, taxpayerRules()); }), Err::PermissionDenied);
        QCOMPARE(errorOf([&] { DBEngine::CompactDatabase(path, m_dir->filePath("t.mdb")); }),
                 Err::PermissionDenied);
    }
    // The refusals left the file unchanged, and once db closes it is no longer in use.
    QCOMPARE(digest(path), hash);
    QVERIFY(!DBEngine::FileInUse(path));
    // A path with no file is FileNotFoundDb rather than PermissionDenied.
    QCOMPARE(errorOf([&] { DBEngine::CompactInPlace(m_dir->filePath("none.mdb")); }), Err::FileNotFoundDb);
}

void TestDbFiles::repairSalvagesReadableRows_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("a page of garbage") << "garbage page";
    QTest::newRow("truncated") << "truncated";
}

void TestDbFiles::repairSalvagesReadableRows()
{
    QFETCH(QString, damage);
    // 3000 blocks make the blocks' rows fill most of the file's pages.
    const int blocks = 3000;
    const QString path = makeClientFile(blocks);
    const qint64 size = QFileInfo(path).size();
    if (damage == QLatin1String("garbage page")) {
        // A page well inside the blocks' rows.
        overwriteBytes(path, (size / 4096 / 2) * 4096, QByteArray(4096, '\xA5'));
    } else {
        // Cut to three quarters of the pages plus 1000 bytes, which leaves a partial last page:
        // 100 pages gives 75*4096+1000 = 308200 bytes.
        truncateFile(path, (size / 4096 * 3 / 4) * 4096 + 1000);
    }
    Workspace ws;
    // Repairs in place. The report counts recovered rows and damaged tables.
    const DBEngine::RepairReport report = DBEngine::RepairDatabase(path, taxpayerRules());
    QVERIFY(report.rowsRecovered() > 0);
    // The repair leaves no salvage or backup file beside c.mdb.
    QCOMPARE(folderEntries(m_dir->path()), QStringList { "c.mdb" });

    Database db = ws.OpenDatabase(path);
    const long left = db.OpenRecordset(QStringLiteral("Blocks"), dbOpenSnapshot).RecordCount();
    qInfo("%s: %ld of %d block rows came back, %d damaged tables", qPrintable(damage), left, blocks,
          report.tablesDamaged());
    // Some rows came back, and never more than were written.
    QVERIFY(left > 0 && left <= blocks);
    // The count of what was lost holds what was lost: exactly, or between its bounds.
    const auto table
        = std::find_if(report.tables.begin(), report.tables.end(),
                       [](const DBEngine::TableRepair& t) { return t.table == QLatin1String("Blocks"); });
    QVERIFY(table != report.tables.end());
    // The report's recovered count for Blocks equals the rows actually present.
    QCOMPARE(table->rowsRecovered, left);
    const long lost = blocks - left;
    qInfo("%s: %ld lost, counted at least %ld and at most %ld", qPrintable(damage), lost, table->rowsLost,
          table->rowsLostAtMost);
    // rowsLost is a lower bound on the real loss. rowsLostAtMost, when not negative, is an upper
    // bound, and a negative value passes as no bound given.
    QVERIFY(table->rowsLost <= lost);
    QVERIFY(table->rowsLostAtMost < 0 || table->rowsLostAtMost >= lost);
    // A table is reported damaged exactly when rows were lost.
    QCOMPARE(report.tablesDamaged() > 0, lost > 0);
    // The schema, the checks and the stored queries came back whole.
    QVERIFY(db.hasQueryDef(QStringLiteral("Total Shares Per Table")));
    // An empty Port Name is refused with ZeroLength, so the repaired file kept the template's
    // field checks.
    QCOMPARE(errorOf([&] {
                 db.Execute(SqlStatement(QStringLiteral("INSERT INTO Portfolio ([Port Name]) VALUES ('')")));
             }),
             Err::ZeroLength);
    Recordset version = db.OpenRecordset(QStringLiteral("Version"), dbOpenSnapshot);
    // The Version row is the template's, so the repair rebuilt from the current template named by
    // taxpayerRules.
    QCOMPARE(version["Version"].toString(), QStringLiteral("LQ2005.20"));
}

void TestDbFiles::repairOfUnreadableFileFails()
{
    // 8192 bytes of one byte value, with no database header, so nothing can be salvaged.
    const QString path = m_dir->filePath("junk.mdb");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray(8192, '\x5A'));
    f.close();
    const QByteArray hash = digest(path);
    // The repair fails with CannotRepair, and the file and folder are left exactly as they were.
    QCOMPARE(errorOf([&] { DBEngine::RepairDatabase(path, taxpayerRules()); }), Err::CannotRepair);
    QCOMPARE(digest(path), hash);
    QCOMPARE(folderEntries(m_dir->path()), QStringList { "junk.mdb" });
}

// Copies of one file damaged at random, as a failing disk or a stray write might: every repair ends,
// with a whole file or with "could not repair" and the file as it was, and the salvage's own reading
// of the damaged pages stays within them (the sanitizers watch).
void TestDbFiles::repairSurvivesRandomDamage()
{
    // 600 blocks plus the long rows added below give more than 20 pages to damage.
    const QString path = makeClientFile(600);
    {
        // Long rows too, each over a chain of overflow pages, as only another tool would write them.
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
        // 30 rows, each holding 6000 x's after its number. That is longer than a 4096-byte page,
        // so each row spills over a chain of overflow pages.
        const int rc
            = sqlite3_exec(db,
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30) "
                           "INSERT INTO lq_queries (Name, SQL) "
                           "SELECT 'long ' || i, printf('%d %.6000c', i, 'x') FROM n",
                           nullptr, nullptr, nullptr);
        sqlite3_close(db);
        QCOMPARE(rc, SQLITE_OK);
    }
    const QByteArray whole = bytesOf(path);
    constexpr int page = 4096;
    // Only whole pages count, so a chosen page offset always lies within the file.
    const int pages = int(whole.size() / page);
    QVERIFY(pages > 20);

    // A fixed seed, so every run damages the same 160 copies and a failing round can be repeated.
    std::mt19937 random(36);
    const auto below = [&](int n) {
        // A number from 0 to n-1.
        return int(random() % quint32(n));
    };
    const auto randomBytes = [&](int n) {
        QByteArray bytes(n, '\0');
        for (char& b : bytes) {
            b = char(below(256));
        }
        return bytes;
    };
    int repaired = 0;
    for (int round = 0; round < 160; ++round) {
        QByteArray bytes = whole;
        // Past the file's header mostly: a file whose header is gone has nothing to salvage.
        const int at = page * below(pages) + (round % 4 == 0 ? below(page) : below(48));
        // round % 6 picks the kind of damage, so each kind comes up in about a sixth of the
        // rounds.
        switch (round % 6) {
        case 0: // a few bits flipped
            for (int i = 0, n = 1 + below(4); i < n; ++i) {
                // Bits are flipped only from byte 800 on, leaving the first 800 bytes intact.
                const int bit = 800 + below(int(bytes.size()) - 800);
                bytes[bit] = char(bytes[bit] ^ (1 << below(8)));
            }
            break;
        case 1: // a page's header and first cell pointers overwritten
        case 2:
            // qMax with 100 keeps SQLite's 100-byte file header intact, even when the chosen page
            // is the first.
            bytes.replace(qMax(at, 100), 12, randomBytes(12));
            break;
        case 3: // a run of bytes, or varints grown to their longest
            // On rounds 3, 15, 27 and so on, nine 0xFF bytes; on the other rounds of this case,
            // nine random bytes.
            bytes.replace(qMax(at, 100), 9, round % 12 == 3 ? QByteArray(9, '\xFF') : randomBytes(9));
            break;
        case 4: // a whole page of garbage
            // The page is chosen from 1 to pages-1, never the first page, which holds the header.
            bytes.replace(page * (1 + below(pages - 1)), page, randomBytes(page));
            break;
        default: // cut short
            // Cut to at least one whole page, plus part of the next.
            bytes.truncate(page * (1 + below(pages - 1)) + below(page));
        }
        // Each round starts again from the undamaged bytes and writes its damaged copy over the
        // path.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();

        try {
            DBEngine::RepairDatabase(path, taxpayerRules());
        } catch (const LqError& e) {
            // The only acceptable failure is CannotRepair, and the damaged file must then be left
            // byte for byte as written.
            QVERIFY2(e.number() == Err::CannotRepair,
                     qPrintable(QStringLiteral("round %1: %2 %3").arg(round).arg(e.number()).arg(e.text())));
            QCOMPARE(bytesOf(path), bytes);
            continue;
        }
        ++repaired;
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr),
                 SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr);
        // integrity_check yields the single row "ok" for a sound file. If no row comes, the
        // connection's error message is compared instead and fails the check.
        const QByteArray check = sqlite3_step(st) == SQLITE_ROW
            ? QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)))
            : QByteArray(sqlite3_errmsg(db));
        sqlite3_finalize(st);
        sqlite3_close(db);
        QVERIFY2(check == "ok",
                 qPrintable(QStringLiteral("round %1: %2").arg(round).arg(QString::fromUtf8(check))));
    }
    qInfo("%d of 160 damaged copies repaired", repaired);
    // More than 100 of the 160 damaged copies must come out repaired.
    QVERIFY(repaired > 100);
}

void TestDbFiles::deletedContentLeftOnlyByScratchFile_data()
{
    QTest::addColumn<bool>("scratchWritten"); // else the taxpayer file
    QTest::addColumn<bool>("throughOther"); // through the other file's connection, else its own
    QTest::addColumn<bool>("left");

    // Cleared again and again, a scratch file need not overwrite what it deletes: the rows are gone,
    // their bytes stay in the freed pages.
    QTest::newRow("the scratch file") << true << false << true;
    QTest::newRow("the scratch file through a taxpayer file's connection") << true << true << true;
    // What a taxpayer file deletes is overwritten, also when a transaction writes it through the
    // connection of a scratch file that leaves its own deleted content.
    QTest::newRow("a taxpayer file") << false << false << false;
    QTest::newRow("a taxpayer file through the scratch file's connection") << false << true << false;
}

void TestDbFiles::deletedContentLeftOnlyByScratchFile()
{
    QFETCH(bool, scratchWritten);
    QFETCH(bool, throughOther);
    QFETCH(bool, left);

    // Two files: a report template copy used as the scratch file, and a taxpayer file.
    const QString scratchPath
        = TestProgramFolder::copyTemplate(QStringLiteral("LQ_REPRT.MDB"), m_dir->filePath("r.mdb"));
    const QString taxpayerPath
        = TestProgramFolder::copyTemplate(QStringLiteral("LQ_CLNT.MDB"), m_dir->filePath("c.mdb"));
    // The table and text field the markers go into, in whichever file this row writes.
    const QString table = scratchWritten ? QStringLiteral("BA Trans") : QStringLiteral("Portfolio");
    const QString field = scratchWritten ? QStringLiteral("Transaction") : QStringLiteral("Port Name");
    const QByteArray marker("Marked for deletion");
    // The guard must live through the whole block, so that both connections start with
    // secure_delete off. The check shows a fresh connection to the taxpayer file reads 0.
    const SecureDeleteOffByDefault offByDefault;
    QCOMPARE(SecureDeleteOffByDefault::secureDeleteOf(taxpayerPath), 0);
    {
        Workspace ws;
        // The scratch file is opened exclusively and told to leave deleted content. Only the
        // scratch file is told, so the taxpayer file keeps its own behaviour.
        Database scratch = ws.OpenDatabase(scratchPath, true, false);
        scratch.LeaveDeletedContent();
        Database taxpayer = ws.OpenDatabase(taxpayerPath);
        Database& written = scratchWritten ? scratch : taxpayer;
        Database& other = scratchWritten ? taxpayer : scratch;
        // A write to the other file first makes its connection the one the transaction writes
        // through.
        auto change = [&](const std::function<void(Recordset&)>& rows) {
            Transaction trans(ws);
            if (throughOther) {
                // WHERE 0 matches no rows, so the statement writes nothing but still makes the
                // other file's connection the first one written.
                other.Execute(SqlStatement(scratchWritten ? QStringLiteral("DELETE FROM Version WHERE 0")
                                                          : QStringLiteral("DELETE FROM Usage WHERE 0")));
            }
            Recordset rs = written.OpenRecordset(table, dbOpenTable);
            rows(rs);
            // The recordset is closed before the commit.
            rs.Close();
            trans.Commit();
        };
        // 300 rows, each containing the marker followed by its number: "Marked for deletion0" up
        // to "Marked for deletion299".
        change([&](Recordset& rs) {
            for (int i = 0; i < 300; ++i) {
                rs.AddNew();
                rs[field] = QString::fromLatin1(marker) + QString::number(i);
                rs.Update();
            }
        });
        // Deletes every row from the start, in a second transaction.
        change([&](Recordset& rs) {
            for (; !rs.Eof(); rs.MoveNext()) {
                rs.Delete();
            }
        });
        // The rows are gone either way. Both files are closed at the end of the block, before
        // their bytes are searched.
        QCOMPARE(written.OpenRecordset(table, dbOpenSnapshot).RecordCount(), 0);
    }
    for (const QString& path : { scratchPath, taxpayerPath }) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Counts the marker in the raw file bytes. More than 100 copies must survive only in the
        // scratch file when it was written; every other case must have none.
        const qsizetype copies = file.readAll().count(marker);
        if (left && path == scratchPath) {
            QVERIFY2(copies > 100, qPrintable(QString::number(copies)));
        } else {
            QCOMPARE(copies, 0);
        }
    }
}

void TestDbFiles::checkRunsAgainAfterOutsideChanges_data()
{
    QTest::addColumn<QString>("between"); // what happens between two checks
    QTest::addColumn<bool>("again");

    QTest::newRow("nothing") << "nothing" << false;
    QTest::newRow("a write of its own") << "own write" << false;
    QTest::newRow("a transaction of its own") << "own transaction" << false;
    QTest::newRow("another program's write") << "other program" << true;
    // The version a check is remembered at is the one from before it read the rows.
    QTest::newRow("another program's write while the check runs") << "during the check" << true;
    QTest::newRow("a write through another file's connection") << "routed" << true;
    QTest::newRow("the file opened again") << "reopened" << true;
    QTest::newRow("a check that failed") << "failed" << true;
}

// A check of a file's rows is remembered while only the file's own connection writes it.
void TestDbFiles::checkRunsAgainAfterOutsideChanges()
{
    QFETCH(QString, between);
    QFETCH(bool, again);

    const QString path
        = TestProgramFolder::copyTemplate(QStringLiteral("LQ_CLNT.MDB"), m_dir->filePath("c.mdb"));
    const QString other
        = TestProgramFolder::copyTemplate(QStringLiteral("LQ_REPRT.MDB"), m_dir->filePath("r.mdb"));
    Workspace ws;
    Database db = ws.OpenDatabase(path);
    // The same statement serves both as the file's own write and inside its own transaction.
    const SqlStatement addPortfolio(QStringLiteral("INSERT INTO Portfolio ([Port Name]) VALUES ('Growth')"));
    int runs = 0;
    // Set only for the "failed" row, and cleared by the first run's throw, so the second run
    // succeeds.
    bool fail = between == QLatin1String("failed");
    const auto check = [&] {
        ++runs;
        // Only on the first run, another program inserts a row while the check is running. The
        // version remembered from before the check is therefore already out of date.
        if (runs == 1 && between == QLatin1String("during the check")) {
            QCOMPARE(executeAsOtherProgram(
                         path, QStringLiteral("INSERT INTO Portfolio ([Port Name]) VALUES ('X')")),
                     QString());
        }
        if (fail) {
            fail = false;
            // The throw passes out through CheckOnce, so a failed check is not remembered.
            throwError(Err::TypeMismatch);
        }
    };
    const auto checkOnce = [&] {
        // errorOf gives 0 when CheckOnce did not throw, or the number of the error it did throw.
        return errorOf([&] { db.CheckOnce(QStringLiteral("rows"), check); });
    };
    // The first call always runs the check. It fails with TypeMismatch only in the "failed" row.
    QCOMPARE(checkOnce(), between == QLatin1String("failed") ? int(Err::TypeMismatch) : 0);
    QCOMPARE(runs, 1);

    if (between == QLatin1String("own write")) {
        db.Execute(addPortfolio);
    } else if (between == QLatin1String("own transaction")) {
        Transaction trans(ws);
        db.Execute(addPortfolio);
        // Even inside its own open transaction, the check is still remembered and does not run.
        QCOMPARE(checkOnce(), 0);
        trans.Commit();
    } else if (between == QLatin1String("other program")) {
        QCOMPARE(
            executeAsOtherProgram(path, QStringLiteral("INSERT INTO Portfolio ([Port Name]) VALUES ('X')")),
            QString());
    } else if (between == QLatin1String("routed")) {
        Database scratch = ws.OpenDatabase(other);
        Transaction trans(ws);
        // The no-op delete on the scratch file comes first, so the transaction writes db through
        // the scratch file's connection. This counts as an outside change.
        scratch.Execute(SqlStatement(QStringLiteral("DELETE FROM Usage WHERE 0")));
        Recordset rs = db.OpenRecordset(QStringLiteral("Portfolio"), dbOpenTable);
        rs.AddNew();
        rs[QStringLiteral("Port Name")] = QStringLiteral("Growth");
        rs.Update();
        rs.Close();
        trans.Commit();
    } else if (between == QLatin1String("reopened")) {
        db.Close();
        // Reopening gives a fresh Database, which does not carry the remembered check over.
        db = ws.OpenDatabase(path);
    }
    QCOMPARE(checkOnce(), 0);
    // The check ran a second time only in the rows that expect it.
    QCOMPARE(runs, again ? 2 : 1);
    // Once run again, it is remembered again.
    QCOMPARE(checkOnce(), 0);
    QCOMPARE(runs, again ? 2 : 1);
}

QTEST_GUILESS_MAIN(TestDbFiles)
#include "test_dbfiles.moc"
