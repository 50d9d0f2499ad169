// The memory loaded rows go into, kept from one load to the next: what comes back is taken again by a
// request it suits, never more than the limit is kept, and a buffer may outlive its connection.

#include "platform/db/rowmemory.h"

#include <QTest>

#include <vector>

using dbimpl::RowMemory;

class TestRowMemory : public QObject
{
    Q_OBJECT

private slots:
    void keptBufferTakenAgain_data();
    void keptBufferTakenAgain();
    void keepsNoMoreThanItsLimit();
    void bufferOutlivesItsMemory();
};

void TestRowMemory::keptBufferTakenAgain_data()
{
    QTest::addColumn<size_t>("request");
    QTest::addColumn<bool>("reused");
    QTest::newRow("the same size") << size_t(4096) << true;
    QTest::newRow("a little smaller") << size_t(3000) << true;
    QTest::newRow("half its size") << size_t(2048) << true;
    QTest::newRow("under half its size") << size_t(2047) << false;
    QTest::newRow("larger") << size_t(4097) << false;
}

void TestRowMemory::keptBufferTakenAgain()
{
    QFETCH(size_t, request);
    QFETCH(bool, reused);
    const auto memory = std::make_shared<RowMemory>();
    const char* first = nullptr;
    {
        const RowMemory::Buffer buffer = RowMemory::take(memory, 4096);
        QCOMPARE(buffer.size(), size_t(4096));
        first = buffer.data();
    }
    QCOMPARE(memory->keptBytes(), size_t(4096));
    const RowMemory::Buffer again = RowMemory::take(memory, request);
    QVERIFY(again.size() >= request);
    QCOMPARE(again.data() == first, reused);
    QCOMPARE(memory->keptBytes(), reused ? size_t(0) : size_t(4096));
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
