// Loaded rows go into memory their connection keeps from one load to the next: every load reads the
// rows a fresh connection reads, a load that fails part-way leaves no row with cells of an earlier
// one, no more than the limit is kept, and what is kept goes back when the engine idles and when the
// connection closes, whatever still holds rows of it.

#include "platform/db/connection.h"
#include "platform/db/lqerror.h"
#include "platform/db/rowmemory.h"
#include "platform/db/workspace.h"
#include "support/testsupport.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

using dbimpl::RowMemory;

namespace {

// The size of the next array allocation that fails, as one fails when memory runs out.
std::atomic<size_t> failingSize { 0 };

} // namespace

void* operator new[](std::size_t size)
{
    size_t failing = size;
    if (size != 0 && failingSize.compare_exchange_strong(failing, 0)) {
        throw std::bad_alloc();
    }
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}

void operator delete[](void* p) noexcept
{
    std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

// Blocks of every shape: labels in runs and Null ones, dates, from the newest or the oldest.
SqlStatement blocks(int limit, bool newestFirst)
{
    return SqlStatement(QStringLiteral("SELECT * FROM Blocks WHERE [Block No] <= :limit ORDER BY [Block No]")
                            + (newestFirst ? QStringLiteral(" DESC") : QString()),
                        { { QStringLiteral("limit"), Value(qint64(limit)) } });
}

// The bytes the process has allocated and not freed, as its allocator counts them.
size_t allocatedBytes()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

} // namespace

class TestRowMemory : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void loadsReadWhatAFreshConnectionReads_data();
    void loadsReadWhatAFreshConnectionReads();
    void failedLoadLeavesNoRowOfAnEarlierLoad();
    void keptMemoryGoesBack_data();
    void keptMemoryGoesBack();
    void keepsNoMoreThanItsLimit();
    void bufferOutlivesItsMemory();

private:
    // A taxpayer file of 3,000 blocks.
    QString makeFile()
    {
        const QString path
            = TestProgramFolder::copyTemplate(QStringLiteral("LQ_CLNT.MDB"), m_dir->filePath("t.mdb"));
        Workspace ws;
        Database db = ws.OpenDatabase(path);
        db.Execute(SqlStatement(QStringLiteral("INSERT INTO Portfolio ([Port Name]) VALUES ('P')")));
        db.Execute(SqlStatement(
            QStringLiteral("INSERT INTO Security ([Sec Symbol], [Port Name]) VALUES ('ALPH', 'P')")));
        db.Execute(SqlStatement(QStringLiteral(R"(
WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < 3000)
INSERT INTO Blocks ([Sec ID], [Block ID], [Date])
SELECT 1, CASE WHEN i % 5 = 0 THEN NULL ELSE 'label ' || (i / 4) END, date('2001-01-01', '+' || i || ' days')
FROM k)")));
        return path;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestRowMemory::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
}

void TestRowMemory::cleanup()
{
    m_dir.reset();
}

void TestRowMemory::loadsReadWhatAFreshConnectionReads_data()
{
    QTest::addColumn<QList<int>>("loads"); // the rows of each load, one after the other

    QTest::newRow("a large load, then small ones") << QList<int> { 3000, 5, 40 };
    QTest::newRow("small loads, then a large one") << QList<int> { 5, 40, 3000 };
    QTest::newRow("one load again and again") << QList<int> { 700, 700, 700 };
    QTest::newRow("loads of every size in turn") << QList<int> { 1, 3000, 17, 1500, 2, 3000 };
}

void TestRowMemory::loadsReadWhatAFreshConnectionReads()
{
    QFETCH(QList<int>, loads);

    const QString path = makeFile();
    Workspace ws;
    Database db = ws.OpenDatabase(path);
    for (int i = 0; i < loads.size(); ++i) {
        const SqlStatement st = blocks(loads[i], i % 2 == 1);
        const QStringList rows = joinedRows(db, st);
        Workspace fresh(QStringLiteral("Fresh"));
        Database again = fresh.OpenDatabase(path);
        QCOMPARE(rows.size(), loads[i]);
        QCOMPARE(rows, joinedRows(again, st));
    }
}

// A load that fails while it writes a row's cells, here as the memory for a large text runs out,
// leaves no row behind: the memory an earlier load gave back never reads as the failed row's cells.
void TestRowMemory::failedLoadLeavesNoRowOfAnEarlierLoad()
{
    const QString path = makeFile();
    Workspace ws;
    Database db = ws.OpenDatabase(path);
    const QString large(200'000, QLatin1Char('x'));
    db.Execute(
        SqlStatement(QStringLiteral("CREATE TABLE Scratch (N INTEGER PRIMARY KEY, A INTEGER, B TEXT)")));
    db.Execute(SqlStatement(QStringLiteral("INSERT INTO Scratch VALUES (1, 7, 'of the earlier load'), "
                                           "(2, 8, :large)"),
                            { { QStringLiteral("large"), Value(large) } }));
    QCOMPARE(joinedRows(db, SqlStatement(QStringLiteral("SELECT N, A, B FROM Scratch WHERE N = 1"))),
             QStringList { QStringLiteral("1|7|of the earlier load") });

    Recordset rs = db.OpenRecordset(QStringLiteral("Scratch"), dbOpenTable);
    rs.setIndex(QStringLiteral("PrimaryKey"));
    // The text's length, then its bytes.
    failingSize = sizeof(quint32) + size_t(large.size());
    QVERIFY_THROWS_EXCEPTION(std::bad_alloc, rs.Seek(QStringLiteral("="), Value(qint64(2))));
    QCOMPARE(failingSize.load(), size_t(0));
    for (const char* field : { "N", "A", "B" }) {
        QCOMPARE(errorOf([&] { rs.FieldValue(QString::fromLatin1(field)); }), int(Err::NoCurrentRecord));
    }
    // Once memory is there again, the row reads whole.
    rs.Seek(QStringLiteral("="), Value(qint64(2)));
    QVERIFY(!rs.NoMatch());
    QCOMPARE(rs.FieldValue(QStringLiteral("A")).toLong(), 8);
    QCOMPARE(rs.FieldValue(QStringLiteral("B")).toString(), large);
}

void TestRowMemory::keptMemoryGoesBack_data()
{
    QTest::addColumn<QString>("when");

    QTest::newRow("the engine idles") << "idle";
    QTest::newRow("its connection closes") << "close";
    QTest::newRow("its connection closes before a recordset of it") << "close first";
}

// The memory a large load leaves for the next one is the process's own again once the engine idles or
// the file closes, also when a recordset outlives its file; the file reads on as before.
void TestRowMemory::keptMemoryGoesBack()
{
    QFETCH(QString, when);

    const QString path = makeFile();
    Workspace ws;
    Database db = ws.OpenDatabase(path);
    const SqlStatement all = blocks(3000, false);
    joinedRows(db, blocks(1, false));
    const size_t opened = allocatedBytes();
    // The rows are kept as their digest: the memory they fill is the test's own.
    const auto digest = [&] {
        return QCryptographicHash::hash(joinedRows(db, all).join(QLatin1Char('\n')).toUtf8(),
                                        QCryptographicHash::Sha256);
    };
    const QByteArray before = digest();
    const size_t loaded = allocatedBytes();
    // The rows' memory is kept for the next load.
    QVERIFY2(loaded > opened + 100000, qPrintable(QStringLiteral("%1 then %2").arg(opened).arg(loaded)));
    const auto givenBack = [&] {
        const size_t now = allocatedBytes();
        return now < opened + (loaded - opened) / 4;
    };

    if (when == QLatin1String("idle")) {
        DBEngine::Idle();
        QVERIFY(givenBack());
        QCOMPARE(digest(), before);
    } else if (when == QLatin1String("close")) {
        db.Close();
        QVERIFY(givenBack());
    } else {
        Recordset rs = db.OpenRecordset(all, dbOpenSnapshot);
        db.Close();
        rs.Close();
        QVERIFY(givenBack());
    }
}

void TestRowMemory::keepsNoMoreThanItsLimit()
{
    const auto memory = std::make_shared<RowMemory>();
    const size_t piece = RowMemory::MaxKeptBytes / 3;
    {
        std::vector<RowMemory::Buffer> buffers;
        for (int i = 0; i < 5; ++i) {
            buffers.push_back(RowMemory::take(memory, piece));
        }
    }
    QCOMPARE(memory->keptBytes(), 3 * piece);
    memory->release();
    QCOMPARE(memory->keptBytes(), size_t(0));

    // Without a memory, bytes are fresh and simply freed.
    RowMemory::Buffer fresh = RowMemory::take(nullptr, 100);
    QCOMPARE(fresh.size(), size_t(100));
    fresh = RowMemory::Buffer();
    QVERIFY(fresh.data() == nullptr);
}

void TestRowMemory::bufferOutlivesItsMemory()
{
    auto memory = std::make_shared<RowMemory>();
    RowMemory::Buffer buffer = RowMemory::take(memory, 64);
    std::weak_ptr<RowMemory> watch = memory;
    memory.reset();
    QVERIFY(!watch.expired());
    buffer.data()[63] = 'x';
    buffer = RowMemory::Buffer();
    QVERIFY(watch.expired());
}

QTEST_GUILESS_MAIN(TestRowMemory)
#include "test_rowmemory.moc"
